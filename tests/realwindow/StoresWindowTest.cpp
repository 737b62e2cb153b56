// The stores window ("Склад") worked with a real keyboard and mouse: a new delivery's header and
// a line typed cell by cell, the last cell not left, and the delivery finished by F2, by
// "Приключване" (clicked or its Alt key), or the window closed (by "Изход" clicked or its Alt
// key). The line is stored with every value typed into it.

#include "RealWindowFixture.h"

#include "app/windows/uStorage.h"
#include "platform/toolkit/gui/TreeView.h"

namespace {

enum class TDeliveryEnd { F2, FinishButton, AltOfFinish, CloseButton, AltOfClose };

const char* NameOf(TDeliveryEnd end)
{
    const char* names[] = {"F2", "FinishButton", "AltOfFinish", "CloseButton", "AltOfClose"};
    return names[int(end)];
}
void PrintTo(TDeliveryEnd end, std::ostream* out) { *out << NameOf(end); }
std::string EndName(const ::testing::TestParamInfo<TDeliveryEnd>& info) { return NameOf(info.param); }

class StoresWindowTest : public RealWindowTest, public ::testing::WithParamInterface<TDeliveryEnd> {
protected:
    // In the open stores window: the store clicked in the tree, "Нова доставка" and Yes, the
    // supplier typed, and Ctrl+Ins in the lines grid for a new line.
    void NewDelivery(TfStorage& stores)
    {
        QTreeWidgetItem* store = stores.TreeView1->Items().Count() > 1 ? stores.TreeView1->Items().Item(1) : nullptr;
        ASSERT_NE(store, nullptr) << "no store in the tree";
        Click(stores.TreeView1->viewport(), stores.TreeView1->visualItemRect(store).center());
        Click(stores.bNew);
        ASSERT_TRUE(stores.InEditMode()) << "\"Нова доставка\" opened no delivery: " << Situation();
        if (stores.cbUpDelivery->isChecked()) Click(stores.cbUpDelivery);  // sale prices typed, not worked out
        Click(stores.dbeSupplier);
        Type(QStringLiteral("Авточасти"));
        Click(stores.dbeDeliveryDate);  // paid, so dated
        Type(QStringLiteral("12.12.2026"));
        Click(stores.DBGrid1);
        Press(Qt::Key_Insert, Qt::ControlModifier);
        ASSERT_EQ(DM->tblDeliveryDetail->State(), dsInsert) << Situation();
    }
    // The stores window opened by its button, a new delivery begun, its line typed by `line`, the
    // delivery ended as the test's parameter says and the window closed; what is asked is answered
    // by a click on "Да". Gives the last delivery's id from before.
    qint64 InNewDelivery(const std::function<void(TfStorage&)>& line)
    {
        const qint64 deliveries = Scalar(QStringLiteral("SELECT max(id) FROM delivery"));
        watcher_->AnswerByClick(QStringLiteral("fMyMessage"), QStringLiteral("OKBtn"), -1);
        watcher_->OnModal(QStringLiteral("fStorage"), [this, line](QWidget*) {
            TfStorage& stores = *fStorage;
            NewDelivery(stores);
            if (HasFatalFailure()) return Click(stores.bClose);
            line(stores);
            switch (GetParam()) {
            case TDeliveryEnd::F2: Press(Qt::Key_F2); break;
            case TDeliveryEnd::FinishButton: Click(stores.bAdd); break;
            case TDeliveryEnd::AltOfFinish: Press(u'П', Qt::AltModifier); break;  // "&Приключване"
            case TDeliveryEnd::CloseButton: break;
            case TDeliveryEnd::AltOfClose: Press(u'И', Qt::AltModifier); break;  // "&Изход"
            }
            if (fStorage->isVisible()) Click(stores.bClose);
        });
        Click(fCarVantel->fbtStore);
        ExpectAlive();
        return deliveries;
    }
    // The new line's cells, each clicked and typed into; the last one is not left.
    void TypeLine(TfStorage& stores, const std::vector<std::pair<const char*, QString>>& cells)
    {
        for (const auto& [field, text] : cells) {
            ClickCell(stores.DBGrid1, field);
            Type(text);
        }
    }
};

TEST_P(StoresWindowTest, ADeliveryLineTypedToItsLastCellIsStoredWhole)
{
    const qint64 deliveries = InNewDelivery([this](TfStorage& stores) {
        TypeLine(stores, {{"article_code", QStringLiteral("P7")},
                          {"article_name", QStringLiteral("Накладки")},
                          {"delivery_price", QStringLiteral("10")},
                          {"sale_price", QStringLiteral("20")},
                          {"dimention", QStringLiteral("к-т")},
                          {"delivery_quantity", QStringLiteral("3")}});
    });

    EXPECT_FALSE(watcher_->Saw(QStringLiteral("Не сте въвели име на номенклатура"))) << Situation();
    EXPECT_EQ(Rows(QStringLiteral("SELECT article_code, article_name, printf('%g', delivery_price), printf('%g', sale_price), "
                                  "dimention, printf('%g', delivery_quantity) FROM delivery_detail WHERE delivery_id > %1")
                       .arg(deliveries)),
              (TRows{{"P7", "Накладки", "10", "20", "к-т", "3"}}))
        << Situation();
    if (GetParam() != TDeliveryEnd::CloseButton && GetParam() != TDeliveryEnd::AltOfClose) {
        EXPECT_TRUE(watcher_->Saw(QStringLiteral("Доставката бе приключена !"))) << Situation();
        EXPECT_EQ(Rows(QStringLiteral("SELECT supplier, finished FROM delivery WHERE id > %1").arg(deliveries)),
                  (TRows{{"Авточасти", "-1"}}))
            << Situation();
    }
}

INSTANTIATE_TEST_SUITE_P(Ends, StoresWindowTest,
                         ::testing::Values(TDeliveryEnd::F2, TDeliveryEnd::FinishButton, TDeliveryEnd::AltOfFinish,
                                           TDeliveryEnd::CloseButton, TDeliveryEnd::AltOfClose),
                         EndName);

// A name typed into "Наименование" (the cell with the "..." button), then a click on "Дост. цена"
// and a price typed: the price goes to its own cell, the name stays as typed. Tried once for each
// way the delivery is finished.
class NameThenPriceTest : public StoresWindowTest {};

TEST_P(NameThenPriceTest, ANameTypedThenAClickOnThePriceKeepsEachInItsColumn)
{
    const qint64 deliveries = InNewDelivery([this](TfStorage& stores) {
        TypeLine(stores, {{"article_code", QStringLiteral("P8")}, {"article_name", QStringLiteral("Накладки задни")}});
        ClickCell(stores.DBGrid1, "delivery_price");
        EXPECT_EQ(stores.DBGrid1->SelectedField()->FieldName(), QStringLiteral("delivery_price")) << Situation();
        Type(QStringLiteral("10"));
        ClickCell(stores.DBGrid1, "dimention");
        Type(QStringLiteral("бр."));
    });

    EXPECT_EQ(Rows(QStringLiteral("SELECT article_code, article_name, printf('%g', delivery_price), dimention "
                                  "FROM delivery_detail WHERE delivery_id > %1")
                       .arg(deliveries)),
              (TRows{{"P8", "Накладки задни", "10", "бр."}}))
        << Situation();
}

INSTANTIATE_TEST_SUITE_P(Ends, NameThenPriceTest, ::testing::Values(TDeliveryEnd::F2, TDeliveryEnd::FinishButton),
                         EndName);

}  // namespace
