// The order's two report forms as laid out: every text whole inside its box, no two texts of a
// band on top of each other, nothing past the page's printable width.

#include "app/reports/uInvoiceReport.h"
#include "app/reports/uOrderReport.h"
#include "platform/report/ReportExpr.h"
#include "platform/report/ReportLabel.h"

#include <QApplication>
#include <QFontMetricsF>
#include <gtest/gtest.h>

namespace {

// Right-edge limit that every printable in every band is held to; the check below allows half a
// unit over it.
constexpr double kA4Width = 718;

// Checks each band separately, so texts in different bands are never compared for overlap. Every
// printable is held to the right edge. Texts aligned to their band are left out of the other
// checks. Single-line labels must fit their caption in their own width.
void ExpectTextsFit(TBandReport& report)
{
    for (TReportBand* band : report.Bands()) {
        std::vector<TReportText*> texts;
        for (TReportPrintable* printable : band->Printables()) {
            const std::string name = printable->objectName().toStdString();
            // Runs before the cast, so non-text printables are held to the page edge as well.
            EXPECT_LE(printable->Left() + printable->Width(), kA4Width + 0.5) << name;
            auto* text = qobject_cast<TReportText*>(printable);
            // A band-aligned text takes its box from the band, so it enters neither the overlap
            // list nor the caption check.
            if (!text || text->AlignToBand()) continue;
            texts.push_back(text);
            auto* label = qobject_cast<TReportLabel*>(text);
            // A wrapping label may spread its caption over several lines, so only non-wrapping
            // labels get the width check.
            if (!label || label->WordWrap()) continue;
            // The caption's width is measured in the label's font as PixelFont gives it.
            const double needed = QFontMetricsF(PixelFont(label->Font())).horizontalAdvance(label->Caption());
            EXPECT_LE(needed, label->Width()) << name << " \"" << label->Caption().toStdString() << "\"";
        }
        // Each unordered pair is tested once (j > i), so n texts make n(n-1)/2 checks.
        // QRectF::intersects needs a non-empty overlap, so boxes that only touch pass.
        for (size_t i = 0; i < texts.size(); ++i)
            for (size_t j = i + 1; j < texts.size(); ++j)
                EXPECT_FALSE(texts[i]->BoundsRect().intersects(texts[j]->BoundsRect()))
                    << texts[i]->objectName().toStdString() << " and " << texts[j]->objectName().toStdString();
    }
}

TEST(OrderReports, TheInvoiceTextsFitAndStandApart)
{
    TInvoiceReport report;
    // Turns the optional car row on and gives the type and number labels captions of their own, so
    // their laid-out texts are checked as well.
    report.ShowCarRow(true);
    report.QRLInvoiceType->SetCaption(QStringLiteral("ПРОФОРМА"));
    report.qrlinvoice_num->SetCaption(QStringLiteral("0000000042."));
    ExpectTextsFit(report);
    EXPECT_EQ(report.objectName(), QStringLiteral("InvoiceReport"));
    EXPECT_EQ(report.ReportTitle(), QStringLiteral("Фактура"));
    // Building the report must leave the global InvoiceReport pointing at this very instance.
    EXPECT_EQ(InvoiceReport, &report);
}

TEST(OrderReports, TheWorkTaskTextsFitAndStandApart)
{
    TOrderReport report;
    ExpectTextsFit(report);
    EXPECT_EQ(report.objectName(), QStringLiteral("OrderReport"));
    EXPECT_EQ(report.ReportTitle(), QStringLiteral("Приемо - предавателен протокол"));
    // The labour column shows 'V' for a service line and nothing otherwise.
    EXPECT_EQ(report.QRExprLabour->Expression(), QStringLiteral("IF(tblSaleDetail.service,'V','')"));
}

TEST(OrderReports, ThePagesAreA4InsideTenMillimetres)
{
    TInvoiceReport invoice;
    TOrderReport task;
    // Both forms are run through the same checks by way of their common base class.
    for (TBandReport* report : {static_cast<TBandReport*>(&invoice), static_cast<TBandReport*>(&task)}) {
        EXPECT_EQ(report->Page().PaperSize(), psA4);
        EXPECT_EQ(report->Page().Orientation(), poPortrait);
        for (double margin : {report->Page().LeftMargin(), report->Page().RightMargin(), report->Page().TopMargin(),
                              report->Page().BottomMargin()})
            EXPECT_EQ(margin, 10);
        EXPECT_TRUE(report->FirstPageHeader());
        EXPECT_TRUE(report->LastPageFooter());
    }
}

}  // namespace
