#include "ModalWatcher.h"

#include "XInput.h"
#include "platform/toolkit/gui/Form.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QMessageBox>
#include <QWindow>

#include <algorithm>

namespace {

QString NameOf(const QWidget* window)
{
    return window ? window->objectName() : QStringLiteral("none");
}

}  // namespace

TModalWatcher::TModalWatcher()
{
    connect(&timer_, &QTimer::timeout, this, [this] { Tick(); });
    timer_.start(20);
    qApp->installEventFilter(this);
}

bool TModalWatcher::eventFilter(QObject* watched, QEvent* event)
{
    const auto type = event->type();
    // A window hidden is done with, though it may show again at once with another question
    // (the program's own message box is one form): each showing is answered anew.
    if (type == QEvent::Hide && watched->isWidgetType() && static_cast<QWidget*>(watched)->isWindow()) {
        answered_.erase(std::remove(answered_.begin(), answered_.end(), static_cast<QWidget*>(watched)), answered_.end());
        if (current_ == watched) current_ = nullptr;
        if (forcedForm_ == watched) forcedForm_ = nullptr;
    }
    if (!qEnvironmentVariableIsSet("REALWINDOW_TRACE")) return false;
    // Traced: where the mouse's presses and releases go.
    if (watched->isWidgetType() &&
        (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease || type == QEvent::MouseButtonDblClick))
        qInfo("mouse: %s %s (%s)", type == QEvent::MouseButtonPress ? "press" : type == QEvent::MouseButtonRelease ? "release" : "double",
              qPrintable(watched->objectName()), watched->metaObject()->className());
    return false;
}

TModalWatcher::~TModalWatcher() = default;

void TModalWatcher::AnswerByKey(const QString& part, int key, Qt::KeyboardModifiers modifiers, int times)
{
    OnModal(part, [key, modifiers](QWidget*) { TXInput::Instance().Key(key, modifiers); }, times);
}

void TModalWatcher::AnswerByButton(const QString& part, QMessageBox::StandardButton button, int times)
{
    OnModal(
        part,
        [this, button](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            QAbstractButton* target = box ? box->button(button) : nullptr;
            if (target && target->isVisible()) TXInput::Instance().Click(target);
            else Note(QStringLiteral("(no such button on it)"));
        },
        times);
}

void TModalWatcher::AnswerByClick(const QString& part, const QString& controlName, int times)
{
    rules_.push_back({part,
                      [this, controlName](QWidget* modal) {
                          auto* control = modal->findChild<QWidget*>(controlName);
                          if (control && control->isVisible()) TXInput::Instance().Click(control);
                          else Note(QStringLiteral("(no %1 on it)").arg(controlName));
                      },
                      times, false});
}

void TModalWatcher::OnModal(const QString& part, TAct act, int times)
{
    rules_.push_back({part, std::move(act), times});
}

void TModalWatcher::Note(const QString& line)
{
    seen_ << line;
    // With REALWINDOW_TRACE set, each line as it happens, to follow a test that hangs.
    if (qEnvironmentVariableIsSet("REALWINDOW_TRACE")) qInfo("modal: %s", qPrintable(line));
}

bool TModalWatcher::Saw(const QString& part) const
{
    for (const QString& line : seen_)
        if (line.contains(part)) return true;
    return false;
}

bool TModalWatcher::NoneUp()
{
    QWidget* modal = QApplication::activeModalWidget();
    return !modal || !modal->isVisible();
}

QString TModalWatcher::Describe(QWidget* modal)
{
    if (auto* box = qobject_cast<QMessageBox*>(modal)) return QStringLiteral("box: ") + box->text().simplified();
    // A form's message is in its labels (the program's own message box is a form).
    QStringList labels;
    for (const QLabel* label : modal->findChildren<QLabel*>())
        if (label->isVisible() && !label->text().isEmpty()) labels << label->text().simplified();
    const QString text = labels.join(QLatin1Char(' '));
    return modal->objectName() + QStringLiteral(": ") + modal->windowTitle().trimmed() +
           (text.isEmpty() ? QString() : QStringLiteral(": ") + (text.size() > 160 ? text.left(160) + QStringLiteral("…") : text));
}

void TModalWatcher::Force(QWidget* modal, const QString& why)
{
    ++forced_;
    Note(QStringLiteral("(%1, closed by force)").arg(why));
    TXInput::KeepScreen(QStringLiteral("forced-%1").arg(forced_));
    ADD_FAILURE() << "the modal window \"" << Describe(modal).toStdString() << "\" was " << why.toStdString()
                  << "; closed by force. Modal windows: [" << SeenText().toStdString() << "]";
    if (auto* form = dynamic_cast<TForm*>(modal)) {
        // The form's loop decides once it runs again: a refusal puts its result back to none.
        forcedForm_ = modal;
        form->SetModalResult(mrCancel);
    } else if (auto* dialog = qobject_cast<QDialog*>(modal)) {
        dialog->reject();
    } else if (!modal->close()) {
        Refused(modal);
    }
}

void TModalWatcher::Refused(QWidget* modal)
{
    forcedForm_ = nullptr;
    loopsEnded_ = true;
    Note(QStringLiteral("(refused to close by force; every loop of the program ended)"));
    ADD_FAILURE() << "the modal window \"" << Describe(modal).toStdString()
                  << "\" refused to close by force; every loop of the program is ended, as its own ending does";
    QCoreApplication::exit(1);
}

void TModalWatcher::Activate(QWidget* modal)
{
    // The window manager leaves now and then a box shown just after another closed inactive
    // (the program's request to activate it comes with an older time than its last input); a
    // person then clicks on it. Asked each second it stays so, and said: first as the program
    // asks, then by a click on the box's corner, whose time the window manager honours.
    if (since_.elapsed() < 1000 * (activations_ + 1)) return;
    if (activations_++ == 0) Note(QStringLiteral("(shown but not made active; activated as a click on it would)"));
    modal->raise();
    if (activations_ == 1) modal->activateWindow();
    else TXInput::Instance().Click(modal, QPoint(4, 4));
}

TModalWatcher::TRule* TModalWatcher::RuleFor(QWidget* modal)
{
    const QString described = Describe(modal) + QLatin1Char(' ') + modal->objectName();
    for (TRule& rule : rules_)
        if (rule.Times != 0 && described.contains(rule.Part)) return &rule;
    return nullptr;
}

void TModalWatcher::Tick()
{
    if (loopsEnded_) return;  // what is still up goes as its loop ends
    answered_.erase(std::remove(answered_.begin(), answered_.end(), nullptr), answered_.end());
    if (auto* form = dynamic_cast<TForm*>(forcedForm_.data()); form && form->ModalResult() == mrNone) return Refused(form);
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || !modal->isVisible()) {
        current_ = nullptr;
        return;
    }
    // A form being worked by its act is the act's business; the boxes it opens are not.
    if (std::find(acting_.begin(), acting_.end(), modal) != acting_.end()) return;
    if (modal == forcedForm_) return;  // its loop has yet to run
    const auto isAnswered = [&] {
        return std::any_of(answered_.begin(), answered_.end(), [&](const QPointer<QWidget>& done) { return done == modal; });
    };
    if (modal != current_) {
        current_ = modal;
        since_.start();
        activations_ = 0;
        if (!isAnswered()) Note(Describe(modal));
    }
    const auto overdue = [&] { return since_.elapsed() > TXInput::kNoAnswer; };
    const int limit = TXInput::kNoAnswer / 1000;
    if (isAnswered()) {
        if (overdue()) Force(modal, QStringLiteral("still up %1 s after its answer").arg(limit));
        return;
    }
    TRule* rule = RuleFor(modal);
    if (!rule) return Force(modal, QStringLiteral("shown, and no answer of the test's is for it"));
    // Keys go where the focus is: the window must be the active one, in Qt's eyes and the X
    // server's, with the focus in it (Qt gives it to the first control as the window is made
    // active; a window with nothing to focus has none).
    const QWidget* focus = QApplication::focusWidget();
    const bool ready = QApplication::activeWindow() == modal && TXInput::Instance().HasKeyboard(modal->windowHandle()) &&
                       (!focus || focus == modal || modal->isAncestorOf(focus));
    const bool onScreen = modal->windowHandle() && modal->windowHandle()->isExposed();
    if (rule->NeedsFocus ? !ready : !onScreen) {
        if (rule->NeedsFocus && onScreen) Activate(modal);
        if (!overdue()) return;
        if (rule->NeedsFocus)
            Force(modal, QStringLiteral("not made the active window with the focus in it within %1 s; the active window was %2, "
                                        "the focus on %3, the keys going to %4")
                             .arg(limit)
                             .arg(NameOf(QApplication::activeWindow()), NameOf(focus), TXInput::Instance().KeyboardFocus()));
        else
            Force(modal, QStringLiteral("not shown on the screen within %1 s").arg(limit));
        return;
    }
    if (!ready) Note(QStringLiteral("(clicked though not the active window)"));
    if (rule->Times > 0) --rule->Times;
    answered_.push_back(modal);
    acting_.push_back(modal);
    // The act runs from a timer of its own: Qt never fires a timer again while its own
    // handler runs, and the boxes the act opens need this one.
    QTimer::singleShot(0, this, [this, act = rule->Act, modal, guarded = QPointer<QWidget>(modal)] {
        if (guarded) act(guarded);
        acting_.erase(std::find(acting_.begin(), acting_.end(), modal));
        if (current_ == modal) since_.start();
    });
}
