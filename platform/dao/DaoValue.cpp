/*
 * Converts values between the engine's field types and SQLite. It reads result cells into TVariant
 * by field type, binds TVariant parameters, and coerces incoming values to what a field stores,
 * raising the engine's conversion error when it cannot. It also turns Jet default-value texts into
 * values or DEFAULT clauses. The text parsers for numbers, booleans, dates and GUIDs feed
 * CoerceToField. EvaluateDefault reuses CoerceToField for its constants, and DefaultClause builds
 * on EvaluateDefault plus one shared dialect object for SQL spelling. ReadColumns reuses a row's
 * TVariant slots across reads, so short ASCII text can be rewritten in place without allocating.
 */
#include "platform/dao/DaoValue.h"

#include "platform/dao/DaoConstants.h"
#include "platform/dao/DaoError.h"
#include "platform/dao/SqliteDialect.h"
#include "platform/toolkit/DateTime.h"

#include <QCoreApplication>
#include <QLocale>
#include <QUuid>
#include <charconv>
#include <cmath>
#include <sqlite3.h>

namespace dao {

namespace {

// Every rejection in this file ends here with the same engine error. Being [[noreturn]], it can
// stand where a branch would otherwise need a return value.
[[noreturn]] void ConversionFailed()
{
    throw EDaoError(errConversion, QCoreApplication::translate("Dao", "Data type conversion error."), QStringLiteral("DAO.Field"));
}

// These groups decide both the SQLite storage class in StorageType and the branch CoerceToField
// takes. A field type in none of them is stored as BLOB and passes through CoerceToField
// unchanged.
bool IsIntegerType(int t) { return t == dbByte || t == dbInteger || t == dbLong || t == dbBigInt; }
bool IsFloatType(int t)
{
    return t == dbCurrency || t == dbSingle || t == dbDouble || t == dbNumeric || t == dbDecimal || t == dbFloat;
}
bool IsDateType(int t) { return t == dbDate || t == dbTime || t == dbTimeStamp; }
bool IsBinaryType(int t) { return t == dbBinary || t == dbLongBinary || t == dbVarBinary || t == dbGUID; }

namespace {

// A plain decimal ("-12", "3.25": digits on both sides of a point) as the C locale reads it,
// without the locale's machinery; false for anything else.
bool PlainDecimal(const QString& text, double& out)
{
    // The 40-character cap keeps the copy inside the 41-byte buffer below. Longer text skips this
    // path and goes to the locale parsers in TextToNumber.
    const qsizetype n = text.size();
    if (n == 0 || n > 40)
        return false;
    char digits[41];
    qsizetype point = -1;
    // A leading minus is allowed only at index 0. `first` marks where the digits must begin.
    const qsizetype first = text[0] == u'-' ? 1 : 0;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = text[i].unicode();
        // Only the first point is recorded. A second point fails the digit test below and rejects
        // the text.
        if (c == u'.' && point < 0)
            point = i;
        else if (!(c >= u'0' && c <= u'9') && !(c == u'-' && i == 0))
            return false;
        // Every character kept here is an ASCII digit, point or minus, so narrowing to char loses
        // nothing.
        digits[i] = char(c);
    }
    // Rejects an empty text, a lone "-", a point right after the sign (".5", "-.5") and a trailing
    // point ("3."). Only the digits-on-both-sides form reaches from_chars.
    if (n == first || point == first || point == n - 1)
        return false;
    // The end check rejects partial reads. An out-of-range result reports an error and falls back
    // to the locale path.
    const auto [end, error] = std::from_chars(digits, digits + n, out);
    return error == std::errc() && end == digits + n;
}

}  // namespace

// Tries four readings in order: the allocation-free plain form, the C locale, the system locale,
// and finally the text with commas turned into points. So "3,5" can still read as 3.5 when neither
// locale takes it. Infinite and NaN results are refused, so "inf" never becomes a value.
bool TextToNumber(const QString& text, double& out)
{
    if (PlainDecimal(text, out))
        return std::isfinite(out);
    const QString t = text.trimmed();
    if (t.isEmpty())
        return false;
    bool ok = false;
    out = QLocale::c().toDouble(t, &ok);
    if (!ok)
        out = QLocale::system().toDouble(t, &ok);
    if (!ok) {
        QString swapped = t;
        swapped.replace(QLatin1Char(','), QLatin1Char('.'));
        out = QLocale::c().toDouble(swapped, &ok);
    }
    return ok && std::isfinite(out);
}

// Matches the words case-insensitively after trimming. Otherwise it accepts any number, where
// nonzero is true: "2" gives true, "0.0" gives false. Any other text fails.
bool TextToBoolean(const QString& text, bool& out)
{
    const QString t = text.trimmed().toLower();
    if (t == QLatin1String("true") || t == QLatin1String("yes") || t == QLatin1String("on")) {
        out = true;
        return true;
    }
    if (t == QLatin1String("false") || t == QLatin1String("no") || t == QLatin1String("off")) {
        out = false;
        return true;
    }
    double n = 0;
    if (TextToNumber(t, n)) {
        out = n != 0;
        return true;
    }
    return false;
}

// Tries the toolkit's date-text parser first, then ISO 8601. Last, a plain number is taken as the
// day number itself, so "45000.5" stores as that value.
bool TextToDate(const QString& text, double& out)
{
    if (TryStrToDateTime(text.trimmed(), out))
        return true;
    const QDateTime iso = QDateTime::fromString(text.trimmed(), Qt::ISODate);
    if (iso.isValid()) {
        out = QDateTimeToDateTime(iso);
        return true;
    }
    return TextToNumber(text, out);
}

// "{guid {XXXXXXXX-...}}" or "{XXXXXXXX-...}" to the 16 raw bytes.
bool TextToGuid(QString text, QByteArray& out)
{
    // Drops the "{guid " prefix and one of the two closing braces, leaving "{...}" for QUuid to
    // parse.
    text = text.trimmed();
    if (text.startsWith(QLatin1String("{guid "), Qt::CaseInsensitive)) {
        text = text.mid(6);
        if (text.endsWith(QLatin1String("}}")))
            text.chop(1);
    }
    const QUuid id(text);
    // QUuid gives a null id both for unparsable text and for the all-zero GUID. Stripping zeros
    // and hyphens tells them apart, since only a braced all-zero text shrinks to "{}".
    if (id.isNull() && text.remove(QLatin1Char('0')).remove(QLatin1Char('-')) != QLatin1String("{}"))
        return false;
    // toRfc4122 always yields 16 bytes, the length CoerceToField demands of GUID byte values.
    out = id.toRfc4122();
    return true;
}

// The 9.2e18 bound keeps llround inside qint64, and NaN and infinities fail it too. llround rounds
// halves away from zero: 2.5 gives 3, -2.5 gives -3.
qint64 RoundToInteger(double v)
{
    if (!std::isfinite(v) || std::fabs(v) > 9.2e18)
        ConversionFailed();
    return qint64(std::llround(v));
}

// Byte takes 0 to 255, Integer takes 16-bit values and Long takes 32-bit values, each returned as
// int. Values outside raise the conversion error: 300 into a Byte field fails. BigInt and any
// other type keep the 64-bit value.
TVariant IntegerInRange(qint64 v, int fieldType)
{
    switch (fieldType) {
    case dbByte:
        if (v < 0 || v > 255) ConversionFailed();
        return TVariant(int(v));
    case dbInteger:
        if (v < -32768 || v > 32767) ConversionFailed();
        return TVariant(int(v));
    case dbLong:
        if (v < INT32_MIN || v > INT32_MAX) ConversionFailed();
        return TVariant(int(v));
    default:
        return TVariant(v);
    }
}

}  // namespace

bool IsTextType(int fieldType) { return fieldType == dbText || fieldType == dbChar || fieldType == dbMemo; }

// Dates and times go to REAL because they are held as double day numbers, the form ReadCell reads
// back with SetDate.
QString StorageType(int fieldType)
{
    if (IsIntegerType(fieldType) || fieldType == dbBoolean)
        return QStringLiteral("INTEGER");
    if (IsFloatType(fieldType) || IsDateType(fieldType))
        return QStringLiteral("REAL");
    if (IsTextType(fieldType))
        return QStringLiteral("TEXT");
    return QStringLiteral("BLOB");
}

namespace {

// The text of a cell over the one `into` holds: when no one else holds that text and the new
// one is plain ASCII that fits its room, the characters are written in place (no allocation
// per row for a window read over and over), else a new text is made.
void ReadText(sqlite3_value* cell, TVariant& into)
{
    // The text pointer is fetched before the byte count, the order SQLite asks for so the count
    // matches the form the pointer is in.
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(cell));
    const int bytes = sqlite3_value_bytes(cell);
    // The in-place path needs a non-empty cell and a held string that is unshared (isDetached)
    // with room for every byte. Empty text always takes the fromUtf8 path below.
    if (QString* held = into.StringSlot(); bytes > 0 && held && held->isDetached() && held->capacity() >= bytes) {
        // Each byte is widened to one UTF-16 unit, which is right only for ASCII. The OR of all
        // bytes is therefore checked afterwards.
        held->resize(bytes);
        char16_t* out = reinterpret_cast<char16_t*>(held->data());
        unsigned char any = 0;
        for (int i = 0; i < bytes; ++i) {
            const auto c = static_cast<unsigned char>(text[i]);
            any |= c;
            out[i] = char16_t(c);
        }
        // A byte of 0x80 or more means UTF-8 multi-byte text. It falls through, and a full decode
        // replaces what was written.
        if (any < 0x80)
            return;
    }
    into.SetString(QString::fromUtf8(text, bytes));
}

void ReadBlob(sqlite3_value* cell, TVariant& into)
{
    // As in ReadText, the pointer comes before the byte count. SetBytes receives its own
    // QByteArray copy, because SQLite's buffer does not outlive the step.
    const void* blob = sqlite3_value_blob(cell);
    into.SetBytes(QByteArray(static_cast<const char*>(blob), sqlite3_value_bytes(cell)));
}

// Inline into both readers below: ReadColumns runs it for every cell of every window.
inline void ReadCell(sqlite3_stmt* stmt, int column, int fieldType, TVariant& into)
{
    // One look-up of the cell, then the cheaper value accessors.
    sqlite3_value* cell = sqlite3_column_value(stmt, column);
    // A NULL cell becomes Null whatever the field type.
    const int kind = sqlite3_value_type(cell);
    if (kind == SQLITE_NULL) {
        into.SetNull();
        return;
    }
    // The declared field type wins over the stored kind. A REAL 3.0 in a Long field reads as the
    // integer 3 through sqlite3_value_int64, and text in a number field goes through SQLite's own
    // text-to-number conversion.
    switch (fieldType) {
    case dbBoolean:
        into.SetBoolean(sqlite3_value_int64(cell) != 0);
        return;
    case dbByte:
    case dbInteger:
    case dbLong:
        // Byte, Integer and Long are read as 64-bit and narrowed to qint32 here; no range check is
        // made on the way out.
        into.SetInteger(qint32(sqlite3_value_int64(cell)));
        return;
    case dbBigInt:
        into.SetInt64(qint64(sqlite3_value_int64(cell)));
        return;
    case dbCurrency:
        into.SetCurrency(sqlite3_value_double(cell));
        return;
    case dbSingle:
    case dbDouble:
    case dbNumeric:
    case dbDecimal:
    case dbFloat:
        into.SetDouble(sqlite3_value_double(cell));
        return;
    case dbDate:
    case dbTime:
    case dbTimeStamp:
        into.SetDate(sqlite3_value_double(cell));
        return;
    case dbText:
    case dbChar:
    case dbMemo:
        ReadText(cell, into);
        return;
    case dbBinary:
    case dbLongBinary:
    case dbVarBinary:
    case dbGUID:
        ReadBlob(cell, into);
        return;
    // Field types outside the cases above, 0 among them, fall through to the stored kind.
    default:
        break;
    }
    switch (kind) {
    case SQLITE_INTEGER: {
        const qint64 v = sqlite3_value_int64(cell);
        // Integers that fit 32 bits become Integer and larger ones Int64: 3000000000 reads as
        // Int64.
        if (v >= INT32_MIN && v <= INT32_MAX)
            into.SetInteger(qint32(v));
        else
            into.SetInt64(v);
        return;
    }
    case SQLITE_FLOAT:
        into.SetDouble(sqlite3_value_double(cell));
        return;
    case SQLITE_TEXT:
        ReadText(cell, into);
        return;
    // Blobs, and any kind not matched above, read as bytes.
    default:
        ReadBlob(cell, into);
        return;
    }
}

}  // namespace

void ReadColumn(sqlite3_stmt* stmt, int column, int fieldType, TVariant& into) { ReadCell(stmt, column, fieldType, into); }

// Cell c comes from column firstColumn + c with fieldTypes[c]. Both arrays must hold `count`
// elements. The slots in `into` keep their strings between calls, which is what makes ReadText's
// in-place path pay off.
void ReadColumns(sqlite3_stmt* stmt, int firstColumn, const int* fieldTypes, size_t count, TVariant* into)
{
    for (size_t c = 0; c < count; ++c)
        ReadCell(stmt, firstColumn + int(c), fieldTypes[c], into[c]);
}

// A fresh TVariant holds no string, so this path always allocates the text.
TVariant ColumnValue(sqlite3_stmt* stmt, int column, int fieldType)
{
    TVariant value;
    ReadColumn(stmt, column, fieldType, value);
    return value;
}

void BindValue(sqlite3_stmt* stmt, int index, const TVariant& value)
{
    switch (value.Type()) {
    case TVarType::Empty:
    case TVarType::Null:
        sqlite3_bind_null(stmt, index);
        break;
    case TVarType::Boolean:
        // True binds as -1, the same -1 CoerceToField gives Booleans in number fields. On reading
        // back, any nonzero counts as true.
        sqlite3_bind_int(stmt, index, value.AsBoolean() ? -1 : 0);
        break;
    case TVarType::Integer:
    case TVarType::Int64:
        sqlite3_bind_int64(stmt, index, value.AsInt64());
        break;
    case TVarType::Double:
    case TVarType::Currency:
    case TVarType::Date:
        sqlite3_bind_double(stmt, index, value.AsFloat());
        break;
    case TVarType::String: {
        const QByteArray utf8 = value.AsString().toUtf8();
        // SQLITE_TRANSIENT makes SQLite copy the bytes, because `utf8` is destroyed when this case
        // ends.
        sqlite3_bind_text(stmt, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
        break;
    }
    case TVarType::Bytes: {
        const QByteArray bytes = value.AsBytes();
        sqlite3_bind_blob(stmt, index, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
        break;
    }
    case TVarType::Array: {
        // A byte array given element by element.
        QByteArray bytes;
        // Elements are taken from the low to the high bound, each one's integer value cut to one
        // byte: 256 becomes 0, 300 becomes 44.
        for (int i = value.ArrayLowBound(); i <= value.ArrayHighBound(); ++i)
            bytes.append(char(value[i].AsInteger()));
        sqlite3_bind_blob(stmt, index, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
        break;
    }
    }
}

// Branches first by field type, then by the value's kind. Text goes through the Text* parsers,
// Booleans become -1 or 0 in number fields, and bytes and arrays are refused except by binary and
// GUID fields. An EVariantError from the TVariant accessors becomes the engine's conversion error.
TVariant CoerceToField(const TVariant& value, int fieldType)
{
    if (value.IsClear())
        return TVariant::Null();
    const TVarType kind = value.Type();
    const bool isText = kind == TVarType::String;
    const QString text = isText ? value.AsString() : QString();
    try {
        if (fieldType == dbBoolean) {
            if (isText) {
                bool b = false;
                if (!TextToBoolean(text, b)) ConversionFailed();
                return TVariant(b);
            }
            if (kind == TVarType::Bytes || kind == TVarType::Array) ConversionFailed();
            // Any nonzero number is true. A Date value counts through its day number.
            return TVariant(value.AsFloat() != 0);
        }
        if (IsIntegerType(fieldType)) {
            if (isText) {
                double n = 0;
                if (!TextToNumber(text, n)) ConversionFailed();
                // Text is rounded before the range check: "12.5" becomes 13. "70000" raises for an
                // Integer field but fits a Long.
                return IntegerInRange(RoundToInteger(n), fieldType);
            }
            // True becomes -1, so a Byte field rejects True as out of range while Integer, Long
            // and BigInt store -1.
            if (kind == TVarType::Boolean) return IntegerInRange(value.AsBoolean() ? -1 : 0, fieldType);
            if (kind == TVarType::Integer || kind == TVarType::Int64)
                return IntegerInRange(value.AsInt64(), fieldType);
            if (kind == TVarType::Bytes || kind == TVarType::Array) ConversionFailed();
            return IntegerInRange(RoundToInteger(value.AsFloat()), fieldType);
        }
        if (IsFloatType(fieldType)) {
            double n = 0;
            if (isText) {
                if (!TextToNumber(text, n)) ConversionFailed();
            } else if (kind == TVarType::Boolean) {
                n = value.AsBoolean() ? -1 : 0;
            } else if (kind == TVarType::Bytes || kind == TVarType::Array) {
                ConversionFailed();
            } else {
                n = value.AsFloat();
            }
            // Currency keeps four decimals, rounding halves away from zero: 1.23456 gives 12345.6,
            // which rounds to 12346 and stores as 1.2346.
            if (fieldType == dbCurrency) return TVariant::FromCurrency(std::round(n * 10000.0) / 10000.0);
            // Going through float gives Single its precision: 0.1 is stored as
            // 0.100000001490116...
            if (fieldType == dbSingle) return TVariant(double(float(n)));
            return TVariant(n);
        }
        if (IsDateType(fieldType)) {
            double d = 0;
            if (isText) {
                if (!TextToDate(text, d)) ConversionFailed();
            } else if (kind == TVarType::Boolean || kind == TVarType::Bytes || kind == TVarType::Array) {
                ConversionFailed();
            } else {
                d = value.AsFloat();
            }
            return TVariant::FromDate(d);
        }
        if (IsTextType(fieldType)) {
            // Bytes are decoded as UTF-8, Booleans become "True" or "False", floats go through
            // FloatToStr and dates through DateTimeToStr. Integers and strings go through
            // AsString.
            if (kind == TVarType::Bytes) return TVariant(QString::fromUtf8(value.AsBytes()));
            if (kind == TVarType::Boolean) return TVariant(value.AsBoolean() ? QStringLiteral("True") : QStringLiteral("False"));
            if (kind == TVarType::Double || kind == TVarType::Currency) return TVariant(FloatToStr(value.AsFloat()));
            if (kind == TVarType::Date) return TVariant(DateTimeToStr(value.AsDateTime()));
            if (kind == TVarType::Array) ConversionFailed();
            return TVariant(value.AsString());
        }
        if (fieldType == dbGUID) {
            // A GUID field takes a 16-byte value as it is, or text in either GUID spelling. Any
            // other kind raises.
            if (kind == TVarType::Bytes) {
                if (value.AsBytes().size() != 16) ConversionFailed();
                return value;
            }
            QByteArray bytes;
            if (!isText || !TextToGuid(text, bytes)) ConversionFailed();
            return TVariant(bytes);
        }
        if (IsBinaryType(fieldType)) {
            // Binary fields take bytes as they are, arrays with each element cut to a byte, and
            // text as its UTF-8 bytes.
            if (kind == TVarType::Bytes) return value;
            if (kind == TVarType::Array) {
                QByteArray bytes;
                for (int i = value.ArrayLowBound(); i <= value.ArrayHighBound(); ++i)
                    bytes.append(char(value[i].AsInteger()));
                return TVariant(bytes);
            }
            if (isText) return TVariant(text.toUtf8());
            ConversionFailed();
        }
    } catch (const EVariantError&) {
        ConversionFailed();
    }
    // Reached only for a field type outside every group above, which stores the value unchanged.
    return value;
}

// Returns Empty both for unrecognised text and for a recognised constant the field cannot take,
// such as "300" for a Byte field, because the catch below swallows the conversion error. A leading
// '=' is dropped, so "=Now()" reads like "Now()".
TVariant EvaluateDefault(const QString& defaultText, int fieldType)
{
    QString t = defaultText.trimmed();
    if (t.isEmpty())
        return TVariant();
    if (t.compare(QLatin1String("Null"), Qt::CaseInsensitive) == 0)
        return TVariant::Null();
    if (t.startsWith(QLatin1Char('=')))
        t = t.mid(1).trimmed();
    const QString lower = t.toLower();
    try {
        if (lower == QLatin1String("now()"))
            return CoerceToField(TVariant::FromDate(Now()), fieldType);
        // GenGUID() gives a new GUID for any field type, while GenUniqueID() does so only for GUID
        // fields. The bytes are returned without coercion.
        if (lower == QLatin1String("genguid()") || (lower == QLatin1String("genuniqueid()") && fieldType == dbGUID))
            return TVariant(QUuid::createUuid().toRfc4122());
        if (lower == QLatin1String("date()"))
            return CoerceToField(TVariant::FromDate(Date()), fieldType);
        if (lower == QLatin1String("time()"))
            return CoerceToField(TVariant::FromDate(Time()), fieldType);
        if (lower == QLatin1String("true") || lower == QLatin1String("yes"))
            return CoerceToField(TVariant(true), fieldType);
        if (lower == QLatin1String("false") || lower == QLatin1String("no"))
            return CoerceToField(TVariant(false), fieldType);
        // A doubled quote of the same kind inside stands for one: 'it''s' gives "it's".
        if (t.size() >= 2 && ((t.startsWith(QLatin1Char('"')) && t.endsWith(QLatin1Char('"')))
                              || (t.startsWith(QLatin1Char('\'')) && t.endsWith(QLatin1Char('\''))))) {
            const QChar q = t.front();
            QString inner = t.mid(1, t.size() - 2);
            inner.replace(QString(2, q), QString(q));
            return CoerceToField(TVariant(inner), fieldType);
        }
        if (t.size() >= 2 && t.startsWith(QLatin1Char('#')) && t.endsWith(QLatin1Char('#'))) {
            // #month/day/year [time]#, as Jet writes date literals.
            const QString inner = t.mid(1, t.size() - 2).trimmed();
            const QString datePart = inner.section(QLatin1Char(' '), 0, 0);
            const QString timePart = inner.section(QLatin1Char(' '), 1);
            const QStringList mdy = datePart.split(QLatin1Char('/'));
            double d = 0;
            // Split as month/day/year, so mdy[2] is the year, mdy[0] the month and mdy[1] the day.
            if (mdy.size() != 3 || !TryEncodeDate(mdy[2].toInt(), mdy[0].toInt(), mdy[1].toInt(), d))
                return TVariant();
            if (!timePart.isEmpty()) {
                double tm = 0;
                if (!TryStrToTime(timePart, tm))
                    return TVariant();
                d += tm;
            }
            return CoerceToField(TVariant::FromDate(d), fieldType);
        }
        double n = 0;
        // Text containing a space is refused even when a locale reads it, so "1 000" gives Empty.
        if (TextToNumber(t, n) && !t.contains(QLatin1Char(' ')))
            return CoerceToField(TVariant(n), fieldType);
    } catch (const EDaoError&) {
        return TVariant();
    }
    return TVariant();
}

namespace {

// Every piece of SQL whose spelling is the engine's.
const jet::SqliteDialect kDialect;

}  // namespace

QString DefaultClause(const QString& defaultText, int fieldType)
{
    const QString lower = defaultText.trimmed().toLower();
    // Now(), Date() and Time() become the dialect's expressions, so the engine takes the clock
    // when a row is inserted, not when this clause is built.
    if (lower == QLatin1String("now()"))
        return QStringLiteral("DEFAULT ") + kDialect.NowValue();
    if (lower == QLatin1String("date()"))
        return QStringLiteral("DEFAULT ") + kDialect.TodayValue();
    if (lower == QLatin1String("time()"))
        return QStringLiteral("DEFAULT ") + kDialect.TimeOfDayValue();
    const TVariant v = EvaluateDefault(defaultText, fieldType);
    switch (v.Type()) {
    case TVarType::Empty:
        // Empty means no constant was recognised, so the column gets no DEFAULT at all.
        return QString();
    case TVarType::Null:
        return QStringLiteral("DEFAULT NULL");
    case TVarType::Boolean:
        return QStringLiteral("DEFAULT ") + kDialect.BooleanLiteral(v.AsBoolean());
    case TVarType::Integer:
    case TVarType::Int64:
        return QStringLiteral("DEFAULT ") + QString::number(v.AsInt64());
    case TVarType::Double:
    case TVarType::Currency:
    case TVarType::Date:
        // 17 significant digits make the double read back bit for bit.
        return QStringLiteral("DEFAULT ") + QString::number(v.AsFloat(), 'g', 17);
    case TVarType::String:
        return QStringLiteral("DEFAULT ") + QuoteText(v.AsString());
    // Byte values, such as GenGUID()'s, produce no clause.
    default:
        return QString();
    }
}

QString QuoteName(const QString& name) { return kDialect.QuoteIdentifier(name); }

QString QuoteText(const QString& text) { return kDialect.TextLiteral(text); }

}  // namespace dao
