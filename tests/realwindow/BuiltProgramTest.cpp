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

// xdotool, run and waited for on the display (the test's own when none is named); its output,
// trimmed ("" when it failed or found nothing).
QString Xdo(const QStringList& arguments, const QString& display = QString())
{
    QProcess xdo;
    if (!display.isEmpty()) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DISPLAY"), display);
        xdo.setProcessEnvironment(environment);
    }
    xdo.start(QStringLiteral("xdotool"), arguments);
    if (!xdo.waitForFinished(10000)) {
        xdo.kill();
        xdo.waitForFinished(1000);
        return QString();
    }
    return xdo.exitCode() == 0 ? QString::fromUtf8(xdo.readAllStandardOutput()).trimmed() : QString();
}

// A second station's screen: a virtual display of its own with a window manager on it, ended
// with the test.
class TSecondDisplay {
public:
    ~TSecondDisplay()
    {
        for (QProcess* process : {&wm_, &xvfb_}) {
            if (process->state() == QProcess::NotRunning) continue;
            process->terminate();
            if (!process->waitForFinished(5000)) {
                process->kill();
                process->waitForFinished(2000);
            }
        }
    }
    // Starts the screen on the first free display number; false when it did not come up.
    bool Start()
    {
        for (int number = 60; number < 100 && name_.isEmpty(); ++number) {
            const QString socket = QStringLiteral("/tmp/.X11-unix/X%1").arg(number);
            if (QFile::exists(socket) || QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(number))) continue;
            xvfb_.start(QStringLiteral("Xvfb"), {QStringLiteral(":%1").arg(number), QStringLiteral("-screen"),
                                                 QStringLiteral("0"), QStringLiteral("1280x1024x24"),
                                                 QStringLiteral("-nolisten"), QStringLiteral("tcp")});
            if (!xvfb_.waitForStarted(5000)) return false;
            if (!QTest::qWaitFor([&] { return QFile::exists(socket) || xvfb_.state() == QProcess::NotRunning; }, 20000) ||
                xvfb_.state() == QProcess::NotRunning)
                continue;  // taken meanwhile: the next number
            name_ = QStringLiteral(":%1").arg(number);
        }
        if (name_.isEmpty()) return false;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DISPLAY"), name_);
        wm_.setProcessEnvironment(environment);
        wm_.start(QStringLiteral("openbox"), {});
        return wm_.waitForStarted(5000);
    }
    QString Name() const { return name_; }

private:
    QProcess xvfb_;
    QProcess wm_;
    QString name_;
};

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
        for (QProcess* process : {&program_, &secondStation_}) {
            if (process->state() == QProcess::NotRunning) continue;
            process->kill();
            process->waitForFinished(5000);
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

    void StartProgram() { StartProgramIn(program_, QString()); }
    // The program of the folder started in `process` on the display (the test's own when none).
    void StartProgramIn(QProcess& process, const QString& display)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        if (!display.isEmpty()) environment.insert(QStringLiteral("DISPLAY"), display);
        // Its leaks are the offscreen suites' business; here only a crash or a failed exit counts.
        environment.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0:abort_on_error=0"));
        process.setProcessEnvironment(environment);
        process.setWorkingDirectory(Path(""));
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(Path("CarVantel"), {});
        ASSERT_TRUE(process.waitForStarted(10000)) << process.errorString().toStdString();
    }

    // The login (the name the settings keep, no password, Enter on "Старт"), F5 and "Да" to
    // "Нова поръчка ?!", then Ctrl+Ins, Enter in the name cell opens "Наличност", and Enter there
    // takes its first lot; `main` is the order window.
    void LoginAndBeginAnOrder(QString& main)
    {
        ASSERT_FALSE(ActiveWindowNamed(QStringLiteral("Свързване")).isEmpty()) << Shown();
        Keys({QStringLiteral("Return")});
        main = ActiveWindowNamed(QStringLiteral("CarVantel version"));
        ASSERT_FALSE(main.isEmpty()) << Shown();
        Keys({QStringLiteral("F5")});
        ASSERT_FALSE(ActiveWindowNamed(QStringLiteral("Предупреждение")).isEmpty()) << Shown();
        Keys({QStringLiteral("Return")});
        ASSERT_EQ(ActiveWindowNamed(QStringLiteral("CarVantel version")), main) << Shown();
        Keys({QStringLiteral("ctrl+Insert"), QStringLiteral("Return")});
        ASSERT_FALSE(ActiveWindowNamed(QStringLiteral("Наличност")).isEmpty()) << Shown();
        Keys({QStringLiteral("Return")});
        (void)ActiveWindowNamed(QStringLiteral("CarVantel version"));
        BackTo(main, "Enter in \"Наличност\"");
    }

    // The second station's active window once its title starts with `title`; "" when none was
    // within 30 s or its program ended.
    QString SecondStationWindow(const QString& title)
    {
        QString window;
        (void)QTest::qWaitFor(
            [&] {
                if (secondStation_.state() == QProcess::NotRunning) return true;
                const QString active = Xdo({QStringLiteral("getactivewindow")}, secondDisplay_.Name());
                if (!active.isEmpty() &&
                    Xdo({QStringLiteral("getwindowname"), active}, secondDisplay_.Name()).startsWith(title))
                    window = active;
                return !window.isEmpty();
            },
            30000);
        return window;
    }
    // The keys pressed, one by one, into the second station's active window.
    void SecondStationKeys(const QStringList& keys)
    {
        for (const QString& key : keys)
            Xdo({QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("60"), key}, secondDisplay_.Name());
    }
    std::string SecondStationShown()
    {
        const QString active = Xdo({QStringLiteral("getactivewindow")}, secondDisplay_.Name());
        return "second station " +
               std::string(secondStation_.state() != QProcess::NotRunning ? "running" : "ended") + "; active window: " +
               Xdo({QStringLiteral("getwindowname"), active}, secondDisplay_.Name()).toStdString() + "; windows: " +
               Xdo({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"), QStringLiteral("."),
                    QStringLiteral("getwindowname"), QStringLiteral("%@")}, secondDisplay_.Name()).toStdString() + "; output:\n" +
               QString::fromUtf8(secondStation_.readAll()).right(4000).toStdString();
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
    TSecondDisplay secondDisplay_;
    QProcess secondStation_;
};

TEST_F(BuiltProgramTest, LoginANewOrderAPickedLineItsQuantityF2AndTheExit)
{
    PrepareFolder();
    if (HasFatalFailure()) return;
    StartProgram();
    QString main;
    LoginAndBeginAnOrder(main);
    if (HasFatalFailure()) return;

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

// Two stations on one file, each on its own display. B begins an order; A finishes the same
// order (its preview finishes it first); B's F2 then says once that the order was changed at
// another station, and the file keeps A's finish.
TEST_F(BuiltProgramTest, AStationsF2OnAnOrderAnotherStationFinishedWritesNothing)
{
    PrepareFolder();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(secondDisplay_.Start()) << "the second station's display did not start";
    // Both stations list the shop's own firm's orders, as a shop set up with its firm has it.
    WriteSettings(SettingsBytes().replace("CurrentFirmID=-1", "CurrentFirmID=1"));

    // Station B: the login, F5 and "Да", a line taken from stock.
    StartProgram();
    QString main;
    LoginAndBeginAnOrder(main);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(QTest::qWaitFor([&] { return Rows(QStringLiteral("SELECT id FROM sale_detail")).size() == 1; }, 30000))
        << Shown();

    // Station A: the login shows the same order, unfinished and locked; F7 previews it, which
    // finishes it first: Enter on "Поръчката бе приключена !", Escape on the preview.
    StartProgramIn(secondStation_, secondDisplay_.Name());
    ASSERT_FALSE(SecondStationWindow(QStringLiteral("Свързване")).isEmpty()) << SecondStationShown();
    SecondStationKeys({QStringLiteral("Return")});
    const QString mainA = SecondStationWindow(QStringLiteral("CarVantel version"));
    ASSERT_FALSE(mainA.isEmpty()) << SecondStationShown();
    SecondStationKeys({QStringLiteral("F7")});
    ASSERT_FALSE(SecondStationWindow(QStringLiteral("Предупреждение")).isEmpty())
        << SecondStationShown();
    SecondStationKeys({QStringLiteral("Return")});
    (void)QTest::qWaitFor(
        [&] {
            const QString active = Xdo({QStringLiteral("getactivewindow")}, secondDisplay_.Name());
            if (active == mainA) return true;
            if (!active.isEmpty() &&
                !Xdo({QStringLiteral("getwindowname"), active}, secondDisplay_.Name()).startsWith(QStringLiteral("Предупреждение")))
                SecondStationKeys({QStringLiteral("Escape")});
            return false;
        },
        30000);
    ASSERT_EQ(SecondStationWindow(QStringLiteral("CarVantel version")), mainA) << SecondStationShown();
    const QString finishedByA = QStringLiteral("SELECT invoice_accept, printf('%g', sale_quantity) FROM sale, sale_detail "
                                               "WHERE sale_detail.sale_id=sale.id");
    ASSERT_EQ(Rows(finishedByA), (TRows{{"-1", "1"}})) << SecondStationShown();
    const QString whole = QStringLiteral("SELECT * FROM sale");
    const TRows finished = Rows(whole);

    // Station B, still showing it unfinished: F2 is told once, and Enter brings back the order
    // window; the file holds the order as A finished it, stamps and all.
    Keys({QStringLiteral("F2")});
    const QString told = ActiveWindowNamed(QStringLiteral("Предупреждение"));
    ASSERT_FALSE(told.isEmpty()) << Shown();
    Keys({QStringLiteral("Return")});
    EXPECT_EQ(ActiveWindowNamed(QStringLiteral("CarVantel version")), main)
        << "a second message after the first: " << Shown();
    EXPECT_EQ(Rows(whole), finished) << Shown();
}

}  // namespace
