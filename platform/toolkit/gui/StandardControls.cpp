/*
 * Implements the standard controls. Each one is a Qt widget joined with TControl. TWidgetStrings
 * turns a memo's lines, a combo's items and a list's rows into a TStrings through a table of
 * lambdas (TOps) over the widget, and keeps an object pointer beside each line. Events that Qt
 * raises, such as typing or clicking, reach the handlers through Guarded. The program's own
 * setters block the widget's signals while they change it and then call the handler directly, so
 * each change raises one event and a handler's error reaches the caller. The last two functions
 * measure how wide a window may grow to fit its wrapped labels.
 */
#include "platform/toolkit/gui/StandardControls.h"

#include "platform/toolkit/gui/UiHost.h"

#include <QAbstractItemView>
#include <QGuiApplication>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QSignalBlocker>
#include <QStyle>
#include <QTextBlock>
#include <QTextCursor>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// Maps an alignment to Qt's horizontal flag; taLeftJustify and any value not listed give
// Qt::AlignLeft.
Qt::Alignment HorizontalOf(TAlignment alignment)
{
    switch (alignment) {
    case taRightJustify:
        return Qt::AlignRight;
    case taCenter:
        return Qt::AlignHCenter;
    case taLeftJustify:
        break;
    }
    return Qt::AlignLeft;
}

// Maps a layout to Qt's vertical flag; tlTop and any value not listed give Qt::AlignTop.
Qt::Alignment VerticalOf(TTextLayout layout)
{
    switch (layout) {
    case tlCenter:
        return Qt::AlignVCenter;
    case tlBottom:
        return Qt::AlignBottom;
    case tlTop:
        break;
    }
    return Qt::AlignTop;
}

// Qt's own mnemonics stay off: the form's dispatch handles accelerators.
QString ButtonText(const QString& caption) { return StripAccel(caption); }

// A Qt signal that raises one of the control's events. It runs inside Qt's event handling, so
// a handler's error is reported there.
auto RaiseGuarded(const TNotifyEvent& event, QObject* sender)
{
    // The event is captured by reference, so a handler assigned after the connection is made is
    // still the one called. The connections use the control as context, so they end when the
    // control is destroyed.
    return [&event, sender] {
        Guarded([&event, sender] {
            if (event) event(sender);
        });
    };
}

}  // namespace

// -- TWidgetStrings

void TWidgetStrings::Check(int index, bool allowEnd) const
{
    // With Count() == 3, the valid indexes are 0 to 2; with allowEnd they are 0 to 3, where 3
    // appends.
    const int limit = Count() + (allowEnd ? 1 : 0);
    if (index < 0 || index >= limit) throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
}

QString TWidgetStrings::Get(int index) const
{
    Check(index);
    return ops_.get(index);
}

void TWidgetStrings::Put(int index, const QString& text)
{
    Check(index);
    // Changing and Changed bracket every edit made through the list.
    Changing();
    ops_.put(index, text);
    Changed();
}

void* TWidgetStrings::GetObject(int index) const
{
    Check(index);
    // objects_ can be shorter than the line count when lines were added in the widget itself; a
    // missing slot reads as null.
    return size_t(index) < objects_.size() ? objects_[size_t(index)] : nullptr;
}

void TWidgetStrings::PutObject(int index, void* object)
{
    Check(index);
    // Pads with nulls up to the line count so that any checked index has a slot.
    if (objects_.size() < size_t(Count())) objects_.resize(size_t(Count()), nullptr);
    objects_[size_t(index)] = object;
}

void TWidgetStrings::Insert(int index, const QString& text)
{
    Check(index, true);
    Changing();
    ops_.insert(index, text);
    // ops_.insert has already raised Count by one, so the padding is to the old count. Example: 3
    // lines and no objects, insert at 1: pad to 3, then insert a null, giving 4 slots that match
    // the 4 lines.
    if (objects_.size() < size_t(Count()) - 1) objects_.resize(size_t(Count()) - 1, nullptr);
    objects_.insert(objects_.begin() + index, nullptr);
    Changed();
}

void TWidgetStrings::Delete(int index)
{
    Check(index);
    Changing();
    ops_.remove(index);
    // An index past the stored objects had no object to drop.
    if (size_t(index) < objects_.size()) objects_.erase(objects_.begin() + index);
    Changed();
}

void TWidgetStrings::Clear()
{
    Changing();
    ops_.clear();
    objects_.clear();
    Changed();
}

// -- TLabel

TLabel::TLabel(QWidget* parent) : QLabel(parent), TControl(this)
{
    // Plain text, so '&' and '<' in a caption show as themselves and not as markup.
    setTextFormat(Qt::PlainText);
    SetAlignment(taLeftJustify);
}

void TLabel::SetCaption(const QString& caption)
{
    caption_ = caption;
    Refresh();
}

void TLabel::SetShowAccelChar(bool show)
{
    showAccelChar_ = show;
    Refresh();
}

void TLabel::SetAutoSize(bool autoSize)
{
    autoSize_ = autoSize;
    Refresh();
}

void TLabel::SetAlignment(TAlignment alignment)
{
    alignment_ = alignment;
    setAlignment(HorizontalOf(alignment_) | VerticalOf(layout_));
}

void TLabel::SetLayout(TTextLayout layout)
{
    layout_ = layout;
    setAlignment(HorizontalOf(alignment_) | VerticalOf(layout_));
}

void TLabel::Refresh()
{
    // The '&' marks are removed only while accelerators are on; with them off the caption shows as
    // written.
    const QString lines = MessageLines(caption_);
    setText(showAccelChar_ ? StripAccel(lines) : lines);
    if (autoSize_) adjustSize();
}

bool TLabel::DialogChar(QChar ch, TShiftState)
{
    // Declines when accelerators are off, when `ch` is not the caption's accelerator, or when
    // there is no focus control or it cannot take focus. True tells the dispatch that the key was
    // used.
    if (!showAccelChar_ || !IsAccel(ch, caption_) || !focusControl_ || !CanFocusWidget(focusControl_)) return false;
    focusControl_->setFocus(Qt::ShortcutFocusReason);
    return true;
}

// -- TEdit

bool TypesCharacter(QChar key)
{
    // Backspace (Ctrl+H) and Ctrl+letter edit; Tab, Enter and Esc count as typed, for a filter
    // to swallow as it always has.
    const char16_t c = key.unicode();
    // Codes 1 to 26 are Ctrl+A to Ctrl+Z. Tab (9), LF (10) and CR (13) are left out of that range,
    // so they count as typed. Example: Ctrl+C (3) gives false, Tab gives true, 'a' gives true, and
    // the null character gives false.
    const bool editing = c >= 1 && c <= 26 && c != u'\t' && c != u'\n' && c != u'\r';
    return !key.isNull() && !editing;
}

void KeepDigits(QChar& key, const QString& also)
{
    // Keys that type nothing pass unchanged. Example with `also` = "-": '7' and '-' stay, and 'x'
    // becomes the null character, which swallows it.
    if (!TypesCharacter(key)) return;
    const bool digit = key >= QLatin1Char('0') && key <= QLatin1Char('9');
    if (!digit && !also.contains(key)) key = QChar();
}

TEdit::TEdit(QWidget* parent) : QLineEdit(parent), TControl(this)
{
    // Typing raises OnChange here; SetText raises it itself, so a handler's error reaches the
    // program's caller.
    connect(this, &QLineEdit::textChanged, this, RaiseGuarded(OnChange, this));
}

void TEdit::SetText(const QString& text)
{
    // Setting the same text raises no OnChange.
    if (text == this->text()) return;
    {
        const QSignalBlocker quiet(this);
        setText(text);
    }
    if (OnChange) OnChange(this);
}

void TEdit::SetMaxLength(int length)
{
    // A negative length is treated as 0, and 0 leaves Qt's usual limit of 32767.
    maxLength_ = std::max(0, length);
    setMaxLength(maxLength_ > 0 ? maxLength_ : 32767);
}

void TEdit::SetPasswordChar(QChar ch)
{
    passwordChar_ = ch;
    // Only null versus non-null matters; Qt draws its own echo character.
    setEchoMode(ch.isNull() ? QLineEdit::Normal : QLineEdit::Password);
}

// -- TMemo

namespace {

TWidgetStrings::TOps MemoOps(QPlainTextEdit* memo)
{
    // Splitting an empty text still gives one empty string, so an empty memo is cleared to 0
    // lines. A memo holding just "\n" has 2 lines.
    auto lines = [memo] {
        QStringList list = memo->toPlainText().split(QLatin1Char('\n'));
        if (memo->document()->isEmpty()) list.clear();
        return list;
    };
    auto store = [memo](const QStringList& list) { memo->setPlainText(list.join(QLatin1Char('\n'))); };
    // Each edit reads every line, changes the list and writes the whole text back. Signals are not
    // blocked, so the memo's OnChange fires through the connection.
    auto change = [lines, store](auto edit) {
        QStringList list = lines();
        edit(list);
        store(list);
    };
    TWidgetStrings::TOps ops;
    ops.count = [lines] { return int(lines().size()); };
    // at() needs a valid row; TWidgetStrings::Check has already thrown for a bad index.
    ops.get = [lines](int i) { return lines().at(i); };
    ops.put = [change](int i, const QString& text) { change([&](QStringList& list) { list[i] = text; }); };
    ops.insert = [change](int i, const QString& text) { change([&](QStringList& list) { list.insert(i, text); }); };
    ops.remove = [change](int i) { change([&](QStringList& list) { list.removeAt(i); }); };
    ops.clear = [memo] { memo->clear(); };
    return ops;
}

}  // namespace

// lines_ is built after the QPlainTextEdit base, so `this` is already a working memo when MemoOps
// captures it.
TMemo::TMemo(QWidget* parent) : QPlainTextEdit(parent), TControl(this), lines_(MemoOps(this))
{
    connect(this, &QPlainTextEdit::textChanged, this, RaiseGuarded(OnChange, this));
}

void TMemo::SetText(const QString& text)
{
    {
        const QSignalBlocker quiet(this);
        // Unlike TEdit, there is no check for equal text: OnChange is raised on every call.
        setPlainText(MessageLines(text));
    }
    if (OnChange) OnChange(this);
}

bool TMemo::WantsKey(int key, TShiftState shift) const
{
    // Return is taken only when WantReturns is on and the memo is editable. Otherwise TControl
    // decides, and the form can send Enter to its Default button.
    if (key == Qt::Key_Return) return wantReturns_ && !isReadOnly();
    return TControl::WantsKey(key, shift);
}

// -- TButton

TButton::TButton(QWidget* parent) : QPushButton(parent), TControl(this)
{
    // Qt's auto-default would make any focused button the default; only SetDefault may do that
    // here.
    setAutoDefault(false);
    connect(this, &QPushButton::clicked, this, [this] { Guarded([this] { Click(); }); });
}

void TButton::SetCaption(const QString& caption)
{
    caption_ = caption;
    setText(ButtonText(caption));
}

void TButton::SetDefault(bool value)
{
    default_ = value;
    setDefault(value);
}

void TButton::Click()
{
    // The form gets the button's modal result before OnClick, so the handler can still change it.
    if (TForm* form = TForm::ParentForm(this)) form->SetModalResult(modalResult_);
    if (OnClick) OnClick(this);
}

// -- TCheckBox

TCheckBox::TCheckBox(QWidget* parent) : QCheckBox(parent), TControl(this)
{
    connect(this, &QCheckBox::stateChanged, this, [this] {
        // A handler may delete the box; the QPointer keeps Republish from running on a destroyed
        // object.
        const QPointer<TCheckBox> self(this);
        Guarded([this] {
            if (OnClick) OnClick(this);
        });
        if (self) Republish();
    });
}

void TCheckBox::Republish()
{
    // Qt tells a change only when the box differs from what it told last, and while a click is
    // being handled it does not note a change that the click's own handler makes (a tick
    // refused and put back): the next click would then go back to the refused state unheard,
    // and nothing would ask. The state the handler left is noted here, quietly.
    if (checkState() == Qt::PartiallyChecked) return;
    // The blocker stops this noting from emitting stateChanged, which would call OnClick a second
    // time.
    const QSignalBlocker quiet(this);
    checkStateSet();
}

void TCheckBox::SetCaption(const QString& caption)
{
    caption_ = caption;
    setText(ButtonText(caption));
}

void TCheckBox::SetChecked(bool checked)
{
    // isChecked() is false for a grayed box, so the second test lets SetChecked(false) still turn
    // grayed into unchecked.
    if (checked == isChecked() && checkState() != Qt::PartiallyChecked) return;
    {
        const QSignalBlocker quiet(this);
        setChecked(checked);
    }
    if (OnClick) OnClick(this);
}

TCheckBoxState TCheckBox::State() const
{
    switch (checkState()) {
    case Qt::Checked:
        return cbChecked;
    case Qt::PartiallyChecked:
        return cbGrayed;
    case Qt::Unchecked:
        break;
    }
    return cbUnchecked;
}

void TCheckBox::SetState(TCheckBoxState state)
{
    if (state == State()) return;
    // A grayed state needs tristate, so it is switched on here and stays on.
    if (state == cbGrayed) setTristate(true);
    {
        const QSignalBlocker quiet(this);
        setCheckState(state == cbChecked ? Qt::Checked : state == cbGrayed ? Qt::PartiallyChecked : Qt::Unchecked);
    }
    if (OnClick) OnClick(this);
}

void TCheckBox::SetAlignment(TAlignment alignment)
{
    alignment_ = alignment;
    setLayoutDirection(alignment == taLeftJustify ? Qt::RightToLeft : Qt::LeftToRight);
}

bool TCheckBox::DialogChar(QChar ch, TShiftState)
{
    if (!IsAccel(ch, caption_) || !CanFocus()) return false;
    SetFocus();
    // click() toggles through Qt, so OnClick comes from the stateChanged connection, inside
    // Guarded.
    click();
    return true;
}

// -- TRadioButton

TRadioButton::TRadioButton(QWidget* parent) : QRadioButton(parent), TControl(this)
{
    // toggled fires for the button losing the check and for the one gaining it; only the newly
    // checked one raises OnClick, so a switch raises it once.
    connect(this, &QRadioButton::toggled, this, [this](bool checked) {
        Guarded([this, checked] {
            if (checked && OnClick) OnClick(this);
        });
    });
}

void TRadioButton::SetCaption(const QString& caption)
{
    caption_ = caption;
    setText(ButtonText(caption));
}

void TRadioButton::SetChecked(bool checked)
{
    if (checked == isChecked()) return;
    {
        const QSignalBlocker quiet(this);
        setChecked(checked);
    }
    // Unchecking by program raises nothing.
    if (checked && OnClick) OnClick(this);
}

bool TRadioButton::DialogChar(QChar ch, TShiftState)
{
    if (!IsAccel(ch, caption_) || !CanFocus()) return false;
    SetFocus();
    SetChecked(true);
    return true;
}

// -- TComboBox

namespace {

TWidgetStrings::TOps ComboOps(QComboBox* combo)
{
    TWidgetStrings::TOps ops;
    ops.count = [combo] { return combo->count(); };
    ops.get = [combo](int i) { return combo->itemText(i); };
    ops.put = [combo](int i, const QString& text) { combo->setItemText(i, text); };
    // Inserting into an empty non-editable combo makes Qt select the new item; index -1 undoes
    // that, so no item counts as chosen.
    ops.insert = [combo](int i, const QString& text) {
        // The edit text of an editable combo stays what it was; a new item does not replace it.
        const QString text0 = combo->currentText();
        const QSignalBlocker quiet(combo);
        combo->insertItem(i, text);
        if (combo->isEditable()) combo->setEditText(text0);
        else if (combo->count() == 1) combo->setCurrentIndex(-1);
    };
    ops.remove = [combo](int i) {
        const QSignalBlocker quiet(combo);
        combo->removeItem(i);
    };
    // The signals are blocked, so clearing raises no event; an editable combo keeps its typed
    // text.
    ops.clear = [combo] {
        const QString text0 = combo->currentText();
        const QSignalBlocker quiet(combo);
        combo->clear();
        if (combo->isEditable()) combo->setEditText(text0);
    };
    return ops;
}

}  // namespace

TComboBox::TComboBox(QWidget* parent) : QComboBox(parent), TControl(this), items_(ComboOps(this))
{
    // NoInsert keeps Enter from adding the typed text to the items.
    setInsertPolicy(QComboBox::NoInsert);
    SetStyle(csDropDown);
    connect(this, QOverload<int>::of(&QComboBox::activated), this, [this] {
        // Set only while editing ends; the activated signal Qt sends then is ignored.
        if (finishingEdit_) return;
        Guarded([this] {
            if (OnSelect) OnSelect(this);
            // Order for a choice from the list: OnSelect, then OnClick, then OnChange.
            if (OnClick) OnClick(this);
            Change();
        });
    });
}

void TComboBox::Change()
{
    if (OnChange) OnChange(this);
}

void TComboBox::SetStyle(TComboBoxStyle style)
{
    style_ = style;
    const QString text0 = currentText();
    if (style != csDropDownList && !lineEdit()) {
        // Qt picks the item that the typed text names once the editing ends (the focus leaving
        // the box, Enter) and tells it as a choice from the list. The text was told as it was
        // typed, and a person who leaves the box chose nothing: that choice is not raised. Qt
        // answers the end of editing between the two notes below.
        auto* edit = new QLineEdit(this);
        // Slots run in the order they were connected: this one runs before the handler that
        // setLineEdit connects, and the one below runs after it.
        connect(edit, &QLineEdit::editingFinished, this, [this] { finishingEdit_ = true; });
        setLineEdit(edit);
        connect(edit, &QLineEdit::editingFinished, this, [this] { finishingEdit_ = false; });
    }
    // Leaving editable mode removes the line edit, so a later editable style builds a new one
    // above.
    setEditable(style != csDropDownList);
    if (QLineEdit* edit = lineEdit()) {
        if (maxLength_ > 0) edit->setMaxLength(maxLength_);
        // connectedEdit_ goes null when its edit is destroyed, so each new line edit gets its
        // textEdited connection exactly once.
        if (edit != connectedEdit_) {
            connectedEdit_ = edit;
            connect(edit, &QLineEdit::textEdited, this, [this] { Guarded([this] { Change(); }); });
        }
        // Restores the text read before the change of style.
        edit->setText(text0);
    }
}

void TComboBox::SetText(const QString& text)
{
    const QSignalBlocker quiet(this);
    if (isEditable()) {
        // Editable: an exact, case-sensitive match selects that item, and the edit text is set in
        // every case. List style: the match ignores case and no match gives index -1. Example:
        // with items "Red" and "Blue", "red" selects Red in list style. Signals stay blocked, so
        // nothing is raised.
        const int index = findText(text, Qt::MatchFixedString | Qt::MatchCaseSensitive);
        if (index >= 0) setCurrentIndex(index);
        setEditText(text);
    } else {
        setCurrentIndex(findText(text, Qt::MatchFixedString));
    }
}

void TComboBox::SetMaxLength(int length)
{
    maxLength_ = std::max(0, length);
    // Without a line edit the length is only stored; SetStyle applies it once an edit exists.
    if (QLineEdit* edit = lineEdit()) edit->setMaxLength(maxLength_ > 0 ? maxLength_ : 32767);
}

bool TComboBox::DroppedDown() const { return view() && view()->isVisible(); }

void TComboBox::SetDroppedDown(bool down)
{
    if (down) showPopup();
    else hidePopup();
}

void TComboBox::SetSorted(bool sorted)
{
    sorted_ = sorted;
    // Sorts the present items once; turning Sorted off leaves their order as it is.
    if (sorted) model()->sort(0);
}

void TComboBox::showPopup()
{
    // Raised before opening, so a handler can fill the items first.
    if (OnDropDown) OnDropDown(this);
    QComboBox::showPopup();
}

void TComboBox::hidePopup()
{
    // OnCloseUp fires only when a list that was open gets closed.
    const bool wasDown = DroppedDown();
    QComboBox::hidePopup();
    if (wasDown && OnCloseUp) OnCloseUp(this);
}

// -- TListBox

namespace {

TWidgetStrings::TOps ListOps(QListWidget* list)
{
    TWidgetStrings::TOps ops;
    ops.count = [list] { return list->count(); };
    ops.get = [list](int i) { return list->item(i)->text(); };
    ops.put = [list](int i, const QString& text) { list->item(i)->setText(text); };
    ops.insert = [list](int i, const QString& text) { list->insertItem(i, text); };
    // takeItem hands over the item, so it is deleted here.
    ops.remove = [list](int i) { delete list->takeItem(i); };
    ops.clear = [list] { list->clear(); };
    return ops;
}

}  // namespace

TListBox::TListBox(QWidget* parent) : QListWidget(parent), TControl(this), items_(ListOps(this)) {}

// -- TGroupBox, TScrollBox, TSplitter

TGroupBox::TGroupBox(QWidget* parent) : QGroupBox(parent), TControl(this) {}

TScrollBox::TScrollBox(QWidget* parent) : QScrollArea(parent), TControl(this)
{
    // The client widget belongs to the scroll area and follows its size while it is resizable.
    setWidget(new QWidget);
    setWidgetResizable(true);
}

TSplitter::TSplitter(Qt::Orientation orientation, QWidget* parent) : QSplitter(orientation, parent), TControl(this) {}

// -- TPanel

TPanel::TPanel(QWidget* parent) : QFrame(parent), TControl(this)
{
    SetColor(clBtnFace);
    UpdateMargins();
}

void TPanel::SetCaption(const QString& caption)
{
    caption_ = caption;
    update();
}

void TPanel::SetAlignment(TAlignment alignment)
{
    alignment_ = alignment;
    update();
}

void TPanel::SetBevelOuter(TBevelCut cut)
{
    bevelOuter_ = cut;
    UpdateMargins();
}

void TPanel::SetBevelInner(TBevelCut cut)
{
    bevelInner_ = cut;
    UpdateMargins();
}

void TPanel::SetBevelWidth(int width)
{
    bevelWidth_ = std::max(1, width);
    UpdateMargins();
}

void TPanel::SetBorderWidth(int width)
{
    borderWidth_ = std::max(0, width);
    UpdateMargins();
}

void TPanel::UpdateMargins()
{
    // The contents margin keeps child widgets off the bevels. Example: outer raised with width 2,
    // border 3, no inner bevel: 2 + 3 + 0 = 5 pixels on each side.
    const int edge = (bevelOuter_ != bvNone ? bevelWidth_ : 0) + borderWidth_ + (bevelInner_ != bvNone ? bevelWidth_ : 0);
    setContentsMargins(edge, edge, edge, edge);
    update();
}

void TPanel::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    QPainter painter(this);
    QRect r = rect();
    auto bevel = [&](TBevelCut cut) {
        if (cut == bvNone) return;
        const QColor light = ToQColor(clBtnHighlight), dark = ToQColor(clBtnShadow);
        // Lowered is dark above and to the left, raised is the reverse, and bvSpace draws the
        // window colour so the width is kept with no visible edge.
        const QColor topLeft = cut == bvLowered ? dark : cut == bvRaised ? light : palette().color(QPalette::Window);
        const QColor bottomRight = cut == bvLowered ? light : cut == bvRaised ? dark : palette().color(QPalette::Window);
        // Each pass draws a one-pixel ring and shrinks r by one, so a width of N gives N nested
        // rings, and r ends just inside the bevel.
        for (int i = 0; i < bevelWidth_; ++i) {
            painter.setPen(topLeft);
            painter.drawLine(r.topLeft(), r.topRight());
            painter.drawLine(r.topLeft(), r.bottomLeft());
            painter.setPen(bottomRight);
            painter.drawLine(r.bottomLeft(), r.bottomRight());
            painter.drawLine(r.topRight(), r.bottomRight());
            r.adjust(1, 1, -1, -1);
        }
    };
    bevel(bevelOuter_);
    r.adjust(borderWidth_, borderWidth_, -borderWidth_, -borderWidth_);
    bevel(bevelInner_);
    if (!caption_.isEmpty()) {
        painter.setPen(palette().color(QPalette::WindowText));
        // The caption is centred vertically inside both bevels and the border, with its '&' marks
        // removed.
        painter.drawText(r, int(HorizontalOf(alignment_) | Qt::AlignVCenter), StripAccel(caption_));
    }
}

// -- TUpDown

TUpDown::TUpDown(QWidget* parent) : QWidget(parent), TControl(this)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* up = new QToolButton(this);
    auto* down = new QToolButton(this);
    up->setArrowType(Qt::UpArrow);
    down->setArrowType(Qt::DownArrow);
    // Auto-repeat makes a held arrow step again and again.
    up->setAutoRepeat(true);
    down->setAutoRepeat(true);
    layout->addWidget(up);
    layout->addWidget(down);
    connect(up, &QToolButton::clicked, this, [this] { Guarded([this] { Step(btNext); }); });
    connect(down, &QToolButton::clicked, this, [this] { Guarded([this] { Step(btPrev); }); });
    resize(17, 21);
}

void TUpDown::SetMin(int min)
{
    min_ = min;
    // A new bound clamps the present position again; SetMax does the same.
    SetPosition(position_);
}

void TUpDown::SetMax(int max)
{
    max_ = max;
    SetPosition(position_);
}

void TUpDown::SetPosition(int position)
{
    // The bounds are put in order because std::clamp needs low <= high. Example: Min 10, Max 0,
    // position 15 gives 10.
    position_ = std::clamp(position, std::min(min_, max_), std::max(min_, max_));
    ShowInAssociate();
}

void TUpDown::SetAssociate(TEdit* edit)
{
    associate_ = edit;
    ShowInAssociate();
}

void TUpDown::ShowInAssociate()
{
    // TEdit::SetText raises the edit's OnChange only when the text actually differs.
    if (associate_) associate_->SetText(QString::number(position_));
}

void TUpDown::Step(TUDBtnType button)
{
    if (associate_) {
        bool ok = false;
        // A number typed in the edit becomes the starting point, clamped. Text that is not a
        // number leaves the position as it was.
        const int typed = associate_->Text().trimmed().toInt(&ok);
        if (ok) position_ = std::clamp(typed, std::min(min_, max_), std::max(min_, max_));
    }
    bool allow = true;
    if (OnChanging) OnChanging(this, allow);
    if (!allow) return;
    // Example: Min 0, Max 100, Increment 5, position 98: next is 103, which wraps to 0 or
    // otherwise stops at 100.
    int next = position_ + (button == btNext ? increment_ : -increment_);
    if (next > max_) next = wrap_ ? min_ : max_;
    if (next < min_) next = wrap_ ? max_ : min_;
    SetPosition(next);
    if (OnClick) OnClick(this);
}

// -- TImage

TImage::TImage(QWidget* parent) : QWidget(parent), TControl(this) {}

void TImage::LoadFromFile(const QString& fileName)
{
    picture_.LoadFromFile(fileName);
    update();
}

void TImage::SetImage(const QImage& image)
{
    picture_.SetImage(image);
    update();
}

void TImage::SetStretch(bool stretch)
{
    stretch_ = stretch;
    update();
}

void TImage::SetCenter(bool center)
{
    center_ = center;
    update();
}

void TImage::SetProportional(bool proportional)
{
    proportional_ = proportional;
    update();
}

void TImage::paintEvent(QPaintEvent*)
{
    // An empty picture draws nothing.
    if (picture_.Empty()) return;
    QPainter painter(this);
    const QImage& image = picture_.Image();
    QSize size = image.size();
    // With Stretch and Proportional, a 200x100 image in a 100x100 control draws at 100x50. With
    // Stretch alone it fills the control, and without Stretch it keeps its own size.
    if (stretch_) size = proportional_ ? image.size().scaled(this->size(), Qt::KeepAspectRatio) : this->size();
    QPoint at(0, 0);
    // An image larger than the control gets negative offsets and is cut equally on both sides.
    if (center_) at = QPoint((width() - size.width()) / 2, (height() - size.height()) / 2);
    painter.drawImage(QRect(at, size), image);
}

// -- windows that fit their text

int WidestWindowWidth(const QWidget* window)
{
    // Uses the window's screen, or else the primary screen: 90% of its free width, or 800 when
    // there is no screen.
    const QScreen* screen = window && window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry().width() * 9 / 10 : 800;
}

QStringList LinesBrokenByWidth(const QWidget* window)
{
    QStringList broken;
    if (!window) return broken;
    const int widest = WidestWindowWidth(window);
    for (const QLabel* label : window->findChildren<QLabel*>()) {
        if (!label->wordWrap() || !label->isVisibleTo(window)) continue;
        const int room = label->contentsRect().width();
        const QFontMetrics metrics(label->font());
        for (const QString& line : label->text().split(QLatin1Char('\n'))) {
            const int needed = metrics.horizontalAdvance(line);
            if (needed > room && window->width() + needed - room <= widest) broken << line;
        }
    }
    return broken;
}
