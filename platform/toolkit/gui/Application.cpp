/*
 * Keeps the single application object in a function-local static that the first TApplication built
 * claims and its destructor releases, so Application(), ReportException and MessageDlg either
 * reach it or fall back when it is null. Forms enter through AddForm, and the first one gets a
 * watcher that calls Terminate when that form is hidden. Run shows the main form and enters the Qt
 * loop unless Terminate came first. Messages, error boxes and help failures are all built as a
 * TMessageRequest and handed to UiHost. TScreen keeps at most one override cursor on Qt's stack,
 * and THourglass saves and restores it around a scope.
 */
#include "platform/toolkit/gui/Application.h"

#include "platform/toolkit/Exceptions.h"

#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QScreen>
#include <QThread>
#include <algorithm>

namespace {

// A function-local static, so the pointer exists before any TApplication is built and stays null
// until one registers.
TApplication*& TheApplication()
{
    static TApplication* app = nullptr;
    return app;
}

// Ends the application when its main form is hidden for good (closed, not minimised).
class TMainFormWatch : public QObject {
public:
    explicit TMainFormWatch(TApplication* app) : QObject(app), app_(app) {}
    // Calls Terminate only for a non-spontaneous hide of a form that is not minimised, and never
    // filters the event out: returning false lets the form handle its hide as usual.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* form = qobject_cast<TForm*>(watched);
        if (event->type() == QEvent::Hide && form && !form->isMinimized() && !event->spontaneous()) app_->Terminate();
        return false;
    }

private:
    TApplication* app_;
};

// The low nibble chooses the buttons. For example, MB_YESNO | MB_ICONQUESTION is 0x24, and 0x24 &
// 0x0F gives 0x4, mbYesNo; MB_OK and any unknown value give mbOK.
TMsgDlgButtons ButtonsOfFlags(int flags)
{
    switch (flags & 0x0F) {
    case MB_OKCANCEL:
        return mbOKCancel;
    case MB_ABORTRETRYIGNORE:
        return mbAbort | mbRetry | mbIgnore;
    case MB_YESNOCANCEL:
        return mbYesNoCancel;
    case MB_YESNO:
        return mbYesNo;
    case MB_RETRYCANCEL:
        return mbRetry | mbCancel;
    default:
        return mbOK;
    }
}

// The high nibble of the low byte chooses the icon: 0x24 & 0xF0 gives 0x20, mtConfirmation; no
// icon bits give mtCustom.
TMsgDlgType TypeOfFlags(int flags)
{
    switch (flags & 0xF0) {
    case MB_ICONERROR:
        return mtError;
    case MB_ICONQUESTION:
        return mtConfirmation;
    case MB_ICONWARNING:
        return mtWarning;
    case MB_ICONINFORMATION:
        return mtInformation;
    default:
        return mtCustom;
    }
}

// A toolkit Exception carries its own message; any other error's what() is read as UTF-8.
QString ErrorText(const std::exception& error)
{
    if (auto* e = dynamic_cast<const Exception*>(&error)) return e->Message();
    return QString::fromUtf8(error.what());
}

}  // namespace

TApplication* Application() { return TheApplication(); }

// Guarded uses this so that a process exit is not reported.
bool toolkit_detail::IsProcessExit(const std::exception& error) { return dynamic_cast<const EProcessExit*>(&error); }

void ReportException(const std::exception& error)
{
    // An operation abandoned on purpose: whoever abandoned it has said why.
    if (dynamic_cast<const EAbort*>(&error)) return;
    // With an application object, its HandleException (and so OnException) decides; without one, a
    // bare error box with no caption is shown.
    if (TApplication* app = Application()) {
        app->HandleException(error);
        return;
    }
    TMessageRequest request;
    request.Text = ErrorText(error);
    request.Type = mtError;
    request.Buttons = mbOK;
    UiHost().MessageBox(request);
}

TApplication::TApplication(QObject* owner) : TComponent(owner)
{
    // Only the first object registers; a second one lives, but Application() keeps answering the
    // first.
    if (!TheApplication()) TheApplication() = this;
}

TApplication::~TApplication()
{
    Destroying();
    // Every live form's DoDestroy runs before any form is deleted, so an OnDestroy handler can
    // still reach the other forms.
    for (const QPointer<TForm>& form : forms_)
        if (form) form->DoDestroy();
    // Deletes from the back, so the main form goes last. Each form leaves owned_ before its
    // delete, so the list never holds a freed pointer; a form already deleted by its parent reads
    // as null through its QPointer.
    while (!forms_.empty()) {
        TForm* form = forms_.back().data();
        forms_.pop_back();
        owned_.erase(std::remove(owned_.begin(), owned_.end(), form), owned_.end());
        delete form;
    }
    // Clears the global only if this object is the one registered.
    if (TheApplication() == this) TheApplication() = nullptr;
}

void TApplication::SetTitle(const QString& title)
{
    title_ = title;
    QGuiApplication::setApplicationDisplayName(title);
}

QString TApplication::ExeName() { return QCoreApplication::applicationFilePath(); }

void TApplication::AddForm(TForm* form)
{
    // Null and a form already added are ignored, so a form is never listed twice.
    if (!form || std::find(forms_.begin(), forms_.end(), form) != forms_.end()) return;
    forms_.push_back(form);
    owned_.push_back(form);
    // Only the first form, the main form, gets the watcher, which is parented to the application
    // and goes with it.
    if (forms_.size() == 1) form->installEventFilter(new TMainFormWatch(this));
}

void TApplication::DestroyForm(TForm* form)
{
    auto it = std::find(forms_.begin(), forms_.end(), form);
    // A form the application does not hold is left alone.
    if (it == forms_.end() || !form) return;
    form->DoDestroy();
    forms_.erase(it);
    owned_.erase(std::remove(owned_.begin(), owned_.end(), form), owned_.end());
    delete form;
}

void TApplication::Notification(TComponent* component, TOperation operation)
{
    TComponent::Notification(component, operation);
    // A component inserted under the application is recorded once, and one removed leaves the
    // list, so OwnedObjects keeps the arrival order without duplicates.
    if (operation == opInsert && std::find(owned_.begin(), owned_.end(), component) == owned_.end())
        owned_.push_back(component);
    if (operation == opRemove) owned_.erase(std::remove(owned_.begin(), owned_.end(), component), owned_.end());
}

void TApplication::Run()
{
    // Nothing happens without a main form or after Terminate; the flag is checked again after Show
    // in case showing the form led to Terminate.
    if (terminated_ || !MainForm()) return;
    MainForm()->Show();
    if (!terminated_) QCoreApplication::exec();
}

void TApplication::Terminate()
{
    terminated_ = true;
    // Only a running loop is told; otherwise Run sees the flag and does not start.
    if (QThread::currentThread()->loopLevel() > 0) QCoreApplication::exit(0);
}

void TApplication::ProcessMessages()
{
    // The screen catches up; a key or a click waiting meanwhile is the person's next action and
    // waits for this one to end. Handled here, a click's release would reach its button before
    // the press being handled (a focus move's work runs inside the press), and the click is lost.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TApplication::HandleException(const std::exception& error)
{
    // OnException replaces the error box completely.
    if (OnException) {
        OnException(this, error);
        return;
    }
    TMessageRequest request;
    request.Caption = title_;
    request.Text = ErrorText(error);
    request.Type = mtError;
    request.Buttons = mbOK;
    UiHost().MessageBox(request);
}

int TApplication::MessageBox(const QString& text, const QString& caption, int flags)
{
    TMessageRequest request;
    // An empty caption falls back to the application title, and whatever the UI host answers is
    // returned as the ID value.
    request.Caption = caption.isEmpty() ? title_ : caption;
    request.Text = text;
    request.Type = TypeOfFlags(flags);
    request.Buttons = ButtonsOfFlags(flags);
    return UiHost().MessageBox(request);
}

bool TApplication::HelpContext(int context)
{
    if (helpFile_.isEmpty()) return false;
    QString path = helpFile_;
    // A relative help file name is resolved against the folder of the executable, so "help.chm"
    // means the file next to the program.
    if (QFileInfo(path).isRelative()) path = QDir(QFileInfo(ExeName()).absolutePath()).filePath(path);
    TMessageRequest request;
    request.Caption = title_;
    request.Type = mtWarning;
    request.HelpContext = context;
    // Both failures show a warning with the path in native separators through the UI host and
    // answer false.
    if (!QFileInfo::exists(path)) {
        request.Text = QStringLiteral("Помощният файл не е намерен:\r%1").arg(QDir::toNativeSeparators(path));
        UiHost().MessageBox(request);
        return false;
    }
    if (!UiHost().OpenDocument(path)) {
        request.Text = QStringLiteral("Помощният файл не може да бъде отворен:\r%1").arg(QDir::toNativeSeparators(path));
        UiHost().MessageBox(request);
        return false;
    }
    return true;
}

void TApplication::SetHint(const QString& hint)
{
    // An unchanged hint raises no OnHint.
    if (hint_ == hint) return;
    hint_ = hint;
    if (OnHint) OnHint(this);
}

void ShowMessage(const QString& text) { MessageDlg(text, mtCustom, mbOK); }

TModalResult MessageDlg(const QString& text, TMsgDlgType type, TMsgDlgButtons buttons, int helpContext)
{
    TMessageRequest request;
    // The caption is the application title, or empty when there is no application object.
    request.Caption = Application() ? Application()->Title() : QString();
    request.Text = text;
    request.Type = type;
    request.Buttons = buttons;
    request.HelpContext = helpContext;
    return UiHost().MessageBox(request);
}

// -- TScreen

namespace {

// crArrow, crDefault and every unlisted cursor map to the arrow.
Qt::CursorShape ShapeOf(TCursor cursor)
{
    switch (cursor) {
    case crHourGlass:
    case crSQLWait:
        return Qt::WaitCursor;
    case crAppStart:
        return Qt::BusyCursor;
    case crCross:
        return Qt::CrossCursor;
    case crIBeam:
        return Qt::IBeamCursor;
    case crNo:
        return Qt::ForbiddenCursor;
    case crHandPoint:
        return Qt::PointingHandCursor;
    default:
        return Qt::ArrowCursor;
    }
}

}  // namespace

TScreen& Screen()
{
    static TScreen screen;
    return screen;
}

// The first non-default cursor pushes an override, later ones replace it, and crDefault pops it.
// Setting the same cursor twice returns early, so pushes and pops stay paired and at most one
// override is ever on the stack.
void TScreen::SetCursor(TCursor cursor)
{
    if (cursor == cursor_) return;
    const bool hadOverride = cursor_ != crDefault;
    cursor_ = cursor;
    if (cursor == crDefault) {
        if (hadOverride) QGuiApplication::restoreOverrideCursor();
    } else if (hadOverride) {
        QGuiApplication::changeOverrideCursor(QCursor(ShapeOf(cursor)));
    } else {
        QGuiApplication::setOverrideCursor(QCursor(ShapeOf(cursor)));
    }
}

TForm* TScreen::ActiveForm() const
{
    // Prefers Qt's active window when it is a toolkit form, then the last entry of
    // TForm::ModalForms, then the main form.
    if (auto* form = qobject_cast<TForm*>(QApplication::activeWindow())) return form;
    if (!TForm::ModalForms().empty()) return TForm::ModalForms().back();
    return Application() ? Application()->MainForm() : nullptr;
}

int TScreen::Width() const
{
    QScreen* screen = QGuiApplication::primaryScreen();
    // Without a primary screen the size reads as 0.
    return screen ? screen->geometry().width() : 0;
}

int TScreen::Height() const
{
    QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry().height() : 0;
}

// Saves the cursor before setting the new one, so nested hourglasses unwind in reverse order.
THourglass::THourglass(TCursor cursor) : saved_(Screen().Cursor()) { Screen().SetCursor(cursor); }

THourglass::~THourglass() { Screen().SetCursor(saved_); }
