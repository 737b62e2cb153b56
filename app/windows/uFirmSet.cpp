/*
 * The firm chooser dialog. It lists the shop's own firms from the data module's firm table, finds
 * one by name as the user types, and deletes a firm that nothing uses. "Избор" posts any pending
 * edit, writes the current firm's id and VAT rate into the open order, and copies the firm into
 * the settings window. It then saves the settings and calls the order window's hooks. Activation
 * remembers the current row so that "Отказ" can return to it. Deleting the firm that is the
 * current one also clears the current firm id.
 */
#include "app/windows/uFirmSet.h"

#include "app/datamodule/DModule.h"
#include "app/util/AppFlags.h"
#include "app/util/AppGlobals.h"
#include "app/windows/OrderWindowHooks.h"
#include "app/windows/RowDelete.h"
#include "app/windows/WindowKit.h"
#include "app/windows/WindowServices.h"
#include "app/windows/uPassDlg.h"
#include "app/windows/uSetings.h"
#include "controls/FlatButton.h"
#include "dataaccess/DaoTable.h"
#include "platform/toolkit/Fields.h"
#include "platform/toolkit/gui/StandardControls.h"

#include <QScopedValueRollback>

// The first window built becomes the global. The destructor clears the global only when it still
// points at this window.
TfFirmSet* fFirmSet = nullptr;

namespace {

// Room for a firm's usual values; the letterhead, the longest, takes what the others leave.
const TColumnSpec kColumns[] = {
    {"myfirm_name", "Име на фирма", 120},
    {"mol", "МОЛ", 100},
    {"mytax_num", "Булстат:", 80},
    {"mybulstat", "ЕИК /ЕГН/ЛНЧ:", 90},
    {"DDS", "ДДС%", 40},
    {"bank_name", "Име на банка", 90},
    {"bank_account", "Банк. сметка (IBAN)", 160},
    {"code_bank", "Банков код (BIC)", 90},
    {"bank_tax_account", "Банков код по ДДС", 100},
    {"address", "Адрес", 100},
    {"phone", "Телефон", 75},
    {"antette", "Антетка", 60},
};
// Index of "antette" in kColumns: it is the twelfth entry, so zero-based 11. If the table is
// reordered, this index must change with it.
constexpr int kLetterheadColumn = 11;

// Every use goes through DM, so the data module must already exist when any handler runs.
TDaoTable* Firms()
{
    return DM->tblMyFirm;
}

}  // namespace

TfFirmSet::TfFirmSet(QWidget* parent) : TForm(parent)
{
    setObjectName(QStringLiteral("fFirmSet"));
    SetCaption(QStringLiteral("фирми"));
    SetPosition(poScreenCenter);
    resize(1240, 440);

    Place<TLabel>(this, "Label1", QStringLiteral("Търсене по име на наша фирма :"), 8, 12, 220, 16);
    tbxSearchValue = Place<TEdit>(this, "tbxSearchValue", 232, 8, 260, 22);
    tbxSearchValue->OnChange = Bind(this, &TfFirmSet::tbxSearchValueChange);

    // The grid takes the window's height less 86, which leaves room for the search row above and
    // the check box and buttons below. The anchors keep that layout when the window is resized.
    DBGrid1 = PlaceGrid(this, "DBGrid1", DM->srcMyFirm, 8, 38, width() - 16, height() - 86);
    SetColumns(DBGrid1, kColumns);
    WidenToTitles(DBGrid1);
    StretchColumn(DBGrid1, kLetterheadColumn);
    DBGrid1->OnKeyDown = Bind(this, &TfFirmSet::DBGrid1KeyDown);
    Anchor(DBGrid1, akLeft | akTop | akRight | akBottom);

    // At the designed height of 440, the buttons start at 402 and, being 28 tall, end at 430.
    const int bottom = height() - 38;
    cbxOnlyThis = Place<TCheckBox>(this, "cbxOnlyThis", QStringLiteral("Поръчки само за тази фирма"), 8, bottom + 4,
                                   260, 20);
    Anchor(cbxOnlyThis, akLeft | akBottom);
    // A pointer to a member lets one loop both create each button and store it in its field.
    const struct {
        TFlatButton* TfFirmSet::*Member;
        const char* Name;
        const char* Caption;
        void (TfFirmSet::*Handler)(QObject*);
    } buttons[] = {
        {&TfFirmSet::bDel, "bDel", "&Премахни", &TfFirmSet::bDelClick},
        {&TfFirmSet::bYes, "bYes", "&Избор", &TfFirmSet::bYesClick},
        {&TfFirmSet::bCancel, "bCancel", "&Отказ", &TfFirmSet::bCancelClick},
    };
    // The three buttons are 100 wide and 104 apart, aligned to the right. At width 1240 they start
    // at 920, 1024 and 1128, and the last ends at 1228.
    int left = width() - 8 - 3 * 104;
    for (const auto& b : buttons) {
        auto* button = Place<TFlatButton>(this, b.Name, QString::fromUtf8(b.Caption), left, bottom, 100, 28);
        button->OnClick = Bind(this, b.Handler);
        Anchor(button, akRight | akBottom);
        this->*b.Member = button;
        left += 104;
    }
    // Enter triggers "Избор" and Escape triggers "Отказ".
    bYes->SetDefault(true);
    bCancel->SetCancel(true);

    OnActivate = Bind(this, &TfFirmSet::FormActivate);
    if (!fFirmSet) fFirmSet = this;
    PlaceFlatLook(this);
}

TfFirmSet::~TfFirmSet()
{
    if (fFirmSet == this) fFirmSet = nullptr;
}

void TfFirmSet::FormActivate(QObject*)
{
    // A bookmark is taken only when the table is open and has rows. Otherwise it stays empty, and
    // bCancelClick then skips going back.
    remembered_ = Firms()->Active() && !Firms()->IsEmpty() ? Firms()->GetBookmark() : TBookmark();
    // The check box is reloaded from the settings window on every activation, so changes that were
    // not confirmed are dropped.
    cbxOnlyThis->SetChecked(fSetings->cbxOnlythisF->Checked());
}

// Returns false when HandOverControls fails, or when the row being edited has an empty firm name;
// that row then stays in edit. A row that is not being edited counts as posted.
bool TfFirmSet::PostFirm()
{
    if (!HandOverControls()) return false;
    if (!Firms()->Editing()) return true;
    if (Firms()->FieldByName(QStringLiteral("myfirm_name"))->AsString().isEmpty()) {
        ShowWarning(QStringLiteral("Въведете данните на фирмата !"), false);
        return false;
    }
    Firms()->Post();
    return true;
}

void TfFirmSet::TakeFirmIntoOrder()
{
    TDaoTable* sale = DM->tblSale;
    // Runs only when the order is marked dirty and the sale table is open. The sale row is left in
    // edit and is not posted here.
    if (!app::OrderDirty || !sale->Active()) return;
    sale->Edit();
    sale->FieldByName(QStringLiteral("myfirm_id"))->SetAsInteger(Firms()->FieldByName(QStringLiteral("id"))->AsInteger());
    sale->FieldByName(QStringLiteral("tax_rate"))->SetAsInteger(Firms()->FieldByName(QStringLiteral("DDS"))->AsInteger());
}

void TfFirmSet::TakeFirmIntoSettings()
{
    fSetings->cbxOnlythisF->SetChecked(cbxOnlyThis->Checked());
    // When unchecked, only the box's state is stored; the current firm id and the firm name shown
    // in settings stay as they were.
    if (!cbxOnlyThis->Checked()) return;
    app::CurrentFirmId = Firms()->FieldByName(QStringLiteral("id"))->AsInteger();
    fSetings->eFirmName->SetText(Firms()->FieldByName(QStringLiteral("myfirm_name"))->AsString());
}

void TfFirmSet::bYesClick(QObject*)
{
    // With a closed or empty table there is no firm to choose, and the dialog stays open.
    if (!Firms()->Active() || Firms()->IsEmpty()) return;
    // Taking the firm into the order must not renumber the order's lines meanwhile.
    const QScopedValueRollback guard(app::RenumberingLines, true);
    if (!PostFirm()) return;
    TakeFirmIntoOrder();
    TakeFirmIntoSettings();
    // Saving comes after both transfers, so the new firm id and the check box state both reach the
    // file.
    fPasswordDlg->SaveSettings();
    // Both hooks are optional and skipped when unset. The sale filter is applied before FirmChosen
    // runs.
    if (OrderWindowHooks().ApplySaleFilter) OrderWindowHooks().ApplySaleFilter();
    if (OrderWindowHooks().FirmChosen) OrderWindowHooks().FirmChosen();
    SetModalResult(mrOk);
}

// Acts only when the deleted firm is the current one. In that case -1 marks that no firm is
// current and the shown name is blanked.
void TfFirmSet::ForgetCurrentFirm(qint32 deletedId)
{
    if (deletedId != app::CurrentFirmId) return;
    app::CurrentFirmId = -1;
    fSetings->eFirmName->SetText(QString());
    fPasswordDlg->SaveSettings();
}

void TfFirmSet::bDelClick(QObject*)
{
    if (!Firms()->Active() || Firms()->IsEmpty()) return;
    const TField* idField = Firms()->FieldByName(QStringLiteral("id"));
    // A row with no id yet has nothing stored to delete.
    if (idField->IsNull()) return;
    const qint32 id = idField->AsInteger();
    bool inUse = true;
    // If the in-use check throws, the click ends with the delete-failed message and nothing is
    // deleted.
    try {
        inUse = DM->FirmInUse(id);
    } catch (const std::exception&) {
        ShowDeleteFailed();
        return;
    }
    if (inUse) {
        ShowWarning(TDM::FirmInUseText(), false);
        return;
    }
    if (!ConfirmRowDelete(true)) return;
    try {
        DM->DeleteFirm(id);
        // The delete goes through DM rather than through the table, so the table is requeried to
        // drop the row from the grid.
        Firms()->RequeryIfRestartable();
    } catch (const std::exception&) {
        ShowDeleteFailed();
        return;
    }
    // Reached only after the delete and the requery both succeeded.
    ForgetCurrentFirm(id);
}

void TfFirmSet::bCancelClick(QObject*)
{
    // Errors are swallowed so that "Отказ" always closes with mrCancel. The bookmark is checked
    // first because its row may have been deleted meanwhile.
    try {
        if (Firms()->Editing()) Firms()->Cancel();
        if (!remembered_.isEmpty() && Firms()->BookmarkValid(remembered_)) Firms()->GotoBookmark(remembered_);
    } catch (const std::exception&) {
    }
    SetModalResult(mrCancel);
}

bool TfFirmSet::FindFirm(const QString& text)
{
    // A case-insensitive Locate is tried first for non-empty text. Failing that, SearchKey gets
    // the text, including empty text. Callers ignore the result.
    if (!text.isEmpty() && Firms()->Locate(QStringLiteral("myfirm_name"), text, loCaseInsensitive)) return true;
    return SearchKey(Firms(), QStringLiteral("myfirm_name"), text);
}

void TfFirmSet::tbxSearchValueChange(QObject*)
{
    if (!Firms()->Active()) return;
    try {
        FindFirm(tbxSearchValue->Text());
    } catch (const std::exception&) {
        // No current row (an empty list): the search leaves nothing being edited.
        Firms()->GetLastDaoError(app::LastDaoError);
        if (Firms()->Editing()) Firms()->Cancel();
    }
}

void TfFirmSet::DBGrid1KeyDown(QObject*, int& key, TShiftState shift)
{
    // Ctrl+Delete deletes, Enter chooses, and a plain Tab jumps to "Избор". Zeroing the key keeps
    // the grid from handling it too; Shift+Tab is left to the grid.
    if (key == Qt::Key_Delete && (shift & Qt::ControlModifier)) {
        key = 0;
        bDelClick(DBGrid1);
    } else if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        key = 0;
        bYesClick(DBGrid1);
    } else if (key == Qt::Key_Tab && !shift) {
        key = 0;
        bYes->SetFocus();
    }
}
