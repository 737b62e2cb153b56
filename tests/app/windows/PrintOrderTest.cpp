// Printing an order from the main window: the invoice, the pro-forma, the order sheet and the
// work task, read back from their PDF files; the refusals; the printer runs.

#include "ProgramFixture.h"

#include "app/reports/uInvoiceReport.h"
#include "app/reports/uOrderReport.h"
#include "app/windows/uClients.h"
#include "app/windows/uFirmSet.h"
#include "controls/FlatButton.h"
#include "dataaccess/DaoTable.h"
#include "platform/report/ReportPreview.h"
#include "platform/toolkit/Fields.h"
#include "platform/toolkit/gui/Menus.h"
#include "platform/toolkit/gui/ToolBar.h"
#include "support/RunTool.h"
#include "support/QuietTick.h"

namespace {

// The administrator's login name; every Login here uses an empty password.
const QString kAdmin = QStringLiteral("Администратор");
// Starts with \r, so each refusal below is its first line, a line break, then this.
const QString kTryAgain = QStringLiteral("\rПърво я приключете и опитайте пак !");
const QString kUnfinished = QStringLiteral("Не сте приключили фактурата !") + kTryAgain;
const QString kNoNumber = QStringLiteral("Фактурата няма номер !") + kTryAgain;
const QString kPrintFailed = QStringLiteral("Процесът е прекратен поради грешка \r");
// Asked when the copy prints automatically (cbAutoDPrint on); kAskOriginal is asked when it does
// not.
const QString kAskWithCopy = QStringLiteral("Искате ли да се отпечати фактура и копието й ?");
const QString kAskOriginal = QStringLiteral("Искате ли да се отпечати фактурата ?");

// The invoice fixture's orders by id.
enum TOrder { kInvoice7 = 1, kProForma43 = 2, kZeroVat = 3, kNoLines = 4, kNoNumber46 = 5, kShortStock = 6 };

class PrintOrderTest : public ProgramTest {
protected:
    // The seed is loaded while logged in, then Restart makes the program read it afresh; the
    // restart ends the session, so the report templates are created and the login repeated before
    // the settings are ticked and the main window shown.
    void SetUp() override
    {
        ProgramTest::SetUp();
        ASSERT_EQ(Login(kAdmin, QString()), mrOk);
        Seed("invoice.sql");
        Restart();
        CreateReportTemplates(*application_);
        ASSERT_EQ(Login(kAdmin, QString()), mrOk);
        Tick(fSetings->cbxShowUPayed, true);
        Tick(fSetings->cbxOnlythisF, false);
        Tick(fSetings->cbMessages, true);
        Tick(fSetings->cbAutoDPrint, true);
        fCarVantel->Show();
        fCarVantel->ApplySaleFilter();
    }
    void TearDown() override
    {
        // fCarVantel is checked because a failed ASSERT in SetUp returns before the window is
        // shown.
        if (fCarVantel) fCarVantel->Hide();
        ProgramTest::TearDown();
    }

    void GoToOrder(int id)
    {
        // All three change flags are cleared, because a flag left over from an earlier case would
        // make printing refuse with kUnfinished.
        app::OrderDirty = app::CarEdited = app::ClientEdited = false;
        ShowOrder(id);
        // Requeried so the totals shown and printed belong to the order just shown.
        DM->tblSaleTotalQuery->Requery();
    }
    int ShownOrder() const { return DM->tblSale->FieldByName(QStringLiteral("id"))->AsInteger(); }

    // Runs the action; the preview it opens saves itself as a PDF, whose text comes back
    // ("" when no preview was opened).
    QString PreviewText(const std::function<void()>& action)
    {
        // The old PDF is removed first, so a file left by an earlier preview cannot pass for one
        // this action opened.
        const QString file = Path("preview.pdf");
        QFile::remove(file);
        host_.OnForm(QStringLiteral("ReportPreview"), [file](TForm& form) {
            static_cast<TReportPreview&>(form).SaveToPdf(file);
            return mrOk;
        });
        action();
        // A plain closing handler follows the saving one, so previews opened later do not write
        // preview.pdf.
        host_.OnForm(QStringLiteral("ReportPreview"), [](TForm&) { return mrOk; }, 0);
        return QFile::exists(file) ? PdfText(file) : QString();
    }
    int PreviewsShown() const
    {
        // Each matching record adds its bool as 0 or 1.
        int count = 0;
        for (const TShownRecord& shown : host_.Shown())
            count += shown.Kind == TShownRecord::Form && shown.Name == QLatin1String("ReportPreview");
        return count;
    }
    // The next preview prints itself and closes.
    void PrintFromThePreview()
    {
        // The preview prints through its own print command and then closes with mrOk.
        host_.OnForm(QStringLiteral("ReportPreview"), [](TForm& preview) {
            static_cast<TReportPreview&>(preview).PrintClick();
            return mrOk;
        });
    }
    TToolButton* ToolButton(const char* name) const
    {
        // Found by object name, as the tool buttons have no member of their own here.
        return fCarVantel->ToolBar1->findChild<TToolButton*>(QString::fromLatin1(name));
    }
};

// The text's lines that hold `part`, blanks squeezed.
QStringList LinesWith(const QString& text, const QString& part)
{
    // Each line is simplified, so "1  Маслен   филтър" becomes "1 Маслен филтър" and columns
    // compare with single spaces.
    QStringList lines;
    for (const QString& line : text.split(QLatin1Char('\n')))
        if (line.contains(part)) lines << line.simplified();
    return lines;
}

TEST_F(PrintOrderTest, ThePrintCommandsAreOfferedAndTheInvoiceButtonOnlyForAnInvoice)
{
    EXPECT_TRUE(fCarVantel->Print3->Enabled());
    EXPECT_TRUE(ToolButton("ToolButton10")->isEnabled());
    for (TFlatButton* button : {fCarVantel->fbtView, fCarVantel->fbtPrint, fCarVantel->fbtViewDelivery, fCarVantel->fbtTask})
        EXPECT_TRUE(button->isEnabled()) << button->objectName().toStdString();
    // Both buttons must carry Tag 10.
    EXPECT_EQ(fCarVantel->fbtPrint->Tag(), 10);
    EXPECT_EQ(fCarVantel->fbtTask->Tag(), 10);
    EXPECT_TRUE(fCarVantel->cbxSastavil_mol->Checked());
    GoToOrder(kInvoice7);
    EXPECT_FALSE(fCarVantel->fbtPrint->isHidden());
    EXPECT_EQ(fCarVantel->fbtView->Caption(), QStringLiteral("&Преглед фактура"));
    // A pro-forma hides the print button and the view button's caption names the pro-forma.
    GoToOrder(kProForma43);
    EXPECT_TRUE(fCarVantel->fbtPrint->isHidden());
    EXPECT_EQ(fCarVantel->fbtView->Caption(), QStringLiteral("&Преглед проформа"));
}

TEST_F(PrintOrderTest, TheInvoicePreviewHoldsTheOrderTheFirmsTheTotalsAndTheWords)
{
    // The view button, the tool button and the menu command must each open the same invoice
    // preview.
    const std::pair<const char*, std::function<void()>> senders[] = {
        {"fbtView", [] { fCarVantel->fbtView->Click(); }},
        {"ToolButton10", [this] { ToolButton("ToolButton10")->click(); }},
        {"Print3", [] { fCarVantel->Print3->Click(); }},
    };
    for (const auto& [name, click] : senders) {
        SCOPED_TRACE(name);
        GoToOrder(kInvoice7);
        const QString text = PreviewText(click);
        const QString squeezed = text.simplified();
        for (const char* present :
             {"Фактура", "КОПИЕ", "№ 0000000007.", "Получател / Възложител", "Доставчик / Изпълнител",
              "Георгиев ЕООД", "Георги Георгиев", "200300400", "2003004000", "Варна, ул. Морска 5", "Вантел Сервиз",
              "Петър Петров", "111222333", "1112223330", "София, бул. Витоша 10", "Маслен филтър", "Масло 5W40",
              "Труд", "Банка : Първа банка", "IBAN : BG18FINV91501014771636", "BIC : FINVBGSF",
              "Тел. за връзка : 02 9876543", "Вид плащане : В брой", "стр. 1"})
            EXPECT_TRUE(squeezed.contains(QString::fromUtf8(present))) << present << "\n" << text.toStdString();
        // Line by line: price × quantity, and the net value after the discount.
        EXPECT_EQ(LinesWith(text, QStringLiteral("Маслен филтър")), QStringList{"1 Маслен филтър бр. 2 12.50 10 25.00 22.50"});
        // The filter line is 2 × 12.50 = 25.00 and 22.50 after its 10 discount; the oil line is 4
        // × 18.00 = 72.00 with none. Together 94.50, so the remaining 60.00 of the 154.50 comes
        // from the other line, labour. VAT is 154.50 × 20% = 30.90, and 154.50 + 30.90 = 185.40.
        EXPECT_EQ(LinesWith(text, QStringLiteral("Масло 5W40")), QStringList{"2 Масло 5W40 л 4 18.00 0 72.00 72.00"});
        for (const char* total : {"Сума : 154.50", "ДДС 20% : 30.90", "Всичко : 185.40",
                                  "Словом : Сто осемдесет и пет лева и 40 стотинки"})
            EXPECT_TRUE(squeezed.contains(QString::fromUtf8(total))) << total;
        // The car is the order sheet's, not the invoice's.
        for (const char* absent : {"CA1234AB", "дизел", "Щ-77", "ПРОФОРМА", "ОРИГИНАЛ", "Клиент тел./fax"})
            EXPECT_FALSE(text.contains(QString::fromUtf8(absent))) << absent;
        // Opening the preview must not move the main window off the order.
        EXPECT_EQ(ShownOrder(), kInvoice7);
    }
}

// VAT numbers of 12 and 15 characters and 13- and 15-digit company numbers, typed into the own
// firms and the clients windows, are stored whole and printed whole on the invoice.
TEST_F(PrintOrderTest, WholeVatAndCompanyNumbersAreStoredAndPrinted)
{
    const struct {
        const char* vat;
        const char* bulstat;
    } cases[] = {{"BG1234567890", "1234567890123"}, {"DE1234567890123", "123456789012345"}};
    // The box is checked without running its change handler, and stays blocked for the whole test.
    const QSignalBlocker quiet(fSetings->cbChangeSaleData);
    fSetings->cbChangeSaleData->setChecked(true);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.vat);
        const QString vat = QString::fromLatin1(c.vat);
        const QString bulstat = QString::fromLatin1(c.bulstat);
        // The firm's numbers are made to differ from the client's: "BG1234567890" gives
        // "AT1234567890", and "1234567890123" gives "1234567890129" by replacing the last digit
        // with 9.
        const QString firmVat = QStringLiteral("AT") + vat.mid(2);
        const QString firmBulstat = bulstat.left(bulstat.size() - 1) + QLatin1Char('9');
        const auto typeInto = [](TDBGrid* grid, TDaoTable* table,
                                 std::initializer_list<std::pair<const char*, QString>> cells) {
            // Both windows edit row 1; each cell is typed as a person would, then Post stores the
            // row.
            ASSERT_TRUE(table->Locate(QStringLiteral("id"), 1, {}));
            for (const auto& [field, text] : cells) TypeIntoCell(grid, table->FieldByName(QString::fromLatin1(field)), text);
            table->Post();
        };
        // The handler is in place before the menu click that follows opens the window; mrCancel
        // closes it after typing.
        host_.OnForm(QStringLiteral("fFirmSet"), [&](TForm&) {
            typeInto(fFirmSet->DBGrid1, DM->tblMyFirm, {{"mytax_num", firmVat}, {"mybulstat", firmBulstat}});
            return mrCancel;
        });
        fCarVantel->N10->Click();
        host_.OnForm(QStringLiteral("fClients"), [&](TForm&) {
            typeInto(fClients->DBGrid1, DM->tblClient, {{"tax_num", vat}, {"bulstat", bulstat}});
            return mrCancel;
        });
        fCarVantel->Client1->Click();
        // Read back from the database, so the full lengths must have reached storage, not only the
        // grid.
        EXPECT_EQ(Rows(QStringLiteral("SELECT tax_num, bulstat FROM client WHERE id=1")), (TRows{{vat, bulstat}}));
        EXPECT_EQ(Rows(QStringLiteral("SELECT mytax_num, mybulstat FROM myfirm WHERE id=1")),
                  (TRows{{firmVat, firmBulstat}}));

        GoToOrder(kInvoice7);
        const QString text = PreviewText([] { fCarVantel->fbtView->Click(); }).simplified();
        // All four numbers must also appear whole on the printed invoice.
        for (const QString& number : {vat, bulstat, firmVat, firmBulstat})
            EXPECT_TRUE(text.contains(number)) << number.toStdString() << "\n" << text.toStdString();
    }
}

// The pro-forma totals 12.50 + 20% = 15.00; the order sheet shows the order number 42 and the car,
// not the invoice number 7; at VAT 0 no "% :" line prints and the sum equals the total, 45.00.
TEST_F(PrintOrderTest, TheProFormaTheOrderSheetAndAZeroRateInvoice)
{
    const struct {
        const char* name;
        int order;
        bool orderSheet;
        std::vector<const char*> present;
        std::vector<const char*> absent;
    } cases[] = {
        {"a pro-forma, finished on the way",
         kProForma43,
         false,
         {"Фактура", "ПРОФОРМА", "№ 0000000043.", "Маринова ООД", "Сума : 12.50", "ДДС 20% : 2.50", "Всичко : 15.00",
          "Словом : Петнадесет лева и 0 стотинки"},
         {"КОПИЕ", "P5678BB"}},
        {"the order sheet of an invoice",
         kInvoice7,
         true,
         {"Поръчка", "№ 0000000042.", "Автомобил № CA1234AB", "Гориво : дизел", "Щета № Щ-77",
          "Клиент тел./fax : 0888123456", "Всичко : 185.40"},
         {"КОПИЕ", "ПРОФОРМА", "ОРИГИНАЛ", "0000000007."}},
        {"an invoice at VAT 0", kZeroVat, false, {"КОПИЕ", "№ 0000000003.", "Сума : 45.00", "Всичко : 45.00"}, {"% :"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GoToOrder(c.order);
        const QString text = PreviewText([&] {
            if (c.orderSheet)
                fCarVantel->fbtViewDelivery->Click();
            else
                fCarVantel->fbtView->Click();
        });
        QString squeezed = text.simplified();
        for (const char* present : c.present)
            EXPECT_TRUE(squeezed.contains(QString::fromUtf8(present))) << present << "\n" << text.toStdString();
        for (const char* absent : c.absent) EXPECT_FALSE(text.contains(QString::fromUtf8(absent))) << absent;
    }
    // Viewing the pro-forma finished it on the way: invoice_accept is now -1.
    EXPECT_EQ(Rows(QStringLiteral("SELECT invoice_accept FROM sale WHERE id=2")), (TRows{{"-1"}}));
}

// Each case ticks the copy and the question settings, answers the question it expects with Yes,
// and checks that each new file holds its own kind and the invoice number, and that only the copy
// says КОПИЕ.
TEST_F(PrintOrderTest, TheInvoicePrintsTheOriginalThenTheCopy)
{
    const struct {
        const char* name;
        bool autoCopy;
        bool messages;
        QStringList kinds;
        const QString* question;
    } cases[] = {
        {"with the copy", true, true, {"ОРИГИНАЛ", "КОПИЕ"}, &kAskWithCopy},
        {"without the copy", false, true, {"ОРИГИНАЛ"}, &kAskOriginal},
        {"unasked", true, false, {"ОРИГИНАЛ", "КОПИЕ"}, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GoToOrder(kInvoice7);
        host_.ClearShown();
        // Files printed by earlier cases are counted off, so only this click's are checked.
        const int before = int(host_.PrintedFiles().size());
        Tick(fSetings->cbAutoDPrint, c.autoCopy);
        Tick(fSetings->cbMessages, c.messages);
        if (c.question) host_.AnswerQuestion(*c.question, mrYes);
        fCarVantel->fbtPrint->Click();
        const QStringList printed = host_.PrintedFiles().mid(before);
        ASSERT_EQ(printed.size(), c.kinds.size());
        for (int i = 0; i < printed.size(); ++i) {
            const QString text = PdfText(printed[i]);
            EXPECT_TRUE(text.contains(c.kinds[i])) << i;
            EXPECT_TRUE(text.contains(QStringLiteral("0000000007."))) << i;
            EXPECT_EQ(text.contains(QStringLiteral("КОПИЕ")), c.kinds[i] == QStringLiteral("КОПИЕ")) << i;
        }
        // A question appears only when messages are on, whichever of the two it is.
        EXPECT_EQ(Shown(kAskWithCopy) || Shown(kAskOriginal), c.question != nullptr);
        // Printing must re-enable the lines' controls it disabled, even between cases.
        EXPECT_FALSE(DM->tblSaleDetail->ControlsDisabled());
    }
    // Answered No: nothing printed.
    Tick(fSetings->cbMessages, true);
    const int before = int(host_.PrintedFiles().size());
    // Answered No, the print stops before anything reaches the printer.
    host_.AnswerQuestion(kAskWithCopy, mrNo);
    Tick(fSetings->cbAutoDPrint, true);
    fCarVantel->fbtPrint->Click();
    EXPECT_EQ(int(host_.PrintedFiles().size()), before);
}

// With no printer the program asks for a file name; this one lies in a folder that does not exist,
// so one print dialog, one file dialog and the failure message appear, no file is written and the
// copy is never attempted.
TEST_F(PrintOrderTest, AFailedPrintSaysWhyPrintsNoCopyAndLeavesTheLinesWorking)
{
    GoToOrder(kInvoice7);
    Tick(fSetings->cbMessages, false);
    // No printer, and the file named in its place cannot be written.
    host_.SetPrinterAvailable(false);
    host_.AnswerFile(Path("no-such-folder/invoice.pdf"));
    fCarVantel->fbtPrint->Click();
    EXPECT_TRUE(host_.PrintedFiles().isEmpty());
    EXPECT_EQ(host_.CountOf(TShownRecord::Print), 1);
    EXPECT_EQ(host_.CountOf(TShownRecord::FileDialog), 1);
    EXPECT_TRUE(Shown(kPrintFailed));
    EXPECT_FALSE(DM->tblSaleDetail->ControlsDisabled());
}

// Without a printer each document asks for its own file name, answered in the order queued; the
// files are removed first so ones from an earlier run cannot pass the read-back. The preview of
// ToolButton10 prints the copy alone.
TEST_F(PrintOrderTest, WithoutAPrinterTheDocumentsGoToThePdfFilesThePersonNames)
{
    const QString original = QStringLiteral("Фактура 0000000007 ОРИГИНАЛ.pdf");
    const QString copy = QStringLiteral("Фактура 0000000007 КОПИЕ.pdf");
    const QString orderSheet = QStringLiteral("Поръчка 0000000042.pdf");
    const struct {
        const char* name;
        std::function<void()> print;
        QStringList files;  // offered and written, in order
        QStringList texts;  // read back from each
    } cases[] = {
        {"the invoice and its copy", [] { fCarVantel->fbtPrint->Click(); }, {original, copy}, {"ОРИГИНАЛ", "КОПИЕ"}},
        {"the preview of \"Печат\"",
         [this] {
             PrintFromThePreview();
             ToolButton("ToolButton10")->click();
         },
         {copy},
         {"КОПИЕ"}},
        {"the order sheet",
         [this] {
             PrintFromThePreview();
             fCarVantel->fbtViewDelivery->Click();
         },
         {orderSheet},
         {"Автомобил № CA1234AB"}},
    };
    Tick(fSetings->cbMessages, false);
    host_.SetPrinterAvailable(false);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GoToOrder(kInvoice7);
        host_.ClearShown();
        for (const QString& file : c.files) {
            QFile::remove(Path(file.toUtf8().constData()));
            host_.AnswerFile(Path(file.toUtf8().constData()));
        }
        c.print();
        QStringList offered;
        for (const TShownRecord& shown : host_.Shown())
            if (shown.Kind == TShownRecord::FileDialog) offered << shown.Name;
        EXPECT_EQ(offered, c.files);
        // No message may appear on the way; the joined texts are shown if one does.
        EXPECT_EQ(host_.CountOf(TShownRecord::Message), 0) << host_.Texts().join(QLatin1Char('|')).toStdString();
        for (int i = 0; i < c.files.size(); ++i) {
            const QString text = PdfText(Path(c.files[i].toUtf8().constData()));
            EXPECT_TRUE(text.contains(c.texts[i])) << i << text.toStdString();
            EXPECT_TRUE(text.contains(QStringLiteral("Маслен филтър"))) << i;
        }
    }
}

// Each refused case opens no preview; an order without lines is refused with no message at all.
TEST_F(PrintOrderTest, AnOrderThatIsNoFinishedNumberedInvoiceIsRefused)
{
    const struct {
        const char* name;
        int order;
        bool dirty;
        bool orderSheet;
        const QString* message;
    } cases[] = {
        {"finished without a number", kNoNumber46, false, false, &kNoNumber},
        {"the order sheet of an invoice without a number", kNoNumber46, false, true, &kNoNumber},
        {"changed since its finish", kInvoice7, true, false, &kUnfinished},
        {"a finish refused for short stock", kShortStock, false, false, &kUnfinished},
        {"no lines", kNoLines, false, false, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GoToOrder(c.order);
        app::OrderDirty = c.dirty;
        host_.ClearShown();
        const QString text = PreviewText([&] {
            if (c.orderSheet)
                fCarVantel->fbtViewDelivery->Click();
            else
                fCarVantel->fbtView->Click();
        });
        EXPECT_TRUE(text.isEmpty());
        EXPECT_EQ(PreviewsShown(), 0);
        if (c.message)
            EXPECT_TRUE(Shown(*c.message)) << host_.Texts().join(" | ").toStdString();
        else
            EXPECT_TRUE(host_.Texts().isEmpty()) << host_.Texts().join(" | ").toStdString();
        // Reset so a dirty flag set for one case cannot leak into the checks that follow the loop.
        app::OrderDirty = false;
    }
    // The refused finish left the order unfinished, and nothing was printed for it.
    EXPECT_EQ(Rows(QStringLiteral("SELECT invoice_accept FROM sale WHERE id=6")), (TRows{{"0"}}));
    EXPECT_TRUE(host_.PrintedFiles().isEmpty());
}

TEST_F(PrintOrderTest, ThePrintoutReadsTheOrdersOwnRowsAndTheWindowStaysOnIt)
{
    // A car picked before: its bookmark has the row key of order 1, never a sale's.
    DM->tblCar->SetKeyFields(QStringLiteral("id"));
    ASSERT_TRUE(DM->tblCar->FindKey({QStringLiteral("1")}));
    // The shared bookmark points at car 1, and the client table is moved to client 1; the printout
    // of order 3 must still use its own client and firm, and the window must stay on order 3.
    app::SharedBookmark = DM->tblCar->GetBookmark();
    GoToOrder(kZeroVat);
    // A list window left the clients table on another client.
    DM->tblClient->SetKeyFields(QStringLiteral("id"));
    ASSERT_TRUE(DM->tblClient->FindKey({QStringLiteral("1")}));
    DM->tblSaleDetail->First();
    const QString text = PreviewText([] { fCarVantel->fbtView->Click(); });
    EXPECT_TRUE(text.contains(QStringLiteral("Маринова ООД")));
    EXPECT_FALSE(text.contains(QStringLiteral("Георгиев ЕООД")));
    EXPECT_TRUE(text.contains(QStringLiteral("Вантел Търговия")));
    EXPECT_EQ(ShownOrder(), kZeroVat);
    EXPECT_EQ(fCarVantel->dbeFirmName->Text(), QStringLiteral("Маринова ООД"));

    // An order whose car and client are gone prints them empty.
    Execute(QStringLiteral("UPDATE sale SET car_id=99, client_id=NULL WHERE id=1"));
    DM->tblSale->Refresh();
    GoToOrder(kInvoice7);
    const QString sheet = PreviewText([] { fCarVantel->fbtViewDelivery->Click(); });
    ASSERT_FALSE(sheet.isEmpty());
    for (const char* absent : {"CA1234AB", "P5678BB", "Георгиев ЕООД", "Маринова ООД"})
        EXPECT_FALSE(sheet.contains(QString::fromUtf8(absent))) << absent;
    EXPECT_TRUE(sheet.contains(QStringLiteral("Вантел Сервиз")));
}

// Each preview is titled after the document it shows: its heading, number and kind.
TEST_F(PrintOrderTest, EachPreviewIsTitledAfterItsDocument)
{
    Tick(fSetings->cbMessages, false);
    const struct {
        TOrder order;
        // A member pointer, resolved against fCarVantel when each case runs.
        TFlatButton* TfCarVantel::*button;
        const char* title;
    } cases[] = {
        {kInvoice7, &TfCarVantel::fbtView, "Преглед - Фактура 0000000007 КОПИЕ"},
        {kInvoice7, &TfCarVantel::fbtViewDelivery, "Преглед - Поръчка 0000000042"},
        {kInvoice7, &TfCarVantel::fbtTask, "Преглед - Приемо - предавателен протокол"},
        {kProForma43, &TfCarVantel::fbtView, "Преглед - Фактура 0000000043 ПРОФОРМА"},
        {kInvoice7, &TfCarVantel::fbtView, "Преглед - Фактура 0000000007 КОПИЕ"},
    };
    for (const auto& c : cases) {
        TFlatButton* button = fCarVantel->*c.button;
        SCOPED_TRACE(button->objectName().toStdString());
        GoToOrder(c.order);
        QString title;
        // The caption is read as the preview opens, then mrOk closes it.
        host_.OnForm(QStringLiteral("ReportPreview"), [&title](TForm& preview) {
            title = preview.Caption();
            return mrOk;
        });
        button->Click();
        EXPECT_EQ(title, QString::fromUtf8(c.title));
    }
}

TEST_F(PrintOrderTest, ThePrintLeavesTheLinesOnTheirRow)
{
    GoToOrder(kInvoice7);
    DM->tblSaleDetail->First();
    // The cursor is put on the second line, the oil; each print must leave it there and the lines'
    // controls enabled.
    DM->tblSaleDetail->Next();
    const QString line = DM->tblSaleDetail->FieldByName(QStringLiteral("article_name"))->AsString();
    ASSERT_EQ(line, QStringLiteral("Масло 5W40"));
    Tick(fSetings->cbMessages, false);
    for (TFlatButton* button : {fCarVantel->fbtView, fCarVantel->fbtPrint, fCarVantel->fbtTask}) {
        SCOPED_TRACE(button->objectName().toStdString());
        PreviewText([button] { button->Click(); });
        EXPECT_EQ(DM->tblSaleDetail->FieldByName(QStringLiteral("article_name"))->AsString(), line);
        EXPECT_FALSE(DM->tblSaleDetail->ControlsDisabled());
    }
}

TEST_F(PrintOrderTest, TheComposerAndTaxDatePrintOnlyWithTheComposerBox)
{
    GoToOrder(kInvoice7);
    const QString with = PreviewText([] { fCarVantel->fbtView->Click(); });
    Tick(fSetings->cbMessages, false);
    fCarVantel->cbxSastavil_mol->SetChecked(false);
    const QString without = PreviewText([] { fCarVantel->fbtView->Click(); });
    // With the composer box the name prints twice, without it once; the tax-date line carries two
    // dots with the box and none without it.
    EXPECT_EQ(with.count(QStringLiteral("Петър Петров")), 2);
    EXPECT_EQ(without.count(QStringLiteral("Петър Петров")), 1);
    EXPECT_EQ(LinesWith(with, QStringLiteral("Дата на данъчно събитие")).join('|').count(QLatin1Char('.')), 2);
    EXPECT_EQ(LinesWith(without, QStringLiteral("Дата на данъчно събитие")).join('|').count(QLatin1Char('.')), 0);
}

// The work task lists lines without prices and marks labour as "V"; printing it must neither
// finish nor number an order, and it still prints for an order with no lines.
TEST_F(PrintOrderTest, TheWorkTaskMarksLabourAndCarriesTheLetterhead)
{
    GoToOrder(kInvoice7);
    const QString text = PreviewText([] { fCarVantel->fbtTask->Click(); });
    const QString squeezed = text.simplified();
    for (const char* present :
         {"Приемо - предавателен протокол", "Клиент: Георгиев ЕООД", "Изпълнител Вантел Сервиз", "Автомобил № CA1234AB",
          "Рама № WOL123", "Гориво : дизел", "Щета № Щ-77", "№ 42", "Труд", "Изпълнител", "ДРАСКОТИНИ", "ВДЛЪБНАТИНИ",
          "Препоръки :", "Дата за предаване:", "Приел :", "Предал :", "Подпис :", "Изисквания на клиента:",
          "Антетка : Автосервиз Вантел, ремонт и диагностика", "стр. 1"})
        EXPECT_TRUE(squeezed.contains(QString::fromUtf8(present))) << present << "\n" << text.toStdString();
    EXPECT_EQ(LinesWith(text, QStringLiteral("Маслен филтър")), QStringList{"1 Маслен филтър бр. 2"});
    EXPECT_EQ(LinesWith(text, QStringLiteral("Масло 5W40")), QStringList{"2 Масло 5W40 л 4"});
    EXPECT_EQ(LinesWith(text, QStringLiteral("ч.")), QStringList{"3 Труд ч. 1.5 V"});
    // Nothing finished or numbered, and an order without lines still gets its protocol.
    EXPECT_EQ(Rows(QStringLiteral("SELECT invoice_accept, invoice_num FROM sale WHERE id=4")), (TRows{{"0", "0"}}));
    GoToOrder(kNoLines);
    EXPECT_TRUE(PreviewText([] { fCarVantel->fbtTask->Click(); }).contains(QStringLiteral("Приемо - предавателен протокол")));
    EXPECT_EQ(Rows(QStringLiteral("SELECT invoice_accept, invoice_num FROM sale WHERE id=4")), (TRows{{"0", "0"}}));
}

// Detail row 5 is the zero-VAT order's line, so its price is the sum. 2147483648 is one past the
// largest 32-bit int and is still spelled; 2013 is spelled; at 1000000000000 the words stay empty.
// A long words line wraps, so its rest follows the sum.
TEST_F(PrintOrderTest, TheWordsLineSpellsLargeTotalsAndStaysEmptyBeyondThem)
{
    // A long line wraps: its second line comes after the sum's.
    const std::pair<const char*, std::vector<const char*>> cases[] = {
        {"2147483648",
         {"Словом : Два милиарда сто четиридесет и седем милиона Сума : 2147483648.00 четиристотин осемдесет и три "
          "хиляди шестстотин четиридесет и осем лева и 0 стотинки"}},
        {"2013", {"Словом : Две хиляди и тринадесет лева и 0 стотинки Сума : 2013.00"}},
        {"1000000000000", {"Словом : Сума : 1000000000000.00"}},
    };
    for (const auto& [price, parts] : cases) {
        SCOPED_TRACE(price);
        Execute(QStringLiteral("UPDATE sale_detail SET sale_price=%1 WHERE id=5").arg(QString::fromLatin1(price)));
        DM->tblSale->Refresh();
        GoToOrder(kZeroVat);
        const QString text = PreviewText([] { fCarVantel->fbtView->Click(); }).simplified();
        for (const char* part : parts) EXPECT_TRUE(text.contains(QString::fromUtf8(part))) << text.toStdString();
    }
}

TEST_F(PrintOrderTest, CapitalizeFirst)
{
    // Only the first character is uppercased: Latin and Cyrillic letters change, a leading digit
    // or capital stays, the empty string stays empty, and "ёж" is expected unchanged.
    const std::pair<const char*, const char*> cases[] = {
        {"сто лева", "Сто лева"}, {"яко", "Яко"}, {"abc", "Abc"}, {"z", "Z"},
        {"1 лев", "1 лев"},       {"Сто", "Сто"}, {"", ""},       {"ёж", "ёж"},
    };
    for (const auto& [text, capitalized] : cases)
        EXPECT_EQ(TfCarVantel::CapitalizeFirst(QString::fromUtf8(text)), QString::fromUtf8(capitalized)) << text;
}

}  // namespace
