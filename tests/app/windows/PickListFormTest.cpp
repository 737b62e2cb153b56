// What the cars and clients windows share: deletes refused while an order names the row, asked
// only with questions on, and never through the grid's own delete; searches as you type that
// store nothing; sorting by a title click; picking into the order and returning on "&Изход".

#include "ListWindowFixture.h"

#include "app/windows/uCars.h"
#include "app/windows/uClients.h"
#include "controls/FlatButton.h"
#include "platform/toolkit/gui/DBGrid.h"
#include "platform/toolkit/gui/StandardControls.h"

namespace {

// The delete question is recognised by this exact text when a test answers it through
// host_.AnswerQuestion, so it must match the window's wording character for character.
const QString kDeleteQuestion = QStringLiteral("Текущия ред от таблицата ще бъде премахнат !");
// Expected when the check for orders naming the row cannot run;
// AFailingReferenceQueryRefusesTheDelete makes that query fail on purpose.
const QString kDeleteFailed = QStringLiteral("Поради възникнала грешка, записът не бе премахнат !");

// One of the two windows, as a test sees it.
struct TListCase {
    // The form's name is what host_.OnForm waits for, and with its first character dropped it also
    // names the instantiated tests ("fCars" gives "Cars").
    const char* FormName;
    const char* TableName;
    // The refusal shown for a row an order still names; the \r in it is part of the text the
    // window shows.
    const char* InUseText;
    // The window and the table are reached through functions called at test time, so each call
    // sees the globals as they are while the program runs, not as they were when kCases was built.
    TPickListForm* (*Window)();
    TDaoTable* (*Table)();
    // A search box, what is typed, the id it finds.
    int SearchBox;
    const char* Typed;
    int Found;
    // A column whose title click sorts, and the ids in that order.
    const char* SortField;
    QStringList SortedIds;
};

// Lets gtest print a parameter by its form name in failure messages.
std::ostream& operator<<(std::ostream& out, const TListCase& c)
{
    return out << c.FormName;
}

// In the seeded data ids 1 to 3 are each named by some order and id 4 by none; typing "са5" into
// the cars' box 0 lands on car 2, and a title click on frame_num walks the cars as 3, 1, 2, 4.
const TListCase kCases[] = {
    {"fCars", "car",
     "За да премахнете този автомобил от списъка,\rтрябва да изтриете всичките документи свързани с него .",
     [] { return static_cast<TPickListForm*>(fCars); }, [] { return DM->tblCar; }, 0, "са5", 2, "frame_num",
     {"3", "1", "2", "4"}},
    {"fClients", "client",
     "За да премахнете този клиент от списъка,\rтрябва да изтриете всичките документи свързани с него .",
     [] { return static_cast<TPickListForm*>(fClients); }, [] { return DM->tblClient; }, 1, "елена", 4, "name",
     {"1", "3", "4", "2"}},
};

class PickListTest : public ListWindowTest, public testing::WithParamInterface<TListCase> {
protected:
    TPickListForm* Window() const { return GetParam().Window(); }
    TDaoTable* Table() const { return GetParam().Table(); }
    // 1 while the row is still stored, 0 once it has been deleted.
    qint64 Count(int id) const
    {
        return Scalar(QStringLiteral("SELECT count(*) FROM %1 WHERE id=%2").arg(QString::fromLatin1(GetParam().TableName)).arg(id));
    }
    // Opens the window as a list from the menu and runs `script` in it.
    void OpenList(bool editable, const std::function<void()>& script)
    {
        // Whether order changes are allowed decides whether the list opens editable, with its
        // delete button and editing label.
        AllowOrderChanges(editable);
        // The script runs while the window is up, and mrCancel then closes it; the handler is
        // registered first so it is in place when ShowAsList opens the window.
        host_.OnForm(QString::fromLatin1(GetParam().FormName), [&](TForm&) {
            script();
            return mrCancel;
        });
        Window()->ShowAsList();
    }
};

// Each of ids 1, 2 and 3 must give exactly the in-use message and stay stored.
TEST_P(PickListTest, ARowNamedByAnyOrderIsNotDeleted)
{
    fSetings->cbMessages->SetChecked(true);
    for (const int id : {1, 2, 3}) {
        // Cleared on every round so Messages() holds only this id's refusal.
        host_.ClearShown();
        OpenList(true, [&] {
            GoTo(Table(), id);
            Window()->bDel->Click();
        });
        EXPECT_EQ(Messages(), QStringList{QString::fromUtf8(GetParam().InUseText)}) << id;
        EXPECT_EQ(Count(id), 1) << id;
    }
}

// Questions on and No keeps the row; questions off keeps it without asking; questions on and Yes
// deletes it. The Yes case comes last because it removes row 4 for good.
TEST_P(PickListTest, ARowNoOrderNamesGoesOnlyOnYesWithQuestionsOn)
{
    const struct {
        bool messages;
        TModalResult answer;
        qint64 left;
    } cases[] = {{true, mrNo, 1}, {false, mrNone, 1}, {true, mrYes, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        fSetings->cbMessages->SetChecked(c.messages);
        // With questions off nothing is asked, so no answer is set up.
        if (c.answer != mrNone) host_.AnswerQuestion(kDeleteQuestion, c.answer);
        OpenList(true, [&] {
            GoTo(Table(), 4);
            Window()->bDel->Click();
        });
        EXPECT_EQ(Count(4), c.left);
    }
    // No delete attempt may leave the table in an edit or insert state.
    EXPECT_EQ(Table()->State(), dsBrowse);
}

// While the question is open the cursor moves to row 1, yet row 4 is the one that goes, so the
// window must keep the row it asked about rather than delete wherever the cursor stands.
TEST_P(PickListTest, TheRowAskedAboutIsTheOneDeletedWhereverTheCursorWentMeanwhile)
{
    fSetings->cbMessages->SetChecked(true);
    host_.OnForm(QStringLiteral("fMyMessage"), [&](TForm&) {
        GoTo(Table(), 1);
        return mrYes;
    });
    OpenList(true, [&] {
        GoTo(Table(), 4);
        Window()->bDel->Click();
    });
    EXPECT_EQ(Count(4), 0);
    EXPECT_EQ(Count(1), 1);
}

// Ctrl+Del must pass through the window's own delete: row 1 gets the in-use refusal instead of the
// grid removing it directly.
TEST_P(PickListTest, CtrlDelInAnEditableListRunsTheWindowsDelete)
{
    fSetings->cbMessages->SetChecked(true);
    OpenList(true, [&] {
        EXPECT_TRUE(Window()->bDel->isVisibleTo(Window()));
        EXPECT_FALSE(Window()->DBGrid1->ReadOnly());
        GoTo(Table(), 1);
        Window()->DBGrid1->setFocus();
        PressKey(Window()->DBGrid1, Qt::Key_Delete, Qt::ControlModifier);
    });
    EXPECT_EQ(Messages(), QStringList{QString::fromUtf8(GetParam().InUseText)});
    EXPECT_EQ(Count(1), 1);
}

// Even a direct Delete on the table throws for a named row, so no path around the window removes
// it.
TEST_P(PickListTest, TheDataModuleRefusesToDeleteANamedRowOnEveryPath)
{
    GoTo(Table(), 2);
    EXPECT_THROW(Table()->Delete(), std::exception);
    EXPECT_EQ(Count(2), 1);
}

// With sale renamed the reference query fails; that must refuse the delete with kDeleteFailed, not
// count as "no order names it".
TEST_P(PickListTest, AFailingReferenceQueryRefusesTheDelete)
{
    fSetings->cbMessages->SetChecked(true);
    host_.AnswerQuestion(kDeleteQuestion, mrYes);
    Execute(QStringLiteral("ALTER TABLE sale RENAME TO sale_elsewhere"));
    OpenList(true, [&] {
        GoTo(Table(), 4);
        Window()->bDel->Click();
    });
    EXPECT_TRUE(Shown(kDeleteFailed));
    EXPECT_EQ(Count(4), 1);
}

// Opened read-only; setting a box's text alone moves the cursor, and the search must not put the
// table into edit.
TEST_P(PickListTest, ASearchFindsByPrefixWithoutCase)
{
    OpenList(false, [&] {
        GoTo(Table(), 1);
        Window()->SearchBoxes[GetParam().SearchBox]->SetText(QString::fromUtf8(GetParam().Typed));
        EXPECT_EQ(CurrentId(Table()), GetParam().Found);
        EXPECT_EQ(Table()->State(), dsBrowse);
    });
}

TEST_P(PickListTest, ASearchInAnEmptyTableStoresNothing)
{
    // Sale rows go first, as they are what names cars and clients; Close and Open reload the now
    // empty table.
    Execute(QStringLiteral("DELETE FROM sale; DELETE FROM %1;").arg(QString::fromLatin1(GetParam().TableName)));
    Table()->Close();
    Table()->Open();
    OpenList(true, [&] {
        // A search in an empty table must neither start an insert nor leave a record behind.
        for (TEdit* box : Window()->SearchBoxes) {
            box->SetText(QStringLiteral("а"));
            EXPECT_EQ(Table()->State(), dsBrowse);
            EXPECT_TRUE(Table()->IsEmpty());
        }
    });
    EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM %1").arg(QString::fromLatin1(GetParam().TableName))), 0);
}

TEST_P(PickListTest, ATitleClickSortsByThatColumn)
{
    OpenList(false, [&] {
        TDBGrid* grid = Window()->DBGrid1;
        TColumn* column = nullptr;
        for (int i = 0; i < grid->Columns().Count(); ++i)
            if (grid->Columns()[i]->FieldName() == QLatin1String(GetParam().SortField)) column = grid->Columns()[i];
        ASSERT_NE(column, nullptr);
        // The grid's title-click handler is called directly, then the table is walked from First
        // to Eof to read the resulting order.
        grid->OnTitleClick(grid, column);
        QStringList ids;
        for (Table()->First(); !Table()->Eof(); Table()->Next()) ids << Table()->FieldByName(QStringLiteral("id"))->AsString();
        EXPECT_EQ(ids, GetParam().SortedIds);
    });
}

// In pick mode the window offers bYes, hides delete and the editing label and keeps the grid
// read-only; a double click on row 3 returns mrOk, puts "3" into the order and marks it changed.
TEST_P(PickListTest, APickFillsTheOrderAndMarksItChanged)
{
    GoTo(Table(), 1);
    app::OrderDirty = false;
    host_.OnForm(QString::fromLatin1(GetParam().FormName), [&](TForm&) {
        EXPECT_TRUE(Window()->bYes->isVisibleTo(Window()));
        EXPECT_FALSE(Window()->bDel->isVisibleTo(Window()));
        EXPECT_FALSE(Window()->lblEditing->isVisibleTo(Window()));
        EXPECT_TRUE(Window()->DBGrid1->ReadOnly());
        GoTo(Table(), 3);
        Window()->DBGrid1->OnDblClick(Window()->DBGrid1);
        // mrNone leaves the window's own result, set by the double click, as what ShowForPick
        // returns.
        return mrNone;
    });
    EXPECT_EQ(Window()->ShowForPick(), mrOk);
    EXPECT_EQ(shownInOrder, QStringList{QStringLiteral("3")});
    EXPECT_TRUE(app::OrderDirty);
    EXPECT_EQ(CurrentId(Table()), 3);
}

// Cancelling must put the table back on row 2, where it stood before the pick, and touch nothing
// in the order.
TEST_P(PickListTest, CancellingAPickReturnsToTheRowBefore)
{
    GoTo(Table(), 2);
    host_.OnForm(QString::fromLatin1(GetParam().FormName), [&](TForm&) {
        GoTo(Table(), 4);
        Window()->bCancel->Click();
        return mrNone;
    });
    EXPECT_EQ(Window()->ShowForPick(), mrCancel);
    EXPECT_EQ(CurrentId(Table()), 2);
    EXPECT_TRUE(shownInOrder.isEmpty());
    EXPECT_FALSE(app::OrderDirty);
}

// From the menu a double click picks only while the order is being edited: with editing off it
// neither closes the window nor changes the order.
TEST_P(PickListTest, AListFromTheMenuPicksOnlyWhileTheOrderIsEdited)
{
    for (const bool editing : {false, true}) {
        orderEditing = editing;
        app::OrderDirty = false;
        shownInOrder.clear();
        OpenList(false, [&] {
            EXPECT_FALSE(Window()->bYes->isVisibleTo(Window()));
            EXPECT_TRUE(Window()->DBGrid1->ReadOnly());
            GoTo(Table(), 4);
            Window()->DBGrid1->OnDblClick(Window()->DBGrid1);
            EXPECT_EQ(Window()->ModalResult(), editing ? mrOk : mrNone);
        });
        EXPECT_EQ(shownInOrder, editing ? QStringList{QStringLiteral("4")} : QStringList{}) << editing;
        EXPECT_EQ(app::OrderDirty, editing);
    }
}

// Leaving a menu list keeps the cursor where the user moved it, unlike cancelling a pick.
TEST_P(PickListTest, ExitFromTheListLeavesTheTableWhereTheUserLeftIt)
{
    GoTo(Table(), 1);
    OpenList(false, [&] {
        GoTo(Table(), 3);
        Window()->bCancel->Click();
    });
    EXPECT_EQ(CurrentId(Table()), 3);
}

TEST_P(PickListTest, KeysInTheGrid)
{
    GoTo(Table(), 1);
    host_.OnForm(QString::fromLatin1(GetParam().FormName), [&](TForm&) {
        TDBGrid* grid = Window()->DBGrid1;
        grid->setFocus();
        // Tab moves the focus on to bYes; Return, sent with its text as a keyboard gives it, picks
        // the current row 1.
        PressKey(grid, Qt::Key_Tab);
        EXPECT_EQ(Window()->ActiveControl(), Window()->bYes);
        grid->setFocus();
        PressKey(grid, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        return mrNone;
    });
    EXPECT_EQ(Window()->ShowForPick(), mrOk);
    EXPECT_EQ(shownInOrder, QStringList{QStringLiteral("1")});

    host_.OnForm(QString::fromLatin1(GetParam().FormName), [&](TForm&) {
        Window()->SearchBoxes[0]->setFocus();
        // Escape in a search box cancels the pick.
        PressKey(Window()->SearchBoxes[0], Qt::Key_Escape, Qt::NoModifier, QStringLiteral("\x1b"));
        return mrNone;
    });
    EXPECT_EQ(Window()->ShowForPick(), mrCancel);
}

// The third opening asks for a read-only list, yet delete stays visible and the grid writable:
// once editing mode has been shown it is kept.
TEST_P(PickListTest, TheEditingModeFollowsTheSettingsAndStaysOnceShown)
{
    OpenList(false, [&] {
        EXPECT_FALSE(Window()->bDel->isVisibleTo(Window()));
        EXPECT_FALSE(Window()->lblEditing->isVisibleTo(Window()));
    });
    OpenList(true, [&] {
        EXPECT_TRUE(Window()->bDel->isVisibleTo(Window()));
        EXPECT_TRUE(Window()->lblEditing->isVisibleTo(Window()));
    });
    OpenList(false, [&] {
        EXPECT_TRUE(Window()->bDel->isVisibleTo(Window()));
        EXPECT_FALSE(Window()->DBGrid1->ReadOnly());
    });
}

INSTANTIATE_TEST_SUITE_P(CarsAndClients, PickListTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<TListCase>& info) {
                             // FormName + 1 drops the leading "f", so the tests read as Cars and
                             // Clients.
                             return std::string(info.param.FormName + 1);
                         });

}  // namespace
