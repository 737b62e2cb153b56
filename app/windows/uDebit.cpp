/*
 * Shows the profit of a chosen period: a read-only grid of the sold lines of orders that are not
 * annulled, each with its delivery cost, net sale value and difference, plus a field with the
 * period's total. On the first activation after each showing, the form sets the period to the
 * current month and, unless the settings allow choosing them, fixes the firm and cash box filters,
 * then runs both queries. PeriodConditions builds one WHERE tail that RunDebitQuery and
 * RunDebitSum each append to their base SQL, so the list and the total cover the same rows. OpenOn
 * reopens the data module's tables on that text.
 */
#include "app/windows/uDebit.h"

#include "app/datamodule/DModule.h"
#include "app/reports/uUniversalReport.h"
#include "app/util/AppGlobals.h"
#include "app/util/Utilities.h"
#include "app/windows/DateEdit.h"
#include "app/windows/WindowKit.h"
#include "app/windows/WindowServices.h"
#include "app/windows/uSetings.h"
#include "controls/FlatButton.h"
#include "dataaccess/DaoDataBase.h"
#include "dataaccess/DaoTable.h"
#include "platform/toolkit/Exceptions.h"
#include "platform/toolkit/Fields.h"
#include "platform/toolkit/gui/Application.h"
#include "platform/toolkit/gui/DBControls.h"
#include "platform/toolkit/gui/MaskEdit.h"
#include "platform/toolkit/gui/StandardControls.h"

#include <QRegularExpression>

// Set by the first form built and cleared by that form's destructor; later forms leave it alone.
TfDebit* fDebit = nullptr;

namespace {

const QString kDateMask = QStringLiteral("!##/##/####;1;_");

// An empty discount counts as none and an empty delivery price as no cost, so such a line
// keeps its place in the list and in the total.
const char* const kDebitQuerySql =
    "SELECT sale_detail.id, sale.cashbox_num, sale_detail.cur_prod_count,sale.sale_num, sale_detail.article_code, "
    "sale_detail.article_name,sale_detail.delivery_price, sale_detail.sale_price, sale_detail.discount,"
    "sale_detail.dimention, sale_detail.sale_quantity,Nz(sale_detail.[delivery_price],0)*[sale_quantity] AS "
    "TotalDeliverySum,Format((([sale_price]*100-Nz([discount],0)*[sale_price])/100)*[sale_quantity],'Fixed',0,0) AS "
    "TotalSaleSum,TotalSaleSum-TotalDeliverySum AS DebitSum,sale_detail.delivery_detail_id, sale_detail.service,"
    "sale_detail.delivery_tax_value, sale_detail.last_modified,sale_detail.seller_id, sale.sale_date, "
    "sale.invoice_accept, sale.invoice_annul,sale.kochan_num, sale.finished FROM sale INNER JOIN sale_detail ON "
    "sale.id = sale_detail.sale_id WHERE sale.invoice_annul=False";
// A period without lines totals 0, not Null.
const char* const kDebitSumSql =
    "SELECT Nz(Sum((([sale_price]*100-Nz([discount],0)*[sale_price])/100)*[sale_quantity]-Nz(sale_detail."
    "delivery_price,0)*[sale_quantity]),0) AS OK FROM sale INNER JOIN sale_detail ON sale.id=sale_detail.sale_id "
    "WHERE sale.invoice_annul=False";

// Re-opens `table` on `sql` under the hourglass; closed again when the engine refuses it.
void OpenOn(TDaoTable* table, const QString& sql)
{
    // With no connection the table keeps what it showed before, and no error is raised.
    if (!DM->VantelDataBase->Connected()) return;
    THourglass hourglass;
    // The table is closed before its text is replaced, so the next Open runs the new SQL.
    table->Close();
    table->SQL().SetText(sql);
    {
        // Its controls show the rows once the money has its format.
        const TControlsOff tableOff(table);
        try {
            table->Open();
        } catch (...) {
            table->Close();
            throw;
        }
    }
    TApplication::ProcessMessages();
    DM->VantelDataBase->Idle();
}

// Writes a day in the day/month/year order of the date boxes and their mask.
QString DayText(TDateTime day) { return FormatDateTime(QStringLiteral("dd/MM/yyyy"), day); }

}  // namespace

TfDebit::TfDebit(QWidget* parent) : TForm(parent)
{
    setObjectName(QStringLiteral("fDebit"));
    SetCaption(QStringLiteral("Печалба за период"));
    SetPosition(poScreenCenter);
    SetHelpContext(1000);
    resize(780, 500);

    // The widths fit the printed page too.
    DBGrid1 = PlaceGrid(this, "DBGrid1", DM->srcDebitQuery, 8, 8, 764, 396);
    SetColumns(DBGrid1, {{"sale_num", "№", 36},
                         {"sale_date", "Дата", 76},
                         {"article_code", "Артикул", 60},
                         {"article_name", "Наименование", 150},
                         {"delivery_price", "Дост.", 52, TColumnAlign::Right},
                         {"sale_price", "Прод.", 52, TColumnAlign::Right},
                         {"sale_quantity", "Кол.", 40, TColumnAlign::Right},
                         {"discount", "Отст.", 40, TColumnAlign::Right},
                         {"TotalDeliverySum", "Общ Дост.", 76, TColumnAlign::Right},
                         {"TotalSaleSum", "Общ Прод.", 76, TColumnAlign::Right},
                         {"DebitSum", "Дебит", 60, TColumnAlign::Right}});
    DBGrid1->SetReadOnly(true);
    // The money fields of the list and the total's OK field get the cent format.
    ShowToTheCent(DM->tblDebitQuery, {"delivery_price", "sale_price", "TotalDeliverySum", "DebitSum"});
    ShowToTheCent(DM->tblDebSum, {"OK"});
    DBGrid1->OnKeyPress = Bind(this, &TfDebit::DBGrid1KeyPress);
    DBGrid1->OnDblClick = Bind(this, &TfDebit::DBGrid1DblClick);
    Anchor(DBGrid1, akLeft | akTop | akRight | akBottom);

    Panel1 = Place<TPanel>(this, "Panel1", 0, 412, 780, 88);
    Anchor(Panel1, akLeft | akRight | akBottom);
    lblTotal = Place<TLabel>(Panel1, "lblTotal", QStringLiteral("Обща печалба "), 8, 13, 100, 16);
    // Shows the OK column of the sum query, the period total; it is never edited by hand.
    DBE_sale_num = PlaceDB<TDBEdit>(Panel1, "DBE_sale_num", DM->srcDebSum, "OK", 110, 10, 110, 22);
    DBE_sale_num->SetReadOnly(true);
    Place<TLabel>(Panel1, "lblStart", QStringLiteral("От"), 240, 13, 24, 16);
    meStartDate = Place<TDateEdit>(Panel1, "meStartDate", 266, 10, 90, 22);
    Place<TLabel>(Panel1, "lblEnd", QStringLiteral("До"), 370, 13, 24, 16);
    meEndDate = Place<TDateEdit>(Panel1, "meEndDate", 396, 10, 90, 22);
    for (TMaskEdit* edit : {meStartDate, meEndDate}) {
        edit->SetEditMask(kDateMask);
        edit->SetMaxLength(10);
    }
    lblCasheBoxNum = Place<TLabel>(Panel1, "lblCasheBoxNum", QStringLiteral("Каса №"), 506, 13, 52, 16);
    CasheBoxNum = Place<TEdit>(Panel1, "CasheBoxNum", 560, 10, 44, 22);
    // Box 0 means every cash box. It matches the starting value of lastBox_, so the first bad
    // keystroke falls back to 0.
    CasheBoxNum->SetText(QStringLiteral("0"));
    CasheBoxNum->OnChange = Bind(this, &TfDebit::CasheBoxNumChange);
    cbxOnlyThis = Place<TCheckBox>(Panel1, "cbxOnlyThis", QStringLiteral("От тази фирма"), 620, 11, 150, 20);

    FlatButton1 = Place<TFlatButton>(Panel1, "FlatButton1", QStringLiteral("П&ресметни"), 8, 48, 120, 28);
    FlatButton1->OnClick = Bind(this, &TfDebit::FlatButton1Click);
    bPrint = Place<TButton>(Panel1, "bPrint", QStringLiteral("&Печат"), 542, 48, 110, 28);
    bPrint->SetModalResult(mrYesToAll);
    bPrint->OnClick = Bind(this, &TfDebit::bPrintClick);
    bCancel = Place<TButton>(Panel1, "bCancel", QStringLiteral("&Изход"), 662, 48, 110, 28);
    bCancel->SetModalResult(mrCancel);
    bCancel->SetCancel(true);
    for (QWidget* button : std::initializer_list<QWidget*>{bPrint, bCancel})
        Anchor(button, akRight | akTop);

    PlaceFlatLook(this);
    OnShow = Bind(this, &TfDebit::FormShow);
    OnActivate = Bind(this, &TfDebit::FormActivate);
    if (!fDebit) fDebit = this;
}

TfDebit::~TfDebit()
{
    // Clears the global only when it points to this form, so another form's registration survives.
    if (fDebit == this) fDebit = nullptr;
}

QString TfDebit::PeriodConditions(const QString& box, const QString& start, const QString& end) const
{
    // The start is inclusive and the end exclusive, so an end on the day after a month's last day
    // covers the whole month. For example, box "3" with both dates empty and the firm box
    // unchecked gives " AND sale.cashbox_num = 3;".
    QString conditions;
    if (!IsEmptyDate(start))
        conditions += QStringLiteral(" AND [sale_date]>=") + SqlDate(StrToDate(start));
    if (!IsEmptyDate(end))
        conditions += QStringLiteral(" AND [sale_date]<") + SqlDate(StrToDate(end));
    // An empty box, a zero, or text that toInt cannot read all give 0, which adds no box filter.
    const int number = box.isEmpty() ? 0 : box.toInt();
    if (number != 0) conditions += QStringLiteral(" AND sale.cashbox_num = ") + QString::number(number);
    if (cbxOnlyThis->Checked()) conditions += QStringLiteral(" AND sale.myfirm_id=") + QString::number(app::CurrentFirmId);
    // The semicolon always comes last; RunDebitQuery inserts its ordering just before it.
    return conditions + QLatin1Char(';');
}

void TfDebit::RunDebitQuery(const QString& box, const QString& start, const QString& end)
{
    QString conditions = PeriodConditions(box, start, end);
    // The lines in the order they were sold, as a person reads a period.
    conditions.insert(conditions.size() - 1, QStringLiteral(" ORDER BY sale.sale_date, sale.sale_num, "
                                                            "sale_detail.cur_prod_count"));
    // With sale price 10, discount 20 and quantity 3, TotalSaleSum is (10*100-20*10)/100*3 = 24. A
    // delivery price of 5 gives TotalDeliverySum 15, so DebitSum is 9.
    OpenOn(DM->tblDebitQuery, QString::fromUtf8(kDebitQuerySql) + conditions);
}

void TfDebit::RunDebitSum(const QString& box, const QString& start, const QString& end)
{
    // Same conditions as the list, without ordering, so the total matches the rows shown.
    OpenOn(DM->tblDebSum, QString::fromUtf8(kDebitSumSql) + PeriodConditions(box, start, end));
}

void TfDebit::Calculate()
{
    TDaoTable* lines = DM->tblDebitQuery;
    // The list's controls stay off until both queries have run or failed.
    TControlsOff linesOff(lines);
    // Both runs read the same three boxes. Only std::exception is caught here; any other error
    // propagates.
    try {
        RunDebitQuery(CasheBoxNum->Text(), meStartDate->Text(), meEndDate->Text());
        RunDebitSum(CasheBoxNum->Text(), meStartDate->Text(), meEndDate->Text());
    } catch (const std::exception& error) {
        // Neither the list nor a total of an earlier run may stand for this one.
        lines->Close();
        DM->tblDebSum->Close();
        // The controls are switched back on before the warning, so the grid behind it is the
        // emptied one.
        linesOff.Enable();
        ShowWarning(QStringLiteral("Процесът е прекратен поради грешка \r") + QString::fromUtf8(error.what()), false);
    }
}

void TfDebit::FormShow(QObject*)
{
    // Cleared on every showing, so the next activation rebuilds the criteria and recalculates.
    setUp_ = false;
}

void TfDebit::FormActivate(QObject*)
{
    // The window is activated again after each message or preview over it; the criteria the
    // user chose since opening stay.
    if (setUp_) return;
    setUp_ = true;
    // With no settings window, or with changing sale data off, the filters are fixed to this firm
    // only and every box, and their controls are hidden.
    const bool choose = fSetings && fSetings->cbChangeSaleData->Checked();
    if (!choose) {
        cbxOnlyThis->SetChecked(true);
        CasheBoxNum->SetText(QStringLiteral("0"));
    }
    for (QWidget* control : std::initializer_list<QWidget*>{cbxOnlyThis, CasheBoxNum, lblCasheBoxNum})
        control->setVisible(choose);
    const TDateTime today = Today();
    // The end is the day after the month's last day because the end bound is exclusive. With the
    // start on the first day, the list covers the whole current month.
    meEndDate->SetText(DayText(NextDay(LastDayOfMonth(today))));
    meStartDate->SetText(DayText(FirstDayOfMonth(today)));
    Calculate();
}

void TfDebit::FlatButton1Click(QObject*) { Calculate(); }

void TfDebit::CasheBoxNumChange(QObject*)
{
    // Keeps the box a plain number. Empty text becomes "0" and "007" becomes "7"; "12a" falls back
    // to the last accepted value. Writing the text fires this handler again, which then finds
    // shown equal to text and stops.
    const QString text = CasheBoxNum->Text();
    static const QRegularExpression digits(QStringLiteral("^[0-9]*$"));
    bool number = true;
    // number turns false when toInt overflows, so a digit string too large for int also falls back
    // to lastBox_.
    const int box = text.isEmpty() ? 0 : text.toInt(&number);
    // A stray character keeps the box typed before it, never "every box".
    const QString shown = digits.match(text).hasMatch() && number ? QString::number(box) : lastBox_;
    lastBox_ = shown;
    if (shown == text) return;
    CasheBoxNum->SetText(shown);
    // The caret goes to the end so typing continues after the rewritten number.
    CasheBoxNum->SetSelStart(int(shown.size()));
}


void TfDebit::DBGrid1KeyPress(QObject*, QChar& key)
{
    // HandleGridKeys gets three actions: close with a cancel result, run the double-click handler,
    // or move focus to the print button.
    HandleGridKeys(key, {[this] { SetModalResult(mrCancel); }, [this] { DBGrid1DblClick(DBGrid1); }, [this] { bPrint->SetFocus(); }});
}

void TfDebit::DBGrid1DblClick(QObject*) {}

void TfDebit::bPrintClick(QObject*)
{
    // Nothing is printed when the report window does not exist.
    if (fUniversalReport) fUniversalReport->PrintGrid(DBGrid1);
}
