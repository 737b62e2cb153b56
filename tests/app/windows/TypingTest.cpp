// Typing at the counter: order lines, own firms, a unit from its pick list and a masked date,
// worked with real key and mouse events at a person's pace; every key typed is kept, goes to
// the cell that has the focus, and the grid never complains to Qt.

#include "PersonAtTheKeys.h"
#include "StockOrderFixture.h"

#include "app/util/QtTranslation.h"
#include "app/windows/uEmployee.h"
#include "app/windows/uFirmSet.h"
#include "app/windows/uStorage.h"
#include "platform/toolkit/gui/DBGrid.h"
#include "platform/toolkit/gui/MaskEdit.h"
#include "platform/toolkit/gui/TreeView.h"

#include <QComboBox>
#include <QAbstractItemView>
#include <QLineEdit>
#include <QTest>
#include <QTranslator>

// Rows as a failed check prints them.
inline void PrintTo(const QStringList& row, std::ostream* out) { *out << row.join(QLatin1Char('|')).toStdString(); }

namespace {

// What Qt says while a test types: a warning means the grid lost track of its editor.
QStringList& QtWarnings()
{
    static QStringList warnings;
    return warnings;
}

void KeepQtWarning(QtMsgType type, const QMessageLogContext&, const QString& text)
{
    // The offscreen platform's own notes are no fault of the program's.
    if (type != QtDebugMsg && type != QtInfoMsg && !text.startsWith(QLatin1String("This plugin does not support")))
        QtWarnings() << text;
}

using namespace person;

// Keys typed one by one into whatever has the focus, at a person's pace.
void TypeAtPace(const QString& text) { Type(text); }

std::string Text(TDataSet* rows, const char* field)
{
    return rows->FieldByName(QString::fromLatin1(field))->AsString().toStdString();
}

class TypingTest : public StockOrderTest {
protected:
    void SetUp() override
    {
        StockOrderTest::SetUp();
        fCarVantel->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(fCarVantel));
        QtWarnings().clear();
        previousHandler_ = qInstallMessageHandler(KeepQtWarning);
    }
    void TearDown() override
    {
        qInstallMessageHandler(previousHandler_);
        EXPECT_EQ(QtWarnings().join(QLatin1Char('\n')).toStdString(), "");
        StockOrderTest::TearDown();
    }

    // The stores window on the first delivery, opened for editing, worked by `script`.
    void OnTheFirstDelivery(const std::function<void(TfStorage&)>& script)
    {
        OpenWindow("fStorage", [&](TForm& form) {
            form.activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(&form));
            TfStorage& w = *fStorage;
            w.TreeView1->SetSelected(w.TreeView1->Items().Item(0));
            DM->tblDelivery->SetKeyFields(QStringLiteral("id"));
            EXPECT_TRUE(DM->tblDelivery->FindKey({1}));
            w.LocateDeliveryStore();
            w.bSearchClick(&w);
            EXPECT_TRUE(w.InEditMode());
            script(w);
            return mrCancel;
        });
    }

    TDBGrid* Lines() const { return fCarVantel->MyDBGrid1; }
    std::string Selected() const
    {
        return Lines()->SelectedField() ? Lines()->SelectedField()->FieldName().toStdString() : std::string();
    }

    // A new order with one picked line, the grid focused on that line's price.
    void OrderWithALine()
    {
        NewOrder({{"2", 1, 12.5}});
        ClickCell(Lines(), "sale_price");
        ASSERT_EQ(Selected(), "sale_price");
    }

    QtMessageHandler previousHandler_ = nullptr;
};

TEST_F(TypingTest, CtrlInsStartsTheNewLineInItsNameColumn)
{
    OrderWithALine();
    Press(Qt::Key_Insert, Qt::ControlModifier);
    EXPECT_EQ(DM->tblSaleDetail->State(), dsInsert);
    EXPECT_EQ(Selected(), "article_name");
    const QString make = fCarVantel->dbcbMark->Text();
    TypeAtPace(QStringLiteral("Смяна на масло"));
    ClickCell(Lines(), "sale_price");
    // The keys went to the cell, none to the car's make.
    EXPECT_EQ(fCarVantel->dbcbMark->Text(), make);
    EXPECT_EQ(Text(DM->tblSaleDetail, "article_name"), "Смяна на масло");
    EXPECT_EQ(Text(DM->tblSaleDetail, "sale_price"), "0");
}

TEST_F(TypingTest, AClickIntoANewLinesNameCellKeepsTheLine)
{
    OrderWithALine();
    Press(Qt::Key_Insert, Qt::ControlModifier);
    ClickCell(Lines(), "article_name");
    EXPECT_EQ(DM->tblSaleDetail->State(), dsInsert);
    EXPECT_EQ(Selected(), "article_name");
    TypeAtPace(QStringLiteral("Труд"));
    ClickCell(Lines(), "sale_price");
    EXPECT_EQ(Text(DM->tblSaleDetail, "article_name"), "Труд");
    EXPECT_EQ(Selected(), "sale_price");
}

TEST_F(TypingTest, LettersInAQuantityAreRefusedAsTyped)
{
    OrderWithALine();
    ClickCell(Lines(), "sale_quantity");
    host_.ClearShown();
    TypeAtPace(QStringLiteral("2abc"));
    Press(Qt::Key_Return);
    EXPECT_EQ(host_.Texts().join(QLatin1Char('|')).toStdString(), "");
    EXPECT_EQ(Text(DM->tblSaleDetail, "sale_quantity"), "2");
}

// Letters are refused as typed; a number that still does not convert is said once when the
// cell is left, by Enter or by a click on another cell, and the person stays with the text.
class UnconvertibleQuantityTest : public TypingTest, public ::testing::WithParamInterface<bool> {};

TEST_P(UnconvertibleQuantityTest, IsSaidOnceAndTheCellKeepsIt)
{
    OrderWithALine();
    ClickCell(Lines(), "sale_quantity");
    host_.ClearShown();
    TypeAtPace(QStringLiteral("1.2.3"));
    if (GetParam()) ClickCell(Lines(), "sale_price");
    else Press(Qt::Key_Return);
    EXPECT_EQ(host_.Shown().size(), 1u) << host_.Texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(Selected(), "sale_quantity");
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text().toStdString(), "1.2.3");
}

INSTANTIATE_TEST_SUITE_P(LeftBy, UnconvertibleQuantityTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "AClick" : "Enter"; });

TEST_F(TypingTest, AUnitChosenFromThePickListIsKept)
{
    OrderWithALine();
    ClickCell(Lines(), "dimention");
    Press(Qt::Key_F4);
    Press(Qt::Key_Down);
    Press(Qt::Key_Return);
    ClickCell(Lines(), "sale_price");
    if (DM->tblSaleDetail->State() != dsBrowse) DM->tblSaleDetail->Post();
    EXPECT_EQ(Rows(QStringLiteral("SELECT dimention FROM sale_detail")), (TRows{{"кг."}}));
}

TEST_F(TypingTest, ShiftTabOnATypedNewLineThenClosingDoesNotCrash)
{
    OrderWithALine();
    Press(Qt::Key_Insert, Qt::ControlModifier);
    TypeAtPace(QStringLiteral("Труд"));
    Press(Qt::Key_Backtab, Qt::ShiftModifier);
    fCarVantel->Hide();
    QTest::qWait(kPace);
}

TEST_F(TypingTest, AFirmTypedIntoANewRowAtOnceIsStoredWhole)
{
    OpenWindow("fFirmSet", [](TForm& form) {
        form.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&form));
        TDBGrid* grid = fFirmSet->DBGrid1;
        ClickCell(grid, "myfirm_name");
        Press(Qt::Key_Insert);
        EXPECT_EQ(DM->tblMyFirm->State(), dsInsert);
        ClickCell(grid, "myfirm_name");
        TypeAtPace(QStringLiteral("Гама ЕООД"));
        ClickCell(grid, "mol");
        TypeAtPace(QStringLiteral("Иван"));
        ClickCell(grid, "mytax_num");
        DM->tblMyFirm->Post();
        return mrCancel;
    });
    EXPECT_EQ(Rows(QStringLiteral("SELECT myfirm_name, mol FROM myfirm WHERE id > 2")), (TRows{{"Гама ЕООД", "Иван"}}));
}

TEST_F(TypingTest, AFirstKeyIntoAStoredFirmsCellIsKept)
{
    int id = 0;
    OpenWindow("fFirmSet", [&id](TForm& form) {
        form.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&form));
        TDBGrid* grid = fFirmSet->DBGrid1;
        EXPECT_EQ(DM->tblMyFirm->State(), dsBrowse);
        id = DM->tblMyFirm->FieldByName(QStringLiteral("id"))->AsInteger();
        ClickCell(grid, "mol");
        TypeAtPace(QStringLiteral("Иван"));
        ClickCell(grid, "mytax_num");
        DM->tblMyFirm->Post();
        return mrCancel;
    });
    EXPECT_EQ(Rows(QStringLiteral("SELECT mol FROM myfirm WHERE id = %1").arg(id)), (TRows{{"Иван"}}));
}

TEST_F(TypingTest, CtrlInsKeepsTheDeliveryLinesLastCellAndStartsTheNextInItsNumber)
{
    fStorage->SetDeliveryReadOnly(true);
    fStorage->SetStoreReadOnly(true);
    OpenWindow("fStorage", [this](TForm& form) {
        form.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&form));
        TfStorage& w = *fStorage;
        w.TreeView1->SetSelected(w.TreeView1->Items().Item(1));
        host_.AnswerQuestion(QStringLiteral("Нова доставка за"), mrYes);
        w.bNewClick(&w);
        QTest::qWait(kPace);
        ClickAt(w.DBGrid1->viewport(), w.DBGrid1->viewport()->rect().center());
        Press(Qt::Key_Insert, Qt::ControlModifier);
        ClickCell(w.DBGrid1, "article_code");
        TypeAtPace(QStringLiteral("K9"));
        ClickCell(w.DBGrid1, "article_name");
        TypeAtPace(QStringLiteral("Крушка"));
        ClickCell(w.DBGrid1, "dimention");
        TypeAtPace(QStringLiteral("бр."));
        Press(Qt::Key_Insert, Qt::ControlModifier);
        EXPECT_EQ(w.DBGrid1->SelectedField()->FieldName().toStdString(), "article_code");
        DM->tblDeliveryDetail->Cancel();
        return mrCancel;
    });
    EXPECT_EQ(Rows(QStringLiteral("SELECT article_name, dimention FROM delivery_detail WHERE article_code = 'K9'")),
              (TRows{{"Крушка", "бр."}}));
}

TEST_F(TypingTest, ANewDeliveryLineClickedIntoTakesTheKeysNotTheLineAbove)
{
    app::MainFormReady = true;
    fStorage->SetDeliveryReadOnly(true);
    fStorage->SetStoreReadOnly(true);
    OnTheFirstDelivery([](TfStorage& w) {
        ClickCell(w.DBGrid1, "article_name");
        Press(Qt::Key_Insert, Qt::ControlModifier);
        EXPECT_EQ(DM->tblDeliveryDetail->State(), dsInsert);
        ClickCell(w.DBGrid1, "article_code");
        TypeAtPace(QStringLiteral("N1"));
        ClickCell(w.DBGrid1, "article_name");
        TypeAtPace(QStringLiteral("Ново"));
        ClickCell(w.DBGrid1, "delivery_price");
        if (DM->tblDeliveryDetail->State() != dsBrowse) DM->tblDeliveryDetail->Post();
    });
    EXPECT_EQ(Rows(QStringLiteral("SELECT article_code, article_name FROM delivery_detail WHERE delivery_id = 1 ORDER BY id")),
              (TRows{{"F10", "Маслен филтър"}, {"F1", "Маслен филтър"}, {"L1", "Труд"}, {"N1", "Ново"}}));
}

// The stores window on the first delivery, its lines open for typing, with the program's
// Bulgarian in place.
class DeliveryTypingTest : public TypingTest {
protected:
    void SetUp() override
    {
        TypingTest::SetUp();
        bulgarian_.reset(InstallProgramTranslation(*QCoreApplication::instance(), QStringLiteral(CARVANTEL_BINARY_DIR)));
        ASSERT_NE(bulgarian_, nullptr);
        app::MainFormReady = true;
        fStorage->SetDeliveryReadOnly(true);
        fStorage->SetStoreReadOnly(true);
    }
    void TearDown() override
    {
        bulgarian_.reset();
        TypingTest::TearDown();
    }
    std::unique_ptr<QTranslator> bulgarian_;
};

// A number that does not convert is said in the words of the column it was typed into.
TEST_F(DeliveryTypingTest, ABadPriceIsSaidInTheColumnsWords)
{
    OnTheFirstDelivery([this](TfStorage& w) {
        ClickCell(w.DBGrid1, "delivery_price");
        host_.ClearShown();
        TypeAtPace(QStringLiteral("1.2.3"));
        Press(Qt::Key_Return);
        EXPECT_EQ(host_.Texts(), QStringList{QStringLiteral("'1.2.3' не е валидно число за полето 'Дост. цена'")});
        DM->tblDeliveryDetail->Cancel();
    });
}

// The service column reads and offers yes and no in Bulgarian; what is stored stays a Boolean.
TEST_F(DeliveryTypingTest, TheServiceColumnSaysDaOrNeAndStoresTheChoice)
{
    OnTheFirstDelivery([this](TfStorage& w) {
        TDBGrid* grid = w.DBGrid1;
        const int service = ColumnOf(grid, "service");
        QStringList shown;
        for (int row = 0; row < grid->model()->rowCount(); ++row)
            shown << grid->model()->index(row, service).data().toString();
        EXPECT_EQ(shown, (QStringList{"Не", "Не", "Да"}));
        EXPECT_EQ(DM->tblDeliveryDetail->FieldByName(QStringLiteral("id"))->AsInteger(), 1);
        ClickCell(grid, "service");
        host_.ClearShown();
        TypeAtPace(QStringLiteral("Д"));
        auto* list = grid->viewport()->findChild<QComboBox*>();
        ASSERT_NE(list, nullptr);
        QStringList offered;
        for (int i = 0; i < list->count(); ++i) offered << list->itemText(i);
        EXPECT_EQ(offered, (QStringList{"Да", "Не"}));
        TypeAtPace(QStringLiteral("а"));
        Press(Qt::Key_Return);
        ClickCell(grid, "article_name");
        if (DM->tblDeliveryDetail->State() != dsBrowse) DM->tblDeliveryDetail->Post();
        EXPECT_EQ(host_.Texts().join(QLatin1Char('|')).toStdString(), "");
        EXPECT_EQ(grid->model()->index(0, service).data().toString(), QStringLiteral("Да"));
    });
    EXPECT_EQ(Rows(QStringLiteral("SELECT id, service FROM delivery_detail WHERE delivery_id = 1 ORDER BY id")),
              (TRows{{"1", "-1"}, {"2", "0"}, {"4", "-1"}}));
}

TEST_F(TypingTest, ADateTypedWithItsSeparatorsIntoTheMaskedDate)
{
    app::MainFormReady = true;
    host_.AnswerQuestion(QStringLiteral("Искате ли да добавите нов служител ?"), mrYes);
    OpenWindow("fEmployee", [this](TForm& form) {
        form.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&form));
        TfEmployee& w = *fEmployee;
        w.bYesClick(nullptr);
        // The question's window takes the activation back once it is gone.
        QTest::qWait(kPace);
        ClickAt(w.DBEdit9, w.DBEdit9->rect().center());
        TypeAtPace(QStringLiteral("Стоян"));
        ClickAt(w.DBEdit4, w.DBEdit4->rect().center());
        TypeAtPace(QStringLiteral("01.12.2026"));
        EXPECT_EQ(w.MaskEdit1->Text().toStdString(), "01/12/2026");
        w.bSaveClick(nullptr);
        host_.AnswerQuestion(QStringLiteral("Искате ли да съхраните промените ?"), mrNo);
        return mrCancel;
    });
    EXPECT_EQ(Rows(QStringLiteral("SELECT employee_name, start_date FROM employee")), (TRows{{"Стоян", QString::number(QDateToDateTime(QDate(2026, 12, 1)), 'f', 1)}}));
}

// --- the lines worked from the keys -----------------------------------------------------------

// The open cell that has the keys, when the grid has an open cell with the focus.
QLineEdit* FocusedCell(TDBGrid* grid)
{
    QWidget* focus = QApplication::focusWidget();
    if (!focus || !grid->isAncestorOf(focus)) return nullptr;
    if (auto* edit = qobject_cast<QLineEdit*>(focus)) return edit;
    if (auto* list = qobject_cast<QComboBox*>(focus)) return list->lineEdit();
    return nullptr;
}

class LinesReachedTest : public TypingTest, public ::testing::WithParamInterface<bool> {};

// Tab or Shift+Tab from the car's panel, round the window until the lines grid: its cell is open
// with its text selected, as after a click, and what is typed replaces it.
TEST_P(LinesReachedTest, TheLinesGridReachedByTheKeysShowsItsCellReady)
{
    const bool back = GetParam();
    OrderWithALine();
    Click(fCarVantel->dbeCarNumber);
    for (int press = 0; press < 80 && !Lines()->isAncestorOf(QApplication::focusWidget()) &&
                        QApplication::focusWidget() != Lines();
         ++press)
        Press(back ? Qt::Key_Backtab : Qt::Key_Tab, back ? Qt::ShiftModifier : Qt::NoModifier);
    QLineEdit* cell = FocusedCell(Lines());
    ASSERT_NE(cell, nullptr) << "the grid reached by the keys shows no open cell";
    EXPECT_TRUE(cell->isVisible());
    EXPECT_EQ(Selected(), "sale_price");
    EXPECT_EQ(cell->text().toStdString(), "12.50");
    EXPECT_EQ(cell->selectedText().toStdString(), "12.50");
    TypeAtPace(QStringLiteral("14"));
    Press(Qt::Key_Return);
    if (DM->tblSaleDetail->State() != dsBrowse) DM->tblSaleDetail->Post();
    EXPECT_EQ(Rows(QStringLiteral("SELECT printf('%g', sale_price) FROM sale_detail")), (TRows{{"14"}}));
}

INSTANTIATE_TEST_SUITE_P(ByTabOrShiftTab, LinesReachedTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "ShiftTab" : "Tab"; });

// The arrows walk a line's cells both ways, from an open cell as from a closed one; every cell
// that opens for typing is entered with its whole text selected.
TEST_F(TypingTest, TheArrowsWalkAnOrderLinesCellsBothWays)
{
    OrderWithALine();
    ClickCell(Lines(), "article_name");
    const auto walk = [this](Qt::Key key) {
        std::vector<std::string> walked{Selected()};
        for (int press = 0; press < 10; ++press) {
            Press(key);
            if (Selected() == walked.back()) break;
            walked.push_back(Selected());
            if (QLineEdit* cell = FocusedCell(Lines()))
                EXPECT_EQ(cell->selectedText(), cell->text()) << "in " << Selected();
            else
                EXPECT_FALSE(Lines()->CanEditColumn(Lines()->SelectedIndex())) << Selected() << " shows no open cell";
        }
        return walked;
    };
    EXPECT_EQ(walk(Qt::Key_Right), (std::vector<std::string>{"article_name", "dimention", "sale_quantity", "sale_price",
                                                            "discount", "TotalSaleSum"}));
    EXPECT_EQ(walk(Qt::Key_Left), (std::vector<std::string>{"TotalSaleSum", "discount", "sale_price", "sale_quantity",
                                                           "dimention", "article_name", "cur_prod_count"}));
}

// A cell reached by an arrow and typed into holds just what was typed: the unit in its pick list
// and the quantity alike.
TEST_F(TypingTest, ACellReachedByAnArrowIsTypedOver)
{
    OrderWithALine();
    ClickCell(Lines(), "article_name");
    Press(Qt::Key_Right);
    ASSERT_EQ(Selected(), "dimention");
    TypeAtPace(QStringLiteral("кг."));
    Press(Qt::Key_Right);
    ASSERT_EQ(Selected(), "sale_quantity");
    TypeAtPace(QStringLiteral("3"));
    Press(Qt::Key_Right);
    EXPECT_EQ(Selected(), "sale_price");
    if (DM->tblSaleDetail->State() != dsBrowse) DM->tblSaleDetail->Post();
    EXPECT_EQ(Rows(QStringLiteral("SELECT dimention, printf('%g', sale_quantity), printf('%g', sale_price) FROM sale_detail")),
              (TRows{{"кг.", "3", "12.5"}}));
}

// In the delivery's lines, Right and Left from the open cell of every column move to the next
// and the previous column.
TEST_F(TypingTest, TheArrowsLeaveEveryOpenCellOfADeliveryLine)
{
    app::MainFormReady = true;
    fStorage->SetDeliveryReadOnly(true);
    fStorage->SetStoreReadOnly(true);
    OnTheFirstDelivery([](TfStorage& w) {
        TDBGrid* grid = w.DBGrid1;
        const int last = grid->Columns().Count() - 1;
        ClickCell(grid, "article_code");
        for (int column = 0; column <= last; ++column) {
            const std::string field = grid->Columns()[column]->FieldName().toStdString();
            SCOPED_TRACE(field);
            for (const Qt::Key key : {Qt::Key_Right, Qt::Key_Left}) {
                grid->SetSelectedIndex(column);
                grid->SetEditorMode(true);
                ASSERT_NE(FocusedCell(grid), nullptr);
                Press(key);
                const int expected = std::clamp(column + (key == Qt::Key_Right ? 1 : -1), 0, last);
                EXPECT_EQ(grid->SelectedIndex(), expected);
            }
        }
        EXPECT_EQ(DM->tblDeliveryDetail->FieldByName(QStringLiteral("id"))->AsInteger(), 1);
        if (DM->tblDeliveryDetail->State() != dsBrowse) DM->tblDeliveryDetail->Cancel();
    });
}

}  // namespace
