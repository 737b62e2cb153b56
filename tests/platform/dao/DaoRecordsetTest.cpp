// Recordsets: moving, counting, bookmarks, seeking, finding, filters, editing and the rules a
// write keeps, on one connection and on two.

#include "DaoTestFixture.h"

#include "platform/dao/DaoQueryDef.h"
#include "platform/dao/JetSql.h"

#include <sqlite3.h>

namespace daotest {
namespace {

// Fixture for one connection: each test gets a fresh shop database from MakeShop, whose five parts
// in key order are Brake pad, Air filter, Oil filter, Spark plug and Wiper blade, ids 1 to 5, with
// quantities 10, 0, 25, 100 and 7 (142 in all).
class DaoRecordsetTest : public DaoFixture {
protected:
    // The base SetUp runs first so MakeShop has the fixture's engine and file to work with; the
    // database it returns is kept in db for the test.
    void SetUp() override
    {
        DaoFixture::SetUp();
        db = MakeShop();
    }
    // Opens the parts table as a dynaset unless a type is given, so the same test body can be run
    // over table, dynaset and snapshot recordsets.
    std::shared_ptr<Recordset> Parts(int type = dbOpenDynaset) { return db->OpenRecordset(QStringLiteral("parts"), type); }
    // Reads a field of the current row by name; on no current row or a deleted row this throws,
    // which ErrorOf turns into the error number the tests compare.
    static TVariant Get(Recordset& rs, const char* field) { return rs.Fields()[QString::fromLatin1(field)]->Value(); }
    // Writes a field of the current row by name; the recordset must be in Edit or AddNew, or the
    // write fails with errUpdateWithoutEdit.
    static void Set(Recordset& rs, const char* field, const TVariant& v) { rs.Fields()[QString::fromLatin1(field)]->SetValue(v); }
    std::shared_ptr<Database> db;
};

// Each recordset type must walk the same five rows the same way; SCOPED_TRACE names the type in
// any failure.
TEST_F(DaoRecordsetTest, MovesAndPositionsAsTheEngineGivesThem)
{
    for (int type : {int(dbOpenTable), int(dbOpenDynaset), int(dbOpenSnapshot)}) {
        SCOPED_TRACE(type);
        auto rs = Parts(type);
        EXPECT_EQ(rs->Type(), type);
        EXPECT_FALSE(rs->Bof());
        EXPECT_EQ(rs->AbsolutePosition(), 0);
        // Only a table-type recordset knows its count before it reaches the end.
        EXPECT_EQ(rs->RecordCount(), type == dbOpenTable ? 5 : 1);
        // MoveLast reads to the end, so every type now knows all five rows; the position is
        // zero-based, so the last row is 4.
        rs->MoveLast();
        EXPECT_EQ(rs->RecordCount(), 5);
        EXPECT_EQ(rs->AbsolutePosition(), 4);
        // PercentPosition is the position over the count: 4 * 100 / 5 gives 80.
        EXPECT_DOUBLE_EQ(rs->PercentPosition(), 80.0);
        // Past the last row the recordset is at Eof, has position -1 and no current row, so both
        // another MoveNext and a field read fail with errNoCurrentRecord.
        rs->MoveNext();
        EXPECT_TRUE(rs->Eof());
        EXPECT_EQ(rs->AbsolutePosition(), -1);
        EXPECT_EQ(ErrorOf([&] { rs->MoveNext(); }), errNoCurrentRecord);
        EXPECT_EQ(ErrorOf([&] { Get(*rs, "name"); }), errNoCurrentRecord);
        // From Eof, which stands one past index 4, two steps back land on index 3, the fourth row,
        // Spark plug.
        rs->Move(-2);
        EXPECT_EQ(Get(*rs, "name").AsString(), QStringLiteral("Spark plug"));
        // Ten steps back from index 3 pass the first row, leaving the recordset at Bof, where
        // MovePrevious fails.
        rs->Move(-10);
        EXPECT_TRUE(rs->Bof());
        EXPECT_EQ(ErrorOf([&] { rs->MovePrevious(); }), errNoCurrentRecord);
        // Setting the zero-based position 2 goes straight to the third row, Oil filter.
        rs->SetAbsolutePosition(2);
        EXPECT_EQ(Get(*rs, "name").AsString(), QStringLiteral("Oil filter"));
        // Sixty percent of five rows is three, so the position becomes 3.
        rs->SetPercentPosition(60);
        EXPECT_EQ(rs->AbsolutePosition(), 3);
    }
}

// With every row deleted, each recordset type, forward-only included, opens at both Bof and Eof
// with a count of 0.
TEST_F(DaoRecordsetTest, EmptyRecordsetIsAtBothEnds)
{
    db->Execute(QStringLiteral("DELETE FROM parts"));
    // RecordsAffected reports the five rows the DELETE removed.
    EXPECT_EQ(db->RecordsAffected(), 5);
    for (int type : {int(dbOpenTable), int(dbOpenDynaset), int(dbOpenSnapshot), int(dbOpenForwardOnly)}) {
        auto rs = Parts(type);
        EXPECT_TRUE(rs->Bof() && rs->Eof());
        EXPECT_EQ(rs->RecordCount(), 0);
        EXPECT_EQ(ErrorOf([&] { rs->MoveFirst(); }), errNoCurrentRecord);
    }
}

// Values come back with the field's own type: the counter as Integer, price as Currency, active as
// Boolean, empty fields as Null.
TEST_F(DaoRecordsetTest, ValuesKeepTheirTypes)
{
    auto rs = Parts();
    EXPECT_EQ(Get(*rs, "id").Type(), TVarType::Integer);
    EXPECT_EQ(Get(*rs, "price").Type(), TVarType::Currency);
    EXPECT_DOUBLE_EQ(Get(*rs, "price").AsFloat(), 45.5);
    EXPECT_EQ(Get(*rs, "active").Type(), TVarType::Boolean);
    EXPECT_TRUE(Get(*rs, "bought").IsNull());
    EXPECT_TRUE(Get(*rs, "note").IsNull());
    const auto& fields = rs->Fields();
    EXPECT_EQ(fields.Count(), 7);
    // The counter field has dbAutoIncrField set and dbUpdatableField clear, so masking both must
    // leave only the first.
    EXPECT_EQ(fields[QStringLiteral("id")]->Attributes() & (dbAutoIncrField | dbUpdatableField), int(dbAutoIncrField));
    EXPECT_NE(fields[QStringLiteral("name")]->Attributes() & dbUpdatableField, 0);
    EXPECT_EQ(fields[QStringLiteral("name")]->Size(), 20);
    EXPECT_TRUE(fields[QStringLiteral("name")]->Required());
    EXPECT_EQ(fields[QStringLiteral("qty")]->DefaultValue(), QStringLiteral("1"));
    // Field properties from the table carry through to the recordset: bought has a Format of Short
    // Date, while price has no Format at all.
    EXPECT_EQ(fields[QStringLiteral("bought")]->Property(QStringLiteral("Format")).AsString(), QStringLiteral("Short Date"));
    EXPECT_TRUE(fields[QStringLiteral("name")]->Properties().Contains(QStringLiteral("caption")));
    EXPECT_FALSE(fields[QStringLiteral("price")]->Properties().Contains(QStringLiteral("Format")));
    // A snapshot's fields carry the same table properties as a dynaset's.
    EXPECT_TRUE(db->OpenRecordset(QStringLiteral("parts"), dbOpenSnapshot)->Fields()[QStringLiteral("bought")]->Properties()
                    .Contains(QStringLiteral("Format")));
}

// A bookmark is built from the row key, so it can be turned back into the id and used on any clone
// of the recordset.
TEST_F(DaoRecordsetTest, BookmarksCarryTheRowKeyAndWorkOnClones)
{
    auto rs = Parts();
    // Three steps from the first row land on Spark plug, id 4, whose bookmark is the four bytes
    // shown and maps back to that id.
    rs->Move(3);
    const QByteArray mark = rs->Bookmark();
    ASSERT_EQ(mark.size(), 4);
    EXPECT_EQ(BookmarkToKey(mark), Get(*rs, "id").AsInteger());
    EXPECT_EQ(mark, QByteArray("\x04\x00\x00\x00", 4));
    auto clone = rs->Clone();
    // A clone starts at Bof with no current row until it is moved or given a bookmark.
    EXPECT_TRUE(clone->Bof());
    clone->SetBookmark(mark);
    EXPECT_EQ(Get(*clone, "name").AsString(), QStringLiteral("Spark plug"));
    clone->MoveFirst();
    // Moving the clone to its first row leaves the original where it was, on Spark plug.
    EXPECT_EQ(Get(*rs, "name").AsString(), QStringLiteral("Spark plug"));
    // A bookmark whose key is not among the recordset's rows is refused with errInvalidBookmark.
    EXPECT_EQ(ErrorOf([&] { rs->SetBookmark(QByteArray("\x63\x00\x00\x00", 4)); }), errInvalidBookmark);
    EXPECT_TRUE(rs->Bookmarkable());
    // A forward-only recordset gives no bookmarks and cannot move back; its count is 1 after
    // reading its first row, and MoveNext reaches the second, Air filter.
    auto fwd = Parts(dbOpenForwardOnly);
    EXPECT_FALSE(fwd->Bookmarkable());
    EXPECT_EQ(ErrorOf([&] { fwd->MovePrevious(); }), errOperationNotSupported);
    EXPECT_EQ(fwd->RecordCount(), 1);
    fwd->MoveNext();
    EXPECT_EQ(fwd->Fields()[QStringLiteral("name")]->Value().AsString(), QStringLiteral("Air filter"));
}

// A table-type recordset can Seek only after an index is set; setting ByName also changes its
// walking order to alphabetical by name.
TEST_F(DaoRecordsetTest, TableTypeFollowsItsIndexAndSeeks)
{
    auto rs = Parts(dbOpenTable);
    // Seek without an index fails with errNoIndex, and naming an index the table lacks fails with
    // errNotIndexOfTable.
    EXPECT_EQ(ErrorOf([&] { rs->Seek(QStringLiteral("="), {TVariant("x")}); }), errNoIndex);
    EXPECT_EQ(ErrorOf([&] { rs->SetIndex(QStringLiteral("Nope")); }), errNotIndexOfTable);
    rs->SetIndex(QStringLiteral("ByName"));
    EXPECT_EQ(Names(*rs), (QStringList{"Air filter", "Brake pad", "Oil filter", "Spark plug", "Wiper blade"}));
    // Each case gives a Seek operator and key and the name it should land on, or nullptr when
    // NoMatch should be set.
    struct SeekCase {
        const char* op;
        const char* key;
        const char* found;  // nullptr: NoMatch
    };
    // Seeks compare case-insensitively ("oil filter" finds Oil filter) and never by prefix ("Oil"
    // finds nothing); ">=" "C" skips Air filter and Brake pad to land on Oil filter, and ">=" "Zz"
    // is past every name.
    const std::vector<SeekCase> cases = {
        {"=", "oil filter", "Oil filter"}, {"=", "Oil", nullptr},       {">=", "C", "Oil filter"},
        {">", "Oil filter", "Spark plug"}, {"<", "Oil filter", "Brake pad"}, {"<=", "Oil filter", "Oil filter"},
        {">=", "Zz", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.op) + " " + c.key);
        // Each case starts from the first row so no case depends on where the one before it left
        // the recordset.
        rs->MoveFirst();
        rs->Seek(QString::fromLatin1(c.op), {TVariant(c.key)});
        EXPECT_EQ(rs->NoMatch(), c.found == nullptr);
        if (c.found) {
            EXPECT_EQ(Get(*rs, "name").AsString(), QString::fromLatin1(c.found));
        }
    }
    // Under PrimaryKey the text "3" is taken as the key 3, finding Oil filter.
    rs->SetIndex(QStringLiteral("PrimaryKey"));
    rs->Seek(QStringLiteral("="), {TVariant("3")});
    EXPECT_EQ(Get(*rs, "name").AsString(), QStringLiteral("Oil filter"));
    // The primary key has one field, so two values are refused with errInvalidArgument; a dynaset
    // cannot Seek at all.
    EXPECT_EQ(ErrorOf([&] { rs->Seek(QStringLiteral("="), {TVariant(1), TVariant(2)}); }), errInvalidArgument);
    EXPECT_EQ(ErrorOf([&] { Parts()->Seek(QStringLiteral("="), {TVariant(1)}); }), errOperationNotSupported);
    // A table-type recordset reports Restartable as false.
    EXPECT_FALSE(rs->Restartable());
}

// In rows sorted against their keys, a search finds the same row whether few rows match it or
// many.
TEST_F(DaoRecordsetTest, FindsFollowTheSortWithFewOrManyMatches)
{
    // Adds Bolt 00 to Bolt 99 with qty i % 7; the "few" search matches only i in 10..19 with i % 7
    // = 3, that is Bolt 10 and Bolt 17.
    for (int i = 0; i < 100; ++i)
        db->Execute(QStringLiteral("INSERT INTO parts (name, qty) VALUES ('Bolt %1', %2)").arg(i, 2, 10, QLatin1Char('0')).arg(i % 7));
    auto parts = Parts();
    // The sort is descending by name, against the key order, so finds must follow the sorted order
    // and not the ids.
    parts->SetSort(QStringLiteral("[name] DESC"));
    auto rs = parts->OpenRecordset();
    const QString many = QStringLiteral("[name] LIKE \"Bolt*\"");
    const QString few = QStringLiteral("[qty] = 3 AND [name] LIKE \"Bolt 1*\"");
    // In descending order the first Bolt is Bolt 99 and the last is Bolt 00; FindNext and
    // FindPrevious step one row in that order.
    rs->FindFirst(many);
    EXPECT_EQ(Get(*rs, "name").AsString(), QStringLiteral("Bolt 99"));
    rs->FindNext(many);
    EXPECT_EQ(Get(*rs, "name").AsString(), QStringLiteral("Bolt 98"));
    rs->FindLast(many);
    EXPECT_EQ(Get(*rs, "name").AsString(), QStringLiteral("Bolt 00"));
    rs->FindPrevious(many);
    EXPECT_EQ(Get(*rs, "name").AsString(), QStringLiteral("Bolt 01"));
    rs->FindFirst(few);  // Bolt 10 and Bolt 17
    EXPECT_EQ(Get(*rs, "name").AsString(), QStringLiteral("Bolt 17"));
    rs->FindNext(few);
    EXPECT_EQ(Get(*rs, "name").AsString(), QStringLiteral("Bolt 10"));
    // With no later match, FindNext sets NoMatch and leaves the recordset on the row it was on,
    // Bolt 10.
    rs->FindNext(few);
    EXPECT_TRUE(rs->NoMatch());
    EXPECT_EQ(Get(*rs, "name").AsString(), QStringLiteral("Bolt 10"));
    rs->FindLast(few);
    EXPECT_EQ(Get(*rs, "name").AsString(), QStringLiteral("Bolt 10"));
    rs->FindPrevious(few);
    EXPECT_EQ(Get(*rs, "name").AsString(), QStringLiteral("Bolt 17"));
    // A search with one exact match finds it wherever it stands in the sort.
    rs->FindFirst(QStringLiteral("[name] = \"Bolt 42\""));
    EXPECT_EQ(Get(*rs, "name").AsString(), QStringLiteral("Bolt 42"));
}

// Finds behave the same on dynasets and snapshots, each search starting from the current row or
// from the end it names.
TEST_F(DaoRecordsetTest, FindsSearchFromWhereTheyShould)
{
    for (int type : {int(dbOpenDynaset), int(dbOpenSnapshot)}) {
        SCOPED_TRACE(type);
        auto rs = Parts(type);
        // Oil filter, though cheap, is inactive, so after Air filter the next active row under 20
        // is Spark plug.
        rs->FindFirst(QStringLiteral("[active] = True AND [price] < 20"));
        EXPECT_FALSE(rs->NoMatch());
        EXPECT_EQ(Get(*rs, "name").AsString(), QStringLiteral("Air filter"));
        rs->FindNext(QStringLiteral("[active] = True AND [price] < 20"));
        EXPECT_EQ(Get(*rs, "name").AsString(), QStringLiteral("Spark plug"));
        // In key order the rows ending in filter are Air filter and Oil filter, so FindLast gives
        // Oil filter and FindPrevious Air filter.
        rs->FindLast(QStringLiteral("[name] LIKE \"*filter\""));
        EXPECT_EQ(Get(*rs, "name").AsString(), QStringLiteral("Oil filter"));
        rs->FindPrevious(QStringLiteral("[name] LIKE \"*filter\""));
        EXPECT_EQ(Get(*rs, "name").AsString(), QStringLiteral("Air filter"));
        // A second FindPrevious has nothing before Air filter, so NoMatch is set and the current
        // row stays.
        rs->FindPrevious(QStringLiteral("[name] LIKE \"*filter\""));
        EXPECT_TRUE(rs->NoMatch());
        EXPECT_EQ(Get(*rs, "name").AsString(), QStringLiteral("Air filter"));
        // Text comparison in criteria ignores case, so "brake PAD" finds Brake pad, id 1.
        rs->FindFirst(QStringLiteral("[name] = \"brake PAD\""));
        EXPECT_EQ(Get(*rs, "id").AsInteger(), 1);
    }
}

// Filter and Sort do not change the recordset they are set on, only recordsets opened from it
// afterwards.
TEST_F(DaoRecordsetTest, FilterAndSortApplyToARecordsetOpenedFromIt)
{
    auto rs = Parts();
    rs->SetFilter(QStringLiteral("[qty] > 5"));
    rs->SetSort(QStringLiteral("[price] DESC"));
    // Still five names here: the filter and sort have not been applied to rs itself.
    EXPECT_EQ(Names(*rs).size(), 5);
    auto sorted = rs->OpenRecordset();
    EXPECT_EQ(sorted->Type(), dbOpenDynaset);
    // qty > 5 drops Air filter (qty 0); the rest come in descending price.
    EXPECT_EQ(Names(*sorted), (QStringList{"Brake pad", "Wiper blade", "Oil filter", "Spark plug"}));
    sorted->SetFilter(QStringLiteral("[active] = False"));
    // A snapshot opened from the sorted dynaset keeps the dynaset's order and adds its own filter;
    // the snapshot cannot be updated, the dynaset can.
    auto snap = sorted->OpenRecordset(dbOpenSnapshot);
    EXPECT_EQ(Names(*snap), (QStringList{"Oil filter"}));
    EXPECT_FALSE(snap->Updatable());
    EXPECT_TRUE(sorted->Updatable());
}

// A copy of many rows is kept in a temporary table rather than in memory; it reads, finds,
// filters and sorts as a small one does.
TEST_F(DaoRecordsetTest, ASnapshotOfManyRowsReadsFindsAndFiltersAsASmallOne)
{
    // Adds p1 to p20000 with price i, qty i % 7 and active true; the loop runs the same checks on
    // five rows and then on all 20005.
    constexpr int kMany = 20000;
    ASSERT_NO_FATAL_FAILURE(
        FillStraight(*db, QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                                         "INSERT INTO parts(name, price, qty, active) SELECT 'p' || i, i, i % 7, -1 FROM n")
                              .arg(kMany)));
    for (const bool many : {false, true}) {
        SCOPED_TRACE(many);
        // The small case reads only ids up to 5, so both cases start with the same five shop parts
        // in key order.
        auto snap = many ? Parts(dbOpenSnapshot)
                         : db->OpenRecordset(QStringLiteral("SELECT * FROM parts WHERE id <= 5"), dbOpenSnapshot);
        snap->MoveLast();
        EXPECT_EQ(snap->RecordCount(), many ? kMany + 5 : 5);
        EXPECT_EQ(Get(*snap, "name").AsString(), many ? QStringLiteral("p%1").arg(kMany) : QStringLiteral("Wiper blade"));
        snap->MoveFirst();
        EXPECT_EQ(Get(*snap, "price").AsFloat(), 45.5);
        // Only Oil filter has qty 25, in either case.
        snap->FindFirst(QStringLiteral("[qty] = 25"));
        EXPECT_EQ(Get(*snap, "name").AsString(), QStringLiteral("Oil filter"));
        // Searching on from Oil filter, no shop part is active with qty 3; among the bulk rows the
        // first such is p3, since 3 % 7 = 3.
        snap->FindNext(QStringLiteral("[active] = True AND [qty] = 3"));
        EXPECT_EQ(snap->NoMatch(), !many);
        if (many) {
            EXPECT_EQ(Get(*snap, "name").AsString(), QStringLiteral("p3"));
        }
        // With kMany = 20000 the filter keeps p19998, p19999 and p20000 plus Spark plug, whose
        // price is below all three, so it sorts last.
        snap->SetFilter(QStringLiteral("[price] > %1 OR [name] = 'Spark plug'").arg(kMany - 3));
        snap->SetSort(QStringLiteral("[price] DESC"));
        const QStringList expected = many ? QStringList{QStringLiteral("p%1").arg(kMany), QStringLiteral("p%1").arg(kMany - 1),
                                                        QStringLiteral("p%1").arg(kMany - 2), QStringLiteral("Spark plug")}
                                          : QStringList{QStringLiteral("Spark plug")};
        EXPECT_EQ(Names(*snap->OpenRecordset(dbOpenSnapshot)), expected);
    }
}

// A large copy of sorted rows holds every row in its order, its values as they are, the first
// time and when it is taken again (then read on from the sorted statement into a kept table).
TEST_F(DaoRecordsetTest, ALargeSortedCopyKeepsEveryRowInOrderEveryTime)
{
    // Adds p1 to p3000 with price i / 4, qty (i * 7919) % 3000 and a note Null for every third i;
    // the grouped check below expects each qty from 0 to 2999 exactly once.
    constexpr int kMany = 3000;
    ASSERT_NO_FATAL_FAILURE(
        FillStraight(*db, QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                                         "INSERT INTO parts(name, price, qty, active, note) SELECT 'p' || i, i / 4.0, "
                                         "(i * 7919) % %1, -1, CASE WHEN i % 3 = 0 THEN NULL ELSE 'n' || i END FROM n")
                              .arg(kMany)));
    // The self-join on id matches each row once, and LIKE 'p*' leaves out the five shop parts, so
    // the result has exactly kMany rows.
    const QString sql = QStringLiteral("SELECT a.name, a.price, a.qty, a.note FROM parts AS a INNER JOIN parts AS b ON "
                                       "a.id = b.id WHERE a.name LIKE 'p*' ORDER BY a.qty DESC, a.name");
    // The same statement is opened three times; each copy must hold every row in order with its
    // values.
    for (int time = 1; time <= 3; ++time) {
        SCOPED_TRACE(time);
        auto rs = db->OpenRecordset(sql, dbOpenSnapshot);
        rs->MoveLast();
        ASSERT_EQ(rs->RecordCount(), kMany);
        rs->MoveFirst();
        int rows = 0;
        // Starts above the largest qty, 2999, so the first row always passes the descending check.
        qint64 lastQty = kMany;
        for (; !rs->Eof(); rs->MoveNext(), ++rows) {
            const qint64 qty = Get(*rs, "qty").AsInteger();
            ASSERT_LE(qty, lastQty) << rows;
            lastQty = qty;
            // The name is "p" followed by i, so dropping the first character gives back the i the
            // row was built from, and its qty, price and note can be rebuilt and compared.
            const int i = Get(*rs, "name").AsString().mid(1).toInt();
            ASSERT_EQ((qint64(i) * 7919) % kMany, qty) << rows;
            ASSERT_EQ(Get(*rs, "price").AsFloat(), i / 4.0) << rows;
            ASSERT_EQ(Get(*rs, "note").IsNull(), i % 3 == 0) << rows;
        }
        EXPECT_EQ(rows, kMany);
    }
    // A grouping sorts all its rows before the first: the copy goes on from it, and later copies
    // by the same statement go into their table at once.
    const QString grouped = QStringLiteral("SELECT a.qty, Count(a.id) AS n, Max(a.name) AS last_name FROM parts AS a "
                                           "WHERE a.name LIKE 'p*' GROUP BY a.qty ORDER BY a.qty DESC");
    // One group per qty, in descending order, so row r must hold qty 2999 - r and a count of 1.
    for (int time = 1; time <= 3; ++time) {
        SCOPED_TRACE(time);
        auto rs = db->OpenRecordset(grouped, dbOpenSnapshot);
        int rows = 0;
        for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext(), ++rows) {
            const qint64 qty = Get(*rs, "qty").AsInteger();
            ASSERT_EQ(qty, kMany - 1 - rows);
            ASSERT_EQ(Get(*rs, "n").AsInteger(), 1) << rows;
            const int i = Get(*rs, "last_name").AsString().mid(1).toInt();
            ASSERT_EQ((qint64(i) * 7919) % kMany, qty) << rows;
        }
        EXPECT_EQ(rows, kMany);
    }
}

// A filter on what a grouped query groups by picks rows before the grouping, one on an aggregate
// after it; either way the rows are those of the whole query filtered.
TEST_F(DaoRecordsetTest, FiltersOnAGroupedQueryGiveTheGroupsTheWholeQueryGives)
{
    // BRAKE PAD groups with Brake pad, as names compare without case: the group shows Brake pad
    // with total 10 + 5 = 15 over 2 rows.
    db->Execute(QStringLiteral("INSERT INTO parts (name, price, qty, active) VALUES ('BRAKE PAD', 1, 5, True)"));
    db->CreateQueryDef(QStringLiteral("per_name"),
                       QStringLiteral("SELECT parts.name, Sum(parts.qty) AS total, Count(parts.id) AS rows_of FROM parts "
                                      "GROUP BY parts.name ORDER BY parts.name;"));
    struct Case {
        const char* filter;
        QStringList rows;
    };
    // Filters on name act before the grouping, on total or rows_of after it; Oil filter's total of
    // 25 passes "> 20" while Brake pad's 15 does not.
    const Case cases[] = {
        {"[name] = 'brake pad'", {"Brake pad 15 2"}},
        {"[name] Like 'b*' Or [name] = 'Spark plug'", {"Brake pad 15 2", "Spark plug 100 1"}},
        {"[total] > 20", {"Oil filter 25 1", "Spark plug 100 1"}},
        {"[name] >= 'O' And [rows_of] = 1", {"Oil filter 25 1", "Spark plug 100 1", "Wiper blade 7 1"}},
        {"UCase([name]) = 'BRAKE PAD'", {"Brake pad 15 2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.filter);
        // Each filter is tried on a dynaset read at once and on one opened with dbDeferRows, which
        // must give the same groups.
        for (int options : {0, int(dbDeferRows)}) {
            auto base = db->QueryDefs()[QStringLiteral("per_name")]->OpenRecordset(dbOpenDynaset, options);
            base->SetFilter(QString::fromUtf8(c.filter));
            auto rs = base->OpenRecordset();
            QStringList rows;
            for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext())
                rows << QStringLiteral("%1 %2 %3")
                            .arg(Get(*rs, "name").AsString(), Get(*rs, "total").AsString(), Get(*rs, "rows_of").AsString());
            EXPECT_EQ(rows, c.rows);
        }
    }
}

// A value in a filter reaches the engine bound, never as text of the statement.
TEST_F(DaoRecordsetTest, FilterValuesAreBoundWhateverTheyHold)
{
    // Two columns with types are given so the translator knows each value's type; 3 is the number
    // the first bound name starts from, hence :c3 and :c4.
    std::vector<jet::ResultColumn> columns(2);
    columns[0].name = QStringLiteral("name");
    columns[0].type = dbText;
    columns[1].name = QStringLiteral("qty");
    columns[1].type = dbLong;
    // The doubled quote ends neither the string nor the filter: the whole text up to the closing
    // quote becomes one bound value, so OR 1=1 never appears in the SQL.
    const auto criteria = jet::TranslateBoundCriteria(QStringLiteral("[name] = 'a'' OR 1=1 --' And [qty] > 5"), columns, 3);
    EXPECT_FALSE(criteria.sql.contains(QLatin1String("OR 1=1")));
    EXPECT_TRUE(criteria.sql.contains(QLatin1String(":c3")) && criteria.sql.contains(QLatin1String(":c4")));
    ASSERT_EQ(criteria.values.size(), 2u);
    // The bound value has the doubled quote turned back into one.
    EXPECT_EQ(criteria.values[0].AsString(), QStringLiteral("a' OR 1=1 --"));
    db->Execute(QStringLiteral("INSERT INTO parts (name, qty) VALUES ('a'' OR 1=1 --', 9)"));
    auto rs = Parts();
    // The same filter on a recordset finds only the row whose name holds that text.
    rs->SetFilter(QStringLiteral("[name] = 'a'' OR 1=1 --' And [qty] > 5"));
    EXPECT_EQ(Names(*rs->OpenRecordset()), QStringList{"a' OR 1=1 --"});
    rs->FindFirst(QStringLiteral("[name] = 'Spark plug' And [qty] = 100"));
    EXPECT_FALSE(rs->NoMatch());
    EXPECT_EQ(Get(*rs, "name").AsString(), QStringLiteral("Spark plug"));
}

// Writes inside a transaction are kept all together or not at all.
TEST_F(DaoRecordsetTest, ATransactionKeepsItsWritesTogetherOrNone)
{
    // Each add opens its own dynaset, so the transaction is shared by separate recordsets on the
    // connection.
    auto add = [&](const char* name) {
        auto rs = Parts();
        rs->AddNew();
        Set(*rs, "name", TVariant(name));
        rs->Update();
    };
    db->BeginTrans();
    EXPECT_TRUE(db->InTransaction());
    add("Hub");
    add("Bearing");
    // Inside the transaction the added rows are seen: five parts plus two.
    EXPECT_EQ(Names(*Parts()).size(), 7);
    // Transactions do not nest: a second BeginTrans fails with errInvalidOperation.
    EXPECT_EQ(ErrorOf([&] { db->BeginTrans(); }), errInvalidOperation);
    db->Rollback();
    EXPECT_FALSE(db->InTransaction());
    // The rollback removes both added rows.
    EXPECT_EQ(Names(*Parts()).size(), 5);
    db->BeginTrans();
    add("Hub");
    // A write that fails inside leaves the others of the transaction standing.
    EXPECT_EQ(ErrorOf([&] {
                  auto rs = Parts();
                  rs->AddNew();
                  rs->Update();
              }),
              errRequired);
    db->CommitTrans();
    // After the commit a new connection sees the five parts plus Hub, the only write that
    // succeeded.
    EXPECT_EQ(Names(*Open()->OpenRecordset(QStringLiteral("parts"), dbOpenSnapshot)).size(), 6);
    // Commit or rollback with no transaction open fails with errCommitWithoutBegin.
    EXPECT_EQ(ErrorOf([&] { db->CommitTrans(); }), errCommitWithoutBegin);
    EXPECT_EQ(ErrorOf([&] { db->Rollback(); }), errCommitWithoutBegin);
}

// The file hands a rolled-back row's key out again: a dynaset that added the rolled-back rows
// and then the new one shows the new row once, however far apart its rows are read.
TEST_F(DaoRecordsetTest, AKeyGivenBackByARollbackStandsOnceInADynaset)
{
    // Adds Bulk 1 to Bulk 200, ids 6 to 205, before the dynaset opens.
    FillStraight(*db, QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200) "
                                     "INSERT INTO parts (name, qty) SELECT 'Bulk ' || i, i FROM n"));
    auto rs = Parts();
    auto add = [&](const char* name) {
        rs->AddNew();
        Set(*rs, "name", TVariant(name));
        rs->Update();
    };
    // Hub and Bearing are added through rs and rolled back; Seal, added next, may be given a key a
    // rolled-back row had.
    db->BeginTrans();
    add("Hub");
    add("Bearing");
    db->Rollback();
    add("Seal");
    // Reads far apart, each a jump from the one before, then the last rows one by one.
    QStringList tail;
    // The five parts fill positions 0 to 4, so position at holds Bulk at - 4: 150 gives Bulk 146.
    for (const int at : {150, 50, 10, 100}) {
        rs->MoveFirst();
        rs->Move(at);
        EXPECT_EQ(Get(*rs, "name").AsString(), QStringLiteral("Bulk %1").arg(at - 4));
    }
    // MoveLast counts the rows rs added after its bulk rows, so positions from 205 on are those
    // added rows.
    rs->MoveLast();
    const int count = rs->RecordCount();
    for (int at = 205; at < count; ++at) {
        rs->MoveFirst();
        rs->Move(at);
        // A rolled-back row read at its position fails, and stands in the tail as "(gone)".
        if (ErrorOf([&] { tail << Get(*rs, "name").AsString(); }) != 0)
            tail << QStringLiteral("(gone)");
        rs->MoveFirst();
        // Jumps back to position 20, 60 or 100 between reads, so each tail read comes from far
        // away.
        rs->Move(20 + at % 3 * 40);
        Get(*rs, "name");
    }
    // Seal must appear once in the tail, and no bulk row may appear there.
    EXPECT_EQ(tail.filter(QStringLiteral("Seal")).size(), 1) << tail.join(QLatin1Char(',')).toStdString();
    EXPECT_EQ(tail.filter(QStringLiteral("Bulk")).size(), 0);
}

// Inside a transaction, a row the engine refuses is left out alone: the rows written before it
// stay in the transaction, which can still be committed or rolled back whole.
TEST_F(DaoRecordsetTest, ARefusedRowInATransactionLeavesTheOthersStanding)
{
    // A unique index on note makes a second row with the same note fail with errDuplicateKey.
    auto parts = db->TableDefs()[QStringLiteral("parts")];
    auto unique = parts->CreateIndex(QStringLiteral("OneNote"));
    unique->Fields().Append(unique->CreateField(QStringLiteral("note")));
    unique->SetUnique(true);
    parts->Indexes().Append(unique);
    auto add = [&](const char* name, const char* note) {
        auto rs = Parts();
        rs->AddNew();
        Set(*rs, "name", TVariant(name));
        Set(*rs, "note", TVariant(note));
        rs->Update();
    };
    // The same steps run once ending in commit and once in rollback.
    for (const bool commit : {true, false}) {
        // Clears the rows with notes left by the previous round, so Hub's note "first" is free
        // again.
        db->Execute(QStringLiteral("DELETE FROM parts WHERE note IS NOT NULL"));
        db->BeginTrans();
        add("Hub", "first");
        // The refused duplicate does not end the transaction; Seal can still be added in it.
        EXPECT_EQ(ErrorOf([&] { add("Bearing", "first"); }), errDuplicateKey);
        EXPECT_TRUE(db->InTransaction());
        add("Seal", "second");
        if (commit)
            db->CommitTrans();
        else
            db->Rollback();
        const QStringList expected = commit ? QStringList{"Hub", "Seal"} : QStringList{};
        QStringList written;
        // Read through a new connection, keeping only the names this test writes, so committed
        // rows are seen and the shop parts are left out.
        for (const QString& name : Names(*Open()->OpenRecordset(QStringLiteral("parts"), dbOpenSnapshot)))
            if (name == QLatin1String("Hub") || name == QLatin1String("Bearing") || name == QLatin1String("Seal"))
                written << name;
        EXPECT_EQ(written, expected) << (commit ? "committed" : "rolled back");
    }
}

TEST_F(DaoRecordsetTest, EditAddNewAndDeleteWriteTheTableByKey)
{
    auto rs = Parts();
    // One step from the first row lands on Air filter; writing a field before Edit fails with
    // errUpdateWithoutEdit.
    rs->Move(1);
    EXPECT_EQ(ErrorOf([&] { Set(*rs, "qty", TVariant(3)); }), errUpdateWithoutEdit);
    rs->Edit();
    EXPECT_EQ(rs->EditMode(), dbEditInProgress);
    // The text "42" is converted to the qty field's number on the write.
    Set(*rs, "qty", TVariant("42"));
    Set(*rs, "note", TVariant("checked"));
    rs->Update();
    EXPECT_EQ(rs->EditMode(), dbEditNone);
    // After Update, LastModified is the bookmark of the row just edited.
    EXPECT_EQ(rs->LastModified(), rs->Bookmark());
    EXPECT_EQ(Get(*rs, "qty").AsInteger(), 42);

    rs->AddNew();
    EXPECT_EQ(rs->EditMode(), dbEditAdd);
    EXPECT_EQ(Get(*rs, "qty").AsInteger(), 1);  // the default shows at once
    EXPECT_FALSE(Get(*rs, "active").AsBoolean());
    Set(*rs, "name", TVariant("Fuel pump"));
    rs->Update();
    EXPECT_EQ(Get(*rs, "name").AsString(), QStringLiteral("Air filter"));  // stays on its row
    // LastModified reaches the added row, id 6, which took the qty default 1 and stored active as
    // not Null.
    rs->SetBookmark(rs->LastModified());
    EXPECT_EQ(Get(*rs, "id").AsInteger(), 6);
    EXPECT_EQ(Get(*rs, "qty").AsInteger(), 1);
    EXPECT_FALSE(Get(*rs, "active").IsNull());

    rs->MoveFirst();
    // The deleted row stays the current row but cannot be read: errRecordDeleted until the
    // recordset moves on.
    rs->Delete();
    EXPECT_EQ(ErrorOf([&] { Get(*rs, "name"); }), errRecordDeleted);
    rs->MoveNext();
    EXPECT_EQ(Get(*rs, "name").AsString(), QStringLiteral("Air filter"));
    rs->MoveLast();
    // The count is five: five parts plus Fuel pump less the deleted Brake pad.
    EXPECT_EQ(rs->RecordCount(), 5);
    auto check = db->OpenRecordset(QStringLiteral("SELECT name FROM parts WHERE qty = 42"), dbOpenSnapshot);
    EXPECT_EQ(Names(*check), (QStringList{"Air filter"}));

    // CancelUpdate drops the pending qty of 0, leaving 42; a second CancelUpdate has no edit to
    // cancel.
    rs->MoveFirst();
    rs->Edit();
    Set(*rs, "qty", TVariant(0));
    rs->CancelUpdate();
    EXPECT_EQ(Get(*rs, "qty").AsInteger(), 42);
    EXPECT_EQ(ErrorOf([&] { rs->CancelUpdate(); }), errUpdateWithoutEdit);
}

// Each case writes one value to the first row and expects the error number, 0 for a write that
// must succeed.
TEST_F(DaoRecordsetTest, WritesKeepTheTableRules)
{
    struct RuleCase {
        const char* what;
        const char* field;
        TVariant value;
        int number;
    };
    // name holds at most 20 characters and is required and refuses zero-length text; note allows
    // it; qty rejects a word and 2 to the 40th; bought takes a date as text; active may be set
    // Null; the counter cannot be written.
    const std::vector<RuleCase> cases = {
        {"text longer than its size", "name", TVariant(QString(21, QLatin1Char('x'))), errFieldTooLong},
        {"text that fits", "name", TVariant(QString(20, QLatin1Char('x'))), 0},
        {"required field cleared", "name", TVariant::Null(), errRequired},
        {"zero-length text refused", "name", TVariant(""), errZeroLength},
        {"zero-length memo allowed", "note", TVariant(""), 0},
        {"number from text", "qty", TVariant("17"), 0},
        {"number from a word", "qty", TVariant("many"), errConversion},
        {"long out of range", "qty", TVariant(qint64(1) << 40), errConversion},
        {"date from text", "bought", TVariant("31.01.2005"), 0},
        {"date from a word", "bought", TVariant("someday"), errConversion},
        {"boolean cleared", "active", TVariant::Null(), 0},
        {"counter", "id", TVariant(99), errFieldNotUpdatable},
    };
    auto rs = Parts();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        rs->MoveFirst();
        rs->Edit();
        const int number = ErrorOf([&] {
            Set(*rs, c.field, c.value);
            rs->Update();
        });
        EXPECT_EQ(number, c.number);
        // A failed Update leaves the edit open, so it is cancelled before the next case begins.
        if (rs->EditMode() != dbEditNone)
            rs->CancelUpdate();
    }
    rs->MoveFirst();
    // active was set Null yet reads back not Null.
    EXPECT_FALSE(Get(*rs, "active").IsNull());
    // The stored date is the one from "31.01.2005", since "someday" was refused.
    EXPECT_DOUBLE_EQ(Get(*rs, "bought").AsDateTime(), 38383.0);
    // SQL writes meet the same rules.
    EXPECT_EQ(ErrorOf([&] { db->Execute(QStringLiteral("UPDATE parts SET name = 'abcdefghijklmnopqrstuvwxyz'")); }),
              errFieldTooLong);
    // Plain SQL is checked by the same rules: a 26-letter name is too long and an INSERT without a
    // name is refused.
    EXPECT_EQ(ErrorOf([&] { db->Execute(QStringLiteral("INSERT INTO parts (qty) VALUES (1)")); }), errRequired);
    rs->AddNew();
    // A refused Update on AddNew keeps the add in progress, so the row can still be completed or
    // cancelled.
    EXPECT_EQ(ErrorOf([&] { rs->Update(); }), errRequired);
    EXPECT_EQ(rs->EditMode(), dbEditAdd);
}

// Snapshots and grouped queries refuse Edit and AddNew with errNotUpdatable.
TEST_F(DaoRecordsetTest, SnapshotsAndJoinsAreReadOnly)
{
    auto snap = Parts(dbOpenSnapshot);
    EXPECT_EQ(ErrorOf([&] { snap->Edit(); }), errNotUpdatable);
    auto agg = db->OpenRecordset(QStringLiteral("SELECT active, Sum(qty) AS total FROM parts GROUP BY active"));
    EXPECT_FALSE(agg->Updatable());
    EXPECT_EQ(ErrorOf([&] { agg->AddNew(); }), errNotUpdatable);
    // Dynamic recordsets are not supported; a table-type recordset needs the name of a table, so
    // SQL or an unknown name fails with errInvalidOperation.
    EXPECT_EQ(ErrorOf([&] { db->OpenRecordset(QStringLiteral("parts"), dbOpenDynamic); }), errOperationNotSupported);
    EXPECT_EQ(ErrorOf([&] { db->OpenRecordset(QStringLiteral("SELECT * FROM parts"), dbOpenTable); }), errInvalidOperation);
    EXPECT_EQ(ErrorOf([&] { db->OpenRecordset(QStringLiteral("nothing_here"), dbOpenTable); }), errInvalidOperation);
}

TEST_F(DaoRecordsetTest, SavedQueryWithComputedColumnsWritesItsBaseTable)
{
    // worth is computed, so only the base columns id, name, qty and price are written back to
    // parts.
    db->CreateQueryDef(QStringLiteral("part_values"),
                       QStringLiteral("SELECT id, name, qty, price, qty * price AS worth FROM parts WHERE active = True"));
    auto rs = db->OpenRecordset(QStringLiteral("part_values"));
    ASSERT_TRUE(rs->Updatable());
    EXPECT_EQ(rs->Fields()[QStringLiteral("worth")]->Attributes() & dbUpdatableField, 0);
    EXPECT_NE(rs->Fields()[QStringLiteral("qty")]->Attributes() & dbUpdatableField, 0);
    rs->MoveFirst();
    // The first active row is Brake pad: 10 * 45.5 gives 455; after qty becomes 2 it gives 91.
    EXPECT_DOUBLE_EQ(Get(*rs, "worth").AsFloat(), 455.0);
    rs->Edit();
    EXPECT_EQ(ErrorOf([&] { Set(*rs, "worth", TVariant(1)); }), errFieldNotUpdatable);
    Set(*rs, "qty", TVariant(2));
    rs->Update();
    // Read again after the write: the computed column follows.
    EXPECT_DOUBLE_EQ(Get(*rs, "worth").AsFloat(), 91.0);
    // The table itself holds the new qty, read through a table-type recordset on its first row.
    auto table = Parts(dbOpenTable);
    EXPECT_EQ(Get(*table, "qty").AsInteger(), 2);
}

TEST_F(DaoRecordsetTest, QueryParametersBindByNameAndType)
{
    // A saved query with a typed parameter opens only once the parameter has a value.
    auto q = db->CreateQueryDef(QStringLiteral("cheap"),
                                QStringLiteral("PARAMETERS [limit] Currency; SELECT name FROM parts WHERE price < [limit] ORDER BY name"));
    EXPECT_EQ(q->Type(), dbQSelect);
    EXPECT_EQ(ErrorOf([&] { q->OpenRecordset(); }), errTooFewParameters);
    ASSERT_EQ(q->Parameters().Count(), 1);
    EXPECT_EQ(q->Parameters()[0]->Type(), dbCurrency);
    // The text "10.5" is converted to Currency; the parts below that price are Oil filter and
    // Spark plug.
    q->Parameters()[QStringLiteral("limit")]->SetValue(TVariant("10.5"));
    EXPECT_EQ(Names(*q->OpenRecordset(dbOpenSnapshot)), (QStringList{"Oil filter", "Spark plug"}));
    // Text that is no number is refused at once with errConversion.
    EXPECT_EQ(ErrorOf([&] { q->Parameters()[0]->SetValue(TVariant("cheap")); }), errConversion);
    // A query def with no name still runs; qty = 0 matches only Air filter.
    auto del = db->CreateQueryDef(QString(), QStringLiteral("DELETE FROM parts WHERE qty = 0"));
    EXPECT_EQ(del->Type(), dbQDelete);
    del->Execute();
    EXPECT_EQ(del->RecordsAffected(), 1);
}

// The engine keeps each text's translation and its prepared statements; what a later opening of
// the same text reads follows every change of what the text means: a saved query it reads given
// new SQL, here or by another connection, and a field added to the table it reads.
TEST_F(DaoRecordsetTest, KeptTranslationsFollowChangesOfQueriesAndTables)
{
    const auto columns = [](Recordset& rs) {
        QStringList names;
        for (int i = 0; i < rs.Fields().Count(); ++i)
            names << rs.Fields()[i]->Name();
        return names;
    };
    const auto rowsOf = [](Recordset& rs) {
        rs.MoveLast();
        return rs.RecordCount();
    };
    // stock leaves out Air filter (qty 0), so the reader sees four rows with one column.
    db->CreateQueryDef(QStringLiteral("stock"), QStringLiteral("SELECT name FROM parts WHERE qty > 0"));
    const QString reader = QStringLiteral("SELECT * FROM stock ORDER BY name");
    auto rs = db->OpenRecordset(reader, dbOpenSnapshot);
    EXPECT_EQ(columns(*rs), QStringList{"name"});
    EXPECT_EQ(rowsOf(*rs), 4);

    // With new SQL the same reader text must return two columns and the two parts with qty above
    // 10.
    db->QueryDefs()[QStringLiteral("stock")]->SetSQL(QStringLiteral("SELECT name, qty FROM parts WHERE qty > 10"));
    rs = db->OpenRecordset(reader, dbOpenSnapshot);
    EXPECT_EQ(columns(*rs), (QStringList{"name", "qty"}));
    EXPECT_EQ(rowsOf(*rs), 2);

    {
        auto other = Open();
        // A second connection changes the saved query; after RefreshCache, db must read the new
        // definition, with all five prices.
        other->QueryDefs()[QStringLiteral("stock")]->SetSQL(QStringLiteral("SELECT price FROM parts"));
        other->Close();
    }
    db->GetStore()->RefreshCache();
    rs = db->OpenRecordset(QStringLiteral("SELECT * FROM stock"), dbOpenSnapshot);
    EXPECT_EQ(columns(*rs), QStringList{"price"});
    EXPECT_EQ(rowsOf(*rs), 5);

    const QString whole = QStringLiteral("SELECT * FROM parts");
    const int before = db->OpenRecordset(whole)->Fields().Count();
    // A field added to parts must show up as the last field of a new opening of the same SELECT *.
    db->TableDefs()[QStringLiteral("parts")]->Fields().Append(
        db->TableDefs()[QStringLiteral("parts")]->CreateField(QStringLiteral("shelf"), dbText, 10));
    rs = db->OpenRecordset(whole);
    EXPECT_EQ(rs->Fields().Count(), before + 1);
    EXPECT_EQ(rs->Fields()[before]->Name(), QStringLiteral("shelf"));
}

TEST_F(DaoRecordsetTest, RequeryRunsTheSourceAgainWithTheParametersItHasThen)
{
    auto q = db->CreateQueryDef(QStringLiteral("stocked"),
                                QStringLiteral("PARAMETERS [least] Long; SELECT name FROM parts WHERE qty >= [least] ORDER BY name"));
    // With least 20, only Oil filter (25) and Spark plug (100) qualify.
    q->Parameters()[0]->SetValue(TVariant(20));
    auto rs = db->OpenRecordset(QStringLiteral("stocked"));
    EXPECT_EQ(Names(*rs), (QStringList{"Oil filter", "Spark plug"}));
    // Setting the parameter on the saved query is what Requery uses: at 8, Brake pad (10) joins
    // and Wiper blade (7) does not.
    db->QueryDefs()[QStringLiteral("stocked")]->Parameters()[0]->SetValue(TVariant(8));
    ASSERT_TRUE(rs->Restartable());
    rs->Requery();
    EXPECT_EQ(Names(*rs), (QStringList{"Brake pad", "Oil filter", "Spark plug"}));
    // A copied result (an aggregate) is taken again as well.
    auto totals = db->OpenRecordset(QStringLiteral("SELECT Sum(qty) AS total FROM parts"));
    EXPECT_EQ(totals->Fields()[0]->Value().AsInteger(), 142);
    db->Execute(QStringLiteral("UPDATE parts SET qty = qty + 1"));
    totals->Requery();
    EXPECT_EQ(totals->Fields()[0]->Value().AsInteger(), 147);
}

// A dynaset over a saved query knows its rows by the table's row keys, whatever the query calls
// its columns; filtered, sorted and re-queried it reads them by those keys.
TEST_F(DaoRecordsetTest, ADynasetOverAQueryKnowsItsRowsByTheTablesRowKeys)
{
    // rowid is id * 10, and shown is the price as text, so the query's columns no longer give the
    // table's key.
    db->CreateQueryDef(QStringLiteral("keyed"),
                       QStringLiteral("SELECT id * 10 AS rowid, name, qty, Format(price, '0.00') AS shown FROM parts"));
    auto rs = db->OpenRecordset(QStringLiteral("keyed"), dbOpenDynaset);
    EXPECT_EQ(Names(*rs), (QStringList{"Brake pad", "Air filter", "Oil filter", "Spark plug", "Wiper blade"}));
    // qty > 0 drops Air filter and shown <> '9.90' drops Oil filter; the rest sort by qty: Spark
    // plug 100, Brake pad 10, Wiper blade 7.
    rs->SetFilter(QStringLiteral("[qty] > 0 AND [shown] <> '9.90'"));
    rs->SetSort(QStringLiteral("[qty] DESC"));
    auto picked = rs->OpenRecordset();
    EXPECT_EQ(Names(*picked), (QStringList{"Spark plug", "Brake pad", "Wiper blade"}));
    picked->MoveFirst();
    // The first row, Spark plug (id 4), shows rowid 40.
    EXPECT_EQ(Get(*picked, "rowid").AsInteger(), 40);
    // With Wiper blade at qty 50, Requery reads the new value and puts it second.
    db->Execute(QStringLiteral("UPDATE parts SET qty = 50 WHERE name = 'Wiper blade'"));
    picked->Requery();
    EXPECT_EQ(Names(*picked), (QStringList{"Spark plug", "Wiper blade", "Brake pad"}));
}

// Recordsets opened with other filters from one recordset whose rows are not read yet share its
// rows' source and the statements it keeps; re-queried in turn each reads its own rows, as they
// are then.
TEST_F(DaoRecordsetTest, RecordsetsFilteredFromOneSourceEachReadTheirOwnRowsAgain)
{
    // One source is an updatable dynaset, the other a grouped snapshot; both are checked the same
    // way.
    db->CreateQueryDef(QStringLiteral("stock"), QStringLiteral("SELECT name, qty, price FROM parts"));
    db->CreateQueryDef(QStringLiteral("by_qty"), QStringLiteral("SELECT qty, Count(name) AS parts FROM parts GROUP BY qty"));
    struct Source {
        const char* name;
        int type;
        const char* field;
        const char* filters[2];
        QStringList before[2], after[2];
    };
    const Source sources[] = {
        {"stock", dbOpenDynaset, "name", {"[qty] >= 10", "[price] < 10"},
         {{"Brake pad", "Oil filter", "Spark plug"}, {"Oil filter", "Spark plug"}},
         {{"Brake pad", "Oil filter", "Spark plug", "Hub"}, {"Oil filter", "Spark plug", "Hub"}}},
        {"by_qty", dbOpenSnapshot, "parts", {"[qty] = 10", "[qty] = 7"}, {{"1"}, {"1"}}, {{"2"}, {"1"}}},
    };
    for (const Source& source : sources) {
        SCOPED_TRACE(source.name);
        // The base is opened with dbDeferRows, and each filtered recordset takes the filter set
        // just before it is opened.
        auto base = db->OpenRecordset(QString::fromLatin1(source.name), source.type, dbDeferRows);
        std::shared_ptr<Recordset> picked[2];
        for (int i = 0; i < 2; ++i) {
            base->SetFilter(QString::fromLatin1(source.filters[i]));
            picked[i] = base->OpenRecordset();
        }
        const auto column = [&](Recordset& rs) {
            QStringList values;
            for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext())
                values << Get(rs, source.field).AsString();
            return values;
        };
        // Two rounds of Requery in turn must give each recordset its own rows both times, though
        // they share their source.
        for (int round = 0; round < 2; ++round)
            for (int i = 0; i < 2; ++i) {
                picked[i]->Requery();
                EXPECT_EQ(column(*picked[i]), source.before[i]) << i;
            }
        // Hub (qty 10, price 3) joins both stock filters and makes the qty = 10 group count 2.
        db->Execute(QStringLiteral("INSERT INTO parts (name, price, qty) VALUES ('Hub', 3, 10)"));
        // Re-queried in the opposite order to show the order does not matter.
        for (int i = 1; i >= 0; --i) {
            picked[i]->Requery();
            EXPECT_EQ(column(*picked[i]), source.after[i]) << i;
        }
        // Removes Hub so the next source starts from the shop's rows.
        db->Execute(QStringLiteral("DELETE FROM parts WHERE name = 'Hub'"));
    }
}

TEST_F(DaoRecordsetTest, EveryFieldTypeStoresAndReadsBack)
{
    struct TypeCase {
        const char* name;
        int type;
        int size;
        TVariant in;
        TVariant out;
    };
    QByteArray guid = QByteArray::fromHex("00112233445566778899AABBCCDDEEFF");
    // Each case gives a field type, a value written and the value expected back: 12.7 rounds to 13
    // in an Integer, currency keeps four decimals, text of size 10 holds eight non-Latin letters.
    const std::vector<TypeCase> cases = {
        {"f_bool", dbBoolean, 0, TVariant("Yes"), TVariant(true)},
        {"f_byte", dbByte, 0, TVariant(200), TVariant(200)},
        {"f_int", dbInteger, 0, TVariant(12.7), TVariant(13)},
        {"f_long", dbLong, 0, TVariant(-70000), TVariant(-70000)},
        {"f_big", dbBigInt, 0, TVariant(qint64(1) << 40), TVariant(qint64(1) << 40)},
        {"f_cur", dbCurrency, 0, TVariant("12.34567"), TVariant::FromCurrency(12.3457)},
        {"f_dbl", dbDouble, 0, TVariant(0.1), TVariant(0.1)},
        {"f_date", dbDate, 0, TVariant::FromDate(38383.5), TVariant::FromDate(38383.5)},
        {"f_text", dbText, 10, TVariant(QStringLiteral("Спирачка")), TVariant(QStringLiteral("Спирачка"))},
        {"f_memo", dbMemo, 0, TVariant(QString(5000, QLatin1Char('m'))), TVariant(QString(5000, QLatin1Char('m')))},
        {"f_bin", dbLongBinary, 0, TVariant(QByteArray("\x00\x01\xff", 3)), TVariant(QByteArray("\x00\x01\xff", 3))},
        {"f_guid", dbGUID, 0, TVariant("{guid {00112233-4455-6677-8899-AABBCCDDEEFF}}"), TVariant(QByteArray())},
    };
    // Builds a table with a counter id and one field per case, plus f_newguid filled by its
    // default.
    auto td = db->CreateTableDef(QStringLiteral("kinds"));
    auto id = td->CreateField(QStringLiteral("id"), dbLong);
    id->SetAttributes(dbAutoIncrField);
    td->Fields().Append(id);
    for (const auto& c : cases)
        td->Fields().Append(td->CreateField(QString::fromLatin1(c.name), c.type, c.size));
    auto made = td->CreateField(QStringLiteral("f_newguid"), dbGUID);
    made->SetDefaultValue(QStringLiteral("GenGUID()"));
    td->Fields().Append(made);
    db->TableDefs().Append(td);
    auto rs = db->OpenRecordset(QStringLiteral("kinds"));
    rs->AddNew();
    for (const auto& c : cases)
        Set(*rs, c.name, c.in);
    rs->Update();
    // Closing and opening again makes the values read back come from the file.
    db->Close();
    auto again = Open();
    auto back = again->OpenRecordset(QStringLiteral("kinds"), dbOpenSnapshot);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TVariant v = Get(*back, c.name);
        // The GUID written as text comes back as its 16 bytes.
        if (c.type == dbGUID)
            EXPECT_EQ(v.AsBytes(), guid);
        else
            EXPECT_EQ(v, c.out);
    }
    // The GenGUID() default fills 16 bytes on the added row.
    EXPECT_EQ(Get(*back, "f_newguid").AsBytes().size(), 16);
    auto ro = engine.OpenDatabase(path, false, true);
    EXPECT_EQ(Names(*ro->OpenRecordset(QStringLiteral("parts"), dbOpenSnapshot)).size(), 5);
}

// ---- two connections ----------------------------------------------------------------------

class DaoTwoConnectionsTest : public DaoRecordsetTest {
protected:
    // Adds a second connection, other, on the same file, so tests can see how one connection's
    // writes reach the other.
    void SetUp() override
    {
        DaoRecordsetTest::SetUp();
        other = Open();
    }
    std::shared_ptr<Database> other;
};

TEST_F(DaoTwoConnectionsTest, DynasetKeepsItsKeysAndReadsRowsAfresh)
{
    auto rs = Parts();
    auto theirs = other->OpenRecordset(QStringLiteral("parts"), dbOpenDynaset);
    // The other connection sets Oil filter's qty to 77 and adds a row; Idle(dbRefreshCache) lets
    // db see both.
    theirs->Move(2);
    theirs->Edit();
    theirs->Fields()[QStringLiteral("qty")]->SetValue(TVariant(77));
    theirs->Update();
    theirs->AddNew();
    theirs->Fields()[QStringLiteral("name")]->SetValue(TVariant("Late part"));
    theirs->Update();
    engine.Idle(dbRefreshCache);
    rs->Move(2);
    // The dynaset reads the row again on moving to it, so the new qty shows.
    EXPECT_EQ(Get(*rs, "qty").AsInteger(), 77);
    rs->MoveLast();
    // A dynaset's keys are fixed at opening, so the added row is not counted until Requery reads
    // the keys again.
    EXPECT_EQ(rs->RecordCount(), 5);  // a row added elsewhere is not in the keys
    rs->Requery();
    rs->MoveLast();
    EXPECT_EQ(rs->RecordCount(), 6);
    auto snap = Parts(dbOpenSnapshot);
    theirs->MoveFirst();
    theirs->Edit();
    theirs->Fields()[QStringLiteral("qty")]->SetValue(TVariant(5000));
    theirs->Update();
    engine.Idle(dbRefreshCache);
    // A snapshot keeps the values it copied: Brake pad's qty stays 10.
    EXPECT_EQ(Get(*snap, "qty").AsInteger(), 10);  // the copy stays as it was
}

// Jumps that follow jumps read only the row jumped to; each such read is itself the look for
// other users' changes, with no Idle between.
TEST_F(DaoTwoConnectionsTest, RowsReadAtJumpsAreReadAfresh)
{
    // Adds Bulk 0 to Bulk 299 with qty i.
    for (int i = 0; i < 300; ++i)
        db->Execute(QStringLiteral("INSERT INTO parts (name, qty) VALUES ('Bulk %1', %1)").arg(i), dbFailOnError);
    auto rs = Parts();
    const auto qtyAt = [&](int move) {
        rs->Move(move);
        return Get(*rs, "qty").AsInteger();
    };
    // The shop's five parts come first: row 5 + i holds "Bulk i".
    EXPECT_EQ(qtyAt(205), 200);
    EXPECT_EQ(qtyAt(-100), 100);
    EXPECT_EQ(qtyAt(-60), 40);
    other->Execute(QStringLiteral("UPDATE parts SET qty = 7777 WHERE name = 'Bulk 140'"));
    other->Execute(QStringLiteral("DELETE FROM parts WHERE name = 'Bulk 240'"));
    // From 45, +100 reaches Bulk 140 and sees the other connection's 7777 without any Idle.
    EXPECT_EQ(qtyAt(100), 7777);
    // +100 again reaches Bulk 240, which the other connection deleted.
    rs->Move(100);
    EXPECT_EQ(ErrorOf([&] { Get(*rs, "qty"); }), errRecordDeleted);
    // -150 from 245 reaches 95, Bulk 90, and one step on reads Bulk 91.
    EXPECT_EQ(qtyAt(-150), 90);
    EXPECT_EQ(qtyAt(1), 91);  // and reading on from there reads on
}

TEST_F(DaoTwoConnectionsTest, DeferredRowsAreTakenWhenFirstWanted)
{
    // Both recordsets are opened with dbDeferRows; a row added before they are first read must be
    // in both.
    auto deferred = db->OpenRecordset(QStringLiteral("parts"), dbOpenDynaset, dbDeferRows);
    auto copy = db->OpenRecordset(QStringLiteral("SELECT parts.name, parts.qty FROM parts ORDER BY parts.id;"),
                                  dbOpenSnapshot, dbDeferRows);
    other->Execute(QStringLiteral("INSERT INTO parts (name, qty) VALUES ('Late part', 3)"));
    engine.Idle(dbRefreshCache);
    deferred->MoveLast();
    EXPECT_EQ(deferred->RecordCount(), 6);
    EXPECT_EQ(Names(*copy).size(), 6);
    // Opened from a deferred one, a filtered recordset reads only its own rows, at once.
    deferred->SetFilter(QStringLiteral("[qty] = 3"));
    // Opened from the deferred dynaset, the filtered one reads its rows at once, so Later part,
    // added after, is not there.
    auto filtered = deferred->OpenRecordset();
    other->Execute(QStringLiteral("INSERT INTO parts (name, qty) VALUES ('Later part', 3)"));
    engine.Idle(dbRefreshCache);
    EXPECT_EQ(Names(*filtered), QStringList{"Late part"});
}

TEST_F(DaoTwoConnectionsTest, RowDeletedByAnotherUserGives3167WhenTouched)
{
    // One step from the first row lands on Air filter, id 2; the other connection then deletes ids
    // 2 and 3.
    auto rs = Parts();
    rs->Move(1);
    EXPECT_EQ(Get(*rs, "name").AsString(), QStringLiteral("Air filter"));
    other->Execute(QStringLiteral("DELETE FROM parts WHERE id = 2 OR id = 3"));
    engine.Idle(dbRefreshCache);
    // Reading, editing or deleting a row gone elsewhere fails with errRecordDeleted.
    EXPECT_EQ(ErrorOf([&] { Get(*rs, "name"); }), errRecordDeleted);
    EXPECT_EQ(ErrorOf([&] { rs->Edit(); }), errRecordDeleted);
    EXPECT_EQ(ErrorOf([&] { rs->Delete(); }), errRecordDeleted);
    // The next row, id 3, is gone too, and the one after it is Spark plug.
    rs->MoveNext();
    EXPECT_EQ(ErrorOf([&] { Get(*rs, "name"); }), errRecordDeleted);
    rs->MoveNext();
    EXPECT_EQ(Get(*rs, "name").AsString(), QStringLiteral("Spark plug"));
    // Also without Idle, for a row not read before.
    auto fresh = Parts();
    other->Execute(QStringLiteral("DELETE FROM parts WHERE id = 5"));
    // Id 5 is deleted with no Idle; MoveLast still lands on its key, and reading it fails.
    fresh->MoveLast();
    EXPECT_EQ(ErrorOf([&] { Get(*fresh, "name"); }), errRecordDeleted);
}

TEST_F(DaoTwoConnectionsTest, OptimisticUpdateRefusesToLoseAnotherUsersChange)
{
    auto mine = Parts();
    auto theirs = other->OpenRecordset(QStringLiteral("parts"), dbOpenDynaset);
    // Both connections edit the first row; theirs writes first.
    mine->Edit();
    theirs->Edit();
    theirs->Fields()[QStringLiteral("price")]->SetValue(TVariant(50.0));
    theirs->Update();
    mine->Fields()[QStringLiteral("qty")]->SetValue(TVariant(11));
    // Writing over a row another connection changed since Edit began fails with errWriteConflict.
    EXPECT_EQ(ErrorOf([&] { mine->Update(); }), errWriteConflict);
    mine->CancelUpdate();
    engine.Idle(dbRefreshCache);
    // After the refresh, mine sees their price of 50 and its own qty unchanged at 10.
    EXPECT_DOUBLE_EQ(Get(*mine, "price").AsFloat(), 50.0);
    EXPECT_EQ(Get(*mine, "qty").AsInteger(), 10);
    // Edited again from the row as it now stands, the update goes through.
    mine->Edit();
    mine->Fields()[QStringLiteral("qty")]->SetValue(TVariant(11));
    mine->Update();
    // After a cache refresh and Requery, theirs sees both writes: qty 11 and price 50.
    other->RefreshCache();
    theirs->Requery();
    EXPECT_EQ(theirs->Fields()[QStringLiteral("qty")]->Value().AsInteger(), 11);
    EXPECT_DOUBLE_EQ(theirs->Fields()[QStringLiteral("price")]->Value().AsFloat(), 50.0);
}

TEST_F(DaoTwoConnectionsTest, PessimisticEditHoldsOtherWritersOff)
{
    // Opens with dbPessimistic, so Edit takes a lock that is held until Update.
    auto mine = db->OpenRecordset(QStringLiteral("parts"), dbOpenDynaset, 0, dbPessimistic);
    EXPECT_TRUE(mine->LockEdits());
    mine->Edit();
    auto theirs = other->OpenRecordset(QStringLiteral("parts"), dbOpenDynaset);
    // The SQLite busy timeout on the other connection's handle is cut to 50 ms, so its blocked
    // write fails soon.
    sqlite3_busy_timeout(other->GetStore()->Db(), 50);
    theirs->Move(3);
    theirs->Edit();
    theirs->Fields()[QStringLiteral("qty")]->SetValue(TVariant(1));
    // Their row, index 3, is not the one mine edits, yet their Update still fails with
    // errDatabaseLocked.
    EXPECT_EQ(ErrorOf([&] { theirs->Update(); }), errDatabaseLocked);
    theirs->CancelUpdate();
    mine->Fields()[QStringLiteral("qty")]->SetValue(TVariant(12));
    // Mine's Update releases the lock, so their edit of the same row goes through.
    mine->Update();
    theirs->Edit();
    theirs->Fields()[QStringLiteral("qty")]->SetValue(TVariant(1));
    theirs->Update();
    engine.Idle(dbRefreshCache);
    mine->MoveFirst();
    // Mine's first row keeps its own write of 12.
    EXPECT_EQ(Get(*mine, "qty").AsInteger(), 12);
}

TEST_F(DaoTwoConnectionsTest, ExclusiveOpenKeepsOthersOut)
{
    // Both connections are closed first so nothing holds the file when it is opened exclusively.
    other->Close();
    db->Close();
    auto solo = Open(QString(), true);
    // While the exclusive connection is open, a shared opening fails with errFileInUse.
    EXPECT_EQ(ErrorOf([&] { Open(); }), errFileInUse);
    solo->Close();
    auto shared = Open();
    // While a shared connection is open, an exclusive opening fails with errFileInUse.
    EXPECT_EQ(ErrorOf([&] { Open(QString(), true); }), errFileInUse);
}

}  // namespace
}  // namespace daotest
