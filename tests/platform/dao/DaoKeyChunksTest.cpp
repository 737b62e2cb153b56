// A recordset over the rows of one table in key order reads their keys as it moves, a chunk at a
// time from either end, yet shows the same rows at the same positions, counts and bookmarks as
// one that read every key when it opened; rows another user adds stay out, rows deleted before
// their keys were read are not there, and the recordset's own writes stand where they did.

#include "DaoTestFixture.h"

#include <QByteArray>

namespace {

using namespace daotest;

constexpr int kBulk = 3000;

class DaoKeyChunksTest : public DaoFixture {
protected:
    // The shop's five parts, then "Bulk 1" .. "Bulk 3000" with qty 1 .. 3000: ids 1 .. 3005.
    void SetUp() override
    {
        DaoFixture::SetUp();
        db = MakeShop();
        ASSERT_NO_FATAL_FAILURE(FillStraight(*db, QStringLiteral("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c "
                                                                 "WHERE x < %1) INSERT INTO parts (name, qty, price) "
                                                                 "SELECT 'Bulk ' || x, x, x FROM c")
                                                      .arg(kBulk)));
    }

    static int Id(Recordset& rs) { return rs.Fields()[QStringLiteral("id")]->Value().AsInteger(); }

    // The ids of the rows walked from the first to the last, or from the last to the first.
    static std::vector<int> Walk(Recordset& rs, bool backward = false)
    {
        std::vector<int> ids;
        if (backward)
            for (rs.MoveLast(); !rs.Bof(); rs.MovePrevious())
                ids.push_back(Id(rs));
        else
            for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext())
                ids.push_back(Id(rs));
        return ids;
    }

    static std::vector<int> Ids(int from, int to)
    {
        std::vector<int> ids;
        for (int id = from; id <= to; ++id)
            ids.push_back(id);
        return ids;
    }

    std::shared_ptr<Recordset> Dynaset() { return db->OpenRecordset(QStringLiteral("parts"), dbOpenDynaset); }

    std::shared_ptr<Database> db;
};

TEST_F(DaoKeyChunksTest, EveryRowIsWalkedInKeyOrderBothWays)
{
    const std::vector<int> all = Ids(1, kBulk + 5);
    auto forward = Dynaset();
    EXPECT_EQ(forward->RecordCount(), 1);
    EXPECT_EQ(Walk(*forward), all);
    EXPECT_EQ(forward->RecordCount(), kBulk + 5);
    auto backward = Dynaset();
    std::vector<int> reversed(all.rbegin(), all.rend());
    EXPECT_EQ(Walk(*backward, true), reversed);
    EXPECT_TRUE(backward->Bof());
    EXPECT_FALSE(backward->Eof());
}

struct MoveCase {
    const char* name;
    std::function<void(Recordset&)> moves;
    int id;        // the row it stands on
    int position;  // and its AbsolutePosition
};

TEST_F(DaoKeyChunksTest, MovesLandWhereAWholeKeyListPutsThem)
{
    const int last = kBulk + 5;
    const std::vector<MoveCase> cases = {
        {"Last", [](Recordset& rs) { rs.MoveLast(); }, last, last - 1},
        {"back from the last row", [](Recordset& rs) {
             rs.MoveLast();
             rs.Move(-1000);
             rs.Move(-1000);
         }, last - 2000, last - 2001},
        {"back from the last row past the first keys read", [](Recordset& rs) {
             rs.MoveLast();
             rs.Move(-(last - 2));
         }, 2, 1},
        {"far from the first row", [](Recordset& rs) { rs.Move(2500); }, 2501, 2500},
        {"far, then Last, then back", [](Recordset& rs) {
             rs.Move(700);
             rs.MoveLast();
             rs.Move(-300);
         }, last - 300, last - 301},
        {"a position near the end", [](Recordset& rs) { rs.SetAbsolutePosition(last - 10); }, last - 9, last - 10},
        {"a position in the middle", [](Recordset& rs) { rs.SetAbsolutePosition(1800); }, 1801, 1800},
        {"half way", [](Recordset& rs) { rs.SetPercentPosition(50); }, 1504, 1503},
    };
    for (const MoveCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto rs = Dynaset();
        c.moves(*rs);
        EXPECT_EQ(Id(*rs), c.id);
        EXPECT_EQ(rs->AbsolutePosition(), c.position);
        EXPECT_NEAR(rs->PercentPosition(), c.position * 100.0 / last, 1e-9);
    }
}

TEST_F(DaoKeyChunksTest, PastEitherEndIsEofOrBofAndCountsHold)
{
    auto rs = Dynaset();
    rs->Move(kBulk + 5);
    EXPECT_TRUE(rs->Eof());
    EXPECT_EQ(rs->AbsolutePosition(), -1);
    EXPECT_EQ(ErrorOf([&] { rs->SetAbsolutePosition(kBulk + 5); }), errInvalidArgument);
    rs->MoveLast();
    EXPECT_EQ(rs->RecordCount(), kBulk + 5);
    rs->MoveNext();
    EXPECT_TRUE(rs->Eof());
    EXPECT_EQ(ErrorOf([&] { rs->MoveNext(); }), errNoCurrentRecord);
    rs->MoveFirst();
    rs->Move(-1);
    EXPECT_TRUE(rs->Bof());
    auto table = db->OpenRecordset(QStringLiteral("parts"), dbOpenTable);
    EXPECT_EQ(table->RecordCount(), kBulk + 5);
}

TEST_F(DaoKeyChunksTest, BookmarksOfRowsReadFromEitherEndAndBetweenFindTheirRows)
{
    auto whole = Dynaset();
    whole->SetAbsolutePosition(1499);
    const QByteArray middle = whole->Bookmark();
    auto rs = Dynaset();
    rs->MoveLast();
    rs->Move(-5);
    const QByteArray nearEnd = rs->Bookmark();
    rs->MoveFirst();
    rs->Move(3);
    const QByteArray nearStart = rs->Bookmark();
    rs->SetBookmark(nearEnd);
    EXPECT_EQ(Id(*rs), kBulk);
    EXPECT_EQ(rs->AbsolutePosition(), kBulk - 1);
    rs->SetBookmark(middle);
    EXPECT_EQ(Id(*rs), 1500);
    EXPECT_EQ(rs->AbsolutePosition(), 1499);
    rs->Move(2, nearStart);
    EXPECT_EQ(Id(*rs), 6);
    auto clone = rs->Clone();
    clone->SetBookmark(nearEnd);
    EXPECT_EQ(Id(*clone), kBulk);
    clone->MoveLast();
    EXPECT_EQ(clone->RecordCount(), kBulk + 5);
    EXPECT_EQ(Walk(*clone).size(), size_t(kBulk + 5));
}

TEST_F(DaoKeyChunksTest, AFilteredRecordsetReadsOnlyItsOwnKeys)
{
    auto rs = Dynaset();
    rs->SetFilter(QStringLiteral("[qty] MOD 3 = 0 AND [name] LIKE 'Bulk*'"));
    auto filtered = rs->OpenRecordset();
    std::vector<int> expected;
    for (int i = 3; i <= kBulk; i += 3)
        expected.push_back(5 + i);
    filtered->MoveLast();
    EXPECT_EQ(Id(*filtered), 5 + kBulk);
    EXPECT_EQ(filtered->RecordCount(), kBulk / 3);
    filtered->Move(-(kBulk / 3 - 1));
    EXPECT_EQ(Id(*filtered), 8);
    EXPECT_EQ(Walk(*filtered), expected);
    filtered->FindFirst(QStringLiteral("[qty] = 2700"));
    EXPECT_EQ(filtered->AbsolutePosition(), 899);
}

TEST_F(DaoKeyChunksTest, AnotherUsersAddedRowsStayOutAndDeletedOnesAreNotThere)
{
    auto rs = Dynaset();
    // Counted and its last rows read before the other user's changes.
    auto counted = Dynaset();
    counted->MoveLast();
    EXPECT_EQ(counted->RecordCount(), kBulk + 5);
    auto other = Open();
    other->Execute(QStringLiteral("INSERT INTO parts (name, qty) VALUES ('Late part', 1)"), dbFailOnError);
    other->Execute(QStringLiteral("DELETE FROM parts WHERE id = 2000 OR id = 1000"), dbFailOnError);
    engine.Idle(dbRefreshCache);
    std::vector<int> expected = Ids(1, kBulk + 5);
    expected.erase(expected.begin() + 1999);
    expected.erase(expected.begin() + 999);
    rs->MoveLast();
    EXPECT_EQ(Id(*rs), kBulk + 5);
    EXPECT_EQ(rs->RecordCount(), kBulk + 3);
    EXPECT_EQ(Walk(*rs), expected);
    // The walk meets the rows read from the end where they now stand.
    EXPECT_EQ(Walk(*counted), expected);
    counted->MoveLast();
    EXPECT_EQ(counted->AbsolutePosition(), kBulk + 2);
    EXPECT_EQ(counted->RecordCount(), kBulk + 3);
}

TEST_F(DaoKeyChunksTest, OwnDeletesAndAdditionsStandAsWithEveryKeyRead)
{
    auto rs = Dynaset();
    rs->Move(10);
    rs->Delete();
    rs->MoveNext();
    EXPECT_EQ(Id(*rs), 12);
    EXPECT_EQ(rs->AbsolutePosition(), 10);
    rs->AddNew();
    rs->Fields()[QStringLiteral("name")]->SetValue(TVariant("New part"));
    rs->Update();
    rs->MoveLast();
    EXPECT_EQ(rs->Fields()[QStringLiteral("name")]->Value().AsString(), QStringLiteral("New part"));
    EXPECT_EQ(rs->RecordCount(), kBulk + 5);
    auto fresh = Dynaset();
    fresh->MoveLast();
    EXPECT_EQ(fresh->RecordCount(), kBulk + 5);
    EXPECT_EQ(Id(*fresh), kBulk + 6);
}

// The count is known without counting once every key is read or the rows were counted; an index
// other than the key has every key read at open.
TEST_F(DaoKeyChunksTest, TheRowCountIsKnownOnceCountedOrEveryKeyIsRead)
{
    auto table = db->OpenRecordset(QStringLiteral("parts"), dbOpenTable);
    EXPECT_FALSE(table->RowCountKnown());
    EXPECT_EQ(table->RecordCount(), kBulk + 5);
    EXPECT_TRUE(table->RowCountKnown());
    auto walked = Dynaset();
    EXPECT_FALSE(walked->RowCountKnown());
    Walk(*walked);
    EXPECT_TRUE(walked->RowCountKnown());
    auto last = Dynaset();
    last->MoveLast();
    EXPECT_TRUE(last->RowCountKnown());
    auto byName = db->OpenRecordset(QStringLiteral("parts"), dbOpenTable);
    byName->SetIndex(QStringLiteral("ByName"));
    EXPECT_TRUE(byName->RowCountKnown());
    EXPECT_EQ(byName->RecordCount(), kBulk + 5);
}

}  // namespace
