/*
 * Shows the FIFO article query in a grid and serves two uses. As a picker, opened with an article
 * name, it copies the chosen article into the delivery line that was current when it opened. As a
 * list, while the settings allow changes to sale data, it shows a panel that sets a new sale price
 * on every delivery line of an article. The search boxes move the query by key as the user types,
 * and key-up and left clicks refill the panel from the current row. ShowAsPicker stores the
 * delivery and line ids so that bYesClick writes only while that same line is still current.
 */
#include "app/windows/uArticlesGrouped.h"

#include "app/datamodule/DModule.h"
#include "app/util/Placing.h"
#include "app/windows/WindowKit.h"
#include "app/windows/WindowServices.h"
#include "app/windows/uSetings.h"
#include "controls/FlatButton.h"
#include "dataaccess/DaoDataBase.h"
#include "dataaccess/DaoTable.h"
#include "platform/toolkit/DateTime.h"
#include "platform/toolkit/Fields.h"
#include "platform/toolkit/gui/Application.h"
#include "platform/toolkit/gui/DBGrid.h"
#include "platform/toolkit/gui/Menus.h"
#include "platform/toolkit/gui/StandardControls.h"

// Only the first window made registers itself here, and the destructor clears the pointer only for
// that window.
TfArticlesGrouped* fArticlesGrouped = nullptr;
// Static, so the hint on entering the price box is due once per run across all windows of this
// class.
bool TfArticlesGrouped::separatorHintDue_ = true;

namespace {

// Reads false while the settings window does not exist.
bool SettingOn(TCheckBox* TfSetings::*box) { return fSetings && (fSetings->*box)->Checked(); }
TField* F(TDataSet* dataSet, const char* name) { return dataSet->FieldByName(QString::fromLatin1(name)); }
// Empty for a closed or empty dataset and for a row being inserted, whose id is not stored yet.
QString CurrentId(TDataSet* dataSet)
{
    return dataSet->Active() && !dataSet->IsEmpty() && dataSet->State() != dsInsert ? F(dataSet, "id")->AsString()
                                                                                     : QString();
}

}  // namespace

TfArticlesGrouped::TfArticlesGrouped(QWidget* parent) : TForm(parent)
{
    setObjectName(QStringLiteral("fArticlesGrouped"));
    SetCaption(QStringLiteral("Доставяни материали"));
    SetBorderStyle(bsSingle);
    SetPosition(poScreenCenter);
    SetHelpContext(12);
    SetKeyPreview(true);
    resize(640, kPickHeight);

    DBGrid1 = Place<TDBGrid>(this, "DBGrid1", 8, 8, 624, 190);
    DBGrid1->SetDataSource(DM->srcFiFoQuery);
    DBGrid1->SetReadOnly(true);
    DBGrid1->SetOptions(DBGrid1->Options() | dgRowSelect);
    const struct {
        const char* Field;
        const char* Title;
        int Width;
    } columns[] = {
        {"article_code", "Артикул №", 80}, {"article_name", "Наименувание", 220}, {"total_quty", "Налични", 70},
        {"delivery_price", "Дост. цена", 75}, {"sale_price", "Прод. цена", 75},  {"dimention", "Мярка", 55},
    };
    for (const auto& c : columns) {
        TColumn* column = DBGrid1->Columns().Add();
        column->SetFieldName(QString::fromLatin1(c.Field));
        column->Title().SetCaption(QString::fromUtf8(c.Title));
        column->SetWidth(c.Width);
    }
    // The saved query gives the delivery price as text; it stays a column of figures.
    DBGrid1->Columns()[3]->SetAlignment(Qt::AlignRight);
    SortOnTitleClick(DBGrid1, DM->tblFiFoQuery);
    PaintStockColours(DBGrid1);
    // Only sale_price is set to two decimals, and FillPanel relies on that format for the price
    // box.
    ShowToTheCent(DM->tblFiFoQuery, {"sale_price"});
    DBGrid1->OnDblClick = [this](QObject* s) { DBGrid1DblClick(s); };
    // The panel is refilled after the key or click has moved the grid's row.
    DBGrid1->OnKeyUp = [this](QObject* s, int&, Qt::KeyboardModifiers) { PanelSync(s); };
    DBGrid1->OnMouseUp = [this](QObject* s, TMouseButton button, Qt::KeyboardModifiers, int, int) {
        if (button == mbLeft)
            PanelSync(s);
    };

    Place<TLabel>(this, "lblArtNom", QStringLiteral("№"), 8, 210, 16, 16);
    tbxArtNom = Place<TEdit>(this, "tbxArtNom", 27, 206, 90, 22);
    Place<TLabel>(this, "lblSearchValue", QStringLiteral("Име"), 122, 210, 30, 16);
    tbxSearchValue = Place<TEdit>(this, "tbxSearchValue", 154, 206, 250, 22);
    tbxArtNom->OnChange = [this](QObject* s) { tbxArtNomChange(s); };
    tbxSearchValue->OnChange = [this](QObject* s) { tbxSearchValueChange(s); };
    // Both boxes refill the panel after each key, because each search moves the query's row.
    for (TEdit* box : {tbxArtNom, tbxSearchValue})
        box->OnKeyUp = [this](QObject* s, int&, Qt::KeyboardModifiers) { PanelSync(s); };

    bYes = Place<TButton>(this, "bYes", QStringLiteral("&Избор"), 444, 204, 90, 26);
    bCancel = Place<TButton>(this, "bCancel", QStringLiteral("&Отказ"), 542, 204, 90, 26);
    bYes->OnClick = [this](QObject* s) { bYesClick(s); };
    bCancel->OnClick = [this](QObject* s) { bCancelClick(s); };

    Pannel1 = Place<TPanel>(this, "Pannel1", 8, 238, 624, 74);
    Pannel1->SetBevelOuter(bvLowered);
    const struct {
        TEdit* TfArticlesGrouped::*Member;
        const char* Name;
        const char* Label;
        int Left, Width;
    } edits[] = {
        {&TfArticlesGrouped::e_artnom, "e_artnom", "Артикул №", 6, 80},
        {&TfArticlesGrouped::e_name, "e_name", "Наименувание", 92, 200},
        {&TfArticlesGrouped::e_nal, "e_nal", "Налични", 298, 60},
        {&TfArticlesGrouped::e_dos, "e_dos", "Дост. цена", 364, 70},
        {&TfArticlesGrouped::e_prod, "e_prod", "Нова цена", 440, 70},
    };
    for (const auto& e : edits) {
        Place<TLabel>(Pannel1, "", QString::fromUtf8(e.Label), e.Left, 4, e.Width, 16);
        this->*e.Member = Place<TEdit>(Pannel1, e.Name, e.Left, 20, e.Width, 22);
    }
    for (TEdit* edit : {e_artnom, e_name, e_nal, e_dos})
        edit->OnKeyPress = [this](QObject* s, QChar& key) { ReadOnlyKeyPress(s, key); };
    e_prod->OnKeyPress = [this](QObject* s, QChar& key) { e_prodKeyPress(s, key); };
    e_prod->OnEnter = [this](QObject* s) { e_prodEnter(s); };
    // cb1 and cb2 choose whether a price change matches by article code or by name. cb2 starts
    // checked, so by default it matches by name.
    cb1 = Place<TCheckBox>(Pannel1, "cb1", QStringLiteral("№ или това"), 6, 48, 110, 20);
    // The caption's "o" is a Latin letter, as the window always had it.
    cb2 = Place<TCheckBox>(Pannel1, "cb2", QStringLiteral("наименoвание"), 120, 48, 130, 20);
    cb2->SetChecked(true);
    cb1->OnClick = [this](QObject* s) { cb1Click(s); };
    cb2->OnClick = [this](QObject* s) { cb2Click(s); };
    FlatButton2 = Place<TFlatButton>(Pannel1, "FlatButton2", QStringLiteral("&Промени"), 518, 18, 70, 26);
    FlatButton1 = Place<TFlatButton>(Pannel1, "FlatButton1", QStringLiteral("^"), 594, 18, 24, 26);
    FlatButton2->OnClick = [this](QObject* s) { FlatButton2Click(s); };
    FlatButton1->OnClick = [this](QObject* s) { FlatButton1Click(s); };
    PopupMenu1 = new TPopupMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    Help1 = PlaceMenuItem(this, PopupMenu1->Items(), "Help1", QStringLiteral("Помощ !"));
    Help1->OnClick = [this](QObject* s) { FlatButton1Click(s); };
    Pannel1->SetPopupMenu(PopupMenu1);
    // The panel stays hidden until FormActivate decides whether the settings allow it.
    Pannel1->hide();

    OnActivate = [this](QObject* s) { FormActivate(s); };
    OnClose = [this](QObject* s, TCloseAction& a) { FormClose(s, a); };
    OnKeyDown = [this](QObject* s, int& key, Qt::KeyboardModifiers m) { FormKeyDown(s, key, m); };
    if (!fArticlesGrouped)
        fArticlesGrouped = this;
    // The flat look is placed after every control exists.
    PlaceFlatLook(this);
}

TfArticlesGrouped::~TfArticlesGrouped()
{
    if (fArticlesGrouped == this)
        fArticlesGrouped = nullptr;
}

// Pick mode is read from whether the Yes button is shown.
bool TfArticlesGrouped::PickMode() const { return !bYes->isHidden(); }

void TfArticlesGrouped::ShowAsPicker(const QString& name)
{
    TDaoTable* lines = DM->tblDeliveryDetail;
    // The ids are taken before the window opens, so that a pick can later be checked against the
    // same delivery and line.
    pickDeliveryId_ = CurrentId(DM->tblDelivery);
    pickLineId_ = CurrentId(lines);
    // Clearing both boxes and then setting the name fires their OnChange handlers, so the last
    // search made is by `name`.
    tbxArtNom->SetText(QString());
    tbxSearchValue->SetText(QString());
    bYes->show();
    Pannel1->hide();
    // In picker layout the window has no room for the panel.
    SetClientHeight(kPickHeight);
    tbxSearchValue->SetText(name);
    Show();
}

bool TfArticlesGrouped::PickLineIsCurrent() const
{
    TDaoTable* lines = DM->tblDeliveryDetail;
    // No pick is valid once another delivery is current or the lines table is closed.
    if (pickDeliveryId_.isEmpty() || CurrentId(DM->tblDelivery) != pickDeliveryId_ || !lines->Active())
        return false;
    // An empty line id means the pick started on a new line or an empty table, so that state must
    // still hold.
    if (pickLineId_.isEmpty())
        return lines->State() == dsInsert || lines->IsEmpty();
    return CurrentId(lines) == pickLineId_;
}

void TfArticlesGrouped::FormActivate(QObject*)
{
    // In pick mode the price panel stays hidden.
    if (PickMode())
        return;
    if (!SettingOn(&TfSetings::cbChangeSaleData)) {
        Pannel1->hide();
        SetClientHeight(kPickHeight);
        return;
    }
    Pannel1->show();
    SetClientHeight(kPriceHeight);
    // The panel is refilled on every activation, which is why FlatButton2Click reads its texts
    // before asking its question.
    FillPanel();
}

void TfArticlesGrouped::FormClose(QObject*, TCloseAction&)
{
    // Every close switches the query's filter back on and shows the Yes button.
    DM->tblFiFoQuery->SetFiltered(true);
    bYes->show();
}

void TfArticlesGrouped::FormKeyDown(QObject* sender, int& key, Qt::KeyboardModifiers)
{
    // With KeyPreview on, the form sees these keys first. Enter tries a pick, which does nothing
    // outside pick mode, and Esc closes; zeroing the key keeps the controls from acting on it too.
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        key = 0;
        bYesClick(sender);
    } else if (key == Qt::Key_Escape) {
        key = 0;
        Close();
    }
}

void TfArticlesGrouped::tbxArtNomChange(QObject*)
{
    // A failed search leaves the row in place, with its error in the last-DAO-error global.
    SearchKeyQuietly(DM->tblFiFoQuery, QStringLiteral("article_code"), tbxArtNom->Text());
}

void TfArticlesGrouped::tbxSearchValueChange(QObject*)
{
    SearchKeyQuietly(DM->tblFiFoQuery, QStringLiteral("article_name"), tbxSearchValue->Text());
}

void TfArticlesGrouped::DBGrid1DblClick(QObject* sender)
{
    if (PickMode()) {
        bYesClick(sender);
        return;
    }
    TDaoTable* rows = DM->tblFiFoQuery;
    // Outside pick mode a double click copies only the name into the panel, and only when the
    // delivery has any line.
    if (rows->Active() && !rows->IsEmpty() && DM->AnyDeliveryLine())
        e_name->SetText(F(rows, "article_name")->AsString());
}

void TfArticlesGrouped::PanelSync(QObject*) { FillPanel(); }

void TfArticlesGrouped::FillPanel()
{
    TDaoTable* rows = DM->tblFiFoQuery;
    // Without delivery lines the panel keeps whatever it showed before.
    if (!rows->Active() || rows->IsEmpty() || !DM->AnyDeliveryLine())
        return;
    e_artnom->SetText(F(rows, "article_code")->AsString());
    e_name->SetText(F(rows, "article_name")->AsString());
    e_nal->SetText(F(rows, "total_quty")->AsString());
    // The price as the grid shows it, to the stotinka.
    e_prod->SetText(F(rows, "sale_price")->DisplayText());
    e_dos->SetText(F(rows, "delivery_price")->AsString());
}

// The panel's other boxes swallow every typed key, so only the price box can be typed into.
void TfArticlesGrouped::ReadOnlyKeyPress(QObject*, QChar& key) { key = QChar(); }

void TfArticlesGrouped::e_prodKeyPress(QObject*, QChar& key) { KeepDigits(key, QStringLiteral(",.")); }

void TfArticlesGrouped::e_prodEnter(QObject*)
{
    // The hint shows at the first entry into the price box in a run, and only with warnings on.
    // FlatButton1 and the popup's Help item show it on demand.
    if (!separatorHintDue_ || !SettingOn(&TfSetings::cbWarnings))
        return;
    separatorHintDue_ = false;
    ShowWarning(SeparatorHint(), false);
}

void TfArticlesGrouped::FlatButton1Click(QObject*) { ShowWarning(SeparatorHint(), false); }

// Each box sets the other to its opposite, which keeps exactly one of the two checked.
void TfArticlesGrouped::cb1Click(QObject*) { cb2->SetChecked(!cb1->Checked()); }
void TfArticlesGrouped::cb2Click(QObject*) { cb1->SetChecked(!cb2->Checked()); }

void TfArticlesGrouped::bCancelClick(QObject*) { Close(); }

void TfArticlesGrouped::bYesClick(QObject*)
{
    if (!PickMode())
        return;
    TDaoTable* rows = DM->tblFiFoQuery;
    TDaoTable* lines = DM->tblDeliveryDetail;
    // The line it was opened for may be gone from under it; no other line is overwritten.
    if (!PickLineIsCurrent() || !rows->Active() || rows->IsEmpty()) {
        Close();
        return;
    }
    {
        // The controls come back on at the end of this block, before Close runs. An exception from
        // Edit or Post leaves the block and skips Close.
        const TControlsOff linesOff(lines);
        lines->Edit();
        // These fields are copied as values. delivery_price is copied as text because the query
        // gives it as text.
        for (const char* field : {"article_code", "article_name", "dimention", "service", "sale_price"})
            F(lines, field)->SetValue(F(rows, field)->Value());
        F(lines, "delivery_price")->SetAsString(F(rows, "delivery_price")->AsString());
        lines->Post();
    }
    Close();
}

bool TfArticlesGrouped::ReadPrice(const QString& text, double& price)
{
    bool ok = false;
    // A comma is turned into a period, so " 12,50 " reads as 12.5. Empty or non-numeric text
    // fails, and so does infinity or NaN.
    price = QString(text).trimmed().replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    return ok && std::isfinite(price);
}

void TfArticlesGrouped::FlatButton2Click(QObject*)
{
    // Read before asking: the window coming back from the question fills its panel anew.
    const QString article = cb1->Checked() ? e_artnom->Text() : e_name->Text();
    const QString typedPrice = e_prod->Text();
    // The question is asked only when messages are on, and answering No cancels.
    if (SettingOn(&TfSetings::cbMessages) &&
        !ShowWarning(QStringLiteral("Наистина ли искате да промените данните ?"), true))
        return;
    // With no connection or no delivery lines, nothing is shown and nothing is changed.
    if (!DM->VantelDataBase->Connected() || !DM->AnyDeliveryLine())
        return;
    double price = 0;
    // The checks run in order: first an article, then a valid price, and only then the update.
    if (article.isEmpty()) {
        ShowWarning(QStringLiteral("Изберете артикул !"), false);
    } else if (!ReadPrice(typedPrice, price)) {
        ShowWarning(QStringLiteral("Въведете валидна цена !"), false);
    } else if (!ChangePrices(article, price)) {
        ShowWarning(QStringLiteral("Поради възникнала грешка, цените не бяха променени !"), false);
    }
}

bool TfArticlesGrouped::ChangePrices(const QString& article, double price)
{
    TDaoTable* change = DM->tblDebitQuery;
    TDaoTable* rows = DM->tblFiFoQuery;
    THourglass hourglass;
    try {
        change->Close();
        change->SQL().Clear();
        // Every delivery_detail row that matches the article by code or by name is updated, not
        // just the current line. The article is bound as a quoted literal.
        change->SQL().Add(QStringLiteral("Update delivery_detail SET last_modified = NOW(), sale_price =%1 WHERE %2=%3;")
                              .arg(FloatToStr(price), cb1->Checked() ? QStringLiteral("article_code")
                                                                     : QStringLiteral("article_name"),
                                   QuotedSqlText(article)));
        change->ExecuteSQL();
        // Pending events run before the query is refreshed.
        TApplication::ProcessMessages();
        const TControlsOff rowsOff(rows);
        // Requery and Refresh let the grid show the new prices, with the query's controls off
        // meanwhile.
        rows->Requery();
        rows->Refresh();
        return true;
    } catch (const std::exception&) {
        // On failure the update query is closed, and false makes the caller show the error
        // warning.
        change->Close();
        return false;
    }
}
