/*
 * Formats numbers by a text mask. FormatNumberByMask picks a section of the mask by the value's
 * sign, and ShapeOf measures that section's placeholders. RoundDecimal rounds the value on the
 * decimal it stands for, and ApplyMask writes the rounded digits over the section. Rounding works
 * on strings of decimal digits rather than on doubles, so a value rounds as the decimal it reads
 * as.
 */
#include "platform/toolkit/NumberMask.h"

#include "platform/toolkit/DateTime.h"

#include <QLocale>
#include <QStringList>
#include <cmath>
#include <limits>

namespace {

// How far a computed value may lie from the decimal it stands for: a few operations' rounding.
constexpr double kNoiseUlps = 4;

double Ulp(double magnitude)
{
    // One step to the next double above, 2^-52 for 1.0, so the noise allowance in DecimalOf scales
    // with the value's size.
    return std::nextafter(magnitude, std::numeric_limits<double>::infinity()) - magnitude;
}

// The decimal |value| stands for, as "d.ddd…e±XX".
QString DecimalOf(double magnitude)
{
    // Format 'e' with 14 decimals gives 15 significant digits. When that text reads back within
    // four steps of the value, the gap is taken as rounding noise and the 15-digit decimal is the
    // one meant. Otherwise the shortest text that reads back exactly keeps the digits the value
    // really has.
    const QString fifteen = QString::number(magnitude, 'e', 14);
    if (std::abs(fifteen.toDouble() - magnitude) <= kNoiseUlps * Ulp(magnitude)) return fifteen;
    return QString::number(magnitude, 'e', QLocale::FloatingPointShortest);
}

// Adds one at the last digit; true when it carried out of the first ("99" gives "00").
bool Increment(QString& digits)
{
    // Turns trailing 9s into 0s until a digit can take the one: "129" becomes "130". An empty
    // string returns true at once, which RoundDecimal relies on when every digit was rounded away.
    for (qsizetype i = digits.size() - 1; i >= 0; --i) {
        if (digits[i] != u'9') {
            digits[i] = QChar(digits[i].unicode() + 1);
            return false;
        }
        digits[i] = u'0';
    }
    return true;
}

// Splits on ';' outside quotes.
QStringList MaskSections(const QString& mask)
{
    // Quote characters stay in the section text so that ApplyMask can still tell quoted literals
    // apart. "0;;0" gives three sections with an empty middle one.
    QStringList sections;
    QString current;
    QChar quote;
    for (QChar c : mask) {
        if (!quote.isNull()) {
            if (c == quote) quote = QChar();
        } else if (c == u'"' || c == u'\'') {
            quote = c;
        } else if (c == u';') {
            sections << current;
            current.clear();
            continue;
        }
        current += c;
    }
    sections << current;
    return sections;
}

// Example for "#,##0.0#": intZeros 1, fracPlaces 2, fracZeros 1, and grouping, point and digits
// all set.
struct TMaskShape {
    int intZeros = 0;    // '0' places before the point
    int fracZeros = 0;   // places after the point up to the last '0'
    int fracPlaces = 0;  // all places after the point
    bool grouping = false;
    bool hasPoint = false;
    bool hasDigits = false;
};

TMaskShape ShapeOf(const QString& mask)
{
    TMaskShape shape;
    QChar quote;
    for (QChar c : mask) {
        if (!quote.isNull()) {
            if (c == quote) quote = QChar();
            continue;
        }
        if (c == u'"' || c == u'\'') {
            quote = c;
        } else if (c == u'.' && !shape.hasPoint) {
            shape.hasPoint = true;
        } else if (c == u',' && !shape.hasPoint) {
            shape.grouping = true;
        } else if (c == u'0' || c == u'#') {
            shape.hasDigits = true;
            if (shape.hasPoint) {
                ++shape.fracPlaces;
                if (c == u'0') shape.fracZeros = shape.fracPlaces;
            } else if (c == u'0') {
                ++shape.intZeros;
            }
        }
    }
    return shape;
}

// The integer digits as the mask writes them, and the fraction without the '#' places' zeros.
QString Digits(double magnitude, const TMaskShape& shape, QString& fraction)
{
    // Example, 1234.5 with "#,##0.0#": rounding to 2 places gives whole "1234" and fraction "50".
    // The loop trims the fraction to "5", since only one place is forced, and grouping makes the
    // integer "1,234". With no '0' places, a zero integer part stays empty, so "#.##" writes 0.5
    // as ".5".
    const TRoundedDecimal rounded = RoundDecimal(magnitude, shape.fracPlaces);
    fraction = rounded.fraction;
    while (fraction.size() > shape.fracZeros && fraction.endsWith(u'0')) fraction.chop(1);
    QString integer = rounded.whole.rightJustified(shape.intZeros, u'0');
    if (shape.grouping) {
        for (qsizetype at = integer.size() - 3; at > 0; at -= 3) integer.insert(at, u',');
    }
    return integer;
}

// Writes the mask with the number's digits in place of its placeholders.
QString ApplyMask(const QString& mask, double magnitude)
{
    const TMaskShape shape = ShapeOf(mask);
    if (!shape.hasDigits) return mask;
    QString fraction;
    const QString integer = Digits(magnitude, shape, fraction);
    QString out;
    QChar quote;
    bool digitsWritten = false;
    bool pointSeen = false;
    int fracAt = 0;
    for (QChar c : mask) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            else
                out += c;
            continue;
        }
        if (c == u'"' || c == u'\'') {
            quote = c;
        } else if (c == u'0' || c == u'#') {
            if (!pointSeen) {
                // The first integer placeholder writes the whole integer text, group commas
                // included, and later ones write nothing. So "#,##0" differs from "0" only by
                // grouping.
                if (!digitsWritten) out += integer;
                digitsWritten = true;
            } else {
                if (fracAt < fraction.size()) out += fraction.at(fracAt);
                ++fracAt;
            }
        } else if (c == u'.' && !pointSeen) {
            if (!digitsWritten) out += integer;
            digitsWritten = true;
            pointSeen = true;
            // The point is dropped only when fraction places exist and all their digits were
            // trimmed: 3 with "0.##" gives "3", while "0." gives "3.".
            if (!fraction.isEmpty() || shape.fracPlaces == 0) out += u'.';
        } else if (c == u',' && !pointSeen) {
            // grouping is part of the integer digits
        } else {
            out += c;
        }
    }
    return out;
}

bool HasSignificantDigit(const QString& text)
{
    for (QChar c : text)
        if (c.isDigit() && c != u'0') return true;
    return false;
}

}  // namespace

TRoundedDecimal RoundDecimal(double value, int places)
{
    // Example, 2.675 to 2 places: digits "267500000000000", point 1, kept 3. The '5' at index 3
    // rounds "267" up to "268", giving whole "2" and fraction "68".
    const QString decimal = DecimalOf(std::abs(value));
    const qsizetype exponentAt = decimal.indexOf(u'e');
    QString digits = decimal.left(exponentAt).remove(u'.');
    // digits stand for 0.digits × 10^point
    int point = decimal.mid(exponentAt + 1).toInt() + 1;
    const int kept = point + places;
    // Fewer than zero digits kept means the value lies below half the last place, as with 0.0004
    // to 2 places (point -3, kept -1), so it rounds to zero.
    if (kept < 0) {
        digits.clear();
    } else if (kept < digits.size()) {
        const bool up = digits[kept] >= u'5';
        digits.truncate(kept);
        // A carry out of the first digit adds a leading '1': 0.6 to 0 places keeps no digits,
        // rounds the empty string up and yields "1" with point 1.
        if (up && Increment(digits)) {
            digits.prepend(u'1');
            ++point;
        }
    }
    if (point < 0) {
        digits.prepend(QString(-point, u'0'));
        point = 0;
    }
    digits = digits.leftJustified(point + places, u'0');
    TRoundedDecimal rounded;
    qsizetype lead = 0;
    while (lead < point && digits[lead] == u'0') ++lead;
    rounded.whole = digits.mid(lead, point - lead);
    rounded.fraction = digits.mid(point, places);
    return rounded;
}

QString FormatNumberByMask(const QString& mask, double value)
{
    if (mask.isEmpty() || !std::isfinite(value)) return FloatToStr(value);
    const QStringList sections = MaskSections(mask);
    // The zero section applies only to a value exactly zero. A value that merely rounds to zero
    // uses the other sections, and an empty negative section falls through to the first with a
    // minus sign.
    if (value == 0.0 && sections.size() >= 3 && !sections.at(2).isEmpty()) return ApplyMask(sections.at(2), 0.0);
    if (value < 0.0 && sections.size() >= 2 && !sections.at(1).isEmpty()) return ApplyMask(sections.at(1), -value);
    const QString text = ApplyMask(sections.at(0), std::abs(value));
    if (value < 0.0 && HasSignificantDigit(text)) return u'-' + text;
    return text;
}
