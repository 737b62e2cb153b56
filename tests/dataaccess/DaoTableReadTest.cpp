// A walk of the table dataset reading every field of every row: the values the engine reads
// window after window over the last window's, the row's texts, the field reads. Each kind of
// value and Null reads back as written, when inserted, after this user's edit and after
// another user's change.

#include "DataAccessFixture.h"

#include <map>
#include <optional>
#include <vector>

namespace {

using namespace datest;

// Several of the engine's windows, each written over the values of the one before.
constexpr int kRows = 150;

// A row's values; an empty one is Null.
struct RowValues {
    // flag gets a value in every row, so only the other members mark which columns of a row are
    // Null; small is the one SetUp tests to decide whether a row is written at all.
    std::optional<bool> flag;
    std::optional<int> small;
    std::optional<int> number;
    std::optional<double> real;
    std::optional<double> money;
    std::optional<double> day;
    QString text;
};

// Texts of other lengths and alphabets in turn, so that a value is written over a shorter, a
// longer, a plain and a Cyrillic one.
QString TextOf(int i)
{
    // i % 5 picks the shape, so rows 1 to 5 get "Brake pad for the front axle 1", "Спирачен диск
    // 2", "x", "Filter-4 ü" and "Ab5"; the longest, row 150's brake-pad text, is 32 characters and
    // fits the 40-character column.
    switch (i % 5) {
    case 0: return QStringLiteral("Ab%1").arg(i);
    case 1: return QStringLiteral("Brake pad for the front axle %1").arg(i);
    case 2: return QStringLiteral(u"Спирачен диск %1").arg(i);
    case 3: return QStringLiteral("x");
    default: return QStringLiteral(u"Filter-%1 ü").arg(i);
    }
}

// Every seventh row is Null in every column but the yes/no one, which is never Null.
RowValues Inserted(int i)
{
    RowValues v;
    // Set before the early return: a Null row writes nothing to the yes/no column, yet that column
    // must read back false rather than Null, and ExpectWalk checks exactly that.
    v.flag = false;
    // Rows 7, 14 and so on up to 147 are the 21 Null rows of the 150.
    if (i % 7 == 0)
        return v;
    v.flag = i % 2 == 1;
    // For row 1 this gives small 1, number -69000, real 1.25, money 1.5 and day 45001.5; every
    // real, money and day value is a whole number plus a quarter or a half, exact in a double, so
    // ExpectWalk can compare them with EXPECT_EQ.
    v.small = i % 200;
    v.number = i * 1000 - 70000;
    v.real = i + 0.25;
    v.money = i * 1.5;
    v.day = 45000 + i + 0.5;
    v.text = TextOf(i);
    return v;
}

class DaoTableReadTest : public DataAccessFixture {
protected:
    // Builds the kinds table and its rows through the engine while the shop is set up, then
    // records what each row should read back; tests change expected in place after changing a row.
    void SetUp() override
    {
        DataAccessFixture::SetUp();
        MakeShopAndConnect([](dao::Database& db) {
            auto td = CounterTable(db, QStringLiteral("kinds"));
            td->Fields().Append(td->CreateField(QStringLiteral("c_bool"), dao::dbBoolean));
            td->Fields().Append(td->CreateField(QStringLiteral("c_byte"), dao::dbByte));
            td->Fields().Append(td->CreateField(QStringLiteral("c_long"), dao::dbLong));
            td->Fields().Append(td->CreateField(QStringLiteral("c_double"), dao::dbDouble));
            td->Fields().Append(td->CreateField(QStringLiteral("c_money"), dao::dbCurrency));
            td->Fields().Append(td->CreateField(QStringLiteral("c_date"), dao::dbDate));
            td->Fields().Append(td->CreateField(QStringLiteral("c_text"), dao::dbText, 40));
            db.TableDefs().Append(td);
            auto rs = db.OpenRecordset(QStringLiteral("kinds"), dao::dbOpenDynaset);
            for (int i = 1; i <= kRows; ++i) {
                const RowValues v = Inserted(i);
                rs->AddNew();
                // Rows without values skip every SetValue, so Update stores a row whose columns
                // are all Null except c_bool.
                if (v.small) {
                    rs->Fields().Item(QStringLiteral("c_bool"))->SetValue(TVariant(*v.flag));
                    rs->Fields().Item(QStringLiteral("c_byte"))->SetValue(TVariant(*v.small));
                    rs->Fields().Item(QStringLiteral("c_long"))->SetValue(TVariant(*v.number));
                    rs->Fields().Item(QStringLiteral("c_double"))->SetValue(TVariant(*v.real));
                    rs->Fields().Item(QStringLiteral("c_money"))->SetValue(TVariant::FromCurrency(*v.money));
                    rs->Fields().Item(QStringLiteral("c_date"))->SetValue(TVariant::FromDate(*v.day));
                    rs->Fields().Item(QStringLiteral("c_text"))->SetValue(TVariant(v.text));
                }
                // Each row is committed in turn, so the counter id runs from 1 to kRows in
                // insertion order, which ExpectWalk asserts.
                rs->Update();
            }
            rs->Close();
        });
        for (int i = 1; i <= kRows; ++i)
            expected[i] = Inserted(i);
    }

    // Opens the kinds table on the given connection, so a test can read it through the fixture's
    // database or through a second one; the caller owns the open table.
    std::unique_ptr<TDaoTable> OpenKinds(TDaoDatabase& on)
    {
        auto table = std::make_unique<TDaoTable>();
        table->SetDatabase(&on);
        table->SetTableName(QStringLiteral("kinds"));
        table->Open();
        return table;
    }

    // Walks the whole table and compares every field of every row with `expected`.
    void ExpectWalk(TDaoTable& table)
    {
        // The TField pointers are fetched once and read on every row, so each must follow the
        // cursor as it moves.
        TField* id = table.FieldByName(QStringLiteral("id"));
        TField* flag = table.FieldByName(QStringLiteral("c_bool"));
        TField* small = table.FieldByName(QStringLiteral("c_byte"));
        TField* number = table.FieldByName(QStringLiteral("c_long"));
        TField* real = table.FieldByName(QStringLiteral("c_double"));
        TField* money = table.FieldByName(QStringLiteral("c_money"));
        TField* day = table.FieldByName(QStringLiteral("c_date"));
        TField* text = table.FieldByName(QStringLiteral("c_text"));
        // Taken from the first row and held while the later windows are read.
        QString heldText;
        int rows = 0;
        table.First();
        while (!table.Eof()) {
            ++rows;
            const int i = id->AsInteger();
            // ASSERT stops the walk at the first out-of-order id, before expected.at could throw
            // for an id not in the map or compare against the wrong row.
            ASSERT_EQ(i, rows);
            const RowValues& v = expected.at(i);
            if (i == 1)
                heldText = text->AsString();
            SCOPED_TRACE(i);
            // A Null field must also read as an empty QString through AsString, not as a zero or
            // another default text.
            auto expectNull = [](TField* f, bool null) {
                EXPECT_EQ(f->IsNull(), null) << f->FieldName().toStdString();
                if (null) {
                    EXPECT_EQ(f->AsString(), QString()) << f->FieldName().toStdString();
                }
            };
            expectNull(flag, !v.flag);
            expectNull(small, !v.small);
            expectNull(number, !v.number);
            expectNull(real, !v.real);
            expectNull(money, !v.money);
            expectNull(day, !v.day);
            // flag always holds a value, so this check runs on every row and expects false on the
            // Null rows.
            if (v.flag) {
                EXPECT_EQ(flag->AsBoolean(), *v.flag);
            }
            if (v.small) {
                EXPECT_EQ(small->AsInteger(), *v.small);
            }
            if (v.number) {
                EXPECT_EQ(number->AsInteger(), *v.number);
                // The text form of a long is plain decimal, for example -69000 for row 1.
                EXPECT_EQ(number->AsString(), QString::number(*v.number));
            }
            if (v.real) {
                EXPECT_EQ(real->AsFloat(), *v.real);
            }
            if (v.money) {
                EXPECT_EQ(money->AsFloat(), *v.money);
            }
            if (v.day) {
                EXPECT_EQ(day->AsDateTime(), *v.day);
            }
            EXPECT_EQ(text->AsString(), v.text);
            // Text has no optional: an empty expected text means Null, which is also how the edits
            // below record a cleared value.
            EXPECT_EQ(text->IsNull(), v.text.isEmpty());
            table.Next();
        }
        EXPECT_EQ(rows, kRows);
        EXPECT_EQ(heldText, expected.at(1).text);
    }

    std::map<int, RowValues> expected;
};

TEST_F(DaoTableReadTest, EveryKindOfValueReadsBackAsInserted)
{
    auto table = OpenKinds(*database);
    ExpectWalk(*table);
    // Read again from the start: the engine's windows are read a second time over the first.
    ExpectWalk(*table);
}

TEST_F(DaoTableReadTest, ValuesReadBackAfterAnEdit)
{
    auto table = OpenKinds(*database);
    ExpectWalk(*table);
    struct Edit {
        int row;
        QString text;                 // empty: cleared
        std::optional<int> number;    // empty: cleared
    };
    // Row 3 starts as "x" and row 4 as "Filter-4 ü"; row 5 had values, and row 14, a multiple of
    // 7, was Null, and its untouched columns stay Null.
    const Edit edits[] = {
        {3, QStringLiteral(u"Дълъг кирилски текст за ред три"), -5},  // longer, Cyrillic over ASCII
        {4, QStringLiteral("y"), 7},                                     // shorter over short
        {5, QString(), std::nullopt},                                    // Null over values
        {14, QStringLiteral("was null"), 12},                            // values over Null
    };
    for (const Edit& e : edits) {
        ASSERT_TRUE(table->Locate(QStringLiteral("id"), TVariant(e.row), {}));
        table->Edit();
        // An empty text is written with Clear rather than as an empty string, so the row reads
        // back Null, as expected's empty text demands.
        if (e.text.isEmpty())
            table->FieldByName(QStringLiteral("c_text"))->Clear();
        else
            table->FieldByName(QStringLiteral("c_text"))->SetAsString(e.text);
        if (e.number)
            table->FieldByName(QStringLiteral("c_long"))->SetAsInteger(*e.number);
        else
            table->FieldByName(QStringLiteral("c_long"))->Clear();
        table->Post();
        // expected is changed only after Post, so the walks below check what was stored.
        expected[e.row].text = e.text;
        expected[e.row].number = e.number;
    }
    ExpectWalk(*table);
    // A freshly opened table shows the edits were stored, not only held by the table that made
    // them.
    auto again = OpenKinds(*database);
    ExpectWalk(*again);
}

TEST_F(DaoTableReadTest, ValuesReadBackAfterAnotherUsersChange)
{
    auto ours = OpenKinds(*database);
    ExpectWalk(*ours);
    // A second connection on the same file stands for the other user; its changes reach ours only
    // through the engine.
    TDaoDatabase other;
    other.SetVersion(QStringLiteral("3.6"));
    other.SetDatabase(path);
    other.SetConnected(true);
    {
        auto theirs = OpenKinds(other);
        struct Change {
            int row;
            QString text;
            double real;
        };
        // Row 2 starts with Cyrillic text, row 10 with "Ab10" and row 11 with the long brake-pad
        // text; row 120 lies in one of the later windows.
        const Change changes[] = {
            {2, QStringLiteral("plain now"), -1.75},                        // ASCII over Cyrillic
            {10, QStringLiteral(u"Кирилица над кратък"), 1e-3},            // Cyrillic over a short text
            {11, QString(), 0},                                            // Null over a long text
            {120, QStringLiteral("A much longer text than before, 120"), 42},  // in a later window
        };
        for (const Change& c : changes) {
            ASSERT_TRUE(theirs->Locate(QStringLiteral("id"), TVariant(c.row), {}));
            theirs->Edit();
            if (c.text.isEmpty())
                theirs->FieldByName(QStringLiteral("c_text"))->Clear();
            else
                theirs->FieldByName(QStringLiteral("c_text"))->SetAsString(c.text);
            // c_double is set on every changed row, even where the text is cleared, so row 11 ends
            // with a real of 0 and a Null text.
            theirs->FieldByName(QStringLiteral("c_double"))->SetAsFloat(c.real);
            theirs->Post();
            expected[c.row].text = c.text;
            expected[c.row].real = c.real;
        }
    }
    // Refresh comes before the walk so that ours reads the rows the other connection posted.
    ours->Refresh();
    ExpectWalk(*ours);
}

TEST_F(DaoTableReadTest, AStringFieldShorterThanItsColumnReadsOnlyItsOwnLength)
{
    // The table is given its own c_text field of size 5 before Open, so rows are read through that
    // field rather than one sized by the column.
    auto table = std::make_unique<TDaoTable>();
    table->SetDatabase(database.get());
    table->SetTableName(QStringLiteral("kinds"));
    auto* text = new TStringField(table.get());
    text->SetFieldName(QStringLiteral("c_text"));
    text->SetSize(5);
    text->SetDataSet(table.get());
    table->Open();
    QStringList read;
    // Stops after five rows, ids 1 to 5: "Brake pad..." cuts to "Brake", the Cyrillic text to five
    // letters rather than five bytes, "Filter-4 ü" to "Filte", and "x" and "Ab5" stay whole.
    for (table->First(); !table->Eof() && read.size() < 5; table->Next())
        read << text->AsString();
    EXPECT_EQ(read, QStringList({QStringLiteral("Brake"), QStringLiteral(u"Спира"), QStringLiteral("x"),
                                 QStringLiteral("Filte"), QStringLiteral("Ab5")}));
}

TEST_F(DaoTableReadTest, AStringFieldBeingValidatedReadsTheValueOnItsWay)
{
    auto table = OpenKinds(*database);
    TField* text = table->FieldByName(QStringLiteral("c_text"));
    ASSERT_EQ(text->AsString(), QStringLiteral("Brake pad for the front axle 1"));
    QString seen;
    // The handler copies what AsString gives while validation runs; the check below expects it to
    // be the value being set.
    text->OnValidate = [&](TField* f) { seen = f->AsString(); };
    table->Edit();
    text->SetAsString(QStringLiteral("new text"));
    EXPECT_EQ(seen, QStringLiteral("new text"));
    EXPECT_EQ(text->AsString(), QStringLiteral("new text"));
    // Cancel drops the edit, so the field reads the first row's stored text again.
    table->Cancel();
    EXPECT_EQ(text->AsString(), QStringLiteral("Brake pad for the front axle 1"));
}

}  // namespace
