/*
 * Exercises the DAO-backed table component against a shop database that SetUp builds and connects
 * before every test. The tests cover opening, long moves, counting, filtering, sorting,
 * parameters, saved queries, indexes, field definitions, defaults and the rules on property
 * writes. Tests that need more tables add them through AddTable, which opens the same file with a
 * separate engine while the component is disconnected. Table() with no argument gives a dynaset on
 * "items", whose five rows AllNames lists in stored order. Table(QString()) gives one with no
 * table name, used for SQL or saved-query sources. Expected errors are compared as full message
 * texts returned by ErrorOf, where an empty text means nothing was raised.
 */
#include "DataAccessFixture.h"

#include <sqlite3.h>

#include "platform/dao/DaoIndex.h"
#include "platform/toolkit/Filer.h"
#include "platform/toolkit/Streams.h"

#include <QtEndian>

namespace {

using namespace datest;

// Adds only helpers to the fixture and holds no state of its own, so each test works on the shop
// made fresh by SetUp.
class DaoTableTest : public DataAccessFixture {
protected:
    void SetUp() override
    {
        // The fixture's own SetUp runs first so that its state exists before MakeShop and Connect
        // use it.
        DataAccessFixture::SetUp();
        MakeShop();
        Connect();
    }

    // The names of "items" in stored row order, which is the order a dynaset opened with no sort
    // reads them. It is a function-local static, so it is built once and shared by every test.
    static const QStringList& AllNames()
    {
        static const QStringList names = {"Brake pad", "Air filter", "Oil change", "Spark plug", "Wheel align"};
        return names;
    }

    // Adds a table through the engine while the component is disconnected.
    void AddTable(const std::function<void(dao::Database&)>& build)
    {
        // The component stays disconnected for the whole build and reconnects only afterwards.
        database->SetConnected(false);
        dao::DBEngine engine(QStringLiteral("3.6"));
        auto db = engine.OpenDatabase(path);
        build(*db);
        // The engine's database is closed before the component reconnects, so the two never hold
        // the file open at the same time.
        db->Close();
        database->SetConnected(true);
    }

    // Adds the table `tableName` of (id, name) with the names "n1" .. "n<rows>".
    void AddNamedRows(const QString& tableName, int rows)
    {
        AddTable([&](dao::Database& db) {
            // CounterTable supplies the id column, which the long-move tests read back as 1 up to
            // the row count.
            auto td = CounterTable(db, tableName);
            td->Fields().Append(td->CreateField(QStringLiteral("name"), dao::dbText, 20));
            db.TableDefs().Append(td);
            // The recursive CTE counts x from 1 up to rows and inserts 'n' || x for each value.
            // With rows = 3 this gives n1, n2 and n3 in id order, all in one statement rather than
            // one Execute per row.
            const QString fill = QStringLiteral("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < %1) "
                                                "INSERT INTO %2 (name) SELECT 'n' || x FROM c")
                                     .arg(rows)
                                     .arg(tableName);
            // Runs on the store's raw SQLite handle. An ASSERT inside the lambda returns only from
            // the lambda, so a failed insert marks the test failed while AddTable still closes and
            // reconnects.
            ASSERT_EQ(sqlite3_exec(db.GetStore()->Db(), fill.toUtf8().constData(), nullptr, nullptr, nullptr), SQLITE_OK);
        });
    }
};

TEST_F(DaoTableTest, OpensATableAndReadsItsRows)
{
    auto table = Table();
    table->Open();
    EXPECT_TRUE(table->Active());
    // The component's name, not the table name, carries the "DaoTable_" prefix.
    EXPECT_TRUE(table->Name().startsWith(QStringLiteral("DaoTable_")));
    EXPECT_EQ(Column(*table, QStringLiteral("name")), AllNames());
    // The counter column comes through as an auto-increment field that cannot be written.
    EXPECT_EQ(table->FieldByName(QStringLiteral("id"))->DataType(), ftAutoInc);
    EXPECT_TRUE(table->FieldByName(QStringLiteral("id"))->ReadOnly());
    // FieldDefaults is indexed by field position: the third field has the default text "1", while
    // the id at position 0 has none.
    EXPECT_EQ(table->FieldDefaults().at(2), QStringLiteral("1"));
    EXPECT_EQ(table->FieldDefaults().at(0), QString());
}

// Long moves step over the rows between unread: where they land, the record numbers, the values
// of the row and of the rows a link shows, the ends and a filter's choice stay as when every
// row passed is read.
TEST_F(DaoTableTest, LongMovesLandOnTheRightRowWithItsValues)
{
    // Inserts the 200 rows one Execute at a time with dbFailOnError, so any failed insert raises
    // inside the build.
    AddTable([](dao::Database& db) {
        auto td = CounterTable(db, QStringLiteral("many"));
        td->Fields().Append(td->CreateField(QStringLiteral("name"), dao::dbText, 20));
        db.TableDefs().Append(td);
        for (int i = 1; i <= 200; ++i)
            db.Execute(QStringLiteral("INSERT INTO many (name) VALUES ('n%1')").arg(i), dao::dbFailOnError);
    });
    // Walks every buffered record of the link and reads its name, then restores the active record
    // so the check leaves the link as it found it.
    auto shown = [](TDataLink& link) {
        QStringList names;
        const int old = link.ActiveRecord();
        for (int i = 0; i < link.RecordCount(); ++i) {
            link.SetActiveRecord(i);
            names << link.DataSet()->FieldByName(QStringLiteral("name"))->AsString();
        }
        link.SetActiveRecord(old);
        return names;
    };
    // The link's buffer count is the window. With 5, a long move must also fill the four buffered
    // rows before the current one, not only the current row.
    for (const int window : {1, 5}) {
        SCOPED_TRACE(window);
        auto table = Table(QStringLiteral("many"));
        table->Open();
        TDataSource source;
        source.SetDataSet(table.get());
        TDataLink link;
        link.SetDataSource(&source);
        link.SetBufferCount(window);
        TField* id = table->FieldByName(QStringLiteral("id"));
        TField* name = table->FieldByName(QStringLiteral("name"));
        table->Last();
        // Starting on row 200, nine moves of -20 land on 180, 160 and so on down to 20. The loop
        // stops when expected drops to 0.
        for (int expected = 180; expected > 0; expected -= 20) {
            EXPECT_EQ(table->MoveBy(-20), -20);
            EXPECT_EQ(id->AsInteger(), expected);
            EXPECT_EQ(name->AsString(), QStringLiteral("n%1").arg(expected));
            EXPECT_EQ(table->RecNo(), expected);
        }
        // From row 20 only 19 rows lie before, so MoveBy reports the -19 it actually moved and
        // sets Bof.
        EXPECT_EQ(table->MoveBy(-1000), -19);
        EXPECT_TRUE(table->Bof());
        EXPECT_EQ(name->AsString(), QStringLiteral("n1"));
        // From row 1, a move of 37 lands on row 38, whose name is n38.
        EXPECT_EQ(table->MoveBy(37), 37);
        EXPECT_EQ(name->AsString(), QStringLiteral("n38"));
        if (window == 5) {
            // The five-row window ends at the current row, so it holds n38 and the four rows
            // before it.
            EXPECT_EQ(shown(link), QStringList({"n34", "n35", "n36", "n37", "n38"}));
        }
        // From row 38, 200 - 38 = 162 rows remain, so that count is returned and Eof is set on
        // n200.
        EXPECT_EQ(table->MoveBy(1000), 162);
        EXPECT_TRUE(table->Eof());
        EXPECT_EQ(name->AsString(), QStringLiteral("n200"));
        if (window == 5) {
            EXPECT_EQ(shown(link), QStringList({"n196", "n197", "n198", "n199", "n200"}));
        }
        table->Prior();
        EXPECT_EQ(name->AsString(), QStringLiteral("n199"));
        // A filter decides which rows a move counts, so those rows are read.
        table->SetOnFilterRecord([](TDataSet* ds, bool& accept) { accept = ds->FieldByName("id")->AsInteger() % 2 == 0; });
        table->SetFiltered(true);
        // With only even ids accepted, First lands on id 2, and thirty accepted rows later is id 2
        // + 60 = 62.
        table->First();
        EXPECT_EQ(table->MoveBy(30), 30);
        EXPECT_EQ(table->FieldByName(QStringLiteral("name"))->AsString(), QStringLiteral("n62"));
    }
}

// A table of thousands of rows opens on its first rows and reads the keys of the rest as it
// moves: its count, record numbers, far moves, bookmarks, a filter and an insert stay as when
// every key was read at open, as a dynaset and as a table (filtered as a dynaset).
TEST_F(DaoTableTest, AManyRowTableCountsNumbersAndFindsItsRowsAsItMoves)
{
    constexpr int kRows = 3000;
    AddNamedRows(QStringLiteral("many"), kRows);
    for (const int type : {dao::dbOpenDynaset, dao::dbOpenTable}) {
        SCOPED_TRACE(type);
        auto table = Table(QStringLiteral("many"));
        // The same checks run once as a dynaset and once table-type, each on a new component over
        // the same file.
        table->SetTableType(type);
        table->Open();
        TField* name = table->FieldByName(QStringLiteral("name"));
        EXPECT_EQ(table->RecordCount(), kRows);
        EXPECT_EQ(table->RecNo(), 1);
        table->Last();
        EXPECT_EQ(name->AsString(), QStringLiteral("n3000"));
        EXPECT_EQ(table->RecNo(), kRows);
        // Moving back from row 3000 by 1200 gives row 1800, which is both its record number and
        // its name suffix.
        EXPECT_EQ(table->MoveBy(-1200), -1200);
        EXPECT_EQ(name->AsString(), QStringLiteral("n1800"));
        EXPECT_EQ(table->RecNo(), 1800);
        // The bookmark is taken at row 1800, then the table goes to First and moves 1000 rows to
        // reach row 1001.
        const TBookmark nearEnd = table->GetBookmark();
        table->First();
        EXPECT_EQ(table->MoveBy(1000), 1000);
        EXPECT_EQ(name->AsString(), QStringLiteral("n1001"));
        EXPECT_EQ(table->RecNo(), 1001);
        const TBookmark middle = table->GetBookmark();
        // SetRecNo jumps straight to row 2500; the bookmarks below must still return to their own
        // rows and restore RecNo.
        table->SetRecNo(2500);
        EXPECT_EQ(name->AsString(), QStringLiteral("n2500"));
        table->GotoBookmark(nearEnd);
        EXPECT_EQ(name->AsString(), QStringLiteral("n1800"));
        EXPECT_EQ(table->RecNo(), 1800);
        EXPECT_TRUE(table->BookmarkValid(middle));
        table->GotoBookmark(middle);
        EXPECT_EQ(name->AsString(), QStringLiteral("n1001"));
        if (type == dao::dbOpenDynaset) {
            // The '*' pattern matches n2, n20 to n29, n200 to n299 and n2000 to n2999, which is 1
            // + 10 + 100 + 1000 = 1111 rows. The last of them is n2999, at filtered record 1111.
            table->SetFilter(QStringLiteral("[name] LIKE 'n2*'"));
            table->SetFiltered(true);
            EXPECT_EQ(table->RecordCount(), 1 + 10 + 100 + 1000);
            table->Last();
            EXPECT_EQ(name->AsString(), QStringLiteral("n2999"));
            EXPECT_EQ(table->RecNo(), 1111);
            // The filter is cleared before the append so the count check below is made against the
            // unfiltered 3000.
            table->SetFiltered(false);
        }
        // The appended row appears as the last row and raises the count to 3001. Deleting it
        // brings the file back to 3000 rows, so the table-type pass that follows starts on the
        // same data.
        table->Append();
        name->SetAsString(QStringLiteral("added"));
        table->Post();
        table->Last();
        EXPECT_EQ(name->AsString(), QStringLiteral("added"));
        EXPECT_EQ(table->RecordCount(), kRows + 1);
        table->Delete();
        EXPECT_EQ(table->RecordCount(), kRows);
        table->Close();
    }
}

// A view may put off asking for the count of rows not read yet: a many-row dynaset says its count
// is known only once it has counted the rows (or reached the last one), while a table-type open
// counts them as it opens; a few rows are known at once, and rows filtered by the event are known
// once walked.
TEST_F(DaoTableTest, AManyRowTableSaysItsCountIsKnownOnlyOnceCounted)
{
    AddNamedRows(QStringLiteral("many"), 3000);
    AddNamedRows(QStringLiteral("few"), 3);
    for (const int type : {dao::dbOpenDynaset, dao::dbOpenTable}) {
        SCOPED_TRACE(type);
        // Only a table-type open is expected to report its count as known straight after opening.
        const bool countedAtOpen = type == dao::dbOpenTable;
        auto table = Table(QStringLiteral("many"));
        table->SetTableType(type);
        // A closed table reports its count as known.
        EXPECT_TRUE(table->RecordCountKnown()) << "closed";
        table->Open();
        EXPECT_EQ(table->RecordCountKnown(), countedAtOpen);
        EXPECT_EQ(table->RecNo(), 1);
        // Moving ten rows does not make a dynaset's count known.
        EXPECT_EQ(table->MoveBy(10), 10);
        EXPECT_EQ(table->RecordCountKnown(), countedAtOpen);
        // Asking for RecordCount does the counting and makes the count known; the check after it
        // shows the table stays on row 11.
        EXPECT_EQ(table->RecordCount(), 3000);
        EXPECT_TRUE(table->RecordCountKnown());
        EXPECT_EQ(table->RecNo(), 11);
        table->Close();
        // Reopening forgets a counted total, so a dynaset is back to not knowing its count.
        table->Open();
        EXPECT_EQ(table->RecordCountKnown(), countedAtOpen) << "reopened";
        // Reaching the last row makes the count known without a separate count.
        table->Last();
        EXPECT_TRUE(table->RecordCountKnown()) << "at the last row";
        EXPECT_EQ(table->RecNo(), 3000);
        table->First();
        table->SetOnFilterRecord([](TDataSet* ds, bool& accept) { accept = ds->FieldByName("id")->AsInteger() % 2 == 0; });
        table->SetFiltered(true);
        // Once the event filter is set, the count is unknown for both open types until the
        // accepted rows are walked; 1500 is the number of even ids among 3000.
        EXPECT_FALSE(table->RecordCountKnown()) << "filtered by the event";
        EXPECT_EQ(table->RecordCount(), 1500);
        EXPECT_TRUE(table->RecordCountKnown()) << "filtered rows walked";
        table->Close();
        auto few = Table(QStringLiteral("few"));
        few->SetTableType(type);
        few->Open();
        EXPECT_TRUE(few->RecordCountKnown());
        EXPECT_EQ(few->RecordCount(), 3);
        few->Close();
    }
}

TEST_F(DaoTableTest, PropertyWritesAreRefusedOrTakeEffect)
{
    // Each case has a label, whether the table is opened first, the write to try, the exact
    // expected error text (empty means none) and a predicate on the table afterwards.
    struct Case {
        const char* name;
        bool active;
        std::function<void(TDaoTable&)> write;
        const char* message;
        std::function<bool(TDaoTable&)> effect;
    };
    // Used where the write has no lasting effect to check.
    const auto always = [](TDaoTable&) { return true; };
    const Case cases[] = {
        {"Database while active", true, [](TDaoTable& t) { t.SetDatabase(nullptr); },
         "TDaoTable.F_Set_Database: Cannot set Database while Table is Active!",
         [this](TDaoTable& t) { return t.Database() == database.get(); }},
        {"TableName while active", true, [](TDaoTable& t) { t.SetTableName(QStringLiteral("x")); },
         "TDaoTable.F_Set_TableName: Cannot set TableName while Table is active!",
         [](TDaoTable& t) { return t.TableName() == QLatin1String("items"); }},
        {"QueryDefName while active", true, [](TDaoTable& t) { t.SetQueryDefName(QStringLiteral("three")); },
         "TDaoTable.F_Set_QueryDefName: Cannot set QueryDefName while Table is Active!",
         [](TDaoTable& t) { return t.QueryDefName().isEmpty(); }},
        {"TableType while active", true, [](TDaoTable& t) { t.SetTableType(4); },
         "TDaoTable.F_Set_TableType: Cannot set TableType while Table is active!",
         [](TDaoTable& t) { return t.TableType() == 2; }},
        {"LockType while active", true, [](TDaoTable& t) { t.SetLockType(2); },
         "TDaoTable.F_Set_LockType: Cannot set LockType while Table is active!",
         [](TDaoTable& t) { return t.LockType() == 3; }},
        {"ReadOnly while active", true, [](TDaoTable& t) { t.SetReadOnly(true); },
         "TDaoTable.F_Set_ReadOnly: Cannot set ReadOnly while table is Active!",
         [](TDaoTable& t) { return !t.ReadOnly(); }},
        {"IndexName on a dynaset", false, [](TDaoTable& t) { t.SetIndexName(QStringLiteral("PrimaryKey")); },
         "TDaoTable.F_Set_IndexName: Indexes can be set only on Standard Tables!",
         [](TDaoTable& t) { return t.IndexName().isEmpty(); }},
        {"IndexName on an open dynaset", true, [](TDaoTable& t) { t.SetIndexName(QStringLiteral("PrimaryKey")); },
         "TDaoTable.F_Set_IndexName: Indexes can be set only on Standard Tables!",
         [](TDaoTable& t) { return t.IndexName().isEmpty(); }},
        {"empty IndexName never raises", true, [](TDaoTable& t) { t.SetIndexName(QString()); }, "", always},
        {"ComponentVersion ignored", false, [](TDaoTable& t) { t.SetComponentVersion(QStringLiteral("1.0")); }, "",
         [](TDaoTable& t) { return t.ComponentVersion() == QLatin1String("7.20"); }},
        {"LockEdits ignored", false, [](TDaoTable& t) { t.SetLockEdits(true); }, "",
         [](TDaoTable& t) { return !t.LockEdits(); }},
        {"TableName empties SQL and sorting", false,
         [](TDaoTable& t) {
             // Setting a table name clears both the SQL text and the sort lines.
             t.SQL().SetText(QStringLiteral("SELECT * FROM items"));
             t.SortedBy().SetText(QStringLiteral("name"));
             t.SetTableName(QStringLiteral("items"));
         },
         "", [](TDaoTable& t) { return t.SQL().Count() == 0 && t.SortedBy().Count() == 0; }},
        {"empty TableName clears nothing else", false,
         [](TDaoTable& t) {
             t.SQL().SetText(QStringLiteral("SELECT * FROM items"));
             // An empty table name clears neither, so the SQL line stays.
             t.SetTableName(QString());
         },
         "", [](TDaoTable& t) { return t.TableName().isEmpty() && t.SQL().Count() == 1; }},
        {"QueryDefName reads the query and leaves table type", false,
         [](TDaoTable& t) {
             // Setting QueryDefName loads the query's SQL text and type and clears SQL. It also
             // leaves TableType at 2 even though 1 was set just before.
             t.SetTableType(1);
             t.SQL().SetText(QStringLiteral("SELECT * FROM items"));
             t.SetQueryDefName(QStringLiteral("three"));
         },
         "",
         [](TDaoTable& t) {
             return t.TableType() == 2 && t.SQL().Count() == 0 && t.QueryDefSQLText().Text().contains("PARAMETERS")
                    && t.QueryDefType() == QLatin1String("dbQSelect");
         }},
        {"table type 1 empties sorting", false,
         [](TDaoTable& t) {
             t.SortedBy().SetText(QStringLiteral("name"));
             t.SetTableType(1);
         },
         "", [](TDaoTable& t) { return t.SortedBy().Count() == 0; }},
        {"forward-only empties sorting and forces read-only at open", false,
         [](TDaoTable& t) {
             t.SortedBy().SetText(QStringLiteral("name"));
             // Type 8 clears the sort lines when set and makes the table read-only once it opens.
             t.SetTableType(8);
             t.Open();
         },
         "", [](TDaoTable& t) { return t.SortedBy().Count() == 0 && t.ReadOnly(); }},
        {"IndexFieldCount of a table index", false,
         [](TDaoTable& t) {
             // With type 1 set first, the index name is accepted on a closed table.
             t.SetTableType(1);
             t.SetIndexName(QStringLiteral("PrimaryKey"));
         },
         "", [](TDaoTable& t) { return t.IndexFieldCount() == 1; }},
        {"IndexName on an open table re-orders it", false,
         [](TDaoTable& t) {
             // Setting the index on an open table-type table keeps it open, puts it back on row 1
             // and gives the recordset that index.
             t.SetTableType(1);
             t.Open();
             t.SetIndexName(QStringLiteral("PrimaryKey"));
         },
         "", [](TDaoTable& t) { return t.Active() && t.RecNo() == 1 && t.Recordset()->Index() == "PrimaryKey"; }},
        {"sorting an open table re-opens it sorted", true,
         [](TDaoTable& t) { t.SetSortedByText(QStringLiteral("name DESC")); },
         "", [](TDaoTable& t) { return t.FieldByName("name")->AsString() == QLatin1String("Wheel align"); }},
        {"CacheMemos on an open table re-opens it on the first row", true,
         [](TDaoTable& t) {
             // The table moves to row 3 first, so reopening is shown by RecNo going back to 1.
             t.MoveBy(2);
             t.SetCacheMemos(true);
         },
         "", [](TDaoTable& t) { return t.Active() && t.RecNo() == 1 && t.CacheMemos(); }},
        {"CacheMemos while loading only stores", true,
         [](TDaoTable& t) {
             // While loading, the setting is only stored, so the table stays on row 3.
             t.MoveBy(2);
             t.BeginLoading();
             t.SetCacheMemos(true);
         },
         "", [](TDaoTable& t) { return t.RecNo() == 3 && t.CacheMemos(); }},
    };
    // Each case gets a fresh table, so no write from an earlier case carries over.
    for (const auto& c : cases) {
        auto table = Table();
        if (c.active)
            table->Open();
        // The effect is checked even after a refused write, which shows that a refusal leaves the
        // old value in place.
        EXPECT_EQ(ErrorOf([&] { c.write(*table); }), QString::fromLatin1(c.message)) << c.name;
        EXPECT_TRUE(c.effect(*table)) << c.name;
    }
}

TEST_F(DaoTableTest, FilteredToTheSameValueDoesNotReopen)
{
    auto table = Table();
    table->Open();
    // The recordset pointer is kept so the next check can show that no new recordset was opened.
    dao::Recordset* before = table->Recordset();
    // Filtered is already false, so setting false again keeps the same recordset object.
    table->SetFiltered(false);
    EXPECT_EQ(table->Recordset(), before);
    table->SetFiltered(true);  // with an empty filter: the same rows
    EXPECT_EQ(Column(*table, QStringLiteral("name")), AllNames());
    // Changing the filter text while filtered applies it at once: only the two 'work' rows are
    // shown.
    table->SetFilter(QStringLiteral("kind = 'work'"));
    EXPECT_EQ(Column(*table, QStringLiteral("name")), QStringList({"Oil change", "Wheel align"}));
    table->SetFiltered(false);
    EXPECT_EQ(Column(*table, QStringLiteral("name")), AllNames());
}

TEST_F(DaoTableTest, ReadOnlyIsForcedByTheDatabaseAndBySnapshots)
{
    // The database's read-only setting is changed with it disconnected and then reconnected, and
    // the same is done below to undo it.
    database->SetConnected(false);
    database->SetReadOnly(true);
    database->SetConnected(true);
    auto table = Table();
    // On a read-only database the table reports ReadOnly even after an explicit false.
    table->SetReadOnly(false);
    EXPECT_TRUE(table->ReadOnly());
    database->SetConnected(false);
    database->SetReadOnly(false);
    database->SetConnected(true);
    auto snapshot = Table();
    // A type-4 open is read-only and cannot be modified, although the database is writable again.
    snapshot->SetTableType(4);
    snapshot->Open();
    EXPECT_TRUE(snapshot->ReadOnly());
    EXPECT_FALSE(snapshot->CanModify());
}

TEST_F(DaoTableTest, OpenRefusalsSayWhy)
{
    // A table with no database component set at all.
    TDaoTable none;
    none.SetTableName(QStringLiteral("items"));
    EXPECT_EQ(ErrorOf([&] { none.Open(); }), QStringLiteral("TDaoTable.OpenDaoRecordset: Missing Database Property"));
    EXPECT_FALSE(none.Active());
    auto empty = Table(QString());
    EXPECT_EQ(ErrorOf([&] { empty->Open(); }),
              QStringLiteral("TDaoTable.OpenDaoRecordset: Missing TableName or QueryDefName, or SQL is empty!"));
    auto dynamic = Table();
    // Type 16 is refused on this connection with its own message.
    dynamic->SetTableType(16);
    EXPECT_EQ(ErrorOf([&] { dynamic->Open(); }),
              QStringLiteral("TDaoTable.OpenDaoRecordset: DynamicTables are for ODBC connections only!"));
    // A disconnected database refuses the open unless DatabaseAutoActivate is set, and then
    // opening the table connects it.
    database->SetConnected(false);
    auto closed = Table();
    EXPECT_EQ(ErrorOf([&] { closed->Open(); }), QStringLiteral("TDaoTable.OpenDaoRecordset: Database is NOT connected"));
    EXPECT_FALSE(closed->Active());
    closed->SetDatabaseAutoActivate(true);
    closed->Open();
    EXPECT_TRUE(database->Connected());
    EXPECT_TRUE(closed->Active());
    // A missing table raises EDaoError and leaves the table closed.
    auto missing = Table(QStringLiteral("nosuch"));
    EXPECT_THROW(missing->Open(), EDaoError);
    EXPECT_FALSE(missing->Active());
    // Only the one table that opened is listed, so none of the failed opens left an entry.
    EXPECT_EQ(database->OpenTables().Count(), 1);
}

TEST_F(DaoTableTest, SourcePriorityIsQueryThenSqlThenTable)
{
    auto table = Table();
    // SQL takes priority over the table name "items": one selected field and only the two 'work'
    // rows.
    table->SQL().SetText(QStringLiteral("SELECT name FROM items WHERE kind = 'work'"));
    table->Open();
    EXPECT_EQ(table->FieldCount(), 1);
    EXPECT_EQ(Column(*table, QStringLiteral("name")), QStringList({"Oil change", "Wheel align"}));
    table->Close();

    // A saved query takes priority over the SQL, giving six fields and the rows the query selects.
    // Parameter lines are separated by CRLF.
    table->SetQueryDefName(QStringLiteral("three"));
    table->SQL().SetText(QStringLiteral("SELECT name FROM items"));
    table->SetQueryDefParametersText(QStringLiteral("1\r\n2\r\npart"));
    table->Open();
    EXPECT_EQ(table->FieldCount(), 6);
    EXPECT_EQ(Column(*table, QStringLiteral("name")), QStringList({"Brake pad", "Air filter"}));
}

TEST_F(DaoTableTest, SavedQueryParametersCountAndNull)
{
    struct Case {
        const char* lines;
        const char* message;
        QStringList names;
    };
    // Two lines are too few, a surplus fourth line is ignored, NULL as the third gives no rows,
    // and a non-numeric first line fails the format check.
    const Case cases[] = {
        {"1\r\n5", "TDaoTable.OpenDaoRecordset: Invalid number of QueryDef parameters or parameter is not in valid format!",
         {}},
        {"1\r\n5\r\nwork", "", {"Oil change", "Wheel align"}},
        {"1\r\n5\r\nwork\r\nsurplus", "", {"Oil change", "Wheel align"}},
        {"1\r\n5\r\nNULL", "", {}},
        {"one\r\n5\r\nwork", "TDaoTable.OpenDaoRecordset: Invalid number of QueryDef parameters or parameter is not in "
                             "valid format!",
         {}},
    };
    for (const auto& c : cases) {
        auto table = Table(QString());
        table->SetQueryDefName(QStringLiteral("three"));
        table->SetQueryDefParametersText(QString::fromLatin1(c.lines));
        EXPECT_EQ(ErrorOf([&] { table->Open(); }), QString::fromLatin1(c.message)) << c.lines;
        // The table is active exactly when no error was expected.
        EXPECT_EQ(table->Active(), QString::fromLatin1(c.message).isEmpty()) << c.lines;
        if (table->Active()) {
            EXPECT_EQ(Column(*table, QStringLiteral("name")), c.names) << c.lines;
        }
    }
}

TEST_F(DaoTableTest, RequeryTakesFreshQueryParameters)
{
    auto closed = Table();
    // Requery on a table that was never opened returns false without raising.
    EXPECT_FALSE(closed->Requery());
    auto table = Table(QString());
    table->SetQueryDefName(QStringLiteral("three"));
    table->SetQueryDefParametersText(QStringLiteral("1\r\n5\r\nwork"));
    table->Open();
    // Requery reads the parameter text as it is now, so the new value selects a different set of
    // rows.
    table->SetQueryDefParametersText(QStringLiteral("1\r\n5\r\npart"));
    EXPECT_TRUE(table->Requery());
    EXPECT_EQ(Column(*table, QStringLiteral("name")), QStringList({"Brake pad", "Air filter", "Spark plug"}));
    // A single line fails the count check, and the message carries Requery's own prefix.
    table->SetQueryDefParametersText(QStringLiteral("1"));
    EXPECT_EQ(ErrorOf([&] { table->Requery(); }),
              QStringLiteral("TDaoTable.Requery: Invalid number of QueryDef parameters or parameter is not in valid format!"));
    auto plain = Table();
    plain->SetTableType(1);
    plain->Open();
    EXPECT_FALSE(plain->Requery());  // a table-type recordset does not restart
}

TEST_F(DaoTableTest, SqlParametersAreSubstitutedSafely)
{
    auto table = Table(QString());
    // Parsing the SQL finds the two named parameters.
    table->SQL().SetText(QStringLiteral("SELECT * FROM items WHERE name = :name OR made = :made"));
    ASSERT_EQ(table->Params().Count(), 2);
    // Quotes inside a string value are doubled and the whole value is wrapped in double quotes.
    table->Params().ParamByName(QStringLiteral("name"))->SetAsString(QStringLiteral("Brake \"pad\""));
    // A date parameter with no value turns "= :made" into "IS NULL".
    table->Params().ParamByName(QStringLiteral("made"))->SetDataType(ftDate);
    EXPECT_EQ(table->SubstituteParams(table->SQL()),
              QStringLiteral("SELECT * FROM items WHERE name = \"Brake \"\"pad\"\"\" OR made IS NULL"));
    table->Open();
    // Every made value in items is Null, so the OR matches all five rows.
    EXPECT_EQ(Column(*table, QStringLiteral("name")), AllNames());  // every made is Null
    table->Close();
    // With ParamCheck off, the placeholders are left exactly as written.
    table->SetParamCheck(false);
    EXPECT_EQ(table->SubstituteParams(table->SQL()),
              QStringLiteral("SELECT * FROM items WHERE name = :name OR made = :made"));
}

TEST_F(DaoTableTest, ExecSqlRunsActionsOnAConnectedDatabase)
{
    // A table with no database refuses both ExecSQL and ExecuteSQL, each with its own prefix.
    TDaoTable lone;
    TStringList del(QStringList{"DELETE * FROM items WHERE kind = 'work'"});
    EXPECT_EQ(ErrorOf([&] { lone.ExecSQL(del); }),
              QStringLiteral("TDaoTable.ExecSQL: Cannot execute SQL query while Database is not Assigned or Connected!"));
    EXPECT_EQ(ErrorOf([&] { lone.ExecuteSQL(); }),
              QStringLiteral("TDaoTable.ExecuteSQL: Cannot execute SQL query while Database is not Assigned or Connected!"));
    auto table = Table(QString());
    // The returned count is the number of rows affected: the two 'work' rows. Row 1 is not one of
    // them, so the UPDATE below still finds it.
    EXPECT_EQ(table->ExecSQL(del), 2);
    table->SQL().SetText(QStringLiteral("UPDATE items SET qty = 5 WHERE id = :id"));
    table->Params().ParamByName(QStringLiteral("id"))->SetAsInteger(1);
    EXPECT_EQ(table->ExecuteSQL(), 1);
    // A statement on a missing table raises EDaoError instead of returning a count.
    EXPECT_THROW(table->ExecSQL(TStringList(QStringList{"DELETE FROM nosuch"})), EDaoError);
}

TEST_F(DaoTableTest, EveryEngineTypeGetsItsFieldDefinition)
{
    // Each column gives the engine type, size, Format text and attributes to create, and the field
    // type and size expected back. This local struct hides the Column helper for the rest of the
    // test, which does not call it.
    struct Column {
        const char* name;
        int type;
        int size;
        const char* format;
        int attributes;
        TFieldType expected;
        int expectedSize;
    };
    // Byte and Integer both map to ftSmallint, and Single and Double to ftFloat. A date's Format
    // picks ftDate, ftTime or ftDateTime, while Binary and GUID both map to ftBytes with their
    // sizes.
    const Column columns[] = {
        {"c_bool", dao::dbBoolean, 0, nullptr, 0, ftBoolean, 0},
        {"c_byte", dao::dbByte, 0, nullptr, 0, ftSmallint, 0},
        {"c_int", dao::dbInteger, 0, nullptr, 0, ftSmallint, 0},
        {"c_long", dao::dbLong, 0, nullptr, 0, ftInteger, 0},
        {"c_counter", dao::dbLong, 0, nullptr, dao::dbAutoIncrField, ftAutoInc, 0},
        {"c_money", dao::dbCurrency, 0, nullptr, 0, ftCurrency, 0},
        {"c_single", dao::dbSingle, 0, nullptr, 0, ftFloat, 0},
        {"c_double", dao::dbDouble, 0, nullptr, 0, ftFloat, 0},
        {"c_date", dao::dbDate, 0, nullptr, 0, ftDateTime, 0},
        {"c_short_date", dao::dbDate, 0, "Short Date", 0, ftDate, 0},
        {"c_medium_time", dao::dbDate, 0, "Medium Time", 0, ftTime, 0},
        {"c_general", dao::dbDate, 0, "General Date", 0, ftDateTime, 0},
        {"c_binary", dao::dbBinary, 8, nullptr, 0, ftBytes, 8},
        {"c_text", dao::dbText, 40, nullptr, 0, ftString, 40},
        {"c_blob", dao::dbLongBinary, 0, nullptr, 0, ftBlob, 0},
        {"c_memo", dao::dbMemo, 0, nullptr, 0, ftMemo, 0},
        {"c_guid", dao::dbGUID, 16, nullptr, 0, ftBytes, 16},
    };
    AddTable([&](dao::Database& db) {
        auto td = db.CreateTableDef(QStringLiteral("kinds"));
        for (const auto& c : columns) {
            auto f = td->CreateField(QString::fromLatin1(c.name), c.type, c.size);
            // Attributes are set only when nonzero and the Format property only when given, so the
            // other columns keep the engine's own settings.
            if (c.attributes)
                f->SetAttributes(c.attributes);
            if (c.format)
                f->SetProperty(QStringLiteral("Format"), TVariant(c.format));
            td->Fields().Append(f);
        }
        db.TableDefs().Append(td);
    });
    auto table = Table(QStringLiteral("kinds"));
    table->InitFieldDefs();  // opens the recordset for the occasion only
    EXPECT_FALSE(table->RecordsetOpen());
    // There is exactly one definition per created column.
    ASSERT_EQ(table->FieldDefs().Count(), int(std::size(columns)));
    for (const auto& c : columns) {
        const TFieldDef* def = table->FieldDefs().Find(QString::fromLatin1(c.name));
        EXPECT_EQ(def->DataType(), c.expected) << c.name;
        EXPECT_EQ(def->Size(), c.expectedSize) << c.name;
        // Only the GUID column carries a nonzero precision.
        EXPECT_EQ(def->Precision(), c.type == dao::dbGUID ? 47554944 : 0) << c.name;
    }
    table->Open();
    // Position 4 is c_counter.
    EXPECT_EQ(table->FieldDefaults().at(4), QString());  // the counter gets no default
    // The GUID field accepts only hex digits, hyphens and braces.
    EXPECT_EQ(table->FieldByName(QStringLiteral("c_guid"))->ValidChars(), QStringLiteral("-0123456789ABCDEFabcdef{}"));
}

TEST_F(DaoTableTest, EngineDefaultsBecomeDefaultTexts)
{
    AddTable([&](dao::Database& db) {
        auto td = db.CreateTableDef(QStringLiteral("defaults"));
        auto when = td->CreateField(QStringLiteral("when"), dao::dbDate);
        when->SetDefaultValue(QStringLiteral("#1/31/2005#"));
        td->Fields().Append(when);
        auto now = td->CreateField(QStringLiteral("now"), dao::dbDate);
        now->SetDefaultValue(QStringLiteral("Now()"));
        td->Fields().Append(now);
        auto text = td->CreateField(QStringLiteral("text"), dao::dbText, 10);
        text->SetDefaultValue(QStringLiteral("\"abc\""));
        td->Fields().Append(text);
        auto none = td->CreateField(QStringLiteral("none"), dao::dbText, 10);
        none->SetDefaultValue(QStringLiteral("null"));
        td->Fields().Append(none);
        db.TableDefs().Append(td);
    });
    auto table = Table(QStringLiteral("defaults"));
    table->Open();
    // The date literal becomes the text shown, Now() and null give empty texts, and the quoted
    // "abc" loses its quotes.
    EXPECT_EQ(table->FieldDefaults(), QStringList({"731977 0", "", "abc", ""}));
    table->Close();
    // With engine properties off, no default texts are read, so each is empty.
    table->SetUseDaoProperties(false);
    table->Open();
    EXPECT_EQ(table->FieldDefaults(), QStringList({"", "", "", ""}));
}

TEST_F(DaoTableTest, IndexDefinitionsComeFromTheEngine)
{
    AddTable([&](dao::Database& db) {
        // The index is added to the existing "items" table through the engine, not through the
        // component.
        auto td = db.TableDefs().Item(QStringLiteral("items"));
        auto index = td->CreateIndex(QStringLiteral("ByKindQty"));
        index->Fields().Append(index->CreateField(QStringLiteral("kind")));
        auto qty = index->CreateField(QStringLiteral("qty"));
        qty->SetAttributes(dao::dbDescending);
        index->Fields().Append(qty);
        td->Indexes().Append(index);
    });
    auto table = Table();
    table->SetTableType(1);
    table->Open();
    const TIndexDef* two = table->IndexDefs().FindIndex(QStringLiteral("ByKindQty"));
    ASSERT_NE(two, nullptr);
    // Fields lists both columns in index order, and only qty is listed as descending, so the index
    // as a whole is not ixDescending.
    EXPECT_EQ(two->Fields(), QStringLiteral("kind;qty"));
    EXPECT_EQ(two->DescFields(), QStringLiteral("qty"));
    EXPECT_FALSE(two->Options().testFlag(ixDescending));
    const TIndexDef* pk = table->IndexDefs().FindIndex(QStringLiteral("PrimaryKey"));
    ASSERT_NE(pk, nullptr);
    EXPECT_TRUE(pk->Options().testFlag(ixPrimary));
    // The first and third lookups resolve to ByKindQty; the second finds no index and returns an
    // empty name.
    EXPECT_EQ(table->FindIndexForFields(QStringLiteral("!qty;kind")), QStringLiteral("ByKindQty"));
    EXPECT_EQ(table->FindIndexForFields(QStringLiteral("!kind")), QString());
    EXPECT_EQ(table->FindIndexForFields(QStringLiteral("kind")), QStringLiteral("ByKindQty"));
    auto dynaset = Table();
    dynaset->Open();
    // A dynaset reports no index definitions.
    EXPECT_EQ(dynaset->IndexDefs().Count(), 0);
}

TEST_F(DaoTableTest, AddingAnIndexDefinitionCreatesTheEngineIndex)
{
    auto table = Table();
    table->SetTableType(1);
    table->Open();
    // The table moves off the first row before the index is added, and the next check shows it
    // stays open.
    table->MoveBy(2);
    table->IndexDefs().Add(QStringLiteral("ByName"), QStringLiteral("name"), ixDescending);
    EXPECT_TRUE(table->Active());
    // Reads the index names from the engine's own table definition, not from the component's
    // IndexDefs.
    auto engineIndexes = [&] {
        QStringList names;
        for (const auto& index : database->DatabaseObject()->TableDefs().Item(QStringLiteral("items"))->Indexes())
            names << index->Name();
        return names;
    };
    EXPECT_TRUE(engineIndexes().contains(QStringLiteral("ByName")));
    const TIndexDef* def = table->IndexDefs().FindIndex(QStringLiteral("ByName"));
    ASSERT_NE(def, nullptr);
    EXPECT_TRUE(def->Options().testFlag(ixDescending));
    // A field the table lacks: the definition only.
    table->IndexDefs().Add(QStringLiteral("ByColour"), QStringLiteral("colour"), TIndexOptions());
    EXPECT_NE(table->IndexDefs().FindIndex(QStringLiteral("ByColour")), nullptr);
    EXPECT_FALSE(engineIndexes().contains(QStringLiteral("ByColour")));
    // A table bound to a saved query: nothing at all.
    auto query = Table(QString());
    query->SetQueryDefName(QStringLiteral("three"));
    // A table bound to a saved query refuses the add by returning nullptr and records nothing.
    EXPECT_EQ(query->IndexDefs().Add(QStringLiteral("X"), QStringLiteral("name"), TIndexOptions()), nullptr);
    EXPECT_EQ(query->IndexDefs().Count(), 0);
}

TEST_F(DaoTableTest, AFailedReopenInASetterKeepsTheOldSettingsOrCloses)
{
    auto table = Table();
    table->Open();
    // A first sort by name succeeds, so there is an old setting for the failed one to fall back
    // on.
    table->SetSortedByText(QStringLiteral("name"));
    // Sorting by a missing column raises, but the table stays open with the old sort lines.
    // SortedByText returns those lines ending in CRLF, and Air filter is still first.
    EXPECT_FALSE(ErrorOf([&] { table->SetSortedByText(QStringLiteral("nosuch DESC")); }).isEmpty());
    ASSERT_TRUE(table->Active());
    ASSERT_NE(table->Recordset(), nullptr);
    EXPECT_TRUE(table->Recordset()->IsOpen());
    EXPECT_EQ(table->SortedByText(), QStringLiteral("name\r\n"));
    EXPECT_EQ(Column(*table, QStringLiteral("name")).first(), QStringLiteral("Air filter"));

    table->SetFilter(QStringLiteral("nosuch = 1"));
    // A filter naming a missing column raises, resets Filtered to false and keeps the recordset
    // open with all five rows.
    EXPECT_FALSE(ErrorOf([&] { table->SetFiltered(true); }).isEmpty());
    EXPECT_FALSE(table->Filtered());
    ASSERT_TRUE(table->Active());
    EXPECT_TRUE(table->Recordset()->IsOpen());
    EXPECT_EQ(Column(*table, QStringLiteral("name")).size(), 5);
}

TEST_F(DaoTableTest, AMasterLinkRestrictsAnSqlSourceNotTheTable)
{
    auto master = Table(QString());
    master->SQL().SetText(QStringLiteral("SELECT kind FROM items WHERE id = 1"));
    master->Open();
    TDataSource source;
    source.SetDataSet(master.get());
    auto detail = Table();
    detail->SQL().SetText(QStringLiteral("SELECT * FROM items WHERE qty >= 1"));
    // The detail reads from its SQL, and the master link narrows it further to the master's kind,
    // that of row 1. Together with qty >= 1 this leaves two rows.
    detail->SetMasterSource(&source);
    detail->MasterFields().SetText(QStringLiteral("kind -> kind"));
    detail->Open();
    EXPECT_EQ(Column(*detail, QStringLiteral("name")), QStringList({"Brake pad", "Spark plug"}));
}

TEST_F(DaoTableTest, AMasterLinkOnATableSelectsItsRows)
{
    auto master = Table(QString());
    master->SQL().SetText(QStringLiteral("SELECT kind FROM items WHERE id = 3"));
    master->Open();
    TDataSource source;
    source.SetDataSet(master.get());
    auto detail = Table();
    // With no SQL, the link selects the rows of the table whose kind matches that of master row 3.
    detail->SetMasterSource(&source);
    detail->MasterFields().SetText(QStringLiteral("kind -> kind"));
    detail->Open();
    EXPECT_EQ(Column(*detail, QStringLiteral("name")), QStringList({"Oil change", "Wheel align"}));
}

TEST_F(DaoTableTest, RemovingTheDatabaseClosesItsTablesFirst)
{
    auto table = Table();
    table->Open();
    // Destroying the database component closes the open table and clears its Database and
    // Recordset.
    database.reset();
    EXPECT_FALSE(table->Active());
    EXPECT_EQ(table->Database(), nullptr);
    EXPECT_EQ(table->Recordset(), nullptr);
}

TEST_F(DaoTableTest, AFailedOpenWhileLoadingGoesToTheExceptionHandler)
{
    QStringList handled;
    // Rethrows each captured error and keeps its message, so the test can count what reached the
    // handler.
    SetExceptionHandler([&](std::exception_ptr error) {
        try {
            std::rethrow_exception(error);
        } catch (const Exception& e) {
            handled << e.Message();
        }
    });
    auto table = Table(QStringLiteral("nosuch"));
    // During loading, SetActive only records the wish. Loaded then tries the open, and the failure
    // goes to the handler instead of out of Loaded.
    table->BeginLoading();
    table->SetActive(true);
    EXPECT_NO_THROW(table->Loaded());
    // The handler is cleared before the checks because it captures the local list by reference.
    SetExceptionHandler(nullptr);
    EXPECT_FALSE(table->Active());
    EXPECT_EQ(handled.size(), 1);
}

TEST_F(DaoTableTest, ParamsStreamAsParamData)
{
    auto table = Table(QString());
    table->SQL().SetText(QStringLiteral("SELECT * FROM items WHERE id = :id AND name = :name"));
    table->Params().ParamByName(QStringLiteral("id"))->SetAsInteger(3);
    TMemoryStream stream;
    TWriter writer(stream);
    writer.WriteComponent(*table);
    auto copy = Table(QString());
    // The stream is rewound so the reader starts at the component the writer just wrote.
    stream.SetPosition(0);
    TReader reader(stream);
    reader.ReadComponent(*copy);
    ASSERT_EQ(copy->Params().Count(), 2);
    EXPECT_EQ(copy->Params().Items(0)->Name(), QStringLiteral("id"));
    EXPECT_EQ(copy->Params().Items(0)->AsInteger(), 3);
    // The name parameter was never given a value, so it arrives as Null after the round trip.
    EXPECT_TRUE(copy->Params().Items(1)->IsNull());
}

TEST_F(DaoTableTest, RecNoByPositionFindsTheRowOfAKey)
{
    auto table = Table();
    table->Open();
    // From row 1, MoveBy(3) reaches Spark plug.
    table->MoveBy(3);
    const TBookmark spark = table->GetBookmark();
    // The key is taken from the first four bytes of the bookmark, read as a little-endian integer.
    const qint32 key = qFromLittleEndian<qint32>(spark.constData());
    // The clone is moved to its last row before the lookup.
    auto clone = table->Recordset()->Clone();
    clone->MoveLast();
    // The bookmark's key gives 3, an unknown key gives -1, and with UseGetRecNo off even the real
    // key gives -1.
    EXPECT_EQ(table->RecNoByPosition(*clone, key), 3);
    EXPECT_EQ(table->RecNoByPosition(*clone, 999999), -1);
    table->SetUseGetRecNo(false);
    EXPECT_EQ(table->RecNoByPosition(*clone, key), -1);
}

TEST_F(DaoTableTest, SmallOperations)
{
    auto table = Table();
    // The record is pre-filled so that an untouched result can be seen.
    TDaoErrorRecord record;
    record.Number = 42;
    TDaoTable lone;
    // With no database, or with the database disconnected, GetLastDaoError leaves the record as it
    // was.
    lone.GetLastDaoError(record);
    EXPECT_EQ(record.Number, 42);
    database->SetConnected(false);
    table->GetLastDaoError(record);
    EXPECT_EQ(record.Number, 42);
    database->SetConnected(true);

    table->Open();
    // Batch mode disables the controls, and turning it off enables them again.
    table->SetBatchMode(true);
    EXPECT_TRUE(table->ControlsDisabled());
    table->SetBatchMode(false);
    EXPECT_FALSE(table->ControlsDisabled());
    EXPECT_EQ(table->RecNo(), 1);
    // Reopening an open table keeps it active with all five rows.
    table->ReopenDaoRecordset();
    EXPECT_TRUE(table->Active());
    EXPECT_EQ(table->RecordCount(), 5);
    table->RequeryIfRestartable();
    EXPECT_EQ(Column(*table, QStringLiteral("name")), AllNames());
    table->Close();
    // Reopening a closed table leaves it closed.
    table->ReopenDaoRecordset();
    EXPECT_FALSE(table->Active());
}

TEST_F(DaoTableTest, StampsComeFromTheTableOrTheSavedQuery)
{
    auto table = Table();
    // A closed table has no stamps, and closing clears the stamps it showed while open.
    EXPECT_EQ(table->TableDateCreated(), QString());
    table->SetTableType(dao::dbOpenTable);
    table->Open();
    EXPECT_FALSE(table->TableDateCreated().isEmpty());
    EXPECT_FALSE(table->TableLastUpdated().isEmpty());
    table->Close();
    EXPECT_EQ(table->TableLastUpdated(), QString());

    table->SetTableType(dao::dbOpenDynaset);
    // Bound to the saved query, the dynaset takes both stamps from the query.
    table->SetQueryDefName(QStringLiteral("three"));
    table->SetQueryDefParametersText(QStringLiteral("1\r\n2\r\npart"));
    table->Open();
    EXPECT_FALSE(table->TableDateCreated().isEmpty());
    EXPECT_FALSE(table->TableLastUpdated().isEmpty());
}

}  // namespace
