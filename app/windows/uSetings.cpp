/*
 * Builds the tabbed settings dialog, whose four notebook pages are switched by index from the tab
 * control: session and permanent options, repair and archiving of the Access database file, stock
 * write-off and cash-report modes with book and cash-box numbers, and password and DAO version.
 * FormShow reloads the stored settings file into the controls. settingsSource_ exposes loading,
 * collecting and a few field values to the window-settings service, and SaveSettingsOrTell is
 * called after OK and after a password change. Repair and compact disconnect, require a user count
 * of exactly zero and a copy of the file, then reconnect. The first instance registers in
 * fSetings, which the search form reads.
 */
#include "app/windows/uSetings.h"

#include "app/datamodule/DModule.h"
#include "app/datamodule/TemplateDatabase.h"
#include "app/settings/PasswordScrambling.h"
#include "app/util/AppGlobals.h"
#include "app/util/DatabaseCopy.h"
#include "app/windows/WindowKit.h"
#include "app/windows/WindowServices.h"
#include "app/windows/uErrorDescription.h"
#include "app/windows/uMyMessage.h"
#include "controls/FlatButton.h"
#include "dataaccess/DaoConnectionCheck.h"
#include "dataaccess/DaoDataBase.h"
#include "dataaccess/DaoInfo.h"
#include "dataaccess/DaoTable.h"
#include "platform/dao/DaoDatabase.h"
#include "platform/os/Files.h"
#include "platform/os/StopPoint.h"
#include "platform/toolkit/DateTime.h"
#include "platform/toolkit/Exceptions.h"
#include "platform/toolkit/Fields.h"
#include "platform/toolkit/gui/Application.h"
#include "platform/toolkit/gui/Menus.h"
#include "platform/toolkit/gui/StandardControls.h"
#include "platform/toolkit/gui/Tabs.h"

#include <QDir>
#include <memory>

TfSetings* fSetings = nullptr;

namespace {

const QString kArchiveName = QStringLiteral("carvantel_archive.mdb");
// Default for the repair box; cbAutoArchiveClick also replaces this name when it finds it in the
// archive box.
const QString kRepairName = QStringLiteral("carvantel.mdb");

// Callers that offer a Cancel button read a false result as the user declining.
bool Warn(const QString& text, bool withCancel = false)
{
    return ShowWarning(text, withCancel);
}

bool Connected()
{
    // False while the data module isn't created yet, so handlers can call it before DM exists.
    return DM && DM->VantelDataBase->Connected();
}

void FillNumbers(TComboBox* box, int from, int to)
{
    // Both ends are included: 1..35 adds 35 items and 0..9 adds ten.
    for (int i = from; i <= to; ++i) box->Items().Add(QString::number(i));
}

TLabel* CaptionLabel(QWidget* parent, const QString& text, int left, int top, QWidget* focus = nullptr)
{
    // These labels aren't kept in members; the focus control lets the label's accelerator move
    // focus to the box it names.
    auto* label = new TLabel(parent);
    label->SetCaption(text);
    label->move(left, top);
    label->SetFocusControl(focus);
    return label;
}

// Only digits may be typed (Backspace and Ctrl+A still edit and select).
void DigitsOnly(TComboBox* box)
{
    box->OnKeyPress = [](QObject*, QChar& key) { KeepDigits(key); };
}

// A radio button set from a stored value; unlike a click, a value may switch it off and leave
// its group with none on.
void SetRadio(TRadioButton* button, bool on)
{
    if (on) {
        button->SetChecked(true);
        return;
    }
    // Qt refuses to uncheck an auto-exclusive button directly, so exclusivity is lifted just for
    // the uncheck and then restored.
    button->setAutoExclusive(false);
    button->setChecked(false);
    button->setAutoExclusive(true);
}

}  // namespace

TfSetings::TfSetings(QWidget* parent) : TForm(parent)
{
    setObjectName(QStringLiteral("fSetings"));
    SetCaption(QStringLiteral("Настройки"));
    SetHelpContext(5);
    SetBorderStyle(bsDialog);
    SetPosition(poScreenCenter);
    resize(430, 372);

    TabControl1 = Place<TTabControl>(this, "TabControl1", 8, 8, 414, 24);
    // The tabs are added in the same order as the notebook pages below; TabControl1Change and
    // FormShow map tab index to page index one-to-one.
    for (const char* tab : {"Настройки", "Архивиране", "Управление", "   Права   "})
        TabControl1->Tabs().Add(QString::fromUtf8(tab));
    Notebook1 = Place<TNotebook>(this, "Notebook1", 8, 34, 414, 284);
    BuildPage0(Notebook1->AddPage(QStringLiteral("Default")));
    BuildPage1(Notebook1->AddPage(QStringLiteral("Archive")));
    BuildPage2(Notebook1->AddPage(QStringLiteral("Management")));
    BuildPage3(Notebook1->AddPage(QStringLiteral("Rights")));

    OKBtn = Place<TFlatButton>(this, "OKBtn", QStringLiteral("&OK"), 124, 330, 92, 28);
    OKBtn->SetModalResult(mrOk);
    OKBtn->SetDefault(true);
    CancelBtn = Place<TFlatButton>(this, "CancelBtn", QStringLiteral("&Отказ"), 224, 330, 92, 28);
    CancelBtn->SetModalResult(mrCancel);
    CancelBtn->SetCancel(true);
    // Resets the fields of the page that is shown; see FlatButton3Click.
    FlatButton3 = Place<TFlatButton>(this, "FlatButton3", QStringLiteral("&По дефиниция"), 8, 330, 110, 28);

    PopupMenu1 = new TPopupMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    // The three profiles differ only in the warnings and messages boxes; ChooseProfile checks the
    // chosen item and unchecks the other two.
    static const TMenuSpec<TfSetings> kPopup[] = {
        {"", "N1", "&Начинаещ", "", &TfSetings::N1Click, &TfSetings::N1},
        {"", "N2", "&Разсеян", "", &TfSetings::N2Click, &TfSetings::N2},
        {"", "N3", "&Експерт", "", &TfSetings::N3Click, &TfSetings::N3},
    };
    DeclareMenu(this, PopupMenu1, kPopup);

    TabControl1->OnChange = Bind(this, &TfSetings::TabControl1Change);
    OKBtn->OnClick = Bind(this, &TfSetings::OKBtnClick);
    FlatButton3->OnClick = Bind(this, &TfSetings::FlatButton3Click);
    OnCreate = Bind(this, &TfSetings::FormCreate);
    OnShow = Bind(this, &TfSetings::FormShow);
    OnClose = Bind(this, &TfSetings::FormClose);

    // Registration and the settings source both happen only when no other instance holds them, and
    // the destructor releases each one only if it still belongs to this window.
    if (!fSetings) fSetings = this;
    settingsSource_.Load = [this](const TSettingsFile& file) { LoadSettingsFrom(file); };
    settingsSource_.Collect = [this](TSettingsRecord& record) { CollectWindowSettings(record); };
    settingsSource_.OperatorName = [this] { return eOperatorName->Text(); };
    settingsSource_.DaoVersion = [this] { return cbxDaoVersion->Text(); };
    settingsSource_.AllowDaoVersionChoice = [this] { cbxDaoVersion->setEnabled(true); };
    if (!WindowSettings()) SetWindowSettings(&settingsSource_);
    // Set only if the data module exists at construction; the hook reads the box's text live each
    // time it is called.
    if (DM) DM->WindowHooks.CashBoxNumberText = [this] { return cbxCashBoxNum->Text(); };
    PlaceFlatLook(this);
}

TfSetings::~TfSetings()
{
    if (WindowSettings() == &settingsSource_) SetWindowSettings(nullptr);
    if (fSetings == this) fSetings = nullptr;
}

void TfSetings::BuildPage0(QWidget* page)
{
    GroupBox1 = Place<TGroupBox>(page, "GroupBox1", QStringLiteral(" Временни "), 4, 4, 404, 88);
    cbChangeSaleData = Place<TCheckBox>(GroupBox1, "cbChangeSaleData", QStringLiteral("&Разреши промяна на данните"),
                                        12, 20, 380, 20);
    cbxPayedOrNot = Place<TCheckBox>(GroupBox1, "cbxPayedOrNot", QStringLiteral("Р&азреши корекция платена-неплатена"),
                                     12, 42, 380, 20);
    cbxOnlythisCash = Place<TCheckBox>(GroupBox1, "cbxOnlythisCash", QStringLiteral("По&ръчки само от тази  каса"), 12,
                                       64, 380, 20);
    // Starts checked and disabled; EnableGuardedControls enables it only while both data-change
    // options are on.
    cbxOnlythisCash->SetChecked(true);
    cbxOnlythisCash->setEnabled(false);

    GroupBox2 = Place<TGroupBox>(page, "GroupBox2", QStringLiteral(" Постоянни "), 4, 96, 404, 184);
    struct Box {
        TCheckBox** box;
        const char* name;
        const char* caption;
        bool checked;
    } boxes[] = {
        {&cbMessages, "cbMessages", "&Показване на съобщения", true},
        {&cbWarnings, "cbWarnings", "&Показване на предупреждения", true},
        {&cbSpeedButtons, "cbSpeedButtons", "&Бързи бутони", true},
        {&cbAutoDPrint, "cbAutoDPrint", "&Авто-печат на копието на фактура", true},
        {&cbxDontShowAnullDock, "cbxDontShowAnullDock", "&Да не се показват анулираните поръчки", false},
        {&cbxOnlythisF, "cbxOnlythisF", "П&оръчки само за тази фирма", true},
        {&cbxShowUPayed, "cbxShowUPayed", "Да се показват и &неплатените поръчки", true},
        {&cbxChangeLanguage, "cbxChangeLanguage", "Change languages ability", false},
    };
    // Each of the eight boxes goes 20 pixels lower than the previous one, from 20 to 160; the last
    // one ends at 180, inside the 184-pixel group.
    int top = 20;
    for (const Box& b : boxes) {
        *b.box = Place<TCheckBox>(GroupBox2, b.name, QString::fromUtf8(b.caption), 12, top, 380, 20);
        (*b.box)->SetChecked(b.checked);
        top += 20;
    }
    cbChangeSaleData->OnClick = Bind(this, &TfSetings::cbChangeSaleDataClick);
    cbxPayedOrNot->OnClick = Bind(this, &TfSetings::cbxPayedOrNotClick);
    cbSpeedButtons->OnClick = Bind(this, &TfSetings::cbSpeedButtonsClick);
}

void TfSetings::BuildPage1(QWidget* page)
{
    GroupBox3 = Place<TGroupBox>(page, "GroupBox3", QStringLiteral(" Поправка на данните "), 4, 4, 404, 100);
    fbtRepair = Place<TFlatButton>(GroupBox3, "fbtRepair", QStringLiteral("&Поправка"), 12, 24, 100, 26);
    fbtCompact = Place<TFlatButton>(GroupBox3, "fbtCompact", QStringLiteral("&Сбиване"), 120, 24, 100, 26);
    eRepbaseName = Place<TEdit>(GroupBox3, "eRepbaseName", 12, 62, 340, 22);
    eRepbaseName->SetText(kRepairName);
    Button2 = Place<TButton>(GroupBox3, "Button2", QStringLiteral("..."), 358, 62, 32, 22);

    GroupBox4 = Place<TGroupBox>(page, "GroupBox4", QStringLiteral("Архивиране"), 4, 110, 404, 170);
    edtArchiveName = Place<TEdit>(GroupBox4, "edtArchiveName", 12, 40, 340, 22);
    edtArchiveName->SetText(kArchiveName);
    CaptionLabel(GroupBox4, QStringLiteral("Име на архива"), 12, 22, edtArchiveName);
    Button1 = Place<TButton>(GroupBox4, "Button1", QStringLiteral("..."), 358, 40, 32, 22);
    FlatButton2 = Place<TFlatButton>(GroupBox4, "FlatButton2", QStringLiteral("&Архивиране"), 12, 72, 120, 26);
    cbAutoArchive = Place<TCheckBox>(GroupBox4, "cbAutoArchive", QStringLiteral("&Автоматично архивиране"), 12, 108,
                                     240, 20);
    cbAutoArchive->SetChecked(true);
    // A drop-down list of 1 to 10; its 10 matches the fallback used by LoadSettingsFrom and
    // CollectWindowSettings.
    eArchiveCount = Place<TComboBox>(GroupBox4, "eArchiveCount", 12, 138, 60, 22);
    eArchiveCount->SetStyle(csDropDownList);
    FillNumbers(eArchiveCount, 1, 10);
    eArchiveCount->SetText(QStringLiteral("10"));
    CaptionLabel(GroupBox4, QStringLiteral("Брой архивни копия"), 80, 142, eArchiveCount);

    fbtRepair->OnClick = Bind(this, &TfSetings::fbtRepairClick);
    fbtCompact->OnClick = Bind(this, &TfSetings::fbtCompactClick);
    Button1->OnClick = Bind(this, &TfSetings::Button1Click);
    Button2->OnClick = Bind(this, &TfSetings::Button2Click);
    FlatButton2->OnClick = Bind(this, &TfSetings::FlatButton2Click);
    cbAutoArchive->OnClick = Bind(this, &TfSetings::cbAutoArchiveClick);
}

void TfSetings::BuildPage2(QWidget* page)
{
    GroupBox5 = Place<TGroupBox>(page, "GroupBox5", QStringLiteral(" Изписване на наличности "), 4, 4, 404, 70);
    rbtAllDelivery = Place<TRadioButton>(GroupBox5, "rbtAllDelivery", QStringLiteral("По доставки"), 12, 20, 170, 20);
    rbtFiFo = Place<TRadioButton>(GroupBox5, "rbtFiFo", QStringLiteral("По първи доставен"), 190, 20, 200, 20);
    rbtAllDelivery->SetChecked(true);
    cbxDynamic = Place<TCheckBox>(GroupBox5, "cbxDynamic", QStringLiteral("Динамична проверка на наличностите"), 12,
                                  44, 380, 20);
    cbxDynamic->SetChecked(true);
    cbxDynamic->setEnabled(false);

    GroupBox6 = Place<TGroupBox>(page, "GroupBox6", QStringLiteral("  Фирми  "), 4, 78, 404, 130);
    cbxKochanNom = Place<TComboBox>(GroupBox6, "cbxKochanNom", 240, 20, 60, 22);
    FillNumbers(cbxKochanNom, 0, 9);
    cbxKochanNom->SetText(QStringLiteral("0"));
    cbxKochanNom->setEnabled(false);
    CaptionLabel(GroupBox6, QStringLiteral("Номер на текушия кочан"), 12, 24, cbxKochanNom);
    eFirmName = Place<TEdit>(GroupBox6, "eFirmName", 120, 54, 270, 22);
    eFirmName->SetReadOnly(true);
    eFirmName->SetHint(QStringLiteral("Избери от бутон фирми"));
    CaptionLabel(GroupBox6, QStringLiteral("Текуща фирма"), 12, 58, eFirmName);
    // The list offers 1 to 35, but a typed number up to 32767 still passes CashBoxNumber on OK.
    cbxCashBoxNum = Place<TComboBox>(GroupBox6, "cbxCashBoxNum", 240, 90, 60, 22);
    FillNumbers(cbxCashBoxNum, 1, 35);
    cbxCashBoxNum->SetText(QStringLiteral("1"));
    cbxCashBoxNum->setEnabled(false);
    CaptionLabel(GroupBox6, QStringLiteral("Номер на обслужващата каса"), 12, 94, cbxCashBoxNum);

    GroupBox7 = Place<TGroupBox>(page, "GroupBox7", QStringLiteral(" Отчет на касата  "), 4, 212, 404, 50);
    rbtCashGiveTake = Place<TRadioButton>(GroupBox7, "rbtCashGiveTake", QStringLiteral("Приходи / Разходи"), 12, 20,
                                          170, 20);
    rbtCashHrono = Place<TRadioButton>(GroupBox7, "rbtCashHrono", QStringLiteral("Хронологично"), 190, 20, 200, 20);
    rbtCashGiveTake->SetChecked(true);

    DigitsOnly(cbxKochanNom);
    DigitsOnly(cbxCashBoxNum);
    // Both handlers run rbtFiFoClick, which reads only rbtFiFo, so a click on rbtCashHrono just
    // recomputes app::PerArticle from the stock group.
    rbtFiFo->OnClick = Bind(this, &TfSetings::rbtFiFoClick);
    rbtCashHrono->OnClick = Bind(this, &TfSetings::rbtFiFoClick);
    cbxKochanNom->OnChange = Bind(this, &TfSetings::cbxKochanNomChange);
    cbxCashBoxNum->OnChange = Bind(this, &TfSetings::cbxCashBoxNumChange);
    // On leaving, an empty book box becomes "0" and an empty cash box becomes "1"; the change
    // handlers warn on every edit.
    cbxKochanNom->OnExit = Bind(this, &TfSetings::cbxKochanNomExit);
    cbxCashBoxNum->OnExit = Bind(this, &TfSetings::cbxCashBoxNumExit);
}

void TfSetings::BuildPage3(QWidget* page)
{
    GroupBox8 = Place<TGroupBox>(page, "GroupBox8", QStringLiteral(" Смяна на паролата "), 4, 4, 404, 150);
    GroupBox8->SetHelpContext(9);
    // Each password edit masks its input with '#' and gets a label 4 pixels lower whose
    // accelerator focuses it.
    const auto passwordEdit = [this](const char* name, const QString& caption, int top) {
        auto* edit = Place<TEdit>(GroupBox8, name, 140, top, 200, 22);
        edit->SetPasswordChar(QLatin1Char('#'));
        CaptionLabel(GroupBox8, caption, 12, top + 4, edit);
        return edit;
    };
    eOldPass = passwordEdit("eOldPass", QStringLiteral("Стара парола"), 22);
    eNewPass = passwordEdit("eNewPass", QStringLiteral("Нова парола"), 52);
    eNewPass2 = passwordEdit("eNewPass2", QStringLiteral("Пак новата"), 82);
    FlatButton1 = Place<TFlatButton>(GroupBox8, "FlatButton1", QStringLiteral("&Смени паролата"), 140, 114, 140, 26);

    eOperatorName = Place<TEdit>(page, "eOperatorName", 144, 170, 200, 22);
    eOperatorName->SetText(QStringLiteral("Администратор"));
    // The operator name and the DAO box stay disabled until EnableGuardedControls turns them on.
    eOperatorName->setEnabled(false);
    CaptionLabel(page, QStringLiteral("Оператор"), 16, 174, eOperatorName);
    cbxDaoVersion = Place<TComboBox>(page, "cbxDaoVersion", 300, 210, 80, 22);
    for (const char* v : {"3.5", "3.51", "3.6"}) cbxDaoVersion->Items().Add(QString::fromLatin1(v));
    cbxDaoVersion->SetText(QStringLiteral("3.6"));
    cbxDaoVersion->setEnabled(false);
    CaptionLabel(page, QStringLiteral("&Версия на DAO за достъп до базата"), 16, 214, cbxDaoVersion);

    DigitsOnly(cbxDaoVersion);
    FlatButton1->OnClick = Bind(this, &TfSetings::FlatButton1Click);
    cbxDaoVersion->OnChange = Bind(this, &TfSetings::cbxDaoVersionChange);
    cbxDaoVersion->OnDropDown = Bind(this, &TfSetings::cbxDaoVersionDropDown);
}

void TfSetings::FillDaoVersions()
{
    if (!DM) return;
    try {
        // The unique_ptr owns and deletes the returned list. A null or empty list returns before
        // the box is touched, so the current items stay.
        std::unique_ptr<TStringList> versions(DM->VantelDataBase->DaoVersionsList());
        if (!versions || versions->Count() == 0) return;
        cbxDaoVersion->Items().Clear();
        cbxDaoVersion->Items().AddStrings(*versions);
        // The last entry of the new list is selected.
        cbxDaoVersion->SetItemIndex(cbxDaoVersion->Items().Count() - 1);
    } catch (const std::exception&) {
        // No engine versions to offer: the box keeps what it has.
    }
}

void TfSetings::FormCreate(QObject*)
{
    FillDaoVersions();
}

void TfSetings::cbxDaoVersionDropDown(QObject*)
{
    FillDaoVersions();
}

void TfSetings::FormShow(QObject*)
{
    edtArchiveName->setEnabled(cbAutoArchive->Checked());
    eArchiveCount->setEnabled(cbAutoArchive->Checked());
    // The notebook page is set from the tab that is currently selected.
    Notebook1->SetPageIndex(TabControl1->TabIndex());
    // Stored values overwrite the controls each time the dialog opens, whenever the file loads;
    // unsaved edits from an earlier showing are lost.
    LoadSettings();
}

void TfSetings::TabControl1Change(QObject*)
{
    Notebook1->SetPageIndex(TabControl1->TabIndex());
}

void TfSetings::FormClose(QObject*, TCloseAction&)
{
    // Closing also hides the error-description window that Maintain may have opened, and it
    // empties the password fields so nothing typed is there on the next opening.
    if (fErrorDescription && fErrorDescription->Visible()) fErrorDescription->Hide();
    ClearPasswordEdits();
}

void TfSetings::ClearPasswordEdits()
{
    eOldPass->SetText(QString());
    eNewPass->SetText(QString());
    eNewPass2->SetText(QString());
}

void TfSetings::LoadSettings()
{
    TSettingsFile file;
    // If the file doesn't load, the controls keep their current values.
    if (file.Load()) LoadSettingsFrom(file);
}

void TfSetings::LoadSettingsFrom(const TSettingsFile& file)
{
    const auto ifYes = [&file](const char* key) { return file.IfYes(QString::fromLatin1(key)); };
    const auto unlessNo = [&file](const char* key) { return file.UnlessNo(QString::fromLatin1(key)); };
    cbSpeedButtons->SetChecked(ifYes("SpeedButtons"));
    cbxOnlythisF->SetChecked(ifYes("OnlyForThisFirm"));
    cbxDontShowAnullDock->SetChecked(ifYes("DontShowAnullDock"));
    cbxShowUPayed->SetChecked(ifYes("ShowUPayed"));
    cbAutoDPrint->SetChecked(ifYes("AutoDPrint"));
    SetRadio(rbtAllDelivery, ifYes("AllDelivery"));
    // Applied in this order. If both AllDelivery and FiFo are stored yes, FiFo ends up checked,
    // because checking it unchecks its group partner; if both are no, SetRadio leaves the group
    // empty.
    SetRadio(rbtFiFo, ifYes("FiFo"));
    SetRadio(rbtCashHrono, ifYes("CashHrono"));
    cbxChangeLanguage->SetChecked(ifYes("ChangeLanguage"));
    cbxDynamic->SetChecked(ifYes("DynamCheck"));
    // The language flag goes straight to the main window rather than to a control here.
    if (TMainWindowServices* main = MainWindow()) main->SetEnglishLanguage(ifYes("EnglishLanguage"));
    cbMessages->SetChecked(unlessNo("Messages"));
    cbWarnings->SetChecked(unlessNo("Warnings"));
    cbAutoArchive->SetChecked(unlessNo("AutoArchive"));
    SetRadio(rbtCashGiveTake, unlessNo("CashGiveTake"));

    eFirmName->SetText(file.Value(QStringLiteral("CurrentFirm")));
    eOperatorName->SetText(file.Value(QStringLiteral("Login Name")));
    // A missing book number shows 0 and a missing cash box shows 1.
    cbxKochanNom->SetText(QString::number(file.IntValue(QStringLiteral("CurrentBook"), 0)));
    cbxCashBoxNum->SetText(QString::number(file.IntValue(QStringLiteral("CurrentCasheBox"), 1)));
    // A count below 1 would leave no copy to rotate through: it keeps one.
    const QString archiveCount = file.TextOr(QStringLiteral("ArchiveCount"), QStringLiteral("10"));
    bool isNumber = false;
    const int copies = archiveCount.trimmed().toInt(&isNumber);
    // For example, a stored "0" or "-3" shows as "1", "4" shows as stored, and a text that isn't a
    // number is shown unchanged.
    eArchiveCount->SetText(isNumber && copies < 1 ? QStringLiteral("1") : archiveCount);
    const QString dao = file.Value(QStringLiteral("DAO"));
    cbxDaoVersion->SetText(dao);
    // A DAO version that is empty or doesn't start with "3." falls back to the last list entry,
    // which is 3.6 unless FillDaoVersions replaced the list.
    if (dao.isEmpty() || !dao.startsWith(QLatin1String("3.")))
        cbxDaoVersion->SetItemIndex(cbxDaoVersion->Items().Count() - 1);
    // These two globals are set here too; the firm id defaults to 1, and the stored password is
    // decoded with the fixed key.
    app::CurrentFirmId = file.IntValue(QStringLiteral("CurrentFirmID"), 1);
    app::OperatorPassword = DecodeText(file.Value(QStringLiteral("PWD")), QString::fromLatin1(kPasswordKey));
}

void TfSetings::CollectWindowSettings(TSettingsRecord& record)
{
    record.LoginName = eOperatorName->Text();
    record.CurrentBook = cbxKochanNom->Text();
    record.CurrentCasheBox = cbxCashBoxNum->Text();
    record.Dao = cbxDaoVersion->Text();
    record.CurrentFirm = eFirmName->Text();
    // An empty count is written back as 10, both to the box and to the record.
    if (eArchiveCount->Text().isEmpty()) eArchiveCount->SetText(QStringLiteral("10"));
    record.ArchiveCount = eArchiveCount->Text();
    record.ChangeSaleData = cbChangeSaleData->Checked();
    record.Messages = cbMessages->Checked();
    record.Warnings = cbWarnings->Checked();
    record.OnlyForThisFirm = cbxOnlythisF->Checked();
    record.DontShowAnullDock = cbxDontShowAnullDock->Checked();
    record.ShowUPayed = cbxShowUPayed->Checked();
    record.SpeedButtons = cbSpeedButtons->Checked();
    record.AllDelivery = rbtAllDelivery->Checked();
    record.FiFo = rbtFiFo->Checked();
    record.CashHrono = rbtCashHrono->Checked();
    record.CashGiveTake = rbtCashGiveTake->Checked();
    record.ChangeLanguage = cbxChangeLanguage->Checked();
    record.DynamCheck = cbxDynamic->Checked();
    record.AutoDPrint = cbAutoDPrint->Checked();
    record.AutoArchive = cbAutoArchive->Checked();
}

int TfSetings::CountDatabaseUsers()
{
    // -1 means there is no info object; Maintain treats any negative count as unknown.
    if (!DM->dbInfo) return -1;
    // The info object is deactivated before its database is changed, then reactivated on the file
    // in the repair box, with the name resolved for letter case.
    DM->dbInfo->SetActive(false);
    DM->dbInfo->SetDatabase(ResolveFileNameCase(eRepbaseName->Text()));
    DM->dbInfo->SetActive(true);
    return DM->dbInfo->NumberOfUsers();
}

int TfSetings::CashBoxNumber() const
{
    // cashbox_num is a 16-bit field.
    bool ok = false;
    const int number = cbxCashBoxNum->Text().trimmed().toInt(&ok);
    // Examples: "12" gives 12, while "0", "40000" or "1a" give 0, which OKBtnClick rejects.
    return ok && number >= 1 && number <= 32767 ? number : 0;
}

void TfSetings::OKBtnClick(QObject*)
{
    if (CashBoxNumber() == 0) {
        Warn(QStringLiteral("Невалиден номер на каса !\rВъведете цяло число от 1 до 32767."));
        // mrNone cancels the OK result so the dialog stays open, and the management page (index 2
        // for both tab and notebook) is brought forward.
        SetModalResult(mrNone);
        Notebook1->SetPageIndex(2);
        TabControl1->SetTabIndex(2);
        cbxCashBoxNum->SetFocus();
        return;
    }
    TMainWindowServices* main = MainWindow();
    if (Connected() && main) {
        // The sale filter is first removed, then rebuilt from the new settings by the main window
        // and applied only when non-empty; pending events are processed before the current sale is
        // shown.
        DM->tblSale->SetFiltered(false);
        QString filter;
        main->BuildSaleFilter(filter);
        if (!filter.isEmpty()) {
            DM->tblSale->SetFilter(filter);
            DM->tblSale->SetFiltered(true);
            TApplication::ProcessMessages();
        }
        main->ShowCurrentSale();
    }
    // The cash box is handed to the main window and the settings saved even without a connection.
    if (main) main->ShowCashBoxNumber(cbxCashBoxNum->Text());
    SaveSettingsOrTell();
    if (main) main->ShowLanguageMenu(cbxChangeLanguage->Checked());
}

void TfSetings::FlatButton1Click(QObject*)
{
    // The old password must equal the one decoded at load or set by the last change.
    if (eOldPass->Text() != app::OperatorPassword) {
        Warn(QStringLiteral("Сгрешихте старата парола !!!"));
        return;
    }
    // Two empty new fields mean the password is removed, which needs a confirmation.
    if (eNewPass->Text().isEmpty() && eNewPass2->Text().isEmpty() &&
        !Warn(QStringLiteral("Паролата ще бъде изтрита !!!\rНаистина ли желаете това ?"), true))
        return;
    if (eNewPass->Text() != eNewPass2->Text()) {
        Warn(QStringLiteral("Сгрешена е новата парола !!!"));
        return;
    }
    QChar offending;
    // Passwords the scrambling can't store are refused, and the message names the character it
    // reports.
    if (!CanScramble(eNewPass->Text(), &offending)) {
        Warn(UnscramblableMessage(offending));
        return;
    }
    const QString password = eNewPass->Text();
    // The database first, the settings file only once the database took it: the two never
    // disagree about the password.
    if (Connected()) {
        try {
            MoveOperatorToPassword(password);
        } catch (const std::exception& error) {
            Warn(QStringLiteral("Паролата не е променена !\r") + ProcessStoppedText(error));
            return;
        }
    }
    app::OperatorPassword = password;
    SaveSettingsOrTell();
    // The operator name field is disabled again after a successful change.
    eOperatorName->setEnabled(false);
    QString told = QStringLiteral("Паролата е променена успешно .\r");
    if (!password.isEmpty()) told += QStringLiteral("Запомнихте ли я ?");
    Warn(told);
    ClearPasswordEdits();
}

namespace {

// What a refused password change began is taken back: the rows as they were, the datasets
// showing them.
void UndoPasswordChange(dao::Database& database, std::initializer_list<TDaoTable*> tables)
{
    // Order matters: pending edits are cancelled, the transaction is rolled back, then active
    // tables reopen to re-read the restored rows. Each step swallows its own failure so the steps
    // after it still run.
    for (TDaoTable* table : tables) {
        try {
            if (table->Editing()) table->Cancel();
        } catch (const std::exception&) {
        }
    }
    try {
        database.Rollback();
    } catch (const std::exception&) {
        // Nothing was begun that needs undoing.
    }
    for (TDaoTable* table : tables) {
        if (!table->Active()) continue;
        try {
            table->Close();
            table->Open();
        } catch (const std::exception&) {
        }
    }
}

}  // namespace

void TfSetings::MoveOperatorToPassword(const QString& password)
{
    // The seller's name comes from the login settings when they exist, otherwise from the operator
    // box.
    const QString name = LoginSettings() ? LoginSettings()->LoginName() : eOperatorName->Text();
    TDaoTable* seller = DM->tblSeller;
    TDaoTable* logins = DM->tblLogins;
    dao::Database* database = DM->VantelDataBase->DatabaseObject();
    if (!database) throw EDatabaseError(QStringLiteral("Database is not connected!"));
    // Kept so a failed change puts the session's seller back.
    const QString previousSeller = app::CurrentSellerId;
    // The seller row and the logs row are written together or not at all.
    database->BeginTrans();
    try {
        // The seller row edited is whichever row tblSeller is on after FindOrAddSeller.
        MainWindow()->FindOrAddSeller(name, password);
        seller->Edit();
        seller->FieldByName(QStringLiteral("seller_password"))->SetAsString(password);
        seller->Post();

        logins->Append();
        logins->FieldByName(QStringLiteral("cashebox_num"))->SetAsString(cbxCashBoxNum->Text());
        // The old seller id is logged as previous before CurrentSellerId switches to the edited
        // seller; swapping these lines would log the new id as both.
        logins->FieldByName(QStringLiteral("previous_id"))->SetAsString(app::CurrentSellerId);
        app::CurrentSellerId = seller->FieldByName(QStringLiteral("id"))->AsString();
        logins->FieldByName(QStringLiteral("seller_id"))->SetAsString(app::CurrentSellerId);
        logins->FieldByName(QStringLiteral("login_time"))->SetAsDateTime(Now());
        logins->Post();
        database->CommitTrans();
    } catch (...) {
        app::CurrentSellerId = previousSeller;
        UndoPasswordChange(*database, {seller, logins});
        throw;
    }
    TApplication::ProcessMessages();
    DM->VantelDataBase->Idle();
}

void TfSetings::cbChangeSaleDataClick(QObject*)
{
    // While messages are on, turning data changes on needs confirmation. A refusal unchecks the
    // box with its signals blocked and leaves the guarded controls as they were.
    if (cbMessages->Checked() && cbChangeSaleData->Checked()) {
        if (fMyMessage) fMyMessage->SetHelpContext(4);
        if (!Warn(QStringLiteral("В този режим можете да променяте всички стари данни,\rда анулирате или издадете "
                                 "фактура от проформа,\rразбира се на своя отговорност ! Виж Помощ !!!"),
                  true)) {
            QSignalBlocker quiet(cbChangeSaleData);
            cbChangeSaleData->setChecked(false);
            return;
        }
    }
    EnableGuardedControls();
}

void TfSetings::cbxPayedOrNotClick(QObject*)
{
    if (cbWarnings->Checked())
        Warn(QStringLiteral("Ако искате да фактурирате проформа\rс днешна дата, просто изтрийте старата под редакция !"));
    // The paid box on the main window follows this option whether or not the warning was shown.
    if (TMainWindowServices* main = MainWindow()) main->SetPaidBoxEnabled(cbxPayedOrNot->Checked());
    EnableGuardedControls();
}

void TfSetings::EnableGuardedControls()
{
    // The six controls are enabled only while both options are checked; unchecking either one
    // disables them all.
    const bool both = cbChangeSaleData->Checked() && cbxPayedOrNot->Checked();
    for (QWidget* w : std::initializer_list<QWidget*>{cbxKochanNom, cbxCashBoxNum, cbxDynamic, eOperatorName,
                                                      cbxDaoVersion, cbxOnlythisCash})
        w->setEnabled(both);
}

void TfSetings::cbxKochanNomChange(QObject*)
{
    // The book and DAO warnings appear only while messages are on; the cash-box warning below
    // always appears.
    if (!cbMessages->Checked()) return;
    if (fMyMessage) fMyMessage->SetHelpContext(4);
    Warn(QStringLiteral("Tази опция променя номерирането на фактурите !!!\rНанесете внимателно новия начален номер!"),
         true);
}

void TfSetings::cbxDaoVersionChange(QObject*)
{
    if (!cbMessages->Checked()) return;
    if (fMyMessage) fMyMessage->SetHelpContext(16);
    Warn(QStringLiteral("Tази опция променя начина на достъп до базата !!!\rДобре е да поставите по-високата версия !"),
         true);
}

void TfSetings::cbxCashBoxNumChange(QObject*)
{
    if (fMyMessage) fMyMessage->SetHelpContext(18);
    Warn(QStringLiteral("Tази опция променя текущата каса !!!\rПромените ще са актуални след презареждане !"), true);
}

void TfSetings::cbxKochanNomExit(QObject*)
{
    if (cbxKochanNom->Text().isEmpty()) cbxKochanNom->SetText(QStringLiteral("0"));
}

void TfSetings::cbxCashBoxNumExit(QObject*)
{
    if (cbxCashBoxNum->Text().isEmpty()) cbxCashBoxNum->SetText(QStringLiteral("1"));
}

void TfSetings::cbSpeedButtonsClick(QObject*)
{
    TMainWindowServices* main = MainWindow();
    if (!main) return;
    if (cbSpeedButtons->Checked())
        main->ShowToolBar();
    else
        main->HideToolBar();
}

void TfSetings::rbtFiFoClick(QObject*)
{
    // True selects first-delivered write-off; rbtAllDelivery's clicks have no handler.
    app::PerArticle = rbtFiFo->Checked();
}

void TfSetings::cbAutoArchiveClick(QObject*)
{
    const bool on = cbAutoArchive->Checked();
    edtArchiveName->setEnabled(on);
    eArchiveCount->setEnabled(on);
    // Turning auto-archiving on replaces an empty archive name, or one equal to the repair file's
    // default, with the archive default.
    if (on && (edtArchiveName->Text().isEmpty() || edtArchiveName->Text() == kRepairName))
        edtArchiveName->SetText(kArchiveName);
}

void TfSetings::FlatButton3Click(QObject*)
{
    switch (TabControl1->TabIndex()) {
    case 0: {
        // The menu opens just above the button, where the user picks a messages and warnings
        // profile; the boxes listed below are reset whichever profile is chosen.
        const QPoint at = mapToGlobal(QPoint(FlatButton3->x() + 5, FlatButton3->y() - 38));
        PopupMenu1->Popup(at.x(), at.y());
        for (TCheckBox* box : {cbSpeedButtons, cbAutoDPrint, cbxShowUPayed, cbxOnlythisF, cbxOnlythisCash})
            box->SetChecked(true);
        for (TCheckBox* box : {cbxDontShowAnullDock, cbxPayedOrNot, cbChangeSaleData}) box->SetChecked(false);
        break;
    }
    case 1:
        // The archive page resets the copy count to 3, not to the 10 used at construction and as
        // the load fallback.
        eArchiveCount->SetText(QStringLiteral("3"));
        cbAutoArchive->SetChecked(true);
        eRepbaseName->SetText(kRepairName);
        edtArchiveName->SetText(kArchiveName);
        break;
    case 2:
        // Only the stock-write-off group and the dynamic check are reset; the cash-report mode and
        // the numbers are left alone.
        rbtAllDelivery->SetChecked(true);
        SetRadio(rbtFiFo, false);
        cbxDynamic->SetChecked(true);
        break;
    case 3:
        // The rights page has no values to reset; it only refreshes the DAO version list.
        FillDaoVersions();
        break;
    default:
        break;
    }
}

void TfSetings::ChooseProfile(TMenuItem* chosen, bool warnings, bool messages)
{
    cbWarnings->SetChecked(warnings);
    cbMessages->SetChecked(messages);
    for (TMenuItem* item : {N1, N2, N3}) item->SetChecked(item == chosen);
}

void TfSetings::N1Click(QObject*)
{
    ChooseProfile(N1, true, true);
}

void TfSetings::N2Click(QObject*)
{
    ChooseProfile(N2, false, true);
}

void TfSetings::N3Click(QObject*)
{
    ChooseProfile(N3, false, false);
}

void TfSetings::fbtRepairClick(QObject*)
{
    Maintain(false);
}

void TfSetings::fbtCompactClick(QObject*)
{
    Maintain(true);
}

void TfSetings::Maintain(bool compact)
{
    TDaoDatabase* database = DM->VantelDataBase;
    // Disconnecting first means this program no longer holds the file; pending events and Idle run
    // before users are counted.
    const bool wasConnected = database->Connected();
    if (wasConnected) {
        database->SetConnected(false);
        TApplication::ProcessMessages();
        database->Idle();
    }
    // Only a count of exactly 0 lets the file be replaced: a count that failed is no proof that
    // nobody has it open.
    int users = -1;
    // Failure to count leaves users at -1, which the first branch reports as unknown.
    try {
        users = CountDatabaseUsers();
    } catch (const std::exception&) {
        // An unreadable lock file: counted as unknown, told below.
    }
    // An unknown count only warns; the file is not copied or changed.
    if (users < 0) {
        Warn(QStringLiteral("Не може да се установи дали към базата има свързани потребители !\r") +
             (DM->dbInfo ? DM->dbInfo->LastErrorText() : QString()));
    } else if (users > 0) {
        // The message's Cancel button is relabelled; choosing it (a false result) fills the error
        // description with the users who are connected now.
        if (fMyMessage) fMyMessage->CancelBtn->SetCaption(QStringLiteral("&Подробности"));
        if (!Warn(QStringLiteral("Има свързани към базата потребители !\rПрекратете връзките и опитайте пак!"), true) &&
            fErrorDescription) {
            TStrings& memo = fErrorDescription->edtDescription->Lines();
            memo.Clear();
            memo.Add(QStringLiteral(" "));
            memo.Add(QStringLiteral("Свързани в момента са :"));
            if (DM->dbInfo) memo.AddStrings(DM->dbInfo->LoggedNowUsers());
            fErrorDescription->Show();
        }
    } else if (!CopyDatabaseFile(database->Database(), RepairCopyFile())) {
        Warn(QStringLiteral("Не може да се създаде копие на базата!"));
    } else {
        StopPoint("maintain-copied");
        // The file named in the repair box is the one repaired or compacted, with its letter case
        // resolved; a failure is reported with the name as typed.
        const QString file = ResolveFileNameCase(eRepbaseName->Text());
        try {
            if (compact)
                database->CompactAccessDatabase(file, QString::fromLatin1(shopschema::kDatabasePassword));
            else
                database->RepairAccessDatabase(file, QString::fromLatin1(shopschema::kDatabasePassword));
            Warn(compact ? QStringLiteral("Базата е сбита успешно !") : QStringLiteral("Базата е възстановена успешно !"));
        } catch (const std::exception&) {
            Warn((compact ? QStringLiteral("Грешка при сбиване на базата \r")
                          : QStringLiteral("Грешка при възтановяване на базата \r")) +
                 eRepbaseName->Text() + QStringLiteral(" !"));
        }
    }
    // The connection is restored whenever one existed before, whatever the outcome above.
    if (wasConnected) Reconnect();
}

void TfSetings::Reconnect()
{
    TMainWindowServices* main = MainWindow();
    const TLoginSettingsSource* login = LoginSettings();
    // Without a main window or login settings nothing reconnects, and nothing is said.
    if (!main || !login) return;
    TDaoDatabase* database = DM->VantelDataBase;
    QString failure;
    if (main->ConnectDatabase(login->DatabaseName(), database)) {
        if (main->OpenDatasets(&failure)) return;
        // A connection whose datasets fail to open is dropped again, with failure holding
        // OpenDatasets' text; a failed connect takes the last DAO error instead.
        database->SetConnected(false);
    } else {
        failure = app::LastDaoError.Description;
    }
    // As at the login, the program never runs on closed datasets: it is said, and the login
    // offered.
    if (Warn(QStringLiteral("Връзката с базата данни не бе възстановена !\r") + failure +
                 QStringLiteral("\rИскате ли да се свържете отново ?"),
             true))
        OfferLogin();
}

void TfSetings::FlatButton2Click(QObject*)
{
    const QString name = edtArchiveName->Text();
    if (name.isEmpty()) {
        Warn(QStringLiteral("Изберете име на файл !"));
        edtArchiveName->SetFocus();
        return;
    }
    // An existing file is overwritten only after confirmation.
    if (FileExists(ResolveFileNameCase(name)) &&
        !Warn(QStringLiteral("Файлът вече съществува !\rИскате ли да го препокриете !"), true))
        return;
    // The connected database's file is copied under the name as typed in the box.
    if (CopyDatabaseFile(DM->VantelDataBase->Database(), name))
        Warn(QStringLiteral("Базата данни бе архивирана успешно !"));
    else
        Warn(QStringLiteral("Поради възникнала грещка,\rбазата данни не бе копирана !"));
}

namespace {

// The connection check stays off while a file dialog is open.
QString ChooseFile(const TFileDialogRequest& request)
{
    // Only a check that was active is stopped, and only that one is restarted after the dialog.
    const bool checking = DM && DM->CheckDatabase && DM->CheckDatabase->Active();
    if (checking) DM->CheckDatabase->SetActive(false);
    const QString chosen = UiHost().FileDialog(request);
    if (checking) {
        try {
            DM->CheckDatabase->SetActive(true);
        } catch (const std::exception&) {
            // The database went away meanwhile; the next action's check will tell.
        }
    }
    return chosen;
}

}  // namespace

void TfSetings::Button2Click(QObject*)
{
    TFileDialogRequest request;
    request.Title = QStringLiteral("Отвори");
    // The dialog starts from the current box text, and a cancelled dialog (empty result) leaves
    // the box unchanged.
    request.Filter = QStringLiteral("AccessDataBase files|*.mdb|Show All files|*.*");
    request.FileName = eRepbaseName->Text();
    const QString chosen = ChooseFile(request);
    if (!chosen.isEmpty()) eRepbaseName->SetText(chosen);
}

void TfSetings::Button1Click(QObject*)
{
    TFileDialogRequest request;
    // A save dialog, so the archive can be given a name that doesn't exist yet.
    request.Save = true;
    request.Title = QStringLiteral("Архивиране");
    request.Filter = QStringLiteral("MicrosoftAccess DataBase|*.mdb|All Files|*.*");
    request.DefaultExt = QStringLiteral("*.mdb");
    request.FileName = edtArchiveName->Text();
    const QString chosen = ChooseFile(request);
    if (!chosen.isEmpty()) edtArchiveName->SetText(chosen);
}
