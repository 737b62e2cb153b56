// The value rules behind the registered functions: Format's rounding and patterns, Jet's LIKE
// wildcards, day-first Datevalue, the text order, and the GUID literal's bytes.

#include "platform/dao/JetFunctions.h"
#include "platform/dao/SqliteDialect.h"

#include <QDate>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cmath>
#include <vector>

namespace {

// 2.675 and 1.005 are stored as doubles just below the half, yet the expected text rounds them up;
// 99.995 carries into a new digit, and 37887.75 shows that .75 of a day reads as 18:00.
TEST(JetFunctionsTest, FormatRoundsHalvesAwayFromZeroWithAPoint)
{
    const struct {
        double value;
        const char* format;
        const char* text;
    } cases[] = {
        {2.675, "0.00", "2.68"},   {0.125, "0.00", "0.13"},     {-0.125, "0.00", "-0.13"},   {2.5, "0", "3"},
        {1.005, "0.00", "1.01"},   {1e6, "Standard", "1,000,000.00"}, {12.5, "Fixed", "12.50"}, {0, "Fixed", "0.00"},
        {0.5, "#.00", ".50"},      {7, "000", "007"},           {-3, "0;(0)", "(3)"},        {0, "0;-0;\"zero\"", "zero"},
        {0.256, "Percent", "25.60%"}, {99.995, "0.00", "100.00"}, {123456789.125, "0.00", "123456789.13"},
        {1, "Yes/No", "Yes"},      {37887.75, "dd/mm/yyyy hh:nn", "23/09/2003 18:00"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(jet::FormatNumber(c.value, c.format).toStdString(), c.text) << c.value << " " << c.format;
}

TEST(JetFunctionsTest, DatevalueReadsTheDayFirst)
{
    // Day numbers count from 1899-12-30, so 9 Feb 2003 is day 37661.
    const double day = double(QDate(1899, 12, 30).daysTo(QDate(2003, 2, 9)));
    EXPECT_EQ(jet::DateValueOf("09/02/2003"), day);
    EXPECT_EQ(jet::DateValueOf("9.2.2003"), day);
    // A two-digit year "03" is read as 2003, and a year-first form is still accepted.
    EXPECT_EQ(jet::DateValueOf("09-02-03"), day);
    EXPECT_EQ(jet::DateValueOf("09/02/2003 17:45"), day);  // the time is dropped
    EXPECT_EQ(jet::DateValueOf("2003-02-09"), day);
    // A date that does not exist gives no value rather than rolling over into March.
    EXPECT_FALSE(jet::DateValueOf("31/02/2003"));
    EXPECT_FALSE(jet::DateValueOf("13/13/2003"));
    EXPECT_FALSE(jet::DateValueOf("soon"));
}

// In these cases * matches any run, ? one character, # one digit, [A-B] a range, [!A-B] its
// complement and [*] a literal star; the whole value must match, so "A12" fails "[A-B]#", and "Щ"
// matches "[а-я]" because case is ignored.
TEST(JetFunctionsTest, LikeKnowsJetWildcardsAndNoCase)
{
    const struct {
        const char* value;
        const char* pattern;
        bool match;
    } cases[] = {
        {"Масло", "масл*", true},   {"МАСЛО", "*сл?", true},     {"Масло", "*сл", false},    {"A1", "[A-B]#", true},
        {"C1", "[A-B]#", false},    {"C1", "[!A-B]#", true},     {"A12", "[A-B]#", false},   {"a*b", "a[*]b", true},
        {"axb", "a[*]b", false},    {"", "*", true},             {"abc", "a*c*", true},      {"abcabd", "*abd", true},
        {"Щ", "[а-я]", true},       {"x", "", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(jet::LikeMatch(QString::fromUtf8(c.value), QString::fromUtf8(c.pattern)), c.match)
            << c.value << " LIKE " << c.pattern;
    // An unclosed bracket gives a plain no-match instead of an error.
    EXPECT_FALSE(jet::LikeMatch("a", "[a"));  // malformed
}

TEST(JetFunctionsTest, TextComparesWithoutCase)
{
    EXPECT_EQ(jet::CompareText("Иван", "иВАН"), 0);
    // The fifth characters are a space and "К"; the space sorts first, so the longer text still
    // comes first.
    EXPECT_LT(jet::CompareText("Иван Иванов", "ИВАНКА"), 0);
    EXPECT_LT(jet::CompareText("abc", "ABD"), 0);
    EXPECT_GT(jet::CompareText("Б", "а"), 0);
}

TEST(JetFunctionsTest, GuidLiteralIsTheStructureBytes)
{
    const jet::SqliteDialect dialect;
    // The first three groups are stored byte-reversed (00112233 becomes 33221100, 4455 becomes
    // 5544, 6677 becomes 7766), and the last eight bytes stay as written.
    EXPECT_EQ(dialect.GuidLiteral("{00112233-4455-6677-8899-AABBCCDDEEFF}"), "X'33221100554477668899AABBCCDDEEFF'");
}

// A query that formats the same numbers again and again with several patterns, more of them than
// are kept between calls, gets every value as Format gives it alone.
TEST(JetFunctionsTest, RepeatedFormatsInOneQueryGiveFormatsOwnText)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
    jet::RegisterFunctions(db);
    const char* const formats[] = {"0.00", "0", "#,##0.0", "0.00%", "000", "Fixed", "standard", "General Number"};
    const double values[] = {2.675, -0.125, 1234567.5, 0, -0.0, 7, 2.675};
    QString sql = QStringLiteral("SELECT ");
    std::vector<QString> expected;
    // 3 rounds of 7 values and 8 formats make 168 columns in one statement, so any state kept
    // between calls is reused across patterns within a single step.
    for (int round = 0; round < 3; ++round)
        for (const double v : values)
            for (const char* f : formats) {
                if (!expected.empty())
                    sql += u',';
                // Whole non-negative values go in as integer literals; others, including -0.0
                // (kept out by signbit), are written with 17 significant digits so the same double
                // reaches the function.
                const bool whole = v == std::floor(v) && !std::signbit(v);
                sql += QStringLiteral("jet_format(%1, '%2', 0, 0)")
                           .arg(whole ? QString::number(qint64(v)) : QString::number(v, 'g', 17), QLatin1String(f));
                // Each expected text comes from calling FormatNumber directly, the reference the
                // query output must equal.
                expected.push_back(jet::FormatNumber(v, QLatin1String(f)));
            }
    sqlite3_stmt* stmt = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &stmt, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
    for (int i = 0; i < int(expected.size()); ++i)
        EXPECT_EQ(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, i))), expected[size_t(i)])
            << "column " << i;
    sqlite3_finalize(stmt);
    sqlite3_close(db);
}

// The patterns of digits and a point that money columns use are written straight from the
// digits in a query; every value of every size reads as Format gives it: halves, carries into a
// new digit, numbers too small for the pattern, and numbers too large for the quick way.
TEST(JetFunctionsTest, PlainPatternsInAQueryGiveFormatsOwnText)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
    jet::RegisterFunctions(db);
    const char* const formats[] = {"0.00",   "0",      "0.0",        "#.00",           "00.000",          "#",
                                   "0.",     ".0#",    "#0.0#0",     "0.00000000",     "0.000000000000",  "0.0000000000000",
                                   "0.00000000000000"};
    // The fixed values cover halves, carries (99.995, 999.5), values too small for the pattern
    // (5e-9, 4.9e-324) and ones past the quick path (1e300).
    std::vector<double> values = {0,      -0.0,      2.675,    -2.675,   0.005,      -0.005, 0.0049999,  99.995,
                                  999.5,  -999.5,    1e-3,     5e-9,     1e-300,     4.9e-324, 12345678901234.5,
                                  99999999999999.99,  1e14,     -1e14,    123456789012345.5, 1e300, 0.125, 1.005,
                                  // exactly halfway between two numbers of 15 significant digits
                                  1.000030517578125, -1.000030517578125, 12345678901234.25, 0.1 + 0.2, 1e11 + 0.125};
    unsigned seed = 50;
    for (int i = 0; i < 400; ++i) {
        // A fixed-seed linear congruential step, so every run tests the same values; unsigned
        // overflow wraps modulo 2^32.
        seed = seed * 1103515245u + 12345u;
        const double mantissa = double(seed % 10000000u) / 1000.0;
        // The mantissa has three decimals below 10000, the scale runs from 10^-6 to 10^10 (i % 17
        // - 6), and the sign alternates between even and odd i.
        values.push_back((i % 2 ? -1 : 1) * mantissa * std::pow(10.0, i % 17 - 6));
    }
    sqlite3_stmt* stmt = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT jet_format(?1, ?2, 0, 0)", -1, &stmt, nullptr), SQLITE_OK);
    for (const double v : values)
        for (const char* f : formats) {
            sqlite3_bind_double(stmt, 1, v);
            // SQLITE_STATIC is enough because each format is a string literal that outlives the
            // step.
            sqlite3_bind_text(stmt, 2, f, -1, SQLITE_STATIC);
            ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
            EXPECT_EQ(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0))),
                      jet::FormatNumber(v, QLatin1String(f)))
                << QString::number(v, 'g', 17).toStdString() << " " << f;
            // Reset lets the same prepared statement run again with the next pair of bound values.
            sqlite3_reset(stmt);
        }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
}

TEST(JetFunctionsTest, CollationOrdersRowsOnAConnection)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
    jet::RegisterFunctions(db);
    sqlite3_exec(db, "CREATE TABLE t (s TEXT COLLATE JETTEXT); INSERT INTO t VALUES ('б'), ('А'), ('в'), ('a'), ('Б')",
                 nullptr, nullptr, nullptr);
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, "SELECT count(DISTINCT s), group_concat(s, '') FROM (SELECT s FROM t ORDER BY s)", -1, &stmt,
                       nullptr);
    ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
    // 'Б' and 'б' compare equal under JETTEXT, so five rows give four distinct values, while Latin
    // 'a' and Cyrillic 'А' stay apart.
    EXPECT_EQ(sqlite3_column_int(stmt, 0), 4);
    const QString order = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1)));
    // Either order of the two equal letters is accepted, since an ordering gives no fixed order
    // for ties.
    EXPECT_TRUE(order == "aАбБв" || order == "aАБбв") << order.toStdString();
    sqlite3_finalize(stmt);
    sqlite3_close(db);
}

}  // namespace

namespace {

// A registered function given a day number outside years 1 to 9999 fails the statement with
// a conversion error instead of wrapping round.
TEST(JetFunctionsTest, DatesOutsideTheRangeFailTheStatement)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
    jet::RegisterFunctions(db);
    const struct {
        const char* sql;
        bool fails;
    } cases[] = {
        {"SELECT jet_format(2147483647, 'hh')", true},
        {"SELECT jet_format(3e9, 'Short Date')", true},
        {"SELECT jet_format(-3e9, 'dd/mm/yyyy')", true},
        {"SELECT jet_year(1e300)", true},
        {"SELECT jet_format(2958465, 'Short Date')", false},
        {"SELECT jet_year(2958465)", false},
    };
    for (const auto& c : cases) {
        sqlite3_stmt* stmt = nullptr;
        // Every case has to prepare cleanly, so a failure can come only from stepping, where the
        // function runs.
        ASSERT_EQ(sqlite3_prepare_v2(db, c.sql, -1, &stmt, nullptr), SQLITE_OK) << c.sql << sqlite3_errmsg(db);
        const int rc = sqlite3_step(stmt);
        EXPECT_EQ(rc == SQLITE_ERROR, c.fails) << c.sql;
        if (c.fails) {
            // The range failure is recognised by its message text, not only by the SQLITE_ERROR
            // code.
            EXPECT_NE(QString::fromUtf8(sqlite3_errmsg(db)).indexOf(QStringLiteral("not a valid date")), -1) << c.sql;
        }
        sqlite3_finalize(stmt);
    }
    sqlite3_close(db);
}

}  // namespace
