/*
 * Builds the cash journal report entirely in code: a title band of date, version, title and period
 * labels; a column header and detail band whose column slots come from AddGridColumnSlots and are
 * filled from a grid later; a page footer with the page number; and a summary band. The summary's
 * totals read the data module's cash total datasets by name. Its income, expense and balance value
 * labels are left with empty captions here. The first report made becomes the global Report.
 */
#include "app/reports/URep.h"

#include "app/reports/GridColumnCopy.h"
#include "platform/report/ReportDBText.h"
#include "platform/report/ReportLabel.h"
#include "platform/report/ReportShape.h"
#include "platform/report/ReportSysData.h"

#include <QFontMetricsF>
#include <algorithm>
#include <cmath>

// Set by the first TReport constructed and cleared when that one is destroyed; a later report does
// not replace it while the first lives.
TReport* Report = nullptr;

namespace {

// The printable is made with the band as its owner and given its name, so lookups by object name
// find it; 17 matches the grid slots' row height.
template <class TPrintableClass>
TPrintableClass* Put(TReportBand* band, const char* name, double left, double top, double width, double height = 17)
{
    auto* printable = new TPrintableClass(band);
    printable->setObjectName(QString::fromLatin1(name));
    printable->SetBounds(left, top, width, height);
    return printable;
}

TReportLabel* PutLabel(TReportBand* band, const char* name, const QString& caption, double left, double top,
                       double width, double height = 17)
{
    auto* label = Put<TReportLabel>(band, name, left, top, width, height);
    label->SetCaption(caption);
    return label;
}

// The total is bound by dataset and field names given as text. A dataset renamed in the data
// module is therefore not caught at compile time. Each total is 90 wide and right-aligned so the
// figures line up under the value columns.
TReportDBText* PutTotal(TReportBand* band, const char* name, const char* dataSet, const char* field, double left,
                        double top)
{
    auto* text = Put<TReportDBText>(band, name, left, top, 90);
    text->SetDataSetName(QString::fromLatin1(dataSet));
    text->SetDataField(QString::fromLatin1(field));
    text->SetAlignment(taRightJustify);
    return text;
}

}  // namespace

// Bands must exist before AddGridColumnSlots fills them. The font and height loops below then cast
// every printable on those two bands to a text printable, which holds only while nothing else is
// placed there first.
TReport::TReport(QObject* owner) : TBandReport(owner)
{
    setObjectName(QStringLiteral("Report"));
    Page().SetPaperSize(psLetter);
    Page().SetOrientation(poPortrait);
    TitleBand1 = CreateBand(rbTitle, 96);
    TitleBand1->setObjectName(QStringLiteral("TitleBand1"));
    ColumnHeaderBand1 = CreateBand(rbColumnHeader, 22);
    ColumnHeaderBand1->setObjectName(QStringLiteral("ColumnHeaderBand1"));
    DetailBand1 = CreateBand(rbDetail, 18);
    DetailBand1->setObjectName(QStringLiteral("DetailBand1"));
    PageFooterBand1 = CreateBand(rbPageFooter, 22);
    PageFooterBand1->setObjectName(QStringLiteral("PageFooterBand1"));
    SummaryBand1 = CreateBand(rbSummary, 190);
    SummaryBand1->setObjectName(QStringLiteral("SummaryBand1"));
    AddGridColumnSlots(ColumnHeaderBand1, DetailBand1);
    for (TReportBand* band : {ColumnHeaderBand1, DetailBand1})
        for (TReportPrintable* slot : band->Printables()) static_cast<TReportText*>(slot)->SetFont(ColumnFont());
    // A row has room for two lines: an explanation wider than its column goes on at its next
    // word instead of being cut in the middle of one.
    const double twoLines = std::ceil(2 * QFontMetricsF(PixelFont(ColumnFont())).lineSpacing()) + 2;
    // For example, a line spacing of 12.3 gives ceil(24.6) + 2 = 27, so the band grows from 18 to
    // 27; max keeps it from shrinking below the design height.
    DetailBand1->SetHeight(std::max(DetailBand1->Height(), twoLines));
    for (TReportPrintable* slot : DetailBand1->Printables()) {
        slot->SetHeight(twoLines);
        static_cast<TReportText*>(slot)->SetWordWrap(true);
    }
    BuildTitle();
    // Left 600 plus width 100 ends at 700, the right edge the title labels also reach.
    QRSysData2 = Put<TReportSysData>(PageFooterBand1, "QRSysData2", 600, 2, 100);
    QRSysData2->SetData(sdPageNumber);
    QRSysData2->SetText(QStringLiteral("стр. "));
    QRSysData2->SetAlignment(taRightJustify);
    BuildSummary();
    if (!Report) Report = this;
}

TReport::~TReport()
{
    // Only the global report clears the pointer, so destroying a second report leaves the first
    // reachable.
    if (Report == this) Report = nullptr;
}

// The journal's columns are narrow: a smaller type keeps their texts whole.
QFont TReport::ColumnFont()
{
    // Pixel size 10, against the title's 20.
    QFont small = DefaultReportFont();
    small.setPixelSize(10);
    return small;
}

// The title spans 0 to 700; the version label (560 + 140) ends at that same right edge.
void TReport::BuildTitle()
{
    lblDate = PutLabel(TitleBand1, "lblDate", QStringLiteral("Дата "), 0, 0, 40);
    QRSysData1 = Put<TReportSysData>(TitleBand1, "QRSysData1", 40, 0, 100);
    QRSysData1->SetData(sdDate);
    lblVersion = PutLabel(TitleBand1, "lblVersion", QString(), 560, 0, 140);
    lblVersion->SetAlignment(taRightJustify);
    lblTitle = PutLabel(TitleBand1, "lblTitle", QString(), 0, 24, 700, 24);
    lblTitle->SetAlignment(taCenter);
    QFont big = lblTitle->Font();
    big.setPixelSize(20);
    big.setBold(true);
    lblTitle->SetFont(big);
    lblPeriod = PutLabel(TitleBand1, "lblPeriod", QString(), 0, 52, 700);
    lblPeriod->SetAlignment(taCenter);
    lblPeriod2 = PutLabel(TitleBand1, "lblPeriod2", QString(), 0, 74, 300);
}

// Two column pairs: captions at 0 and 260, values at 110 and 370, rows 20 apart from 12. The lower
// rows start at 100 to leave a gap below the totals.
void TReport::BuildSummary()
{
    auto* line = Put<TReportShape>(SummaryBand1, "QRShape1", 0, 2, 705, 4);
    line->SetShape(stHorLine);
    const double captionLeft = 0, valueLeft = 110, rightCaption = 260, rightValue = 370;
    lblTakings = PutLabel(SummaryBand1, "lblTakings", QStringLiteral("Постъпления"), captionLeft, 12, 105);
    qrTakedTotalSum = PutTotal(SummaryBand1, "qrTakedTotalSum", "tblCashTTotal", "TakedTotalSum", valueLeft, 12);
    lblSales = PutLabel(SummaryBand1, "lblSales", QStringLiteral("Поръчки"), captionLeft, 32, 105);
    qrTotalSale = PutTotal(SummaryBand1, "qrTotalSale", "tblCashSTotal", "TotalSale", valueLeft, 32);
    lblGiven = PutLabel(SummaryBand1, "lblGiven", QStringLiteral("Плащания"), rightCaption, 12, 105);
    qrGiveTotal = PutTotal(SummaryBand1, "qrGiveTotal", "tblCashGTotal", "GiveTotal", rightValue, 12);
    lblDeliveries = PutLabel(SummaryBand1, "lblDeliveries", QStringLiteral("Доставки"), rightCaption, 32, 105);
    qrDeliveryTotal = PutTotal(SummaryBand1, "qrDeliveryTotal", "tblCashDTotal", "Total", rightValue, 32);
    lblPayments = PutLabel(SummaryBand1, "lblPayments", QStringLiteral("Пл. на раб."), rightCaption, 52, 105);
    qrPaymentSum = PutTotal(SummaryBand1, "qrPaymentSum", "tblCashEPTotal", "PaymentSum", rightValue, 52);
    lblWages = PutLabel(SummaryBand1, "lblWages", QStringLiteral("Заплати"), rightCaption, 72, 105);
    qrWorkSum = PutTotal(SummaryBand1, "qrWorkSum", "tblCashEWTotal", "PaymentSum", rightValue, 72);

    // These value labels start empty; only their captions and places are fixed here.
    lblIncome = PutLabel(SummaryBand1, "lblIncome", QStringLiteral("Общо приход"), captionLeft, 100, 105);
    lblIncomeValue = PutLabel(SummaryBand1, "lblIncomeValue", QString(), valueLeft, 100, 90);
    lblExpense = PutLabel(SummaryBand1, "lblExpense", QStringLiteral("Общо разход"), rightCaption, 100, 105);
    lblExpenseValue = PutLabel(SummaryBand1, "lblExpenseValue", QString(), rightValue, 100, 90);
    lblSaldoDate = PutLabel(SummaryBand1, "lblSaldoDate", QString(), captionLeft, 128, 400);
    lblOldBalance = PutLabel(SummaryBand1, "lblOldBalance", QStringLiteral("Старо салдо "), captionLeft, 148, 105);
    lblOldBalanceValue = PutLabel(SummaryBand1, "lblOldBalanceValue", QString(), valueLeft, 148, 90);
    lblNewBalance = PutLabel(SummaryBand1, "lblNewBalance", QStringLiteral("Ново салдо "), rightCaption, 148, 105);
    lblNewBalanceValue = PutLabel(SummaryBand1, "lblNewBalanceValue", QString(), rightValue, 148, 90);
    // Right-justified to line up with the totals above, which share the same lefts and the width
    // 90.
    for (TReportLabel* value : {lblIncomeValue, lblExpenseValue, lblOldBalanceValue, lblNewBalanceValue})
        value->SetAlignment(taRightJustify);
}
