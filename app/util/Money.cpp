#include "app/util/Money.h"

#include "platform/toolkit/NumberMask.h"

#include <QString>
#include <cmath>

double RoundMoney(double value)
{
    if (!std::isfinite(value)) return value;
    const TRoundedDecimal rounded = RoundDecimal(value, 2);
    // The text reads back as the double nearest the rounded decimal.
    const double amount = (u'0' + rounded.whole + u'.' + rounded.fraction).toDouble();
    return amount == 0 ? 0.0 : std::copysign(amount, value);
}
