/*
 * Helpers that build and wire the list windows: a grid placed over a source, columns filled from
 * specs, controls and columns that follow resizes through event filters, sorting and key searches
 * on DAO tables, grid key routing, stock colours, and money fields given two decimals by a hook
 * chained onto AfterOpen. Each event-filter helper is a QObject parented to a control, so it is
 * deleted with that control. Sorting reopens the recordset, and searching resets the table's key
 * fields before every search.
 */
#include "app/windows/WindowKit.h"

#include "app/util/AppGlobals.h"
#include "app/windows/WindowServices.h"
#include "controls/FlatLook.h"
#include "dataaccess/DaoTable.h"
#include "platform/toolkit/DataSet.h"
#include "platform/toolkit/DateTime.h"
#include "platform/toolkit/Fields.h"
#include "platform/toolkit/gui/Application.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPointer>
#include <algorithm>

TDBGrid* PlaceGrid(QWidget* parent, const char* name, TDataSource* source, int left, int top, int width, int height)
{
    auto* grid = Place<TDBGrid>(parent, name, left, top, width, height);
    grid->SetDataSource(source);
    return grid;
}

namespace {

// Auto gives an empty alignment, but SetColumns calls this only for the other three values.
Qt::Alignment AlignmentOf(TColumnAlign align)
{
    switch (align) {
    case TColumnAlign::Left:
        return Qt::AlignLeft;
    case TColumnAlign::Right:
        return Qt::AlignRight;
    case TColumnAlign::Center:
        return Qt::AlignHCenter;
    case TColumnAlign::Auto:
        break;
    }
    return {};
}

}  // namespace

void SetColumns(TDBGrid* grid, std::span<const TColumnSpec> columns)
{
    TDBGridColumns& list = grid->Columns();
    list.BeginUpdate();
    // Clearing first makes the specs replace the grid's columns instead of adding to them.
    // BeginUpdate and EndUpdate bracket the whole rebuild.
    list.Clear();
    for (const TColumnSpec& spec : columns) {
        TColumn* column = list.Add();
        column->SetFieldName(QString::fromLatin1(spec.Field));
        column->Title().SetCaption(QString::fromUtf8(spec.Title));
        // A Width of 0 or less keeps the width the column gets when it is added.
        if (spec.Width > 0) column->SetWidth(spec.Width);
        if (spec.Align != TColumnAlign::Auto) column->SetAlignment(AlignmentOf(spec.Align));
        column->SetReadOnly(spec.ReadOnly);
        for (const QString& value : spec.PickList)
            column->PickList().Add(value);
        if (spec.Button) column->SetButtonStyle(cbsEllipsis);
    }
    list.EndUpdate();
}

void SetColumns(TDBGrid* grid, std::initializer_list<TColumnSpec> columns)
{
    SetColumns(grid, std::span<const TColumnSpec>(columns.begin(), columns.size()));
}

namespace {

// Keeps a control's distances to the anchored edges of its parent as the parent is resized.
class TAnchorKeeper : public QObject {
public:
    // QRect::right() is left+width-1, so a parent 640 wide with a control at left 8 and width 624
    // gives right() 631 and right_ 9. The bottom distance works the same way.
    TAnchorKeeper(QWidget* control, int anchors) : QObject(control), control_(control), anchors_(anchors)
    {
        QWidget* parent = control->parentWidget();
        const QRect r = control->geometry();
        right_ = parent->width() - r.right();
        bottom_ = parent->height() - r.bottom();
        parent->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // It returns false so the parent still handles its own resize. It compares against the
        // current parent, so events from any other watched object are ignored.
        if (event->type() == QEvent::Resize && control_ && watched == control_->parentWidget()) Follow();
        return false;
    }

private:
    void Follow()
    {
        const QWidget* parent = control_->parentWidget();
        QRect r = control_->geometry();
        // Anchored left and right, setRight widens the control: with right_ 9, a parent grown to
        // 800 puts the right edge at 791. Anchored right only, moveRight shifts the control and
        // keeps its width.
        if (anchors_ & akRight) {
            const int right = parent->width() - right_;
            if (anchors_ & akLeft)
                r.setRight(right);
            else
                r.moveRight(right);
        }
        if (anchors_ & akBottom) {
            const int bottom = parent->height() - bottom_;
            if (anchors_ & akTop)
                r.setBottom(bottom);
            else
                r.moveBottom(bottom);
        }
        control_->setGeometry(r);
    }

    QPointer<QWidget> control_;
    int anchors_;
    int right_ = 0;
    int bottom_ = 0;
};

}  // namespace

void Anchor(QWidget* control, int anchors)
{
    // A control anchored only left or top needs no keeper, because its position already counts
    // from the parent's top-left. Without a parent there is nothing to follow.
    if (control->parentWidget() && (anchors & (akRight | akBottom))) new TAnchorKeeper(control, anchors);
}

void SortBy(TDaoTable* table, const QString& field)
{
    // The hourglass lasts until the function returns, which covers the reopen.
    THourglass hourglass;
    // Clearing first leaves a single sort field. The brackets quote the field name for the SQL.
    table->SortedBy().Clear();
    // The new order takes effect only when the recordset is reopened.
    table->SortedBy().Add(QLatin1Char('[') + field + QStringLiteral("] ASC"));
    table->ReopenDaoRecordset();
}

void SortOnTitleClick(TDBGrid* grid, TDaoTable* table)
{
    // Titles of columns with no field name do nothing.
    grid->OnTitleClick = [table](QObject*, TColumn* column) {
        if (column && !column->FieldName().isEmpty()) SortBy(table, column->FieldName());
    };
}

void SortOnTitleClick(TDBGrid* grid)
{
    grid->OnTitleClick = [grid](QObject*, TColumn* column) {
        // The dataset is looked up at each click. A grid over a dataset that is not a TDaoTable
        // gets a null cast, so the click does nothing.
        auto* table = dynamic_cast<TDaoTable*>(grid->DataSet());
        if (table && column && !column->FieldName().isEmpty()) SortBy(table, column->FieldName());
    };
}

bool SearchKey(TDaoTable* table, const QString& keyFields, const QString& text)
{
    // The key fields are set on every call, because one table is searched by different fields from
    // different boxes.
    table->SetKeyFields(keyFields);
    return table->FindKey({text});
}

bool SearchKeyQuietly(TDaoTable* table, const QString& keyFields, const QString& text)
{
    // Any std::exception is caught here; the engine's error is read into app::LastDaoError and
    // false is returned.
    try {
        return SearchKey(table, keyFields, text);
    } catch (const std::exception&) {
        table->GetLastDaoError(app::LastDaoError);
        return false;
    }
}

namespace {

class TResizeWatch : public QObject {
public:
    // Parented to `watched`, the watch lives exactly as long as the widget it filters.
    TResizeWatch(QWidget* watched, std::function<void()> resized) : QObject(watched), resized_(std::move(resized))
    {
        watched->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Resize) resized_();
        return false;
    }

private:
    std::function<void()> resized_;
};

}  // namespace

void WatchResize(QWidget* watched, std::function<void()> resized) { new TResizeWatch(watched, std::move(resized)); }

void StretchColumn(TDBGrid* grid, int stretch)
{
    // The width at call time is the floor. With a viewport of 600 and other visible columns
    // summing to 380, the column gets 220; with a viewport of 450 it would get 70, so it stays at
    // a floor of 150 and the horizontal bar appears.
    const int least = grid->Columns()[stretch]->Width();
    const auto fit = [grid, stretch, least] {
        int others = 0;
        for (int i = 0; i < grid->Columns().Count(); ++i)
            if (i != stretch && grid->Columns()[i]->Visible()) others += grid->Columns()[i]->Width();
        const int width = std::max(least, grid->viewport()->width() - others);
        // Setting only when the width differs makes a queued call that finds nothing changed do
        // nothing.
        if (grid->Columns()[stretch]->Width() != width) grid->Columns()[stretch]->SetWidth(width);
    };
    // The grid sizes its viewport more than once while it lays itself out; the room is what it
    // has once that is done.
    WatchResize(grid->viewport(), [grid, fit] { QMetaObject::invokeMethod(grid, fit, Qt::QueuedConnection); });
}

void WidenToTitles(TDBGrid* grid)
{
    const QFontMetrics titles(grid->TitleFont());
    for (int i = 0; i < grid->Columns().Count(); ++i) {
        TColumn* column = grid->Columns()[i];
        // The extra 10 pixels leave room around the title text: a 64-pixel title makes the column
        // at least 74. A column already wider keeps its width.
        column->SetWidth(std::max(column->Width(), titles.horizontalAdvance(column->Title().Caption()) + 10));
    }
}

void HandleGridKeys(QChar& key, const TGridKeys& keys)
{
    // Only Esc, Enter and Tab are mapped. Each of them is cleared to a null QChar even when its
    // action is empty, so the grid never acts on those keys.
    const std::function<void()>* action = key == QLatin1Char('\x1b') ? &keys.Escape
                                          : key == QLatin1Char('\r')  ? &keys.Enter
                                          : key == QLatin1Char('\t')  ? &keys.Tab
                                                                       : nullptr;
    if (!action) return;
    key = QChar();
    if (*action) (*action)();
}

TColor StockColour(TDataSet* dataset, const QString& quantityField, const QString& serviceField)
{
    // A null, closed or empty dataset gets clDefault. The quantity is tested first, so a service
    // row with quantity 0.5 shows in the no-stock colour.
    if (!dataset || !dataset->Active() || dataset->IsEmpty()) return clDefault;
    if (!quantityField.isEmpty()) {
        TField* quantity = dataset->FindField(quantityField);
        if (quantity && quantity->AsFloat() < 1) return kNoStockColor;
    }
    TField* service = dataset->FindField(serviceField);
    if (service && service->AsBoolean()) return kServiceColor;
    return clDefault;
}

void PaintStockColours(TDBGrid* grid, const QString& quantityField, const QString& serviceField)
{
    grid->OnDrawColumnCell = [grid, quantityField, serviceField](QObject*, const QRect& rect, int dataCol,
                                                                 TColumn* column, TGridDrawState state) {
        // The colour comes from the dataset's current record at the time the cell is drawn.
        const TColor colour = StockColour(grid->DataSet(), quantityField, serviceField);
        // Only the font colour changes; the default drawing does the rest.
        if (colour != clDefault) grid->Canvas().SetFontColor(colour);
        grid->DefaultDrawColumnCell(rect, dataCol, column, state);
    };
}

namespace {

// The dataset's own list of its money fields, kept with it for the hook that formats them.
constexpr const char* kMoneyFields = "moneyFields";

void FormatMoneyFields(TDataSet* dataset)
{
    // The qobject_cast skips listed fields that are missing or not numeric.
    for (const QString& name : dataset->property(kMoneyFields).toStringList())
        if (auto* field = qobject_cast<TNumericField*>(dataset->FindField(name)))
            field->SetDisplayFormat(QStringLiteral("0.00"));
}

}  // namespace

void ShowToTheCent(TDataSet* dataset, std::initializer_list<const char*> fields)
{
    // A non-empty list means an earlier call already chained the hook. The hook is therefore
    // installed once per dataset, while later calls only extend the list, which the hook reads
    // again at every open. Names already listed are not added twice.
    QStringList money = dataset->property(kMoneyFields).toStringList();
    const bool hooked = !money.isEmpty();
    for (const char* field : fields)
        if (!money.contains(QString::fromLatin1(field))) money << QString::fromLatin1(field);
    dataset->setProperty(kMoneyFields, money);
    if (!hooked)
        dataset->AfterOpen = [previous = std::move(dataset->AfterOpen)](TDataSet* opened) {
            FormatMoneyFields(opened);
            if (previous) previous(opened);
        };
    // An open dataset already has its fields, and AfterOpen will not fire until the next open, so
    // they are formatted now.
    if (dataset->Active()) FormatMoneyFields(dataset);
}

// Fixed notation with 2 decimals: 12.5 gives "12.50", always with a period.
QString MoneyText(double value) { return QString::number(value, 'f', 2); }

TFlatLook* PlaceFlatLook(TForm* form, TFlatLookMenus menus, bool gradient)
{
    auto* look = new TFlatLook(form);
    look->setObjectName(QStringLiteral("FlatLook1"));
    // Flat menus also switch on auto-detect, which catches menus created later.
    const bool flatMenus = menus == TFlatLookMenus::Flat;
    look->SetAutoDetect(flatMenus);
    look->SetFlatMenu(flatMenus);
    look->SetGradient(gradient);
    look->SetFlatControls(TFlatControls::UpTo(xcGroupBox).Without(xcListBox));
    look->SetActive(true);
    return look;
}
