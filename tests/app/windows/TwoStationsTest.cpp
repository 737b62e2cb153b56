// Two stations on one file: the order window acts on the order as stored. An order another
// station finished while it was on screen is never rewritten by a command given on the screen
// that showed it unfinished; the person is told once and sees it as stored. An order without
// lines is never finished.

#include "PersonAtTheKeys.h"
#include "StockOrderFixture.h"

#include "platform/toolkit/gui/Control.h"
#include "platform/toolkit/gui/DBGrid.h"

#include <functional>

namespace {

const QString kChanged = QStringLiteral("Поръчката бе променена от друго работно място !");
const QString kNoLines = QStringLiteral("Поръчка без позиции не може да бъде приключена !");
const QString kLeave = QStringLiteral("За да няма загуба на данни");
const QString kOtherBox = QStringLiteral("Тази поръчка е от друга каса !");

class TwoStationsTest : public StockOrderTest {
protected:
    // A new order of one line (1 piece at 30.00 from a lot of five), its quantity typed as 5 and
    // not stored yet.
    qint32 OrderWithTypedQuantity()
    {
        const qint32 order = NewOrder({{"2", 1, 30}});
        TypeIntoCell(fCarVantel->MyDBGrid1, DM->tblSaleDetail->FieldByName(QStringLiteral("sale_quantity")),
                     QStringLiteral("5"));
        EXPECT_NE(DM->tblSaleDetail->State(), dsBrowse);
        return order;
    }

    // What another station's finish of the order as invoice 27, paid, into cash box 2 leaves in
    // the file.
    void FinishElsewhereAsInvoice27(qint32 order) const
    {
        Execute(QStringLiteral("UPDATE sale SET invoice_accept=-1, invoice=-1, invoice_num=27, invoice_date=46000.5, "
                               "sum_sale_total=30, tax_value=5, cashbox_num=2, invoice_piment=-1, "
                               "last_modified=46000.5 WHERE id=%1;"
                               "UPDATE sale_detail SET quantity_reminder=5 WHERE sale_id=%1;")
                    .arg(order));
    }

    // The order as the file holds it: finished, invoice number, total, cash box, paid,
    // annulled, the lines' quantities.
    TRows Stored(qint32 order) const
    {
        return Rows(QStringLiteral("SELECT invoice_accept, invoice_num, sum_sale_total, cashbox_num, invoice_piment, "
                                   "invoice_annul, (SELECT group_concat(sale_quantity) FROM sale_detail "
                                   "WHERE sale_id=sale.id) FROM sale WHERE id=%1")
                        .arg(order));
    }

    int TimesShown(const QString& text) const { return int(host_.Texts().filter(text).size()); }

    // Runs a command as the event loop does: what it raises is reported, an abandoned one is not.
    static void Run(const std::function<void()>& command)
    {
        try {
            command();
        } catch (const std::exception& error) {
            ReportException(error);
        }
    }

    // The window shows the order finished as invoice 27.
    void ExpectShownAsInvoice27(qint32 order)
    {
        EXPECT_EQ(ShownOrder(), order);
        EXPECT_TRUE(fCarVantel->cbxFinnished->Checked());
        EXPECT_TRUE(fCarVantel->cbxPayed->Checked());
        EXPECT_TRUE(fCarVantel->cbxInvoice->Checked());
        EXPECT_EQ(fCarVantel->DBE_invoice_num->Text(), QStringLiteral("27"));
        EXPECT_EQ(DM->tblSale->FieldByName(QStringLiteral("cashbox_num"))->AsString(), QStringLiteral("2"));
    }

    // F2, "Запис" and the popup's finish run this.
    void PressF2() { fCarVantel->Commit1Click(nullptr); }
};

TEST_F(TwoStationsTest, AnOrderWithoutLinesIsNotFinishedWithOrWithoutAnInvoice)
{
    for (const bool invoice : {false, true}) {
        SCOPED_TRACE(invoice ? "invoice" : "no invoice");
        ClearOrders();
        const qint32 order = NewOrder();
        fCarVantel->dbcbMark->SetText(QStringLiteral("Opel"));
        app::CarEdited = true;
        const qint64 cars = Scalar(QStringLiteral("SELECT count(*) FROM car"));
        const TRows before = Rows(QStringLiteral("SELECT * FROM sale WHERE id=%1").arg(order));
        host_.ClearShown();
        fCarVantel->cbxInvoice->SetChecked(invoice);
        host_.AnswerQuestion(kToInvoice, mrYes);
        fCarVantel->Commit1Click(nullptr);
        EXPECT_EQ(TimesShown(kNoLines), 1);
        EXPECT_FALSE(Shown(kFinished));
        EXPECT_FALSE(Shown(kToInvoice));
        EXPECT_EQ(Rows(QStringLiteral("SELECT * FROM sale WHERE id=%1").arg(order)), before);
        EXPECT_EQ(Field(order, "invoice_num"), QString());
        EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM car")), cars);
        EXPECT_FALSE(fCarVantel->cbxFinnished->Checked());
        EXPECT_FALSE(app::OrderLocked);
    }
    // Leaving it, answered "Да", says so and keeps it unfinished as "Не" does; the next order's
    // leaving is not asked about it again.
    host_.ClearShown();
    host_.AnswerQuestion(kLeave, mrYes);
    fCarVantel->tbtFirstClick(nullptr);
    EXPECT_EQ(TimesShown(kNoLines), 1);
    EXPECT_FALSE(app::OrderDirty || app::CarEdited);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM sale WHERE invoice_num>0")), 0);
}

// Each command that writes the order, given on the screen that still shows it unfinished with a
// quantity typed, after another station finished it as invoice 27.
TEST_F(TwoStationsTest, ACommandOnAnOrderFinishedElsewhereWritesNothingAndShowsItAsStored)
{
    const struct {
        const char* name;
        std::function<void(TScriptedUiHost&)> command;
    } cases[] = {
        {"F2", [](TScriptedUiHost&) { fCarVantel->Commit1Click(nullptr); }},
        {"Приключване", [](TScriptedUiHost&) { person::Click(fCarVantel->fbtSave); }},
        {"Анулиране",
         [](TScriptedUiHost& host) {
             host.AnswerQuestion(QStringLiteral("Искате ли да анулирате"), mrYes);
             fCarVantel->fbtAnulaClick(nullptr);
         }},
        {"the paid box", [](TScriptedUiHost&) { person::Click(fCarVantel->cbxPayed); }},
        {"F5",
         [](TScriptedUiHost& host) {
             host.AnswerQuestion(QStringLiteral("Нова поръчка ?!"), mrYes);
             host.AnswerQuestion(kLeave, mrNo);
             fCarVantel->Append1Click(nullptr);
         }},
        {"leaving, answered Не",
         [](TScriptedUiHost& host) {
             host.AnswerQuestion(kLeave, mrNo);
             fCarVantel->tbtFirstClick(nullptr);
         }},
        {"leaving, answered Да",
         [](TScriptedUiHost& host) {
             host.AnswerQuestion(kLeave, mrYes);
             fCarVantel->tbtFirstClick(nullptr);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ClearOrders();
        const qint32 order = OrderWithTypedQuantity();
        FinishElsewhereAsInvoice27(order);
        const TRows stored = Stored(order);
        host_.ClearShown();
        Run([&] { c.command(host_); });
        EXPECT_EQ(Stored(order), stored);
        EXPECT_EQ(TimesShown(kChanged), 1) << host_.Texts().join(QLatin1Char('|')).toStdString();
        EXPECT_FALSE(Shown(kFinished));
        EXPECT_FALSE(Shown(kFailed));
        ExpectShownAsInvoice27(order);
        // In edit mode the quantity typed stays, to be stored by the next finish.
        EXPECT_EQ(DM->tblSaleDetail->FieldByName(QStringLiteral("sale_quantity"))->AsString(), QStringLiteral("5"));
        EXPECT_NE(DM->tblSaleDetail->State(), dsBrowse);
        DM->tblSaleDetail->Cancel();
    }
}

// Edit mode may re-finish an old order on purpose: the second F2 works on the order as shown.
TEST_F(TwoStationsTest, InEditModeTheSecondF2RefinishesTheOrderAsShown)
{
    const qint32 order = OrderWithTypedQuantity();
    FinishElsewhereAsInvoice27(order);
    PressF2();
    ASSERT_TRUE(Shown(kChanged));
    host_.ClearShown();
    host_.AnswerQuestion(kOtherBox, mrYes);
    PressF2();
    EXPECT_FALSE(Shown(kChanged));
    EXPECT_TRUE(Shown(kFinished));
    EXPECT_EQ(Stored(order), (TRows{{"-1", "27", "180.0", "1", "-1", "0", "5.0"}}));
}

// A station that may not change finished orders shows it locked, and what was typed for it is
// dropped: neither a second F2 nor leaving it writes anything.
TEST_F(TwoStationsTest, OutsideEditModeTheOrderFinishedElsewhereIsShownLocked)
{
    Tick(fSetings->cbChangeSaleData, false);
    const qint32 order = OrderWithTypedQuantity();
    FinishElsewhereAsInvoice27(order);
    const TRows stored = Stored(order);
    PressF2();
    EXPECT_EQ(TimesShown(kChanged), 1);
    ExpectShownAsInvoice27(order);
    EXPECT_TRUE(app::OrderLocked);
    EXPECT_EQ(DM->tblSaleDetail->State(), dsBrowse);
    EXPECT_EQ(DM->tblSaleDetail->FieldByName(QStringLiteral("sale_quantity"))->AsString(), QStringLiteral("1"));
    host_.ClearShown();
    PressF2();
    fCarVantel->tbtFirstClick(nullptr);
    EXPECT_TRUE(host_.Texts().isEmpty()) << host_.Texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(Stored(order), stored);
}

}  // namespace

namespace {

// The engine's refusal, in the language the program speaks.
QString Conflict()
{
    return QCoreApplication::translate("Dao", "The record was changed by another user since you began editing it; "
                                              "your changes were not saved. Read the record again and repeat them.");
}

// Another station changed only the line being typed: the engine refuses its write; that is said
// once and the line shows as stored.
TEST_F(TwoStationsTest, ALineChangedElsewhereIsRefusedOnceAndShownAsStored)
{
    const qint32 order = OrderWithTypedQuantity();
    Execute(QStringLiteral("UPDATE sale_detail SET sale_quantity=3 WHERE sale_id=%1").arg(order));
    host_.ClearShown();
    Run([] { fCarVantel->Commit1Click(nullptr); });
    EXPECT_EQ(TimesShown(Conflict()), 1) << host_.Texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(DM->tblSaleDetail->State(), dsBrowse);
    EXPECT_EQ(DM->tblSaleDetail->FieldByName(QStringLiteral("sale_quantity"))->AsString(), QStringLiteral("3"));
    EXPECT_EQ(Rows(QStringLiteral("SELECT sale_quantity FROM sale_detail WHERE sale_id=%1").arg(order)),
              (TRows{{"3.0"}}));
}

}  // namespace
