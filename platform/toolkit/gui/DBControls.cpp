/*
 * Binds single-field controls and a navigator to a dataset through field links. Each field control
 * shows the current record's field on every data change, starts an edit through its binding when
 * the person changes it, and refuses the change with a beep when the edit cannot start. It writes
 * its value into the record when the link asks for data, and HandOver does the same when the
 * control is left. The lookup combo also follows a second dataset that supplies its list, keeping
 * each row's key beside its item. The navigator re-enables its buttons on each dataset or editing
 * change and runs the dataset action for a click.
 */
#include "platform/toolkit/gui/DBControls.h"

#include "platform/toolkit/DataSet.h"
#include "platform/toolkit/Exceptions.h"
#include "platform/toolkit/gui/Application.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QToolButton>

namespace {

// True when the key would alter the text. Backspace, Delete, Paste and Cut always count; Ctrl+A
// does not; Enter gives "\r", which is not printable, so it does not count either.
bool ChangesText(const QKeyEvent* e)
{
    if (e->key() == Qt::Key_Backspace || e->key() == Qt::Key_Delete || e->matches(QKeySequence::Paste) ||
        e->matches(QKeySequence::Cut))
        return true;
    // A Ctrl combination selects, copies or undoes and types nothing (AltGr, Ctrl+Alt on some
    // keyboards, does type).
    if ((e->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) == Qt::ControlModifier) return false;
    const QString text = e->text();
    return !text.isEmpty() && text[0].isPrint();
}

// The record gets the control's value when it is left; a value the field refuses is reported
// and the focus stays, so nothing typed is lost.
bool HandOverToRecord(TFieldDataLink& link, QWidget* control)
{
    // Returns true only when UpdateRecord accepts the value; both exception paths return false so
    // the caller keeps the control as it is.
    try {
        link.UpdateRecord();
        return true;
    } catch (const EAbort&) {
        // The binding has said why, or said it before, and kept the focus.
    } catch (const std::exception& error) {
        // The focus goes back to the control so the person can correct the value that was just
        // refused.
        control->setFocus(Qt::OtherFocusReason);
        ReportException(error);
    }
    return false;
}

// "Yes;Y" gives ["Yes", "Y"]; an empty string gives one empty item, never an empty list.
QStringList Values(const QString& list) { return list.split(QLatin1Char(';')); }

// What every single-field control does with its link: it shows the field on each data change,
// hands its value back when the record is written (a refused value said once) and takes the
// focus for its field.
template <class Show, class Store>
void FollowField(TFieldLinkBinding& binding, TControl* control, Show show, Store store)
{
    TFieldDataLink& link = binding.Link();
    // The lambdas capture the binding by reference and the control by pointer, so they stay valid
    // only as long as both do; each control owns its binding as a member.
    link.OnDataChange = [show](TFieldDataLink*) { show(); };
    link.OnUpdateData = [&binding, control, store](TFieldDataLink*) {
        // Cross-casts from the TControl base back to the widget that the refusal handling needs.
        binding.StoreRefusingOnce(dynamic_cast<QWidget*>(control), store);
    };
    link.OnFocusControl = [control](TFieldDataLink*) { control->SetFocus(); };
}

// The person changes the value: the change goes on when the record may be edited, otherwise
// it is refused with a beep and the field is shown again.
template <class Show>
bool AcceptChange(TFieldBinding& binding, Show show)
{
    // When the edit cannot start, the field is shown again so the change the widget already made
    // is wiped out.
    if (binding.BeginChange()) return true;
    QApplication::beep();
    show();
    return false;
}

// Used after the widget has already changed its text, for example on textEdited, so a refusal
// repaints the record's value over it.
template <class Show>
void MarkChanged(TFieldBinding& binding, Show show)
{
    if (AcceptChange(binding, show)) binding.SetModified();
}

// Escape puts back the record's value while there is a change to undo.
bool UndoOnEscape(TFieldLinkBinding& binding, QKeyEvent* event)
{
    // Escape is left alone when nothing is modified, so it still reaches the parent, for example a
    // dialog's cancel.
    if (event->key() != Qt::Key_Escape || !binding.Link().Modified()) return false;
    binding.Link().Reset();
    event->accept();
    return true;
}

// Accepting the event keeps a refused key from reaching the parent widget.
void RefuseKey(QKeyEvent* event)
{
    QApplication::beep();
    event->accept();
}

}  // namespace

// -- TDBEdit

TDBEdit::TDBEdit(QWidget* parent) : TMaskEdit(parent)
{
    TFieldDataLink& link = binding_.Link();
    // The stored value goes through ValueText, so a mask left blank reaches the field as an empty
    // text.
    FollowField(binding_, this, [this] { ShowField(); }, [this] { binding_.StoreText(ValueText()); });
    link.OnEditingChange = [this](TFieldDataLink*) { UpdateReadOnly(); };
    link.OnActiveChange = [this](TFieldDataLink*) { UpdateReadOnly(); };
    // textEdited fires only for the person's edits, not for SetText, so ShowField never marks the
    // record as modified.
    connect(this, &QLineEdit::textEdited, this,
            [this] { Guarded([this] { MarkChanged(binding_, [this] { ShowField(); }); }); });
}

void TDBEdit::SetReadOnly(bool readOnly)
{
    binding_.SetReadOnly(readOnly);
    UpdateReadOnly();
}

// Read-only whenever the binding cannot edit, whether through its own flag, the field or the
// dataset's state.
void TDBEdit::UpdateReadOnly() { setReadOnly(!binding_.CanEdit()); }

void TDBEdit::SetEditMask(const QString& mask)
{
    ownMask_ = mask;
    FollowMask();
}

void TDBEdit::FollowMask()
{
    const TField* field = binding_.BoundField();
    // The field's mask wins when it is non-empty; otherwise the edit's own mask applies.
    const QString mask = field && !field->EditMask().isEmpty() ? field->EditMask() : ownMask_;
    if (mask != EditMask()) TMaskEdit::SetEditMask(mask);
}

// With a mask whose blanks are all unfilled, a null QString is returned instead of the mask's
// literal characters.
QString TDBEdit::ValueText() const { return !EditMask().isEmpty() && IsEmpty() ? QString() : Text(); }

void TDBEdit::ShowField()
{
    // While the binding is in the middle of a change, the text the person is entering is not
    // overwritten.
    if (binding_.Changing()) return;
    FollowMask();
    if (const int limit = binding_.MaxLength(); limit > 0) SetMaxLength(limit);
    // A focused, editable control shows the edit text; otherwise it shows the display text, which
    // may be formatted differently.
    const QString text = hasFocus() && binding_.CanEdit() ? binding_.EditText() : binding_.DisplayText();
    if (text != Text()) SetText(text);
    UpdateReadOnly();
}

bool TDBEdit::WantsKey(int key, TShiftState shift) const
{
    // Pairs with UndoOnEscape: Escape is claimed only while there is a change to undo.
    if (key == Qt::Key_Escape) return binding_.Link().Modified();
    return TMaskEdit::WantsKey(key, shift);
}

void TDBEdit::keyPressEvent(QKeyEvent* event)
{
    if (UndoOnEscape(binding_, event)) {
        selectAll();
        return;
    }
    if (ChangesText(event)) {
        const QString text = event->text();
        // Validity is tested first, so an invalid printable character never starts an edit;
        // BeginChange runs only for keys that pass.
        const bool refused = (!text.isEmpty() && text[0].isPrint() && !binding_.IsValidChar(text[0])) ||
                             !binding_.BeginChange();
        if (refused) {
            RefuseKey(event);
            return;
        }
    }
    // Keys that do not change the text, such as arrows or Ctrl+C, go to the mask edit unchecked.
    TMaskEdit::keyPressEvent(event);
}

void TDBEdit::focusInEvent(QFocusEvent* event)
{
    // Now that the edit has focus, ShowField switches to the field's edit text.
    TMaskEdit::focusInEvent(event);
    // A value the record refused stays for the person to put right.
    if (!binding_.Link().Modified()) ShowField();
}

bool TDBEdit::HandOver()
{
    // Whether anything was typed is read before the record takes the value.
    const bool typed = binding_.Link().Modified();
    if (!HandOverToRecord(binding_.Link(), this)) return false;
    // Left with a value stored, the edit shows the field as displayed.
    if (typed && !hasFocus()) ShowField();
    return true;
}

void TDBEdit::focusOutEvent(QFocusEvent* event)
{
    TMaskEdit::focusOutEvent(event);
    // Switches back to the display text, unless a refused value is still waiting to be corrected.
    if (!hasFocus() && !binding_.Link().Modified()) ShowField();
}

// -- TDBText

TDBText::TDBText(QWidget* parent) : TLabel(parent)
{
    SetAutoSize(false);
    SetShowAccelChar(false);
    // The label never edits, so its binding is read-only from the start.
    binding_.SetReadOnly(true);
    binding_.Link().OnDataChange = [this](TFieldDataLink*) { SetCaption(binding_.DisplayText()); };
}

// -- TDBMemo

TDBMemo::TDBMemo(QWidget* parent) : TMemo(parent)
{
    TFieldDataLink& link = binding_.Link();
    FollowField(binding_, this, [this] { ShowField(); }, [this] { binding_.StoreText(toPlainText()); });
    link.OnEditingChange = [this](TFieldDataLink*) { setReadOnly(!binding_.CanEdit()); };
    // textChanged fires for SetText too, so showing_ tells a redisplay apart from typing.
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        if (showing_) return;
        Guarded([this] { MarkChanged(binding_, [this] { ShowField(); }); });
    });
}

void TDBMemo::SetReadOnly(bool readOnly)
{
    binding_.SetReadOnly(readOnly);
    setReadOnly(!binding_.CanEdit());
}

void TDBMemo::ShowField()
{
    if (binding_.Changing()) return;
    // Unlike the edit, the memo always shows the edit text, whether or not it has focus.
    const QString text = binding_.EditText();
    if (text != toPlainText()) {
        showing_ = true;
        SetText(text);
        showing_ = false;
    }
    setReadOnly(!binding_.CanEdit());
}

bool TDBMemo::WantsKey(int key, TShiftState shift) const
{
    if (key == Qt::Key_Escape) return binding_.Link().Modified();
    return TMemo::WantsKey(key, shift);
}

void TDBMemo::keyPressEvent(QKeyEvent* event)
{
    if (UndoOnEscape(binding_, event)) return;
    // The memo checks only whether the edit may start, not each character.
    if (ChangesText(event) && !binding_.BeginChange()) {
        RefuseKey(event);
        return;
    }
    TMemo::keyPressEvent(event);
}

bool TDBMemo::HandOver() { return HandOverToRecord(binding_.Link(), this); }

// -- TDBCheckBox

TDBCheckBox::TDBCheckBox(QWidget* parent) : TCheckBox(parent)
{
    FollowField(binding_, this, [this] { ShowField(); }, [this] { StoreState(); });
}

void TDBCheckBox::SetValueChecked(const QString& value)
{
    valueChecked_ = value;
    ShowField();
}

void TDBCheckBox::SetValueUnchecked(const QString& value)
{
    valueUnchecked_ = value;
    ShowField();
}

TCheckBoxState TDBCheckBox::FieldState() const
{
    const TField* field = binding_.BoundField();
    // No field or a Null value gives grayed when allowed, otherwise unchecked.
    if (!field || field->IsNull()) return AllowGrayed() ? cbGrayed : cbUnchecked;
    if (field->DataType() == ftBoolean) return field->AsBoolean() ? cbChecked : cbUnchecked;
    const QString text = field->Text();
    // The checked list is tried first: with ValueChecked "Yes;Y", the text "y" gives cbChecked,
    // even if the same text is also in ValueUnchecked.
    for (const QString& v : Values(valueChecked_))
        if (text.compare(v, Qt::CaseInsensitive) == 0) return cbChecked;
    for (const QString& v : Values(valueUnchecked_))
        if (text.compare(v, Qt::CaseInsensitive) == 0) return cbUnchecked;
    // Text matching neither list is treated like Null.
    return AllowGrayed() ? cbGrayed : cbUnchecked;
}

void TDBCheckBox::ShowField()
{
    if (binding_.Changing()) return;
    SetState(FieldState());
}

void TDBCheckBox::StoreState()
{
    TField* field = binding_.BoundField();
    if (!field) return;
    const TCheckBoxState state = State();
    if (state == cbGrayed) {
        // Grayed stores Null.
        field->Clear();
    } else if (field->DataType() == ftBoolean) {
        field->SetAsBoolean(state == cbChecked);
    } else {
        // Only the first item is written: ValueChecked "Yes;Y" stores "Yes".
        field->SetAsString(Values(state == cbChecked ? valueChecked_ : valueUnchecked_).value(0));
    }
}

void TDBCheckBox::nextCheckState()
{
    // The edit starts before the box changes, so the record's old value cannot undo the click.
    bool allowed = false;
    Guarded([&] { allowed = binding_.BeginChange(); });
    if (!allowed) {
        QApplication::beep();
        return;
    }
    // The box changes only after the edit has started, then marks the record as modified.
    TCheckBox::nextCheckState();
    binding_.SetModified();
}

bool TDBCheckBox::HandOver() { return HandOverToRecord(binding_.Link(), this); }

// -- TDBComboBox

TDBComboBox::TDBComboBox(QWidget* parent) : TComboBox(parent)
{
    FollowField(binding_, this, [this] { ShowField(); }, [this] { binding_.StoreText(Text()); });
}

// The record takes the person's choice before the OnChange handler runs: a handler that puts the
// record into edit would otherwise show the field again over the choice and lose it.
void TDBComboBox::Change()
{
    // OnChange runs only when the record accepted the choice.
    if (UserChanged()) TComboBox::Change();
}

void TDBComboBox::ShowField()
{
    if (binding_.Changing()) return;
    if (const int limit = binding_.MaxLength(); limit > 0) SetMaxLength(limit);
    const QString text = binding_.EditText();
    if (text != Text()) SetText(text);
}

bool TDBComboBox::UserChanged()
{
    // The choice is saved first and restored if starting the edit showed the field over it.
    const QString chosen = Text();
    if (!AcceptChange(binding_, [this] { ShowField(); })) return false;
    if (Text() != chosen) SetText(chosen);
    binding_.SetModified();
    return true;
}

void TDBComboBox::keyPressEvent(QKeyEvent* event)
{
    if (UndoOnEscape(binding_, event)) return;
    TComboBox::keyPressEvent(event);
}

bool TDBComboBox::HandOver() { return HandOverToRecord(binding_.Link(), this); }

// -- TDBLookupComboBox

class TDBLookupComboBox::TListLink : public TDataLink {
public:
    // Rebuilds the list on activation, layout changes and browse-state dataset changes; scrolling
    // and field changes leave the items unchanged.
    explicit TListLink(TDBLookupComboBox* owner) : owner_(owner) {}

protected:
    void ActiveChanged() override { owner_->RebuildList(); }
    void DataSetChanged() override
    {
        // Outside dsBrowse the rows are not walked, so inserting or editing in the list dataset
        // does not rebuild the list.
        if (DataSet() && DataSet()->State() == dsBrowse) owner_->RebuildList();
    }
    void DataSetScrolled(int) override {}
    void RecordChanged(TField*) override {}
    void LayoutChanged() override { owner_->RebuildList(); }

private:
    TDBLookupComboBox* owner_;
};

TDBLookupComboBox::TDBLookupComboBox(QWidget* parent) : TComboBox(parent), listLink_(std::make_unique<TListLink>(this))
{
    // Drop-down list style allows only items from the list, each matching an entry in keys_.
    SetStyle(csDropDownList);
    FollowField(binding_, this, [this] { ShowField(); }, [this] {
        // Stores the key of the current item, or Null when nothing is chosen.
        if (TField* field = binding_.BoundField()) field->SetAsVariant(KeyValue());
    });
    // activated is emitted only for the person's choice, not for setCurrentIndex.
    connect(this, QOverload<int>::of(&QComboBox::activated), this,
            [this](int index) { Guarded([this, index] { UserChose(index); }); });
}

TDBLookupComboBox::~TDBLookupComboBox() = default;

TDataSource* TDBLookupComboBox::ListSource() const { return listLink_->DataSource(); }

void TDBLookupComboBox::SetListSource(TDataSource* source) { listLink_->SetDataSource(source); }

void TDBLookupComboBox::SetKeyField(const QString& name)
{
    keyField_ = name;
    RebuildList();
}

void TDBLookupComboBox::SetListField(const QString& name)
{
    listField_ = name;
    RebuildList();
}

void TDBLookupComboBox::RebuildList()
{
    // Walking the list dataset sends it a dataset change of its own; that one is ours.
    if (rebuilding_) return;
    rebuilding_ = true;
    // Clears the reentry flag on every exit from the method, an exception included.
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{rebuilding_};
    keys_.clear();
    {
        // Signals are blocked so clearing the list is not reported as a change.
        const QSignalBlocker quiet(this);
        clear();
    }
    TDataSet* list = listLink_->DataSet();
    // Without an active, browsing list dataset and both field names, the list stays empty and the
    // field shows no item.
    if (list && list->Active() && list->State() == dsBrowse && !keyField_.isEmpty() && !listField_.isEmpty()) {
        TField* key = list->FieldByName(keyField_);
        TField* shown = list->FieldByName(listField_);
        const TBookmark here = list->GetBookmark();
        const TControlsOff listOff(list);
        const QSignalBlocker quiet(this);
        // keys_ and the items stay index-parallel: row i's key is keys_[i], which KeyValue and
        // SetKeyValue depend on.
        for (list->First(); !list->Eof(); list->Next()) {
            keys_.push_back(key->AsVariant());
            addItem(shown->DisplayText());
        }
        // The saved bookmark returns the list dataset to the row it was on; an empty bookmark
        // leaves it where the walk ended.
        if (!here.isEmpty()) list->GotoBookmark(here);
    }
    // Selects the field's key again in the new list.
    ShowField();
}

TVariant TDBLookupComboBox::KeyValue() const
{
    const int index = currentIndex();
    // Index -1, meaning no selection, or an index beyond keys_ gives Null.
    return index >= 0 && size_t(index) < keys_.size() ? keys_[size_t(index)] : TVariant::Null();
}

void TDBLookupComboBox::SetKeyValue(const TVariant& key)
{
    int found = -1;
    // The first equal key wins: keys [10, 20] with key 20 gives index 1. A clear key or no match
    // gives -1, so no item is selected.
    for (size_t i = 0; i < keys_.size() && found < 0; ++i)
        if (!key.IsClear() && keys_[i] == key) found = int(i);
    const QSignalBlocker quiet(this);
    // Signals are blocked so showing the field emits no index-change signals.
    setCurrentIndex(found);
}

void TDBLookupComboBox::ShowField()
{
    if (binding_.Changing()) return;
    const TField* field = binding_.BoundField();
    SetKeyValue(field ? field->AsVariant() : TVariant::Null());
}

void TDBLookupComboBox::UserChose(int index)
{
    if (!AcceptChange(binding_, [this] { ShowField(); })) return;
    // Puts the chosen index back if AcceptChange redisplayed the field over it.
    if (currentIndex() != index) {
        const QSignalBlocker quiet(this);
        setCurrentIndex(index);
    }
    binding_.SetModified();
}

bool TDBLookupComboBox::HandOver() { return HandOverToRecord(binding_.Link(), this); }

// -- TDBNavigator

class TDBNavigator::TNavLink : public TDataLink {
public:
    // Every dataset, scroll and editing change refreshes the buttons; changes to single fields do
    // not.
    explicit TNavLink(TDBNavigator* owner) : owner_(owner) {}

protected:
    void ActiveChanged() override { owner_->UpdateButtons(); }
    void DataSetChanged() override { owner_->UpdateButtons(); }
    void DataSetScrolled(int) override { owner_->UpdateButtons(); }
    void EditingChanged() override { owner_->UpdateButtons(); }
    void RecordChanged(TField*) override {}

private:
    TDBNavigator* owner_;
};

TDBNavigator::TDBNavigator(QWidget* parent) : QWidget(parent), TControl(this), link_(std::make_unique<TNavLink>(this))
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    struct Face {
        TNavigateBtn button;
        const char* text;
        const char* hint;
    };
    // The array order sets both the left-to-right order of the buttons and the order of buttons_.
    static const Face faces[] = {
        {nbFirst, "|<", "First record"}, {nbPrior, "<", "Prior record"}, {nbNext, ">", "Next record"},
        {nbLast, ">|", "Last record"},   {nbInsert, "+", "Insert record"}, {nbDelete, "-", "Delete record"},
        {nbEdit, "^", "Edit record"},    {nbPost, "\u2713", "Post edit"},   {nbCancel, "x", "Cancel edit"},
        {nbRefresh, "\u21bb", "Refresh data"},
    };
    for (const Face& f : faces) {
        auto* b = new QToolButton(this);
        b->setText(QString::fromUtf8(f.text));
        b->setToolTip(QString::fromUtf8(f.hint));
        // The buttons never take focus, so the focus stays in the data control being edited.
        b->setFocusPolicy(Qt::NoFocus);
        layout->addWidget(b);
        buttons_[f.button] = b;
        const TNavigateBtn button = f.button;
        // The button value is copied into the lambda, so each click reports its own button.
        connect(b, &QToolButton::clicked, this, [this, button] { Guarded([this, button] { BtnClick(button); }); });
    }
    // With no data source yet, every button starts disabled.
    UpdateButtons();
}

TDBNavigator::~TDBNavigator() = default;

TDataSource* TDBNavigator::DataSource() const { return link_->DataSource(); }

void TDBNavigator::SetDataSource(TDataSource* source)
{
    link_->SetDataSource(source);
    UpdateButtons();
}

// std::map::at throws std::out_of_range for a button that is not in the map.
bool TDBNavigator::VisibleButton(TNavigateBtn button) const { return !buttons_.at(button)->isHidden(); }

void TDBNavigator::SetVisibleButton(TNavigateBtn button, bool visible) { buttons_.at(button)->setVisible(visible); }

QToolButton* TDBNavigator::Button(TNavigateBtn button) const { return buttons_.at(button); }

bool TDBNavigator::ButtonEnabled(TNavigateBtn button) const
{
    TDataSet* data = link_->DataSet();
    // An inactive link or a missing dataset disables every button.
    if (!link_->Active() || !data) return false;
    const bool browsing = !link_->Editing();
    // Insert, Delete and Edit need a modifiable dataset and a link that is not read-only.
    const bool canModify = data->CanModify() && !link_->ReadOnly();
    switch (button) {
    case nbFirst:
    case nbPrior:
        return browsing && !data->Bof();
    case nbNext:
    case nbLast:
        return browsing && !data->Eof();
    case nbInsert:
        return canModify;
    case nbDelete:
        return canModify && !data->IsEmpty();
    case nbEdit:
        // Edit is enabled only while browsing a non-empty dataset that can be modified.
        return canModify && browsing && !data->IsEmpty();
    case nbPost:
    case nbCancel:
        return link_->Editing();
    case nbRefresh:
        return browsing;
    }
    return false;
}

void TDBNavigator::UpdateButtons()
{
    for (auto& [button, widget] : buttons_) widget->setEnabled(ButtonEnabled(button));
}

void TDBNavigator::BtnClick(TNavigateBtn button)
{
    TDataSet* data = link_->DataSet();
    // With no active dataset nothing happens, not even BeforeAction.
    if (!data || !link_->Active()) return;
    // An exception from BeforeAction stops the action and OnClickButton.
    if (BeforeAction) BeforeAction(this, button);
    switch (button) {
    case nbFirst:
        data->First();
        break;
    case nbPrior:
        data->Prior();
        break;
    case nbNext:
        data->Next();
        break;
    case nbLast:
        data->Last();
        break;
    case nbInsert:
        data->Insert();
        break;
    case nbDelete:
        // Cancelling the confirmation skips the delete, but OnClickButton still runs.
        if (!confirmDelete_ || MessageDlg(QCoreApplication::translate("Toolkit", "Delete record?"), mtConfirmation, mbOKCancel) == mrOk)
            data->Delete();
        break;
    case nbEdit:
        data->Edit();
        break;
    case nbPost:
        data->Post();
        break;
    case nbCancel:
        data->Cancel();
        break;
    case nbRefresh:
        data->Refresh();
        break;
    }
    // Reached only when the action did not throw.
    if (OnClickButton) OnClickButton(this, button);
}
