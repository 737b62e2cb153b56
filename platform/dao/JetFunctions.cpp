/*
 * Implements Jet's expression functions and a case-insensitive text collation as SQLite callbacks,
 * installed on a connection by RegisterFunctions. Each callback turns SQLite values into numbers,
 * text or day numbers, does its work with the toolkit's date routines or the number formatter
 * here, and reports failures through sqlite3_result_error. Engine errors are encoded as "Jet error
 * N: text" so FunctionErrorOf can recover the number and description from the statement's error
 * message. Format has fast paths with small per-thread caches of parsed patterns and recent
 * results. Like compiles its pattern once per statement through SQLite's auxiliary data.
 */
#include "platform/dao/JetFunctions.h"

#include "platform/dao/DaoConstants.h"
#include "platform/dao/DaoError.h"
#include "platform/dao/JetSql.h"
#include "platform/dao/SqliteDialect.h"
#include "platform/toolkit/DateTime.h"
#include "platform/toolkit/Exceptions.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QStringList>
#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace jet {

namespace {

// Marked for translation here but translated each time an overflow is raised.
const char* const kOverflow = QT_TRANSLATE_NOOP("Dao", "Overflow");

[[noreturn]] void RaiseOverflow()
{
    throw EDaoError(dao::errOverflow, QCoreApplication::translate("Dao", kOverflow));
}

// What a registered function's failure says, so that the statement's reader raises the engine
// error itself (FunctionErrorOf).
const QLatin1String kFunctionErrorMark("Jet error ");

// Builds the form FunctionErrorOf parses back: number 123 and "Some text" give "Jet error 123:
// Some text".
QByteArray FunctionErrorText(int number, const QString& description)
{
    return (kFunctionErrorMark + QString::number(number) + QStringLiteral(": ") + description).toUtf8();
}

// ---- Format -------------------------------------------------------------------------------

// |value| rounded half away from zero to `decimals` places, from its 15 significant digits
// (so 2.675 is the 2.675 the user sees, not the binary neighbour below it).
void RoundedParts(double value, int decimals, QString& intPart, QString& fracPart)
{
    // Fourteen decimals in 'e' form give 15 significant digits: the mantissa digits sit at index 0
    // and 2 to 15, and the exponent follows 'e'.
    const QByteArray e = QByteArray::number(std::fabs(value), 'e', 14);  // d.dddddddddddddde+XX
    std::string digits;
    digits.reserve(32);
    digits += e[0];
    digits.append(e.constData() + 2, 14);
    // pointPos counts the digits before the point: 123.4 has exponent +02, so pointPos is 3.
    int pointPos = std::atoi(e.constData() + e.indexOf('e') + 1) + 1;
    if (value == 0)
        pointPos = 1;
    // For 2.675 with 2 decimals, the digits are "267500000000000" and pointPos is 1, so keep is 3.
    // digits[3] is '5', so "267" rounds up to "268", giving intPart "2" and fracPart "68".
    const int keep = pointPos + decimals;
    // A negative keep means the number is below half of the last decimal place: 0.0004 with 2
    // decimals has pointPos -3 and keep -1, and becomes all zeros.
    if (keep < 0) {
        digits.clear();
    } else if (keep < int(digits.size())) {
        const bool up = digits[size_t(keep)] >= '5';
        digits.resize(size_t(keep));
        if (up) {
            int i = keep - 1;
            for (; i >= 0; --i) {
                if (digits[size_t(i)] == '9') {
                    digits[size_t(i)] = '0';
                } else {
                    ++digits[size_t(i)];
                    break;
                }
            }
            // A carry out of every digit adds a new leading 1. 9.996 with 2 decimals becomes
            // "1000" with pointPos 2, that is "10" and "00". Likewise 0.006 with 2 decimals has
            // keep 0; digits[0] is '6', so it becomes "1" with pointPos -1, which reads 0.01.
            if (i < 0) {
                digits.insert(digits.begin(), '1');
                ++pointPos;
            }
        }
    }
    // digits now stand for 0.digits * 10^pointPos
    if (pointPos <= 0) {
        // Leading zeros are padded in so that the fraction starts at index pointPos.
        digits.insert(0, size_t(-pointPos), '0');
        pointPos = 0;
    }
    if (int(digits.size()) < pointPos + decimals)
        digits.append(size_t(pointPos + decimals - int(digits.size())), '0');
    // Integer zeros are stripped, so a value below 1 gets an empty intPart. FormatWithPattern pads
    // it back for each 0 placeholder.
    int lead = 0;
    while (lead < pointPos && digits[size_t(lead)] == '0')
        ++lead;
    intPart = QString::fromLatin1(digits.data() + lead, pointPos - lead);
    fracPart = QString::fromLatin1(digits.data() + pointPos, decimals);
}

// A comma goes before every position with a multiple of three digits left: "1234567" gives
// "1,234,567".
QString GroupThousands(const QString& digits)
{
    QString out;
    const int n = int(digits.size());
    for (int i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0)
            out += u',';
        out += digits[i];
    }
    return out;
}

// Splits on ';' outside double quotes. A backslash and the character after it stay together, so an
// escaped ';' or '"' neither splits nor toggles. Quote characters remain in the sections for
// ParsePieces.
QStringList SplitSections(const QString& format)
{
    QStringList sections;
    QString current;
    bool quoted = false;
    for (int i = 0; i < format.size(); ++i) {
        const QChar c = format[i];
        if (c == u'"')
            quoted = !quoted;
        if (c == u'\\' && i + 1 < format.size()) {
            current += c;
            current += format[++i];
            continue;
        }
        if (c == u';' && !quoted) {
            sections << current;
            current.clear();
            continue;
        }
        current += c;
    }
    sections << current;
    return sections;
}

// `text` is set only for Literal pieces.
struct FormatPiece {
    enum Kind { Zero, Hash, Point, Comma, Percent, Literal } kind;
    QString text;
};

// A quoted run becomes one Literal without its quotes, and an unclosed quote runs to the end of
// the section. Every character with no placeholder meaning, letters included, is a one-character
// Literal.
std::vector<FormatPiece> ParsePieces(const QString& section)
{
    std::vector<FormatPiece> pieces;
    for (int i = 0; i < section.size(); ++i) {
        const QChar c = section[i];
        if (c == u'\\' && i + 1 < section.size()) {
            pieces.push_back({FormatPiece::Literal, QString(section[++i])});
        } else if (c == u'"') {
            const int end = section.indexOf(u'"', i + 1);
            const int stop = end < 0 ? int(section.size()) : end;
            pieces.push_back({FormatPiece::Literal, section.mid(i + 1, stop - i - 1)});
            i = stop;
        } else if (c == u'0') {
            pieces.push_back({FormatPiece::Zero, {}});
        } else if (c == u'#') {
            pieces.push_back({FormatPiece::Hash, {}});
        } else if (c == u'.') {
            pieces.push_back({FormatPiece::Point, {}});
        } else if (c == u',') {
            pieces.push_back({FormatPiece::Comma, {}});
        } else if (c == u'%') {
            pieces.push_back({FormatPiece::Percent, {}});
        } else {
            pieces.push_back({FormatPiece::Literal, QString(c)});
        }
    }
    return pieces;
}

// The pieces of the sections met last: a query formats every row with the same few patterns.
const std::vector<FormatPiece>& PiecesOf(const QString& section)
{
    // Being thread_local, the cache needs no lock. The oldest of eight entries is dropped first.
    // The returned reference stays valid only until the next call on this thread that parses a new
    // section, since erase and emplace_back move the entries.
    thread_local std::vector<std::pair<QString, std::vector<FormatPiece>>> known;
    for (const auto& [text, pieces] : known)
        if (text == section)
            return pieces;
    if (known.size() >= 8)
        known.erase(known.begin());
    known.emplace_back(section, ParsePieces(section));
    return known.back().second;
}

QString FormatWithPattern(double value, const QString& section, bool writeSign)
{
    const std::vector<FormatPiece>& pieces = PiecesOf(section);
    // intMin counts 0s before the point. decimals counts every digit placeholder after it, and
    // fracMin reaches up to the last 0 after it. A comma before the point turns on grouping, and
    // commas after it are ignored.
    int intMin = 0, decimals = 0, fracMin = 0;
    bool seenPoint = false, grouping = false, percent = false, anyDigit = false;
    for (const FormatPiece& p : pieces) {
        const bool digit = p.kind == FormatPiece::Zero || p.kind == FormatPiece::Hash;
        anyDigit = anyDigit || digit;
        if (p.kind == FormatPiece::Point) {
            seenPoint = true;
        } else if (p.kind == FormatPiece::Percent) {
            percent = true;
        } else if (p.kind == FormatPiece::Comma && !seenPoint) {
            grouping = true;
        } else if (digit && seenPoint) {
            ++decimals;
            if (p.kind == FormatPiece::Zero)
                fracMin = decimals;
        } else if (p.kind == FormatPiece::Zero) {
            ++intMin;
        }
    }
    // A section with no digit placeholder prints only its literals and '%', whatever the value:
    // "Text" gives "Text".
    if (!anyDigit) {
        QString out;
        for (const FormatPiece& p : pieces)
            out += p.kind == FormatPiece::Literal ? p.text : p.kind == FormatPiece::Percent ? QStringLiteral("%") : QString();
        return out;
    }
    // Scaling happens before rounding: 0.125 with "0.0%" gives 12.5 and prints "12.5%".
    if (percent)
        value *= 100;
    QString intPart, fracPart;
    RoundedParts(value, decimals, intPart, fracPart);
    // Computed before trailing zeros are trimmed, so -0.001 with "0.00" prints "0.00", not
    // "-0.00".
    const bool isZero =
        intPart.isEmpty() && std::all_of(fracPart.begin(), fracPart.end(), [](QChar d) { return d == u'0'; });
    // Trailing zeros beyond the last 0 placeholder are dropped: 2.50 with "0.0#" prints "2.5".
    while (fracPart.size() > fracMin && fracPart.endsWith(u'0'))
        fracPart.chop(1);
    // Pads to the count of 0 placeholders: 0.5 with "00.0" prints "00.5".
    if (intPart.size() < intMin)
        intPart = QString(intMin - int(intPart.size()), u'0') + intPart;
    if (grouping)
        intPart = GroupThousands(intPart);

    QString out;
    // writeSign is false for the negative and zero sections, which carry their own sign text.
    if (writeSign && value < 0 && !isZero)
        out += u'-';
    bool intWritten = false, afterPoint = false;
    int fracIndex = 0;
    for (const FormatPiece& p : pieces) {
        switch (p.kind) {
        case FormatPiece::Zero:
        case FormatPiece::Hash:
            if (afterPoint) {
                if (fracIndex < fracPart.size())
                    out += fracPart[fracIndex];
                // The index keeps counting past the trimmed digits, so surplus '#' placeholders
                // write nothing.
                ++fracIndex;
            } else if (!intWritten) {
                out += intPart;
                intWritten = true;
            }
            break;
        case FormatPiece::Point:
            if (!intWritten) {
                out += intPart;
                intWritten = true;
            }
            afterPoint = true;
            out += u'.';
            break;
        case FormatPiece::Comma: break;
        case FormatPiece::Percent: out += u'%'; break;
        case FormatPiece::Literal: out += p.text; break;
        }
    }
    return out;
}

// A 0 or # outside quotes makes the pattern numeric. Otherwise any of d, m, y, h, n or s outside
// quotes makes it a date pattern: "yyyy" is one, "0.00" is not.
bool IsDatePattern(const QString& format)
{
    bool quoted = false;
    bool dateLetter = false;
    for (const QChar c : format) {
        if (c == u'"')
            quoted = !quoted;
        if (quoted)
            continue;
        if (c == u'0' || c == u'#')
            return false;
        const QChar l = c.toLower();
        if (l == u'd' || l == u'm' || l == u'y' || l == u'h' || l == u'n' || l == u's')
            dateLetter = true;
    }
    return dateLetter;
}

// Letters are taken in runs, case-insensitively. For d, m, h, n and s, a run of two or more gives
// two zero-padded digits. For y, three or more gives the full year and fewer gives its last two
// digits. 'm' is always the month and minutes are 'n'. Other characters are copied run by run, and
// quoted text is copied without its quotes.
QString FormatDatePattern(double dayNumber, const QString& format)
{
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, msec = 0;
    DecodeDate(dayNumber, year, month, day);
    DecodeTime(dayNumber, hour, minute, second, msec);
    QString out;
    for (int i = 0; i < format.size();) {
        const QChar c = format[i];
        if (c == u'"') {
            const int end = format.indexOf(u'"', i + 1);
            const int stop = end < 0 ? int(format.size()) : end;
            out += format.mid(i + 1, stop - i - 1);
            i = stop + 1;
            continue;
        }
        int run = 1;
        while (i + run < format.size() && format[i + run].toLower() == c.toLower())
            ++run;
        const auto two = [](int v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
        switch (c.toLower().unicode()) {
        case 'd': out += run >= 2 ? two(day) : QString::number(day); break;
        case 'm': out += run >= 2 ? two(month) : QString::number(month); break;
        case 'y': out += run >= 3 ? QString::number(year) : two(year % 100); break;
        case 'h': out += run >= 2 ? two(hour) : QString::number(hour); break;
        case 'n': out += run >= 2 ? two(minute) : QString::number(minute); break;
        case 's': out += run >= 2 ? two(second) : QString::number(second); break;
        default: out += QString(run, c); break;
        }
        i += run;
    }
    return out;
}

// Whole numbers below 1e15 in magnitude print with no point or exponent. Others get 15 significant
// digits, so 0.1 + 0.2 prints "0.3".
QString GeneralNumber(double value)
{
    if (value == std::floor(value) && std::fabs(value) < 1e15)
        return QString::number(qint64(value));
    return QString::number(value, 'g', 15);
}

// ---- LIKE ---------------------------------------------------------------------------------

struct PatternItem {
    // AnyOne comes from '?', Digit from '#', AnyRun from '*' and Set from '[...]'. A Set holds
    // single characters as (c, c) ranges.
    enum Kind { Char, AnyOne, Digit, AnyRun, Set };
    explicit PatternItem(Kind k, QChar ch = QChar()) : kind(k), c(ch) {}
    Kind kind;
    QChar c;
    bool negated = false;
    std::vector<std::pair<QChar, QChar>> ranges;
};

// The pattern is case-folded, as MatchCompiled folds the value, so matching ignores case. Runs of
// '*' merge into one AnyRun. Inside brackets nothing is a wildcard, so "[*]" matches a star. A '!'
// right after '[' negates the set. A '-' is a range only between two characters, so in "[a-]" and
// "[-a]" it is literal. An unclosed '[' gives nullopt.
std::optional<std::vector<PatternItem>> CompilePattern(const QString& rawPattern)
{
    const QString pattern = rawPattern.toCaseFolded();
    std::vector<PatternItem> items;
    for (int i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern[i];
        if (c == u'*') {
            if (items.empty() || items.back().kind != PatternItem::AnyRun)
                items.emplace_back(PatternItem::AnyRun);
        } else if (c == u'?') {
            items.emplace_back(PatternItem::AnyOne);
        } else if (c == u'#') {
            items.emplace_back(PatternItem::Digit);
        } else if (c == u'[') {
            const int end = pattern.indexOf(u']', i + 1);
            if (end < 0)
                return std::nullopt;
            PatternItem set(PatternItem::Set);
            int j = i + 1;
            if (j < end && pattern[j] == u'!') {
                set.negated = true;
                ++j;
            }
            for (; j < end; ++j) {
                if (j + 2 < end && pattern[j + 1] == u'-') {
                    set.ranges.emplace_back(pattern[j], pattern[j + 2]);
                    j += 2;
                } else {
                    set.ranges.emplace_back(pattern[j], pattern[j]);
                }
            }
            items.push_back(std::move(set));
            i = end;
        } else {
            items.emplace_back(PatternItem::Char, c);
        }
    }
    return items;
}

// AnyRun is handled by MatchCompiled and never reaches here. A Set matches when the character lies
// in any range, inverted when negated. Digit uses QChar::isDigit, so non-ASCII decimal digits
// match too.
bool ItemMatches(const PatternItem& item, QChar c)
{
    switch (item.kind) {
    case PatternItem::Char: return item.c == c;
    case PatternItem::AnyOne: return true;
    case PatternItem::Digit: return c.isDigit();
    case PatternItem::Set: {
        bool in = false;
        for (const auto& [lo, hi] : item.ranges)
            in = in || (c >= lo && c <= hi);
        return in != item.negated;
    }
    case PatternItem::AnyRun: return false;
    }
    return false;
}

// Greedy match with one back-up point per '*', linear in practice.
bool MatchCompiled(const std::vector<PatternItem>& items, const QString& rawValue)
{
    // "a*c" against "abcbc": 'c' first meets 'b', so the run grows. The first 'c' then matches,
    // but text remains. The run grows again past "bc" until the last 'c' matches at the end.
    const QString value = rawValue.toCaseFolded();
    size_t p = 0;
    int v = 0;
    size_t starItem = size_t(-1);
    int starValue = 0;
    while (v < value.size()) {
        if (p < items.size() && items[p].kind == PatternItem::AnyRun) {
            starItem = p++;
            starValue = v;
        } else if (p < items.size() && ItemMatches(items[p], value[v])) {
            ++p;
            ++v;
        } else if (starItem != size_t(-1)) {
            p = starItem + 1;
            v = ++starValue;
        } else {
            return false;
        }
    }
    // Once the value is used up, only trailing '*' may remain: "ab*" matches "ab".
    while (p < items.size() && items[p].kind == PatternItem::AnyRun)
        ++p;
    return p == items.size();
}

// ---- SQLite values ------------------------------------------------------------------------

const char* const kTypeMismatch = "Data type mismatch in criteria expression.";

bool IsNull(sqlite3_value* v)
{
    return sqlite3_value_type(v) == SQLITE_NULL;
}

// NULL gives empty text. SqlConcat relies on this, so NULL & "x" gives "x". Floats go through
// FloatToStr, and blobs are decoded as UTF-8.
QString TextOf(sqlite3_value* v)
{
    switch (sqlite3_value_type(v)) {
    case SQLITE_NULL: return QString();
    case SQLITE_INTEGER: return QString::number(sqlite3_value_int64(v));
    case SQLITE_FLOAT: return FloatToStr(sqlite3_value_double(v));
    default:
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(v)), sqlite3_value_bytes(v));
    }
}

std::optional<double> NumberOfText(const QString& text)
{
    bool ok = false;
    const double d = text.trimmed().toDouble(&ok);
    if (ok)
        return d;
    return std::nullopt;
}

// NULL and blobs give nullopt, which callers report as a type mismatch.
std::optional<double> NumberOf(sqlite3_value* v)
{
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER: return double(sqlite3_value_int64(v));
    case SQLITE_FLOAT: return sqlite3_value_double(v);
    case SQLITE_TEXT: return NumberOfText(TextOf(v));
    default: return std::nullopt;
    }
}

void ResultText(sqlite3_context* ctx, const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    sqlite3_result_text(ctx, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

void ResultEngineError(sqlite3_context* ctx, int number, const QString& description)
{
    const QByteArray utf8 = FunctionErrorText(number, description);
    sqlite3_result_error(ctx, utf8.constData(), int(utf8.size()));
}

// No exception may cross SQLite's frames; its text becomes the statement's error, an engine
// error's with its number.
void ResultError(sqlite3_context* ctx, const Exception& error)
{
    // Engine errors keep their number through ResultEngineError. Any other exception gives only
    // its message, with no number for FunctionErrorOf to find.
    if (const auto* engineError = dynamic_cast<const EDaoError*>(&error)) {
        ResultEngineError(ctx, engineError->Number(), engineError->Description());
        return;
    }
    const QByteArray utf8 = error.Message().toUtf8();
    sqlite3_result_error(ctx, utf8.constData(), int(utf8.size()));
}

// Numbers of either SQLite kind, or an error; false when the caller should stop.
bool TwoNumbers(sqlite3_context* ctx, sqlite3_value** argv, double& a, double& b)
{
    // A NULL operand makes the result NULL. Non-numeric text is a type mismatch.
    if (IsNull(argv[0]) || IsNull(argv[1])) {
        sqlite3_result_null(ctx);
        return false;
    }
    const auto x = NumberOf(argv[0]);
    const auto y = NumberOf(argv[1]);
    if (!x || !y) {
        sqlite3_result_error(ctx, kTypeMismatch, -1);
        return false;
    }
    a = *x;
    b = *y;
    return true;
}

// A pattern of digits alone ("0.00", "#,##0.0"): its result depends on the number and nothing else.
bool IsDigitPattern(const QString& format)
{
    // Quotes, backslashes and sections are excluded, so the output depends only on the number and
    // the placeholders. FormatNumber also uses this test to skip the named-format checks.
    return (format.contains(u'0') || format.contains(u'#')) && !format.contains(u'"') && !format.contains(u'\\')
        && !format.contains(u';');
}

// Whether a number formatted so reads the same whatever the settings (no date or time in it).
bool DependsOnNumberAlone(const QString& format)
{
    // The four named formats are built by FormatNumber from the number alone. Date formats and
    // other named formats are not, so their results are never kept.
    if (IsDigitPattern(format))
        return true;
    const QString name = format.trimmed();
    for (const char* named : {"Fixed", "Standard", "Percent", "General Number"})
        if (name.compare(QLatin1String(named), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// The last numbers formatted with a pattern of digits or a named number format. A query that
// names a formatted value in its other columns has each mention written out again, so one row
// formats the same number several times over.
class RecentFormats {
public:
    // Values are compared by bit pattern, so 0.0 and -0.0 are separate entries. The pattern must
    // match byte for byte. The returned pointer stays valid until the next Keep.
    const QByteArray* Find(double value, const char* format, int bytes) const
    {
        for (const Entry& e : entries_)
            if (e.used && std::memcmp(&e.value, &value, sizeof value) == 0 && e.format.size() == bytes
                && std::memcmp(e.format.constData(), format, size_t(bytes)) == 0)
                return &e.text;
        return nullptr;
    }
    // Slots are overwritten in turn, so the oldest of the four goes first.
    void Keep(double value, const char* format, int bytes, QByteArray text)
    {
        Entry& e = entries_[next_];
        next_ = (next_ + 1) % entries_.size();
        e = {true, value, QByteArray(format, bytes), std::move(text)};
    }

private:
    struct Entry {
        bool used = false;
        double value = 0;
        QByteArray format;
        QByteArray text;
    };
    std::array<Entry, 4> entries_;
    size_t next_ = 0;
};

// A pattern of 0 and # with at most one point and nothing else ("0.00", "#0.0", "0"), as
// FormatWithPattern counts it.
struct PlainPattern {
    int intMin = 0, decimals = 0, fracMin = 0;
    bool point = false;
};

std::optional<PlainPattern> PlainPatternOf(const char* pattern, int bytes)
{
    // Only '.', '0' and '#' are accepted. A comma, '%', space, quote or letter gives nullopt, as
    // do a second point and a pattern with no placeholder. "#0.0#" gives intMin 1, decimals 2 and
    // fracMin 1.
    PlainPattern p;
    // The named format Fixed is the pattern 0.00.
    const QLatin1StringView name = QLatin1StringView(pattern, bytes).trimmed();
    if (name.compare(QLatin1StringView("Fixed"), Qt::CaseInsensitive) == 0)
        return PlainPattern{1, 2, 2, true};
    bool digit = false;
    for (int i = 0; i < bytes; ++i) {
        const char c = pattern[i];
        if (c == '.') {
            if (p.point)
                return std::nullopt;
            p.point = true;
        } else if (c == '0' || c == '#') {
            digit = true;
            if (p.point) {
                ++p.decimals;
                if (c == '0')
                    p.fracMin = p.decimals;
            } else if (c == '0') {
                ++p.intMin;
            }
        } else {
            return std::nullopt;
        }
    }
    if (!digit)
        return std::nullopt;
    return p;
}

// Numbers this large or larger always take the general way.
constexpr double kPlainLimit = 1e14;
// The digits read from the 15 significant ones: a number lying exactly halfway between two of
// 15 digits may get either neighbour from one correct rounding and the other from another, which
// changes the 15th digit alone; the text here neither shows it nor rounds by it.
constexpr int kPlainDigits = 13;

// FormatWithPattern of a plain pattern into `out` without Qt's strings; the text's length, or -1
// when the general way must write it. Every step is RoundedParts' and FormatWithPattern's own.
int FormatPlain(double value, const PlainPattern& p, char* out, int room)
{
    char e[32];
    // to_chars prints the same d.dddddddddddddde+XX layout that RoundedParts reads from
    // QByteArray::number.
    const auto done = std::to_chars(e, e + sizeof e, std::fabs(value), std::chars_format::scientific, 14);
    if (done.ec != std::errc())
        return -1;
    *done.ptr = '\0';
    // d.dddddddddddddde+XX
    char digits[64];
    int count = 0;
    digits[count++] = e[0];
    for (int i = 2; i < 16; ++i)
        digits[count++] = e[i];
    // The exponent: a sign and two or three digits.
    int exponent = 0;
    // e[16] is 'e' and e[17] the exponent's sign. The digits run from e[18] to the terminator
    // written above.
    for (const char* x = e + 18; *x; ++x)
        exponent = exponent * 10 + (*x - '0');
    int pointPos = (e[17] == '-' ? -exponent : exponent) + 1;
    if (value == 0)
        pointPos = 1;
    const int keep = pointPos + p.decimals;
    // Only digits up to the 13th decide the rounding. 123456789.5 with "0.00000" has pointPos 9
    // and keep 14, so it goes the general way.
    if (keep > kPlainDigits)
        return -1;
    if (keep < 0) {
        count = 0;
    } else if (keep < count) {
        const bool up = digits[keep] >= '5';
        count = keep;
        if (up) {
            int i = keep - 1;
            for (; i >= 0; --i) {
                if (digits[i] == '9') {
                    digits[i] = '0';
                } else {
                    ++digits[i];
                    break;
                }
            }
            if (i < 0) {
                std::memmove(digits + 1, digits, size_t(count));
                digits[0] = '1';
                ++count;
                ++pointPos;
            }
        }
    }
    if (pointPos <= 0) {
        const int zeros = -pointPos;
        // This check and the next keep every write inside the 64-byte digit buffer.
        if (count + zeros > int(sizeof digits))
            return -1;
        std::memmove(digits + zeros, digits, size_t(count));
        std::memset(digits, '0', size_t(zeros));
        count += zeros;
        pointPos = 0;
    }
    if (pointPos + p.decimals > int(sizeof digits))
        return -1;
    while (count < pointPos + p.decimals)
        digits[count++] = '0';
    int lead = 0;
    while (lead < pointPos && digits[lead] == '0')
        ++lead;
    const char* intPart = digits + lead;
    const int intSize = pointPos - lead;
    const char* fracPart = digits + pointPos;
    int fracSize = p.decimals;
    const bool isZero = intSize == 0 && std::all_of(fracPart, fracPart + fracSize, [](char d) { return d == '0'; });
    while (fracSize > p.fracMin && fracPart[fracSize - 1] == '0')
        --fracSize;
    const int pad = std::max(0, p.intMin - intSize);
    // The extra 2 leaves room for a sign and a point besides the digits.
    if (2 + pad + intSize + fracSize > room)
        return -1;
    int n = 0;
    if (value < 0 && !isZero)
        out[n++] = '-';
    for (int i = 0; i < pad; ++i)
        out[n++] = '0';
    std::memcpy(out + n, intPart, size_t(intSize));
    n += intSize;
    // A pattern without a point has 0 decimals, so nothing follows the integer part.
    if (p.point) {
        out[n++] = '.';
        std::memcpy(out + n, fracPart, size_t(fracSize));
        n += fracSize;
    }
    return n;
}

// A number written by FormatPlain; size -1 while the slot holds none.
struct PlainText {
    double value = 0;
    int patternSize = 0;
    char pattern[16];
    int size = -1;
    char text[64];
};

// A number formatted without dates, from the recent results when it was formatted just now.
bool FormatRecentNumber(sqlite3_context* ctx, sqlite3_value* value, sqlite3_value* format)
{
    const int type = sqlite3_value_type(value);
    // Only numeric values with a text pattern qualify. Text values and NULL or blob patterns go
    // the general way.
    if ((type != SQLITE_FLOAT && type != SQLITE_INTEGER) || sqlite3_value_type(format) != SQLITE_TEXT)
        return false;
    const double number = type == SQLITE_FLOAT ? sqlite3_value_double(value) : double(sqlite3_value_int64(value));
    const char* pattern = reinterpret_cast<const char*>(sqlite3_value_text(format));
    const int bytes = sqlite3_value_bytes(format);
    // The money patterns of the saved queries, on every row: written straight from the digits,
    // or taken from the last few when a row formats the same sum again.
    if (std::fabs(number) < kPlainLimit && bytes < int(sizeof(PlainText::pattern))) {
        // SQLITE_TRANSIENT makes SQLite copy the text, because the slot is reused by later rows.
        thread_local std::array<PlainText, 4> last;
        thread_local size_t next = 0;
        for (const PlainText& t : last)
            if (t.size >= 0 && t.patternSize == bytes && std::memcmp(&t.value, &number, sizeof number) == 0
                && std::memcmp(t.pattern, pattern, size_t(bytes)) == 0) {
                sqlite3_result_text(ctx, t.text, t.size, SQLITE_TRANSIENT);
                return true;
            }
        if (const auto plain = PlainPatternOf(pattern, bytes)) {
            PlainText& t = last[next];
            // The slot is written before success is known. On failure its size of -1 marks it
            // empty, and `next` does not move, so the same slot is tried again.
            t.size = FormatPlain(number, *plain, t.text, int(sizeof t.text));
            if (t.size >= 0) {
                next = (next + 1) % last.size();
                t.value = number;
                t.patternSize = bytes;
                std::memcpy(t.pattern, pattern, size_t(bytes));
                sqlite3_result_text(ctx, t.text, t.size, SQLITE_TRANSIENT);
                return true;
            }
        }
    }
    thread_local RecentFormats recent;
    if (const QByteArray* text = recent.Find(number, pattern, bytes)) {
        sqlite3_result_text(ctx, text->constData(), int(text->size()), SQLITE_TRANSIENT);
        return true;
    }
    const QString patternText = QString::fromUtf8(pattern, bytes);
    // Date patterns, sections and quoted text return false here and are formatted afresh in
    // SqlFormat each time.
    if (!DependsOnNumberAlone(patternText))
        return false;
    // FormatNumber raises Overflow for an infinite or NaN value, and SqlFormat's catch turns that
    // into the result.
    QByteArray text = FormatNumber(number, patternText).toUtf8();
    sqlite3_result_text(ctx, text.constData(), int(text.size()), SQLITE_TRANSIENT);
    recent.Keep(number, pattern, bytes, std::move(text));
    return true;
}

void SqlFormat(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    // A NULL value gives NULL whatever the pattern.
    if (argc < 1 || IsNull(argv[0])) {
        sqlite3_result_null(ctx);
        return;
    }
    try {
        if (argc >= 2 && FormatRecentNumber(ctx, argv[0], argv[1]))
            return;
        // A missing or NULL pattern is empty text, which FormatNumber reads as General Number.
        const QString format = argc >= 2 && !IsNull(argv[1]) ? TextOf(argv[1]) : QString();
        const auto number = NumberOf(argv[0]);
        // A value that is not a number, such as non-numeric text or a blob, comes back as its text
        // unchanged.
        if (!number) {
            ResultText(ctx, TextOf(argv[0]));
            return;
        }
        ResultText(ctx, FormatNumber(*number, format));
    } catch (const Exception& error) {
        ResultError(ctx, error);
    }
}

void SqlDateValue(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (IsNull(argv[0])) {
        sqlite3_result_null(ctx);
        return;
    }
    const int type = sqlite3_value_type(argv[0]);
    // Numbers go through DateOf. Text is parsed by DateValueOf, and text it cannot read is a type
    // mismatch.
    if (type == SQLITE_INTEGER || type == SQLITE_FLOAT) {
        sqlite3_result_double(ctx, DateOf(sqlite3_value_double(argv[0])));
        return;
    }
    const auto day = DateValueOf(TextOf(argv[0]));
    if (!day) {
        sqlite3_result_error(ctx, kTypeMismatch, -1);
        return;
    }
    sqlite3_result_double(ctx, *day);
}

struct CompiledPattern {
    QString source;
    std::vector<PatternItem> items;
};

void SqlLike(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (IsNull(argv[0]) || IsNull(argv[1])) {
        sqlite3_result_null(ctx);
        return;
    }
    // SQLite keeps aux data for argument 1 between rows while that argument is a constant of the
    // statement. The pattern is then compiled once rather than per row.
    auto* compiled = static_cast<CompiledPattern*>(sqlite3_get_auxdata(ctx, 1));
    if (!compiled) {
        const QString source = TextOf(argv[1]);
        auto items = CompilePattern(source);
        if (!items) {
            sqlite3_result_error(ctx, "Invalid pattern string.", -1);
            return;
        }
        compiled = new CompiledPattern{source, std::move(*items)};
        // From here SQLite owns the object and frees it with the lambda. It may do so at once, so
        // the pointer is fetched again rather than kept.
        sqlite3_set_auxdata(ctx, 1, compiled, [](void* p) { delete static_cast<CompiledPattern*>(p); });
        compiled = static_cast<CompiledPattern*>(sqlite3_get_auxdata(ctx, 1));
        if (!compiled) {  // SQLite may drop aux data at once; match without the cache
            // The same source compiled once already, so it yields items again.
            auto again = CompilePattern(source);
            sqlite3_result_int(ctx, MatchCompiled(*again, TextOf(argv[0])) ? 1 : 0);
            return;
        }
    }
    sqlite3_result_int(ctx, MatchCompiled(compiled->items, TextOf(argv[0])) ? 1 : 0);
}

void SqlLCase(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (IsNull(argv[0]))
        sqlite3_result_null(ctx);
    else
        ResultText(ctx, TextOf(argv[0]).toLower());
}

void SqlUCase(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (IsNull(argv[0]))
        sqlite3_result_null(ctx);
    else
        ResultText(ctx, TextOf(argv[0]).toUpper());
}

void SqlNow(sqlite3_context* ctx, int, sqlite3_value**)
{
    // Registered without SQLITE_DETERMINISTIC, like SqlDate, because each call reads the clock.
    sqlite3_result_double(ctx, ::Now());
}

void SqlDate(sqlite3_context* ctx, int, sqlite3_value**)
{
    sqlite3_result_double(ctx, ::Date());
}

// Year, Month or Day of a day number or of a date text.
template <int Part>
void SqlDatePart(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (IsNull(argv[0])) {
        sqlite3_result_null(ctx);
        return;
    }
    std::optional<double> day;
    if (sqlite3_value_type(argv[0]) == SQLITE_TEXT)
        day = DateValueOf(TextOf(argv[0]));
    else
        day = NumberOf(argv[0]);
    if (!day) {
        sqlite3_result_error(ctx, kTypeMismatch, -1);
        return;
    }
    int year = 0, month = 0, dayOfMonth = 0;
    try {
        DecodeDate(*day, year, month, dayOfMonth);
    } catch (const Exception& error) {
        ResultError(ctx, error);
        return;
    }
    sqlite3_result_int(ctx, Part == 0 ? year : Part == 1 ? month : dayOfMonth);
}

// Always real division: 7 / 2 gives 3.5. A zero divisor is an error, not NULL.
void SqlDivide(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    double a = 0, b = 0;
    if (!TwoNumbers(ctx, argv, a, b))
        return;
    if (b == 0) {
        sqlite3_result_error(ctx, "Division by zero.", -1);
        return;
    }
    sqlite3_result_double(ctx, a / b);
}

// An operand of a whole-number division as the whole number it rounds to; the overflow error
// for one past the 64-bit range (or no number at all).
qint64 WholeNumberOf(sqlite3_value* v, double number)
{
    if (sqlite3_value_type(v) == SQLITE_INTEGER)
        return sqlite3_value_int64(v);
    // In the default rounding mode, halves go to the even neighbour: 6.5 gives 6 and 7.5 gives 8.
    // A NaN fails both comparisons below and raises overflow.
    const double whole = std::nearbyint(number);
    constexpr double kLimit = 9223372036854775808.0;  // 2^63
    if (!(whole >= -kLimit && whole < kLimit))
        RaiseOverflow();
    return qint64(whole);
}

// Both operands rounded to whole numbers first; the lowest number divided by -1 has no
// 64-bit result.
template <class Op>
void WholeNumberDivision(sqlite3_context* ctx, sqlite3_value** argv, Op op)
{
    double a = 0, b = 0;
    if (!TwoNumbers(ctx, argv, a, b))
        return;
    try {
        const qint64 x = WholeNumberOf(argv[0], a);
        const qint64 y = WholeNumberOf(argv[1], b);
        if (y == 0) {
            sqlite3_result_error(ctx, "Division by zero.", -1);
            return;
        }
        if (x == std::numeric_limits<qint64>::min() && y == -1)
            RaiseOverflow();
        sqlite3_result_int64(ctx, op(x, y));
    } catch (const Exception& error) {
        ResultError(ctx, error);
    }
}

void SqlIntDivide(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    WholeNumberDivision(ctx, argv, [](qint64 x, qint64 y) { return x / y; });
}

void SqlModulo(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    WholeNumberDivision(ctx, argv, [](qint64 x, qint64 y) { return x % y; });
}

// A power past the largest number overflows, as Jet's does.
void SqlPower(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    double a = 0, b = 0;
    if (!TwoNumbers(ctx, argv, a, b))
        return;
    const double power = std::pow(a, b);
    // Only an infinity from finite operands counts, so 0 to the power -1 reports overflow while an
    // infinite operand passes through. The error goes through ResultEngineError so the reader
    // raises it with its number.
    if (std::isinf(power) && std::isfinite(a) && std::isfinite(b)) {
        ResultEngineError(ctx, dao::errOverflow, QCoreApplication::translate("Dao", kOverflow));
        return;
    }
    sqlite3_result_double(ctx, power);
}

void SqlConcat(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    // A single NULL counts as empty text, so only two NULLs give NULL.
    if (IsNull(argv[0]) && IsNull(argv[1]))
        sqlite3_result_null(ctx);
    else
        ResultText(ctx, TextOf(argv[0]) + TextOf(argv[1]));
}

void SqlToNumber(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    // NULL, numbers and blobs come back as they are. Text is trimmed and read in the C locale: "
    // 12 " gives 12.0, and "abc" is a type mismatch.
    const int type = sqlite3_value_type(argv[0]);
    if (type != SQLITE_TEXT) {
        sqlite3_result_value(ctx, argv[0]);
        return;
    }
    const auto number = NumberOfText(TextOf(argv[0]));
    if (!number) {
        sqlite3_result_error(ctx, kTypeMismatch, -1);
        return;
    }
    sqlite3_result_double(ctx, *number);
}

// Compares bytes with A to Z folded to lower case while both strings stay ASCII. At the first byte
// of 0x80 or more in the common prefix, both whole strings go to CompareText instead. With an
// equal prefix the shorter sorts first: "abc" and "ABC" give 0, "ab" before "abc".
int CollateText(void*, int n1, const void* p1, int n2, const void* p2)
{
    const auto* a = static_cast<const unsigned char*>(p1);
    const auto* b = static_cast<const unsigned char*>(p2);
    const int n = std::min(n1, n2);
    for (int i = 0; i < n; ++i) {
        if (a[i] >= 0x80 || b[i] >= 0x80)
            return CompareText(QString::fromUtf8(reinterpret_cast<const char*>(a), n1),
                               QString::fromUtf8(reinterpret_cast<const char*>(b), n2));
        const int x = (a[i] >= 'A' && a[i] <= 'Z') ? a[i] + 32 : a[i];
        const int y = (b[i] >= 'A' && b[i] <= 'Z') ? b[i] + 32 : b[i];
        if (x != y)
            return x < y ? -1 : 1;
    }
    return n1 == n2 ? 0 : (n1 < n2 ? -1 : 1);
}

}  // namespace

// Checks run in order: digit patterns, named formats, date patterns, then section patterns.
// Non-finite values raise Overflow before any of them.
QString FormatNumber(double value, const QString& format)
{
    if (!std::isfinite(value))
        RaiseOverflow();
    // A plain pattern of digits ("0.00"): no named format and no date pattern has a 0 or # outside
    // quotes, and this one has no quotes.
    if (IsDigitPattern(format))
        return FormatWithPattern(value, format, true);
    const QString name = format.trimmed();
    const auto is = [&](const char* n) { return name.compare(QLatin1String(n), Qt::CaseInsensitive) == 0; };
    if (name.isEmpty() || is("General Number"))
        return GeneralNumber(value);
    if (is("Fixed"))
        return FormatWithPattern(value, QStringLiteral("0.00"), true);
    if (is("Standard"))
        return FormatWithPattern(value, QStringLiteral("#,##0.00"), true);
    if (is("Percent"))
        return FormatWithPattern(value, QStringLiteral("0.00%"), true);
    // Two decimals and an exponent: 12345 gives "1.23E+04".
    if (is("Scientific"))
        return QString::number(value, 'E', 2);
    // This and the next two formats count any nonzero value as the first word.
    if (is("Yes/No"))
        return value != 0 ? QStringLiteral("Yes") : QStringLiteral("No");
    if (is("True/False"))
        return value != 0 ? QStringLiteral("True") : QStringLiteral("False");
    if (is("On/Off"))
        return value != 0 ? QStringLiteral("On") : QStringLiteral("Off");
    if (is("General Date"))
        return DateTimeToStr(value);
    if (is("Long Date") || is("Medium Date") || is("Short Date"))
        return DateToStr(value);
    if (is("Long Time") || is("Medium Time"))
        return FormatDatePattern(value, QStringLiteral("hh:nn:ss"));
    if (is("Short Time"))
        return FormatDatePattern(value, QStringLiteral("hh:nn"));
    if (IsDatePattern(format))
        return FormatDatePattern(value, format);

    // With "0.0;(0.0);\"zero\"", -2.5 gives "(2.5)" and 0 gives "zero". The negative section gets
    // the value's magnitude and writes no sign itself.
    const QStringList sections = SplitSections(format);
    if (value < 0 && sections.size() >= 2 && !sections[1].isEmpty())
        return FormatWithPattern(-value, sections[1], false);
    if (value == 0 && sections.size() >= 3 && !sections[2].isEmpty())
        return FormatWithPattern(0, sections[2], false);
    // A negative value whose second section is missing or empty lands here, and the minus sign is
    // added.
    return FormatWithPattern(value, sections[0], true);
}

std::optional<double> DateValueOf(const QString& text)
{
    // The year-first form is tried before the day-first one, whose parts may be split by '.', '/'
    // or '-'. Any text after the date must read as a time. It is only checked and adds nothing to
    // the result, which is the day number of the date alone.
    static const QRegularExpression dmy(QStringLiteral("^(\\d{1,2})[./-](\\d{1,2})[./-](\\d{1,4})(?:\\s+(.*))?$"));
    static const QRegularExpression ymd(QStringLiteral("^(\\d{4})-(\\d{1,2})-(\\d{1,2})(?:\\s+(.*))?$"));
    static const QRegularExpression time(QStringLiteral("^\\d{1,2}:\\d{1,2}(:\\d{1,2})?(\\s*(AM|PM))?$"),
                                         QRegularExpression::CaseInsensitiveOption);
    const QString t = text.trimmed();
    int year = 0, month = 0, day = 0;
    QString rest;
    if (auto m = ymd.match(t); m.hasMatch()) {
        year = m.captured(1).toInt();
        month = m.captured(2).toInt();
        day = m.captured(3).toInt();
        rest = m.captured(4);
    } else if (auto m2 = dmy.match(t); m2.hasMatch()) {
        day = m2.captured(1).toInt();
        month = m2.captured(2).toInt();
        year = m2.captured(3).toInt();
        // Years of one or two digits are placed in a century: 29 becomes 2029 and 30 becomes 1930.
        // Three- and four-digit years stay as written.
        if (m2.captured(3).size() <= 2)
            year += year < 30 ? 2000 : 1900;
        rest = m2.captured(4);
    } else {
        return std::nullopt;
    }
    if (!rest.trimmed().isEmpty() && !time.match(rest.trimmed()).hasMatch())
        return std::nullopt;
    TDateTime value = 0;
    // TryEncodeDate refuses impossible days and months, so such text gives nullopt.
    if (!TryEncodeDate(year, month, day, value))
        return std::nullopt;
    return value;
}

std::optional<bool> LikeMatch(const QString& value, const QString& pattern)
{
    // Compiles the pattern afresh on each call; only SqlLike keeps a compiled pattern between
    // rows.
    const auto items = CompilePattern(pattern);
    if (!items)
        return std::nullopt;
    return MatchCompiled(*items, value);
}

int CompareText(const QString& a, const QString& b)
{
    // Qt's case-insensitive comparison, with its result reduced to -1, 0 or 1 as the collation
    // callback returns it.
    const int c = QString::compare(a, b, Qt::CaseInsensitive);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

std::optional<FunctionError> FunctionErrorOf(const QString& message)
{
    // Parses what FunctionErrorText writes: "Jet error 123: Some text" gives 123 and "Some text".
    // A missing ": " or a non-numeric number gives nullopt.
    if (!message.startsWith(kFunctionErrorMark))
        return std::nullopt;
    const qsizetype colon = message.indexOf(QStringLiteral(": "), kFunctionErrorMark.size());
    bool ok = false;
    const int number = message.mid(kFunctionErrorMark.size(), colon - kFunctionErrorMark.size()).toInt(&ok);
    if (colon < 0 || !ok)
        return std::nullopt;
    return FunctionError{number, message.mid(colon + 2)};
}

void RegisterFunctions(sqlite3* db)
{
    using Fn = void (*)(sqlite3_context*, int, sqlite3_value**);
    // SQLITE_DETERMINISTIC lets SQLite treat a call with the same arguments as the same value. Now
    // and Date leave it off because they read the clock.
    const int pure = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    const struct {
        const char* name;
        int args;
        int flags;
        Fn fn;
    } kFunctions[] = {
        {sqlfn::kFormat, -1, pure, SqlFormat},      {sqlfn::kDateValue, 1, pure, SqlDateValue},
        {sqlfn::kLike, 2, pure, SqlLike},           {sqlfn::kLCase, 1, pure, SqlLCase},
        {sqlfn::kUCase, 1, pure, SqlUCase},         {sqlfn::kNow, 0, SQLITE_UTF8, SqlNow},
        {sqlfn::kDate, 0, SQLITE_UTF8, SqlDate},    {sqlfn::kYear, 1, pure, SqlDatePart<0>},
        {sqlfn::kMonth, 1, pure, SqlDatePart<1>},   {sqlfn::kDay, 1, pure, SqlDatePart<2>},
        {sqlfn::kDivide, 2, pure, SqlDivide},       {sqlfn::kIntDivide, 2, pure, SqlIntDivide},
        {sqlfn::kModulo, 2, pure, SqlModulo},       {sqlfn::kPower, 2, pure, SqlPower},
        {sqlfn::kConcat, 2, pure, SqlConcat},       {sqlfn::kToNumber, 1, pure, SqlToNumber},
    };
    for (const auto& f : kFunctions)
        sqlite3_create_function_v2(db, f.name, f.args, f.flags, nullptr, f.fn, nullptr, nullptr, nullptr);
    // Installs CollateText under the name kTextCollation for the statements that ask for it.
    sqlite3_create_collation_v2(db, kTextCollation, SQLITE_UTF8, nullptr, CollateText, nullptr);
}

}  // namespace jet
