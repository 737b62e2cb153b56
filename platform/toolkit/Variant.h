#pragma once
// The class library's variant: a value of one of a few kinds, or Empty (never assigned), or Null
// (assigned "no value"). Arrays hold variants and keep their low bound.

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <memory>
#include <type_traits>
#include <variant>
#include <vector>

enum class TVarType { Empty, Null, Boolean, Integer, Int64, Double, Currency, Date, String, Bytes, Array };

class TVariant {
public:
    TVariant() = default;  // Empty
    TVariant(bool v) : value_(v) {}
    TVariant(int v) : value_(qint32(v)) {}
    TVariant(qint64 v) : value_(v) {}
    TVariant(double v) : value_(v) {}
    TVariant(const QString& v) : value_(v) {}
    TVariant(QString&& v) : value_(std::move(v)) {}
    TVariant(const char* v) : value_(QString::fromUtf8(v)) {}
    TVariant(const QByteArray& v) : value_(v) {}
    TVariant(QByteArray&& v) : value_(std::move(v)) {}

    // Inline: the engine makes one for nearly every cell it reads.
    static TVariant Null() { return TVariant(std::in_place_type<NullTag>); }
    static TVariant FromDate(double dayNumber) { return TVariant(std::in_place_type<DateValue>, dayNumber); }
    static TVariant FromCurrency(double amount) { return TVariant(std::in_place_type<CurrencyValue>, amount); }
    // The value replaced in place, without a variant made and moved in: for a reader that fills
    // the same variants over and over.
    void SetNull() { Put(NullTag{}); }
    void SetBoolean(bool v) { Put(v); }
    void SetInteger(qint32 v) { Put(v); }
    void SetInt64(qint64 v) { Put(v); }
    void SetDouble(double v) { Put(v); }
    void SetCurrency(double v) { Put(CurrencyValue{v}); }
    void SetDate(double dayNumber) { Put(DateValue{dayNumber}); }
    void SetString(QString&& v) { Put(std::move(v)); }
    void SetBytes(QByteArray&& v) { Put(std::move(v)); }
    // A copy of `other`, cheaper than the plain one for a number, date, truth value or Null,
    // which own no data: for a reader that copies such values row after row.
    void AssignValue(const TVariant& other)
    {
        switch (other.Type()) {
        case TVarType::Null: Put(NullTag{}); return;
        case TVarType::Boolean: Put(*std::get_if<bool>(&other.value_)); return;
        case TVarType::Integer: Put(*std::get_if<qint32>(&other.value_)); return;
        case TVarType::Int64: Put(*std::get_if<qint64>(&other.value_)); return;
        case TVarType::Double: Put(*std::get_if<double>(&other.value_)); return;
        case TVarType::Currency: Put(*std::get_if<CurrencyValue>(&other.value_)); return;
        case TVarType::Date: Put(*std::get_if<DateValue>(&other.value_)); return;
        default: *this = other; return;
        }
    }
    // The text held, for a reader that may reuse its room; nullptr when the value is no text.
    QString* StringSlot() { return std::get_if<QString>(&value_); }
    const QString* StringSlot() const { return std::get_if<QString>(&value_); }

    // A one-dimensional array with bounds low .. low + size - 1.
    static TVariant Array(std::vector<TVariant> items, int lowBound = 0);

    // Inline: every value read of a row asks it, often several times.
    TVarType Type() const { return static_cast<TVarType>(value_.index()); }
    QString TypeName() const;
    bool IsEmpty() const { return Type() == TVarType::Empty; }
    bool IsNull() const { return Type() == TVarType::Null; }
    // Empty or Null: no value at all.
    bool IsClear() const { return IsEmpty() || IsNull(); }
    bool IsArray() const { return Type() == TVarType::Array; }
    bool IsNumeric() const;
    bool IsText() const { return Type() == TVarType::String; }

    // Conversions raise EVariantError when the value cannot become the type; Null and Empty
    // raise too except for AsString (empty text) and AsVariantOr.
    bool AsBoolean() const;
    qint32 AsInteger() const;
    qint64 AsInt64() const;
    double AsFloat() const;
    double AsDateTime() const;
    QString AsString() const;
    QByteArray AsBytes() const;

    int ArrayLowBound() const;
    int ArrayHighBound() const;
    int ArrayCount() const;
    // Element by its index within the bounds.
    const TVariant& operator[](int index) const;
    TVariant& operator[](int index);

    // Same kind and value; numbers of different kinds compare by value; Null equals Null.
    bool operator==(const TVariant& other) const;
    bool operator!=(const TVariant& other) const { return !(*this == other); }

private:
    struct NullTag {
        bool operator==(const NullTag&) const { return true; }
    };
    struct CurrencyValue {
        double v;
        bool operator==(const CurrencyValue&) const = default;
    };
    struct DateValue {
        double v;
        bool operator==(const DateValue&) const = default;
    };
    struct ArrayValue {
        std::shared_ptr<std::vector<TVariant>> items;
        int low = 0;
        bool operator==(const ArrayValue& o) const { return low == o.low && *items == *o.items; }
    };
    using Storage = std::variant<std::monostate, NullTag, bool, qint32, qint64, double, CurrencyValue, DateValue,
                                 QString, QByteArray, ArrayValue>;
    // Type() reads the kind off the alternative's place.
    static_assert(std::is_same_v<std::variant_alternative_t<size_t(TVarType::Date), Storage>, DateValue>
                  && std::is_same_v<std::variant_alternative_t<size_t(TVarType::String), Storage>, QString>
                  && std::is_same_v<std::variant_alternative_t<size_t(TVarType::Array), Storage>, ArrayValue>
                  && std::variant_size_v<Storage> == size_t(TVarType::Array) + 1);
    Storage value_;

    template <class T, class... A>
    explicit TVariant(std::in_place_type_t<T> kind, A... args) : value_(kind, T{args...}) {}
    template <class T>
    void Put(T&& v)
    {
        using Kind = std::decay_t<T>;
        if (Kind* held = std::get_if<Kind>(&value_))
            *held = std::forward<T>(v);
        else
            value_.template emplace<Kind>(std::forward<T>(v));
    }

    [[noreturn]] void ConversionFailed(const char* target) const;
    void DetachArray();
};

// Null when the variant holds no value, else the variant itself.
inline bool VarIsNull(const TVariant& v) { return v.IsNull(); }
inline bool VarIsEmpty(const TVariant& v) { return v.IsEmpty(); }
inline bool VarIsClear(const TVariant& v) { return v.IsClear(); }
