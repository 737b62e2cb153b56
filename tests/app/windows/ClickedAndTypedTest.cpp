// What a person types and clicks lands where it was aimed and is kept: a date typed over a
// filled masked date, Ctrl+A in a digits-only box, the markup question asked only for a
// price the person changed, a delivery finished with its line's name still in the cell,
// models saved by "Запис", a car clicked after an empty new row, and a row typed into a list
// window that is then closed. Real key and mouse events throughout.

#include "ListWindowFixture.h"
#include "PersonAtTheKeys.h"

#include "app/util/AppFlags.h"
#include "app/windows/uCars.h"
#include "app/windows/uEmployee.h"
#include "app/windows/uMyMessage.h"
#include "app/windows/uModel.h"
#include "app/windows/uSetings.h"
#include "app/windows/uStorage.h"
#include "controls/FlatButton.h"
#include "platform/toolkit/DateTime.h"
#include "platform/toolkit/gui/DBControls.h"
#include "platform/toolkit/gui/DBGrid.h"
#include "platform/toolkit/gui/StandardControls.h"
#include "platform/toolkit/gui/Tabs.h"
#include "platform/toolkit/gui/TreeView.h"

#include <QLineEdit>
#include <initializer_list>

// Rows as a failed check prints them.
inline void PrintTo(const QStringList& row, std::ostream* out) { *out << row.join(QLatin1Char('|')).toStdString(); }

namespace {

using namespace person;

const QString kMarkupQuestion = QStringLiteral("Искате ли продажната цена");
const QString kNoName = QStringLiteral("Не сте въвели име на номенклатура !");

void Activate(TForm& form)
{
    form.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&form));
}

TField* F(TDataSet* data, const char* field) { return data->FieldByName(QString::fromLatin1(field)); }

// --- the stores window -------------------------------------------------------------------------

class StoresTypedTest : public ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        Seed("stores_deliveries.sql");
        LoginAsAdministrator();
        app::MainFormReady = true;
        fSetings->cbxCashBoxNum->SetText(QStringLiteral("3"));
        const QSignalBlocker quiet(fSetings->cbMessages);
        fSetings->cbMessages->setChecked(true);
    }
    // The stores window as the store button opens it, a new delivery of the first store begun.
    void InNewDelivery(const std::function<void(TfStorage&)>& script)
    {
        fStorage->SetDeliveryReadOnly(true);
        fStorage->SetStoreReadOnly(true);
        OpenWindow("fStorage", [&](TForm& form) {
            Activate(form);
            TfStorage& w = *fStorage;
            w.TreeView1->SetSelected(w.TreeView1->Items().Item(1));
            host_.AnswerQuestion(QStringLiteral("Нова доставка за"), mrYes);
            w.bNewClick(&w);
            QTest::qWait(kPace);
            script(w);
            return mrCancel;
        });
    }
    // A new line typed into the grid: its number and name, the grid left in the name's cell.
    static void TypeNewLine(TfStorage& w)
    {
        ClickAt(w.DBGrid1->viewport(), w.DBGrid1->viewport()->rect().center());
        Press(Qt::Key_Insert, Qt::ControlModifier);
        ClickCell(w.DBGrid1, "article_code");
        Type(QStringLiteral("K9"));
        ClickCell(w.DBGrid1, "article_name");
        Type(QStringLiteral("Крушка"));
    }
};

// "Дата фактура" takes today when it is entered; a click anywhere in it and a date typed give
// the typed date, with or without its separators, and nothing is said.
TEST_F(StoresTypedTest, ADateTypedOverTheInvoiceDateIsThatDate)
{
    for (const char* typed : {"01012027", "01.01.2027"}) {
        for (const int x : {3, 30, 70}) {
            SCOPED_TRACE(std::string(typed) + " clicked at x " + std::to_string(x));
            host_.ClearShown();
            InNewDelivery([&](TfStorage& w) {
                Click(w.dbcInvoice);
                ASSERT_TRUE(w.dbeInvoiceDate->isEnabled());
                ClickAt(w.dbeInvoiceDate, QPoint(x, w.dbeInvoiceDate->height() / 2));
                EXPECT_EQ(F(DM->tblDelivery, "invoice_date")->AsDateTime(), Date());
                Type(QString::fromLatin1(typed));
                Click(w.dbeSupplier);
                EXPECT_EQ(host_.Texts().filter(QStringLiteral("дата")).join(QLatin1Char('|')).toStdString(), "");
                EXPECT_EQ(F(DM->tblDelivery, "invoice_date")->AsDateTime(), QDateToDateTime(QDate(2027, 1, 1)));
                EXPECT_EQ(static_cast<QWidget*>(w.dbeSupplier), QApplication::focusWidget());
                DM->tblDelivery->Cancel();
            });
        }
    }
}

// The markup question is about a delivery price the person has just changed in the line; a
// header typed and a click into another column of the line asks nothing.
TEST_F(StoresTypedTest, TheMarkupQuestionComesOnlyForAPriceTyped)
{
    const struct {
        const char* name;
        bool headerTyped;
        const char* priceTyped;
        bool asked;
        const char* salePrice;
    } cases[] = {{"a header typed, then a click into the line", true, "", false, "14.0"},
                 {"a new delivery price typed over the line's", false, "20", true, "28.0"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        InNewDelivery([&](TfStorage& w) {
            TypeNewLine(w);
            ClickCell(w.DBGrid1, "delivery_price");
            Type(QStringLiteral("10"));
            // No sale price yet: the marked-up one is written unasked.
            ClickCell(w.DBGrid1, "delivery_quantity");
            Type(QStringLiteral("2"));
            ClickCell(w.DBGrid1, "delivery_price");
            EXPECT_EQ(F(DM->tblDeliveryDetail, "sale_price")->AsString(), "14");
            if (c.headerTyped) {
                Click(w.dbeSupplier);
                Type(QStringLiteral("Бош"));
            } else {
                Type(QString::fromLatin1(c.priceTyped));
            }
            host_.ClearShown();
            host_.AnswerQuestion(kMarkupQuestion, mrYes);
            ClickCell(w.DBGrid1, "delivery_quantity");
            EXPECT_EQ(!host_.Texts().filter(kMarkupQuestion).isEmpty(), c.asked);
            if (DM->tblDeliveryDetail->State() != dsBrowse) DM->tblDeliveryDetail->Post();
            EXPECT_EQ(Rows(QStringLiteral("SELECT sale_price FROM delivery_detail WHERE article_code='K9'")),
                      (TRows{{QString::fromLatin1(c.salePrice)}}));
            Execute(QStringLiteral("DELETE FROM delivery_detail WHERE article_code='K9'"));
        });
    }
}

// A new line typed as a person types it, its name first and then its price, gets its marked-up
// sale price when the price is left, by a click or by the arrow key.
TEST_F(StoresTypedTest, ANewLineTypedNameFirstThenPriceGetsItsSalePrice)
{
    for (const bool byArrow : {false, true}) {
        SCOPED_TRACE(byArrow ? "the arrow keys" : "clicks");
        InNewDelivery([&](TfStorage& w) {
            ASSERT_TRUE(w.cbUpDelivery->Checked());
            ASSERT_EQ(w.edUpDelivery->Text(), QStringLiteral("40"));
            TypeNewLine(w);
            if (byArrow) Press(Qt::Key_Right);
            else ClickCell(w.DBGrid1, "delivery_price");
            ASSERT_EQ(w.DBGrid1->SelectedField()->FieldName(), QStringLiteral("delivery_price"));
            Type(QStringLiteral("10"));
            if (byArrow) Press(Qt::Key_Right);
            else ClickCell(w.DBGrid1, "delivery_quantity");
            EXPECT_EQ(w.DBGrid1->SelectedField()->FieldName(), QStringLiteral("delivery_quantity"));
            if (DM->tblDeliveryDetail->State() != dsBrowse) DM->tblDeliveryDetail->Post();
        });
        EXPECT_EQ(Rows(QStringLiteral("SELECT article_name, printf('%g', delivery_price), printf('%g', sale_price) "
                                      "FROM delivery_detail WHERE article_code='K9'")),
                  (TRows{{"Крушка", "10", "14"}}));
        Execute(QStringLiteral("DELETE FROM delivery_detail WHERE article_code='K9'"));
    }
}

// F2 with the line's name still in its cell finishes the delivery with that name.
TEST_F(StoresTypedTest, F2FinishesWithTheNameStillInTheCell)
{
    InNewDelivery([&](TfStorage& w) {
        TypeNewLine(w);
        // Paid, so dated.
        DM->tblDelivery->Edit();
        DM->tblDelivery->FieldByName(QStringLiteral("delivery_date"))->SetAsFloat(46082);
        host_.ClearShown();
        host_.AnswerQuestion(QStringLiteral("Доставката бе приключена !"), mrOk);
        Press(Qt::Key_F2);
        EXPECT_FALSE(host_.Texts().contains(kNoName));
        EXPECT_TRUE(host_.Texts().contains(QStringLiteral("Доставката бе приключена !")));
        EXPECT_FALSE(w.InEditMode());
    });
    EXPECT_EQ(Rows(QStringLiteral("SELECT article_name FROM delivery_detail WHERE article_code='K9'")),
              (TRows{{"Крушка"}}));
}

// --- the settings window -----------------------------------------------------------------------

TEST_F(StoresTypedTest, CtrlASelectsTheCashBoxNumber)
{
    OpenWindow("fSetings", [&](TForm& form) {
        Activate(form);
        fSetings->Notebook1->SetPageIndex(2);
        fSetings->TabControl1->SetTabIndex(2);
        QTest::qWait(kPace);
        // As the two rights boxes leave it.
        fSetings->cbxCashBoxNum->setEnabled(true);
        fSetings->cbxCashBoxNum->SetText(QStringLiteral("12"));
        Click(fSetings->cbxCashBoxNum);
        PressCtrl('A');
        EXPECT_EQ(fSetings->cbxCashBoxNum->lineEdit()->selectedText().toStdString(), "12");
        Type(QStringLiteral("4"));
        EXPECT_EQ(fSetings->cbxCashBoxNum->Text().toStdString(), "4");
        fSetings->cbxCashBoxNum->SetText(QStringLiteral("3"));
        return mrCancel;
    });
}

// --- the list windows ---------------------------------------------------------------------------

class ListTypedTest : public ListWindowTest {};

// A model typed into the grid and "Запис" clicked is stored at once.
TEST_F(ListTypedTest, AModelTypedThenSaveIsStored)
{
    OpenWindow("fModel", [&](TForm& form) {
        Activate(form);
        TDBGrid* grid = fModel->DBGrid1;
        ClickCell(grid, "model_name", grid->model()->rowCount() - 1);
        Press(Qt::Key_Down);
        EXPECT_EQ(DM->tblModel->State(), dsInsert);
        Type(QStringLiteral("Корса"));
        Click(fModel->FlatButton1);
        EXPECT_EQ(Rows(QStringLiteral("SELECT model_name FROM model WHERE id > 4")), (TRows{{"Корса"}}));
        return mrCancel;
    });
    EXPECT_EQ(Rows(QStringLiteral("SELECT model_name FROM model WHERE id > 4")), (TRows{{"Корса"}}));
}

class CarsTypedTest : public ListWindowTest {
protected:
    void SetUp() override
    {
        ListWindowTest::SetUp();
        Execute(QStringLiteral("INSERT INTO car (id, client_id, mark, model, car_number, free) VALUES "
                               "(5, 4, 'Опел', 'Корса', 'А1111АА', 0), (6, 4, 'Опел', 'Астра', 'А2222АА', 0)"));
        DM->tblCar->Close();
        DM->tblCar->Open();
        AllowOrderChanges(true);
        const QSignalBlocker quiet(fSetings->cbMessages);
        fSetings->cbMessages->setChecked(true);
    }
    // The cars list as the menu opens it, worked by the scripts: each runs while the window is
    // up, and the window closes as a script leaves it, or stays for the next one.
    void InCars(const std::vector<std::function<void(TfCars&)>>& scripts)
    {
        for (const auto& script : scripts)
            host_.OnForm(QStringLiteral("fCars"), [script](TForm& form) {
                Activate(form);
                script(*fCars);
                return mrNone;
            });
        fCars->ShowAsList();
        EXPECT_FALSE(fCars->isVisible());
    }
    static void ClickCar(TfCars& w, const char* number, const char* field = "car_number")
    {
        const int row = RowShowing(w.DBGrid1, "car_number", QString::fromUtf8(number));
        ASSERT_GE(row, 0) << number;
        ClickCell(w.DBGrid1, field, row);
    }
};

// After an empty new row, the car clicked is the current one, and "Премахни" deletes it: the
// new row the click leaves goes, and the rows move under the click.
TEST_F(CarsTypedTest, ACarClickedAfterAnEmptyNewRowIsTheOneRemoved)
{
    InCars({[&](TfCars& w) {
        ClickCar(w, "А2222АА");
        Press(Qt::Key_Down);
        EXPECT_EQ(DM->tblCar->State(), dsInsert);
        ClickCar(w, "А1111АА");
        EXPECT_EQ(DM->tblCar->State(), dsBrowse);
        EXPECT_EQ(CurrentId(DM->tblCar), 5);
        host_.AnswerQuestion(QStringLiteral("Текущия ред от таблицата ще бъде премахнат !"), mrYes);
        Click(w.bDel);
        w.bCancel->Click();
    }});
    EXPECT_EQ(Rows(QStringLiteral("SELECT id FROM car WHERE id > 4")), (TRows{{"6"}}));
}

// A cell typed into and not left is stored however the list is closed.
struct TCloseWay {
    const char* name;
    // "Избор" and Enter pick only into an order being edited; the list hides "Избор", shown
    // here for the person who reaches it.
    bool orderEditing;
    void (*close)(TfCars&);
};

const TCloseWay kCloseWays[] = {
    {"Exit", false, [](TfCars& w) { Click(w.bCancel); }},
    {"CloseBox", false, [](TfCars& w) { w.close(); }},
    {"Pick", true, [](TfCars& w) { Click(w.bYes); }},
    {"Enter", true, [](TfCars&) { Press(Qt::Key_Return); }},
};

class CarsClosedTest : public CarsTypedTest, public ::testing::WithParamInterface<TCloseWay> {};

TEST_P(CarsClosedTest, ACellTypedIsStored)
{
    orderEditing = GetParam().orderEditing;
    InCars({[&](TfCars& w) {
        w.bYes->setVisible(GetParam().orderEditing);
        ClickCar(w, "ЕН3456ТТ", "motor_num");
        Type(QStringLiteral("Щ-77"));
        GetParam().close(w);
    }});
    EXPECT_EQ(Rows(QStringLiteral("SELECT motor_num FROM car WHERE id = 4")), (TRows{{"Щ-77"}}));
    EXPECT_EQ(DM->tblCar->State(), dsBrowse);
}

INSTANTIATE_TEST_SUITE_P(ByEveryWay, CarsClosedTest, ::testing::ValuesIn(kCloseWays),
                         [](const auto& info) { return std::string(info.param.name); });

// A value the row refuses is said once, and the list stays open with it to put right.
TEST_F(CarsTypedTest, AValueTheRowRefusesKeepsTheListOpen)
{
    InCars({[&](TfCars& w) {
                ClickCar(w, "ЕН3456ТТ", "power");
                Type(QStringLiteral("1-2"));
                host_.ClearShown();
                Click(w.bCancel);
            },
            [&](TfCars& w) {
                // The first close was refused: said once, the text still in its cell.
                EXPECT_TRUE(w.isVisible());
                EXPECT_EQ(host_.Shown().size(), 1u) << host_.Texts().join(QLatin1Char('|')).toStdString();
                auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
                ASSERT_NE(editor, nullptr);
                EXPECT_EQ(editor->text(), "1-2");
                for (int i = 0; i < 3; ++i) Press(Qt::Key_Backspace);
                Type(QStringLiteral("90"));
                Click(w.bCancel);
            }});
    EXPECT_EQ(Rows(QStringLiteral("SELECT power FROM car WHERE id = 4")), (TRows{{"90"}}));
}

// --- the staff window ---------------------------------------------------------------------------

// A base-salary row typed into and not left goes with the staff window however it is closed,
// and nothing is asked of an employee not being edited.
struct TStaffCloseWay {
    const char* name;
    void (*close)(TfEmployee&);
};

const TStaffCloseWay kStaffCloseWays[] = {
    {"Exit", [](TfEmployee& w) { Click(w.bCancel); }},
    {"Escape", [](TfEmployee&) { Press(Qt::Key_Escape); }},
    {"CloseBox", [](TfEmployee& w) { w.close(); }},
};
void PrintTo(const TStaffCloseWay& way, std::ostream* out) { *out << way.name; }

// The staff window over the seeded employees, the main window shown, with the settings' `ticks`
// ticked quietly.
class StaffWindowFixture : public ProgramTest {
protected:
    void SetUpWith(std::initializer_list<TCheckBox* TfSetings::*> ticks)
    {
        ProgramTest::SetUp();
        Seed("employees.sql");
        LoginAsAdministrator();
        app::MainFormReady = true;
        for (TCheckBox* TfSetings::*tick : ticks) {
            const QSignalBlocker quiet(fSetings->*tick);
            (fSetings->*tick)->setChecked(true);
        }
    }
    void TearDown() override
    {
        app::MainFormReady = false;
        ProgramTest::TearDown();
    }
};

class StaffClosedTest : public StaffWindowFixture, public ::testing::WithParamInterface<TStaffCloseWay> {
protected:
    void SetUp() override { SetUpWith({&TfSetings::cbMessages}); }
};

TEST_P(StaffClosedTest, ABaseSalaryRowTypedIsStored)
{
    host_.OnForm(QStringLiteral("fEmployee"), [](TForm& form) {
        Activate(form);
        TfEmployee& w = *fEmployee;
        Click(w.DBGrid2->viewport());
        Press(Qt::Key_Insert);
        ClickCell(w.DBGrid2, "payment");
        Type(QStringLiteral("600"));
        GetParam().close(w);
        return mrNone;
    });
    fCarVantel->fbtEmployee->Click();
    EXPECT_FALSE(fEmployee->isVisible());
    EXPECT_EQ(Rows(QStringLiteral("SELECT employee_id, printf('%g', payment) FROM employee_working WHERE id > 1")),
              (TRows{{"1", "600"}}));
    EXPECT_EQ(DM->tblEmployeeWork->State(), dsBrowse);
    EXPECT_FALSE(host_.Texts().join(QLatin1Char('|')).contains(QStringLiteral("съхраните")))
        << host_.Texts().join(QLatin1Char('|')).toStdString();
}

INSTANTIATE_TEST_SUITE_P(ByEveryWay, StaffClosedTest, ::testing::ValuesIn(kStaffCloseWays),
                         [](const auto& info) { return std::string(info.param.name); });

class StaffStartDateTest : public StaffWindowFixture {
protected:
    void SetUp() override { SetUpWith({&TfSetings::cbChangeSaleData}); }
};

// An employee's start date emptied in its box is an empty date: the date is cleared, not refused.
TEST_F(StaffStartDateTest, AStartDateEmptiedInItsBoxIsClearedNotRefused)
{
    int refused = 0;
    host_.OnForm(QStringLiteral("fMyMessage"), [&](TForm&) {
        refused += fMyMessage->Label1->Caption() == QStringLiteral("Невалидна дата !");
        return mrOk;
    });
    QString shown;
    host_.OnForm(QStringLiteral("fEmployee"), [&](TForm& form) {
        Activate(form);
        TfEmployee& w = *fEmployee;
        w.bEdit->Click();
        Click(w.DBEdit4);
        shown = w.MaskEdit1->Text();
        Press(Qt::Key_A, Qt::ControlModifier);
        Press(Qt::Key_Backspace);
        Click(w.DBEdit9);
        w.bSave->Click();
        w.bCancel->Click();
        return mrNone;
    });
    fCarVantel->fbtEmployee->Click();
    EXPECT_FALSE(shown.trimmed().isEmpty());  // the box held the stored date before
    EXPECT_EQ(refused, 0);
    EXPECT_EQ(Rows(QStringLiteral("SELECT ifnull(start_date, 'none') FROM employee WHERE id = 1")), (TRows{{"none"}}));
}

// --- the staff window's pay rule -------------------------------------------------------------------

struct TPriceLeaveWay {
    const char* name;
    void (*leave)(TfEmployee&);
};

const TPriceLeaveWay kPriceLeaveWays[] = {
    {"ClickOnPayment", [](TfEmployee& w) { ClickCell(w.DBGrid3, "payment"); }},
    {"ClickOnCashBox", [](TfEmployee& w) { ClickCell(w.DBGrid3, "cashbox_num"); }},
    {"TabOutOfTheGrid", [](TfEmployee&) { Press(Qt::Key_Tab); }},
};
void PrintTo(const TPriceLeaveWay& way, std::ostream* out) { *out << way.name; }

class StaffPayRuleTest : public StaffWindowFixture, public ::testing::WithParamInterface<TPriceLeaveWay> {
protected:
    void SetUp() override { SetUpWith({&TfSetings::cbMessages}); }
};

// A new work payment typed as a person types it, the work and then its price, with "40 % от
// цената" ticked: however the price is left, the payment is 40 % of it.
TEST_P(StaffPayRuleTest, ANewWorkPaymentGetsItsPercentOfThePrice)
{
    host_.OnForm(QStringLiteral("fEmployee"), [](TForm& form) {
        Activate(form);
        TfEmployee& w = *fEmployee;
        EXPECT_TRUE(w.cbUpDelivery->Checked());
        Click(w.DBGrid3->viewport());
        Press(Qt::Key_Insert);
        ClickCell(w.DBGrid3, "work");
        Type(QStringLiteral("Ремонт"));
        ClickCell(w.DBGrid3, "work_price");
        Type(QStringLiteral("200"));
        GetParam().leave(w);
        Click(w.bSave);
        Click(w.bCancel);
        return mrNone;
    });
    fCarVantel->fbtEmployee->Click();
    EXPECT_EQ(Rows(QStringLiteral("SELECT work, printf('%g', work_price), printf('%g', payment) FROM employee_payment "
                                  "WHERE id > 1")),
              (TRows{{"Ремонт", "200", "80"}}))
        << host_.Texts().join(QLatin1Char('|')).toStdString();
}

INSTANTIATE_TEST_SUITE_P(ByEveryWay, StaffPayRuleTest, ::testing::ValuesIn(kPriceLeaveWays),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
