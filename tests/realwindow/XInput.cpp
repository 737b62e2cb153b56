#include "XInput.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QKeySequence>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <X11/XKBlib.h>
#include <X11/extensions/XI2.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <xcb/xproto.h>

// Xlib's event macro would hide Qt's event type of the same name.
#undef KeyRelease

#include <algorithm>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace {

// The keys the tests press by name, with their X keysyms.
const std::map<int, unsigned long> kNamedKeys = {
    {Qt::Key_Return, XK_Return},  {Qt::Key_Enter, XK_KP_Enter}, {Qt::Key_Escape, XK_Escape},
    {Qt::Key_Tab, XK_Tab},        {Qt::Key_Backtab, XK_Tab},    {Qt::Key_Backspace, XK_BackSpace},
    {Qt::Key_Insert, XK_Insert},  {Qt::Key_Delete, XK_Delete},  {Qt::Key_Home, XK_Home},
    {Qt::Key_End, XK_End},        {Qt::Key_Left, XK_Left},      {Qt::Key_Right, XK_Right},
    {Qt::Key_Up, XK_Up},          {Qt::Key_Down, XK_Down},      {Qt::Key_PageUp, XK_Prior},
    {Qt::Key_PageDown, XK_Next},  {Qt::Key_Space, XK_space},    {Qt::Key_F1, XK_F1},
    {Qt::Key_F2, XK_F2},          {Qt::Key_F3, XK_F3},          {Qt::Key_F4, XK_F4},
    {Qt::Key_F5, XK_F5},          {Qt::Key_F6, XK_F6},          {Qt::Key_F7, XK_F7},
    {Qt::Key_F8, XK_F8},          {Qt::Key_F9, XK_F9},          {Qt::Key_F10, XK_F10},
    {Qt::Key_F11, XK_F11},        {Qt::Key_F12, XK_F12},
};

// The Cyrillic letters in the order of X's own keysyms for them (Cyrillic_yu 0x6c0 ... the
// capitals 0x20 above), the names xdotool and xmodmap know them by.
const char16_t kCyrillicKeysymOrder[] = u"юабцдефгхийклмнопярстужвьызшэщчъ";
// Letters with no keysym of that range, small and capital on Unicode keysyms.
const char16_t kCyrillicOther[] = u"ѝё";

unsigned long KeysymOf(QChar ch)
{
    const char16_t code = ch.unicode();
    if (code == u'\n' || code == u'\r') return XK_Return;
    if (code == u'\t') return XK_Tab;
    if (code < 0x100) return code;  // Latin-1 keysyms are the characters' own codes
    const std::u16string_view order(kCyrillicKeysymOrder);
    if (const size_t at = order.find(char16_t(ch.toLower().unicode())); at != std::u16string_view::npos)
        return (ch.isUpper() ? 0x6e0 : 0x6c0) + at;
    return 0x01000000UL | code;
}

// How often a click or a key the window manager kept is given: a person tries again, and a third time.
constexpr int kClickTries = 3;

unsigned ButtonNumber(Qt::MouseButton button)
{
    return button == Qt::RightButton ? 3 : button == Qt::MiddleButton ? 2 : 1;
}

// The keys the window manager keeps for itself: Alt+F4 asks the active window to close.
bool WindowManagerCloses(int qtKey, Qt::KeyboardModifiers modifiers)
{
    return qtKey == Qt::Key_F4 && modifiers == Qt::AltModifier;
}

}  // namespace

TXInput& TXInput::Instance()
{
    static TXInput* input = [] {
        auto* created = new TXInput;
        created->Open();
        return created;
    }();
    return *input;
}

TXInput::TXInput() = default;

TXInput::~TXInput()
{
    if (display_) XCloseDisplay(display_);
}

void TXInput::Open()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        problem_ = QStringLiteral("Qt runs on the platform \"%1\", not xcb: start the suite through "
                                  "tests/realwindow/on_own_display.sh")
                       .arg(QGuiApplication::platformName());
        return;
    }
    display_ = XOpenDisplay(nullptr);
    if (!display_) {
        problem_ = QStringLiteral("cannot open the X display \"%1\"").arg(qEnvironmentVariable("DISPLAY"));
        return;
    }
    int event = 0, error = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(display_, &event, &error, &major, &minor)) {
        problem_ = QStringLiteral("the X server has no XTEST extension");
        return;
    }
    // The window manager sets this on the root window once it manages windows.
    const Atom check = XInternAtom(display_, "_NET_SUPPORTING_WM_CHECK", False);
    const bool managed = QTest::qWaitFor(
        [&] {
            Atom type = None;
            int format = 0;
            unsigned long count = 0, after = 0;
            unsigned char* data = nullptr;
            const bool found = XGetWindowProperty(display_, DefaultRootWindow(display_), check, 0, 1, False,
                                                  XA_WINDOW, &type, &format, &count, &after, &data) == Success &&
                               count == 1;
            if (data) XFree(data);
            return found;
        },
        kNoAnswer);
    if (!managed) {
        problem_ = QStringLiteral("no window manager came up on the display within %1 s").arg(kNoAnswer / 1000);
        return;
    }

    marker_ = std::make_unique<QWindow>();
    marker_->setObjectName(QStringLiteral("XInputSettleMarker"));
    markerWindow_ = marker_->winId();
    markerAtom_ = XInternAtom(display_, "_CARVANTEL_SETTLE", False);
    frameRequestAtom_ = XInternAtom(display_, "_NET_REQUEST_FRAME_EXTENTS", False);
    protocolsAtom_ = XInternAtom(display_, "WM_PROTOCOLS", False);
    deleteWindowAtom_ = XInternAtom(display_, "WM_DELETE_WINDOW", False);
    QAbstractEventDispatcher::instance()->installNativeEventFilter(this);
    qApp->installEventFilter(this);
    int firstEvent = 0, firstError = 0;
    if (!XQueryExtension(display_, "XInputExtension", &inputOpcode_, &firstEvent, &firstError)) inputOpcode_ = -1;
    MapCyrillicLetters();
    if (!Settle()) problem_ = QStringLiteral("Qt does not see changes on its own window");
    else if (!AskWindowManager(kNoAnswer)) problem_ = QStringLiteral("the window manager answers no request for a window's frame");
    ready_ = problem_.isEmpty();
}

bool TXInput::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    if (eventType != "xcb_generic_event_t") return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    const auto type = event->response_type & 0x7f;
    // Keys and clicks as they reach the program, before Qt hands them to its windows (it drops
    // those for a window a modal window blocks). Qt has the mouse's by XInput 2.
    if (type == XCB_KEY_RELEASE) ++reached_.KeyReleases;
    if ((type == XCB_FOCUS_IN || type == XCB_FOCUS_OUT) && qEnvironmentVariableIsSet("REALWINDOW_TRACE"))
        TraceFocus(type == XCB_FOCUS_IN, static_cast<const xcb_focus_in_event_t*>(message)->event);
    if (type == XCB_BUTTON_PRESS) ++reached_.Presses;
    if (type == XCB_BUTTON_RELEASE) ++reached_.Releases;
    if (type == XCB_GE_GENERIC && static_cast<const xcb_ge_generic_event_t*>(message)->extension == inputOpcode_) {
        const auto input = static_cast<const xcb_ge_generic_event_t*>(message)->event_type;
        if (input == XI_KeyRelease) ++reached_.KeyReleases;
        if (input == XI_ButtonPress) ++reached_.Presses;
        if (input == XI_ButtonRelease) ++reached_.Releases;
    }
    if (type == XCB_CLIENT_MESSAGE) {
        // The window manager asking a window of the program to close (its close box, Alt+F4).
        const auto* request = static_cast<const xcb_client_message_event_t*>(message);
        if (request->type == protocolsAtom_ && request->format == 32 && request->data.data32[0] == deleteWindowAtom_) {
            ++reached_.CloseRequests;
            ++handled_.CloseRequests;
        }
        return false;
    }
    if (type != XCB_PROPERTY_NOTIFY) return false;
    const auto* change = static_cast<const xcb_property_notify_event_t*>(message);
    if (change->window != markerWindow_) return false;
    if (change->atom == markerAtom_) ++seen_;
    return false;
}

bool TXInput::WaitUntil(const std::function<bool()>& done, int timeoutMs)
{
    if (done()) return true;
    QEventLoop loop;
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (done()) loop.quit();
    });
    check.start(5);
    QDeadlineTimer deadline(timeoutMs);
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    loop.exec();
    // Once the program has asked Qt to quit (its main window closed), no new loop runs: the
    // events are then taken here.
    while (!done() && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return done();
}

bool TXInput::Settle(int timeoutMs)
{
    if (!display_) return false;
    const long mark = ++sent_;
    XChangeProperty(display_, markerWindow_, markerAtom_, XA_INTEGER, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&mark), 1);
    Flush();
    return WaitUntil([&] { return seen_ >= mark; }, timeoutMs);
}

bool TXInput::AskWindowManager(int timeoutMs)
{
    // The window manager handles the X server's events in order, so its answer to this request
    // (the frame it would give a window, set on it) comes after whatever it did with the input
    // sent before: the clicks it replays, the keys it keeps, the windows it asks to close. Now
    // and then it drops such a request (always the first after it started), so one unanswered
    // for a second is asked again, each for a window of its own.
    std::vector<Window> asked;
    const auto answered = [&] {
        XEvent answer{};
        return std::any_of(asked.begin(), asked.end(),
                           [&](Window window) { return XCheckTypedWindowEvent(display_, window, PropertyNotify, &answer) == True; });
    };
    const QDeadlineTimer deadline(timeoutMs);
    bool done = false;
    while (!done && !deadline.hasExpired()) {
        asked.push_back(XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 1, 1, 0, 0, 0));
        XSelectInput(display_, asked.back(), PropertyChangeMask);
        XEvent request{};
        request.xclient.type = ClientMessage;
        request.xclient.window = asked.back();
        request.xclient.message_type = frameRequestAtom_;
        request.xclient.format = 32;
        XSendEvent(display_, DefaultRootWindow(display_), False, SubstructureRedirectMask | SubstructureNotifyMask, &request);
        Flush();
        done = WaitUntil(answered, int(std::min<qint64>(1000, deadline.remainingTime())));
    }
    for (Window window : asked) XDestroyWindow(display_, window);
    Flush();
    if (qEnvironmentVariableIsSet("REALWINDOW_TRACE"))
        qInfo("x: the window manager %s %zu request(s)", done ? "answered after" : "answered none of", asked.size());
    return done;
}

bool TXInput::Arrives(const TMark& before, long TCounts::*count, long more)
{
    const auto handled = [&] { return handled_.*count - before.Handled.*count >= more; };
    const auto reached = [&] { return reached_.*count - before.Reached.*count >= more; };
    const auto settled = [this] {
        if (Settle()) return true;
        Tell(QStringLiteral("the program handled nothing of the X server's within %1 s").arg(kNoAnswer / 1000));
        return false;
    };
    // What the server gave the program straight is handled once Qt has seen a change made after
    // it; what the window manager took first, once it has answered a request made after it and
    // Qt has handled what it passed on. What reached the program by then and was not handed to a
    // window, Qt dropped (a modal window blocks the window it was for).
    if (handled()) return true;
    if (!settled()) return reached();
    if (handled()) return true;
    if (AskWindowManager(kNoAnswer)) settled();
    else Tell(QStringLiteral("the window manager answered no request within %1 s").arg(kNoAnswer / 1000));
    return handled() || reached();
}

void TXInput::Tell(const QString& problem)
{
    problem_ += (problem_.isEmpty() ? QString() : QStringLiteral("; ")) + problem;
}

QString TXInput::KeyboardFocus() const
{
    Window focus = None;
    int revert = 0;
    XGetInputFocus(display_, &focus, &revert);
    if (focus == None) return QStringLiteral("no window");
    if (focus == PointerRoot || focus == DefaultRootWindow(display_)) return QStringLiteral("the root window");
    for (const QWindow* window : QGuiApplication::allWindows())
        if (window->handle() && window->winId() == focus)
            return QStringLiteral("the program's window \"%1\" (%2)").arg(window->title(), window->objectName());
    return QStringLiteral("the window 0x%1, not the program's").arg(focus, 0, 16);
}

void TXInput::MapCyrillicLetters()
{
    int low = 0, high = 0, perCode = 0;
    XDisplayKeycodes(display_, &low, &high);
    KeySym* map = XGetKeyboardMapping(display_, low, high - low + 1, &perCode);
    // Keys with nothing on them, then the multimedia keys (XF86...), which no test presses.
    std::vector<int> spare, media;
    for (int code = high; code > low; --code) {
        bool empty = true, multimedia = false;
        for (int i = 0; i < perCode; ++i) {
            const KeySym sym = map[(code - low) * perCode + i];
            if (sym == NoSymbol) continue;
            empty = false;
            if ((sym & 0xffff0000UL) == 0x10080000UL) multimedia = true;
        }
        if (empty) spare.push_back(code);
        else if (multimedia) media.push_back(code);
    }
    XFree(map);
    spare.insert(spare.end(), media.begin(), media.end());
    size_t next = 0;
    std::u16string letters(kCyrillicKeysymOrder);
    letters += kCyrillicOther;
    for (char16_t letter : letters) {
        if (next >= spare.size()) {
            problem_ = QStringLiteral("the keyboard map has no free keys left for Cyrillic letters");
            return;
        }
        const QChar small(letter);
        KeySym pair[2] = {KeysymOf(small), KeysymOf(small.toUpper())};
        XChangeKeyboardMapping(display_, spare[next++], 2, pair, 1);
    }
    Flush();
}

unsigned TXInput::KeyCodeOf(unsigned long keysym, bool& shifted)
{
    shifted = false;
    const KeyCode code = XKeysymToKeycode(display_, keysym);
    if (code == 0) return 0;
    shifted = XkbKeycodeToKeysym(display_, code, 0, 0) != keysym && XkbKeycodeToKeysym(display_, code, 0, 1) == keysym;
    return code;
}

void TXInput::Press(unsigned keycode, bool down)
{
    XTestFakeKeyEvent(display_, keycode, down ? True : False, CurrentTime);
}

void TXInput::Flush()
{
    XSync(display_, False);
}

void TXInput::Key(int qtKey, Qt::KeyboardModifiers modifiers)
{
    if (!display_) return;
    unsigned long keysym = 0;
    if (const auto named = kNamedKeys.find(qtKey); named != kNamedKeys.end()) keysym = named->second;
    else keysym = KeysymOf(QChar(char16_t(qtKey)).toLower());
    bool shifted = false;
    const unsigned code = KeyCodeOf(keysym, shifted);
    if (code == 0) {
        problem_ = QStringLiteral("no key gives the keysym 0x%1").arg(keysym, 0, 16);
        return;
    }
    if (qtKey == Qt::Key_Backtab) modifiers |= Qt::ShiftModifier;
    std::vector<unsigned> held;
    if (modifiers & Qt::ControlModifier) held.push_back(XKeysymToKeycode(display_, XK_Control_L));
    if (modifiers & Qt::AltModifier) held.push_back(XKeysymToKeycode(display_, XK_Alt_L));
    if ((modifiers & Qt::ShiftModifier) || shifted) held.push_back(XKeysymToKeycode(display_, XK_Shift_L));
    const QString name = QKeySequence(qtKey | modifiers).toString();
    const auto press = [&] {
        AwaitKeyboard();
        const TMark before = Mark();
        for (unsigned modifier : held) Press(modifier, true);
        Press(code, true);
        Press(code, false);
        for (auto it = held.rbegin(); it != held.rend(); ++it) Press(*it, false);
        Flush();
        return before;
    };
    if (!WindowManagerCloses(qtKey, modifiers)) {
        const TMark before = press();
        return AwaitKeys(before, long(held.size()) + 1, name);
    }
    // The window manager keeps the key and asks the active window to close instead. Now and then
    // it answers what came after the key without having asked, as it keeps a click on the close
    // box; a person then presses the key again.
    for (int given = 1;; ++given) {
        const TMark before = press();
        AwaitKeys(before, long(held.size()), name);
        if (Arrives(before, &TCounts::CloseRequests, 1)) return;
        if (given == kClickTries) {
            Tell(QStringLiteral("%1 brought no request of the window manager to close a window, given %2 times; the keys go to %3")
                     .arg(name)
                     .arg(given)
                     .arg(KeyboardFocus()));
            return;
        }
        qInfo("note: %s closed nothing; pressed again", qPrintable(name));
    }
}

void TXInput::TraceFocus(bool in, unsigned long window) const
{
    // Traced: the X server's focus as it moves, beside where Qt has it then (before it hears).
    QString name = QString::number(window, 16);
    for (const QWindow* known : QGuiApplication::allWindows())
        if (known->handle() && known->winId() == window) name = known->objectName();
    const auto nameOf = [](const QObject* object) { return object ? object->objectName() : QStringLiteral("none"); };
    qInfo("focus: %s %s; Qt's focus window %s, active window %s", in ? "in" : "out", qPrintable(name),
          qPrintable(nameOf(QGuiApplication::focusWindow())), qPrintable(nameOf(QApplication::activeWindow())));
}

bool TXInput::HasKeyboard(const QWindow* window) const
{
    if (!window || !window->isVisible() || !window->handle()) return false;
    Window focus = None;
    int revert = 0;
    XGetInputFocus(display_, &focus, &revert);
    return window->winId() == focus;
}

void TXInput::AwaitKeyboard()
{
    // Keys go where the X server's focus is (or to an open menu), and Qt hands those of a window
    // it knows focused to that window; while a modal window is up, only it and the windows over
    // it take them. Just after a window of the program closed or another was shown, the window
    // manager has yet to give the focus to the one a person sees highlighted; a person waits for
    // that too.
    const auto focused = [this] {
        QWindow* window = QGuiApplication::focusWindow();
        // An open menu holds the keyboard whatever has the focus.
        if (window && window->isVisible() && window->type() == Qt::Popup) return true;
        if (!HasKeyboard(window)) return false;
        const QWindow* modal = QGuiApplication::modalWindow();
        for (const QWindow* over = window; modal && over; over = over->transientParent())
            if (over == modal) return true;
        return !modal;
    };
    if (!WaitUntil(focused, kNoAnswer))
        Tell(QStringLiteral("no window of the program that takes keys had the keyboard within %1 s; the keys go to %2")
                 .arg(kNoAnswer / 1000)
                 .arg(KeyboardFocus()));
}

void TXInput::AwaitKeys(const TMark& before, long releases, const QString& keys)
{
    // Keys wait while the program lets its screen catch up (it holds them back then): the step
    // is taken once they have reached its windows.
    if (!Arrives(before, &TCounts::KeyReleases, releases))
        Tell(QStringLiteral("%1: %2 of %3 key releases reached the program; the keys go to %4")
                 .arg(keys)
                 .arg(reached_.KeyReleases - before.Reached.KeyReleases)
                 .arg(releases)
                 .arg(KeyboardFocus()));
}

void TXInput::Type(const QString& text)
{
    AwaitKeyboard();
    const TMark before = Mark();
    long releases = 0;
    for (QChar ch : text) {
        bool shifted = false;
        const unsigned code = KeyCodeOf(KeysymOf(ch), shifted);
        if (code == 0) {
            problem_ = QStringLiteral("no key types '%1'").arg(ch);
            return;
        }
        const unsigned shift = XKeysymToKeycode(display_, XK_Shift_L);
        if (shifted) Press(shift, true);
        Press(code, true);
        Press(code, false);
        if (shifted) Press(shift, false);
        releases += shifted ? 2 : 1;
    }
    Flush();
    AwaitKeys(before, releases, QStringLiteral("the text \"%1\"").arg(text));
}

void TXInput::ClickOnce(QPoint global, unsigned button, int times)
{
    // The mouse is over the spot before it is pressed, as a hand moves it there first.
    XTestFakeMotionEvent(display_, -1, global.x(), global.y(), CurrentTime);
    Settle();
    for (int click = 0; click < times; ++click) {
        XTestFakeButtonEvent(display_, button, True, CurrentTime);
        XTestFakeButtonEvent(display_, button, False, CurrentTime);
    }
    Flush();
}

void TXInput::ClickAt(QPoint global, Qt::MouseButton button)
{
    if (display_) GiveClicks(global, ButtonNumber(button), 1);
}

void TXInput::GiveClicks(QPoint global, unsigned button, int times)
{
    const QString click = QStringLiteral("%1 at %2,%3").arg(times == 1 ? QStringLiteral("a click") : QStringLiteral("a double click")).arg(global.x()).arg(global.y());
    const TMark before = Mark();
    for (int given = 1;; ++given) {
        ClickOnce(global, button, times);
        // The window manager takes every click on a window first and passes it on.
        if (Arrives(before, &TCounts::Presses, times)) break;
        if (reached_.Presses != before.Reached.Presses) {
            Tell(click + QStringLiteral(" reached the program only in part"));
            return;
        }
        if (given == kClickTries) {
            Tell(QStringLiteral("%1 reached no window of the program, given %2 times").arg(click).arg(given));
            return;
        }
        // The window manager kept it (it does so now and then just after a window closed): a
        // person clicks again.
        qInfo("note: %s reached no window of the program; clicked again", qPrintable(click));
    }
    if (!Arrives(before, &TCounts::Releases, times))
        Tell(click + QStringLiteral(" was pressed in the program, but its release never reached it"));
}

QMargins TXInput::FrameOf(QWidget* window)
{
    if (!display_ || !window) return {};
    // Read past Qt, which keeps what it read once and may have read before the frame was there.
    const Atom extents = XInternAtom(display_, "_NET_FRAME_EXTENTS", False);
    QMargins frame;
    const auto said = [&] {
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        const bool read = XGetWindowProperty(display_, window->winId(), extents, 0, 4, False, XA_CARDINAL, &type, &format,
                                             &count, &after, &data) == Success &&
                          format == 32 && count == 4;
        if (read) {
            const auto* sides = reinterpret_cast<const long*>(data);  // left, right, top, bottom
            frame = QMargins(int(sides[0]), int(sides[2]), int(sides[1]), int(sides[3]));
        }
        if (data) XFree(data);
        return read;
    };
    if (!WaitUntil(said, kNoAnswer))
        Tell(QStringLiteral("the window manager said no frame of %1 within %2 s").arg(window->objectName()).arg(kNoAnswer / 1000));
    return frame;
}

void TXInput::ClickFrame(QPoint global)
{
    if (!display_) return;
    const TMark before = Mark();
    for (int given = 1;; ++given) {
        ClickOnce(global, ButtonNumber(Qt::LeftButton));
        if (Arrives(before, &TCounts::CloseRequests, 1)) return;
        if (given == kClickTries) {
            Tell(QStringLiteral("a click on the frame at %1,%2 brought no request of the window manager to close a window, "
                                "given %3 times")
                     .arg(global.x())
                     .arg(global.y())
                     .arg(given));
            return;
        }
        qInfo("note: a click on the frame at %d,%d closed nothing; clicked again", global.x(), global.y());
    }
}

void TXInput::KeepScreen(const QString& name)
{
    const QString shots = qEnvironmentVariable("REALWINDOW_SHOTS");
    if (shots.isEmpty() || !QGuiApplication::primaryScreen()) return;
    QString file = name;
    file.replace(QLatin1Char('/'), QLatin1Char('_'));
    QGuiApplication::primaryScreen()->grabWindow(0).save(shots + QLatin1Char('/') + file + QStringLiteral(".png"));
}

bool TXInput::eventFilter(QObject* watched, QEvent* event)
{
    // Once per press and release: as Qt hands it to a window, before the widgets.
    if (watched->isWindowType()) {
        if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick) ++handled_.Presses;
        if (event->type() == QEvent::MouseButtonRelease) ++handled_.Releases;
        if (event->type() == QEvent::KeyRelease) ++handled_.KeyReleases;
    }
    return false;
}

void TXInput::Click(QWidget* widget, QPoint at, Qt::MouseButton button)
{
    if (!widget) return;
    ClickAt(widget->mapToGlobal(at == QPoint(-1, -1) ? widget->rect().center() : at), button);
}

void TXInput::DoubleClick(QWidget* widget, QPoint at)
{
    // Both clicks given at once, so the time between them is the X server's, not the test's.
    if (widget && display_) GiveClicks(widget->mapToGlobal(at == QPoint(-1, -1) ? widget->rect().center() : at), 1, 2);
}
