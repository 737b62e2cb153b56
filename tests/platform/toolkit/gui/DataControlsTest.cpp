#include "platform/toolkit/gui/GridTestDataSet.h"

#include "platform/toolkit/DataSource.h"
#include "platform/toolkit/Exceptions.h"
#include "platform/toolkit/Fields.h"
#include "platform/toolkit/gui/DBControls.h"
#include "platform/toolkit/gui/DBGrid.h"
#include "platform/toolkit/gui/Form.h"
#include "platform/toolkit/gui/ScriptedUiHost.h"
#include "platform/toolkit/gui/StandardControls.h"

#include <QApplication>
#include <QHeaderView>
#include <QComboBox>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>

namespace {

// A window with a grid and two edits over a three-row dataset.
class DataForm : public TForm {
public:
    DataForm()
    {
        setObjectName("fData");
        data.rows = {{1, "Bolt", 5}, {2, "Nut", 3}, {3, "Washer", 0}};
        source.SetDataSet(&data);
        auto* layout = new QVBoxLayout(this);
        grid = new TDBGrid(this);
        grid->setObjectName("DBGrid1");
        grid->SetDataSource(&source);
        grid->setMinimumHeight(150);
        layout->addWidget(grid);
        nameEdit = new TDBEdit(this);
        nameEdit->SetDataSource(&source);
        nameEdit->SetDataField("name");
        layout->addWidget(nameEdit);
        qtyEdit = new TDBEdit(this);
        qtyEdit->SetDataSource(&source);
        qtyEdit->SetDataField("qty");
        layout->addWidget(qtyEdit);
        resize(400, 300);
    }

    void Open()
    {
        data.Open();
        show();
        activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(this));
    }

    // The grid's cell on screen for the current record, in the column of the field.
    void SelectGridCell(const char* fieldName)
    {
        grid->setFocus();
        for (int i = 0; i < grid->Columns().Count(); ++i)
            if (grid->Columns()[i]->FieldName() == fieldName) grid->SetSelectedIndex(i);
    }

    // Types `text` into the grid's cell of `field` as a person does: the first key opens the
    // cell's editor, the rest go into it; the editor is left open.
    void TypeIntoGridCell(const char* field, const QString& text)
    {
        SelectGridCell(field);
        QTest::keyClicks(grid, text.left(1));
        if (QLineEdit* editor = GridEditor()) QTest::keyClicks(editor, text.mid(1));
    }

    QLineEdit* GridEditor() const
    {
        auto* focus = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        return focus && grid->isAncestorOf(focus) ? focus : nullptr;
    }

    GridTestDataSet data;
    TDataSource source;
    TDBGrid* grid;
    TDBEdit* nameEdit;
    TDBEdit* qtyEdit;
};

class DataControlsTest : public ::testing::Test {
protected:
    TScriptedUiHost host;
    TScopedUiHost installed{host};
};

TEST_F(DataControlsTest, EditsShowTheCurrentRecordAndFollowMoves)
{
    DataForm form;
    form.Open();
    EXPECT_EQ(form.nameEdit->Text(), "Bolt");
    form.data.Next();
    EXPECT_EQ(form.nameEdit->Text(), "Nut");
    EXPECT_EQ(form.qtyEdit->Text(), "3");
    EXPECT_EQ(form.grid->Columns().Count(), 3);  // one per field while none are added
    EXPECT_EQ(form.grid->model()->rowCount(), 3);
    EXPECT_EQ(form.grid->CellText(2, 1, false), "Washer");
}

TEST_F(DataControlsTest, AnEditShowsANewDisplayFormatAtOnce)
{
    DataForm form;
    form.Open();
    form.grid->setFocus();
    auto* qty = qobject_cast<TNumericField*>(form.data.FieldByName(QStringLiteral("qty")));
    ASSERT_NE(qty, nullptr);
    qty->SetDisplayFormat(QStringLiteral("0.00"));
    EXPECT_EQ(form.qtyEdit->text(), QStringLiteral("5.00"));
    qty->SetDisplayFormat(QString());
    EXPECT_EQ(form.qtyEdit->text(), QStringLiteral("5"));
}

TEST_F(DataControlsTest, TypingInAnEditEditsTheRecordAndPostWritesIt)
{
    DataForm form;
    form.Open();
    form.nameEdit->setFocus();
    form.nameEdit->end(false);
    QTest::keyClicks(form.nameEdit, "s");
    EXPECT_EQ(form.data.State(), dsEdit);  // AutoEdit on typing
    EXPECT_EQ(form.data.rows[0].name, "Bolt");
    form.data.Post();  // the edit's text goes into the record first
    EXPECT_EQ(form.data.rows[0].name, "Bolts");
    EXPECT_EQ(form.data.State(), dsBrowse);
}

TEST_F(DataControlsTest, EscapeInAnEditPutsTheValueBack)
{
    DataForm form;
    form.Open();
    form.nameEdit->setFocus();
    QTest::keyClicks(form.nameEdit, "xyz");
    QTest::keyClick(form.nameEdit, Qt::Key_Escape);
    EXPECT_EQ(form.nameEdit->Text(), "Bolt");
    form.data.Post();
    EXPECT_EQ(form.data.rows[0].name, "Bolt");
}

TEST_F(DataControlsTest, LeavingAnEditWritesTheFieldAndABadNumberIsReported)
{
    DataForm form;
    form.Open();
    form.qtyEdit->setFocus();
    form.qtyEdit->selectAll();
    QTest::keyClicks(form.qtyEdit, "12");
    form.nameEdit->setFocus();
    EXPECT_EQ(form.data.FieldByName("qty")->AsInteger(), 12);

    form.qtyEdit->setFocus();
    form.qtyEdit->selectAll();
    QTest::keyClicks(form.qtyEdit, "abc");
    EXPECT_EQ(form.qtyEdit->Text(), "12");  // letters an integer cannot hold are refused as typed
    QTest::keyClicks(form.qtyEdit, "1-2");
    form.nameEdit->setFocus();
    ASSERT_EQ(host.CountOf(TShownRecord::Message), 1);  // the conversion error, shown
    EXPECT_TRUE(form.qtyEdit->hasFocus());                // and the focus kept for a fix
    EXPECT_EQ(form.qtyEdit->Text(), "1-2");

    // Said once: leaving again and the post that wants the value stop without a second word.
    form.nameEdit->setFocus();
    EXPECT_THROW(form.data.Post(), EAbort);
    EXPECT_EQ(host.CountOf(TShownRecord::Message), 1);
    EXPECT_TRUE(form.qtyEdit->hasFocus());
    EXPECT_EQ(form.qtyEdit->Text(), "1-2");
    EXPECT_EQ(form.data.rows[0].qty, 5);  // nothing written

    // Another bad value typed is said again; a good one goes in with the post.
    QTest::keyClicks(form.qtyEdit, "-");
    form.nameEdit->setFocus();
    EXPECT_EQ(host.CountOf(TShownRecord::Message), 2);
    form.qtyEdit->selectAll();
    QTest::keyClicks(form.qtyEdit, "7");
    form.data.Post();
    EXPECT_EQ(host.CountOf(TShownRecord::Message), 2);
    EXPECT_EQ(form.data.rows[0].qty, 7);
}

TEST_F(DataControlsTest, TypingIsRefusedWhenTheRecordCannotBeEdited)
{
    DataForm form;
    form.data.readOnly = true;
    form.Open();
    form.nameEdit->setFocus();
    QTest::keyClicks(form.nameEdit, "x");
    EXPECT_EQ(form.nameEdit->Text(), "Bolt");
    EXPECT_EQ(form.data.State(), dsBrowse);

    form.data.readOnly = false;
    form.source.SetAutoEdit(false);
    QTest::keyClicks(form.nameEdit, "x");
    EXPECT_EQ(form.nameEdit->Text(), "Bolt");
    EXPECT_EQ(form.data.State(), dsBrowse);
    form.data.Edit();
    QTest::keyClicks(form.nameEdit, "x");  // an edit started by the program lets typing in
    EXPECT_EQ(form.nameEdit->Text(), "Boltx");
}

// Ctrl+A selects and types nothing, whatever text the platform gives the key: in a number's
// edit, and in one whose record cannot be edited.
TEST_F(DataControlsTest, CtrlASelectsAllInADataEdit)
{
    for (const bool readOnly : {false, true}) {
        SCOPED_TRACE(readOnly ? "read-only record" : "editable record");
        DataForm form;
        form.data.readOnly = readOnly;
        form.Open();
        form.qtyEdit->setFocus();
        form.qtyEdit->setCursorPosition(0);
        QTest::keyClick(form.qtyEdit, Qt::Key_A, Qt::ControlModifier);
        EXPECT_EQ(form.qtyEdit->selectedText(), "5");
        EXPECT_EQ(form.data.State(), dsBrowse);
    }
}

// Nothing typed is cut silently: an edit, a combo and a grid cell stop where the field does
// (the name holds 20 characters), so the person sees it as typed.
TEST_F(DataControlsTest, TypingStopsWhereTheFieldsSizeDoes)
{
    const QString typed = QStringLiteral("Болт с шестостенна глава");
    auto type = [](QWidget* target, const QString& text) {
        for (QChar ch : text) QTest::sendKeyEvent(QTest::Click, target, Qt::Key_unknown, QString(ch), Qt::NoModifier);
    };
    DataForm form;
    auto* combo = new TDBComboBox(&form);
    combo->SetDataSource(&form.source);
    combo->SetDataField("name");
    form.layout()->addWidget(combo);
    form.Open();

    form.nameEdit->setFocus();
    form.nameEdit->selectAll();
    type(form.nameEdit, typed);
    EXPECT_EQ(form.nameEdit->Text(), typed.left(20));
    form.data.Cancel();
    combo->setFocus();
    combo->lineEdit()->selectAll();
    type(combo->lineEdit(), typed);
    EXPECT_EQ(combo->Text(), typed.left(20));
    form.data.Cancel();
    form.SelectGridCell("name");
    type(form.grid, typed.left(1));
    ASSERT_NE(form.GridEditor(), nullptr);
    type(form.GridEditor(), typed.mid(1));
    EXPECT_EQ(form.GridEditor()->text(), typed.left(20));
}

TEST_F(DataControlsTest, TypingInTheGridEditsAndLeavingTheRowPosts)
{
    DataForm form;
    form.Open();
    form.SelectGridCell("name");
    QTest::keyClicks(form.grid, "Z");
    ASSERT_NE(form.GridEditor(), nullptr);
    EXPECT_EQ(form.GridEditor()->text(), "Z");  // typing over a cell replaces its text
    EXPECT_EQ(form.data.State(), dsEdit);
    QTest::keyClicks(form.GridEditor(), "ed");
    QTest::keyClick(form.GridEditor(), Qt::Key_Down);  // leave the row
    EXPECT_EQ(form.data.State(), dsBrowse);
    EXPECT_EQ(form.data.rows[0].name, "Zed");
    EXPECT_EQ(form.data.RecNo(), 2);
    EXPECT_EQ(form.nameEdit->Text(), "Nut");
}

TEST_F(DataControlsTest, ABadNumberTypedInTheGridIsSaidOnceAndNeverPosted)
{
    // The ways a person goes on from the cell: down to the next row, Enter, Tab, and then the post.
    const struct {
        const char* name;
        Qt::Key key;
    } ways[] = {{"down", Qt::Key_Down}, {"enter", Qt::Key_Return}, {"tab", Qt::Key_Tab}};
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        host.ClearShown();
        DataForm form;
        form.Open();
        form.TypeIntoGridCell("qty", "1-2");
        ASSERT_NE(form.GridEditor(), nullptr);
        QTest::keyClick(form.GridEditor(), way.key);
        EXPECT_EQ(host.CountOf(TShownRecord::Message), 1) << host.Texts().join(QLatin1Char('|')).toStdString();
        if (form.data.State() == dsEdit) {
            EXPECT_THROW(form.data.Post(), EAbort);
        }
        EXPECT_EQ(host.CountOf(TShownRecord::Message), 1) << host.Texts().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(form.data.rows[0].qty, 5);  // nothing written
        EXPECT_EQ(form.data.RecNo(), 1);
        ASSERT_NE(form.GridEditor(), nullptr);  // the person is still in the cell, with the text
        EXPECT_EQ(form.GridEditor()->text(), "1-2");
    }
}

// A refused value is said in the words the person reads: the title of the cell's column, the
// label of the edit (without its accelerator and colon); never a dataset's or field's own name.
TEST_F(DataControlsTest, ARefusedValueIsNamedAsTheWindowNamesIt)
{
    DataForm form;
    form.data.setObjectName(QStringLiteral("tblItems"));
    TColumn* qty = form.grid->Columns().Add();
    qty->SetFieldName("qty");
    qty->Title().SetCaption(QStringLiteral("Кол."));
    auto* label = new TLabel(&form);
    label->SetCaption(QStringLiteral("&Количество:"));
    label->SetFocusControl(form.qtyEdit);
    form.Open();

    form.TypeIntoGridCell("qty", "1-2");
    ASSERT_NE(form.GridEditor(), nullptr);
    QTest::keyClick(form.GridEditor(), Qt::Key_Return);
    ASSERT_EQ(host.Texts().size(), 1u);
    EXPECT_EQ(host.Texts()[0], QStringLiteral("'1-2' is not a valid integer value for field 'Кол.'"));
    form.data.Cancel();
    EXPECT_EQ(form.data.FieldByName("qty")->DisplayName(), QStringLiteral("qty"));

    host.ClearShown();
    form.qtyEdit->setFocus();
    form.qtyEdit->selectAll();
    QTest::keyClicks(form.qtyEdit, "3-4");
    form.nameEdit->setFocus();
    ASSERT_EQ(host.Texts().size(), 1u);
    EXPECT_EQ(host.Texts()[0], QStringLiteral("'3-4' is not a valid integer value for field 'Количество'"));
}

TEST_F(DataControlsTest, EscapeInTheGridUndoesTheCellThenCancelsTheRecord)
{
    DataForm form;
    form.Open();
    form.SelectGridCell("name");
    QTest::keyClicks(form.grid, "Q");
    ASSERT_NE(form.GridEditor(), nullptr);
    QTest::keyClick(form.GridEditor(), Qt::Key_Escape);
    ASSERT_NE(form.GridEditor(), nullptr);
    EXPECT_EQ(form.GridEditor()->text(), "Bolt");
    EXPECT_EQ(form.data.State(), dsEdit);
    QTest::keyClick(form.GridEditor(), Qt::Key_Escape);
    EXPECT_EQ(form.data.State(), dsBrowse);
    EXPECT_EQ(form.data.rows[0].name, "Bolt");
    EXPECT_EQ(form.data.posts, 0);
}

TEST_F(DataControlsTest, TabAndEnterMoveBetweenCells)
{
    DataForm form;
    form.grid->SetOptions(form.grid->Options() | dgTabs);
    std::vector<int> entered;
    form.grid->OnColEnter = [&](QObject*) { entered.push_back(form.grid->SelectedIndex()); };
    int exits = 0;
    form.grid->OnColExit = [&](QObject*) { ++exits; };
    form.Open();
    form.SelectGridCell("id");
    entered.clear();
    exits = 0;
    QTest::keyClick(form.grid, Qt::Key_Tab);
    EXPECT_EQ(form.grid->SelectedIndex(), 1);
    QTest::keyClick(form.grid, Qt::Key_Return);
    EXPECT_EQ(form.grid->SelectedIndex(), 2);
    QTest::keyClick(form.grid, Qt::Key_Tab);  // past the last column: the next row's first
    EXPECT_EQ(form.grid->SelectedIndex(), 0);
    EXPECT_EQ(form.data.RecNo(), 2);
    EXPECT_EQ(entered, (std::vector<int>{1, 2, 0}));
    EXPECT_EQ(exits, 3);
}

TEST_F(DataControlsTest, GridKeyHandlersMaySwallowAKey)
{
    DataForm form;
    form.grid->OnKeyPress = [](QObject*, QChar& key) {
        if (key == QLatin1Char('-')) key = QChar();
    };
    form.Open();
    form.SelectGridCell("qty");
    QTest::keyClicks(form.grid, "-");
    EXPECT_EQ(form.GridEditor(), nullptr);
    EXPECT_EQ(form.data.State(), dsBrowse);
    QTest::keyClicks(form.grid, "4");
    ASSERT_NE(form.GridEditor(), nullptr);
    QTest::keyClicks(form.GridEditor(), "-");  // also while the cell editor is open
    EXPECT_EQ(form.GridEditor()->text(), "4");
}

TEST_F(DataControlsTest, ReadOnlyColumnAndGridRefuseEditing)
{
    DataForm form;
    TColumn* id = form.grid->Columns().Add();
    id->SetFieldName("id");
    id->SetReadOnly(true);
    TColumn* name = form.grid->Columns().Add();
    name->SetFieldName("name");
    name->Title().SetCaption("Наименование");
    name->SetWidth(120);
    form.Open();
    EXPECT_EQ(form.grid->model()->headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), "Наименование");
    EXPECT_EQ(form.grid->columnWidth(1), 120);
    form.SelectGridCell("id");
    QTest::keyClicks(form.grid, "9");
    EXPECT_EQ(form.data.State(), dsBrowse);
    form.grid->SetReadOnly(true);
    form.SelectGridCell("name");
    QTest::keyClicks(form.grid, "x");
    EXPECT_EQ(form.data.State(), dsBrowse);
}

TEST_F(DataControlsTest, DrawColumnCellSeesEachPaintedRowAsCurrent)
{
    DataForm form;
    std::map<int, int> qtyOfRow;  // painted row -> qty the handler read
    form.grid->OnDrawColumnCell = [&](QObject*, const QRect& rect, int dataCol, TColumn*, TGridDrawState state) {
        const int qty = form.data.FieldByName("qty")->AsInteger();
        qtyOfRow[rect.top()] = qty;
        if (qty < 1 && !(state & gdSelected)) {
            form.grid->Canvas().SetBrushColor(7105791);
            form.grid->DefaultDrawColumnCell(rect, dataCol, form.grid->Columns()[dataCol], state);
        }
    };
    form.Open();
    const QImage shot = form.grid->viewport()->grab().toImage();
    ASSERT_EQ(qtyOfRow.size(), 3u);
    std::vector<int> seen;
    for (auto& [top, qty] : qtyOfRow) seen.push_back(qty);
    EXPECT_EQ(seen, (std::vector<int>{5, 3, 0}));
    EXPECT_EQ(form.data.RecNo(), 1);  // the current record is back after painting
    const int y = form.grid->rowViewportPosition(2) + 3;
    const QColor marked = shot.pixelColor(form.grid->columnViewportPosition(1) + 1, y);
    EXPECT_EQ(FromQColor(marked), 7105791);
}

TEST_F(DataControlsTest, TitleClickNamesTheColumn)
{
    DataForm form;
    QString clicked;
    form.grid->OnTitleClick = [&](QObject*, TColumn* column) { clicked = column->FieldName(); };
    form.Open();
    QHeaderView* header = form.grid->horizontalHeader();
    const int x = header->sectionViewportPosition(1) + 5;
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, header->height() / 2));
    EXPECT_EQ(clicked, "name");
}

TEST_F(DataControlsTest, PickListAndEllipsisColumns)
{
    DataForm form;
    TColumn* name = form.grid->Columns().Add();
    name->SetFieldName("name");
    name->PickList().AddStrings(QStringList{"бр.", "кг."});
    TColumn* qty = form.grid->Columns().Add();
    qty->SetFieldName("qty");
    qty->SetButtonStyle(cbsEllipsis);
    int buttons = 0;
    form.grid->OnEditButtonClick = [&](QObject*) { ++buttons; };
    form.Open();
    form.SelectGridCell("name");
    form.grid->SetEditorMode(true);
    ASSERT_TRUE(form.grid->EditorMode());
    auto* combo = form.grid->viewport()->findChild<QComboBox*>();
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->count(), 2);
    form.SelectGridCell("qty");
    form.grid->SetEditorMode(true);
    auto* button = form.grid->viewport()->findChild<QToolButton*>();
    ASSERT_NE(button, nullptr);
    button->click();
    EXPECT_EQ(buttons, 1);
}

TEST_F(DataControlsTest, GridAsksForAsManyBuffersAsItShowsRows)
{
    GridTestDataSet data;
    data.virtualCount = 100000;
    TDataSource source;
    source.SetDataSet(&data);
    TForm form;
    auto* grid = new TDBGrid(&form);
    grid->resize(300, 200);
    grid->SetDataSource(&source);
    data.Open();
    form.show();
    const int rows = grid->VisibleRowCount();
    EXPECT_GT(rows, 3);
    EXPECT_EQ(grid->model()->rowCount(), rows);
    EXPECT_LE(data.recordsRead, rows + 2);  // the first page only, not the dataset
    const long long before = data.recordsRead;
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_PageDown);
    EXPECT_EQ(data.RecNo(), rows + 1);
    EXPECT_LE(data.recordsRead - before, rows + 2);
}

TEST_F(DataControlsTest, CheckBoxWritesItsValuesAndLookupWritesTheKey)
{
    GridTestDataSet data;
    data.rows = {{1, "Да", 2}};
    TDataSource source;
    source.SetDataSet(&data);
    GridTestDataSet list;
    list.rows = {{1, "First", 0}, {2, "Second", 0}, {3, "Third", 0}};
    TDataSource listSource;
    listSource.SetDataSet(&list);
    TForm form;
    auto* layout = new QVBoxLayout(&form);
    auto* check = new TDBCheckBox(&form);
    check->SetValueChecked("Да");
    check->SetValueUnchecked("Не");
    check->SetDataSource(&source);
    check->SetDataField("name");
    layout->addWidget(check);
    auto* lookup = new TDBLookupComboBox(&form);
    lookup->SetListSource(&listSource);
    lookup->SetKeyField("id");
    lookup->SetListField("name");
    lookup->SetDataSource(&source);
    lookup->SetDataField("qty");
    layout->addWidget(lookup);
    list.Open();
    data.Open();
    form.show();

    EXPECT_TRUE(check->Checked());
    EXPECT_EQ(lookup->count(), 3);
    EXPECT_EQ(lookup->currentText(), "Second");  // qty 2 is the key of "Second"
    check->click();
    EXPECT_FALSE(check->Checked());
    EXPECT_EQ(data.State(), dsEdit);
    lookup->setCurrentIndex(2);
    emit lookup->activated(2);
    data.Post();
    EXPECT_EQ(data.rows[0].name, "Не");
    EXPECT_EQ(data.rows[0].qty, 3);
    EXPECT_EQ(list.RecNo(), 1);  // reading the list did not move it
}

// A choice whose OnChange handler edits the record (another field) is kept, not shown over.
TEST_F(DataControlsTest, AComboChoiceSurvivesAnOnChangeThatEditsTheRecord)
{
    for (const bool handlerEdits : {true, false}) {
        SCOPED_TRACE(handlerEdits);
        GridTestDataSet data;
        data.rows = {{1, "", 2}};
        TDataSource source;
        source.SetDataSet(&data);
        TForm form;
        auto* layout = new QVBoxLayout(&form);
        auto* combo = new TDBComboBox(&form);
        combo->Items().Add("в брой");
        combo->Items().Add("по банка");
        combo->SetDataSource(&source);
        combo->SetDataField("name");
        layout->addWidget(combo);
        int changes = 0;
        combo->OnChange = [&](QObject*) {
            ++changes;
            if (!handlerEdits) return;
            if (data.State() == dsBrowse) data.Edit();
            data.FieldByName("qty")->SetAsInteger(combo->ItemIndex());
        };
        data.Open();
        form.show();
        combo->setCurrentIndex(1);
        emit combo->activated(1);
        EXPECT_EQ(changes, 1);
        EXPECT_EQ(combo->Text(), "по банка");
        data.Post();
        EXPECT_EQ(data.rows[0].name, "по банка");
        EXPECT_EQ(data.rows[0].qty, handlerEdits ? 1 : 2);
    }
}

TEST_F(DataControlsTest, NavigatorButtonsFollowTheDataset)
{
    DataForm form;
    auto* nav = new TDBNavigator(&form);
    nav->SetDataSource(&form.source);
    form.layout()->addWidget(nav);
    form.Open();
    EXPECT_FALSE(nav->ButtonEnabled(nbPrior));
    EXPECT_TRUE(nav->ButtonEnabled(nbNext));
    EXPECT_FALSE(nav->ButtonEnabled(nbPost));
    nav->Button(nbLast)->click();
    EXPECT_EQ(form.data.RecNo(), 3);
    EXPECT_FALSE(nav->ButtonEnabled(nbNext));
    nav->Button(nbEdit)->click();
    EXPECT_TRUE(nav->ButtonEnabled(nbPost));
    EXPECT_FALSE(nav->ButtonEnabled(nbEdit));
    nav->Button(nbCancel)->click();
    host.AnswerQuestion("Delete record?", mrCancel);
    nav->Button(nbDelete)->click();
    EXPECT_EQ(form.data.rows.size(), 3u);  // answered Cancel
    host.AnswerQuestion("Delete record?", mrOk);
    nav->Button(nbDelete)->click();
    EXPECT_EQ(form.data.rows.size(), 2u);
}

TEST_F(DataControlsTest, DownPastTheLastRowAppendsAndLeavingUntouchedDropsIt)
{
    DataForm form;
    form.Open();
    form.data.Last();
    form.SelectGridCell("name");
    QTest::keyClick(form.grid, Qt::Key_Down);
    EXPECT_EQ(form.data.State(), dsInsert);
    EXPECT_EQ(form.grid->model()->rowCount(), 4);
    form.nameEdit->setFocus();  // leaving the grid with the new row untouched (cancel on exit)
    EXPECT_EQ(form.data.State(), dsBrowse);
    EXPECT_EQ(form.data.rows.size(), 3u);
}

TEST_F(DataControlsTest, CtrlDeleteAsksFirst)
{
    DataForm form;
    form.Open();
    form.SelectGridCell("name");
    host.AnswerQuestion("Delete record?", mrCancel);
    QTest::keyClick(form.grid, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(form.data.rows.size(), 3u);
    host.AnswerQuestion("Delete record?", mrOk);
    QTest::keyClick(form.grid, Qt::Key_Delete, Qt::ControlModifier);
    ASSERT_EQ(form.data.rows.size(), 2u);
    EXPECT_EQ(form.data.rows[0].name, "Nut");
}

TEST_F(DataControlsTest, DBTextShowsTheDisplayText)
{
    DataForm form;
    auto* text = new TDBText(&form);
    text->SetDataSource(&form.source);
    text->SetDataField("name");
    form.Open();
    EXPECT_EQ(text->text(), "Bolt");
    form.data.Last();
    EXPECT_EQ(text->text(), "Washer");
}

}  // namespace

// A grid that follows its window keeps its titles, its row indicator and its row bar.
TEST_F(DataControlsTest, AResizedGridKeepsItsTitlesAndRowBar)
{
    DataForm form;
    form.Open();
    for (const QSize size : {QSize(500, 400), QSize(700, 520), QSize(420, 320)}) {
        form.resize(size);
        QTest::qWait(20);
        const QRect cells = form.grid->viewport()->geometry();
        const QRect titles = form.grid->horizontalHeader()->geometry();
        EXPECT_GT(titles.height(), 0);
        EXPECT_EQ(titles.bottom() + 1, cells.top());
        EXPECT_EQ(titles.right(), cells.right());
        EXPECT_GE(cells.left(), form.grid->verticalHeader()->width()) << "row indicator";
        EXPECT_GT(form.grid->verticalHeader()->width(), 0);
        const auto bars = form.grid->findChildren<QScrollBar*>(QString(), Qt::FindDirectChildrenOnly);
        const bool barBesideCells = std::any_of(bars.begin(), bars.end(), [&](const QScrollBar* bar) {
            return bar->isVisible() && bar->orientation() == Qt::Vertical && bar->geometry().left() == cells.right() + 1;
        });
        EXPECT_TRUE(barBesideCells);
    }
}

// The grid's own row bar (the table's bar lies under it).
static QScrollBar* RowBar(TDBGrid* grid)
{
    const auto bars = grid->findChildren<QScrollBar*>(QString(), Qt::FindDirectChildrenOnly);
    const auto bar = std::find_if(bars.begin(), bars.end(), [](QScrollBar* b) { return b->orientation() == Qt::Vertical; });
    return bar == bars.end() ? nullptr : *bar;
}

// A dataset that must count its rows shows its first page without the count: the row bar takes
// the three places of an unknown position and the count is taken on the event loop's next turn,
// once, after which the bar stands on the row's number; a grid whose dataset closed first asks
// for no count.
TEST_F(DataControlsTest, AGridShowsItsFirstPageBeforeItsDataSetCountsTheRows)
{
    DataForm form;
    form.data.rows.clear();
    for (int i = 1; i <= 40; ++i)
        form.data.rows.push_back({i, QStringLiteral("Part %1").arg(i), i});
    form.data.countsLazily = true;
    form.show();
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    QScrollBar* bar = RowBar(form.grid);
    ASSERT_NE(bar, nullptr);

    form.data.Open();
    EXPECT_EQ(form.data.counts, 0);
    EXPECT_EQ(bar->maximum(), 2) << "three places";
    EXPECT_EQ(bar->value(), 0);
    EXPECT_EQ(form.grid->model()->index(0, 1).data().toString(), "Part 1");
    QCoreApplication::processEvents();
    EXPECT_EQ(form.data.counts, 1);
    EXPECT_EQ(bar->maximum(), 39);
    EXPECT_EQ(bar->value(), 0);

    form.grid->setFocus();
    QTest::keyClick(form.grid, Qt::Key_Down);
    EXPECT_EQ(bar->value(), 1);
    QTest::keyClick(form.grid, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(bar->value(), 39);
    QCoreApplication::processEvents();
    EXPECT_EQ(form.data.counts, 1) << "the count is kept";

    form.data.Close();
    form.data.Open();
    EXPECT_EQ(bar->maximum(), 2);
    form.data.Close();
    QCoreApplication::processEvents();
    EXPECT_EQ(form.data.counts, 1) << "closed before the count was taken";
    EXPECT_EQ(bar->maximum(), 0);
}

// --- what a person typed and did not leave ---------------------------------------------------

// A cell typed into and not left: whatever the window does next finds the typed text in the
// record, also when it has switched the controls off first or asks whether the row is empty.
TEST_F(DataControlsTest, WhatIsTypedInACellReachesTheRecordWhateverTheWindowDoesNext)
{
    struct Way {
        const char* name;
        std::function<void(DataForm&)> act;
    };
    const Way ways[] = {
        {"posted with the controls off",
         [](DataForm& form) {
             const TControlsOff off(&form.data);
             form.data.Post();
         }},
        {"an empty new row is cancelled, a typed one posted",
         [](DataForm& form) {
             if (form.data.State() == dsInsert && !form.data.Modified())
                 form.data.Cancel();
             else
                 form.data.Post();
         }},
        {"the grid's exit handler leaves the row with the controls off", [](DataForm& form) {
             form.grid->OnExit = [&form](QObject*) {
                 const TControlsOff off(&form.data);
                 form.data.CheckBrowseMode();
             };
             form.qtyEdit->setFocus();
         }},
        {"the window is closed and its exit handler posts what was changed", [](DataForm& form) {
             form.grid->OnExit = [&form](QObject*) {
                 if (form.data.Modified()) form.data.Post();
             };
             form.Close();
             EXPECT_FALSE(form.isVisible());
         }}};
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        DataForm form;
        form.Open();
        form.data.Last();
        form.SelectGridCell("name");
        QTest::keyClick(form.grid, Qt::Key_Down);  // a new row
        ASSERT_EQ(form.data.State(), dsInsert);
        form.TypeIntoGridCell("name", "New");
        ASSERT_NE(form.GridEditor(), nullptr);
        way.act(form);
        EXPECT_EQ(form.data.State(), dsBrowse);
        ASSERT_EQ(form.data.rows.size(), 4u);
        EXPECT_EQ(form.data.rows[3].name, "New");
    }
}

TEST_F(DataControlsTest, AValueRefusedWhenTheControlsGoOffStopsTheActionAndStaysInItsCell)
{
    DataForm form;
    form.Open();
    form.TypeIntoGridCell("qty", "1-2");
    ASSERT_NE(form.GridEditor(), nullptr);
    EXPECT_THROW(form.data.DisableControls(), EAbort);
    EXPECT_FALSE(form.data.ControlsDisabled());
    EXPECT_EQ(host.CountOf(TShownRecord::Message), 1);
    ASSERT_NE(form.GridEditor(), nullptr);
    EXPECT_EQ(form.GridEditor()->text(), "1-2");
    EXPECT_EQ(form.data.rows[0].qty, 5);
}

// A window opened over the grid (a picker, a message box) is no way out of its row: the new row
// stays, nobody hears of an exit or an entry, and when the window goes the focus is back in
// the grid even though the cell editor that had it is gone meanwhile.
TEST_F(DataControlsTest, AnotherWindowIsNoExitAndTheFocusComesBackToTheGrid)
{
    DataForm form;
    QWidget::setTabOrder(form.qtyEdit, form.grid);  // a window's first control is not the grid
    int exits = 0, enters = 0, editEnters = 0;
    form.grid->OnExit = [&](QObject*) { ++exits; };
    form.grid->OnEnter = [&](QObject*) { ++enters; };
    form.nameEdit->OnEnter = [&](QObject*) { ++editEnters; };
    form.Open();
    form.data.Last();
    form.SelectGridCell("name");
    QTest::keyClick(form.grid, Qt::Key_Down);
    QTest::keyClicks(form.grid, "P");
    ASSERT_NE(form.GridEditor(), nullptr);
    enters = 0;

    TForm picker;
    auto* search = new TEdit(&picker);
    picker.show();
    picker.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&picker));
    search->setFocus();
    EXPECT_EQ(exits, 0);
    EXPECT_EQ(form.data.State(), dsInsert);
    form.data.FieldByName("name")->SetAsString("Picked");
    form.grid->CloseOpenEditor();
    QApplication::processEvents();
    picker.hide();
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));

    EXPECT_TRUE(form.grid->hasFocus() || form.GridEditor()) << QApplication::focusWidget()->objectName().toStdString();
    EXPECT_EQ(exits, 0);
    EXPECT_EQ(enters, 0);
    EXPECT_EQ(editEnters, 0);
    EXPECT_EQ(form.data.State(), dsInsert);
    form.data.Post();
    ASSERT_EQ(form.data.rows.size(), 4u);
    EXPECT_EQ(form.data.rows[3].name, "Picked");
}

// --- the keys at a grid that always shows its editor, as the order's lines grid does ------------

namespace {

// The visible line edit of the grid's open cell (a pick list's own edit included).
QLineEdit* OpenCell(TDBGrid* grid)
{
    for (QLineEdit* edit : grid->viewport()->findChildren<QLineEdit*>())
        if (edit->isVisible()) return edit;
    return nullptr;
}

// A grid of the three fields, the name a pick list, that always shows its editor; without Tab.
void AlwaysShowingEditor(DataForm& form, bool tabs = false)
{
    for (const char* field : {"id", "name", "qty"})
        form.grid->Columns().Add()->SetFieldName(field);
    form.grid->Columns()[1]->PickList().AddStrings(QStringList{"бр.", "кг."});
    form.grid->SetOptions((form.grid->Options() | dgAlwaysShowEditor) & ~(tabs ? 0 : dgTabs));
}

}  // namespace

TEST_F(DataControlsTest, TheGridReachedByTabOrShiftTabShowsItsCellOpenWithItsTextSelected)
{
    for (const bool back : {false, true}) {
        SCOPED_TRACE(back ? "Shift+Tab" : "Tab");
        DataForm form;
        AlwaysShowingEditor(form);
        form.Open();
        form.grid->SetSelectedIndex(2);
        QWidget* from = back ? static_cast<QWidget*>(form.nameEdit) : form.qtyEdit;  // Tab wraps round
        from->setFocus();
        QTest::keyClick(from, back ? Qt::Key_Backtab : Qt::Key_Tab, back ? Qt::ShiftModifier : Qt::NoModifier);
        QLineEdit* cell = OpenCell(form.grid);
        ASSERT_NE(cell, nullptr) << "the grid reached by the keys shows no editor";
        EXPECT_TRUE(cell->hasFocus());
        EXPECT_EQ(cell->text(), "5");
        EXPECT_EQ(cell->selectedText(), "5");
        QTest::keyClicks(cell, "8");
        EXPECT_EQ(cell->text(), "8");
    }
}

TEST_F(DataControlsTest, AnEmptyGridReachedByTheKeysShowsItHasTheFocus)
{
    DataForm form;
    AlwaysShowingEditor(form);
    form.data.rows.clear();
    form.Open();
    form.nameEdit->setFocus();
    const QImage before = form.grid->viewport()->grab().toImage();
    form.grid->setFocus(Qt::TabFocusReason);
    EXPECT_NE(form.grid->viewport()->grab().toImage(), before);
}

struct ArrowCase {
    const char* name;
    Qt::Key key;
    int caret;  // -1: the whole text selected
    int column;  // where the cell is then
    int recNo;
    int caretAfter;  // in the same cell; -1 when the key moved
};

class GridArrowTest : public DataControlsTest, public ::testing::WithParamInterface<ArrowCase> {};

// From the name "Nut" of the second row, in the grid that always shows its editor.
TEST_P(GridArrowTest, ArrowsLeaveTheCellAtTheEdgeOfTheTextOrWithItWholeSelected)
{
    const ArrowCase& c = GetParam();
    DataForm form;
    for (const char* field : {"id", "name", "qty"})
        form.grid->Columns().Add()->SetFieldName(field);
    form.grid->SetOptions((form.grid->Options() | dgAlwaysShowEditor) & ~dgTabs);
    form.Open();
    form.data.Next();
    form.grid->setFocus();
    form.grid->SetSelectedIndex(1);
    QLineEdit* cell = OpenCell(form.grid);
    ASSERT_NE(cell, nullptr);
    ASSERT_EQ(cell->selectedText(), "Nut");
    if (c.caret >= 0) cell->setCursorPosition(c.caret);
    QTest::keyClick(cell, c.key);
    EXPECT_EQ(form.grid->SelectedIndex(), c.column);
    EXPECT_EQ(form.data.RecNo(), c.recNo);
    QLineEdit* now = OpenCell(form.grid);
    ASSERT_NE(now, nullptr);
    EXPECT_TRUE(now->hasFocus());
    if (c.caretAfter >= 0) {
        EXPECT_EQ(now->cursorPosition(), c.caretAfter);
        EXPECT_FALSE(now->hasSelectedText());
    } else {
        EXPECT_FALSE(now->text().isEmpty());
        EXPECT_EQ(now->selectedText(), now->text()) << "a cell entered by a key has its whole text selected";
    }
    EXPECT_EQ(form.data.rows[1].name, "Nut");
}

INSTANTIATE_TEST_SUITE_P(
    Keys, GridArrowTest,
    ::testing::Values(ArrowCase{"RightWholeSelected", Qt::Key_Right, -1, 2, 2, -1},
                      ArrowCase{"RightAtTheEnd", Qt::Key_Right, 3, 2, 2, -1},
                      ArrowCase{"RightWithin", Qt::Key_Right, 1, 1, 2, 2},
                      ArrowCase{"LeftWholeSelected", Qt::Key_Left, -1, 0, 2, -1},
                      ArrowCase{"LeftAtTheStart", Qt::Key_Left, 0, 0, 2, -1},
                      ArrowCase{"LeftWithin", Qt::Key_Left, 2, 1, 2, 1},
                      ArrowCase{"HomeWithin", Qt::Key_Home, -1, 1, 2, 0},
                      ArrowCase{"EndWithin", Qt::Key_End, 1, 1, 2, 3},
                      ArrowCase{"UpARow", Qt::Key_Up, 1, 1, 1, -1},
                      ArrowCase{"DownARow", Qt::Key_Down, 1, 1, 3, -1}),
    [](const ::testing::TestParamInfo<ArrowCase>& info) { return std::string(info.param.name); });

// A cell entered by a key has its whole text selected, so what is typed replaces it: the line
// edit of a number and the pick list's edit alike, whichever key entered it.
TEST_F(DataControlsTest, ACellEnteredByAKeyIsTypedOver)
{
    const struct {
        const char* name;
        Qt::Key key;
        int from;  // the column left
        bool tabs;
        int into;
        const char* typed;
        const char* stored;
    } cases[] = {{"Right into the pick list", Qt::Key_Right, 0, false, 1, "кг.", "кг."},
                 {"Left into the pick list", Qt::Key_Left, 2, false, 1, "x", "x"},
                 {"Right into a number", Qt::Key_Right, 1, false, 2, "2", "2"},
                 {"Enter into a number", Qt::Key_Return, 1, false, 2, "2", "2"},
                 {"Tab into the pick list", Qt::Key_Tab, 0, true, 1, "x", "x"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DataForm form;
        AlwaysShowingEditor(form, c.tabs);
        form.Open();
        form.grid->setFocus();
        form.grid->SetSelectedIndex(c.from);
        ASSERT_NE(OpenCell(form.grid), nullptr);
        QTest::keyClick(QApplication::focusWidget(), c.key);
        ASSERT_EQ(form.grid->SelectedIndex(), c.into);
        QLineEdit* cell = OpenCell(form.grid);
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->selectedText(), cell->text());
        for (const QChar ch : QString::fromUtf8(c.typed))
            QTest::sendKeyEvent(QTest::Click, QApplication::focusWidget(), Qt::Key_unknown, QString(ch), Qt::NoModifier);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        EXPECT_EQ(form.data.posts, 1);
        const GridTestDataSet::Row& row = form.data.rows[0];
        EXPECT_EQ(c.into == 1 ? row.name : QString::number(row.qty), QString::fromUtf8(c.stored));
    }
}

// Up and Down in the pick list move between the rows, as from any cell; they never step the
// row's value through the list.
TEST_F(DataControlsTest, UpAndDownInAPickListMoveTheRowAndLeaveTheValue)
{
    DataForm form;
    AlwaysShowingEditor(form);
    form.Open();
    form.grid->setFocus();
    form.grid->SetSelectedIndex(1);
    ASSERT_NE(OpenCell(form.grid), nullptr);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    EXPECT_EQ(form.data.RecNo(), 2);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
    EXPECT_EQ(form.data.RecNo(), 1);
    EXPECT_EQ(form.data.posts, 0);
    EXPECT_EQ(form.data.rows[0].name, "Bolt");
    EXPECT_EQ(form.data.rows[1].name, "Nut");
    ASSERT_NE(OpenCell(form.grid), nullptr);
    EXPECT_EQ(OpenCell(form.grid)->text(), "Bolt");
}

// In a grid that opens its editor only when typed into, the arrows leave the open cell the same
// way; the cell left keeps what was typed.
TEST_F(DataControlsTest, ArrowsLeaveATypedCellOfAnyGrid)
{
    DataForm form;
    form.Open();
    form.TypeIntoGridCell("name", "Zed");
    ASSERT_NE(form.GridEditor(), nullptr);
    QTest::keyClick(form.GridEditor(), Qt::Key_Left);  // within the text
    EXPECT_EQ(form.grid->SelectedIndex(), 1);
    QTest::keyClick(form.GridEditor(), Qt::Key_End);
    QTest::keyClick(form.GridEditor(), Qt::Key_Right);  // at its end
    EXPECT_EQ(form.grid->SelectedIndex(), 2);
    EXPECT_EQ(form.data.FieldByName("name")->AsString(), "Zed");
    QTest::keyClicks(form.grid, "7");
    ASSERT_NE(form.GridEditor(), nullptr);
    EXPECT_EQ(form.GridEditor()->text(), "7");
}
