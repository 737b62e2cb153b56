// The cash box over a small shop of two boxes and two days (tests/fixtures/cash_period.sql):
// periods, totals and balances, closings, the money grids and the journal with its printout.

#include "ProgramFixture.h"
#include "support/RunTool.h"

#include "app/reports/URep.h"
#include "app/windows/uCasheBox.h"
#include "app/windows/uOrderForm.h"
#include "controls/FlatButton.h"
#include "dataaccess/DaoTable.h"
#include "memtable/MemTable.h"
#include "platform/report/ReportExpr.h"
#include "platform/report/ReportLabel.h"
#include "platform/report/ReportPreview.h"
#include "platform/toolkit/Exceptions.h"
#include "platform/toolkit/Fields.h"
#include "platform/toolkit/gui/DBControls.h"
#include "platform/toolkit/gui/DBGrid.h"
#include "platform/toolkit/gui/MaskEdit.h"
#include "platform/toolkit/gui/Menus.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <utility>

namespace {

constexpr TDateTime kDay1 = 46174;  // 01/06/2026
const QString kQuestion = QStringLiteral("Искате ли да приключите периода\rот 01.06.2026 до 02.06.2026 !");
const QString kDone = QStringLiteral("Периода бе приключен успешно !");
const QString kNotSaved = QStringLiteral("Поради възникнала грешка,\rданните не бяха записани !");
const QString kOpenError = QStringLiteral("Грешка при отваряне на касата !");
const QString kInvalidDate = QStringLiteral("Невалидна дата !");

// What the summary shows, box by box.
struct TShownTotals {
    QString taken, sales, given, deliveries, payments, wages, income, expense, oldBalance, newBalance, saldoDate,
        lastFinished;
};

class CasheBoxTest : public ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        LoginAsAdministrator();
        Seed("cash_period.sql");
        CreateReportTemplates(*application_);
        box = fCasheBox;
        // The window asks this hook for the current day, so each test moves the clock by assigning
        // today before a period button is clicked.
        box->Today = [this] { return today; };
        // The box number goes through the settings combo's text, and it is set before any period
        // opens because every total is read for one box.
        SetBox(1);
        // Setup messages are cleared because several tests compare the whole list of texts shown,
        // not just whether one of them is there.
        host_.ClearShown();
    }

    void SetBox(int number) { fSetings->cbxCashBoxNum->SetText(QString::number(number)); }
    // A custom period typed into the two edits.
    void Custom(const char* from, const char* to)
    {
        // Both edits take dd/mm/yyyy text; the end date is exclusive, so "01/06/2026" to
        // "02/06/2026" is the single day 01/06.
        box->meStartDate->SetText(QString::fromLatin1(from));
        box->meEndDate->SetText(QString::fromLatin1(to));
        // The null sender stands for a click on the button, and a rejected pair ends in
        // kInvalidDate rather than in a period.
        box->bFromDateToDateClick(nullptr);
    }
    // The count includes the three seeded closings, so 3 means nothing was written and 4 means
    // exactly one new closing.
    int Closings() const { return int(Scalar(QStringLiteral("SELECT count(*) FROM cashbox"))); }

    TShownTotals Shown() const
    {
        // The brace order must follow the field order of TShownTotals, because aggregate
        // initialisation assigns by position.
        return {box->dbeTakedTotalSum->Text(), box->dbeTotalSale->Text(),   box->dbeGiveTotal->Text(),
                box->dbeDeliveryTotal->Text(), box->dbePaymentSum->Text(),  box->dbeWorkSum->Text(),
                box->eTakeTotal->Text(),       box->eGiveTotal->Text(),     box->eOldBalance->Text(),
                box->eNewBalance->Text(),      box->lblSaldoDate->Caption(), box->lblLastFinished->Caption()};
    }

    TDateTime today = kDay1;
    TfCasheBox* box = nullptr;
};

// Comparing field by field means a failure names the figure that differs; the strings are compared
// as formatted, so "0" and "0.00" count as different.
void ExpectTotals(const TShownTotals& shown, const TShownTotals& expected)
{
    EXPECT_EQ(shown.taken, expected.taken);
    EXPECT_EQ(shown.sales, expected.sales);
    EXPECT_EQ(shown.given, expected.given);
    EXPECT_EQ(shown.deliveries, expected.deliveries);
    EXPECT_EQ(shown.payments, expected.payments);
    EXPECT_EQ(shown.wages, expected.wages);
    EXPECT_EQ(shown.income, expected.income);
    EXPECT_EQ(shown.expense, expected.expense);
    EXPECT_EQ(shown.oldBalance, expected.oldBalance);
    EXPECT_EQ(shown.newBalance, expected.newBalance);
    EXPECT_EQ(shown.saldoDate, expected.saldoDate);
    EXPECT_EQ(shown.lastFinished, expected.lastFinished);
}

// --- periods -----------------------------------------------------------------------------------

TEST_F(CasheBoxTest, EachPeriodButtonOpensItsPeriod)
{
    enum TAction { Daily, Monthly, Typed };
    struct Case {
        const char* name;
        TAction action;
        TDateTime today;
        const char* typedFrom;
        const char* typedTo;
        // An empty string marks a case where opening must be refused; to is then unused.
        const char* from;  // empty: nothing opened
        const char* to;
        // Whether the opened period must leave app::DailyCashBox set; only a span of exactly one
        // day counts as daily.
        bool daily;
    } cases[] = {
        {"daily", Daily, kDay1 + 0.6, "", "", "01/06/2026", "02/06/2026", true},
        {"monthly in December", Monthly, EncodeDate(2026, 12, 15), "", "", "01/12/2026", "01/01/2027", false},
        {"monthly in a leap February", Monthly, EncodeDate(2024, 2, 10), "", "", "01/02/2024", "01/03/2024", false},
        {"one typed day", Typed, kDay1, "01/06/2026", "02/06/2026", "01/06/2026", "02/06/2026", true},
        {"two typed days", Typed, kDay1, "01/06/2026", "03/06/2026", "01/06/2026", "03/06/2026", false},
        {"reversed", Typed, kDay1, "03/06/2026", "01/06/2026", "", "", false},
        {"same day twice", Typed, kDay1, "01/06/2026", "01/06/2026", "", "", false},
        {"empty start", Typed, kDay1, "  /  /    ", "02/06/2026", "", "", false},
        {"invalid end", Typed, kDay1, "01/06/2026", "31/02/2026", "", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The button is disabled first, so finding it enabled afterwards proves the opening itself
        // turned it on.
        box->bEnd->SetEnabled(false);
        host_.ClearShown();
        today = c.today;
        // The flag is set to the opposite of what is expected, so a passing case proves the
        // opening wrote it.
        app::DailyCashBox = !c.daily;
        if (c.action == Daily) box->bDailyClick(nullptr);
        if (c.action == Monthly) box->bMonthlyClick(nullptr);
        if (c.action == Typed) {
            box->bMonthlyClick(nullptr);  // some other period open before
            // The monthly opening just enabled the button again, so it is disabled once more
            // before the typed period is tried.
            box->bEnd->SetEnabled(false);
            host_.ClearShown();
            Custom(c.typedFrom, c.typedTo);
        }
        // A non-empty from means the case expects an open period.
        if (*c.from) {
            EXPECT_TRUE(box->PeriodOpen());
            // The end shown is exclusive: 15/12 opens 01/12 to 01/01 of the next year, and
            // 10/02/2024 opens 01/02 to 01/03, so the leap day stays inside.
            EXPECT_EQ(box->PeriodFrom(), QString::fromLatin1(c.from));
            EXPECT_EQ(box->PeriodTo(), QString::fromLatin1(c.to));
            EXPECT_EQ(app::DailyCashBox, c.daily);
            EXPECT_TRUE(box->bEnd->Enabled());
            EXPECT_TRUE(host_.Texts().isEmpty());
        } else {
            // Each refused pair shows exactly one text, the invalid-date one; "same day twice"
            // shows that an end equal to the start is refused, because a period must cover at
            // least one day.
            EXPECT_EQ(host_.Texts(), QStringList{kInvalidDate});
            EXPECT_FALSE(box->bEnd->Enabled());
        }
    }
}

// --- totals and balances -----------------------------------------------------------------------

TEST_F(CasheBoxTest, TotalsAndBalancesOfADayOfEachBoxAndOfTheMonth)
{
    struct Case {
        const char* name;
        int box;
        const char* from;
        const char* to;
        TShownTotals shown;
    } cases[] = {
        // Orders unpaid, annulled, unfinished, of box 2 or of the next day are left out; the
        // takings row of 00:00 on 02/06 belongs to 02/06; the May closing is monthly.
        {"box 1, 01/06", 1, "01/06/2026", "02/06/2026",
         {"150.25", "173.40", "40.00", "120.48", "50.00", "60.00", "323.65", "270.48", "500.00", "553.17",
          "Старото салдо е от дата  30.05.2026", "Последно приключване 30.05.2026"}},
        {"box 1, 02/06", 1, "02/06/2026", "03/06/2026",
         {"30.00", "96.00", "10.00", "0.00", "0.00", "0.00", "126.00", "10.00", "500.00", "616.00", "Старото салдо е от дата  30.05.2026",
          "Последно приключване 30.05.2026"}},
        {"box 2, 01/06", 2, "01/06/2026", "02/06/2026",
         {"70.00", "240.00", "15.00", "12.00", "7.00", "0.00", "310.00", "34.00", "777.00", "1053.00", "Старото салдо е от дата  31.05.2026",
          "Последно приключване 31.05.2026"}},
        {"box 1, June", 1, "01/06/2026", "01/07/2026",
         {"180.25", "269.40", "50.00", "120.48", "50.00", "60.00", "449.65", "280.48", "500.00", "669.17",
          "Старото салдо е от дата  30.05.2026", "Последно приключване 30.05.2026"}},
        {"box 1, an empty day", 1, "10/06/2026", "11/06/2026",
         {"0.00", "0.00", "0.00", "0.00", "0.00", "0.00", "0.00", "0.00", "500.00", "500.00", "Старото салдо е от дата  30.05.2026",
          "Последно приключване 30.05.2026"}},
        {"box 1, before any daily closing", 1, "30/05/2026", "31/05/2026",
         {"0.00", "0.00", "0.00", "0.00", "0.00", "0.00", "0.00", "0.00", "0.00", "0.00", "Старото салдо е от дата  ",
          "Последно приключване 30.05.2026"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetBox(c.box);
        Custom(c.from, c.to);
        // The assertion stops the loop on a failed opening, since its totals would mean nothing.
        ASSERT_TRUE(box->PeriodOpen());
        // For box 1 on 01/06 the income is 150.25 + 173.40 = 323.65, the expense is 40 + 120.48 +
        // 50 + 60 = 270.48, and the new balance is 500 + 323.65 − 270.48 = 553.17. The June case
        // adds 02/06 to this: 180.25 + 269.40 = 449.65 in and 280.48 out.
        ExpectTotals(Shown(), c.shown);
    }
}

// --- closing -----------------------------------------------------------------------------------

TEST_F(CasheBoxTest, ClosingADayWritesItsRowOnceAndFeedsTheNextDay)
{
    // Ticked, the closing asks first and then reports success; with it unticked the other tests
    // close with a single click.
    fSetings->cbMessages->SetChecked(true);
    box->bDailyClick(nullptr);
    // The question is answered; while the success message is up the button is clicked again.
    host_.OnForm(
        QStringLiteral("fMyMessage"),
        [this](TForm& form) {
            // The first form is the question and is answered yes; the second is the success
            // message, during which the button is clicked again.
            if (TScriptedUiHost::FormText(form).contains(QStringLiteral("Искате ли"))) return mrYes;
            box->bEnd->Click();
            return mrOk;
        },
        2);
    box->bEnd->Click();
    // Only the question and the success text appear, so the second click, made while the success
    // message was up, showed nothing and wrote nothing.
    EXPECT_EQ(host_.Texts(), (QStringList{kQuestion, kDone}));
    EXPECT_EQ(Closings(), 4);
    // from_date and to_date are both the day itself, so the stored end is the last day covered,
    // not the exclusive end. accepted_money and given_money are the shown income and expense,
    // All_calculation is the new balance, and finished -1 marks a daily closing.
    EXPECT_EQ(Rows(QStringLiteral("SELECT finished_seller_id, cashbox_nom, from_date, to_date, accepted_money, "
                                  "given_money, All_calculation, finished FROM cashbox WHERE id > 3")),
              (TRows{{app::CurrentSellerId, "1", "46174.0", "46174.0", "323.65", "270.48", "553.17", "-1"}}));
    EXPECT_FALSE(box->bEnd->Enabled());
    // Right after the closing the label has its own spacing, which differs from the caption the
    // next opening sets below.
    EXPECT_EQ(box->lblLastFinished->Caption(), QStringLiteral("Последно приключване   01.06.2026"));

    // The closed day opened again shows the same; the next day starts from its balance.
    box->bDailyClick(nullptr);
    // Reopening the closed day still uses the older 500.00 as its old balance, not the balance its
    // own closing stored.
    EXPECT_EQ(box->eNewBalance->Text(), QStringLiteral("553.17"));
    EXPECT_EQ(box->eOldBalance->Text(), QStringLiteral("500.00"));
    today = kDay1 + 1;
    box->bDailyClick(nullptr);
    // The next day starts from the closing's 553.17, and its new balance is 553.17 + 126 − 10 =
    // 669.17.
    EXPECT_EQ(box->eOldBalance->Text(), QStringLiteral("553.17"));
    EXPECT_EQ(box->eNewBalance->Text(), QStringLiteral("669.17"));
    EXPECT_EQ(box->lblSaldoDate->Caption(), QStringLiteral("Старото салдо е от дата  01.06.2026"));
    EXPECT_EQ(box->lblLastFinished->Caption(), QStringLiteral("Последно приключване 01.06.2026"));
}

// Another station of the same box takes 40 while the closing is asked: the closing shows the
// new figures and asks again, and the row stored holds the 40.
TEST_F(CasheBoxTest, AClosingShowsAndAsksAgainWhenAnotherStationTookMeanwhile)
{
    fSetings->cbMessages->SetChecked(true);
    box->bDailyClick(nullptr);
    EXPECT_EQ(box->eTakeTotal->Text(), QStringLiteral("323.65"));
    int asked = 0;
    host_.OnForm(
        QStringLiteral("fMyMessage"),
        [this, &asked](TForm& form) {
            // Only while the first question is up does another station's 40 arrive, dated kDay1 +
            // 0.5, which falls inside the day being closed.
            if (TScriptedUiHost::FormText(form).contains(QStringLiteral("Искате ли")) && ++asked == 1)
                Execute(QStringLiteral("INSERT INTO takings (take, cashbox_num, seller_id, date, name) "
                                       "VALUES (40, 1, 1, 46174.5, 'Друга')"));
            // Every form is answered yes: both questions and the messages.
            return mrYes;
        },
        4);
    box->bEnd->Click();
    // Asked twice: the closing reread the figures after the first yes, found them changed and
    // asked again.
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(host_.Texts().filter(QStringLiteral("Касата бе променена от друго работно място !")).size(), 1);
    EXPECT_EQ(host_.Texts().filter(kDone).size(), 1);
    // 323.65 + 40 = 363.65, and the stored balance is 500 + 363.65 − 270.48 = 593.17.
    EXPECT_EQ(box->eTakeTotal->Text(), QStringLiteral("363.65"));
    EXPECT_EQ(Rows(QStringLiteral("SELECT accepted_money, given_money, All_calculation FROM cashbox WHERE id > 3")),
              (TRows{{"363.65", "270.48", "593.17"}}));
}

TEST_F(CasheBoxTest, TheLaterOfTwoClosingsOfADayFeedsTheNextDay)
{
    fSetings->cbMessages->SetChecked(false);
    box->bDailyClick(nullptr);
    box->bEnd->Click();
    // Row 1 is Иван's 100 of 01/06, so the day's new balance rises by 100.
    Execute(QStringLiteral("UPDATE takings SET take = 200 WHERE id = 1"));  // a correction of the day
    box->bDailyClick(nullptr);
    // 553.17 + 100 = 653.17.
    EXPECT_EQ(box->eNewBalance->Text(), QStringLiteral("653.17"));
    box->bEnd->Click();
    // Both closings of the day are kept: three seeded plus two.
    EXPECT_EQ(Closings(), 5);
    today = kDay1 + 1;
    box->bDailyClick(nullptr);
    // The later closing's 653.17 becomes the old balance, not the first closing's 553.17.
    EXPECT_EQ(box->eOldBalance->Text(), QStringLiteral("653.17"));
}

TEST_F(CasheBoxTest, ATwoDayClosingIsNotDailyAndAMonthlyOneNeverFeedsABalance)
{
    fSetings->cbMessages->SetChecked(false);
    Custom("01/06/2026", "03/06/2026");
    box->bEnd->Click();
    // finished 0 marks the two-day closing as not daily, and its to_date is 02/06, the last day
    // covered by the period ending at 03/06.
    EXPECT_EQ(Rows(QStringLiteral("SELECT from_date, to_date, finished FROM cashbox WHERE id > 3")),
              (TRows{{"46174.0", "46175.0", "0"}}));
    today = kDay1 + 2;
    box->bDailyClick(nullptr);
    // 03/06 still starts from the seeded 500.00, because the two-day closing is not used as a
    // balance.
    EXPECT_EQ(box->eOldBalance->Text(), QStringLiteral("500.00"));
}

TEST_F(CasheBoxTest, AnsweringNoOrAFailedPostWritesNothingAndLeavesTheButtonOn)
{
    fSetings->cbMessages->SetChecked(true);
    box->bDailyClick(nullptr);
    host_.AnswerQuestion(QStringLiteral("Искате ли да приключите периода"), mrNo);
    box->bEnd->Click();
    // Answering no leaves the seeded three rows and the button still on, so the day can be closed
    // later.
    EXPECT_EQ(Closings(), 3);
    EXPECT_TRUE(box->bEnd->Enabled());

    // SQLite's RAISE(ABORT) makes every insert into cashbox fail.
    Execute(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON cashbox BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    host_.ClearShown();
    host_.AnswerQuestion(QStringLiteral("Искате ли да приключите периода"), mrYes);
    box->bEnd->Click();
    EXPECT_EQ(host_.Texts(), (QStringList{kQuestion, kNotSaved}));
    EXPECT_EQ(Closings(), 3);
    EXPECT_TRUE(box->bEnd->Enabled());
    // The failed post must not leave the closings table inserting, or the next closing would start
    // from a half-made row.
    EXPECT_NE(DM->tblCashBox->State(), dsInsert);
}

// The row is written, then its post fails on the way out: the closing said not to be saved is
// not stored, and closing again stores it once.
TEST_F(CasheBoxTest, AClosingWhosePostFailsAfterItsRowIsNotStoredAndIsStoredOnceAgain)
{
    fSetings->cbMessages->SetChecked(false);
    box->bDailyClick(nullptr);
    TDaoTable* closings = DM->tblCashBox;
    // The existing handler is kept, to run inside the wrapper and to be put back afterwards.
    const auto rule = closings->AfterPost;
    bool failed = false;
    closings->AfterPost = [&](TDataSet* dataSet) {
        if (rule) rule(dataSet);
        // std::exchange returns the old false only once, so only the first post throws.
        if (!std::exchange(failed, true)) throw Exception(QStringLiteral("прекъсване"));
    };
    box->bEnd->Click();
    EXPECT_EQ(host_.Texts(), (QStringList{kNotSaved}));
    // The row written before the throw is gone: the count is still the seeded three.
    EXPECT_EQ(Closings(), 3);
    EXPECT_TRUE(box->bEnd->Enabled());
    box->bEnd->Click();
    // The handler is restored only after the second click; that click went through the wrapper,
    // which no longer throws.
    closings->AfterPost = rule;
    // The second closing stored exactly one row, with nothing left over from the failed one.
    EXPECT_EQ(Closings(), 4);
    EXPECT_FALSE(box->bEnd->Enabled());
}

// --- failed openings ---------------------------------------------------------------------------

TEST_F(CasheBoxTest, AFailedOpeningClosesEverythingAndLeavesNothingToCloseOrPrint)
{
    // First the deliveries total alone, then a list the totals are made from as well.
    for (const char* query : {"QCasheDeliveryTotal", "QCasheEWork"}) {
        SCOPED_TRACE(query);
        // Removing the named query means the reopened program must fail to build the cash data.
        Execute(QStringLiteral("DELETE FROM __dao_queries WHERE name = '%1'").arg(QString::fromLatin1(query)));
        // A restart recreates the windows, so login, report templates and the Today hook are set
        // up again below. Seed is not called again; the restarted program must still see the
        // deletion.
        Restart();
        LoginAsAdministrator();
        CreateReportTemplates(*application_);
        box = fCasheBox;
        box->Today = [this] { return today; };
        host_.ClearShown();
        box->bDailyClick(nullptr);
        // The failure shows one text, the opening error, and nothing else.
        EXPECT_EQ(host_.Texts(), QStringList{kOpenError});
        EXPECT_FALSE(box->PeriodOpen());
        EXPECT_FALSE(box->bEnd->Enabled());
        // Every cash table listed must be left closed after the failure, so nothing half-open
        // remains to close or print.
        for (TDaoTable* t : {DM->tblCashBox, DM->tblCashSale, DM->tblCashSTotal, DM->tblCashDelivery, DM->tblCashDTotal,
                             DM->tblCashTakings, DM->tblCashTTotal, DM->tblCashGiveIn, DM->tblCashGTotal,
                             DM->tblCashEPayment, DM->tblCashEPTotal, DM->tblCashEWork, DM->tblCashEWTotal})
            EXPECT_FALSE(t->Active()) << t->objectName().toStdString();
        host_.ClearShown();
        box->bPrintClick(nullptr);
        // Printing with no open period shows no form and no message.
        EXPECT_EQ(host_.Shown().size(), 0u);
    }
}

// --- money grids -------------------------------------------------------------------------------

TEST_F(CasheBoxTest, TypingAnAmountRequeriesItsTotalAndStopsTheClosing)
{
    box->bDailyClick(nullptr);
    TDBGrid* grid = box->DBGridT1;
    // Entering the grid is called directly, as focusing it would.
    box->MoneyGridEnter(grid);
    DM->tblCashTakings->First();
    grid->SetSelectedIndex(3);  // take
    QChar minus = QLatin1Char('-');
    // A minus typed into the take column is swallowed: the key is set to null, and the closing
    // stays allowed because nothing changed.
    box->MoneyGridKeyPress(grid, minus);
    EXPECT_TRUE(minus.isNull());
    EXPECT_TRUE(box->bEnd->Enabled());
    grid->SetSelectedIndex(0);  // date
    QChar digit = QLatin1Char('5');
    // The date column swallows digits too.
    box->MoneyGridKeyPress(grid, digit);
    EXPECT_TRUE(digit.isNull());
    EXPECT_TRUE(box->bEnd->Enabled());

    grid->SetSelectedIndex(3);
    digit = QLatin1Char('5');
    box->MoneyGridKeyPress(grid, digit);
    EXPECT_EQ(digit, QLatin1Char('5'));
    // A digit in take goes through unchanged and turns the closing off, since the totals shown no
    // longer match the data.
    EXPECT_FALSE(box->bEnd->Enabled());
    DM->tblCashTakings->Edit();
    DM->tblCashTakings->FieldByName(QStringLiteral("take"))->SetAsFloat(110);
    // Leaving the grid posts the edit and requeries its total: the takings total becomes 150.25 −
    // 100 + 110 = 160.25, the income 333.65 and the new balance 563.17.
    box->MoneyGridExit(grid);
    EXPECT_EQ(box->dbeTakedTotalSum->Text(), QStringLiteral("160.25"));
    EXPECT_EQ(box->eTakeTotal->Text(), QStringLiteral("333.65"));
    EXPECT_EQ(box->eNewBalance->Text(), QStringLiteral("563.17"));
}

TEST_F(CasheBoxTest, KeysTypedIntoTheGridGoThroughItsRules)
{
    box->Show();
    box->bDailyClick(nullptr);
    TDBGrid* grid = box->DBGridT1;
    grid->setFocus();
    grid->SetSelectedIndex(0);
    // Real key events go through the grid's own handler; a digit in column 0 leaves the closing
    // on.
    QTest::keyClicks(grid, QStringLiteral("7"));
    EXPECT_TRUE(box->bEnd->Enabled());
    grid->SetSelectedIndex(1);
    QTest::keyClicks(grid, QStringLiteral("x"));
    // A letter in column 1 is typed into the cell and turns the closing off.
    EXPECT_FALSE(box->bEnd->Enabled());
    // Hiding the window keeps it from staying up after this test.
    box->Hide();
}

TEST_F(CasheBoxTest, ANewMoneyRowLandsInTheOpenBoxAndToday)
{
    SetBox(2);
    // The real day is used because the check below compares the stored date with Date().
    today = Date();
    box->bDailyClick(nullptr);
    TDBGrid* grid = box->DBGridG1;
    box->MoneyGridEnter(grid);
    DM->tblCashGiveIn->Append();
    DM->tblCashGiveIn->FieldByName(QStringLiteral("give"))->SetAsFloat(12.5);
    DM->tblCashGiveIn->FieldByName(QStringLiteral("name"))->SetAsString(QStringLiteral("Нов"));
    // Leaving the grid posts the new row, filling in the open box, the current seller and today's
    // date as a whole day.
    box->MoneyGridExit(grid);
    EXPECT_EQ(Rows(QStringLiteral("SELECT cashbox_num, date, give, seller_id FROM give_in WHERE name = 'Нов'")),
              (TRows{{"2", QString::number(qint64(Date())) + ".0", "12.5", app::CurrentSellerId}}));
    EXPECT_EQ(box->dbeGiveTotal->Text(), QStringLiteral("12.50"));

    // Leaving an empty grid adds no row.
    today = kDay1 + 20;
    box->bDailyClick(nullptr);
    const qint64 before = Scalar(QStringLiteral("SELECT count(*) FROM takings"));
    box->MoneyGridEnter(box->DBGridT1);
    // An empty grid is put into edit as an untouched new row would be, and leaving it must not
    // post anything.
    if (DM->tblCashTakings->IsEmpty()) DM->tblCashTakings->Edit();
    box->MoneyGridExit(box->DBGridT1);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM takings")), before);
}

TEST_F(CasheBoxTest, ATitleClickSorts)
{
    box->bDailyClick(nullptr);
    // Column 1 is name: Иван comes before Петър, so the order is ascending.
    box->DBGridT1->OnTitleClick(box->DBGridT1, box->DBGridT1->Columns()[1]);
    DM->tblCashTakings->First();
    EXPECT_EQ(DM->tblCashTakings->FieldByName(QStringLiteral("name"))->AsString(), QStringLiteral("Иван"));
    // Column 3 is take: 50.25 comes before 100, again ascending.
    box->DBGridT1->OnTitleClick(box->DBGridT1, box->DBGridT1->Columns()[3]);
    DM->tblCashTakings->First();
    EXPECT_EQ(DM->tblCashTakings->FieldByName(QStringLiteral("take"))->AsString(), QStringLiteral("50.25"));
}

// --- journal and printout ----------------------------------------------------------------------

TRows JournalRows()
{
    TRows rows;
    TMemTable* journal = DM->tblMemTable;
    // The loop moves the journal's cursor to its end; the fields are read as strings in the order
    // the expected rows list them.
    for (journal->First(); !journal->Eof(); journal->Next()) {
        QStringList row;
        for (const char* field : {"date", "income", "type_key", "type", "additional", "dds", "sum", "total"})
            row << journal->FieldByName(QString::fromLatin1(field))->AsString();
        rows.push_back(row);
    }
    return rows;
}

TEST_F(CasheBoxTest, TheJournalListsTheDayInItsOrder)
{
    box->bDailyClick(nullptr);
    // The preview is answered OK so that printing returns here.
    host_.AnswerForm(QStringLiteral("Preview"), mrOk, -1);
    box->bPrintClick(nullptr);
    // Rows go by type_key 1 to 6. Income has a positive total and expense a negative one; an
    // order's total is its sum plus dds (127 + 25.4 = 152.4), and a delivery's is −(100.4 + 20.08)
    // = −120.48. A payment with no amount has an empty sum and total, and the two identical Стоян
    // rows are both kept.
    const TRows expected = {
        {"01.06.2026 09:30:00", "Приход", "1", "Постъпления", "Платени от Иван, тел.123, аванс", "0", "100", "100"},
        {"01.06.2026 15:00:00", "Приход", "1", "Постъпления", "Платени от Петър, тел.456, ", "0", "50.25", "50.25"},
        {"01.06.2026", "Приход", "2", "Поръчки", "Поръчка номер 101", "25.4", "127", "152.4"},
        {"01.06.2026", "Приход", "2", "Поръчки", "Поръчка номер 107", "0", "21", "21"},
        {"01.06.2026", "Разход", "3", "Плащания", "Платени на Мария, тел.789, наем", "0", "40", "-40"},
        {"01.06.2026", "Разход", "3", "Плащания", "Платени на Георги, тел., ", "0", "", ""},
        {"01.06.2026", "Разход", "4", "Доставки", "Доставка номер 1", "20.08", "100.4", "-120.48"},
        {"01.06.2026", "Разход", "5", "Плащания на раб.", "Платени на Стоян за ремонт", "0", "25", "-25"},
        {"01.06.2026", "Разход", "5", "Плащания на раб.", "Платени на Стоян за ремонт", "0", "25", "-25"},
        {"01.06.2026", "Разход", "6", "Заплати на раб.", "Платени на Тодор", "0", "60", "-60"},
    };
    EXPECT_EQ(JournalRows(), expected);
    double total = 0;
    for (DM->tblMemTable->First(); !DM->tblMemTable->Eof(); DM->tblMemTable->Next())
        total += DM->tblMemTable->FieldByName(QStringLiteral("total"))->AsFloat();
    // The totals add up to income minus expense, 53.17; the tolerance allows for floating-point
    // sums.
    EXPECT_NEAR(total, 323.65 - 270.48, 1e-9);

    box->bPrintClick(nullptr);
    // Printing again rebuilds the journal rather than appending to it.
    EXPECT_EQ(JournalRows(), expected);
}

TEST(CasheBoxJournal, LongExplanationsAreCut)
{
    for (int length : {49, 50, 51, 80}) {
        SCOPED_TRACE(length);
        QString text;
        // The text cycles through 20 Cyrillic letters starting at 'а', so every length is made of
        // the same kind of characters.
        for (int i = 0; i < length; ++i) text += QChar(u'а' + i % 20);
        const QString cut = TfCasheBox::JournalExplanation(text);
        if (length <= 50) {
            EXPECT_EQ(cut, text);
        } else {
            // Above 50 characters the first 46 are kept and " ..." is added, making exactly 50.
            EXPECT_EQ(cut, text.left(46) + QStringLiteral(" ..."));
            EXPECT_EQ(cut.size(), 50);
        }
    }
}

TEST_F(CasheBoxTest, AnEmptyPeriodPrintsTheSummaryOverAnEmptyJournal)
{
    today = kDay1 + 20;
    box->bDailyClick(nullptr);
    box->bPrintClick(nullptr);
    EXPECT_TRUE(DM->tblMemTable->IsEmpty());
    EXPECT_EQ(Report->lblIncomeValue->Caption(), QStringLiteral("0.00"));
    // An empty period still prints its summary; the new balance equals the old 500.00.
    EXPECT_EQ(Report->lblNewBalanceValue->Caption(), QStringLiteral("500.00"));
}

TEST_F(CasheBoxTest, ThePrintoutCarriesTheGridsColumnsAndTheSummary)
{
    box->bDailyClick(nullptr);
    box->bPrintClick(nullptr);
    TReport& report = *Report;
    EXPECT_EQ(report.lblVersion->Caption(), QStringLiteral("CarVantel v4.04 ®"));
    EXPECT_EQ(report.lblPeriod->Caption(), QStringLiteral("от 01.06.2026 до 02.06.2026"));
    EXPECT_EQ(report.lblPeriod2->Caption(), QStringLiteral("Отчет от 01.06.2026 до 02.06.2026"));
    EXPECT_EQ(report.lblTitle->Caption(), QStringLiteral("Отчет за каса № 1"));
    EXPECT_EQ(report.lblIncomeValue->Caption(), QStringLiteral("323.65"));
    EXPECT_EQ(report.lblExpenseValue->Caption(), QStringLiteral("270.48"));
    EXPECT_EQ(report.lblOldBalanceValue->Caption(), QStringLiteral("500.00"));
    EXPECT_EQ(report.lblNewBalanceValue->Caption(), QStringLiteral("553.17"));
    EXPECT_EQ(report.lblSaldoDate->Caption(), QStringLiteral("Старото салдо е от дата  30.05.2026"));

    // The header's columns follow each other with a gap of 2.
    TDBGrid* grid = fOrderForm->DBGrid1;
    std::vector<TReportLabel*> shown;
    for (TReportPrintable* p : report.ColumnHeaderBand1->Printables())
        if (p->Enabled()) shown.push_back(static_cast<TReportLabel*>(p));
    ASSERT_EQ(int(shown.size()), grid->Columns().Count());
    double left = 0;
    for (int i = 0; i < int(shown.size()); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(shown[size_t(i)]->Caption(), grid->Columns()[i]->Title().Caption());
        EXPECT_DOUBLE_EQ(shown[size_t(i)]->Left(), left);
        EXPECT_DOUBLE_EQ(shown[size_t(i)]->Width(), grid->Columns()[i]->Width());
        // Each column starts where the last ended plus 2: widths 60 and 80 would give lefts 0 and
        // 62, and a third column at 144.
        left += grid->Columns()[i]->Width() + 2;
    }
    // The first expression prints the journal's id field.
    EXPECT_EQ(static_cast<TReportExpr*>(report.FindPrintable(QStringLiteral("QRExpr0")))->Expression(),
              QStringLiteral("tblMemTable.id"));

    const QString pdf = Path("journal.pdf");
    report.SaveToPdf(pdf);
    // With CARVANTEL_SCREENSHOT set the printout is kept under that name, to be looked at.
    if (const QString keep = qEnvironmentVariable("CARVANTEL_SCREENSHOT"); !keep.isEmpty())
        QFile::copy(pdf, keep + QStringLiteral(".journal.pdf"));
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    // pdftotext -layout writes to standard output; the check fails if it takes more than 20
    // seconds.
    ASSERT_TRUE(text.waitForFinished(20000));
    const QString out = QString::fromUtf8(text.readAllStandardOutput());
    int at = 0;
    for (const char* caption : {"Отчет за каса № 1", "от 01.06.2026 до 02.06.2026", "Разяснения",
                                "Платени от Иван, тел.123, аванс", "Постъпления", "Общо приход", "Старо салдо",
                                "Ново салдо"}) {
        const int found = out.indexOf(QString::fromUtf8(caption), at);
        EXPECT_GE(found, 0) << caption;
        // at moves forward to each match, so the captions must appear in the order listed.
        if (found >= 0) at = found;
    }
    // Dates keep their time and operations their full names.
    EXPECT_TRUE(out.contains(QRegularExpression(QStringLiteral("01\\.06\\.2026 \\d\\d:\\d\\d:\\d\\d")))) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("Плащания на раб."))) << out.toStdString();
}

// On paper as on screen: every amount to the stotinka, the explanation the journal keeps read
// whole (its words never cut), and printed without a printer the PDF offered under the report's
// own name, which also titles the preview.
TEST_F(CasheBoxTest, ThePrintoutShowsMoneyToTheStotinkaWholeExplanationsUnderItsOwnName)
{
    Execute(QStringLiteral("UPDATE takings SET comment='аванс за ремонт на двигателя и кутията' WHERE id=1"));
    const QString explanation =
        TfCasheBox::JournalExplanation(QStringLiteral("Платени от Иван, тел.123, аванс за ремонт на двигателя и кутията"));
    // The explanation is longer than 50 characters, so the journal keeps the cut form.
    ASSERT_TRUE(explanation.endsWith(QStringLiteral(" ...")));
    box->bDailyClick(nullptr);
    // With no printer, the preview's print button leads to a file dialog, which is answered with
    // file.
    host_.SetPrinterAvailable(false);
    const QString file = Path("journal.pdf");
    host_.AnswerFile(file);
    QString title;
    host_.OnForm(QStringLiteral("ReportPreview"), [&title](TForm& preview) {
        title = preview.Caption();
        static_cast<TReportPreview&>(preview).PrintClick();
        return mrOk;
    });
    box->bPrintClick(nullptr);
    const QString name = QStringLiteral("Отчет за каса № 1 от 01.06.2026 до 02.06.2026");
    // The preview title is "Преглед - " followed by the report's name.
    EXPECT_EQ(title, QStringLiteral("Преглед - ") + name);
    QStringList offered;
    for (const TShownRecord& shown : host_.Shown())
        if (shown.Kind == TShownRecord::FileDialog) offered << shown.Name;
    // Exactly one file dialog was offered, proposing the report name with .pdf added.
    EXPECT_EQ(offered, QStringList{name + QStringLiteral(".pdf")});

    const QString out = PdfText(file);
    const QStringList words = out.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    for (const char* amount : {"100.00", "50.25", "25.40", "127.00", "152.40", "21.00", "-40.00", "20.08", "100.40",
                               "-120.48", "-25.00", "-60.00", "0.00", "323.65", "270.48", "553.17"})
        EXPECT_TRUE(words.contains(QString::fromLatin1(amount))) << amount << "\n" << out.toStdString();
    // A number with no decimals or one decimal matches: "-40" and "152.4" fail the check, "152.40"
    // passes, and dates with two dots never match.
    const QRegularExpression notToTheStotinka(QStringLiteral("^-?\\d+(\\.\\d)?$"));
    for (const QString& word : words) {
        if (word.contains(QLatin1Char('.')) || word.startsWith(QLatin1Char('-'))) {
            EXPECT_FALSE(notToTheStotinka.match(word).hasMatch()) << word.toStdString() << "\n" << out.toStdString();
        }
    }
    // Each word of the cut explanation, the trailing "..." included, must appear whole in the PDF.
    for (const QString& word : explanation.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        EXPECT_TRUE(words.contains(word)) << word.toStdString() << "\n" << out.toStdString();
}

// The bare program fixture is used here, with no seeded shop.
TEST_F(ProgramTest, TheCashCommandsOfTheMainWindowOpenTheirWindows)
{
    LoginAsAdministrator();
    EXPECT_TRUE(fCarVantel->CacheBox1->Enabled());
    EXPECT_TRUE(fCarVantel->CashFinish1->Enabled());
    EXPECT_TRUE(fCarVantel->fbtSafe->Enabled());
    // Both windows are answered Cancel when shown, so each click returns.
    host_.AnswerForm(QStringLiteral("fCasheBox"), mrCancel);
    host_.AnswerForm(QStringLiteral("fCashFinish"), mrCancel);
    fCarVantel->fbtSafeClick(nullptr);
    fCarVantel->CashFinish1Click(nullptr);
    QStringList names;
    for (const TShownRecord& shown : host_.Shown()) names << shown.Name;
    // Only the names of the shown forms are checked, so the order of opening does not matter.
    EXPECT_TRUE(names.contains(QStringLiteral("fCasheBox")));
    EXPECT_TRUE(names.contains(QStringLiteral("fCashFinish")));
}

}  // namespace
