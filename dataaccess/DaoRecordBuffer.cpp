/*
 * Manages the record buffers of a DAO dataset and converts field values between engine variants,
 * texts and native field data. Each buffer is a zeroed header plus room for calculated fields. The
 * header owns a TDaoRecordTexts that holds, per field, either a text or an engine value, and the
 * value is turned into text only when it is first read. The daorecord functions write and read
 * native data by field type, accept a variant only when its kind matches the field, and build
 * engine values from texts, passing memo, string and blob texts through an encrypter when one is
 * given.
 */
#include "dataaccess/DaoRecordBuffer.h"

#include "dataaccess/DaoSupport.h"
#include "platform/toolkit/DateTime.h"
#include "platform/toolkit/Exceptions.h"
#include "platform/toolkit/Fields.h"

#include <QCoreApplication>
#include <algorithm>
#include <cmath>
#include <cstring>

// --- texts -------------------------------------------------------------------------------------------

void TDaoRecordTexts::SetCount(size_t count)
{
    // Resizing keeps the entries already held; only the new marks start false.
    text_.resize(count);
    value_.resize(count);
    mark.resize(count, false);
}

void TDaoRecordTexts::Reset(size_t count)
{
    text_.assign(count, QString());
    value_.assign(count, TVariant());
    mark.assign(count, false);
}

const QString& TDaoRecordTexts::Text(size_t index)
{
    // A held value is converted on its first read and then dropped, so later reads return the
    // cached text without converting again.
    if (!value_[index].IsEmpty()) {
        text_[index] = daorecord::EngineValueText(value_[index]);
        value_[index] = TVariant();
    }
    return text_[index];
}

void TDaoRecordTexts::SetText(size_t index, QString text)
{
    text_[index] = std::move(text);
    // Setting a text drops any pending value, so Text returns this text rather than a conversion.
    value_[index] = TVariant();
}

void TDaoRecordTexts::CopyText(size_t index, const QString& text)
{
    QString& held = text_[index];
    const qsizetype length = text.size();
    if (length == 0) {
        held = text;
    } else {
        // A shared text is released first, so the copy below writes only into storage this entry
        // owns, never into the source or another entry.
        if (!held.isDetached())
            held = QString();  // its own room, which later rows reuse
        // A detached text with enough capacity keeps its room across rows; the characters are then
        // copied in bulk.
        held.resize(length);
        std::memcpy(held.data(), text.constData(), size_t(length) * sizeof(QChar));
    }
    if (!value_[index].IsEmpty())
        value_[index] = TVariant();
}

namespace daorecord {

namespace {

// True when the double reads back unchanged from its FloatToStr text: some decimal of at most
// the 15 digits that text keeps reads as this very double (m / 10^k is correctly rounded, both
// being exact), and then that decimal is the text's value.
bool FloatTextKeepsValue(double value)
{
    constexpr double kLimit = 1e15;
    double scale = 1;
    // Tries k decimal places from 0 to 22 while the scaled value stays under 10^15. For 0.1, k=1
    // gives m=1 and 1/10 == 0.1, so the value is kept; a value that needs more than 15 significant
    // digits finds no k.
    for (int k = 0; k <= 22 && std::fabs(value) * scale < kLimit; ++k, scale *= 10) {
        const double m = std::nearbyint(value * scale);
        if (std::fabs(m) < kLimit && m / scale == value)
            return true;
    }
    return false;
}

QString Encrypted(const QString& text, const std::function<QString(const QString&)>& encrypt)
{
    return encrypt ? encrypt(text) : text;
}

// The native data of an integer field type.
void WriteInteger(TFieldType type, qint64 v, void* buffer)
{
    // Any type not tested here is written as 32 bits, which covers integer and auto-increment
    // fields; the casts cut wider values to the field's width.
    if (type == ftSmallint)
        *static_cast<qint16*>(buffer) = qint16(v);
    else if (type == ftWord)
        *static_cast<quint16*>(buffer) = quint16(v);
    else if (type == ftLargeint)
        *static_cast<qint64*>(buffer) = v;
    else
        *static_cast<qint32*>(buffer) = qint32(v);
}

// The native data of a date, time or date-time field type.
void WriteStamp(TFieldType type, const TTimeStamp& stamp, void* buffer)
{
    // A date-time is stored as milliseconds counted from day zero, so day 2 at 1000 ms becomes 2 ×
    // MSecsPerDay + 1000.
    if (type == ftDate)
        *static_cast<qint32*>(buffer) = stamp.Date;
    else if (type == ftTime)
        *static_cast<qint32*>(buffer) = stamp.Time;
    else
        *static_cast<double*>(buffer) = double(stamp.Date) * MSecsPerDay + stamp.Time;
}

}  // namespace

// --- buffers -----------------------------------------------------------------------------------------

int BufferSize(int calcFieldsSize) { return int(sizeof(TDaoRecordHeader)) + calcFieldsSize; }

TRecordBuffer AllocBuffer(int calcFieldsSize, int fieldCount)
{
    // The whole buffer is zeroed before the texts pointer is stored, so every other header field
    // starts at zero. FreeBuffer releases the buffer and also deletes the texts.
    const int size = BufferSize(calcFieldsSize);
    auto* buffer = static_cast<char*>(::operator new(size_t(size)));
    std::memset(buffer, 0, size_t(size));
    auto* texts = new TDaoRecordTexts;
    texts->Resize(size_t(fieldCount));
    Header(buffer)->texts = texts;
    return buffer;
}

void FreeBuffer(TRecordBuffer& buffer)
{
    // A null buffer is ignored, and the pointer is nulled afterwards so a second call does
    // nothing.
    if (!buffer)
        return;
    delete Header(buffer)->texts;
    ::operator delete(buffer);
    buffer = nullptr;
}

void CopyBuffer(TRecordBuffer target, TRecordBuffer source, int calcFieldsSize)
{
    // The target's own texts pointer is taken before memcpy overwrites it with the source's and is
    // then put back, so two buffers never share one TDaoRecordTexts; a target without texts gets a
    // new one.
    TDaoRecordTexts* own = Header(target)->texts;
    std::memcpy(target, source, size_t(BufferSize(calcFieldsSize)));
    if (!own)
        own = new TDaoRecordTexts;
    *own = *Header(source)->texts;
    Header(target)->texts = own;
}

// --- conversions -------------------------------------------------------------------------------------

bool IsGuidField(const TField* field)
{
    // A GUID field is a byte field whose field definition carries kGuidMarker as its precision.
    if (field->DataType() != ftBytes || !field->DataSet())
        return false;
    const TFieldDef* def = field->DataSet()->FieldDefs().FindDef(field->FieldName());
    return def && def->Precision() == kGuidMarker;
}

QString GuidFieldText(const QByteArray& bytes)
{
    const QString guid = GuidBytesToText(bytes);
    // Bytes that give no GUID text yield an empty text rather than a bare prefix.
    return guid.isEmpty() ? QString() : QStringLiteral("{guid ") + guid + QLatin1Char('}');
}

QString StripGuidText(QString text)
{
    // Removes the "{guid " prefix and one brace of a doubled closing pair, so "{guid {X}}" becomes
    // "{X}"; a plain braced GUID is left unchanged.
    if (text.startsWith(QLatin1String("{guid ")))
        text.remove(0, 6);
    if (text.endsWith(QLatin1String("}}")))
        text.chop(1);
    return text;
}

QString EngineValueText(const TVariant& value)
{
    // Dates become timestamp text, booleans become True or False, and floating and currency values
    // become FloatToStr text; every other kind uses its own string form.
    switch (value.Type()) {
    case TVarType::Date:
        return DateTimeToStampText(value.AsDateTime());
    case TVarType::Boolean:
        return value.AsBoolean() ? QStringLiteral("True") : QStringLiteral("False");
    case TVarType::Double:
    case TVarType::Currency:
        return FloatToStr(value.AsFloat());
    default:
        return value.AsString();
    }
}

bool ValueFieldData(TFieldType type, const TVariant& value, void* buffer)
{
    const TVarType kind = value.Type();
    switch (type) {
    case ftSmallint:
    case ftInteger:
    case ftAutoInc:
    case ftWord:
    case ftLargeint: {
        // Only integer variants are accepted, and the value is written at the field's own width.
        if (kind != TVarType::Integer && kind != TVarType::Int64)
            return false;
        WriteInteger(type, value.AsInt64(), buffer);
        return true;
    }
    case ftBoolean:
        if (kind != TVarType::Boolean)
            return false;
        *static_cast<qint16*>(buffer) = value.AsBoolean() ? 1 : 0;
        return true;
    case ftFloat:
    case ftCurrency: {
        if (kind != TVarType::Double && kind != TVarType::Currency)
            return false;
        const double v = value.AsFloat();
        // A float is accepted only when its text form reads back as the same double; zero,
        // negative zero included, is stored as plain 0.0.
        if (v != 0 && !FloatTextKeepsValue(v))
            return false;
        *static_cast<double*>(buffer) = v == 0 ? 0.0 : v;
        return true;
    }
    case ftDate:
    case ftTime:
    case ftDateTime: {
        if (kind != TVarType::Date)
            return false;
        // A date's number as it is: what AsDateTime gives for this kind, without its checks.
        const TTimeStamp stamp = DateTimeToTimeStamp(value.AsFloat());
        // A day below 1, or a time outside one day, is refused before anything is written.
        if (stamp.Date < 1 || stamp.Time < 0 || stamp.Time >= MSecsPerDay)
            return false;
        WriteStamp(type, stamp, buffer);
        return true;
    }
    default:
        return false;
    }
}

bool TextFieldData(TFieldType type, int size, bool guid, const QString& text, void* buffer)
{
    // Empty text writes nothing and reports false for every type.
    if (text.isEmpty())
        return false;
    switch (type) {
    case ftString:
    case ftFixedChar:
    case ftWideString:
    case ftGuid: {
        // The text is cut to size UTF-16 units and then terminated, so the buffer needs room for
        // size + 1 units.
        const int length = std::min<int>(int(text.size()), size);
        auto* out = static_cast<char16_t*>(buffer);
        std::memcpy(out, text.utf16(), size_t(length) * sizeof(char16_t));
        out[length] = 0;
        return true;
    }
    case ftSmallint:
    case ftInteger:
    case ftAutoInc:
    case ftWord:
    case ftLargeint: {
        qint64 v = 0;
        if (!TextToInteger(text, v))
            return false;
        WriteInteger(type, v, buffer);
        return true;
    }
    case ftBoolean: {
        bool v = false;
        if (!TextToBoolean(text, v))
            return false;
        *static_cast<qint16*>(buffer) = v ? 1 : 0;
        return true;
    }
    case ftFloat:
    case ftCurrency: {
        double v = 0;
        if (!TextToFloat(text, v))
            return false;
        *static_cast<double*>(buffer) = v;
        return true;
    }
    case ftDate:
    case ftTime:
    case ftDateTime: {
        TTimeStamp stamp;
        if (!TextToTimeStamp(text, stamp))
            return false;
        WriteStamp(type, stamp, buffer);
        return true;
    }
    case ftBytes: {
        if (guid) {
            const QByteArray bytes = GuidTextToBytes(StripGuidText(text).toUpper());
            if (bytes.isEmpty())
                throw EConvertError(QCoreApplication::translate("DataAccess", "'%1' is not a valid GUID value").arg(text));
            std::memcpy(buffer, bytes.constData(), 16);
            return true;
        }
        // Other byte data is the Latin-1 text, cut or zero-padded to the field's data size.
        const QByteArray bytes = text.toLatin1();
        const int dataSize = FieldDataSize(type, size);
        std::memset(buffer, 0, size_t(dataSize));
        std::memcpy(buffer, bytes.constData(), size_t(std::min<int>(dataSize, int(bytes.size()))));
        return true;
    }
    default:
        return false;
    }
}

QString FieldDataText(TFieldType type, int size, bool guid, const void* buffer)
{
    QString text;
    if (buffer) {
        switch (type) {
        case ftString:
        case ftFixedChar:
        case ftWideString:
        case ftGuid:
            text = QString::fromUtf16(static_cast<const char16_t*>(buffer));
            break;
        case ftSmallint: text = QString::number(*static_cast<const qint16*>(buffer)); break;
        case ftWord: text = QString::number(*static_cast<const quint16*>(buffer)); break;
        case ftInteger:
        case ftAutoInc: text = QString::number(*static_cast<const qint32*>(buffer)); break;
        case ftLargeint: text = QString::number(*static_cast<const qint64*>(buffer)); break;
        case ftBoolean:
            text = *static_cast<const qint16*>(buffer) == 0 ? QStringLiteral("False") : QStringLiteral("True");
            break;
        case ftFloat:
        case ftCurrency: text = FloatToStr(*static_cast<const double*>(buffer)); break;
        // Stamps are built time first and day second, as the date-time case shows: a date gets
        // time 0, and a time is placed on day DateDelta.
        case ftDate: text = TimeStampToText(TTimeStamp{0, *static_cast<const qint32*>(buffer)}); break;
        case ftTime: text = TimeStampToText(TTimeStamp{*static_cast<const qint32*>(buffer), DateDelta}); break;
        case ftDateTime: {
            const double ms = *static_cast<const double*>(buffer);
            // The milliseconds are rounded to a whole number before being split into day and time.
            const qint64 total = qint64(std::llround(ms));
            text = TimeStampToText(TTimeStamp{int(total % MSecsPerDay), int(total / MSecsPerDay)});
            break;
        }
        case ftBytes:
            if (guid)
                text = GuidFieldText(QByteArray(static_cast<const char*>(buffer), 16));
            else
                text = QString::fromLatin1(static_cast<const char*>(buffer), FieldDataSize(type, size));
            break;
        default:
            break;
        }
    }
    return text;
}

TVariant TextToEngineValue(TFieldType type, bool guidColumn, const QString& text,
                           const std::function<QString(const QString&)>& encrypt)
{
    if (text.isEmpty())
        return TVariant::Null();
    switch (type) {
    case ftDate:
    case ftTime:
    case ftDateTime: {
        // Date text that gives no value raises a conversion error rather than being stored as
        // Null.
        const TVariant v = StringToTimeStampVariant(text);
        if (v.IsNull())
            throw EConvertError(QCoreApplication::translate("Toolkit", "'%1' is not a valid date").arg(text));
        return v;
    }
    case ftBoolean: {
        bool b = false;
        if (!TextToBoolean(text, b))
            throw EConvertError(QCoreApplication::translate("Toolkit", "'%1' is not a valid boolean value").arg(text));
        return TVariant(b);
    }
    case ftBytes:
        // GUID column text loses its {guid } wrapping before conversion, while plain byte columns
        // take the Latin-1 bytes.
        if (guidColumn)
            return TVariant(GuidTextToBytes(StripGuidText(text)));
        return TVariant(text.toLatin1());
    case ftMemo:
    case ftFmtMemo:
        // Memo and string texts pass through the encrypter; blob-like types are encrypted and then
        // taken as Latin-1 bytes.
        return TVariant(Encrypted(text, encrypt));
    case ftBlob:
    case ftGraphic:
    case ftTypedBinary:
        return TVariant(Encrypted(text, encrypt).toLatin1());
    case ftString:
        return TVariant(Encrypted(text, encrypt));
    default:
        return TVariant(text);
    }
}

}  // namespace daorecord
