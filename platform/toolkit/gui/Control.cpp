/*
 * Gives TControl its behaviour on top of its Qt widget: alignment, hints, colours, focus and exit
 * handling, pop-up menus and key rules, plus free helpers for plain widgets and '&' captions.
 * SetAlign attaches one TAligner per parent, found again by object name. The aligner filters
 * events of the parent and its aligned children and calls AlignControls, which carves the parent's
 * contents rectangle edge by edge. Leaving a control goes through DoExit: HandOver first, then
 * RaiseExit, where a SetFocus made during OnExit sets a flag that makes the exit fail.
 */
#include "platform/toolkit/gui/Control.h"

#include "platform/toolkit/gui/Form.h"
#include "platform/toolkit/gui/Menus.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMenuBar>
#include <QPointer>
#include <algorithm>
#include <utility>
#include <vector>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace {

// Watches a parent and its aligned children, and places the children again when needed.
class TAligner : public QObject {
public:
    explicit TAligner(QWidget* parent) : QObject(parent), parent_(parent)
    {
        // The object name lets AlignerOf find this aligner again instead of adding another.
        setObjectName(QStringLiteral("toolkitAligner"));
        parent->installEventFilter(this);
    }

    void Watch(QWidget* child)
    {
        // A dynamic property marks a child already watched, so repeated SetAlign calls install the
        // filter only once.
        if (!child->property("toolkitAligned").toBool()) {
            child->setProperty("toolkitAligned", true);
            child->installEventFilter(this);
        }
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::ChildRemoved:
        case QEvent::LayoutRequest:
            // placing_ blocks re-entry, since setGeometry inside AlignControls sends Resize events
            // to the children that would otherwise start another placement. Only the parent and
            // its direct children trigger one.
            if (!placing_ && (watched == parent_ || watched->parent() == parent_)) {
                placing_ = true;
                AlignControls(parent_);
                placing_ = false;
            }
            break;
        default:
            break;
        }
        return false;
    }

private:
    QWidget* parent_;
    bool placing_ = false;
};

TAligner* AlignerOf(QWidget* parent)
{
    // Looks for an existing aligner among the parent's children; a new one is a child of the
    // parent and is deleted with it.
    for (QObject* child : parent->children())
        if (child->objectName() == QLatin1String("toolkitAligner"))
            if (auto* aligner = dynamic_cast<TAligner*>(child)) return aligner;
    return new TAligner(parent);
}

}  // namespace

TControl::TControl(QWidget* self) : self_(self) { InstallControlEventRouter(); }

void TControl::SetAlign(TAlign align)
{
    align_ = align;
    QWidget* parent = self_->parentWidget();
    // A control without a parent widget, or one that is a window, keeps the value but is not
    // placed.
    if (!parent || self_->isWindow()) return;
    AlignerOf(parent)->Watch(self_);
    AlignControls(parent);
}

void AlignControls(QWidget* parent)
{
    // Starts from the parent's contents rectangle and shrinks it as each edge control takes its
    // strip.
    QRect area = parent->contentsRect();
    // A menu bar the form placed itself (no layout) takes the top.
    for (QObject* child : parent->children()) {
        auto* bar = qobject_cast<QMenuBar*>(child);
        // Only a visible menu bar on a parent without a layout counts; the +1 is needed because
        // QRect's bottom is inclusive.
        if (bar && !parent->layout() && !bar->isHidden()) area.setTop(std::max(area.top(), bar->geometry().bottom() + 1));
    }
    // One bucket per TAlign value, indexed by the enum (alNone to alClient is 0 to 5); windows,
    // hidden widgets and alNone controls are left out.
    std::vector<std::pair<TControl*, QWidget*>> aligned[6];
    for (QObject* child : parent->children()) {
        auto* w = qobject_cast<QWidget*>(child);
        if (!w || w->isWindow() || w->isHidden()) continue;
        auto* control = dynamic_cast<TControl*>(w);
        if (control && control->Align() != alNone) aligned[control->Align()].push_back({control, w});
    }
    // Top controls keep their current y order, bottom ones go from the lowest up, left ones by x,
    // and right ones from the rightmost; stable_sort keeps the child order for ties.
    auto byTop = [](const auto& a, const auto& b) { return a.second->y() < b.second->y(); };
    auto byLeft = [](const auto& a, const auto& b) { return a.second->x() < b.second->x(); };
    std::stable_sort(aligned[alTop].begin(), aligned[alTop].end(), byTop);
    std::stable_sort(aligned[alBottom].begin(), aligned[alBottom].end(), [&](const auto& a, const auto& b) { return byTop(b, a); });
    std::stable_sort(aligned[alLeft].begin(), aligned[alLeft].end(), byLeft);
    std::stable_sort(aligned[alRight].begin(), aligned[alRight].end(), [&](const auto& a, const auto& b) { return byLeft(b, a); });
    // Top strips take the full width first, so left and right controls get only the height that
    // top and bottom leave. For example, a 400x300 area with a 30-high top bar and a 20-high
    // bottom bar gives left controls 250 of height starting at y 30.
    for (auto& [c, w] : aligned[alTop]) {
        w->setGeometry(area.left(), area.top(), area.width(), w->height());
        area.setTop(area.top() + w->height());
    }
    for (auto& [c, w] : aligned[alBottom]) {
        // With an inclusive bottom of 299 and a height of 20, the bar starts at 280 and the area's
        // bottom becomes 279.
        w->setGeometry(area.left(), area.bottom() - w->height() + 1, area.width(), w->height());
        area.setBottom(area.bottom() - w->height());
    }
    for (auto& [c, w] : aligned[alLeft]) {
        w->setGeometry(area.left(), area.top(), w->width(), area.height());
        area.setLeft(area.left() + w->width());
    }
    for (auto& [c, w] : aligned[alRight]) {
        w->setGeometry(area.right() - w->width() + 1, area.top(), w->width(), area.height());
        area.setRight(area.right() - w->width());
    }
    // Each client control gets the whole remainder, so several of them overlap.
    for (auto& [c, w] : aligned[alClient]) w->setGeometry(area);
}

TControl::~TControl() = default;

TControl* TControl::Of(const QWidget* widget)
{
    // Walks up the parents but stops at the window edge, so a control of another window is never
    // returned.
    for (QWidget* w = const_cast<QWidget*>(widget); w; w = w->parentWidget()) {
        if (auto* control = dynamic_cast<TControl*>(w)) return control;
        if (w->isWindow()) break;
    }
    return nullptr;
}

namespace {

// The widget's parent; for a popup window (a combo's list) the widget it was opened from, so
// the popup counts as part of it; null for any other window.
QWidget* HolderOf(const QWidget* widget)
{
    if (!widget->isWindow()) return widget->parentWidget();
    return widget->windowType() == Qt::Popup ? widget->parentWidget() : nullptr;
}

}  // namespace

TControl* TControl::FocusOwnerOf(const QWidget* widget)
{
    // Unlike Of, this passes through popup windows to the widget that opened them and stops at any
    // other window.
    for (QWidget* w = const_cast<QWidget*>(widget); w; w = HolderOf(w))
        if (auto* control = dynamic_cast<TControl*>(w)) return control;
    return nullptr;
}

void TControl::DoEnter()
{
    if (OnEnter) OnEnter(self_);
}

// OnExit is not raised when HandOver refuses.
bool TControl::DoExit() { return HandOver() && RaiseExit(); }

bool TControl::RaiseExit()
{
    // Without a handler the exit always succeeds.
    if (!OnExit) return true;
    // The handler may take its control away with it (a grid's cell editor).
    const QPointer<QWidget> alive(self_);
    // focusKept_ is reset first so that only a SetFocus made during this OnExit counts; exiting_
    // tells SetFocus it is inside one.
    focusKept_ = false;
    exiting_ = true;
    try {
        OnExit(self_);
    } catch (...) {
        // When the handler throws, the flag is cleared only if the control still exists, and the
        // error goes on.
        if (alive) exiting_ = false;
        throw;
    }
    // A control deleted by its own handler counts as left, and its members are not touched.
    if (!alive) return true;
    exiting_ = false;
    // Clears focusKept_ and answers false if the handler called SetFocus on this control.
    return !std::exchange(focusKept_, false);
}

void TControl::SetHint(const QString& hint)
{
    hint_ = hint;
    // The tool tip is cleared rather than the hint, so turning ShowHint back on shows the hint
    // again.
    self_->setToolTip(showHint_ ? hint_ : QString());
}

void TControl::SetShowHint(bool show)
{
    showHint_ = show;
    self_->setToolTip(showHint_ ? hint_ : QString());
}

void TControl::SetColor(TColor color)
{
    color_ = color;
    const QPalette::ColorRole role = ColorRole();
    QPalette palette = self_->palette();
    // clDefault takes this role's colour from the application palette for the widget, undoing an
    // earlier change.
    palette.setColor(role, color == clDefault ? QApplication::palette(self_).color(role) : ToQColor(color));
    // A window colour paints only when the widget fills its background, so filling is on for a
    // custom colour and off for clDefault.
    if (role == QPalette::Window) self_->setAutoFillBackground(color != clDefault);
    self_->setPalette(palette);
}

void TControl::SetFontColor(TColor color)
{
    fontColor_ = color;
    QPalette palette = self_->palette();
    const QPalette defaults = QApplication::palette(self_);
    // The colour goes into all three text roles, so labels, edits and buttons all follow it.
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(role, color == clDefault ? defaults.color(role) : ToQColor(color));
    self_->setPalette(palette);
}

bool TControl::CanFocus() const { return CanFocusWidget(self_); }

void TControl::SetFocus()
{
    // A control that cannot take the focus now stays as it is; the window goes on.
    if (exiting_) focusKept_ = true;
    if (CanFocus()) self_->setFocus(Qt::OtherFocusReason);
}

TPopupMenu* TControl::PopupMenu() const { return popupMenu_.data(); }

void TControl::SetPopupMenu(TPopupMenu* menu)
{
    popupMenu_ = menu;
    self_->setContextMenuPolicy(menu ? Qt::CustomContextMenu : Qt::DefaultContextMenu);
    // The lambda is connected only once; later calls only change popupMenu_, which the lambda
    // reads on each request.
    if (popupConnected_) return;
    popupConnected_ = true;
    QObject::connect(self_, &QWidget::customContextMenuRequested, self_, [this](const QPoint& pos) {
        // popupMenu_ is a QPointer, so a freed menu reads as null and nothing opens.
        TPopupMenu* popup = popupMenu_.data();
        if (!popup || !popup->AutoPopup()) return;
        popup->SetPopupComponent(self_);
        const QPoint global = self_->mapToGlobal(pos);
        // Errors from the menu are reported instead of being thrown into the Qt event loop.
        Guarded([&] { popup->Popup(global.x(), global.y()); });
    });
}

bool TControl::WantsKey(int key, TShiftState) const { return WidgetWantsKey(self_, key); }

bool TControl::TakesText() const { return WidgetTakesText(self_); }

void TControl::KeyUp(int& key, TShiftState shift)
{
    if (OnKeyUp) OnKeyUp(self_, key, shift);
}

bool WidgetWantsKey(const QWidget* self_, int key)
{
    if (auto* view = qobject_cast<const QAbstractItemView*>(self_)) {
        // An item view wants Tab only when its tab navigation is on. It wants other keys only
        // while the focus is inside one of its children, such as the cell editor, and never on the
        // view itself.
        if (key == Qt::Key_Tab) return view->tabKeyNavigation();
        // An open cell editor keeps Enter and Escape for itself.
        QWidget* focus = QApplication::focusWidget();
        return focus && focus != view && view->isAncestorOf(focus);
    }
    if (auto* plain = qobject_cast<const QPlainTextEdit*>(self_))
        return !plain->isReadOnly() && (key == Qt::Key_Return || (key == Qt::Key_Tab && !plain->tabChangesFocus()));
    if (auto* rich = qobject_cast<const QTextEdit*>(self_))
        return !rich->isReadOnly() && (key == Qt::Key_Return || (key == Qt::Key_Tab && !rich->tabChangesFocus()));
    // A combo keeps the keys only while its list is open.
    if (auto* combo = qobject_cast<const QComboBox*>(self_)) return combo->view() && combo->view()->isVisible();
    return false;
}

bool WidgetTakesText(const QWidget* w)
{
    return qobject_cast<const QLineEdit*>(w) || qobject_cast<const QPlainTextEdit*>(w) ||
           qobject_cast<const QTextEdit*>(w) || qobject_cast<const QAbstractSpinBox*>(w) ||
           qobject_cast<const QComboBox*>(w) || qobject_cast<const QAbstractItemView*>(w);
}

bool CanFocusWidget(const QWidget* widget)
{
    if (!widget || !widget->isEnabled()) return false;
    // A window can take the focus whenever it is enabled. A child must also be visible up to its
    // window, so a control on a hidden page of a shown window cannot.
    return widget->isWindow() || widget->isVisibleTo(widget->window());
}

bool IsAccel(QChar ch, const QString& caption)
{
    // Stops one short of the end, because a trailing '&' has no letter. Only the first single '&'
    // counts, and a doubled "&&" is skipped: in "Save && &Close" the accelerator is 'C', compared
    // case-insensitively.
    for (qsizetype i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] != QLatin1Char('&')) continue;
        if (caption[i + 1] == QLatin1Char('&')) {
            ++i;
            continue;
        }
        return caption[i + 1].toUpper() == ch.toUpper();
    }
    return false;
}

QString StripAccel(const QString& caption)
{
    QString out;
    out.reserve(caption.size());
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption[i] == QLatin1Char('&')) {
            // A doubled "&&" gives one '&', and a lone '&', trailing or not, is dropped, so "&File
            // && Edit" becomes "File & Edit".
            if (i + 1 < caption.size() && caption[i + 1] == QLatin1Char('&')) {
                out += QLatin1Char('&');
                ++i;
            }
            continue;
        }
        out += caption[i];
    }
    return out;
}
