/*
 * Drives the order window's finish, invoicing, annulling, deleting and status controls against a
 * stock fixture, then checks what reached the database. Each test builds orders with NewOrder from
 * lines of lot, quantity, price, discount and a field that service lines set to -1, calls the
 * window's handlers, and reads stored values back through Field, Rows, Scalar and Reminders and
 * messages through Shown. Direct database edits made with Execute are followed by a refresh of
 * tblSale and ShowCurrentSale or GoToOrder, so the window shows them before acting. Host answers
 * are queued before the handler that asks. Failures are injected through triggers or wrapped
 * dataset hooks, and stores by another station through nested statements; the hooks and triggers
 * are removed right after the finish.
 */
#include "StockOrderFixture.h"

#include "platform/toolkit/gui/DBGrid.h"

namespace {

using FinishOrderTest = StockOrderTest;

TEST_F(FinishOrderTest, AFinishStoresTheTypedCarAndClientStampsTheOrderAndLocksIt)
{
    // 3 × 12.5 at 10% off gives 33.75, and the service line adds 30, for a net of 63.75.
    const qint32 order = NewOrder({{"2", 3, 12.5, 10}, {"4", 1, 30, 0, "-1"}});
    fCarVantel->dbcbMark->SetText(QStringLiteral("Opel"));
    fCarVantel->dbeCarNumber->SetText(QStringLiteral("CA7777KX"));
    fCarVantel->dbeName->SetText(QStringLiteral("Георги Георгиев"));
    // Marks the typed car and client as edited, so the finish stores them rather than keeping the
    // order's old ones.
    app::CarEdited = app::ClientEdited = true;
    // The finish itself, with no sender.
    fCarVantel->Commit1Click(nullptr);

    EXPECT_EQ(Rows(QStringLiteral("SELECT car.car_number, client.name FROM sale, car, client "
                                  "WHERE sale.id=%1 AND car.id=sale.car_id AND client.id=sale.client_id")
                       .arg(order)),
              (TRows{{"CA7777KX", "Георги Георгиев"}}));
    // 63.75 net plus tax 12.75 gives 76.5.
    EXPECT_EQ(Field(order, "sum_sale_total"), QStringLiteral("76.5"));
    // 12.75 is 20% of 63.75, so the firm's rate in the fixture is 20.
    EXPECT_EQ(Field(order, "tax_value"), QStringLiteral("12.75"));
    EXPECT_EQ(Field(order, "sale_num"), QStringLiteral("1"));
    // -1 is the stored true of these flag columns; 0 is false.
    EXPECT_EQ(Field(order, "invoice_accept"), QStringLiteral("-1"));
    EXPECT_EQ(Field(order, "cashbox_num"), QStringLiteral("1"));
    EXPECT_EQ(Field(order, "seller_id"), QStringLiteral("1"));
    EXPECT_EQ(Scalar(QStringLiteral("SELECT CAST(sale_date AS INTEGER) FROM sale WHERE id=%1").arg(order)),
              static_cast<qint64>(Date()));
    EXPECT_EQ(Reminders(order), (QStringList{"5", "1000"}));
    EXPECT_TRUE(app::OrderLocked);
    EXPECT_TRUE(fCarVantel->cbxFinnished->Checked());
    EXPECT_TRUE(Shown(kFinished));
}

TEST_F(FinishOrderTest, AnOrderShortOfStockIsRefusedAndStaysOpen)
{
    // The cases run in a row on the same stock. A refused order's lines are deleted at the end of
    // its case, and an accepted order's taken stock stays for the cases after it.
    const struct {
        const char* name;
        std::vector<TLine> lines;
        bool finished;
        QStringList reminders;
    } cases[] = {
        {"six from a lot of five", {{"2", 6, 12.5}}, false, {"5"}},
        {"two and three from a lot of four", {{"3", 2, 12.5}, {"3", 3, 12.5}}, false, {"1", "2"}},
        {"two and two from a lot of four", {{"3", 2, 12.5}, {"3", 2, 12.5}}, true, {"2", "2"}},
        {"a service without a lot", {{"NULL", 2, 30, 0, "-1"}}, true, {"0"}},
        {"a typed line never picked", {{"NULL", 1, 10}}, false, {"0"}},
        {"a line whose lot has gone", {{"99", 1, 10}}, false, {"0"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        host_.ClearShown();
        // A lot of "NULL" stores a line with no lot. The service case still finishes, while a
        // plain line with no lot, or with lot 99 that does not exist, is refused.
        const qint32 order = NewOrder(c.lines);
        fCarVantel->Commit1Click(nullptr);
        EXPECT_EQ(Field(order, "invoice_accept"), c.finished ? QStringLiteral("-1") : QStringLiteral("0"));
        EXPECT_EQ(Reminders(order), c.reminders);
        // The short-of-stock message is shown exactly when the order is refused.
        EXPECT_EQ(Shown(kShort), !c.finished);
        EXPECT_EQ(app::OrderLocked, c.finished);
        EXPECT_EQ(fCarVantel->cbxFinnished->Checked(), c.finished);
        // The stamps stay on a refused order.
        EXPECT_NE(Field(order, "sum_sale_total"), QString());
        EXPECT_NE(Field(order, "sale_num"), QString());
        // The next order's lines are not this one's.
        if (!c.finished) Execute(QStringLiteral("DELETE FROM sale_detail WHERE sale_id=%1").arg(order));
    }
}

// The invoice number is one above the highest of the same book and firm, annulled invoices
// included: 46 after an annulled 45. Other firms and books are ignored.
TEST_F(FinishOrderTest, AnInvoiceTakesTheNextNumberOfItsBookAndFirm)
{
    const struct {
        const char* name;
        std::vector<std::tuple<int, int, int, bool>> existing;  // number, book, firm, annulled
        bool messages;
        TModalResult answer;
        bool nullBook;
        const char* number;
        bool invoice;
    } cases[] = {
        {"an empty book", {}, true, mrYes, false, "1", true},
        {"an annulled 45 above a finished 41", {{41, 0, 1, false}, {45, 0, 1, true}}, true, mrYes, false, "46", true},
        {"another firm's higher number", {{41, 0, 1, false}, {70, 0, 2, false}}, true, mrYes, false, "42", true},
        {"another book's higher number", {{41, 0, 1, false}, {70, 3, 1, false}}, true, mrYes, false, "42", true},
        {"no messages", {{41, 0, 1, false}}, false, mrNone, false, "", true},
        {"answered No", {{41, 0, 1, false}}, true, mrNo, false, "", true},
        {"a Null book", {{41, 0, 1, false}}, true, mrYes, true, "42", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case starts from no orders, so only the listed invoices count.
        ClearOrders();
        for (const auto& [number, book, firm, annulled] : c.existing) StoreInvoice(number, book, firm, annulled);
        host_.ClearShown();
        const qint32 order = NewOrder({{"4", 1, 30, 0, "-1"}});
        if (c.nullBook) {
            // A book of NULL is stored as 0 by the finish and numbered within book 0, giving 42.
            Execute(QStringLiteral("UPDATE sale SET kochan_num=NULL WHERE id=%1").arg(order));
            DM->tblSale->Refresh();
            fCarVantel->ShowCurrentSale();
        }
        // With messages off, the invoice question is not asked and no number is drawn, though the
        // order is still stored as an invoice.
        Tick(fSetings->cbMessages, c.messages);
        fCarVantel->cbxInvoice->SetChecked(true);
        // The queued answer decides whether a number is drawn: No leaves it empty, like the
        // no-messages case.
        if (c.messages) host_.AnswerQuestion(kToInvoice, c.answer);
        fCarVantel->Commit1Click(nullptr);
        // Messages are switched back on so the next case starts from the fixture's setting.
        Tick(fSetings->cbMessages, true);
        EXPECT_EQ(Field(order, "invoice_num"), QString::fromLatin1(c.number));
        EXPECT_EQ(Field(order, "kochan_num"), QStringLiteral("0"));
        EXPECT_EQ(Field(order, "invoice"), c.invoice ? QStringLiteral("-1") : QStringLiteral("0"));
        // An invoice date is stored exactly when a number is.
        EXPECT_EQ(Field(order, "invoice_date").isEmpty(), QString::fromLatin1(c.number).isEmpty());
        EXPECT_EQ(Field(order, "invoice_accept"), QStringLiteral("-1"));
    }
}

// Only a finished, unannulled invoice of the same book and firm blocks a typed number; the number
// is trimmed first. Empty or 0 passes, and any text that is not a plain number is refused before
// the database is asked.
TEST_F(FinishOrderTest, ATypedNumberOfAnotherInvoiceIsRefusedAndNothingElseIs)
{
    const struct {
        const char* name;
        int book;
        int firm;
        bool annulled;
        bool finished;
        const char* typed;
        bool refused;
        const char* message;
    } cases[] = {
        {"a finished invoice", 0, 1, false, true, "42", true, "Фактура с №42 от кочан №0 вече съществува!"},
        {"blanks around", 0, 1, false, true, " 42 ", true, "Фактура с №42 от кочан №0 вече съществува!"},
        {"an annulled invoice", 0, 1, true, true, "42", false, nullptr},
        {"an unfinished order", 0, 1, false, false, "42", false, nullptr},
        {"another book", 5, 1, false, true, "42", false, nullptr},
        {"another firm", 0, 2, false, true, "42", false, nullptr},
        {"no number", 0, 1, false, true, "", false, nullptr},
        {"zero", 0, 1, false, true, "0", false, nullptr},
        {"not a number", 0, 1, false, true, "4x", true, "Невалиден номер на фактура !"},
        {"pasted SQL", 0, 1, false, true, "1 OR 1=1", true, "Невалиден номер на фактура !"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ClearOrders();
        // The one existing invoice, number 42, with the case's book, firm and state.
        StoreInvoice(42, c.book, c.firm, c.annulled, c.finished);
        host_.ClearShown();
        const qint32 order = NewOrder({{"4", 1, 30, 0, "-1"}});
        // The stamps as concatenated text, to prove a refusal writes none of them.
        const QString before = Field(order, "sale_num") + Field(order, "invoice_accept") + Field(order, "sum_sale_total");
        fCarVantel->cbxInvoice->SetChecked(true);
        fCarVantel->DBE_invoice_num->SetText(QString::fromUtf8(c.typed));
        // No is answered so that an accepted typed number is kept rather than drawn anew.
        host_.AnswerQuestion(kToInvoice, mrNo);
        fCarVantel->Commit1Click(nullptr);
        EXPECT_EQ(Field(order, "invoice_accept") == QLatin1String("-1"), !c.refused);
        if (c.refused) {
            EXPECT_TRUE(Shown(QString::fromUtf8(c.message)));
            EXPECT_EQ(Field(order, "sale_num") + Field(order, "invoice_accept") + Field(order, "sum_sale_total"), before);
            // Still one row with 42: the typed duplicate was not stored, and the pasted condition
            // matched no others.
            EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM sale WHERE invoice_num=42")), 1);
        }
        // Only the duplicate refusal resets the number edit to "0"; a badly formed number leaves
        // it as typed.
        if (c.refused && QByteArray(c.message).startsWith("Фактура")) {
            EXPECT_EQ(fCarVantel->DBE_invoice_num->Text(), QStringLiteral("0"));
        }
    }
}

TEST_F(FinishOrderTest, AnOrdersOwnNumberIsNotItsDuplicate)
{
    const qint32 order = NewOrder({{"4", 1, 30, 0, "-1"}});
    // The order already carries 42 as a finished invoice; its own row must not count as the
    // duplicate.
    Execute(QStringLiteral("UPDATE sale SET invoice_num=42, invoice_accept=-1, invoice=-1 WHERE id=%1").arg(order));
    DM->tblSale->Refresh();
    fCarVantel->ShowCurrentSale();
    fCarVantel->cbxInvoice->SetChecked(true);
    fCarVantel->Commit1Click(nullptr);
    EXPECT_EQ(Field(order, "invoice_num"), QStringLiteral("42"));
    EXPECT_TRUE(Shown(kFinished));
}

// The invoice number is drawn only when the finish writes, after both questions. An invoice stored
// meanwhile by another station is therefore skipped rather than duplicated.
TEST_F(FinishOrderTest, AnotherStationsInvoiceStoredWhileTheCashBoxIsAskedKeepsItsNumber)
{
    StoreInvoice(41, 0, 1);
    const qint32 order = NewOrder({{"4", 1, 30, 0, "-1"}});
    Execute(QStringLiteral("UPDATE sale SET cashbox_num=7 WHERE id=%1").arg(order));
    DM->tblSale->Refresh();
    fCarVantel->ShowCurrentSale();
    fCarVantel->cbxInvoice->SetChecked(true);
    // Yes to both questions; while the cash box is asked, another station stores the next invoice.
    host_.OnForm(
        QStringLiteral("fMyMessage"),
        [this](TForm&) {
            // The handler answers both questions Yes. Only on the cash-box question does it store
            // invoice 43, so the finish sees 41 and 43 and takes 44.
            if (fMyMessage->Label1->Caption().contains(QStringLiteral("друга каса"))) StoreInvoice(43, 0, 1);
            return mrYes;
        },
        2);
    fCarVantel->Commit1Click(nullptr);
    // The number is drawn when the finish writes, after every question: the next one free.
    EXPECT_EQ(Field(order, "invoice_num"), QStringLiteral("44"));
    // The answer Yes moves the order from box 7 to this station's box 1.
    EXPECT_EQ(Field(order, "cashbox_num"), QStringLiteral("1"));
    // Three distinct numbers: 41, 43 and 44, with no two invoices sharing one.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT count(DISTINCT invoice_num) FROM sale WHERE invoice_num>0")), 3);
}

TEST_F(FinishOrderTest, ALinePostThatFailsStopsTheFinishAndLeavesTheOrderUnfinished)
{
    const qint32 order = NewOrder({{"2", 1, 12.5}});
    TDaoTable* lines = DM->tblSaleDetail;
    // The table's own hook is kept, so it can be chained and put back after the finish.
    const auto rule = lines->BeforePost;
    // The wrapped hook throws only once the order is marked finished, so the line saves made while
    // finishing fail and earlier posts do not.
    lines->BeforePost = [rule](TDataSet* dataset) {
        if (rule) rule(dataset);
        if (DM->tblSale->FieldByName(QStringLiteral("invoice_accept"))->AsBoolean())
            throw Exception(QStringLiteral("редът не може да се запише"));
    };
    fCarVantel->Commit1Click(nullptr);
    // Restored before the checks, so a failed expectation does not leave the throwing hook for
    // later tests.
    lines->BeforePost = rule;
    EXPECT_TRUE(Shown(kFailed + QStringLiteral("редът не може да се запише")));
    EXPECT_EQ(Field(order, "invoice_accept"), QStringLiteral("0"));
    EXPECT_FALSE(fCarVantel->cbxFinnished->Checked());
    EXPECT_FALSE(Shown(kFinished));
}

// The engine refuses one write of the finish: nothing of it is kept, no row is left in edit for
// the next move to post, the message gives the engine's reason, and the finish then succeeds.
TEST_F(FinishOrderTest, AFinishThatFailsAtAnyWriteLeavesTheOrderAsItWas)
{
    const struct {
        const char* name;
        const char* refuse;
    } cases[] = {
        {"the stamps", "BEFORE UPDATE OF tax_rate ON sale"},
        {"the totals", "BEFORE UPDATE OF sum_sale_total ON sale"},
        {"the invoice number", "BEFORE UPDATE OF invoice_num ON sale"},
        {"the invoice date", "BEFORE UPDATE OF invoice_date ON sale"},
        {"the sold mark", "BEFORE UPDATE OF seller_id ON sale"},
        {"a line's stock", "BEFORE UPDATE OF quantity_reminder ON sale_detail"},
    };
    // One text row holding every stamp and the lines' stock values, so a single comparison covers
    // all the writes the finish makes.
    const QString stamps = QStringLiteral(
        "SELECT coalesce(sale_num,'') || '|' || coalesce(tax_rate,'') || '|' || coalesce(sum_sale_total,'') || '|' || "
        "coalesce(invoice_num,'') || '|' || coalesce(invoice,'') || '|' || coalesce(invoice_accept,'') || '|' || "
        "coalesce(seller_id,'') || '|' || coalesce(last_modified,'') || '|' || "
        "(SELECT group_concat(quantity_reminder) FROM sale_detail WHERE sale_id=sale.id) FROM sale WHERE id=%1");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ClearOrders();
        const qint32 order = NewOrder({{"2", 1, 12.5}, {"3", 1, 12.5}});
        // A NULL sale number makes the finish write one, so the sale-number write is part of the
        // run.
        Execute(QStringLiteral("UPDATE sale SET sale_num=NULL WHERE id=%1").arg(order));
        DM->tblSale->Refresh();
        fCarVantel->ShowCurrentSale();
        const TRows before = Rows(stamps.arg(order));
        // Each trigger aborts the update of one column, and the database's message is the text
        // that must then be shown.
        Execute(QStringLiteral("CREATE TRIGGER refuse %1 BEGIN SELECT RAISE(ABORT, 'отказано'); END")
                    .arg(QString::fromLatin1(c.refuse)));
        host_.ClearShown();
        fCarVantel->cbxInvoice->SetChecked(true);
        host_.AnswerQuestion(kToInvoice, mrYes);
        fCarVantel->Commit1Click(nullptr);
        // Dropped before the checks, so the retry below can succeed.
        Execute(QStringLiteral("DROP TRIGGER refuse"));
        EXPECT_TRUE(Shown(kFailed)) << host_.Texts().join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(Shown(QStringLiteral("отказано")));
        EXPECT_FALSE(Shown(kFinished));
        EXPECT_EQ(Rows(stamps.arg(order)), before);
        // Neither table is left in edit, so no later move posts half of the finish.
        EXPECT_EQ(DM->tblSale->State(), dsBrowse);
        EXPECT_EQ(DM->tblSaleDetail->State(), dsBrowse);
        EXPECT_FALSE(fCarVantel->cbxFinnished->Checked());
        EXPECT_FALSE(app::OrderLocked);
        // The order on screen is the one as stored, and it finishes now.
        EXPECT_EQ(ShownOrder(), order);
        EXPECT_TRUE(DM->tblSale->FieldByName(QStringLiteral("sale_num"))->IsNull());
        host_.AnswerQuestion(kToInvoice, mrYes);
        fCarVantel->Commit1Click(nullptr);
        EXPECT_EQ(Field(order, "invoice_accept"), QStringLiteral("-1"));
        // The retry runs after ClearOrders, so the book is empty and the number is 1.
        EXPECT_EQ(Field(order, "invoice_num"), QStringLiteral("1"));
        EXPECT_EQ(Reminders(order), (QStringList{"5", "4"}));
    }
}

// The invoice number is drawn with the scratch query tblMyPersonalQuery; making its opening throw
// must stop the finish before anything is marked.
TEST_F(FinishOrderTest, AnInvoiceNumberThatCannotBeDrawnStopsTheFinish)
{
    const qint32 order = NewOrder({{"4", 1, 30, 0, "-1"}});
    TDaoTable* scratch = DM->tblMyPersonalQuery;
    const auto rule = scratch->BeforeOpen;
    // Every opening of the scratch query fails until the hook is restored.
    scratch->BeforeOpen = [](TDataSet*) { throw Exception(QStringLiteral("без връзка")); };
    fCarVantel->cbxInvoice->SetChecked(true);
    host_.AnswerQuestion(kToInvoice, mrYes);
    fCarVantel->Commit1Click(nullptr);
    scratch->BeforeOpen = rule;
    EXPECT_TRUE(Shown(kFailed));
    EXPECT_NE(Field(order, "invoice_accept"), QStringLiteral("-1"));
    EXPECT_EQ(Field(order, "invoice_num"), QString());
    EXPECT_FALSE(Shown(kFinished));
}

TEST_F(FinishOrderTest, TheFinishStoresTheShownCarAndTheFirmsPresentRate)
{
    const qint32 order = NewOrder({{"2", 3, 12.5, 10}, {"4", 1, 30, 0, "-1"}});
    Execute(QStringLiteral("UPDATE sale SET car_id=2, client_id=2 WHERE id=%1").arg(order));
    GoToOrder(order);
    Edit();
    // Another window moved the cars; the firm's rate changed since the order was made.
    DM->tblCar->First();
    // The firm's rate is changed after the order was made, so the finish must use 9 rather than
    // 20.
    Execute(QStringLiteral("UPDATE myfirm SET DDS=9 WHERE id=1"));
    DM->tblMyFirm->Refresh();
    // Marks the order as changed, so the finish stores the window's values.
    app::OrderDirty = true;
    fCarVantel->Commit1Click(nullptr);
    EXPECT_EQ(Field(order, "car_id"), QStringLiteral("2"));
    EXPECT_EQ(Field(order, "client_id"), QStringLiteral("2"));
    EXPECT_EQ(DM->tblCar->FieldByName(QStringLiteral("id"))->AsInteger(), 2);
    EXPECT_EQ(Field(order, "tax_rate"), QStringLiteral("9"));
    // 63.75 × 9% = 5.7375, rounded to 5.74.
    EXPECT_EQ(Field(order, "tax_value"), QStringLiteral("5.74"));
    // 63.75 + 5.74 = 69.49.
    EXPECT_EQ(Field(order, "sum_sale_total"), QStringLiteral("69.49"));
}

TEST_F(FinishOrderTest, AnOrderWithoutACarShownAfterOneWithACarKeepsNoCar)
{
    const qint32 withCar = NewOrder({{"4", 1, 30, 0, "-1"}});
    const qint32 order = NewOrder({{"4", 1, 30, 0, "-1"}});
    Execute(QStringLiteral("UPDATE sale SET car_id=1 WHERE id=%1").arg(withCar));
    // Showing the order with car 1 first loads that car into the window; the next order must not
    // keep it.
    GoToOrder(withCar);
    GoToOrder(order);
    Edit();
    fCarVantel->Commit1Click(nullptr);
    // An empty field means the car is still NULL.
    EXPECT_EQ(Field(order, "car_id"), QString());
    EXPECT_EQ(Field(order, "invoice_accept"), QStringLiteral("-1"));
}

TEST_F(FinishOrderTest, AnnullingAsksAndUnpaysAndAnAnnulledOrderIsNotFinished)
{
    const qint32 order = NewOrder({{"4", 1, 30, 0, "-1"}});
    fCarVantel->cbxPayed->SetChecked(true);
    EXPECT_EQ(Field(order, "invoice_piment"), QStringLiteral("-1"));

    // Locked, annulling is refused with a message and nothing is written.
    fCarVantel->LockEditing();
    fCarVantel->fbtAnulaClick(nullptr);
    EXPECT_TRUE(Shown(QStringLiteral("За да анулирате тази поръчка")));
    EXPECT_EQ(Field(order, "invoice_annul"), QStringLiteral("0"));

    // In edit mode the question is asked, and Yes annuls and clears the paid mark at the same
    // time.
    Edit();
    host_.AnswerQuestion(QStringLiteral("Искате ли да анулирате поръчката ?"), mrYes);
    fCarVantel->fbtAnulaClick(nullptr);
    EXPECT_TRUE(Shown(QStringLiteral("Поръчката бе анулирана !")));
    EXPECT_EQ(Field(order, "invoice_annul"), QStringLiteral("-1"));
    EXPECT_EQ(Field(order, "invoice_piment"), QStringLiteral("0"));
    EXPECT_TRUE(fCarVantel->cbxAnnul->Checked());
    EXPECT_FALSE(fCarVantel->cbxPayed->Checked());

    // The finish of an annulled order is refused before any stamp is written.
    const QString before = Field(order, "sale_num") + Field(order, "sum_sale_total");
    fCarVantel->Commit1Click(nullptr);
    EXPECT_TRUE(Shown(QStringLiteral("Не може да приключвате анулирана")));
    EXPECT_EQ(Field(order, "sale_num") + Field(order, "sum_sale_total"), before);
    EXPECT_EQ(Field(order, "invoice_accept"), QStringLiteral("0"));
}

TEST_F(FinishOrderTest, TickingTheInvoiceBoxOnAShortOrderSaysSoAndAnnulsItNothingElseDoes)
{
    // The message text uses \r line breaks, and the whole text is compared.
    const QString kAnnulledShort = QStringLiteral(
        "Поради изписана липсваща стока от склада,\rтази поръчка не може да се приключи !\rПоръчката ще бъде анулирана !");
    const struct {
        const char* name;
        bool invoiceBefore;
        std::function<void()> act;
        bool annulled;
    } cases[] = {
        {"ticked by a click", false, [] { QTest::mouseClick(fCarVantel->cbxInvoice, Qt::LeftButton); }, true},
        {"unticked by a click", true, [] { QTest::mouseClick(fCarVantel->cbxInvoice, Qt::LeftButton); }, false},
        {"its number emptied", true,
         [] {
             fCarVantel->DBE_invoice_num->SetText(QString());
             fCarVantel->DBE_invoice_numExit(fCarVantel->DBE_invoice_num);
         },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const qint32 order = NewOrder({{"2", 6, 12.5}});
        // The box is brought to the case's starting state before the grid sets the short flag.
        Tick(fCarVantel->cbxInvoice, c.invoiceBefore);
        // The grid paints the line of six from a lot of five as short.
        fCarVantel->MyDBGrid1->grab();
        ASSERT_TRUE(app::MissingStock);
        host_.ClearShown();
        // The click and the number's exit toggle the box; only ticking it on a short order annuls.
        // Every case ends with the box unticked and printing hidden.
        c.act();
        EXPECT_FALSE(fCarVantel->cbxInvoice->Checked());
        EXPECT_EQ(fCarVantel->cbxAnnul->Checked(), c.annulled);
        EXPECT_EQ(Field(order, "invoice_annul"), c.annulled ? QStringLiteral("-1") : QStringLiteral("0"));
        EXPECT_EQ(Shown(kAnnulledShort), c.annulled);
        // Said before it is done: the message is the first thing shown.
        if (c.annulled) {
            EXPECT_EQ(host_.Texts().value(0), kAnnulledShort);
        }
        EXPECT_TRUE(fCarVantel->DBE_invoice_num->ReadOnly());
        EXPECT_TRUE(fCarVantel->fbtPrint->isHidden());
    }
    // An order of enough stock: the box switches between invoice and pro-forma.
    const qint32 other = NewOrder({{"4", 1, 30, 0, "-1"}});
    // The other order starts annulled, so the click on a full-stock order must clear the
    // annulment.
    Tick(fCarVantel->cbxAnnul, true);
    // The flag set by the short order's grid is still on and is cleared by hand here.
    app::MissingStock = false;
    QTest::mouseClick(fCarVantel->cbxInvoice, Qt::LeftButton);
    ASSERT_TRUE(fCarVantel->cbxInvoice->Checked());
    EXPECT_FALSE(fCarVantel->cbxAnnul->Checked());
    EXPECT_EQ(Field(other, "invoice_annul"), QStringLiteral("0"));
    EXPECT_FALSE(fCarVantel->fbtPrint->isHidden());
    EXPECT_EQ(fCarVantel->fbtView->Caption(), QStringLiteral("&Преглед фактура"));
    EXPECT_FALSE(fCarVantel->DBE_invoice_num->ReadOnly());
    QTest::mouseClick(fCarVantel->cbxInvoice, Qt::LeftButton);
    ASSERT_FALSE(fCarVantel->cbxInvoice->Checked());
    EXPECT_TRUE(fCarVantel->fbtPrint->isHidden());
    EXPECT_EQ(fCarVantel->fbtView->Caption(), QStringLiteral("&Преглед проформа"));
    EXPECT_TRUE(fCarVantel->DBE_invoice_num->ReadOnly());
}

// Neither kind finishes an open order or opens a finished one: the stock it took stays taken.
TEST_F(FinishOrderTest, APaymentKindNeverChangesWhetherTheOrderIsFinished)
{
    // Item 0 or 1 of the payment-kind list, on an open or on a finished order.
    const struct {
        int item;
        bool finished;
    } cases[] = {{0, false}, {0, true}, {1, false}, {1, true}};
    for (const auto& c : cases) {
        // Traced as 0 to 3: item times two plus the finished flag.
        SCOPED_TRACE(c.item * 2 + c.finished);
        // Three of the five of lot 2.
        const qint32 order = NewOrder({{"2", 3, 12.5}});
        if (c.finished) {
            fCarVantel->Commit1Click(nullptr);
            ASSERT_EQ(Field(order, "invoice_accept"), QStringLiteral("-1"));
            Edit();
        }
        TDBComboBox* kind = fCarVantel->DBC_tax_kind;
        kind->setFocus();
        kind->setCurrentIndex(c.item);
        // The activated signal is emitted by hand, as a person's choice would, since
        // setCurrentIndex alone does not emit it.
        emit kind->activated(c.item);
        fCarVantel->dbeCarNumber->setFocus();
        // Moving the focus away may leave the row in edit, so it is posted before reading the
        // stored kind.
        if (DM->tblSale->State() != dsBrowse) DM->tblSale->Post();
        EXPECT_EQ(Field(order, "piment_type"), kind->Items()[c.item]);
        EXPECT_EQ(Field(order, "invoice_accept"), c.finished ? QStringLiteral("-1") : QStringLiteral("0"));
        EXPECT_EQ(fCarVantel->cbxFinnished->Checked(), c.finished);
        TDaoTable* stock = DM->tblQTAQAll;
        // Requery reads the stock as stored now, since the dataset may have been open from an
        // earlier case.
        stock->Open();
        stock->Requery();
        ASSERT_TRUE(stock->Locate(QStringLiteral("delivery_detail_id"), TVariant(2), {}));
        // Lot 2 holds 5; a finished order of 3 leaves 2, and an open one takes nothing.
        EXPECT_EQ(stock->FieldByName(QStringLiteral("total_quty"))->AsFloat(), c.finished ? 2 : 5);
        // The next order's stock is not this one's.
        Execute(QStringLiteral("DELETE FROM sale_detail WHERE sale_id=%1").arg(order));
    }
}

// The handler's character is passed by reference: a minus comes back null, that is dropped. A
// digit on an invoice that is no longer ticked passes but shows the message about changing the
// number.
TEST_F(FinishOrderTest, TheInvoiceNumberEditTakesNoMinusAndLeavesZeroForNone)
{
    NewOrder();
    fCarVantel->cbxInvoice->SetChecked(true);
    QChar minus = QLatin1Char('-');
    fCarVantel->DBE_invoice_numKeyPress(nullptr, minus);
    EXPECT_TRUE(minus.isNull());
    EXPECT_FALSE(Shown(QStringLiteral("За да промените номера")));
    fCarVantel->DBE_invoice_num->SetText(QString());
    // Leaving an empty number writes "0" and unticks the invoice box.
    fCarVantel->DBE_invoice_numExit(nullptr);
    EXPECT_EQ(fCarVantel->DBE_invoice_num->Text(), QStringLiteral("0"));
    EXPECT_FALSE(fCarVantel->cbxInvoice->Checked());
    QChar digit = QLatin1Char('5');
    fCarVantel->DBE_invoice_numKeyPress(nullptr, digit);
    EXPECT_EQ(digit, QLatin1Char('5'));
    EXPECT_TRUE(Shown(QStringLiteral("За да промените номера")));
}

TEST_F(FinishOrderTest, AStatusBoxWithoutAnOrderWritesNothing)
{
    Execute(QStringLiteral("DELETE FROM sale"));
    // The window is refreshed after every order is removed, so it shows none.
    DM->tblSale->RequeryIfRestartable();
    fCarVantel->ShowCurrentSale();
    // With no row shown, neither tick may insert or write a row.
    fCarVantel->cbxPayed->SetChecked(true);
    fCarVantel->cbxAnnul->SetChecked(true);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM sale")), 0);
}

// Deleting needs edit mode and an order without lines, and it asks first. No keeps the order,
// while Yes removes it and leaves the window locked.
TEST_F(FinishOrderTest, DeletingAnOrder)
{
    const qint32 withLines = NewOrder({{"4", 1, 30, 0, "-1"}});
    fCarVantel->LockEditing();
    fCarVantel->tbtDellClick(nullptr);
    EXPECT_TRUE(Shown(QStringLiteral("трябва да сте в режим редактиране и")));

    Edit();
    fCarVantel->tbtDellClick(nullptr);
    EXPECT_TRUE(Shown(QStringLiteral("трябва да изтриете всичките й позиции")));
    EXPECT_EQ(Field(withLines, "id"), QString::number(withLines));

    const qint32 empty = NewOrder();
    host_.AnswerQuestion(QStringLiteral("Текущата поръчка ще бъде премахната"), mrNo);
    fCarVantel->tbtDellClick(nullptr);
    EXPECT_EQ(Field(empty, "id"), QString::number(empty));

    host_.AnswerQuestion(QStringLiteral("Текущата поръчка ще бъде премахната"), mrYes);
    fCarVantel->tbtDellClick(nullptr);
    EXPECT_EQ(Field(empty, "id"), QStringLiteral("<none>"));
    EXPECT_TRUE(app::OrderLocked);
}

// The sale number is written in the same step as the other stamps, after the questions. A number
// stored meanwhile by another station is therefore passed over, not reused.
TEST_F(FinishOrderTest, AnotherStationsOrderStoredWhileTheOrderIsStampedKeepsItsNumber)
{
    const qint32 order = NewOrder({{"4", 1, 30, 0, "-1"}});
    Execute(QStringLiteral("UPDATE sale SET sale_num=NULL WHERE id=%1").arg(order));
    DM->tblSale->Refresh();
    fCarVantel->ShowCurrentSale();
    bool stored = false;
    // While the finish asks whether to invoice, another station stores the next order number;
    // once the finish writes its stamps, no other station writes until it has ended.
    fCarVantel->cbxInvoice->SetChecked(true);
    // The only question answered is the invoice one; No keeps the order a pro-forma, and the
    // insert runs while it is asked.
    host_.OnForm(QStringLiteral("fMyMessage"), [&](TForm&) {
        stored = true;
        Execute(QStringLiteral("INSERT INTO sale (myfirm_id, cashbox_num, seller_id, sale_num, invoice_accept, "
                               "invoice_annul, invoice_piment) SELECT 1, 1, 1, coalesce(Max(sale_num), 0) + 1, -1, 0, 0 "
                               "FROM sale"));
        return mrNo;
    });
    fCarVantel->Commit1Click(nullptr);
    EXPECT_TRUE(stored);
    EXPECT_EQ(Field(order, "invoice_accept"), QStringLiteral("-1"));
    // The other station's insert took Max + 1 = 1, since this order's number was NULL, so this one
    // becomes 2.
    EXPECT_EQ(Field(order, "sale_num"), QStringLiteral("2"));
    // count(DISTINCT) drops NULLs, so equal counts mean every order has a number and none is
    // repeated.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT count(DISTINCT sale_num) FROM sale")),
              Scalar(QStringLiteral("SELECT count(*) FROM sale")));
}

}  // namespace

// A date that does not exist, typed into the order's date and then saved, is reported once. The
// focus stays in the date, the finish never runs, and the corrected date then finishes the order.
TEST_F(FinishOrderTest, ABadOrderDateIsSaidOnceAndNeverReachesTheFinish)
{
    const qint32 order = NewOrder({{"2", 1, 12.5}});
    // The window must be active for the focus and typed keys to reach the date edit.
    QApplication::setActiveWindow(fCarVantel);
    TDBEdit* date = fCarVantel->DBE_sale_date;
    date->setFocus();
    date->selectAll();
    // selectAll makes the typed text replace the whole date.
    QTest::keyClicks(date, QStringLiteral("31.02.2026"));
    host_.ClearShown();
    QTest::mouseClick(fCarVantel->fbtSave, Qt::LeftButton);
    // Exactly one message, holding the typed date in quotes; the finish's failure message must not
    // follow it.
    ASSERT_EQ(host_.Texts().size(), 1u) << host_.Texts().join(QStringLiteral(" | ")).toStdString();
    EXPECT_TRUE(host_.Texts()[0].contains(QStringLiteral("'31.02.2026'")));
    EXPECT_FALSE(Shown(kFailed));
    EXPECT_EQ(QApplication::focusWidget(), date);
    EXPECT_EQ(date->Text(), QStringLiteral("31.02.2026"));
    EXPECT_EQ(Field(order, "invoice_accept"), QStringLiteral("0"));

    // Put right, the order finishes with that date.
    date->selectAll();
    QTest::keyClicks(date, QStringLiteral("28.02.2026"));
    host_.ClearShown();
    QTest::mouseClick(fCarVantel->fbtSave, Qt::LeftButton);
    EXPECT_FALSE(Shown(kFailed));
    EXPECT_EQ(Field(order, "invoice_accept"), QStringLiteral("-1"));
    // The date is stored as a day count: 15 March 2026 is 46096, and 28/02/2026, 15 days earlier,
    // is 46081.
    EXPECT_EQ(Field(order, "sale_date"), QStringLiteral("46081.0"));
}
