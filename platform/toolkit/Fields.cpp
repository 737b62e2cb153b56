#include "platform/toolkit/Fields.h"

#include "platform/toolkit/DataSet.h"
#include "platform/toolkit/Exceptions.h"
#include "platform/toolkit/NumberMask.h"
#include "platform/toolkit/Streams.h"

#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

// Indexed by TFieldType, so the entries must stay in the enum's order; FieldTypeName and
// ByteFieldText read their text from here.
const std::array<const char*, FieldTypeCount> FieldTypeNames = {
    "Unknown",  "String",     "SmallInt",    "Integer",  "Word",     "Boolean",    "Float",
    "Currency", "BCD",        "Date",        "Time",     "DateTime", "Bytes",      "VarBytes",
    "AutoInc",  "Blob",       "Memo",        "Graphic",  "FmtMemo",  "ParadoxOle", "dBaseOle",
    "TypedBinary", "Cursor",  "FixedChar",   "WideString", "LargeInt", "ADT",      "Array",
    "Reference", "DataSet",   "OraBlob",     "OraClob",  "Variant",  "Interface",  "Dispatch",
    "Guid"};

// Returns an empty string for a type outside the table rather than reading past it.
QString FieldTypeName(TFieldType type)
{
    if (type < 0 || type >= FieldTypeCount) return QString();
    return QString::fromLatin1(FieldTypeNames[size_t(type)]);
}

// Bytes a field of this type takes in a record buffer; `size` counts characters for strings and
// bytes for byte fields.
int FieldDataSize(TFieldType type, int size)
{
    switch (type) {
    // UTF-16 units plus a terminator: a string of size 20 takes (20 + 1) * 2 = 42 bytes.
    case ftString: case ftFixedChar: case ftWideString: case ftGuid:
        return (size + 1) * 2;
    case ftSmallint: case ftWord: case ftBoolean:
        return 2;
    case ftInteger: case ftAutoInc: case ftDate: case ftTime:
        return 4;
    case ftFloat: case ftCurrency: case ftDateTime: case ftLargeint:
        return 8;
    case ftBCD:
        return int(sizeof(TBcd));
    case ftBytes:
        return size;
    case ftVarBytes:
        return size + 2;
    // Any type not listed, such as the blob types, takes no room in the record buffer.
    default:
        return 0;
    }
}

namespace {

// Prefix for error texts, "Name: " when the dataset has a name, otherwise nothing.
QString DataSetPrefix(const TDataSet* dataSet)
{
    if (dataSet == nullptr || dataSet->Name().isEmpty()) return QString();
    return dataSet->Name() + QStringLiteral(": ");
}

// Open, and past the opening during which fields are made and bound.
bool IsOpen(const TDataSet* dataSet)
{
    // Both a missing dataset and one still opening count as closed, so fields may still be bound
    // and resized during the opening.
    return dataSet != nullptr && dataSet->State() != dsInactive && dataSet->State() != dsOpening;
}

// Raises a database error prefixed with the dataset's name; it is used for errors in how fields
// are set up rather than in the values typed.
[[noreturn]] void FieldError(const TDataSet* dataSet, const QString& message)
{
    throw EDatabaseError(DataSetPrefix(dataSet) + message);
}

// A value the field cannot take: said to the person in the field's own name, without the
// dataset's, which is no word of any window.
[[noreturn]] void ValueError(const QString& message) { throw EDatabaseError(message); }

// What a person may type into a field of each kind: the characters its text can be read from.
const QString kIntegerChars = QStringLiteral("+-0123456789");
// Each set widens the one before it: decimals add both separator characters and floats add the
// exponent letter.
const QString kDecimalChars = kIntegerChars + QStringLiteral(".,");
const QString kFloatChars = kDecimalChars + QStringLiteral("eE");
const QString kDateChars = QStringLiteral("0123456789./-");
const QString kTimeChars = QStringLiteral("0123456789:");

// Reads a number in the C form first; only if that fails and the text has a comma but no point is
// the comma taken as the decimal point, so "3,5" reads 3.5.
bool ParseDouble(const QString& text, double& out)
{
    QString t = text.trimmed();
    bool ok = false;
    out = t.toDouble(&ok);
    // Text that holds both a comma and a point gets no second try, so "1,234.5" fails.
    if (!ok && t.contains(QLatin1Char(',')) && !t.contains(QLatin1Char('.'))) {
        t.replace(QLatin1Char(','), QLatin1Char('.'));
        out = t.toDouble(&ok);
    }
    // Infinity and NaN count as failures even when the text parses.
    return ok && std::isfinite(out);
}

// A string field's text as a whole number of type T; blank text is 0.
template <class T>
T TextToInteger(const QString& value)
{
    const QString text = value.trimmed();
    // Blank text gives 0 rather than an error, unlike SetIntegerText, which clears the field.
    if (text.isEmpty()) return 0;
    bool ok = false;
    T v = 0;
    // The 32-bit parse fails for text that fits only in 64 bits, so that text raises EConvertError
    // here instead of being cut short.
    if constexpr (sizeof(T) == sizeof(qint32))
        v = text.toInt(&ok);
    else
        v = text.toLongLong(&ok);
    if (!ok) throw EConvertError(QCoreApplication::translate("Toolkit", "'%1' is not a valid integer value").arg(text));
    return v;
}

// Text typed into an integer field: blank clears it, anything else must be a whole number.
void SetIntegerText(TField& field, const QString& value)
{
    // Blank text, spaces included, clears the field to null.
    const QString text = value.trimmed();
    if (text.isEmpty()) {
        field.Clear();
        return;
    }
    // The value goes through SetAsLargeInt, so the field's own range check applies; for example an
    // integer field limited to 1..100 rejects "150" there.
    bool ok = false;
    const qint64 v = text.toLongLong(&ok);
    if (!ok)
        ValueError(QCoreApplication::translate("Toolkit", "'%1' is not a valid integer value for field '%2'").arg(value, field.DisplayName()));
    field.SetAsLargeInt(v);
}

// Null and Empty clear the field, text goes through the field's own parsing, any other value
// through `assign`.
template <class Assign>
void AssignVariant(TField& field, const TVariant& value, Assign assign)
{
    // Text takes the field's own parsing, so the text "12" given to an integer field is read as
    // the number 12.
    if (value.IsClear())
        field.Clear();
    else if (value.IsText())
        field.SetAsString(value.AsString());
    else
        assign();
}

// Byte values show as their type's name in brackets; editing sees the bytes as text.
QString ByteFieldText(const TField& field, bool displayText)
{
    // The display shows the type's name, such as "(Bytes)", rather than the bytes themselves.
    if (displayText) return QStringLiteral("(%1)").arg(FieldTypeName(field.DataType()));
    return field.AsString();
}

TVariant ByteFieldVariant(const TField& field)
{
    if (field.IsNull()) return TVariant::Null();
    return TVariant(field.AsBytes());
}

// Raw and its unique_ptr overload below let ItemAt and FindByName return a plain pointer from
// lists of either raw pointers or owned items.
template <class Item>
Item* Raw(Item* item)
{
    return item;
}

template <class Item>
Item* Raw(const std::unique_ptr<Item>& item)
{
    return item.get();
}

// Raises EListError naming the index when it falls outside the list, before any element is read.
template <class List>
auto ItemAt(const List& items, int index)
{
    if (index < 0 || size_t(index) >= items.size())
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
    return Raw(items[size_t(index)]);
}

// Names compare without case; those of other lengths never match, and most asked for come
// spelled as stored, so both are told apart without folding case.
bool SameName(const QString& a, const QString& b)
{
    // A length check rules out most names at once, and exact equality then spares the case-folding
    // compare.
    return a.size() == b.size() && (a == b || a.compare(b, Qt::CaseInsensitive) == 0);
}

// Linear search in list order; the first name that matches ignoring case wins and -1 means none.
template <class List>
int IndexOfName(const List& items, const QString& name)
{
    for (size_t i = 0; i < items.size(); ++i)
        if (SameName(items[i]->Name(), name)) return int(i);
    return -1;
}

// Returns the same pointer type that Raw gives for the list, or nullptr when no name matches.
template <class List>
auto FindByName(const List& items, const QString& name) -> decltype(Raw(items.front()))
{
    const int i = IndexOfName(items, name);
    return i < 0 ? nullptr : Raw(items[size_t(i)]);
}

// Replaces the contents of `names` rather than appending to them.
template <class List>
void GetNames(const List& items, QStringList& names)
{
    names.clear();
    for (const auto& item : items) names.append(item->Name());
}

}  // namespace

// --- BCD ----------------------------------------------------------------------------------------

TBcd StrToBcd(const QString& text)
{
    // Reads an optional sign, then digits with at most one '.' or ',' as the point; any other
    // character, or a second point, raises EConvertError.
    const QString t = text.trimmed();
    int i = 0;
    bool negative = false;
    // Only a leading sign is accepted; a sign anywhere later falls to the error branch.
    if (i < t.size() && (t[i] == QLatin1Char('-') || t[i] == QLatin1Char('+'))) {
        negative = t[i] == QLatin1Char('-');
        ++i;
    }
    QString intDigits, fracDigits;
    bool seenPoint = false;
    // Digits fill the integer part until the point is seen and the fraction part after it.
    for (; i < t.size(); ++i) {
        const QChar c = t[i];
        if (c.isDigit()) {
            (seenPoint ? fracDigits : intDigits).append(c);
        } else if ((c == QLatin1Char('.') || c == QLatin1Char(',')) && !seenPoint) {
            // A second point is no longer matched by this branch and is rejected as an invalid
            // character.
            seenPoint = true;
        } else {
            throw EConvertError(QCoreApplication::translate("Toolkit", "'%1' is not a valid BCD value").arg(text));
        }
    }
    // Text with a sign or a point but no digits, such as "-" or ".", is rejected.
    if (intDigits.isEmpty() && fracDigits.isEmpty())
        throw EConvertError(QCoreApplication::translate("Toolkit", "'%1' is not a valid BCD value").arg(text));
    while (intDigits.size() > 1 && intDigits[0] == QLatin1Char('0')) intDigits.remove(0, 1);
    // Leading zeros are dropped above, and an integer part left empty becomes "0", so ".5" is
    // stored as the digits "05" with one place.
    if (intDigits.isEmpty()) intDigits = QStringLiteral("0");
    const QString digits = intDigits + fracDigits;
    // The packed form holds at most 64 digits, and the places share a byte with the sign bit,
    // which leaves room for up to 63.
    if (digits.size() > 64 || fracDigits.size() > 63)
        throw EConvertError(QCoreApplication::translate("Toolkit", "'%1' is not a valid BCD value").arg(text));
    // Worked example: "-12.50" gives the digits "1250", so Precision is 4 and SignSpecialPlaces is
    // 2 | 0x80.
    TBcd bcd;
    bcd.Precision = quint8(digits.size());
    bcd.SignSpecialPlaces = quint8(fracDigits.size()) | (negative ? 0x80 : 0);
    // Two digits go in each byte, with the even-numbered digit in the high nibble, so "1250" packs
    // as Fraction[0] = 0x12 and Fraction[1] = 0x50.
    for (int d = 0; d < digits.size(); ++d) {
        const quint8 v = quint8(digits[d].digitValue());
        // Each digit is ORed into its nibble, so the two digits of a byte combine without one
        // overwriting the other.
        bcd.Fraction[d / 2] |= (d % 2 == 0) ? quint8(v << 4) : v;
    }
    return bcd;
}

// Unpacks nibbles in the order StrToBcd packed them; precision is capped at 64 and places at
// precision, so damaged headers cannot read past the digits.
QString BcdToStr(const TBcd& bcd)
{
    const int precision = std::min<int>(bcd.Precision, 64);
    // The low six bits hold the places and bit 0x80 holds the sign.
    const int places = std::min(bcd.SignSpecialPlaces & 0x3F, precision);
    QString digits;
    for (int d = 0; d < precision; ++d) {
        const quint8 byte = bcd.Fraction[d / 2];
        digits.append(QChar(u'0' + ((d % 2 == 0) ? (byte >> 4) : (byte & 0x0F))));
    }
    // With 4 digits "1250" and 2 places this splits into "12" and "50", giving "12.50".
    QString intPart = digits.left(precision - places);
    const QString fracPart = digits.mid(precision - places);
    while (intPart.size() > 1 && intPart[0] == QLatin1Char('0')) intPart.remove(0, 1);
    if (intPart.isEmpty()) intPart = QStringLiteral("0");
    QString text = fracPart.isEmpty() ? intPart : intPart + QLatin1Char('.') + fracPart;
    // A value whose digits are all zero never gets a minus sign, so a negative zero prints "0"
    // rather than "-0".
    const bool zero = !text.contains(QRegularExpression(QStringLiteral("[1-9]")));
    if ((bcd.SignSpecialPlaces & 0x80) && !zero) text.prepend(QLatin1Char('-'));
    return text;
}

// A negative `places` means "as many as needed": 15 decimals are formatted and the trailing zeros
// are then cut, so 2.5 gives "2.5"; otherwise the decimals are capped at 63.
TBcd DoubleToBcd(double value, int places)
{
    if (!std::isfinite(value)) throw EConvertError(QCoreApplication::translate("Toolkit", "Invalid BCD value"));
    // Fixed notation keeps exponent forms like "1e-05", which StrToBcd would reject, out of the
    // text.
    QString text = QString::number(value, 'f', places < 0 ? 15 : std::min(places, 63));
    // The trim runs only when a point is present, so the zeros of an integer such as "100" stay.
    if (places < 0 && text.contains(QLatin1Char('.'))) {
        while (text.endsWith(QLatin1Char('0'))) text.chop(1);
        if (text.endsWith(QLatin1Char('.'))) text.chop(1);
    }
    return StrToBcd(text);
}

double BcdToDouble(const TBcd& bcd) { return BcdToStr(bcd).toDouble(); }

// --- TField -------------------------------------------------------------------------------------

TField::TField(QObject* owner) : TComponent(owner) {}

// `size` is kept as given; what it counts depends on the type, as FieldDataSize shows.
TField::TField(TFieldType type, int size, QObject* owner) : TComponent(owner), dataType_(type), size_(size) {}

TField::~TField()
{
    // Destroying runs first, while the field is still listed in its dataset; the field then leaves
    // that list so the list holds no pointer to it.
    Destroying();
    if (dataSet_ != nullptr) dataSet_->fields_.Remove(this);
}

// Moving a field between datasets is allowed only while both the old and the new one are closed or
// still opening.
void TField::SetDataSet(TDataSet* dataSet)
{
    if (dataSet == dataSet_) return;
    if (IsOpen(dataSet_)) FieldError(dataSet_, QCoreApplication::translate("Toolkit", DataSetMessages::DataSetOpen));
    if (IsOpen(dataSet)) FieldError(dataSet, QCoreApplication::translate("Toolkit", DataSetMessages::DataSetOpen));
    // The field joins the new list before it leaves the old one, so a duplicate name raised by Add
    // leaves the field where it was.
    if (dataSet != nullptr) dataSet->fields_.Add(this);
    if (dataSet_ != nullptr) dataSet_->fields_.Remove(this);
    dataSet_ = dataSet;
}

// The duplicate check ignores case and skips this field itself, so changing only the case of its
// own name is allowed.
void TField::SetFieldName(const QString& name)
{
    if (dataSet_ != nullptr) {
        TField* other = dataSet_->fields_.FindField(name);
        if (other != nullptr && other != this)
            FieldError(dataSet_, QCoreApplication::translate("Toolkit", "Duplicate field name '%1'").arg(name));
        dataSet_->fields_.FieldRenamed();
    }
    // The name changes only after the checks and the list's rename notice, so a rejected name
    // leaves the old one.
    fieldName_ = name;
}

void TField::SetFieldKind(TFieldKind kind)
{
    if (IsOpen(dataSet_)) FieldError(dataSet_, QCoreApplication::translate("Toolkit", DataSetMessages::DataSetOpen));
    fieldKind_ = kind;
}

void TField::SetSize(int size)
{
    if (IsOpen(dataSet_)) FieldError(dataSet_, QCoreApplication::translate("Toolkit", DataSetMessages::DataSetOpen));
    size_ = size;
}

int TField::DataSize() const { return FieldDataSize(dataType_, size_); }

// An unchanged value returns early; a change sends deLayoutChange so links can lay out their
// fields again.
void TField::SetReadOnly(bool value)
{
    if (readOnly_ == value) return;
    readOnly_ = value;
    if (dataSet_ != nullptr) dataSet_->DataEvent(deLayoutChange, 0);
}

void TField::SetVisible(bool value)
{
    if (visible_ == value) return;
    visible_ = value;
    if (dataSet_ != nullptr) dataSet_->DataEvent(deLayoutChange, 0);
}

// Shows `name` as the field's shown name while this object lives and puts the earlier name back
// when it is destroyed, so nested uses unwind in reverse order.
TFieldNaming::TFieldNaming(TField* field, const QString& name) : field_(field)
{
    // A null field or an empty name turns the object into a no-op that changes nothing and
    // restores nothing.
    if (!field_ || name.isEmpty()) {
        field_ = nullptr;
        return;
    }
    previous_ = field_->shownName_;
    field_->shownName_ = name;
}

TFieldNaming::~TFieldNaming()
{
    if (field_) field_->shownName_ = previous_;
}

// An empty label falls back to the field name, so the label follows later renames.
QString TField::DisplayLabel() const { return displayLabel_.isEmpty() ? fieldName_ : displayLabel_; }

void TField::SetDisplayLabel(const QString& label)
{
    // A label equal to the field name is stored as empty, which keeps it following the name after
    // a rename.
    displayLabel_ = label == fieldName_ ? QString() : label;
    if (dataSet_ != nullptr) dataSet_->DataEvent(deLayoutChange, 0);
}

// A width of zero or less means the type's default width.
int TField::DisplayWidth() const { return displayWidth_ > 0 ? displayWidth_ : DefaultDisplayWidth(); }

void TField::SetDisplayWidth(int width)
{
    displayWidth_ = width;
    if (dataSet_ != nullptr) dataSet_->DataEvent(deLayoutChange, 0);
}

// An empty set of valid characters accepts any character.
bool TField::IsValidChar(QChar c) const { return validChars_.isEmpty() || validChars_.contains(c); }

void TField::SetLookupDataSet(TDataSet* dataSet)
{
    // A field may not look itself up in its own dataset.
    if (dataSet != nullptr && dataSet == dataSet_)
        FieldError(dataSet_, QCoreApplication::translate("Toolkit", "Circular datalinks are not allowed"));
    lookupDataSet_ = dataSet;
    // Asks to be told when the lookup dataset goes away; Notification then clears the pointer.
    if (dataSet != nullptr) dataSet->FreeNotification(this);
}

// With a null `buffer` this only reports whether a value exists, which IsNull relies on.
bool TField::GetData(void* buffer) const
{
    if (dataSet_ == nullptr) throw EDatabaseError(QCoreApplication::translate("Toolkit", "Field '%1' has no dataset").arg(DisplayName()));
    // While OnValidate runs, reads see the value being validated rather than the record's.
    if (validating_) {
        // A null validation buffer means the pending value is null.
        if (validateBuffer_ == nullptr) return false;
        // Copies DataSize bytes, so `buffer` must hold at least that many.
        if (buffer != nullptr) std::memcpy(buffer, validateBuffer_, size_t(DataSize()));
        return true;
    }
    // The dataset's GetFieldData takes a non-const field, hence the cast.
    return dataSet_->GetFieldData(const_cast<TField*>(this), buffer);
}

// A false result tells the caller to read the native bytes through GetData instead.
bool TField::GetDataText(QString& text) const
{
    // A value under validation lives only in its native buffer.
    if (dataSet_ == nullptr || validating_) return false;
    return dataSet_->GetFieldText(const_cast<TField*>(this), text);
}

void TField::SetData(const void* buffer)
{
    if (dataSet_ == nullptr) throw EDatabaseError(QCoreApplication::translate("Toolkit", "Field '%1' has no dataset").arg(DisplayName()));
    dataSet_->SetFieldData(this, buffer);
}

// Without a handler nothing is checked and no validation state is set.
void TField::Validate(const void* buffer)
{
    if (!OnValidate) return;
    // GetData reads this buffer while the flag is up, so the handler sees the new value through
    // the field's ordinary getters.
    validating_ = true;
    validateBuffer_ = buffer;
    // The state is cleared on both exits, so an exception from the handler does not leave later
    // reads stuck on the old buffer.
    try {
        OnValidate(this);
    } catch (...) {
        validating_ = false;
        validateBuffer_ = nullptr;
        throw;
    }
    validating_ = false;
    validateBuffer_ = nullptr;
}

// Modifiable only when the field is writable, its dataset is active and allows changes, and the
// field is a data or internal calculated field.
bool TField::CanModify() const
{
    if (readOnly_ || dataSet_ == nullptr || !dataSet_->Active()) return false;
    // Other kinds, such as calculated or lookup fields, are never written here.
    if (fieldKind_ != fkData && fieldKind_ != fkInternalCalc) return false;
    return dataSet_->CanModify();
}

void TField::FocusControl()
{
    if (dataSet_ == nullptr || !dataSet_->Active()) return;
    // The event carries the address of this local pointer, which stays valid only while DataEvent
    // runs; links receive it as a TField**.
    TField* self = this;
    dataSet_->DataEvent(deFocusControl, qintptr(&self));
}

void TField::Change()
{
    if (OnChange) OnChange(this);
}

// Only data fields that are not read-only are required; the focus moves to the field's control
// before the error is raised.
void TField::CheckRequired() const
{
    if (required_ && !readOnly_ && fieldKind_ == fkData && IsNull()) {
        // FocusControl is non-const, so a const check needs a cast to move the focus.
        const_cast<TField*>(this)->FocusControl();
        ValueError(QCoreApplication::translate("Toolkit", DataSetMessages::FieldRequired).arg(DisplayName()));
    }
}

bool TField::IsNull() const { return !GetData(nullptr); }

// A type mismatch is a setup error, so the message carries the dataset's name through FieldError.
void TField::AccessError(const char* typeName) const
{
    FieldError(dataSet_, QCoreApplication::translate("Toolkit", "Cannot access field '%1' as type %2")
                             .arg(DisplayName(), QString::fromLatin1(typeName)));
}

// A value out of range is a message for the person typing, so it uses ValueError without the
// dataset's name.
void TField::RangeError(double value, double min, double max) const
{
    ValueError(QCoreApplication::translate("Toolkit", "%1 is not a valid value for field '%2'. The allowed range is %3 to %4")
                             .arg(FloatToStr(value), DisplayName(), FloatToStr(min), FloatToStr(max)));
}

// Every accessor in the base class raises; subclasses override only the conversions they support,
// and the others keep raising.
QString TField::AsString() const { AccessError("String"); }
void TField::SetAsString(const QString&) { AccessError("String"); }
qint32 TField::AsInteger() const { AccessError("Integer"); }
void TField::SetAsInteger(qint32) { AccessError("Integer"); }
qint64 TField::AsLargeInt() const { return AsInteger(); }
// Values outside the 32-bit range raise before SetAsInteger is reached; for example 3000000000
// gives a range error.
void TField::SetAsLargeInt(qint64 value)
{
    if (value < std::numeric_limits<qint32>::min() || value > std::numeric_limits<qint32>::max())
        RangeError(double(value), std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max());
    SetAsInteger(qint32(value));
}
double TField::AsFloat() const { AccessError("Float"); }
void TField::SetAsFloat(double) { AccessError("Float"); }
bool TField::AsBoolean() const { AccessError("Boolean"); }
void TField::SetAsBoolean(bool) { AccessError("Boolean"); }
TDateTime TField::AsDateTime() const { AccessError("DateTime"); }
void TField::SetAsDateTime(TDateTime) { AccessError("DateTime"); }
QByteArray TField::AsBytes() const { AccessError("Bytes"); }
void TField::SetAsBytes(const QByteArray&) { AccessError("Bytes"); }
TVariant TField::AsVariant() const { AccessError("Variant"); }
void TField::SetAsVariant(const TVariant&) { AccessError("Variant"); }

// Reads the value as it was before the current edit by putting the dataset in dsOldValue state for
// the call.
TVariant TField::OldValue() const
{
    if (dataSet_ == nullptr || !dataSet_->Active()) return TVariant::Null();
    // The state goes back on both the normal and the exception paths, so a failed read leaves the
    // dataset's state as it was.
    const TDataSetState saved = dataSet_->SetTempState(dsOldValue);
    try {
        TVariant v = AsVariant();
        dataSet_->RestoreState(saved);
        return v;
    } catch (...) {
        dataSet_->RestoreState(saved);
        throw;
    }
}

// A missing source and a null source value both clear this field; any other value goes across as a
// variant.
void TField::AssignValue(const TField* source)
{
    if (source == nullptr || source->IsNull())
        Clear();
    else
        SetAsVariant(source->AsVariant());
}

QString TField::GetText(bool) const { return AsString(); }

// With an OnGetText handler, the handler alone decides the text and GetText is not called.
QString TField::DisplayText() const
{
    if (OnGetText) {
        QString text;
        OnGetText(const_cast<TField*>(this), text, true);
        return text;
    }
    return GetText(true);
}

QString TField::Text() const
{
    if (OnGetText) {
        QString text;
        OnGetText(const_cast<TField*>(this), text, false);
        return text;
    }
    return GetText(false);
}

// An OnSetText handler replaces the field's own parsing.
void TField::SetText(const QString& text)
{
    if (OnSetText)
        OnSetText(this, text);
    else
        SetAsString(text);
}

// --- strings ------------------------------------------------------------------------------------

TStringField::TStringField(QObject* owner) : TField(ftString, 20, owner) {}
// Lets subclasses keep the string layout under another type, such as wide strings or GUIDs.
TStringField::TStringField(TFieldType type, int size, QObject* owner) : TField(type, size, owner) {}

// Always sized as ftString, whatever the field's own type, so every string subclass uses the same
// (Size + 1) * 2 bytes.
int TStringField::DataSize() const { return FieldDataSize(ftString, Size()); }

// The dataset's text path is tried first; only when it declines are the raw UTF-16 units read.
QString TStringField::AsString() const
{
    // Every dataset writes the terminator or the whole slot, so no buffer needs filling first.
    // The usual short field reads into the stack and the result is made once at its length.
    constexpr int kStackChars = 256;
    if (QString text; GetDataText(text)) return text;
    // Fields up to 256 characters read into the stack; the buffer of Size + 1 units matches
    // DataSize, which for size 20 is 21 units or 42 bytes.
    if (Size() <= kStackChars) {
        char16_t data[kStackChars + 1];
        if (!GetData(data)) return QString();
        // The last unit is set to zero so the length search below always stops inside the buffer.
        data[Size()] = u'\0';
        return QString(reinterpret_cast<const QChar*>(data), qsizetype(std::char_traits<char16_t>::length(data)));
    }
    // Longer fields read straight into a QString of Size + 1 units, which is then cut at the first
    // zero unit.
    QString text(Size() + 1, Qt::Uninitialized);
    char16_t* data = reinterpret_cast<char16_t*>(text.data());
    if (!GetData(data)) return QString();
    data[Size()] = u'\0';
    text.truncate(qsizetype(std::char_traits<char16_t>::length(data)));
    return text;
}

// Empty text stores null rather than an empty string.
void TStringField::SetAsString(const QString& value)
{
    // The empty text is no value, as in every source this system reads.
    if (value.isEmpty()) {
        Clear();
        return;
    }
    // The buffer is zero-filled and one unit longer than Size, so the copy below always leaves a
    // terminator.
    std::vector<char16_t> buffer(size_t(Size()) + 1, u'\0');
    // Text longer than the field is cut: with Size 5, "abcdefg" is stored as "abcde".
    const QString text = value.left(Size());
    std::memcpy(buffer.data(), text.utf16(), size_t(text.size()) * sizeof(char16_t));
    SetData(buffer.data());
}

// The text is read as a number each time, so text that is not a number raises EConvertError; blank
// text gives 0.
qint32 TStringField::AsInteger() const { return TextToInteger<qint32>(AsString()); }

void TStringField::SetAsInteger(qint32 value) { SetAsString(QString::number(value)); }

qint64 TStringField::AsLargeInt() const { return TextToInteger<qint64>(AsString()); }

void TStringField::SetAsLargeInt(qint64 value) { SetAsString(QString::number(value)); }

// Blank text reads as 0; anything else must pass ParseDouble, which also accepts a comma as the
// point.
double TStringField::AsFloat() const
{
    const QString text = AsString().trimmed();
    if (text.isEmpty()) return 0;
    double v = 0;
    if (!ParseDouble(text, v)) throw EConvertError(QCoreApplication::translate("Toolkit", "'%1' is not a valid floating point value").arg(text));
    return v;
}

void TStringField::SetAsFloat(double value) { SetAsString(FloatToStr(value)); }

// Only the first letter counts, ignoring case: "yes" and "true" read true, "No" reads false, and
// blank reads false.
bool TStringField::AsBoolean() const
{
    const QString text = AsString().trimmed();
    if (text.isEmpty()) return false;
    // Any other first letter, such as "x", raises EConvertError below.
    const QChar c = text[0].toUpper();
    if (c == QLatin1Char('T') || c == QLatin1Char('Y')) return true;
    if (c == QLatin1Char('F') || c == QLatin1Char('N')) return false;
    throw EConvertError(QCoreApplication::translate("Toolkit", "'%1' is not a valid boolean value").arg(text));
}

void TStringField::SetAsBoolean(bool value) { SetAsString(value ? QStringLiteral("True") : QStringLiteral("False")); }

// Blank text reads as the zero date-time rather than raising.
TDateTime TStringField::AsDateTime() const
{
    const QString text = AsString().trimmed();
    if (text.isEmpty()) return 0;
    return StrToDateTime(text);
}

void TStringField::SetAsDateTime(TDateTime value) { SetAsString(DateTimeToStr(value)); }

// Null comes back as a Null variant, so callers can tell it apart from an empty string.
TVariant TStringField::AsVariant() const
{
    if (IsNull()) return TVariant::Null();
    return TVariant(AsString());
}

// Any value that is not cleared is stored in its string form.
void TStringField::SetAsVariant(const TVariant& value)
{
    if (value.IsClear())
        Clear();
    else
        SetAsString(value.AsString());
}

TWideStringField::TWideStringField(QObject* owner) : TStringField(ftWideString, 20, owner) {}

TGuidField::TGuidField(QObject* owner) : TStringField(ftGuid, 38, owner) {}

// The size is fixed at 38; any other size raises before the base class sees it.
void TGuidField::SetSize(int size)
{
    if (size != 38) throw EDatabaseError(QCoreApplication::translate("Toolkit", "Invalid field size"));
    TStringField::SetSize(size);
}

// --- numbers ------------------------------------------------------------------------------------

void TNumericField::SetDisplayFormat(const QString& format)
{
    // The same format again does nothing; a new one repaints only while the dataset is active.
    if (displayFormat_ == format) return;
    displayFormat_ = format;
    // deDataSetChange makes each link redraw its values in the new format.
    if (DataSet() != nullptr && DataSet()->Active()) DataSet()->DataEvent(deDataSetChange, 0);
}

// Editing text uses the edit format when one is set and the display format otherwise; with
// neither, a non-negative defaultDecimals gives fixed decimals and a negative one gives
// FloatToStr.
QString TNumericField::FormatNumber(double value, bool displayText, int defaultDecimals) const
{
    const QString format = (!displayText && !editFormat_.isEmpty()) ? editFormat_ : displayFormat_;
    if (!format.isEmpty()) return FormatNumberByMask(format, value);
    if (defaultDecimals >= 0) return QString::number(value, 'f', defaultDecimals);
    return FloatToStr(value);
}

TIntegerField::TIntegerField(QObject* owner) : TIntegerField(ftInteger, owner) {}
// Shared by the 16-bit and auto-increment subclasses, which pass their own type and keep the
// integer character set.
TIntegerField::TIntegerField(TFieldType type, QObject* owner) : TNumericField(type, 0, owner)
{
    SetValidChars(kIntegerChars);
}

qint64 TIntegerField::TypeMin() const { return std::numeric_limits<qint32>::min(); }
qint64 TIntegerField::TypeMax() const { return std::numeric_limits<qint32>::max(); }

// The type's range applies always; custom limits narrow it only when at least one of minValue_ and
// maxValue_ is nonzero.
void TIntegerField::CheckRange(qint64 value) const
{
    qint64 lo = TypeMin(), hi = TypeMax();
    // With the limits 1 and 100 the range becomes 1..100 and 150 raises; with both limits at 0
    // only the type's range applies.
    if (minValue_ != 0 || maxValue_ != 0) {
        lo = std::max(lo, minValue_);
        hi = std::min(hi, maxValue_);
    }
    if (value < lo || value > hi) RangeError(double(value), double(lo), double(hi));
}

// The virtual read and write let the 16-bit subclasses change only the storage width while keeping
// the checks.
bool TIntegerField::ReadInteger(qint32& value) const { return GetData(&value); }
void TIntegerField::WriteInteger(qint32 value) { SetData(&value); }

qint32 TIntegerField::AsInteger() const
{
    qint32 v = 0;
    return ReadInteger(v) ? v : 0;
}

void TIntegerField::SetAsInteger(qint32 value)
{
    CheckRange(value);
    WriteInteger(value);
}

void TIntegerField::SetAsLargeInt(qint64 value)
{
    CheckRange(value);
    WriteInteger(qint32(value));
}

// Infinity and NaN raise before rounding; std::round rounds halves away from zero, so 2.5 stores 3
// and -2.5 stores -3.
void TIntegerField::SetAsFloat(double value)
{
    if (!std::isfinite(value)) RangeError(value, double(TypeMin()), double(TypeMax()));
    // The range is checked on the double before the cast, so a huge value cannot overflow on its
    // way to qint64.
    const double rounded = std::round(value);
    if (rounded < double(TypeMin()) || rounded > double(TypeMax())) RangeError(value, double(TypeMin()), double(TypeMax()));
    SetAsLargeInt(qint64(rounded));
}

// A null value reads as an empty string here, while AsInteger reads it as 0.
QString TIntegerField::AsString() const
{
    qint32 v = 0;
    return ReadInteger(v) ? QString::number(v) : QString();
}

void TIntegerField::SetAsString(const QString& value) { SetIntegerText(*this, value); }

// Without any format the plain number is returned and FormatNumber is skipped; with one, it
// formats with zero decimals.
QString TIntegerField::GetText(bool displayText) const
{
    qint32 v = 0;
    if (!ReadInteger(v)) return QString();
    if (DisplayFormat().isEmpty() && EditFormat().isEmpty()) return QString::number(v);
    return FormatNumber(v, displayText, 0);
}

TVariant TIntegerField::AsVariant() const
{
    qint32 v = 0;
    return ReadInteger(v) ? TVariant(int(v)) : TVariant::Null();
}

// Float and currency variants go through SetAsFloat to be rounded; other values are read as 64-bit
// integers and range-checked.
void TIntegerField::SetAsVariant(const TVariant& value)
{
    AssignVariant(*this, value, [&] {
        if (value.Type() == TVarType::Double || value.Type() == TVarType::Currency)
            SetAsFloat(value.AsFloat());
        else
            SetAsLargeInt(value.AsInt64());
    });
}

TSmallintField::TSmallintField(QObject* owner) : TIntegerField(ftSmallint, owner) {}

// Reads the 2-byte signed value and widens it, so -1 stays -1.
bool TSmallintField::ReadInteger(qint32& value) const
{
    qint16 v = 0;
    if (!GetData(&v)) return false;
    value = v;
    return true;
}

void TSmallintField::WriteInteger(qint32 value)
{
    const qint16 v = qint16(value);
    SetData(&v);
}

TWordField::TWordField(QObject* owner) : TIntegerField(ftWord, owner) {}

// Reads the 2-byte value as unsigned, so its bytes give 0..65535 rather than negative numbers.
bool TWordField::ReadInteger(qint32& value) const
{
    quint16 v = 0;
    if (!GetData(&v)) return false;
    value = v;
    return true;
}

void TWordField::WriteInteger(qint32 value)
{
    const quint16 v = quint16(value);
    SetData(&v);
}

TAutoIncField::TAutoIncField(QObject* owner) : TIntegerField(ftAutoInc, owner) {}

// Uses the same characters as integer fields; values are stored as 8 bytes.
TLargeintField::TLargeintField(QObject* owner) : TNumericField(ftLargeint, 0, owner) { SetValidChars(kIntegerChars); }

qint64 TLargeintField::AsLargeInt() const
{
    qint64 v = 0;
    return GetData(&v) ? v : 0;
}

// A 64-bit value is written as given, with no range check.
void TLargeintField::SetAsLargeInt(qint64 value) { SetData(&value); }

// Values that do not fit 32 bits raise instead of being cut.
qint32 TLargeintField::AsInteger() const
{
    const qint64 v = AsLargeInt();
    if (v < std::numeric_limits<qint32>::min() || v > std::numeric_limits<qint32>::max())
        RangeError(double(v), std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max());
    return qint32(v);
}

// The bound 9.2e18 lies just under the qint64 maximum (about 9.22e18), so llround of any accepted
// value fits.
void TLargeintField::SetAsFloat(double value)
{
    if (!std::isfinite(value) || std::fabs(value) > 9.2e18) RangeError(value, -9.2e18, 9.2e18);
    SetAsLargeInt(qint64(std::llround(value)));
}

QString TLargeintField::AsString() const
{
    qint64 v = 0;
    return GetData(&v) ? QString::number(v) : QString();
}

void TLargeintField::SetAsString(const QString& value) { SetIntegerText(*this, value); }

// Null gives empty text; the value becomes a double only when a format has to be applied.
QString TLargeintField::GetText(bool displayText) const
{
    qint64 v = 0;
    if (!GetData(&v)) return QString();
    if (DisplayFormat().isEmpty() && EditFormat().isEmpty()) return QString::number(v);
    return FormatNumber(double(v), displayText, 0);
}

TVariant TLargeintField::AsVariant() const
{
    qint64 v = 0;
    return GetData(&v) ? TVariant(v) : TVariant::Null();
}

void TLargeintField::SetAsVariant(const TVariant& value)
{
    AssignVariant(*this, value, [&] { SetAsLargeInt(value.AsInt64()); });
}

// --- booleans -----------------------------------------------------------------------------------

namespace {
// The default texts; ShownText compares against this string to decide whether to translate.
const QString kDefaultBooleanValues = QStringLiteral("True;False");
}  // namespace

// Setting the default values here fills trueText_ and falseText_ before any read.
TBooleanField::TBooleanField(QObject* owner) : TField(ftBoolean, 0, owner)
{
    SetDisplayValues(kDefaultBooleanValues);
}

// Text shown for a value: the translated "True"/"False" while the defaults are in use, otherwise
// the custom texts.
QString TBooleanField::ShownText(bool value) const
{
    // Custom display values are shown as given, untranslated.
    if (displayValues_ != kDefaultBooleanValues) return value ? trueText_ : falseText_;
    return value ? QCoreApplication::translate("Toolkit", "True") : QCoreApplication::translate("Toolkit", "False");
}

// Needs exactly one ';' with text on both sides: "Yes;No" is accepted, while ";No", "Yes;" and
// "a;b;c" raise.
void TBooleanField::SetDisplayValues(const QString& values)
{
    const int sep = values.indexOf(QLatin1Char(';'));
    if (sep < 0 || values.indexOf(QLatin1Char(';'), sep + 1) >= 0 || sep == 0 || sep == values.size() - 1)
        throw EDatabaseError(QCoreApplication::translate("Toolkit", "'%1' is not a valid value for DisplayValues").arg(values));
    displayValues_ = values;
    trueText_ = values.left(sep);
    falseText_ = values.mid(sep + 1);
}

// Stored as a 2-byte value in which any nonzero value is true; null reads false.
bool TBooleanField::AsBoolean() const
{
    qint16 v = 0;
    return GetData(&v) && v != 0;
}

void TBooleanField::SetAsBoolean(bool value)
{
    const qint16 v = value ? 1 : 0;
    SetData(&v);
}

// Returns the raw, untranslated texts from DisplayValues, while GetText returns the translated
// texts.
QString TBooleanField::AsString() const
{
    qint16 v = 0;
    if (!GetData(&v)) return QString();
    return v != 0 ? trueText_ : falseText_;
}

// Blank text clears the field to null.
void TBooleanField::SetAsString(const QString& value)
{
    const QString text = value.trimmed();
    if (text.isEmpty()) {
        Clear();
        return;
    }
    // Fixed words accepted in any display setting, compared after lowering the case; "-1" also
    // means true.
    static const QStringList trueWords = {QStringLiteral("true"), QStringLiteral("t"), QStringLiteral("yes"),
                                          QStringLiteral("y"), QStringLiteral("1"), QStringLiteral("-1")};
    static const QStringList falseWords = {QStringLiteral("false"), QStringLiteral("f"), QStringLiteral("no"),
                                           QStringLiteral("n"), QStringLiteral("0")};
    const auto is = [&text](const QString& word) { return text.compare(word, Qt::CaseInsensitive) == 0; };
    // The true texts are tried first, so with DisplayValues "No;Yes" the text "no" matches
    // trueText_ and stores true.
    if (is(trueText_) || is(ShownText(true)) || trueWords.contains(text.toLower()))
        SetAsBoolean(true);
    else if (is(falseText_) || is(ShownText(false)) || falseWords.contains(text.toLower()))
        SetAsBoolean(false);
    else
        ValueError(QCoreApplication::translate("Toolkit", "'%1' is not a valid boolean value for field '%2'").arg(value, DisplayName()));
}

// The display and edit texts are the same here: the translated or custom text for the stored
// value.
QString TBooleanField::GetText(bool) const
{
    qint16 v = 0;
    if (!GetData(&v)) return QString();
    return ShownText(v != 0);
}

// Wide enough for the longest of the custom and shown texts, so either value fits.
int TBooleanField::DefaultDisplayWidth() const
{
    return int(std::max({trueText_.size(), falseText_.size(), ShownText(true).size(), ShownText(false).size()}));
}

TVariant TBooleanField::AsVariant() const
{
    qint16 v = 0;
    return GetData(&v) ? TVariant(v != 0) : TVariant::Null();
}

void TBooleanField::SetAsVariant(const TVariant& value)
{
    AssignVariant(*this, value, [&] { SetAsBoolean(value.AsBoolean()); });
}

// --- floats -------------------------------------------------------------------------------------

TFloatField::TFloatField(QObject* owner) : TFloatField(ftFloat, owner) {}
// Shared with TCurrencyField, which passes its own type.
TFloatField::TFloatField(TFieldType type, QObject* owner) : TNumericField(type, 0, owner)
{
    SetValidChars(kFloatChars);
}

double TFloatField::AsFloat() const
{
    double v = 0;
    return GetData(&v) ? v : 0;
}

// Infinity and NaN are refused before any range check.
void TFloatField::SetAsFloat(double value)
{
    if (!std::isfinite(value))
        ValueError(QCoreApplication::translate("Toolkit", "Invalid value for field '%1'").arg(DisplayName()));
    // Bounds apply only when at least one of minValue_ and maxValue_ is nonzero; with both at 0,
    // any finite value is stored.
    if ((minValue_ != 0 || maxValue_ != 0) && (value < minValue_ || value > maxValue_))
        RangeError(value, minValue_, maxValue_);
    SetData(&value);
}

// Rounds to the nearest whole number and raises when it does not fit 32 bits.
qint32 TFloatField::AsInteger() const
{
    const double v = std::round(AsFloat());
    if (v < std::numeric_limits<qint32>::min() || v > std::numeric_limits<qint32>::max())
        RangeError(v, std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max());
    return qint32(v);
}

qint64 TFloatField::AsLargeInt() const { return qint64(std::llround(AsFloat())); }

QString TFloatField::AsString() const
{
    double v = 0;
    return GetData(&v) ? FloatToStr(v) : QString();
}

// Blank text clears; other text must pass ParseDouble and then the range checks in SetAsFloat.
void TFloatField::SetAsString(const QString& value)
{
    if (value.trimmed().isEmpty()) {
        Clear();
        return;
    }
    double v = 0;
    if (!ParseDouble(value, v))
        ValueError(QCoreApplication::translate("Toolkit", "'%1' is not a valid floating point value for field '%2'").arg(value, DisplayName()));
    SetAsFloat(v);
}

// Currency fields without a format show two decimals, so 3.5 shows "3.50"; other fields without a
// format use FloatToStr.
QString TFloatField::GetText(bool displayText) const
{
    double v = 0;
    if (!GetData(&v)) return QString();
    if (DisplayFormat().isEmpty() && EditFormat().isEmpty() && !currency_) return FloatToStr(v);
    return FormatNumber(v, displayText, currency_ ? 2 : -1);
}

TVariant TFloatField::AsVariant() const
{
    double v = 0;
    return GetData(&v) ? TVariant(v) : TVariant::Null();
}

void TFloatField::SetAsVariant(const TVariant& value)
{
    AssignVariant(*this, value, [&] { SetAsFloat(value.AsFloat()); });
}

// Stored as a double like its base class; only the currency flag and the variant type differ.
TCurrencyField::TCurrencyField(QObject* owner) : TFloatField(ftCurrency, owner) { SetCurrency(true); }

TVariant TCurrencyField::AsVariant() const
{
    double v = 0;
    return GetData(&v) ? TVariant::FromCurrency(v) : TVariant::Null();
}

// --- BCD ----------------------------------------------------------------------------------------

TBCDField::TBCDField(QObject* owner) : TNumericField(ftBCD, 4, owner) { SetValidChars(kDecimalChars); }

// Size holds the number of decimal places, 4 by default.
double TBCDField::AsFloat() const
{
    TBcd v;
    return GetData(&v) ? BcdToDouble(v) : 0;
}

// Rounds to Size places as it converts; for example 1.23456 with 4 places stores 1.2346.
void TBCDField::SetAsFloat(double value)
{
    const TBcd v = DoubleToBcd(value, Size());
    SetData(&v);
}

// Rounds to the nearest whole number through the double value.
qint32 TBCDField::AsInteger() const { return qint32(std::llround(AsFloat())); }

QString TBCDField::AsString() const
{
    TBcd v;
    return GetData(&v) ? BcdToStr(v) : QString();
}

void TBCDField::SetAsString(const QString& value)
{
    if (value.trimmed().isEmpty()) {
        Clear();
        return;
    }
    TBcd v;
    // A parse error is raised again as a value error naming the field, so the person sees which
    // field rejected the text.
    try {
        v = StrToBcd(value);
    } catch (const EConvertError&) {
        ValueError(QCoreApplication::translate("Toolkit", "'%1' is not a valid BCD value for field '%2'").arg(value, DisplayName()));
    }
    // Rounded to the field's places, so every stored value has the same scale.
    v = DoubleToBcd(BcdToDouble(v), Size());
    // The rounded value is the one stored.
    SetData(&v);
}

// Without formats or the currency flag, the exact decimal digits are shown rather than a double's
// rendering.
QString TBCDField::GetText(bool displayText) const
{
    TBcd v;
    if (!GetData(&v)) return QString();
    if (DisplayFormat().isEmpty() && EditFormat().isEmpty() && !currency_) return BcdToStr(v);
    return FormatNumber(BcdToDouble(v), displayText, currency_ ? 2 : -1);
}

// The variant carries the value as currency, converted through a double.
TVariant TBCDField::AsVariant() const
{
    TBcd v;
    return GetData(&v) ? TVariant::FromCurrency(BcdToDouble(v)) : TVariant::Null();
}

void TBCDField::SetAsVariant(const TVariant& value)
{
    AssignVariant(*this, value, [&] { SetAsFloat(value.AsFloat()); });
}

// --- dates --------------------------------------------------------------------------------------

TDateTimeField::TDateTimeField(QObject* owner) : TDateTimeField(ftDateTime, owner) {}
// The set of typed characters follows the type: date characters, time characters, or both with a
// space between them.
TDateTimeField::TDateTimeField(TFieldType type, QObject* owner) : TField(type, 0, owner)
{
    SetValidChars(type == ftDate ? kDateChars : type == ftTime ? kTimeChars : kDateChars + kTimeChars + QLatin1Char(' '));
}

// Each type stores a different native value; a null value reads as the zero date-time.
TDateTime TDateTimeField::AsDateTime() const
{
    switch (DataType()) {
    // A date is a 32-bit day count and reads with a time of 0.
    case ftDate: {
        qint32 days = 0;
        if (!GetData(&days)) return 0;
        return TimeStampToDateTime(TTimeStamp{0, days});
    }
    // A time is 32-bit milliseconds of the day and reads on the day DateDelta.
    case ftTime: {
        qint32 msecs = 0;
        if (!GetData(&msecs)) return 0;
        return TimeStampToDateTime(TTimeStamp{msecs, DateDelta});
    }
    // A date-time is one double of total milliseconds, split below into whole days and the
    // milliseconds left.
    default: {
        double msecs = 0;
        if (!GetData(&msecs)) return 0;
        // floor keeps the leftover time non-negative: 3 * MSecsPerDay + 1000 splits into day 3 and
        // 1000 ms.
        const double days = std::floor(msecs / MSecsPerDay);
        return TimeStampToDateTime(TTimeStamp{int(msecs - days * MSecsPerDay), int(days)});
    }
    }
}

// Refuses infinity and NaN, then stores only the part of the time stamp that the field's type
// keeps.
void TDateTimeField::SetAsDateTime(TDateTime value)
{
    if (!std::isfinite(value))
        ValueError(QCoreApplication::translate("Toolkit", "Invalid value for field '%1'").arg(DisplayName()));
    const TTimeStamp stamp = DateTimeToTimeStamp(value);
    switch (DataType()) {
    case ftDate: {
        const qint32 days = stamp.Date;
        SetData(&days);
        break;
    }
    case ftTime: {
        const qint32 msecs = stamp.Time;
        SetData(&msecs);
        break;
    }
    default: {
        // The inverse of the split in AsDateTime: days times MSecsPerDay plus the time of day.
        const double msecs = double(stamp.Date) * MSecsPerDay + stamp.Time;
        SetData(&msecs);
        break;
    }
    }
}

// FormatValue and ParseText are the hooks that TDateField and TTimeField override to show and read
// only their part.
QString TDateTimeField::FormatValue(TDateTime value) const { return DateTimeToStr(value); }
TDateTime TDateTimeField::ParseText(const QString& text) const { return StrToDateTime(text); }

QString TDateTimeField::AsString() const
{
    if (IsNull()) return QString();
    return FormatValue(AsDateTime());
}

void TDateTimeField::SetAsString(const QString& value)
{
    const QString text = value.trimmed();
    if (text.isEmpty())
        Clear();
    else
        SetAsDateTime(ParseText(text));
}

// A display format, when set, applies only to the display text; the edit text always uses
// FormatValue so it can be read back.
QString TDateTimeField::GetText(bool displayText) const
{
    if (IsNull()) return QString();
    if (displayText && !displayFormat_.isEmpty()) return FormatDateTime(displayFormat_, AsDateTime());
    return FormatValue(AsDateTime());
}

TVariant TDateTimeField::AsVariant() const
{
    if (IsNull()) return TVariant::Null();
    return TVariant::FromDate(AsDateTime());
}

void TDateTimeField::SetAsVariant(const TVariant& value)
{
    AssignVariant(*this, value, [&] { SetAsDateTime(value.AsDateTime()); });
}

TDateField::TDateField(QObject* owner) : TDateTimeField(ftDate, owner) {}
QString TDateField::FormatValue(TDateTime value) const { return DateToStr(value); }
TDateTime TDateField::ParseText(const QString& text) const { return StrToDate(text); }

TTimeField::TTimeField(QObject* owner) : TDateTimeField(ftTime, owner) {}
QString TTimeField::FormatValue(TDateTime value) const { return TimeToStr(value); }

// Raises EConvertError itself, because TryStrToTime only reports failure.
TDateTime TTimeField::ParseText(const QString& text) const
{
    TDateTime v = 0;
    if (!TryStrToTime(text, v)) throw EConvertError(QCoreApplication::translate("Toolkit", "'%1' is not a valid time").arg(text));
    return v;
}

// --- bytes --------------------------------------------------------------------------------------

QByteArray TBinaryField::AsBytes() const
{
    // Reads exactly DataSize bytes; a null value gives an empty array.
    QByteArray bytes(DataSize(), '\0');
    if (!GetData(bytes.data())) return QByteArray();
    return bytes;
}

// Values are cut or zero-padded to DataSize bytes: a 16-byte field stores "abc" followed by 13
// zero bytes.
void TBinaryField::SetAsBytes(const QByteArray& value)
{
    QByteArray bytes = value.left(DataSize());
    bytes.append(QByteArray(DataSize() - bytes.size(), '\0'));
    SetData(bytes.constData());
}

// Latin-1 maps each byte to one character and back, so the text round-trips byte for byte.
QString TBinaryField::AsString() const { return QString::fromLatin1(AsBytes()); }
void TBinaryField::SetAsString(const QString& value) { SetAsBytes(value.toLatin1()); }

QString TBinaryField::GetText(bool displayText) const { return ByteFieldText(*this, displayText); }

TVariant TBinaryField::AsVariant() const { return ByteFieldVariant(*this); }

void TBinaryField::SetAsVariant(const TVariant& value)
{
    if (value.IsClear())
        Clear();
    else
        SetAsBytes(value.AsBytes());
}

TBytesField::TBytesField(QObject* owner) : TBinaryField(ftBytes, 16, owner) {}

TVarBytesField::TVarBytesField(QObject* owner) : TBinaryField(ftVarBytes, 16, owner) {}

// Two bytes more than Size, for the length stored ahead of the data.
int TVarBytesField::DataSize() const { return FieldDataSize(ftVarBytes, Size()); }

// The first two bytes hold the length in the machine's byte order, and the data follows them.
QByteArray TVarBytesField::AsBytes() const
{
    QByteArray raw(DataSize(), '\0');
    if (!GetData(raw.data())) return QByteArray();
    quint16 length = 0;
    std::memcpy(&length, raw.constData(), sizeof length);
    // The length is capped at Size, so a damaged length cannot read into the padding beyond the
    // data.
    return raw.mid(2, std::min<int>(length, Size()));
}

// With Size 16, "abc" is stored as the length 3, then the three bytes, then zeros up to 18 bytes.
void TVarBytesField::SetAsBytes(const QByteArray& value)
{
    const QByteArray data = value.left(Size());
    QByteArray raw(DataSize(), '\0');
    const quint16 length = quint16(data.size());
    std::memcpy(raw.data(), &length, sizeof length);
    std::memcpy(raw.data() + 2, data.constData(), size_t(data.size()));
    SetData(raw.constData());
}

// --- blobs --------------------------------------------------------------------------------------

TBlobField::TBlobField(QObject* owner) : TField(ftBlob, 0, owner) {}
TBlobField::TBlobField(TFieldType type, QObject* owner) : TField(type, 0, owner) {}

// Only blob types are accepted; any other type raises before the field's type changes.
void TBlobField::SetBlobType(TFieldType type)
{
    if (!IsBlobType(type)) throw EDatabaseError(QCoreApplication::translate("Toolkit", "Invalid blob type for field '%1'").arg(DisplayName()));
    SetDataType(type);
}

// Blob data does not live in the record buffer; it is read through a stream the dataset makes,
// which is released when this method returns.
QByteArray TBlobField::AsBytes() const
{
    if (DataSet() == nullptr) throw EDatabaseError(QCoreApplication::translate("Toolkit", "Field '%1' has no dataset").arg(DisplayName()));
    std::unique_ptr<TStream> stream(DataSet()->CreateBlobStream(const_cast<TBlobField*>(this), bmRead));
    // When the dataset returns no stream, the value reads as empty.
    if (!stream) return QByteArray();
    stream->SetPosition(0);
    return stream->ReadBytes(stream->Size());
}

// Writes go through a write stream; empty bytes open that stream but write nothing.
void TBlobField::SetAsBytes(const QByteArray& value)
{
    if (DataSet() == nullptr) throw EDatabaseError(QCoreApplication::translate("Toolkit", "Field '%1' has no dataset").arg(DisplayName()));
    std::unique_ptr<TStream> stream(DataSet()->CreateBlobStream(this, bmWrite));
    if (!stream) return;
    if (!value.isEmpty()) stream->WriteBytes(value);
}

// Clearing writes an empty value through the same write stream.
void TBlobField::Clear() { SetAsBytes(QByteArray()); }

// Reads the whole value to measure it.
qint64 TBlobField::BlobSize() const { return AsBytes().size(); }

// Plain blobs map bytes to text as Latin-1; TMemoField overrides these two methods to use UTF-8.
QString TBlobField::BytesToText(const QByteArray& bytes) const { return QString::fromLatin1(bytes); }
QByteArray TBlobField::TextToBytes(const QString& text) const { return text.toLatin1(); }

QString TBlobField::AsString() const { return BytesToText(AsBytes()); }
void TBlobField::SetAsString(const QString& value) { SetAsBytes(TextToBytes(value)); }

QString TBlobField::GetText(bool displayText) const { return ByteFieldText(*this, displayText); }

TVariant TBlobField::AsVariant() const { return ByteFieldVariant(*this); }

void TBlobField::SetAsVariant(const TVariant& value)
{
    AssignVariant(*this, value, [&] { SetAsBytes(value.AsBytes()); });
}

// Rewinds the source and loads the whole stream, whatever its position was before.
void TBlobField::LoadFromStream(TStream& stream)
{
    stream.SetPosition(0);
    SetAsBytes(stream.ReadBytes(stream.Size()));
}

void TBlobField::SaveToStream(TStream& stream) const { stream.WriteBytes(AsBytes()); }

// Opens the file read-only and loads all of it as the value.
void TBlobField::LoadFromFile(const QString& fileName)
{
    TFileStream stream(fileName, fmOpenRead);
    LoadFromStream(stream);
}

// The file is created anew and receives the whole value.
void TBlobField::SaveToFile(const QString& fileName) const
{
    TFileStream stream(fileName, fmCreate);
    SaveToStream(stream);
}

TMemoField::TMemoField(QObject* owner) : TBlobField(ftMemo, owner) {}
QString TMemoField::BytesToText(const QByteArray& bytes) const { return QString::fromUtf8(bytes); }
QByteArray TMemoField::TextToBytes(const QString& text) const { return text.toUtf8(); }

// The display shows only whether a memo holds data, "(MEMO)" when it does and "(Memo)" when null;
// the edit text is the memo itself.
QString TMemoField::GetText(bool displayText) const
{
    if (displayText) return IsNull() ? QStringLiteral("(Memo)") : QStringLiteral("(MEMO)");
    return AsString();
}

TVariant TMemoField::AsVariant() const
{
    if (IsNull()) return TVariant::Null();
    return TVariant(AsString());
}

TGraphicField::TGraphicField(QObject* owner) : TBlobField(ftGraphic, owner) {}

// --- object fields ------------------------------------------------------------------------------

void TObjectField::AddChild(TField* field)
{
    // A child already in the list is not added a second time.
    if (std::find(children_.begin(), children_.end(), field) == children_.end()) children_.push_back(field);
}

void TObjectField::RemoveChild(TField* field)
{
    // Removes every occurrence; a field that is not a child changes nothing.
    children_.erase(std::remove(children_.begin(), children_.end(), field), children_.end());
}

TADTField::TADTField(QObject* owner) : TObjectField(ftADT, 0, owner) {}
TArrayField::TArrayField(QObject* owner) : TObjectField(ftArray, 10, owner) {}

// Returns a new field of the class for `type`; unsupported types raise EDatabaseError.
TField* CreateFieldOfType(TFieldType type, QObject* owner)
{
    switch (type) {
    case ftString: return new TStringField(owner);
    // Fixed-length text uses the string class with a flag set rather than a class of its own.
    case ftFixedChar: {
        auto* f = new TStringField(owner);
        f->SetFixedChar(true);
        return f;
    }
    case ftWideString: return new TWideStringField(owner);
    case ftGuid: return new TGuidField(owner);
    case ftSmallint: return new TSmallintField(owner);
    case ftInteger: return new TIntegerField(owner);
    case ftWord: return new TWordField(owner);
    case ftAutoInc: return new TAutoIncField(owner);
    case ftLargeint: return new TLargeintField(owner);
    case ftBoolean: return new TBooleanField(owner);
    case ftFloat: return new TFloatField(owner);
    case ftCurrency: return new TCurrencyField(owner);
    case ftBCD: return new TBCDField(owner);
    case ftDate: return new TDateField(owner);
    case ftTime: return new TTimeField(owner);
    case ftDateTime: return new TDateTimeField(owner);
    case ftBytes: return new TBytesField(owner);
    case ftVarBytes: return new TVarBytesField(owner);
    case ftMemo: return new TMemoField(owner);
    case ftGraphic: return new TGraphicField(owner);
    // These types share TBlobField, which keeps the exact type through SetBlobType.
    case ftBlob: case ftFmtMemo: case ftParadoxOle: case ftDBaseOle: case ftTypedBinary: case ftOraBlob:
    case ftOraClob: {
        auto* f = new TBlobField(owner);
        f->SetBlobType(type);
        return f;
    }
    case ftADT: return new TADTField(owner);
    case ftArray: return new TArrayField(owner);
    // Any other type, such as cursors or variants, is refused with its type name.
    default:
        throw EDatabaseError(QCoreApplication::translate("Toolkit", "Field type %1 is not supported").arg(FieldTypeName(type)));
    }
}

// --- TFields ------------------------------------------------------------------------------------

TField* TFields::Fields(int index) const { return ItemAt(fields_, index); }

// A null field or one already listed is ignored; a name matching another field's, ignoring case,
// raises.
void TFields::Add(TField* field)
{
    if (field == nullptr || IndexOf(field) >= 0) return;
    // Unnamed fields skip the check, so several may be listed at once.
    if (!field->FieldName().isEmpty() && FindField(field->FieldName()) != nullptr)
        FieldError(dataSet_, QCoreApplication::translate("Toolkit", "Duplicate field name '%1'").arg(field->FieldName()));
    fields_.push_back(field);
    // The generation counter changes with every add, remove and clear, so holders of older field
    // data can see that the list changed.
    ++generation_;
}

// Erases every occurrence, and the generation moves on even when the field was not listed.
void TFields::Remove(TField* field)
{
    fields_.erase(std::remove(fields_.begin(), fields_.end(), field), fields_.end());
    ++generation_;
}

void TFields::Clear()
{
    fields_.clear();
    ++generation_;
}

int TFields::IndexOf(const TField* field) const
{
    for (size_t i = 0; i < fields_.size(); ++i)
        if (fields_[i] == field) return int(i);
    return -1;
}

// The first field whose name matches, ignoring case; nullptr when none does.
TField* TFields::FindField(const QString& name) const
{
    for (TField* f : fields_)
        if (SameName(f->FieldName(), name)) return f;
    return nullptr;
}

// The same search as FindField, but a missing name raises an error naming the dataset.
TField* TFields::FieldByName(const QString& name) const
{
    TField* f = FindField(name);
    if (f == nullptr) FieldError(dataSet_, QCoreApplication::translate("Toolkit", DataSetMessages::FieldNotFound).arg(name));
    return f;
}

// Searches by FieldNo; nullptr when no field has that number.
TField* TFields::FieldByNumber(int fieldNo) const
{
    for (TField* f : fields_)
        if (f->FieldNo() == fieldNo) return f;
    return nullptr;
}

void TFields::GetFieldNames(QStringList& names) const
{
    names.clear();
    for (TField* f : fields_) names.append(f->FieldName());
}

// --- field definitions --------------------------------------------------------------------------

TFieldDef::TFieldDef(TFieldDefs* owner, const QString& name, TFieldType type, int size, bool required, int fieldNo)
    : owner_(owner), name_(name), dataType_(type), size_(size), fieldNo_(fieldNo)
{
    SetRequired(required);
}

TFieldDefs& TFieldDef::ChildDefs()
{
    // Child definitions are made on first use and share the owner's dataset, with this definition
    // as their parent.
    if (!childDefs_) childDefs_ = std::make_unique<TFieldDefs>(owner_ ? owner_->DataSet() : nullptr, this);
    return *childDefs_;
}

int TFieldDef::ChildCount() const { return childDefs_ ? childDefs_->Count() : 0; }

// Finds the field by name in the owner's dataset each time; nullptr without a dataset or a match.
TField* TFieldDef::Field() const
{
    TDataSet* ds = owner_ ? owner_->DataSet() : nullptr;
    return ds ? ds->FindField(name_) : nullptr;
}

// Builds a field from this definition; the unique_ptr frees it if any setter below raises, and the
// caller gets it only at the end.
TField* TFieldDef::CreateField(QObject* owner, TObjectField* parent) const
{
    std::unique_ptr<TField> field(CreateFieldOfType(dataType_, owner));
    // Only these types take their size from the definition; the others keep the size their class
    // sets.
    switch (dataType_) {
    case ftString: case ftFixedChar: case ftWideString: case ftBytes: case ftVarBytes: case ftBCD:
    case ftArray:
        field->SetSize(size_);
        break;
    default:
        break;
    }
    // Precision is copied only to BCD fields.
    if (auto* bcd = dynamic_cast<TBCDField*>(field.get())) bcd->SetPrecision(precision_);
    // The name is set before the field joins a dataset, so the duplicate name check happens in
    // TFields::Add through SetDataSet.
    field->SetFieldName(name_);
    field->SetRequired(Required());
    field->SetReadOnly(attributes_.testFlag(faReadonly));
    field->SetFieldNo(fieldNo_);
    if (internalCalc_) field->SetFieldKind(fkInternalCalc);
    TDataSet* ds = owner_ ? owner_->DataSet() : nullptr;
    // A child field goes into its parent object field and never into the dataset's list.
    if (parent != nullptr) {
        parent->AddChild(field.get());
    } else if (ds != nullptr) {
        field->SetDataSet(ds);
    }
    // Object fields get one child field for each child definition, built recursively with the same
    // owner.
    if (auto* object = dynamic_cast<TObjectField*>(field.get())) {
        if (childDefs_)
            for (int i = 0; i < childDefs_->Count(); ++i) childDefs_->Items(i)->CreateField(owner, object);
    }
    // Ownership passes to the caller, and the unique_ptr lets go without freeing.
    return field.release();
}

TFieldDefs::TFieldDefs(TDataSet* dataSet, TFieldDef* parent) : dataSet_(dataSet), parent_(parent) {}
TFieldDefs::~TFieldDefs() = default;

TFieldDef* TFieldDefs::Items(int index) const { return ItemAt(items_, index); }

// The name must be non-empty and unique ignoring case; the new definition is numbered by position,
// starting at 1.
TFieldDef* TFieldDefs::Add(const QString& name, TFieldType type, int size, bool required)
{
    if (name.isEmpty()) FieldError(dataSet_, QCoreApplication::translate("Toolkit", "Field name missing"));
    if (IndexOf(name) >= 0) FieldError(dataSet_, QCoreApplication::translate("Toolkit", "Duplicate field name '%1'").arg(name));
    // FieldNo is the count before the add plus one, so the third definition gets 3.
    items_.push_back(std::make_unique<TFieldDef>(this, name, type, size, required, Count() + 1));
    // Clearing the flag makes the next Update read the definitions from the dataset again.
    updated_ = false;
    return items_.back().get();
}

// Appends a blank definition to be filled in afterwards; no name check is made.
TFieldDef* TFieldDefs::AddFieldDef()
{
    items_.push_back(std::make_unique<TFieldDef>(this, QString(), ftUnknown, 0, false, Count() + 1));
    updated_ = false;
    return items_.back().get();
}

// Removes one definition and renumbers those after it: deleting the second of three makes the
// third number 2.
void TFieldDefs::Delete(int index)
{
    // The call raises EListError for an index out of range before erase can run.
    Items(index);
    items_.erase(items_.begin() + index);
    for (int i = index; i < Count(); ++i) items_[size_t(i)]->SetFieldNo(i + 1);
}

void TFieldDefs::Clear()
{
    items_.clear();
    updated_ = false;
}

// Positions and lookups ignore case, as in TFields.
int TFieldDefs::IndexOf(const QString& name) const { return IndexOfName(items_, name); }

TFieldDef* TFieldDefs::FindDef(const QString& name) const { return FindByName(items_, name); }

// Like FindDef, but a missing name raises an error naming the dataset.
TFieldDef* TFieldDefs::Find(const QString& name) const
{
    TFieldDef* def = FindDef(name);
    if (def == nullptr) FieldError(dataSet_, QCoreApplication::translate("Toolkit", DataSetMessages::FieldNotFound).arg(name));
    return def;
}

// Copies every definition, child definitions included, after clearing this list; assigning a list
// to itself does nothing.
void TFieldDefs::Assign(const TFieldDefs& source)
{
    if (&source == this) return;
    Clear();
    for (const auto& item : source.items_) {
        TFieldDef* def = Add(item->Name(), item->DataType(), item->Size(), item->Required());
        def->SetPrecision(item->Precision());
        def->SetAttributes(item->Attributes());
        // The source's numbers replace the ones Add gave by position.
        def->SetFieldNo(item->FieldNo());
        def->SetInternalCalcField(item->InternalCalcField());
        // ChildCount above 0 means the source's child list already exists, so ChildDefs only
        // returns it.
        if (item->ChildCount() > 0) def->ChildDefs().Assign(const_cast<TFieldDef&>(*item).ChildDefs());
    }
}

// Asks the dataset to fill the definitions only once until Add, AddFieldDef or Clear clears the
// flag; without a dataset nothing happens.
void TFieldDefs::Update()
{
    if (updated_ || dataSet_ == nullptr) return;
    dataSet_->InitFieldDefs();
    updated_ = true;
}

void TFieldDefs::GetItemNames(QStringList& names) const { GetNames(items_, names); }

// --- index definitions --------------------------------------------------------------------------

TIndexDef::TIndexDef(TIndexDefs* owner, const QString& name, const QString& fields, TIndexOptions options)
    : owner_(owner), name_(name), fields_(fields), options_(options)
{
}

// Stores the expression in place of the field list and sets ixExpression only when the text is
// non-empty.
void TIndexDef::SetExpression(const QString& text)
{
    fields_ = text;
    options_.setFlag(ixExpression, !text.isEmpty());
}

// Copies everything except the owner, so the copy stays in its own list.
void TIndexDef::Assign(const TIndexDef& source)
{
    name_ = source.name_;
    fields_ = source.fields_;
    descFields_ = source.descFields_;
    caseInsFields_ = source.caseInsFields_;
    source_ = source.source_;
    options_ = source.options_;
    groupingLevel_ = source.groupingLevel_;
}

TIndexDefs::TIndexDefs(TDataSet* dataSet) : dataSet_(dataSet) {}
TIndexDefs::~TIndexDefs() = default;

TIndexDef* TIndexDefs::Items(int index) const { return ItemAt(items_, index); }

// Unnamed indexes may repeat; a name must be unique, ignoring case.
TIndexDef* TIndexDefs::Add(const QString& name, const QString& fields, TIndexOptions options)
{
    if (!name.isEmpty() && IndexOf(name) >= 0)
        FieldError(dataSet_, QCoreApplication::translate("Toolkit", "Duplicate index name '%1'").arg(name));
    items_.push_back(std::make_unique<TIndexDef>(this, name, fields, options));
    return items_.back().get();
}

TIndexDef* TIndexDefs::AddIndexDef()
{
    items_.push_back(std::make_unique<TIndexDef>(this, QString(), QString(), TIndexOptions()));
    return items_.back().get();
}

void TIndexDefs::Delete(int index)
{
    Items(index);
    items_.erase(items_.begin() + index);
}

void TIndexDefs::Clear() { items_.clear(); }

// Each copy is created in this list first and then filled, so its owner is this list.
void TIndexDefs::Assign(const TIndexDefs& source)
{
    if (&source == this) return;
    Clear();
    for (const auto& item : source.items_) {
        items_.push_back(std::make_unique<TIndexDef>(this, QString(), QString(), TIndexOptions()));
        items_.back()->Assign(*item);
    }
}

int TIndexDefs::IndexOf(const QString& name) const { return IndexOfName(items_, name); }

TIndexDef* TIndexDefs::FindIndex(const QString& name) const { return FindByName(items_, name); }

TIndexDef* TIndexDefs::Find(const QString& name) const
{
    TIndexDef* def = FindIndex(name);
    if (def == nullptr) FieldError(dataSet_, QCoreApplication::translate("Toolkit", "Index '%1' not found").arg(name));
    return def;
}

// Finds the first index whose leading fields are the wanted ones in order: fields "last;first"
// match an index on "Last;First;Age", while "First" does not.
TIndexDef* TIndexDefs::GetIndexForFields(const QString& fields, bool caseInsensitive) const
{
    const QStringList wanted = SplitFieldNames(fields);
    if (wanted.isEmpty()) return nullptr;
    for (const auto& item : items_) {
        // Expression indexes have no field list to compare, so they are skipped.
        if (item->Options().testFlag(ixExpression)) continue;
        // A case-insensitive request matches only indexes built without case.
        if (caseInsensitive && !item->Options().testFlag(ixCaseInsensitive)) continue;
        const QStringList own = SplitFieldNames(item->Fields());
        // Indexes with fewer fields than wanted can never match.
        if (own.size() < wanted.size()) continue;
        bool match = true;
        // Names compare ignoring case, one position at a time.
        for (int i = 0; i < wanted.size() && match; ++i)
            match = own[i].compare(wanted[i], Qt::CaseInsensitive) == 0;
        if (match) return item.get();
    }
    return nullptr;
}

// Like GetIndexForFields with case respected, but no match raises.
TIndexDef* TIndexDefs::FindIndexForFields(const QString& fields) const
{
    TIndexDef* def = GetIndexForFields(fields, false);
    if (def == nullptr) FieldError(dataSet_, QCoreApplication::translate("Toolkit", "No index for fields '%1'").arg(fields));
    return def;
}

// The same one-time fill as TFieldDefs::Update, through the dataset's UpdateIndexDefs.
void TIndexDefs::Update()
{
    if (updated_ || dataSet_ == nullptr) return;
    dataSet_->UpdateIndexDefs();
    updated_ = true;
}

void TIndexDefs::GetItemNames(QStringList& names) const { GetNames(items_, names); }

// Splits at ';', trims each name and drops empty pieces: "a; ;b;" gives "a" and "b".
QStringList SplitFieldNames(const QString& names)
{
    QStringList out;
    for (const QString& piece : names.split(QLatin1Char(';'))) {
        const QString name = piece.trimmed();
        if (!name.isEmpty()) out.append(name);
    }
    return out;
}

void TField::Notification(TComponent* component, TOperation operation)
{
    TComponent::Notification(component, operation);
    // Clears the lookup dataset when it goes away, using the notice asked for in SetLookupDataSet.
    if (operation == opRemove && component == lookupDataSet_) lookupDataSet_ = nullptr;
}
