#pragma once
// Numbers as a person reads them: rounded on the decimal a value stands for, and written by a
// mask. One way for a field's display format, a report's text and the program's money alike.

#include <QString>

// |value| (a finite one) to `places` decimals, halves away from zero. The decimal rounded is the one the value
// stands for: its 15 significant digits when it differs from them only by binary noise (2.675,
// or 1.15 * 1.5 = 1.7249999999999999, which is 1.725), else the shortest decimal that reads back
// as the value (1234567890123.365, typed with 16 digits, whose double lies below it).
struct TRoundedDecimal {
    QString whole;     // without leading zeros, empty for none
    QString fraction;  // exactly `places` digits
};
TRoundedDecimal RoundDecimal(double value, int places);

// A number by a mask: '0' a digit always written, '#' a digit written when significant, '.' the
// decimal point, ',' in the integer part groups thousands, text in quotes and any other character
// written as it stands. Up to three sections "positive;negative;zero"; the negative section is
// written without a sign, and a value that rounds to zero has none either. The point is written
// unless every fraction place is '#' and nothing is left after it. No mask: the shortest text
// that reads back as the value.
QString FormatNumberByMask(const QString& mask, double value);
