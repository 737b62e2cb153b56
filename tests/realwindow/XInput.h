#pragma once
// A person's keyboard and mouse on the X display the windows are on. Keys, typed text and clicks
// go in through the X server's XTEST extension, so the server's focus, the window manager and Qt's
// own event handling see them as they see a real keyboard and mouse: nothing is sent to a widget
// directly. Cyrillic letters get keys of their own in the display's keyboard map once, at the
// start, so typing them needs no remapping while the program runs.
//
//     TXInput& x = TXInput::Instance();          // $DISPLAY, with a window manager on it
//     x.Click(grid, grid->visualRect(index).center());
//     x.Type(QStringLiteral("Маслен филтър"));
//     x.Key(Qt::Key_F2);
//     x.Settle();                                 // Qt has handled all of it
//
// Settle() is exact rather than timed: it changes a property of a window of its own after the
// input, and waits until Qt has handled the server's notice of that change, which the server
// sends after every event the input caused. What the window manager takes first (every click, a
// key it keeps such as Alt+F4) is known handled once it has answered a request made after the
// input. So each key, text and click waits for its evidence (the keys' releases, the click's
// press and release, the window manager's request to close a window) and, when the window
// manager and Qt have handled everything without it, says what never came (TakeProblem). A
// click the window manager kept for itself is given again, as a person clicks again; a key is
// pressed once the X server sends keys to a window of the program on the screen (after a box
// closed, the window manager gives the keyboard back a moment later).

#include <QAbstractNativeEventFilter>
#include <QMargins>
#include <QObject>
#include <QPoint>
#include <QString>
#include <functional>
#include <memory>
#include <utility>

class QWidget;
class QWindow;
struct _XDisplay;

class TXInput : public QObject, public QAbstractNativeEventFilter {
public:
    // How long evidence may be waited for: far beyond any busy machine's delay, so only a stuck
    // program or window manager reaches it.
    static constexpr int kNoAnswer = 30000;

    // Opened on $DISPLAY once the window manager announced itself; TakeProblem() says what failed.
    static TXInput& Instance();
    ~TXInput() override;

    bool Ready() const { return ready_; }
    // What went wrong since it was last asked (or why it is not ready), then forgotten.
    QString TakeProblem() { return std::exchange(problem_, QString()); }

    // One key pressed and released, with the modifiers held around it.
    void Key(int qtKey, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    // Each character as its key (with Shift where the character needs it).
    void Type(const QString& text);
    // The mouse moved over `widget` at `at` (its centre when not given) and clicked there.
    void Click(QWidget* widget, QPoint at = QPoint(-1, -1), Qt::MouseButton button = Qt::LeftButton);
    void DoubleClick(QWidget* widget, QPoint at = QPoint(-1, -1));
    void ClickAt(QPoint global, Qt::MouseButton button = Qt::LeftButton);
    // The frame the window manager drew around `window` (its title bar on top), as it says on
    // the window once it manages it; waited for, empty when it never said.
    QMargins FrameOf(QWidget* window);
    // A click on what the window manager draws (a frame's close box): nothing of it reaches the
    // program but the window manager's request to close a window, which it waits for; a click
    // that brought none is given again.
    void ClickFrame(QPoint global);

    // Whether the X server sends keys to `window` now.
    bool HasKeyboard(const QWindow* window) const;
    // Where the X server sends keys now: a window of the program by its object name, or its id.
    QString KeyboardFocus() const;

    // Waits until Qt has handled every event the input so far caused; false when that did not
    // happen within `timeoutMs`, a limit only a stuck program reaches.
    bool Settle(int timeoutMs = kNoAnswer);
    // Runs an event loop of its own until `done` holds (checked every few milliseconds), at most
    // `timeoutMs`; false when it never did. Unlike QTest::qWaitFor it lets objects deleted later
    // go when the program's own loops would let them go, not at once.
    static bool WaitUntil(const std::function<bool()>& done, int timeoutMs);

    // With REALWINDOW_SHOTS naming a folder, the whole screen is kept there as <name>.png.
    static void KeepScreen(const QString& name);

    // Counts the keys, clicks, close requests and answers that reach the program.
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;
    // Counts the keys and clicks Qt hands to the program's windows.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct TCounts {
        long Presses = 0;
        long Releases = 0;
        long KeyReleases = 0;
        long CloseRequests = 0;
    };
    // The counts before an input, as handed to the windows and as reached.
    struct TMark {
        TCounts Handled;
        TCounts Reached;
    };
    TMark Mark() const { return {handled_, reached_}; }

    TXInput();
    void Open();
    void MapCyrillicLetters();
    unsigned KeyCodeOf(unsigned long keysym, bool& shifted);
    void Press(unsigned keycode, bool down);
    void Flush();
    // The mouse over `global`, then the button pressed and released there `times` times.
    void ClickOnce(QPoint global, unsigned button, int times = 1);
    // ... and waited for until the presses and releases reached the program, given again when
    // the window manager kept them.
    void GiveClicks(QPoint global, unsigned button, int times);
    // Waits until the X server sends keys to the window Qt has focused, one a modal window
    // does not block.
    void AwaitKeyboard();
    // Waits until the program's windows have seen `releases` more key releases than `before`;
    // `keys` names them for the problem told when they never do.
    void AwaitKeys(const TMark& before, long releases, const QString& keys);
    // Waits until Qt has handed `more` of the count since `before` to the program's windows, or
    // until Qt, then the window manager and Qt again have handled all the input so far; then
    // false when not even that many reached the program (they never will).
    bool Arrives(const TMark& before, long TCounts::*count, long more);
    // Asks the window manager for the frame it would give a window, which it answers after every
    // input given before; false when it did not answer within `timeoutMs`.
    bool AskWindowManager(int timeoutMs);
    void TraceFocus(bool in, unsigned long window) const;
    // A problem told, after those not yet taken.
    void Tell(const QString& problem);

    _XDisplay* display_ = nullptr;
    QString problem_;
    bool ready_ = false;
    std::unique_ptr<QWindow> marker_;
    unsigned long markerAtom_ = 0;
    unsigned long markerWindow_ = 0;
    unsigned long frameRequestAtom_ = 0;
    unsigned long protocolsAtom_ = 0;
    unsigned long deleteWindowAtom_ = 0;
    long sent_ = 0;
    long seen_ = 0;
    int inputOpcode_ = -1;
    TCounts handled_;  // as Qt handed them to the program's windows
    TCounts reached_;  // as they reached the program from the X server
};
