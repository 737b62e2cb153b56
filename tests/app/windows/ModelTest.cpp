// The makes and models window: the models listed per make (quotes in a make included), the make
// a saved model gets, rows saved on closing, deletes, and the filter dropped on closing.

#include "ListWindowFixture.h"

#include "app/windows/uModel.h"
#include "controls/FlatButton.h"
#include "platform/toolkit/gui/DBGrid.h"
#include "platform/toolkit/gui/StandardControls.h"

namespace {

// Text the make box holds for every make at once; the tests expect it as the box's first item and
// expect it, like an empty box, to list the models of all makes.
const QString kAll = QStringLiteral("###  Всички  ###");
// Question the host is scripted to answer when bDel asks before deleting the current model.
const QString kDeleteQuestion = QStringLiteral("Текущия ред от таблицата ще бъде премахнат !");

class ModelTest : public ListWindowTest {
protected:
    // The table the window lists; every helper and check here reads or moves this one table of DM.
    TDaoTable* Models() const { return DM->tblModel; }
    // Walks the table from First to Eof, so it leaves the cursor at the end and sees only the rows
    // the current filter lets through.
    QStringList ModelNames() const
    {
        QStringList names;
        for (Models()->First(); !Models()->Eof(); Models()->Next())
            names << Models()->FieldByName(QStringLiteral("model_name"))->AsString();
        return names;
    }
    // Calls dbcbMarkChange itself after setting the text, because that handler is what filters the
    // table and sets the make new rows get.
    void ChooseMake(const QString& make)
    {
        fModel->dbcbMark->SetText(make);
        fModel->dbcbMarkChange(fModel->dbcbMark);
    }
};

TEST_F(ModelTest, TheBoxTextChoosesTheModelsListedAndTheMakeAModelIsSavedWith)
{
    // Each case gives the box text, the names listed in order, and the make model 1 is stored with
    // after an edit: "Форд" lists only "Фокус" and moves model 1 from "Опел" to "Форд", while the
    // all-makes entry or an empty box lists all four and leaves "Опел".
    const struct {
        QString box;
        QStringList listed;
        const char* savedMake;  // of model 1 ("Опел") after an edit
    } cases[] = {
        {kAll, {"Астра", "Вектра", "Фокус", "2121"}, "Опел"},
        {QString(), {"Астра", "Вектра", "Фокус", "2121"}, "Опел"},
        {QStringLiteral("Форд"), {"Фокус"}, "Форд"},
        {QStringLiteral("Лада \"Нива\""), {"2121"}, "Лада \"Нива\""},
    };
    OpenWindow("fModel", [&](TForm&) {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.box.toStdString());
            ChooseMake(c.box);
            EXPECT_EQ(ModelNames(), c.listed);
            // The filter is dropped so that GoTo can reach model 1 whatever make was chosen.
            Models()->SetFiltered(false);
            GoTo(Models(), 1);
            Models()->Edit();
            Models()->FieldByName(QStringLiteral("model_name"))->SetAsString(QStringLiteral("Астра"));
            Models()->Post();
            EXPECT_EQ(Rows(QStringLiteral("SELECT mark_name FROM model WHERE id=1")),
                      (TRows{{QString::fromUtf8(c.savedMake)}}));
            // The make and the table are put back so each case starts from the seeded rows.
            Execute(QStringLiteral("UPDATE model SET mark_name='Опел' WHERE id=1"));
            Models()->Close();
            Models()->Open();
        }
        return mrCancel;
    });
}

TEST_F(ModelTest, AddingAModelWithAMakeChosenGivesItThatMake)
{
    OpenWindow("fModel", [&](TForm&) {
        // Clicking bYes before any choice leaves the box empty, with the all-makes entry first and
        // at least the makes after it.
        fModel->bYes->Click();
        EXPECT_EQ(fModel->dbcbMark->Text(), QString());
        EXPECT_GE(fModel->dbcbMark->Items().Count(), 4);
        EXPECT_EQ(fModel->dbcbMark->Items()[0], kAll);
        ChooseMake(QStringLiteral("Мазда"));
        Models()->Append();
        Models()->FieldByName(QStringLiteral("model_name"))->SetAsString(QStringLiteral("626"));
        Models()->Post();
        return mrCancel;
    });
    EXPECT_EQ(Rows(QStringLiteral("SELECT mark_name FROM model WHERE model_name='626'")), (TRows{{"Мазда"}}));
}

TEST_F(ModelTest, SaveThenExitStoresTheRowAndClosingDropsTheFilter)
{
    OpenWindow("fModel", [&](TForm&) {
        ChooseMake(QStringLiteral("Опел"));
        EXPECT_TRUE(Models()->Filtered());
        Models()->Append();
        Models()->FieldByName(QStringLiteral("model_name"))->SetAsString(QStringLiteral("Корса"));
        // FlatButton1 saves the new row, then bCancel closes the window itself, so the script
        // answers mrNone.
        fModel->FlatButton1->Click();
        fModel->bCancel->Click();
        return mrNone;
    });
    EXPECT_EQ(Rows(QStringLiteral("SELECT mark_name FROM model WHERE model_name='Корса'")), (TRows{{"Опел"}}));
    EXPECT_FALSE(Models()->Filtered());
    EXPECT_EQ(Models()->Filter(), QString());
    EXPECT_EQ(Models()->State(), dsBrowse);
}

TEST_F(ModelTest, ClosingDropsANewRowWithoutAName)
{
    OpenWindow("fModel", [&](TForm&) {
        ChooseMake(QStringLiteral("Опел"));
        Models()->Append();
        fModel->bCancel->Click();
        return mrNone;
    });
    // Four is the seeded count: the appended row with no name is not stored.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM model")), 4);
    EXPECT_EQ(Models()->State(), dsBrowse);
}

TEST_F(ModelTest, AModelGoesOnlyOnYesWithQuestionsOn)
{
    const struct {
        bool messages;
        TModalResult answer;
        qint64 left;
    } cases[] = {{false, mrNone, 1}, {true, mrNo, 1}, {true, mrYes, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        fSetings->cbMessages->SetChecked(c.messages);
        // A question is scripted only for the cases where one must be asked.
        if (c.answer != mrNone) host_.AnswerQuestion(kDeleteQuestion, c.answer);
        OpenWindow("fModel", [&](TForm&) {
            ChooseMake(QStringLiteral("Опел"));
            GoTo(Models(), 2);
            fModel->bDel->Click();
            EXPECT_TRUE(Models()->Filtered());
            return mrCancel;
        });
        EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM model WHERE id=2")), c.left);
    }
}

TEST_F(ModelTest, TheModelAskedAboutIsTheOneDeletedWhereverTheCursorWentMeanwhile)
{
    fSetings->cbMessages->SetChecked(true);
    // While the question is open, the script moves the cursor to model 1; model 2 is still the one
    // deleted and model 1 stays.
    host_.OnForm(QStringLiteral("fMyMessage"), [&](TForm&) {
        GoTo(Models(), 1);
        return mrYes;
    });
    OpenWindow("fModel", [&](TForm&) {
        ChooseMake(QStringLiteral("Опел"));
        GoTo(Models(), 2);
        fModel->bDel->Click();
        return mrCancel;
    });
    EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM model WHERE id=2")), 0);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM model WHERE id=1")), 1);
}

TEST_F(ModelTest, TheAllMakesBoxTakesNoTyping)
{
    OpenWindow("fModel", [&](TForm&) {
        fModel->dbcbMark->SetText(kAll);
        // On the all-makes entry, the key handler clears letters, backspace and Enter; Escape
        // passes unchanged, and once the box is emptied letters pass too.
        for (const QChar typed : {QChar(u'x'), QChar(u'\b'), QChar(u'\r')}) {
            QChar key = typed;
            fModel->dbcbMarkKeyPress(fModel->dbcbMark, key);
            EXPECT_TRUE(key.isNull());
        }
        QChar escape = QLatin1Char('\x1b');
        fModel->dbcbMarkKeyPress(fModel->dbcbMark, escape);
        EXPECT_EQ(escape, QLatin1Char('\x1b'));
        ChooseMake(QString());
        QChar letter = QLatin1Char('x');
        fModel->dbcbMarkKeyPress(fModel->dbcbMark, letter);
        EXPECT_EQ(letter, QLatin1Char('x'));
        return mrCancel;
    });
}

TEST_F(ModelTest, TheMainWindowsMenuOpensTheWindow)
{
    ASSERT_TRUE(fCarVantel->N8->Enabled());
    // The window is answered with cancel so the click returns; exactly one form, the models
    // window, is shown.
    host_.AnswerForm(QStringLiteral("fModel"), mrCancel);
    fCarVantel->N8->Click();
    ASSERT_EQ(host_.Shown().size(), 1u);
    EXPECT_EQ(host_.Shown()[0].Name, QStringLiteral("fModel"));
}

}  // namespace
