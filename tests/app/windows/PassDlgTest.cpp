/*
 * Drives the login dialog and the program's start through the ProgramTest fixture: Start, Stop and
 * Restart around a folder, Login with a scripted host that answers forms and questions, and SQL
 * reads of the database file with the raw bytes of the settings file. The tests check that a first
 * run copies the template database, that each login finds or adds its seller and adds one logs
 * row, and that refused logins connect nothing and write nothing. They check that the settings
 * file only takes the database path and password of a login that succeeded, and that a busy
 * database is waited for and reported as busy. The last test runs LoginChild's test in a child
 * process over this folder and checks its exit code.
 */
#include "ProgramFixture.h"

#include "app/settings/PasswordScrambling.h"
#include "dataaccess/DaoTable.h"
#include "platform/dao/DaoDatabase.h"
#include "platform/dao/DaoStore.h"
#include "platform/os/CodePage1251.h"
#include "platform/os/StopPoint.h"
#include "support/ChildRun.h"

#include <QApplication>
#include <QKeyEvent>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

namespace {

// The login name used throughout; on the template database it logs in with an empty password.
const QString kAdmin = QStringLiteral("Администратор");

TEST_F(ProgramTest, FirstRunCopiesTheTemplateLogsInAndWritesTheSettingsFile)
{
    // No settings file yet, so this start is a first run.
    ASSERT_FALSE(FileExists(Path("Set.dll")));
    ASSERT_EQ(Login(kAdmin, QString()), mrOk);

    EXPECT_TRUE(FileExists(Path("CarVantel.mdb")));
    EXPECT_TRUE(DM->VantelDataBase->Connected());
    EXPECT_TRUE(DM->tblSale->Active());
    EXPECT_TRUE(DM->tblLogins->Active());
    // The first login adds one seller and one logs row, and the current seller and login ids are
    // those rows' ids.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM seller")), 1);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM logs")), 1);
    EXPECT_EQ(app::CurrentSellerId, QString::number(Scalar(QStringLiteral("SELECT id FROM seller"))));
    EXPECT_EQ(app::CurrentLoginId, Scalar(QStringLiteral("SELECT id FROM logs")));

    // Settings are written as CRLF-ended key lines in this fixed order; the DAO value is read from
    // the settings window so the expected bytes do not depend on it, and both password keys stay
    // empty for an empty password.
    const QByteArray expected = "Database=CarVantel.MDB\r\nLogin Name=" + kAdmin.toUtf8() +
                                "\r\nCurrentBook=0\r\nCurrentCasheBox=1\r\nDAO=" +
                                fSetings->cbxDaoVersion->Text().toUtf8() +
                                "\r\nCurrentFirm=\r\nCurrentFirmID=-1\r\nUpDelivery=40\r\nUpEmploee=40\r\n"
                                "ArchiveCount=10\r\nPassword=\r\nSP=Yes\r\nChangeSaleData=No\r\nMessages=Yes\r\n"
                                "Warnings=Yes\r\nOnlyForThisFirm=Yes\r\nDontShowAnullDock=No\r\nShowUPayed=Yes\r\n"
                                "SpeedButtons=Yes\r\nAllDelivery=Yes\r\nFiFo=No\r\nCashHrono=No\r\n"
                                "CashGiveTake=Yes\r\nChangeLanguage=No\r\nEnglishLanguage=No\r\nDynamCheck=Yes\r\n"
                                "AutoDPrint=Yes\r\nAutoArchive=Yes\r\nPWD=\r\n";
    EXPECT_EQ(SettingsBytes(), expected);
}

TEST_F(ProgramTest, AFreshRunFolderTakesTheTemplateFromBesideTheProgram)
{
    // Stop comes before changing the working folder, so the next Start runs from the new empty
    // folder.
    Stop();
    ASSERT_TRUE(QDir(dir_.path()).mkdir(QStringLiteral("run")));
    QDir::setCurrent(Path("run"));
    Start();
    EXPECT_TRUE(FileExists(Path("run/CarVantel.mdb")));
    ASSERT_EQ(Login(kAdmin, QString()), mrOk);
    // The login is recorded in the copy in the run folder, while the settings file stays beside
    // the program, not in the run folder.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM logs"), "run/CarVantel.mdb"), 1);
    EXPECT_TRUE(FileExists(Path("Set.dll")));
    EXPECT_FALSE(FileExists(Path("run/Set.dll")));
}

TEST_F(ProgramTest, EnterInTheNameOrPasswordStartsTheLogin)
{
    for (const char* box : {"eLoginName", "ePassword"}) {
        SCOPED_TRACE(box);
        // For each box, the script focuses it and sends Return; the dialog must then close with
        // mrOk and a connected database.
        host_.OnForm(QStringLiteral("fPasswordDlg"), [box](TForm& form) {
            auto* edit = form.findChild<TEdit*>(QString::fromLatin1(box));
            edit->setFocus();
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
            QApplication::sendEvent(edit, &press);
            return mrNone;
        });
        EXPECT_EQ(fPasswordDlg->ShowModal(), mrOk);
        EXPECT_TRUE(DM->VantelDataBase->Connected());
    }
}

TEST_F(ProgramTest, ASecondLoginFindsItsSellerAndAddsOnlyALogsRow)
{
    ASSERT_EQ(Login(kAdmin, QString()), mrOk);
    const QString seller = app::CurrentSellerId;
    // Restart keeps the files, so the second login must find the existing seller row and add only
    // a logs row.
    Restart();
    ASSERT_EQ(Login(kAdmin, QString()), mrOk);
    EXPECT_EQ(app::CurrentSellerId, seller);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM seller")), 1);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM logs")), 2);
    // The login dialog again while running reconnects through the same steps.
    ASSERT_EQ(Login(kAdmin, QString()), mrOk);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM logs")), 3);
}

TEST_F(ProgramTest, RefusedLoginsStayInTheDialogAndConnectNothing)
{
    // Each refused login must return something other than mrOk, show its message and leave the
    // database unconnected; the last case checks only part of its message.
    struct Case {
        const char* name;
        QString login;
        QString password;
        QString message;
    } cases[] = {
        {"wrong password", kAdmin, QStringLiteral("x"), QStringLiteral("Сбъркали сте името или паролата !")},
        {"name differing in case", QStringLiteral("администратор"), QString(),
         QStringLiteral("Сбъркали сте името или паролата !")},
        {"empty name", QString(), QString(), QStringLiteral("Пропуснахте да въведете името си !")},
        {"password the settings file cannot keep", kAdmin, QStringLiteral("\u4e2d"),
         QStringLiteral("не може да бъде съхранен")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host_.ClearShown();
        EXPECT_NE(Login(c.login, c.password), mrOk);
        EXPECT_TRUE(Shown(c.message));
        EXPECT_FALSE(DM->VantelDataBase->Connected());
    }
    // No refused login adds a logs row.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM logs")), 0);
}

TEST_F(ProgramTest, TheSellerRowIsFoundByTheWholeNameNotAPrefix)
{
    ASSERT_EQ(Login(kAdmin, QString()), mrOk);
    Stop();
    // The inserted seller's name and password both begin with the login's name and password; the
    // login matches neither, so a third seller row is added for it.
    Execute(QStringLiteral("INSERT INTO seller (seller_name, seller_password) VALUES ('Иван Петров', 'abc')"));
    QByteArray settings = SettingsBytes();
    settings.replace("Login Name=" + kAdmin.toUtf8(), QStringLiteral("Login Name=Иван").toUtf8());
    // PWD holds the password in the form EncodeText gives with kPasswordKey, which the next start
    // reads.
    settings.replace("PWD=\r\n", "PWD=" + EncodeText(QStringLiteral("ab"), QString::fromLatin1(kPasswordKey)).toUtf8() + "\r\n");
    WriteSettings(settings);
    Start();

    ASSERT_EQ(Login(QStringLiteral("Иван"), QStringLiteral("ab")), mrOk);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM seller")), 3);
    EXPECT_EQ(app::CurrentSellerId,
              QString::number(Scalar(QStringLiteral("SELECT id FROM seller WHERE seller_name='Иван'"))));
}

TEST_F(ProgramTest, ALoginWhoseDatasetsFailToOpenIsReportedAndRefused)
{
    // The template file is placed in the folder when it is not there yet; dropping logs then makes
    // the login's datasets fail to open.
    ASSERT_TRUE(QFile::copy(Path("EmptyBase.mdb"), Path("CarVantel.mdb")) || FileExists(Path("CarVantel.mdb")));
    Execute(QStringLiteral("DROP TABLE logs"));
    EXPECT_NE(Login(kAdmin, QString()), mrOk);
    EXPECT_TRUE(Shown(QStringLiteral("Грешка при отваряне на данните !")));
    EXPECT_FALSE(DM->VantelDataBase->Connected());
    EXPECT_FALSE(DM->tblSale->Active());
    EXPECT_FALSE(DM->tblSeller->Active());
}

TEST_F(ProgramTest, AMissingDatabaseIsReportedAndNeverCreated)
{
    // A path to a file that does not exist; answering No to the connection question ends the login
    // with a request for a correct database.
    fPasswordDlg->eDataBase->SetText(Path("Nowhere.mdb"));
    host_.AnswerQuestion(QStringLiteral("Грешка при свързване с базата данни !"), mrNo);
    EXPECT_NE(Login(kAdmin, QString()), mrOk);
    EXPECT_TRUE(Shown(QStringLiteral("Моля посочете коректната база данни !")));
    EXPECT_FALSE(FileExists(Path("Nowhere.mdb")));
    // Three forms are shown and the missing file is never created.
    EXPECT_EQ(host_.CountOf(TShownRecord::Form), 3);  // the login, the question, the description
}

TEST_F(ProgramTest, TheDesignNameOfTheDatabaseOpensTheLowerCaseFile)
{
    // After the login, only one file matches the database's name when letter case is ignored, so
    // no second file differing only in case is made.
    ASSERT_EQ(fPasswordDlg->eDataBase->Text(), QStringLiteral("CarVantel.MDB"));
    ASSERT_EQ(Login(kAdmin, QString()), mrOk);
    EXPECT_FALSE(FileExists(Path("CarVantel.MDB")) && !FileExists(Path("CarVantel.mdb")));
    EXPECT_EQ(QDir(dir_.path()).entryList(QStringList{QStringLiteral("*.mdb"), QStringLiteral("*.MDB")}, QDir::Files)
                  .filter(QStringLiteral("carvantel"), Qt::CaseInsensitive)
                  .size(),
              1);
}

TEST_F(ProgramTest, AnUntickedSavePasswordWritesNoPasswordAndTheNextStartShowsNone)
{
    // Both password keys hold the same saved value, and the dialog shows it decoded in the
    // password box with the save box ticked.
    WriteSettings("Database=CarVantel.MDB\r\nLogin Name=" + kAdmin.toUtf8() + "\r\nPassword=331713\r\nSP=Yes\r\nPWD=331713\r\n");
    Restart();
    host_.OnForm(QStringLiteral("fPasswordDlg"), [](TForm&) {
        EXPECT_EQ(fPasswordDlg->ePassword->Text(), QStringLiteral("abc"));
        EXPECT_TRUE(fPasswordDlg->SavePassword->Checked());
        fPasswordDlg->SavePassword->SetChecked(false);
        return mrOk;
    });
    ASSERT_EQ(fPasswordDlg->ShowModal(), mrOk);
    const QByteArray written = SettingsBytes();
    // With the save box unticked, the Password key is left out and SP is No, while PWD keeps its
    // value.
    EXPECT_FALSE(written.contains("Password="));
    EXPECT_TRUE(written.contains("\r\nSP=No\r\n"));
    EXPECT_TRUE(written.contains("\r\nPWD=331713\r\n"));

    Restart();
    host_.OnForm(QStringLiteral("fPasswordDlg"), [](TForm&) {
        EXPECT_TRUE(fPasswordDlg->ePassword->Text().isEmpty());
        EXPECT_FALSE(fPasswordDlg->SavePassword->Checked());
        return mrCancel;
    });
    fPasswordDlg->ShowModal();
}

// A wrong password or a mistyped database path is never written into the settings file, so the
// next start does not fail the same way; the login that succeeds writes its own.
TEST_F(ProgramTest, TheSettingsFileTakesThePathAndPasswordOnlyAfterALoginThatSucceeded)
{
    // The password "abc" in the scrambled form the settings file holds; the file written here has
    // PWD but no Password key.
    const QByteArray abc = EncodeText(QStringLiteral("abc"), QString::fromLatin1(kPasswordKey)).toUtf8();
    WriteSettings("Database=CarVantel.MDB\r\nLogin Name=" + kAdmin.toUtf8() + "\r\nSP=Yes\r\nPWD=" + abc + "\r\n");
    Restart();
    // Scripts the dialog to take this path and password with saving ticked and answer mrOk, so
    // ShowModal runs the login.
    const auto loginWith = [&](const QString& database, const QString& password) {
        host_.OnForm(QStringLiteral("fPasswordDlg"), [=](TForm&) {
            fPasswordDlg->eDataBase->SetText(database);
            fPasswordDlg->ePassword->SetText(password);
            fPasswordDlg->SavePassword->SetChecked(true);
            return mrOk;
        });
        return fPasswordDlg->ShowModal();
    };
    const QString nowhere = Path("Nowhere/CarVantel.mdb");
    // Steps run in order, and after each one the Database and Password keys must hold what the
    // last successful login used: before any success Password stays empty, and a failure after a
    // success keeps that success's path and password.
    const struct {
        const char* name;
        QString database;
        QString password;
        bool succeeds;
        QByteArray savedDatabase;
        QByteArray savedPassword;
    } steps[] = {
        {"wrong password", QStringLiteral("CarVantel.MDB"), QStringLiteral("abd"), false, "CarVantel.MDB", ""},
        {"mistyped path", nowhere, QStringLiteral("abc"), false, "CarVantel.MDB", ""},
        {"right ones", QStringLiteral("CarVantel.MDB"), QStringLiteral("abc"), true, "CarVantel.MDB", abc},
        {"wrong password after", QStringLiteral("CarVantel.MDB"), QStringLiteral("x"), false, "CarVantel.MDB", abc},
        {"another good path", Path("CarVantel.mdb"), QStringLiteral("abc"), true, Path("CarVantel.mdb").toUtf8(), abc},
        {"mistyped path after", nowhere, QStringLiteral("abc"), false, Path("CarVantel.mdb").toUtf8(), abc},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        // Answered Yes so that a step with an unreachable path still ends with a result.
        host_.AnswerQuestion(QStringLiteral("Грешка при свързване с базата данни !"), mrYes);
        EXPECT_EQ(loginWith(step.database, step.password) == mrOk, step.succeeds);
        const QByteArray written = SettingsBytes();
        // The Database key must be the first line, and Password must come right before SP.
        EXPECT_TRUE(written.startsWith("Database=" + step.savedDatabase + "\r\n")) << written.left(80).constData();
        EXPECT_TRUE(written.contains("\r\nPassword=" + step.savedPassword + "\r\nSP=Yes\r\n")) << written.constData();
    }
    // The next start offers what last worked.
    Restart();
    // After a restart, the dialog shows the path and password of the last successful step.
    host_.OnForm(QStringLiteral("fPasswordDlg"), [this](TForm&) {
        EXPECT_EQ(fPasswordDlg->eDataBase->Text(), Path("CarVantel.mdb"));
        EXPECT_EQ(fPasswordDlg->ePassword->Text(), QStringLiteral("abc"));
        return mrCancel;
    });
    fPasswordDlg->ShowModal();
}

// Another program holding the database's lock: the login waits for it as a write would, and
// when it is not let go in time the login says the database is busy, not that it is wrong.
TEST_F(ProgramTest, ALoginWaitsForABusyDatabaseAndSaysWhenItStaysBusy)
{
    // Logging in first makes the database file exist before another connection opens it.
    LoginAsAdministrator();
    const struct {
        const char* name;
        int heldMs;  // -1: until the login has answered
        bool logsIn;
    } cases[] = {
        {"let go within the wait", 1500, true},
        {"held past the wait", -1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        // A second connection takes an exclusive lock; in the first case a thread commits after
        // 1500 ms, so the login must wait at least that long to succeed.
        sqlite3* other = OpenDatabaseFile(Path("CarVantel.mdb"), SQLITE_OPEN_READWRITE);
        ASSERT_NE(other, nullptr);
        ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
        std::thread release;
        if (c.heldMs >= 0)
            release = std::thread([other, &c] {
                std::this_thread::sleep_for(std::chrono::milliseconds(c.heldMs));
                sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
            });
        host_.ClearShown();
        // Answered Yes in case the connection question is asked while the lock is held.
        host_.AnswerQuestion(QStringLiteral("Грешка при свързване с базата данни !"), mrYes);
        EXPECT_EQ(Login(kAdmin, QString()) == mrOk, c.logsIn);
        EXPECT_EQ(DM->VantelDataBase->Connected(), c.logsIn);
        EXPECT_EQ(Shown(QStringLiteral("Базата данни е заета от друга програма !")), !c.logsIn);
        // A busy database is never reported as a wrong one.
        EXPECT_FALSE(Shown(QStringLiteral("Моля посочете коректната база данни !")));
        // The thread is joined before the closing COMMIT, whose result is not checked, so both
        // cases end with the lock released and the connection closed.
        if (release.joinable()) release.join();
        sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(other);
    }
}

// A start that cannot make the new database from the template says so and names the folder.
TEST_F(ProgramTest, ATemplateThatCannotBeCopiedIsToldWithItsFolder)
{
    Stop();
    QFile::remove(Path("CarVantel.mdb"));
    // A folder with the name of the partial copy stops the template copy from being written.
    ASSERT_TRUE(QDir(dir_.path()).mkdir(QStringLiteral("CarVantel.mdb.partial")));  // the copy cannot be written
    host_.ClearShown();
    Start();
    EXPECT_FALSE(FileExists(Path("CarVantel.mdb")));
    EXPECT_TRUE(Shown(QStringLiteral("Не може да се създаде празна база данни в папка")));
    // The message names the folder in native separators, and no template copy is recorded.
    EXPECT_TRUE(Shown(QDir::toNativeSeparators(dir_.path())));
    EXPECT_TRUE(app::TemplateCopy.isEmpty());
}

// --- a login whose own write fails -------------------------------------------------------------

// The login of a child process over its parent's folder, ended as the program ends; the parent
// reads its exit code, which an error thrown while the program closes would turn into an abort.
class LoginChild : public ProgramTest {
protected:
    // Returns false when no folder argument was passed, which is the case when this test is not
    // started by the parent test; otherwise it restarts the program with both the working folder
    // and the program folder set to the parent's folder.
    bool StartInParentFolder()
    {
        folder_ = QString::fromLocal8Bit(ChildArgument("CARVANTEL_PROGRAM_FOLDER"));
        if (folder_.isEmpty()) return false;
        Stop();
        QDir::setCurrent(folder_);
        SetProgramFolder(folder_ + QLatin1Char('/'));
        Start();
        return true;
    }
    void TearDown() override
    {
        // The stop-point action is cleared before the fixture closes the program, so the hook is
        // not run while it closes.
        SetStopPointAction(nullptr);
        ProgramTest::TearDown();
    }
    QString Database() const { return folder_ + QStringLiteral("/CarVantel.mdb"); }
    // Nothing of the data module is left being edited.
    static void ExpectNothingEdited()
    {
        // Checks every TDaoTable child of the data module.
        for (const TDaoTable* table : DM->findChildren<TDaoTable*>())
            EXPECT_FALSE(table->Editing()) << table->objectName().toStdString();
    }
    QString folder_;
};

TEST_F(LoginChild, LogsInWhileTheDatabaseIsHeldOrReplaced)
{
    // Run directly, the test skips.
    if (!StartInParentFolder()) GTEST_SKIP() << "run by ALoginWhoseOwnWriteFailsIsToldAndTheProgramEndsNormally";
    const QByteArray how = ChildArgument("LOGIN_CASE");
    if (how == "held") {
        // Another program writing the file for longer than a write waits, the whole login long.
        sqlite3* other = OpenDatabaseFile(Database(), SQLITE_OPEN_READWRITE);
        ASSERT_NE(other, nullptr);
        // BEGIN IMMEDIATE holds a write lock for the whole first login, so writing its rows fails
        // and both lines of the message are shown, separated by a carriage return.
        ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
        EXPECT_NE(Login(kAdmin, QString()), mrOk);
        EXPECT_TRUE(Shown(QStringLiteral("Входът Ви не можа да бъде записан в базата данни !\rБазата данни е заета от "
                                         "друга програма !")))
            << host_.Texts().join(QStringLiteral(" | ")).toStdString();
        EXPECT_FALSE(DM->VantelDataBase->Connected());
        ExpectNothingEdited();
        sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(other);
        // Let go, the login is tried again and written.
        EXPECT_EQ(Login(kAdmin, QString()), mrOk);
    } else {
        // A copy put in the file's place, once, right after the login has opened the file.
        SetStopPointAction([](const char* name) {
            static bool replaced = false;
            if (replaced || std::string(name) != "database-opened") return;
            replaced = true;
            const QString copy = QDir::current().filePath(QStringLiteral("restored.mdb"));
            QFile::remove(copy);
            ASSERT_TRUE(QFile::copy(QDir::current().filePath(QStringLiteral("CarVantel.mdb")), copy));
            ASSERT_TRUE(std::rename(QFile::encodeName(copy).constData(), "CarVantel.mdb") == 0);
        });
        EXPECT_EQ(Login(kAdmin, QString()), mrOk) << host_.Texts().join(QStringLiteral(" | ")).toStdString();
        ASSERT_TRUE(DM->VantelDataBase->Connected());
        // The login must have reopened the file, so the store's opened file is the one now at the
        // path.
        EXPECT_EQ(dao::FileIdentity::Of(Database()), DM->VantelDataBase->DatabaseObject()->GetStore()->OpenedFile());
    }
    ExpectNothingEdited();
}

// A login that cannot write its own rows says so in Bulgarian and may be tried again; the program
// then ends with its own exit, never an abort. A file replaced while the login opens it is opened
// again, and the login is written there.
TEST_F(ProgramTest, ALoginWhoseOwnWriteFailsIsToldAndTheProgramEndsNormally)
{
    // The parent logs in and then stops, so the database exists and the child alone runs the
    // program over the folder; the tmp folder is given to the child as TMPDIR.
    LoginAsAdministrator();
    Stop();
    QDir(dir_.path()).mkpath(QStringLiteral("tmp"));
    for (const char* how : {"held", "replaced"}) {
        SCOPED_TRACE(how);
        const qint64 logins = Scalar(QStringLiteral("SELECT count(*) FROM logs"));
        // An exit code of 0 means the child ended normally, and each case adds exactly one logs
        // row: after the lock is let go, or in the replaced file.
        const int code = RunChildTest(QStringLiteral("LoginChild.LogsInWhileTheDatabaseIsHeldOrReplaced"),
                                      {{"CARVANTEL_PROGRAM_FOLDER", dir_.path().toLocal8Bit()},
                                       {"LOGIN_CASE", how},
                                       {"TMPDIR", (dir_.path() + QStringLiteral("/tmp")).toLocal8Bit()}});
        EXPECT_EQ(code, 0);
        EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM logs")), logins + 1);
    }
}

}  // namespace
