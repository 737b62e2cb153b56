#pragma once
// Answers the modal windows the program opens, while they are up, as a person does: a message
// box by a key or a click on its button, a modal form by a script that works it with real input.
// A modal box runs an event loop of its own, so the test's code that pressed the key waits
// under it; the watcher looks from a timer, which Qt runs in every event loop.
//
// A modal window is answered only once the window manager has made it the active window (a key
// goes where the X focus is): that is waited for, not a time. A window no answer of the test's
// is for is closed by force at once; one never made active, or still up after its answer, once
// far more time has passed than any busy machine takes. Each forced close fails the test, saying
// what was waited for; a window that refuses even that ends every loop of the program, as its
// own ending does, so the test fails at once instead of hanging.

#include <QElapsedTimer>
#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <functional>
#include <vector>

class QWidget;

class TModalWatcher : public QObject {
public:
    using TAct = std::function<void(QWidget* modal)>;

    TModalWatcher();
    ~TModalWatcher() override;

    // The next modal window whose text, title or object name holds `part` gets the key.
    void AnswerByKey(const QString& part, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, int times = 1);
    // ... gets a click of the mouse on its standard button (a message box's Yes, No, OK ...).
    void AnswerByButton(const QString& part, QMessageBox::StandardButton button, int times = 1);
    // ... gets a click of the mouse on its control of that object name (the program's own box:
    // "OKBtn" is "Да"). A click needs no keyboard focus: it is given once the window is on screen,
    // active or not.
    void AnswerByClick(const QString& part, const QString& controlName, int times = 1);
    // ... is worked by `act`, once it is the active window with the focus in it; the act may wait
    // (its own qWaitFor) for what it caused.
    void OnModal(const QString& part, TAct act, int times = 1);

    // Every modal window shown, in order: "box: <text>" or "<object name>: <title>", with what
    // was done to it.
    QStringList Seen() const { return seen_; }
    QString SeenText() const { return seen_.join(QStringLiteral(" | ")); }
    bool Saw(const QString& part) const;
    // Modal windows closed by force (each is a failure of the test besides).
    int Forced() const { return forced_; }
    // True once no modal window is up.
    static bool NoneUp();

    // "box: <text>" or "<object name>: <title>".
    static QString Describe(QWidget* modal);

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct TRule {
        QString Part;
        TAct Act;
        int Times;
        bool NeedsFocus = true;
    };
    void Tick();
    void Note(const QString& line);
    void Force(QWidget* modal, const QString& why);
    // The window on the screen, but not made active, activated as a click on it would.
    void Activate(QWidget* modal);
    // The window closed by force refused: every loop of the program is ended.
    void Refused(QWidget* modal);
    // The first rule whose part the window holds and that has answers left; null when none.
    TRule* RuleFor(QWidget* modal);

    std::vector<TRule> rules_;
    QStringList seen_;
    QTimer timer_;
    QPointer<QWidget> current_;
    QElapsedTimer since_;
    std::vector<QPointer<QWidget>> answered_;
    // The windows whose act runs, by address only (one may be gone when its act ends).
    std::vector<const QWidget*> acting_;
    // The program's form last closed by force, until it is hidden: its answer to the force.
    QPointer<QWidget> forcedForm_;
    bool loopsEnded_ = false;  // a window refused: what is up goes as its loop ends
    int forced_ = 0;
    int activations_ = 0;  // asked of the current window
};
