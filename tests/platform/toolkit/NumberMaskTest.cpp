// Numbers by a mask, as a field's display format and a report's text both write them, and the
// decimal rounding under them.

#include "platform/toolkit/NumberMask.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace {

// One table row: the mask, the value written by it, and the exact text FormatNumberByMask must
// return for them.
struct TMaskCase {
    const char* mask;
    double value;
    const char* expected;
};

class NumberMasks : public ::testing::TestWithParam<TMaskCase> {};

TEST_P(NumberMasks, WriteTheNumberAsTheMaskSays)
{
    // Masks are read as UTF-8 because several carry Cyrillic text; the mask and value streamed on
    // failure name the row, since the test names give only an index.
    EXPECT_EQ(FormatNumberByMask(QString::fromUtf8(GetParam().mask), GetParam().value).toStdString(),
              GetParam().expected)
        << GetParam().mask << " " << GetParam().value;
}

// Rows are numbered Case0, Case1 and so on because masks hold dots, quotes and spaces that gtest
// names cannot contain; note -0.004 under "0.00" is expected without a sign, and "0.00;;нула" with
// -4 gives "-4.00", not an empty text.
INSTANTIATE_TEST_SUITE_P(
    Table, NumberMasks,
    ::testing::Values(
        // places, grouping and rounding
        TMaskCase{"0.00", 12.5, "12.50"}, TMaskCase{"0.00", 2.675, "2.68"}, TMaskCase{"0.00", -2.675, "-2.68"},
        TMaskCase{"0.00", -0.004, "0.00"}, TMaskCase{"0.00", -120.5, "-120.50"}, TMaskCase{"0", 2.5, "3"},
        TMaskCase{"0.0", 1234567.891, "1234567.9"}, TMaskCase{"#,##0.00", 1234567.891, "1,234,567.89"},
        TMaskCase{"#,##0.00", -1234.5, "-1,234.50"}, TMaskCase{"#,##0.00", 0.5, "0.50"},
        TMaskCase{"#,##0", 999.5, "1,000"}, TMaskCase{"0.00", 1234567890123.365, "1234567890123.37"},
        TMaskCase{"0.00", 1.15 * 1.5, "1.73"}, TMaskCase{"0.00", 0.0049, "0.00"}, TMaskCase{"0.00", 99.995, "100.00"},
        TMaskCase{"0000000000.", 42, "0000000042."}, TMaskCase{"000", 7, "007"}, TMaskCase{"0.000", 0.0005, "0.001"},
        // '#' places
        TMaskCase{"#.##", 5, "5"}, TMaskCase{"#.##", 5.1, "5.1"}, TMaskCase{"#.##", 0.25, ".25"},
        TMaskCase{"0.0#", 3, "3.0"}, TMaskCase{"0.0#", 3.456, "3.46"},
        // text around the digits
        TMaskCase{"0.00 лв.", 3, "3.00 лв."}, TMaskCase{"#.## лв.", 5, "5 лв."}, TMaskCase{"'№ '0", 7, "№ 7"},
        TMaskCase{"\"a;b \"0", 7, "a;b 7"}, TMaskCase{"лв.", 5, "лв."},
        // sections
        TMaskCase{"0.00;(0.00)", -4, "(4.00)"}, TMaskCase{"0.00;(0.00)", 4, "4.00"},
        TMaskCase{"0.00;(0.00);нула", -4, "(4.00)"}, TMaskCase{"0.00;(0.00);нула", 0, "нула"},
        TMaskCase{"0.00;;нула", -4, "-4.00"}, TMaskCase{"0.00;(0.00)", 0, "0.00"},
        // no mask
        TMaskCase{"", 0.1, "0.1"}, TMaskCase{"", -2.5, "-2.5"}),
    [](const ::testing::TestParamInfo<TMaskCase>& info) { return "Case" + std::to_string(info.index); });

TEST(NumberMasks, AValueThatIsNoNumberIsWrittenAsItIs)
{
    // The expected text is whatever the empty mask gives for infinity, so the case holds without
    // fixing that text: the mask "0.00" must not change how a value that is not a number is
    // written.
    EXPECT_EQ(FormatNumberByMask(QStringLiteral("0.00"), std::numeric_limits<double>::infinity()),
              FormatNumberByMask(QString(), std::numeric_limits<double>::infinity()));
}

TEST(RoundDecimal, GivesTheWholeAndFractionDigitsHalvesAwayFromZero)
{
    struct Case {
        double value;
        int places;
        const char* whole;
        const char* fraction;
    };
    // whole is the integer digits without sign, empty when they are zero, and fraction is padded
    // to places: 12.5 at 4 places gives "12" and "5000", 999.995 carries into "1000" and "00", and
    // -2.675 gives the same digits as 2.675, which as a double lies just below 2.675 yet must
    // round up.
    const Case cases[] = {
        {2.675, 2, "2", "68"},   {-2.675, 2, "2", "68"},     {0.0, 2, "", "00"},      {0.006, 2, "", "01"},
        {0.0004, 2, "", "00"},   {999.995, 2, "1000", "00"}, {1234.5, 0, "1235", ""}, {3e17, 2, "300000000000000000", "00"},
        {1e-20, 3, "", "000"},   {12.5, 4, "12", "5000"},
    };
    for (const Case& c : cases) {
        const TRoundedDecimal rounded = RoundDecimal(c.value, c.places);
        EXPECT_EQ(rounded.whole.toStdString(), c.whole) << c.value;
        EXPECT_EQ(rounded.fraction.toStdString(), c.fraction) << c.value;
    }
}

}  // namespace
