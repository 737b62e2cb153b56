// The built program itself, started as a person starts it (a copy in a folder of its own, with its
// template, its translation and a seeded shop database beside it) and worked from outside with
// xdotool: real X key presses and mouse clicks into whatever window the window manager made
// active. The database file is then read, and the process must have ended by itself, normally.

#include "RealWindowFixture.h"

#include <QElapsedTimer>
#include <QHeaderView>
#include <QProcess>
#include <QProcessEnvironment>

#include <iostream>

namespace {

// xdotool, run and waited for; its output, trimmed ("" when it failed or found nothing).
QString Xdo(const QStringList& arguments)
{
    QProcess xdo;
    xdo.start(QStringLiteral("xdotool"), arguments);
    if (!xdo.waitForFinished(10000)) {
        xdo.kill();
        xdo.waitForFinished(1000);
        return QString();
    }
    return xdo.exitCode() == 0 ? QString::fromUtf8(xdo.readAllStandardOutput()).trimmed() : QString();
}

// Where in its window the person clicks, measured on this process's own copy of the windows: the
// same program lays them out alike, so the spots hold in the started program's windows too.
struct TSpots {
    QPoint firstLinesQuantity;  // in the main window: the "Кол." cell of the first order line
    QPoint finishedYes;         // in the program's message box saying "Поръчката бе приключена !": its "Да"
};

class BuiltProgramTest : public RealWindowTest {
protected:
    void TearDown() override
    {
        RealWindowTest::TearDown();  // the screen kept first, with the program's windows on it
        if (program_.state() != QProcess::NotRunning) {
            program_.kill();
            program_.waitForFinished(5000);
        }
    }

    // The shop of the order tests, with messages on, made through the program in this process,
    // where the spots to click are measured; then the program's copy beside it.
    void PrepareFolder()
    {
        TDBGrid* lines = fCarVantel->MyDBGrid1;
        const int quantity = ColumnOf(lines, "sale_quantity");
        ASSERT_GE(quantity, 0);
        spots_.firstLinesQuantity = lines->viewport()->mapTo(
            fCarVantel, QPoint(lines->columnViewportPosition(quantity) + lines->columnWidth(quantity) / 2,
                               lines->verticalHeader()->defaultSectionSize() / 2));
        fMyMessage->Label1->SetCaption(kFinished);
        fMyMessage->CancelBtn->setVisible(false);
        fMyMessage->FitToText();
        spots_.finishedYes = fMyMessage->OKBtn->mapTo(fMyMessage, fMyMessage->OKBtn->rect().center());
        fPasswordDlg->SaveSettings();
        Stop();
        // REALWINDOW_PROGRAM may name another build of it (a release build, say).
        const QString built = qEnvironmentVariable("REALWINDOW_PROGRAM", QStringLiteral(CARVANTEL_PROGRAM));
        const QString folder = QFileInfo(built).absolutePath() + QLatin1Char('/');
        ASSERT_TRUE(QFile::copy(built, Path("CarVantel"))) << built.toStdString();
        ASSERT_TRUE(QFile::copy(folder + QStringLiteral("carvantel_bg.qm"), Path("carvantel_bg.qm")));
    }

    void StartProgram()
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        // Its leaks are the offscreen suites' business; here only a crash or a failed exit counts.
        environment.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0:abort_on_error=0"));
        program_.setProcessEnvironment(environment);
        program_.setWorkingDirectory(Path(""));
        program_.setProcessChannelMode(QProcess::MergedChannels);
        program_.start(Path("CarVantel"), {});
        ASSERT_TRUE(program_.waitForStarted(10000)) << program_.errorString().toStdString();
    }

    // The active window once its title starts with `title` (the window manager activates a new
    // window by itself; one it leaves inactive for 5 s is activated as a click on it would, and
    // that is said); "" when none was within 30 s or the program ended.
    QString ActiveWindowNamed(const QString& title)
    {
        QString window;
        QElapsedTimer waited;
        waited.start();
        bool activated = false;
        (void)QTest::qWaitFor(
            [&] {
                if (program_.state() == QProcess::NotRunning) return true;
                const QString active = Xdo({QStringLiteral("getactivewindow")});
                if (!active.isEmpty() && Xdo({QStringLiteral("getwindowname"), active}).startsWith(title)) window = active;
                if (window.isEmpty() && !activated && waited.elapsed() > 5000) {
                    const QStringList shown = Xdo({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                                                   QString::number(program_.processId()), QStringLiteral("--name"), title})
                                                  .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
                    if (!shown.isEmpty()) {
                        std::cerr << "note: the window \"" << title.toStdString()
                                  << "\" was shown but not made active; activated as a click on it would\n";
                        Xdo({QStringLiteral("windowactivate"), shown.last()});
                        activated = true;
                    }
                }
                return !window.isEmpty();
            },
            30000);
        return window;
    }
    // Comes back to the main window when `expected` is not the active one: the window that is
    // gets Escape, as a person would close it (it is said as a failure).
    void BackTo(const QString& main, const char* after)
    {
        const QString active = Xdo({QStringLiteral("getactivewindow")});
        if (active == main) return;
        ADD_FAILURE() << "after " << after << " the active window is \""
                      << Xdo({QStringLiteral("getwindowname"), active}).toStdString() << "\", not the order window";
        Keys({QStringLiteral("Escape")});
        EXPECT_EQ(ActiveWindowNamed(QStringLiteral("CarVantel version")), main) << Shown();
    }
    // A click of the mouse at a spot of the window.
    static void ClickIn(const QString& window, QPoint spot)
    {
        TXInput::KeepScreen(QStringLiteral("before-click-%1-%2").arg(spot.x()).arg(spot.y()));
        Xdo({QStringLiteral("mousemove"), QStringLiteral("--window"), window, QString::number(spot.x()),
             QString::number(spot.y()), QStringLiteral("click"), QStringLiteral("1")});
    }
    // The keys pressed, one by one, into the active window (xdotool's key names).
    static void Keys(const QStringList& keys)
    {
        for (const QString& key : keys) Xdo({QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("60"), key});
    }
    // What the program printed, for a failure to show (a crash's stack among it).
    std::string Output() { return QString::fromUtf8(program_.readAll()).right(6000).toStdString(); }
    std::string Shown()
    {
        const std::string state =
            program_.state() != QProcess::NotRunning ? std::string("running")
            : program_.exitStatus() == QProcess::CrashExit
                ? "crashed (" + program_.errorString().toStdString() + ")"
                : "ended with exit code " + std::to_string(program_.exitCode());
        return "program " + state + "; active window: " +
               Xdo({QStringLiteral("getactivewindow"), QStringLiteral("getwindowname")}).toStdString() +
               "\nprogram output:\n" + Output();
    }

    QProcess program_;
    TSpots spots_;
};

TEST_F(BuiltProgramTest, LoginANewOrderAPickedLineItsQuantityF2AndTheExit)
{
    PrepareFolder();
    if (HasFatalFailure()) return;
    StartProgram();

    // The login: the name the settings keep, no password, Enter on "Старт".
    ASSERT_FALSE(ActiveWindowNamed(QStringLiteral("Свързване")).isEmpty()) << Shown();
    Keys({QStringLiteral("Return")});
    const QString main = ActiveWindowNamed(QStringLiteral("CarVantel version"));
    ASSERT_FALSE(main.isEmpty()) << Shown();

    // F5 and "Да" to "Нова поръчка ?!".
    Keys({QStringLiteral("F5")});
    ASSERT_FALSE(ActiveWindowNamed(QStringLiteral("Предупреждение")).isEmpty()) << Shown();
    Keys({QStringLiteral("Return")});
    ASSERT_EQ(ActiveWindowNamed(QStringLiteral("CarVantel version")), main) << Shown();

    // Ctrl+Ins, Enter in the name cell opens "Наличност", Enter there takes its first lot.
    Keys({QStringLiteral("ctrl+Insert"), QStringLiteral("Return")});
    ASSERT_FALSE(ActiveWindowNamed(QStringLiteral("Наличност")).isEmpty()) << Shown();
    Keys({QStringLiteral("Return")});
    (void)ActiveWindowNamed(QStringLiteral("CarVantel version"));
    BackTo(main, "Enter in \"Наличност\"");

    // A click into the line's "Кол.", 2 typed there, F2 without leaving it, and a click on "Да"
    // of "Поръчката бе приключена !".
    ClickIn(main, spots_.firstLinesQuantity);
    Keys({QStringLiteral("2"), QStringLiteral("F2")});
    const QString box = ActiveWindowNamed(QStringLiteral("Предупреждение"));
    ASSERT_FALSE(box.isEmpty()) << Shown();
    ClickIn(box, spots_.finishedYes);
    ASSERT_EQ(ActiveWindowNamed(QStringLiteral("CarVantel version")), main)
        << "the program did not come back to its window after \"Поръчката бе приключена !\": " << Shown();

    // The exit: Alt+F4 on the main window and "Да" to the question.
    Keys({QStringLiteral("alt+F4")});
    ASSERT_FALSE(ActiveWindowNamed(QStringLiteral("Предупреждение")).isEmpty()) << Shown();
    Keys({QStringLiteral("Return")});
    ASSERT_TRUE(QTest::qWaitFor([&] { return program_.state() == QProcess::NotRunning; }, 30000)) << Shown();
    EXPECT_EQ(program_.exitStatus(), QProcess::NormalExit) << Shown();
    EXPECT_EQ(program_.exitCode(), 0) << Shown();

    EXPECT_EQ(Rows(QStringLiteral("SELECT invoice_accept FROM sale")), (TRows{{"-1"}}));
    EXPECT_EQ(Rows(QStringLiteral("SELECT printf('%g', sale_quantity) FROM sale_detail")), (TRows{{"2"}}));
}

}  // namespace
