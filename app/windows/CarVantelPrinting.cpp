/*
 * Fills the invoice report for the shown order and sends it to the printer or to a preview.
 * Print3Click decides by its sender between the order sheet and the invoice. It finishes an
 * unfinished order first, and for an invoice asks InvoiceReadyToPrint whether it is finished and
 * numbered. It then sets the number, the VAT rows, the title and the amount in words, and picks
 * PrintInvoice or PreviewInvoice by the sender's tag. copyText_ and proformaText_ carry the type
 * caption chosen in Print3Click over to PreviewInvoice. Every report run goes through
 * RunOrderReport, which turns a failure into a warning and a false result.
 */
#include "app/windows/uCarsVantel.h"

#include "app/datamodule/DModule.h"
#include "app/reports/OrderRows.h"
#include "app/reports/uInvoiceReport.h"
#include "app/reports/uOrderReport.h"
#include "app/util/AppGlobals.h"
#include "app/util/Utilities.h"
#include "app/windows/CarVantelPrivate.h"
#include "controls/FlatButton.h"
#include "dataaccess/DaoTable.h"
#include "platform/report/ReportDBText.h"
#include "platform/report/ReportLabel.h"
#include "platform/toolkit/Component.h"
#include "platform/toolkit/Fields.h"
#include "platform/toolkit/gui/Control.h"
#include "platform/toolkit/gui/DBControls.h"
#include "platform/toolkit/gui/StandardControls.h"

using namespace main_window;

// --- printing the order ------------------------------------------------------------------------

namespace {

// The tag of a sender whose click prints at once; any other tag previews.
constexpr int kDirectPrintTag = 10;

// An order or invoice number as the documents print it: ten digits and a point.
QString DocumentNumber(const TField* number)
{
    // Zero-filled to width ten in base ten: 42 gives "0000000042.".
    return QStringLiteral("%1.").arg(number->AsInteger(), 10, 10, QLatin1Char('0'));
}

// The name an order's document goes by in its preview's title, in a print run and as the PDF
// file printed where there is no printer: title, number and kind ("Фактура 0000000042 ОРИГИНАЛ").
void NameDocument(TInvoiceReport& report)
{
    QString number = report.qrlinvoice_num->Caption();
    // The point DocumentNumber adds is dropped, so "0000000042." appears as "0000000042" in the
    // name.
    if (number.endsWith(QLatin1Char('.'))) number.chop(1);
    QStringList parts{report.QRLFuckName->Caption(), number, report.QRLInvoiceType->Caption()};
    // Empty captions are dropped, so an order sheet, whose type caption is left empty, gets no
    // stray space.
    parts.removeAll(QString());
    report.SetReportTitle(parts.join(QLatin1Char(' ')));
    report.SetDocumentName(report.ReportTitle());
}

int TagOf(QObject* sender)
{
    // A TControl is tried before a TComponent; a sender that is neither counts as tag 0 and so
    // previews.
    if (const auto* control = dynamic_cast<const TControl*>(sender)) return control->Tag();
    if (const auto* component = dynamic_cast<const TComponent*>(sender)) return component->Tag();
    return 0;
}

}  // namespace

void TfCarVantel::ShowInvoiceChoice()
{
    const bool invoice = cbxInvoice->Checked();
    fbtPrint->setVisible(invoice);
    fbtView->SetCaption(invoice ? QStringLiteral("&Преглед фактура") : QStringLiteral("&Преглед проформа"));
    DBE_invoice_num->SetReadOnly(!invoice);
}

void TfCarVantel::Print3Click(QObject* sender)
{
    if (!CheckConnection() || !InvoiceReport || !IsSaleRow()) return;
    TInvoiceReport& report = *InvoiceReport;
    TDaoTable* sale = DM->tblSale;
    // The delivery button means the order sheet: no КОПИЕ or ПРОФОРМА caption, the car row shown,
    // and the sale number in place of the invoice number.
    const bool orderSheet = sender == fbtViewDelivery;
    report.QRDBText27->SetEnabled(cbxSastavil_mol->Checked());
    report.QRDBText4->SetEnabled(cbxSastavil_mol->Checked());
    copyText_ = orderSheet ? QString() : QStringLiteral("КОПИЕ");
    proformaText_ = orderSheet ? QString() : QStringLiteral("ПРОФОРМА");
    report.ShowCarRow(orderSheet);
    if (orderSheet) report.qrlinvoice_num->SetCaption(DocumentNumber(FieldOf(sale, "sale_num")));

    TDaoTable* lines = DM->tblSaleDetail;
    // An order with no lines prints nothing, though the captions above are already set by now.
    if (!lines->Active() || FieldOf(lines, "id")->IsNull()) return;
    // An unfinished order is first checked against the stored one (EnsureOrderAsShown throws
    // EAbort if another station changed it), then finished.
    if (!cbxFinnished->Checked()) {
        EnsureOrderAsShown();
        FinishOrder();
    }
    if (!InvoiceReadyToPrint()) return;
    // The invoice number is read only after the finish, which may have just given it.
    if (!orderSheet) report.qrlinvoice_num->SetCaption(DocumentNumber(FieldOf(sale, "invoice_num")));
    // A tax rate of 0 hides all four VAT rows.
    const bool withVat = FieldOf(sale, "tax_rate")->AsFloat() != 0;
    for (TReportPrintable* vatRow : std::initializer_list<TReportPrintable*>{report.QRLDDS, report.QRTDDS,
                                                                              report.QRDTaxRate, report.QRLProcent})
        vatRow->SetEnabled(withVat);
    report.QRLFuckName->SetCaption(orderSheet ? QStringLiteral("Поръчка") : QStringLiteral("Фактура"));
    SetAmountInWords();
    if (TagOf(sender) == kDirectPrintTag)
        PrintInvoice();
    else
        PreviewInvoice();
}

bool TfCarVantel::InvoiceReadyToPrint()
{
    if (!cbxInvoice->Checked()) return true;
    // A finish that refused or failed leaves the box unticked: such an order is no invoice yet.
    const bool unfinished = app::OrderDirty || !cbxFinnished->Checked();
    // A number below 1, such as 0, counts as no number yet.
    const bool numbered = FieldOf(DM->tblSale, "invoice_num")->AsInteger() >= 1;
    if (!unfinished && numbered) return true;
    // When the invoice is both unfinished and unnumbered, the message names the missing finish.
    const QString message = unfinished ? QStringLiteral("Не сте приключили фактурата !") : QStringLiteral("Фактурата няма номер !");
    ShowWarning(message + QLatin1Char('\r') + QStringLiteral("Първо я приключете и опитайте пак !"), false);
    return false;
}

void TfCarVantel::PrintInvoice()
{
    const bool withCopy = SettingOn(&TfSetings::cbAutoDPrint);
    if (SettingOn(&TfSetings::cbMessages) &&
        !ShowWarning(withCopy ? QStringLiteral("Искате ли да се отпечати фактура и копието й ?")
                              : QStringLiteral("Искате ли да се отпечати фактурата ?"),
                     true))
        return;
    TInvoiceReport& report = *InvoiceReport;
    const TOrderRows rows(report);
    WithLinesDisabled([&](TDaoTable*) {
        report.QRLInvoiceType->SetCaption(QStringLiteral("ОРИГИНАЛ"));
        NameDocument(report);
        // The copy is printed only when the original printed; afterwards the caption and the
        // document name stay at КОПИЕ.
        const bool printed = RunOrderReport(report, TPrintMode::Print);
        report.QRLInvoiceType->SetCaption(QStringLiteral("КОПИЕ"));
        NameDocument(report);
        if (printed && withCopy) RunOrderReport(report, TPrintMode::Print);
    });
}

void TfCarVantel::PreviewInvoice()
{
    TInvoiceReport& report = *InvoiceReport;
    TDaoTable* sale = DM->tblSale;
    if (cbxInvoice->Checked()) {
        report.QRLInvoiceType->SetCaption(copyText_);
    } else {
        report.QRLInvoiceType->SetCaption(proformaText_);
        report.qrlinvoice_num->SetCaption(DocumentNumber(FieldOf(sale, "sale_num")));
    }
    NameDocument(report);
    report.SaleBookmark = sale->GetBookmark();
    {
        const TOrderRows rows(report);
        WithLinesDisabled([&](TDaoTable*) { RunOrderReport(report, TPrintMode::Preview); });
    }
    // The panels are filled again from the current order once the preview is closed.
    ShowCurrentSale();
}

bool TfCarVantel::RunOrderReport(TBandReport& report, TPrintMode mode)
{
    try {
        return RunReport(report, mode);
    } catch (const std::exception& error) {
        ShowWarning(ProcessStoppedText(error, QStringLiteral("\r")), false);
        return false;
    }
}

void TfCarVantel::fbtTaskClick(QObject*)
{
    // The protocol is filled in when the car comes in: no finish, no number, lines or none.
    if (!CheckConnection() || !OrderReport || !IsSaleRow()) return;
    const TOrderRows rows(*OrderReport);
    RunOrderReport(*OrderReport, TPrintMode::Preview);
}

void TfCarVantel::SetAmountInWords()
{
    QString words;
    try {
        words = CapitalizeFirst(AmountInWords(FieldOf(DM->tblSaleTotalQuery, "Total")->AsFloat()));
    } catch (const std::exception&) {
        // No total, or one that cannot be written: the line stays empty.
    }
    InvoiceReport->qrlDigitinWords->SetCaption(words);
}

QString TfCarVantel::CapitalizeFirst(const QString& text)
{
    if (text.isEmpty()) return text;
    const QChar first = text.front();
    // Only a lowercase a–z or а–я (U+0430–U+044F) is raised: "сто лева" becomes "Сто лева", while
    // a digit or ё leaves the text as it is.
    const bool latin = first >= QLatin1Char('a') && first <= QLatin1Char('z');
    const bool cyrillic = first >= QChar(0x0430) && first <= QChar(0x044F);
    if (!latin && !cyrillic) return text;
    return first.toUpper() + text.mid(1);
}
