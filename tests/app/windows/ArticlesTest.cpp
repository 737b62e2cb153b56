// The article lists over the stock a few orders left: every lot with what is left of it, the
// grouped view, the pick into a delivery line and the price change.

#include "GridPrintout.h"
#include "ProgramFixture.h"

#include "app/windows/uArticles.h"
#include "app/windows/uArticlesGrouped.h"
#include "app/windows/WindowKit.h"
#include "app/windows/uStorage.h"
#include "controls/FlatButton.h"
#include "dataaccess/DaoTable.h"
#include "platform/toolkit/Fields.h"
#include "platform/toolkit/gui/DBGrid.h"
#include "platform/toolkit/gui/TreeView.h"

#include <QImage>


namespace {



// Fixture that seeds the stores-and-deliveries data plus one extra lot, logs in as administrator,
// and offers helpers to read a table's rows or sample a grid row's colour.
class ArticlesTest : public ProgramTest {
protected:
    void Open()
    {
        Seed("stores_deliveries.sql");
        // The doubled quote in the SQL literal stores the name as Крушка H4 'дълга'. The later
        // price change by name relies on this to exercise a name that contains an apostrophe.
        Execute(QStringLiteral("INSERT INTO delivery_detail (id, delivery_id, store_id, article_code, article_name, "
                               "sale_price, dimention, service, delivery_price, delivery_quantity) VALUES "
                               "(6, 4, 2, 'H4L', 'Крушка H4 ''дълга''', 3, 'бр.', 0, 2, 10)"));
        LoginAsAdministrator();
        app::MainFormReady = true;
    }
    void AllowChanges(bool allow)
    {
        // The Yes answer is registered first, because the question starting "В този режим" is
        // asked while the checkbox changes.
        host_.AnswerQuestion(QStringLiteral("В този режим"), mrYes);
        fSetings->cbChangeSaleData->SetChecked(allow);
    }
    // Every row of `table` as "field|field...", in its order.
    static QStringList Listed(TDaoTable* table, std::initializer_list<const char*> fields)
    {
        QStringList rows;
        // Walks the whole table from First to Eof.
        for (table->First(); !table->Eof(); table->Next()) {
            QStringList row;
            for (const char* f : fields) row << table->FieldByName(QString::fromLatin1(f))->AsString();
            rows << row.join(QLatin1Char('|'));
        }
        // Rewinds the table afterwards, so callers find the cursor on the first row and not past
        // the end.
        table->First();
        return rows;
    }
    // Whether the grid shows a pixel near `colour` in its `row`-th data row.
    static bool RowHasColour(TDBGrid* grid, int row, TColor colour)
    {
        const QImage image = grid->grab().toImage();
        // TColor keeps red in the low byte and blue in the third, so the channels are unpacked in
        // that order.
        const QColor want = QColor::fromRgb(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
        // Only column 1 of the row is sampled.
        const QRect rect = grid->visualRect(grid->model()->index(row, 1));
        for (int y = rect.top(); y <= rect.bottom(); ++y)
            for (int x = rect.left(); x <= rect.right(); ++x) {
                // visualRect gives viewport coordinates while grab() images the whole grid, so the
                // viewport's offset is added.
                const QColor c = image.pixelColor(x + grid->viewport()->x(), y + grid->viewport()->y());
                // Any pixel within 39 of the wanted value on every channel counts as that colour.
                if (std::abs(c.red() - want.red()) < 40 && std::abs(c.green() - want.green()) < 40 &&
                    std::abs(c.blue() - want.blue()) < 40)
                    return true;
            }
        return false;
    }
};

TEST_F(ArticlesTest, EveryLotWithWhatIsLeftExhaustedAndLabourColoured)
{
    Open();
    host_.OnForm(QStringLiteral("fArticles"), [&](TForm&) {
        EXPECT_EQ(fArticles->bCancel->Caption(), QStringLiteral("&Изход"));
        // The six lots in list order with what is left of each: lot 2 has 0 left and lot 4 has
        // 1000.
        EXPECT_EQ(Listed(DM->tblQTAQAll, {"delivery_detail_id", "total_quty"}),
                  (QStringList{"6|10", "1|7", "5|5", "3|15", "2|0", "4|1000"}));
        fArticles->resize(680, 440);
        // Row 4 is lot 2 with nothing left and row 5 is lot 4, a service. Row 1 is lot 1, which
        // still has 7 left, so it must not carry the no-stock colour.
        EXPECT_TRUE(RowHasColour(fArticles->DBGrid1, 4, kNoStockColor));
        EXPECT_TRUE(RowHasColour(fArticles->DBGrid1, 5, kServiceColor));
        EXPECT_FALSE(RowHasColour(fArticles->DBGrid1, 1, kNoStockColor));
        // Typed in lower case, "накл" matches the start of "Накладки предни" and moves the cursor
        // to lot 2.
        fArticles->tbxSearchValue->SetText(QStringLiteral("накл"));
        EXPECT_EQ(DM->tblQTAQAll->FieldByName(QStringLiteral("delivery_detail_id"))->AsString(), QStringLiteral("2"));
        return mrCancel;
    });
    fCarVantel->Articles1Click(fCarVantel);
    // Once the window has closed, the cancel button's caption reads "&Отказ" instead of the
    // "&Изход" seen while it was open.
    EXPECT_EQ(fArticles->bCancel->Caption(), QStringLiteral("&Отказ"));
}

// The search box takes what is typed as the start of a name, unless a "*" typed stands for
// any text; the engine's other wildcards are plain characters.
TEST_F(ArticlesTest, TheSearchBoxTakesAStarTypedAsAnyText)
{
    Open();
    const struct {
        const char* typed;
        const char* found;
    } cases[] = {
        {"масло", "Масло 5W30"}, {"*масло", "Смяна на масло"}, {"*5w*", "Масло 5W30"},
        {"*филт*", "Маслен филтър"}, {"#", nullptr}, {"[н", nullptr}, {"?", nullptr},
    };
    host_.OnForm(QStringLiteral("fArticles"), [&](TForm&) {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.typed);
            // Each case starts from an empty box on the first row. That first row's name is what a
            // case with no match must still show.
            fArticles->tbxSearchValue->SetText(QString());
            DM->tblQTAQAll->First();
            const QString first = DM->tblQTAQAll->FieldByName(QStringLiteral("article_name"))->AsString();
            // Typed key by key; the box must keep exactly what was typed, wildcard characters
            // included.
            TypeKeys(fArticles->tbxSearchValue, QString::fromUtf8(c.typed));
            EXPECT_EQ(fArticles->tbxSearchValue->Text(), QString::fromUtf8(c.typed));
            EXPECT_EQ(DM->tblQTAQAll->FieldByName(QStringLiteral("article_name"))->AsString(),
                      c.found ? QString::fromUtf8(c.found) : first);
        }
        return mrCancel;
    });
    fCarVantel->Articles1Click(fCarVantel);
}

TEST_F(ArticlesTest, TheListPrintsEveryLotUnderItsTitles)
{
    Open();
    // Report templates exist and the next print preview prints, so the list button's output ends
    // up in LastPrintout.
    CreateReportTemplates(*application_);
    PrintFromTheNextPreview(host_);
    host_.OnForm(QStringLiteral("fArticles"), [](TForm&) {
        EXPECT_TRUE(fArticles->FlatButton1->isEnabled());
        fArticles->FlatButton1->Click();
        return mrCancel;
    });
    fCarVantel->Articles1Click(fCarVantel);
    const QString text = LastPrintout(host_);
    for (const char* part : {"Артикул №", "Наименувание", "Общо кол.", "Производител", "Крушка H4 'дълга'",
                             "Накладки предни", "Смяна на масло", "Castrol", "1000"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(part))) << part << "\n" << text.toStdString();
    // Prices to the stotinka, as the grid shows them.
    const QStringList words = PrintedWords(text);
    // Prices must appear with two decimals as separate words; the shorter forms below must not
    // appear as words at all.
    for (const char* price : {"12.50", "45.00", "18.00", "20.00", "3.00"})
        EXPECT_TRUE(words.contains(QString::fromLatin1(price))) << price << "\n" << text.toStdString();
    for (const char* price : {"12.5", "45", "18", "20", "3"})
        EXPECT_FALSE(words.contains(QString::fromLatin1(price))) << price << "\n" << text.toStdString();
}

TEST_F(ArticlesTest, WithoutAPrinterTheListGoesToThePdfFileThePersonNames)
{
    Open();
    CreateReportTemplates(*application_);
    // With no printer available, printing asks for a file, and the queued answer gives a path with
    // a Cyrillic name.
    host_.SetPrinterAvailable(false);
    const QString file = Path("Текущи данни.pdf");
    host_.AnswerFile(file);
    PrintFromTheNextPreview(host_);
    host_.OnForm(QStringLiteral("fArticles"), [](TForm&) {
        fArticles->FlatButton1->Click();
        return mrCancel;
    });
    fCarVantel->Articles1Click(fCarVantel);
    // Exactly one file dialog is shown, and the name it offers is the list's title plus ".pdf".
    ASSERT_EQ(host_.CountOf(TShownRecord::FileDialog), 1);
    for (const TShownRecord& shown : host_.Shown()) {
        if (shown.Kind == TShownRecord::FileDialog) {
            EXPECT_EQ(shown.Name, QStringLiteral("Текущи данни.pdf"));
        }
    }
    const QString text = PdfText(file);
    for (const char* part : {"Текущи данни", "Наименувание", "Накладки предни", "Смяна на масло"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(part))) << part << "\n" << text.toStdString();
}

TEST_F(ArticlesTest, TheGroupedViewGroupsLotsOfAnArticleAtOnePrice)
{
    Open();
    host_.OnForm(QStringLiteral("fArticlesGrouped"), [&](TForm&) {
        EXPECT_FALSE(fArticlesGrouped->PickMode());
        // Sorted by article code so the expected order is fixed. Delivery prices show two decimals
        // and sale prices as stored, e.g. 8.50 beside 12.5.
        SortBy(DM->tblFiFoQuery, QStringLiteral("article_code"));
        EXPECT_EQ(Listed(DM->tblFiFoQuery, {"article_code", "total_quty", "delivery_price", "sale_price"}),
                  (QStringList{"B200|0|30.00|45", "F100|12|8.50|12.5", "H4L|10|2.00|3", "O300|15|11.00|18",
                               "S001|1000|0.00|20"}));
        return mrCancel;
    });
    fCarVantel->N14Click(fCarVantel);
    // After the window opened from the menu has closed, it is left in pick mode with its query
    // filtered.
    EXPECT_TRUE(fArticlesGrouped->PickMode());
    EXPECT_TRUE(DM->tblFiFoQuery->Filtered());
}

TEST_F(ArticlesTest, APickWritesOnlyIntoTheLineItWasOpenedFor)
{
    Open();
    AllowChanges(true);
    // The delivery is set read-only, yet the pick below still writes into the line.
    fStorage->SetDeliveryReadOnly(true);
    OpenWindow("fStorage", [&](TForm&) {
        TfStorage& w = *fStorage;
        // Selects the first store, moves to delivery 1 and loads its lines, so the edit button
        // acts on that delivery's first detail line.
        w.TreeView1->SetSelected(w.TreeView1->Items().Item(0));
        DM->tblDelivery->SetKeyFields(QStringLiteral("id"));
        EXPECT_TRUE(DM->tblDelivery->FindKey({qint32(1)}));
        w.LocateDeliveryStore();
        w.bSearchClick(&w);
        DM->tblDeliveryDetail->First();
        // Opens the grouped view at its pick height, with the search box already holding the
        // line's current article name.
        w.DBGrid1EditButtonClick(w.DBGrid1);
        EXPECT_TRUE(fArticlesGrouped->isVisible());
        EXPECT_EQ(fArticlesGrouped->height(), TfArticlesGrouped::kPickHeight);
        EXPECT_EQ(fArticlesGrouped->tbxSearchValue->Text(), QStringLiteral("Маслен филтър"));
        fArticlesGrouped->tbxArtNom->SetText(QStringLiteral("O300"));
        fArticlesGrouped->bYesClick(fArticlesGrouped);
        EXPECT_FALSE(fArticlesGrouped->isVisible());

        // Opened on the first line, picked after moving to the second: nothing is written.
        DM->tblDeliveryDetail->First();
        w.DBGrid1EditButtonClick(w.DBGrid1);
        fArticlesGrouped->tbxArtNom->SetText(QStringLiteral("S001"));
        DM->tblDeliveryDetail->Next();
        fArticlesGrouped->bYesClick(fArticlesGrouped);
        EXPECT_FALSE(fArticlesGrouped->isVisible());
        return mrCancel;
    });
    EXPECT_EQ(Rows("SELECT id, article_code, article_name, dimention, service, sale_price, delivery_price "
                   "FROM delivery_detail WHERE id IN (1, 2) ORDER BY id")[0].join('|'),
              QStringLiteral("1|O300|Масло 5W30|л|0|18.0|11.0"));
    EXPECT_EQ(Rows("SELECT article_code FROM delivery_detail WHERE id=2")[0][0], QStringLiteral("B200"));
}

TEST_F(ArticlesTest, APriceChangeTheEngineRefusesSaysSoAndChangesNothing)
{
    Open();
    AllowChanges(true);
    // The trigger aborts every update of delivery_detail, so the engine refuses the price change.
    Execute(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON delivery_detail BEGIN SELECT RAISE(ABORT, 'no'); END"));
    host_.OnForm(QStringLiteral("fArticlesGrouped"), [&](TForm&) {
        TfArticlesGrouped& w = *fArticlesGrouped;
        w.cb1->SetChecked(true);
        w.e_artnom->SetText(QStringLiteral("F100"));
        w.e_prod->SetText(QStringLiteral("6.50"));
        // Clears earlier messages so that Shown sees only those raised by this click.
        host_.ClearShown();
        host_.AnswerQuestion(QStringLiteral("Наистина ли искате да промените данните ?"), mrYes);
        w.FlatButton2Click(&w);
        EXPECT_TRUE(Shown(QStringLiteral("Поради възникнала грешка, цените не бяха променени !")));
        // After the failure the query's controls must be enabled again.
        EXPECT_FALSE(DM->tblFiFoQuery->ControlsDisabled());
        return mrCancel;
    });
    fCarVantel->N14Click(fCarVantel);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM delivery_detail WHERE sale_price=6.5")), 0);
}

TEST_F(ArticlesTest, ThePriceTypedIsTheOneStoredThoughTheWindowFillsItsPanelAnewMeanwhile)
{
    Open();
    AllowChanges(true);
    // With messages on, the confirmation comes as an fMyMessage window, inside which the grouped
    // window is activated again and refills its panel.
    fSetings->cbMessages->SetChecked(true);
    host_.OnForm(QStringLiteral("fArticlesGrouped"), [&](TForm&) {
        TfArticlesGrouped& w = *fArticlesGrouped;
        w.cb1->SetChecked(true);
        w.e_artnom->SetText(QStringLiteral("F100"));
        w.e_prod->SetText(QStringLiteral("6.50"));
        host_.OnForm(QStringLiteral("fMyMessage"), [&](TForm&) {
            // The window is activated again as the question goes.
            w.FormActivate(&w);
            return mrYes;
        });
        w.FlatButton2Click(&w);
        return mrCancel;
    });
    fCarVantel->N14Click(fCarVantel);
    // Both F100 lots end at 6.5, so the price typed before the refill is the one stored.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM delivery_detail WHERE article_code='F100' AND sale_price=6.5")), 2);
}

// One row of the price-change table: whether the article is given by code or by name, what is
// typed, the message expected and the lot ids at 6.5 afterwards.
struct PriceCase {
    const char* name;
    bool byCode;
    const char* article;
    const char* price;
    const char* shown;       // null: nothing
    const char* changedIds;  // the lots at 6.5 afterwards
};

TEST_F(ArticlesTest, ThePriceChangeAsATable)
{
    // Cases run in order on the same data, so the changed ids build up: the comma case moves lots
    // 1 and 5, and the name case adds lot 6, giving "1,5,6". A comma works as the decimal
    // separator, but "1,2,3" is refused.
    const PriceCase cases[] = {
        {"empty price", true, "F100", "", "Въведете валидна цена !", ""},
        {"no number", true, "F100", "1,2,3", "Въведете валидна цена !", ""},
        {"empty code", true, "", "6.50", "Изберете артикул !", ""},
        {"by code, comma", true, "F100", "6,50", nullptr, "1,5"},
        {"by a name with an apostrophe", false, "Крушка H4 'дълга'", "6.50", nullptr, "1,5,6"},
    };
    Open();
    AllowChanges(true);
    host_.OnForm(QStringLiteral("fArticlesGrouped"), [&](TForm&) {
        TfArticlesGrouped& w = *fArticlesGrouped;
        EXPECT_TRUE(w.Pannel1->isVisibleTo(&w));
        EXPECT_EQ(w.height(), TfArticlesGrouped::kPriceHeight);
        EXPECT_FALSE(w.e_artnom->Text().isEmpty());
        for (const PriceCase& c : cases) {
            SCOPED_TRACE(c.name);
            w.cb1->SetChecked(c.byCode);
            // The code and name boxes are exclusive: ticking one clears the other.
            EXPECT_EQ(w.cb2->Checked(), !c.byCode);
            (c.byCode ? w.e_artnom : w.e_name)->SetText(QString::fromUtf8(c.article));
            w.e_prod->SetText(QString::fromLatin1(c.price));
            host_.ClearShown();
            host_.AnswerQuestion(QStringLiteral("Наистина ли искате да промените данните ?"), mrYes);
            w.FlatButton2Click(&w);
            if (c.shown) {
                EXPECT_TRUE(Shown(QString::fromUtf8(c.shown)));
            }
            QStringList changed;
            for (const QStringList& row : Rows("SELECT id FROM delivery_detail WHERE sale_price=6.5 ORDER BY id"))
                changed << row[0];
            EXPECT_EQ(changed.join(QLatin1Char(',')), QString::fromLatin1(c.changedIds));
        }
        // Only delivery lots change; sale lines at that price stay untouched.
        EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM sale_detail WHERE sale_price=6.5")), 0);
        w.tbxArtNom->SetText(QStringLiteral("F100"));
        // Both F100 lots now share one price, so the grouped view shows a single F100 row at 6.5.
        EXPECT_EQ(Listed(DM->tblFiFoQuery, {"article_code", "sale_price"}).filter(QStringLiteral("F100")),
                  QStringList{QStringLiteral("F100|6.5")});

        // The separator hint: at most once per run on entering the price, every time from "^".
        fSetings->cbWarnings->SetChecked(true);
        host_.ClearShown();
        // Two entries into the price box show the hint at most once, and none if it was already
        // shown earlier in the run.
        w.e_prodEnter(w.e_prod);
        w.e_prodEnter(w.e_prod);
        EXPECT_LE(host_.Texts().count(TfArticlesGrouped::SeparatorHint()), 1);
        host_.ClearShown();
        // A further entry shows nothing, while each of the two clicks shows the hint, making
        // exactly 2.
        w.e_prodEnter(w.e_prod);
        w.FlatButton1Click(&w);
        w.FlatButton1Click(&w);
        EXPECT_EQ(host_.Texts().count(TfArticlesGrouped::SeparatorHint()), 2);
        return mrCancel;
    });
    fCarVantel->N14Click(fCarVantel);
}

// Figures end at the right of their cells, so that two neighbouring numbers never read as one.
TEST_F(ArticlesTest, TheGroupedPricesLineUpOnTheRight)
{
    Open();
    host_.OnForm(QStringLiteral("fArticlesGrouped"), [&](TForm&) {
        TDBGrid* grid = fArticlesGrouped->DBGrid1;
        const QImage image = grid->viewport()->grab().toImage();
        // Looks at row 1 in the available and delivery price columns.
        for (int column = 3; column <= 4; ++column) {  // available, delivery price
            const QRect cell = grid->visualRect(grid->model()->index(1, column));
            // Starts at the right edge and moves left to the first dark pixel (grey below 128),
            // skipping the cell's border. Ink lying only right of the centre means right-aligned
            // figures.
            int leftmostInk = cell.right();
            for (int y = cell.top() + 1; y < cell.bottom(); ++y)
                for (int x = cell.left() + 1; x < cell.right(); ++x)
                    if (qGray(image.pixel(x, y)) < 128) leftmostInk = std::min(leftmostInk, x);
            EXPECT_GT(leftmostInk, cell.center().x()) << column;
        }
        return mrCancel;
    });
    fCarVantel->N14Click(fCarVantel);
}

TEST_F(ArticlesTest, ThePricePanelShowsTheRowsPricesToTheCent)
{
    Open();
    host_.OnForm(QStringLiteral("fArticlesGrouped"), [&](TForm&) {
        SortBy(DM->tblFiFoQuery, QStringLiteral("article_code"));
        // After sorting by code the second row is F100; PanelSync copies it into the panel, prices
        // with two decimals and the quantity as a whole number.
        DM->tblFiFoQuery->Next();  // F100
        fArticlesGrouped->PanelSync(fArticlesGrouped->DBGrid1);
        EXPECT_EQ(fArticlesGrouped->e_prod->Text(), QStringLiteral("12.50"));
        EXPECT_EQ(fArticlesGrouped->e_dos->Text(), QStringLiteral("8.50"));
        EXPECT_EQ(fArticlesGrouped->e_nal->Text(), QStringLiteral("12"));
        return mrCancel;
    });
    fCarVantel->N14Click(fCarVantel);
}

}  // namespace
