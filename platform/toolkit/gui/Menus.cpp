/*
 * Builds menus from trees of TMenuItem, each owning a QAction parented to the item, whose text,
 * state and short-cut SyncAction copies from the item's fields. An item keeps its sub-items in
 * items_ and Rebuild puts their actions into its container: its own sub-menu, a main menu's bar,
 * or a pop-up menu's QMenu, all given one shared style that lets items with draw or measure
 * handlers paint and size themselves. TMenu holds the root item, and IsShortCut finds an item by
 * its short-cut through that tree and clicks it. Before a bar, pop-up or sub-menu shows, the
 * owning TMenu receives the MenuShowingEvent.
 */
#include "platform/toolkit/gui/Menus.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QProxyStyle>
#include <QStyleOptionMenuItem>
#include <algorithm>

namespace {

// Added to the width a pop-up item's OnMeasureItem asks for; bar items get exactly what they ask.
constexpr int kCheckMarkWidth = 12;

// Lets an item with draw or measure handlers paint and size itself; every other item, and
// everything around the items, is left to the application's style.
class TOwnerDrawMenuStyle : public QProxyStyle {
public:
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget) const override
    {
        if (type == CT_MenuItem || type == CT_MenuBarItem) {
            // The item is found by its shown text, so with two visible items both reading "Save",
            // the first one's handler sizes both.
            if (TMenuItem* item = MeasuredItem(option, widget); item && item->OnMeasureItem) {
                int width = 0;
                int height = 0;
                item->OnMeasureItem(item, width, height);
                // Like the system, a pop-up item gets the check mark's width beyond what it asked.
                if (type == CT_MenuItem) width += kCheckMarkWidth;
                return QSize(width, height);
            }
        }
        return QProxyStyle::sizeFromContents(type, option, size, widget);
    }

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override
    {
        if (element == CE_MenuItem || element == CE_MenuBarItem) {
            if (TMenuItem* item = DrawnItem(option, widget); item && item->OnDrawItem) {
                // The handler gets the item, the painter, the item's rectangle and whether it is
                // highlighted; returning skips the style's own painting of that item entirely.
                item->OnDrawItem(item, *painter, option->rect, option->state & State_Selected);
                return;
            }
        }
        QProxyStyle::drawControl(element, option, painter, widget);
    }

    // An owner-drawn pop-up keeps a 3-pixel frame for its border and shadow, and no margins.
    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override
    {
        // Only pop-ups with at least one owner-drawn action change metrics; a menu bar and plain
        // pop-ups keep the style's values.
        if (qobject_cast<const QMenu*>(widget) && OwnerDrawn(widget)) {
            if (metric == PM_MenuPanelWidth) return 3;
            if (metric == PM_MenuHMargin || metric == PM_MenuVMargin) return 0;
        }
        return QProxyStyle::pixelMetric(metric, option, widget);
    }

private:
    static bool OwnerDrawn(const QWidget* widget)
    {
        const QList<QAction*> actions = ActionsOf(widget);
        return std::any_of(actions.begin(), actions.end(), [](const QAction* action) {
            const TMenuItem* item = TMenuItem::OfAction(action);
            return item && item->OnDrawItem;
        });
    }

    static QList<QAction*> ActionsOf(const QWidget* widget) { return widget ? widget->actions() : QList<QAction*>(); }

    static TMenuItem* DrawnItem(const QStyleOption* option, const QWidget* widget)
    {
        const QAction* action = nullptr;
        // The action drawn is the one under the centre of the rectangle being painted.
        if (const auto* menu = qobject_cast<const QMenu*>(widget))
            action = menu->actionAt(option->rect.center());
        else if (const auto* bar = qobject_cast<const QMenuBar*>(widget))
            action = bar->actionAt(option->rect.center());
        return TMenuItem::OfAction(action);
    }

    // The style is asked for sizes by text; items that read alike measure alike.
    static TMenuItem* MeasuredItem(const QStyleOption* option, const QWidget* widget)
    {
        const auto* menuOption = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
        if (!menuOption) return nullptr;
        const bool separator = menuOption->menuItemType == QStyleOptionMenuItem::Separator;
        // Only the text before a tab is compared, so a short-cut shown after the tab does not stop
        // the match.
        const QString text = menuOption->text.section(QLatin1Char('\t'), 0, 0);
        for (QAction* action : ActionsOf(widget)) {
            // For a separator the first visible separator action is taken, whichever one is being
            // measured.
            if (action->isSeparator() != separator || !action->isVisible()) continue;
            if (separator || action->text() == text) return TMenuItem::OfAction(action);
        }
        return nullptr;
    }
};

void TellMenuShowing(TMenu* menu)
{
    if (!menu) return;
    // Sent synchronously, so the menu's handlers run before the menu appears; a null menu is
    // skipped.
    QEvent showing(MenuShowingEvent());
    QCoreApplication::sendEvent(menu, &showing);
}

QStyle* OwnerDrawMenuStyle()
{
    // One style serves every menu and bar; qApp owns it, and the QPointer lets it be made again if
    // qApp deletes it.
    static QPointer<TOwnerDrawMenuStyle> style;
    if (!style) {
        style = new TOwnerDrawMenuStyle;
        style->setParent(qApp);
    }
    return style;
}

}  // namespace

QEvent::Type MenuShowingEvent()
{
    // Registered on the first call only, so every later call gives the same event type.
    static const auto type = QEvent::Type(QEvent::registerEventType());
    return type;
}

TShortCut ShortCut(int key, TShiftState shift)
{
    // Key 0 gives an empty short-cut; the keypad modifier is dropped so a keypad key matches the
    // same short-cut as its main-keyboard twin.
    if (key == 0) return {};
    return QKeySequence(QKeyCombination(shift & ~Qt::KeypadModifier, Qt::Key(key)));
}

TShortCut TextToShortCut(const QString& text)
{
    const QKeySequence seq = QKeySequence::fromString(text.trimmed(), QKeySequence::PortableText);
    // Only the first key of a multi-key sequence is kept; empty or unknown text gives an empty
    // short-cut.
    if (seq.isEmpty() || seq[0].key() == Qt::Key_unknown) return {};
    return QKeySequence(seq[0]);
}

QString ShortCutToText(const TShortCut& shortCut) { return shortCut.toString(QKeySequence::PortableText); }

// -- TMenuItem

TMenuItem::TMenuItem(QObject* owner) : TComponent(owner), action_(new QAction(this))
{
    connect(action_, &QAction::triggered, this, [this] {
        // Click, not Qt's toggle, then decides whether Checked changes.
        SyncAction();  // Qt toggles a checkable action itself; Checked stays ours.
        Guarded([this] { Click(); });
    });
}

TMenuItem::~TMenuItem()
{
    // parent_ is cleared on each child before any deletion, so a child's own destructor does not
    // call Remove on this item; children with an owner or a QObject parent are only detached.
    Destroying();
    if (parent_) parent_->Remove(this);
    while (!items_.empty()) {
        TMenuItem* child = items_.back();
        items_.pop_back();
        child->parent_ = nullptr;
        if (!child->Owner() && !child->parent()) delete child;
    }
}

void TMenuItem::SetCaption(const QString& caption)
{
    caption_ = caption;
    SyncAction();
}

void TMenuItem::SetShortCut(const TShortCut& shortCut)
{
    shortCut_ = shortCut;
    SyncAction();
}

void TMenuItem::SetChecked(bool checked)
{
    // Setting the same value does nothing: no sibling unchecking and no sync.
    if (checked_ == checked) return;
    checked_ = checked;
    // Checking a radio item unchecks the other radio items of its parent with the same groupIndex.
    if (checked_ && radioItem_) UncheckGroupSiblings();
    SyncAction();
}

void TMenuItem::SetRadioItem(bool radio)
{
    radioItem_ = radio;
    if (checked_ && radioItem_) UncheckGroupSiblings();
}

void TMenuItem::SetEnabled(bool enabled)
{
    enabled_ = enabled;
    SyncAction();
}

void TMenuItem::SetVisible(bool visible)
{
    visible_ = visible;
    SyncAction();
}

void TMenuItem::SetHint(const QString& hint)
{
    hint_ = hint;
    SyncAction();
}

void TMenuItem::UncheckGroupSiblings()
{
    if (!parent_) return;
    for (TMenuItem* sibling : parent_->items_)
        if (sibling != this && sibling->radioItem_ && sibling->groupIndex_ == groupIndex_ && sibling->checked_) {
            // Fields are written directly rather than through SetChecked, so unchecking does not
            // start another group pass.
            sibling->checked_ = false;
            sibling->SyncAction();
        }
}

void TMenuItem::SyncAction()
{
    action_->setText(caption_);
    action_->setSeparator(IsLine());
    action_->setEnabled(enabled_);
    action_->setVisible(visible_);
    action_->setStatusTip(hint_);
    // The action is checkable only while checked, so an unchecked item shows no check mark at all.
    action_->setCheckable(checked_);
    action_->setChecked(checked_);
    // Shown in the menu; matched by the form's dispatch, so Qt takes it only inside the menu.
    action_->setShortcutContext(Qt::WidgetShortcut);
    action_->setShortcut(shortCut_);
}

void TMenuItem::Click()
{
    // A disabled item ignores clicks, from the menu or a short-cut. With autoCheck a radio item
    // always ends checked, so clicking a checked one keeps it; any other item toggles.
    if (!enabled_) return;
    if (autoCheck_) SetChecked(radioItem_ ? true : !checked_);
    if (OnClick) OnClick(this);
}

TMenuItem* TMenuItem::Items(int index) const
{
    if (index < 0 || index >= Count()) return nullptr;
    return items_[size_t(index)];
}

int TMenuItem::MenuIndex() const
{
    // -1 when the item has no parent; otherwise its position among the parent's items.
    if (!parent_) return -1;
    auto it = std::find(parent_->items_.begin(), parent_->items_.end(), this);
    return int(it - parent_->items_.begin());
}

void TMenuItem::Add(TMenuItem* item) { Insert(Count(), item); }

void TMenuItem::Insert(int index, TMenuItem* item)
{
    // Null or the item itself are ignored; an item with a parent leaves it first, and the index is
    // clamped, so Insert(99) into 3 items appends at 3.
    if (!item || item == this) return;
    if (item->parent_) item->parent_->Remove(item);
    index = std::clamp(index, 0, Count());
    items_.insert(items_.begin() + index, item);
    item->parent_ = this;
    Rebuild();
}

void TMenuItem::Remove(TMenuItem* item)
{
    auto it = std::find(items_.begin(), items_.end(), item);
    if (it == items_.end()) return;
    items_.erase(it);
    item->parent_ = nullptr;
    Rebuild();
}

void TMenuItem::Delete(int index)
{
    TMenuItem* item = Items(index);
    if (!item) return;
    Remove(item);
    // An item with an owner is only detached; an ownerless one is deleted here.
    if (!item->Owner()) delete item;
}

void TMenuItem::Clear()
{
    while (!items_.empty()) Delete(Count() - 1);
}

TMenuItem* TMenuItem::Find(const QString& caption) const
{
    for (TMenuItem* item : items_)
        if (StripAccel(item->caption_).compare(StripAccel(caption), Qt::CaseInsensitive) == 0) return item;
    return nullptr;
}

TMenuItem* TMenuItem::FindShortCut(const TShortCut& shortCut)
{
    // A disabled or hidden item hides its whole subtree from the search, which goes depth first in
    // item order.
    if (!enabled_ || !visible_) return nullptr;
    if (!shortCut_.isEmpty() && shortCut_ == shortCut) return this;
    for (TMenuItem* item : items_)
        if (TMenuItem* found = item->FindShortCut(shortCut)) return found;
    return nullptr;
}

QMenu* TMenuItem::SubMenu()
{
    if (!subMenu_) {
        // Made on first need and owned by the item through unique_ptr, not by a QObject parent.
        subMenu_ = std::make_unique<QMenu>();
        subMenu_->setStyle(OwnerDrawMenuStyle());
        // Opening an item with sub-items raises its OnClick, so handlers can set the items up.
        connect(subMenu_.get(), &QMenu::aboutToShow, this, [this] {
            TellMenuShowing(GetParentMenu());
            Guarded([this] {
                if (OnClick) OnClick(this);
            });
        });
        // The sub-menu becomes the container only when none is set, so a root item placed in a bar
        // keeps the bar.
        if (!container_) container_ = subMenu_.get();
        action_->setMenu(subMenu_.get());
    }
    return subMenu_.get();
}

void TMenuItem::SetContainer(QWidget* container)
{
    // The child actions leave the old container; with a null container they are then in no widget.
    if (container_)
        for (TMenuItem* item : items_) container_->removeAction(item->action_);
    container_ = container;
    if (container_) Rebuild();
}

void TMenuItem::Rebuild()
{
    if (IsDestroying()) return;
    // An item gaining sub-items without a container gets a sub-menu to hold them.
    if (!container_ && !items_.empty()) SubMenu();
    // While its own sub-menu is the container, the action opens it only when there are items, so
    // an emptied item turns back into a plain entry.
    if (subMenu_ && container_ == subMenu_.get()) action_->setMenu(items_.empty() ? nullptr : subMenu_.get());
    if (!container_) return;
    // Every action is removed and re-added in items_ order, so the shown order always follows
    // items_; sub-items with sub-items get their sub-menu before their action is added.
    for (QAction* a : container_->actions()) container_->removeAction(a);
    for (TMenuItem* item : items_) {
        if (!item->items_.empty()) item->SubMenu();
        container_->addAction(item->action_);
    }
}

// -- TMenu

TMenuItem* TMenuItem::OfAction(const QAction* action)
{
    return action ? qobject_cast<TMenuItem*>(action->parent()) : nullptr;
}

TMenu* TMenuItem::GetParentMenu() const
{
    const TMenuItem* root = this;
    while (root->parent_) root = root->parent_;
    // The TMenu is the QObject parent of the topmost item; null when that parent is no TMenu.
    return qobject_cast<TMenu*>(root->parent());
}

TMenu::TMenu(QObject* owner) : TComponent(owner), items_(new TMenuItem(this)) {}

bool TMenu::IsShortCut(int key, TShiftState shift)
{
    const TShortCut wanted = ShortCut(key, shift);
    if (wanted.isEmpty()) return false;
    TMenuItem* found = nullptr;
    // Each top item's subtree is searched in turn until one yields a match.
    for (int i = 0; i < items_->Count() && !found; ++i) found = items_->Items(i)->FindShortCut(wanted);
    if (!found) return false;
    std::vector<TMenuItem*> chain;
    // The parents between the found item and the root are collected innermost first and raised
    // outermost first, as opening the menus down to the item would: for File > Recent > Item,
    // File's OnClick, then Recent's, then Item's Click.
    for (TMenuItem* p = found->Parent(); p && p != items_; p = p->Parent()) chain.push_back(p);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        if ((*it)->OnClick) (*it)->OnClick(*it);
    found->Click();
    return true;
}

// -- TMainMenu

TMainMenu::TMainMenu(QObject* owner) : TMenu(owner) {}

TMainMenu::~TMainMenu()
{
    Destroying();
    // The bar is a child of its form's widget, so the root is detached from it here rather than
    // deleting the bar.
    if (bar_) Items()->SetContainer(nullptr);
}

QMenuBar* TMainMenu::MenuBar(QWidget* parent)
{
    if (!bar_) {
        // Created once; a later call's parent is ignored. The destroyed connection clears bar_
        // when the parent widget deletes the bar.
        bar_ = new QMenuBar(parent);
        bar_->setStyle(OwnerDrawMenuStyle());
        bar_->installEventFilter(this);
        connect(bar_, &QObject::destroyed, this, [this] { bar_ = nullptr; });
        Items()->SetContainer(bar_);
    }
    return bar_;
}

bool TMainMenu::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == bar_ && event->type() == QEvent::Show) TellMenuShowing(this);
    // Returning false lets the bar still receive every event it is sent.
    return false;
}

template <class Take>
bool TMainMenu::OpenTopItem(Take&& take)
{
    // Without a bar nothing opens; the first visible, enabled top item that `take` accepts is made
    // active, which opens it.
    if (!bar_) return false;
    for (int i = 0; i < Items()->Count(); ++i) {
        TMenuItem* item = Items()->Items(i);
        if (item->Visible() && item->Enabled() && take(item)) {
            bar_->setActiveAction(item->Action());
            return true;
        }
    }
    return false;
}

bool TMainMenu::OpenAccelerator(QChar ch)
{
    return OpenTopItem([ch](TMenuItem* item) { return IsAccel(ch, item->Caption()); });
}

bool TMainMenu::OpenFirst()
{
    return OpenTopItem([](TMenuItem*) { return true; });
}

// -- TPopupMenu

TPopupMenu::TPopupMenu(QObject* owner) : TMenu(owner) {}

TPopupMenu::~TPopupMenu()
{
    Destroying();
    // The root leaves the pop-up before menu_ deletes the QMenu.
    Items()->SetContainer(nullptr);
}

QMenu* TPopupMenu::Menu()
{
    if (!menu_) {
        menu_ = std::make_unique<QMenu>();
        menu_->setStyle(OwnerDrawMenuStyle());
        connect(menu_.get(), &QMenu::aboutToShow, this, [this] { TellMenuShowing(this); });
        Items()->SetContainer(menu_.get());
    }
    return menu_.get();
}

void TPopupMenu::Popup(int x, int y)
{
    // OnPopup runs before the menu is built or shown, so handlers can change the items; x and y
    // are screen coordinates.
    if (OnPopup) OnPopup(this);
    Menu()->popup(QPoint(x, y));
}
