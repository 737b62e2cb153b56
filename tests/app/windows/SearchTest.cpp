/*
 * Drives the order window's stock lookup window through its public handlers and widgets and checks
 * what a pick, a refusal, a view switch, F9, a search, a sort or a print leaves in the database,
 * on the screen and in the saved settings. Each test builds an order with the StockOrderTest
 * helpers, opens the window with Lookup or a menu handler, and works it from a form handler that
 * runs while the window is modal. Other stations are played by SQL written straight into the file:
 * Sell for a finished sale and Deliver for new lots. Table-driven tests first clear sale_detail
 * and the orders, so no case sees another's lines.
 */
#include "GridPrintout.h"
#include "PersonAtTheKeys.h"
#include "StockOrderFixture.h"

#include "app/CarVantel.h"
#include "app/windows/WindowKit.h"
#include "app/windows/uSearch.h"
#include "app/windows/uStorage.h"
#include "platform/toolkit/gui/Application.h"
#include "platform/toolkit/gui/DBGrid.h"

#include <QImage>
#include <QTimer>
#include <algorithm>
#include <memory>
#include <optional>

namespace {

// The exact text of the refusal when the picked article has no lot left; Shown matches the warning
// against it.
const QString kNoArticle = QStringLiteral("Няма такъв артикул в склада !");

// The stock window opened from the order's lines and from the reports menu, over the lots of
// tests/fixtures/stock_lots.sql: lot 1 "F10" (10), lots 2 and 3 "F1" of two deliveries (5 and
// 4), lot 4 labour, lot 5 of 0.5.
class SearchTest : public StockOrderTest {
protected:
    void SetUp() override
    {
        // The base setup comes first; only then is the dynamic stock check switched on, since
        // every view test expects it on unless a case ticks it off.
        StockOrderTest::SetUp();
        Tick(fSetings->cbxDynamic, true);
    }

    // Stands `view` on its first row whose `field` reads `value` exactly.
    static bool GoToRow(TDataSet* view, const char* field, const QString& value)
    {
        // Walks from the first row and stops on the first exact match, so the data set's cursor is
        // left on that row for the pick. The match compares field text, so a lot number must be
        // given as its decimal string.
        for (view->First(); !view->Eof(); view->Next())
            if (view->FieldByName(QString::fromLatin1(field))->AsString() == value) return true;
        // With no match the cursor is left past the last row; callers skip the pick when this
        // returns false.
        ADD_FAILURE() << "no row " << field << "=" << value.toStdString();
        return false;
    }
    static bool GoToLot(int lot)
    {
        // Works on the per-delivery view only, where each row is one lot.
        return GoToRow(DM->tblArticleTotalQuery, "delivery_detail_id", QString::number(lot));
    }
    // The per-article row of the code at the price.
    static bool GoToArticle(const QString& code, double price)
    {
        // Works on the per-article view. Both code and price must match, since one code can appear
        // once per sale price (F1 at 12.5 and at 14). The price is compared with ==, so pass it
        // exactly as stored.
        TDataSet* view = DM->tblFiFoQuery;
        for (view->First(); !view->Eof(); view->Next())
            if (view->FieldByName(QStringLiteral("article_code"))->AsString() == code &&
                view->FieldByName(QStringLiteral("sale_price"))->AsFloat() == price)
                return true;
        ADD_FAILURE() << "no article " << code.toStdString();
        return false;
    }

    // A finished order of another station took `quantity` from `lot`.
    void Sell(int lot, double quantity) const
    {
        // The sale is stored already finished (invoice_accept -1). last_insert_rowid() ties the
        // detail to that sale, so the two statements must run in this order and in one Execute.
        Execute(QStringLiteral("INSERT INTO sale (myfirm_id, cashbox_num, seller_id, sale_num, invoice_accept, "
                               "invoice_annul, invoice_piment) VALUES (1, 1, 1, 700, -1, 0, 0);"
                               "INSERT INTO sale_detail (sale_id, cur_prod_count, delivery_detail_id, sale_quantity, "
                               "service) VALUES (last_insert_rowid(), 1, %1, %2, 0)")
                    .arg(lot)
                    .arg(quantity));
    }

    void MarkFinished(qint32 order) const
    {
        // Only the sale row changes; the refresh makes the order window read the new state before
        // the lookup checks it.
        Execute(QStringLiteral("UPDATE sale SET invoice_accept=-1 WHERE id=%1").arg(order));
        DM->tblSale->Refresh();
    }

    // Opens the stock lookup of the current line and works the stock window with `script`.
    TModalResult Lookup(std::function<void()> script)
    {
        // The handler must be registered before the edit button opens the window. It runs the
        // script while the window is modal and itself returns mrNone, so the result is whatever
        // the script's button press or Close set.
        host_.OnForm(QStringLiteral("fSearch"), [script](TForm&) {
            script();
            return mrNone;
        });
        fCarVantel->MyDBGrid1EditButtonClick(nullptr);
        const auto& shown = host_.Shown();
        // Searches from the newest record so the result belongs to this opening, not to an earlier
        // fSearch of the same test.
        for (auto it = shown.rbegin(); it != shown.rend(); ++it)
            if (it->Name == QLatin1String("fSearch")) return it->Result;
        // mrNone also means the window never opened, for example on a locked order.
        return mrNone;
    }

    // The per-article view, switched on in the window as a person would.
    static void PerArticleView()
    {
        // When the per-article view is already chosen, the per-delivery view is chosen first, so
        // that checking rbtFiFo is always a switch from the other view.
        if (fSearch->rbtFiFo->Checked()) fSearch->rbtAllDelivery->SetChecked(true);
        fSearch->rbtFiFo->SetChecked(true);
    }

    // Lots delivered past the program, as another station would: `values` of delivery_detail's
    // (id, delivery_id, store_id, article_code, article_name, producer, sale_price, dimention,
    // service, delivery_price, delivery_quantity).
    void Deliver(const char* values) const
    {
        // `values` is appended as raw SQL text, so it may hold several parenthesised rows
        // separated by commas.
        Execute(QStringLiteral("INSERT INTO delivery_detail (id, delivery_id, store_id, article_code, article_name, "
                               "producer, sale_price, dimention, service, delivery_price, delivery_quantity) VALUES ") +
                QString::fromUtf8(values));
    }

    // What the stock grid shows of each row: code, stock and sale price, sorted.
    static TRows ShownStock()
    {
        TDBGrid* grid = fSearch->DBGrid1;
        TRows rows;
        // Reads the model's display text, so prices come as the grid formats them, e.g. "12.50",
        // and not as stored.
        for (int row = 0; row < grid->model()->rowCount(); ++row) {
            QStringList cells;
            for (const char* field : {"article_code", "total_quty", "sale_price"})
                cells << grid->model()->index(row, person::ColumnOf(grid, field)).data().toString();
            rows.push_back(cells);
        }
        // Sorting makes the comparison independent of the grid's row order and current sort;
        // expected tables list rows in this sorted order.
        std::sort(rows.begin(), rows.end(), [](const QStringList& a, const QStringList& b) {
            return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end());
        });
        return rows;
    }

    // The grid's row showing the code with that stock, -1 when none does.
    static int RowShowing(const QString& code, const QString& stock)
    {
        TDBGrid* grid = fSearch->DBGrid1;
        const int codeColumn = person::ColumnOf(grid, "article_code");
        const int stockColumn = person::ColumnOf(grid, "total_quty");
        // Both columns are compared as displayed text; the first matching row wins.
        for (int row = 0; row < grid->model()->rowCount(); ++row)
            if (grid->model()->index(row, codeColumn).data().toString() == code &&
                grid->model()->index(row, stockColumn).data().toString() == stock)
                return row;
        return -1;
    }

    // The view chosen by a click on its radio button. The window manager gives the window the
    // keys back once the warning over it is gone; offscreen, nobody does.
    static void ClickView(bool perArticle)
    {
        person::Click(perArticle ? static_cast<QWidget*>(fSearch->rbtFiFo) : fSearch->rbtAllDelivery);
        // Checks that the click really switched the view, not only the button.
        ASSERT_EQ(app::PerArticle, perArticle);
        // Without the reactivation, later key presses such as F9 would go to no window in the
        // offscreen run.
        if (!fSearch->isActiveWindow()) {
            fSearch->activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(fSearch));
        }
    }

    // Code, quantity, stock and lot of the order's lines.
    TRows Lines(qint32 order) const
    {
        // printf('%g') drops trailing zeros, so a quantity of 3 reads "3" and a half reads "0.5";
        // a line without a lot reads as an empty string.
        return Rows(QStringLiteral("SELECT article_code, printf('%g', sale_quantity), printf('%g', quantity_reminder), "
                                   "delivery_detail_id FROM sale_detail WHERE sale_id=%1 ORDER BY id")
                        .arg(order));
    }
};

TEST_F(SearchTest, APickPerDeliveryLineTakesTheLotWithItsStockAndClampsTheQuantity)
{
    // Each case: a sale by another station before the order is made, the order's existing lines
    // (none means a line is appended), whether the order is finished, the lot picked, and the
    // expected Lines row. In "another lot with two left" lot 3 holds 4, 2 are sold elsewhere, so
    // the line's quantity 3 is clamped to the 2 left.
    const struct {
        const char* name;
        std::optional<std::pair<int, double>> soldElsewhere;
        std::vector<TLine> lines;  // none: a new line
        bool finished;
        int lot;
        TRows line;
    } cases[] = {
        {"the same lot again on a finished order", {}, {{"2", 3, 12.5}}, true, 2, {{"F1", "3", "5", "2"}}},
        {"another lot with two left", std::pair{3, 2.0}, {{"2", 3, 12.5}}, true, 3, {{"F1", "2", "2", "3"}}},
        {"the same lot of an unfinished order", {}, {{"2", 3, 12.5}}, false, 2, {{"F1", "3", "5", "2"}}},
        {"a new line", {}, {}, false, 3, {{"F1", "1", "4", "3"}}},
        {"labour", {}, {}, false, 4, {{"L1", "1", "1000", "4"}}},
        {"a lot of a half", {}, {}, false, 5, {{"O1", "1", "0.5", "5"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Execute(QStringLiteral("DELETE FROM sale_detail"));
        ClearOrders();
        // The other station's sale is stored before the order exists, so the lookup's first read
        // of the stock already counts it.
        if (c.soldElsewhere) Sell(c.soldElsewhere->first, c.soldElsewhere->second);
        const qint32 order = NewOrder(c.lines);
        if (c.finished) MarkFinished(order);
        // A case without lines gets an empty new line to pick into, as the menu would add it.
        if (c.lines.empty()) fCarVantel->popAppendClick(nullptr);
        TColor colour = clDefault;
        Lookup([&] {
            if (!GoToLot(c.lot)) return;
            // The colour is read on the lot's row before the pick, while the view's cursor still
            // stands on it.
            colour = StockColour(DM->tblArticleTotalQuery, QStringLiteral("total_quty"), QStringLiteral("service"));
            fSearch->bYesClick(nullptr);
        });
        // One row per case: the pick replaces the line's lot, stock and code rather than adding a
        // line.
        EXPECT_EQ(Lines(order), c.line);
        // A pick never changes whether the order is finished.
        EXPECT_EQ(Field(order, "invoice_accept"), c.finished ? QStringLiteral("-1") : QStringLiteral("0"));
        EXPECT_TRUE(app::OrderDirty);
        EXPECT_FALSE(app::RenumberingLines);
        // Under one in stock the row is red, labour blue.
        EXPECT_EQ(colour, c.lot == 5 ? kNoStockColor : c.lot == 4 ? kServiceColor : clDefault);
        // The order holds exactly one line and it is numbered 1.
        EXPECT_EQ(Rows(QStringLiteral("SELECT cur_prod_count FROM sale_detail WHERE sale_id=%1").arg(order)),
                  (TRows{{"1"}}));
    }
    // The line of half a unit is short of stock: the order grid marks it.
    app::MissingStock = false;
    // Painting the order grid is what sets the flag; the last case left a line of 1 on a lot
    // holding 0.5.
    fCarVantel->MyDBGrid1->grab();
    EXPECT_TRUE(app::MissingStock);
}

TEST_F(SearchTest, APickPerArticleTakesTheFirstDeliveredLotOfExactlyThatArticle)
{
    // The same filter at another price, and an article without a number, delivered last.
    Deliver("(6, 2, 1, 'F1', 'Маслен филтър', 'Mann', 14, 'бр.', 0, 9, 3), "
            "(7, 2, 1, NULL, 'Без номер', 'Mann', 5, 'бр.', 0, 2, 2)");
    // Each case: lots sold before the order, the code and price of the per-article row picked, and
    // the lot the line must take.
    const struct {
        const char* name;
        std::vector<std::pair<int, double>> sold;
        const char* code;
        double price;
        const char* lot;
    } cases[] = {
        {"F1 takes the first F1 lot, not the F10 made before it", {}, "F1", 12.5, "2"},
        {"F10 takes its own lot", {}, "F10", 12.5, "1"},
        {"the first lot sold out, the next delivery", {{2, 5}}, "F1", 12.5, "3"},
        {"its own price", {}, "F1", 14, "6"},
        {"an article without a number", {}, "", 5, "7"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Execute(QStringLiteral("DELETE FROM sale_detail"));
        ClearOrders();
        // Selling all 5 of lot 2 leaves lot 3 as the first delivered F1 with stock.
        for (const auto& [lot, quantity] : c.sold) Sell(lot, quantity);
        const qint32 order = NewOrder();
        fCarVantel->popAppendClick(nullptr);
        Lookup([&] {
            PerArticleView();
            ASSERT_EQ(DM->srcArticleTotalQuery->DataSet(), DM->tblFiFoQuery);
            // An empty code matches the article stored with a NULL number, whose code field reads
            // as empty text.
            if (GoToArticle(QString::fromLatin1(c.code), c.price)) fSearch->bYesClick(nullptr);
        });

        const TRows line = Lines(order);
        // On failure the window's messages are printed to show why no line was made.
        ASSERT_EQ(line.size(), 1u) << host_.Texts().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(line[0][0], QString::fromLatin1(c.code));
        EXPECT_EQ(line[0][3], QString::fromLatin1(c.lot));
        // The line takes the sale price of the row picked; QString::number(14) and printf('%g',
        // 14) both read "14".
        EXPECT_EQ(Rows(QStringLiteral("SELECT printf('%g', sale_price) FROM sale_detail WHERE sale_id=%1").arg(order)),
                  (TRows{{QString::number(c.price)}}));
    }
}

TEST_F(SearchTest, ThePerArticleViewShowsTheSupplierOfTheLotAPickTakes)
{
    // Each case: lots sold first, the article looked at, and the supplier the view must name for
    // it (empty for labour).
    const struct {
        const char* name;
        std::vector<std::pair<int, double>> sold;
        const char* code;
        const char* supplier;
    } cases[] = {
        {"the first F1 lot's", {}, "F1", "Bosch"},
        {"the next delivery's once the first is sold out", {{2, 5}}, "F1", "Mann"},
        {"F10's own", {}, "F10", "Bosch"},
        {"labour without one", {}, "L1", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Execute(QStringLiteral("DELETE FROM sale_detail"));
        ClearOrders();
        for (const auto& [lot, quantity] : c.sold) Sell(lot, quantity);
        NewOrder();
        fCarVantel->popAppendClick(nullptr);
        QString supplier = QStringLiteral("?");
        QImage cell;
        Lookup([&] {
            PerArticleView();
            // Labour is the only article here at 30; the others looked at sell at 12.5.
            if (!GoToArticle(QString::fromLatin1(c.code), c.code[0] == 'L' ? 30 : 12.5)) return;
            supplier = fSearch->ArticleSupplier();
            // The column is painted with it.
            TDBGrid* grid = fSearch->DBGrid1;
            // The grid viewport is grabbed while the window is still shown, so the cell is painted
            // with the current row's selection.
            const QImage shot = grid->viewport()->grab().toImage();
            // Column 7 is taken to be the supplier column of the per-article grid.
            const QModelIndex index = grid->model()->index(grid->currentIndex().row(), 7);
            cell = shot.copy(grid->visualRect(index));
            // Closing ends the modal run, so Lookup returns once the picture is taken.
            fSearch->Close();
        });
        EXPECT_EQ(supplier, QString::fromUtf8(c.supplier));
        ASSERT_FALSE(cell.isNull());
        // Text is what differs from the cell's background, selected or not.
        const QRgb background = cell.pixel(1, cell.height() / 2);
        int inked = 0;
        // A two-pixel margin is skipped so grid lines and the focus frame are not counted as text.
        for (int y = 2; y < cell.height() - 2; ++y)
            for (int x = 2; x < cell.width() - 2; ++x) inked += cell.pixel(x, y) != background ? 1 : 0;
        // Ink must be there exactly when a supplier is expected; labour's cell must be blank.
        EXPECT_EQ(inked > 0, *c.supplier != 0) << inked;
    }
    // The other view shows the lot's own.
    fSearch->rbtAllDelivery->SetChecked(true);
    // The window object outlives its modal run, so its views can still be switched and read after
    // the loop.
    EXPECT_TRUE(fSearch->ArticleSupplier().isEmpty());
}

TEST_F(SearchTest, AnArticleWithNoLotLeftIsRefusedAndTheLineIsLeftAsItWas)
{
    // The order's line has no lot, quantity 2 and price 10.
    const qint32 order = NewOrder({{"NULL", 2, 10}});
    Lookup([&] {
        PerArticleView();
        if (!GoToArticle(QStringLiteral("F1"), 12.5)) return;
        // Sold out by another station since the list was read; only "F10" is left of that name.
        Sell(2, 5);
        Sell(3, 4);
        fSearch->bYesClick(nullptr);
        // The pick reads the stock again at the moment of the choice and refuses, instead of
        // trusting the list read on opening.
        EXPECT_TRUE(Shown(kNoArticle));
        // A refusal gives the line's controls back and restores the cursor.
        EXPECT_FALSE(DM->tblSaleDetail->ControlsDisabled());
        EXPECT_EQ(Screen().Cursor(), crDefault);
    });
    // The line keeps its name, quantity and empty lot.
    EXPECT_EQ(Rows(QStringLiteral("SELECT article_name, printf('%g', sale_quantity), delivery_detail_id FROM sale_detail "
                                  "WHERE sale_id=%1")
                       .arg(order)),
              (TRows{{"ред", "2", ""}}));
}

TEST_F(SearchTest, AFailedPickClearsTheGuardAndRestoresTheCursorAndTheLinesControls)
{
    const qint32 order = NewOrder({{"NULL", 2, 10}, {"NULL", 1, 10}});
    TDaoTable* lines = DM->tblSaleDetail;
    // The rule is kept so it can be put back once the window has closed, before the following
    // checks work the lines.
    const auto rule = lines->BeforePost;
    // Every post of a line now throws, so the pick fails when it saves.
    lines->BeforePost = [](TDataSet*) { throw Exception(QStringLiteral("редът не може да се запише")); };
    bool stayedOpen = false;
    Lookup([&] {
        if (!GoToLot(3)) return;
        fSearch->bYesClick(nullptr);
        // A failed pick leaves the window open for another choice.
        stayedOpen = fSearch->ModalResult() == mrNone;
    });
    lines->BeforePost = rule;
    EXPECT_TRUE(stayedOpen);
    // The exception's own text is shown after the failure prefix.
    EXPECT_TRUE(Shown(kFailed + QStringLiteral("редът не може да се запише")));
    EXPECT_FALSE(app::RenumberingLines);
    EXPECT_FALSE(lines->ControlsDisabled());
    EXPECT_EQ(Screen().Cursor(), crDefault);
    // The lines are numbered again.
    lines->Cancel();
    // Lines are numbered 6 and 7 by hand, so renumbering must really run to give 1 and 2 back.
    Execute(QStringLiteral("UPDATE sale_detail SET cur_prod_count=cur_prod_count+5 WHERE sale_id=%1").arg(order));
    fCarVantel->poReCallClick(nullptr);
    // Renumbering after a failed pick proves the renumbering guard was cleared.
    fCarVantel->RenumberLines();
    EXPECT_EQ(Rows(QStringLiteral("SELECT cur_prod_count FROM sale_detail WHERE sale_id=%1 ORDER BY id").arg(order)),
              (TRows{{"1"}, {"2"}}));
}

TEST_F(SearchTest, NothingIsPickedIntoALockedOrderOrFromAnEmptyView)
{
    // The order has one line without a lot.
    const qint32 order = NewOrder({{"NULL", 2, 10}});
    Lookup([&] {
        GoToLot(2);
        // The pick is refused while the order is locked; the flag is reset at once so the next
        // pick fails only because the view is empty.
        app::OrderLocked = true;
        fSearch->bYesClick(nullptr);
        app::OrderLocked = false;
        // A filter no row passes leaves the view empty, so the second pick has no row to take.
        DM->tblArticleTotalQuery->SetFilter(QStringLiteral("[total_quty]>1000000"));
        fSearch->bYesClick(nullptr);
        // The view's usual filter is put back, showing only lots with stock.
        DM->tblArticleTotalQuery->SetFilter(QStringLiteral("[total_quty]>0"));
    });
    // Neither pick touched the line: no code, quantity 2, stock 0, no lot.
    EXPECT_EQ(Lines(order), (TRows{{"", "2", "0", ""}}));
    // A locked order offers no lookup.
    fCarVantel->LockEditing();
    host_.ClearShown();
    // A locked order's edit button shows no window at all.
    fCarVantel->MyDBGrid1EditButtonClick(nullptr);
    EXPECT_EQ(host_.CountOf(TShownRecord::Form), 0);
}

// Closes the scratch query at every pause until stopped; the timers still pending when the test
// ends share the state and find it stopped, not the test's stack gone.
struct TScratchCloser {
    // How many times the scratch query was closed.
    int Closed = 0;
    // Set by the test before it returns; a timer that fires later then does nothing.
    bool Stopped = false;
};
void CloseScratch(const std::shared_ptr<TScratchCloser>& chain)
{
    // The flag is checked first, so a timer still pending after the test touches nothing.
    if (chain->Stopped) return;
    DM->tblMyPersonalQuery->Close();
    // Each closing queues the next for the following pass of the event loop, up to 50 in all, so
    // the query is closed again and again while the window reads its views.
    if (++chain->Closed < 50) QTimer::singleShot(0, [chain] { CloseScratch(chain); });
}

// Another window re-opens and closes the scratch query while "По първи доставен" is chosen on an
// unfinished order (as the order window's number queries do): the view still reads the file,
// with another station's sale and delivery in it, says no engine error, and a row picked is the
// row the pick takes.
TEST_F(SearchTest, ThePerArticleViewReadsTheFileWhileTheScratchQueryIsUsedMeanwhile)
{
    NewOrder();
    fCarVantel->popAppendClick(nullptr);
    // Another station's sale of 1 from lot 2 leaves F1 at 4 + 4 = 8 in the per-article view.
    Sell(2, 1);
    Deliver("(6, 2, 1, 'F2', 'Въздушен филтър', 'Mann', 20, 'бр.', 0, 14, 3)");
    // While the warning on the unfinished order is up, and at every pause after it, the scratch
    // query is closed under the window.
    const auto chain = std::make_shared<TScratchCloser>();
    // The warning that the order is unfinished starts the chain and is answered yes, so the
    // per-article view still opens.
    host_.OnForm(QStringLiteral("fMyMessage"), [chain](TForm&) {
        QTimer::singleShot(0, [chain] { CloseScratch(chain); });
        return mrYes;
    });
    Lookup([&] {
        PerArticleView();
        ASSERT_EQ(DM->srcArticleTotalQuery->DataSet(), DM->tblFiFoQuery);
        // "затворен набор от данни" is the closed-data-set error that must not reach the user.
        EXPECT_FALSE(Shown(QStringLiteral("затворен набор от данни"))) << host_.Texts().join(QLatin1Char('|')).toStdString();
        if (GoToArticle(QStringLiteral("F1"), 12.5)) {
            // 5 - 1 + 4 across F1's two lots.
            EXPECT_EQ(DM->tblFiFoQuery->FieldByName(QStringLiteral("total_quty"))->AsString(), QStringLiteral("8"));
        }
        if (GoToArticle(QStringLiteral("F2"), 20)) {
            // The delivered F2 lot shows all 3 and is the row picked.
            EXPECT_EQ(DM->tblFiFoQuery->FieldByName(QStringLiteral("total_quty"))->AsString(), QStringLiteral("3"));
            fSearch->bYesClick(nullptr);
        }
    });
    // Stopped before returning, so pending timers find the flag set and do nothing.
    chain->Stopped = true;
    EXPECT_GT(chain->Closed, 0);
    // ShownOrder is the order the window shows; the pick put the new lot 6 on its line.
    EXPECT_EQ(Rows(QStringLiteral("SELECT article_code, delivery_detail_id FROM sale_detail WHERE sale_id=%1")
                       .arg(ShownOrder())),
              (TRows{{"F2", "6"}}));
}

// Another station sells and delivers while the stock window is open: F9 there reads the stock
// again, and both views show the file's figures, the view switched to after it included.
TEST_F(SearchTest, F9ShowsTheStockAsStoredInBothViews)
{
    // Labour and the half lot are in every expected table, since no case sells or delivers them.
    const TRows untouchedLots = {{"L1", "1000", "30.00"}, {"O1", "0.5", "18.00"}};
    // Appends them to a case's rows; the sorted order still holds since "L1" and "O1" sort after
    // the F codes.
    const auto with = [&untouchedLots](TRows rows) {
        rows.insert(rows.end(), untouchedLots.begin(), untouchedLots.end());
        return rows;
    };
    const struct {
        const char* name;
        bool perArticle;        // the view the window is in when F9 is pressed
        const char* delivered;  // lots in the file before the window opens
        std::vector<std::pair<int, double>> sold;
        const char* deliveredMeanwhile;
        TRows perArticleRows, perDeliveryRows;
    } cases[] = {
        {"a sale from the first lot", true, nullptr, {{2, 1}}, nullptr,
         with({{"F1", "8", "12.50"}, {"F10", "10", "12.50"}}),
         with({{"F1", "4", "12.50"}, {"F1", "4", "12.50"}, {"F10", "10", "12.50"}})},
        {"a delivery of a new article", true, nullptr, {}, "(6, 2, 1, 'F2', 'Въздушен филтър', 'Mann', 20, 'бр.', 0, 14, 3)",
         with({{"F1", "9", "12.50"}, {"F10", "10", "12.50"}, {"F2", "3", "20.00"}}),
         with({{"F1", "4", "12.50"}, {"F1", "5", "12.50"}, {"F10", "10", "12.50"}, {"F2", "3", "20.00"}})},
        {"a lot sold out and the article delivered at another price",
         true,
         "(6, 2, 1, 'F2', 'Въздушен филтър', 'Mann', 20, 'бр.', 0, 14, 3)",
         {{6, 3}, {2, 1}},
         "(7, 2, 1, 'F2', 'Въздушен филтър', 'Mann', 14, 'бр.', 0, 10, 5)",
         with({{"F1", "8", "12.50"}, {"F10", "10", "12.50"}, {"F2", "5", "14.00"}}),
         with({{"F1", "4", "12.50"}, {"F1", "4", "12.50"}, {"F10", "10", "12.50"}, {"F2", "5", "14.00"}})},
        {"an article sold out", true, nullptr, {{2, 5}, {3, 4}}, nullptr, with({{"F10", "10", "12.50"}}),
         with({{"F10", "10", "12.50"}})},
        {"a sale and a delivery seen per delivery", false, nullptr, {{1, 4}},
         "(6, 2, 1, 'F10', 'Маслен филтър', 'Mann', 12.5, 'бр.', 0, 7, 2)",
         with({{"F1", "9", "12.50"}, {"F10", "8", "12.50"}}),
         with({{"F1", "4", "12.50"}, {"F1", "5", "12.50"}, {"F10", "2", "12.50"}, {"F10", "6", "12.50"}})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Lots above 5 come only from earlier cases and are removed so each case starts from the
        // five lots.
        Execute(QStringLiteral("DELETE FROM sale_detail; DELETE FROM delivery_detail WHERE id>5"));
        ClearOrders();
        if (c.delivered) Deliver(c.delivered);
        NewOrder();
        fCarVantel->popAppendClick(nullptr);
        TRows shownFirst, shownSecond, shownAgain;
        Lookup([&] {
            // The per-article view is chosen first, then the per-delivery view where asked, so the
            // window ends in the case's view by real switches.
            ClickView(true);
            if (!c.perArticle) ClickView(false);
            // The sale and delivery happen after the window has read the stock, so only F9 can
            // show them.
            for (const auto& [lot, quantity] : c.sold) Sell(lot, quantity);
            if (c.deliveredMeanwhile) Deliver(c.deliveredMeanwhile);
            // The key is pressed on the window, which ClickView has made active again.
            person::Press(Qt::Key_F9);
            shownFirst = ShownStock();
            ClickView(!c.perArticle);
            shownSecond = ShownStock();
            ClickView(c.perArticle);
            shownAgain = ShownStock();
        });
        EXPECT_FALSE(Shown(QStringLiteral("затворен набор от данни"))) << host_.Texts().join(QLatin1Char('|')).toStdString();
        // The first table is the view F9 was pressed in and the second is the view switched to;
        // the expected tables are picked to match.
        EXPECT_EQ(c.perArticle ? shownFirst : shownSecond, c.perArticleRows);
        EXPECT_EQ(c.perArticle ? shownSecond : shownFirst, c.perDeliveryRows);
        // Switching back must show the same figures F9 read, not an older read.
        EXPECT_EQ(shownAgain, shownFirst);
    }
}

// A click on a row of the stock grid other than the current one moves to it, and "Избор" puts
// that row's article on the order, after another station's delivery read by F9 too.
TEST_F(SearchTest, AClickedRowIsTheRowTheChoicePutsOnTheOrder)
{
    // Each case: the view, a lot delivered meanwhile, the code and shown stock of the row clicked,
    // and the code and lot the line must take.
    const struct {
        const char* name;
        bool perArticle;
        const char* deliveredMeanwhile;
        const char* code;
        const char* stock;
        TRows line;  // code and lot of the order's line
    } cases[] = {
        {"another article per article", true, nullptr, "F10", "10", {{"F10", "1"}}},
        {"labour per article", true, nullptr, "L1", "1000", {{"L1", "4"}}},
        {"an article delivered meanwhile per article", true,
         "(6, 2, 1, 'F2', 'Въздушен филтър', 'Mann', 20, 'бр.', 0, 14, 3)", "F2", "3", {{"F2", "6"}}},
        {"the second lot of an article per delivery", false, nullptr, "F1", "4", {{"F1", "3"}}},
        {"a lot delivered meanwhile per delivery", false,
         "(6, 2, 1, 'F1', 'Маслен филтър', 'Mann', 12.5, 'бр.', 0, 9, 7)", "F1", "7", {{"F1", "6"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes lots added by earlier cases, as in the F9 test.
        Execute(QStringLiteral("DELETE FROM sale_detail; DELETE FROM delivery_detail WHERE id>5"));
        ClearOrders();
        const qint32 order = NewOrder();
        fCarVantel->popAppendClick(nullptr);
        Lookup([&] {
            ClickView(true);
            if (!c.perArticle) ClickView(false);
            if (c.deliveredMeanwhile) {
                Deliver(c.deliveredMeanwhile);
                person::Press(Qt::Key_F9);
            }
            TDBGrid* grid = fSearch->DBGrid1;
            // The row is found by what the grid displays, so it must be one the grid actually
            // shows after F9.
            const int row = RowShowing(QString::fromLatin1(c.code), QString::fromLatin1(c.stock));
            ASSERT_GE(row, 0);
            // The row must differ from the current one, or the click would prove nothing.
            ASSERT_NE(grid->currentIndex().row(), row);
            person::ClickCell(grid, "article_name", row);
            EXPECT_EQ(grid->currentIndex().row(), row);
            // The data set the window picks from stands on the clicked row.
            EXPECT_EQ(app::CurrentStockDataSet->FieldByName(QStringLiteral("article_code"))->AsString(),
                      QString::fromLatin1(c.code));
            person::Click(fSearch->bYes);
        });
        EXPECT_EQ(Rows(QStringLiteral("SELECT article_code, delivery_detail_id FROM sale_detail WHERE sale_id=%1").arg(order)),
                  c.line);
    }
}

TEST_F(SearchTest, SwitchingTheViewRetitlesHidesColumnsAndSavesTheChoice)
{
    // The order is new and unfinished, so choosing the per-article view shows a warning.
    NewOrder();
    Lookup([&] {
        TDBGrid* grid = fSearch->DBGrid1;
        fSearch->rbtFiFo->SetChecked(true);
        // Per article, column 4 shows the average delivery price and columns 5 and 6 are hidden;
        // per delivery they show the lot's price and are visible again.
        EXPECT_EQ(grid->Columns()[4]->Title().Caption(), QStringLiteral("Ср. дост. ц."));
        EXPECT_FALSE(grid->Columns()[5]->Visible());
        EXPECT_FALSE(grid->Columns()[6]->Visible());
        EXPECT_EQ(DM->srcArticleTotalQuery->DataSet(), DM->tblFiFoQuery);
        EXPECT_EQ(app::CurrentStockDataSet, DM->tblFiFoQuery);
        EXPECT_TRUE(app::PerArticle);
        EXPECT_TRUE(fSetings->rbtFiFo->Checked());
        // The choice is written to the settings at once, one key per button.
        EXPECT_TRUE(SettingsBytes().contains("FiFo=Yes"));
        EXPECT_TRUE(SettingsBytes().contains("AllDelivery=No"));
        // An order not finished yet is warned of, never refused.
        EXPECT_TRUE(Shown(QStringLiteral("Поръчката не е приключена и в този режим")));

        fSearch->rbtAllDelivery->SetChecked(true);
        EXPECT_EQ(grid->Columns()[4]->Title().Caption(), QStringLiteral("Дост. цена"));
        EXPECT_TRUE(grid->Columns()[5]->Visible());
        EXPECT_TRUE(grid->Columns()[6]->Visible());
        EXPECT_EQ(DM->srcArticleTotalQuery->DataSet(), DM->tblArticleTotalQuery);
        EXPECT_FALSE(app::PerArticle);
        EXPECT_TRUE(SettingsBytes().contains("AllDelivery=Yes"));
        EXPECT_TRUE(SettingsBytes().contains("FiFo=No"));
    });
}

TEST_F(SearchTest, TheLookupKeepsThePerArticleViewOnlyForAFinishedCheckedOrder)
{
    const struct {
        bool finished, dynamic, annulled, kept;
    } cases[] = {
        {true, true, false, true},
        {false, true, false, false},
        {true, false, false, false},
        {true, true, true, false},
    };
    NewOrder();
    // Every warning shown during the loop is answered with OK.
    host_.AnswerForm(QStringLiteral("fMyMessage"), mrOk, -1);
    for (const auto& c : cases) {
        // The trace is the case's flags as one number: finished 4, dynamic 2, annulled 1.
        SCOPED_TRACE(c.finished * 4 + c.dynamic * 2 + c.annulled);
        fSetings->rbtFiFo->SetChecked(true);
        Tick(fCarVantel->cbxFinnished, c.finished);
        Tick(fCarVantel->cbxAnnul, c.annulled);
        Tick(fSetings->cbxDynamic, c.dynamic);
        // An empty script only opens the window and lets it decide which view to keep.
        Lookup([] {});
        // The view chosen in the settings survives only when the order is finished, the dynamic
        // check is on and the order is not annulled; otherwise the choice is reset in the settings
        // window, the flag and the file.
        EXPECT_EQ(fSetings->rbtFiFo->Checked(), c.kept);
        EXPECT_EQ(app::PerArticle, c.kept);
        EXPECT_EQ(SettingsBytes().contains("FiFo=Yes"), c.kept);
    }
}

TEST_F(SearchTest, TheWarningLabelNamesTheLastThingThatHolds)
{
    // Each case sets the order's state and the dynamic check, then gives the label's text, or
    // nullptr when the label is hidden. The order annulled, unfinished, no dynamic check is
    // checked in that order and the last that holds is named, so the last case says "no dynamic
    // check" though the order is also annulled and unfinished.
    const struct {
        bool annulled, finished, dynamic;
        const char* text;
    } cases[] = {
        {false, true, true, nullptr},
        {true, true, true, "Внимание ! Анулирана поръчка !"},
        {false, false, true, "Внимание ! Неприключена сметка !"},
        {true, false, true, "Внимание ! Неприключена сметка !"},
        {true, false, false, "Внимание ! Няма динамична проверка !"},
    };
    const qint32 order = NewOrder();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.annulled * 4 + c.finished * 2 + c.dynamic);
        // -1 marks a state as set and 0 as not, as in Sell.
        Execute(QStringLiteral("UPDATE sale SET invoice_annul=%1, invoice_accept=%2 WHERE id=%3")
                    .arg(c.annulled ? -1 : 0)
                    .arg(c.finished ? -1 : 0)
                    .arg(order));
        DM->tblSale->Refresh();
        Tick(fSetings->cbxDynamic, c.dynamic);
        // The label is read while the window is shown; Cancel closes it without a pick.
        OpenWindow("fSearch", [&](TForm&) {
            EXPECT_EQ(fSearch->lblWarning->isVisible(), c.text != nullptr);
            if (c.text) {
                EXPECT_EQ(fSearch->lblWarning->Caption(), QString::fromUtf8(c.text));
            }
            return mrCancel;
        });
    }
}

TEST_F(SearchTest, SearchesFindByNameAndCodeAndATitleSorts)
{
    NewOrder();
    Lookup([] {
        TDataSet* view = DM->tblArticleTotalQuery;
        // Typing in the name search moves the view to the first row whose name matches.
        fSearch->tbxSearchValue->SetText(QStringLiteral("Тру"));
        EXPECT_EQ(view->FieldByName(QStringLiteral("article_code"))->AsString(), QStringLiteral("L1"));
        // The code search of "o1" lands on lot 5, coded "O1".
        fSearch->tbxArtNom->SetText(QStringLiteral("o1"));
        EXPECT_EQ(view->FieldByName(QStringLiteral("delivery_detail_id"))->AsInteger(), 5);
        // A title click sorts by that column; first is then the row with the lowest sale price,
        // 12.5.
        fSearch->DBGrid1TitleClick(nullptr, fSearch->DBGrid1->Columns()[3]);
        view->First();
        EXPECT_EQ(view->FieldByName(QStringLiteral("sale_price"))->AsFloat(), 12.5);
        // Sorting by column 1 puts "Маслен филтър" first.
        fSearch->DBGrid1TitleClick(nullptr, fSearch->DBGrid1->Columns()[1]);
        view->First();
        EXPECT_EQ(view->FieldByName(QStringLiteral("article_name"))->AsString(), QStringLiteral("Маслен филтър"));
        EXPECT_EQ(Screen().Cursor(), crDefault);
    });
}

TEST_F(SearchTest, TheLookupStartsFromTheLinesNameAndEnterPicks)
{
    const qint32 order = NewOrder({{"NULL", 1, 10}});
    // The line's name is changed in the file and read back, so the lookup's search box starts from
    // it.
    Execute(QStringLiteral("UPDATE sale_detail SET article_name='Труд' WHERE sale_id=%1").arg(order));
    fCarVantel->poReCallClick(nullptr);
    Lookup([] {
        // The search starts from the name only; the code box stays empty.
        EXPECT_EQ(fSearch->tbxSearchValue->Text(), QStringLiteral("Труд"));
        EXPECT_TRUE(fSearch->tbxArtNom->Text().isEmpty());
        EXPECT_EQ(DM->tblArticleTotalQuery->FieldByName(QStringLiteral("delivery_detail_id"))->AsInteger(), 4);
        // Return on the grid picks the current row, labour's lot 4.
        QTest::keyClick(fSearch->DBGrid1, Qt::Key_Return);
    });
    EXPECT_EQ(Lines(order), (TRows{{"L1", "1", "1000", "4"}}));
}

TEST_F(SearchTest, EnterOnANewLinesNameOpensTheLookupAndOnAStockLineDoesNot)
{
    NewOrder({{"2", 1, 12.5}});
    // Column 1 of the order grid is where Enter opens the lookup.
    fCarVantel->MyDBGrid1->SetSelectedIndex(1);
    host_.ClearShown();
    QChar enter = QLatin1Char('\r');
    // Enter on a line that already has a lot opens no window.
    fCarVantel->MyDBGrid1KeyPress(fCarVantel->MyDBGrid1, enter);
    EXPECT_EQ(host_.CountOf(TShownRecord::Form), 0);

    fCarVantel->popAppendClick(nullptr);
    fCarVantel->MyDBGrid1->SetSelectedIndex(1);
    // The appended line has no lot, so Enter opens fSearch, answered with Cancel.
    host_.AnswerForm(QStringLiteral("fSearch"), mrCancel);
    enter = QLatin1Char('\r');
    fCarVantel->MyDBGrid1KeyPress(fCarVantel->MyDBGrid1, enter);
    ASSERT_EQ(host_.CountOf(TShownRecord::Form), 1);
    EXPECT_EQ(host_.Shown().back().Name, QStringLiteral("fSearch"));
}

TEST_F(SearchTest, DeliveryToStoreOpensTheStoresWindowReadOnly)
{
    NewOrder();
    bool readOnly = false;
    // The lookup answers with the result that asks for the stores window.
    host_.AnswerForm(QStringLiteral("fSearch"), TfSearch::kDeliveryResult);
    host_.OnForm(QStringLiteral("fStorage"), [&](TForm&) {
        // Opened from the lookup, the stores window is not in edit mode.
        readOnly = !fStorage->InEditMode();
        return mrCancel;
    });
    fCarVantel->MyDBGrid1EditButtonClick(nullptr);
    EXPECT_TRUE(readOnly);
    EXPECT_EQ(host_.Shown().back().Name, QStringLiteral("fStorage"));
}

TEST_F(SearchTest, TheMenuOpensTheWindowToBrowseAndItIsBackToPickingAfter)
{
    const qint32 order = NewOrder({{"NULL", 2, 10}});
    // The menu item must be enabled on an open order.
    ASSERT_TRUE(fCarVantel->Availability1->Enabled());
    host_.OnForm(QStringLiteral("fSearch"), [](TForm&) {
        // Browsing hides the pick and delete buttons and shows print, and Cancel reads as exit.
        EXPECT_TRUE(fSearch->bYes->isHidden());
        EXPECT_TRUE(fSearch->bDel->isHidden());
        EXPECT_FALSE(fSearch->fbPrint->isHidden());
        EXPECT_TRUE(fSearch->fbPrint->isEnabled());
        EXPECT_EQ(fSearch->bCancel->Caption(), QStringLiteral("&Изход"));
        EXPECT_TRUE(ClippedCaptions(fSearch).isEmpty()) << ClippedCaptions(fSearch).join(QLatin1Char(',')).toStdString();
        // Enter picks nothing here; Esc closes.
        QChar enter = QLatin1Char('\r');
        fSearch->DBGrid1KeyPress(fSearch->DBGrid1, enter);
        EXPECT_EQ(fSearch->ModalResult(), mrNone);
        QChar escape = QLatin1Char('\x1b');
        fSearch->DBGrid1KeyPress(fSearch->DBGrid1, escape);
        EXPECT_EQ(fSearch->ModalResult(), mrCancel);
        return mrNone;
    });
    fCarVantel->Availability1Click(nullptr);
    EXPECT_EQ(Lines(order), (TRows{{"", "2", "0", ""}}));
    // After a browse the window is back in pick mode for the next lookup.
    EXPECT_FALSE(fSearch->bYes->isHidden());
    EXPECT_FALSE(fSearch->bDel->isHidden());
    EXPECT_TRUE(fSearch->fbPrint->isHidden());
    EXPECT_EQ(fSearch->bCancel->Caption(), QStringLiteral("&Отказ"));
    // In pick mode Esc closes too, and Tab goes to the choice.
    host_.OnForm(QStringLiteral("fSearch"), [](TForm&) {
        EXPECT_TRUE(ClippedCaptions(fSearch).isEmpty()) << ClippedCaptions(fSearch).join(QLatin1Char(',')).toStdString();
        QChar tab = QLatin1Char('\t');
        // In pick mode Tab from the search box is consumed, so the key handler clears the
        // character.
        fSearch->DBGrid1KeyPress(fSearch->tbxSearchValue, tab);
        EXPECT_TRUE(tab.isNull());
        QChar escape = QLatin1Char('\x1b');
        fSearch->DBGrid1KeyPress(fSearch->tbxSearchValue, escape);
        EXPECT_EQ(fSearch->ModalResult(), mrCancel);
        return mrNone;
    });
    fCarVantel->MyDBGrid1EditButtonClick(nullptr);
}

TEST_F(SearchTest, PrintingListsTheStockShownWithItsValueAtBothPrices)
{
    // Lots in stock: 10 x 7 + 5 x 8 + 4 x 9 + 1000 x 0 + 0.5 x 11 delivered, and at 12.5, 30 and
    // 18 for sale; the lot sold out below counts in neither, and two more of lot 2 sold take 16
    // and 25 off.
    Deliver("(6, 2, 1, 'S1', 'Свещ', NULL, 4, 'бр.', 0, 3, 2)");
    // The new lot 6 is sold out at once, so it counts in neither total.
    Sell(6, 2);
    // The printout's templates must exist before the first print.
    CreateReportTemplates(*application_);
    const struct {
        const char* name;
        bool dynamic;
        bool perArticle;  // a view without the suppliers' field
        bool sold;        // since the last print
        const char* delivered;
        const char* forSale;
    } cases[] = {
        {"without the dynamic check", false, false, false, "151.50", "30246.50"},
        {"read again on opening", true, false, false, "151.50", "30246.50"},
        {"per article", true, true, false, "151.50", "30246.50"},
        {"read again after a sale", true, false, true, "135.50", "30221.50"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Tick(fSetings->cbxDynamic, c.dynamic);
        // Only the last case sells, so its 2 from lot 2 take 2 x 8 = 16 off the delivered total
        // and 2 x 12.5 = 25 off the sale total.
        if (c.sold) Sell(2, 2);
        fSetings->rbtFiFo->SetChecked(c.perArticle);
        fSetings->rbtAllDelivery->SetChecked(!c.perArticle);
        // The view is kept only from a finished order.
        Tick(fCarVantel->cbxFinnished, true);
        host_.ClearShown();
        // Counting before the print lets the test demand exactly one new file.
        const auto printed = host_.PrintedFiles().size();
        PrintFromTheNextPreview(host_);
        host_.OnForm(QStringLiteral("fSearch"), [](TForm&) {
            QTest::mouseClick(fSearch->fbPrint, Qt::LeftButton);
            return mrNone;
        });
        // The menu opens the window to browse; the handler's print click runs the preview set up
        // before.
        fCarVantel->Availability1Click(nullptr);
        // The window's activation, queued while it was shown, is delivered before the next opening.
        TApplication::ProcessMessages();
        EXPECT_EQ(app::PerArticle, c.perArticle);
        const auto search = std::find_if(host_.Shown().begin(), host_.Shown().end(), [](const TShownRecord& shown) {
            return shown.Name == QLatin1String("fSearch");
        });
        ASSERT_NE(search, host_.Shown().end());
        // In each case the window's recorded result is the one that asks for the stores window.
        EXPECT_EQ(search->Result, TfSearch::kDeliveryResult);
        ASSERT_EQ(host_.PrintedFiles().size(), printed + 1);
        const QString text = LastPrintout(host_);
        for (const char* part : {"Налични", "Маслен филтър", "Доставчик"})
            EXPECT_TRUE(text.contains(QString::fromUtf8(part))) << part << "\n" << text.toStdString();
        // The sale price to the stotinka, as the stock grid shows it.
        EXPECT_TRUE(PrintedWords(text).contains(QStringLiteral("12.50"))) << text.toStdString();
        // As a whole word "12.5" must not appear; only its two-decimal form is printed.
        EXPECT_FALSE(PrintedWords(text).contains(QStringLiteral("12.5"))) << text.toStdString();
        // That supplier's name appears only in the per-delivery view, which has the suppliers'
        // field.
        EXPECT_EQ(text.contains(QStringLiteral("Castrol")), !c.perArticle) << text.toStdString();
        const auto total = [&text](const char* caption) {
            // The first word after the caption is the printed figure.
            const QRegularExpression line(QString::fromUtf8(caption) + QStringLiteral("\\s*(\\S+)"));
            return line.match(text).captured(1);
        };
        EXPECT_EQ(total("Всичко по доставка :"), QString::fromLatin1(c.delivered)) << text.toStdString();
        EXPECT_EQ(total("Всичко за продажба :"), QString::fromLatin1(c.forSale)) << text.toStdString();
    }
}

// A new user's look at the stock window in both views and at the order after each finish: every
// caption and column fits. With CARVANTEL_SCREENSHOT set, the pictures are kept there.
TEST_F(SearchTest, AsANewUserSeesIt)
{
    // When the variable is empty, pictures are only checked, never saved.
    const QString keep = qEnvironmentVariable("CARVANTEL_SCREENSHOT");
    const auto look = [&](QWidget* window, const char* name) {
        TApplication::ProcessMessages();
        // Only the order window is exempt from the clipped-caption check.
        if (window != fCarVantel) {
            EXPECT_TRUE(ClippedCaptions(window).isEmpty()) << ClippedCaptions(window).join(QLatin1Char(',')).toStdString();
        }
        if (!keep.isEmpty()) window->grab().save(keep + QLatin1Char('.') + QString::fromLatin1(name) + QStringLiteral(".png"));
    };
    const auto columnsFit = [] {
        TDBGrid* grid = fSearch->DBGrid1;
        int width = 0;
        for (int i = 0; i < grid->Columns().Count(); ++i)
            if (grid->Columns()[i]->Visible()) width += grid->Columns()[i]->Width();
        // All visible columns together must fit the grid without a horizontal scroll.
        EXPECT_LE(width, grid->viewport()->width());
    };
    const qint32 order = NewOrder({{"NULL", 1, 10}});
    Lookup([&] {
        columnsFit();
        look(fSearch, "stock-per-delivery");
        GoToLot(3);
        // The pick takes lot 3, 4 in stock, for the line of quantity 1, so the order can be
        // finished.
        fSearch->bYesClick(nullptr);
    });
    Lookup([&] {
        PerArticleView();
        columnsFit();
        look(fSearch, "stock-per-article");
    });
    // Finishing an order with every line covered by stock succeeds.
    fCarVantel->Commit1Click(nullptr);
    EXPECT_EQ(Field(order, "invoice_accept"), QStringLiteral("-1"));
    look(fCarVantel, "finished");

    // 2 from lot 5, which holds 0.5, so finishing is refused.
    const qint32 shortOrder = NewOrder({{"5", 2, 18}});
    host_.OnForm(QStringLiteral("fMyMessage"), [&](TForm& message) {
        look(&message, "refused");
        return mrOk;
    });
    fCarVantel->Commit1Click(nullptr);
    EXPECT_TRUE(Shown(kShort));
    // The refused order stays unfinished.
    EXPECT_EQ(Field(shortOrder, "invoice_accept"), QStringLiteral("0"));
    look(fCarVantel, "short");
    host_.OnForm(QStringLiteral("fSearch"), [&](TForm&) {
        columnsFit();
        look(fSearch, "stock-browse");
        return mrCancel;
    });
    fCarVantel->Availability1Click(nullptr);
}

}  // namespace
