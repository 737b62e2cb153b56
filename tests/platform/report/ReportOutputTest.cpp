// What leaves the program: the PDF file (read back with pdftotext), the printer path, and the
// preview window run headless through the scripted UI host.

#include "TestRows.h"
#include "platform/report/BandReport.h"
#include "platform/report/ReportDBText.h"
#include "platform/report/ReportError.h"
#include "platform/report/ReportLabel.h"
#include "platform/report/ReportPreview.h"
#include "platform/report/ReportRenderer.h"
#include "platform/report/ReportShape.h"
#include "platform/report/ReportSysData.h"
#include "platform/toolkit/gui/ScriptedUiHost.h"
#include "support/RunTool.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// An invoice-like report of many lines: the title and the lines in Cyrillic, page numbers below.
struct TInvoiceFixture {
    // Builds sixty detail rows and four bands: a title with a bold italic caption and a second
    // label, the detail, a summary, and a page footer whose text puts "стр. " before the page
    // number. The tests expect this report to fill exactly two A4 pages.
    TInvoiceFixture()
        : rows(QStringLiteral("tblSaleDetail"), {QStringLiteral("article_name"), QStringLiteral("sale_quantity")}, {})
    {
        // Each line pairs a Cyrillic article name with its own number as quantity, so line i reads
        // "Резервна част i" and the tests can find the first and last lines by their text.
        std::vector<std::vector<TVariant>> lines;
        for (int i = 1; i <= 60; ++i)
            lines.push_back({TVariant(QStringLiteral("Резервна част %1").arg(i)), TVariant(i)});
        // rows is reassigned with the filled lines before SetRowSource takes its address below, so
        // the report reads these sixty rows and not the empty set made in the initializer.
        rows = TTestRows(QStringLiteral("tblSaleDetail"), {QStringLiteral("article_name"), QStringLiteral("sale_quantity")},
                         std::move(lines));
        report.SetName(QStringLiteral("InvoiceReport"));
        report.SetReportTitle(QStringLiteral("Фактура"));
        report.Page().SetPaperSize(psA4);
        report.Page().SetMargins(10.0);
        report.SetRowSource(&rows);

        TReportBand* title = report.CreateBand(rbTitle, 60);
        auto* caption = new TReportLabel(title);
        caption->SetName(QStringLiteral("QRLFuckName"));
        caption->SetCaption(QStringLiteral("Фактура"));
        caption->SetBounds(0, 10, 200, 30);
        caption->SetAlignToBand(true);
        caption->SetAlignment(taCenter);
        QFont big = caption->Font();
        big.setPixelSize(21);
        big.setBold(true);
        big.setItalic(true);
        caption->SetFont(big);
        auto* kind = new TReportLabel(title);
        kind->SetName(QStringLiteral("QRLInvoiceType"));
        kind->SetCaption(QStringLiteral("ОРИГИНАЛ"));
        kind->SetBounds(500, 40, 150, 17);

        // Only the article name is printed for each detail row; sale_quantity is in the rows but
        // no control shows it.
        TReportBand* detail = report.CreateBand(rbDetail, 18);
        auto* name = new TReportDBText(detail);
        name->SetName(QStringLiteral("article_name"));
        name->SetDataField(QStringLiteral("article_name"));
        name->SetBounds(20, 1, 300, 16);

        TReportBand* summary = report.CreateBand(rbSummary, 40);
        auto* words = new TReportLabel(summary);
        words->SetName(QStringLiteral("qrlDigitinWords"));
        words->SetCaption(QStringLiteral("Словом : Сто и двадесет лева"));
        words->SetBounds(0, 10, 400, 17);

        TReportBand* footer = report.CreateBand(rbPageFooter, 20);
        // The PDF text shows this as "стр. 1" on the first page and "стр. 2" on the second, so the
        // footer repeats on each page with the number after the set text.
        auto* page = new TReportSysData(footer);
        page->SetName(QStringLiteral("sdPage"));
        page->SetData(sdPageNumber);
        page->SetText(QStringLiteral("стр. "));
        page->SetAlignToBand(true);
        page->SetAlignment(taCenter);
    }

    // rows is declared before report, and members are destroyed in reverse order, so the report,
    // which holds a pointer to rows, is destroyed first.
    TTestRows rows;
    TBandReport report;
};

// Each part must occur after the end of the previous match, so a word listed twice, like
// "Фактура", must appear twice and in this order.
void ExpectInOrder(const QString& text, const QStringList& parts)
{
    qsizetype at = 0;
    for (const QString& part : parts) {
        const qsizetype found = text.indexOf(part, at);
        // ASSERT_GE in a helper returning void leaves only the helper; the calling test goes on,
        // and the failure is still recorded.
        ASSERT_GE(found, 0) << "missing or out of order: " << part.toStdString() << "\n" << text.toStdString();
        // The search restarts after the whole match, so a part can never overlap the one before
        // it.
        at = found + part.size();
    }
}

TEST(ReportPdf, CyrillicTextsComeOutAsTextInOrderWithEmbeddedFonts)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("invoice.pdf"));
    TInvoiceFixture fixture;
    fixture.report.SaveToPdf(file);
    // The fixture's sixty rows must spill onto exactly one more page; the form-feed check below
    // depends on this.
    ASSERT_EQ(fixture.report.PageCount(), 2);

    const QString text = PdfText(file);
    // pdftotext ends each page with a form feed. The "\f" between "стр. 1" and "Резервна част 60"
    // therefore shows that the title and first rows are on page one, and the last row and the
    // summary are on page two.
    ExpectInOrder(text, {QStringLiteral("Фактура"), QStringLiteral("ОРИГИНАЛ"), QStringLiteral("Резервна част 1"),
                         QStringLiteral("Резервна част 2"), QStringLiteral("стр. 1"), QStringLiteral("\f"),
                         QStringLiteral("Резервна част 60"), QStringLiteral("Словом : Сто и двадесет лева"),
                         QStringLiteral("стр. 2")});

    const QString fonts = RunTool(QStringLiteral("pdffonts"), {file});
    // "DejaVu" must be among the font names that pdffonts lists for the file.
    EXPECT_TRUE(fonts.contains(QStringLiteral("DejaVu"))) << fonts.toStdString();
    // The first two lines of pdffonts output are the column titles and a rule of dashes, so the
    // font rows start at the third line.
    for (const QString& line : fonts.split(QLatin1Char('\n')).mid(2)) {
        if (line.trimmed().isEmpty())
            continue;
        // The name and type columns can contain spaces, so columns are counted from the right. The
        // embedded flag is fifth from the end, before sub, uni and the two numbers of the object
        // id.
        const QStringList columns = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        ASSERT_GE(columns.size(), 5);
        EXPECT_EQ(columns.at(columns.size() - 5).toStdString(), "yes") << "not embedded: " << line.toStdString();
    }

    const QString info = RunTool(QStringLiteral("pdfinfo"), {file});
    // A4 is 210 by 297 mm, which pdfinfo reports, rounded, as 595 x 842 points.
    EXPECT_TRUE(info.contains(QStringLiteral("595 x 842 pts"))) << "A4 in points: " << info.toStdString();
}

TEST(ReportPdf, TextsWiderThanTheirBoxAreCutAtTheBoxEdge)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("cut.pdf"));
    TBandReport report;
    TReportBand* title = report.CreateBand(rbTitle, 100);
    // Each label is only 60 wide but holds the long two-word caption. The labels sit 20 apart, so
    // pdftotext puts each on its own line, top to bottom.
    auto add = [title](double top, TAlignment alignment) {
        auto* label = new TReportLabel(title);
        label->SetCaption(QStringLiteral("Наименование Номенклатура"));
        label->SetBounds(0, top, 60, 17);
        label->SetAlignment(alignment);
    };
    add(0, taLeftJustify);
    add(20, taRightJustify);
    add(40, taCenter);
    report.SaveToPdf(file);
    const QStringList lines = PdfText(file)
                                  .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_GE(lines.size(), 3);
    const QString left = lines.at(0).trimmed();
    const QString right = lines.at(1).trimmed();
    const QString middle = lines.at(2).trimmed();
    // Left-justified text keeps its start, so the line must be a prefix of the first word. It must
    // also be longer than three characters, so an empty or almost empty cut fails.
    EXPECT_TRUE(left.size() > 3 && QStringLiteral("Наименование").startsWith(left)) << left.toStdString();
    // Right-justified text keeps its end, so what survives is a suffix of the last word.
    EXPECT_TRUE(right.size() > 3 && QStringLiteral("Номенклатура").endsWith(right)) << right.toStdString();
    // Centred text loses both ends. It must be a piece of the whole caption that does not begin
    // with the caption's first four letters.
    EXPECT_TRUE(middle.size() > 3 && QStringLiteral("Наименование Номенклатура").contains(middle) &&
                !middle.startsWith(QStringLiteral("Наим")))
        << middle.toStdString();
}

TEST(ReportPdf, PrinterPathPrintsTheSamePages)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("printed.pdf"));
    TInvoiceFixture fixture;
    // Landscape is set only on the report's page. The expected 842 x 595 points shows that the
    // printer output took the report's orientation.
    fixture.report.Page().SetOrientation(poLandscape);
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(file);
    fixture.report.Print(printer);
    // The "-" argument makes pdftotext write to standard output, which RunTool hands back as the
    // text checked here.
    const QString text = RunTool(QStringLiteral("pdftotext"), {file, QStringLiteral("-")});
    // There is one form feed per page, so the printer path made as many pages as the report
    // counted.
    EXPECT_EQ(text.count(QLatin1Char('\f')), fixture.report.PageCount());
    ExpectInOrder(text, {QStringLiteral("Фактура"), QStringLiteral("Резервна част 60"), QStringLiteral("стр. 2")});
    const QString info = RunTool(QStringLiteral("pdfinfo"), {file});
    EXPECT_TRUE(info.contains(QStringLiteral("842 x 595 pts"))) << "landscape: " << info.toStdString();
}

TEST(ReportPdf, OutputThatCannotBeWrittenIsAnError)
{
    TInvoiceFixture fixture;
    try {
        // The directory does not exist, so the write fails. The message starts with the report's
        // name and quotes the path.
        fixture.report.SaveToPdf(QStringLiteral("/nonexistent-dir/x.pdf"));
        FAIL() << "no error";
    } catch (const EReportError& e) {
        EXPECT_EQ(e.Message().toStdString(), "InvoiceReport: Cannot write the file '/nonexistent-dir/x.pdf'");
    }
    // An empty file name fails with the same error type.
    EXPECT_THROW(fixture.report.SaveToPdf(QString()), EReportError);
}

TEST(ReportPrint, APrintRunGoesThroughTheUiHostAndReadsBack)
{
    TScriptedUiHost host;
    TScopedUiHost installed(host);
    TInvoiceFixture fixture;
    // With the scripted host installed, Print() without a printer argument ends up as a file in
    // host.PrintedFiles(), which can be read back like any PDF.
    fixture.report.Print();
    ASSERT_EQ(host.PrintedFiles().size(), 1);
    // Entry 0 belongs to this first run, and it carries the report's title as its name.
    EXPECT_EQ(host.Shown().at(0).Name.toStdString(), "Фактура") << "the run is named by the report's title";
    const QString text = PdfText(host.PrintedFiles().at(0));
    EXPECT_EQ(text.count(QLatin1Char('\f')), fixture.report.PageCount());
    ExpectInOrder(text, {QStringLiteral("Фактура"), QStringLiteral("Резервна част 1"), QStringLiteral("стр. 1"),
                         QStringLiteral("Резервна част 60"), QStringLiteral("стр. 2")});
    const QString info = RunTool(QStringLiteral("pdfinfo"), {host.PrintedFiles().at(0)});
    // The run keeps the report's own A4 page size.
    EXPECT_TRUE(info.contains(QStringLiteral("595 x 842 pts"))) << "the report's paper: " << info.toStdString();

    // With an empty title, the second run falls back to the report's Name, "InvoiceReport".
    fixture.report.SetReportTitle(QString());
    fixture.report.Print();
    ASSERT_EQ(host.PrintedFiles().size(), 2);
    EXPECT_EQ(host.Shown().at(1).Name.toStdString(), "InvoiceReport") << "an untitled report's run takes its name";
}

TEST(ReportPrint, WithoutAPrinterTheDocumentGoesToThePdfFileThePersonNames)
{
    TScriptedUiHost host;
    TScopedUiHost installed(host);
    // With no printer available, Print() shows a file dialog instead of printing.
    host.SetPrinterAvailable(false);
    TInvoiceFixture fixture;
    fixture.report.SetDocumentName(QStringLiteral("Фактура 0000000042 ОРИГИНАЛ"));
    // Cancelled: nothing written, nothing said.
    EXPECT_FALSE(fixture.report.Print());
    // The dialog proposes the document name with ".pdf" appended. The host gives no file, so
    // Print() returns false and no message is recorded.
    ASSERT_EQ(host.CountOf(TShownRecord::FileDialog), 1);
    EXPECT_EQ(host.Shown().back().Name.toStdString(), "Фактура 0000000042 ОРИГИНАЛ.pdf");
    EXPECT_EQ(host.CountOf(TShownRecord::Message), 0);

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Фактура 0000000042 ОРИГИНАЛ.pdf"));
    // The host answers the next file dialog with this path. Print() writes the PDF there and
    // returns true, while PrintedFiles stays empty.
    host.AnswerFile(file);
    EXPECT_TRUE(fixture.report.Print());
    EXPECT_TRUE(host.PrintedFiles().isEmpty()) << "no printer printed";
    const QString text = PdfText(file);
    EXPECT_EQ(text.count(QLatin1Char('\f')), fixture.report.PageCount());
    ExpectInOrder(text, {QStringLiteral("Фактура"), QStringLiteral("Резервна част 1"), QStringLiteral("стр. 2")});

    // A name no file can have is offered with those characters replaced.
    fixture.report.SetDocumentName(QStringLiteral("Сметка 1/2: \"A\""));
    EXPECT_FALSE(fixture.report.Print());
    // Each of '/', ':' and '"' becomes '_', so "Сметка 1/2: \"A\"" turns into "Сметка 1_2_ _A_"
    // with the space kept. Print() returns false because the answer given earlier was already
    // used.
    EXPECT_EQ(host.Shown().back().Name.toStdString(), "Сметка 1_2_ _A_.pdf");
    // A file that cannot be written is the report's error.
    host.AnswerFile(QStringLiteral("/nonexistent-dir/x.pdf"));
    // Here the failed write comes out of Print() as EReportError. The preview's print button,
    // tested below, shows the same failure as a message instead.
    EXPECT_THROW(fixture.report.Print(), EReportError);
}

TEST(ReportPrint, WithoutAPrinterTheCheckAndThePdfTakeTheReportsOwnPage)
{
    TScriptedUiHost host;
    TScopedUiHost installed(host);
    host.SetPrinterAvailable(false);
    TInvoiceFixture fixture;
    // A5 is 148 by 210 mm, which pdfinfo shows as 420 x 595 points.
    fixture.report.Page().SetPaperSize(psA5);
    // CheckPage must accept the report's own page even though no printer exists to check it
    // against.
    EXPECT_NO_THROW(fixture.report.CheckPage());
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("invoice.pdf"));
    fixture.report.SaveToPdf(file);
    const QString info = RunTool(QStringLiteral("pdfinfo"), {file});
    EXPECT_TRUE(info.contains(QStringLiteral("420 x 595 pts"))) << info.toStdString();
    // Neither CheckPage nor SaveToPdf records anything on the host.
    EXPECT_TRUE(host.Shown().empty()) << "no printer was asked for";
}

TEST(ReportPreview, OpensPagesThroughAndClosesWithItsAfterPreviewEvent)
{
    TScriptedUiHost host;
    TScopedUiHost installed(host);
    TInvoiceFixture fixture;
    int afterPreview = 0;
    // AfterPreview runs only after the window has closed, when PreviewWindow() is null again.
    fixture.report.AfterPreview = [&](TBandReport* sender) {
        EXPECT_EQ(sender, &fixture.report);
        EXPECT_EQ(fixture.report.PreviewWindow(), nullptr) << "the window has closed";
        ++afterPreview;
    };
    bool shown = false;
    // The host calls this handler when it runs the form named "ReportPreview". The keys sent
    // inside act on the live window before the handler returns.
    host.OnForm(QStringLiteral("ReportPreview"), [&](TForm& form) {
        auto& preview = dynamic_cast<TReportPreview&>(form);
        shown = true;
        EXPECT_EQ(fixture.report.PreviewWindow(), &preview);
        // The event has not fired while the window is still open.
        EXPECT_EQ(afterPreview, 0);
        EXPECT_EQ(preview.PageCount(), 2);
        EXPECT_EQ(preview.PageLabel()->text().toStdString(), "Страница 1 от 2");
        // PageDown moves one page. On the last page a further PageDown leaves the number at 2, and
        // the label follows.
        QTest::keyClick(preview.PageView(), Qt::Key_PageDown);
        EXPECT_EQ(preview.PageNumber(), 2);
        QTest::keyClick(preview.PageView(), Qt::Key_PageDown);
        EXPECT_EQ(preview.PageNumber(), 2) << "stays on the last page";
        EXPECT_EQ(preview.PageLabel()->text().toStdString(), "Страница 2 от 2");
        // PageUp is sent to the form itself rather than the page view, and it still turns the
        // page.
        QTest::keyClick(&preview, Qt::Key_PageUp);
        EXPECT_EQ(preview.PageNumber(), 1);
        const QSize before = preview.PageView()->size();
        // One press of Plus gives zoom 125, and the page view grows wider to match.
        QTest::keyClick(preview.PageView(), Qt::Key_Plus);
        EXPECT_EQ(preview.Zoom(), 125);
        EXPECT_GT(preview.PageView()->width(), before.width());
        // Escape closes the window. Its result becomes mrCancel; the mrNone returned below does
        // not replace it.
        QTest::keyClick(preview.PageView(), Qt::Key_Escape);
        return mrNone;
    });
    fixture.report.Preview();
    EXPECT_TRUE(shown);
    EXPECT_EQ(afterPreview, 1);
    ASSERT_EQ(host.CountOf(TShownRecord::Form), 1);
    EXPECT_EQ(host.Shown().at(0).Result, mrCancel);
    // The window caption is "Преглед - " followed by the report's title.
    EXPECT_EQ(host.Shown().at(0).Caption.toStdString(), "Преглед - Фактура");
}

TEST(ReportPreview, AnUnansweredPreviewStillClosesAndFiresTheEvent)
{
    TScriptedUiHost host;
    TScopedUiHost installed(host);
    TInvoiceFixture fixture;
    int afterPreview = 0;
    // No handler is registered for this form, so the host runs it without any input. Each
    // Preview() still closes and fires AfterPreview, twice in all.
    fixture.report.AfterPreview = [&](TBandReport*) { ++afterPreview; };
    fixture.report.Preview();
    fixture.report.Preview();
    EXPECT_EQ(afterPreview, 2);
}

TEST(ReportPreview, PaintsThePageSavesPdfPrintsAndReportsAMissingPrinter)
{
    TScriptedUiHost host;
    TScopedUiHost installed(host);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("saved.pdf"));
    // The queued path answers the first file dialog, which is the one opened by the preview's save
    // button.
    host.AnswerFile(file);

    TBandReport report;
    report.SetName(QStringLiteral("BoxReport"));
    // Zero margins put the shape at the very corner of the page.
    report.Page().SetMargins(0.0);
    auto* box = new TReportShape(report.CreateBand(rbTitle, 100));
    box->SetBounds(0, 0, 50, 50);
    // There is no pen, so only the red fill of the 50 by 50 box at the band's top-left is drawn.
    box->SetPenStyle(Qt::NoPen);
    box->SetBrushColor(Qt::red);
    host.OnForm(QStringLiteral("ReportPreview"), [&](TForm& form) {
        auto& preview = dynamic_cast<TReportPreview&>(form);
        const QImage shot = preview.PageView()->grab().toImage();
        // The grabbed image is in device pixels, so report units are turned into pixels by the
        // view's scale times the image's device pixel ratio.
        const double scale = preview.PageView()->Scale() * shot.devicePixelRatio();
        // A point 25 units in each direction is the box's middle and must be red. A point 80 units
        // across is past the box's 50-wide edge and must be page white. Both are taken after the
        // same fixed offset.
        EXPECT_EQ(shot.pixelColor(int(12 + 25 * scale), int(12 + 25 * scale)), QColor(Qt::red));
        EXPECT_EQ(shot.pixelColor(int(12 + 80 * scale), int(12 + 25 * scale)), QColor(Qt::white));
        // Save writes to the queued file. Print, with the printer still available, adds one
        // printed file.
        preview.SavePdfClick();
        preview.PrintClick();
        EXPECT_EQ(host.PrintedFiles().size(), 1);
        // Without a printer the print asks for a file; one that cannot be written is said.
        host.SetPrinterAvailable(false);
        host.AnswerFile(QStringLiteral("/nonexistent-dir/x.pdf"));
        // Inside the preview the unwritable file is not thrown. It becomes one message, captioned
        // "Преглед" and carrying the report error's text.
        preview.PrintClick();
        EXPECT_EQ(host.CountOf(TShownRecord::FileDialog), 2);
        EXPECT_EQ(host.CountOf(TShownRecord::Message), 1);
        EXPECT_EQ(host.Shown().back().Text.toStdString(), "BoxReport: Cannot write the file '/nonexistent-dir/x.pdf'");
        EXPECT_EQ(host.Shown().back().Caption.toStdString(), "Преглед");
        // No key closed the window this time, so the returned mrOk is the result the host records.
        return mrOk;
    });
    report.Preview();
    EXPECT_TRUE(QFile::exists(file));
    EXPECT_EQ(host.Shown().at(0).Result, mrOk);
}

// The preview worked from the keys alone: Ctrl+P prints, Ctrl+S saves, Alt and a button's
// underlined letter clicks it, Tab reaches the buttons, Esc closes.
TEST(ReportPreview, IsWorkedByItsKeys)
{
    TScriptedUiHost host;
    TScopedUiHost installed(host);
    QTemporaryDir dir;
    TInvoiceFixture fixture;
    // Sends Alt plus the letter. The key code is the upper-case letter's code point, and the event
    // text is the letter itself.
    const auto typeAlt = [](QWidget* at, QChar letter) {
        QTest::sendKeyEvent(QTest::Click, at, Qt::Key(letter.toUpper().unicode()), QString(letter), Qt::AltModifier);
    };
    host.OnForm(QStringLiteral("ReportPreview"), [&](TForm& form) {
        auto& preview = dynamic_cast<TReportPreview&>(form);
        QWidget* view = preview.PageView();
        // The scripted host runs the window unshown; on the screen it is active, its page focused.
        preview.show();
        preview.activateWindow();
        // Window shortcuts reach only the active window, so the key checks below need this first.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&preview));
        EXPECT_TRUE(view->hasFocus());
        QTest::keyClick(view, Qt::Key_P, Qt::ControlModifier);
        EXPECT_EQ(host.PrintedFiles().size(), 1) << "Ctrl+P prints";
        // Each save uses up one queued answer, so a new path is queued before every save.
        host.AnswerFile(dir.filePath(QStringLiteral("by-ctrl-s.pdf")));
        QTest::keyClick(view, Qt::Key_S, Qt::ControlModifier);
        EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("by-ctrl-s.pdf")))) << "Ctrl+S saves as PDF";
        // The buttons' underlined letters are Cyrillic; Alt+п prints a second time.
        typeAlt(view, QChar(u'п'));
        EXPECT_EQ(host.PrintedFiles().size(), 2) << "Alt+П is \"&Печат\"";
        host.AnswerFile(dir.filePath(QStringLiteral("by-alt.pdf")));
        typeAlt(view, QChar(u'з'));
        EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("by-alt.pdf")))) << "Alt+З is \"&Запис като PDF\"";
        // Tab takes the focus to the buttons, where Enter clicks and the page keys still work.
        QTest::keyClick(view, Qt::Key_Tab);
        // After Tab the focus is on a button, no longer on the page view.
        QWidget* button = QApplication::focusWidget();
        EXPECT_NE(button, view);
        EXPECT_NE(qobject_cast<QAbstractButton*>(button), nullptr);
        // PageDown still turns the page while a button has focus, and Escape sent from there
        // closes the window.
        QTest::keyClick(button, Qt::Key_PageDown);
        EXPECT_EQ(preview.PageNumber(), 2);
        QTest::keyClick(button, Qt::Key_Escape);
        return mrNone;
    });
    fixture.report.Preview();
    ASSERT_EQ(host.CountOf(TShownRecord::Form), 1);
    EXPECT_EQ(host.Shown().at(0).Result, mrCancel) << "Esc closed the preview";
}

// The preview opens within the screen's free area, frame and all, however small the screen.
TEST(ReportPreview, OpensWithinTheScreensFreeArea)
{
    // The cases are free areas of various sizes. One is shortened in height, one starts 24 pixels
    // down, and the smallest is 800 by 600.
    const QRect screens[] = {QRect(0, 0, 1920, 1080), QRect(0, 0, 1366, 768), QRect(0, 0, 1024, 768),
                             QRect(0, 0, 1920, 1000), QRect(0, 24, 1024, 720), QRect(0, 0, 800, 600)};
    for (const QRect& available : screens) {
        SCOPED_TRACE(QStringLiteral("%1x%2+%3").arg(available.width()).arg(available.height()).arg(available.y()).toStdString());
        const QRect place = TReportPreview::PlaceWithin(available);
        // The frame's corner and the inside's size: a title bar and borders fit round it.
        const QRect framed(place.topLeft(), place.size() + QSize(16, 40));
        EXPECT_TRUE(available.contains(framed)) << place.x() << "," << place.y() << " " << place.width() << "x"
                                                << place.height();
        // The inside never exceeds 900 by 700, even on a large screen.
        EXPECT_LE(place.width(), 900);
        EXPECT_LE(place.height(), 700);
        // For 800x600 at y 0, the height must be at least min(700, 560) = 560. Adding 40 for the
        // frame must still fit in 600, so the height is exactly 560 at y 0. For 1024x720 at y 24,
        // it is exactly 680 at y 24.
        EXPECT_GE(place.height(), std::min(700, available.height() - 40));
    }
}

}  // namespace
