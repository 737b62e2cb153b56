/*
 * Builds the comparison texts of filter criteria used to locate rows by key values or by a master
 * field's value, and compares field values given as text. KeyComparison turns typed key text into
 * a literal that matches the field type, with empty text standing for Null. MasterComparison does
 * the same from a master field's value. Helpers split field lists, flatten key variants into
 * string lists that mark Null entries, and test whether a field's valid characters make it a GUID
 * column. Input that cannot be read goes to DatabaseError with the caller's failure text.
 */
#include "dataaccess/DaoCriteria.h"

#include "dataaccess/DaoSupport.h"
#include "platform/toolkit/DateTime.h"
#include "platform/toolkit/Exceptions.h"
#include "platform/toolkit/Strings.h"

#include <QUuid>
#include <algorithm>

namespace {

// Lets std::visit take one lambda per alternative as a single callable.
template <class... Ts>
struct Overloaded : Ts... {
    using Ts::operator()...;
};
template <class... Ts>
Overloaded(Ts...) -> Overloaded<Ts...>;

const QString kQuote = QStringLiteral("\"");

bool IsIntegerType(TFieldType type)
{
    return type == ftSmallint || type == ftInteger || type == ftWord || type == ftAutoInc;
}

// A number text as the engine reads it; false when the text is no number at all. The locale's
// own forms are read first, then the '.' form.
bool NumberText(const QString& text, TFieldType type, const QLocale& locale, QString& out)
{
    const QString t = text.trimmed();
    bool ok = false;
    // The locale form is tried first, so with a comma-decimal locale "1,5" reads as 1.5; only when
    // that fails is the text read in the C form, as in "1.5".
    double value = locale.toDouble(t, &ok);
    if (!ok)
        value = QLocale::c().toDouble(t, &ok);
    if (!ok)
        return false;
    // Integer fields get whole digits with no fraction, so "42.0" becomes "42"; a fractional value
    // falls through to a C-locale float literal.
    if (IsIntegerType(type) && value == double(qint64(value))) {
        out = QString::number(qint64(value));
        return true;
    }
    out = NumberLiteral(value, QLocale::c());
    return true;
}

// The typed text as a LIKE pattern: a "*" typed is the engine's wildcard, as a person means it,
// and every other character matches only itself (the engine's other wildcards and the opening
// bracket each stand in brackets).
QString TypedPattern(const QString& text)
{
    QString pattern;
    pattern.reserve(text.size());
    for (const QChar c : text) {
        // For example, "a?b" becomes "a[?]b", while "*" passes through unchanged.
        if (c == u'?' || c == u'#' || c == u'[')
            pattern += QLatin1Char('[') + c + QLatin1Char(']');
        else
            pattern += c;
    }
    return pattern;
}

QString TextComparison(const QString& value, TLocateOptions options)
{
    // A whole key is an equality test; for a case-insensitive search the literal is wrapped in
    // LCASE, and KeyComparison has already lowered the value.
    if (!options.testFlag(loPartialKey)) {
        const QString literal = QuoteTextLiteral(value);
        if (options.testFlag(loCaseInsensitive))
            return QStringLiteral(" = LCASE(") + literal + QLatin1Char(')');
        return QStringLiteral(" = ") + literal;
    }
    // A partial key is a prefix of the row's text, unless the person placed a "*" of their own.
    QString pattern = TypedPattern(value);
    // Typed "ab" gives the pattern ab*, while "a*b" is used as it is.
    if (!value.contains(QLatin1Char('*'))) pattern += QLatin1Char('*');
    pattern = QuoteTextLiteral(pattern);
    if (options.testFlag(loCaseInsensitive))
        return QStringLiteral(" LIKE LCASE(") + pattern + QLatin1Char(')');
    return QStringLiteral(" LIKE ") + pattern;
}

QString GuidText(const QByteArray& bytes)
{
    const QString text = GuidBytesToText(bytes);
    // When 16 bytes yield no text, the text of a null QUuid, braced and upper case, is returned
    // instead; bytes of any other size return the empty text as is.
    if (!text.isEmpty() || bytes.size() != 16)
        return text;
    return QUuid().toString(QUuid::WithBraces).toUpper();
}

}  // namespace

TVariant VarRecToVariant(const TVarRec& value)
{
    // Each alternative of the record becomes a variant: currency goes through FromCurrency and a
    // character becomes a one-character string. A null pointer of either kind gives an empty
    // variant, while a non-null raw pointer or any object is refused.
    return std::visit(Overloaded{
                          [](qint32 v) { return TVariant(v); },
                          [](bool v) { return TVariant(v); },
                          [](TVarRecCurrency v) { return TVariant::FromCurrency(v.amount); },
                          [](QChar v) { return TVariant(QString(v)); },
                          [](double v) { return TVariant(v); },
                          [](const QString& v) { return TVariant(v); },
                          [](const TVariant& v) { return v; },
                          [](const char* v) -> TVariant {
                              if (v)
                                  DatabaseError(QStringLiteral("Invalid data"));
                              return TVariant();
                          },
                          [](std::nullptr_t) { return TVariant(); },
                          [](const QObject*) -> TVariant { DatabaseError(QStringLiteral("Invalid object")); },
                          [](const void* v) -> TVariant {
                              if (v)
                                  DatabaseError(QStringLiteral("Invalid data"));
                              return TVariant();
                          },
                      },
                      value);
}

void ParseFieldList(const QString& text, TStrings& list)
{
    list.Clear();
    // Semicolons and line breaks both separate names, and each name is trimmed. Empty entries are
    // kept, so "a;;b" gives three entries.
    for (const QString& line : QString(text).replace(QLatin1Char(';'), QLatin1Char('\n')).split(QLatin1Char('\n')))
        list.Add(line.trimmed());
}

namespace {
// Marks the entries of a key value list that stand for Null; no text can be mistaken for it.
char nullKeyMark;
}  // namespace

bool IsNullKey(const TStrings& list, int index)
{
    // Only the mark's address is compared, so an entry counts as Null only when it was added with
    // the mark, whatever its text.
    return list.GetObject(index) == &nullKeyMark;
}

void KeyValuesToList(const TVariant& values, TStrings& list)
{
    list.Clear();
    auto add = [&](const TVariant& v) {
        if (v.IsNull())
            list.AddObject(QString(), &nullKeyMark);
        else
            list.Add(v.AsString());
    };
    // A single value becomes one entry, and an array gives one entry per element from its low
    // bound to its high bound.
    if (!values.IsArray()) {
        add(values);
        return;
    }
    for (int i = values.ArrayLowBound(); i <= values.ArrayHighBound(); ++i)
        add(values[i]);
}

const QString& GuidValidChars()
{
    static const QString chars = QStringLiteral("-0123456789ABCDEFabcdef{}");
    return chars;
}

bool IsGuidValidChars(const QString& chars)
{
    // Sorting both strings makes order irrelevant, but the field's characters must be exactly this
    // set, each appearing as often.
    QString a = chars, b = GuidValidChars();
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    return a == b;
}

QString CriteriaTerm(const QString& name, bool useBrackets, const QString& comparison)
{
    return QLatin1Char('(') + (useBrackets ? BracketDottedName(name) : name) + QLatin1Char(' ') + comparison
           + QLatin1Char(')');
}

QString KeyComparison(TFieldType type, bool guidField, QString& value, TLocateOptions options, const QString& failure,
                      const QLocale& locale)
{
    // Empty text means Null for every type except text types, where it becomes an empty string
    // literal.
    switch (type) {
    case ftString:
    case ftMemo: {
        if (value.isEmpty())
            return QStringLiteral(" = ") + kQuote + kQuote;
        // The value is lowered in place, so the caller also gets the lowered text back.
        if (options.testFlag(loCaseInsensitive))
            value = value.toLower();
        return TextComparison(value, options);
    }
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftFloat:
    case ftCurrency:
    case ftAutoInc: {
        if (value.isEmpty())
            return QStringLiteral(" IS NULL");
        QString number;
        if (!NumberText(value, type, locale, number))
            DatabaseError(failure);
        return QStringLiteral(" = ") + number;
    }
    case ftBoolean: {
        if (value.isEmpty())
            return QStringLiteral(" IS NULL");
        bool flag = false;
        if (!TextToBoolean(value, flag))
            DatabaseError(failure);
        return flag ? QStringLiteral(" = True") : QStringLiteral(" = False");
    }
    case ftDate:
    case ftTime:
    case ftDateTime: {
        if (value.isEmpty())
            return QStringLiteral(" IS NULL");
        // The caller's text is normalized in place before it is parsed.
        value = NormalizeDateText(value);
        TDateTime when = 0;
        if (!TryStrToDateTime(value, when))
            DatabaseError(failure);
        return QStringLiteral(" = ") + DateTimeLiteral(when, type);
    }
    case ftBytes: {
        if (value.isEmpty())
            return QStringLiteral(" IS NULL");
        // Non-GUID byte fields compare as quoted text; GUID text must convert to bytes and is then
        // written in the engine's {guid ...} form.
        if (!guidField)
            return QStringLiteral(" = ") + QuoteTextLiteral(value);
        const QByteArray bytes = GuidTextToBytes(value);
        if (bytes.isEmpty())
            DatabaseError(failure);
        return QStringLiteral(" = {guid ") + GuidText(bytes) + QLatin1Char('}');
    }
    default:
        DatabaseError(failure);
    }
}

QString MasterComparison(const TField& field, const QString& failure)
{
    // A Null master value needs IS NULL, because an equality test never matches Null.
    if (field.IsNull())
        return QStringLiteral("IS NULL");
    const TFieldType type = field.DataType();
    switch (type) {
    case ftString:
    case ftFixedChar:
    case ftWideString:
    case ftMemo:
        return QStringLiteral(" = ") + QuoteTextLiteral(field.AsString());
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftAutoInc:
        return QStringLiteral(" = ") + QString::number(field.AsVariant().AsInt64());
    case ftFloat:
    case ftCurrency:
        return QStringLiteral(" = ") + NumberLiteral(field.AsFloat(), QLocale::c());
    case ftBoolean:
        return field.AsBoolean() ? QStringLiteral(" = True") : QStringLiteral(" = False");
    case ftDate:
    case ftTime:
    case ftDateTime:
        return QStringLiteral(" = ") + DateTimeLiteral(field.AsDateTime(), type);
    case ftBytes:
        // A byte field counts as a GUID field when its valid characters are exactly the GUID set.
        if (IsGuidValidChars(field.ValidChars()))
            return QStringLiteral(" = {guid ") + GuidText(field.AsBytes()) + QLatin1Char('}');
        return QStringLiteral(" = ") + QuoteTextLiteral(field.AsString());
    default:
        DatabaseError(failure);
    }
}

namespace {

int Sign(qint64 v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }

bool IntegerText(const QString& text, qint64& out)
{
    bool ok = false;
    out = text.trimmed().toLongLong(&ok);
    return ok;
}

// Timestamp texts compare by day, then by millisecond; other texts as texts.
int CompareStampTexts(const QString& a, const QString& b)
{
    TTimeStamp x, y;
    if (TextToTimeStamp(a, x) && TextToTimeStamp(b, y))
        return x.Date != y.Date ? Sign(qint64(x.Date) - y.Date) : Sign(qint64(x.Time) - y.Time);
    return Sign(a.compare(b, Qt::CaseInsensitive));
}

}  // namespace

// Returns -1, 0 or 1. For numeric types, text that does not parse compares as equal, and so do any
// unlisted types.
int CompareFieldText(const QString& a, const QString& b, TFieldType type)
{
    qint64 x = 0, y = 0;
    switch (type) {
    case ftString:
    case ftMemo:
        return Sign(a.compare(b, Qt::CaseInsensitive));
    case ftDate:
    case ftTime:
    case ftDateTime:
        return CompareStampTexts(a, b);
    case ftSmallint:
        // Smallint and word values are cut to 16 bits before comparing, so for a word field
        // "65537" compares as 1.
        return IntegerText(a, x) && IntegerText(b, y) ? Sign(qint64(qint16(x)) - qint16(y)) : 0;
    case ftWord:
        return IntegerText(a, x) && IntegerText(b, y) ? Sign(qint64(quint16(x)) - quint16(y)) : 0;
    case ftInteger:
    case ftAutoInc:
        return IntegerText(a, x) && IntegerText(b, y) ? Sign(x - y) : 0;
    case ftBoolean: {
        // Only "true", in any case, counts as true, and true sorts above anything else.
        const bool ta = a.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
        const bool tb = b.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
        return ta && !tb ? 1 : (tb && !ta ? -1 : 0);
    }
    case ftFloat:
    case ftCurrency: {
        bool okA = false, okB = false;
        // Read in the C form, with '.' as the decimal point.
        const double fa = a.trimmed().toDouble(&okA), fb = b.trimmed().toDouble(&okB);
        if (!okA || !okB)
            return 0;
        return fa > fb ? 1 : (fa < fb ? -1 : 0);
    }
    default:
        return 0;
    }
}
