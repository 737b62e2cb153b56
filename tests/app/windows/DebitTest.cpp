// The profit window on a fixture worked out by hand: totals and line counts by firm, cash box
// and period, the line values, empty discounts and delivery prices, the cash box edit, the
// set-up run once per opening, a failing query, printing.

#include "SalesFixture.h"

#include "app/reports/uUniversalReport.h"
#include "app/windows/uDebit.h"
#include "controls/FlatButton.h"
#include "dataaccess/DaoTable.h"
#include "platform/report/ReportPreview.h"
#include "platform/toolkit/Fields.h"
#include "platform/toolkit/gui/DBControls.h"
#include "platform/toolkit/gui/DBGrid.h"
#include "platform/toolkit/gui/MaskEdit.h"
#include "support/RunTool.h"

#include <QTest>


namespace {

// 15/03/2026
constexpr TDateTime kToday = 46096;

// Fixture for the profit window: the sales fixture plus a fixed clock, so every default date below
// comes from kToday and not from the machine's date.
class DebitTest : public SalesTest {
protected:
    void SetUp() override
    {
        SalesTest::SetUp();
        // The window asks Today for the current day. Pinned to 15/03/2026, the default period
        // becomes 01/03/2026 to 01/04/2026, which the first test checks.
        fDebit->Today = [] { return kToday; };
        // Without the messages, ticking the change-data box asks nothing.
        fSetings->cbMessages->SetChecked(false);
    }

    // The total is read from field OK of tblDebSum, the summing dataset, and not from the edit.
    // Tests compare both so that a mismatch between them shows.
    static double Total() { return DM->tblDebSum->FieldByName(QStringLiteral("OK"))->AsFloat(); }
    // The number of lines the list query returned for the last calculation.
    static int Lines() { return DM->tblDebitQuery->RecordCount(); }

    // The line with this id: its three computed values as the grid shows them.
    static QStringList LineValues(int id)
    {
        // Walks the list from First, so it leaves the cursor wherever the match or Eof put it;
        // callers must not rely on the selected line afterwards.
        TDaoTable* lines = DM->tblDebitQuery;
        for (lines->First(); !lines->Eof(); lines->Next())
            if (lines->FieldByName(QStringLiteral("id"))->AsInteger() == id) {
                QStringList values;
                for (const char* field : {"TotalDeliverySum", "TotalSaleSum", "DebitSum"})
                    values << lines->FieldByName(QString::fromLatin1(field))->DisplayText();
                return values;
            }
        return {};
    }
};

TEST_F(DebitTest, TheDefaultIsThisMonthOfAllBoxesOfTheOwnFirm)
{
    // With this setting off, the box edit and the own-firm tick are hidden, yet the own-firm
    // filter still applies as ticked.
    fSetings->cbChangeSaleData->SetChecked(false);
    // OpenWindow runs the lambda while the window is shown; the returned result closes it.
    OpenWindow("fDebit", [](TForm&) {
        TfDebit& d = *fDebit;
        EXPECT_EQ(d.meStartDate->Text(), QStringLiteral("01/03/2026"));
        // The end is the first day of the next month and is excluded. The midnight cases in
        // TotalsByFirmBoxAndPeriod show the end day is left out.
        EXPECT_EQ(d.meEndDate->Text(), QStringLiteral("01/04/2026"));
        EXPECT_TRUE(d.cbxOnlyThis->Checked());
        // Box "0" means every box: box 1 gives 60 and box 2 gives 30, and every firm with box 0
        // gives 90 = 60 + 30.
        EXPECT_EQ(d.CasheBoxNum->Text(), QStringLiteral("0"));
        for (QWidget* hidden : std::initializer_list<QWidget*>{d.cbxOnlyThis, d.CasheBoxNum, d.lblCasheBoxNum})
            EXPECT_FALSE(hidden->isVisibleTo(&d)) << hidden->objectName().toStdString();
        // The calculation already ran while opening; no button was pressed.
        EXPECT_DOUBLE_EQ(Total(), 68);
        EXPECT_EQ(Lines(), 5);
        EXPECT_EQ(d.DBE_sale_num->Text(), QStringLiteral("68.00"));
        return mrCancel;
    });
}

TEST_F(DebitTest, TotalsByFirmBoxAndPeriod)
{
    // Each case sets the four inputs, presses the button, and checks the total, the line count and
    // the two-decimal text of the total edit. The cases run in one opening, so each must set every
    // input itself.
    const struct {
        const char* Name;
        bool OnlyThisFirm;
        const char* Box;
        const char* Start;
        const char* End;
        qint32 Firm;
        double Total;
        int Lines;
    } cases[] = {
        {"own firm, the month", true, "0", "01/03/2026", "01/04/2026", 1, 68, 5},
        // The annulled order never counts; the unfinished, the unpaid and the one without a car do.
        {"every firm, the month", false, "0", "01/03/2026", "01/04/2026", 1, 90, 7},
        {"box 2", false, "2", "01/03/2026", "01/04/2026", 1, 30, 2},
        {"box 1", false, "1", "01/03/2026", "01/04/2026", 1, 60, 5},
        {"the midnight order on the end day is left out", false, "0", "01/03/2026", "03/03/2026", 1, 75, 6},
        {"the midnight order on the start day counts", false, "0", "03/03/2026", "04/03/2026", 1, 15, 1},
        {"only an end date", false, "0", "  /  /    ", "01/03/2026", 1, 6, 1},
        {"no dates: the order never finished counts too", false, "0", "  /  /    ", "  /  /    ", 1, 108.65, 10},
        {"no current firm", true, "0", "01/03/2026", "01/04/2026", -1, 0, 0},
        {"a month without orders", false, "0", "01/01/2026", "01/02/2026", 1, 0, 0},
    };
    // Turning the setting on makes the box edit visible, so its value is what the query filters
    // on.
    fSetings->cbChangeSaleData->SetChecked(true);
    OpenWindow("fDebit", [&](TForm&) {
        TfDebit& d = *fDebit;
        EXPECT_TRUE(d.CasheBoxNum->isVisibleTo(&d));
        for (const auto& c : cases) {
            SCOPED_TRACE(c.Name);
            // Firm -1 matches no firm, so with only-this-firm ticked the result is empty: 0 and no
            // lines.
            app::CurrentFirmId = c.Firm;
            d.cbxOnlyThis->SetChecked(c.OnlyThisFirm);
            d.CasheBoxNum->SetText(QString::fromLatin1(c.Box));
            d.meStartDate->SetText(QString::fromLatin1(c.Start));
            d.meEndDate->SetText(QString::fromLatin1(c.End));
            // A click on the calculate button reruns both queries from the inputs just set.
            d.FlatButton1->Click();
            EXPECT_NEAR(Total(), c.Total, 1e-9);
            EXPECT_EQ(Lines(), c.Lines);
            // For example, 108.65 must show as "108.65" and 0 as "0.00"; anything other than two
            // fixed decimals fails.
            EXPECT_EQ(d.DBE_sale_num->Text(), QString::number(c.Total, 'f', 2));
        }
        return mrCancel;
    });
}

TEST_F(DebitTest, LineValuesCountEmptyDiscountsAndDeliveryPricesAsNone)
{
    fSetings->cbChangeSaleData->SetChecked(true);
    OpenWindow("fDebit", [](TForm&) {
        TfDebit& d = *fDebit;
        d.cbxOnlyThis->SetChecked(false);
        // The handler is called directly, without a click, and reads the same inputs.
        d.FlatButton1Click(&d);
        EXPECT_EQ(LineValues(1), (QStringList{"16.00", "25.00", "9.00"}));   // a part
        EXPECT_EQ(LineValues(2), (QStringList{"0.00", "30.00", "30.00"}));   // a service, no delivery price
        EXPECT_EQ(LineValues(3), (QStringList{"42.00", "54.00", "12.00"}));  // 10% off
        EXPECT_EQ(LineValues(5), (QStringList{"30.00", "45.00", "15.00"}));  // no discount given
        EXPECT_EQ(LineValues(8), (QStringList{"12.00", "19.00", "7.00"}));   // 5% off
        EXPECT_TRUE(LineValues(4).isEmpty());                          // annulled
        // Sums show to the stotinka, not as the double's binary fractions.
        d.meStartDate->SetText(QString());
        d.meEndDate->SetText(QString());
        d.FlatButton1Click(&d);
        // 25.65 - 18 = 7.65 must show exactly, not as a rounding residue such as 7.6499….
        EXPECT_EQ(LineValues(11), (QStringList{"18.00", "25.65", "7.65"}));
        EXPECT_EQ(d.DBE_sale_num->Text(), QStringLiteral("108.65"));
        return mrCancel;
    });
}

TEST_F(DebitTest, TheCashBoxEditKeepsANumber)
{
    // The window is not opened: the edit's own checks run on SetText alone.
    TfDebit& d = *fDebit;
    const struct {
        const char* Before;
        const char* Typed;
        const char* Shown;
    } cases[] = {{"7", "7a", "7"}, {"7", "", "0"}, {"0", "007", "7"}, {"1", "12", "12"}, {"3", "x", "3"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Typed);
        d.CasheBoxNum->SetText(QString::fromLatin1(c.Before));
        // A non-digit keeps the previous text, an empty edit becomes "0", and leading zeros are
        // dropped ("007" gives "7").
        d.CasheBoxNum->SetText(QString::fromLatin1(c.Typed));
        EXPECT_EQ(d.CasheBoxNum->Text(), QString::fromLatin1(c.Shown));
        // After each correction the cursor sits at the end of the shown text.
        EXPECT_EQ(d.CasheBoxNum->SelStart(), int(qstrlen(c.Shown)));
    }
}

TEST_F(DebitTest, TheSetUpRunsOncePerOpening)
{
    fSetings->cbChangeSaleData->SetChecked(true);
    // The fields are changed first, then the set-up must not reset them when the window is
    // activated again.
    OpenWindow("fDebit", [this](TForm&) {
        TfDebit& d = *fDebit;
        d.CasheBoxNum->SetText(QStringLiteral("2"));
        d.meEndDate->SetText(QStringLiteral("05/03/2026"));
        d.meStartDate->SetText(QStringLiteral("31/02/2026"));
        // Leaving the start-date edit checks it; 31/02 does not exist, so the refusal message is
        // shown.
        d.meStartDate->HandOver();
        EXPECT_TRUE(Shown(QStringLiteral("Невалидна дата !")));
        // The window gets the focus back from the message.
        d.FormActivate(&d);
        EXPECT_EQ(d.CasheBoxNum->Text(), QStringLiteral("2"));
        EXPECT_EQ(d.meEndDate->Text(), QStringLiteral("05/03/2026"));
        EXPECT_EQ(d.meStartDate->Text(), QStringLiteral("31/02/2026"));
        // A refused date keeps the window open: it is put right first.
        d.meStartDate->SetText(QStringLiteral("01/02/2026"));
        return mrCancel;
    });
    // A fresh opening does run the set-up, so the typed 05/03/2026 gives way to the default end
    // date.
    OpenWindow("fDebit", [](TForm&) {
        EXPECT_EQ(fDebit->meEndDate->Text(), QStringLiteral("01/04/2026"));
        return mrCancel;
    });
}

TEST_F(DebitTest, AFailingQueryEmptiesListAndTotalAndIsReported)
{
    fSetings->cbChangeSaleData->SetChecked(false);
    OpenWindow("fDebit", [this](TForm&) {
        TfDebit& d = *fDebit;
        EXPECT_DOUBLE_EQ(Total(), 68);
        // Renaming a column the query reads makes the next calculation fail inside the database.
        Execute(QStringLiteral("ALTER TABLE sale_detail RENAME COLUMN discount TO rebate;"));
        d.FlatButton1Click(&d);
        EXPECT_FALSE(DM->tblDebitQuery->Active());
        EXPECT_FALSE(DM->tblDebSum->Active());
        EXPECT_EQ(d.DBE_sale_num->Text(), QString());
        // The list's controls were disabled for the run; they must be enabled again even though
        // the query failed.
        EXPECT_FALSE(DM->tblDebitQuery->ControlsDisabled());
        EXPECT_TRUE(Shown(QStringLiteral("Процесът е прекратен поради грешка \r")));
        return mrCancel;
    });
}

TEST_F(DebitTest, PrintingPrintsTheListAndCloses)
{
    // The report window is created for the print path and owned by the application.
    new TfUniversalReport(application_.get());
    // The host accepts the print dialog, and the preview's handler presses print, so a file is
    // produced without a person.
    host_.SetPrintAccepted(true);
    host_.OnForm(QStringLiteral("ReportPreview"), [](TForm& preview) {
        static_cast<TReportPreview&>(preview).PrintClick();
        return mrOk;
    });
    // The lambda returns mrNone, so the mrYesToAll result comes from the print button closing the
    // window itself.
    EXPECT_EQ(OpenWindow("fDebit", [](TForm&) {
                  fDebit->bPrint->Click();
                  return mrNone;
              }),
              mrYesToAll);
    ASSERT_EQ(host_.PrintedFiles().size(), 1);
    const QString text = PdfText(host_.PrintedFiles().at(0));
    EXPECT_TRUE(text.contains(QStringLiteral("Дебит"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Маслен филтър"))) << text.toStdString();
}

TEST_F(DebitTest, TheMainWindowOpensIt)
{
    // The window opened from the menu is answered with cancel at once, so only its opening is
    // recorded.
    host_.AnswerForm(QStringLiteral("fDebit"), mrCancel);
    host_.ClearShown();
    // The menu item's handler with no sender; exactly one form, this window, must be shown.
    fCarVantel->N21Click(nullptr);
    ASSERT_EQ(host_.Shown().size(), 1);
    EXPECT_EQ(host_.Shown().front().Name, QStringLiteral("fDebit"));
}

// The month of the fixture as a person sees it: every caption fits. With CARVANTEL_SCREENSHOT
// set, the picture and the printed list (PDF) are kept under that name.
TEST_F(DebitTest, TheMonthOverTheShop)
{
    fSetings->cbChangeSaleData->SetChecked(true);
    // An empty or unset variable skips the saving; the caption check runs either way.
    const QString keep = qEnvironmentVariable("CARVANTEL_SCREENSHOT");
    new TfUniversalReport(application_.get());
    OpenWindow("fDebit", [&](TForm& form) {
        fDebit->cbxOnlyThis->SetChecked(false);
        fDebit->FlatButton1Click(fDebit->FlatButton1);
        // An empty list means no caption on the form is cut off.
        EXPECT_EQ(ClippedCaptions(&form), QStringList());
        if (!keep.isEmpty()) {
            form.grab().save(keep + QStringLiteral(".debit.png"));
            fUniversalReport->PrintGrid(fDebit->DBGrid1, TPrintMode::Pdf, keep + QStringLiteral(".debit.pdf"));
        }
        return mrCancel;
    });
}

// A date typed into the period that is none, its box not left, and "Пресметни" pressed by its
// Alt key or clicked: the date is refused once in the window's own words, the box keeps the
// focus, and nothing is worked out from it.
class DebitBadDateTest : public DebitTest, public ::testing::WithParamInterface<bool> {};

TEST_P(DebitBadDateTest, IsRefusedOnceAndNothingIsWorkedOut)
{
    // True presses the calculate button's Alt key inside the date edit; false clicks the button.
    const bool byAlt = GetParam();
    OpenWindow("fDebit", [this, byAlt](TForm& form) {
        TfDebit& d = *fDebit;
        form.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&form));
        // The click lands 3 pixels from the left edge and Home follows, so typing starts at the
        // day's first digit.
        QTest::mouseClick(d.meEndDate, Qt::LeftButton, {}, QPoint(3, d.meEndDate->height() / 2));
        QTest::keyClick(d.meEndDate, Qt::Key_Home);
        // Four digits fill day and month as 31/02; the year stays blank.
        for (QChar ch : QStringLiteral("3102")) SendCharacter(d.meEndDate, ch);
        const double before = Total();
        host_.ClearShown();
        // Alt with this letter is the button's accelerator; the key event goes to the date edit
        // that still has the focus.
        if (byAlt) QTest::sendKeyEvent(QTest::Click, d.meEndDate, Qt::Key(u'Р'), QStringLiteral("р"), Qt::AltModifier);
        else QTest::mouseClick(d.FlatButton1, Qt::LeftButton);
        // The joined texts must equal one message, so a second refusal or any other message fails
        // the test.
        EXPECT_EQ(host_.Texts().join(QStringLiteral(" | ")).toStdString(), "Невалидна дата !");
        EXPECT_EQ(d.ActiveControl(), d.meEndDate);
        EXPECT_TRUE(d.meEndDate->Text().startsWith(QStringLiteral("31/02")));
        // No calculation ran, so the total is the one from opening.
        EXPECT_EQ(Total(), before);
        // A valid date is put in so the cancel can close the window.
        d.meEndDate->SetText(QStringLiteral("01/04/2026"));
        return mrCancel;
    });
}

INSTANTIATE_TEST_SUITE_P(Steps, DebitBadDateTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             // The two instances are named by the way the button is reached.
                             return std::string(info.param ? "AltOfCalculate" : "ClickOnCalculate");
                         });

TEST_F(DebitTest, TheKeysOfTheList)
{
    EXPECT_EQ(OpenWindow("fDebit", [](TForm& form) {
                  TfDebit& d = *fDebit;
                  form.activateWindow();
                  d.DBGrid1->setFocus();
                  // Return in the list must not close the window.
                  PressKey(d.DBGrid1, Qt::Key_Return, QStringLiteral("\r"));
                  EXPECT_EQ(form.ModalResult(), mrNone);
                  // Tab leaves the list for the print button.
                  PressKey(d.DBGrid1, Qt::Key_Tab, QStringLiteral("\t"));
                  EXPECT_EQ(d.ActiveControl(), d.bPrint);
                  d.DBGrid1->setFocus();
                  // Escape closes the window: OpenWindow yields mrCancel although the lambda
                  // returns mrNone.
                  PressKey(d.DBGrid1, Qt::Key_Escape, QStringLiteral("\x1b"));
                  return mrNone;
              }),
              mrCancel);
}

}  // namespace
