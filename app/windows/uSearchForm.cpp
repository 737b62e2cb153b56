/*
 * Runs a modal search over sales. The constructor lays out text, number, date and status criteria.
 * BuildSearch turns them into a WHERE clause on BaseStatement, with bound Like parameters for the
 * typed names, and RunSearch opens the result through DM->OpenQuery. FormCloseQuery runs the
 * search when the dialog closes with mrYes, and it keeps the dialog open with lblCannotFind shown
 * while nothing is found or an exception is raised. Each show and each clear takes the cash-box
 * and firm defaults from the settings window fSetings, which may be null.
 */
#include "app/windows/uSearchForm.h"

#include "app/util/AppGlobals.h"
#include "app/util/Placing.h"
#include "app/windows/DateEdit.h"
#include "app/windows/WindowKit.h"
#include "app/windows/WindowServices.h"
#include "app/windows/uSetings.h"
#include "dataaccess/DaoTable.h"
#include "platform/toolkit/DateTime.h"
#include "platform/toolkit/Fields.h"
#include "platform/toolkit/gui/MaskEdit.h"
#include "platform/toolkit/gui/StandardControls.h"

#include <QRegularExpression>

// Set by the first form constructed, and only while it is still null; that same form's destructor
// resets it.
TfSearchForm* fSearchForm = nullptr;

namespace {

// Edit mask shared by the three date boxes; its ##/##/#### part is ten characters, matching the
// SetMaxLength(10) applied with it.
const QString kDateMask = QStringLiteral("!##/##/####;1;_");
constexpr int kEditLeft = 130;

}  // namespace

TfSearchForm::TfSearchForm(QWidget* parent) : TForm(parent)
{
    setObjectName(QStringLiteral("fSearchForm"));
    SetCaption(QStringLiteral("Търсене покупки"));
    SetBorderStyle(bsDialog);
    SetPosition(poScreenCenter);
    SetHelpContext(1000);
    resize(456, 376);

    // The pointer-to-member says which field each created edit is stored in, so one loop both
    // places and assigns all five.
    const struct {
        TEdit* TfSearchForm::*Member;
        const char* Name;
        const char* Label;
        int Top, Width;
    } edits[] = {
        {&TfSearchForm::eClientName, "eClientName", "Клиент име", 12, 310},
        {&TfSearchForm::eFirmName, "eFirmName", "Фирма име", 40, 310},
        {&TfSearchForm::eCarNum, "eCarNum", "Автомобил №", 68, 140},
        {&TfSearchForm::eInvoiceNum, "eInvoiceNum", "Фактура №", 96, 140},
        {&TfSearchForm::eCashboxNum, "eCashboxNum", "Каса №", 180, 60},
    };
    for (const auto& e : edits) {
        // Each label sits 3 pixels below its edit's top so the texts line up, and it spans from
        // x=12 for 114 pixels (130-16), ending just before the edit.
        Place<TLabel>(this, "", QString::fromUtf8(e.Label), 12, e.Top + 3, kEditLeft - 16, 16);
        this->*e.Member = Place<TEdit>(this, e.Name, kEditLeft, e.Top, e.Width, 22);
    }
    eInvoiceNum->SetMaxLength(10);
    // Only a placeholder: ClearCriteria at the end of the constructor calls ShowCashBoxRule, which
    // overwrites this text.
    eCashboxNum->SetText(QStringLiteral("99"));
    // The cash box and the invoice number share the digit-only key filter.
    for (TEdit* edit : {eCashboxNum, eInvoiceNum})
        edit->OnKeyPress = Bind(this, &TfSearchForm::eCashboxNumKeyPress);

    const struct {
        TMaskEdit* TfSearchForm::*Member;
        const char* Name;
        const char* Label;
        int Left, Top;
    } dates[] = {
        {&TfSearchForm::meInvoiceDate, "meInvoiceDate", "Фактура дата", kEditLeft, 124},
        {&TfSearchForm::meSaleDate, "meSaleDate", "От дата", kEditLeft, 152},
        {&TfSearchForm::meEndDate, "meEndDate", "До дата", 350, 152},
    };
    for (const auto& d : dates) {
        // First-column labels start at x=12; the end-date box at 350 gets its label 90 pixels to
        // its left, at 260.
        Place<TLabel>(this, "", QString::fromUtf8(d.Label), d.Left == kEditLeft ? 12 : d.Left - 90, d.Top + 3, 80, 16);
        TMaskEdit* edit = Place<TDateEdit>(this, d.Name, d.Left, d.Top, 90, 22);
        edit->SetEditMask(kDateMask);
        edit->SetMaxLength(10);
        this->*d.Member = edit;
    }

    const struct {
        TCheckBox* TfSearchForm::*Member;
        const char* Name;
        const char* Caption;
        int Left, Top;
    } boxes[] = {
        {&TfSearchForm::cInvoiceAccept, "cInvoiceAccept", "Приключена", 12, 214},
        {&TfSearchForm::cInvoiceAnnul, "cInvoiceAnnul", "Анулирана ", 230, 214},
        {&TfSearchForm::cInvoicePiment, "cInvoicePiment", "Платена", 12, 238},
        {&TfSearchForm::cInvoiceUPiment, "cInvoiceUPiment", "Не платена", 230, 238},
    };
    for (const auto& b : boxes)
        this->*b.Member = Place<TCheckBox>(this, b.Name, QString::fromUtf8(b.Caption), b.Left, b.Top, 200, 20);
    // Together these two handlers keep paid and unpaid from both being on, though both may be off;
    // annulled and accepted stay independent.
    cInvoicePiment->OnClick = Bind(this, &TfSearchForm::cInvoicePimentClick);
    cInvoiceUPiment->OnClick = Bind(this, &TfSearchForm::cInvoiceUPimentClick);
    cbOnCurrentFirm = Place<TCheckBox>(this, "cbOnCurrentFirm", 12, 268, 20, 20);
    lblOnCurrentFirm = Place<TLabel>(this, "lblOnCurrentFirm", QStringLiteral("Само издадените от тази фирма"), 34, 270,
                                     410, 16);
    lblOnCurrentFirm->SetFocusControl(cbOnCurrentFirm);

    lblCannotFind = Place<TLabel>(this, "lblCannotFind", QStringLiteral("Няма записи отговарящи на тези критерии !"),
                                  12, 300, 432, 18);
    lblCannotFind->SetFontColor(clRed);
    // Starts hidden; a new search, each show and each close attempt hide it again, and
    // FormCloseQuery shows it only when nothing was found.
    lblCannotFind->hide();

    bNewSearch = Place<TButton>(this, "bNewSearch", QStringLiteral("&Ново търсене"), 12, 334, 140, 28);
    bSearch = Place<TButton>(this, "bSearch", QStringLiteral("&Търси"), 164, 334, 130, 28);
    bCancel = Place<TButton>(this, "bCancel", QStringLiteral("&Изход"), 314, 334, 130, 28);
    bNewSearch->OnClick = Bind(this, &TfSearchForm::bNewSearchClick);
    // The button only sets mrYes; the search itself runs in FormCloseQuery, which can refuse the
    // close.
    bSearch->SetModalResult(mrYes);
    bSearch->SetDefault(true);
    bCancel->SetModalResult(mrCancel);
    bCancel->SetCancel(true);

    PlaceFlatLook(this);
    // ClearCriteria touches every control made above, so it must run after them; it reads
    // fSetings, which may still be null here.
    ClearCriteria();
    OnShow = Bind(this, &TfSearchForm::FormShow);
    OnCloseQuery = Bind(this, &TfSearchForm::FormCloseQuery);
    // Destruction reverses this registration only when this form is the registered one.
    if (!fSearchForm) fSearchForm = this;
}

TfSearchForm::~TfSearchForm()
{
    if (fSearchForm == this) fSearchForm = nullptr;
}

QString TfSearchForm::BaseStatement()
{
    // Field 0 is sale.id, which RunSearch tests for null. The inner joins keep only sales that
    // have both a client and a car.
    return QStringLiteral(
        "SELECT sale.id, sale.sale_num, sale.cashbox_num, client.name, client.firm_name, sale.sale_date, "
        "sale.invoice_num, sale.invoice_date, car.car_number FROM (sale INNER JOIN client ON sale.client_id = "
        "client.id) INNER JOIN car ON sale.car_id = car.id");
}

void TfSearchForm::ShowCashBoxRule()
{
    // The cash box is filled only when the settings window exists and restricts orders to this
    // cash box. Otherwise it is blank, so BuildSearch adds no cash-box term.
    const bool onlyThis = fSetings && fSetings->cbxOnlythisCash->Checked();
    eCashboxNum->SetText(onlyThis ? fSetings->cbxCashBoxNum->Text() : QString());
}

void TfSearchForm::FormShow(QObject*)
{
    lblCannotFind->hide();
    ShowCashBoxRule();
    const QString firm = fSetings ? fSetings->eFirmName->Text() : QString();
    // With a firm set in the settings, the caption names it, for example Издадени от "X"; without
    // one the generic caption is kept.
    lblOnCurrentFirm->SetCaption(firm.isEmpty() ? QStringLiteral("Само издадените от тази фирма")
                                                : QStringLiteral("Издадени от \"") + firm + QStringLiteral("\" "));
    // The checkbox's default follows the settings' only-this-firm option, and it is off when there
    // is no settings window.
    cbOnCurrentFirm->SetChecked(fSetings && fSetings->cbxOnlythisF->Checked());
}

void TfSearchForm::ClearCriteria()
{
    // After a clear, only the cash box and two status boxes are set, so a fresh search adds the
    // terms for paid and accepted and none for annulled or the date fields.
    for (TEdit* edit : {eClientName, eFirmName, eCarNum, eInvoiceNum})
        edit->SetText(QString());
    for (TMaskEdit* edit : {meSaleDate, meInvoiceDate, meEndDate})
        edit->SetText(QString());
    ShowCashBoxRule();
    cInvoicePiment->SetChecked(true);
    cInvoiceAnnul->SetChecked(false);
    cInvoiceAccept->SetChecked(true);
    cInvoiceUPiment->SetChecked(false);
}

void TfSearchForm::bNewSearchClick(QObject*)
{
    lblCannotFind->hide();
    ClearCriteria();
}

void TfSearchForm::eCashboxNumKeyPress(QObject*, QChar& key)
{
    // Digits and backspace pass; any other typed key is replaced by a null QChar.
    if (!(key >= QLatin1Char('0') && key <= QLatin1Char('9')) && key != QLatin1Char('\b')) key = QChar();
}

void TfSearchForm::cInvoicePimentClick(QObject*)
{
    if (cInvoicePiment->Checked()) cInvoiceUPiment->SetChecked(false);
}

void TfSearchForm::cInvoiceUPimentClick(QObject*)
{
    if (cInvoiceUPiment->Checked()) cInvoicePiment->SetChecked(false);
}


// params is cleared first so bindings from an earlier call never carry over. Every term is
// collected in terms and joined with AND at the end.
bool TfSearchForm::BuildSearch(QString& sql, TSqlParams& params)
{
    QStringList terms;
    params.clear();
    if (!eCashboxNum->Text().isEmpty()) {
        bool number = false;
        int box = eCashboxNum->Text().toInt(&number);
        // A cash box that isn't a number, for example "abc", becomes 1 and is written back, so the
        // edit shows what was actually searched.
        if (!number) box = 1;
        eCashboxNum->SetText(QString::number(box));
        // The value goes into the SQL as text, but it has just been formatted from an int.
        terms << QStringLiteral(" [cashbox_num]=") + QString::number(box);
    }
    // Typed names are matched as they stand: bound, with Like's wildcards taken literally.
    const struct {
        TEdit* Edit;
        const char* Term;
        const char* Param;
        bool Contains;
    } texts[] = {
        {eClientName, "[name] LIKE :client", "client", true},
        {eFirmName, "[firm_name] LIKE :firm", "firm", true},
        {eCarNum, "[car_number] LIKE :car", "car", false},
    };
    for (const auto& t : texts) {
        if (t.Edit->Text().isEmpty()) continue;
        terms << QString::fromLatin1(t.Term);
        // For the client "Ivan" the bound value is "*Ivan*" (contains); for the car "CA12" it is
        // "CA12*" (starts with).
        const QString pattern = LikeLiteral(t.Edit->Text()) + QLatin1Char('*');
        params.push_back({QString::fromLatin1(t.Param), t.Contains ? QLatin1Char('*') + pattern : pattern});
    }
    if (!eInvoiceNum->Text().isEmpty()) {
        // The key filter stops typing, not pasting.
        static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
        bool number = false;
        const qint32 invoice = eInvoiceNum->Text().toInt(&number);
        // Both checks are needed. The regex rejects signs and other characters toInt would accept,
        // and the flag rejects digit runs that overflow qint32; "9999999999" fits the 10-character
        // limit but not an int. A false return here skips the search.
        if (!digits.match(eInvoiceNum->Text()).hasMatch() || !number) return false;
        terms << QStringLiteral("[invoice_num]=") + QString::number(invoice);
    }
    // The invoice date carries the time the order was numbered: the whole day is searched.
    if (!IsEmptyDate(meInvoiceDate->Text())) {
        const TDateTime day = StrToDate(meInvoiceDate->Text());
        // The range covers a half-open day: an invoice numbered on day D at 14:20 matches because
        // it is at or after D 00:00 and before D+1 00:00.
        terms << QStringLiteral("[invoice_date]>=") + SqlDate(day) + QStringLiteral(" AND [invoice_date]<") +
                     SqlDate(day + 1);
    }
    // The from date is inclusive and the to date exclusive, so sales on the to date's own day fall
    // outside the range.
    if (!IsEmptyDate(meSaleDate->Text()))
        terms << QStringLiteral("[sale_date]>=") + SqlDate(StrToDate(meSaleDate->Text()));
    if (!IsEmptyDate(meEndDate->Text()))
        terms << QStringLiteral("[sale_date]<") + SqlDate(StrToDate(meEndDate->Text()));
    if (cInvoiceAnnul->Checked()) terms << QStringLiteral("[invoice_annul]=True");
    // If both boxes are on, paid takes precedence; when neither is on, no payment term is added.
    if (cInvoicePiment->Checked())
        terms << QStringLiteral("[invoice_piment]=True");
    else if (cInvoiceUPiment->Checked())
        terms << QStringLiteral("[invoice_piment]=False");
    if (cInvoiceAccept->Checked()) terms << QStringLiteral("[invoice_accept]=True");
    // The firm the label names; without one the term is left out.
    if (cbOnCurrentFirm->Checked() && app::CurrentFirmId != -1)
        terms << QStringLiteral("[myfirm_id]=") + QString::number(app::CurrentFirmId);
    // With no terms the bare statement runs and matches every joined sale; the trailing ';' is
    // added only after a WHERE clause.
    sql = terms.isEmpty() ? BaseStatement()
                          : BaseStatement() + QStringLiteral(" WHERE ") + terms.join(QStringLiteral(" AND ")) +
                                QLatin1Char(';');
    return true;
}

bool TfSearchForm::RunSearch(const QString& sql, const TSqlParams& params)
{
    TDaoTable* query = DM->OpenQuery(sql, params);
    // An empty result or a null first field (sale.id) counts as nothing found.
    return !query->IsEmpty() && !query->Fields().Fields(0)->IsNull();
}

void TfSearchForm::FormCloseQuery(QObject*, bool& canClose)
{
    // Only the search button's mrYes leads to a search; any other close goes ahead with canClose
    // as the caller passed it.
    if (ModalResult() != mrYes) return;
    lblCannotFind->hide();
    // When HandOverControls returns false, the dialog stays open and no search runs.
    if (!HandOverControls()) {
        canClose = false;
        return;
    }
    QString sql;
    TSqlParams params;
    bool found = false;
    try {
        // A false BuildSearch short-circuits RunSearch, so an unusable invoice number is reported
        // as not found without running any statement.
        found = BuildSearch(sql, params) && RunSearch(sql, params);
    } catch (const std::exception& error) {
        // An exception from building or running the statement keeps the dialog open and shows the
        // error text, while lblCannotFind stays hidden.
        canClose = false;
        ShowWarning(QStringLiteral("Процесът е прекратен поради грешка \r") + QString::fromUtf8(error.what()), false);
        return;
    }
    // The dialog closes only on a hit; otherwise it stays with the not-found label visible.
    canClose = found;
    lblCannotFind->setVisible(!found);
}
