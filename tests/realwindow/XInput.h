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
// sends after every event the input caused. A click waits besides until its release reached a
// window of the program: the window manager holds a click on a window until it has seen it.

#include <QAbstractNativeEventFilter>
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
    // A click on what the window manager draws (a frame's close box): the click is its, so
    // nothing of it reaches the program and it is not given again.
    void ClickFrame(QPoint global);

    // Waits (at most `timeoutMs`) until Qt has handled every event the input so far caused;
    // false when that did not happen in time (the program is stuck in something).
    bool Settle(int timeoutMs = 5000);
    // Runs an event loop of its own until `done` holds (checked every few milliseconds), at most
    // `timeoutMs`; false when it never did. Unlike QTest::qWaitFor it lets objects deleted later
    // go when the program's own loops would let them go, not at once.
    static bool WaitUntil(const std::function<bool()>& done, int timeoutMs);

    // With REALWINDOW_SHOTS naming a folder, the whole screen is kept there as <name>.png.
    static void KeepScreen(const QString& name);

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;
    // Counts the mouse presses and releases that reach the program's windows.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TXInput();
    void Open();
    void MapCyrillicLetters();
    unsigned KeyCodeOf(unsigned long keysym, bool& shifted);
    void Press(unsigned keycode, bool down);
    void Flush();
    // Waits until the program's windows have seen `releases` key releases in all.
    void AwaitKeys(long releases);

    _XDisplay* display_ = nullptr;
    QString problem_;
    bool ready_ = false;
    std::unique_ptr<QWindow> marker_;
    unsigned long markerAtom_ = 0;
    unsigned long markerWindow_ = 0;
    long sent_ = 0;
    long seen_ = 0;
    long presses_ = 0;
    long releases_ = 0;
    long keyReleases_ = 0;
};
