/*
 * Lays out a fixed band report for an order's handover protocol, with one printed row per line of
 * DM->tblSaleDetail. The constructor sets up the page and data set, then creates the title, column
 * header, detail, summary and page footer bands. Only after that does it run the Build helpers,
 * because they place their controls on those band members. The header titles and the detail cells
 * both come from kTaskColumns, so each title sits above its cell. The summary adds a drawn car
 * outline with damage marks, dotted lines for handwritten notes and signatures, and the firm's
 * letterhead.
 */
#include "app/reports/uOrderReport.h"

#include "app/datamodule/DModule.h"
#include "app/reports/ReportPlacing.h"
#include "dataaccess/DaoTable.h"
#include "platform/report/ReportExpr.h"

using namespace report_placing;

// Set by the first report that is constructed, and cleared only by that report's destructor;
// reports built later leave it as it is.
TOrderReport* OrderReport = nullptr;

namespace {

constexpr double kBandWidth = kA4BandWidth;

// One column of the lines table. The header title and the detail cell both read its Left and
// Width, so changing a column here moves both together.
struct TTaskColumn {
    const char* Name;
    const char* Title;
    double Left;
    double Width;
    TAlignment Alignment;
};
// "Труд" marks labour; "Изпълнител" is left for the worker's name by hand.
const TTaskColumn kTaskColumns[] = {
    {"cur_prod_count", "№", 0, 28, taRightJustify},  {"article_name", "Наименование", 30, 330, taLeftJustify},
    {"dimention", "М-ка", 362, 50, taCenter},         {"sale_quantity", "К-во", 414, 64, taRightJustify},
    {"Labour", "Труд", 480, 48, taCenter},            {"Worker", "Изпълнител", 530, 188, taLeftJustify},
};

// A caption and the field beside it.
void PutCaptionedField(TReportBand* band, const char* name, const char* caption, const char* dataSet,
                       const char* field, double left, double top, double captionWidth, double fieldWidth)
{
    // The caption is named "Label" plus the name, and the field takes the bare name; with left 0
    // and captionWidth 60 the field starts at 62.
    PutLabel(band, QByteArray("Label").append(name).constData(), QString::fromUtf8(caption), left, top, captionWidth);
    PutField(band, name, dataSet, field, left + captionWidth + 2, top, fieldWidth);
}

}  // namespace

TOrderReport::TOrderReport(QObject* owner) : TBandReport(owner)
{
    setObjectName(QStringLiteral("OrderReport"));
    // Titled after the protocol it prints, not the order sheet of the invoice form.
    SetReportTitle(QStringLiteral("Приемо - предавателен протокол"));
    SetUpOrderPage(*this);
    // Without the data module the report has no data set for its detail band.
    if (DM) SetDataSet(DM->tblSaleDetail);
    // The handler it calls does nothing.
    AfterPreview = [this](TBandReport* report) { Report1AfterPreview(report); };

    // These band pointers must exist before the Build calls below, which place controls on them.
    TitleBand1 = PutBand(*this, rbTitle, 176, "TitleBand1");
    ColumnHeaderBand1 = PutBand(*this, rbColumnHeader, 66, "ColumnHeaderBand1");
    DetailBand1 = PutBand(*this, rbDetail, 20, "DetailBand1");
    SummaryBand1 = PutBand(*this, rbSummary, 396, "SummaryBand1");
    PageFooterBand1 = PutBand(*this, rbPageFooter, 22, "PageFooterBand1");

    BuildTitle();
    BuildColumnHeader();
    BuildDetail();
    BuildSummary();
    QRSysData1 = PutPageNumber(PageFooterBand1, "QRSysData1");
    if (!OrderReport) OrderReport = this;
}

TOrderReport::~TOrderReport()
{
    if (OrderReport == this) OrderReport = nullptr;
}

void TOrderReport::BuildTitle()
{
    TReportBand* band = TitleBand1;
    // Created with an empty caption across the whole band.
    QRLabel25 = PutLabel(band, "QRLabel25", QString(), 0, 0, kBandWidth);
    // The client block ends at 0 + 60 + 2 + 290 = 352, before the firm block that starts at 366.
    PutCaptionedField(band, "ClientFirm", "Клиент:", "tblClient", "firm_name", 0, 22, 60, 290);
    PutCaptionedField(band, "ClientName", "МОЛ : ", "tblClient", "name", 0, 42, 60, 290);
    PutCaptionedField(band, "ClientAddress", "Адрес :", "tblClient", "address2", 0, 62, 60, 290);
    PutCaptionedField(band, "MyFirmName", "Изпълнител", "tblMyFirm", "myfirm_name", 366, 22, 88, 262);
    PutCaptionedField(band, "MyFirmMol", "МОЛ : ", "tblMyFirm", "mol", 366, 42, 88, 262);
    PutCaptionedField(band, "MyFirmAddress", "Адрес :", "tblMyFirm", "address", 366, 62, 88, 262);
    // FindPrintable looks up the bare name, which belongs to the field, so the values are made
    // bold and not their captions.
    for (const char* name : {"ClientFirm", "MyFirmName"})
        SetBold(static_cast<TReportText*>(FindPrintable(QString::fromLatin1(name))));

    PutCaptionedField(band, "CarNumber", "Автомобил  № ", "tblCar", "car_number", 0, 96, 108, 242);
    PutCaptionedField(band, "CarFrame", "Рама №", "tblCar", "frame_num", 366, 96, 60, 290);
    PutCaptionedField(band, "CarFuel", "Гориво :", "tblCar", "tank_type", 0, 116, 108, 242);
    PutCaptionedField(band, "CarDamage", "Щета №", "tblCar", "motor_num", 366, 116, 60, 290);

    TReportLabel* heading =
        PutLabel(band, "QRLabelProtocol", QStringLiteral("Приемо - предавателен протокол"), 0, 146, kBandWidth, 26);
    heading->SetAlignment(taCenter);
    heading->SetAlignToBand(true);
    SetBold(heading, false, 17);
}

void TOrderReport::BuildColumnHeader()
{
    TReportBand* band = ColumnHeaderBand1;
    PutCaptionedField(band, "CashBox", "Kаса", "tblSale", "cashbox_num", 0, 0, 40, 60);
    PutCaptionedField(band, "Book", "K -", "tblSale", "kochan_num", 0, 20, 40, 60);
    // The "№" label covers 259 to 279, and the sale number field starts just after it at 281.
    SetBold(PutLabel(band, "LabelSaleNum", QStringLiteral("№"), 259, 10, 20));
    SetBold(PutField(band, "SaleNum", "tblSale", "sale_num", 281, 10, 160));
    PutCaptionedField(band, "SaleDate", "Дата :", "tblSale", "invoice_date", 520, 10, 50, 146);

    // The rectangle spans 36 to 64 and frames the column titles placed at 41.
    PutShape(band, "QRShapeTitles", stRectangle, 0, 36, kBandWidth, 28);
    for (const TTaskColumn& column : kTaskColumns) {
        // Titles are named "Title" plus the column name and are always centred, whatever alignment
        // the column's cell uses.
        TReportLabel* title = PutLabel(band, QByteArray("Title").append(column.Name).constData(),
                                       QString::fromUtf8(column.Title), column.Left, 41, column.Width);
        title->SetAlignment(taCenter);
        SetBold(title);
    }
}

void TOrderReport::BuildDetail()
{
    for (const TTaskColumn& column : kTaskColumns) {
        const QLatin1String name(column.Name);
        // Only two columns are not data fields: the labour column is computed and the worker
        // column is left blank to fill in by hand.
        if (name == QLatin1String("Labour")) {
            QRExprLabour = Put<TReportExpr>(DetailBand1, "QRExprLabour", column.Left, 1, column.Width);
            // Prints V for a line whose service flag is true, and nothing otherwise.
            QRExprLabour->SetExpression(QStringLiteral("IF(tblSaleDetail.service,'V','')"));
            QRExprLabour->SetAlignment(column.Alignment);
        } else if (name == QLatin1String("Worker")) {
            // Inset by 4 from the column's left edge; for Worker it starts at 534 and is 184 wide.
            PutDottedLine(DetailBand1, "QRShapeWorker", column.Left + 4, 1, column.Width - 4);
        } else {
            // The control takes the data field's name and, unlike the title fields, names no data
            // set. A 2-unit inset on each side gives article_name a cell from 32, 326 wide.
            PutField(DetailBand1, column.Name, "", column.Name, column.Left + 2, 1, column.Width - 4)
                ->SetAlignment(column.Alignment);
        }
    }
}

void TOrderReport::BuildSummary()
{
    TReportBand* band = SummaryBand1;
    PutShape(band, "QRShapeSummary", stHorLine, 0, 0, kBandWidth, 4);
    // With the offset 20, 12 the car covers x 20 to 320, so the legend placed at 360 sits to its
    // right.
    BuildCarOutline(20, 12);
    PutLabel(band, "QRLabelScratchMark", QStringLiteral("О"), 360, 40, 20);
    PutLabel(band, "QRLabelScratch", QStringLiteral("ДРАСКОТИНИ"), 384, 40, 140);
    PutLabel(band, "QRLabelDentMark", QStringLiteral("X"), 360, 64, 20);
    PutLabel(band, "QRLabelDent", QStringLiteral("ВДЛЪБНАТИНИ"), 384, 64, 140);

    PutLabel(band, "QRLabelAdvice", QStringLiteral("Препоръки :"), 0, 166, 90);
    PutDottedLine(band, "QRShapeAdvice1", 92, 166, kBandWidth - 92);
    PutDottedLine(band, "QRShapeAdvice2", 0, 188, kBandWidth);
    PutLabel(band, "QRLabelHandOver", QStringLiteral("Дата за предаване:"), 0, 214, 150);
    PutDottedLine(band, "QRShapeHandOver", 152, 214, 200);
    const struct {
        const char* Name;
        const char* Caption;
        double Top;
    } signatures[] = {{"Received", "Приел :", 242}, {"HandedOver", "Предал :", 268}};
    for (const auto& row : signatures) {
        PutLabel(band, QByteArray("Label").append(row.Name).constData(), QString::fromUtf8(row.Caption), 0, row.Top, 60);
        PutDottedLine(band, QByteArray("Line").append(row.Name).constData(), 62, row.Top, 290);
        PutLabel(band, QByteArray("LabelSign").append(row.Name).constData(), QStringLiteral("Подпис :"), 366, row.Top, 60);
        PutDottedLine(band, QByteArray("LineSign").append(row.Name).constData(), 428, row.Top, kBandWidth - 428);
    }
    PutLabel(band, "QRLabelRequests", QStringLiteral("Изисквания на клиента:"), 0, 296, 180);
    PutDottedLine(band, "QRShapeRequests1", 182, 296, kBandWidth - 182);
    PutDottedLine(band, "QRShapeRequests2", 0, 318, kBandWidth);
    PutLabel(band, "QRLabelLetterhead", QStringLiteral("Антетка :"), 0, 344, 70);
    // Three rows high with word wrap, so a letterhead of several lines stays inside the summary
    // band.
    TReportDBText* letterhead = PutField(band, "QRDBTextLetterhead", "tblMyFirm", "antette", 72, 344, kBandWidth - 72,
                                         3 * kRowHeight);
    letterhead->SetWordWrap(true);
}

// A car from the side: body, cabin, two windows, two wheels.
void TOrderReport::BuildCarOutline(double left, double top)
{
    const struct {
        const char* Name;
        TShapeType Shape;
        double Left, Top, Width, Height;
    } parts[] = {
        {"QRShapeCabin", stRectangle, 70, 0, 150, 46},     {"QRShapeBody", stRectangle, 0, 44, 300, 56},
        {"QRShapeWindow1", stRectangle, 80, 8, 62, 32},    {"QRShapeWindow2", stRectangle, 148, 8, 62, 32},
        {"QRShapeWheel1", stEllipse, 36, 78, 48, 48},      {"QRShapeWheel2", stEllipse, 216, 78, 48, 48},
    };
    // Part coordinates are relative to left and top. With 20, 12 the body covers y 56 to 112, and
    // the wheels reach 12 + 126 = 138, below the body.
    for (const auto& part : parts) {
        TReportShape* shape =
            PutShape(SummaryBand1, part.Name, part.Shape, left + part.Left, top + part.Top, part.Width, part.Height);
        // Only the wheels are given a white brush.
        if (part.Shape == stEllipse) shape->SetBrushColor(Qt::white);
    }
}

void TOrderReport::Report1AfterPreview(TBandReport*) {}
