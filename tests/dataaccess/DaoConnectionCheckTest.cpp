// The connection check, driven tick by tick over a real database file that goes away, comes
// back, or is replaced by another file while the connection stays open.

#include "DataAccessFixture.h"

#include "dataaccess/DaoConnectionCheck.h"
#include "platform/os/Files.h"
#include "platform/toolkit/Timer.h"

#include <QFile>
#include <cstdio>

namespace {

using namespace datest;

// Fixture that connects to a fresh shop database, keeps the message of each Exception that reaches
// the application handler in handled, and counts the check's loss and restore callbacks in lost
// and restored.
class DaoConnectionCheckTest : public DataAccessFixture {
protected:
    void SetUp() override
    {
        DataAccessFixture::SetUp();
        MakeShop();
        Connect();
        // The handler rethrows the captured error and keeps only its message, so one raised loss
        // shows up as exactly one entry in handled; an error not derived from Exception is not
        // caught here.
        SetExceptionHandler([this](std::exception_ptr error) {
            try {
                std::rethrow_exception(error);
            } catch (const Exception& e) {
                handled << e.Message();
            }
        });
        // The check is given the database only after Connect, because activation is refused for a
        // closed database (see ActivationNeedsAConnectedDatabase).
        check = std::make_unique<TDaoConnectionCheck>();
        check->SetDatabase(database.get());
        // Counters rather than flags, so a test can tell a single alarm from one repeated on every
        // tick.
        check->OnNoConnection = [this](TDaoConnectionCheck*) { ++lost; };
        check->OnConnectionRestored = [this](TDaoConnectionCheck*) { ++restored; };
    }

    void TearDown() override
    {
        // The check is freed while the fixture's exception handler is still installed.
        check.reset();
        SetExceptionHandler(nullptr);
    }

    // The error action is set before activation because every setting is refused while the check
    // is active; raising is the default.
    void Start(TErrActionSet actions = TErrAction::RaiseException)
    {
        check->SetErrorAction(actions);
        check->SetActive(true);
    }

    // A second, independent file at the database's path (a new inode, as a restore from a copy).
    void ReplaceWithCopy()
    {
        // Copying and then renaming over the path leaves a file at the path at every moment, but a
        // different file from the one the open connection holds.
        const QString copy = dir.filePath(QStringLiteral("copy.mdb"));
        ASSERT_TRUE(QFile::copy(path, copy));
        ASSERT_EQ(::rename(QFile::encodeName(copy).constData(), QFile::encodeName(path).constData()), 0);
    }

    // The check's first owned component is taken as its timer; qobject_cast gives null if it is
    // not a TTimer, which the first test asserts against.
    TTimer* Timer() const { return qobject_cast<TTimer*>(check->Components(0)); }

    // The expected alarm text is the default text with its %s replaced by the database path, built
    // here with QString::arg on %1.
    QString Broken() const { return QStringLiteral("Connection to Database %1 is broken!").arg(path); }

    std::unique_ptr<TDaoConnectionCheck> check;
    QStringList handled;
    int lost = 0;
    int restored = 0;
};

TEST_F(DaoConnectionCheckTest, TimerFollowsActiveAndInterval)
{
    ASSERT_NE(Timer(), nullptr);
    // Defaults before any setting: 1000 ms interval, timer stopped, the %s text and an empty set
    // of error actions.
    EXPECT_EQ(check->Interval(), 1000);
    EXPECT_FALSE(Timer()->Enabled());
    EXPECT_EQ(check->ExceptionText(), QStringLiteral("Connection to Database %s is broken!"));
    EXPECT_EQ(check->ErrorAction(), TErrActionSet());
    check->SetInterval(5000);
    EXPECT_EQ(Timer()->Interval(), 5000);
    Start();
    EXPECT_TRUE(Timer()->Enabled());
    check->SetActive(false);
    EXPECT_FALSE(Timer()->Enabled());
}

TEST_F(DaoConnectionCheckTest, RemovedFileIsLostOnceAndRestoredWhenItComesBack)
{
    Start();
    // CheckConnection is called directly instead of waiting for the timer, so each call stands for
    // one tick.
    check->CheckConnection();
    check->CheckConnection();
    EXPECT_EQ(restored, 2);  // every tick that finds the file
    EXPECT_EQ(check->ErrorCode(), 0);

    // Renaming keeps the file alive under another name, so the open connection still works while
    // nothing is at the path.
    const QString away = dir.filePath(QStringLiteral("away.mdb"));
    ASSERT_TRUE(QFile::rename(path, away));
    check->CheckConnection();
    EXPECT_EQ(lost, 1);
    EXPECT_EQ(handled, QStringList{Broken()});
    EXPECT_EQ(check->ErrorCode(), FindFileNotFound);
    // More ticks with the file still missing give no new alarm: lost, handled and restored keep
    // their values.
    check->CheckConnection();
    check->CheckConnection();
    EXPECT_EQ(lost, 1);
    EXPECT_EQ(handled.size(), 1);
    EXPECT_EQ(restored, 2);
    // With RaiseException only, a loss neither stops the check nor closes the database.
    EXPECT_TRUE(check->Active());
    EXPECT_TRUE(database->Connected());

    // The same file back (a share reconnected): restored, and a later loss acts again.
    ASSERT_TRUE(QFile::rename(away, path));
    check->CheckConnection();
    EXPECT_EQ(check->ErrorCode(), 0);
    // After a loss, a tick that finds the same file again calls OnConnectionRestored, taking
    // restored from 2 to 3.
    EXPECT_EQ(restored, 3);
    ASSERT_TRUE(QFile::remove(path));
    check->CheckConnection();
    EXPECT_EQ(lost, 2);
    EXPECT_EQ(handled.size(), 2);
}

TEST_F(DaoConnectionCheckTest, AnotherFileAtThePathIsNotTheConnectionsFile)
{
    Start();
    ReplaceWithCopy();
    check->CheckConnection();
    // The path exists, yet the code is FileReplaced rather than 0 and no restore is reported.
    EXPECT_EQ(check->ErrorCode(), TDaoConnectionCheck::FileReplaced);
    EXPECT_EQ(lost, 1);
    EXPECT_EQ(handled, QStringList{Broken()});
    EXPECT_EQ(restored, 0);
    check->CheckConnection();
    EXPECT_EQ(lost, 1);
    EXPECT_EQ(restored, 0);

    // A new connection opens the file there now, which becomes the one watched.
    database->Close();
    // Closing and reconnecting opens the copy now at the path, so the next tick finds the
    // connection's own file and reports a restore.
    database->SetConnected(true);
    check->CheckConnection();
    EXPECT_EQ(check->ErrorCode(), 0);
    EXPECT_EQ(restored, 1);
}

// The file was replaced after the connection opened its own and before the check was switched
// on (a compaction done between the open and the login's last step): the first check already
// knows it is not the connection's file.
TEST_F(DaoConnectionCheckTest, AFileReplacedBeforeTheFirstCheckIsNotTheConnectionsFile)
{
    ReplaceWithCopy();
    Start();
    // The first tick already reports FileReplaced, so the file the check compares against is not
    // simply whatever was at the path when it was switched on.
    check->CheckConnection();
    EXPECT_EQ(check->ErrorCode(), TDaoConnectionCheck::FileReplaced);
    EXPECT_EQ(lost, 1);
    EXPECT_EQ(handled, QStringList{Broken()});
    EXPECT_EQ(restored, 0);
}

TEST_F(DaoConnectionCheckTest, RemovedThenReplacedStaysLostWithoutSecondAlarm)
{
    Start();
    ASSERT_TRUE(QFile::remove(path));  // the open connection still reads the unlinked file
    check->CheckConnection();
    EXPECT_EQ(check->ErrorCode(), FindFileNotFound);
    // A new file appears at the path after the loss; the code moves from FindFileNotFound to
    // FileReplaced, yet lost and handled do not grow.
    MakeShop();
    check->CheckConnection();
    EXPECT_EQ(check->ErrorCode(), TDaoConnectionCheck::FileReplaced);
    EXPECT_EQ(restored, 0);
    EXPECT_EQ(lost, 1);
    EXPECT_EQ(handled.size(), 1);
}

TEST_F(DaoConnectionCheckTest, CloseDatabaseDisconnectsWithoutRaising)
{
    // CloseDatabase alone disconnects on a loss without raising, and the check stays active.
    Start(TErrAction::CloseDatabase);
    ASSERT_TRUE(QFile::remove(path));
    check->CheckConnection();
    EXPECT_EQ(lost, 1);
    EXPECT_FALSE(database->Connected());
    EXPECT_TRUE(handled.isEmpty());
    EXPECT_TRUE(check->Active());
}

TEST_F(DaoConnectionCheckTest, BothActionsCloseThenRaise)
{
    bool connectedWhenRaised = true;
    // The handler records Connected at the moment of raising; false there shows the close happens
    // before the raise.
    SetExceptionHandler([&](std::exception_ptr) { connectedWhenRaised = database->Connected(); });
    Start(TErrAction::CloseDatabase | TErrAction::RaiseException);
    ASSERT_TRUE(QFile::remove(path));
    check->CheckConnection();
    EXPECT_FALSE(connectedWhenRaised);
}

TEST_F(DaoConnectionCheckTest, LossMessageTakesThePathForEveryPercentS)
{
    // '@' stands for the database path in the expected texts.
    const struct {
        const char* text;
        const char* expected;
    } cases[] = {
        {"Връзката с базата данни %s е прекъсната!", "Връзката с базата данни @ е прекъсната!"},
        {"Lost %S.", "Lost @."},
        {"No database, 100% sure", "No database, 100% sure"},
        {"%s and %s", "@ and @"},
    };
    const QString away = dir.filePath(QStringLiteral("away.mdb"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        handled.clear();
        check->SetActive(false);
        // The check is deactivated before the text changes because settings are refused while
        // active; the cases show that %S is replaced too, a lone % is kept and every %s is
        // replaced.
        check->SetExceptionText(QString::fromUtf8(c.text));
        Start();
        ASSERT_TRUE(QFile::rename(path, away));
        check->CheckConnection();
        // Putting the file back and ticking ends the loss, so the next case's loss alarms again.
        ASSERT_TRUE(QFile::rename(away, path));
        check->CheckConnection();
        EXPECT_EQ(handled, QStringList{QString::fromUtf8(c.expected).replace(QLatin1Char('@'), path)});
    }
}

TEST_F(DaoConnectionCheckTest, MissingFileOfDisconnectedDatabaseOnlySetsTheCode)
{
    Start();
    // The database is closed after Start: a missing file then only sets the error code, with no
    // callback and no raise.
    database->Close();
    ASSERT_TRUE(QFile::remove(path));
    check->CheckConnection();
    EXPECT_EQ(check->ErrorCode(), FindFileNotFound);
    EXPECT_EQ(lost, 0);
    EXPECT_TRUE(handled.isEmpty());
}

TEST_F(DaoConnectionCheckTest, ActivationNeedsAConnectedDatabase)
{
    database->Close();
    // Activation fails with a message and Active stays false, first for a closed database, then
    // for no database at all.
    EXPECT_EQ(ErrorOf([&] { check->SetActive(true); }), QStringLiteral("Database is not connected!"));
    EXPECT_FALSE(check->Active());
    check->SetDatabase(nullptr);
    EXPECT_EQ(ErrorOf([&] { check->SetActive(true); }), QStringLiteral("Database property is not set!"));
    EXPECT_FALSE(check->Active());
    EXPECT_FALSE(Timer()->Enabled());
}

TEST_F(DaoConnectionCheckTest, SettingsAreRefusedWhileActive)
{
    Start();
    // A second, never-connected database, used only as a different pointer for SetDatabase.
    TDaoDatabase other;
    const struct {
        std::function<void()> change;
        const char* message;
    } cases[] = {
        {[&] { check->SetInterval(5000); }, "Cannot set CheckInterval while Active property is true!"},
        {[&] { check->SetDatabase(&other); }, "Cannot set Database while Active property is true!"},
        {[&] { check->SetExceptionText(QStringLiteral("x")); }, "Cannot set ExceptionText while Active property is true!"},
        {[&] { check->SetErrorAction(TErrAction::CloseDatabase); }, "Cannot set OnErrorAction while Active property is true!"},
    };
    // Each setter is refused with a message naming its property, and the values checked next stay
    // as Start left them.
    for (const auto& c : cases)
        EXPECT_EQ(ErrorOf(c.change), QString::fromLatin1(c.message));
    EXPECT_EQ(check->Interval(), 1000);
    EXPECT_EQ(check->Database(), database.get());
    EXPECT_EQ(check->ExceptionText(), QStringLiteral("Connection to Database %s is broken!"));
    EXPECT_EQ(check->ErrorAction(), TErrActionSet(TErrAction::RaiseException));
    check->SetActive(false);
    check->SetInterval(5000);
    EXPECT_EQ(check->Interval(), 5000);
}

TEST_F(DaoConnectionCheckTest, HandlerErrorsGoToTheApplicationAndTheNextTickRuns)
{
    // The handler ticks again from inside a tick and then throws: restored reaching 2 and not 4
    // shows the nested tick does nothing, and two messages show each throw reaches the application
    // handler without stopping the next tick.
    check->OnConnectionRestored = [this](TDaoConnectionCheck* sender) {
        ++restored;
        sender->CheckConnection();  // a tick while one is running does nothing
        throw EDatabaseError(QStringLiteral("handler failed"));
    };
    Start();
    check->CheckConnection();
    check->CheckConnection();
    EXPECT_EQ(restored, 2);
    EXPECT_EQ(handled, QStringList({"handler failed", "handler failed"}));
}

TEST_F(DaoConnectionCheckTest, FreeingTheDatabaseClearsTheReference)
{
    Start();
    // Destroying the database clears the check's reference, and a tick with no database raises
    // nothing.
    database.reset();
    EXPECT_EQ(check->Database(), nullptr);
    check->CheckConnection();
    EXPECT_TRUE(handled.isEmpty());
    // Destroying the check while it is still active must not fail.
    check.reset();  // destroyed while active
}

TEST_F(DaoConnectionCheckTest, StreamedActiveStartsTheTimerAtLoaded)
{
    auto loading = std::make_unique<TDaoConnectionCheck>();
    // While loading, SetActive and SetInterval are accepted, but the timer starts only at Loaded,
    // with the interval set during loading.
    loading->BeginLoading();
    loading->SetActive(true);
    loading->SetInterval(5000);  // not refused while loading
    auto* timer = qobject_cast<TTimer*>(loading->Components(0));
    EXPECT_FALSE(timer->Enabled());
    loading->Loaded();
    EXPECT_TRUE(timer->Enabled());
    EXPECT_EQ(timer->Interval(), 5000);
}

}  // namespace
