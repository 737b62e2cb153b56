/*
 * Exercises TDataSet through VectorDataSet, an in-memory dataset whose test hooks let a test count
 * the reads and slot calls made and force failures; these hooks include calls, rowsRead,
 * skipPassedRows, failReadingId and failPost. A TDataSource joins a dataset to RecordingLink
 * objects, which log the events they receive and the scrolls of the record window they are given.
 * The dataset's window is as large as the largest buffer count among its links. Tests move, edit
 * and post through the dataset, then compare the link's visible rows, its active record, the order
 * of events and the state that follows. MakeDataSet builds the usual three-field dataset and
 * clears its call log, so counts start from each test's own actions.
 */
#include "platform/toolkit/DataSet.h"
#include "platform/toolkit/DataSource.h"
#include "platform/toolkit/VectorDataSet.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// id, name, price; rows with ids 1..count and names "r1".."rN".
std::unique_ptr<VectorDataSet> MakeDataSet(int count)
{
    // The dataset is opened first and then filled through Append and Post, the same path the tests
    // themselves use.
    auto ds = std::make_unique<VectorDataSet>();
    ds->SetName(QStringLiteral("Items"));
    ds->FieldDefs().Add(QStringLiteral("id"), ftInteger);
    ds->FieldDefs().Add(QStringLiteral("name"), ftString, 20);
    ds->FieldDefs().Add(QStringLiteral("price"), ftFloat);
    ds->Open();
    for (int i = 1; i <= count; ++i) {
        ds->Append();
        ds->FieldByName(QStringLiteral("id"))->SetAsInteger(i);
        ds->FieldByName(QStringLiteral("name"))->SetAsString(QStringLiteral("r%1").arg(i));
        ds->FieldByName(QStringLiteral("price"))->SetAsFloat(i * 1.5);
        ds->Post();
    }
    // The dataset is left on row 1 with an empty call log.
    ds->First();
    ds->calls.clear();
    return ds;
}

int CurrentId(TDataSet& ds) { return ds.FieldByName(QStringLiteral("id"))->AsInteger(); }

// The ids of the rows a link shows, read the way a grid paints them.
std::vector<int> LinkRows(TDataLink& link)
{
    std::vector<int> ids;
    // Setting the link's active record changes which row the dataset's fields read. The old one is
    // restored before returning so the caller's current row does not shift.
    const int old = link.ActiveRecord();
    for (int i = 0; i < link.RecordCount(); ++i) {
        link.SetActiveRecord(i);
        ids.push_back(CurrentId(*link.DataSet()));
    }
    link.SetActiveRecord(old);
    return ids;
}

// Every event of a dataset, appended to one log.
void RecordEvents(TDataSet& ds, std::vector<std::string>& log)
{
    // on(name) returns a handler that pushes name onto log. log is captured by reference, so it
    // must outlive every event the dataset fires.
    auto on = [&log](const char* name) { return [&log, name](TDataSet*) { log.push_back(name); }; };
    ds.BeforeOpen = on("BeforeOpen");
    ds.AfterOpen = on("AfterOpen");
    ds.BeforeClose = on("BeforeClose");
    ds.AfterClose = on("AfterClose");
    ds.BeforeInsert = on("BeforeInsert");
    ds.AfterInsert = on("AfterInsert");
    ds.BeforeEdit = on("BeforeEdit");
    ds.AfterEdit = on("AfterEdit");
    ds.BeforePost = on("BeforePost");
    ds.AfterPost = on("AfterPost");
    ds.BeforeCancel = on("BeforeCancel");
    ds.AfterCancel = on("AfterCancel");
    ds.BeforeDelete = on("BeforeDelete");
    ds.AfterDelete = on("AfterDelete");
    ds.BeforeScroll = on("BeforeScroll");
    ds.AfterScroll = on("AfterScroll");
    ds.BeforeRefresh = on("BeforeRefresh");
    ds.AfterRefresh = on("AfterRefresh");
    ds.OnNewRecord = on("OnNewRecord");
}

}  // namespace

TEST(DataSetNavigation, EmptyDataSetIsAtBothEnds)
{
    // With no rows the cursor is at both ends, moves go nowhere and fields read null.
    auto ds = MakeDataSet(0);
    EXPECT_TRUE(ds->Bof());
    EXPECT_TRUE(ds->Eof());
    EXPECT_TRUE(ds->IsEmpty());
    EXPECT_EQ(ds->MoveBy(1), 0);
    ds->Last();
    EXPECT_TRUE(ds->Bof() && ds->Eof());
    EXPECT_TRUE(ds->FieldByName(QStringLiteral("id"))->IsNull());
    // Deleting from an empty dataset throws, with a message that starts with the dataset's name.
    EXPECT_THROW(ds->Delete(), EDatabaseError);
    try {
        ds->Delete();
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Items: Cannot perform this operation on an empty dataset"));
    }
}

TEST(DataSetNavigation, MovesStopAtTheEndsAndReportTheDistance)
{
    auto ds = MakeDataSet(5);
    EXPECT_TRUE(ds->Bof());
    EXPECT_FALSE(ds->Eof());
    EXPECT_EQ(CurrentId(*ds), 1);
    // Moving back from the first row returns 0, the distance actually moved.
    EXPECT_EQ(ds->MoveBy(-1), 0);
    EXPECT_EQ(ds->MoveBy(3), 3);
    EXPECT_EQ(CurrentId(*ds), 4);
    EXPECT_FALSE(ds->Bof());
    // Only one row is left past row 4, so MoveBy(10) returns 1 and sets Eof while standing on row
    // 5.
    EXPECT_EQ(ds->MoveBy(10), 1);
    EXPECT_TRUE(ds->Eof());
    EXPECT_EQ(CurrentId(*ds), 5);
    EXPECT_EQ(ds->MoveBy(1), 0);
    ds->First();
    EXPECT_TRUE(ds->Bof());
    EXPECT_EQ(CurrentId(*ds), 1);
    ds->Last();
    EXPECT_TRUE(ds->Eof());
    EXPECT_FALSE(ds->Bof());
    EXPECT_EQ(CurrentId(*ds), 5);
    // From row 5, four steps reach row 1; the result is negative for moves backwards.
    EXPECT_EQ(ds->MoveBy(-10), -4);
    EXPECT_TRUE(ds->Bof());
    EXPECT_EQ(CurrentId(*ds), 1);
}

TEST(DataSetNavigation, ClosedDataSetRefusesMoves)
{
    auto ds = MakeDataSet(2);
    ds->Close();
    try {
        ds->First();
        FAIL();
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Items: Cannot perform this operation on a closed dataset"));
    }
}

TEST(DataSetNavigation, FailedOpenLeavesTheDataSetClosed)
{
    VectorDataSet ds;
    // A dataset built without fields does not open, and after the throw it is fully inactive
    // rather than half-open.
    EXPECT_THROW(ds.Open(), EDatabaseError);
    EXPECT_FALSE(ds.Active());
    EXPECT_EQ(ds.State(), dsInactive);
}

// A grid's link asks for five rows of a dataset of twelve.
TEST(DataSetWindow, GridLinkSeesTheWindowScrollByTheDistanceMoved)
{
    auto ds = MakeDataSet(12);
    TDataSource source;
    source.SetDataSet(ds.get());
    RecordingLink link;
    link.SetDataSource(&source);
    // The dataset takes the link's buffer count as its window size.
    link.SetBufferCount(5);
    EXPECT_EQ(ds->BufferCount(), 5);
    EXPECT_EQ(LinkRows(link), (std::vector<int>{1, 2, 3, 4, 5}));

    struct Step {
        int move;
        int moved;
        int active;
        std::vector<int> rows;
        std::vector<int> scrolls;
    };
    // Traced from row 1 with a window of 1..5. +4 reaches row 5 inside the window. +1 needs row 6,
    // so the window shifts by one. +3 to row 9 shifts it by three to 5..9. -2 to row 7 stays
    // inside. -4 to row 3 lands two above the top, so the window shifts by -2 to 3..7. +20 can
    // only go 9 rows, to row 12, and the window shifts by five to 8..12.
    const std::vector<Step> steps = {
        {4, 4, 4, {1, 2, 3, 4, 5}, {0}},       // inside the window: no shift
        {1, 1, 4, {2, 3, 4, 5, 6}, {1}},       // one row fetched past the bottom edge
        {3, 3, 4, {5, 6, 7, 8, 9}, {3}},
        {-2, -2, 2, {5, 6, 7, 8, 9}, {0}},
        {-4, -4, 0, {3, 4, 5, 6, 7}, {-2}},    // two rows fetched past the top edge
        {20, 9, 4, {8, 9, 10, 11, 12}, {5}},   // stops at the end
    };
    for (const Step& step : steps) {
        link.scrolls.clear();
        // moved is the distance actually travelled, and scrolls holds the shifts the link was told
        // of during this one move.
        EXPECT_EQ(ds->MoveBy(step.move), step.moved) << step.move;
        EXPECT_EQ(link.ActiveRecord(), step.active) << step.move;
        EXPECT_EQ(LinkRows(link), step.rows) << step.move;
        EXPECT_EQ(link.scrolls, step.scrolls) << step.move;
    }
    EXPECT_TRUE(ds->Eof());
    EXPECT_EQ(CurrentId(*ds), 12);
    link.events.clear();
    ds->First();
    // For the jump to the start, the link hears a check of its browse position and then one full
    // change.
    EXPECT_EQ(link.events, (std::vector<std::string>{"checkbrowse", "changed"}));
    EXPECT_EQ(LinkRows(link), (std::vector<int>{1, 2, 3, 4, 5}));
    ds->Last();
    EXPECT_EQ(LinkRows(link), (std::vector<int>{8, 9, 10, 11, 12}));
    // Last leaves the last row at the bottom of the window.
    EXPECT_EQ(link.ActiveRecord(), 4);
}

// Two datasets over the same rows, one reading every row a move passes and one stepping over
// them unread, moved alike with a link of each window size: what the links show, where the
// moves stop and the ends they reach must be the same.
TEST(DataSetWindow, RowsAMoveOnlyPassesAreLeftUnreadAndNeverShown)
{
    const std::vector<int> moves = {25, -7, 100, -3, -100, 3, 12, -60, 40, 1, -1};
    for (const int window : {1, 3, 5}) {
        auto reading = MakeDataSet(40);
        auto skipping = MakeDataSet(40);
        // With skipPassedRows the dataset steps over the rows between start and target without
        // reading them.
        skipping->skipPassedRows = true;
        TDataSource readingSource, skippingSource;
        readingSource.SetDataSet(reading.get());
        skippingSource.SetDataSet(skipping.get());
        RecordingLink readingLink, skippingLink;
        readingLink.SetDataSource(&readingSource);
        skippingLink.SetDataSource(&skippingSource);
        readingLink.SetBufferCount(window);
        skippingLink.SetBufferCount(window);
        // Reset so that rowsRead counts only the rows read during the moves, not those read while
        // filling.
        reading->rowsRead = skipping->rowsRead = 0;
        for (const int move : moves) {
            SCOPED_TRACE(testing::Message() << "window " << window << ", move " << move);
            EXPECT_EQ(skipping->MoveBy(move), reading->MoveBy(move));
            EXPECT_EQ(LinkRows(skippingLink), LinkRows(readingLink));
            EXPECT_EQ(skippingLink.ActiveRecord(), readingLink.ActiveRecord());
            EXPECT_EQ(CurrentId(*skipping), CurrentId(*reading));
            EXPECT_EQ(skipping->Bof(), reading->Bof());
            EXPECT_EQ(skipping->Eof(), reading->Eof());
        }
        // Further moves go on from where the cursor really stands.
        skipping->Prior();
        reading->Prior();
        EXPECT_EQ(CurrentId(*skipping), CurrentId(*reading));
        // Both cursors end on the same row, but the skipping one read fewer rows to get there.
        EXPECT_LT(skipping->rowsRead, reading->rowsRead) << window;
    }
    // A long move with a one-row window reads the row it lands on, not the rows between.
    auto ds = MakeDataSet(100);
    ds->skipPassedRows = true;
    ds->rowsRead = 0;
    // Going from row 1 to row 61 reads only that row.
    EXPECT_EQ(ds->MoveBy(60), 60);
    EXPECT_EQ(CurrentId(*ds), 61);
    EXPECT_EQ(ds->rowsRead, 1);
}

TEST(DataSetWindow, AMoveThatFailsShowsNoRowItLeftUnread)
{
    auto ds = MakeDataSet(30);
    ds->skipPassedRows = true;
    TDataSource source;
    source.SetDataSet(ds.get());
    RecordingLink link;
    link.SetDataSource(&source);
    link.SetBufferCount(3);
    // The row landed on cannot be read: the failure reaches the caller, and the window holds
    // rows read or none, never one stepped over.
    ds->failReadingId = 20;
    // From row 1, 19 steps land on id 20, whose read throws.
    EXPECT_THROW(ds->MoveBy(19), EDatabaseError);
    // Every row the link shows has a real id; none reads as 0.
    for (const int id : LinkRows(link))
        EXPECT_NE(id, 0);
    ds->failReadingId = 0;
    // With the failure removed, First rebuilds the window from rows 1 to 3.
    ds->First();
    EXPECT_EQ(LinkRows(link), (std::vector<int>{1, 2, 3}));
}

TEST(DataSetWindow, SmallerLinkFollowsTheActiveRowInsideALargerWindow)
{
    auto ds = MakeDataSet(12);
    TDataSource source;
    source.SetDataSet(ds.get());
    RecordingLink grid, small;
    grid.SetDataSource(&source);
    grid.SetBufferCount(6);
    small.SetDataSource(&source);
    small.SetBufferCount(2);
    // The dataset keeps the larger of the two buffer counts.
    EXPECT_EQ(ds->BufferCount(), 6);
    ds->MoveBy(3);
    EXPECT_EQ(LinkRows(grid), (std::vector<int>{1, 2, 3, 4, 5, 6}));
    // The small link shows the two rows ending at the current row 4, with its active record at 1,
    // and was scrolled by 2 to get there.
    EXPECT_EQ(LinkRows(small), (std::vector<int>{3, 4}));
    EXPECT_EQ(small.ActiveRecord(), 1);
    EXPECT_EQ(small.scrolls, (std::vector<int>{2}));
    grid.SetDataSource(nullptr);
    // Removing the grid shrinks the window to the small link's 2 without moving the cursor.
    EXPECT_EQ(ds->BufferCount(), 2);
    EXPECT_EQ(CurrentId(*ds), 4);
}

TEST(DataSetWindow, ResyncCentresTheCurrentRow)
{
    auto ds = MakeDataSet(12);
    TDataSource source;
    source.SetDataSet(ds.get());
    RecordingLink link;
    link.SetDataSource(&source);
    link.SetBufferCount(5);
    // From row 1, seven steps reach row 8.
    ds->MoveBy(7);
    const TBookmark mark = ds->GetBookmark();
    ds->First();
    ds->GotoBookmark(mark);
    EXPECT_EQ(CurrentId(*ds), 8);
    // GotoBookmark rebuilds the window around the row, two above it and two below. Row 8 therefore
    // shows as 6..10, with active record 2.
    EXPECT_EQ(LinkRows(link), (std::vector<int>{6, 7, 8, 9, 10}));
    EXPECT_EQ(link.ActiveRecord(), 2);
}

TEST(DataSetEdits, StateTransitionsSendTheirEventsInOrder)
{
    // Each case runs on a fresh three-row dataset with every event logged. The log and the final
    // state are compared to the expected ones.
    struct Case {
        const char* name;
        std::function<void(VectorDataSet&)> act;
        std::vector<std::string> events;
        TDataSetState state;
    };
    const auto setName = [](VectorDataSet& ds) { ds.FieldByName(QStringLiteral("name"))->SetAsString(QStringLiteral("x")); };
    // Insert and Append fire BeforeScroll and AfterScroll around OnNewRecord, because the cursor
    // moves onto the new row. Post in browse state changes nothing and fires nothing.
    const std::vector<Case> cases = {
        {"edit", [](VectorDataSet& ds) { ds.Edit(); }, {"BeforeEdit", "AfterEdit"}, dsEdit},
        {"edit+post",
         [&](VectorDataSet& ds) {
             ds.Edit();
             setName(ds);
             ds.Post();
         },
         {"BeforeEdit", "AfterEdit", "BeforePost", "AfterPost"}, dsBrowse},
        {"edit+cancel",
         [](VectorDataSet& ds) {
             ds.Edit();
             ds.Cancel();
         },
         {"BeforeEdit", "AfterEdit", "BeforeCancel", "AfterCancel"}, dsBrowse},
        {"insert",
         [](VectorDataSet& ds) { ds.Insert(); },
         {"BeforeInsert", "BeforeScroll", "OnNewRecord", "AfterInsert", "AfterScroll"}, dsInsert},
        {"append+post",
         [&](VectorDataSet& ds) {
             ds.Append();
             setName(ds);
             ds.Post();
         },
         {"BeforeInsert", "BeforeScroll", "OnNewRecord", "AfterInsert", "AfterScroll", "BeforePost", "AfterPost"},
         dsBrowse},
        {"insert+cancel",
         [](VectorDataSet& ds) {
             ds.Insert();
             ds.Cancel();
         },
         {"BeforeInsert", "BeforeScroll", "OnNewRecord", "AfterInsert", "AfterScroll", "BeforeCancel",
          "AfterCancel"},
         dsBrowse},
        {"delete", [](VectorDataSet& ds) { ds.Delete(); },
         {"BeforeDelete", "BeforeScroll", "AfterDelete", "AfterScroll"}, dsBrowse},
        {"edited row posted by a move",
         [&](VectorDataSet& ds) {
             ds.Edit();
             setName(ds);
             // Moving off an edited row posts it first, so the Post events come before the scroll.
             ds.Next();
         },
         {"BeforeEdit", "AfterEdit", "BeforePost", "AfterPost", "BeforeScroll", "AfterScroll"}, dsBrowse},
        {"untouched insert dropped by a move",
         [](VectorDataSet& ds) {
             ds.Insert();
             // An inserted row that nothing was written to is cancelled by a move, not posted.
             ds.Next();
         },
         {"BeforeInsert", "BeforeScroll", "OnNewRecord", "AfterInsert", "AfterScroll", "BeforeCancel",
          "AfterCancel", "BeforeScroll", "AfterScroll"},
         dsBrowse},
        {"post in browse state", [](VectorDataSet& ds) { ds.Post(); }, {}, dsBrowse},
        {"refresh", [](VectorDataSet& ds) { ds.Refresh(); }, {"BeforeRefresh", "AfterRefresh"}, dsBrowse},
        {"close", [](VectorDataSet& ds) { ds.Close(); }, {"BeforeClose", "AfterClose"}, dsInactive},
    };
    for (const Case& c : cases) {
        std::vector<std::string> log;
        auto ds = MakeDataSet(3);
        RecordEvents(*ds, log);
        c.act(*ds);
        EXPECT_EQ(log, c.events) << c.name;
        EXPECT_EQ(ds->State(), c.state) << c.name;
    }
}

TEST(DataSetEdits, OpenSendsItsEventsAndStandsOnTheFirstRow)
{
    std::vector<std::string> log;
    auto ds = MakeDataSet(3);
    ds->Close();
    RecordEvents(*ds, log);
    ds->Open();
    // Open fires AfterScroll once, after AfterOpen, as it lands on row 1, with no BeforeScroll.
    EXPECT_EQ(log, (std::vector<std::string>{"BeforeOpen", "AfterOpen", "AfterScroll"}));
    EXPECT_EQ(CurrentId(*ds), 1);
    EXPECT_EQ(ds->State(), dsBrowse);
}

TEST(DataSetEdits, InsertPutsTheRowBeforeTheActiveOneAndAppendAtTheEnd)
{
    auto ds = MakeDataSet(4);
    TDataSource source;
    source.SetDataSet(ds.get());
    RecordingLink link;
    link.SetDataSource(&source);
    link.SetBufferCount(4);
    // From row 1, two steps reach row 3. Insert puts the new row before it, in window slot 2, with
    // every field null.
    ds->MoveBy(2);
    ds->Insert();
    EXPECT_EQ(link.ActiveRecord(), 2);
    EXPECT_TRUE(ds->FieldByName(QStringLiteral("id"))->IsNull());
    ds->FieldByName(QStringLiteral("id"))->SetAsInteger(99);
    ds->Post();
    EXPECT_EQ(CurrentId(*ds), 99);
    std::vector<int> order;
    // Reads the id straight from each stored row's bytes, so the order is the storage order rather
    // than the cursor's.
    for (const auto& row : ds->rows) {
        qint32 id = 0;
        std::memcpy(&id, row.data.data() + 1, sizeof id);
        order.push_back(id);
    }
    // 99 sits where row 3 was, with 3 and 4 after it.
    EXPECT_EQ(order, (std::vector<int>{1, 2, 99, 3, 4}));

    ds->First();
    // Append puts the row at the end even though the cursor stood on the first row.
    ds->Append();
    ds->FieldByName(QStringLiteral("id"))->SetAsInteger(100);
    ds->Post();
    EXPECT_EQ(CurrentId(*ds), 100);
    // The four-row window ends on the appended row 100.
    EXPECT_EQ(LinkRows(link), (std::vector<int>{99, 3, 4, 100}));
    ds->Last();
    EXPECT_EQ(CurrentId(*ds), 100);
    EXPECT_EQ(ds->RecordCount(), 6);
}

TEST(DataSetEdits, CancelledInsertInAFullWindowGivesTheWindowBack)
{
    auto ds = MakeDataSet(6);
    TDataSource source;
    source.SetDataSet(ds.get());
    RecordingLink link;
    link.SetDataSource(&source);
    link.SetBufferCount(3);
    ds->MoveBy(1);
    // The window is full at three rows; the inserted row takes a slot and the count stays 3.
    ds->Insert();
    EXPECT_EQ(link.RecordCount(), 3);
    // Cancel brings back the window 1..3 and returns the cursor to row 2.
    ds->Cancel();
    EXPECT_EQ(LinkRows(link), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(CurrentId(*ds), 2);
    ds->Last();
    ds->Append();
    // An appended row that is then cancelled leaves no stored row behind.
    ds->Cancel();
    EXPECT_EQ(CurrentId(*ds), 6);
    EXPECT_EQ(ds->rows.size(), 6u);
}

TEST(DataSetEdits, EditOnAnEmptyDataSetInserts)
{
    auto ds = MakeDataSet(0);
    ds->Edit();
    EXPECT_EQ(ds->State(), dsInsert);
}

TEST(DataSetEdits, EditingWhileARowIsEditedOrInsertedOnly)
{
    auto ds = MakeDataSet(2);
    // Editing() is true only in the edit and insert states; a closed dataset is not editing.
    EXPECT_FALSE(ds->Editing());
    ds->Edit();
    EXPECT_TRUE(ds->Editing());
    ds->Cancel();
    EXPECT_FALSE(ds->Editing());
    ds->Insert();
    EXPECT_TRUE(ds->Editing());
    ds->Post();
    EXPECT_FALSE(ds->Editing());
    ds->Close();
    EXPECT_FALSE(ds->Editing());
}

TEST(DataSetEdits, ReadOnlyDataSetRefusesChanges)
{
    auto ds = MakeDataSet(2);
    ds->readOnly = true;
    // Each method is called through a member pointer. All four throw the same read-only message,
    // and the state stays browse.
    for (auto act : {&TDataSet::Edit, &TDataSet::Insert, &TDataSet::Append, &TDataSet::Delete}) {
        try {
            (ds.get()->*act)();
            ADD_FAILURE();
        } catch (const EDatabaseError& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("Items: Cannot modify a read-only dataset"));
        }
        EXPECT_EQ(ds->State(), dsBrowse);
    }
}

TEST(DataSetEdits, WritingAFieldOutsideAnEditIsRefused)
{
    auto ds = MakeDataSet(2);
    // The refused write leaves the field at "r1".
    EXPECT_THROW(ds->FieldByName(QStringLiteral("name"))->SetAsString(QStringLiteral("x")), EDatabaseError);
    EXPECT_EQ(ds->FieldByName(QStringLiteral("name"))->AsString(), QStringLiteral("r1"));
    try {
        // UpdateRecord outside an edit throws the not-in-edit message, prefixed with the dataset's
        // name.
        ds->UpdateRecord();
        FAIL();
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Items: Dataset not in edit or insert mode"));
    }
}

TEST(DataSetEdits, RequiredFieldMustHaveAValue)
{
    auto ds = MakeDataSet(1);
    ds->FieldByName(QStringLiteral("name"))->SetRequired(true);
    ds->Append();
    ds->FieldByName(QStringLiteral("id"))->SetAsInteger(7);
    try {
        ds->Post();
        FAIL();
    } catch (const EDatabaseError& e) {
        // The required-field message names the field, not the dataset.
        EXPECT_EQ(e.Message(), QStringLiteral("Field 'name' must have a value"));
    }
    // Said in the words a window gives the field, never the dataset's name.
    ds->FieldByName(QStringLiteral("name"))->SetDisplayLabel(QStringLiteral("Име"));
    try {
        ds->Post();
        FAIL();
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Field 'Име' must have a value"));
    }
    // After the failed posts the row is still being inserted. Giving the value lets the post go
    // through, leaving two stored rows.
    EXPECT_EQ(ds->State(), dsInsert);
    ds->FieldByName(QStringLiteral("name"))->SetAsString(QStringLiteral("ok"));
    ds->Post();
    EXPECT_EQ(ds->rows.size(), 2u);
}

TEST(DataSetErrors, ErrorEventActionsRetryAbortAndFail)
{
    struct Case {
        const char* name;
        std::vector<TDataAction> answers;  // one per call of the handler
        // slotCalls is the number of times the post slot ran, counted as "post" entries in calls.
        int slotCalls;
        bool raises;        // the database error reaches the caller
        bool aborts;        // the silent abort reaches the caller
        TDataSetState state;
    };
    // In "retry until it works", the first two posts throw and each gets daRetry; the third
    // succeeds, so the slot runs three times and the state becomes browse. "retry then fail" stops
    // after the second call.
    const std::vector<Case> cases = {
        {"fail", {daFail}, 1, true, false, dsEdit},
        {"abort", {daAbort}, 1, false, true, dsEdit},
        {"retry then fail", {daRetry, daFail}, 2, true, false, dsEdit},
        {"retry until it works", {daRetry, daRetry}, 3, false, false, dsBrowse},
    };
    for (const Case& c : cases) {
        auto ds = MakeDataSet(2);
        int failures = 0;
        ds->failPost = [&] {
            // Throws "locked" for as many calls as the case has answers, then lets the post
            // through.
            if (failures++ < int(c.answers.size())) throw EDatabaseError(QStringLiteral("locked"));
        };
        size_t handled = 0;
        ds->OnPostError = [&](TDataSet* sender, Exception& error, TDataAction& action) {
            EXPECT_EQ(sender, ds.get());
            EXPECT_EQ(error.Message(), QStringLiteral("locked"));
            // The handler always starts with daFail as the preset action.
            EXPECT_EQ(action, daFail);
            // Once the scripted answers run out, the action stays at daFail.
            action = handled < c.answers.size() ? c.answers[handled] : daFail;
            ++handled;
        };
        ds->Edit();
        ds->FieldByName(QStringLiteral("name"))->SetAsString(QStringLiteral("new"));
        bool raised = false, aborted = false;
        try {
            ds->Post();
        } catch (const EAbort&) {
            aborted = true;
        } catch (const EDatabaseError&) {
            raised = true;
        }
        int posts = 0;
        for (const auto& call : ds->calls) posts += call == "post";
        EXPECT_EQ(posts, c.slotCalls) << c.name;
        EXPECT_EQ(raised, c.raises) << c.name;
        EXPECT_EQ(aborted, c.aborts) << c.name;
        EXPECT_EQ(ds->State(), c.state) << c.name;
        // Whatever the outcome, the value written during the edit is kept.
        EXPECT_EQ(ds->FieldByName(QStringLiteral("name"))->AsString(), QStringLiteral("new")) << c.name;
    }
}

TEST(DataSetErrors, WithoutAHandlerTheErrorPassesAndEditAndDeleteHaveTheirOwnEvents)
{
    auto ds = MakeDataSet(3);
    ds->failEdit = [] { throw EDatabaseError(QStringLiteral("row locked")); };
    // With no OnEditError set, the error reaches the caller and the state stays browse.
    EXPECT_THROW(ds->Edit(), EDatabaseError);
    EXPECT_EQ(ds->State(), dsBrowse);
    int editErrors = 0;
    ds->OnEditError = [&](TDataSet*, Exception&, TDataAction& action) {
        ++editErrors;
        action = daAbort;
    };
    // daAbort turns the error into EAbort.
    EXPECT_THROW(ds->Edit(), EAbort);
    EXPECT_EQ(editErrors, 1);
    EXPECT_EQ(ds->State(), dsBrowse);

    int tries = 0;
    ds->failDelete = [&] {
        if (tries++ == 0) throw EDatabaseError(QStringLiteral("busy"));
    };
    // The first delete attempt fails, and daRetry repeats it. The second attempt succeeds, so two
    // rows remain and the cursor is on row 2.
    ds->OnDeleteError = [](TDataSet*, Exception&, TDataAction& action) { action = daRetry; };
    ds->Delete();
    EXPECT_EQ(ds->rows.size(), 2u);
    EXPECT_EQ(CurrentId(*ds), 2);
}

TEST(DataSetErrors, OnlyDatabaseErrorsGoToTheEvent)
{
    auto ds = MakeDataSet(1);
    ds->failPost = [] { throw EConvertError(QStringLiteral("bad")); };
    int handled = 0;
    ds->OnPostError = [&](TDataSet*, Exception&, TDataAction&) { ++handled; };
    ds->Edit();
    // EConvertError is not a database error, so the handler is skipped and the error passes
    // straight through.
    EXPECT_THROW(ds->Post(), EConvertError);
    EXPECT_EQ(handled, 0);
}

TEST(DataSetBookmarks, BookmarksSurviveDeletesOfOtherRows)
{
    auto ds = MakeDataSet(6);
    // From row 1, three steps reach row 4.
    ds->MoveBy(3);
    const TBookmark four = ds->GetBookmark();
    ds->First();
    const TBookmark one = ds->GetBookmark();
    EXPECT_LT(ds->CompareBookmarks(one, four), 0);
    EXPECT_GT(ds->CompareBookmarks(four, one), 0);
    EXPECT_EQ(ds->CompareBookmarks(four, four), 0);
    // An empty bookmark sorts after any valid one.
    EXPECT_EQ(ds->CompareBookmarks(TBookmark(), four), 1);
    EXPECT_EQ(ds->CompareBookmarks(four, TBookmark()), -1);
    // Deleting row 1 moves the cursor to row 2. Only the deleted row's bookmark becomes invalid.
    ds->Delete();
    EXPECT_EQ(CurrentId(*ds), 2);
    EXPECT_FALSE(ds->BookmarkValid(one));
    EXPECT_TRUE(ds->BookmarkValid(four));
    ds->GotoBookmark(four);
    EXPECT_EQ(CurrentId(*ds), 4);
    // A failed GotoBookmark leaves the cursor where it was.
    EXPECT_THROW(ds->GotoBookmark(one), EDatabaseError);
    EXPECT_EQ(CurrentId(*ds), 4);
    // A bookmark cut short is refused before the descendant reads it.
    EXPECT_THROW(ds->GotoBookmark(four.left(four.size() - 1)), EDatabaseError);
    EXPECT_EQ(CurrentId(*ds), 4);
}

TEST(DataSetBookmarks, AnInsertedRecordHasNoBookmark)
{
    auto ds = MakeDataSet(2);
    ds->Insert();
    // The row being inserted is not stored yet, so it has no bookmark.
    EXPECT_TRUE(ds->GetBookmark().isEmpty());
}

TEST(DataSetControls, DisableControlsNestsAndTheLastEnableSendsOneChange)
{
    auto ds = MakeDataSet(8);
    TDataSource source;
    source.SetDataSet(ds.get());
    RecordingLink link;
    link.SetDataSource(&source);
    link.events.clear();
    // Two Disables need two Enables. The moves and edits in between are not reported.
    ds->DisableControls();
    ds->DisableControls();
    ds->Next();
    ds->Last();
    ds->Edit();
    ds->Cancel();
    ds->EnableControls();
    // After only one Enable, controls are still off and the link has heard nothing.
    EXPECT_TRUE(ds->ControlsDisabled());
    EXPECT_TRUE(link.events.empty());
    ds->EnableControls();
    EXPECT_FALSE(ds->ControlsDisabled());
    // The last Enable sends a single "changed" that covers all the work done meanwhile.
    EXPECT_EQ(link.events, (std::vector<std::string>{"changed"}));

    link.events.clear();
    ds->DisableControls();
    // The dataset is still editing when controls come back, so the link hears "editing" before
    // "changed".
    ds->Edit();
    ds->EnableControls();
    EXPECT_EQ(link.events, (std::vector<std::string>{"editing", "changed"}));
}

// The guard gives the controls back on the way out of a failure as on the way out of success;
// a control that fails on being given back lets the first failure through, and says its own
// failure only when nothing else failed.
TEST(DataSetControls, TheGuardEnablesOnEveryPathAndKeepsTheFirstFailure)
{
    // Logs DataSetChanged like RecordingLink, then throws if told to, so handing the controls back
    // can itself fail.
    struct FailingLink : RecordingLink {
        bool fail = false;
        void DataSetChanged() override
        {
            RecordingLink::DataSetChanged();
            if (fail) throw EDatabaseError(QStringLiteral("link"));
        }
    };
    auto ds = MakeDataSet(4);
    TDataSource source;
    source.SetDataSet(ds.get());
    FailingLink link;
    link.SetDataSource(&source);
    // Runs the body and returns the text of the database error it threw, or an empty string if
    // none.
    const auto failureOf = [](const std::function<void()>& run) {
        try {
            run();
        } catch (const EDatabaseError& error) {
            return QString::fromUtf8(error.what());
        }
        return QString();
    };
    for (const bool linkFails : {false, true}) {
        SCOPED_TRACE(linkFails);
        link.fail = linkFails;
        link.events.clear();
        EXPECT_EQ(failureOf([&] {
                      // The guard's scope ends during the throw, and afterwards the controls are
                      // back on and one "changed" was sent.
                      TControlsOff off(ds.get());
                      ds->Next();
                      // Even when the link also fails, "post refused" is what comes out, not
                      // "link".
                      throw EDatabaseError(QStringLiteral("post refused"));
                  }),
                  QStringLiteral("post refused"));
        EXPECT_FALSE(ds->ControlsDisabled());
        EXPECT_EQ(link.events, (std::vector<std::string>{"changed"}));
        EXPECT_EQ(failureOf([&] {
                      TControlsOff off(ds.get());
                      // Two nested guards, with nothing else failing, so the link's own failure is
                      // the one that comes out.
                      TControlsOff nested(ds.get());
                      ds->Next();
                  }),
                  linkFails ? QStringLiteral("link") : QString());
        EXPECT_FALSE(ds->ControlsDisabled());
    }
    // A guard over no dataset must be built and destroyed without error.
    TControlsOff none(nullptr);
}

TEST(DataSetFields, CalculatedFieldsFollowTheRowAndItsEdits)
{
    auto ds = std::make_unique<VectorDataSet>();
    ds->FieldDefs().Add(QStringLiteral("qty"), ftInteger);
    ds->FieldDefs().Add(QStringLiteral("price"), ftFloat);
    // The fields are made from the definitions by hand, so the calculated field can be added
    // beside them before opening.
    for (int i = 0; i < 2; ++i) ds->FieldDefs()[i]->CreateField(ds.get());
    auto* total = new TFloatField(ds.get());
    total->SetFieldName(QStringLiteral("total"));
    total->SetFieldKind(fkCalculated);
    total->SetDataSet(ds.get());
    int calcs = 0;
    // Runs in the dsCalcFields state and sets total = qty * price: 2 * 2.5 = 5 on row one and 3 *
    // 10 = 30 on row two.
    ds->OnCalcFields = [&](TDataSet* d) {
        ++calcs;
        EXPECT_EQ(d->State(), dsCalcFields);
        d->FieldByName(QStringLiteral("total"))->SetAsFloat(d->FieldByName(QStringLiteral("qty"))->AsInteger() *
                                                            d->FieldByName(QStringLiteral("price"))->AsFloat());
    };
    ds->AddRow({2, 2.5});
    ds->AddRow({3, 10.0});
    ds->Open();
    EXPECT_EQ(total->AsFloat(), 5.0);
    ds->Next();
    EXPECT_EQ(total->AsFloat(), 30.0);
    ds->Edit();
    ds->FieldByName(QStringLiteral("qty"))->SetAsInteger(4);
    // Writing qty during the edit recalculates at once: 4 * 10 = 40.
    EXPECT_EQ(total->AsFloat(), 40.0);
    // With automatic calculation off, changing qty to 5 leaves total at 40.
    ds->SetAutoCalcFields(false);
    ds->FieldByName(QStringLiteral("qty"))->SetAsInteger(5);
    EXPECT_EQ(total->AsFloat(), 40.0);
    ds->Cancel();
    // Cancel goes back to qty 3 and total 30.
    EXPECT_EQ(total->AsFloat(), 30.0);
    EXPECT_GT(calcs, 0);
    EXPECT_EQ(ds->CalcFieldsSize(), 1 + 8);
    // Detaching the calculated field from its open dataset throws.
    EXPECT_THROW(total->SetDataSet(nullptr), EDatabaseError);
}

TEST(DataSetFields, LookupFieldsReadTheirValueFromTheLookupDataSet)
{
    auto clients = std::make_unique<VectorDataSet>();
    clients->FieldDefs().Add(QStringLiteral("cid"), ftInteger);
    clients->FieldDefs().Add(QStringLiteral("cname"), ftString, 30);
    clients->AddRow({1, QStringLiteral("Ivanov")});
    clients->AddRow({2, QStringLiteral("Петров")});
    clients->Open();

    auto orders = std::make_unique<VectorDataSet>();
    orders->FieldDefs().Add(QStringLiteral("client_id"), ftInteger);
    orders->FieldDefs()[0]->CreateField(orders.get());
    auto* client = new TStringField(orders.get());
    client->SetFieldName(QStringLiteral("client"));
    client->SetSize(30);
    // For each order row, the value of client_id is looked up in clients' cid, and the cname of
    // the row found becomes the field's value.
    client->SetFieldKind(fkLookup);
    client->SetLookupDataSet(clients.get());
    client->SetKeyFields(QStringLiteral("client_id"));
    client->SetLookupKeyFields(QStringLiteral("cid"));
    client->SetLookupResultField(QStringLiteral("cname"));
    client->SetDataSet(orders.get());
    orders->AddRow({2});
    orders->AddRow({1});
    orders->AddRow({3});
    orders->Open();
    EXPECT_EQ(client->AsString(), QStringLiteral("Петров"));
    orders->Next();
    EXPECT_EQ(client->AsString(), QStringLiteral("Ivanov"));
    orders->Next();
    // client_id 3 has no match, so the lookup reads null while the key field still reads 3.
    EXPECT_TRUE(client->IsNull());
    EXPECT_EQ(orders->FieldByName(QStringLiteral("client_id"))->AsInteger(), 3);
    // Destroying the lookup dataset clears the field's pointer to it.
    clients.reset();
    EXPECT_EQ(client->LookupDataSet(), nullptr);
}

TEST(DataSetFields, FilterRecordHidesRows)
{
    auto ds = MakeDataSet(6);
    // Runs in the dsFilter state and rejects rows with odd ids.
    ds->OnFilterRecord = [](TDataSet* d, bool& accept) {
        EXPECT_EQ(d->State(), dsFilter);
        accept = d->FieldByName(QStringLiteral("id"))->AsInteger() % 2 == 0;
    };
    // With the filter on, First and Next walk only rows 2, 4 and 6.
    ds->SetFiltered(true);
    ds->First();
    std::vector<int> ids;
    while (!ds->Eof()) {
        ids.push_back(CurrentId(*ds));
        ds->Next();
    }
    EXPECT_EQ(ids, (std::vector<int>{2, 4, 6}));
}

TEST(DataSetFields, FieldValuesAndFieldByName)
{
    auto ds = MakeDataSet(2);
    EXPECT_EQ(ds->FieldValues(QStringLiteral("id")), TVariant(1));
    // Names separated by ';' give an array of the values in that order, so index 1 is the name.
    const TVariant both = ds->FieldValues(QStringLiteral("id;name"));
    ASSERT_TRUE(both.IsArray());
    EXPECT_EQ(both[1], TVariant(QStringLiteral("r1")));
    try {
        ds->FieldByName(QStringLiteral("nope"));
        FAIL();
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Items: Field 'nope' not found"));
    }
    // Locate finds row 2 by name and moves there. RecNo counts from 1.
    EXPECT_TRUE(ds->Locate(QStringLiteral("name"), TVariant(QStringLiteral("r2")), {}));
    EXPECT_EQ(CurrentId(*ds), 2);
    EXPECT_EQ(ds->RecNo(), 2);
    EXPECT_EQ(ds->RecordCount(), 2);
}

TEST(DataSetLifecycle, StoredActiveOpensWhenLoadingEnds)
{
    auto ds = std::make_unique<VectorDataSet>();
    ds->FieldDefs().Add(QStringLiteral("id"), ftInteger);
    ds->AddRow({5});
    ds->BeginLoading();
    // While loading, setting Active is held back. Loaded then opens the dataset, which stands on
    // its one row, id 5.
    ds->SetActive(true);
    EXPECT_FALSE(ds->Active());
    ds->Loaded();
    EXPECT_TRUE(ds->Active());
    EXPECT_EQ(CurrentId(*ds), 5);
}

TEST(DataSetLifecycle, AppendRecordAndInsertRecordPostWholeRows)
{
    auto ds = MakeDataSet(2);
    // An empty TVariant leaves price null.
    ds->AppendRecord({TVariant(10), TVariant(QStringLiteral("ten")), TVariant()});
    EXPECT_EQ(CurrentId(*ds), 10);
    EXPECT_TRUE(ds->FieldByName(QStringLiteral("price"))->IsNull());
    ds->First();
    // InsertRecord puts the row before the current first row, so First then reads id 0.
    ds->InsertRecord({TVariant(0), TVariant(QStringLiteral("zero")), TVariant(1.0)});
    ds->First();
    EXPECT_EQ(CurrentId(*ds), 0);
    EXPECT_EQ(ds->RecordCount(), 4);
    // A string that cannot be an integer fails the whole record. The insert is undone, the state
    // goes back to browse and the count stays 4.
    EXPECT_THROW(ds->AppendRecord({TVariant(QStringLiteral("not a number"))}), EDatabaseError);
    EXPECT_EQ(ds->State(), dsBrowse);
    EXPECT_EQ(ds->RecordCount(), 4);
}

TEST(DataSetLifecycle, ClosingPostsAPendingChange)
{
    auto ds = MakeDataSet(2);
    ds->Edit();
    ds->FieldByName(QStringLiteral("name"))->SetAsString(QStringLiteral("kept"));
    // Close posts the pending edit, so after reopening the name reads "kept".
    ds->Close();
    ds->Open();
    EXPECT_EQ(ds->FieldByName(QStringLiteral("name"))->AsString(), QStringLiteral("kept"));
}

TEST(DataSetWindow, DeletesRefillTheWindowAndShrinkingKeepsTheActiveRow)
{
    auto ds = MakeDataSet(6);
    TDataSource source;
    source.SetDataSet(ds.get());
    RecordingLink link;
    link.SetDataSource(&source);
    link.SetBufferCount(3);
    // With a window of 3, Last shows 4..6. Deleting row 6 makes row 5 current, with the window
    // 3..5.
    ds->Last();
    ds->Delete();
    EXPECT_EQ(CurrentId(*ds), 5);
    EXPECT_EQ(LinkRows(link), (std::vector<int>{3, 4, 5}));
    ds->MoveBy(-1);
    // Deleting row 4 makes row 5 current in slot 2, with the window 2, 3, 5.
    ds->Delete();
    EXPECT_EQ(CurrentId(*ds), 5);
    EXPECT_EQ(LinkRows(link), (std::vector<int>{2, 3, 5}));
    EXPECT_EQ(link.ActiveRecord(), 2);
    // Shrinking to one row keeps the current row 5 as the only one shown.
    link.SetBufferCount(1);
    EXPECT_EQ(ds->BufferCount(), 1);
    EXPECT_EQ(CurrentId(*ds), 5);
    EXPECT_EQ(LinkRows(link), (std::vector<int>{5}));
    // Two steps back from row 5 pass row 3 and land on row 2.
    EXPECT_EQ(ds->MoveBy(-2), -2);
    EXPECT_EQ(CurrentId(*ds), 2);
    // Growing to four fills the window around the current row: 1, 2, 3, 5, with row 2 in slot 1.
    link.SetBufferCount(4);
    EXPECT_EQ(LinkRows(link), (std::vector<int>{1, 2, 3, 5}));
    EXPECT_EQ(link.ActiveRecord(), 1);
    ds->First();
    // First needs no shift, since row 1 is already in the window.
    EXPECT_EQ(LinkRows(link), (std::vector<int>{1, 2, 3, 5}));
    while (!ds->IsEmpty()) ds->Delete();
    EXPECT_TRUE(ds->Bof() && ds->Eof());
    // Once every row is gone, the cursor is at both ends and the link shows no rows.
    EXPECT_EQ(link.RecordCount(), 0);
}
