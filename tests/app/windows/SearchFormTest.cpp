// The sales search dialog: each criterion alone and together against the orders found, typed
// names matched literally, number criteria that are no numbers, the dialog kept open with its
// label when nothing is found, and an engine failure reported as one.

#include "SalesFixture.h"

#include "app/windows/WindowKit.h"
#include "app/windows/uSearchForm.h"
#include "dataaccess/DaoTable.h"
#include "platform/toolkit/Fields.h"
#include "platform/toolkit/gui/MaskEdit.h"

#include <algorithm>

namespace {

// Helpers that bring the dialog to a known state before each case and turn one search into a
// single comparable string of order numbers.
class SearchFormTest : public SalesTest {
protected:
    // The dialog emptied, with no status box ticked.
    static TfSearchForm& Cleared()
    {
        // Static, so the form scripts below can call it from lambdas that capture nothing.
        TfSearchForm& f = *fSearchForm;
        // The new search comes first because it sets defaults of its own (the "defaults of a new
        // search" case finds 1,3,5,7,8, not every order); the boxes are unticked after it so that
        // a case starts with no status criterion at all.
        f.bNewSearchClick(&f);
        for (TCheckBox* box : {f.cInvoiceAnnul, f.cInvoiceAccept, f.cInvoicePiment, f.cInvoiceUPiment, f.cbOnCurrentFirm})
            box->SetChecked(false);
        return f;
    }

    // The order numbers the search found, ascending; "-" when the criteria could not be searched.
    static QString Found(TfSearchForm& f)
    {
        QString sql;
        TSqlParams params;
        // "-" keeps a refused search apart from one that ran and found nothing, which joins to the
        // empty string.
        if (!f.BuildSearch(sql, params)) return QStringLiteral("-");
        // RunSearch leaves its rows in DM->tblMyPersonalQuery, which is walked below; its own
        // answer is checked against those rows further down.
        const bool any = f.RunSearch(sql, params);
        std::vector<int> numbers;
        TDaoTable* found = DM->tblMyPersonalQuery;
        for (found->First(); !found->Eof(); found->Next())
            numbers.push_back(found->FieldByName(QStringLiteral("sale_num"))->AsInteger());
        // A true answer with no rows, or a false one with rows, fails here even when the numbers
        // match.
        EXPECT_EQ(any, !numbers.empty());
        // Sorted, so the case does not depend on the order the statement returns rows in; rows
        // 5,1,3 give "1,3,5".
        std::sort(numbers.begin(), numbers.end());
        QStringList texts;
        for (int n : numbers) texts << QString::number(n);
        return texts.join(QLatin1Char(','));
    }
};

// One row of the criteria table: a name for the failure trace, a step that fills the dialog, and
// the expected string exactly as Found gives it.
struct TCriteriaCase {
    const char* Name;
    std::function<void(TfSearchForm&)> Criteria;
    const char* Found;
};

TEST_F(SearchFormTest, EachCriterionFindsItsOrders)
{
    // A pointer to a member lets one helper fill any of the dialog's edits; the value is taken as
    // UTF-8 so Cyrillic criteria can be written inline.
    const auto text = [](TEdit* TfSearchForm::*edit, const char* value) {
        return [edit, value](TfSearchForm& f) { (f.*edit)->SetText(QString::fromUtf8(value)); };
    };
    // The same for the masked date edits, which are a different control type.
    const auto date = [](TMaskEdit* TfSearchForm::*edit, const char* value) {
        return [edit, value](TfSearchForm& f) { (f.*edit)->SetText(QString::fromUtf8(value)); };
    };
    // Ticks one status box and leaves the others as Cleared left them.
    const auto tick = [](TCheckBox* TfSearchForm::*box) { return [box](TfSearchForm& f) { (f.*box)->SetChecked(true); }; };
    // The expected lists are order numbers of the shop the sales fixture seeds; "" means the
    // search ran and matched no order.
    const TCriteriaCase cases[] = {
        // Order 6 has no car and is never found.
        {"nothing", [](TfSearchForm&) {}, "1,2,3,4,5,7,8,9"},
        {"the defaults of a new search", [](TfSearchForm& f) { f.bNewSearchClick(&f); }, "1,3,5,7,8"},
        {"annulled", tick(&TfSearchForm::cInvoiceAnnul), "3"},
        {"paid", tick(&TfSearchForm::cInvoicePiment), "1,3,4,5,7,8"},
        {"not paid", tick(&TfSearchForm::cInvoiceUPiment), "2,9"},
        {"finished", tick(&TfSearchForm::cInvoiceAccept), "1,2,3,5,7,8"},
        {"cash box", text(&TfSearchForm::eCashboxNum, "2"), "3,4,5"},
        {"client name, in other letters", text(&TfSearchForm::eClientName, "иван"), "1,7,9"},
        {"firm name", text(&TfSearchForm::eFirmName, "ЕООД"), "1,7,9"},
        {"car number starts with", text(&TfSearchForm::eCarNum, "ca"), "1,3,5,7,9"},
        {"car number in the middle", text(&TfSearchForm::eCarNum, "1111"), ""},
        {"invoice number", text(&TfSearchForm::eInvoiceNum, "101"), "1"},
        {"invoice date: the invoice numbered at 14:30", date(&TfSearchForm::meInvoiceDate, "01/03/2026"), "1"},
        {"from the day of the midnight order", date(&TfSearchForm::meSaleDate, "03/03/2026"), "5"},
        {"up to the day of the midnight order", date(&TfSearchForm::meEndDate, "03/03/2026"), "1,2,3,4,7,8"},
        {"one day",
         [](TfSearchForm& f) {
             // Together with the case above, only orders that both bounds admit remain: 3,4,7 out
             // of the 1,2,3,4,7,8 that "up to 03/03" alone finds.
             f.meSaleDate->SetText(QStringLiteral("02/03/2026"));
             f.meEndDate->SetText(QStringLiteral("03/03/2026"));
         },
         "3,4,7"},
        {"the current firm, the main window on an order of the other",
         [](TfSearchForm& f) {
             // The firm table is moved to firm 2 while app::CurrentFirmId keeps the 1 that every
             // case starts with, so the result shows which of the two the box follows.
             SearchKey(DM->tblMyFirm, QStringLiteral("id"), QStringLiteral("2"));
             f.cbOnCurrentFirm->SetChecked(true);
         },
         "1,2,5,8,9"},
        {"no current firm",
         [](TfSearchForm& f) {
             // With no current firm, the ticked box finds the same orders as no criterion at all.
             app::CurrentFirmId = -1;
             f.cbOnCurrentFirm->SetChecked(true);
         },
         "1,2,3,4,5,7,8,9"},
        {"every term but the annulled one",
         [](TfSearchForm& f) {
             // Every criterion at once, each chosen so that order 1 still meets it; only the
             // annulled box is left out, since order 1 is not annulled.
             f.eCashboxNum->SetText(QStringLiteral("1"));
             f.eClientName->SetText(QStringLiteral("Иван"));
             f.eFirmName->SetText(QStringLiteral("ЕООД"));
             f.eCarNum->SetText(QStringLiteral("CA1"));
             f.eInvoiceNum->SetText(QStringLiteral("101"));
             f.meInvoiceDate->SetText(QStringLiteral("01/03/2026"));
             f.meSaleDate->SetText(QStringLiteral("01/03/2026"));
             f.meEndDate->SetText(QStringLiteral("02/03/2026"));
             f.cInvoicePiment->SetChecked(true);
             f.cInvoiceAccept->SetChecked(true);
             f.cbOnCurrentFirm->SetChecked(true);
         },
         "1"},
    };
    // Each case starts from firm 1 and a cleared dialog, so no criterion carries over from the
    // case before it; the trace names the case that fails.
    for (const TCriteriaCase& c : cases) {
        SCOPED_TRACE(c.Name);
        app::CurrentFirmId = 1;
        TfSearchForm& f = Cleared();
        c.Criteria(f);
        EXPECT_EQ(Found(f), QString::fromLatin1(c.Found));
    }
    // The twelve terms together run, and find nothing: order 1 is not annulled.
    TfSearchForm& f = Cleared();
    // The last case's criteria again, now with the annulled box ticked as well, so that every
    // criterion the dialog has goes into one statement.
    cases[std::size(cases) - 1].Criteria(f);
    f.cInvoiceAnnul->SetChecked(true);
    QString sql;
    TSqlParams params;
    ASSERT_TRUE(f.BuildSearch(sql, params));
    // The built text is checked before it runs: its count of " AND " joins, and the closing
    // semicolon.
    EXPECT_EQ(sql.count(QStringLiteral(" AND ")), 12);
    EXPECT_TRUE(sql.endsWith(QLatin1Char(';')));
    // The full statement runs without an engine error; it finds nothing because order 1 is not
    // annulled.
    EXPECT_EQ(Found(f), QString());
}

// A cleared dialog adds no WHERE clause and no parameters.
TEST_F(SearchFormTest, WithoutCriteriaTheStatementIsTheBaseAlone)
{
    TfSearchForm& f = Cleared();
    QString sql;
    TSqlParams params;
    ASSERT_TRUE(f.BuildSearch(sql, params));
    EXPECT_EQ(sql, TfSearchForm::BaseStatement());
    EXPECT_TRUE(params.empty());
    f.eCashboxNum->SetText(QStringLiteral("2"));
    ASSERT_TRUE(f.BuildSearch(sql, params));
    // The cash box number goes into the statement text as a literal number, not as a parameter.
    EXPECT_EQ(sql, TfSearchForm::BaseStatement() + QStringLiteral(" WHERE  [cashbox_num]=2;"));
}

// Quotes, brackets and LIKE or Jet wildcard characters typed into a name are matched as plain
// characters; each expected list holds the orders whose seeded names contain that character, so a
// wildcard reading would show up as extra orders.
TEST_F(SearchFormTest, TypedNamesAreMatchedLiterally)
{
    const struct {
        TEdit* TfSearchForm::*Edit;
        const char* Text;
        const char* Found;
    } cases[] = {
        {&TfSearchForm::eClientName, "\"", "2,8"},
        {&TfSearchForm::eFirmName, "\"Старт\"", "2,8"},
        {&TfSearchForm::eFirmName, "'", "3"},
        {&TfSearchForm::eFirmName, "О'Нийл", "3"},
        {&TfSearchForm::eClientName, "*", "4"},
        {&TfSearchForm::eClientName, "Звездата*", "4"},
        {&TfSearchForm::eFirmName, "[", "4"},
        {&TfSearchForm::eFirmName, "[Плюс]", "4"},
        {&TfSearchForm::eClientName, "%", "5"},
        {&TfSearchForm::eFirmName, "50%", "5"},
        {&TfSearchForm::eClientName, "?", ""},
        {&TfSearchForm::eClientName, "1#0", ""},
        {&TfSearchForm::eClientName, "_", ""},
        {&TfSearchForm::eCarNum, "*", ""},
        {&TfSearchForm::eCarNum, "C?", ""},
    };
    // Each text goes into a freshly cleared dialog, so only one name criterion is set at a time.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        TfSearchForm& f = Cleared();
        (f.*c.Edit)->SetText(QString::fromUtf8(c.Text));
        EXPECT_EQ(Found(f), QString::fromLatin1(c.Found));
    }
}

// The two number boxes are guarded twice: key by key while typing, and again when the search is
// built.
TEST_F(SearchFormTest, NumberCriteriaReachTheStatementOnlyAsNumbers)
{
    TfSearchForm& f = Cleared();
    // Letters cannot be typed into the two number boxes.
    for (TEdit* edit : {f.eInvoiceNum, f.eCashboxNum}) {
        for (const char ch : {'a', '-', ' ', '\''}) {
            QChar key = QLatin1Char(ch);
            // The key handler swallows a key by setting it to null, which is what the check on the
            // next lines looks for.
            edit->OnKeyPress(edit, key);
            EXPECT_TRUE(key.isNull()) << ch;
        }
        // Digits and backspace must pass unchanged, or the box could not be edited at all.
        for (const char ch : {'0', '9', '\b'}) {
            QChar key = QLatin1Char(ch);
            edit->OnKeyPress(edit, key);
            EXPECT_EQ(key, QLatin1Char(ch));
        }
    }
    EXPECT_EQ(f.eInvoiceNum->MaxLength(), 10);
    // Pasted, they are no number: nothing can be found, and nothing is pasted into the text.
    for (const char* pasted : {"12a", "1 OR 1=1", "9999999999", "-101"}) {
        SCOPED_TRACE(pasted);
        f.eInvoiceNum->SetText(QString::fromLatin1(pasted));
        EXPECT_EQ(Found(f), QStringLiteral("-"));
    }
    // A cash box that is no number is read as box 1, and shown so.
    f.eInvoiceNum->SetText(QString());
    // Unlike the invoice number, a cash box that is not a number is not refused: it is searched as
    // box 1, and the edit itself is rewritten to "1".
    f.eCashboxNum->SetText(QStringLiteral("x"));
    EXPECT_EQ(Found(f), QStringLiteral("1,2,7,8,9"));
    EXPECT_EQ(f.eCashboxNum->Text(), QStringLiteral("1"));
}

// Ticking one payment box unticks the other, but unticking "paid" does not tick "not paid".
TEST_F(SearchFormTest, ThePaymentBoxesUntickEachOther)
{
    TfSearchForm& f = Cleared();
    f.cInvoicePiment->SetChecked(true);
    f.cInvoiceUPiment->SetChecked(true);
    EXPECT_FALSE(f.cInvoicePiment->Checked());
    f.cInvoicePiment->SetChecked(true);
    EXPECT_FALSE(f.cInvoiceUPiment->Checked());
    f.cInvoicePiment->SetChecked(false);
    EXPECT_FALSE(f.cInvoiceUPiment->Checked());
}

// Showing the dialog copies the settings window's cash box and firm into it, while a name typed
// before it was shown stays.
TEST_F(SearchFormTest, ShowingTakesTheSettingsAndKeepsTheCriteria)
{
    fSetings->cbxOnlythisCash->SetChecked(true);
    fSetings->cbxCashBoxNum->SetText(QStringLiteral("2"));
    fSetings->cbxOnlythisF->SetChecked(true);
    fSetings->eFirmName->SetText(QStringLiteral("Вантел Сервиз"));
    fSearchForm->eClientName->SetText(QStringLiteral("Иван"));
    OpenWindow("fSearchForm", [](TForm&) {
        TfSearchForm& f = *fSearchForm;
        EXPECT_EQ(f.eCashboxNum->Text(), QStringLiteral("2"));
        // The firm name appears in quotes, followed by a trailing space.
        EXPECT_EQ(f.lblOnCurrentFirm->Caption(), QStringLiteral("Издадени от \"Вантел Сервиз\" "));
        EXPECT_TRUE(f.cbOnCurrentFirm->Checked());
        EXPECT_EQ(f.eClientName->Text(), QStringLiteral("Иван"));
        EXPECT_FALSE(f.lblCannotFind->isVisibleTo(&f));
        return mrCancel;
    });
    // With the cash box option off and no firm name, the cash box is emptied and the label falls
    // back to its general caption.
    fSetings->cbxOnlythisCash->SetChecked(false);
    fSetings->eFirmName->SetText(QString());
    OpenWindow("fSearchForm", [](TForm&) {
        TfSearchForm& f = *fSearchForm;
        EXPECT_EQ(f.eCashboxNum->Text(), QString());
        EXPECT_EQ(f.lblOnCurrentFirm->Caption(), QStringLiteral("Само издадените от тази фирма"));
        return mrCancel;
    });
}

// Scripts for one form run in the order they were registered: the first fills the dialog and
// presses search (mrYes); because nothing is found the dialog stays open, and the second script
// runs on that same dialog.
TEST_F(SearchFormTest, NothingFoundKeepsTheDialogWithItsLabel)
{
    // Both an unknown number and one that is not a number end the same way: the label is shown and
    // no error message appears.
    for (const char* invoice : {"777", "12a"}) {
        SCOPED_TRACE(invoice);
        // Clears what earlier rounds showed, so the error check covers only this round.
        host_.ClearShown();
        host_.OnForm(QStringLiteral("fSearchForm"), [invoice](TForm&) {
            TfSearchForm& f = Cleared();
            f.eInvoiceNum->SetText(QString::fromLatin1(invoice));
            return mrYes;
        });
        host_.OnForm(QStringLiteral("fSearchForm"), [](TForm&) {
            TfSearchForm& f = *fSearchForm;
            EXPECT_TRUE(f.lblCannotFind->isVisibleTo(&f));
            return mrCancel;
        });
        EXPECT_EQ(fSearchForm->ShowModal(), mrCancel);
        EXPECT_FALSE(Shown(QStringLiteral("грешка")));
    }
    // A search that does find an order closes the dialog with mrYes and leaves the query on that
    // order; invoice 102 is on order 7.
    host_.OnForm(QStringLiteral("fSearchForm"), [](TForm&) {
        TfSearchForm& f = Cleared();
        f.eInvoiceNum->SetText(QStringLiteral("102"));
        return mrYes;
    });
    EXPECT_EQ(fSearchForm->ShowModal(), mrYes);
    EXPECT_EQ(DM->tblMyPersonalQuery->FieldByName(QStringLiteral("sale_num"))->AsInteger(), 7);
}

TEST_F(SearchFormTest, AFailingQueryIsReportedNotTakenForNoHit)
{
    // The column is renamed in the file behind the program's back, so the search statement itself
    // fails.
    Execute(QStringLiteral("ALTER TABLE car RENAME COLUMN car_number TO plate;"));
    host_.OnForm(QStringLiteral("fSearchForm"), [](TForm&) {
        Cleared();
        return mrYes;
    });
    host_.OnForm(QStringLiteral("fSearchForm"), [](TForm&) {
        TfSearchForm& f = *fSearchForm;
        // A failed query must not show the "nothing found" label.
        EXPECT_FALSE(f.lblCannotFind->isVisibleTo(&f));
        return mrCancel;
    });
    EXPECT_EQ(fSearchForm->ShowModal(), mrCancel);
    EXPECT_TRUE(Shown(QStringLiteral("Процесът е прекратен поради грешка \r")));
}

TEST_F(SearchFormTest, ABadDateIsRefusedOnLeavingTheEdit)
{
    // Leaving the edit checks the date: 31/02 is refused with a message, the edit keeps the focus,
    // and its whole text is selected for retyping.
    OpenWindow("fSearchForm", [this](TForm&) {
        TfSearchForm& f = Cleared();
        f.meSaleDate->SetText(QStringLiteral("31/02/2026"));
        f.meSaleDate->HandOver();
        EXPECT_TRUE(Shown(QStringLiteral("Невалидна дата !")));
        EXPECT_EQ(f.ActiveControl(), f.meSaleDate);
        EXPECT_EQ(f.meSaleDate->SelText(), f.meSaleDate->EditText());
        // Cleared so that the valid date below is judged on its own.
        host_.ClearShown();
        f.meSaleDate->SetText(QStringLiteral("28/02/2026"));
        f.meSaleDate->HandOver();
        EXPECT_FALSE(Shown(QStringLiteral("Невалидна дата !")));
        return mrCancel;
    });
}

// A new user's look at the dialog after a search that found nothing: every caption fits. With
// CARVANTEL_SCREENSHOT set, the picture is kept under that name.
TEST_F(SearchFormTest, TheDialogWithNothingFound)
{
    // The first script runs a search for a client who does not exist; the second looks at the
    // dialog that is kept open with its label.
    host_.OnForm(QStringLiteral("fSearchForm"), [](TForm&) {
        TfSearchForm& f = *fSearchForm;
        f.bNewSearchClick(&f);
        f.eClientName->SetText(QStringLiteral("Никой"));
        return mrYes;
    });
    host_.OnForm(QStringLiteral("fSearchForm"), [](TForm& form) {
        EXPECT_TRUE(fSearchForm->lblCannotFind->isVisible());
        EXPECT_EQ(ClippedCaptions(&form), QStringList());
        // The picture is saved only when the environment variable names a path prefix.
        const QString keep = qEnvironmentVariable("CARVANTEL_SCREENSHOT");
        if (!keep.isEmpty()) form.grab().save(keep + QStringLiteral(".search.png"));
        return mrCancel;
    });
    fSearchForm->ShowModal();
}

// A date set without leaving its edit escapes the leave check, so the search itself must refuse it
// and put the focus back on that edit.
TEST_F(SearchFormTest, ADateThatSlipsThroughIsRefusedOnSearching)
{
    host_.OnForm(QStringLiteral("fSearchForm"), [](TForm&) {
        TfSearchForm& f = Cleared();
        f.meEndDate->SetText(QStringLiteral("31/02/2026"));
        return mrYes;
    });
    host_.OnForm(QStringLiteral("fSearchForm"), [](TForm&) {
        TfSearchForm& f = *fSearchForm;
        EXPECT_FALSE(f.lblCannotFind->isVisibleTo(&f));
        EXPECT_EQ(f.ActiveControl(), f.meEndDate);
        // A refused date keeps the dialog open: it is put right first.
        f.meEndDate->SetText(QString());
        return mrCancel;
    });
    EXPECT_EQ(fSearchForm->ShowModal(), mrCancel);
    EXPECT_TRUE(Shown(QStringLiteral("Невалидна дата !")));
}


// A date typed into the search that is none, its box not left, and "Търси" pressed by its Alt
// key or by Enter as the Default: the date is refused once in the window's own words, the box
// keeps the focus and the dialog stays open with nothing searched.
class SearchBadDateTest : public SearchFormTest, public ::testing::WithParamInterface<bool> {};

// The dialog must be the active window for the real mouse and key events below, the Alt
// accelerator included, to reach it.
TEST_P(SearchBadDateTest, IsRefusedOnceAndTheDialogStaysOpen)
{
    const bool byAlt = GetParam();
    host_.OnForm(QStringLiteral("fSearchForm"), [this, byAlt](TForm& form) {
        TfSearchForm& f = Cleared();
        form.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&form));
        // The click near the left edge and the Home key put the caret at the start of the mask, so
        // "3102" fills its day and month as 31/02.
        QTest::mouseClick(f.meSaleDate, Qt::LeftButton, {}, QPoint(3, f.meSaleDate->height() / 2));
        QTest::keyClick(f.meSaleDate, Qt::Key_Home);
        for (QChar ch : QStringLiteral("3102")) SendCharacter(f.meSaleDate, ch);
        host_.ClearShown();
        // The key code is the uppercase letter, as SendCharacter does, and the text is the
        // lowercase letter.
        if (byAlt) QTest::sendKeyEvent(QTest::Click, f.meSaleDate, Qt::Key(u'Т'), QStringLiteral("т"), Qt::AltModifier);
        else QTest::keyClick(f.meSaleDate, Qt::Key_Return);
        // All shown texts are joined into one string, so a second message, or the same one shown
        // twice, would fail the comparison.
        EXPECT_EQ(host_.Texts().join(QStringLiteral(" | ")).toStdString(), "Невалидна дата !");
        EXPECT_EQ(form.ModalResult(), mrNone);
        EXPECT_EQ(f.ActiveControl(), f.meSaleDate);
        EXPECT_TRUE(f.meSaleDate->Text().startsWith(QStringLiteral("31/02")));
        EXPECT_FALSE(f.lblCannotFind->isVisibleTo(&f));
        // Emptied, so that the cancel is not stopped by the date check again.
        f.meSaleDate->SetText(QString());
        return mrCancel;
    });
    EXPECT_EQ(fSearchForm->ShowModal(), mrCancel);
}

// Runs the test once for each way of pressing search, and names each run after it.
INSTANTIATE_TEST_SUITE_P(Steps, SearchBadDateTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "AltOfSearch" : "EnterOnSearch");
                         });

}  // namespace
