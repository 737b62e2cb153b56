/*
 * Lists what is in stock in one of two views, per delivery line (tblArticleTotalQuery) or per
 * article (tblFiFoQuery), narrows it by two search boxes, and copies the chosen lot into the
 * current order line. SwitchView points the grid's data source and app::CurrentStockDataSet at the
 * view's dataset, and StockView reads that global, so search, sort, refresh and pick all act on
 * the view last switched to. In the per-delivery view the current row is the lot itself; in the
 * per-article view a pick looks up the article's first lot still in stock by SQL. PutLotIntoLine
 * edits and posts the order line, then renumbers the lines and returns to it. The settings
 * window's radio buttons hold the saved view, and several handlers copy between them, the form's
 * own radios and app::PerArticle.
 */
#include "app/windows/uSearch.h"

#include "app/datamodule/DModule.h"
#include "app/reports/uUniversalReportPlus.h"
#include "app/util/AppFlags.h"
#include "app/util/AppGlobals.h"
#include "app/util/Placing.h"
#include "app/windows/OrderWindowHooks.h"
#include "app/windows/WindowKit.h"
#include "app/windows/WindowServices.h"
#include "app/windows/uMyMessage.h"
#include "app/windows/uPassDlg.h"
#include "app/windows/uSetings.h"
#include "controls/FlatButton.h"
#include "dataaccess/DaoDataBase.h"
#include "dataaccess/DaoTable.h"
#include "platform/toolkit/Fields.h"
#include "platform/toolkit/gui/Application.h"
#include "platform/toolkit/gui/DBGrid.h"
#include "platform/toolkit/gui/StandardControls.h"

#include <QEvent>
#include <QHeaderView>
#include <QStringList>
#include <QFontMetrics>
#include <functional>
#include <optional>
#include <utility>

// Set by the constructor only when no form is registered yet, and cleared by the destructor only
// while it still points at that form, so a second form neither takes over nor clears the first
// one's pointer.
TfSearch* fSearch = nullptr;

namespace {

constexpr TColor kWarningColor = 8421631;
constexpr int kNameColumn = 1;
constexpr int kNameWidth = 120;
constexpr int kIndicatorRoom = 15;
constexpr int kDeliveryPriceColumn = 4;

TField* F(TDataSet* dataSet, const char* name) { return dataSet->FieldByName(QString::fromLatin1(name)); }
// Reads as unticked when the settings window does not exist, so without it ShowWarningLabel shows
// the no-dynamic-check text and PrepareStock skips the re-query.
bool SettingOn(TCheckBox* TfSetings::*box) { return fSetings && (fSetings->*box)->Checked(); }
// An unset hook counts as false and is not called.
bool Hooked(const std::function<bool()>& hook) { return hook && hook(); }

TDataSet* StockView()
{
    // Until SwitchView has set the global, the per-delivery query is the view.
    return app::CurrentStockDataSet ? app::CurrentStockDataSet : DM->tblArticleTotalQuery;
}

// A lot of stock as the pick copies it into the order line.
struct TStockLot {
    TVariant Id, Code, Name, Dimention, SalePrice, Service, DeliveryPrice;
    double Stock = 0;
};

// Reads the current row of `row`; both the per-delivery query and kFirstLotSql must carry these
// field names, with delivery_detail_id as the lot's id.
TStockLot LotOf(TDataSet* row)
{
    return {F(row, "delivery_detail_id")->Value(), F(row, "article_code")->Value(), F(row, "article_name")->Value(),
            F(row, "dimention")->Value(),          F(row, "sale_price")->Value(),   F(row, "service")->Value(),
            F(row, "delivery_price")->Value(),     F(row, "total_quty")->AsFloat()};
}

// The lots of an article that the per-delivery view lists, with their stock, in the order they
// were delivered; the first is taken.
const char* const kFirstLotSql =
    "SELECT delivery_detail.id AS delivery_detail_id, delivery_detail.article_code, "
    "delivery_detail.article_name, delivery_detail.dimention, delivery_detail.sale_price, delivery_detail.service, "
    "delivery_detail.delivery_price, [delivery_quantity]-Nz([SumSaleQuty],0) AS total_quty\n"
    "FROM store INNER JOIN ((delivery_detail LEFT JOIN MyQuty ON delivery_detail.id=MyQuty.delivery_detail_id) "
    "INNER JOIN delivery ON delivery_detail.delivery_id=delivery.id) ON store.id=delivery.store_id\n"
    "WHERE delivery_detail.article_code=:code AND delivery_detail.article_name=:name "
    "AND delivery_detail.sale_price=:price AND delivery_detail.service=:service "
    "AND [delivery_quantity]-Nz([SumSaleQuty],0)>0\n"
    "ORDER BY delivery_detail.id;";

// Every lot in stock with the article it is of, in the order the lots were delivered.
const char* const kLotsInStockSql =
    "SELECT delivery_detail.article_code, delivery_detail.article_name, delivery_detail.sale_price, "
    "delivery_detail.service, delivery_detail.producer\n"
    "FROM delivery_detail LEFT JOIN MyQuty ON delivery_detail.id=MyQuty.delivery_detail_id\n"
    "WHERE [delivery_quantity]-Nz([SumSaleQuty],0)>0\n"
    "ORDER BY delivery_detail.id;";

// What tells one per-article row from another: code, name, sale price and labour mark.
QString ArticleKey(TDataSet* row)
{
    // Parts are joined by the 0x1f separator so they cannot run together: code "12" with name "3A"
    // gives a different key from "123" with "A". A false labour mark gives an empty last part.
    // Both callers read sale_price with AsString, so the two keys match only if both queries
    // format the price alike.
    return QStringList{F(row, "article_code")->AsString(), F(row, "article_name")->AsString(),
                       F(row, "sale_price")->AsString(), F(row, "service")->AsBoolean() ? QStringLiteral("1") : QString()}
        .join(QChar(0x1f));
}

// The first lot in stock of the article a per-article row stands for: code, name, sale price and
// labour mark equal to the row's, compared as the database compares them (no prefix, no
// wildcard). False when none is left.
bool FirstLotOf(TDataSet* article, TStockLot& lot)
{
    bool any = false;
    // Every matching row is visited, but only the first, the lowest delivery_detail.id by the
    // query's ORDER BY, is copied; later rows only keep `any` true.
    DM->ForEachRow(
        QString::fromLatin1(kFirstLotSql),
        [&](TDataSet* found) {
            if (!any) lot = LotOf(found);
            any = true;
        },
        {{QStringLiteral("code"), F(article, "article_code")->Value()},
         {QStringLiteral("name"), F(article, "article_name")->Value()},
         {QStringLiteral("price"), F(article, "sale_price")->Value()},
         {QStringLiteral("service"), TVariant(F(article, "service")->AsBoolean())}});
    return any;
}

// The lot's stock, article and prices into the line, its quantity kept within the stock.
void FillLine(TDataSet* lines, const TStockLot& lot)
{
    TDataSet* sale = DM->tblSale;
    const TField* lineLot = F(lines, "delivery_detail_id");
    // Starts from the lot's remaining stock; a quantity already booked from the same lot on an
    // accepted, not annulled order is added back below.
    double available = lot.Stock;
    // A finished order's own quantity is already taken from its lot.
    if (!lineLot->IsNull() && !lot.Id.IsNull() && lineLot->AsInteger() == lot.Id.AsInteger() &&
        F(sale, "invoice_accept")->AsBoolean() && !F(sale, "invoice_annul")->AsBoolean())
        available += F(lines, "sale_quantity")->AsFloat();
    // Example: the lot has 5 left and the line already holds 3 of it on an accepted order, so
    // available is 8; a quantity of 10 becomes 8, and a missing or 0.5 quantity becomes 1.
    F(lines, "quantity_reminder")->SetAsFloat(available);
    TField* quantity = F(lines, "sale_quantity");
    if (quantity->IsNull() || quantity->AsFloat() < 1)
        quantity->SetAsFloat(1);
    else if (quantity->AsFloat() > available)
        quantity->SetAsFloat(available);
    // The lot's article fields replace whatever the line held, so a line moved to another lot
    // takes that lot's name, unit and prices.
    F(lines, "article_code")->SetValue(lot.Code);
    F(lines, "article_name")->SetValue(lot.Name);
    F(lines, "dimention")->SetValue(lot.Dimention);
    F(lines, "sale_price")->SetValue(lot.SalePrice);
    F(lines, "service")->SetValue(lot.Service);
    F(lines, "delivery_price")->SetValue(lot.DeliveryPrice);
    F(lines, "delivery_detail_id")->SetValue(lot.Id);
}

// The lot into the current order line, posted under the renumbering guard; then the lines
// renumbered and the line found again.
void PutLotIntoLine(const TStockLot& lot, TControlsOff& lineControls)
{
    TDaoTable* lines = DM->tblSaleDetail;
    // The bookmark is taken before the edit so the same line can be found again after renumbering
    // moves the cursor.
    TBookmark line = lines->GetBookmark();
    {
        // The guard's scope ends before RenumberOrderLines runs, so renumbering happens only after
        // the post is done.
        app::TRenumberingGuard guard;
        lines->Edit();
        FillLine(lines, lot);
        lineControls.Enable();
        lines->Post();
    }
    if (DM->WindowHooks.RenumberOrderLines) DM->WindowHooks.RenumberOrderLines();
    // Returned to only if a bookmark was taken and still points at a row; it is freed either way.
    if (!line.isEmpty() && lines->BookmarkValid(line)) lines->GotoBookmark(line);
    lines->FreeBookmark(line);
}

}  // namespace

TfSearch::TfSearch(QWidget* parent) : TForm(parent)
{
    setObjectName(QStringLiteral("fSearch"));
    SetCaption(QStringLiteral("Наличност"));
    SetBorderStyle(bsDialog);
    SetPosition(poScreenCenter);
    SetHelpContext(13);
    resize(780, 430);

    // Each search box right after its label, whatever the font makes of the label.
    int left = 8;
    // Example: at left 8 a label 70 wide becomes 74, the box starts at 86, and with width 90 the
    // next left is 188.
    const auto searchBox = [this, &left](const char* labelName, const QString& caption, const char* name, int width) {
        auto* label = Place<TLabel>(this, labelName, caption, left, 12, 0, 18);
        label->resize(label->fontMetrics().horizontalAdvance(caption) + 4, 18);
        auto* box = Place<TEdit>(this, name, left + label->width() + 4, 8, width, 22);
        label->SetFocusControl(box);
        left = box->x() + width + 12;
        return box;
    };
    tbxArtNom = searchBox("lblArtNom", QStringLiteral("&Артикул №"), "tbxArtNom", 90);
    tbxSearchValue = searchBox("lblSearchValue", QStringLiteral("&Наименувание"), "tbxSearchValue", 180);
    // The radios follow the second search box; the second sits 116 to the right of the first.
    rbtAllDelivery = Place<TRadioButton>(this, "rbtAllDelivery", QStringLiteral("По доставки"), left, 9, 112, 20);
    rbtFiFo = Place<TRadioButton>(this, "rbtFiFo", QStringLiteral("По първи доставен"), left + 116, 9, 152, 20);
    rbtAllDelivery->SetChecked(true);

    // Bound to srcArticleTotalQuery, whose dataset SwitchView later swaps between the two views.
    DBGrid1 = PlaceGrid(this, "DBGrid1", DM->srcArticleTotalQuery, 8, 38, 764, 342);
    DBGrid1->SetReadOnly(true);
    DBGrid1->SetOptions(DBGrid1->Options() | dgRowSelect);
    SetColumns(DBGrid1, {{"article_code", "Артикул №", 72},
                         {"article_name", "Наименувание", kNameWidth},
                         {"total_quty", "Налични", 58},
                         {"sale_price", "Прод. цена", 70},
                         {"delivery_price", "Дост. цена", 74},
                         {"dimention", "Мярка", 48},
                         {"store_name", "Склад", 80},
                         {"producer", "Доставчик", 86}});
    // Every title is read whole, the per-article one included.
    const QFontMetrics titles(DBGrid1->TitleFont());
    // A width only grows to fit its title plus 10. The delivery-price column is measured by its
    // per-article caption because SwitchView swaps between two titles.
    for (int i = 0; i < DBGrid1->Columns().Count(); ++i) {
        TColumn* column = DBGrid1->Columns()[i];
        const QString title = i == kDeliveryPriceColumn ? QStringLiteral("Ср. дост. ц.") : column->Title().Caption();
        column->SetWidth(std::max(column->Width(), titles.horizontalAdvance(title) + 10));
    }
    Anchor(DBGrid1, akLeft | akTop | akRight | akBottom);
    // The room is known once the grid has laid out its row indicator and bars.
    WatchResize(DBGrid1->viewport(), [this] { FitNameColumn(); });
    PaintStockColours(DBGrid1);
    // The per-article query gives its average delivery price already as money text.
    ShowToTheCent(DM->tblArticleTotalQuery, {"sale_price", "delivery_price"});
    ShowToTheCent(DM->tblFiFoQuery, {"sale_price"});
    // The per-article rows have no supplier of their own: the column shows their first lot's.
    DBGrid1->OnDrawColumnCell = [this, paint = DBGrid1->OnDrawColumnCell](QObject* sender, const QRect& rect,
                                                                        int dataCol, TColumn* column,
                                                                        TGridDrawState state) {
        paint(sender, rect, dataCol, column, state);
        // ArticleSupplier takes its key from tblFiFoQuery as it stands while the cell is drawn.
        if (app::PerArticle && column && column->FieldName() == QLatin1String("producer"))
            DBGrid1->Canvas().TextRect(rect.adjusted(2, 0, -2, 0), ArticleSupplier(),
                                       int(Qt::AlignLeft | Qt::AlignVCenter));
    };

    // Stays hidden until ShowWarningLabel gives it text.
    lblWarning = Place<TLabel>(this, "lblWarning", QString(), 8, 396, 330, 18);
    QFont bold = lblWarning->font();
    bold.setBold(true);
    lblWarning->setFont(bold);
    lblWarning->SetFontColor(kWarningColor);
    lblWarning->hide();
    bYes = Place<TButton>(this, "bYes", QStringLiteral("&Избор"), 390, 390, 90, 28);
    bDel = Place<TButton>(this, "bDel", QStringLiteral("&Доставка в склад"), 488, 390, 186, 28);
    // Both bDel and fbPrint close with kDeliveryResult; fbPrint shows only in browse mode.
    bDel->SetModalResult(kDeliveryResult);
    fbPrint = Place<TFlatButton>(this, "fbPrint", QStringLiteral("&Печат"), 584, 390, 90, 28);
    fbPrint->SetModalResult(kDeliveryResult);
    fbPrint->hide();
    bCancel = Place<TButton>(this, "bCancel", QStringLiteral("&Отказ"), 682, 390, 90, 28);
    Anchor(lblWarning, akLeft | akBottom);
    for (QWidget* control : std::initializer_list<QWidget*>{bYes, bDel, fbPrint, bCancel})
        Anchor(control, akRight | akBottom);

    rbtAllDelivery->OnClick = Bind(this, &TfSearch::rbtAllDeliveryClick);
    rbtFiFo->OnClick = Bind(this, &TfSearch::rbtFiFoClick);
    tbxSearchValue->OnChange = Bind(this, &TfSearch::tbxSearchValueChange);
    tbxArtNom->OnChange = Bind(this, &TfSearch::tbxArtNomChange);
    DBGrid1->OnTitleClick = Bind(this, &TfSearch::DBGrid1TitleClick);
    // A double click picks, the same as the button.
    DBGrid1->OnDblClick = Bind(this, &TfSearch::bYesClick);
    for (TControl* control : std::initializer_list<TControl*>{DBGrid1, tbxArtNom, tbxSearchValue, this})
        control->OnKeyPress = Bind(this, &TfSearch::DBGrid1KeyPress);
    // F9 is caught whichever of these controls has focus.
    for (TControl* control : std::initializer_list<TControl*>{DBGrid1, tbxArtNom, tbxSearchValue, rbtAllDelivery, rbtFiFo,
                                                              bYes, bDel, fbPrint, bCancel, this})
        control->OnKeyDown = Bind(this, &TfSearch::FormKeyDown);
    bYes->OnClick = Bind(this, &TfSearch::bYesClick);
    bCancel->OnClick = Bind(this, &TfSearch::bCancelClick);
    bDel->OnClick = Bind(this, &TfSearch::bDelClick);
    fbPrint->OnClick = Bind(this, &TfSearch::fbPrintClick);
    // Tab from the name search lands on the choice, as it does from the grid.
    QWidget::setTabOrder(tbxArtNom, tbxSearchValue);
    QWidget::setTabOrder(tbxSearchValue, bYes);
    OnActivate = Bind(this, &TfSearch::FormActivate);
    OnCloseQuery = Bind(this, &TfSearch::FormCloseQuery);
    PlaceFlatLook(this);

    if (!fSearch) fSearch = this;
}

TfSearch::~TfSearch()
{
    if (fSearch == this) fSearch = nullptr;
}

// --- the view ----------------------------------------------------------------------------------

void TfSearch::SwitchView()
{
    TColumn* deliveryPrice = DBGrid1->Columns()[kDeliveryPriceColumn];
    deliveryPrice->Title().SetCaption(app::PerArticle ? QStringLiteral("Ср. дост. ц.") : QStringLiteral("Дост. цена"));
    // Columns 5 and 6, unit and store, are hidden in the per-article view.
    for (int column : {5, 6})
        DBGrid1->Columns()[column]->SetVisible(!app::PerArticle);
    app::CurrentStockDataSet = app::PerArticle ? DM->tblFiFoQuery : DM->tblArticleTotalQuery;
    DM->srcArticleTotalQuery->SetDataSet(app::CurrentStockDataSet);
    ReadArticleSuppliers();
    // Last, because the visible columns just changed the room the name column can take.
    FitNameColumn();
}

void TfSearch::ReadArticleSuppliers()
{
    // Cleared first, so in the per-delivery view or without a connection the map stays empty and
    // ArticleSupplier returns empty.
    articleSuppliers_.clear();
    if (!app::PerArticle || !DM->VantelDataBase->Connected()) return;
    // The first lot of an article is the one a pick takes.
    DM->ForEachRow(QString::fromLatin1(kLotsInStockSql), [this](TDataSet* lot) {
        const QString key = ArticleKey(lot);
        // Rows come in delivery order and only the first per key is kept, matching the lot
        // FirstLotOf picks.
        if (!articleSuppliers_.contains(key)) articleSuppliers_.insert(key, F(lot, "producer")->AsString());
    });
}

QString TfSearch::ArticleSupplier() const
{
    TDataSet* view = DM->tblFiFoQuery;
    // Empty when the per-article view is off, closed or has no rows.
    if (!app::PerArticle || !view->Active() || view->IsEmpty()) return {};
    return articleSuppliers_.value(ArticleKey(view));
}

void TfSearch::FitNameColumn()
{
    int others = 0;
    for (int i = 0; i < DBGrid1->Columns().Count(); ++i)
        if (i != kNameColumn && DBGrid1->Columns()[i]->Visible()) others += DBGrid1->Columns()[i]->Width();
    // An empty grid has not placed its row indicator yet; it takes its room once rows show.
    const QHeaderView* indicator = DBGrid1->verticalHeader();
    // Example: viewport 740 with a visible indicator that has no rows gives room 725; with 500
    // taken by the others, the name column gets 223. With 650 taken it falls back to 120.
    const int room = DBGrid1->viewport()->width() - (indicator->isVisible() && indicator->count() == 0 ? kIndicatorRoom : 0);
    DBGrid1->Columns()[kNameColumn]->SetWidth(std::max(kNameWidth, room - others - 2));
}

void TfSearch::RequeryStock(TDataSet* stock)
{
    // Only TDaoTable datasets are read again; any other dataset, or a closed one, is left alone.
    auto* table = qobject_cast<TDaoTable*>(stock);
    if (!table || !table->Active()) return;
    // Read again under the filter; switching the filter off and on around a re-query would only
    // run the whole stock twice more. Switching it on reads the rows again by itself.
    if (table->Filtered())
        table->Requery();
    else
        table->SetFiltered(true);
}

void TfSearch::ReadStockAgain()
{
    {
        // The hourglass and disabled controls end at this scope, before suppliers are reread and
        // the search runs.
        THourglass hourglass;
        TControlsOff gridOff(StockView());
        RequeryStock(DM->tblFiFoQuery);
        RequeryStock(DM->tblArticleTotalQuery);
    }
    ReadArticleSuppliers();
    // The name search runs again so the cursor lands on the typed text in the fresh rows.
    tbxSearchValueChange(tbxSearchValue);
}

void TfSearch::PrepareStock(bool keepView)
{
    // Emptied first, so that the view switched below is not searched for the last text.
    tbxSearchValue->SetText(QString());
    tbxArtNom->SetText(QString());
    // Unless the view is kept, per-delivery is forced on both the form's and the settings window's
    // radios and saved.
    if (!keepView) {
        rbtAllDelivery->SetChecked(true);
        if (fSetings) fSetings->rbtAllDelivery->SetChecked(true);
        if (fPasswordDlg) fPasswordDlg->SaveSettings();
    }
    // Taken from the settings window; false when it does not exist.
    app::PerArticle = fSetings && fSetings->rbtFiFo->Checked();
    SwitchView();
    if (SettingOn(&TfSetings::cbxDynamic)) {
        TControlsOff gridOff(DBGrid1->DataSet() ? DBGrid1->DataSet() : StockView());
        // The per-article rows are read again only when that view shows; the per-delivery rows
        // always are.
        if (app::PerArticle) RequeryStock(DM->tblFiFoQuery);
        RequeryStock(DM->tblArticleTotalQuery);
    }
    // Filtered whether or not the dynamic check is on.
    DM->tblFiFoQuery->SetFiltered(true);
}

void TfSearch::SetBrowseMode()
{
    // FormCloseQuery puts these controls back, so the next opening is in pick mode again.
    bYes->hide();
    bDel->hide();
    fbPrint->show();
    bCancel->SetCaption(QStringLiteral("&Изход"));
}

void TfSearch::FormActivate(QObject*)
{
    tbxSearchValue->SetFocus();
    if (fSetings) {
        // The settings window's choice overrides the form's radios.
        if (fSetings->rbtFiFo->Checked()) rbtFiFo->SetChecked(true);
        if (fSetings->rbtAllDelivery->Checked()) rbtAllDelivery->SetChecked(true);
        app::PerArticle = fSetings->rbtFiFo->Checked();
    }
    SwitchView();
    ShowWarningLabel();
}

void TfSearch::ShowWarningLabel()
{
    TDataSet* sale = DM->tblSale;
    const bool order = sale->Active() && !sale->IsEmpty();
    QString text;
    // Later texts overwrite earlier ones: no dynamic check beats an open bill, which beats an
    // annulled order; an order both annulled and open shows the open-bill text.
    if (order && F(sale, "invoice_annul")->AsBoolean()) text = QStringLiteral("Внимание ! Анулирана поръчка !");
    if (order && !F(sale, "invoice_accept")->AsBoolean()) text = QStringLiteral("Внимание ! Неприключена сметка !");
    if (!SettingOn(&TfSetings::cbxDynamic)) text = QStringLiteral("Внимание ! Няма динамична проверка !");
    lblWarning->SetCaption(text);
    lblWarning->setVisible(!text.isEmpty());
}

void TfSearch::SaveViewSetting(TRadioButton* radio, TRadioButton* setting)
{
    if (!fSetings) return;
    // An unchecked `radio` leaves the setting as it was; PerArticle is then read back from the
    // settings window.
    if (radio->Checked()) setting->SetChecked(true);
    if (fPasswordDlg) fPasswordDlg->SaveSettings();
    app::PerArticle = fSetings->rbtFiFo->Checked();
}

void TfSearch::rbtAllDeliveryClick(QObject*)
{
    SaveViewSetting(rbtAllDelivery, fSetings ? fSetings->rbtAllDelivery : nullptr);
    SwitchView();
    tbxSearchValueChange(tbxSearchValue);
}

void TfSearch::rbtFiFoClick(QObject*)
{
    SaveViewSetting(rbtFiFo, fSetings ? fSetings->rbtFiFo : nullptr);
    // Warns only if the per-article view was really set, which needs the settings window.
    if (app::PerArticle) WarnPerArticle();
    SwitchView();
    // The per-article rows are read again before the search, since they may be stale.
    RequeryStock(app::CurrentStockDataSet);
    tbxSearchValueChange(tbxSearchValue);
}

void TfSearch::WarnPerArticle()
{
    QString text;
    // The first text shows when the order is not finished (an unset hook counts as not finished)
    // or is annulled; only otherwise is the dynamic check looked at.
    if (!Hooked(OrderWindowHooks().Finished) || Hooked(OrderWindowHooks().Annulled))
        text = QStringLiteral("Поръчката не е приключена и в този режим може да\rизбирате само количества от първата "
                              "доставка !");
    else if (!SettingOn(&TfSetings::cbxDynamic))
        text = QStringLiteral("Няма динамично следене и в този режим може да\rизбирате само количества от първата "
                              "доставка !");
    if (text.isEmpty()) return;
    if (fMyMessage) fMyMessage->SetHelpContext(1);
    ShowWarning(text, true);
}

// --- searching, sorting, keys --------------------------------------------------------------------

namespace {

// The view on the first row whose `field` starts with `text`. Every row starts with an empty
// text: the first row is that, without asking the stock again.
void SearchStock(const char* field, const QString& text)
{
    auto* stock = qobject_cast<TDaoTable*>(StockView());
    if (!stock || !stock->Active()) return;
    if (text.isEmpty())
        stock->First();
    else
        SearchKeyQuietly(stock, QString::fromLatin1(field), text);
}

}  // namespace

void TfSearch::tbxSearchValueChange(QObject*) { SearchStock("article_name", tbxSearchValue->Text()); }

void TfSearch::tbxArtNomChange(QObject*) { SearchStock("article_code", tbxArtNom->Text()); }

void TfSearch::DBGrid1TitleClick(QObject*, TColumn* column)
{
    auto* stock = qobject_cast<TDaoTable*>(StockView());
    // Columns without a field name are not sorted.
    if (stock && column && !column->FieldName().isEmpty()) SortBy(stock, column->FieldName());
}

void TfSearch::DBGrid1KeyPress(QObject* sender, QChar& key)
{
    // Three actions are handed over: close, pick with this sender, and move focus to the pick
    // button.
    HandleGridKeys(key, {[this] { Close(); }, [this, sender] { bYesClick(sender); }, [this] { bYes->SetFocus(); }});
}

void TfSearch::FormKeyDown(QObject*, int& key, Qt::KeyboardModifiers shift)
{
    // Only plain F9 acts; zeroing the key keeps other handlers from seeing it.
    if (key != Qt::Key_F9 || shift != Qt::NoModifier) return;
    key = 0;
    ReadStockAgain();
}

// --- the buttons -------------------------------------------------------------------------------

void TfSearch::bCancelClick(QObject*) { Close(); }

void TfSearch::bDelClick(QObject*) {}

void TfSearch::fbPrintClick(QObject*)
{
    // Does nothing without the report window.
    if (!fUniversalReportPlus) return;
    // Without the dynamic check the totals were never read; they print as last read otherwise.
    if (!DM->tblArticleTotalq->Active()) DM->tblArticleTotalq->Open();
    fUniversalReportPlus->PrintGrid(DBGrid1);
}

void TfSearch::FormCloseQuery(QObject*, bool& canClose)
{
    // Restores pick mode after a browse, and always lets the window close.
    bCancel->SetCaption(QStringLiteral("&Отказ"));
    bDel->show();
    fbPrint->hide();
    bYes->show();
    canClose = true;
}

void TfSearch::bYesClick(QObject*)
{
    TDataSet* view = StockView();
    // Nothing is picked while the order is locked, in browse mode (bYes hidden), on an empty view,
    // or on a row without a name.
    if (app::OrderLocked || bYes->isHidden() || !view->Active() || view->IsEmpty() ||
        F(view, "article_name")->IsNull())
        return;
    // Held in an optional so both the refusal and the success path can end the hourglass before a
    // message or the close.
    std::optional<THourglass> hourglass(std::in_place);
    // The order line's controls stay off during the pick; refuse turns them back on before showing
    // its message.
    TControlsOff lineControls(DM->tblSaleDetail);
    const auto refuse = [&](const QString& text) {
        lineControls.Enable();
        hourglass.reset();
        ShowWarning(text, false);
    };
    TStockLot lot;
    try {
        if (!app::PerArticle) {
            // In the per-delivery view the current row is itself the lot.
            lot = LotOf(DM->tblArticleTotalQuery);
        } else if (!FirstLotOf(view, lot)) {
            refuse(QStringLiteral("Няма такъв артикул в склада !"));
            return;
        }
        PutLotIntoLine(lot, lineControls);
    } catch (const std::exception& error) {
        // The window stays open: the person may pick again or cancel.
        refuse(ProcessStoppedText(error));
        return;
    }
    // The order is marked changed only after the lot was posted into the line.
    app::OrderDirty = true;
    hourglass.reset();
    Close();
}
