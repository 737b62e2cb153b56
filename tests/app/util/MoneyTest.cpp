#include "app/util/Money.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

TEST(RoundMoneyTest, RoundsToTheStotinkaHalvesAwayFromZero)
{
    struct Case {
        double value;
        double rounded;
    };
    const Case cases[] = {
        {33.33 * 40 / 100, 13.33}, {250.0 * 40 / 100, 100.0}, {2.675, 2.68},   {1.005, 1.01},
        {-2.675, -2.68},           {1.13 * 0.4, 0.45},        {0.125, 0.13},   {0.0, 0.0},
        {12.344999, 12.34},        {1e9 + 0.005, 1e9 + 0.01}, {99.995, 100.0}, {-0.004, 0.0},
    };
    for (const Case& c : cases) EXPECT_EQ(RoundMoney(c.value), c.rounded) << c.value;
}

// The decimal as typed or stored decides, not the double beside it: each value here lies in
// binary below or above the decimal it was written as.
TEST(RoundMoneyTest, RoundsTheDecimalAsWrittenUpToTrillions)
{
    struct Case {
        const char* written;
        double rounded;
    };
    const Case cases[] = {
        {"1234567890123.455", 1234567890123.46},   // its double lies above the half
        {"1234567890123.365", 1234567890123.37},   // …and this one below it
        {"1234567890123.005", 1234567890123.01},   {"1234567890123.445", 1234567890123.45},
        {"1234567890123.364", 1234567890123.36},   {"-1234567890123.365", -1234567890123.37},
        {"-1234567890123.455", -1234567890123.46}, {"4398046511104.005", 4398046511104.01},
        {"999999999999.995", 1000000000000.0},     {"0.285", 0.29},
        {"1.15", 1.15},                            {"-0.285", -0.29},
        {"8.345", 8.35},                           {"-8.345", -8.35},
        {"0.005", 0.01},                           {"0.0049", 0.0},
        {"-0.005", -0.01},                         {"123456.78", 123456.78},
    };
    for (const Case& c : cases) EXPECT_EQ(RoundMoney(std::stod(c.written)), c.rounded) << c.written;
}

// A product's binary noise is no part of the amount: 1.15 × 1.5 is 1.725 to the shop.
TEST(RoundMoneyTest, AComputedAmountIsTheDecimalItStandsFor)
{
    struct Case {
        double value;
        double rounded;
    };
    const Case cases[] = {
        {1.15 * 1.5, 1.73},         {-1.15 * 1.5, -1.73},      {2.675 * 100 / 100, 2.68},
        {0.1 + 0.7, 0.8},           {1.13 + 1.13 * 40 / 100, 1.58}, {3.33 + 3.33 * 25 / 100, 4.16},
        {9.005 * 3 / 3, 9.01},      {4.35 * 100 / 100, 4.35},
    };
    for (const Case& c : cases) EXPECT_EQ(RoundMoney(c.value), c.rounded) << c.value;
}

TEST(RoundMoneyTest, NonFiniteValuesPassUnchanged)
{
    EXPECT_TRUE(std::isnan(RoundMoney(std::numeric_limits<double>::quiet_NaN())));
    EXPECT_EQ(RoundMoney(std::numeric_limits<double>::infinity()), std::numeric_limits<double>::infinity());
}

TEST(RoundMoneyTest, AmountsBeyondWhatADoubleHoldsToTheStotinkaPassUnchanged)
{
    for (double value : {-3e17, std::ldexp(1.0, 60), 1e300}) EXPECT_EQ(RoundMoney(value), value) << value;
}
