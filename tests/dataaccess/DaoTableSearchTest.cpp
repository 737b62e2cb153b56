/*
 * Checks the DAO dataset's searching in two parts. It first tests the helpers that turn a typed
 * key into an SQL comparison and that compare two field texts by type. It then runs FindKey,
 * Locate, the Find*Match family, Lookup and ranges on real tables. Each fixture builds its table
 * inside MakeShopAndConnect's callback, so every test starts from the same rows, with counter ids
 * in insertion order. Several cases rely on the current row staying put after a failed search, so
 * their expected names carry over from the case before. The hostile-key cases share one table of
 * typed keys, run through both FindKey and a partial Locate.
 */
#include "DataAccessFixture.h"

#include "platform/dao/DaoIndex.h"
#include "platform/toolkit/DateTime.h"

namespace {

using namespace datest;

// KeyComparison returns the comparison that follows a field name in a criteria, or raises the
// failure text passed in when the value cannot be given the field's type.
TEST(DaoCriteria, ComparisonsByValueType)
{
    const QString failure = QStringLiteral("Unable to build Key SQL!");
    // The date goes in as DateTimeToStr writes it and must come out as #month/day/year#.
    const QString day = DateTimeToStr(EncodeDate(2024, 2, 29));
    struct Case {
        TFieldType type;
        bool guid;
        QString value;
        TLocateOptions options;
        QString comparison;  // empty: raises the failure
    };
    // String values are wrapped in double quotes with inner quotes doubled, so an injected quote
    // stays inside the literal; the text NULL is only text for a string column, while an integer
    // column rejects it and turns an empty value into IS NULL.
    const Case cases[] = {
        {ftString, false, QStringLiteral("NULL"), {}, QStringLiteral(" = \"NULL\"")},
        {ftInteger, false, QStringLiteral("NULL"), {}, QString()},
        {ftString, false, QString(), {}, QStringLiteral(" = \"\"")},
        {ftString, false, QStringLiteral("say \"hi\""), {}, QStringLiteral(" = \"say \"\"hi\"\"\"")},
        {ftString, false, QStringLiteral("x\") OR (1=1"), {}, QStringLiteral(" = \"x\"\") OR (1=1\"")},
        {ftString, false, QStringLiteral("Ab"), loCaseInsensitive, QStringLiteral(" = LCASE(\"ab\")")},
        {ftString, false, QStringLiteral("Ab"), loPartialKey, QStringLiteral(" LIKE \"Ab*\"")},
        // A "*" typed is the wildcard and no other is added; every other character stays itself.
        {ftString, false, QStringLiteral("A*b"), loPartialKey, QStringLiteral(" LIKE \"A*b\"")},
        {ftString, false, QStringLiteral("[x]?#"), loPartialKey, QStringLiteral(" LIKE \"[[]x][?][#]*\"")},
        {ftString, false, QStringLiteral("say \"*"), loPartialKey, QStringLiteral(" LIKE \"say \"\"*\"")},
        {ftString, false, QStringLiteral("x\") OR (1=1*"), loPartialKey, QStringLiteral(" LIKE \"x\"\") OR (1=1*\"")},
        {ftString, false, QStringLiteral("*[?"), loPartialKey, QStringLiteral(" LIKE \"*[[][?]\"")},
        {ftString, false, QStringLiteral("*Масло"), loPartialKey | loCaseInsensitive,
         QStringLiteral(" LIKE LCASE(\"*масло\")")},
        {ftMemo, false, QStringLiteral("Ab"), loPartialKey | loCaseInsensitive, QStringLiteral(" LIKE LCASE(\"ab*\")")},
        {ftInteger, false, QStringLiteral("15"), loPartialKey, QStringLiteral(" = 15")},
        {ftInteger, false, QString(), {}, QStringLiteral(" IS NULL")},
        {ftInteger, false, QStringLiteral("15 OR 1=1"), {}, QString()},
        {ftFloat, false, QStringLiteral("2,5"), {}, QStringLiteral(" = 2.5")},
        {ftCurrency, false, QStringLiteral("1234.75"), {}, QStringLiteral(" = 1234.75")},
        {ftBoolean, false, QStringLiteral("True"), {}, QStringLiteral(" = True")},
        {ftBoolean, false, QStringLiteral("no"), {}, QStringLiteral(" = False")},
        {ftBoolean, false, QStringLiteral("maybe"), {}, QString()},
        {ftDate, false, day, {}, QStringLiteral(" = #02/29/2024#")},
        {ftDate, false, QStringLiteral("not a day"), {}, QString()},
        {ftBytes, true, QStringLiteral("{00112233-4455-6677-8899-aabbccddeeff}"), {},
         QStringLiteral(" = {guid {00112233-4455-6677-8899-AABBCCDDEEFF}}")},
        {ftBytes, false, QStringLiteral("a\"b"), {}, QStringLiteral(" = \"a\"\"b\"")},
        {ftBlob, false, QStringLiteral("x"), {}, QString()},
        {ftGraphic, false, QStringLiteral("x"), {}, QString()},
    };
    // With this locale "2,5" is expected to read as two and a half and to be written with a dot;
    // under loPartialKey each [, ? and # is wrapped in brackets and a * is appended unless one was
    // typed, so "[x]?#" becomes "[[]x][?][#]*", while loCaseInsensitive lowers the value and wraps
    // it in LCASE.
    const QLocale bulgarian(QStringLiteral("bg_BG"));
    for (const Case& c : cases) {
        QString value = c.value;
        // ErrorOf returns the message the call raised; an empty expected comparison demands
        // exactly the failure text, and any other demands no error at all.
        const QString message = ErrorOf([&] {
            EXPECT_EQ(KeyComparison(c.type, c.guid, value, c.options, failure, bulgarian), c.comparison) << c.value.toStdString();
        });
        EXPECT_EQ(message, c.comparison.isEmpty() ? failure : QString()) << c.value.toStdString();
    }
}

TEST(DaoCriteria, FieldTextsCompareByType)
{
    struct Case {
        TFieldType type;
        const char* a;
        const char* b;
        int sign;
    };
    // String texts are not ordered by raw code units, where "abc" would follow "ABD"; numeric
    // types compare as numbers, so 9 precedes 10, a float text that does not parse compares equal,
    // and booleans ignore case with true above false.
    const Case cases[] = {
        {ftString, "abc", "ABD", -1},       {ftInteger, "9", "10", -1},        {ftSmallint, "-2", "1", -1},
        {ftFloat, "10.5", "9.75", 1},       {ftFloat, "x", "1", 0},            {ftBoolean, "True", "false", 1},
        {ftBoolean, "TRUE", "true", 0},     {ftDate, "739000 0", "99999 0", 1}, {ftDateTime, "739000 900", "739000 80000", -1},
        {ftTime, "693594 5000", "693594 5000", 0}, {ftBlob, "a", "b", 0},
    };
    // Date texts compare number by number, so "739000 0" follows "99999 0" though it sorts first
    // as text; blob texts always compare equal.
    for (const Case& c : cases)
        EXPECT_EQ(CompareFieldText(QString::fromLatin1(c.a), QString::fromLatin1(c.b), c.type), c.sign)
            << c.a << " " << c.b;
}

// clients(id counter, name text 40 indexed, city text 20) with Cyrillic names in mixed case.
class DaoTableSearchTest : public DataAccessFixture {
protected:
    void SetUp() override
    {
        DataAccessFixture::SetUp();
        MakeShopAndConnect([](dao::Database& db) { AddClients(db); });
    }

    // Inserts through SQL in this order, so the counter gives 1 Иван Петров/София, 2 иванка/Варна,
    // 3 Мария/Русе and 4 ПЕТЪР/София; ByNameCity covers name, then city.
    static void AddClients(dao::Database& db)
    {
        auto td = CounterTable(db, QStringLiteral("clients"));
        td->Fields().Append(td->CreateField(QStringLiteral("name"), dao::dbText, 40));
        td->Fields().Append(td->CreateField(QStringLiteral("city"), dao::dbText, 20));
        auto byName = td->CreateIndex(QStringLiteral("ByNameCity"));
        byName->Fields().Append(byName->CreateField(QStringLiteral("name")));
        byName->Fields().Append(byName->CreateField(QStringLiteral("city")));
        td->Indexes().Append(byName);
        db.TableDefs().Append(td);
        for (const char* row : {"'Иван Петров', 'София'", "'иванка', 'Варна'", "'Мария', 'Русе'", "'ПЕТЪР', 'София'"})
            db.Execute(QStringLiteral("INSERT INTO clients (name, city) VALUES (%1)").arg(QString::fromUtf8(row)),
                       dao::dbFailOnError);
    }

    QString Name(TDaoTable& table) { return table.FieldByName(QStringLiteral("name"))->AsString(); }
};

TEST_F(DaoTableSearchTest, FindKeyMatchesCyrillicPrefixesInAnyCase)
{
    auto table = Table(QStringLiteral("clients"));
    table->Open();
    // Keyed on name, each typed key is matched as a prefix without regard to case, and a typed *
    // acts as a wildcard.
    table->SetKeyFields(QStringLiteral("name"));
    struct Case {
        const char* key;
        bool found;
        const char* name;
    };
    // The position is not reset between cases, so a miss expects the name left by the case before:
    // "Жоро" leaves ПЕТЪР and "*ров*я" leaves Мария.
    const Case cases[] = {
        {"ИВА", true, "Иван Петров"}, {"иванк", true, "иванка"}, {"мАр", true, "Мария"},
        {"петър", true, "ПЕТЪР"},     {"Жоро", false, "ПЕТЪР"},  {"*ров", true, "Иван Петров"},
        {"*ка", true, "иванка"},      {"*ар*", true, "Мария"},   {"*ров*я", false, "Мария"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(table->FindKey({QString::fromUtf8(c.key)}), c.found) << c.key;
        EXPECT_EQ(Name(*table), QString::fromUtf8(c.name)) << c.key;
    }
    // Keyed on id, "3" matches row 3, Мария, and RecNo agrees.
    table->SetKeyFields(QStringLiteral("id"));
    EXPECT_TRUE(table->FindKey({QStringLiteral("3")}));
    EXPECT_EQ(Name(*table), QStringLiteral("Мария"));
    EXPECT_EQ(table->RecNo(), 3);
    // Two values for a single key field raise rather than being cut to one.
    EXPECT_EQ(ErrorOf([&] { table->FindKey({QStringLiteral("1"), QStringLiteral("2")}); }),
              QStringLiteral("List index out of bounds (1)"));
}

TEST_F(DaoTableSearchTest, LocateOverCyrillicTextByOptions)
{
    // Each table type runs the same cases on a freshly opened table.
    for (int type : {1, 2, 4}) {
        auto table = Table(QStringLiteral("clients"));
        table->SetTableType(type);
        table->Open();
        struct Case {
            const char* fields;
            TVariant values;
            TLocateOptions options;
            bool found;
            const char* name;
        };
        const Case cases[] = {
            {"name", TVariant(QStringLiteral("Мария")), {}, true, "Мария"},
            {"name", TVariant(QStringLiteral("мария")), loCaseInsensitive, true, "Мария"},
            {"name", TVariant(QStringLiteral("иван")), loCaseInsensitive | loPartialKey, true, "Иван Петров"},
            {"name;city", TVariant::Array({TVariant(QStringLiteral("ПЕТЪР")), TVariant(QStringLiteral("София"))}, 0), {},
             true, "ПЕТЪР"},
            {"name", TVariant(QStringLiteral("Янко")), loCaseInsensitive | loPartialKey, false, "ПЕТЪР"},
        };
        // A miss leaves the row of the case before, so "Янко" expects ПЕТЪР from the two-field
        // case.
        for (const Case& c : cases) {
            EXPECT_EQ(table->Locate(QString::fromLatin1(c.fields), c.values, c.options), c.found) << type << c.fields;
            EXPECT_EQ(Name(*table), QString::fromUtf8(c.name)) << type << c.fields;
        }
        // Two field names need an array of two values; a single value raises.
        EXPECT_EQ(ErrorOf([&] { table->Locate(QStringLiteral("name;city"), TVariant(QStringLiteral("x")), {}); }),
                  QStringLiteral("Number of elements in the KeyValues array must be equal to the number of fields."));
    }
}

TEST_F(DaoTableSearchTest, LocateOnATableNeedsAnIndex)
{
    auto table = Table();
    table->SetTableType(1);
    // With AutoFindIndex off the table has no index, and Locate on table type 1 raises instead of
    // searching.
    table->SetAutoFindIndex(false);
    table->Open();
    EXPECT_EQ(ErrorOf([&] { table->Locate(QStringLiteral("kind"), TVariant(QStringLiteral("work")), {}); }),
              QStringLiteral("Index Property is Empty!\r\nYou must set an index before using Locate with StandardTables"));
}

TEST_F(DaoTableSearchTest, NoSearchUnderAFilterEvent)
{
    auto table = Table(QStringLiteral("clients"));
    // The handler accepts every row, yet Locate and FindLastMatch still return false and leave the
    // cursor on the first row.
    table->SetOnFilterRecord([](TDataSet*, bool& accept) { accept = true; });
    table->SetFiltered(true);
    table->Open();
    EXPECT_FALSE(table->Locate(QStringLiteral("name"), TVariant(QStringLiteral("Мария")), {}));
    EXPECT_FALSE(table->FindLastMatch(QStringLiteral("name"), TVariant(QStringLiteral("Мария")), {}));
    EXPECT_EQ(Name(*table), QStringLiteral("Иван Петров"));
    EXPECT_FALSE(table->FindFirst());  // no stored search
}

TEST_F(DaoTableSearchTest, KeyedFindsSearchFromTheCurrentRow)
{
    auto table = Table(QStringLiteral("clients"));
    table->Open();
    const TVariant sofia(QStringLiteral("софия"));
    // The София rows are 1 and 4: FindLastMatch lands on 4, FindPriorMatch steps back to 1, then
    // finds none and stays there, and FindNextMatch goes forward to 4 again.
    EXPECT_TRUE(table->FindLastMatch(QStringLiteral("city"), sofia, loCaseInsensitive));
    EXPECT_EQ(Name(*table), QStringLiteral("ПЕТЪР"));
    EXPECT_TRUE(table->FindPriorMatch(QStringLiteral("city"), sofia, loCaseInsensitive));
    EXPECT_EQ(Name(*table), QStringLiteral("Иван Петров"));
    EXPECT_FALSE(table->FindPriorMatch(QStringLiteral("city"), sofia, loCaseInsensitive));
    EXPECT_EQ(Name(*table), QStringLiteral("Иван Петров"));
    EXPECT_TRUE(table->FindNextMatch(QStringLiteral("city"), sofia, loCaseInsensitive));
    EXPECT_EQ(Name(*table), QStringLiteral("ПЕТЪР"));
    // SetFindRecordSearch stores the criteria that FindFirst then searches with from the top,
    // landing on row 1.
    table->SetFindRecordSearch(QStringLiteral("city"), sofia, loCaseInsensitive);
    EXPECT_TRUE(table->FindFirst());
    EXPECT_EQ(Name(*table), QStringLiteral("Иван Петров"));
}

TEST_F(DaoTableSearchTest, LookupAnswersAndPutsTheFilterBackOnEveryPath)
{
    auto table = Table(QStringLiteral("clients"));
    table->Open();
    // Every Lookup below, whether it finds, misses or fails, must leave exactly this filter text
    // on the recordset.
    table->Recordset()->SetFilter(QStringLiteral("[city] <> \"Русе\""));
    EXPECT_EQ(table->Lookup(QStringLiteral("name"), TVariant(QStringLiteral("иванка")), QStringLiteral("city")).AsString(),
              QStringLiteral("Варна"));
    // Two result fields give an array of their values in order, so index 1 is the city.
    const TVariant both = table->Lookup(QStringLiteral("id"), TVariant(4), QStringLiteral("name;city"));
    ASSERT_TRUE(both.IsArray());
    EXPECT_EQ(both[1].AsString(), QStringLiteral("София"));
    EXPECT_TRUE(table->Lookup(QStringLiteral("name"), TVariant(QStringLiteral("Нико")), QStringLiteral("city")).IsNull());
    EXPECT_EQ(table->Recordset()->Filter(), QStringLiteral("[city] <> \"Русе\""));
    // A value the engine cannot compare with the field fails, and the filter is still put back.
    EXPECT_FALSE(ErrorOf([&] { table->Lookup(QStringLiteral("id"), TVariant(QStringLiteral("x")), QStringLiteral("city")); }).isEmpty());
    EXPECT_EQ(table->Recordset()->Filter(), QStringLiteral("[city] <> \"Русе\""));
    EXPECT_EQ(ErrorOf([&] { table->Lookup(QStringLiteral("id"), TVariant(1), QStringLiteral("nosuch")); }),
              QStringLiteral("Invalid field name: nosuch"));
    EXPECT_EQ(ErrorOf([&] { table->Lookup(QStringLiteral("id"), TVariant(1), QString()); }),
              QStringLiteral("ResultFields are not defined"));
    // After all the lookups the cursor is still on row 1.
    EXPECT_EQ(Name(*table), QStringLiteral("Иван Петров"));
}

TEST_F(DaoTableSearchTest, RangesBoundEveryFieldThatHasAText)
{
    auto table = Table();
    table->Open();
    table->ApplyRange();  // blank range records: no range
    EXPECT_FALSE(table->RangeActive());
    // Without a range the table shows all 5 rows.
    EXPECT_EQ(table->RecordCount(), 5);
    table->SetRangeStart(QStringLiteral("qty"), QStringLiteral("2"));
    table->SetRangeEnd(QStringLiteral("qty"), QStringLiteral("50"));
    table->ApplyRange();
    EXPECT_TRUE(table->RangeActive());
    EXPECT_EQ(Column(*table, QStringLiteral("name")), QStringList({"Brake pad"}));  // 9 < 10 < 50 as numbers
    table->SetRangeStart(QStringLiteral("qty"), QStringLiteral("1"));
    table->SetRangeEnd(QStringLiteral("qty"), QStringLiteral("100"));
    // kind gets a start but no end, so it is bounded below only, while qty keeps both of its new
    // bounds.
    table->SetRangeStart(QStringLiteral("kind"), QStringLiteral("work"));
    table->ApplyRange();
    EXPECT_EQ(Column(*table, QStringLiteral("name")), QStringList({"Oil change", "Wheel align"}));
    EXPECT_EQ(table->RecordCount(), 2);
    // Locate searches only inside the range, so Brake pad, shut out by kind, is not found.
    EXPECT_FALSE(table->Locate(QStringLiteral("name"), TVariant(QStringLiteral("Brake pad")), {}));
}

// Names a user could type that the engine's LIKE would read as a pattern, and the text "NULL".
class DaoTableHostileKeyTest : public DataAccessFixture {
protected:
    void SetUp() override
    {
        DataAccessFixture::SetUp();
        MakeShopAndConnect([](dao::Database& db) {
            auto td = CounterTable(db, QStringLiteral("marks"));
            td->Fields().Append(td->CreateField(QStringLiteral("name"), dao::dbText, 20));
            auto byName = td->CreateIndex(QStringLiteral("ByName"));
            byName->Fields().Append(byName->CreateField(QStringLiteral("name")));
            td->Indexes().Append(byName);
            db.TableDefs().Append(td);
            // Inserted in this order, so ids run 1 x--y, 2 a1c, 3 a real Null, 4 *star, 5 [x], 6
            // a#, 7 the text NULL, 8 q? and 9 50%.
            for (const char* row : {"'x--y'", "'a1c'", "NULL", "'*star'", "'[x]'", "'a#'", "'NULL'", "'q?'", "'50%'"})
                db.Execute(QStringLiteral("INSERT INTO marks (name) VALUES (%1)").arg(QString::fromLatin1(row)),
                           dao::dbFailOnError);
        });
    }

    static int IdOf(TDaoTable& table) { return table.FieldByName(QStringLiteral("id"))->AsInteger(); }
};

// By the rule below, "[" is a prefix of [x] and finds 5, "?" finds nothing though q? contains it,
// "*s" finds nothing because no name ends in s, "*s*" finds *star, "nul" finds the text NULL at 7
// and never the Null row 3, and "*" or "**" finds the first row.
struct HostileKey {
    const char* typed;
    int id;  // the row found, 0 for none
};

// A "*" typed is a wildcard (and then none is added at the end); every other character matches
// only itself.
const HostileKey kHostileKeys[] = {
    {"[x]", 5}, {"[", 5},   {"a#", 6},  {"A#", 6},  {"?", 0},    {"q?", 8},  {"x-", 1},   {"a1", 2},
    {"#", 0},   {"5", 9},   {"NULL", 7}, {"nul", 7}, {"]", 0},   {"*", 1},   {"*s", 0},   {"*s*", 4},
    {"*#", 6},  {"*?", 8},  {"a*c", 2}, {"*]", 5},  {"[*", 5},   {"*%", 9},  {"*ar", 4},  {"**", 1},
};

TEST_F(DaoTableHostileKeyTest, FindKeyMatchesTheTypedCharactersAsAPrefixOrWithTheirOwnStar)
{
    auto table = Table(QStringLiteral("marks"));
    table->Open();
    table->SetKeyFields(QStringLiteral("name"));
    for (const HostileKey& k : kHostileKeys) {
        SCOPED_TRACE(k.typed);
        // Each key starts from row 1, so a miss must leave the cursor there, which the id check
        // expects.
        table->First();
        // The find must not raise for any of these keys, brackets, hashes and stars alike.
        QString message = ErrorOf([&] { EXPECT_EQ(table->FindKey({QString::fromLatin1(k.typed)}), k.id != 0); });
        EXPECT_TRUE(message.isEmpty()) << message.toStdString();
        EXPECT_EQ(IdOf(*table), k.id != 0 ? k.id : 1);
    }
}

TEST_F(DaoTableHostileKeyTest, APartialLocateMatchesTheTypedCharactersAsAPrefixOrWithTheirOwnStar)
{
    // Only table types 2 and 4 run the partial Locate over the same keys.
    for (int type : {2, 4}) {
        auto table = Table(QStringLiteral("marks"));
        table->SetTableType(type);
        table->Open();
        for (const HostileKey& k : kHostileKeys) {
            SCOPED_TRACE(QStringLiteral("%1 %2").arg(type).arg(QString::fromLatin1(k.typed)).toStdString());
            table->First();
            const QString message = ErrorOf([&] {
                EXPECT_EQ(table->Locate(QStringLiteral("name"), TVariant(QString::fromLatin1(k.typed)),
                                        loPartialKey | loCaseInsensitive),
                          k.id != 0);
            });
            EXPECT_TRUE(message.isEmpty()) << message.toStdString();
            EXPECT_EQ(IdOf(*table), k.id != 0 ? k.id : 1);
        }
    }
}

TEST_F(DaoTableHostileKeyTest, OnlyANullValueFindsNull)
{
    for (int type : {1, 2, 4}) {
        SCOPED_TRACE(type);
        auto table = Table(QStringLiteral("marks"));
        table->SetTableType(type);
        table->Open();
        // The text NULL is an ordinary value that finds row 7, while only a Null value finds row
        // 3, the row with no name.
        EXPECT_TRUE(table->Locate(QStringLiteral("name"), TVariant(QStringLiteral("NULL")), {}));
        EXPECT_EQ(IdOf(*table), 7);
        EXPECT_TRUE(table->Locate(QStringLiteral("name"), TVariant::Null(), {}));
        EXPECT_EQ(IdOf(*table), 3);
        if (type == 1)
            continue;  // a table-type recordset has no Lookup filter
        EXPECT_EQ(table->Lookup(QStringLiteral("name"), TVariant(QStringLiteral("NULL")), QStringLiteral("id")).AsInteger(), 7);
        EXPECT_EQ(table->Lookup(QStringLiteral("name"), TVariant::Null(), QStringLiteral("id")).AsInteger(), 3);
    }
    // FindKey on a table opened with default settings must keep the same distinction.
    auto table = Table(QStringLiteral("marks"));
    table->Open();
    table->SetKeyFields(QStringLiteral("name"));
    EXPECT_TRUE(table->FindKey({QStringLiteral("NULL")}));
    EXPECT_EQ(IdOf(*table), 7);
    EXPECT_TRUE(table->FindKey({TVariant::Null()}));
    EXPECT_EQ(IdOf(*table), 3);
}

}  // namespace
