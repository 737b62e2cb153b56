/*
 * Keeps a drop-down list in step with a dataset: each entry is one row's text in the linked field,
 * and the selected entry is the current row. The link resolves the field by name, empties the list
 * when the dataset closes and asks for a rebuild when rows change. Rebuild walks every row,
 * restores the cursor and selects the current row's entry. Picking an entry moves the dataset by
 * the index difference, a dataset scroll moves the selection by the same distance, and FBusy keeps
 * either move from echoing back.
 */
#include "controls/Viewcomb.h"

#include <QScopedValueRollback>

// --- TViewComboLink ---------------------------------------------------------------------------

void TViewComboLink::UpdateField()
{
    // The field is cleared first, so a closed dataset or an empty name leaves it null.
    FField = nullptr;
    TDataSet* dataSet = DataSet();
    if (dataSet != nullptr && dataSet->Active() && !FFieldName.isEmpty())
        FField = dataSet->FieldByName(FFieldName);
    if (Active()) FCombo->Rebuild();
}

void TViewComboLink::ActiveChanged()
{
    if (!Active()) {
        FField = nullptr;
        FCombo->Items().Clear();
    } else if (FField == nullptr) {
        UpdateField();
    }
}

void TViewComboLink::DataSetChanged()
{
    // A change notice that arrives while one is being handled returns at once; the rollback clears
    // the flag even if Rebuild raises.
    if (FInUpdate) return;
    const QScopedValueRollback inUpdate(FInUpdate, true);
    const TDataSet* dataSet = DataSet();
    // The row being typed is not in the list yet; the post that ends it rebuilds.
    if (!dataSet->Editing() && dataSet->State() != dsSetKey) {
        FCombo->Items().Clear();
        FCombo->Rebuild();
    }
}

void TViewComboLink::DataSetScrolled(int distance)
{
    if (distance != 0) FCombo->ScrollBy(distance);
}

// --- TDBViewCombo -----------------------------------------------------------------------------

TDBViewCombo::TDBViewCombo(QWidget* parent) : TComboBox(parent) { SetStyle(csDropDownList); }

void TDBViewCombo::SetDataField(const QString& name)
{
    if (name == FDataLink.FieldName()) return;
    FDataLink.SetFieldName(name);
    FDataLink.UpdateField();
}

bool TDBViewCombo::CanNavigate() const
{
    const TDataSet* dataSet = FDataLink.DataSet();
    return dataSet != nullptr && dataSet->Active() && FDataLink.Field() != nullptr;
}

void TDBViewCombo::Rebuild()
{
    if (!CanNavigate()) {
        TComboBox::Change();
        return;
    }
    TDataSet* dataSet = FDataLink.DataSet();
    Items().Clear();
    // Rows are told apart by their bookmarks, so two rows with the same text stay two entries.
    TBookmark current = dataSet->GetBookmark();
    // Stays -1 when no row matches the saved bookmark; a cursor on the third row gives 2.
    int index = -1;
    {
        const TControlsOff rowsOff(dataSet);
        dataSet->First();
        for (int count = 0; !dataSet->Eof(); ++count) {
            Items().Add(dataSet->FieldByName(FDataLink.FieldName())->AsString());
            if (!current.isEmpty() && dataSet->CompareBookmarks(dataSet->GetBookmark(), current) == 0) index = count;
            dataSet->Next();
        }
        dataSet->GotoBookmark(current);
        dataSet->FreeBookmark(current);
    }
    // With FBusy set, the Change fired by SetIndex does not move the dataset.
    const QScopedValueRollback busy(FBusy, true);
    SetIndex(index);
    FSavedIndex = index;
}

void TDBViewCombo::SetIndex(int index)
{
    SetItemIndex(index);
    Change();
    FSavedIndex = index;
}

void TDBViewCombo::Change()
{
    if (!FBusy && CanNavigate()) {
        const QScopedValueRollback busy(FBusy, true);
        // Going from saved index 2 to picked index 5 gives MoveBy(3); FBusy stays set, so any
        // scroll notice this move causes returns early in ScrollBy.
        FDataLink.DataSet()->MoveBy(ItemIndex() - FSavedIndex);
        FSavedIndex = ItemIndex();
    }
    TComboBox::Change();
}

void TDBViewCombo::ScrollBy(int distance)
{
    if (FBusy) return;
    const QScopedValueRollback busy(FBusy, true);
    SetIndex(ItemIndex() + distance);
}

void TDBViewCombo::Notification(TComponent* component, TOperation operation)
{
    if (operation == opRemove && component != nullptr && component == DataSource()) SetDataSource(nullptr);
}

void TDBViewCombo::KeyUp(int&, TShiftState) {}
