#pragma once
// Answers the modal windows the program opens, while they are up, as a person does: a message
// box by a key or a click on its button, a modal form by a script that works it with real input.
// A modal box runs an event loop of its own, so the test's code that pressed the key waits
// under it; the watcher looks from a timer, which Qt runs in every event loop.
//
// A modal window is answered only once the window manager has made it the active window (a key
// goes where the X focus is). Whatever nobody answers, or what stays up after its answer, is
// closed by force after a few seconds and written down, so a test never hangs and says what it
// saw.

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
    // Modal windows nobody answered (closed by force), or that stayed up after their answer.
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

    std::vector<TRule> rules_;
    QStringList seen_;
    QTimer timer_;
    QPointer<QWidget> current_;
    QElapsedTimer since_;
    std::vector<QPointer<QWidget>> answered_;
    // The windows whose act runs, by address only (one may be gone when its act ends).
    std::vector<const QWidget*> acting_;
    int forced_ = 0;
};
