// The stores window over a small shop: stores, a new delivery end to end, the markup rule, the
// totals stored when a delivery is finished, the deletes and the line searches.

#include "ProgramFixture.h"

#include "app/windows/uDeliverySearchForm.h"
#include "app/windows/uStorage.h"
#include "controls/FlatButton.h"
#include "dataaccess/DaoTable.h"
#include "platform/toolkit/DataSource.h"
#include "platform/toolkit/Fields.h"
#include "platform/toolkit/gui/DBControls.h"
#include "platform/toolkit/gui/DBGrid.h"
#include "platform/toolkit/gui/Menus.h"
#include "platform/toolkit/gui/TreeView.h"

#include <QHeaderView>
#include <QTest>

namespace {

}  // namespace

// Rows as a failed check prints them.
inline void PrintTo(const QStringList& row, std::ostream* out) { *out << row.join(QLatin1Char('|')).toStdString(); }

namespace {

// Each test drives the stores window through its own handlers and the dataset objects behind it,
// checking both what the window shows and what the database holds. The helpers below only select,
// answer and set fields; what happens on each click is the window's own doing.
class StorageTest : public ProgramTest {
protected:
    // Logs in on the seeded shop, as far as the main window's first show.
    void Open(const char* fixture = "stores_deliveries.sql")
    {
        // A null fixture seeds nothing, so the window starts on an empty shop whose tree holds
        // only the root node. A test that must change the seed before login seeds it itself and
        // then passes null, so the seed does not run twice.
        if (fixture) Seed(fixture);
        LoginAsAdministrator();
        app::MainFormReady = true;
        // The cash box given here is the one stamped on deliveries finished or paid in these
        // tests, which is why the expected rows carry cashbox_num "3".
        fSetings->cbxCashBoxNum->SetText(QStringLiteral("3"));
    }
    // Shows the stores window as the store button does and works it with `script`.
    void InStorage(const std::function<void(TfStorage&)>& script)
    {
        // Both parts are set read-only before the window shows. Editing comes only from the
        // window's own actions: a new delivery, or bSearchClick on an existing one.
        fStorage->SetDeliveryReadOnly(true);
        fStorage->SetStoreReadOnly(true);
        // The script runs while the window is shown, and returning mrCancel closes it. Closing is
        // what raises the question about an unfinished delivery, so tests answer that question
        // inside the script, before it returns.
        OpenWindow("fStorage", [&](TForm&) {
            script(*fStorage);
            return mrCancel;
        });
    }
    // Node 0 is the root that shows all stores. Node 1 and the nodes after it are the stores in
    // tree order: the first test finds Склад1 at 1 and Склад2 at 2.
    static void SelectStore(TfStorage& w, int node) { w.TreeView1->SetSelected(w.TreeView1->Items().Item(node)); }
    // Writes to whichever detail row is current. Callers first put the row in insert or edit mode,
    // with Add1Click or Edit.
    static void SetLine(const char* field, const QString& value)
    {
        DM->tblDeliveryDetail->FieldByName(QString::fromLatin1(field))->SetAsString(value);
    }
    static QString Line(const char* field)
    {
        return DM->tblDeliveryDetail->FieldByName(QString::fromLatin1(field))->AsString();
    }
    // The key fields are set before FindKey, because the lookup is by those fields. A missing id
    // fails the calling test at once.
    static void GoToDelivery(qint32 id)
    {
        DM->tblDelivery->SetKeyFields(QStringLiteral("id"));
        ASSERT_TRUE(DM->tblDelivery->FindKey({id}));
    }
    // Ticks or unticks "changes of old data allowed", answering its warning.
    void AllowChanges(bool allow)
    {
        // The answer is registered before the box is changed, because ticking it raises the
        // warning. The questions are named by a part of their text, not the whole of it.
        host_.AnswerQuestion(QStringLiteral("В този режим"), mrYes);
        fSetings->cbChangeSaleData->SetChecked(allow);
    }
    // All stores shown, the delivery current and its store chosen, as the search leaves it.
    static void Browse(TfStorage& w, qint32 id)
    {
        // The root is selected first, so any store's delivery can be found by FindKey.
        // LocateDeliveryStore then puts the tree on the store of the delivery that was found.
        SelectStore(w, 0);
        GoToDelivery(id);
        w.LocateDeliveryStore();
    }
    // A new delivery of the first store, answered Yes; its id.
    qint32 NewDelivery(TfStorage& w)
    {
        // Store node 1 is the first store. The delivery is posted as soon as it is made, as the
        // first test checks, so its id is already in the current row.
        SelectStore(w, 1);
        host_.AnswerQuestion(QStringLiteral("Нова доставка за"), mrYes);
        w.bNewClick(&w);
        return DM->tblDelivery->FieldByName(QStringLiteral("id"))->AsInteger();
    }
    // Compares every column's field name. A name that is not found leaves the selection as it was,
    // and if two columns match, the later one stays selected.
    static void SelectColumn(TfStorage& w, const char* field)
    {
        for (int i = 0; i < w.DBGrid1->Columns().Count(); ++i)
            if (w.DBGrid1->Columns()[i]->FieldName() == QLatin1String(field)) w.DBGrid1->SetSelectedIndex(i);
    }
};

// The sale price is the price raised by the percent and rounded to two places as the decimal is
// written. For example 1.13 × 1.40 = 1.582 → 1.58, 3.33 × 1.25 = 4.1625 → 4.16, 1.005 → 1.01 and
// -1.005 → -1.01, halves going away from zero. EXPECT_EQ compares the doubles exactly, so the
// result must be the same double as the literal.
TEST(MarkedUpPrice, RoundsToTheStotinkaAsShown)
{
    struct Case {
        double price;
        int percent;
        double sale;
    } cases[] = {{1.13, 40, 1.58}, {2.30, 40, 3.22}, {10, 40, 14}, {0.125, 0, 0.13}, {1.005, 0, 1.01},
                 {3.33, 25, 4.16}, {0, 40, 0},      {7.77, 0, 7.77}, {-1.005, 0, -1.01}};
    for (const Case& c : cases) {
        // The price names the failing case in the output.
        SCOPED_TRACE(c.price);
        EXPECT_EQ(TfStorage::MarkedUpPrice(c.price, c.percent), c.sale);
    }
}

TEST_F(StorageTest, ANewShopGetsItsFirstStoresAndADeliveryEndToEnd)
{
    Open(nullptr);
    // With messages on, the hints, confirmations and refusals below are shown and recorded. In the
    // deletes table, turning messages off also changes what is deleted.
    fSetings->cbMessages->SetChecked(true);
    InStorage([&](TfStorage& w) {
        ASSERT_EQ(w.TreeView1->Items().Count(), 1);
        EXPECT_EQ(w.TreeView1->Items().Item(0)->Text(), QStringLiteral("Складове"));
        // The first new-delivery click on a shop with no store leads to making a store. After
        // these two answered steps the tree holds the root and two stores.
        host_.AnswerQuestion(QStringLiteral("Трябва да създадете нов склад"), mrYes);
        w.bNewClick(&w);
        host_.AnswerQuestion(QStringLiteral("Тази функция добавя нов склад"), mrYes);
        w.AddStore1Click(&w);
        ASSERT_EQ(w.TreeView1->Items().Count(), 3);
        EXPECT_EQ(w.TreeView1->Items().Item(1)->Text(), QStringLiteral("Склад1"));
        EXPECT_EQ(w.TreeView1->Items().Item(2)->Text(), QStringLiteral("Склад2"));

        SelectStore(w, 1);
        // Cleared here, so Texts()[0] is the new-delivery question itself.
        host_.ClearShown();
        host_.AnswerQuestion(QStringLiteral("Нова доставка за"), mrYes);
        w.bNewClick(&w);
        // Checked first, so the two indexes below are in range.
        ASSERT_GE(host_.Texts().size(), 2u);
        EXPECT_EQ(host_.Texts()[0], QStringLiteral("Нова доставка за \"Склад1\" .\rНаистина ли искате това ?"));
        EXPECT_EQ(host_.Texts()[1],
                  QStringLiteral("Сложете отметка на \"Платено\",\rсамо ако плащането е от вашата каса !"));
        // While the new delivery is being edited, the tree is disabled and the editing label
        // shows. The paid box starts ticked.
        EXPECT_TRUE(w.InEditMode());
        EXPECT_TRUE(w.lblEditing->isVisibleTo(&w));
        EXPECT_FALSE(w.TreeView1->isEnabled());
        EXPECT_TRUE(w.cDeliveryPiment->Checked());
        // Posted at once, with the settings' cash box.
        EXPECT_EQ(Rows("SELECT store_id, cashbox_num FROM delivery"), (TRows{{"1", "3"}}));

        // The hint only once per showing.
        host_.ClearShown();
        // Unticking and ticking again within the same showing must not repeat the hint about the
        // paid box.
        w.cDeliveryPiment->SetChecked(false);
        w.cDeliveryPiment->SetChecked(true);
        EXPECT_FALSE(Shown(QStringLiteral("Сложете отметка")));

        // The line is posted with its name and quantity first, so the price below is a change to a
        // stored line, made in its own column.
        w.Add1Click(&w);
        SetLine("article_code", QStringLiteral("K1"));
        SetLine("article_name", QStringLiteral("Крушка H4"));
        SetLine("delivery_quantity", QStringLiteral("2"));
        DM->tblDeliveryDetail->Post();
        SelectColumn(w, "delivery_price");
        DM->tblDeliveryDetail->Edit();
        SetLine("delivery_price", QStringLiteral("1.13"));
        // Leaving the price column applies the markup. 1.13 becomes 1.58, the 40% case of
        // MarkedUpPrice, and the quantity is stored as a float, 2.0.
        w.DBGrid1ColExit(w.DBGrid1);
        EXPECT_EQ(Rows("SELECT article_name, sale_price, delivery_price, delivery_quantity FROM delivery_detail"),
                  (TRows{{"Крушка H4", "1.58", "1.13", "2.0"}}));

        // Paid, so dated.
        DM->tblDelivery->Edit();
        // A paid delivery is only finished with a date. 46082 is the day stored when other tests
        // type 01.03.2026.
        DM->tblDelivery->FieldByName(QStringLiteral("delivery_date"))->SetAsFloat(46082);
        host_.ClearShown();
        // bAddClick is the finish, "Приключване".
        w.bAddClick(&w);
        // The streamed text lists everything shown, which helps when the check fails.
        EXPECT_TRUE(Shown(QStringLiteral("Доставката бе приключена !"))) << host_.Texts().join(QLatin1Char('|')).toStdString();
        EXPECT_FALSE(w.InEditMode());
        EXPECT_FALSE(w.MustFinish());
        EXPECT_TRUE(w.TreeView1->isEnabled());
    });
    // Finishing stamps the current seller, stores paid as -1, and keeps cash box 3 from Open. The
    // sum is 2.26 = 2 × 1.13 (quantity × delivery price), and last_modified is set.
    EXPECT_EQ(Rows("SELECT seller_id, delivery_piment, cashbox_num, delivery_sum, last_modified IS NOT NULL "
                   "FROM delivery"),
              (TRows{{app::CurrentSellerId, "-1", "3", "2.26", "1"}}));
}

TEST_F(StorageTest, FinishingWithAnUnnamedLineOrNoLineIsRefusedAndWritesNothing)
{
    const struct {
        const char* name;
        bool line;
    } cases[] = {{"an unnamed line", true}, {"no line at all", false}};
    Open();
    fSetings->cbMessages->SetChecked(true);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        qint32 id = 0;
        InStorage([&](TfStorage& w) {
            // The id is kept so the stored row can be checked after the window has closed.
            id = NewDelivery(w);
            if (c.line) {
                w.Add1Click(&w);
                // A line with a price but no name. The second case finishes with no line at all.
                SetLine("delivery_price", QStringLiteral("5"));
            }
            host_.ClearShown();
            // Both cases are refused with the same no-name message, and the delivery stays due to
            // finish and in edit.
            w.bAddClick(&w);
            EXPECT_TRUE(Shown(QStringLiteral("Не сте въвели име на номенклатура !")));
            EXPECT_FALSE(Shown(QStringLiteral("Доставката бе приключена !")));
            EXPECT_TRUE(w.MustFinish());
            EXPECT_TRUE(w.InEditMode());
            // The unnamed line is still being inserted. It is dropped here, before the window
            // closes.
            if (c.line) DM->tblDeliveryDetail->Cancel();
            // Closing asks to finish the delivery, and No leaves it unfinished.
            host_.AnswerQuestion(QStringLiteral("трябва да приключите доставката"), mrNo);
        });
        // Nothing was stamped by the refused finish. The paid box was ticked on screen, but 0 is
        // stored, because the mark is written only at a finish.
        EXPECT_EQ(Rows(QStringLiteral("SELECT seller_id, delivery_piment, delivery_sum FROM delivery WHERE id=%1")
                           .arg(id)),
                  (TRows{{"", "0", "0.0"}}));
        // Next time it is on screen again to finish or remove; removed here.
        InStorage([&](TfStorage& w) {
            // The delivery is on screen again, and it is removed with its confirmation answered.
            // Changes must be allowed, or the delete table shows the delivery staying. Removing it
            // leaves the next case with no pending delivery.
            host_.AnswerQuestion(QStringLiteral("Наистина ли искате това ?"), mrYes);
            AllowChanges(true);
            w.bDelClick(&w);
        });
    }
}

// Another station finished the new delivery meanwhile, paid from its own cash box: the finish
// here writes nothing, says so once, and shows the delivery finished as stored.
TEST_F(StorageTest, ADeliveryFinishedAtAnotherStationIsNotFinishedAgain)
{
    Open();
    fSetings->cbMessages->SetChecked(true);
    InStorage([&](TfStorage& w) {
        const qint32 id = NewDelivery(w);
        w.Add1Click(&w);
        SetLine("article_name", QStringLiteral("Крушка"));
        SetLine("delivery_price", QStringLiteral("5"));
        SetLine("delivery_quantity", QStringLiteral("2"));
        // The row is changed behind the window's back: another seller, paid, box 5, and a date.
        // The line typed above is still unposted.
        Execute(QStringLiteral("UPDATE delivery SET seller_id=2, delivery_piment=-1, cashbox_num=5, delivery_date=46000 "
                               "WHERE id=%1")
                    .arg(id));
        // A snapshot of the stamp, compared after the finish to show that nothing was written over
        // it.
        const QString row = QStringLiteral("SELECT seller_id, delivery_piment, cashbox_num FROM delivery WHERE id=%1").arg(id);
        const TRows stored = Rows(row);
        host_.ClearShown();
        w.bAddClick(&w);
        // Counted, not just looked for, so the message must come exactly once.
        EXPECT_EQ(host_.Texts().filter(QStringLiteral("Доставката бе приключена от друго работно място !")).size(), 1);
        EXPECT_FALSE(host_.Texts().contains(QStringLiteral("Доставката бе приключена !")));
        EXPECT_EQ(Rows(row), stored);
        // The line being typed was not posted by this finish.
        EXPECT_EQ(Rows(QStringLiteral("SELECT count(*) FROM delivery_detail WHERE delivery_id=%1").arg(id)), (TRows{{"0"}}));
        // The paid box now shows the stored -1 from the other station.
        EXPECT_TRUE(w.cDeliveryPiment->Checked());
        EXPECT_FALSE(w.MustFinish());
        EXPECT_FALSE(w.InEditMode());
    });
}

// The header's totals are those of the lines left after one is deleted.
TEST_F(StorageTest, TheHeaderShowsTheTotalsOfTheLinesLeftAfterADelete)
{
    // A third line is added to delivery 1 before login, so the window loads it. Its price is 10
    // and its quantity 3, worth 30. Open(nullptr) then leaves the seed as it is.
    Seed("stores_deliveries.sql");
    Execute(QStringLiteral("INSERT INTO delivery_detail (id, delivery_id, store_id, article_code, article_name, "
                           "sale_price, dimention, service, delivery_price, delivery_quantity, state) "
                           "VALUES (6, 1, 1, 'W1', 'Чистачки', 14, 'бр.', 0, 10, 3, 0)"));
    Open(nullptr);
    AllowChanges(true);
    fSetings->cbMessages->SetChecked(true);
    const struct {
        const char* name;
        qint32 delivery, line;
        const char* before;
        const char* after;
    } cases[] = {
        {"one of three lines", 1, 6, "170.00|34.00|204.00", "140.00|28.00|168.00"},
        {"the only line", 4, 5, "45.00|9.00|54.00", "||"},
    };
    InStorage([&](TfStorage& w) {
        const auto header = [&w] {
            return QStringList({w.dbeCurrencyValue->Text(), w.dbeDeliveryTaxValue->Text(), w.dbeDeliverySum->Text()})
                .join(QLatin1Char('|'));
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            // Browse and then bSearchClick open an existing delivery for editing, and the header
            // must show its totals before the delete.
            Browse(w, c.delivery);
            w.bSearchClick(&w);
            ASSERT_TRUE(w.InEditMode());
            EXPECT_EQ(header(), QString::fromLatin1(c.before));
            DM->tblDeliveryDetail->SetKeyFields(QStringLiteral("id"));
            ASSERT_TRUE(DM->tblDeliveryDetail->FindKey({c.line}));
            host_.AnswerQuestion(QStringLiteral("Текущия ред от таблицата ще бъде премахнат !"), mrYes);
            w.Delete1Click(&w);
            // The row is gone from the database, not just from the grid.
            ASSERT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM delivery_detail WHERE id=%1").arg(c.line)), 0);
            EXPECT_EQ(header(), QString::fromLatin1(c.after));
            // The totals themselves, not only what the edits show.
            const TDataSet* totals = DM->tblQDeliveryTotal;
            EXPECT_EQ(totals->IsEmpty() ? QString() : totals->FieldByName(QStringLiteral("DeliveryTotal"))->AsString(),
                      QString::fromLatin1(c.after).section(QLatin1Char('|'), 2));
        }
    });
}

// One row of the markup table. salePrice is the price already on the line, stored is the sale
// price expected afterwards, and asked says whether the question must appear.
struct MarkupCase {
    const char* name;
    const char* deliveryPrice;
    const char* percent;
    // An empty string leaves the line with no sale price.
    const char* salePrice;  // before
    bool markup;            // cbUpDelivery
    // The two settings boxes, set per case. Either one being on is enough for the question to be
    // asked.
    bool messages, warnings;
    TModalResult answer;
    const char* column;
    const char* stored;
    bool asked;
};

// The cases below show the rule. No sale price, or a zero one, is overwritten silently (10 at 40%
// → 14.0, 2.3 → 3.22). An existing price is asked about if messages or warnings are on: Yes gives
// 10 × 1.25 = 12.5 and No keeps 11.0. With both off it is overwritten without asking. Markup off,
// a column other than the price, or no percent leave the price as 0.0.
TEST_F(StorageTest, TheMarkupRuleAsATable)
{
    const MarkupCase cases[] = {
        {"no sale price: silent", "10", "40", "", true, true, true, mrNo, "delivery_price", "14.0", false},
        {"zero sale price: silent", "2.3", "40", "0", true, true, true, mrNo, "delivery_price", "3.22", false},
        {"a sale price, asked, yes", "10", "25", "11", true, true, false, mrYes, "delivery_price", "12.5", true},
        {"a sale price, asked, no", "10", "25", "11", true, false, true, mrNo, "delivery_price", "11.0", true},
        {"a sale price, nothing asked", "10", "25", "11", true, false, false, mrNo, "delivery_price", "12.5", false},
        {"markup off", "10", "40", "", false, true, true, mrNo, "delivery_price", "0.0", false},
        {"another column left", "10", "40", "", true, true, true, mrNo, "delivery_quantity", "0.0", false},
        {"no percent", "10", "", "", true, true, true, mrNo, "delivery_price", "0.0", false},
    };
    Open();
    InStorage([&](TfStorage& w) {
        // One new delivery takes the lines of every case.
        SelectStore(w, 1);
        host_.AnswerQuestion(QStringLiteral("Нова доставка за"), mrYes);
        w.bNewClick(&w);
        for (const MarkupCase& c : cases) {
            SCOPED_TRACE(c.name);
            fSetings->cbMessages->SetChecked(c.messages);
            fSetings->cbWarnings->SetChecked(c.warnings);
            w.cbUpDelivery->SetChecked(c.markup);
            w.edUpDelivery->SetText(QString::fromLatin1(c.percent));
            // Each line starts from the name column rather than where the previous case left the
            // grid.
            SelectColumn(w, "article_name");
            w.Add1Click(&w);
            SetLine("article_name", QString::fromUtf8(c.name));
            SetLine("delivery_price", QString::fromLatin1(c.deliveryPrice));
            SetLine("sale_price", QString::fromLatin1(c.salePrice));
            // The line is stored first, so the leave below acts on a stored line that is being
            // edited.
            DM->tblDeliveryDetail->Post();
            SelectColumn(w, c.column);
            // The person starts changing the line in the column, then leaves it.
            DM->tblDeliveryDetail->Edit();
            host_.ClearShown();
            // An answer is registered only where the question is expected.
            if (c.asked) host_.AnswerQuestion(QStringLiteral("Искате ли продажната цена"), c.answer);
            w.DBGrid1ColExit(w.DBGrid1);
            // The exact question, with the case's percent in it, decides whether the question
            // counted as shown.
            EXPECT_EQ(Shown(QStringLiteral("Искате ли продажната цена да бъде с \r%1% по-висока от доставната ?")
                                .arg(QString::fromLatin1(c.percent))),
                      c.asked);
            // Leaving the column leaves the line posted and in browse.
            EXPECT_EQ(DM->tblDeliveryDetail->State(), dsBrowse);
            // The line is found by its name, the case name, which is unique to each case.
            EXPECT_EQ(Rows(QStringLiteral("SELECT sale_price FROM delivery_detail WHERE article_name='%1'")
                               .arg(QString::fromUtf8(c.name))),
                      (TRows{{QString::fromLatin1(c.stored)}}));
        }
        // The delivery is finished with its message acknowledged, so closing raises no must-finish
        // question.
        host_.AnswerQuestion(QStringLiteral("Доставката бе приключена"), mrOk);
        w.bAddClick(&w);
    });
}

// Finishing stores the unrounded totals that the header shows rounded. For delivery 2, 430.2826 +
// 86.05652 (20%) = 516.33912, shown as 516.34. A rate is stored too. Delivery 3 has no lines, so
// nothing is finished and its rate stays null.
TEST_F(StorageTest, TotalsStoredWhenADeliveryIsFinished)
{
    struct Case {
        qint32 delivery;
        const char* header;  // the three texts of the header
        const char* sum;
        const char* tax;
        const char* rated;
    } cases[] = {
        {1, "140.00|28.00|168.00", "140.0", "28.0", "1"},
        {2, "430.28|86.06|516.34", "430.2826", "86.05652", "1"},
        // No lines: not finished, nothing stored.
        {3, "||", "", "", "0"},
    };
    Open();
    AllowChanges(true);
    InStorage([&](TfStorage& w) {
        // Starts from all stores. Browse repeats this for each case.
        SelectStore(w, 0);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.delivery);
            Browse(w, c.delivery);
            w.bSearchClick(&w);
            ASSERT_TRUE(w.InEditMode());
            EXPECT_EQ(QStringList({w.dbeCurrencyValue->Text(), w.dbeDeliveryTaxValue->Text(), w.dbeDeliverySum->Text()})
                          .join(QLatin1Char('|')),
                      QString::fromLatin1(c.header));
            // The finished message is answered OK. Delivery 3's finish is refused and never shows
            // it.
            host_.AnswerQuestion(QStringLiteral("приключена"), mrOk);
            w.bAddClick(&w);
            EXPECT_EQ(Rows(QStringLiteral("SELECT delivery_sum, delivery_tax_value, currency_rate IS NOT NULL FROM "
                                          "delivery WHERE id=%1")
                               .arg(c.delivery)),
                      (TRows{{QString::fromLatin1(c.sum), QString::fromLatin1(c.tax), QString::fromLatin1(c.rated)}}));
        }
        // A rate changed and the edit left: the stored totals follow at once.
        Browse(w, 1);
        w.bSearchClick(&w);
        DM->tblDelivery->Edit();
        DM->tblDelivery->FieldByName(QStringLiteral("currency_rate"))->SetAsFloat(2);
        // The edit's leave handler is called directly, as leaving the rate edit would.
        w.HeaderEditExit(w.dbeCurrencyRate);
        EXPECT_EQ(Rows("SELECT delivery_sum, delivery_tax_value FROM delivery WHERE id=1"), (TRows{{"280.0", "56.0"}}));
        EXPECT_EQ(w.dbeCurrencyValue->Text(), QStringLiteral("280.00"));
    });
}

// Delivery 1 was stored paid from box 1 and keeps box 1 when finished again. Delivery 2 is ticked
// paid now and takes box 3 from the settings.
TEST_F(StorageTest, ADeliveryPaidBeforeKeepsItsCashBoxWhenFinishedAgain)
{
    Open();
    AllowChanges(true);
    InStorage([&](TfStorage& w) {
        Browse(w, 1);
        w.bSearchClick(&w);
        // The flag is raised before each finish here. The failing-engine test expects a failed
        // finish to leave it raised.
        app::LinesPosted = true;
        w.bAddClick(&w);
        Browse(w, 2);
        w.bSearchClick(&w);
        w.cDeliveryPiment->SetChecked(true);
        app::LinesPosted = true;
        w.bAddClick(&w);
    });
    EXPECT_EQ(Rows("SELECT id, cashbox_num, delivery_piment FROM delivery WHERE id IN (1, 2) ORDER BY id"),
              (TRows{{"1", "1", "-1"}, {"2", "3", "-1"}}));
}

// A new delivery left unfinished when the window closed is on screen again at the next showing,
// ready to finish or to remove, and the window works meanwhile.
TEST_F(StorageTest, ADeliveryLeftUnfinishedIsReadyToFinishOrRemoveNextTime)
{
    const struct {
        const char* name;
        bool line;
        bool finish;  // or remove
    } cases[] = {{"finished next time", true, true}, {"removed next time", false, false}};
    Open();
    AllowChanges(true);
    fSetings->cbMessages->SetChecked(true);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        qint32 id = 0;
        host_.ClearShown();
        InStorage([&](TfStorage& w) {
            // Case 1 has a posted, named line worth 1.5 × 2. Case 2 has no line, so it can only be
            // removed.
            id = NewDelivery(w);
            if (c.line) {
                w.Add1Click(&w);
                SetLine("article_name", QStringLiteral("Крушка H4"));
                SetLine("delivery_price", QStringLiteral("1.5"));
                SetLine("delivery_quantity", QStringLiteral("2"));
                DM->tblDeliveryDetail->Post();
            }
            // The window is closed and finishing is declined.
            host_.AnswerQuestion(QStringLiteral("трябва да приключите доставката"), mrNo);
        });
        EXPECT_TRUE(Shown(QStringLiteral("За да няма загуба на данни,\rтрябва да приключите доставката !")));
        // The delivery is stored but not stamped.
        EXPECT_EQ(Rows(QStringLiteral("SELECT seller_id FROM delivery WHERE id=%1").arg(id)), (TRows{{""}}));

        // On the next showing the unfinished delivery is current, in edit and due to finish, while
        // the tree stays enabled.
        InStorage([&](TfStorage& w) {
            EXPECT_TRUE(w.TreeView1->isEnabled());
            EXPECT_EQ(DM->tblDelivery->FieldByName(QStringLiteral("id"))->AsInteger(), id);
            EXPECT_EQ(w.eDeliveryID->Text(), QString::number(id));
            EXPECT_TRUE(w.InEditMode());
            EXPECT_TRUE(w.MustFinish());
            // The arrows move through the store's deliveries and back.
            w.bLeftClick(&w);
            EXPECT_NE(DM->tblDelivery->FieldByName(QStringLiteral("id"))->AsInteger(), id);
            w.bRightClick(&w);
            ASSERT_EQ(DM->tblDelivery->FieldByName(QStringLiteral("id"))->AsInteger(), id);
            host_.ClearShown();
            // Answers the delete's confirmation in the removal case.
            host_.AnswerQuestion(QStringLiteral("Наистина ли искате това ?"), mrYes);
            if (c.finish) {
                // Paid and dated, since a paid delivery without a date is refused.
                w.cDeliveryPiment->SetChecked(true);
                TypeKeys(w.dbeDeliveryDate, QStringLiteral("01.03.2026"));
                w.bAddClick(&w);
                EXPECT_TRUE(Shown(QStringLiteral("Доставката бе приключена !")));
            } else {
                w.bDelClick(&w);
            }
            EXPECT_FALSE(w.MustFinish());
            EXPECT_FALSE(w.InEditMode());
            // Cleared, so the close checks below see only what closing shows.
            host_.ClearShown();
        });
        // Once finished or removed, closing asks nothing.
        EXPECT_FALSE(Shown(QStringLiteral("трябва да приключите доставката")));
        if (c.finish) {
            EXPECT_EQ(Rows(QStringLiteral("SELECT seller_id, delivery_piment, cashbox_num, delivery_sum FROM delivery "
                                          "WHERE id=%1")
                               .arg(id)),
                      (TRows{{app::CurrentSellerId, "-1", "3", "3.0"}}));
        } else {
            EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM delivery WHERE id=%1").arg(id)), 0);
        }
        // No other delivery was stamped: only the one finished in the first case.
        EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM delivery WHERE seller_id IS NOT NULL")), 1);

        // The next showing is as any other.
        InStorage([&](TfStorage& w) {
            // A third showing has no pending delivery.
            EXPECT_TRUE(w.TreeView1->isEnabled());
            EXPECT_FALSE(w.MustFinish());
        });
    }
}

// A new delivery typed and the window closed, declining to finish it: the delivery stays as typed
// and unfinished, the next showing shows what is stored, ready to finish, and the deliveries
// finished before open there as after a fresh start and keep their rows.
TEST_F(StorageTest, DecliningToFinishOnClosingKeepsTheNewDeliveryAsTypedAndUnfinished)
{
    Open();
    fSetings->cbMessages->SetChecked(true);
    // The same detail dataset is kept between showings, so the pointer stays usable across them.
    TDaoTable* lines = DM->tblDeliveryDetail;
    qint32 id = 0;
    host_.ClearShown();
    InStorage([&](TfStorage& w) {
        id = NewDelivery(w);
        // The window is made active, so the typed keys and the focus reach its widgets.
        QApplication::setActiveWindow(&w);
        TypeKeys(w.dbeSupplier, QStringLiteral("Гуми ООД"));
        TypeKeys(w.dbeDeliveryDate, QStringLiteral("01.03.2026"));
        w.DBGrid1->setFocus();
        // Ctrl+Insert in the grid starts a new line.
        QTest::keyClick(w.DBGrid1, Qt::Key_Insert, Qt::ControlModifier);
        ASSERT_EQ(lines->State(), dsInsert);
        TypeIntoCell(w.DBGrid1, lines->FieldByName(QStringLiteral("article_name")), QStringLiteral("Крушка H4"));
        // The quantity is still in the cell's editor when the window is closed.
        w.DBGrid1->SetSelectedField(lines->FieldByName(QStringLiteral("delivery_quantity")));
        SendCharacter(w.DBGrid1, QLatin1Char('2'));
        // Cancel here also declines the finish.
        host_.AnswerQuestion(QStringLiteral("трябва да приключите доставката"), mrCancel);
    });
    EXPECT_TRUE(Shown(QStringLiteral("За да няма загуба на данни,\rтрябва да приключите доставката !")));
    const QString delivery = QStringLiteral("SELECT supplier, delivery_date, seller_id, delivery_piment FROM delivery "
                                            "WHERE id=%1")
                                 .arg(id);
    const QString itsLines =
        QStringLiteral("SELECT article_name, delivery_quantity FROM delivery_detail WHERE delivery_id=%1").arg(id);
    // The typed supplier and date are stored (46082.0 is 01.03.2026). There is no seller, and paid
    // is 0 although the box is ticked on a new delivery.
    EXPECT_EQ(Rows(delivery), (TRows{{"Гуми ООД", "46082.0", "", "0"}}));
    // The quantity that was still in the cell's editor reached the stored line when the window
    // closed.
    EXPECT_EQ(Rows(itsLines), (TRows{{"Крушка H4", "2.0"}}));
    // A snapshot of the finished deliveries' lines, compared at the end.
    const TRows finishedLines = Rows("SELECT * FROM delivery_detail WHERE delivery_id IN (1, 2) ORDER BY id");

    InStorage([&](TfStorage& w) {
        ASSERT_EQ(DM->tblDelivery->FieldByName(QStringLiteral("id"))->AsInteger(), id);
        EXPECT_EQ(w.dbeSupplier->Text(), QStringLiteral("Гуми ООД"));
        // One line, the one typed before closing.
        EXPECT_EQ(lines->RecordCount(), 1);
        EXPECT_EQ(Line("article_name"), QStringLiteral("Крушка H4"));
        EXPECT_TRUE(w.InEditMode());
        EXPECT_TRUE(w.MustFinish());

        // Another delivery, finished before: browsed, its lines not to be typed into.
        QApplication::setActiveWindow(&w);
        // Clicked, not called, so the button's focus change happens as it would for a person.
        QTest::mouseClick(w.bLeft, Qt::LeftButton);
        ASSERT_NE(DM->tblDelivery->FieldByName(QStringLiteral("id"))->AsInteger(), id);
        EXPECT_FALSE(w.InEditMode());
        EXPECT_FALSE(w.MustFinish());
        EXPECT_FALSE(w.lblEditing->isVisibleTo(&w));
        EXPECT_TRUE(w.DBGrid1->ReadOnly());
        EXPECT_TRUE(w.dbeSupplier->ReadOnly());
        // A key typed into the read-only grid must not start an edit of the finished delivery's
        // line.
        w.DBGrid1->setFocus();
        w.DBGrid1->SetSelectedField(lines->FieldByName(QStringLiteral("delivery_quantity")));
        SendCharacter(w.DBGrid1, QLatin1Char('3'));
        EXPECT_EQ(lines->State(), dsBrowse);

        // Back on the new one, it is finished.
        QTest::mouseClick(w.bRight, Qt::LeftButton);
        ASSERT_EQ(DM->tblDelivery->FieldByName(QStringLiteral("id"))->AsInteger(), id);
        EXPECT_TRUE(w.InEditMode());
        host_.ClearShown();
        QTest::mouseClick(w.bAdd, Qt::LeftButton);
        EXPECT_TRUE(Shown(QStringLiteral("Доставката бе приключена !")));
    });
    // Its paid box shows what is stored, as every delivery's does; it was not ticked again.
    EXPECT_EQ(Rows(delivery), (TRows{{"Гуми ООД", "46082.0", app::CurrentSellerId, "0"}}));
    EXPECT_EQ(Rows(itsLines), (TRows{{"Крушка H4", "2.0"}}));
    EXPECT_EQ(Rows("SELECT * FROM delivery_detail WHERE delivery_id IN (1, 2) ORDER BY id"), finishedLines);

    // And then as after a fresh start: browsing.
    InStorage([&](TfStorage& w) {
        EXPECT_FALSE(w.InEditMode());
        EXPECT_FALSE(w.MustFinish());
        EXPECT_TRUE(w.DBGrid1->ReadOnly());
    });
}

// A paid delivery counts in the cash box by its date: finishing one without a date is refused,
// said, and the focus put in the date, with nothing written; with a date, or unpaid, it finishes.
TEST_F(StorageTest, APaidDeliveryIsNotFinishedWithoutItsDate)
{
    // stored is the row as seller|paid|date, where the seller is reduced to 1 when set. A paid
    // delivery with no date is refused, an unpaid one without a date finishes, and 46082.0 is the
    // typed date.
    const struct {
        const char* name;
        bool paid;
        const char* date;
        bool finished;
        const char* stored;  // seller, paid, date
    } cases[] = {
        {"paid, dated", true, "01.03.2026", true, "|1|-1|46082.0"},
        {"not paid, no date", false, "", true, "|1|0|"},
        {"paid, no date", true, "", false, "||0|"},
    };
    Open();
    fSetings->cbMessages->SetChecked(true);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        InStorage([&](TfStorage& w) {
            const qint32 id = NewDelivery(w);
            QApplication::setActiveWindow(&w);
            w.cDeliveryPiment->SetChecked(c.paid);
            w.Add1Click(&w);
            SetLine("article_name", QStringLiteral("Крушка H4"));
            SetLine("delivery_quantity", QStringLiteral("2"));
            DM->tblDeliveryDetail->Post();
            // The date is typed only for the cases that have one.
            if (*c.date) TypeKeys(w.dbeDeliveryDate, QString::fromLatin1(c.date));
            // The leading '' makes the joined row start with '|'. last_modified is read but left
            // out of the joined view: it is compared only through before and after.
            const QString stored = QStringLiteral("SELECT '', seller_id, delivery_piment, delivery_date, last_modified "
                                                  "FROM delivery WHERE id=%1")
                                       .arg(id);
            const TRows before = Rows(stored);
            host_.ClearShown();
            QTest::mouseClick(w.bAdd, Qt::LeftButton);
            const TRows after = Rows(stored);
            ASSERT_EQ(after.size(), 1u);
            QStringList seen = after.front().mid(0, 4);
            // Any stamped seller becomes 1, so the expected strings need no seller id.
            if (!seen[1].isEmpty()) seen[1] = QStringLiteral("1");
            EXPECT_EQ(seen.join(QLatin1Char('|')), QString::fromLatin1(c.stored));
            if (c.finished) {
                EXPECT_TRUE(Shown(QStringLiteral("Доставката бе приключена !")));
                EXPECT_FALSE(w.InEditMode());
                // A finished case ends here. The refused case goes on to check the refusal.
                return;
            }
            // The date message is the only text shown.
            EXPECT_EQ(host_.Texts(), QStringList{QStringLiteral("Не сте въвели дата на доставката !")});
            EXPECT_EQ(QApplication::focusWidget(), w.dbeDeliveryDate);
            EXPECT_TRUE(w.InEditMode());
            EXPECT_TRUE(w.MustFinish());
            // The refused finish changed nothing, last_modified included.
            EXPECT_EQ(after, before);
            // The refused delivery is still due, so closing is answered No.
            host_.AnswerQuestion(QStringLiteral("трябва да приключите доставката"), mrNo);
        });
    }
}

TEST_F(StorageTest, DeletesAsATable)
{
    struct Case {
        const char* name;
        std::function<void(TfStorage&)> act;
        bool messages;
        const char* shown;
        // Run with Scalar and compared with count.
        const char* left;  // SQL counting what should be left
        int count;
    };
    Open();
    AllowChanges(true);
    const Case cases[] = {
        {"a store with deliveries", [](TfStorage& w) { SelectStore(w, 1); w.DelStore1Click(&w); }, true,
         "Не може да премахнете този склад,\rдокато има доставки свързани с него !", "SELECT count(*) FROM store", 2},
        {"a delivery with lines", [](TfStorage& w) { Browse(w, 1); w.bDelClick(&w); }, true,
         "Не може да изтривате тази доставка,\rдокато има компоненти свързани към нея !",
         "SELECT count(*) FROM delivery", 4},
        {"a sold line", [](TfStorage& w) { Browse(w, 1); w.bSearchClick(&w); w.Delete1Click(&w); }, true,
         "Не може да изтривате този ред,\rдокато има поръчки свързани към него !",
         "SELECT count(*) FROM delivery_detail WHERE id=1", 1},
        {"an unsold line, messages off", [](TfStorage& w) { Browse(w, 4); w.bSearchClick(&w); w.Delete1Click(&w); },
         false, nullptr, "SELECT count(*) FROM delivery_detail WHERE id=5", 1},
        {"an unsold line", [](TfStorage& w) { Browse(w, 4); w.bSearchClick(&w); w.Delete1Click(&w); }, true,
         nullptr, "SELECT count(*) FROM delivery_detail WHERE id=5", 0},
        {"a delivery without lines", [](TfStorage& w) { Browse(w, 4); w.bDelClick(&w); }, true, nullptr,
         "SELECT count(*) FROM delivery WHERE id=4", 0},
        {"a delivery, no changes allowed",
         [&](TfStorage& w) { AllowChanges(false); Browse(w, 3); w.bDelClick(&w); }, true,
         nullptr, "SELECT count(*) FROM delivery WHERE id=3", 1},
        {"a delivery without lines, changes allowed",
         [&](TfStorage& w) { AllowChanges(true); Browse(w, 3); w.bDelClick(&w); }, true,
         nullptr, "SELECT count(*) FROM delivery WHERE id=3", 0},
        {"a store without deliveries", [](TfStorage& w) { SelectStore(w, 2); w.DelStore1Click(&w); }, true, nullptr,
         "SELECT count(*) FROM store WHERE id=2", 0},
    };
    InStorage([&](TfStorage& w) {
        SelectStore(w, 0);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            fSetings->cbMessages->SetChecked(c.messages);
            host_.ClearShown();
            // One Yes is registered for each case's confirmation.
            host_.AnswerQuestion(QStringLiteral("Наистина ли искате това ?"), mrYes);
            c.act(w);
            // The case's refusal text is checked where the case names one. The others are judged
            // by the count alone.
            if (c.shown) {
                EXPECT_TRUE(Shown(QString::fromUtf8(c.shown)));
            }
            EXPECT_EQ(Scalar(QString::fromUtf8(c.left)), c.count);
        }
    });
}

// The engine refuses: a trigger aborts the statement, or a table the check reads is not there.
TEST_F(StorageTest, AFailingEngineTakesTheFailurePathAndChangesNothing)
{
    struct Case {
        const char* name;
        const char* refuse;  // run before, undone after
        const char* undo;
        std::function<void(TfStorage&)> act;
        const char* shown;
        const char* left;
        int count;
    };
    // One text for refused deletes of deliveries and lines.
    const char* const kNotDeleted = "Поради възникнала грешка, записът не бе премахнат !";
    Open();
    // An empty third store, so its delete gets past the check for deliveries and reaches the
    // engine. "index" is quoted because it is an SQL keyword. SelectStore(w, 3) picks it as the
    // tree's fourth node.
    Execute(QStringLiteral("INSERT INTO store (id, \"index\", store_name, deleted) VALUES (3, 3, 'Празен', 0)"));
    // Read again, so the window's store data includes the new row.
    DM->tblStore->Requery();
    AllowChanges(true);
    // A BEFORE trigger with RAISE(ABORT) makes SQLite refuse the statement, and the renamed
    // sale_detail makes the query that checks for sold lines fail. The last case refuses only an
    // update of seller_id, so only the missing stamp is checked.
    const Case cases[] = {
        {"a store's delete", "CREATE TRIGGER refuse BEFORE DELETE ON store BEGIN SELECT RAISE(ABORT, 'no'); END",
         "DROP TRIGGER refuse", [](TfStorage& w) { SelectStore(w, 3); w.DelStore1Click(&w); },
         "Поради възникнала грешка, склада не бе премахнат !", "SELECT count(*) FROM store WHERE id=3", 1},
        {"a delivery's delete",
         "CREATE TRIGGER refuse BEFORE DELETE ON delivery BEGIN SELECT RAISE(ABORT, 'no'); END",
         "DROP TRIGGER refuse", [](TfStorage& w) { Browse(w, 3); w.bDelClick(&w); }, kNotDeleted,
         "SELECT count(*) FROM delivery WHERE id=3", 1},
        {"a line's delete",
         "CREATE TRIGGER refuse BEFORE DELETE ON delivery_detail BEGIN SELECT RAISE(ABORT, 'no'); END",
         "DROP TRIGGER refuse", [](TfStorage& w) { Browse(w, 4); w.bSearchClick(&w); w.Delete1Click(&w); },
         kNotDeleted, "SELECT count(*) FROM delivery_detail WHERE id=5", 1},
        {"the check whether orders took from a line", "ALTER TABLE sale_detail RENAME TO sale_detail_away",
         "ALTER TABLE sale_detail_away RENAME TO sale_detail",
         [](TfStorage& w) { Browse(w, 4); w.bSearchClick(&w); w.Delete1Click(&w); }, kNotDeleted,
         "SELECT count(*) FROM delivery_detail WHERE id=5", 1},
        {"the paid mark's post",
         "CREATE TRIGGER refuse BEFORE UPDATE ON delivery BEGIN SELECT RAISE(ABORT, 'no'); END",
         "DROP TRIGGER refuse",
         [](TfStorage& w) {
             Browse(w, 2);
             w.bSearchClick(&w);
             w.cDeliveryPiment->SetChecked(true);
             app::LinesPosted = true;
             w.bAddClick(&w);
         },
         "Поради възникнала грешка,\rдоставката не може да се приключи !",
         "SELECT count(*) FROM delivery WHERE id=2 AND delivery_piment=0 AND seller_id IS NULL", 1},
        {"the finishing stamp",
         "CREATE TRIGGER refuse BEFORE UPDATE OF seller_id ON delivery BEGIN SELECT RAISE(ABORT, 'no'); END",
         "DROP TRIGGER refuse",
         [](TfStorage& w) {
             Browse(w, 2);
             w.bSearchClick(&w);
             app::LinesPosted = true;
             w.bAddClick(&w);
         },
         "Поради възникнала грешка,\rдоставката не може да се приключи !",
         "SELECT count(*) FROM delivery WHERE id=2 AND seller_id IS NULL", 1},
    };
    fSetings->cbMessages->SetChecked(true);
    InStorage([&](TfStorage& w) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            // Cleared for each case, so the later check shows that the act's failed finish left
            // the flag raised.
            app::LinesPosted = false;
            Execute(QString::fromUtf8(c.refuse));
            host_.ClearShown();
            // Answers any confirmation the act asks for.
            host_.AnswerQuestion(QStringLiteral("Наистина ли искате това ?"), mrYes, -1);
            c.act(w);
            // The refusal is undone straight after the act, before any checks, so the next case's
            // Browse and acts run against a working engine.
            Execute(QString::fromUtf8(c.undo));
            EXPECT_TRUE(Shown(QString::fromUtf8(c.shown))) << host_.Texts().join(QLatin1Char('|')).toStdString();
            EXPECT_EQ(Scalar(QString::fromUtf8(c.left)), c.count);
            // Nothing is left half-written for the next move to post, and a failed finish is still due.
            for (TDataSet* dataSet : {static_cast<TDataSet*>(DM->tblStore), static_cast<TDataSet*>(DM->tblDelivery)})
                EXPECT_EQ(dataSet->State(), dsBrowse) << dataSet->objectName().toStdString();
            // Finish failures are told apart by the word in their message.
            if (QString::fromUtf8(c.shown).contains(QStringLiteral("приключи"))) {
                EXPECT_TRUE(app::LinesPosted);
            }
        }
        // Left cleared for the window's close.
        app::LinesPosted = false;
    });
}

TEST_F(StorageTest, LineSearchesOnlyMove)
{
    Open();
    // The row count plus the largest stamp and seller. A search that wrote to any line would
    // change these.
    const QString before = Rows("SELECT count(*), max(last_modified), max(seller_id) FROM delivery_detail")[0].join('|');
    InStorage([&](TfStorage& w) {
        // Searching a delivery with no lines must neither fail nor write.
        Browse(w, 3);  // no lines
        w.tbxSearchValue->SetText(QStringLiteral("Масло"));
        w.tbxArtNom->SetText(QStringLiteral("X"));
        Browse(w, 1);
        w.tbxSearchValue->SetText(QStringLiteral("Нак"));
        EXPECT_EQ(Line("id"), QStringLiteral("2"));
        // An article search that matches nothing leaves the line in browse.
        w.tbxArtNom->SetText(QStringLiteral("ZZZ"));
        EXPECT_EQ(DM->tblDeliveryDetail->State(), dsBrowse);
    });
    EXPECT_EQ(Rows("SELECT count(*), max(last_modified), max(seller_id) FROM delivery_detail")[0].join('|'), before);
}

// A post the engine refuses while the line grid's controls are off (another station changed the
// line meanwhile) leaves the grid following its lines: the next move shows in it.
TEST_F(StorageTest, AfterARefusedPostTheLineGridShowsTheNextMove)
{
    Open();
    AllowChanges(true);
    InStorage([&](TfStorage& w) {
        Browse(w, 1);
        w.bSearchClick(&w);
        TDaoTable* lines = DM->tblDeliveryDetail;
        lines->First();
        TypeIntoCell(w.DBGrid1, lines->FieldByName(QStringLiteral("delivery_quantity")), QStringLiteral("7"));
        Execute(QStringLiteral("UPDATE delivery_detail SET delivery_quantity=3, last_modified=46100 WHERE id=1"));
        host_.ClearShown();
        // The person clicks the next cell of the line: leaving the column posts it.
        const QModelIndex next =
            w.DBGrid1->model()->index(w.DBGrid1->currentIndex().row(), w.DBGrid1->SelectedIndex() + 1);
        // The click lands in the next column of the same row, computed from the current index.
        QTest::mouseClick(w.DBGrid1->viewport(), Qt::LeftButton, {}, w.DBGrid1->visualRect(next).center());
        EXPECT_TRUE(Shown(QStringLiteral("The record was changed by another user")));
        // The grid's controls are on again after the refused post.
        EXPECT_FALSE(lines->ControlsDisabled());
        // The refused change is not kept for a second post over the other station's line: the
        // line is read again as that station left it.
        EXPECT_EQ(lines->State(), dsBrowse);
        // The line shows the other station's 3, not the refused 7.
        EXPECT_EQ(Line("delivery_quantity"), QStringLiteral("3"));

        QTest::keyClick(w.DBGrid1, Qt::Key_Down);
        ASSERT_EQ(Line("id"), QStringLiteral("2"));
        SelectColumn(w, "article_name");
        const QModelIndex shown = w.DBGrid1->currentIndex();
        EXPECT_EQ(w.DBGrid1->model()->index(shown.row(), w.DBGrid1->SelectedIndex()).data().toString(),
                  QStringLiteral("Накладки предни"));
        // A line added is a row more on screen, and the current one.
        w.Add1->Click();
        // Delivery 1 has two lines, so the new one is the third row, index 2.
        EXPECT_EQ(w.DBGrid1->verticalHeader()->count(), 3);
        EXPECT_EQ(w.DBGrid1->currentIndex().row(), 2);
        // The new line is dropped, so the window closes with nothing pending.
        lines->Cancel();
    });
}

TEST_F(StorageTest, AMinusNeverReachesThePriceOrQuantity)
{
    Open();
    AllowChanges(true);
    InStorage([&](TfStorage& w) {
        Browse(w, 1);
        w.bSearchClick(&w);
        for (const char* field : {"delivery_price", "delivery_quantity", "sale_price", "article_name"}) {
            SCOPED_TRACE(field);
            SelectColumn(w, field);
            QChar key = QLatin1Char('-');
            // The key is passed by reference, and the handler nulls it to swallow the minus. The
            // three numeric columns swallow it, while the name column keeps it.
            w.DBGrid1KeyPress(w.DBGrid1, key);
            EXPECT_EQ(key.isNull(), QLatin1String(field) != QLatin1String("article_name"));
        }
    });
}

TEST_F(StorageTest, TheMarkupPercentComesFromAndGoesToTheSettingsFile)
{
    // The settings file uses \r\n line ends. It is read when the login dialog shows, so the
    // restart comes first.
    WriteSettings("UpDelivery=25\r\n");
    Restart();
    // The handler is registered before the modal dialog shows, and cancelling closes it with the
    // settings already loaded.
    host_.OnForm(QStringLiteral("fPasswordDlg"), [](TForm&) { return mrCancel; });
    fPasswordDlg->ShowModal();
    EXPECT_EQ(fStorage->edUpDelivery->Text(), QStringLiteral("25"));
    fStorage->edUpDelivery->SetText(QStringLiteral("30"));
    fPasswordDlg->SaveSettings();
    // Saving writes the window's current percent back under the same key.
    EXPECT_TRUE(SettingsBytes().contains("UpDelivery=30\r\n"));
}

}  // namespace

namespace {

// A new user's look at the stores window on the foreign-currency delivery while a line is
// being typed, and at the grouped articles in price mode. With CARVANTEL_SCREENSHOT set the
// pictures are kept under that name.
TEST_F(StorageTest, TheWindowsAsAPersonSeesThem)
{
    Open();
    AllowChanges(true);
    const QString keep = qEnvironmentVariable("CARVANTEL_SCREENSHOT");
    InStorage([&](TfStorage& w) {
        // The foreign-currency delivery, opened for editing, with its last line in edit.
        Browse(w, 2);
        w.bSearchClick(&w);
        DM->tblDeliveryDetail->Last();
        DM->tblDeliveryDetail->Edit();
        SetLine("delivery_quantity", QStringLiteral("12"));
        EXPECT_EQ(w.dbeCurrencyValue->Text(), QStringLiteral("430.28"));
        EXPECT_TRUE(w.lblEditing->isVisibleTo(&w));
        // No clipped captions are expected while the line is being edited.
        EXPECT_EQ(ClippedCaptions(&w), QStringList());
        const QImage shot = w.grab().toImage();
        EXPECT_EQ(shot.size(), w.size());
        // The picture is written only when the variable names a file prefix.
        if (!keep.isEmpty()) shot.save(keep + QStringLiteral(".storage.png"));
        DM->tblDeliveryDetail->Cancel();
    });
    // Registered before the click, so the modal window is answered when it shows.
    host_.OnForm(QStringLiteral("fArticlesGrouped"), [&](TForm& form) {
        EXPECT_EQ(ClippedCaptions(&form), QStringList());
        if (!keep.isEmpty()) form.grab().save(keep + QStringLiteral(".grouped.png"));
        return mrCancel;
    });
    fCarVantel->N14Click(fCarVantel);
    host_.OnForm(QStringLiteral("fArticles"), [&](TForm& form) {
        if (!keep.isEmpty()) form.grab().save(keep + QStringLiteral(".articles.png"));
        return mrCancel;
    });
    // The articles window is answered by the handler registered just before.
    fCarVantel->Articles1Click(fCarVantel);
    host_.OnForm(QStringLiteral("fDeliverySearchForm"), [&](TForm& form) {
        if (!keep.isEmpty()) form.grab().save(keep + QStringLiteral(".search.png"));
        return mrCancel;
    });
    fDeliverySearchForm->ShowModal();
}

}  // namespace

TEST_F(StorageTest, ABadDeliveryDateOrNumberIsSaidOnceAndNeverReachesTheDelivery)
{
    // How the person tries to go on with the bad value in the edit: leaves the edit and then
    // clicks "Приключване", clicks it straight away, or finishes with the focus still in the edit.
    enum TWay { LeaveThenFinish, ClickFinish, FinishFromTheEdit };
    const struct {
        const char* name;
        // A member pointer, so the same steps drive either edit.
        TDBEdit* TfStorage::*edit;
        const char* column;
        const char* bad;
        // The date edit's mask shows slashes, so 31.02.2026 appears as 31/02/2026.
        const char* shown;  // the bad value as the edit holds it (a date in its mask)
        const char* good;
        // 46081.0 is the day before 46082, the stored 01.03.2026.
        const char* stored;
        const char* said;  // part of what is said of the bad value
    } edits[] = {
        {"the delivery date", &TfStorage::dbeDeliveryDate, "delivery_date", "31.02.2026", "31/02/2026", "28.02.2026",
         "46081.0", "'31/02/2026'"},
        {"the currency rate", &TfStorage::dbeCurrencyRate, "currency_rate", "1,9,5", "1,9,5", "3", "3.0",
         "'1,9,5' is not a valid floating point value for field 'Курс'"},
    };
    Open();
    InStorage([&](TfStorage& w) {
        for (const auto& e : edits) {
            // Each pass makes and finishes its own new delivery, so no earlier pass leaves
            // anything due.
            for (const TWay way : {LeaveThenFinish, ClickFinish, FinishFromTheEdit}) {
                // The way is traced by its number, 0 to 2, in the enum's order.
                SCOPED_TRACE(std::string(e.name) + " " + std::to_string(int(way)));
                SelectStore(w, 1);
                host_.AnswerQuestion(QStringLiteral("Нова доставка за"), mrYes);
                w.bNewClick(&w);
                // Not paid: a paid one would want its date before anything else.
                w.cDeliveryPiment->SetChecked(false);
                const QString delivery = DM->tblDelivery->FieldByName(QStringLiteral("id"))->AsString();
                w.Add1Click(&w);  // a named line, without which there is nothing to finish
                SetLine("article_name", QStringLiteral("Крушка H4"));
                DM->tblDeliveryDetail->Post();
                const QString stored = QStringLiteral("SELECT %1 FROM delivery WHERE id=%2")
                                           .arg(QString::fromLatin1(e.column), delivery);
                // The column as stored before the bad value, compared after the refusal.
                const TRows before = Rows(stored);
                QApplication::setActiveWindow(&w);
                TDBEdit* edit = w.*e.edit;
                edit->setFocus();
                // Selects all, so the typed text replaces what the edit held.
                edit->selectAll();
                QTest::keyClicks(edit, QString::fromUtf8(e.bad));
                host_.ClearShown();
                if (way == LeaveThenFinish) w.dbeSupplier->setFocus();
                // Called directly, so the focus stays in the edit. The other two ways click the
                // button, which moves the focus.
                if (way == FinishFromTheEdit)
                    w.bAddClick(&w);
                else
                    QTest::mouseClick(w.bAdd, Qt::LeftButton);
                // The bad value is said exactly once, whatever the way.
                ASSERT_EQ(host_.Texts().size(), 1u) << host_.Texts().join(QStringLiteral(" | ")).toStdString();
                EXPECT_TRUE(host_.Texts()[0].contains(QStringLiteral("'%1'").arg(QString::fromUtf8(e.shown))));
                // In the words of the window: the edit's label, no dataset or column of the database.
                EXPECT_TRUE(host_.Texts()[0].contains(QString::fromUtf8(e.said))) << host_.Texts()[0].toStdString();
                EXPECT_FALSE(host_.Texts()[0].contains(QString::fromLatin1(e.column))) << host_.Texts()[0].toStdString();
                EXPECT_FALSE(host_.Texts()[0].contains(QStringLiteral("tbl"))) << host_.Texts()[0].toStdString();
                // The focus goes back to the edit holding the bad value, and the value is kept as
                // typed.
                EXPECT_EQ(QApplication::focusWidget(), edit);
                EXPECT_EQ(edit->Text(), QString::fromUtf8(e.shown));
                EXPECT_TRUE(w.InEditMode());
                // Nothing reached the delivery row.
                EXPECT_EQ(Rows(stored), before);

                // Put right, the value goes in with the finish.
                edit->selectAll();
                // The good value replaces the bad one, and finishing stores it with no complaint.
                QTest::keyClicks(edit, QString::fromUtf8(e.good));
                host_.ClearShown();
                QTest::mouseClick(w.bAdd, Qt::LeftButton);
                EXPECT_FALSE(Shown(QStringLiteral("'%1'").arg(QString::fromUtf8(e.good))));
                EXPECT_EQ(Rows(stored), (TRows{{QString::fromLatin1(e.stored)}}));
            }
        }
    });
}
