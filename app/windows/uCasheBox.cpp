/*
 * Shows one cash box's money for a date period and lets the operator close or print that period.
 * The period bar, the window's first show and the date edits all go through StartPeriod and
 * ReadPeriod into OpenPeriod. OpenPeriod has the main window open the cash datasets, then adds the
 * six total datasets into income, expense and the new balance. Takings and payments can be edited
 * in their grids, and any edit turns the closing button off until a period is read again. Closing
 * rereads the period, checks that the figures shown still hold, and appends a cashbox row in a
 * transaction. Printing copies every source's rows into the shared in-memory journal and previews
 * the report; periodOpen_, periodBox_, periodFrom_ and periodTo_ change only in OpenPeriod and
 * hold the period all of these steps use.
 */
#include "app/windows/uCasheBox.h"

#include "app/datamodule/DModule.h"
#include "app/reports/GridColumnCopy.h"
#include "app/reports/PrintFlow.h"
#include "app/reports/URep.h"
#include "app/util/AppFlags.h"
#include "app/util/AppGlobals.h"
#include "app/util/Utilities.h"
#include "app/windows/DateEdit.h"
#include "app/windows/WindowKit.h"
#include "app/windows/WindowServices.h"
#include "app/windows/uOrderForm.h"
#include "app/windows/uSetings.h"
#include "controls/FlatButton.h"
#include "dataaccess/DaoDataBase.h"
#include "dataaccess/DaoTable.h"
#include "dataaccess/DaoTransaction.h"
#include "memtable/MemTable.h"
#include "platform/os/StopPoint.h"
#include "platform/report/ReportLabel.h"
#include "platform/toolkit/DataSource.h"
#include "platform/toolkit/Fields.h"
#include "platform/toolkit/gui/Application.h"
#include "platform/toolkit/gui/DBControls.h"
#include "platform/toolkit/gui/MaskEdit.h"
#include "platform/toolkit/gui/Menus.h"
#include "platform/toolkit/gui/StandardControls.h"
#include "platform/toolkit/gui/Tabs.h"

#include <algorithm>

// Only the first window constructed registers itself here, and it clears the pointer when
// destroyed; a later window never replaces it.
TfCasheBox* fCasheBox = nullptr;

namespace {

// The single mask applied to both period date edits.
const QString kDateMask = QStringLiteral("!##/##/####;1;_");
const QString kInvalidDate = QStringLiteral("Невалидна дата !");
const QString kNotSaved = QStringLiteral("Поради възникнала грешка,\rданните не бяха записани !");

// Every action that reads or writes the cash data checks this first and does nothing while the
// database is down.
bool Connected() { return DM->VantelDataBase->Connected(); }

// A total of the open period; an empty or closed total counts 0.
double TotalOf(TDataSet* total, const char* field)
{
    if (!total->Active() || total->IsEmpty()) return 0;
    return total->FieldByName(QString::fromLatin1(field))->AsFloat();
}

// The query texts of amounts ("0.00") as numbers; an empty amount stays empty.
void CopyAmount(TField* from, TField* to, bool negate)
{
    // The text is trimmed first, so an amount of only spaces counts as empty.
    const QString text = from->AsString().trimmed();
    if (from->IsNull() || text.isEmpty()) {
        to->Clear();
        return;
    }
    const double value = QString(text).replace(QLatin1Char(','), QLatin1Char('.')).toDouble();
    to->SetAsFloat(negate ? -value : value);
}

QString Text(TDataSet* dataSet, const char* field) { return dataSet->FieldByName(QString::fromLatin1(field))->AsString(); }

// One source of the journal, in the order the journal lists them.
struct TJournalSource {
    // A pointer to a member of the data module, so the static table can be built before DM exists
    // and is resolved on each use.
    TDaoTable* TDM::*Rows;
    const char* Income;
    // Stored in the journal's type_key; the entries count it 1 to 6 in table order.
    int TypeKey;
    const char* Type;
    const char* DateField;
    // Builds the journal's explanation text from the current row of the source dataset.
    QString (*Explanation)(TDataSet*);
    const char* Dds;  // empty: 0
    const char* Sum;
    const char* Total;
    // True for the four expense sources; only their total is negated in the journal, never their
    // sum or VAT.
    bool MoneyOut;
};

// Name, phone and comment are joined even when empty, so the separators stay in the text.
QString PaidBy(TDataSet* d)
{
    return QStringLiteral("Платени от ") + Text(d, "name") + QStringLiteral(", ") + QStringLiteral("тел.") +
           Text(d, "phone") + QStringLiteral(", ") + Text(d, "comment");
}
QString PaidTo(TDataSet* d)
{
    return QStringLiteral("Платени на ") + Text(d, "name") + QStringLiteral(", ") + QStringLiteral("тел.") +
           Text(d, "phone") + QStringLiteral(", ") + Text(d, "comment");
}
QString OrderNumber(TDataSet* d) { return QStringLiteral("Поръчка номер ") + Text(d, "sale_num"); }
QString DeliveryNumber(TDataSet* d) { return QStringLiteral("Доставка номер ") + Text(d, "id"); }
QString PaidForWork(TDataSet* d)
{
    return QStringLiteral("Платени на ") + Text(d, "employee_name") + QStringLiteral(" за ") + Text(d, "work");
}
QString PaidToEmployee(TDataSet* d) { return QStringLiteral("Платени на ") + Text(d, "employee_name"); }

// The static table is built on the first call, and its order is the order of the journal: every
// taking, then every sale, then the four kinds of money out.
const TJournalSource* JournalSources(int& count)
{
    static const TJournalSource sources[] = {
        {&TDM::tblCashTakings, "Приход", 1, "Постъпления", "date", PaidBy, "", "take", "take", false},
        {&TDM::tblCashSale, "Приход", 2, "Поръчки", "sale_date", OrderNumber, "SaleDDS", "Sumsale_total",
         "Total", false},
        {&TDM::tblCashGiveIn, "Разход", 3, "Плащания", "date", PaidTo, "", "give", "give", true},
        {&TDM::tblCashDelivery, "Разход", 4, "Доставки", "delivery_date", DeliveryNumber,
         "DeliveryTaxFormat", "DeliverySumFormat", "DeliveryTotal", true},
        {&TDM::tblCashEPayment, "Разход", 5, "Плащания на раб.", "payment_date", PaidForWork, "",
         "payment", "payment", true},
        {&TDM::tblCashEWork, "Разход", 6, "Заплати на раб.", "payment_date", PaidToEmployee, "", "payment",
         "payment", true},
    };
    // Six entries, so count is always 6.
    count = int(std::size(sources));
    return sources;
}

}  // namespace

// The constructor builds the three areas of the window and installs a hook in the data module.
// Through the hook, other code gets the open period's box, or the configured box when no period is
// open.
TfCasheBox::TfCasheBox(QWidget* parent) : TForm(parent)
{
    setObjectName(QStringLiteral("fCasheBox"));
    SetCaption(QStringLiteral("Каса"));
    SetBorderStyle(bsSingle);
    SetPosition(poScreenCenter);
    resize(800, 610);
    BuildPeriodBar();
    BuildSummary();
    BuildGrids();
    OnShow = Bind(this, &TfCasheBox::FormShow);
    // The lambda captures this, and the destructor clears the hook so it is never called on a
    // destroyed window.
    DM->WindowHooks.CashPeriodBox = [this] { return periodOpen_ ? periodBox_ : DM->SettingsCashBox(); };
    if (!fCasheBox) fCasheBox = this;
    PlaceFlatLook(this);
}

TfCasheBox::~TfCasheBox()
{
    // DM is checked because the data module may already be gone when the window is destroyed.
    if (DM) DM->WindowHooks.CashPeriodBox = nullptr;
    if (fCasheBox == this) fCasheBox = nullptr;
}

void TfCasheBox::BuildPeriodBar()
{
    Label1 = Place<TLabel>(this, "Label1", QStringLiteral("от"), 8, 12, 18, 17);
    meStartDate = Place<TDateEdit>(this, "meStartDate", 28, 8, 82, 24);
    Label2 = Place<TLabel>(this, "Label2", QStringLiteral("до"), 116, 12, 18, 17);
    meEndDate = Place<TDateEdit>(this, "meEndDate", 140, 8, 82, 24);
    for (TMaskEdit* edit : {meStartDate, meEndDate})
        edit->SetEditMask(kDateMask);
    // The buttons are created from a table; the pointer to member lets one loop both assign each
    // field and bind its handler.
    struct TButtonSpec {
        TFlatButton* TfCasheBox::*Member;
        const char* Name;
        const char* Caption;
        int Left;
        int Width;
        void (TfCasheBox::*Handler)(QObject*);
    };
    static const TButtonSpec buttons[] = {
        {&TfCasheBox::bDaily, "bDaily", "&Дневно", 230, 84, &TfCasheBox::bDailyClick},
        {&TfCasheBox::bMonthly, "bMonthly", "&Месечно", 318, 84, &TfCasheBox::bMonthlyClick},
        {&TfCasheBox::bFromDateToDate, "bFromDateToDate", "&От дата до  дата", 406, 130,
         &TfCasheBox::bFromDateToDateClick},
        {&TfCasheBox::bEnd, "bEnd", "&Приключи", 540, 84, &TfCasheBox::bEndClick},
        {&TfCasheBox::bPrint, "bPrint", "&Печат", 628, 78, &TfCasheBox::bPrintClick},
        {&TfCasheBox::bClose, "bClose", "&Изход", 710, 80, &TfCasheBox::bCloseClick},
    };
    for (const TButtonSpec& b : buttons) {
        // The captions are UTF-8 byte strings and are converted as such.
        this->*b.Member = Place<TFlatButton>(this, b.Name, QString::fromUtf8(b.Caption), b.Left, 6, b.Width, 27);
        (this->*b.Member)->OnClick = Bind(this, b.Handler);
    }
    // Closing stays off until StartPeriod reads a period successfully.
    bEnd->SetEnabled(false);
}

void TfCasheBox::BuildSummary()
{
    gbSummary = Place<TGroupBox>(this, "gbSummary", 8, 40, 784, 150);
    struct TTotalSpec {
        TDBEdit* TfCasheBox::*Member;
        const char* Name;
        const char* Caption;
        TDataSource* TDM::*Source;
        const char* Field;
        int Left;
        int Top;
        bool Income;
    };
    // Each total is a read-only edit bound to a data module source and field. Income picks which
    // side, income or expense, its changes recalculate.
    static const TTotalSpec totals[] = {
        {&TfCasheBox::dbeTakedTotalSum, "dbeTakedTotalSum", "Постъпления", &TDM::srcCashTTotal, "TakedTotalSum", 8, 16,
         true},
        {&TfCasheBox::dbeTotalSale, "dbeTotalSale", "Поръчки", &TDM::srcCashSTotal, "TotalSale", 8, 42, true},
        {&TfCasheBox::dbeGiveTotal, "dbeGiveTotal", "Плащания", &TDM::srcCashGTotal, "GiveTotal", 220, 16, false},
        {&TfCasheBox::dbeDeliveryTotal, "dbeDeliveryTotal", "Доставки", &TDM::srcCashDTotal, "Total", 220, 42, false},
        {&TfCasheBox::dbePaymentSum, "dbePaymentSum", "Пл. на раб.", &TDM::srcCashEPTotal, "PaymentSum", 220, 68,
         false},
        {&TfCasheBox::dbeWorkSum, "dbeWorkSum", "Заплати", &TDM::srcCashEWTotal, "PaymentSum", 220, 94, false},
    };
    // The labels continue the window's numbering after Label1 and Label2 and run from Label3 to
    // Label8; the plain boxes below take Label9 to Label12.
    int n = 3;
    for (const TTotalSpec& t : totals) {
        const QByteArray labelName = "Label" + QByteArray::number(n++);
        Place<TLabel>(gbSummary, labelName.constData(), QString::fromUtf8(t.Caption), t.Left, t.Top + 4, 90, 17);
        auto* box = PlaceDB<TDBEdit>(gbSummary, t.Name, DM->*t.Source, t.Field, t.Left + 92, t.Top, 100, 24);
        box->SetReadOnly(true);
        // Any change of a total, including one from a requery, recalculates its side and the new
        // balance.
        box->OnChange = Bind(this, t.Income ? &TfCasheBox::IncomeTotalChange : &TfCasheBox::ExpenseTotalChange);
        this->*t.Member = box;
    }
    dbeTakedTotalSum->OnExit = Bind(this, &TfCasheBox::TakeTotalExit);
    ShowToTheCent(DM->tblCashTTotal, {"TakedTotalSum"});
    ShowToTheCent(DM->tblCashSTotal, {"TotalSale"});
    ShowToTheCent(DM->tblCashGTotal, {"GiveTotal"});
    ShowToTheCent(DM->tblCashDTotal, {"Total"});
    for (TDaoTable* paid : {DM->tblCashEPTotal, DM->tblCashEWTotal}) ShowToTheCent(paid, {"PaymentSum"});

    auto plainBox = [this](const char* name, const char* labelName, const char* caption, int left, int top,
                           const QString& text) {
        Place<TLabel>(gbSummary, labelName, QString::fromUtf8(caption), left, top + 4, 90, 17);
        auto* box = Place<TEdit>(gbSummary, name, left + 92, top, 100, 24);
        box->SetReadOnly(true);
        box->SetText(text);
        return box;
    };
    // These boxes are not bound to data. CalcIncome, CalcExpense and ShowNewBalance write them,
    // and ShowNewBalance and AppendClosing read the figures back from their text.
    eTakeTotal = plainBox("eTakeTotal", "Label9", "Общо приход", 8, 94, MoneyText(0));
    eGiveTotal = plainBox("eGiveTotal", "Label10", "Общо разход", 220, 120, MoneyText(0));
    eOldBalance = plainBox("eOldBalance", "Label11", "Старо салдо", 440, 16, MoneyText(0));
    eNewBalance = plainBox("eNewBalance", "Label12", "Ново салдо", 440, 42, MoneyText(0));
    // The new balance is the one figure shown in bold.
    QFont bold = eNewBalance->font();
    bold.setBold(true);
    eNewBalance->setFont(bold);
    // Both labels are copied onto the printed report, and lblLastFinished is also one of the
    // figures PeriodAsShown compares.
    lblSaldoDate = Place<TLabel>(gbSummary, "lblSaldoDate", QStringLiteral("Старото салдо е от дата"), 440, 76, 336, 17);
    lblLastFinished =
        Place<TLabel>(gbSummary, "lblLastFinished", QStringLiteral("Последно приключване"), 440, 102, 336, 17);
}

void TfCasheBox::BuildGrids()
{
    // The upper notebook holds the income sources and the lower one holds the expense sources; the
    // tab sets below switch pages by index, so tab order must follow page order.
    Notebook1 = Place<TNotebook>(this, "Notebook1", 8, 196, 784, 170);
    Notebook2 = Place<TNotebook>(this, "Notebook2", 8, 396, 784, 178);
    auto page = [](TNotebook* book, const char* name) { return book->AddPage(QString::fromLatin1(name)); };
    auto grid = [](QWidget* page, const char* name, TDataSource* source) {
        return PlaceGrid(page, name, source, 0, 0, 784, 170);
    };
    DBGridT1 = grid(page(Notebook1, "Takings"), "DBGridT1", DM->srcCashTakings);
    // Each column entry pairs a field of the source with a caption and a width.
    SetColumns(DBGridT1, {{"date", "Дата", 62}, {"name", "Име", 160}, {"phone", "Телефон", 100},
                          {"take", "Постъпили", 90}, {"comment", "Коментар", 320}});
    DBGridT2 = grid(page(Notebook1, "Sales"), "DBGridT2", DM->srcCashSale);
    SetColumns(DBGridT2, {{"sale_num", "Поръчка", 80}, {"sale_date", "Дата", 90}, {"tax_rate", "ДДС%", 60},
                          {"SaleDDS", "ДДС", 90}, {"Sumsale_total", "Сума", 100}, {"Total", "Всичко", 100}});
    DBGridG1 = grid(page(Notebook2, "Given"), "DBGridG1", DM->srcCashGiveIn);
    SetColumns(DBGridG1, {{"date", "Дата", 62}, {"name", "Име", 150}, {"phone", "Телефон", 100},
                          {"give", "Дадени", 90}, {"address", "Адрес", 150}, {"comment", "Коментар", 180}});
    DBGridG2 = grid(page(Notebook2, "Deliveries"), "DBGridG2", DM->srcCashDelivery);
    SetColumns(DBGridG2, {{"id", "Доставка", 80}, {"delivery_date", "Дата", 90}, {"DeliverySumFormat", "Сума", 100},
                          {"DeliveryTaxFormat", "ДДС", 90}, {"DeliveryTotal", "Всичко", 100}});
    DBGridG3 = grid(page(Notebook2, "Payments"), "DBGridG3", DM->srcCashEPayment);
    SetColumns(DBGridG3, {{"payment_date", "Дата", 90}, {"employee_name", "Име", 200}, {"work", "За работа", 250},
                          {"payment", "Платени", 100}});
    DBGridG4 = grid(page(Notebook2, "Wages"), "DBGridG4", DM->srcCashEWork);
    SetColumns(DBGridG4, {{"payment_date", "Дата", 90}, {"employee_name", "Име", 200}, {"payment", "Платени", 100}});
    // Only the takings grid and the given-money grid stay editable; the other four only show rows.
    for (TDBGrid* g : {DBGridT2, DBGridG2, DBGridG3, DBGridG4}) g->SetReadOnly(true);
    ShowToTheCent(DM->tblCashTakings, {"take"});
    ShowToTheCent(DM->tblCashGiveIn, {"give"});
    for (TDaoTable* paid : {DM->tblCashEPayment, DM->tblCashEWork}) ShowToTheCent(paid, {"payment"});

    TabSet1 = Place<TTabSet>(this, "TabSet1", 8, 366, 784, 24);
    // Tab 0 is the Takings page and tab 1 is the Sales page, the order in which the pages were
    // added.
    TabSet1->Tabs().Add(QStringLiteral(" Постъпления "));
    TabSet1->Tabs().Add(QStringLiteral("   Поръчки   "));
    TabSet1->OnChange = Bind(this, &TfCasheBox::TabSet1Click);
    TabSet2 = Place<TTabSet>(this, "TabSet2", 8, 574, 784, 24);
    // These four tabs follow the Given, Deliveries, Payments and Wages pages in that order.
    for (const char* tab : {" Плащания ", " Доставки ", " Пл. на работници ", " Заплати "})
        TabSet2->Tabs().Add(QString::fromUtf8(tab));
    TabSet2->OnChange = Bind(this, &TfCasheBox::TabSet2Click);

    // One popup is shared by the two editable grids.
    PopupMenu1 = new TPopupMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    PlaceMenuItem(this, PopupMenu1->Items(), "N1", QStringLiteral("Добави"));
    PlaceMenuItem(this, PopupMenu1->Items(), "N2", QStringLiteral("Изтрий"));
    PlaceMenuItem(this, PopupMenu1->Items(), "N3", QStringLiteral("Приключи"));
    // Only the two editable grids get the edit handlers: auto-edit on entry, post on exit, key
    // filtering.
    for (TDBGrid* g : {DBGridT1, DBGridG1}) {
        g->SetPopupMenu(PopupMenu1);
        g->OnEnter = Bind(this, &TfCasheBox::MoneyGridEnter);
        g->OnExit = Bind(this, &TfCasheBox::MoneyGridExit);
        g->OnKeyPress = Bind(this, &TfCasheBox::MoneyGridKeyPress);
    }
    for (TDBGrid* g : {DBGridT1, DBGridG1, DBGridT2}) SortOnTitleClick(g);
    // After a row is deleted from takings or given money, closing is turned off and the matching
    // total is requeried. Its edit then changes, and through OnChange the income or expense
    // follows.
    for (TDaoTable* moves : {DM->tblCashTakings, DM->tblCashGiveIn}) {
        // Each movements table is paired with its own total dataset.
        TDaoTable* total = moves == DM->tblCashTakings ? DM->tblCashTTotal : DM->tblCashGTotal;
        moves->AfterDelete = [this, total](TDataSet*) {
            PeriodEdited();
            if (total->Active()) total->Requery();
        };
    }
}

// --- periods -----------------------------------------------------------------------------------

QString TfCasheBox::PeriodText(TDateTime day) { return FormatDateTime(QStringLiteral("dd/MM/yyyy"), day); }

// Opens the period, fills the totals and records which period is open, as the steps below show.
bool TfCasheBox::OpenPeriod(const QString& box, const QString& from, const QString& to)
{
    // Cleared first, so a failed open leaves no period for closing or printing, and ShowNewBalance
    // does nothing.
    periodOpen_ = false;
    if (!Connected() || !MainWindow()) return false;
    THourglass hourglass;
    if (!MainWindow()->OpenCashPeriod(box, from, to)) return false;
    // A total with no row shows empty text, so it is filled with the money text of 0.
    for (TDBEdit* total : {dbeTakedTotalSum, dbeTotalSale, dbeGiveTotal, dbeDeliveryTotal, dbePaymentSum, dbeWorkSum})
        if (total->Text().isEmpty()) total->SetText(MoneyText(0));
    if (eOldBalance->Text().isEmpty()) eOldBalance->SetText(MoneyText(0));
    // A box text that is not a number becomes 0.
    periodBox_ = box.toInt();
    TryStrToDate(from, periodFrom_);
    TryStrToDate(to, periodTo_);
    // Set before the sums because ShowNewBalance returns early while no period is open.
    periodOpen_ = true;
    CalcIncome();
    CalcExpense();
    return true;
}

double TfCasheBox::CalcIncome()
{
    // Takings of 100 and sales of 250.50 show an income of 350.50; a closed or empty total adds 0.
    const double income = TotalOf(DM->tblCashTTotal, "TakedTotalSum") + TotalOf(DM->tblCashSTotal, "TotalSale");
    eTakeTotal->SetText(MoneyText(income));
    ShowNewBalance();
    return income;
}

double TfCasheBox::CalcExpense()
{
    // The four kinds of money out are added the same way.
    const double expense = TotalOf(DM->tblCashGTotal, "GiveTotal") + TotalOf(DM->tblCashDTotal, "Total") +
                           TotalOf(DM->tblCashEPTotal, "PaymentSum") + TotalOf(DM->tblCashEWTotal, "PaymentSum");
    eGiveTotal->SetText(MoneyText(expense));
    ShowNewBalance();
    return expense;
}

// The balance always agrees with the income and expense shown beside it.
void TfCasheBox::ShowNewBalance()
{
    if (!periodOpen_) return;
    const double balance = eTakeTotal->Text().toDouble() - eGiveTotal->Text().toDouble() + eOldBalance->Text().toDouble();
    eNewBalance->SetText(MoneyText(balance));
}

void TfCasheBox::DisableGrids()
{
    // Paired with EnableGrids so that closing and reopening the datasets does not redraw every
    // grid.
    for (TDBGrid* grid : {DBGridT1, DBGridT2, DBGridG1, DBGridG2, DBGridG3, DBGridG4}) grid->DataSet()->DisableControls();
}

void TfCasheBox::EnableGrids()
{
    // EnableControls is called only on datasets whose controls are off.
    for (TDBGrid* grid : {DBGridT1, DBGridT2, DBGridG1, DBGridG2, DBGridG3, DBGridG4})
        if (grid->DataSet()->ControlsDisabled()) grid->DataSet()->EnableControls();
}

void TfCasheBox::StartPeriod(TDateTime from, TDateTime to, bool daily)
{
    // The edits show the period that was asked for, even when reading it fails.
    meStartDate->SetText(PeriodText(from));
    meEndDate->SetText(PeriodText(to));
    // The global flag records whether the period is a single day; AppendClosing stores it in the
    // row's finished field.
    app::DailyCashBox = daily;
    // Closing is possible only when the period was read; a failed read leaves it off.
    bEnd->SetEnabled(ReadPeriod(DM->SettingsCashBox(), from, to));
}

bool TfCasheBox::ReadPeriod(qint32 box, TDateTime from, TDateTime to)
{
    // Display updates come back on both on a normal return and on an exception, which is then
    // rethrown.
    DisableGrids();
    bool read = false;
    try {
        // The cash datasets are closed before OpenPeriod has them opened for the new period.
        MainWindow()->CloseCashDatasets();
        read = OpenPeriod(QString::number(box), PeriodText(from), PeriodText(to));
    } catch (...) {
        EnableGrids();
        throw;
    }
    EnableGrids();
    return read;
}

QStringList TfCasheBox::PeriodFigures() const
{
    // The figures are income, expense, old balance, new balance and the last-closing caption, all
    // compared as text.
    return {eTakeTotal->Text(), eGiveTotal->Text(), eOldBalance->Text(), eNewBalance->Text(),
            lblLastFinished->Caption()};
}

bool TfCasheBox::PeriodAsShown()
{
    const QStringList shown = PeriodFigures();
    // The same box and dates are read again. A failed read returns false without a warning;
    // otherwise any text that differs means another change, and the screen now shows the new
    // figures.
    if (!ReadPeriod(periodBox_, periodFrom_, periodTo_)) return false;
    if (PeriodFigures() == shown) return true;
    ShowWarning(QStringLiteral("Касата бе променена от друго работно място !\rПоказани са сумите на периода, "
                               "каквито са записани сега."),
                false);
    return false;
}

void TfCasheBox::bDailyClick(QObject*)
{
    // A daily period runs from today up to, but not including, tomorrow.
    const TDateTime today = DateOf(Today());
    StartPeriod(today, NextDay(today), true);
}

void TfCasheBox::bMonthlyClick(QObject*)
{
    const TDateTime today = Today();
    // Periods exclude their end, so a month runs from its first day to the first day of the next
    // month.
    StartPeriod(FirstDayOfMonth(today), NextDay(LastDayOfMonth(today)), false);
}

// The edit's date; false (with the message and the focus on the edit) when it holds none.
bool TfCasheBox::ReadDate(TMaskEdit* edit, TDateTime& day)
{
    // An empty masked text is rejected before any attempt to parse it.
    if (!IsEmptyDate(edit->Text()) && TryStrToDate(edit->Text(), day)) return true;
    ShowWarning(kInvalidDate, false);
    edit->SetFocus();
    return false;
}

void TfCasheBox::bFromDateToDateClick(QObject*)
{
    if (!Connected()) return;
    TDateTime from = 0, to = 0;
    if (!ReadDate(meStartDate, from) || !ReadDate(meEndDate, to)) return;
    // The end must come after the start. Equal dates are refused because a period excludes its end
    // day.
    if (to <= from) {
        ShowWarning(kInvalidDate, false);
        meEndDate->SetFocus();
        return;
    }
    // The period counts as daily exactly when the end is the day after the start.
    StartPeriod(from, to, to == from + 1);
}

void TfCasheBox::FormShow(QObject*)
{
    // Every tab set and notebook starts on its first page, so tab and page agree.
    TabSet1->SetTabIndex(0);
    TabSet2->SetTabIndex(0);
    Notebook1->SetPageIndex(0);
    Notebook2->SetPageIndex(0);
    // 62 pixels, or as much as a date needs in the font of this screen.
    const int dateWidth = std::max(62, DBGridT1->fontMetrics().horizontalAdvance(QStringLiteral("00.00.00000")));
    // Only the editable grids have a date as their first column.
    DBGridT1->Columns()[0]->SetWidth(dateWidth);
    DBGridG1->Columns()[0]->SetWidth(dateWidth);
    if (!Connected()) return;
    const TDateTime today = DateOf(Today());
    // Saved before StartPeriod, which sets the button from the read result.
    const bool wasEnabled = bEnd->Enabled();
    StartPeriod(today, NextDay(today), true);
    // The first show keeps the closing button as it was, unless the day could not be opened.
    bEnd->SetEnabled(wasEnabled && periodOpen_);
}

void TfCasheBox::TabSet1Click(QObject*) { Notebook1->SetPageIndex(TabSet1->TabIndex()); }
void TfCasheBox::TabSet2Click(QObject*) { Notebook2->SetPageIndex(TabSet2->TabIndex()); }

void TfCasheBox::bCloseClick(QObject*) { Close(); }

// --- editing money rows ------------------------------------------------------------------------

TDataSet* TfCasheBox::MoneyDataSet(QObject* grid) const
{
    // The sender must be one of the grids; it is cast through QWidget because it arrives as a
    // QObject.
    return static_cast<TDBGrid*>(static_cast<QWidget*>(grid))->DataSet();
}

// Once anything is edited, only a new read through StartPeriod turns closing on again.
void TfCasheBox::PeriodEdited() { bEnd->SetEnabled(false); }

void TfCasheBox::MoneyGridEnter(QObject* sender)
{
    // With auto-edit on, typing in a cell starts editing the row without a separate edit step.
    static_cast<TDBGrid*>(static_cast<QWidget*>(sender))->DataSource()->SetAutoEdit(true);
}

// Only a row with something typed in it is posted; an untouched new row is dropped, so leaving
// an empty grid adds nothing.
void TfCasheBox::MoneyGridExit(QObject* sender)
{
    TDataSet* rows = MoneyDataSet(sender);
    if (rows->Active()) rows->CheckBrowseMode();
}

void TfCasheBox::MoneyGridKeyPress(QObject* sender, QChar& key)
{
    auto* grid = static_cast<TDBGrid*>(static_cast<QWidget*>(sender));
    // With no selected column the field name is empty, and the key counts as an edit.
    const QString field = grid->SelectedColumn() ? grid->SelectedColumn()->FieldName() : QString();
    // The date column cannot be typed into; clearing the key drops it.
    if (field == QLatin1String("date")) {
        key = QChar();
        return;
    }
    // A minus sign is refused in the amount columns. Amounts are typed as positive, and the
    // journal negates money out itself.
    if ((field == QLatin1String("take") || field == QLatin1String("give")) && key == QLatin1Char('-')) {
        key = QChar();
        return;
    }
    // Any key that gets this far counts as an edit.
    PeriodEdited();
}

void TfCasheBox::IncomeTotalChange(QObject*) { CalcIncome(); }
void TfCasheBox::ExpenseTotalChange(QObject*) { CalcExpense(); }

void TfCasheBox::TakeTotalExit(QObject*)
{
    // When the box is left empty it shows 0 again.
    if (dbeTakedTotalSum->Text().isEmpty()) dbeTakedTotalSum->SetText(MoneyText(0));
}

// --- closing -----------------------------------------------------------------------------------

void TfCasheBox::bEndClick(QObject*)
{
    // A click with no database, no open period or the button off does nothing.
    if (!Connected() || !periodOpen_ || !bEnd->Enabled()) return;
    // Off before anything is asked or written: a second click meanwhile writes nothing.
    bEnd->SetEnabled(false);
    // The closing holds what the period holds as it is written: figures another station changed
    // since they were shown are shown and asked about again.
    for (;;) {
        // The question is asked only when messages are on in the settings; refusing it turns
        // closing back on.
        if (fSetings->cbMessages->Checked() &&
            !ShowWarning(QStringLiteral("Искате ли да приключите периода\rот ") + DateToStr(periodFrom_) +
                             QStringLiteral(" до ") + DateToStr(periodTo_) + QStringLiteral(" !"),
                         true)) {
            bEnd->SetEnabled(true);
            return;
        }
        // When the figures changed and messages are on, the loop asks again with the new figures
        // on screen.
        if (PeriodAsShown()) break;
        // Without the question the new figures wait on screen for the next click.
        if (!periodOpen_ || !fSetings->cbMessages->Checked()) {
            // Closing comes back on only if the reread period is still open.
            bEnd->SetEnabled(periodOpen_);
            return;
        }
    }
    try {
        // Only std::exception is caught here; any other exception passes on with closing left off.
        AppendClosing();
    } catch (const std::exception&) {
        ShowWarning(kNotSaved, false);
        bEnd->SetEnabled(true);
        return;
    }
    // The row is written: what follows may fail without inviting a second closing.
    ShowWarning(QStringLiteral("Периода бе приключен успешно !"), false);
    lblLastFinished->SetCaption(QStringLiteral("Последно приключване   ") + DateToStr(periodFrom_));
    try {
        // The row is already stored, so a failed requery is ignored.
        DM->tblCashBox->Requery();
    } catch (const std::exception&) {
    }
}

void TfCasheBox::AppendClosing()
{
    TDaoTable* closings = DM->tblCashBox;
    // The closings table is opened if needed, because Append needs it open.
    if (!closings->Active()) closings->Open();
    // The row is kept only when all of its post went well: a closing said to have failed was
    // not stored, and closing again stores it once.
    TDaoTransaction transaction(*DM->VantelDataBase);
    closings->Append();
    try {
        auto set = [closings](const char* field) { return closings->FieldByName(QString::fromLatin1(field)); };
        set("finished_seller_id")->SetAsString(app::CurrentSellerId);
        set("cashbox_nom")->SetAsInteger(periodBox_);
        set("from_date")->SetAsDateTime(periodFrom_);
        set("to_date")->SetAsDateTime(AddDays(-1, periodTo_));
        set("accepted_money")->SetAsFloat(eTakeTotal->Text().toDouble());
        set("given_money")->SetAsFloat(eGiveTotal->Text().toDouble());
        set("All_calculation")->SetAsFloat(eNewBalance->Text().toDouble());
        set("finished_date")->SetAsDateTime(Now());
        set("finished")->SetAsBoolean(app::DailyCashBox);
        closings->Post();
        StopPoint("closing a cash period");
        transaction.Commit();
    } catch (...) {
        // When the post failed, the row is still being inserted and is cancelled; the exception
        // then passes on to bEndClick.
        if (closings->State() == dsInsert) closings->Cancel();
        throw;
    }
}

// --- the journal and its printout --------------------------------------------------------------

QString TfCasheBox::JournalExplanation(const QString& text)
{
    // A 60-character text becomes its first 46 characters plus " ...", 50 in all; a text of
    // exactly 50 characters stays as it is.
    return text.size() > 50 ? text.left(46) + QStringLiteral(" ...") : text;
}

void TfCasheBox::BuildJournal()
{
    TMemTable* journal = DM->tblMemTable;
    // The shared in-memory table is closed and reopened before it is filled.
    journal->Close();
    journal->Open();
    DM->tblCashTakings->First();
    TApplication::ProcessMessages();
    int count = 0;
    const TJournalSource* sources = JournalSources(count);
    auto field = [journal](const char* name) { return journal->FieldByName(QString::fromLatin1(name)); };
    for (int s = 0; s < count; ++s) {
        const TJournalSource& source = sources[s];
        TDataSet* rows = DM->*source.Rows;
        // Every row of each source is appended in table order, and each source's cursor is left at
        // its end.
        for (rows->First(); !rows->Eof(); rows->Next()) {
            journal->Append();
            TField* date = rows->FieldByName(QString::fromLatin1(source.DateField));
            // A row with no date leaves the journal's date unset.
            if (!date->IsNull()) field("date")->SetAsDateTime(date->AsDateTime());
            field("income")->SetAsString(QString::fromUtf8(source.Income));
            field("type_key")->SetAsInteger(source.TypeKey);
            field("type")->SetAsString(QString::fromUtf8(source.Type));
            field("additional")->SetAsString(JournalExplanation(source.Explanation(rows)));
            // An empty VAT field name stores a VAT of 0.
            if (*source.Dds)
                CopyAmount(rows->FieldByName(QString::fromLatin1(source.Dds)), field("dds"), false);
            else
                field("dds")->SetAsFloat(0);
            CopyAmount(rows->FieldByName(QString::fromLatin1(source.Sum)), field("sum"), false);
            // Only the total of money out is negated: a delivery totalling 120 is stored as -120,
            // while its sum stays positive.
            CopyAmount(rows->FieldByName(QString::fromLatin1(source.Total)), field("total"), source.MoneyOut);
            journal->Post();
        }
    }
    // The journal is put back on its first row for printing.
    journal->First();
}

void TfCasheBox::bPrintClick(QObject*)
{
    if (!Connected() || !periodOpen_) return;
    BuildJournal();
    // The columns that are printed come from the order form's grid.
    PrintGrid(fOrderForm->DBGrid1);
}

void TfCasheBox::PrintGrid(TDBGrid* grid)
{
    TReport& report = *Report;
    // The grid's columns are copied into the report's header and detail bands.
    CopyGridColumns(grid, report, report.ColumnHeaderBand1, report.DetailBand1);
    const QString from = DateToStr(periodFrom_), to = DateToStr(periodTo_);
    report.lblVersion->SetCaption(QStringLiteral("CarVantel v4.04 ®"));
    report.lblPeriod->SetCaption(QStringLiteral("от ") + from + QStringLiteral(" до ") + to);
    report.lblPeriod2->SetCaption(QStringLiteral("Отчет от ") + from + QStringLiteral(" до ") + to);
    report.lblTitle->SetCaption(QStringLiteral("Отчет за каса № ") + QString::number(periodBox_));
    // The preview's title and the PDF printed without a printer take the report's own name.
    report.SetReportTitle(report.lblTitle->Caption() + QLatin1Char(' ') + report.lblPeriod->Caption());
    // The summary on the report is the text on screen, so it matches the window exactly.
    report.lblIncomeValue->SetCaption(eTakeTotal->Text());
    report.lblExpenseValue->SetCaption(eGiveTotal->Text());
    report.lblSaldoDate->SetCaption(lblSaldoDate->Caption());
    report.lblOldBalanceValue->SetCaption(eOldBalance->Text());
    report.lblNewBalanceValue->SetCaption(eNewBalance->Text());
    // Every printable on the title and summary bands is enabled and made visible before the
    // preview.
    for (TReportBand* band : {report.TitleBand1, report.SummaryBand1})
        for (TReportPrintable* printable : band->Printables()) {
            printable->SetEnabled(true);
            printable->SetVisible(true);
        }
    RunReport(report, TPrintMode::Preview);
}
