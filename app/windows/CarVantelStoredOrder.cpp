#include "app/windows/uCarsVantel.h"

#include "app/datamodule/DModule.h"
#include "app/util/AppFlags.h"
#include "app/util/AppGlobals.h"
#include "app/windows/CarVantelPrivate.h"
#include "dataaccess/DaoTable.h"
#include "platform/toolkit/Exceptions.h"
#include "platform/toolkit/Fields.h"
#include "platform/toolkit/gui/StandardControls.h"

#include <utility>
#include <vector>

using namespace main_window;

// --- the order as stored and the order as shown -------------------------------------------------

namespace {

// The values the person typed into the row in edit or insert and has not stored yet.
struct TTypedRow {
    TDataSetState state = dsBrowse;
    TVariant id;
    std::vector<std::pair<TField*, TVariant>> values;
};

TTypedRow TypedRow(TDataSet* dataset)
{
    TTypedRow typed;
    typed.state = dataset->State();
    if (typed.state != dsEdit && typed.state != dsInsert) return typed;
    typed.id = FieldOf(dataset, "id")->AsVariant();
    for (TField* field : dataset->Fields()) {
        if (field->FieldKind() != fkData || field->ReadOnly() || field->FieldName() == QLatin1String("id")) continue;
        const TVariant value = field->AsVariant();
        if (typed.state == dsInsert ? !field->IsNull() : value != field->OldValue()) typed.values.emplace_back(field, value);
    }
    return typed;
}

// Puts the typed values back on the row as now stored, in edit again, as a refused value stays.
void RestoreTypedRow(TDataSet* dataset, const TTypedRow& typed)
{
    if (typed.values.empty()) return;
    if (typed.state == dsInsert) {
        dataset->Append();
    } else {
        if (!dataset->Locate(QStringLiteral("id"), typed.id, {})) return;
        dataset->Edit();
    }
    for (const auto& [field, value] : typed.values) field->SetAsVariant(value);
}

void CancelEdit(TDataSet* dataset)
{
    if (dataset->Editing()) dataset->Cancel();
}

}  // namespace

void TfCarVantel::NoteOrderAsShown()
{
    shownOrder_.Note(DM->tblSale);
}

bool TfCarVantel::OrderStillAsShown()
{
    if (shownOrder_.StillStored()) return true;
    ShowWarning(QStringLiteral("Поръчката бе променена от друго работно място !\rПоказана е такава, каквато е "
                               "записана; нищо не бе записано."),
                false);
    ShowOrderAsStored();
    return false;
}

void TfCarVantel::EnsureOrderAsShown()
{
    if (!OrderStillAsShown()) throw EAbort();
}

bool TfCarVantel::OrderHasLines() const
{
    TDaoTable* lines = DM->tblSaleDetail;
    return lines->Active() && (lines->State() == dsInsert ? lines->Modified() || lines->RecordCount() > 0
                                                          : !lines->IsEmpty());
}

void TfCarVantel::ShowOrderAsStored()
{
    TDaoTable* sale = DM->tblSale;
    TDaoTable* lines = DM->tblSaleDetail;
    const TTypedRow typedOrder = TypedRow(sale);
    const TTypedRow typedLine = TypedRow(lines);
    const bool carEdited = app::CarEdited;
    const bool clientEdited = app::ClientEdited;
    CancelEdit(lines);
    CancelEdit(sale);
    sale->Refresh();
    RequeryLines();
    DM->tblSaleTotalQuery->Requery();
    DM->tblSaleTotalQuery->RequeryIfRestartable();
    const bool closed = FieldOf(sale, "invoice_accept")->AsBoolean() || FieldOf(sale, "invoice_annul")->AsBoolean();
    // A finished or annulled order is changed here only in edit mode; elsewhere it is shown locked,
    // and nothing typed for it is kept to be stored later.
    if (closed && (app::OrderLocked || !SettingOn(&TfSetings::cbChangeSaleData))) {
        app::OrderDirty = app::CarEdited = app::ClientEdited = false;
        ShowCurrentSale();
        LockEditing();
        return;
    }
    if (carEdited || clientEdited) {
        // The panels keep what was typed into them.
        ShowStatusBoxes();
        NoteOrderAsShown();
    } else {
        ShowCurrentSale();
    }
    RestoreTypedRow(sale, typedOrder);
    RestoreTypedRow(lines, typedLine);
    app::OrderDirty = !typedOrder.values.empty() || !typedLine.values.empty();
    app::CarEdited = carEdited;
    app::ClientEdited = clientEdited;
    if (!app::OrderLocked) UnlockEditing();
}
