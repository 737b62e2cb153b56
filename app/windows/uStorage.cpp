/*
 * Runs the storage window: a tree and name list of stores on the left, the header of the current
 * delivery, a grid of its lines, a search row and a row of buttons. Choosing a store node links
 * DM->tblDelivery to DM->srcStore, so the header, the lines and the totals follow the chosen
 * store. "Нова доставка" appends a delivery and records its id in unfinishedDelivery_.
 * "Приключване" (bAddClick) then writes the paid mark and the stamps in one transaction, and
 * closing the window keeps whatever was left unfinished. The members editing_, mustFinish_,
 * unfinishedDelivery_, app::DeliveryChanged and app::LinesPosted carry the mode between the
 * handlers, while the caption of bSearch picks between editing and searching. Other code reaches
 * the window through fStorage and through the hooks it installs in DM->WindowHooks.
 */
#include "app/windows/uStorage.h"

#include "app/datamodule/DModule.h"
#include "app/util/AppFlags.h"
#include "app/util/AppGlobals.h"
#include "app/util/Money.h"
#include "app/util/Placing.h"
#include "app/windows/WindowKit.h"
#include "app/windows/uArticlesGrouped.h"
#include "app/windows/WindowServices.h"
#include "app/windows/uDeliverySearchForm.h"
#include "app/windows/uDeliverySearchResult.h"
#include "app/windows/uSetings.h"
#include "controls/FlatButton.h"
#include "dataaccess/DaoDataBase.h"
#include "dataaccess/DaoTable.h"
#include "dataaccess/DaoTransaction.h"
#include "platform/dao/DaoConstants.h"
#include "platform/dao/DaoError.h"
#include "platform/os/StopPoint.h"
#include "platform/toolkit/DataSource.h"
#include "platform/toolkit/DateTime.h"
#include "platform/toolkit/Exceptions.h"
#include "platform/toolkit/Fields.h"
#include "platform/toolkit/gui/Application.h"
#include "platform/toolkit/gui/DBControls.h"
#include "platform/toolkit/gui/DBGrid.h"
#include "platform/toolkit/gui/Menus.h"
#include "platform/toolkit/gui/StandardControls.h"
#include "platform/toolkit/gui/TreeView.h"

#include <cmath>
#include <functional>

// Set to the first window built and cleared only by that same window's destructor, so a second
// instance never replaces it.
TfStorage* fStorage = nullptr;

namespace {

// The caption of bSearch also selects its mode: bSearchClick, TreeView1Change and UpdateLineMenu
// compare the caption with these two strings, so changing one of them changes behaviour.
const QString kEditCaption = QStringLiteral("&Редакция");
const QString kSearchCaption = QStringLiteral("&Търсене");
// Shared by the line delete and the delivery delete, both for a failed reference check and for a
// failed delete.
const QString kNotDeleted = QStringLiteral("Поради възникнала грешка, записът не бе премахнат !");
// Where a test may end the process between two writes of a delivery's finish.
constexpr const char* kFinishStop = "finishing a delivery";
// Shown at most once per showing, because FormShow resets paidHintShown_.
const QString kPaidHint =
    QStringLiteral("Сложете отметка на \"Платено\",\rсамо ако плащането е от вашата каса !");

// Takes a pointer to the checkbox member and reads it from the settings window; with no settings
// window every setting reads as off.
bool SettingOn(TCheckBox* TfSetings::*box) { return fSetings && (fSetings->*box)->Checked(); }
bool ChangeSaleData() { return SettingOn(&TfSetings::cbChangeSaleData); }
bool Messages() { return SettingOn(&TfSetings::cbMessages); }
bool Warnings() { return SettingOn(&TfSetings::cbWarnings); }
// With no settings window the cash box number falls back to "1".
QString SettingsCashBox() { return fSetings ? fSetings->cbxCashBoxNum->Text() : QStringLiteral("1"); }

TField* F(TDataSet* dataSet, const char* name) { return dataSet->FieldByName(QString::fromLatin1(name)); }
// A row is current: a stored one, or a new one being typed.
bool HasRow(const TDataSet* dataSet)
{
    // A row in dsInsert counts even when the table is still empty, so the first line being typed
    // into a new delivery is treated as current.
    return dataSet->Active() && (dataSet->State() == dsInsert || !dataSet->IsEmpty());
}

}  // namespace

// The build steps read DM->srcStore and the other data sources, so DM must exist first.
// BuildButtons calls UpdateLineMenu, which needs the menu items made by BuildLines. SetWindowHooks
// comes last because its lambdas use eDeliveryID and dbeStoreName.
TfStorage::TfStorage(QWidget* parent) : TForm(parent)
{
    setObjectName(QStringLiteral("fStorage"));
    SetCaption(QStringLiteral("Склад"));
    SetBorderStyle(bsDialog);
    SetPosition(poScreenCenter);
    SetHelpContext(1000);
    SetKeyPreview(true);
    resize(800, 560);

    BuildStorePanel();
    BuildDeliveryHeader();
    BuildLines();
    BuildButtons();
    SetWindowHooks();

    OnShow = Bind(this, &TfStorage::FormShow);
    OnCloseQuery = Bind(this, &TfStorage::FormCloseQuery);
    if (!fStorage)
        fStorage = this;
    PlaceFlatLook(this);
}

// Clears the hooks first, since each one captures this and DM would otherwise call into a
// destroyed window.
TfStorage::~TfStorage()
{
    if (DM) {
        DM->WindowHooks.StorageVisible = nullptr;
        DM->WindowHooks.ShowDelivery = nullptr;
        DM->WindowHooks.ShowStoreName = nullptr;
        DM->WindowHooks.StoreNameText = nullptr;
    }
    if (fStorage == this)
        fStorage = nullptr;
}

// Adds the percentage and rounds the result: a delivery price of 10.00 at 40 gives
// RoundMoney(10.00 + 4.00), that is 14.00. A percent of 0 returns the rounded price itself.
double TfStorage::MarkedUpPrice(double deliveryPrice, int percent)
{
    return RoundMoney(deliveryPrice + deliveryPrice * percent / 100);
}

// --- building ------------------------------------------------------------------------------

void TfStorage::BuildStorePanel()
{
    auto* panel = Place<TGroupBox>(this, "gbStore", QStringLiteral(" Складове "), 8, 4, 200, 364);
    TreeView1 = Place<TTreeView>(panel, "TreeView1", 8, 20, 184, 170);
    Place<TLabel>(panel, "lblStoreName", QStringLiteral("Име"), 8, 196, 184, 16);
    // A plain combo that is not bound to data: a name reaches the store row only through
    // dbeStoreNameExit or TreeView1Edited, and its items are refilled by FillStoreTree.
    dbeStoreName = Place<TComboBox>(panel, "dbeStoreName", 8, 212, 184, 22);
    dbeStoreName->SetMaxLength(25);
    auto* addressLabel = Place<TLabel>(panel, "lblStoreAddres", QStringLiteral("Адрес"), 8, 240, 184, 16);
    dbeStoreAddres = PlaceDB<TDBEdit>(panel, "dbeStoreAddres", DM->srcStore, "store_address", 8, 256, 184, 22);
    addressLabel->SetFocusControl(dbeStoreAddres);
    auto* commentLabel = Place<TLabel>(panel, "lblComment", QStringLiteral("Коментар"), 8, 284, 184, 16);
    dbeComment = PlaceDB<TDBEdit>(panel, "dbeComment", DM->srcStore, "comment", 8, 300, 184, 22);
    commentLabel->SetFocusControl(dbeComment);
    // The address and comment stay read-only until their popup item unlocks one of them;
    // StoreEditExit locks it again and posts the store row.
    for (TDBEdit* edit : {dbeStoreAddres, dbeComment}) {
        edit->SetReadOnly(true);
        edit->OnExit = Bind(this, &TfStorage::StoreEditExit);
    }

    PopupMenu1 = new TPopupMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    // Each entry pairs a menu item's name, caption and shortcut with its click handler and with
    // the member that DeclareMenu fills with the created item.
    static const TMenuSpec<TfStorage> kTreeMenu[] = {
        {"", "AddStore1", "Добави склад", "Ctrl+A", &TfStorage::AddStore1Click, &TfStorage::AddStore1},
        {"", "DelStore1", "Премахни скл.", "Ctrl+D", &TfStorage::DelStore1Click, &TfStorage::DelStore1},
        {"", "StoreName1", "Промяна име", "Ctrl+N", &TfStorage::StoreName1Click, &TfStorage::StoreName1},
        {"", "StoreAddress1", "Промяна адррес", "", &TfStorage::StoreAddress1Click, &TfStorage::StoreAddress1},
        {"", "StoreComment1", "Промяна коментар", "", &TfStorage::StoreComment1Click, &TfStorage::StoreComment1},
    };
    DeclareMenu(this, PopupMenu1, kTreeMenu);
    // PopupMenu1Popup decides, each time the menu opens, which of the rename items are enabled.
    PopupMenu1->OnPopup = Bind(this, &TfStorage::PopupMenu1Popup);
    TreeView1->SetPopupMenu(PopupMenu1);

    TreeView1->OnChange = Bind(this, &TfStorage::TreeView1Change);
    TreeView1->OnEditing = Bind(this, &TfStorage::TreeView1Editing);
    TreeView1->OnEdited = Bind(this, &TfStorage::TreeView1Edited);
    TreeView1->OnDblClick = Bind(this, &TfStorage::TreeView1DblClick);
    dbeStoreName->OnKeyPress = Bind(this, &TfStorage::dbeStoreNameKeyPress);
    dbeStoreName->OnChange = Bind(this, &TfStorage::dbeStoreNameChange);
    dbeStoreName->OnExit = Bind(this, &TfStorage::dbeStoreNameExit);
    dbeStoreName->OnSelect = Bind(this, &TfStorage::dbeStoreNameSelect);
    dbeStoreName->OnDropDown = Bind(this, &TfStorage::dbeStoreNameDropDown);

    Place<TLabel>(panel, "lblUpDelivery", QStringLiteral("Надценка"), 8, 334, 62, 16);
    // Markup percent used by DBGrid1ColExit. The length of 2 and the digit-only key filter keep it
    // within 0 to 99, and it starts at 40.
    edUpDelivery = Place<TEdit>(panel, "edUpDelivery", 79, 330, 28, 22);
    edUpDelivery->SetMaxLength(2);
    edUpDelivery->SetText(QStringLiteral("40"));
    edUpDelivery->OnKeyPress = Bind(this, &TfStorage::edUpDeliveryKeyPress);
    // While this box is checked, leaving the delivery price column fills in the sale price from
    // the markup.
    cbUpDelivery = Place<TCheckBox>(panel, "cbUpDelivery", QStringLiteral("% = Прод."), 111, 332, 90, 20);
    cbUpDelivery->SetChecked(true);
}

void TfStorage::BuildDeliveryHeader()
{
    gbDelivery = Place<TGroupBox>(this, "gbDelivery", QStringLiteral(" Доставка "), 216, 4, 576, 160);
    // One row per labelled header edit. Member receives the created control, and Left/Top place
    // the label, with the edit placed 16 pixels lower.
    struct Edit {
        TDBEdit* TfStorage::*Member;
        const char* Name;
        const char* Label;
        TDataSource* Source;
        const char* Field;
        int Left, Top, Width;
    };
    // The first eight rows edit DM->srcDelivery; the last three show the computed totals from
    // DM->srcQDeliveryTotal.
    const Edit edits[] = {
        {&TfStorage::dbeSupplier, "dbeSupplier", "Доставчик", DM->srcDelivery, "supplier", 8, 18, 200},
        {&TfStorage::dbeCurrency, "dbeCurrency", "Валута", DM->srcDelivery, "currency", 216, 18, 50},
        {&TfStorage::dbeCurrencyRate, "dbeCurrencyRate", "Курс", DM->srcDelivery, "currency_rate", 274, 18, 70},
        {&TfStorage::dbeDeliveryTax, "dbeDeliveryTax", "ДДС %", DM->srcDelivery, "delivery_tax", 352, 18, 50},
        {&TfStorage::dbeDeliveryDate, "dbeDeliveryDate", "Дата доставка", DM->srcDelivery, "delivery_date", 410, 18,
         100},
        {&TfStorage::dbeInvoiceNum, "dbeInvoiceNum", "Фактура №", DM->srcDelivery, "invoice_num", 96, 62, 112},
        {&TfStorage::dbeInvoiceDate, "dbeInvoiceDate", "Дата фактура", DM->srcDelivery, "invoice_date", 216, 62, 100},
        {&TfStorage::dbeCashbox, "dbeCashbox", "Каса №", DM->srcDelivery, "cashbox_num", 324, 62, 50},
        {&TfStorage::dbeCurrencyValue, "dbeCurrencyValue", "Сума в лева", DM->srcQDeliveryTotal, "DeliverySumFormat", 8,
         106, 120},
        {&TfStorage::dbeDeliveryTaxValue, "dbeDeliveryTaxValue", "ДДС", DM->srcQDeliveryTotal, "DeliveryTaxFormat", 136,
         106, 100},
        {&TfStorage::dbeDeliverySum, "dbeDeliverySum", "Общо", DM->srcQDeliveryTotal, "DeliveryTotal", 244, 106, 120},
    };
    for (const Edit& e : edits) {
        auto* label = Place<TLabel>(gbDelivery, "", QString::fromUtf8(e.Label), e.Left, e.Top, e.Width + 8, 16);
        this->*e.Member = PlaceDB<TDBEdit>(gbDelivery, e.Name, e.Source, e.Field, e.Left, e.Top + 16, e.Width, 22);
        // The label names the edit, also in what is said of a value typed into it.
        label->SetFocusControl(this->*e.Member);
    }
    // Leaving any of these five edits posts the delivery row through HeaderEditExit.
    for (TDBEdit* edit : {dbeCurrency, dbeCurrencyRate, dbeDeliveryTax, dbeCurrencyValue, dbeCashbox})
        edit->OnExit = Bind(this, &TfStorage::HeaderEditExit);
    // Dates are typed over the mask's positions, wherever a click put the cursor.
    for (TDBEdit* date : {dbeDeliveryDate, dbeInvoiceDate})
        date->SetEditMask(QStringLiteral("!##/##/####;1;_"));
    // The invoice number and date stay disabled until dbcInvoiceClick finds the invoice box
    // checked while editing_ is set.
    dbeInvoiceNum->setEnabled(false);
    dbeInvoiceDate->setEnabled(false);
    dbeInvoiceDate->OnEnter = Bind(this, &TfStorage::dbeInvoiceDateEnter);

    dbcInvoice = PlaceDB<TDBCheckBox>(gbDelivery, "dbcInvoice", DM->srcDelivery, "invoice", 8, 80, 84, 20);
    dbcInvoice->SetCaption(QStringLiteral("Фактура"));
    // The invoice field stores the strings "True" and "False" rather than a boolean.
    dbcInvoice->SetValueChecked(QStringLiteral("True"));
    dbcInvoice->SetValueUnchecked(QStringLiteral("False"));
    dbcInvoice->OnClick = Bind(this, &TfStorage::dbcInvoiceClick);

    // This box is not bound to data: ShowPaid mirrors delivery_piment into it, and only
    // StorePaidMark and StampFinishedDelivery write it back.
    cDeliveryPiment = Place<TCheckBox>(gbDelivery, "cDeliveryPiment", QStringLiteral("Платено"), 384, 80, 90, 20);
    cDeliveryPiment->OnClick = Bind(this, &TfStorage::cDeliveryPimentClick);
    Place<TLabel>(gbDelivery, "lblDeliveryID", QStringLiteral("Доставка №"), 482, 62, 86, 16);
    // Pressing Enter looks up the typed id, and leaving the box puts back the id of the current
    // delivery.
    eDeliveryID = Place<TEdit>(gbDelivery, "eDeliveryID", 482, 78, 86, 22);
    eDeliveryID->OnKeyPress = Bind(this, &TfStorage::eDeliveryIDKeyPress);
    eDeliveryID->OnExit = Bind(this, &TfStorage::eDeliveryIDExit);
    // Shown while editing_ is set: by SetDeliveryReadOnly, or directly by the store-editing menu
    // items.
    lblEditing = Place<TLabel>(gbDelivery, "lblEditing", QStringLiteral("Редактиране"), 384, 124, 180, 20);
    QFont bold = lblEditing->font();
    bold.setBold(true);
    lblEditing->setFont(bold);
    // Captioned again at its bold font, so it is measured at that size.
    lblEditing->SetCaption(lblEditing->Caption());
    lblEditing->SetFontColor(8421631);
    lblEditing->hide();
}

void TfStorage::BuildLines()
{
    // The grid starts read-only and becomes editable only through SetDeliveryReadOnly(false).
    DBGrid1 = PlaceGrid(this, "DBGrid1", DM->srcDeliveryDetail, 216, 170, 576, 290);
    SetColumns(DBGrid1, {{"article_code", "Артикул №", 78},
                         {"article_name", "Наименование", 154, TColumnAlign::Auto, false, {}, true},
                         {"delivery_price", "Дост. цена", 78},
                         {"delivery_quantity", "К-во", 48},
                         {"sale_price", "Прод. цена", 78},
                         {"dimention", "Мярка", 50},
                         {"service", "Услуга", 56, TColumnAlign::Auto, false, {"True", "False"}}});
    DBGrid1->SetReadOnly(true);
    ShowToTheCent(DM->tblDeliveryDetail, {"delivery_price", "sale_price"});
    DBGrid1->OnColExit = Bind(this, &TfStorage::DBGrid1ColExit);
    DBGrid1->OnKeyPress = Bind(this, &TfStorage::DBGrid1KeyPress);
    DBGrid1->OnKeyDown = Bind(this, &TfStorage::DBGrid1KeyDown);
    DBGrid1->OnEditButtonClick = Bind(this, &TfStorage::DBGrid1EditButtonClick);
    SortOnTitleClick(DBGrid1, DM->tblDeliveryDetail);
    PaintStockColours(DBGrid1, QString());

    PopupMenu2 = new TPopupMenu(this);
    PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
    // "Приключи" shares bAddClick with the finish button, and the hidden edit item shares
    // bSearchClick; UpdateLineMenu keeps the enabled and visible states in step with editing_.
    static const TMenuSpec<TfStorage> kLineMenu[] = {
        {"", "Add1", "Добави", "Ctrl+Ins", &TfStorage::Add1Click, &TfStorage::Add1},
        {"", "Delete1", "Изтрий", "Ctrl+Del", &TfStorage::Delete1Click, &TfStorage::Delete1},
        {"", "Finish1", "Приключи", "F2", &TfStorage::bAddClick, &TfStorage::Finish1},
        {"", "Edit1", "&Редакция", "Ctrl+E", &TfStorage::bSearchClick, &TfStorage::Edit1},
    };
    DeclareMenu(this, PopupMenu2, kLineMenu);
    Edit1->SetVisible(false);
    PopupMenu2->OnPopup = Bind(this, &TfStorage::PopupMenu2Popup);
    DBGrid1->SetPopupMenu(PopupMenu2);

    Place<TLabel>(this, "lblArtNom", QStringLiteral("Търси №"), 216, 468, 58, 16);
    tbxArtNom = Place<TEdit>(this, "tbxArtNom", 276, 464, 100, 22);
    Place<TLabel>(this, "lblSearchValue", QStringLiteral("Наименование"), 386, 468, 92, 16);
    tbxSearchValue = Place<TEdit>(this, "tbxSearchValue", 486, 464, 306, 22);
    // Each keystroke in a search box seeks the matching line through SearchKeyQuietly.
    tbxArtNom->OnChange = Bind(this, &TfStorage::tbxArtNomChange);
    tbxSearchValue->OnChange = Bind(this, &TfStorage::tbxSearchValueChange);
    for (TEdit* box : {tbxArtNom, tbxSearchValue})
        box->OnKeyDown = Bind(this, &TfStorage::SearchBoxKeyDown);
}

void TfStorage::BuildButtons()
{
    struct Button {
        TFlatButton* TfStorage::*Member;
        const char* Name;
        const char* Caption;
        int Left, Width;
        void (TfStorage::*Handler)(QObject*);
    };
    // All buttons sit in one row at top 500 with a height of 30, and each handler is bound through
    // the table.
    const Button buttons[] = {
        {&TfStorage::bNew, "bNew", "&Нова доставка", 8, 124, &TfStorage::bNewClick},
        {&TfStorage::bAdd, "bAdd", "&Приключване", 140, 112, &TfStorage::bAddClick},
        {&TfStorage::bDel, "bDel", "&Премахни дост.", 260, 124, &TfStorage::bDelClick},
        {&TfStorage::bSearch, "bSearch", "&Търсене", 392, 100, &TfStorage::bSearchClick},
        {&TfStorage::bLeft, "bLeft", "<<", 500, 50, &TfStorage::bLeftClick},
        {&TfStorage::bRight, "bRight", ">>", 558, 50, &TfStorage::bRightClick},
        {&TfStorage::bClose, "bClose", "&Изход", 692, 100, &TfStorage::bCloseClick},
    };
    for (const Button& b : buttons) {
        TFlatButton* button = Place<TFlatButton>(this, b.Name, QString::fromUtf8(b.Caption), b.Left, 500, b.Width, 30);
        button->OnClick = Bind(this, b.Handler);
        this->*b.Member = button;
    }
    // Needs bSearch already set, because UpdateLineMenu reads its caption to decide whether the
    // edit item is visible.
    UpdateLineMenu();
}

void TfStorage::SetWindowHooks()
{
    // Hooks that code outside this window calls; the destructor clears them.
    DM->WindowHooks.StorageVisible = [this] { return isVisible(); };
    // Shows the id and the paid state without going through the click handler, then records what
    // is stored so DeliveryStillAsShown can later spot a change made elsewhere, and finally lets
    // FollowUnfinishedDelivery switch the editing mode.
    DM->WindowHooks.ShowDelivery = [this](const QString& id, bool paid) {
        eDeliveryID->SetText(id);
        ShowPaid(paid);
        shownDelivery_.Note(DM->tblDelivery);
        FollowUnfinishedDelivery(id);
    };
    DM->WindowHooks.ShowStoreName = [this](const QString& name) { dbeStoreName->SetText(name); };
    DM->WindowHooks.StoreNameText = [this] { return dbeStoreName->Text(); };
}

// --- state ---------------------------------------------------------------------------------

void TfStorage::SetStoreReadOnly(bool readOnly)
{
    dbeStoreAddres->SetReadOnly(readOnly);
    dbeComment->SetReadOnly(readOnly);
}

void TfStorage::SetHeaderEditsReadOnly(bool readOnly)
{
    // Affects the header only; the grid, the cash box edit and the paid box are left to
    // SetDeliveryReadOnly.
    for (TDBEdit* edit : {dbeSupplier, dbeCurrency, dbeCurrencyRate, dbeDeliveryTax, dbeDeliveryDate, dbeInvoiceNum,
                          dbeInvoiceDate, dbeCashbox, dbeCurrencyValue, dbeDeliveryTaxValue, dbeDeliverySum})
        edit->SetReadOnly(readOnly);
    dbcInvoice->SetReadOnly(readOnly);
}

// The single switch between browsing and editing a delivery: editing_ always ends up as the
// opposite of readOnly, and the label and line menu are updated to match.
void TfStorage::SetDeliveryReadOnly(bool readOnly)
{
    SetHeaderEditsReadOnly(readOnly);
    DBGrid1->SetReadOnly(readOnly);
    dbeCashbox->setEnabled(!readOnly);
    cDeliveryPiment->setEnabled(!readOnly);
    lblEditing->setVisible(!readOnly);
    editing_ = !readOnly;
    UpdateLineMenu();
}

void TfStorage::UpdateLineMenu()
{
    // Add, delete and finish are usable only while editing. The hidden edit item appears only
    // while browsing and only when bSearch is in edit mode.
    for (TMenuItem* item : {Add1, Delete1, Finish1})
        item->SetEnabled(editing_);
    Edit1->SetVisible(!editing_ && bSearch && bSearch->Caption() == kEditCaption);
}

void TfStorage::ShowPaid(bool paid)
{
    // While this flag is set, cDeliveryPimentClick returns at once, so showing a stored paid mark
    // is not taken as the person ticking the box.
    showingPaid_ = true;
    cDeliveryPiment->SetChecked(paid);
    showingPaid_ = false;
}

bool TfStorage::Confirm(const QString& question)
{
    // With messages switched off, every question counts as answered yes without asking.
    return !Messages() || ShowWarning(question, true);
}

void TfStorage::Tell(const QString& message) { ShowWarning(message, false); }

// Asks the database whether rows still refer to a row to be deleted, and says why not when they
// do. A check that cannot run is no "no": it says the delete failed.
bool TfStorage::NothingRefersTo(const std::function<bool()>& inUse, const QString& inUseText,
                                const QString& failedText)
{
    // For example, a store still in use makes inUse return true: the in-use text is shown and the
    // result is false. If the query throws, the failed text is shown instead.
    try {
        if (!inUse())
            return true;
        Tell(inUseText);
    } catch (const std::exception&) {
        Tell(failedText);
    }
    return false;
}

bool TfStorage::StoreSelected() const
{
    // The store source can be detached by LocateDeliveryStore or dbeStoreNameSelect, so a store
    // counts as selected only while that source shows tblStore and tblStore has a current row.
    return DM->srcStore->DataSet() == DM->tblStore && DM->tblStore->Active() && !DM->tblStore->IsEmpty();
}

QString TfStorage::CurrentStoreId() const { return StoreSelected() ? F(DM->tblStore, "id")->AsString() : QString(); }

// A linear search: the root node is at 0 and the store nodes are at 1..n, matching the "index"
// values that FillStoreTree writes. It returns -1 for a node that is not found.
int TfStorage::NodeIndex(const TTreeNode* node) const
{
    TTreeNodes& nodes = TreeView1->Items();
    for (int i = 0; i < nodes.Count(); ++i)
        if (nodes.Item(i) == node)
            return i;
    return -1;
}

// --- showing and closing -------------------------------------------------------------------

void TfStorage::FormShow(QObject*)
{
    // Resets what belongs to one showing: the paid hint, the read-only header and store, and the
    // id box that only the root node enables.
    paidHintShown_ = false;
    bDel->setEnabled(ChangeSaleData());
    SetHeaderEditsReadOnly(true);
    SetStoreReadOnly(true);
    eDeliveryID->setEnabled(false);
    FillStoreTree();
    // Cleared after the name list has been refilled, so the next exit of the name box writes a
    // name only if it was changed after this point.
    nameChanged_ = false;
    TDaoTable* delivery = DM->tblDelivery;
    const bool any = delivery->Active() && !delivery->IsEmpty();
    eDeliveryID->SetText(any ? F(delivery, "id")->AsString() : QString());
    ShowPaid(any && F(delivery, "delivery_piment")->AsBoolean());
    // Whether sale data may be changed sets the button's mode for the whole showing; in search
    // mode the button is enabled only while the id box is.
    bSearch->SetCaption(ChangeSaleData() ? kEditCaption : kSearchCaption);
    bSearch->setEnabled(ChangeSaleData() || eDeliveryID->isEnabled());
    UpdateLineMenu();
    // Reopens for editing a new delivery left unfinished earlier, if there is one.
    ShowUnfinishedDelivery();
}

void TfStorage::FormCloseQuery(QObject*, bool& canClose)
{
    // Any picker or search window opened from here is hidden or closed before this window goes.
    if (fArticlesGrouped) {
        fArticlesGrouped->Hide();
        fArticlesGrouped->SetFormStyle(fsStayOnTop);
    }
    for (TForm* search : std::initializer_list<TForm*>{fDeliverySearchResult, fDeliverySearchForm})
        if (search && search->Visible())
            search->Close();
    // Offers to finish when lines changed or a delivery awaits finishing. With messages off,
    // Confirm says yes, so the finish then runs without asking.
    if ((app::DeliveryChanged || mustFinish_) &&
        Confirm(QStringLiteral("За да няма загуба на данни,\rтрябва да приключите доставката !")))
        bAddClick(this);
    // Still editing means the finish was declined, failed or stamped nothing. What was typed is
    // posted and the mode is reset, while unfinishedDelivery_ is kept for the next showing.
    if (editing_ || mustFinish_) {
        KeepWhatWasTyped();
        LeaveDeliveryUnfinished();
    }
    // The close is always allowed, whatever the finish did.
    canClose = true;
}

// A delivery left unfinished at closing keeps what was typed into it, as typed, and is shown
// so the next time; only the finish stamps it. What cannot be kept is said and given up: the
// close is never refused.
void TfStorage::KeepWhatWasTyped()
{
    TDaoTable* delivery = DM->tblDelivery;
    TDaoTable* lines = DM->tblDeliveryDetail;
    try {
        // A cell's text the field refuses has been said; the line keeps its other values.
        HandOverControls();
        // A line with nothing typed in it is dropped.
        if (lines->Active()) lines->CheckBrowseMode();
        if (delivery->Editing())
            delivery->Post();
    } catch (const std::exception& error) {
        // The lines are cancelled before the header. A failure while cancelling is ignored, so the
        // other data set still gets its turn.
        for (TDataSet* dataSet : {static_cast<TDataSet*>(lines), static_cast<TDataSet*>(delivery)}) {
            try {
                if (dataSet->Editing())
                    dataSet->Cancel();
            } catch (const std::exception&) {
                // Read again at the next showing.
            }
        }
        // An EAbort has already been reported where it arose, so only other errors are shown.
        if (!dynamic_cast<const EAbort*>(&error))
            Tell(ProcessStoppedText(error));
    }
}

// Resets the editing mode and the flags but keeps unfinishedDelivery_, which is what lets
// ShowUnfinishedDelivery reopen the delivery later.
void TfStorage::LeaveDeliveryUnfinished()
{
    TreeView1->setEnabled(true);
    SetDeliveryReadOnly(true);
    mustFinish_ = false;
    app::LinesPosted = false;
    app::DeliveryChanged = false;
}

void TfStorage::ShowUnfinishedDelivery()
{
    // A value of 0 means no delivery is waiting to be finished.
    if (unfinishedDelivery_ == 0 || !CheckConnection())
        return;
    TDaoTable* delivery = DM->tblDelivery;
    // The key is first sought among the current store's deliveries. Only if that fails is the
    // store link dropped and the key sought among all deliveries.
    delivery->SetKeyFields(QStringLiteral("id"));
    if (!delivery->FindKey({unfinishedDelivery_})) {
        delivery->SetMasterSource(nullptr);
        if (!delivery->FindKey({unfinishedDelivery_})) {
            unfinishedDelivery_ = 0;  // removed meanwhile
            return;
        }
    }
    // Points the store panel at the delivery's own store, which may not be the node that was
    // selected.
    LocateDeliveryStore();
    SetDeliveryReadOnly(false);
    mustFinish_ = true;
}

// The new delivery left unfinished is the one being edited: the person moving to another sees
// that one as after a fresh start, and coming back finds the new one ready to finish again. The
// window's own moves (with the lines' controls off) are not the person's.
void TfStorage::FollowUnfinishedDelivery(const QString& id)
{
    // Only the person's moves in a visible window count. Example: with unfinishedDelivery_ 57,
    // showing "57" makes the delivery editable again, while showing "58" during mustFinish_ makes
    // it read-only and keeps 57 for the way back.
    if (unfinishedDelivery_ == 0 || !isVisible() || DM->tblDeliveryDetail->ControlsDisabled())
        return;
    if (id == QString::number(unfinishedDelivery_)) {
        SetDeliveryReadOnly(false);
        mustFinish_ = true;
    } else if (mustFinish_) {
        SetDeliveryReadOnly(true);
        mustFinish_ = false;
    }
}

void TfStorage::bCloseClick(QObject*) { Close(); }

// --- the store tree ------------------------------------------------------------------------

void TfStorage::FillStoreTree()
{
    // Each fill renumbers every store's "index" from 1 in table order. Node i in the tree and item
    // i-1 in the name list then both stand for the store whose index is i.
    if (!CheckConnection())
        return;
    TDaoTable* stores = DM->tblStore;
    // Keeps the lines' controls off while the store rows are walked and posted, so those moves are
    // not taken as the person's.
    const TControlsOff linesOff(DM->tblDeliveryDetail);
    TreeView1->Items().Clear();
    dbeStoreName->Items().Clear();
    // The root node takes index 0 and stands for no store.
    TTreeNode* root = TreeView1->Items().AddChild(nullptr, QStringLiteral("Складове"));
    int index = 0;
    for (stores->First(); !stores->Eof(); stores->Next()) {
        stores->Edit();
        F(stores, "index")->SetAsInteger(++index);
        stores->Post();
        const QString name = F(stores, "store_name")->AsString();
        TreeView1->Items().AddChild(root, name);
        dbeStoreName->Items().Add(name);
    }
    root->Expand(true);
}

void TfStorage::LocateDeliveryStore()
{
    // Finds the current delivery's store by store_id. With no delivery, or no matching store, the
    // store panel is detached and StoreSelected becomes false.
    TDaoTable* delivery = DM->tblDelivery;
    bool found = false;
    if (delivery->Active() && !delivery->IsEmpty()) {
        DM->tblStore->SetKeyFields(QStringLiteral("id"));
        found = DM->tblStore->FindKey({F(delivery, "store_id")->AsInteger()});
    }
    DM->srcStore->SetDataSet(found ? DM->tblStore : nullptr);
}

// The root node, or a node with no matching index, clears the store link: all deliveries are
// browsed and the id box is enabled. A store node filters the deliveries to that store and
// disables the id box.
void TfStorage::TreeView1Change(QObject*, TTreeNode* node)
{
    if (!node || !CheckConnection())
        return;
    const int index = NodeIndex(node);
    DM->tblStore->SetKeyFields(QStringLiteral("index"));
    const bool found = index > 0 && DM->tblStore->FindKey({qint32(index)});
    TDaoTable* delivery = DM->tblDelivery;
    if (found) {
        DM->srcStore->SetDataSet(DM->tblStore);
        // Auto-activation is off while the master fields are replaced, so the deliveries are not
        // reopened with a half-set link; the requery then reads them under the new link.
        delivery->SetMasterAutoActivate(false);
        delivery->MasterFields().Clear();
        delivery->MasterFields().Add(QStringLiteral("store_id -> id"));
        delivery->SetMasterSource(DM->srcStore);
        delivery->SetMasterAutoActivate(true);
        delivery->RequeryIfRestartable();
        eDeliveryID->setEnabled(false);
        if (bSearch->Caption() == kSearchCaption)
            bSearch->setEnabled(false);
        return;
    }
    delivery->SetMasterSource(nullptr);
    eDeliveryID->setEnabled(true);
    if (bSearch->Caption() == kSearchCaption)
        bSearch->setEnabled(true);
    LocateDeliveryStore();
}

void TfStorage::TreeView1Editing(QObject*, TTreeNode* node, bool& allowEdit)
{
    // Only store nodes can be renamed, and only while editing.
    allowEdit = editing_ && node && NodeIndex(node) > 0;
}

void TfStorage::TreeView1Edited(QObject*, TTreeNode* node, QString& text)
{
    if (!CheckConnection())
        return;
    // The node index selects the store row. If it is not found, the delivery link is dropped and
    // nothing is written.
    const int index = NodeIndex(node);
    DM->tblStore->SetKeyFields(QStringLiteral("index"));
    if (index <= 0 || !DM->tblStore->FindKey({qint32(index)})) {
        DM->tblDelivery->SetMasterSource(nullptr);
        return;
    }
    dbeStoreName->SetText(text);
    DM->tblStore->Edit();
    F(DM->tblStore, "store_name")->SetAsString(text);
    DM->tblStore->Post();
    DM->VantelDataBase->Idle();
}

// Copies a store node's name into the name box; the root node is skipped.
void TfStorage::TreeView1DblClick(QObject*)
{
    TTreeNode* node = TreeView1->Selected();
    if (node && NodeIndex(node) > 0)
        dbeStoreName->SetText(node->Text());
}

// Ignored while a new delivery holds the tree disabled. With no store link, the store panel
// follows each delivery moved to.
void TfStorage::bLeftClick(QObject*)
{
    if (!TreeView1->isEnabled())
        return;
    SetHeaderEditsReadOnly(true);
    if (DM->tblDelivery->IsEmpty())
        return;
    DM->tblDelivery->Prior();
    if (!DM->tblDelivery->MasterSource())
        LocateDeliveryStore();
}

// Same as bLeftClick, moving forward instead of back.
void TfStorage::bRightClick(QObject*)
{
    if (!TreeView1->isEnabled())
        return;
    SetHeaderEditsReadOnly(true);
    if (DM->tblDelivery->IsEmpty())
        return;
    DM->tblDelivery->Next();
    if (!DM->tblDelivery->MasterSource())
        LocateDeliveryStore();
}

// Only Enter triggers a lookup, and text that is not a number is ignored. The id box is enabled
// only by the root branch of TreeView1Change, which drops the store link, so the id is sought
// among all deliveries.
void TfStorage::eDeliveryIDKeyPress(QObject*, QChar& key)
{
    if (key != QLatin1Char('\r'))
        return;
    bool number = false;
    const qint32 id = eDeliveryID->Text().trimmed().toInt(&number);
    if (!number)
        return;
    DM->tblDelivery->SetKeyFields(QStringLiteral("id"));
    DM->tblDelivery->FindKey({id});
    LocateDeliveryStore();
}

// Puts the current delivery's id back, so a number that found nothing does not stay in the box.
void TfStorage::eDeliveryIDExit(QObject*)
{
    TDaoTable* delivery = DM->tblDelivery;
    eDeliveryID->SetText(delivery->Active() && !delivery->IsEmpty() ? F(delivery, "id")->AsString() : QString());
}

// --- stores --------------------------------------------------------------------------------

void TfStorage::AppendStore()
{
    // The node count includes the root: with two stores the tree has 3 nodes, and the new store is
    // named "Склад3".
    const QString name = QStringLiteral("Склад") + QString::number(TreeView1->Items().Count());
    DM->tblStore->Append();
    dbeStoreName->SetText(name);
    F(DM->tblStore, "store_name")->SetAsString(name);
    DM->tblStore->Post();
    // The refill gives the new store its index, and the address and comment are unlocked for
    // filling in.
    FillStoreTree();
    SetStoreReadOnly(false);
}

void TfStorage::AddStore1Click(QObject*)
{
    if (Confirm(QStringLiteral("Тази функция добавя нов склад в базата !\rНаистина ли искате това ?")))
        AppendStore();
}

void TfStorage::DelStore1Click(QObject*)
{
    // With no store selected there is nothing to delete.
    const QString id = CurrentStoreId();
    if (id.isEmpty())
        return;
    const QString failed = QStringLiteral("Поради възникнала грешка, склада не бе премахнат !");
    // A store that still has deliveries is refused, and a check that fails is reported as a failed
    // delete.
    if (!NothingRefersTo([&id] { return DM->StoreInUse(id.toInt()); },
                         QStringLiteral("Не може да премахнете този склад,\rдокато има доставки свързани с него !"),
                         failed))
        return;
    if (!Confirm(QStringLiteral("Текущия склад ще бъде премахнат !\rНаистина ли искате това ?")))
        return;
    try {
        DM->DeleteStore(id.toInt());
        // The store table is read again and the tree renumbered, so node positions match the
        // indexes again.
        DM->tblStore->RequeryIfRestartable();
        FillStoreTree();
    } catch (const std::exception&) {
        Tell(failed);
    }
}

void TfStorage::PopupMenu1Popup(QObject*)
{
    // Outside editing, only a store whose index is still null can be renamed or have its address
    // or comment changed.
    const bool unnumbered = StoreSelected() && F(DM->tblStore, "index")->IsNull();
    for (TMenuItem* item : {StoreName1, StoreAddress1, StoreComment1})
        item->SetEnabled(editing_ || unnumbered);
}

// Sets editing_ directly rather than through SetDeliveryReadOnly, so the grid and header keep
// their state; nameUnlocked_ lets keys into the name box until it is left.
void TfStorage::StoreName1Click(QObject*)
{
    if (!editing_) {
        editing_ = true;
        lblEditing->show();
    }
    nameUnlocked_ = true;
    dbeStoreName->SetFocus();
}

void TfStorage::StoreAddress1Click(QObject*)
{
    if (!editing_) {
        editing_ = true;
        lblEditing->show();
    }
    dbeStoreAddres->SetReadOnly(false);
    dbeStoreAddres->SetFocus();
}

void TfStorage::StoreComment1Click(QObject*)
{
    if (!editing_) {
        editing_ = true;
        lblEditing->show();
    }
    dbeComment->SetReadOnly(false);
    dbeComment->SetFocus();
}

// Relocks whichever edit was left and posts the store row if it was edited.
void TfStorage::StoreEditExit(QObject* sender)
{
    if (auto* edit = qobject_cast<TDBEdit*>(sender))
        edit->SetReadOnly(true);
    if (DM->tblStore->State() == dsEdit)
        DM->tblStore->Post();
}

// Typed keys are dropped until StoreName1Click unlocks the box; picking an item from the list
// still works.
void TfStorage::dbeStoreNameKeyPress(QObject*, QChar& key)
{
    if (!nameUnlocked_)
        key = QChar();
}

void TfStorage::dbeStoreNameChange(QObject*) { nameChanged_ = true; }

void TfStorage::dbeStoreNameExit(QObject*)
{
    // Only a name changed since the last fill is written, and only to the store currently
    // selected; the tree is then refilled to show it.
    if (nameChanged_ && StoreSelected()) {
        nameChanged_ = false;
        const QString name = dbeStoreName->Text();
        DM->tblStore->Edit();
        F(DM->tblStore, "store_name")->SetAsString(name);
        DM->tblStore->Post();
        DM->VantelDataBase->Idle();
        FillStoreTree();
    }
    nameUnlocked_ = false;
}

void TfStorage::dbeStoreNameSelect(QObject*)
{
    DM->tblStore->SetKeyFields(QStringLiteral("index"));
    // List item i stands for index i+1. A lost selection gives ItemIndex -1, which seeks index 0;
    // that never exists, so the store panel is detached.
    if (!DM->tblStore->FindKey({qint32(dbeStoreName->ItemIndex() + 1)}))
        DM->srcStore->SetDataSet(nullptr);
}

void TfStorage::dbeStoreNameDropDown(QObject*)
{
    // Acts only while editing with the store panel detached: it reattaches the panel and moves the
    // current delivery to the current store row.
    if (!editing_ || DM->srcStore->DataSet())
        return;
    DM->srcStore->SetDataSet(DM->tblStore);
    if (DM->tblDelivery->IsEmpty() || DM->tblStore->IsEmpty())
        return;
    DM->tblDelivery->Edit();
    F(DM->tblDelivery, "store_id")->SetAsString(F(DM->tblStore, "id")->AsString());
    DM->tblDelivery->Post();
}

// --- a new delivery and its header ---------------------------------------------------------

void TfStorage::bNewClick(QObject*)
{
    // A delivery needs a store. A tree holding only the root means there are no stores, so one is
    // offered; otherwise the person is told to pick one.
    const QString name = StoreSelected() ? F(DM->tblStore, "store_name")->AsString() : QString();
    if (name.isEmpty()) {
        if (TreeView1->Items().Count() <= 1) {
            if (Confirm(QStringLiteral("Трябва да създадете нов склад за доставки !\rИскате ли да го направите сега ?")))
                AppendStore();
        } else if (Messages()) {
            Tell(QStringLiteral("Изберете склад за доставката !"));
        }
        return;
    }
    if (!Confirm(QStringLiteral("Нова доставка за \"%1\" .\rНаистина ли искате това ?").arg(name)))
        return;
    // One new delivery at a time is followed: one left unfinished before stays as stored.
    unfinishedDelivery_ = 0;
    SetDeliveryReadOnly(false);
    TDaoTable* delivery = DM->tblDelivery;
    delivery->Append();
    // The store is required; without a store node's master link nothing else would fill it.
    F(delivery, "store_id")->SetAsString(F(DM->tblStore, "id")->AsString());
    F(delivery, "cashbox_num")->SetAsString(SettingsCashBox());
    // Posting gives the delivery its id, which is read straight after into unfinishedDelivery_.
    delivery->Post();
    shownDelivery_.Note(delivery);
    unfinishedDelivery_ = F(delivery, "id")->AsInteger();
    mustFinish_ = true;
    // The tree stays disabled until the finish, so the store cannot change under the new delivery;
    // LinesPosted makes the finish stamp it.
    TreeView1->setEnabled(false);
    app::LinesPosted = true;
    cDeliveryPiment->SetChecked(true);
}

void TfStorage::cDeliveryPimentClick(QObject*)
{
    // Ignores checks made by ShowPaid, and any made while the window is hidden.
    if (showingPaid_ || !isVisible())
        return;
    // The first click in a showing enables the cash box number, marks the delivery for finishing
    // and shows the hint. Later clicks, or clicks on a disabled box, disable the cash box edit.
    if (!cDeliveryPiment->isEnabled() || paidHintShown_) {
        dbeCashbox->setEnabled(false);
        return;
    }
    dbeCashbox->setEnabled(true);
    paidHintShown_ = true;
    mustFinish_ = true;
    if (Messages())
        Tell(kPaidHint);
}

void TfStorage::HeaderEditExit(QObject* sender)
{
    auto* edit = qobject_cast<TDBEdit*>(sender);
    TDaoTable* delivery = DM->tblDelivery;
    // Read-only edits, and a missing delivery row, post nothing.
    if (!edit || edit->ReadOnly() || !delivery->Active() || delivery->IsEmpty())
        return;
    delivery->Edit();
    // The delivery flag is cleared before the header's own post.
    app::DeliveryChanged = false;
    delivery->Post();
}

void TfStorage::dbeInvoiceDateEnter(QObject*)
{
    TDaoTable* delivery = DM->tblDelivery;
    // Entering the invoice date fills in today's date without posting; the row stays in edit state
    // until it is posted.
    if (dbeInvoiceDate->ReadOnly() || !delivery->Active() || delivery->IsEmpty())
        return;
    delivery->Edit();
    F(delivery, "invoice_date")->SetAsFloat(Date());
}

void TfStorage::dbcInvoiceClick(QObject*)
{
    // The invoice fields open only when the box is checked and the delivery is being edited.
    const bool open = dbcInvoice->Checked() && editing_;
    dbeInvoiceNum->setEnabled(open);
    dbeInvoiceDate->setEnabled(open);
}

void TfStorage::edUpDeliveryKeyPress(QObject*, QChar& key)
{
    KeepDigits(key);
}

// --- delivery lines ------------------------------------------------------------------------

void TfStorage::DBGrid1ColExit(QObject*)
{
    TDaoTable* lines = DM->tblDeliveryDetail;
    // A new line not typed into yet stays: the refresh would drop it, and the keys the person
    // types next would change the line above it. A line not being changed has no price left
    // to mark up: the flag then tells of the delivery's header, or of a line the grid has
    // already posted on its way to the row clicked.
    if (!editing_ || !app::DeliveryChanged || lines->State() == dsBrowse ||
        (lines->State() == dsInsert && !lines->Modified()))
        return;
    app::DeliveryChanged = false;
    const TColumn* left = DBGrid1->SelectedColumn();
    if (cbUpDelivery->Checked() && !edUpDelivery->Text().isEmpty() && left &&
        left->FieldName() == QLatin1String("delivery_price") && HasRow(lines)) {
        const int percent = edUpDelivery->Text().toInt();
        // Example: a delivery price of 10 at 40% gives a sale price of 14. It is written without
        // asking when the sale price is empty or 0, or when both messages and warnings are off;
        // otherwise the person is asked.
        const double price = MarkedUpPrice(F(lines, "delivery_price")->AsFloat(), percent);
        const TField* sale = F(lines, "sale_price");
        const bool write =
            sale->IsNull() || sale->AsFloat() == 0 || (!Messages() && !Warnings()) ||
            ShowWarning(
                QStringLiteral("Искате ли продажната цена да бъде с \r%1% по-висока от доставната ?").arg(percent), true);
        if (write) {
            lines->Edit();
            F(lines, "sale_price")->SetAsFloat(price);
        }
    }
    // The refresh runs with the lines' controls off, so FollowUnfinishedDelivery ignores the move.
    const TControlsOff linesOff(lines);
    try {
        lines->Refresh();
    } catch (const EDaoError& error) {
        // Another station changed the line meanwhile: this change was not saved and never can
        // be, so the line is read again as it now stands, for the person to repeat the change.
        if (error.Number() != dao::errWriteConflict)
            throw;
        // The error is rethrown after the line is read again, so the caller still sees that the
        // change failed.
        lines->Cancel();
        lines->Refresh();
        throw;
    }
}

void TfStorage::DBGrid1KeyPress(QObject*, QChar& key)
{
    const TColumn* column = DBGrid1->SelectedColumn();
    if (key != QLatin1Char('-') || !column)
        return;
    const QString field = column->FieldName();
    // A minus sign is blocked in the price and quantity columns, so negative values cannot be
    // typed there.
    if (field == QLatin1String("delivery_price") || field == QLatin1String("delivery_quantity") ||
        field == QLatin1String("sale_price"))
        key = QChar();
}

void TfStorage::DBGrid1KeyDown(QObject*, int& key, Qt::KeyboardModifiers shift)
{
    // Enter opens the article picker, Escape jumps to the close button, and Tab without Shift
    // jumps to bNew; setting key to 0 stops the grid's own handling.
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        key = 0;
        // As the cell's "...": what the cell holds is the line's first.
        DBGrid1->EditButtonClicked();
    } else if (key == Qt::Key_Escape) {
        key = 0;
        bClose->SetFocus();
    } else if (key == Qt::Key_Tab && !(shift & Qt::ShiftModifier)) {
        key = 0;
        bNew->SetFocus();
    }
}

void TfStorage::DBGrid1EditButtonClick(QObject*)
{
    // Works only while the grid is editable and the picker window exists.
    if (DBGrid1->ReadOnly() || !fArticlesGrouped)
        return;
    // The picker's source is unfiltered and requeried, so every article is listed; the current
    // line's name, if any, is passed to the picker as its starting text.
    DM->tblFiFoQuery->SetFiltered(false);
    DM->tblFiFoQuery->Requery();
    TDaoTable* lines = DM->tblDeliveryDetail;
    const TField* name = HasRow(lines) ? F(lines, "article_name") : nullptr;
    fArticlesGrouped->ShowAsPicker(name && !name->IsNull() ? name->AsString() : QString());
}

void TfStorage::tbxArtNomChange(QObject*)
{
    SearchKeyQuietly(DM->tblDeliveryDetail, QStringLiteral("article_code"), tbxArtNom->Text());
}

void TfStorage::tbxSearchValueChange(QObject*)
{
    SearchKeyQuietly(DM->tblDeliveryDetail, QStringLiteral("article_name"), tbxSearchValue->Text());
}

// Escape in either search box moves focus to the close button.
void TfStorage::SearchBoxKeyDown(QObject*, int& key, Qt::KeyboardModifiers)
{
    if (key != Qt::Key_Escape)
        return;
    key = 0;
    bClose->SetFocus();
}

void TfStorage::PopupMenu2Popup(QObject*) { UpdateLineMenu(); }

void TfStorage::Add1Click(QObject* sender)
{
    // Lines can be added only while editing, and only after the controls' text has reached the
    // current line.
    if (!editing_)
        return;
    // What is typed goes into its line first: the markup rule reads the line again.
    if (!HandOverControls())
        return;
    // Applies the markup and refresh to the line being left before a new one is appended.
    DBGrid1ColExit(sender);
    // A new line starts in its article number, whatever column the last one was left in.
    DBGrid1->SetSelectedIndex(0);
    DM->tblDeliveryDetail->Append();
}

void TfStorage::Delete1Click(QObject*)
{
    // With messages off nothing is deleted, because the delete always goes through a confirmation.
    if (!editing_ || !Messages())
        return;
    if (!ShowWarning(QStringLiteral("Текущия ред от таблицата ще бъде премахнат !\rНаистина ли искате това ?"),
                                 true))
        return;
    TDaoTable* lines = DM->tblDeliveryDetail;
    // An empty id covers both an inactive table and one with no lines.
    const QString id = lines->Active() && !lines->IsEmpty() ? F(lines, "id")->AsString() : QString();
    if (id.isEmpty()) {
        Tell(QStringLiteral("В това поле не се съдържат записи !"));
        return;
    }
    // A line that is still referred to is refused, and a check that fails is reported as a failed
    // delete.
    if (!NothingRefersTo([&id] { return DM->DeliveryLineInUse(id.toInt()); },
                         QStringLiteral("Не може да изтривате този ред,\rдокато има поръчки свързани към него !"),
                         kNotDeleted))
        return;
    try {
        DM->DeleteDeliveryLine(id.toInt());
        lines->RequeryIfRestartable();
        // The header shows the totals of the lines that are left.
        DM->tblQDeliveryTotal->Requery();
    } catch (const std::exception&) {
        Tell(kNotDeleted);
    }
}

// --- finishing, deleting, editing ----------------------------------------------------------

void TfStorage::bAddClick(QObject*)
{
    // The order matters: the delivery is checked against what is stored, then the typed text
    // reaches the line, then the name and date checks run, and only then is anything written.
    if (!CheckConnection())
        return;
    if (!DeliveryStillAsShown())
        return;
    TDaoTable* delivery = DM->tblDelivery;
    TDaoTable* lines = DM->tblDeliveryDetail;
    // The name may still be in the grid's cell: the line takes what its controls hold first.
    if (!HandOverControls())
        return;
    // A delivery without lines has no name either: there is nothing to finish.
    if (!HasRow(lines) || F(lines, "article_name")->AsString().isEmpty()) {
        Tell(QStringLiteral("Не сте въвели име на номенклатура !"));
        return;
    }
    const bool any = delivery->Active() && !delivery->IsEmpty();
    const bool wasPaid = any && F(delivery, "delivery_piment")->AsBoolean();
    // The id and the paid state are read before writing, because the stamp step may move the
    // delivery row.
    const qint32 finishing = any ? F(delivery, "id")->AsInteger() : 0;
    // Stamping happens only for a new delivery or one marked for finishing. Reopening a finished
    // delivery through the edit button writes only the paid mark, and editing continues
    // afterwards.
    const bool stamp = app::LinesPosted || mustFinish_;
    // A paid delivery counts in the cash box by its date: without one it would be in no period.
    const QString date = dbeDeliveryDate->Text();
    if (cDeliveryPiment->Checked() && (editing_ || stamp) && (date.trimmed().isEmpty() || IsEmptyDate(date))) {
        Tell(QStringLiteral("Не сте въвели дата на доставката !"));
        dbeDeliveryDate->SetFocus();
        return;
    }
    TControlsOff linesOff(lines);
    try {
        // The paid mark, the stamps and the totals are stored together or not at all.
        TDaoTransaction transaction(*DM->VantelDataBase);
        // The paid mark is written only while editing and only for an existing delivery row.
        if (editing_ && any)
            StorePaidMark();
        if (stamp)
            StampFinishedDelivery(wasPaid);
        transaction.Commit();
    } catch (const EAbort&) {
        // A value the header refused: it has been said, and the edit keeps it to put right.
        return;
    } catch (const std::exception&) {
        // The lines' controls come back on before FinishFailed reports the error.
        linesOff.Enable();
        FinishFailed();
        return;
    }
    // Records what is now stored, so the next finish compares against this state.
    shownDelivery_.Note(delivery);
    SetHeaderEditsReadOnly(true);
    SetStoreReadOnly(true);
    // Without a stamp the window stays in editing mode.
    if (!stamp)
        return;
    // Finishing the delivery being waited on clears it, so it is not reopened later.
    if (finishing == unfinishedDelivery_)
        unfinishedDelivery_ = 0;
    if (Messages())
        Tell(QStringLiteral("Доставката бе приключена !"));
    TreeView1->setEnabled(true);
    SetDeliveryReadOnly(true);
    app::LinesPosted = false;
    mustFinish_ = false;
    // Moves to the last delivery afterwards.
    delivery->Last();
}

bool TfStorage::DeliveryStillAsShown()
{
    // If the stored delivery still matches what was recorded when it was shown, nothing more
    // happens here.
    if (shownDelivery_.StillStored())
        return true;
    Tell(QStringLiteral("Доставката бе приключена от друго работно място !\rПоказана е такава, каквато е записана; "
                        "нищо не бе записано."));
    TDaoTable* delivery = DM->tblDelivery;
    // The id is read before the refresh, to tell whether the delivery that changed is the one
    // being waited on.
    const qint32 id = F(delivery, "id")->AsInteger();
    for (TDataSet* dataSet : {static_cast<TDataSet*>(DM->tblDeliveryDetail), static_cast<TDataSet*>(delivery)})
        if (dataSet->Editing())
            dataSet->Cancel();
    // Pending edits are dropped and the header, lines and totals are read again, so the window
    // shows the stored state; every flag is then reset and the window returns to browsing.
    delivery->Refresh();
    DM->tblDeliveryDetail->Refresh();
    DM->tblQDeliveryTotal->Requery();
    ShowPaid(F(delivery, "delivery_piment")->AsBoolean());
    shownDelivery_.Note(delivery);
    if (id == unfinishedDelivery_)
        unfinishedDelivery_ = 0;
    app::LinesPosted = false;
    mustFinish_ = false;
    SetHeaderEditsReadOnly(true);
    SetStoreReadOnly(true);
    SetDeliveryReadOnly(true);
    TreeView1->setEnabled(true);
    return false;
}

// Nothing half-stamped stays pending for the next move to post; the flags stay, so closing still
// asks to finish.
void TfStorage::FinishFailed()
{
    // Only the store and delivery rows are cancelled; the flags stay as they were.
    for (TDataSet* dataSet : {static_cast<TDataSet*>(DM->tblStore), static_cast<TDataSet*>(DM->tblDelivery)})
        if (dataSet->State() == dsEdit)
            dataSet->Cancel();
    Tell(QStringLiteral("Поради възникнала грешка,\rдоставката не може да се приключи !"));
}

void TfStorage::StorePaidMark()
{
    TDaoTable* delivery = DM->tblDelivery;
    delivery->Edit();
    // While a store is selected, the delivery is also moved to it.
    if (StoreSelected())
        F(delivery, "store_id")->SetAsString(F(DM->tblStore, "id")->AsString());
    F(delivery, "delivery_piment")->SetAsBoolean(cDeliveryPiment->Checked());
    delivery->Post();
    StopPoint(kFinishStop);
}

void TfStorage::StampFinishedDelivery(bool wasPaid)
{
    TDaoTable* delivery = DM->tblDelivery;
    TDaoTable* lines = DM->tblDeliveryDetail;
    const qint32 finishing = F(delivery, "id")->AsInteger();
    // Without a selected store this step is skipped and the delivery stays where it is.
    if (StoreSelected()) {
        DM->tblStore->Edit();
        DM->tblStore->Post();
        StopPoint(kFinishStop);
        // The store's post reads its deliveries again from their first: the one being finished
        // is found again, and no other is stamped.
        if (F(delivery, "id")->AsInteger() != finishing &&
            !delivery->Locate(QStringLiteral("id"), TVariant(finishing), {}))
            throw Exception(QStringLiteral("Доставката не бе намерена !"));
    }
    delivery->Edit();
    const TDaoTable* totals = DM->tblQDeliveryTotal;
    // The totals are copied only when the totals query has a row; otherwise the stored totals stay
    // as they are.
    if (totals->Active() && !totals->IsEmpty()) {
        F(delivery, "delivery_tax_value")->SetValue(F(DM->tblQDeliveryTotal, "DeliveryTaxValue")->Value());
        F(delivery, "delivery_sum")->SetValue(F(DM->tblQDeliveryTotal, "DeliverySum")->Value());
    }
    F(delivery, "seller_id")->SetAsString(app::CurrentSellerId);
    F(delivery, "last_modified")->SetAsFloat(Now());
    if (cDeliveryPiment->Checked()) {
        // A delivery paid before keeps the box its money went out of.
        TField* box = F(delivery, "cashbox_num");
        // Example: a delivery already paid from box 3 keeps 3. A newly paid one, or one whose box
        // is empty or 0, takes the box from the settings.
        if (!wasPaid || box->IsNull() || box->AsInteger() == 0)
            box->SetAsString(SettingsCashBox());
        F(delivery, "delivery_piment")->SetAsBoolean(true);
    }
    delivery->Post();
    StopPoint(kFinishStop);
    TApplication::ProcessMessages();
    // Only the current line receives the store and delivery ids.
    if (HasRow(lines)) {
        lines->Edit();
        if (StoreSelected())
            F(lines, "store_id")->SetAsString(F(DM->tblStore, "id")->AsString());
        F(lines, "delivery_id")->SetAsString(F(delivery, "id")->AsString());
        lines->Post();
        StopPoint(kFinishStop);
    }
}

void TfStorage::bDelClick(QObject*)
{
    TDaoTable* delivery = DM->tblDelivery;
    // Needs a delivery row and permission to change sale data.
    if (!delivery->Active() || delivery->IsEmpty() || !ChangeSaleData())
        return;
    const qint32 id = F(delivery, "id")->AsInteger();
    // A delivery that is still referred to is refused, and a failed check counts as a failed
    // delete.
    if (!NothingRefersTo([id] { return DM->DeliveryInUse(id); },
                         QStringLiteral("Не може да изтривате тази доставка,\rдокато има компоненти свързани към нея !"),
                         kNotDeleted))
        return;
    if (!Confirm(QStringLiteral("Текущата доставка ще бъде премахната !\rНаистина ли искате това ?")))
        return;
    try {
        DM->DeleteDelivery(id);
        // Deleting the delivery being waited on also ends its editing mode, so nothing tries to
        // finish it afterwards.
        if (id == unfinishedDelivery_) {
            unfinishedDelivery_ = 0;
            LeaveDeliveryUnfinished();
        }
        delivery->RequeryIfRestartable();
    } catch (const std::exception&) {
        Tell(kNotDeleted);
    }
}

void TfStorage::bSearchClick(QObject*)
{
    // Edit mode reopens the shown delivery and the tree without setting mustFinish_, so the finish
    // that follows writes only the paid mark. Search mode opens the search form modally.
    if (bSearch->Caption() == kEditCaption) {
        if (!ChangeSaleData())
            return;
        TreeView1->setEnabled(true);
        SetDeliveryReadOnly(false);
    } else if (fDeliverySearchForm) {
        fDeliverySearchForm->ShowModal();
    }
}
