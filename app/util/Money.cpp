#include "app/util/Money.h"

#include <QLocale>
#include <QString>
#include <cmath>
#include <limits>

namespace {

// How far a computed amount may lie from the decimal it stands for: a few operations' rounding.
constexpr double kNoiseUlps = 4;
// Digits up to the stotinka from 10^15 on, where doubles are whole numbers.
constexpr int kLargestKept = 17;

double Ulp(double value)
{
    const double magnitude = std::abs(value);
    return std::nextafter(magnitude, std::numeric_limits<double>::infinity()) - magnitude;
}

// The decimal `value` stands for, as "d.ddd…e±XX": its 15 significant digits when the value is
// they but for binary noise (1.15 * 1.5 gives 1.7249999999999999, which is 1.725), else the
// shortest decimal that reads back as the value (1234567890123.365, stored with 16 digits,
// whose double lies below it).
QString DecimalOf(double value)
{
    const QString fifteen = QString::number(value, 'e', 14);
    if (std::abs(fifteen.toDouble() - value) <= kNoiseUlps * Ulp(value)) return fifteen;
    return QString::number(value, 'e', QLocale::FloatingPointShortest);
}

}  // namespace

double RoundMoney(double value)
{
    if (!std::isfinite(value)) return value;
    const QString decimal = DecimalOf(std::abs(value));
    const int exponentAt = int(decimal.indexOf(QLatin1Char('e')));
    const QString digits = decimal.left(1) + decimal.mid(2, exponentAt - 2);
    // How many of the digits reach the stotinka: the first stands for 10^exponent.
    const int kept = decimal.mid(exponentAt + 1).toInt() + 3;
    if (kept > kLargestKept) return value;  // a double this large holds no stotinki
    if (kept < 0) return 0;
    qint64 stotinki = kept == 0 ? 0 : digits.left(kept).leftJustified(kept, QLatin1Char('0')).toLongLong();
    if (kept < digits.size() && digits.at(kept) >= QLatin1Char('5')) ++stotinki;
    if (stotinki == 0) return 0;
    // The division is exact to the nearest double, so the result is the double of the decimal.
    return std::copysign(double(stotinki) / 100, value);
}
