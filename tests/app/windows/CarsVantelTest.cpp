/*
 * Drives the main window TfCarVantel through gtest fixtures that log in over a seeded .mdb
 * database, answer its message boxes through the scripted host host_, and then check both the
 * widgets and what was written to the file. Answers are queued on host_ before the call that
 * raises the question, and the host's shown records are read back afterwards. The first group
 * covers program-wide duties: backup naming, empty date masks, the warning box, the record lookup,
 * the connection check, the exit with its logout stamp and backup, the toolbar, help and the
 * offered commands. OrderWindowTest adds helpers over the sale cursor and the file for listing,
 * showing, moving, locking and creating orders. OrderLinesTest opens order 5 unlocked on screen
 * and covers the line grid.
 */
#include "SeededOrdersFixture.h"

#include "app/windows/uMyMessage.h"
#include "controls/FlatButton.h"
#include "dataaccess/DaoTable.h"
#include "platform/toolkit/DateTime.h"
#include "platform/toolkit/Fields.h"
#include "platform/toolkit/gui/DBControls.h"
#include "platform/toolkit/gui/DBGrid.h"
#include "platform/toolkit/gui/Menus.h"
#include "platform/toolkit/gui/Tabs.h"
#include "platform/toolkit/gui/ImageList.h"
#include "platform/toolkit/gui/ToolBar.h"

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QTest>

namespace {

// The user name every Login call here passes, always with an empty password; one test also writes
// it into the settings file as the last login name.
const QString kAdmin = QStringLiteral("Администратор");

// The expected names show the rule: take the day's last digit, then take it modulo the count when
// the count is a positive number. Day 25 with count 3 gives 5 mod 3 = 2, so Backup2. Days 7, 17
// and 27 with count 10 all give Backup7, and day 10 gives Backup0. A count that is not a number,
// or is empty, leaves the digit as it is (day 9 gives Backup9), while a count of "0" gives
// Backup0.
TEST(BackupFileName, TheLastDigitOfTheDayModuloTheCount)
{
    struct Case {
        int day;
        const char* count;
        const char* name;
    } cases[] = {
        {7, "10", "Backup7.mdb"},  {17, "10", "Backup7.mdb"}, {27, "10", "Backup7.mdb"}, {25, "3", "Backup2.mdb"},
        {10, "10", "Backup0.mdb"}, {9, "abc", "Backup9.mdb"}, {9, "0", "Backup0.mdb"},   {9, "", "Backup9.mdb"},
    };
    for (const Case& c : cases) {
        // Only the day varies between cases, so the trace names the failing case by its day.
        SCOPED_TRACE(c.day);
        EXPECT_EQ(TfCarVantel::BackupFileName(EncodeDate(2026, 3, c.day), QString::fromLatin1(c.count)),
                  QString::fromLatin1(c.name));
    }
}

// Only the three ten-character masks with blank digits count as empty. A null string, a filled
// date and a mask one character short are all refused, so both the length and the separators
// decide the result.
TEST(IsEmptyDate, OnlyTheEmptyMasks)
{
    EXPECT_TRUE(TfCarVantel::IsEmptyDate(QStringLiteral("  .  .    ")));
    EXPECT_TRUE(TfCarVantel::IsEmptyDate(QStringLiteral("  /  /    ")));
    EXPECT_TRUE(TfCarVantel::IsEmptyDate(QStringLiteral("  -  -    ")));
    EXPECT_FALSE(TfCarVantel::IsEmptyDate(QString()));
    EXPECT_FALSE(TfCarVantel::IsEmptyDate(QStringLiteral("01.01.2026")));
    EXPECT_FALSE(TfCarVantel::IsEmptyDate(QStringLiteral("  .  .   ")));
}

// With the second argument true the box is a question, its Cancel button is visible, and the
// result is true only for mrYes. With false it is a plain message, its Cancel button is hidden,
// and the result is false. The queued answer names only the opening part of the question's text.
TEST_F(ProgramTest, ShowWarningAsksOverTheMessageBoxAndIsTrueOnlyForYes)
{
    host_.AnswerQuestion(QStringLiteral("Въпрос"), mrYes);
    EXPECT_TRUE(fCarVantel->ShowWarning(QStringLiteral("Въпрос ?"), true));
    EXPECT_TRUE(fMyMessage->CancelBtn->isVisibleTo(fMyMessage));
    host_.AnswerQuestion(QStringLiteral("Въпрос"), mrNo);
    EXPECT_FALSE(fCarVantel->ShowWarning(QStringLiteral("Въпрос ?"), true));
    EXPECT_FALSE(fCarVantel->ShowWarning(QStringLiteral("Съобщение"), false));
    EXPECT_FALSE(fMyMessage->CancelBtn->isVisibleTo(fMyMessage));
}

// RecordExists takes a table name, a field name and one value, which must be either a literal made
// by QuotedSqlText or a plain number. Everything it cannot ask raises instead of returning false,
// so a caller never mistakes a refused query for a missing row.
TEST_F(ProgramTest, RecordExistsBindsOneLiteralAndRaisesOnWhatItCannotAsk)
{
    ASSERT_EQ(Login(kAdmin, QString()), mrOk);
    const auto exists = [](const char* table, const char* field, const QString& value) {
        return fCarVantel->RecordExists(QString::fromLatin1(table), QString::fromLatin1(field), value);
    };
    // QuotedSqlText wraps the name as a literal, so a stored name is found by its exact text.
    EXPECT_TRUE(exists("seller", "seller_name", TfCarVantel::QuotedSqlText(kAdmin)));
    // The current seller's id is a number held as text, and it is accepted without quotes.
    EXPECT_TRUE(exists("seller", "id", app::CurrentSellerId));
    EXPECT_FALSE(exists("seller", "seller_name", TfCarVantel::QuotedSqlText(QStringLiteral("Няма такъв"))));
    // A quoted text is one value however it reads as SQL.
    EXPECT_FALSE(exists("seller", "seller_name", TfCarVantel::QuotedSqlText(QStringLiteral("x' OR '1'='1"))));
    // What is no literal, no plain name or no table is never read as "no such row".
    EXPECT_THROW(exists("seller", "seller_name", QStringLiteral("'x' OR 1=1")), std::exception);
    // Table names carrying SQL are refused; any exception type is accepted here.
    EXPECT_THROW(exists("seller; DELETE FROM logs", "id", QStringLiteral("1")), std::exception);
    // A name with a line break after it is no plain name: refused before any SQL is made.
    EXPECT_THROW(exists("seller\n", "id", QStringLiteral("1")), EDatabaseError);
    EXPECT_THROW(exists("seller", "id\n", QStringLiteral("1")), EDatabaseError);
    // A well-formed name of a table that does not exist still raises rather than answering false.
    EXPECT_THROW(exists("nosuchtable", "id", QStringLiteral("1")), std::exception);
    // The logs table still holds only the one login row, so the DELETE inside the table name never
    // ran.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM logs")), 1);
    // The query dataset is left closed after all these calls, including the ones that raised.
    EXPECT_FALSE(DM->tblMyPersonalQuery->Active());
}

TEST_F(ProgramTest, TheConnectionCheckNoticesTheFileGoneAndOffersToReconnect)
{
    ASSERT_EQ(Login(kAdmin, QString()), mrOk);
    EXPECT_TRUE(fCarVantel->CheckConnection());
    // Renaming the file away while connected makes the next check fail.
    ASSERT_TRUE(QFile::rename(Path("CarVantel.mdb"), Path("moved.mdb")));

    host_.ClearShown();
    host_.AnswerQuestion(QStringLiteral("Няма връзка с базата данни !"), mrNo);
    // Answered No, the check returns false after asking whether to restore the connection. Exactly
    // one form is shown, so no password dialog was opened.
    EXPECT_FALSE(fCarVantel->CheckConnection());
    EXPECT_TRUE(Shown(QStringLiteral("Искате ли да я възтановите ?")));
    EXPECT_EQ(host_.CountOf(TShownRecord::Form), 1);

    ASSERT_TRUE(QFile::rename(Path("moved.mdb"), Path("CarVantel.mdb")));
    host_.AnswerQuestion(QStringLiteral("Няма връзка с базата данни !"), mrYes);
    // The file is moved away again just before the check, so the check fails, and it is put back
    // only inside the password dialog's handler. The reconnect that the Yes leads to therefore
    // finds the file there.
    QFile::rename(Path("CarVantel.mdb"), Path("moved.mdb"));
    host_.OnForm(QStringLiteral("fPasswordDlg"), [this](TForm&) {
        QFile::rename(Path("moved.mdb"), Path("CarVantel.mdb"));
        return mrOk;
    });
    // This call still returns false, but the database ends up connected again and the next check
    // passes.
    EXPECT_FALSE(fCarVantel->CheckConnection());
    EXPECT_TRUE(DM->VantelDataBase->Connected());
    EXPECT_TRUE(fCarVantel->CheckConnection());
}

TEST_F(ProgramTest, ShutDownStampsThisLoginAndWritesTheRotatingBackup)
{
    ASSERT_EQ(Login(kAdmin, QString()), mrOk);
    // Two logins leave two rows in logs, and both are expected in the backup copy.
    ASSERT_EQ(Login(kAdmin, QString()), mrOk);
    // The archive count of 3 takes part in choosing the backup's name.
    fSetings->eArchiveCount->SetText(QStringLiteral("3"));
    // An order flagged as changed with none on screen: keeping it must not start a new one.
    app::OrderDirty = true;
    host_.AnswerQuestion(QStringLiteral("За да няма загуба на данни"), mrNo);
    host_.AnswerQuestion(QStringLiteral("Наистина ли искате да затворите програмата ?"), mrYes);
    EXPECT_TRUE(fCarVantel->CloseQuery());
    EXPECT_TRUE(Shown(QStringLiteral("трябва да приключите поръчката !")));
    EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM sale")), 0);

    // The expected name comes from the same function, with today's date and the count set above.
    const QString backup = TfCarVantel::BackupFileName(Date(), QStringLiteral("3"));
    ASSERT_TRUE(FileExists(dir_.path() + QLatin1Char('/') + backup));
    // Scalar is given the backup's file name, so this count is read from the copy, which holds
    // both logins.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM logs"), backup.toUtf8().constData()), 2);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM logs WHERE unlog_time IS NOT NULL")), 1);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT id FROM logs WHERE unlog_time IS NOT NULL")), app::CurrentLoginId);
}

TEST_F(ProgramTest, ShutDownAnsweredNoStaysAndAFailedStepDoesNotCostTheBackup)
{
    ASSERT_EQ(Login(kAdmin, QString()), mrOk);
    host_.AnswerQuestion(QStringLiteral("Наистина ли искате да затворите програмата ?"), mrNo);
    // Answering No to the close question keeps the program running, so CloseQuery returns false.
    EXPECT_FALSE(fCarVantel->CloseQuery());

    // With messages turned off, the second CloseQuery needs no queued answer.
    fSetings->cbMessages->SetChecked(false);
    // A count of 0 cannot be chosen: the box offers 1 to 10 only.
    fSetings->eArchiveCount->SetText(QStringLiteral("0"));
    // The box rejects "0", leaving its text empty, so the count is set to 1 instead.
    EXPECT_TRUE(fSetings->eArchiveCount->Text().isEmpty());
    fSetings->eArchiveCount->SetText(QStringLiteral("1"));
    // The logout stamp fails: its dataset refuses changes.
    DM->tblLogins->Close();
    DM->tblLogins->SetReadOnly(true);
    DM->tblLogins->Open();
    EXPECT_TRUE(fCarVantel->CloseQuery());
    // With a count of 1, any last digit modulo 1 is 0, so the name is Backup0.mdb whatever the
    // day.
    EXPECT_TRUE(FileExists(Path("Backup0.mdb")));
    // The backup holds the seller table's single row, so the copy still went ahead after the stamp
    // failed.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM seller"), "Backup0.mdb"), 1);
}

TEST_F(ProgramTest, TheToolBarFollowsTheMenuAndTheSetting)
{
    // The width is taken before the toolbar is hidden, to compare against afterwards.
    const int wide = fCarVantel->width();
    fCarVantel->SpeedButtons1->Click();
    EXPECT_FALSE(fCarVantel->SpeedButtons1->Checked());
    EXPECT_TRUE(fCarVantel->ToolBar1->isHidden());
    // Hiding the toolbar shrinks the window by exactly the toolbar's width.
    EXPECT_EQ(fCarVantel->width(), wide - fCarVantel->ToolBar1->width());
    EXPECT_FALSE(fSetings->cbSpeedButtons->Checked());
    // The menu choice also unticks the settings box and is saved to the settings file as
    // SpeedButtons=No.
    EXPECT_TRUE(SettingsBytes().contains("SpeedButtons=No"));
    // Ticking the settings box brings the toolbar back and restores the original width.
    fSetings->cbSpeedButtons->SetChecked(true);
    EXPECT_FALSE(fCarVantel->ToolBar1->isHidden());
    EXPECT_EQ(fCarVantel->width(), wide);
}

TEST_F(ProgramTest, ShowingTheMainWindowTakesTheSettings)
{
    // The settings file uses CRLF-separated key=value lines, and each key is checked against one
    // widget below.
    WriteSettings("Database=CarVantel.MDB\r\nLogin Name=" + kAdmin.toUtf8() +
                  "\r\nCurrentCasheBox=3\r\nSpeedButtons=No\r\nChangeLanguage=Yes\r\n");
    // Restart makes the program read the file just written.
    Restart();
    ASSERT_EQ(Login(kAdmin, QString()), mrOk);
    fCarVantel->Show();
    // MainFormReady is set once Show has run.
    EXPECT_TRUE(app::MainFormReady);
    // The caption ends with the database name exactly as the settings spell it, case included.
    EXPECT_EQ(fCarVantel->Caption(), QStringLiteral("CarVantel version 4.04   -   [ CarVantel.MDB ]"));
    // The cash box number shown comes from CurrentCasheBox.
    EXPECT_EQ(fCarVantel->stCashBox->Caption(), QStringLiteral("КАСА № 3"));
    EXPECT_TRUE(fCarVantel->ToolBar1->isHidden());
    EXPECT_FALSE(fCarVantel->SpeedButtons1->Checked());
    // ChangeLanguage=Yes makes the language menu visible.
    EXPECT_TRUE(fCarVantel->Language1->Visible());
    fCarVantel->Hide();
}

TEST_F(ProgramTest, HelpPrefersTheHelpFileAndTheVersionLinkComesFromHtpath)
{
    // An empty Readme.txt is enough for help to open that file as a document.
    QFile readMe(Path("Readme.txt"));
    ASSERT_TRUE(readMe.open(QIODevice::WriteOnly));
    readMe.close();
    fCarVantel->Contents1Click(nullptr);
    ASSERT_EQ(host_.CountOf(TShownRecord::Document), 1);
    EXPECT_TRUE(host_.Shown().back().Text.endsWith(QStringLiteral("Readme.txt")));

    QFile links(Path("htpath.txt"));
    ASSERT_TRUE(links.open(QIODevice::WriteOnly));
    // The first line of htpath.txt is not a link and is skipped. The version link is the first
    // line that is one, and later links are ignored.
    links.write("no link here\nhttp://example.org/new\nhttp://example.org/later\n");
    links.close();
    fCarVantel->N18Click(nullptr);
    EXPECT_EQ(host_.Shown().back().Text, QStringLiteral("http://example.org/new"));
}

// A new user's first look: the main window after the first login. With CARVANTEL_SCREENSHOT
// set, the picture is kept there.
TEST_F(ProgramTest, TheMainWindowAfterTheFirstLogin)
{
    ASSERT_EQ(Login(kAdmin, QString()), mrOk);
    fCarVantel->Show();
    // Pending events are processed so the window is laid out and painted before it is grabbed.
    TApplication::ProcessMessages();
    EXPECT_TRUE(fCarVantel->Caption().contains(QStringLiteral("CarVantel version 4.04")));
    EXPECT_EQ(fCarVantel->stCashBox->Caption(), QStringLiteral("КАСА № 1"));
    const QImage shot = fCarVantel->grab().toImage();
    // The grab covers the whole window width.
    EXPECT_EQ(shot.width(), fCarVantel->width());
    const QString keep = qEnvironmentVariable("CARVANTEL_SCREENSHOT");
    // The picture is saved only when the environment variable names a path.
    if (!keep.isEmpty()) shot.save(keep);
    fCarVantel->Hide();
    if (!keep.isEmpty()) {
        // The four settings pages are grabbed one at a time by switching the notebook's page, each
        // to a file named after the kept path.
        for (int tab = 0; tab < 4; ++tab) {
            fSetings->Notebook1->SetPageIndex(tab);
            fSetings->grab().save(keep + QStringLiteral(".settings%1.png").arg(tab));
        }
        fPasswordDlg->grab().save(keep + QStringLiteral(".login.png"));
    }
}

TEST_F(ProgramTest, OnlyTheCommandsWhoseWindowsExistAreOffered)
{
    // Each of these menu commands must be enabled, and the streamed object name says which one
    // failed.
    for (TMenuItem* item : {fCarVantel->Settings1, fCarVantel->Connect1, fCarVantel->About1, fCarVantel->Contents1,
                            fCarVantel->N18, fCarVantel->SpeedButtons1, fCarVantel->Exit1, fCarVantel->New1,
                            fCarVantel->Append1, fCarVantel->Dell1, fCarVantel->Refresh1, fCarVantel->Rollback1,
                            fCarVantel->N19, fCarVantel->Next1, fCarVantel->Previous1, fCarVantel->N20,
                            fCarVantel->Refresh2, fCarVantel->CacheBox1, fCarVantel->CashFinish1, fCarVantel->N10, fCarVantel->Employee1,
                            fCarVantel->Client1, fCarVantel->Banks1, fCarVantel->Articles1,
                            fCarVantel->N14, fCarVantel->Commit1, fCarVantel->Find1, fCarVantel->N21,
                            fCarVantel->Print3, fCarVantel->Availability1})
        EXPECT_TRUE(item->Enabled()) << item->objectName().toStdString();
    EXPECT_TRUE(fCarVantel->FlatButton1->isEnabled());
    EXPECT_TRUE(fCarVantel->fbtAppend->isEnabled());
    EXPECT_TRUE(fCarVantel->fbtEmployee->isEnabled());
    EXPECT_TRUE(fCarVantel->fbtStore->isEnabled());
    EXPECT_TRUE(fCarVantel->fbtFirms->isEnabled());
    EXPECT_TRUE(fCarVantel->fbtCarSearch->isEnabled());
    EXPECT_TRUE(fCarVantel->fbtClientSearch->isEnabled());

    // The settings tool button has no member of its own, so it is found by its object name.
    auto* settings = fCarVantel->ToolBar1->findChild<TToolButton*>(QStringLiteral("ToolButton11"));
    ASSERT_NE(settings, nullptr);
    for (TToolButton* button : {fCarVantel->tbtFirst, fCarVantel->tbtPreviews, fCarVantel->tbtNext, fCarVantel->tbtLast})
        EXPECT_TRUE(button->isEnabled()) << button->objectName().toStdString();
    EXPECT_TRUE(fCarVantel->tbtDell->isEnabled());
    EXPECT_TRUE(fCarVantel->ToolBar1->findChild<TToolButton*>(QStringLiteral("ToolButton2"))->isEnabled());
    // The settings form is answered Cancel, so the click only opens it and changes nothing.
    host_.AnswerForm(QStringLiteral("fSetings"), mrCancel);
    settings->click();
    ASSERT_FALSE(host_.Shown().empty());
    // The last form shown is the settings window, which proves the button opened it.
    EXPECT_EQ(host_.Shown().back().Name, QStringLiteral("fSetings"));
}

// A start that found no database made one from the template: the day's backup of earlier work
// is kept unless the new database holds rows of its own by the exit.
TEST_F(ProgramTest, TheDaysBackupIsNeverReplacedByACopyOfADatabaseStartedEmpty)
{
    // The backup name is the day's name with a count of 10, as the default cases expect.
    const QString backup = TfCarVantel::BackupFileName(Date(), QStringLiteral("10"));
    const struct {
        const char* name;
        bool backupExists;
        bool work;  // a client row written before the exit
        // replaced: whether the day's backup is expected to be overwritten by a copy of the new
        // database at exit.
        bool replaced;
    } cases[] = {
        {"empty start over an earlier backup", true, false, false},
        {"work done on the new database", true, true, true},
        {"no backup yet", false, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The program is stopped and its database, settings file and the day's backup are removed,
        // so the next Start builds a fresh database from the template.
        Stop();
        QFile::remove(Path("CarVantel.mdb"));
        QFile::remove(Path("Set.dll"));
        QFile::remove(dir_.path() + QLatin1Char('/') + backup);
        const QString earlier = dir_.path() + QLatin1Char('/') + backup;
        if (c.backupExists) {
            // When it applies, the earlier backup is made from EmptyBase.mdb plus one client row
            // that marks earlier work.
            ASSERT_TRUE(QFile::copy(Path("EmptyBase.mdb"), earlier));
            Execute(QStringLiteral("INSERT INTO client (name) VALUES ('earlier work')"), backup.toUtf8().constData());
        }
        Start();
        // A non-empty TemplateCopy shows that this start created the database from the template.
        ASSERT_FALSE(app::TemplateCopy.isEmpty());
        ASSERT_EQ(Login(kAdmin, QString()), mrOk);
        if (c.work) {
            DM->tblClient->Append();
            DM->tblClient->FieldByName(QStringLiteral("name"))->SetAsString(QStringLiteral("new work"));
            DM->tblClient->Post();
        }
        // Messages are off so the exit runs without queued answers.
        fSetings->cbMessages->SetChecked(false);
        EXPECT_TRUE(fCarVantel->CloseQuery());
        ASSERT_TRUE(FileExists(earlier));
        const qint64 earlierRows =
            Scalar(QStringLiteral("SELECT count(*) FROM client WHERE name='earlier work'"), backup.toUtf8().constData());
        EXPECT_EQ(earlierRows, c.replaced ? 0 : 1);
        EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM logs"), backup.toUtf8().constData()), c.replaced ? 1 : 0);
    }
}

// The exit's messages are closed with a key that reaches the main window behind them and asks
// it to close again: the save failure is said once and the exit goes on.
TEST_F(ProgramTest, AnExitThatCannotSaveTheSettingsSaysSoOnceAndGoesOn)
{
    ASSERT_EQ(Login(kAdmin, QString()), mrOk);
    QFile::remove(Path("Set.dll"));
    // A directory named Set.dll takes the settings file's place, so writing the settings fails.
    ASSERT_TRUE(QDir(dir_.path()).mkdir(QStringLiteral("Set.dll")));  // cannot be written
    int closesAgain = 0;
    // The handler covers every fMyMessage box, since -1 is passed as the last argument. It answers
    // Yes to the close question, and while any other message is open it calls CloseQuery again, up
    // to eight times, as the closing key would.
    host_.OnForm(
        QStringLiteral("fMyMessage"),
        [&](TForm& form) {
            const QString text = TScriptedUiHost::FormText(form);
            if (text.contains(QStringLiteral("Наистина ли искате да затворите програмата ?"))) return mrYes;
            if (closesAgain++ < 8) {
                EXPECT_TRUE(fCarVantel->CloseQuery());
            }
            return mrYes;
        },
        -1);
    EXPECT_TRUE(fCarVantel->CloseQuery());
    int said = 0;
    for (const QString& text : host_.Texts())
        said += text.contains(QStringLiteral("Програмата не може да съхрани промените.")) ? 1 : 0;
    // Despite the nested close requests, the save failure is reported exactly once.
    EXPECT_EQ(said, 1);
    // The logout is stamped once, so nested closes do not repeat the exit's steps.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM logs WHERE unlog_time IS NOT NULL")), 1);
}

}  // namespace

// --- the order document ------------------------------------------------------------------------

namespace {

// The order window over the seeded shop: five orders, their cars, clients and lines.
class OrderWindowTest : public SeededOrdersTest {
protected:
    // Returns 0 for an empty list, and GoToOrder takes 0 to mean that there is nothing to show.
    static qint32 ShownOrder()
    {
        return DM->tblSale->IsEmpty() ? 0 : DM->tblSale->FieldByName(QStringLiteral("id"))->AsInteger();
    }

    // Walking the list moves the sale cursor, so the order that was on screen is shown again
    // before returning. When the list was empty, shown is 0 and nothing is re-shown.
    static std::vector<qint32> ListedOrders()
    {
        std::vector<qint32> ids;
        TDataSet* sale = DM->tblSale;
        const qint32 shown = ShownOrder();
        for (sale->First(); !sale->Eof(); sale->Next())
            ids.push_back(sale->FieldByName(QStringLiteral("id"))->AsInteger());
        GoToOrder(shown);
        return ids;
    }

    static void GoToOrder(qint32 id)
    {
        if (id == 0) return;
        ShowOrder(id);
    }

    // Every order's status, stamp and count as the file holds them.
    QString OrderRows() const
    {
        // The row count comes first, then each seeded order 1 to 5 as id:annulled/paid/stamp. The
        // stamp is last_modified in days times 86400, truncated to whole seconds, so 46001.5 reads
        // as 3974529600 and any change of a second or more shows.
        QString rows = QString::number(Scalar(QStringLiteral("SELECT count(*) FROM sale")));
        for (int id = 1; id <= 5; ++id)
            rows += QStringLiteral(" %1:%2/%3/%4")
                        .arg(Scalar(QStringLiteral("SELECT invoice_annul FROM sale WHERE id=%1").arg(id)))
                        .arg(Scalar(QStringLiteral("SELECT invoice_piment FROM sale WHERE id=%1").arg(id)))
                        .arg(Scalar(QStringLiteral("SELECT CAST(last_modified*86400 AS INTEGER) FROM sale WHERE id=%1")
                                        .arg(id)));
        return rows;
    }

    // One query per line, each taking the i-th smallest line number through OFFSET, so the list
    // comes back sorted whatever order the lines are stored in.
    QStringList LineNumbers(qint32 saleId) const
    {
        QStringList numbers;
        const qint64 count = Scalar(QStringLiteral("SELECT count(*) FROM sale_detail WHERE sale_id=%1").arg(saleId));
        for (qint64 i = 0; i < count; ++i)
            numbers << QString::number(Scalar(QStringLiteral("SELECT cur_prod_count FROM sale_detail WHERE sale_id=%1 "
                                                             "ORDER BY cur_prod_count LIMIT 1 OFFSET %2")
                                                  .arg(saleId)
                                                  .arg(i)));
        return numbers;
    }

    // A new order, answered Yes, on screen and unlocked.
    qint32 NewOrder()
    {
        // The new-order question is queued before Append1Click asks it.
        host_.AnswerQuestion(QStringLiteral("Нова поръчка ?!"), mrYes);
        fCarVantel->Append1Click(nullptr);
        return ShownOrder();
    }
};

TEST_F(OrderWindowTest, TheListFollowsTheFilterSettings)
{
    // Each case sets the four list options and the current firm, then gives the filter text, the
    // ids listed in order and the colour of the firm captions.
    const struct Case {
        bool onlyThisFirm, onlyThisCash, hideAnnulled, showUnpaid;
        qint32 firm;
        const char* filter;
        std::vector<qint32> listed;
        TColor firmColour;
    } cases[] = {
        {false, false, false, true, 1, "", {1, 2, 3, 4, 5}, 7105791},
        {false, false, false, false, 1, "([invoice_piment]=True)", {1, 2, 4, 5}, 7105791},
        {true, false, false, true, 2, "([myfirm_id]=2)", {2, 5}, 6316128},
        {true, true, true, false, 1,
         "([myfirm_id]=1 AND [cashbox_num]=1 AND [invoice_annul]=False AND [invoice_piment]=True)", {1}, 6316128},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.filter);
        app::CurrentFirmId = c.firm;
        fSetings->cbxCashBoxNum->SetText(QStringLiteral("1"));
        // Clauses join with AND in a fixed order. Not showing unpaid orders adds
        // [invoice_piment]=True, which drops order 3 in the second case.
        List(c.onlyThisFirm, c.onlyThisCash, c.hideAnnulled, c.showUnpaid);
        EXPECT_EQ(DM->tblSale->Filter(), QString::fromLatin1(c.filter));
        EXPECT_EQ(ListedOrders(), c.listed);
        // After listing, the shown order is the last one listed.
        EXPECT_EQ(ShownOrder(), c.listed.back());
        // The firm captions take the first colour only when the list is not limited to this firm.
        EXPECT_EQ(fCarVantel->DBTName->FontColor(), c.firmColour);
        EXPECT_EQ(fCarVantel->DBText_DDS->FontColor(), c.firmColour);
    }
}

TEST_F(OrderWindowTest, ShowingFillsThePanelsFromTheOrdersCarClientAndFirm)
{
    GoToOrder(2);
    EXPECT_EQ(fCarVantel->dbcbMark->Text(), QStringLiteral("Opel"));
    EXPECT_EQ(fCarVantel->dbcbModel->Text(), QStringLiteral("Vectra"));
    EXPECT_EQ(fCarVantel->dbeCarNumber->Text(), QStringLiteral("PB2222BB"));
    EXPECT_EQ(fCarVantel->dbeMotorNum->Text(), QStringLiteral("Щ-102"));
    EXPECT_EQ(fCarVantel->dbeFrameNum->Text(), QStringLiteral("WOL2"));
    EXPECT_EQ(fCarVantel->dbcbGorivo->Text(), QStringLiteral("газ"));
    EXPECT_EQ(fCarVantel->dbeName->Text(), QStringLiteral("Петър Петров"));
    EXPECT_EQ(fCarVantel->dbePhone->Text(), QStringLiteral("0888222222"));
    EXPECT_EQ(fCarVantel->dbeFirmName->Text(), QStringLiteral("Петров ООД"));
    EXPECT_EQ(fCarVantel->dbeFirmAddres->Text(), QStringLiteral("Пловдив, ул. Втора 2"));
    EXPECT_EQ(fCarVantel->dbeTaxNom->Text(), QStringLiteral("1000000002"));
    EXPECT_EQ(fCarVantel->dbeBulstat->Text(), QStringLiteral("100000002"));
    EXPECT_EQ(fCarVantel->DBTName->text(), QStringLiteral("Вантел Търговия"));
    EXPECT_EQ(fCarVantel->DBText_DDS->text(), QStringLiteral("20"));
    EXPECT_EQ(fCarVantel->ShownCarId(), 2);
    EXPECT_EQ(fCarVantel->ShownClientId(), 2);
    EXPECT_FALSE(app::CarEdited);
    EXPECT_FALSE(app::ClientEdited);
    // The model list is the make's.
    QStringList models;
    for (int i = 0; i < fCarVantel->dbcbModel->count(); ++i) models << fCarVantel->dbcbModel->itemText(i);
    models.sort();
    EXPECT_EQ(models, (QStringList{QStringLiteral("Astra"), QStringLiteral("Corsa"), QStringLiteral("Vectra")}));

    // The car of order 3 is gone: its panel is empty, the client's is not.
    GoToOrder(3);
    for (TEdit* edit : {fCarVantel->dbeCarNumber, fCarVantel->dbeMotorNum, fCarVantel->dbeFrameNum})
        EXPECT_TRUE(edit->Text().isEmpty());
    EXPECT_TRUE(fCarVantel->dbcbMark->Text().isEmpty());
    EXPECT_EQ(fCarVantel->dbcbModel->count(), 0);
    EXPECT_EQ(fCarVantel->dbcbGorivo->Text(), QStringLiteral("бензин"));
    EXPECT_EQ(fCarVantel->ShownCarId(), 0);
    EXPECT_EQ(fCarVantel->dbeName->Text(), QStringLiteral("Мария Маринова"));
    EXPECT_FALSE(app::CarEdited);
    EXPECT_FALSE(app::ClientEdited);
}

TEST_F(OrderWindowTest, TheStatusBoxesMirrorTheRow)
{
    // Each case gives an order and the expected ticks of its four status boxes.
    const struct {
        qint32 order;
        bool invoice, annulled, finished, paid;
    } cases[] = {{1, false, false, true, true},
                 {2, true, false, true, true},
                 {3, false, true, false, false},
                 {4, true, true, false, true},
                 {5, false, false, false, true},
                 {2, true, false, true, true},
                 {3, false, true, false, false},
                 {1, false, false, true, true}};
    // kOn is expected for a ticked annulled or finished box and kOff for an unticked one.
    constexpr TColor kOn = 7105791, kOff = 6316128;
    // A snapshot of every order's stored fields, compared after all cases to prove that showing
    // writes nothing.
    const QString before = OrderRows();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.order);
        GoToOrder(c.order);
        EXPECT_EQ(fCarVantel->cbxInvoice->Checked(), c.invoice);
        EXPECT_EQ(fCarVantel->cbxAnnul->Checked(), c.annulled);
        EXPECT_EQ(fCarVantel->cbxFinnished->Checked(), c.finished);
        EXPECT_EQ(fCarVantel->cbxPayed->Checked(), c.paid);
        // What the boxes do is shown too: the number typed only for an invoice, the two colours.
        EXPECT_EQ(fCarVantel->DBE_invoice_num->ReadOnly(), !c.invoice);
        EXPECT_EQ(fCarVantel->fbtPrint->isHidden(), !c.invoice);
        EXPECT_EQ(fCarVantel->cbxAnnul->FontColor(), c.annulled ? kOn : kOff);
        EXPECT_EQ(fCarVantel->cbxFinnished->FontColor(), c.finished ? kOn : kOff);
    }
    // None of it was written.
    EXPECT_EQ(OrderRows(), before);
}

TEST_F(OrderWindowTest, AnOrdersCarAndClientAreFoundByTheirWholeIdNeverByAPrefix)
{
    // Rows whose ids start with the missing car's and client's ids, read before them.
    Execute(QStringLiteral(
        "INSERT INTO car (id, client_id, mark, model, car_number, free) VALUES (991, 3, 'VW', 'Polo', 'X9910XX', 0);"
        "INSERT INTO client (id, name, free) VALUES (71, 'Чужд Клиент', 0);"
        "UPDATE sale SET client_id=7 WHERE id=3;"));
    // Restarting makes the program read the inserted rows.
    Restart();
    ASSERT_EQ(Login(kAdmin, QString()), mrOk);
    List(false, false, false, true);
    // Both tables are sorted by id descending and reopened, so the prefixed rows come first. A
    // lookup that took the first id starting with the wanted one would land on them.
    for (TDaoTable* table : {DM->tblCar, DM->tblClient}) {
        table->SortedBy().Clear();
        table->SortedBy().Add(QStringLiteral("[id] DESC"));
        table->ReopenDaoRecordset();
    }
    // Confirms that 991 really is the car table's first row before the lookup.
    ASSERT_EQ(DM->tblCar->FieldByName(QStringLiteral("id"))->AsInteger(), 991);
    GoToOrder(3);
    // Neither the car nor the client is shown, so only a whole-id match is accepted.
    EXPECT_EQ(fCarVantel->ShownCarId(), 0);
    EXPECT_TRUE(fCarVantel->dbeCarNumber->Text().isEmpty());
    EXPECT_EQ(fCarVantel->ShownClientId(), 0);
    EXPECT_TRUE(fCarVantel->dbeName->Text().isEmpty());
    // The ids that are there are found as they stand.
    GoToOrder(2);
    EXPECT_EQ(fCarVantel->ShownCarId(), 2);
    EXPECT_EQ(fCarVantel->ShownClientId(), 2);
    // Showing order 2 also moves the own-firm table to the order's firm, 2.
    EXPECT_EQ(DM->tblMyFirm->FieldByName(QStringLiteral("id"))->AsInteger(), 2);
}

TEST_F(OrderWindowTest, ShowingAnOrderWritesNothingEvenWithTheBoxHandlersBound)
{
    // Box handlers that store what they show, as the status boxes do.
    int handled = 0;
    // Each box gets a click handler that edits the sale row and posts the box's state, so any
    // OnClick fired while showing would be counted and would change the file.
    for (TCheckBox* box : {fCarVantel->cbxInvoice, fCarVantel->cbxAnnul, fCarVantel->cbxFinnished, fCarVantel->cbxPayed})
        box->OnClick = [&handled, box](QObject*) {
            ++handled;
            DM->tblSale->Edit();
            DM->tblSale->FieldByName(box == fCarVantel->cbxPayed ? QStringLiteral("invoice_piment")
                                                                  : QStringLiteral("invoice_annul"))
                ->SetAsBoolean(box->Checked());
            DM->tblSale->Post();
        };
    const QString before = OrderRows();
    GoToOrder(3);
    fCarVantel->tbtNextClick(nullptr);
    EXPECT_EQ(ShownOrder(), 4);
    fCarVantel->tbtNextClick(nullptr);
    EXPECT_EQ(ShownOrder(), 5);
    // Firm 99 owns no orders, so this list is empty.
    app::CurrentFirmId = 99;
    List(true, false, false, true);
    EXPECT_TRUE(DM->tblSale->IsEmpty());
    // With no order shown, the paid box is unticked.
    EXPECT_FALSE(fCarVantel->cbxPayed->Checked());
    // No handler ran: showing orders sets the boxes without firing their OnClick.
    EXPECT_EQ(handled, 0);
    EXPECT_EQ(OrderRows(), before);
}

TEST_F(OrderWindowTest, MovingShowsTheOrderAndLocksIt)
{
    using TMove = void (TfCarVantel::*)(QObject*);
    const struct {
        qint32 from;
        TMove move;
        qint32 to;
    } cases[] = {
        {3, &TfCarVantel::tbtFirstClick, 1}, {3, &TfCarVantel::tbtPreviewsClick, 2},
        {3, &TfCarVantel::tbtNextClick, 4},  {3, &TfCarVantel::tbtLastClick, 5},
        {1, &TfCarVantel::tbtPreviewsClick, 1}, {5, &TfCarVantel::tbtNextClick, 5},
    };
    // Allowing changes lets Rollback1Click unlock the order, so each move starts from an unlocked
    // order.
    Tick(fSetings->cbChangeSaleData, true);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.from);
        GoToOrder(c.from);
        fCarVantel->Rollback1Click(nullptr);
        ASSERT_FALSE(app::OrderLocked);
        (fCarVantel->*c.move)(nullptr);
        EXPECT_EQ(ShownOrder(), c.to);
        // A move always locks the order it lands on: the client panel is disabled and the grid
        // becomes read-only.
        EXPECT_TRUE(app::OrderLocked);
        EXPECT_FALSE(fCarVantel->dbeName->isEnabled());
        EXPECT_TRUE(fCarVantel->MyDBGrid1->ReadOnly());
    }
    // Menu items move too.
    fCarVantel->N19->Click();
    EXPECT_EQ(ShownOrder(), 1);
    fCarVantel->Next1->Click();
    EXPECT_EQ(ShownOrder(), 2);

    // An empty list: nothing to move to, nothing shown.
    app::CurrentFirmId = 99;
    List(true, false, false, true);
    for (TMove move : {&TfCarVantel::tbtFirstClick, &TfCarVantel::tbtPreviewsClick, &TfCarVantel::tbtNextClick,
                       &TfCarVantel::tbtLastClick})
        (fCarVantel->*move)(nullptr);
    EXPECT_TRUE(DM->tblSale->IsEmpty());
    EXPECT_TRUE(fCarVantel->dbeName->Text().isEmpty());
    EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM sale")), 5);
}

TEST_F(OrderWindowTest, LeavingAChangedOrderAsksAndNoMarksItUnfinished)
{
    const struct {
        bool warnings;
        TModalResult answer;
        bool asked;
        // finished is -1 when the order stays finished and 0 when it is marked unfinished.
        qint64 finished;  // order 1's invoice_accept afterwards
    } cases[] = {{true, mrYes, true, -1}, {true, mrNo, true, 0}, {false, mrNone, false, -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        // The order is made finished with seller 7 and an old stamp, so a No can be seen rewriting
        // the seller and the stamp.
        Execute(QStringLiteral("UPDATE sale SET invoice_accept=-1, seller_id=7, last_modified=46001.5 WHERE id=1"));
        // Within its lot's stock, so that the finish a Yes runs can pass.
        Execute(QStringLiteral("UPDATE sale_detail SET sale_quantity=1 WHERE id=1"));
        // The order is requeried because the rows were changed behind the datasets.
        fCarVantel->RequeryOrder();
        GoToOrder(1);
        Tick(fSetings->cbWarnings, c.warnings);
        ASSERT_TRUE(fCarVantel->cbxFinnished->Checked());
        // The dirty flag is what makes leaving the order ask.
        app::OrderDirty = true;
        host_.ClearShown();
        // An answer is queued only in the cases that expect the question to be asked.
        if (c.asked) host_.AnswerQuestion(QStringLiteral("трябва да приключите поръчката !"), c.answer);
        fCarVantel->tbtNextClick(nullptr);
        // The question text has a carriage return between its two lines.
        EXPECT_EQ(Shown(QStringLiteral("За да няма загуба на данни,\rтрябва да приключите поръчката !")), c.asked);
        EXPECT_EQ(ShownOrder(), 2);
        // A Yes runs the finish and the order stays finished, a No marks it unfinished, and with
        // warnings off nothing is asked and it stays finished.
        EXPECT_EQ(Scalar(QStringLiteral("SELECT invoice_accept FROM sale WHERE id=1")), c.finished);
        if (c.answer == mrNo) {
            EXPECT_EQ(Scalar(QStringLiteral("SELECT seller_id FROM sale WHERE id=1")), app::CurrentSellerId.toLongLong());
            EXPECT_GT(Scalar(QStringLiteral("SELECT last_modified > 46001.5 FROM sale WHERE id=1")), 0);
            EXPECT_FALSE(app::OrderDirty);
        }
    }
}

TEST_F(OrderWindowTest, ExitingWithoutFinishingAChangedOrderMarksItUnfinished)
{
    // A finished order whose line was changed afterwards: kept finished, its new quantity would
    // leave stock unchecked and its stored total would no longer be its lines'.
    Execute(QStringLiteral("UPDATE sale SET invoice_accept=-1, seller_id=7, last_modified=46001.5 WHERE id=1"));
    fCarVantel->RequeryOrder();
    GoToOrder(1);
    ASSERT_TRUE(fCarVantel->cbxFinnished->Checked());
    Tick(fSetings->cbWarnings, true);
    // Editing and posting a line marks the order dirty, as the assertion after it checks.
    DM->tblSaleDetail->Edit();
    DM->tblSaleDetail->FieldByName(QStringLiteral("sale_quantity"))->SetAsFloat(500);
    DM->tblSaleDetail->Post();
    ASSERT_TRUE(app::OrderDirty);
    host_.AnswerQuestion(QStringLiteral("трябва да приключите поръчката !"), mrNo);
    host_.AnswerQuestion(QStringLiteral("Наистина ли искате да затворите програмата ?"), mrYes);
    EXPECT_TRUE(fCarVantel->CloseQuery());
    EXPECT_TRUE(Shown(QStringLiteral("За да няма загуба на данни,\rтрябва да приключите поръчката !")));
    EXPECT_EQ(Scalar(QStringLiteral("SELECT invoice_accept FROM sale WHERE id=1")), 0);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT seller_id FROM sale WHERE id=1")), app::CurrentSellerId.toLongLong());
    EXPECT_GT(Scalar(QStringLiteral("SELECT last_modified > 46001.5 FROM sale WHERE id=1")), 0);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM sale")), 5);
    EXPECT_FALSE(app::OrderDirty);
}

// What the person types into the panels of a new order is the order's: leaving it, by the
// exit or for another order, asks as a changed line does, and keeping it unfinished stores the
// car and the client as new rows the order names, there again after a new start. A new order
// left untyped stores no empty car or client.
TEST_F(OrderWindowTest, TheTypedCarAndClientAreKeptWhenTheOrderIsLeftUnfinished)
{
    const struct {
        const char* name;
        bool exit;
        bool typed;
    } cases[] = {{"exit", true, true}, {"move", false, true}, {"move, nothing typed", false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Messages and warnings are on so that leaving the order asks the question.
        Tick(fSetings->cbMessages, true);
        Tick(fSetings->cbWarnings, true);
        // Baseline counts, compared after leaving to find exactly one new car and one new client,
        // or none.
        const qint64 cars = Scalar(QStringLiteral("SELECT count(*) FROM car"));
        const qint64 clients = Scalar(QStringLiteral("SELECT count(*) FROM client"));
        const qint32 id = NewOrder();
        ASSERT_GT(id, 5);
        // The car number includes the order id, so each case's number is unique.
        const QString number = QStringLiteral("CA%1XX").arg(id);
        if (c.typed) {
            QTest::keyClicks(fCarVantel->dbcbMark->lineEdit(), QStringLiteral("Opel"));
            QTest::keyClicks(fCarVantel->dbeCarNumber, number);
            TypeKeys(fCarVantel->dbeName, QStringLiteral("Стоян Стоянов"));
            QTest::keyClicks(fCarVantel->dbeTaxNom, QStringLiteral("BG1234567890"));
        }
        host_.ClearShown();
        host_.AnswerQuestion(QStringLiteral("трябва да приключите поръчката !"), mrNo);
        if (c.exit) {
            host_.AnswerQuestion(QStringLiteral("Наистина ли искате да затворите програмата ?"), mrYes);
            EXPECT_TRUE(fCarVantel->CloseQuery());
            // Restarting and listing again proves the typed car and client were stored in the
            // file.
            Restart();
            ASSERT_EQ(Login(kAdmin, QString()), mrOk);
            List(false, false, false, true);
        } else {
            fCarVantel->tbtFirstClick(nullptr);
            EXPECT_EQ(ShownOrder(), 1);
        }
        EXPECT_TRUE(Shown(QStringLiteral("За да няма загуба на данни,\rтрябва да приключите поръчката !")));
        EXPECT_EQ(Scalar(QStringLiteral("SELECT invoice_accept FROM sale WHERE id=%1").arg(id)), 0);
        // An untyped new order adds no car or client row.
        if (!c.typed) {
            EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM car")), cars);
            EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM client")), clients);
            continue;
        }
        EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM car")), cars + 1);
        EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM client")), clients + 1);
        // The sale row names the new car and client, joined back to the typed values.
        EXPECT_EQ(Rows(QStringLiteral("SELECT car.mark, car.car_number, client.name, client.tax_num FROM sale "
                                      "JOIN car ON car.id=sale.car_id JOIN client ON client.id=sale.client_id "
                                      "WHERE sale.id=%1")
                           .arg(id)),
                  (TRows{{"Opel", number, "Стоян Стоянов", "BG1234567890"}}));
        GoToOrder(id);
        EXPECT_EQ(fCarVantel->dbeCarNumber->Text(), number);
        EXPECT_EQ(fCarVantel->dbcbMark->Text(), QStringLiteral("Opel"));
        EXPECT_EQ(fCarVantel->dbeName->Text(), QStringLiteral("Стоян Стоянов"));
        // Showing the kept order again leaves it clean.
        EXPECT_FALSE(app::OrderDirty);
    }
}

TEST_F(OrderWindowTest, ANewOrderIsStampedNumberedAndOpen)
{
    const struct {
        const char* book;
        const char* cashBox;
        qint64 storedBook;
    } cases[] = {{"3", "2", 3}, {"x", "1", 0}};
    // Five orders are seeded, so each new order takes the next number: 6, then 7.
    qint64 number = 5;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.book);
        fSetings->cbxKochanNom->SetText(QString::fromLatin1(c.book));
        fSetings->cbxCashBoxNum->SetText(QString::fromLatin1(c.cashBox));
        // Showing order 2 puts the own-firm table on firm 2, which the new order takes as its
        // firm.
        GoToOrder(2);
        const qint32 id = NewOrder();
        ASSERT_GT(id, 5);
        ++number;
        const auto value = [&](const char* field) {
            return Scalar(QStringLiteral("SELECT %1 FROM sale WHERE id=%2").arg(QString::fromLatin1(field)).arg(id));
        };
        EXPECT_EQ(value("kochan_num"), c.storedBook);
        EXPECT_EQ(value("cashbox_num"), QString::fromLatin1(c.cashBox).toLongLong());
        EXPECT_EQ(value("myfirm_id"), 2);
        EXPECT_EQ(value("tax_rate"), 20);
        EXPECT_EQ(value("seller_id"), app::CurrentSellerId.toLongLong());
        EXPECT_EQ(value("sale_num"), number);
        EXPECT_EQ(value("last_modified IS NOT NULL"), 1);
        EXPECT_EQ(fCarVantel->DBE_sale_num->Text(), QString::number(number));
        // A new order starts unlocked, captioned as an unfinished bill, with both panels marked
        // edited and editable, an editable grid and an empty client.
        EXPECT_FALSE(app::OrderLocked);
        EXPECT_TRUE(fCarVantel->lblEditing->Visible());
        EXPECT_EQ(fCarVantel->lblEditing->Caption(), QStringLiteral("Неприключена сметка!"));
        EXPECT_TRUE(app::CarEdited);
        EXPECT_TRUE(app::ClientEdited);
        EXPECT_TRUE(fCarVantel->dbeName->isEnabled());
        EXPECT_FALSE(fCarVantel->MyDBGrid1->ReadOnly());
        EXPECT_TRUE(fCarVantel->dbeName->Text().isEmpty());
        EXPECT_TRUE(fSetings->cbxOnlythisF->Checked());
        // Leaving it unfinished keeps it as it is.
        app::CarEdited = app::ClientEdited = false;
    }
}

TEST_F(OrderWindowTest, TheFirstOrderOfAnEmptyShopIsNumberOne)
{
    // With every sale removed, the requeried list is empty and numbering starts from nothing.
    Execute(QStringLiteral("DELETE FROM sale_detail; DELETE FROM sale;"));
    fCarVantel->RequeryOrder();
    // The new order takes its firm from the own-firm table's current row, here the first, id 1.
    DM->tblMyFirm->First();
    const qint32 id = NewOrder();
    EXPECT_EQ(Scalar(QStringLiteral("SELECT sale_num FROM sale WHERE id=%1").arg(id)), 1);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT myfirm_id FROM sale WHERE id=%1").arg(id)), 1);
}

TEST_F(OrderWindowTest, AnotherStationsOrderStoredMeanwhileKeepsItsNumber)
{
    // Just before the new order is posted, another sale numbered 6 is inserted directly, as if
    // from another station.
    DM->tblSale->BeforePost = [this](TDataSet*) {
        Execute(QStringLiteral("INSERT INTO sale (id, sale_num, myfirm_id) VALUES (50, 6, 1)"));
    };
    const qint32 id = NewOrder();
    // The hook is cleared so that later posts do not insert again.
    DM->tblSale->BeforePost = nullptr;
    // The new order's number is taken after the competing row exists, so it becomes 7 and number 6
    // stays unique.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT sale_num FROM sale WHERE id=%1").arg(id)), 7);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM sale WHERE sale_num=6")), 1);
}

TEST_F(OrderWindowTest, NoNewOrderWithoutAnOwnFirmOrWhenTheQuestionIsAnsweredNo)
{
    // Answering No to the new-order question creates nothing.
    host_.AnswerQuestion(QStringLiteral("Нова поръчка ?!"), mrNo);
    fCarVantel->Append1Click(nullptr);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM sale")), 5);

    // With no own firm left, the table is reopened so that the program sees it empty.
    Execute(QStringLiteral("DELETE FROM myfirm"));
    DM->tblMyFirm->Close();
    DM->tblMyFirm->Open();
    // Whatever the answer to the missing-firm question, the new-order question is never asked and
    // no sale is added.
    for (TModalResult answer : {mrYes, mrNo}) {
        host_.ClearShown();
        host_.AnswerQuestion(QStringLiteral("Не сте установили данните на вашата фирма !"), answer);
        fCarVantel->New1->Click();
        EXPECT_TRUE(Shown(QStringLiteral("Не сте установили данните на вашата фирма !\rИскате ли да го сторите сега ?")));
        EXPECT_FALSE(Shown(QStringLiteral("Нова поръчка")));
        EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM sale")), 5);
    }
}

TEST_F(OrderWindowTest, ANewOrderPutsTheFocusOnTheCarSearch)
{
    // The window is shown and activated so that focus can move within it.
    fCarVantel->Show();
    fCarVantel->activateWindow();
    TApplication::ProcessMessages();
    NewOrder();
    // Pending events are processed so the focus change made by the new order has taken effect.
    TApplication::ProcessMessages();
    EXPECT_EQ(TControl::Of(fCarVantel->focusWidget()), fCarVantel->fbtCarSearch);
}

TEST_F(OrderWindowTest, EditModeFollowsTheSettings)
{
    const struct {
        bool changeData, warnings, payedOrNot;
        qint32 order;
        bool unlocked;
        const char* caption;
        bool finishedBoxEnabled;
        // message: whether refusing to unlock shows the settings message.
        bool message;
    } cases[] = {
        {true, true, false, 1, true, "Редактиране", false, false},
        {true, false, true, 5, true, "Неприключена сметка!", true, false},
        {false, true, true, 1, false, "", false, true},
        {false, false, true, 1, false, "", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.order);
        // Changing sale data decides whether Rollback can unlock. With it off, warnings decide
        // whether the settings message is shown.
        Tick(fSetings->cbChangeSaleData, c.changeData);
        Tick(fSetings->cbWarnings, c.warnings);
        Tick(fSetings->cbxPayedOrNot, c.payedOrNot);
        GoToOrder(c.order);
        // Locking first makes every case start from a locked order.
        fCarVantel->LockEditing();
        host_.ClearShown();
        QString secondButton;
        // The handler records the message's second button caption and answers No.
        host_.OnForm(QStringLiteral("fMyMessage"), [&secondButton](TForm&) {
            secondButton = fMyMessage->CancelBtn->Caption();
            return mrNo;
        });
        fCarVantel->Rollback1->Click();
        // The caption reads Редактиране for a finished order and the unfinished-bill text for
        // order 5, which is not finished.
        EXPECT_EQ(!app::OrderLocked, c.unlocked);
        EXPECT_EQ(fCarVantel->lblEditing->Visible(), c.unlocked);
        if (c.unlocked) {
            EXPECT_EQ(fCarVantel->lblEditing->Caption(), QString::fromUtf8(c.caption));
        }
        EXPECT_EQ(fCarVantel->MyDBGrid1->ReadOnly(), !c.unlocked);
        for (QWidget* control : std::initializer_list<QWidget*>{
                 fCarVantel->dbcbMark, fCarVantel->dbeBulstat, fCarVantel->DBC_tax_kind, fCarVantel->cbxPayed,
                 fCarVantel->cbxAnnul, fCarVantel->cbxInvoice, fCarVantel->DBE_sale_num, fCarVantel->DBE_invoice_date,
                 fCarVantel->lbl_tax_kind})
            EXPECT_EQ(control->isEnabled(), c.unlocked) << control->objectName().toStdString();
        // The finished box is enabled only for the unfinished order when unlocked.
        EXPECT_EQ(fCarVantel->cbxFinnished->isEnabled(), c.finishedBoxEnabled);
        EXPECT_EQ(Shown(QStringLiteral("За да редактирате тези данни, трябва да\rнаправите необходимите промени в "
                                       "настройките!!!")),
                  c.message);
        if (c.message) {
            // The settings message's second button is Help, and the message has help context 0.
            EXPECT_EQ(secondButton, QStringLiteral("&Помощ"));
            EXPECT_EQ(fMyMessage->HelpContext(), 0);
        } else {
            host_.AnswerForm(QStringLiteral("fMyMessage"), mrNo, 0);
        }
    }
}

TEST_F(OrderWindowTest, TypingMarksThePanelsEditedAndTheMakeListsItsModels)
{
    Tick(fSetings->cbChangeSaleData, true);
    GoToOrder(1);
    fCarVantel->Rollback1Click(nullptr);
    // A single typed key in the client name marks only the client as edited, and a key in the
    // frame number marks the car.
    QTest::keyClicks(fCarVantel->dbeName, QStringLiteral("x"));
    EXPECT_TRUE(app::ClientEdited);
    EXPECT_FALSE(app::CarEdited);
    QTest::keyClicks(fCarVantel->dbeFrameNum, QStringLiteral("x"));
    EXPECT_TRUE(app::CarEdited);

    app::CarEdited = false;
    // Opening the make box's popup fills it with the known makes, Opel and VW, while the shown
    // text stays Opel.
    fCarVantel->dbcbMark->showPopup();
    fCarVantel->dbcbMark->hidePopup();
    QStringList makes;
    for (int i = 0; i < fCarVantel->dbcbMark->count(); ++i) makes << fCarVantel->dbcbMark->itemText(i);
    EXPECT_EQ(makes, (QStringList{QStringLiteral("Opel"), QStringLiteral("VW")}));
    EXPECT_EQ(fCarVantel->dbcbMark->Text(), QStringLiteral("Opel"));

    // Typing a different make marks the car edited and reloads the model list with that make's
    // models.
    fCarVantel->dbcbMark->lineEdit()->clear();
    QTest::keyClicks(fCarVantel->dbcbMark->lineEdit(), QStringLiteral("VW"));
    EXPECT_TRUE(app::CarEdited);
    QStringList models;
    for (int i = 0; i < fCarVantel->dbcbModel->count(); ++i) models << fCarVantel->dbcbModel->itemText(i);
    models.sort();
    EXPECT_EQ(models, (QStringList{QStringLiteral("Golf"), QStringLiteral("Passat")}));

    // A quote is a character of the make like any other.
    QTest::keyClicks(fCarVantel->dbcbMark->lineEdit(), QStringLiteral("\" OR \"\"=\""));
    EXPECT_EQ(fCarVantel->dbcbModel->count(), 0);
    EXPECT_EQ(host_.CountOf(TShownRecord::Message), 0);
}

TEST_F(OrderWindowTest, APanelTakesNoMoreThanItsFieldHolds)
{
    // Each panel's maximum length is checked against the length its field holds.
    const struct {
        QWidget* control;
        int length;
    } cases[] = {{fCarVantel->dbeName, 50},      {fCarVantel->dbePhone, 25},  {fCarVantel->dbeFirmName, 50},
                 {fCarVantel->dbeFirmAddres, 50}, {fCarVantel->dbeTaxNom, 15}, {fCarVantel->dbeBulstat, 15},
                 {fCarVantel->dbeCarNumber, 20}, {fCarVantel->dbeMotorNum, 25}, {fCarVantel->dbeFrameNum, 25},
                 {fCarVantel->dbcbMark, 20},     {fCarVantel->dbcbModel, 30},  {fCarVantel->dbcbGorivo, 15}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.control->objectName().toStdString());
        // Edits and combo boxes keep their maximum length on different types, so the control is
        // cast to whichever it is.
        if (auto* edit = qobject_cast<TEdit*>(c.control))
            EXPECT_EQ(edit->MaxLength(), c.length);
        else
            EXPECT_EQ(qobject_cast<TComboBox*>(c.control)->MaxLength(), c.length);
    }
    NewOrder();
    const QString typed = QString(60, QLatin1Char('x'));
    // Sixty characters are typed, but only the first 50 are kept.
    QTest::keyClicks(fCarVantel->dbeName, typed);
    EXPECT_EQ(fCarVantel->dbeName->Text(), typed.left(50));
    // Storing the client writes the 50-character name, clears the edited flag, and gives a new id
    // above the three seeded clients.
    fCarVantel->InsertClient();
    EXPECT_EQ(Scalar(QStringLiteral("SELECT length(name) FROM client WHERE id=%1").arg(fCarVantel->ShownClientId())), 50);
    EXPECT_FALSE(app::ClientEdited);
    EXPECT_GT(fCarVantel->ShownClientId(), 3);
}

// The order's lines, unlocked for editing, with the window on screen.
class OrderLinesTest : public OrderWindowTest {
protected:
    // Changing sale data is allowed so that Open can unlock. The window is shown and activated
    // because the tests send keys and paint.
    void SetUp() override
    {
        OrderWindowTest::SetUp();
        Tick(fSetings->cbChangeSaleData, true);
        fCarVantel->Show();
        fCarVantel->activateWindow();
        Open(5);
    }

    // Locks, then unlocks through Rollback1Click, so the order ends up unlocked through the same
    // path whatever its state before; events are processed afterwards.
    void Open(qint32 order)
    {
        GoToOrder(order);
        fCarVantel->LockEditing();
        fCarVantel->Rollback1Click(nullptr);
        ASSERT_FALSE(app::OrderLocked);
        TApplication::ProcessMessages();
    }

    TDBGrid* Grid() const { return fCarVantel->MyDBGrid1; }
    TDaoTable* Lines() const { return DM->tblSaleDetail; }

    // Sends a key to the grid as the keyboard would.
    void Key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, const QString& text = QString())
    {
        fCarVantel->activateWindow();
        Grid()->setFocus();
        TApplication::ProcessMessages();
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : Grid();
        PressKey(target, key, modifiers, text);
        TApplication::ProcessMessages();
    }

    // Walks every line reading the display text of the column's field, which leaves the line
    // cursor past the last line.
    QStringList Cells(int column)
    {
        QStringList texts;
        for (Lines()->First(); !Lines()->Eof(); Lines()->Next())
            texts << Lines()->FieldByName(Grid()->Columns()[column]->FieldName())->DisplayText();
        return texts;
    }

    // Whether the painted row shows text of the colour.
    bool RowShows(int row, TColor colour)
    {
        // Only the cell in column 1 of the row is scanned, clipped to the grabbed image.
        const QImage shot = Grid()->viewport()->grab().toImage();
        const QRect cell = Grid()->visualRect(Grid()->model()->index(row, 1)).intersected(shot.rect());
        // TColor keeps red in its low byte and blue in bits 16 to 23, the reverse of QRgb, so the
        // bytes are swapped before comparing. A single pixel of the wanted colour is enough.
        const QRgb wanted = qRgb(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
        for (int y = cell.top(); y <= cell.bottom(); ++y)
            for (int x = cell.left(); x <= cell.right(); ++x)
                if ((shot.pixel(x, y) & 0xFFFFFF) == (wanted & 0xFFFFFF)) return true;
        return false;
    }
};

TEST_F(OrderLinesTest, KeysInTheGridAreFilteredByColumnAndLine)
{
    // Swallowed means the handler cleared the key, and Typed means it was passed on. ToCarSearch
    // and ToTotals mean focus moved to the car search button or to the totals panel.
    enum TOutcome { Swallowed, Typed, ToCarSearch, ToTotals };
    const struct {
        const char* field;
        // line: 0 is the stock line, 1 the service line and 2 a newly appended line.
        int line;  // 0 the stock line, 1 the service line, 2 a new line
        int key;
        const char* text;
        TOutcome outcome;
    } cases[] = {
        {"sale_quantity", 0, Qt::Key_Minus, "-", Swallowed}, {"sale_price", 0, Qt::Key_Minus, "-", Swallowed},
        {"discount", 0, Qt::Key_Minus, "-", Swallowed},      {"dimention", 0, Qt::Key_Minus, "-", Typed},
        {"sale_quantity", 0, Qt::Key_5, "5", Typed},         {"article_name", 0, Qt::Key_A, "a", Swallowed},
        {"article_name", 1, Qt::Key_A, "a", Typed},          {"article_name", 2, Qt::Key_A, "a", Typed},
        {"sale_price", 1, Qt::Key_Escape, "\x1b", ToCarSearch}, {"sale_price", 0, Qt::Key_Tab, "\t", ToTotals},
    };
    bool reached = false;
    QChar passed;
    // The existing handler is wrapped so that the test can see that the key reached it and what
    // key it left behind.
    const TKeyPressEvent handler = Grid()->OnKeyPress;
    Grid()->OnKeyPress = [&](QObject* sender, QChar& key) {
        handler(sender, key);
        reached = true;
        passed = key;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " " + c.text);
        // Any edit left by the previous case is cancelled, so the cases stay independent.
        if (Lines()->State() != dsBrowse) Lines()->Cancel();
        if (c.line == 2) {
            Lines()->Append();
        } else {
            Lines()->First();
            Lines()->MoveBy(c.line);
        }
        // The column is chosen by its field name, not by its position.
        for (int i = 0; i < Grid()->Columns().Count(); ++i)
            if (Grid()->Columns()[i]->FieldName() == QLatin1String(c.field)) Grid()->SetSelectedIndex(i);
        app::MissingStock = true;
        reached = false;
        Key(c.key, Qt::NoModifier, QString::fromUtf8(c.text));
        EXPECT_TRUE(reached);
        EXPECT_FALSE(app::MissingStock);
        switch (c.outcome) {
        case Swallowed:
            EXPECT_TRUE(passed.isNull());
            break;
        case Typed:
            EXPECT_FALSE(passed.isNull());
            break;
        case ToCarSearch:
            EXPECT_EQ(TControl::Of(fCarVantel->focusWidget()), fCarVantel->fbtCarSearch);
            break;
        case ToTotals:
            EXPECT_EQ(fCarVantel->focusWidget(), fCarVantel->Panel3);
            break;
        }
    }
    if (Lines()->State() != dsBrowse) Lines()->Cancel();
    // Both stored lines are unchanged in number, so no key press stored a line.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM sale_detail WHERE sale_id=5")), 2);
}

TEST_F(OrderLinesTest, ShortLinesArePaintedRedAndServicesBlue)
{
    const struct {
        int service;
        const char* reminder;
        double quantity;
        TColor colour;
        bool missing;
    } cases[] = {
        {-1, "0", 1, 13144667, false},
        {0, "3", 3, 6316128, false},
        {0, "2", 3, 7105791, true},
        {0, "NULL", 2, 7105791, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reminder);
        Execute(QStringLiteral("UPDATE sale_detail SET service=%1, quantity_reminder=%2, sale_quantity=%3 WHERE id=2")
                    .arg(c.service)
                    .arg(QString::fromLatin1(c.reminder))
                    .arg(c.quantity));
        // The order is requeried so the grid shows the rows changed by SQL.
        fCarVantel->RequeryOrder();
        // The flag is cleared before painting, so its value afterwards shows that painting the
        // short row set it.
        app::MissingStock = false;
        Grid()->viewport()->repaint();
        EXPECT_TRUE(RowShows(0, c.colour));
        EXPECT_EQ(RowShows(0, 7105791), c.missing);
        EXPECT_EQ(app::MissingStock, c.missing);
    }
    // The service line stays blue whatever its quantities.
    EXPECT_TRUE(RowShows(1, 13144667));
}

TEST_F(OrderLinesTest, TheHintTellsTheLinesStockAndDeliveryPrice)
{
    Lines()->First();
    // The mouse at (10, 30) rests over the first line, whose hint gives its name, stock of 3 and
    // delivery price of 8.00.
    fCarVantel->MyDBGrid1MouseMove(Grid(), Qt::NoModifier, 10, 30);
    EXPECT_EQ(Grid()->Hint(), QStringLiteral("Маслен филтър < кол. 3 > - д.ц. 8.00"));
    // With messages off, the grid shows no hint after repainting.
    Tick(fSetings->cbMessages, false);
    Grid()->viewport()->repaint();
    EXPECT_FALSE(Grid()->ShowHint());
}

TEST_F(OrderLinesTest, LinesAddedWithCtrlInsAreNumberedAndDeletingRenumbers)
{
    const qint32 order = NewOrder();
    for (int i = 0; i < 3; ++i) {
        // Each Ctrl+Insert appends a line that is named before the next one is added.
        Key(Qt::Key_Insert, Qt::ControlModifier);
        Lines()->FieldByName(QStringLiteral("article_name"))->SetAsString(QStringLiteral("Труд %1").arg(i));
    }
    Lines()->Post();
    fCarVantel->MyDBGrid1Exit(Grid());
    EXPECT_EQ(LineNumbers(order), (QStringList{"1", "2", "3"}));
    EXPECT_FALSE(app::LineAdded);
    EXPECT_FALSE(app::RenumberingLines);

    // With messages off, Ctrl+Delete removes nothing: three lines remain.
    Tick(fSetings->cbMessages, false);
    Lines()->First();
    Lines()->Next();
    Key(Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(LineNumbers(order).size(), 3);

    Tick(fSetings->cbMessages, true);
    host_.AnswerQuestion(QStringLiteral("Текущия ред от таблицата ще бъде премахнат !"), mrYes);
    // With messages on and Yes answered, the second line is removed and the rest are renumbered 1
    // and 2.
    Key(Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_TRUE(Shown(QStringLiteral("Текущия ред от таблицата ще бъде премахнат !\rНаистина ли искате това ?")));
    EXPECT_EQ(LineNumbers(order), (QStringList{"1", "2"}));
}

TEST_F(OrderLinesTest, AFailedDeleteSaysSoAndKeepsTheLine)
{
    Lines()->First();
    // Every delete of a line is made to raise, so the delete fails.
    Lines()->BeforeDelete = [](TDataSet*) { throw EDatabaseError(QStringLiteral("refused")); };
    host_.AnswerQuestion(QStringLiteral("Текущия ред от таблицата ще бъде премахнат !"), mrYes);
    fCarVantel->popClearClick(nullptr);
    // The hook is cleared before the assertions, so it cannot affect what follows.
    Lines()->BeforeDelete = nullptr;
    EXPECT_TRUE(Shown(QStringLiteral("Поради възникнала грешка, записът не бе премахнат !")));
    EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM sale_detail WHERE sale_id=5")), 2);
}

TEST_F(OrderLinesTest, DeletingTheOnlyLineLeavesTheOrderToBeFinishedAgain)
{
    // Order 1 has a single line.
    Open(1);
    app::OrderDirty = false;
    host_.AnswerQuestion(QStringLiteral("Текущия ред от таблицата ще бъде премахнат !"), mrYes);
    fCarVantel->Dell1->Click();
    EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM sale_detail WHERE sale_id=1")), 0);
    // Removing the only line marks the order dirty, so it must be finished again, and empties the
    // total.
    EXPECT_TRUE(app::OrderDirty);
    EXPECT_TRUE(fCarVantel->DBE_Total->Text().isEmpty());
}

TEST_F(OrderLinesTest, ThePopupOffersEditingOnlyInEditModeAndThePairsToggle)
{
    for (bool editing : {true, false}) {
        // The second pass moves to the next order, which locks it, so the editing items must
        // become disabled.
        if (!editing) fCarVantel->tbtNextClick(nullptr);
        // The popup handler is called directly to refresh which items are enabled.
        fCarVantel->MyGridPopup->OnPopup(fCarVantel->MyGridPopup);
        for (TMenuItem* item : {fCarVantel->popAppend, fCarVantel->popClear, fCarVantel->poReCall, fCarVantel->popCommit})
            EXPECT_EQ(item->Enabled(), editing) << item->objectName().toStdString();
        EXPECT_TRUE(fCarVantel->popFirst->Enabled());
        EXPECT_TRUE(fCarVantel->popRefresh->Enabled());
    }
    EXPECT_TRUE(fCarVantel->dbeDeliveryPrice->isHidden());
    // Each pair of fields toggles: clicking one hides it and shows its partner, and Enter in dbe2
    // does the same.
    fCarVantel->dbe1Click(nullptr);
    EXPECT_FALSE(fCarVantel->dbeDeliveryPrice->isHidden());
    EXPECT_TRUE(fCarVantel->dbe1->isHidden());
    fCarVantel->dbeDeliveryPriceClick(nullptr);
    EXPECT_TRUE(fCarVantel->dbeDeliveryPrice->isHidden());
    EXPECT_FALSE(fCarVantel->dbe1->isHidden());
    QChar enter = QLatin1Char('\r');
    fCarVantel->dbe2KeyPress(nullptr, enter);
    EXPECT_FALSE(fCarVantel->dbeQutyRem->isHidden());
    EXPECT_TRUE(fCarVantel->dbe2->isHidden());
    // The remaining-quantity field is read-only.
    EXPECT_TRUE(fCarVantel->dbeQutyRem->ReadOnly());
    fCarVantel->dbeQutyRemClick(nullptr);
    EXPECT_FALSE(fCarVantel->dbe2->isHidden());
}

TEST_F(OrderLinesTest, ValuesAndTotalsComeFromTheDatabase)
{
    // The two line values add up to 63.75. The tax is 20 % of that, 12.75, and the total is 76.50.
    EXPECT_EQ(Cells(6), (QStringList{"33.75", "30.00"}));
    EXPECT_EQ(fCarVantel->DBE_Sale_sum->Text(), QStringLiteral("63.75"));
    EXPECT_EQ(fCarVantel->DBE_DDS->Text(), QStringLiteral("12.75"));
    EXPECT_EQ(fCarVantel->DBE_Total->Text(), QStringLiteral("76.50"));
    // The computed line total field cannot be edited.
    EXPECT_TRUE(Lines()->FieldByName(QStringLiteral("TotalSaleSum"))->ReadOnly());

    // A service line at 2.78 with a 20 % discount is worth 2.224, shown as 2.22. The tax of 20 %
    // gives 0.444, shown as 0.44, and the total 2.66 is the two rounded parts added, not 2.224 ×
    // 1.2 = 2.6688 rounded.
    Execute(QStringLiteral("INSERT INTO sale (id, myfirm_id, tax_rate, sale_num) VALUES (6, 1, 20, 6);"
                           "INSERT INTO sale_detail (sale_id, cur_prod_count, article_name, sale_price, discount, "
                           "sale_quantity, service) VALUES (6, 1, 'Труд', 2.78, 20, 1, -1);"));
    fCarVantel->RequeryOrder();
    GoToOrder(6);
    EXPECT_EQ(Cells(6), (QStringList{"2.22"}));
    EXPECT_EQ(fCarVantel->DBE_Sale_sum->Text(), QStringLiteral("2.22"));
    EXPECT_EQ(fCarVantel->DBE_DDS->Text(), QStringLiteral("0.44"));
    EXPECT_EQ(fCarVantel->DBE_Total->Text(), QStringLiteral("2.66"));
}

// A new user's look at an order being written: with CARVANTEL_SCREENSHOT set, the picture of
// the main window is kept there.
TEST_F(OrderLinesTest, ANewOrderWithACarAClientAndThreeLines)
{
    // Firm 2 is removed and the table reopened, so the new order takes the one remaining firm.
    Execute(QStringLiteral("DELETE FROM myfirm WHERE id=2"));
    DM->tblMyFirm->Close();
    DM->tblMyFirm->Open();
    const qint32 order = NewOrder();
    QTest::keyClicks(fCarVantel->dbcbMark->lineEdit(), QStringLiteral("Opel"));
    QTest::keyClicks(fCarVantel->dbcbModel->lineEdit(), QStringLiteral("Astra"));
    QTest::keyClicks(fCarVantel->dbeCarNumber, QStringLiteral("CA7777KX"));
    fCarVantel->dbeName->SetText(QStringLiteral("Георги Георгиев"));
    QTest::keyClicks(fCarVantel->dbePhone, QStringLiteral("0899123456"));
    // The three lines are inserted through SQL: a filter within its stock, pads whose stock of 1
    // is below the quantity of 2, and a service.
    Execute(QStringLiteral("INSERT INTO sale_detail (sale_id, cur_prod_count, article_name, dimention, sale_price, "
                           "discount, sale_quantity, delivery_price, delivery_detail_id, quantity_reminder, service) "
                           "VALUES (%1, 1, 'Маслен филтър', 'бр.', 12.5, 0, 1, 8, 1, 10, 0),"
                           "(%1, 2, 'Накладки', 'бр.', 45, 5, 2, 30, 4, 1, 0),"
                           "(%1, 3, 'Смяна на масло', 'ч.', 30, 0, 1, 0, NULL, 0, -1)")
                .arg(order));
    // The lines are re-read through the popup command and the totals query is requeried, so the
    // grid and totals show the inserted rows.
    fCarVantel->poReCallClick(nullptr);
    DM->tblSaleTotalQuery->Requery();
    TApplication::ProcessMessages();
    // The pads come to 45 × 2 less 5 % = 85.50. The sum 128.00 plus 20 % tax, 25.60, makes 153.60.
    EXPECT_EQ(Cells(6), (QStringList{"12.50", "85.50", "30.00"}));
    EXPECT_EQ(fCarVantel->DBE_Total->Text(), QStringLiteral("153.60"));
    // The pads' row is painted in the short-stock colour and the service row in the service
    // colour.
    EXPECT_TRUE(RowShows(1, 7105791));
    EXPECT_TRUE(RowShows(2, 13144667));
    // No caption in these panels is clipped.
    for (QWidget* panel : std::initializer_list<QWidget*>{fCarVantel->gbCar, fCarVantel->gbClient, fCarVantel->pnlLines,
                                                          fCarVantel->Panel3, fCarVantel->Panel2})
        EXPECT_EQ(ClippedCaptions(panel), QStringList()) << panel->objectName().toStdString();
    const QString keep = qEnvironmentVariable("CARVANTEL_SCREENSHOT");
    if (!keep.isEmpty()) fCarVantel->grab().save(keep);
}

}  // namespace
