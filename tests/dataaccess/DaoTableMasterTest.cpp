/*
 * Tests a table dataset that follows an orders table as its detail through a data source.
 * Master-field text is parsed into pairs of detail and master fields, and those pairs, with the
 * master's current row, give either a criteria string for table rows or the values of an SQL
 * text's parameters. Moving or posting the master reopens the detail, while editing it does not,
 * and circular links are refused. Saved queries linked the same way are re-queried against changes
 * made through this connection and through another one. Each test starts with the master open on
 * its first order and the detail linked but closed, without pairs.
 */
#include "DataAccessFixture.h"

namespace {

using namespace datest;

// orders(id counter, code text 10, ref long) and lines(id counter, order_id long, part text 20):
// two orders with lines, a third whose ref is Null, and one line without an order.
class DaoTableMasterTest : public DataAccessFixture {
protected:
    void SetUp() override
    {
        DataAccessFixture::SetUp();
        // The extra tables are built through the callback before the connection opens.
        MakeShopAndConnect([](dao::Database& db) { AddOrdersAndLines(db); });
        master = Table(QStringLiteral("orders"));
        // The source is pointed at the master, which is opened so the detail has a current master
        // row to follow.
        source.SetDataSet(master.get());
        master->Open();
        detail = Table(QStringLiteral("lines"));
        detail->SetMasterSource(&source);
    }

    static void AddOrdersAndLines(dao::Database& db)
    {
        auto orders = CounterTable(db, QStringLiteral("orders"));
        orders->Fields().Append(orders->CreateField(QStringLiteral("code"), dao::dbText, 10));
        orders->Fields().Append(orders->CreateField(QStringLiteral("ref"), dao::dbLong));
        db.TableDefs().Append(orders);
        auto lines = CounterTable(db, QStringLiteral("lines"));
        lines->Fields().Append(lines->CreateField(QStringLiteral("order_id"), dao::dbLong));
        lines->Fields().Append(lines->CreateField(QStringLiteral("part"), dao::dbText, 20));
        db.TableDefs().Append(lines);
        // The first order's code holds a double quote, to check quoting in criteria; the third
        // order's Null ref and the line with a Null order_id test how Null is matched.
        for (const char* sql : {"INSERT INTO orders (code, ref) VALUES ('A\"1', 1)",
                                "INSERT INTO orders (code, ref) VALUES ('B', 2)",
                                "INSERT INTO orders (code, ref) VALUES ('C', NULL)",
                                "INSERT INTO lines (order_id, part) VALUES (1, 'pad')",
                                "INSERT INTO lines (order_id, part) VALUES (1, 'disc')",
                                "INSERT INTO lines (order_id, part) VALUES (2, 'oil')",
                                "INSERT INTO lines (order_id, part) VALUES (NULL, 'loose')"})
            db.Execute(QString::fromLatin1(sql), dao::dbFailOnError);
        // Two saved queries over the lines, one of plain rows and one grouped into a count per
        // order_id, used by the linked-query tests.
        db.CreateQueryDef(QStringLiteral("order_lines"),
                          QStringLiteral("SELECT lines.id, lines.order_id, lines.part FROM lines;"));
        db.CreateQueryDef(QStringLiteral("order_totals"),
                          QStringLiteral("SELECT lines.order_id, Count(lines.id) AS line_count FROM lines "
                                         "GROUP BY lines.order_id;"));
    }

    void TearDown() override
    {
        // The detail is freed before the master it follows.
        detail.reset();
        master.reset();
    }

    // A saved query opened as a detail of the orders.
    std::unique_ptr<TDaoTable> LinkedQuery(const char* query)
    {
        // An empty table name, so the rows come from the saved query set next.
        auto t = Table(QString());
        t->SetQueryDefName(QString::fromLatin1(query));
        t->SetMasterSource(&source);
        // These queries link order_id to the master's id, unlike the tables, which link it to ref.
        t->MasterFields().SetText(QStringLiteral("order_id -> id"));
        t->Open();
        return t;
    }

    std::unique_ptr<TDaoTable> master;
    TDataSource source;
    std::unique_ptr<TDaoTable> detail;
};

TEST_F(DaoTableMasterTest, MasterFieldsLinesBecomeFieldPairs)
{
    struct Case {
        const char* text;
        QStringList details, masters;
    };
    // The semicolon form uses the same name on both sides; three lines give only two pairs; a
    // second arrow stays part of the master name.
    const Case cases[] = {
        {"order_id -> ref", {"order_id"}, {"ref"}},
        {"order_id;part", {"order_id", "part"}, {"order_id", "part"}},
        {"order_id -> ref\r\npart=code\r\npart -> code", {"order_id", "part"}, {"ref", "code"}},
        {"order_id -> ref -> id", {"order_id"}, {"ref -> id"}},
    };
    TDaoTable unlinked;
    for (const Case& c : cases) {
        TStringList lines;
        lines.SetText(QString::fromLatin1(c.text));
        // Parsing needs no open dataset and no master source.
        unlinked.ParseMasterFields(lines);
        EXPECT_EQ(unlinked.DetailFieldList().ToStringList(), c.details) << c.text;
        EXPECT_EQ(unlinked.MasterFieldList().ToStringList(), c.masters) << c.text;
    }
}

TEST_F(DaoTableMasterTest, CriteriaCarryTheMastersCurrentValues)
{
    struct Case {
        const char* pairs;
        int masterRow;
        const char* criteria;
    };
    // A number is compared with two spaces before "=", a Null master value becomes IS NULL, text
    // is quoted with its own double quote doubled (A"1 gives "A""1"), and pairs are joined with
    // AND.
    const Case cases[] = {
        {"order_id -> ref", 1, "([order_id]  = 1)"},
        {"order_id -> ref", 3, "([order_id] IS NULL)"},
        {"part -> code", 1, "([part]  = \"A\"\"1\")"},
        {"order_id -> id\r\npart -> code", 2, "([order_id]  = 2) AND ([part]  = \"B\")"},
    };
    for (const Case& c : cases) {
        master->First();
        // First and then MoveBy(masterRow - 1) put the master on its masterRow-th order, counting
        // from 1.
        master->MoveBy(c.masterRow - 1);
        TStringList lines;
        lines.SetText(QString::fromLatin1(c.pairs));
        detail->ParseMasterFields(lines);
        EXPECT_EQ(detail->BuildMasterDetailCriteria(), QString::fromLatin1(c.criteria)) << c.pairs;
    }
}

TEST_F(DaoTableMasterTest, ScrollingTheMasterShowsItsLinesAndANullMasterTheUnlinkedOnes)
{
    // Detail rows are those whose order_id equals the master's ref: 1 gives pad and disc, 2 gives
    // oil.
    detail->MasterFields().SetText(QStringLiteral("order_id -> ref"));
    detail->Open();
    EXPECT_EQ(Column(*detail, QStringLiteral("part")), QStringList({"pad", "disc"}));
    master->Next();
    EXPECT_EQ(Column(*detail, QStringLiteral("part")), QStringList({"oil"}));
    master->Next();
    // The third order's ref is Null, so the detail shows the only line whose order_id is Null.
    EXPECT_EQ(Column(*detail, QStringLiteral("part")), QStringList({"loose"}));
    master->First();
    EXPECT_EQ(Column(*detail, QStringLiteral("part")), QStringList({"pad", "disc"}));
    // RecordCount counts only the rows that match the current master row.
    EXPECT_EQ(detail->RecordCount(), 2);
}

TEST_F(DaoTableMasterTest, ANewDetailRecordHasTheMasterKeyBeforeOnNewRecord)
{
    detail->MasterFields().SetText(QStringLiteral("order_id -> ref"));
    detail->Open();
    master->Next();
    TVariant seen;
    // The handler reads order_id inside OnNewRecord, so the 2 it sees proves the master's ref was
    // copied in before the event.
    detail->OnNewRecord = [&](TDataSet* ds) {
        seen = ds->FieldByName(QStringLiteral("order_id"))->Value();
        ds->FieldByName(QStringLiteral("part"))->SetAsString(QStringLiteral("filter"));
    };
    detail->Append();
    EXPECT_EQ(seen.AsInteger(), 2);
    detail->Post();
    EXPECT_EQ(Column(*detail, QStringLiteral("part")), QStringList({"oil", "filter"}));
    // Moving away and back reopens the detail and still shows the new line, so it was stored with
    // order_id 2.
    master->First();
    master->Next();
    EXPECT_EQ(Column(*detail, QStringLiteral("part")), QStringList({"oil", "filter"}));
}

TEST_F(DaoTableMasterTest, EditingTheMasterKeepsTheDetailAndPostingReopensIt)
{
    detail->MasterFields().SetText(QStringLiteral("order_id -> ref"));
    detail->Open();
    // The recordset pointer tells whether the detail was reopened.
    const dao::Recordset* before = detail->Recordset();
    master->Edit();
    master->FieldByName(QStringLiteral("ref"))->SetAsInteger(2);
    // Changing the master's ref during its edit leaves the detail as it was; the Post then reopens
    // it for ref 2.
    EXPECT_EQ(detail->Recordset(), before);
    EXPECT_EQ(Column(*detail, QStringLiteral("part")), QStringList({"pad", "disc"}));
    master->Post();
    EXPECT_NE(detail->Recordset(), before);
    EXPECT_EQ(Column(*detail, QStringLiteral("part")), QStringList({"oil"}));
}

TEST_F(DaoTableMasterTest, CircularLinksAreRefusedAndNilEmptiesTheFields)
{
    detail->MasterFields().SetText(QStringLiteral("order_id -> ref"));
    detail->Open();
    TDataSource detailSource;
    detailSource.SetDataSet(detail.get());
    // Linking the master to a source over its own detail is refused and leaves it unlinked;
    // linking the detail to a source over itself is refused and keeps its old source.
    EXPECT_EQ(ErrorOf([&] { master->SetMasterSource(&detailSource); }), QStringLiteral("Circular links not allowed!"));
    EXPECT_EQ(master->MasterSource(), nullptr);
    EXPECT_EQ(ErrorOf([&] { detail->SetMasterSource(&detailSource); }), QStringLiteral("Circular links not allowed!"));
    EXPECT_EQ(detail->MasterSource(), &source);

    // Clearing the source also empties the pairs, and the detail then shows all four lines.
    detail->SetMasterSource(nullptr);
    EXPECT_EQ(detail->MasterFields().Count(), 0);
    EXPECT_EQ(Column(*detail, QStringLiteral("part")).size(), 4);
}

TEST_F(DaoTableMasterTest, ChangingThePairsOfAnOpenDetailReopensIt)
{
    detail->Open();
    EXPECT_EQ(Column(*detail, QStringLiteral("part")).size(), 4);  // no pairs yet: every row
    TStringList pairs;
    pairs.SetText(QStringLiteral("order_id -> ref"));
    // New pairs on an open detail reopen it with the new filter.
    detail->SetMasterFields(pairs);
    EXPECT_EQ(Column(*detail, QStringLiteral("part")), QStringList({"pad", "disc"}));
}

// Saved queries linked to the orders, one of rows and one grouped, re-queried after another
// connection posts a line, show it; moving the master shows the next order's.
TEST_F(DaoTableMasterTest, LinkedSavedQueriesSeeALinePostedByAnotherConnection)
{
    auto lines = LinkedQuery("order_lines");
    auto totals = LinkedQuery("order_totals");
    EXPECT_EQ(Column(*lines, QStringLiteral("part")), QStringList({"pad", "disc"}));
    EXPECT_EQ(Column(*totals, QStringLiteral("line_count")), QStringList({"2"}));
    {
        dao::DBEngine engine(QStringLiteral("3.6"));
        auto other = engine.OpenDatabase(path);
        other->Execute(QStringLiteral("INSERT INTO lines (order_id, part) VALUES (1, 'hub')"), dao::dbFailOnError);
    }
    database->Idle();
    lines->Requery();
    totals->Requery();
    EXPECT_EQ(Column(*lines, QStringLiteral("part")), QStringList({"pad", "disc", "hub"}));
    EXPECT_EQ(Column(*totals, QStringLiteral("line_count")), QStringList({"3"}));
    master->Next();
    EXPECT_EQ(Column(*lines, QStringLiteral("part")), QStringList({"oil"}));
    EXPECT_EQ(Column(*totals, QStringLiteral("line_count")), QStringList({"1"}));
    master->Next();  // an order without lines
    EXPECT_TRUE(Column(*lines, QStringLiteral("part")).isEmpty());
    EXPECT_TRUE(Column(*totals, QStringLiteral("line_count")).isEmpty());
}

// A linked saved query re-queried runs its open recordset again while nothing its opening
// depended on changed, and shows another connection's new and changed lines all the same; a
// sort edited in place, a query given new SQL here or by another connection, a table altered or
// a master moved make it open afresh over what changed.
TEST_F(DaoTableMasterTest, ARequeryOpensAfreshOnlyOverWhatChanged)
{
    auto lines = LinkedQuery("order_lines");
    auto totals = LinkedQuery("order_totals");
    // Each change made through other comes from a separate engine and connection that is closed
    // once the change is made.
    const auto other = [&](const std::function<void(dao::Database&)>& change) {
        dao::DBEngine engine(QStringLiteral("3.6"));
        auto db = engine.OpenDatabase(path);
        change(*db);
        db->Close();
    };
    // Builds a case's change that runs one SQL statement through another connection.
    const auto otherRuns = [&](const char* sql) {
        return [=] { other([&](dao::Database& db) { db.Execute(QString::fromLatin1(sql), dao::dbFailOnError); }); };
    };
    struct Case {
        const char* what;
        std::function<void()> change;
        bool linesAfresh, totalsAfresh;
        QStringList parts, counts;
    };
    // The cases run in order over the same datasets, so each expected list carries the earlier
    // changes (pads, hub, then upper case).
    const Case cases[] = {
        {"another connection adds a line", otherRuns("INSERT INTO lines (order_id, part) VALUES (1, 'hub')"), false, false,
         {"pad", "disc", "hub"}, {"3"}},
        {"another connection changes a line", otherRuns("UPDATE lines SET part = 'pads' WHERE part = 'pad'"), false, false,
         {"pads", "disc", "hub"}, {"3"}},
        {"nothing", [] {}, false, false, {"pads", "disc", "hub"}, {"3"}},
        {"the sort edited in place", [&] { lines->SortedBy().Add(QStringLiteral("[part]")); }, true, false,
         {"disc", "hub", "pads"}, {"3"}},
        {"the query given new SQL here",
         [&] {
             // Only order_lines gets new SQL here, yet the expectations have both linked queries
             // open afresh.
             database->DatabaseObject()->QueryDefs().Item(QStringLiteral("order_lines"))->SetSQL(
                 QStringLiteral("SELECT lines.id, lines.order_id, UCase(lines.part) AS part FROM lines;"));
         },
         true, true, {"DISC", "HUB", "PADS"}, {"3"}},
        {"the query given new SQL by another connection",
         [&] {
             other([](dao::Database& db) {
                 db.QueryDefs().Item(QStringLiteral("order_totals"))->SetSQL(QStringLiteral(
                     "SELECT lines.order_id, Count(lines.id) * 10 AS line_count FROM lines GROUP BY lines.order_id;"));
             });
         },
         true, true, {"DISC", "HUB", "PADS"}, {"30"}},
        {"the table altered by another connection",
         [&] {
             other([](dao::Database& db) {
                 auto table = db.TableDefs().Item(QStringLiteral("lines"));
                 table->Fields().Append(table->CreateField(QStringLiteral("note"), dao::dbText, 10));
             });
         },
         true, true, {"DISC", "HUB", "PADS"}, {"30"}},
        {"the master moved", [&] { master->Next(); }, true, true, {"OIL"}, {"10"}},
        {"nothing after the master moved", [] {}, false, false, {"OIL"}, {"10"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The first engine field of each, held so that no recordset opened later stands in its place.
        const auto lineField = lines->Recordset()->Fields().Item(0);
        const auto totalField = totals->Recordset()->Fields().Item(0);
        c.change();
        EXPECT_TRUE(lines->Requery());
        EXPECT_TRUE(totals->Requery());
        // The same engine field object after the requery means the recordset was run again in
        // place; a different one means it was opened afresh.
        EXPECT_EQ(lines->Recordset()->Fields().Item(0) != lineField, c.linesAfresh);
        EXPECT_EQ(totals->Recordset()->Fields().Item(0) != totalField, c.totalsAfresh);
        EXPECT_EQ(Column(*lines, QStringLiteral("part")), c.parts);
        EXPECT_EQ(Column(*totals, QStringLiteral("line_count")), c.counts);
    }
}

// Linked to a source but with no field pairs, a table follows no master: re-querying it reads
// its rows again like any other's.
TEST_F(DaoTableMasterTest, ATableLinkedWithoutFieldPairsIsReadAgainByARequery)
{
    // Both an SQL text and a plain table are tried, each linked to the source with no field pairs.
    for (const bool sql : {true, false}) {
        SCOPED_TRACE(sql ? "SQL text" : "table");
        auto lines = Table(sql ? QString() : QStringLiteral("lines"));
        if (sql) lines->SQL().SetText(QStringLiteral("SELECT part FROM lines"));
        lines->SetMasterSource(&source);
        lines->Open();
        const int before = Column(*lines, QStringLiteral("part")).size();
        {
            dao::DBEngine engine(QStringLiteral("3.6"));
            auto other = engine.OpenDatabase(path);
            other->Execute(QStringLiteral("INSERT INTO lines (order_id, part) VALUES (NULL, 'hub')"), dao::dbFailOnError);
        }
        database->Idle();
        EXPECT_TRUE(lines->Requery());
        // With no pairs there is no filter, so the line added through the other connection adds
        // one row.
        EXPECT_EQ(Column(*lines, QStringLiteral("part")).size(), before + 1);
    }
}

TEST_F(DaoTableMasterTest, AnSqlDetailTakesMasterValuesAsParameters)
{
    auto lines = Table(QString());
    // The :ref parameter takes the value of the master field named in the pair, which is also
    // called ref; after Next it holds 2.
    lines->SQL().SetText(QStringLiteral("SELECT * FROM lines WHERE order_id = :ref"));
    lines->Params().CreateParam(ftInteger, QStringLiteral("ref"), ptInput);
    lines->SetMasterSource(&source);
    lines->MasterFields().SetText(QStringLiteral("order_id -> ref"));
    lines->Open();
    EXPECT_EQ(Column(*lines, QStringLiteral("part")), QStringList({"pad", "disc"}));
    master->Next();
    EXPECT_EQ(lines->Params().ParamByName(QStringLiteral("ref"))->AsInteger(), 2);
    EXPECT_EQ(Column(*lines, QStringLiteral("part")), QStringList({"oil"}));
}

}  // namespace
