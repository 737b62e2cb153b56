/*
 * Implements TVariant's conversions, array access and equality. Conversions dispatch on Type() and
 * report failure through ConversionFailed, which raises EVariantError naming both kinds. Most
 * numeric routes pass through AsFloat, and text is read as a number by ParseNumber, which also
 * accepts a comma as the decimal point. Copies of an array share one element vector through
 * shared_ptr, so the writable subscript detaches first.
 */
#include "platform/toolkit/Variant.h"

#include "platform/toolkit/DateTime.h"
#include "platform/toolkit/Exceptions.h"

#include <QCoreApplication>
#include <cmath>
#include <limits>

TVariant TVariant::Array(std::vector<TVariant> items, int lowBound)
{
    TVariant v;
    v.value_ = ArrayValue{std::make_shared<std::vector<TVariant>>(std::move(items)), lowBound};
    return v;
}

// Indexed by the held alternative, so this table's order must follow TVarType's.
QString TVariant::TypeName() const
{
    static const char* names[] = {"Empty", "Null",     "Boolean", "Integer", "Int64", "Double",
                                  "Currency", "Date",  "String",  "Bytes",   "Array"};
    return QString::fromLatin1(names[value_.index()]);
}

bool TVariant::IsNumeric() const
{
    switch (Type()) {
    case TVarType::Integer:
    case TVarType::Int64:
    case TVarType::Double:
    case TVarType::Currency:
        return true;
    default:
        return false;
    }
}

void TVariant::ConversionFailed(const char* target) const
{
    throw EVariantError(QCoreApplication::translate("Toolkit", "Could not convert variant of type (%1) into type (%2)")
                            .arg(TypeName(), QString::fromLatin1(target)));
}

namespace {
bool ParseNumber(const QString& text, double& out)
{
    bool ok = false;
    QString t = text.trimmed();
    out = t.toDouble(&ok);
    if (!ok && t.contains(QLatin1Char(','))) out = QString(t).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    return ok;
}
}  // namespace

// Numbers and dates are true when nonzero. Text may be "true" or "false" in any case, or a number.
// Empty, Null, Bytes, Array and any other text raise.
bool TVariant::AsBoolean() const
{
    switch (Type()) {
    case TVarType::Boolean: return std::get<bool>(value_);
    case TVarType::Integer:
    case TVarType::Int64:
    case TVarType::Double:
    case TVarType::Currency:
    case TVarType::Date: return AsFloat() != 0.0;
    case TVarType::String: {
        const QString t = std::get<QString>(value_).trimmed();
        if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0) return true;
        if (t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0) return false;
        double d;
        if (ParseNumber(t, d)) return d != 0.0;
        break;
    }
    default: break;
    }
    ConversionFailed("Boolean");
}

qint64 TVariant::AsInt64() const
{
    switch (Type()) {
    // True converts to -1, matching AsFloat's -1.0.
    case TVarType::Boolean: return std::get<bool>(value_) ? -1 : 0;
    case TVarType::Integer: return std::get<qint32>(value_);
    case TVarType::Int64: return std::get<qint64>(value_);
    case TVarType::Double:
    case TVarType::Currency:
    case TVarType::Date:
    case TVarType::String: {
        double d = AsFloat();
        // Banker's rounding, as the variant conversions of the class library round.
        double r = std::nearbyint(d);
        if (!std::isfinite(r) || r < double(std::numeric_limits<qint64>::min()) ||
            r > double(std::numeric_limits<qint64>::max()))
            break;
        return qint64(r);
    }
    default: break;
    }
    ConversionFailed("Int64");
}

qint32 TVariant::AsInteger() const
{
    if (Type() == TVarType::Integer) return std::get<qint32>(value_);
    qint64 v;
    // Reuses AsInt64's conversion and rounding, catching its failure only to name Integer as the
    // target. Values outside 32 bits raise as well.
    try {
        v = AsInt64();
    } catch (const EVariantError&) {
        ConversionFailed("Integer");
    }
    if (v < std::numeric_limits<qint32>::min() || v > std::numeric_limits<qint32>::max()) ConversionFailed("Integer");
    return qint32(v);
}

double TVariant::AsFloat() const
{
    switch (Type()) {
    case TVarType::Boolean: return std::get<bool>(value_) ? -1.0 : 0.0;
    case TVarType::Integer: return std::get<qint32>(value_);
    case TVarType::Int64: return double(std::get<qint64>(value_));
    case TVarType::Double: return std::get<double>(value_);
    case TVarType::Currency: return std::get<CurrencyValue>(value_).v;
    case TVarType::Date: return std::get<DateValue>(value_).v;
    case TVarType::String: {
        double d;
        if (ParseNumber(std::get<QString>(value_), d)) return d;
        break;
    }
    default: break;
    }
    ConversionFailed("Double");
}

double TVariant::AsDateTime() const
{
    // Text is read by TryStrToDateTime, not as a number, and Boolean is refused although AsFloat
    // would take it. Other kinds return AsFloat's number as the day number; Empty, Null, Bytes and
    // Array fail there and are reported with Date as the target.
    if (Type() == TVarType::String) {
        double d;
        if (TryStrToDateTime(std::get<QString>(value_), d)) return d;
        ConversionFailed("Date");
    }
    if (Type() == TVarType::Boolean) ConversionFailed("Date");
    try {
        return AsFloat();
    } catch (const EVariantError&) {
        ConversionFailed("Date");
    }
}

QString TVariant::AsString() const
{
    switch (Type()) {
    case TVarType::Empty:
    case TVarType::Null: return QString();
    case TVarType::Boolean: return std::get<bool>(value_) ? QStringLiteral("True") : QStringLiteral("False");
    case TVarType::Integer: return QString::number(std::get<qint32>(value_));
    case TVarType::Int64: return QString::number(std::get<qint64>(value_));
    case TVarType::Double: return FloatToStr(std::get<double>(value_));
    case TVarType::Currency: return FloatToStr(std::get<CurrencyValue>(value_).v);
    case TVarType::Date: return DateTimeToStr(std::get<DateValue>(value_).v);
    case TVarType::String: return std::get<QString>(value_);
    // Each byte becomes the character with the same code.
    case TVarType::Bytes: return QString::fromLatin1(std::get<QByteArray>(value_));
    case TVarType::Array: break;
    }
    ConversionFailed("String");
}

QByteArray TVariant::AsBytes() const
{
    switch (Type()) {
    case TVarType::Bytes: return std::get<QByteArray>(value_);
    case TVarType::String: return std::get<QString>(value_).toUtf8();
    case TVarType::Array: {
        QByteArray out;
        // Each element must convert by AsInteger and is narrowed to one char.
        for (const TVariant& item : *std::get<ArrayValue>(value_).items) out.append(char(item.AsInteger()));
        return out;
    }
    default: break;
    }
    ConversionFailed("Bytes");
}

int TVariant::ArrayLowBound() const
{
    if (!IsArray()) ConversionFailed("Array");
    return std::get<ArrayValue>(value_).low;
}

// An empty array gives low - 1; a value that is not an array raises through ArrayLowBound.
int TVariant::ArrayHighBound() const { return ArrayLowBound() + ArrayCount() - 1; }

int TVariant::ArrayCount() const
{
    if (!IsArray()) ConversionFailed("Array");
    return int(std::get<ArrayValue>(value_).items->size());
}

const TVariant& TVariant::operator[](int index) const
{
    const int low = ArrayLowBound();
    const auto& items = *std::get<ArrayValue>(value_).items;
    // The index is relative to the low bound. With low 1 and three items, 1 to 3 are valid, and 4
    // gives 4 - 1 = 3, past the end.
    if (index < low || index - low >= int(items.size())) throw EVariantError(QCoreApplication::translate("Toolkit", "Variant array index out of bounds"));
    return items[size_t(index - low)];
}

void TVariant::DetachArray()
{
    auto& a = std::get<ArrayValue>(value_);
    // Copies of a variant share one element vector. Before a writable reference is handed out, a
    // shared vector is copied and this variant takes the copy, so the other copies keep the old
    // elements.
    if (a.items.use_count() > 1) a.items = std::make_shared<std::vector<TVariant>>(*a.items);
}

TVariant& TVariant::operator[](int index)
{
    // Checked first, so a value that is not an array raises EVariantError before std::get could
    // throw its own exception.
    const int low = ArrayLowBound();
    DetachArray();
    auto& items = *std::get<ArrayValue>(value_).items;
    if (index < low || index - low >= int(items.size())) throw EVariantError(QCoreApplication::translate("Toolkit", "Variant array index out of bounds"));
    return items[size_t(index - low)];
}

bool TVariant::operator==(const TVariant& other) const
{
    // Numeric kinds meet as doubles, so Integer 1, Int64 1, Double 1.0 and Currency 1 are all
    // equal. Date is not numeric here, so a date never equals a Double with the same day number.
    // Any other pair needs the same kind, and arrays then compare low bounds and elements.
    if (IsNumeric() && other.IsNumeric()) return AsFloat() == other.AsFloat();
    if (value_.index() != other.value_.index()) return false;
    return value_ == other.value_;
}
