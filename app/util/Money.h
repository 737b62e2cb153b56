#pragma once
// Money computed or typed is kept as it is shown: to the stotinka, by one rule for the whole
// program.

// `value` to two decimals, halves away from zero, taken from the decimal the value stands for:
// its 15 significant digits when it differs from them only by binary noise (2.675 gives 2.68,
// 13.332 gives 13.33, 1.15 * 1.5 gives 1.73), else the decimal it was typed as
// (1234567890123.365 gives 1234567890123.37).
double RoundMoney(double value);
