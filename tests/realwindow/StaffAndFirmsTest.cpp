// The staff window ("Персонал") and the own firms ("Данни" → "Фирми") worked with a real keyboard
// and mouse: a work payment picked into a new row, a pay row typed and saved without leaving its
// cell, and a firm typed into a new row and chosen with Enter. Each is stored as typed or picked.

#include "RealWindowFixture.h"

#include "app/windows/uArticlesWork.h"
#include "app/windows/uEmployee.h"
#include "app/windows/uFirmSet.h"

#include <QToolButton>

namespace {

class StaffWindowTest : public RealWindowTest {
protected:
    std::vector<const char*> Seeds() const override { return {"stock_lots.sql", "employees.sql"}; }

    // The staff window opened by its button on the first employee, worked by `work`, and closed
    // by "Изход"; questions are answered by a click on "Да".
    void InStaffWindow(const std::function<void(TfEmployee&)>& work)
    {
        watcher_->AnswerByClick(QStringLiteral("fMyMessage"), QStringLiteral("OKBtn"), -1);
        watcher_->OnModal(QStringLiteral("fEmployee"), [this, work](QWidget*) {
            work(*fEmployee);
            if (fEmployee->isVisible()) Click(fEmployee->bCancel);
        });
        Click(fCarVantel->fbtEmployee);
        ExpectAlive();
    }
    // A new row in the grid: a click into it and Insert.
    void NewRow(TDBGrid* grid)
    {
        Click(grid->viewport());
        Press(Qt::Key_Insert);
        ASSERT_EQ(grid->DataSet()->State(), dsInsert) << grid->objectName().toStdString() << ": " << Situation();
    }
};

TEST_F(StaffWindowTest, AWorkPaymentPickedIntoANewRowIsStored)
{
    InStaffWindow([this](TfEmployee& staff) {
        NewRow(staff.DBGrid3);
        if (HasFatalFailure()) return;
        ClickCell(staff.DBGrid3, "work");
        // The cell's "..." when its editor shows one, else Ctrl+Enter, which does the same.
        QToolButton* dots = nullptr;
        for (QToolButton* button : staff.DBGrid3->findChildren<QToolButton*>())
            if (button->isVisible() && button->text() == QLatin1String("...")) dots = button;
        if (dots) Click(dots);
        else Press(Qt::Key_Return, Qt::ControlModifier);
        // The list of sold work opens over the staff window; the line is clicked, then "Избор".
        ASSERT_TRUE(QTest::qWaitForWindowActive(fArticlesWork, 10000)) << "no list of work to pick: " << Situation();
        TDBGrid* sold = fArticlesWork->DBGrid1;
        const int row = RowShowing(sold, "article_code", QStringLiteral("T004"));
        ASSERT_GE(row, 0) << "no sold line T004 to pick";
        Click(sold->viewport(), sold->visualRect(CellOf(sold, "article_name", row)).center());
        Click(fArticlesWork->FlatButton2);
        EXPECT_FALSE(fArticlesWork->isVisible()) << Situation();
        Click(staff.bSave);
    });
    EXPECT_EQ(Rows(QStringLiteral("SELECT employee_id, work, printf('%g', payment) FROM employee_payment WHERE id > 1")),
              (TRows{{"1", "Смяна на ангренажен ремък", "13.33"}}))
        << Situation();
}

TEST_F(StaffWindowTest, APayRowTypedAndSavedWithoutLeavingItsCellIsStored)
{
    InStaffWindow([this](TfEmployee& staff) {
        NewRow(staff.DBGrid2);
        if (HasFatalFailure()) return;
        ClickCell(staff.DBGrid2, "payment");
        Type(QStringLiteral("600"));
        Click(staff.bSave);
    });
    EXPECT_EQ(Rows(QStringLiteral("SELECT employee_id, printf('%g', payment) FROM employee_working WHERE id > 1")),
              (TRows{{"1", "600"}}))
        << Situation();
}

// A new work payment typed as a person types it, the work and then its price, with "40 % от
// цената" ticked; the price left by a click on "Платено", or by Tab out of the grid, and "Запис":
// 40 % of the price is stored as the payment.
class StaffPayRuleTest : public StaffWindowTest, public ::testing::WithParamInterface<bool> {};

TEST_P(StaffPayRuleTest, ANewWorkPaymentIsStoredWithItsPercentOfThePrice)
{
    const bool byTab = GetParam();
    InStaffWindow([this, byTab](TfEmployee& staff) {
        ASSERT_TRUE(staff.cbUpDelivery->Checked());
        NewRow(staff.DBGrid3);
        if (HasFatalFailure()) return;
        ClickCell(staff.DBGrid3, "work");
        Type(QStringLiteral("Ремонт"));
        ClickCell(staff.DBGrid3, "work_price");
        Type(QStringLiteral("200"));
        if (byTab) Press(Qt::Key_Tab);
        else ClickCell(staff.DBGrid3, "payment");
        Click(staff.bSave);
    });
    EXPECT_EQ(Rows(QStringLiteral("SELECT work, printf('%g', work_price), printf('%g', payment) FROM employee_payment "
                                  "WHERE id > 1")),
              (TRows{{"Ремонт", "200", "80"}}))
        << Situation();
}

INSTANTIATE_TEST_SUITE_P(PriceLeft, StaffPayRuleTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "ByTabAndSave" : "ByAClickOnThePayment"; });

class FirmsWindowTest : public RealWindowTest {};

TEST_F(FirmsWindowTest, AFirmTypedIntoANewRowAndChosenWithEnterIsStoredAndCurrent)
{
    watcher_->AnswerByClick(QStringLiteral("fMyMessage"), QStringLiteral("OKBtn"), -1);
    watcher_->OnModal(QStringLiteral("fFirmSet"), [this](QWidget*) {
        TDBGrid* firms = fFirmSet->DBGrid1;
        Click(firms->viewport());
        Press(Qt::Key_Insert);
        for (const auto& [field, text] : {std::pair{"mol", QStringLiteral("Петър Петров")},
                                          std::pair{"DDS", QStringLiteral("20")},
                                          std::pair{"myfirm_name", QStringLiteral("Нова Фирма ООД")}}) {
            ClickCell(firms, field);
            Type(text);
        }
        // The window's own loop ends once this handler returns: whether Enter chose is seen after.
        Press(Qt::Key_Return);
    });
    // "Данни" → "Фирми" by their underlined letters.
    Press(u'Д', Qt::AltModifier);
    Press(u'Ф');

    ExpectAlive();
    EXPECT_FALSE(fFirmSet->isVisible()) << "Enter did not choose the firm: " << Situation();
    EXPECT_TRUE(watcher_->Saw(QStringLiteral("fFirmSet"))) << Situation();
    const TRows stored = Rows(QStringLiteral("SELECT id, mol, printf('%g', DDS) FROM myfirm WHERE myfirm_name = 'Нова Фирма ООД'"));
    ASSERT_EQ(stored.size(), 1u) << Situation();
    EXPECT_EQ(stored.front().mid(1), (QStringList{"Петър Петров", "20"})) << Situation();
    EXPECT_EQ(app::CurrentFirmId, stored.front().front().toInt()) << Situation();
}

}  // namespace
