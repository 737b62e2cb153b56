/*
 * Shows the records a data link buffers as a table, one view row per buffered record, and lets a
 * person browse and edit them. The link (TGridLink) passes dataset events to the grid's Link*
 * methods. Those methods refresh the model (TGridModel), lay out the columns again and move the
 * view's current cell to the link's active record. To read or paint a cell, the model and the
 * delegate briefly make the painted row the link's active record and then put the old one back.
 * Typing in a TGridEditor sets editorModified_, and StoreEditor or CommitEditor write the text
 * into the field through TCellBinding before any move. The vertical bar is the grid's own rowBar_,
 * laid over the table's bar; it follows the record number, or three places when the position is
 * unknown.
 */
#include "platform/toolkit/gui/DBGrid.h"

#include "platform/toolkit/DataSet.h"
#include "platform/toolkit/gui/Application.h"

#include <QAbstractItemView>
#include <QAbstractTableModel>
#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QToolButton>
#include <QWheelEvent>
#include <algorithm>
#include <optional>

namespace {

// True for the integer, float, currency, BCD, auto-increment and large-integer field types.
// Columns of these types align right by default, and their text turns to "#" marks when it is too
// wide for the cell.
bool IsNumeric(const TField* field)
{
    switch (field->DataType()) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftFloat:
    case ftCurrency:
    case ftBCD:
    case ftAutoInc:
    case ftLargeint:
        return true;
    default:
        return false;
    }
}

// A pick list entry of a yes/no column in the words the column's cells show ("True" read as the
// program's word for yes); other entries as they stand.
QString ShownPick(const TBooleanField& field, const QString& value)
{
    // The display values are split on ';' into a yes part and a no part and compared without case.
    // With "Yes;No", an entry "yes" becomes ShownText(true), "NO" becomes ShownText(false), and
    // "maybe" stays as it is.
    const QString values = field.DisplayValues();
    if (value.compare(values.section(QLatin1Char(';'), 0, 0), Qt::CaseInsensitive) == 0) return field.ShownText(true);
    if (value.compare(values.section(QLatin1Char(';'), 1, 1), Qt::CaseInsensitive) == 0) return field.ShownText(false);
    return value;
}

// What a column's pick list offers.
QStringList PickListOf(TColumn* column)
{
    // Only a boolean field has its entries translated. Then the combo offers the same words the
    // cells display, and a picked entry reads back as the cell's own text.
    QStringList values = column->PickList().ToStringList();
    if (const auto* flag = dynamic_cast<const TBooleanField*>(column->Field()))
        for (QString& value : values)
            value = ShownPick(*flag, value);
    return values;
}

// A cell's value goes by its column's title.
QString CellCaption(const TColumn* column) { return column ? column->Title().Caption() : QString(); }

// The cell editor: a line edit, or an editable combo for a pick list, with a "..." button for
// an ellipsis column.
class TGridEditor : public QWidget {
public:
    // A column with a non-empty pick list gets an editable combo, and the combo's line edit
    // becomes edit_. Text, SetText, the filter and the arrow handling then work the same way for
    // both kinds. NoInsert keeps typed text out of the list.
    TGridEditor(QWidget* parent, TColumn* column, TDBGrid* grid) : QWidget(parent), grid_(grid)
    {
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        if (column->PickList().Count() > 0) {
            combo_ = new QComboBox(this);
            combo_->setEditable(true);
            combo_->setInsertPolicy(QComboBox::NoInsert);
            combo_->addItems(PickListOf(column));
            edit_ = combo_->lineEdit();
            layout->addWidget(combo_);
            // Picking an entry counts as typing. EditorTyped either starts the record's edit or
            // refuses the change and reloads the cell.
            QObject::connect(combo_, QOverload<int>::of(&QComboBox::activated), grid, [grid] {
                Guarded([grid] { grid->EditorTyped(); });
            });
        } else {
            edit_ = new QLineEdit(this);
            edit_->setFrame(false);
            layout->addWidget(edit_);
        }
        // A cell takes no more than its field holds.
        if (const int limit = TFieldBinding::MaxLengthOf(column->Field()); limit > 0) edit_->setMaxLength(limit);
        // The filter watches the line edit and, for a pick list, the combo too. eventFilter tells
        // them apart by the watched object.
        edit_->installEventFilter(this);
        if (combo_) combo_->installEventFilter(this);
        if (column->ButtonStyle() == cbsEllipsis) {
            auto* button = new QToolButton(this);
            button->setText(QStringLiteral("..."));
            // With NoFocus, clicking the button leaves the focus in the text, so the typing stays
            // where it was.
            button->setFocusPolicy(Qt::NoFocus);
            layout->addWidget(button);
            QObject::connect(button, &QToolButton::clicked, grid, [grid] { Guarded([grid] { grid->EditButtonClicked(); }); });
        }
        // textEdited fires only for the person's own edits and not for setText. Reloading the cell
        // through SetText therefore never marks it modified.
        QObject::connect(edit_, &QLineEdit::textEdited, grid, [grid] { Guarded([grid] { grid->EditorTyped(); }); });
        // Focus given to the editor widget passes on to the widget the filter watches.
        setFocusProxy(combo_ ? static_cast<QWidget*>(combo_) : edit_);
        setAutoFillBackground(true);
    }
    QString Text() const { return edit_->text(); }
    void SetText(const QString& text)
    {
        edit_->setText(text);
        edit_->selectAll();
    }
    QLineEdit* LineEdit() const { return edit_; }
    void SelectAll() { edit_->selectAll(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Only key presses on the two watched widgets are looked at; every other event goes on
        // unchanged.
        if (event->type() != QEvent::KeyPress || (watched != edit_ && watched != combo_)) return false;
        auto* key = static_cast<QKeyEvent*>(event);
        // Sending the key to this widget lets the delegate's filter on the editor see Return,
        // Enter and Escape while the popup is closed. With the popup open, the combo keeps them
        // for choosing.
        if (watched == combo_ && !combo_->view()->isVisible() &&
            (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || key->key() == Qt::Key_Escape)) {
            // The pick list would keep these to itself: they are the cell's, as in a line edit.
            QCoreApplication::sendEvent(this, event);
            return true;
        }
        // An arrow that leaves the cell moves the grid instead, and the key is swallowed so the
        // line edit does not move its caret as well.
        if (const auto move = LeavingMove(key)) {
            Guarded([this, move] { grid_->MoveFromEditor(*move); });
            return true;
        }
        // A character the field cannot hold is refused as it is typed.
        const QString text = key->text();
        // Only a single printable character is checked against the bound field. Keys without text,
        // with several characters or with control characters pass through untouched.
        if (text.size() != 1 || !text[0].isPrint() || grid_->CellBinding().IsValidChar(text[0])) return false;
        QApplication::beep();
        return true;
    }

private:
    // The arrows leave the cell as they do where no editor is open: Up and Down always (the
    // pick list's own stepping included), Left and Right from the edge of the text or with the
    // whole of it selected; within the text they move the caret.
    std::optional<int> LeavingMove(const QKeyEvent* key) const
    {
        // Any modifier other than the keypad's keeps the key inside the editor. Keypad arrows
        // count as plain arrows.
        if (key->modifiers() & ~Qt::KeypadModifier) return std::nullopt;
        // With text "abc", the caret at 3 and nothing selected, Right leaves the cell while Left
        // moves the caret to 2. With all of "abc" selected, both arrows leave.
        const bool whole = edit_->text().isEmpty() || edit_->selectedText() == edit_->text();
        const bool none = !edit_->hasSelectedText();
        switch (key->key()) {
        case Qt::Key_Up:
        // The key code itself is returned; MoveFromEditor maps it to a cursor action.
        case Qt::Key_Down: return key->key();
        case Qt::Key_Left:
            if (whole || (none && edit_->cursorPosition() == 0)) return key->key();
            return std::nullopt;
        case Qt::Key_Right:
            if (whole || (none && edit_->cursorPosition() == edit_->text().size())) return key->key();
            return std::nullopt;
        default: return std::nullopt;
        }
    }

    // Not owned; the grid outlives the editors it opens.
    TDBGrid* grid_;
    // Set by the constructor in both branches: either the plain line edit or the combo's own line
    // edit.
    QLineEdit* edit_ = nullptr;
    // Null unless the column has a pick list; eventFilter and the focus proxy test it.
    QComboBox* combo_ = nullptr;
};

}  // namespace

// -- the grid's data link

class TDBGrid::TGridLink : public TDataLink {
public:
    // Each notification is forwarded to the grid. LayoutChanged is handled as an activity change,
    // so columns and buffer size are rebuilt.
    explicit TGridLink(TDBGrid* grid) : grid_(grid) {}
    // A change counts as held only while the editor has unstored typing and the link is editing.
    bool HoldsChange() const override { return grid_->editorModified_ && Editing(); }

protected:
    void ActiveChanged() override { grid_->LinkActiveChanged(); }
    void DataSetChanged() override { grid_->LinkDataSetChanged(); }
    void DataSetScrolled(int) override { grid_->LinkScrolled(); }
    void LayoutChanged() override { grid_->LinkActiveChanged(); }
    void RecordChanged(TField* field) override { grid_->LinkRecordChanged(field); }
    void EditingChanged() override { grid_->LinkEditingChanged(); }
    void UpdateData() override { grid_->LinkUpdateData(); }

private:
    TDBGrid* grid_;
};

// -- the selected cell's binding

class TDBGrid::TCellBinding : public TFieldBinding {
public:
    // Binds to whatever field the selected column shows, so the field stored into follows
    // selectedIndex_.
    explicit TCellBinding(TDBGrid* grid) : grid_(grid) {}
    TField* BoundField() const override { return grid_->SelectedField(); }
    bool StartEdit() override { return grid_->link_->Edit(); }
    bool Editing() const override { return grid_->link_->Editing(); }
    // Read-only whenever the selected column cannot be edited, for any of the reasons
    // CanEditColumn checks.
    bool ControlReadOnly() const override { return !grid_->CanEditColumn(grid_->selectedIndex_); }
    QString Caption(const QWidget*) const override { return CellCaption(grid_->SelectedColumn()); }
    void SetModified() override
    {
        // ForgetRefusal is called before editorModified_ is set. That flag is what CommitEditor,
        // StoreEditor and HoldsChange test.
        ForgetRefusal();
        grid_->editorModified_ = true;
    }

private:
    TDBGrid* grid_;
};

// -- the model over the link's rows

class TDBGrid::TGridModel : public QAbstractTableModel {
public:
    // rows_ and columns_ are a cached shape. They change only inside Refresh's reset, so the
    // counts the view sees never change without a reset.
    explicit TGridModel(TDBGrid* grid) : QAbstractTableModel(grid), grid_(grid) {}

    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : rows_; }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : columns_; }

    QVariant data(const QModelIndex& index, int role) const override
    {
        // Every cell gets the grid's one hint as its tooltip when ShowHint is on.
        if (index.isValid() && role == Qt::ToolTipRole && grid_->ShowHint()) return grid_->Hint();
        if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole)) return {};
        QString text;
        // CellText makes the row the link's active record for the read. EditRole asks for the
        // field's edit text, DisplayRole for its display text.
        Guarded([&] { text = grid_->CellText(index.row(), index.column(), role == Qt::EditRole); });
        return text;
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (role != Qt::DisplayRole) return {};
        if (orientation == Qt::Horizontal) {
            TColumn* column = grid_->columns_.Items(section);
            return column ? column->Title().Caption() : QVariant();
        }
        // Row titles are empty except the active record's, which shows the state mark.
        if (section != grid_->link_->ActiveRecord()) return QString();
        return QString(QChar(IndicatorMark()));
    }

    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        if (!index.isValid()) return Qt::NoItemFlags;
        Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        // Editable only where CanEditColumn allows it, so the view opens no editor elsewhere.
        if (grid_->CanEditColumn(index.column())) f |= Qt::ItemIsEditable;
        return f;
    }

    // Nothing is written through the model. Values reach the field through the delegate's
    // setModelData, which calls StoreEditor.
    bool setData(const QModelIndex&, const QVariant&, int) override { return false; }

    // Takes the link's current shape: a reset when the shape changed, a repaint otherwise.
    void Refresh(bool reset)
    {
        // An inactive link counts as zero rows whatever the buffer holds.
        const int rows = grid_->link_->Active() ? grid_->link_->RecordCount() : 0;
        const int columns = grid_->columns_.Count();
        if (reset || rows != rows_ || columns != columns_) {
            // The view would drop an open editor with the rows, and the focus with it.
            grid_->CloseOpenEditor();
            beginResetModel();
            rows_ = rows;
            columns_ = columns;
            endResetModel();
            // The reset has the titles painted anew, marks and all.
            indicator_ = ShownIndicator();
            return;
        }
        // The shape is unchanged, so only the cells and the mark are repainted.
        Repaint();
    }

    void Repaint()
    {
        // One dataChanged covers the whole table. For example, 5 rows and 3 columns give (0,0) to
        // (4,2).
        if (rows_ > 0 && columns_ > 0) emit dataChanged(index(0, 0), index(rows_ - 1, columns_ - 1));
        RepaintIndicator();
    }

    void RepaintRow(int row)
    {
        // A row outside the cache, such as ActiveRecord -1, is ignored.
        if (row < 0 || row >= rows_ || columns_ == 0) return;
        emit dataChanged(index(row, 0), index(row, columns_ - 1));
        RepaintIndicator();
    }

    // The row titles show nothing but the current row's mark: a page scrolled under a mark
    // that stays in its place repaints no title.
    void RepaintIndicator()
    {
        const Indicator now = ShownIndicator();
        if (now.row == indicator_.row && now.mark == indicator_.mark) return;
        const Indicator was = indicator_;
        indicator_ = now;
        if (was.row >= 0 && was.row < rows_) emit headerDataChanged(Qt::Vertical, was.row, was.row);
        if (now.row >= 0 && now.row < rows_ && now.row != was.row) emit headerDataChanged(Qt::Vertical, now.row, now.row);
    }

    void RepaintTitles()
    {
        if (columns_ > 0) emit headerDataChanged(Qt::Horizontal, 0, columns_ - 1);
    }

private:
    // row -1 with mark 0 means no mark is shown, which is what an empty or inactive grid gives.
    struct Indicator {
        int row = -1;
        char16_t mark = 0;
    };

    // The current row's mark: a new row, one being edited, or one browsed.
    char16_t IndicatorMark() const
    {
        // Insert takes precedence over edit. Any other state, or no dataset, shows the arrow.
        const TDataSet* data = grid_->link_->DataSet();
        if (data && data->State() == dsInsert) return u'*';
        if (data && data->State() == dsEdit) return u'I';
        return u'\u25B6';
    }

    Indicator ShownIndicator() const
    {
        if (rows_ == 0 || !grid_->link_->Active()) return {};
        return {grid_->link_->ActiveRecord(), IndicatorMark()};
    }

    TDBGrid* grid_;
    int rows_ = 0;
    int columns_ = 0;
    Indicator indicator_;
};

// -- painting and editing cells

class TDBGrid::TGridDelegate : public QStyledItemDelegate {
public:
    explicit TGridDelegate(TDBGrid* grid) : QStyledItemDelegate(grid), grid_(grid) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // PaintCell draws with the grid's canvas instead of the style's item painting.
        Guarded([&] { grid_->PaintCell(painter, option, index); });
    }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const override
    {
        TColumn* column = grid_->columns_.Items(index.column());
        if (!column) return nullptr;
        // Every new editor starts with no unstored typing.
        grid_->editorModified_ = false;
        auto* editor = new TGridEditor(parent, column, grid_);
        // The grid tracks its one open editor. destroyEditor clears the pointer only when the same
        // widget goes, so a newer editor is not forgotten.
        grid_->SetOpenEditor(editor);
        return editor;
    }

    void destroyEditor(QWidget* editor, const QModelIndex& index) const override
    {
        if (grid_->OpenEditor() == editor) grid_->SetOpenEditor(nullptr);
        QStyledItemDelegate::destroyEditor(editor, index);
    }

    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        // A change the person is making is never overwritten by a reload.
        if (grid_->editorModified_ || grid_->CellBinding().Changing()) return;
        QString text;
        Guarded([&] { text = grid_->CellText(index.row(), index.column(), true); });
        // The cast holds because createEditor makes only TGridEditor widgets.
        static_cast<TGridEditor*>(editor)->SetText(text);
    }

    // The return value of StoreEditor is not used here. A refused value keeps the editor focused
    // from inside StoreEditor.
    void setModelData(QWidget*, QAbstractItemModel*, const QModelIndex&) const override { grid_->StoreEditor(); }

    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option, const QModelIndex&) const override
    {
        editor->setGeometry(option.rect);
    }

    bool eventFilter(QObject* object, QEvent* event) override
    {
        // Events other than key presses keep the base delegate's handling.
        if (event->type() != QEvent::KeyPress) return QStyledItemDelegate::eventFilter(object, event);
        auto* key = static_cast<QKeyEvent*>(event);
        auto* editor = qobject_cast<QWidget*>(object);
        bool handled = false;
        // Keys EditorKey takes are consumed. Any other key falls to the base filter, which handles
        // Tab with dgTabs among others.
        Guarded([&] { handled = EditorKey(editor, key); });
        return handled || QStyledItemDelegate::eventFilter(object, event);
    }

private:
    bool EditorKey(QWidget* editor, QKeyEvent* key)
    {
        // Shift alone still counts as plain, so Shift+Tab takes the same path as Tab.
        const bool plain = !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
        switch (key->key()) {
        case Qt::Key_Escape:
            if (grid_->editorModified_) {
                // First Escape: the cell's value back. The next one cancels the record's edit.
                grid_->editorModified_ = false;
                grid_->RefreshEditor();
            } else {
                grid_->CancelEdit();
            }
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // Ctrl+Enter does what the ellipsis button does, with or without a button shown.
            if (key->modifiers() & Qt::ControlModifier) {
                grid_->EditButtonClicked();
                return true;
            }
            // Enter stores and then moves as Tab does, wrapping to the next row after the last
            // column. A refused value leaves the cell where it is.
            if (grid_->StoreEditor())
                grid_->setCurrentIndex(grid_->moveCursor(QAbstractItemView::MoveNext, Qt::NoModifier));
            return true;
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
            // Without dgTabs, Tab leaves the grid for the next widget once the value is stored.
            // With dgTabs, false is returned and the base delegate moves between cells.
            if (!(grid_->Options() & dgTabs) && plain) {
                if (grid_->StoreEditor())
                    grid_->focusNextPrevChild(key->key() == Qt::Key_Tab && !(key->modifiers() & Qt::ShiftModifier));
                return true;
            }
            return false;
        default:
            return false;
        }
    }

    TDBGrid* grid_;
};

// -- TColumnTitle, TColumn

QString TColumnTitle::Caption() const
{
    // The caption set by hand comes first, then the field's display label, then the bare field
    // name, then an empty string for a title with no column.
    if (captionSet_) return caption_;
    if (column_)
        if (TField* field = column_->Field()) return field->DisplayLabel();
    return column_ ? column_->FieldName() : QString();
}

void TColumnTitle::SetCaption(const QString& caption)
{
    caption_ = caption;
    captionSet_ = true;
    // Any title change lays the grid out again through ColumnsChanged, unless the columns are in
    // an update.
    if (column_ && column_->Grid()) column_->Grid()->ColumnsChanged();
}

void TColumnTitle::SetAlignment(Qt::Alignment alignment)
{
    alignment_ = alignment;
    if (column_ && column_->Grid()) column_->Grid()->ColumnsChanged();
}

// The title points back to its column, so Caption can reach the field.
TColumn::TColumn(TDBGrid* grid) : grid_(grid) { title_.column_ = this; }

int TColumn::Index() const
{
    // A linear search of the grid's list; -1 for a column not in it.
    for (int i = 0; i < grid_->Columns().Count(); ++i)
        if (grid_->Columns().Items(i) == this) return i;
    return -1;
}

void TColumn::SetFieldName(const QString& name)
{
    fieldName_ = name;
    Changed();
}

TField* TColumn::Field() const
{
    TDataSet* data = grid_->DataSet();
    // Null without a dataset, when it is closed, or for an empty name. FindField may also give
    // null for an unknown name.
    if (!data || !data->Active() || fieldName_.isEmpty()) return nullptr;
    return data->FindField(fieldName_);
}

int TColumn::Width() const
{
    // Width 0 or less means automatic: max(digit width × DisplayWidth, or 10 digits without a
    // field; title width) + 4. For example, 7px digits, DisplayWidth 10 and a 50px title give
    // max(70, 50) + 4 = 74.
    if (width_ > 0) return width_;
    const QFontMetrics metrics(grid_->font());
    const TField* field = Field();
    const int chars = field ? field->DisplayWidth() : 10;
    return std::max(metrics.horizontalAdvance(QLatin1Char('0')) * chars, metrics.horizontalAdvance(title_.Caption())) + 4;
}

void TColumn::SetWidth(int width)
{
    // The same width again would lay the grid out anew for nothing.
    if (width == width_) return;
    width_ = width;
    // ColumnResized moves only this section instead of resetting the model.
    grid_->ColumnResized(this);
}

void TColumn::SetVisible(bool visible)
{
    visible_ = visible;
    Changed();
}

void TColumn::SetReadOnly(bool readOnly)
{
    readOnly_ = readOnly;
    Changed();
}

Qt::Alignment TColumn::Alignment() const
{
    // An alignment set by hand wins; otherwise numeric fields align right and all others align
    // left.
    if (alignmentSet_) return alignment_;
    const TField* field = Field();
    return field && IsNumeric(field) ? Qt::AlignRight : Qt::AlignLeft;
}

void TColumn::SetAlignment(Qt::Alignment alignment)
{
    alignment_ = alignment;
    alignmentSet_ = true;
    Changed();
}

void TColumn::SetColor(TColor color)
{
    color_ = color;
    Changed();
}

void TColumn::SetFontColor(TColor color)
{
    fontColor_ = color;
    Changed();
}

// Every column setter ends here, so each change resets the grid unless an update or the grid's own
// layout is under way.
void TColumn::Changed() { grid_->ColumnsChanged(); }

// -- TDBGridColumns

TColumn* TDBGridColumns::Items(int index) const
{
    // Out-of-range indexes, negative ones included, give null. Callers such as SelectedColumn and
    // the header rely on this.
    if (index < 0 || index >= Count()) return nullptr;
    return items_[size_t(index)].get();
}

TColumn* TDBGridColumns::Add()
{
    // The first Add to a generated list drops the generated columns. Marking the list customized
    // keeps BuildDefault from replacing it.
    if (state_ == csDefault) items_.clear();
    state_ = csCustomized;
    items_.push_back(std::make_unique<TColumn>(grid_));
    grid_->ColumnsChanged();
    return items_.back().get();
}

void TDBGridColumns::Clear()
{
    // A cleared list is customized, so it stays empty when the dataset opens again.
    items_.clear();
    state_ = csCustomized;
    grid_->ColumnsChanged();
}

void TDBGridColumns::RebuildColumns()
{
    // Going back to default regenerates the columns from the current fields.
    state_ = csDefault;
    BuildDefault();
    grid_->ColumnsChanged();
}

void TDBGridColumns::BuildDefault()
{
    // Only default lists are rebuilt: one column per visible field, in field order. A closed
    // dataset leaves the list empty.
    if (state_ != csDefault) return;
    items_.clear();
    TDataSet* data = grid_->DataSet();
    if (!data || !data->Active()) return;
    for (int i = 0; i < data->FieldCount(); ++i) {
        TField* field = data->Fields()[i];
        if (!field->Visible()) continue;
        auto column = std::make_unique<TColumn>(grid_);
        // Setting fieldName_ directly avoids a ColumnsChanged reset for each generated column.
        column->fieldName_ = field->FieldName();
        items_.push_back(std::move(column));
    }
}

// Updates nest. Only the outermost EndUpdate resets the grid, and an unmatched EndUpdate does
// nothing.
void TDBGridColumns::BeginUpdate() { ++updateCount_; }

void TDBGridColumns::EndUpdate()
{
    if (updateCount_ > 0 && --updateCount_ == 0) grid_->ColumnsChanged();
}

// -- TDBGrid

TDBGrid::TDBGrid(QWidget* parent)
    : QTableView(parent), TControl(this), link_(std::make_unique<TGridLink>(this)), model_(new TGridModel(this)),
      delegate_(new TGridDelegate(this)), cellBinding_(std::make_unique<TCellBinding>(this)), columns_(this),
      rowBar_(new QScrollBar(Qt::Vertical, this)), clickEdit_(new QTimer(this))
{
    // The model and delegate are children of the grid. The link and the cell binding are owned
    // through unique_ptr.
    setModel(model_);
    setItemDelegate(delegate_);
    setMouseTracking(true);  // OnMouseMove without a button held (the hint of a row)
    setSelectionMode(QAbstractItemView::SingleSelection);
    // The table's bar keeps its room beside the cells, and rowBar_ is laid over that room in
    // updateGeometries.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Every row has this fixed height, which VisibleRowCount divides the viewport by.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setSectionsClickable(true);
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int section) {
        Guarded([this, section] {
            // The handler gets null for a section with no column.
            if (OnTitleClick) OnTitleClick(this, columns_.Items(section));
        });
    });
    // A header drag writes the width back to the column. layingOut_ stops the echo when the grid
    // sizes sections itself.
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int section, int, int size) {
        if (layingOut_) return;
        if (TColumn* column = columns_.Items(section)) {
            layingOut_ = true;
            column->SetWidth(size);
            layingOut_ = false;
        }
    });
    // The bar's actions move the dataset instead of the view; UpdateScrollBar then sets the bar
    // from the new position.
    connect(rowBar_, &QScrollBar::actionTriggered, this, [this](int action) { Guarded([this, action] { ScrollBarAction(action); }); });
    connect(this, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) {
        Guarded([this, index] {
            if (OnCellClick) OnCellClick(this, columns_.Items(index.column()));
        });
    });
    clickEdit_->setSingleShot(true);
    connect(clickEdit_, &QTimer::timeout, this, [this] {
        // The delayed edit opens only if the clicked cell is still current and no editor has
        // opened meanwhile, for example from a double click or a typed key.
        if (clickEditCell_ == currentIndex() && !EditorMode()) edit(currentIndex());
    });
    // Options are applied once here; SetOptions and SetReadOnly apply them again on change.
    ApplyOptions();
}

TDBGrid::~TDBGrid()
{
    // Detaching first means the link sends no more notifications to a grid being torn down.
    link_->SetDataSource(nullptr);
}

TDataSource* TDBGrid::DataSource() const { return link_->DataSource(); }

void TDBGrid::SetDataSource(TDataSource* source)
{
    link_->SetDataSource(source);
    // The columns, buffer and rows are rebuilt for the new source at once.
    LinkActiveChanged();
}

TDataSet* TDBGrid::DataSet() const { return link_->DataSet(); }

TFieldBinding& TDBGrid::CellBinding() { return *cellBinding_; }

void TDBGrid::SetOptions(TDBGridOptions options)
{
    if (options == options_) return;
    if ((options_ & dgEditing) && !(options & dgEditing)) {
        // Editing switched off: a change in the editor goes into the record first.
        CommitEditor();
        // closingEditor_ keeps ShowAlwaysShownEditor from reopening the cell while it closes.
        const QScopedValueRollback closing(closingEditor_, true);
        if (QWidget* editor = OpenEditor()) closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
    options_ = options;
    ApplyOptions();
    model_->Refresh(false);
    // With dgAlwaysShowEditor and editing still on, the cell opens again under the new options.
    ShowAlwaysShownEditor();
}

void TDBGrid::ApplyOptions()
{
    horizontalHeader()->setVisible(options_ & dgTitles);
    verticalHeader()->setVisible(options_ & dgIndicator);
    // Lines are shown when either column or row lines are asked for; ChooseGridLines decides who
    // draws them.
    setShowGrid(options_ & (dgColLines | dgRowLines));
    ChooseGridLines();
    setTabKeyNavigation(options_ & dgTabs);
    setSelectionBehavior(options_ & dgRowSelect ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems);
    horizontalHeader()->setSectionResizeMode(options_ & dgColumnResize ? QHeaderView::Interactive : QHeaderView::Fixed);
    // The grid's own readOnly_ turns every edit trigger off as well.
    const bool editing = (options_ & dgEditing) && !readOnly_;
    // SelectedClicked is handled by the edit override's timer instead of Qt's.
    setEditTriggers(editing ? QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked |
                                  QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked
                            : QAbstractItemView::NoEditTriggers);
}

void TDBGrid::ChooseGridLines()
{
    // A style that draws the lines along the top and left edges when the titles are hidden
    // keeps the table's own drawing.
    const bool ours = !style()->styleHint(QStyle::SH_Table_AlwaysDrawLeftTopGridLines, nullptr, this);
    const Qt::PenStyle wanted = ours ? Qt::NoPen : Qt::SolidLine;
    if (gridStyle() != wanted) setGridStyle(wanted);
}

void TDBGrid::changeEvent(QEvent* event)
{
    QTableView::changeEvent(event);
    if (event->type() == QEvent::StyleChange) ChooseGridLines();
}

void TDBGrid::paintEvent(QPaintEvent* event)
{
    // The table draws the cells first, so these lines lie over the cell backgrounds.
    QTableView::paintEvent(event);
    // The table's pen is off (NoPen) while these lines are drawn in its stead.
    if (showGrid() && gridStyle() == Qt::NoPen) PaintGridLines(event->region());
    // The focus frame of an empty grid is drawn by PaintEmptyFocus only while the grid has the
    // focus.
    if (hasFocus() && model_->rowCount() == 0) PaintEmptyFocus();
}

void TDBGrid::PaintEmptyFocus()
{
    // Without a row there is no cell to show the focus in: the grid's own room shows it.
    QPainter painter(viewport());
    painter.setPen(QPen(ToQColor(clHighlight), 2));
    painter.drawRect(viewport()->rect().adjusted(1, 1, -1, -1));
}

void TDBGrid::focusOutEvent(QFocusEvent* event)
{
    QTableView::focusOutEvent(event);
    // The repaint removes the frame PaintEmptyFocus drew.
    if (model_->rowCount() == 0) viewport()->update();
}

// Draws 1px lines in the style's grid colour: along each row's bottom pixel, and along each
// column's right pixel, or left pixel right to left, clipped to the painted region.
void TDBGrid::PaintGridLines(const QRegion& region)
{
    const QHeaderView* rows = verticalHeader();
    const QHeaderView* columns = horizontalHeader();
    if (columns->count() == 0 || rows->count() == 0) return;
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    const QColor color =
        QColor::fromRgba(QRgb(style()->styleHint(QStyle::SH_Table_GridLineColor, &option, this)));
    const bool rightToLeft = isRightToLeft();
    // lastX is the end of the last column in viewport coordinates. For example, length 300 and
    // offset 50 give 249 left to right; lastY likewise for rows.
    const int lastX = columns->length() - columns->offset() - (rightToLeft ? 0 : 1);
    const int lastY = rows->length() - rows->offset() - 1;
    QPainter painter(viewport());
    for (QRect dirty : region) {
        // Each part of the region as the table walks it: its rows' lines across it, its
        // columns' lines down it, no further than the last row and column.
        dirty.setBottom(std::min(dirty.bottom(), lastY));
        if (rightToLeft) dirty.setLeft(std::max(dirty.left(), viewport()->width() - lastX));
        else dirty.setRight(std::min(dirty.right(), lastX));
        if (!dirty.isValid()) continue;
        int left = columns->visualIndexAt(dirty.left());
        int right = columns->visualIndexAt(dirty.right());
        if (rightToLeft) std::swap(left, right);
        // visualIndexAt gives -1 past the sections. A missing left or right end becomes the first
        // or last column, and a missing bottom the last row.
        if (left == -1) left = 0;
        if (right == -1) right = columns->count() - 1;
        int bottom = rows->visualIndexAt(dirty.bottom());
        if (bottom == -1) bottom = rows->count() - 1;
        const int top = rows->visualIndexAt(dirty.top());
        // A region starting below the last row draws nothing.
        if (top == -1 || top > bottom) continue;
        // Hidden rows at the end are skipped so the walk stops at the last shown row.
        while (bottom > 0 && rows->isSectionHidden(rows->logicalIndex(bottom)))
            --bottom;
        for (int visual = top; visual <= bottom; ++visual) {
            const int row = rows->logicalIndex(visual);
            if (rows->isSectionHidden(row)) continue;
            // The bottom pixel row of the section, for example y 48 for a row at 24 with height
            // 25.
            const int y = rowViewportPosition(row) + rowHeight(row) - 1;
            painter.fillRect(QRect(dirty.left(), y, dirty.width(), 1), color);
        }
        for (int visual = left; visual <= right; ++visual) {
            const int column = columns->logicalIndex(visual);
            if (columns->isSectionHidden(column)) continue;
            int x = columnViewportPosition(column);
            // Left to right, the line is on the column's last pixel; right to left, on its first.
            if (!rightToLeft) x += columnWidth(column) - 1;
            painter.fillRect(QRect(x, dirty.top(), 1, dirty.height()), color);
        }
    }
}

void TDBGrid::SetReadOnly(bool readOnly)
{
    // Read-only turns the edit triggers off, and the repaint drops the editable look.
    readOnly_ = readOnly;
    ApplyOptions();
    model_->Refresh(false);
    ShowAlwaysShownEditor();
}

TColumn* TDBGrid::SelectedColumn() const { return columns_.Items(selectedIndex_); }

TField* TDBGrid::SelectedField() const
{
    TColumn* column = SelectedColumn();
    return column ? column->Field() : nullptr;
}

void TDBGrid::SetSelectedIndex(int index)
{
    // Out-of-range indexes and the column already selected are ignored.
    if (index < 0 || index >= columns_.Count() || index == selectedIndex_) return;
    // Without rows there is no cell to select; the column waits for the first one.
    if (model_->rowCount() == 0) {
        selectedIndex_ = index;
        return;
    }
    // setCurrentIndex reaches currentChanged, which stores selectedIndex_. An ActiveRecord of -1
    // uses row 0.
    setCurrentIndex(model_->index(std::max(0, link_->ActiveRecord()), index));
}

void TDBGrid::SetSelectedField(TField* field)
{
    // Every column showing the field is selected in turn, so the last match wins; a field not
    // shown changes nothing.
    for (int i = 0; i < columns_.Count(); ++i)
        if (columns_.Items(i)->Field() == field) SetSelectedIndex(i);
}

void TDBGrid::SetFixedColor(TColor color)
{
    fixedColor_ = color;
    // Both header bars take the colour in their Button and Window roles.
    for (QHeaderView* header : {horizontalHeader(), verticalHeader()}) {
        QPalette palette = header->palette();
        palette.setColor(QPalette::Button, ToQColor(color));
        palette.setColor(QPalette::Window, ToQColor(color));
        header->setPalette(palette);
    }
}

QFont TDBGrid::TitleFont() const { return horizontalHeader()->font(); }

void TDBGrid::SetTitleFont(const QFont& font) { horizontalHeader()->setFont(font); }

void TDBGrid::SetColor(TColor color)
{
    TControl::SetColor(color);
    model_->Repaint();
}

void TDBGrid::SetFontColor(TColor color)
{
    TControl::SetFontColor(color);
    model_->Repaint();
}

int TDBGrid::VisibleRowCount() const
{
    // For example, a 200px viewport with 24px rows gives 8 rows; never fewer than 1.
    const int rowHeight = std::max(1, verticalHeader()->defaultSectionSize());
    return std::max(1, viewport()->height() / rowHeight);
}

QWidget* TDBGrid::OpenEditor() const { return editor_.data(); }

bool TDBGrid::EditorMode() const { return !editor_.isNull(); }

void TDBGrid::SetEditorMode(bool open)
{
    // Opens only when no editor is open and there is a current cell.
    if (open && !EditorMode() && currentIndex().isValid()) edit(currentIndex());
    if (!open && editor_) {
        // Closing stores the typed value first and then gives the focus back to the grid.
        CommitEditor();
        const QScopedValueRollback closing(closingEditor_, true);
        closeEditor(editor_.data(), QAbstractItemDelegate::NoHint);
        setFocus();
    }
}

bool TDBGrid::CanEditColumn(int index) const
{
    // Editing needs dgEditing, a grid not read-only, an active link, an existing column that is
    // not read-only, a field that can be modified, and a link that is not read-only.
    if (!(options_ & dgEditing) || readOnly_ || !link_->Active()) return false;
    TColumn* column = columns_.Items(index);
    if (!column || column->ReadOnly()) return false;
    TField* field = column->Field();
    return field && field->CanModify() && !link_->ReadOnly();
}

// The link's active record is switched to the row for the read and restored afterwards, also when
// the read throws.
QString TDBGrid::CellText(int row, int column, bool forEditing)
{
    TColumn* c = columns_.Items(column);
    TField* field = c ? c->Field() : nullptr;
    if (!field || !link_->Active() || row < 0 || row >= link_->RecordCount()) return {};
    const int active = link_->ActiveRecord();
    if (row != active) link_->SetActiveRecord(row);
    QString text;
    try {
        text = forEditing ? field->Text() : field->DisplayText();
    } catch (...) {
        if (row != active) link_->SetActiveRecord(active);
        throw;
    }
    if (row != active) link_->SetActiveRecord(active);
    return text;
}

QString TDBGrid::FittedFigure(const QString& text, int width) const
{
    // A figure cut at its edge would read as another figure: one that does not fit shows the
    // cell's width of "#", as a spreadsheet shows it.
    if (canvas_.TextWidth(text) <= width) return text;
    // For example, a 40px cell with an 8px "#" shows "#####"; at least one mark, even in a very
    // narrow cell.
    const int mark = std::max(1, canvas_.TextWidth(QStringLiteral("#")));
    return QString(std::max(1, width / mark), QLatin1Char('#'));
}

void TDBGrid::DefaultDrawColumnCell(const QRect& rect, int, TColumn* column, TGridDrawState)
{
    const TField* field = column ? column->Field() : nullptr;
    const QString text = field ? field->DisplayText() : QString();
    // The cell is filled with the current brush. The text is drawn with no brush so the fill
    // stays, and the brush is then put back for the handler.
    canvas_.FillRect(rect);
    // The text keeps 2px from each side of the cell.
    const QRect inner = rect.adjusted(2, 0, -2, 0);
    const Qt::Alignment align = (column ? column->Alignment() : Qt::AlignLeft) | Qt::AlignVCenter;
    TColor brush = canvas_.BrushColor();
    canvas_.SetBrushColor(clNone);
    canvas_.TextRect(inner, field && IsNumeric(field) ? FittedFigure(text, inner.width()) : text, int(align));
    canvas_.SetBrushColor(brush);
}

void TDBGrid::PaintCell(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index)
{
    TColumn* column = columns_.Items(index.column());
    if (!column || !link_->Active()) return;
    TGridDrawState state = 0;
    // The current cell is on the active record in the selected column, or in any column with
    // dgRowSelect.
    const bool current = index.row() == link_->ActiveRecord() &&
                         (index.column() == selectedIndex_ || (options_ & dgRowSelect));
    if (current) state |= gdSelected;
    if (current && hasFocus()) state |= gdFocused;
    // Highlight colours need the focus or dgAlwaysShowSelection; without either, the current cell
    // is painted in its normal colours.
    const bool highlight = current && (hasFocus() || (options_ & dgAlwaysShowSelection));
    canvas_.SetPainter(painter);
    canvas_.SetFont(font());
    // Colour fallbacks go from the column to the grid to the window defaults, with clDefault
    // meaning unset.
    const TColor back = column->Color() != clDefault ? column->Color() : Color() != clDefault ? Color() : clWindow;
    const TColor text = column->FontColor() != clDefault ? column->FontColor()
                        : FontColor() != clDefault     ? FontColor()
                                                       : clWindowText;
    canvas_.SetBrushColor(highlight ? clHighlight : back);
    canvas_.SetFontColor(highlight ? clHighlightText : text);
    const int row = index.row();
    const int active = link_->ActiveRecord();
    // DefaultDrawColumnCell and OnDrawColumnCell read the field values of the row being painted.
    if (row != active) link_->SetActiveRecord(row);
    try {
        // With defaultDrawing_ off, the handler draws the whole cell.
        if (defaultDrawing_) DefaultDrawColumnCell(option.rect, index.column(), column, state);
        if (OnDrawColumnCell) OnDrawColumnCell(this, option.rect, index.column(), column, state);
    } catch (...) {
        if (row != active) link_->SetActiveRecord(active);
        // The canvas keeps no painter beyond this paint, whether it ends normally or by a throw.
        canvas_.SetPainter(nullptr);
        throw;
    }
    if (row != active) link_->SetActiveRecord(active);
    canvas_.SetPainter(nullptr);
}

// -- following the dataset

void TDBGrid::LinkActiveChanged()
{
    // Columns are generated before the buffer is sized to the rows the viewport shows.
    columns_.BuildDefault();
    if (link_->Active()) link_->SetBufferCount(VisibleRowCount());
    Reset();
}

// A change to the whole dataset rebuilds rows, columns and the current cell.
void TDBGrid::LinkDataSetChanged() { Reset(); }

void TDBGrid::LinkScrolled()
{
    model_->Refresh(false);
    // The refresh has just asked for every row again; a second ask costs a page's worth of signals.
    SyncCurrent(false);
}

void TDBGrid::LinkRecordChanged(TField* field)
{
    // The row's cells and mark are repainted even while the binding is storing.
    model_->RepaintRow(link_->ActiveRecord());
    // While the binding is storing, the editor is not reloaded with the value being written.
    if (cellBinding_->Changing()) return;
    if (field == nullptr || field == SelectedField()) {
        // A null field means the whole record changed, for example after a cancel, so typing is
        // dropped. A named field reloads the editor only when it is the selected one and nothing
        // unstored is there.
        if (field == nullptr) editorModified_ = false;
        if (!editorModified_) RefreshEditor();
    }
}

void TDBGrid::LinkEditingChanged()
{
    model_->RepaintRow(link_->ActiveRecord());
    // Leaving edit mode, by post or cancel, drops any typing still flagged.
    if (!link_->Editing()) editorModified_ = false;
}

// The link asks for its data before posting, so the editor's text goes into the field first.
void TDBGrid::LinkUpdateData() { CommitEditor(); }

void TDBGrid::CommitEditor()
{
    if (!editorModified_) return;
    QWidget* editor = OpenEditor();
    auto* cell = dynamic_cast<TGridEditor*>(editor);
    // With no TGridEditor open, the flag is cleared and nothing is stored.
    if (!cell) {
        editorModified_ = false;
        return;
    }
    // The flag goes first: a refused value is said by the binding once and not stored twice.
    editorModified_ = false;
    try {
        cellBinding_->StoreRefusingOnce(editor, [&] { cellBinding_->StoreText(cell->Text()); });
    } catch (...) {
        // On a throw the flag goes back up, so the text stays pending, and the exception goes on
        // to the caller.
        editorModified_ = true;
        throw;
    }
}

bool TDBGrid::StoreEditor()
{
    // While a refusal is shown, any further store is refused, so a move made by the message box's
    // focus change stays blocked.
    if (refusing_) return false;
    // Nothing typed means nothing to store, and the move may go ahead.
    if (!editorModified_) return true;
    bool stored = false;
    {
        // The refusal is said once: the message box taking the focus is no leaving of the cell.
        const QScopedValueRollback refusing(refusing_, true);
        // stored turns true only if CommitEditor returns normally.
        Guarded([&] {
            CommitEditor();
            stored = true;
        });
    }
    // A refused value sends the focus back to the editor so the person can correct it.
    if (!stored)
        if (QWidget* editor = OpenEditor()) editor->setFocus();
    return stored;
}

void TDBGrid::CloseOpenEditor()
{
    QWidget* editor = OpenEditor();
    if (!editor) return;
    // The typing is dropped: the editor closes without storing.
    editorModified_ = false;
    const QScopedValueRollback closing(closingEditor_, true);
    closeEditor(editor, QAbstractItemDelegate::NoHint);
}

void TDBGrid::RefreshEditor()
{
    // The editor reloads the current cell's edit text, selected, so the next key types it over.
    if (auto* cell = dynamic_cast<TGridEditor*>(OpenEditor())) {
        QString text;
        Guarded([&] { text = CellText(currentIndex().row(), currentIndex().column(), true); });
        cell->SetText(text);
    }
}

void TDBGrid::EditorTyped()
{
    // If the binding lets the change begin, the editor is flagged modified. Otherwise the grid
    // beeps, drops the flag and puts the field's text back.
    if (cellBinding_->BeginChange()) {
        cellBinding_->SetModified();
        return;
    }
    QApplication::beep();
    editorModified_ = false;
    RefreshEditor();
}

void TDBGrid::EditButtonClicked()
{
    // The window the button opens works on the row: the cell's text is the row's first.
    if (OnEditButtonClick && StoreEditor()) OnEditButtonClick(this);
}

void TDBGrid::ColumnsChanged()
{
    // Changes during a column update or during the grid's own layout are left for a later reset.
    if (columns_.Updating() || layingOut_) return;
    Reset();
}

void TDBGrid::ColumnResized(TColumn* column)
{
    if (columns_.Updating() || layingOut_) return;
    const int index = column->Index();
    // A column the model does not know yet needs a full reset, not a section resize.
    if (index < 0 || index >= model_->columnCount()) {
        ColumnsChanged();
        return;
    }
    // Only the section moves: a cell being typed into keeps its editor, its text and the focus
    // when a window lays its columns out again (a row's indicator changing its width, a resize).
    layingOut_ = true;
    horizontalHeader()->resizeSection(index, column->Width());
    layingOut_ = false;
}

void TDBGrid::Reset()
{
    // The focus counts as the grid's when the grid or any child, such as its editor, holds it.
    const bool hadFocus = hasFocus() || (QApplication::focusWidget() && isAncestorOf(QApplication::focusWidget()));
    editorModified_ = false;
    // The reset closes the editor, which can take the focus away; the end of Reset gives it back
    // to the grid.
    model_->Refresh(true);
    ApplyColumnLayout();
    SyncCurrent();
    if (hadFocus && !hasFocus() && !(QApplication::focusWidget() && isAncestorOf(QApplication::focusWidget())))
        setFocus();
}

void TDBGrid::ApplyColumnLayout()
{
    // layingOut_ keeps the sectionResized handler from writing these sizes back into the columns.
    layingOut_ = true;
    for (int i = 0; i < columns_.Count(); ++i) {
        TColumn* column = columns_.Items(i);
        setColumnHidden(i, !column->Visible());
        horizontalHeader()->resizeSection(i, column->Width());
    }
    layingOut_ = false;
    // Captions may have changed with the fields, so the titles are repainted.
    model_->RepaintTitles();
}

void TDBGrid::SyncCurrent(bool repaint)
{
    // The bar is updated even when there is no row or column to select.
    UpdateScrollBar();
    if (!link_->Active() || model_->rowCount() == 0 || columns_.Count() == 0) return;
    // A stale index is brought into range. For example, selectedIndex_ 5 with 3 columns becomes 2.
    selectedIndex_ = std::clamp(selectedIndex_, 0, columns_.Count() - 1);
    const QModelIndex wanted = model_->index(link_->ActiveRecord(), selectedIndex_);
    if (currentIndex() != wanted) {
        // syncing_ keeps currentChanged from moving the dataset back to where the view stood.
        syncing_ = true;
        setCurrentIndex(wanted);
        syncing_ = false;
    }
    if (repaint) model_->Repaint();
    // With dgAlwaysShowEditor, the cell opens once the view stands on the active record.
    ShowAlwaysShownEditor();
}

void TDBGrid::UpdateScrollBar()
{
    TDataSet* data = DataSet();
    // Signals are blocked, so setting the range and value triggers no scroll action.
    const QSignalBlocker quiet(rowBar_);
    if (!link_->Active() || !data || data->IsEmpty()) {
        rowBar_->setRange(0, 0);
        return;
    }
    const bool countNow = counting_ || data->RecordCountKnown();
    // A count not yet known is put off to a zero timer, and until then the bar shows three places.
    if (!countNow) CountLater();
    const int count = countNow ? data->RecordCount() : -1;
    const int recNo = countNow ? data->RecNo() : -1;
    // For example, 100 records with RecNo 42 give range 0 to 99, a page of VisibleRowCount and
    // value 41.
    threePlaces_ = count <= 0 || recNo <= 0;
    if (!threePlaces_) {
        rowBar_->setRange(0, count - 1);
        rowBar_->setPageStep(VisibleRowCount());
        rowBar_->setValue(recNo - 1);
    } else {
        // Position unknown: the three places of top, middle and end.
        rowBar_->setRange(0, 2);
        rowBar_->setPageStep(1);
        // Place 0 at the start, 2 at the end, 1 anywhere between.
        rowBar_->setValue(data->Bof() ? 0 : data->Eof() ? 2 : 1);
    }
}

void TDBGrid::CountLater()
{
    // At most one count is waiting at a time.
    if (countDue_) return;
    countDue_ = true;
    QTimer::singleShot(0, this, [this] { Guarded([this] { TakeDeferredCount(); }); });
}

void TDBGrid::TakeDeferredCount()
{
    countDue_ = false;
    // counting_ makes UpdateScrollBar read the count even when the dataset has not counted yet.
    const QScopedValueRollback counting(counting_, true);
    UpdateScrollBar();
}

void TDBGrid::ScrollBarAction(int action)
{
    TDataSet* data = DataSet();
    if (!data || !link_->Active()) return;
    switch (action) {
    case QAbstractSlider::SliderSingleStepAdd:
        MoveBy(1);
        break;
    case QAbstractSlider::SliderSingleStepSub:
        MoveBy(-1);
        break;
    case QAbstractSlider::SliderPageStepAdd:
        MoveBy(VisibleRowCount());
        break;
    case QAbstractSlider::SliderPageStepSub:
        MoveBy(-VisibleRowCount());
        break;
    case QAbstractSlider::SliderToMinimum:
        data->First();
        break;
    case QAbstractSlider::SliderToMaximum:
        data->Last();
        break;
    case QAbstractSlider::SliderMove: {
        const int target = rowBar_->sliderPosition();
        // The bar's places are rows unless it shows the three places of an unknown position.
        if (!threePlaces_) {
            // Slider places are record numbers minus one. For example, RecNo 42 and slider 59 move
            // by 59 - 41 = 18, to RecNo 60.
            if (const int recNo = data->RecNo(); recNo > 0) MoveBy(target - (recNo - 1));
        } else if (target == 0) data->First();
        else if (target == 2) data->Last();
        break;
    }
    default:
        break;
    }
    // The bar is set again from where the dataset actually ended up.
    UpdateScrollBar();
}

void TDBGrid::MoveBy(int distance)
{
    // A distance of zero, or no active dataset, moves nothing.
    if (TDataSet* data = DataSet(); data && link_->Active() && distance != 0) data->MoveBy(distance);
}

void TDBGrid::GoToRow(int row)
{
    TDataSet* data = DataSet();
    if (data->State() == dsInsert && !data->Modified()) {
        // The untouched new row being left goes first and the rows around it move: the row
        // clicked is found again by its bookmark, not by where it stood.
        const int active = link_->ActiveRecord();
        // The clicked buffer row is made active just long enough to read its bookmark.
        link_->SetActiveRecord(row);
        const TBookmark target = data->GetBookmark();
        link_->SetActiveRecord(active);
        data->Cancel();
        // Without a usable bookmark, the relative move below runs from the active record as it
        // stands after the cancel.
        if (!target.isEmpty() && data->BookmarkValid(target)) {
            data->GotoBookmark(target);
            return;
        }
    }
    MoveBy(row - link_->ActiveRecord());
}

void TDBGrid::CancelEdit()
{
    TDataSet* data = DataSet();
    // Only an edit or insert in progress is cancelled.
    if (data && link_->Active() && data->Editing()) data->Cancel();
}

bool TDBGrid::HandOver() { return StoreEditor(); }

bool TDBGrid::DoExit()
{
    // A refused value keeps the focus in the grid.
    if (!HandOver()) return false;
    TDataSet* data = DataSet();
    // With dgCancelOnExit, a new row nothing was typed into is dropped when the grid is left.
    if ((options_ & dgCancelOnExit) && data && link_->Active() && data->State() == dsInsert && !data->Modified())
        data->Cancel();
    return RaiseExit();
}

// -- keys, mouse and moves

bool TDBGrid::WantsKey(int key, TShiftState) const
{
    // Tab is wanted only with dgTabs, Return only when editing is possible, and Escape only while
    // an editor or a record edit is open.
    switch (key) {
    case Qt::Key_Tab:
        return options_ & dgTabs;
    case Qt::Key_Return:
        return (options_ & dgEditing) && !readOnly_;
    case Qt::Key_Escape:
        return EditorMode() || link_->Editing();
    default:
        return false;
    }
}

QModelIndex TDBGrid::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers)
{
    TDataSet* data = DataSet();
    if (!data || !link_->Active() || columns_.Count() == 0) return currentIndex();
    // Every move stores the open editor first; a refused value leaves the cursor where it is.
    if (!StoreEditor()) return currentIndex();
    // With no valid current cell, the move starts from selectedIndex_, kept in range.
    int column = std::clamp(currentIndex().isValid() ? currentIndex().column() : selectedIndex_, 0, columns_.Count() - 1);
    // Gives the first column not hidden, starting at from and stepping by step, or -1 when none is
    // left. For example, with column 2 hidden, from 2 stepping +1 gives 3.
    auto visibleColumn = [this](int from, int step) {
        for (int c = from; c >= 0 && c < columns_.Count(); c += step)
            if (!isColumnHidden(c)) return c;
        return -1;
    };
    const bool ctrl = modifiers & Qt::ControlModifier;
    const bool canAppend = (options_ & dgEditing) && !readOnly_ && data->CanModify() && !link_->ReadOnly();
    Guarded([&] {
        switch (action) {
        // Up and the page moves shift the dataset. The row returned is read from ActiveRecord at
        // the end.
        case MoveUp:
            MoveBy(-1);
            break;
        case MoveDown:
            // Down past the last row starts a new one, as the editing grid offers.
            if (data->MoveBy(1) == 0 && canAppend && data->State() == dsBrowse) data->Append();
            break;
        case MovePageUp:
            MoveBy(-VisibleRowCount());
            break;
        case MovePageDown:
            MoveBy(VisibleRowCount());
            break;
        case MoveHome:
            // Ctrl+Home goes to the first record; Home alone goes to the first visible column of
            // the same row.
            if (ctrl) data->First();
            else column = std::max(0, visibleColumn(0, 1));
            break;
        case MoveEnd:
            if (ctrl) data->Last();
            else column = std::max(0, visibleColumn(columns_.Count() - 1, -1));
            break;
        case MoveLeft:
        case MoveRight: {
            const int next = visibleColumn(column + (action == MoveRight ? 1 : -1), action == MoveRight ? 1 : -1);
            if (next >= 0) column = next;
            break;
        }
        case MoveNext:
        case MovePrevious: {
            const bool forward = action == MoveNext;
            const int next = visibleColumn(column + (forward ? 1 : -1), forward ? 1 : -1);
            if (next >= 0) {
                column = next;
            } else if (forward) {
                if (data->MoveBy(1) != 0) column = std::max(0, visibleColumn(0, 1));
                else if (canAppend && data->State() == dsBrowse && data->Modified()) data->Append();
            } else if (data->MoveBy(-1) != 0) {
                column = std::max(0, visibleColumn(columns_.Count() - 1, -1));
            }
            break;
        }
        }
    });
    // A dataset closed or emptied by the move gives an invalid index, so the view clears its
    // current cell.
    if (!link_->Active() || model_->rowCount() == 0) return {};
    // The row is kept inside the model. For example, ActiveRecord -1 maps to row 0.
    return model_->index(std::clamp(link_->ActiveRecord(), 0, model_->rowCount() - 1), column);
}

void TDBGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QTableView::currentChanged(current, previous);
    // Moves made by SyncCurrent, and any move while the link is closed, are not passed back to the
    // dataset.
    if (syncing_ || !current.isValid() || !link_->Active()) return;
    Guarded([&] {
        // A row chosen in the view moves the dataset there.
        if (current.row() != link_->ActiveRecord()) GoToRow(current.row());
        if (current.column() != selectedIndex_) {
            // OnColExit runs while the old column is still selected, and OnColEnter once the new
            // one is.
            if (OnColExit) OnColExit(this);
            selectedIndex_ = current.column();
            if (OnColEnter) OnColEnter(this);
        }
    });
    // The view is aligned again with wherever the dataset ended up, for example after GoToRow
    // cancelled an insert.
    SyncCurrent();
}

bool TDBGrid::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event)
{
    // Cells that cannot be edited never open, whatever the trigger.
    if (index.isValid() && !CanEditColumn(index.column())) return false;
    if (trigger == SelectedClicked) {
        // A click on the selected cell edits it once no double click follows. Qt's own wait
        // would drop the keys typed meanwhile; this one gives way to the first of them.
        if (!(editTriggers() & SelectedClicked)) return false;
        clickEditCell_ = index;
        clickEdit_->start(QApplication::doubleClickInterval());
        return true;
    }
    // Any other trigger that opens the editor cancels a pending click edit.
    const bool opened = QTableView::edit(index, trigger, event);
    if (opened) clickEdit_->stop();
    return opened;
}

void TDBGrid::focusInEvent(QFocusEvent* event)
{
    QTableView::focusInEvent(event);
    if (model_->rowCount() == 0) viewport()->update();
    // The keys go to the open cell: the grid given the focus hands it on to its editor. A grid
    // that always shows its editor opens it for whatever gave it the focus but a click, which
    // opens the cell it lands on itself.
    const Qt::FocusReason reason = event->reason();
    // A click, or a popup closing, opens the clicked cell by itself, so the focus handling leaves
    // it alone.
    const bool clicked = reason == Qt::MouseFocusReason || reason == Qt::PopupFocusReason;
    if (QWidget* editor = OpenEditor(); editor && state() == EditingState) {
        editor->setFocus();
        // Reached anew (not its window coming back), the cell is ready to be typed over.
        if (auto* cell = dynamic_cast<TGridEditor*>(editor); cell && !clicked && reason != Qt::ActiveWindowFocusReason)
            cell->SelectAll();
    } else if (!clicked) {
        ShowAlwaysShownEditor();
    }
}

void TDBGrid::ShowAlwaysShownEditor()
{
    // Needs dgAlwaysShowEditor, no editor closing or open, and the focus on the grid.
    if (!(options_ & dgAlwaysShowEditor) || closingEditor_ || EditorMode() || !hasFocus()) return;
    const QModelIndex cell = currentIndex();
    // A cell the grid is still moving to opens once the move is done (SyncCurrent).
    if (cell.isValid() && cell.row() == link_->ActiveRecord() && cell.column() == selectedIndex_ &&
        CanEditColumn(cell.column()))
        edit(cell);
}

void TDBGrid::MoveFromEditor(int arrow)
{
    // Only the four arrows arrive from LeavingMove, so any other code counts as Right.
    const CursorAction action = arrow == Qt::Key_Up     ? MoveUp
                                : arrow == Qt::Key_Down ? MoveDown
                                : arrow == Qt::Key_Left ? MoveLeft
                                                        : MoveRight;
    const QModelIndex next = moveCursor(action, Qt::NoModifier);
    // A move that did not happen, such as Up on the first row, leaves the current cell alone.
    if (next.isValid() && next != currentIndex()) setCurrentIndex(next);
}

void TDBGrid::mousePressEvent(QMouseEvent* event)
{
    // A click on another cell leaves this one: a value the field refuses keeps the person here.
    const QModelIndex target = indexAt(event->position().toPoint());
    // A click on the current cell, or outside the cells, goes on without storing.
    if (target.isValid() && target != currentIndex() && !StoreEditor()) {
        event->accept();
        return;
    }
    QTableView::mousePressEvent(event);
}

void TDBGrid::keyPressEvent(QKeyEvent* event)
{
    // Without an active link, the keys get the table's own handling.
    if (!link_->Active()) {
        QTableView::keyPressEvent(event);
        return;
    }
    bool handled = true;
    Guarded([&] {
        TDataSet* data = DataSet();
        const bool ctrl = event->modifiers() & Qt::ControlModifier;
        switch (event->key()) {
        case Qt::Key_Escape:
            // Escape without an editor open cancels the record's edit or insert.
            CancelEdit();
            break;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (ctrl) EditButtonClicked();
            else setCurrentIndex(moveCursor(MoveNext, Qt::NoModifier));
            break;
        case Qt::Key_Insert:
            if (!ctrl && (options_ & dgEditing) && !readOnly_ && data->CanModify()) data->Insert();
            else handled = false;
            break;
        case Qt::Key_Delete:
            // Ctrl+Delete needs the same editing conditions and a non-empty dataset. With
            // dgConfirmDelete it asks first and deletes only on OK.
            if (ctrl && (options_ & dgEditing) && !readOnly_ && data->CanModify() && !data->IsEmpty()) {
                if (!(options_ & dgConfirmDelete) ||
                    MessageDlg(QCoreApplication::translate("Toolkit", "Delete record?"), mtConfirmation, mbOKCancel) == mrOk)
                    data->Delete();
            } else {
                handled = false;
            }
            break;
        default:
            handled = false;
        }
    });
    if (handled) {
        event->accept();
        return;
    }
    // Unhandled keys go to QTableView, whose arrows and paging come back through moveCursor.
    QTableView::keyPressEvent(event);
}

void TDBGrid::wheelEvent(QWheelEvent* event)
{
    // Each 120 units of angle delta is one step. For example, 240 toward the person moves two
    // records back, and deltas under 120 do nothing.
    const int steps = event->angleDelta().y() / 120;
    if (steps != 0) Guarded([&] { MoveBy(-steps); });
    // The wheel is always accepted, so the table never scrolls its own rows.
    event->accept();
}

void TDBGrid::updateGeometries()
{
    // The row bar lies over the table's own vertical bar, which keeps its room beside the cells
    // and the titles; the table never lays its viewport out anew for it.
    if (placingBar_) return;
    {
        // placingBar_ stops the re-entry that the base layout's resize would cause.
        const QScopedValueRollback placing(placingBar_, true);
        QTableView::updateGeometries();
        // The table's bar sits in a container of its own, and rowBar_ takes that container's
        // place.
        if (const QWidget* room = verticalScrollBar()->parentWidget(); room && room != this)
            rowBar_->setGeometry(room->geometry());
    }
    // ViewportSized runs once the layout has settled on its final size.
    ViewportSized();
}

void TDBGrid::resizeEvent(QResizeEvent* event)
{
    QTableView::resizeEvent(event);
    // The table's layout takes the bar's room back and the bar takes it again, which sizes the
    // viewport twice for nothing; only the size it ends at counts.
    if (!placingBar_) updateGeometries();
}

void TDBGrid::ViewportSized()
{
    // Refreshing the rows lays the grid out again; doing it for a size already served would
    // have every paint ask for the next one.
    if (viewport()->size() == sizedFor_) return;
    sizedFor_ = viewport()->size();
    if (link_->Active()) {
        // The buffer holds as many records as the new viewport shows rows; the refresh then
        // changes the model's shape if needed.
        Guarded([this] { link_->SetBufferCount(VisibleRowCount()); });
        model_->Refresh(false);
        SyncCurrent();
    }
}
