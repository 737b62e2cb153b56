/*
 * Builds and runs the main order window: a menu bar, a left column of buttons, the car, client,
 * lines and status panels, and a vertical toolbar, all created from static tables and placed at
 * fixed pixel positions inside one client widget. Menu items, toolbar buttons and column buttons
 * all route their clicks to the same handlers. OpenDatasets connects the window to the data
 * module: it opens the datasets in a fixed order with their master-detail links, then finds or
 * adds the operator's seller row and writes a login row. On close, FormCloseQuery stamps that
 * login's logout time, saves an unsaved order and writes the day's backup copy, each step on its
 * own. The window shares state with other windows through the global fCarVantel, the main-window
 * hooks and the app:: flags.
 */
#include "app/windows/uCarsVantel.h"

#include "app/datamodule/DModule.h"
#include "app/datamodule/TemplateDatabase.h"
#include "app/util/AppFlags.h"
#include "app/util/AppGlobals.h"
#include "app/util/DatabaseCopy.h"
#include "app/windows/About.h"
#include "app/windows/CarVantelPrivate.h"
#include "app/windows/OrderWindowHooks.h"
#include "app/windows/WindowKit.h"
#include "app/windows/uArticles.h"
#include "app/windows/uArticlesGrouped.h"
#include "app/windows/uCars.h"
#include "app/windows/uCashFinish.h"
#include "app/windows/uDebit.h"
#include "app/windows/uCasheBox.h"
#include "app/windows/uClients.h"
#include "app/windows/uEmployee.h"
#include "app/windows/uFirmSet.h"
#include "app/windows/uModel.h"
#include "app/windows/uPassDlg.h"
#include "app/windows/uSearch.h"
#include "app/windows/uSearchForm.h"
#include "app/windows/uSearchResult.h"
#include "app/windows/uSetings.h"
#include "app/windows/uStorage.h"
#include "controls/FlatButton.h"
#include "controls/Viewcomb.h"
#include "dataaccess/DaoConnectionCheck.h"
#include "dataaccess/DaoDataBase.h"
#include "dataaccess/DaoInfo.h"
#include "dataaccess/DaoTable.h"
#include "platform/dao/DaoError.h"
#include "platform/os/Files.h"
#include "platform/toolkit/Exceptions.h"
#include "platform/toolkit/Fields.h"
#include "platform/toolkit/gui/Application.h"
#include "platform/toolkit/gui/DBGrid.h"
#include "platform/toolkit/gui/ImageList.h"
#include "platform/toolkit/gui/Menus.h"
#include "platform/toolkit/gui/Shell.h"
#include "platform/toolkit/gui/StandardControls.h"
#include "platform/toolkit/gui/ToolBar.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenuBar>
#include <QRegularExpression>
#include <QLayout>
#include <QStyle>
#include <QVBoxLayout>
#include <QTextStream>

using namespace main_window;

// Only the first window constructed sets this pointer. The destructor clears it only while it
// still points at that same window.
TfCarVantel* fCarVantel = nullptr;

namespace {

// BuildToolBar, BuildOrderPanels and FormResize all use this width to keep the toolbar flush with
// the right edge and the order panels clear of it.
constexpr int kToolBarWidth = 42;
// The left button column: wide enough for its longest caption at the default font.
constexpr int kColumnWidth = 150;
// With the buttons placed 8 pixels from the column's left edge, this leaves 8 pixels on each side:
// 8 + 134 + 8 = 150.
constexpr int kColumnButtonWidth = kColumnWidth - 16;

// The datasets the login opens, in their order.
std::vector<TDataSet*> OpenedDatasets()
{
    // CloseOpenedDatasets walks this list to undo a failed login, so it must name every dataset
    // OpenDatasets opens. Otherwise a dataset opened there stays open after the login is refused.
    return {DM->tblSale,           DM->tblSaleDetail, DM->tblCar,          DM->tblClient,
            DM->tblArticleTotalQuery, DM->tblMyFirm, DM->tblSaleTotalQuery, DM->tblMark,
            DM->tblModel,          DM->tblEmployee,   DM->tblEmployeePayment, DM->tblEmployeeWork,
            DM->tblDeliveryDetail, DM->tblQTAQAll,    DM->tblMyQuty,       DM->tblArticle,
            DM->tblStore,          DM->tblDelivery,   DM->tblFiFoQuery,    DM->tblLogins,
            DM->tblSeller,         DM->tblQDeliveryTotal, DM->tblCashTakings, DM->tblCashGiveIn};
}

// The database this run made from the empty template, with no rows but the login's own
// (the operator's seller row and the logs of this run).
bool IsUnusedTemplateCopy(TDaoDatabase& database)
{
    // Canonical paths are compared, so a relative name and an absolute name of the same file still
    // match. With no template copy recorded, the database is never treated as unused.
    if (app::TemplateCopy.isEmpty() ||
        QFileInfo(app::TemplateCopy).canonicalFilePath() != QFileInfo(database.Database()).canonicalFilePath())
        return false;
    // The table list is re-read so that tables created since the connection opened are checked
    // too.
    database.RefreshDefinitions();
    // tblMyPersonalQuery is borrowed as a scratch query. Its SQL is replaced for each table and it
    // is left closed, so any other user must set its own SQL and reopen it.
    TDaoTable* query = DM->tblMyPersonalQuery;
    bool empty = true;
    // The scan stops at the first table that has a row. A database whose only tables are seller
    // and logs, or that has no tables at all, counts as empty.
    for (int i = 0; empty && i < database.TableNames().Count(); ++i) {
        const QString table = database.TableNames().Get(i);
        // These two tables are skipped because the login itself writes to them. The comparison
        // ignores case, so "Seller" is skipped as well.
        if (table.compare(QLatin1String("seller"), Qt::CaseInsensitive) == 0 ||
            table.compare(QLatin1String("logs"), Qt::CaseInsensitive) == 0)
            continue;
        query->Close();
        query->SQL().Clear();
        // TOP 1 reads at most one row per table. The brackets let a table name contain spaces.
        query->SQL().Add(QStringLiteral("SELECT TOP 1 * FROM [%1]").arg(table));
        query->Open();
        empty = query->IsEmpty();
    }
    query->Close();
    return empty;
}

// The detail is closed before its master fields change and reopened afterwards, so it only ever
// follows the current row of `master`. The link text uses the form the calls in OpenDatasets pass.
void LinkDetail(TDaoTable* detail, TDataSource* master, const QString& link)
{
    detail->Close();
    detail->MasterFields().Clear();
    detail->MasterFields().Add(link);
    detail->SetMasterSource(master);
    detail->Open();
}

// Goes to the row of `dataset` whose `id` is `id`; false when there is none.
bool GotoId(TDataSet* dataset, qint32 id)
{
    // The cursor moves either way: it stays on the matching row, or ends at Eof when no row
    // matches. StampLogout then edits whichever row the cursor is on.
    for (dataset->First(); !dataset->Eof(); dataset->Next())
        if (dataset->FieldByName(QStringLiteral("id"))->AsInteger() == id) return true;
    return false;
}

// The value a single SQL literal stands for; false when `text` is no such literal.
bool ReadSqlLiteral(const QString& text, TVariant& value)
{
    // Accepts an optional minus sign, digits and an optional fraction. There is no exponent,
    // leading plus or bare leading dot, so "-3.5" matches while "+3" and ".5" do not.
    static const QRegularExpression number(QStringLiteral("^-?[0-9]+(\\.[0-9]+)?$"));
    // Matches either a single-quoted or a double-quoted string, with the quote doubled inside as
    // its escape. Capture 1 holds the single-quoted body and capture 3 the double-quoted one.
    static const QRegularExpression quoted(QStringLiteral("^'(([^']|'')*)'$|^\"(([^\"]|\"\")*)\"$"));
    // Surrounding spaces are dropped, so " 12 " still reads as the number 12.
    const QString literal = text.trimmed();
    if (number.match(literal).hasMatch()) {
        bool whole = false;
        const qint64 integer = literal.toLongLong(&whole);
        // "12" gives the integer 12. "12.0" fails toLongLong and becomes the double 12.0, as does
        // an integer too long for 64 bits.
        value = whole ? TVariant(integer) : TVariant(literal.toDouble());
        return true;
    }
    if (const auto m = quoted.match(literal); m.hasMatch()) {
        // The doubled quote is undone, so 'it''s' gives it's and "say ""hi""" gives say "hi".
        value = literal.startsWith(QLatin1Char('\''))
                    ? TVariant(m.captured(1).replace(QStringLiteral("''"), QStringLiteral("'")))
                    : TVariant(m.captured(3).replace(QStringLiteral("\"\""), QStringLiteral("\"")));
        return true;
    }
    // True and False are accepted in any case. Anything else, such as NULL or an expression like
    // x+1, is not a literal and returns false.
    if (literal.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0) {
        value = TVariant(true);
        return true;
    }
    if (literal.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0) {
        value = TVariant(false);
        return true;
    }
    return false;
}

}  // namespace

TfCarVantel::TfCarVantel(QWidget* parent) : TForm(parent)
{
    setObjectName(QStringLiteral("fCarVantel"));
    // The border is fixed, and FormResize also caps the width at 800, so the absolute layout below
    // stays valid.
    SetBorderStyle(bsSingle);
    SetPosition(poScreenCenter);
    SetHelpContext(1);
    // As wide as the window may grow: the order's boxes need every pixel at a wide font.
    resize(800, 509);

    // The menu bar takes the top; everything else sits on the client area below it.
    auto* frame = new QVBoxLayout(this);
    // With no margins or spacing, Client fills everything under the menu bar. The toolbar, the
    // column and the panels all use it as their parent and sit at absolute coordinates.
    frame->setContentsMargins(0, 0, 0, 0);
    frame->setSpacing(0);
    Client = new QWidget(this);
    Client->setObjectName(QStringLiteral("Client"));
    frame->addWidget(Client);

    // The panels and the toolbar take their positions from width() and height(), which the first
    // resize has just set to 800 by 509. That resize must therefore come before these calls.
    BuildMenu();
    BuildButtonColumn();
    BuildOrderPanels();
    BuildToolBar();
    BuildCaptionFileControls();
    PlaceFlatLook(this, TFlatLookMenus::Flat, true);
    // The order area keeps its height below the menu bar.
    resize(width(), 509 + Menu()->MenuBar(this)->sizeHint().height());

    // The handlers are bound only after every control exists, so none of them can run against a
    // half-built window.
    OnCreate = Bind(this, &TfCarVantel::FormCreate);
    OnShow = Bind(this, &TfCarVantel::FormShow);
    OnCloseQuery = Bind(this, &TfCarVantel::FormCloseQuery);
    OnClose = Bind(this, &TfCarVantel::FormClose);
    OnResize = Bind(this, &TfCarVantel::FormResize);

    // Only the first window becomes the main window and connects the list windows' hooks, so those
    // hooks call into that window and no later one.
    if (!fCarVantel) fCarVantel = this;
    if (!MainWindow()) {
        SetMainWindow(this);
        ConnectListWindows();
    }
    // Every new window replaces the data module's renumber hook with its own, so the most recently
    // constructed window receives the calls.
    DM->WindowHooks.RenumberOrderLines = [this] { RenumberLines(); };
    // The window starts locked, whatever the last one left.
    app::OrderLocked = false;
    LockEditing();
}

TfCarVantel::~TfCarVantel()
{
    // Only the shared pointers that still name this window are cleared, so a second window's
    // destruction leaves the main window's hooks in place.
    if (fCarVantel == this) fCarVantel = nullptr;
    if (MainWindow() == this) {
        SetMainWindow(nullptr);
        // The hooks are reset to empty so the list windows stop calling lambdas that captured a
        // destroyed window.
        OrderWindowHooks() = {};
    }
    // DM is checked for null before its hook is cleared.
    if (DM) DM->WindowHooks.RenumberOrderLines = nullptr;
}

// What the firms, cars and clients windows hand to the order they are picked for.
void TfCarVantel::ConnectListWindows()
{
    // Each lambda captures this window. The destructor clears them all through OrderWindowHooks()
    // when this window is the main one.
    TOrderWindowHooks& hooks = OrderWindowHooks();
    hooks.ApplySaleFilter = [this] { ApplySaleFilterKeepingOrder(); };
    hooks.ShowCarFields = [this] { ShowCarFields(); };
    hooks.ShowClientFields = [this] { ShowClientFields(); };
    hooks.FirmChosen = [this] { firmSourceBound_ = false; };
    // Whether the order is being edited is read from the editing label's visibility, so that label
    // is the only record of the editing state the list windows see.
    hooks.Editing = [this] { return !lblEditing->isHidden(); };
    hooks.Finished = [this] { return cbxFinnished->Checked(); };
    hooks.Annulled = [this] { return cbxAnnul->Checked(); };
}

namespace {

// Each row gives the parent item, the item's name, its caption, its shortcut, its handler and the
// member that receives the created item. An empty parent makes a top-level menu, and a caption of
// "-" is a separator. The rows list each parent before its children.
const TMenuSpec<M> kMainMenu[] = {
    {"", "Action1", "&Операции   ", "", nullptr, &M::Action1},
    {"Action1", "New1", "&Нова поръчка", "F5", &M::Append1Click, &M::New1},
    {"Action1", "N13", "-"},
    {"Action1", "Refresh1", "Преиз&числи", "F12", &M::poReCallClick, &M::Refresh1},
    {"Action1", "Commit1", "Пр&иключване", "F2", &M::Commit1Click, &M::Commit1},
    {"Action1", "N1", "-"},
    {"Action1", "Rollback1", "&Редакция", "Ctrl+E", &M::Rollback1Click, &M::Rollback1},
    {"Action1", "Append1", "&Добави ред", "Ctrl+Ins", &M::popAppendClick, &M::Append1},
    {"Action1", "Dell1", "Пр&емахни ред", "Ctrl+Del", &M::popClearClick, &M::Dell1},
    {"Action1", "N7", "-"},
    {"Action1", "N19", "Пър&ви", "Ctrl+F", &M::tbtFirstClick, &M::N19},
    {"Action1", "Next1", "&Следващ", "Ctrl+N", &M::tbtNextClick, &M::Next1},
    {"Action1", "Previous1", "Преди&шен", "Ctrl+B", &M::tbtPreviewsClick, &M::Previous1},
    {"Action1", "N20", "Пос&леден", "Ctrl+L", &M::tbtLastClick, &M::N20},
    {"Action1", "N17", "-"},
    {"Action1", "Refresh2", "Опрес&ни", "F9", &M::Refresh2Click, &M::Refresh2},
    {"Action1", "N2", "-"},
    {"Action1", "Print3", "&Печат", "F7", &M::Print3Click, &M::Print3},
    {"Action1", "N6", "-"},
    {"Action1", "Connect1", "Дос&тъп", "", &M::Connect1Click, &M::Connect1},
    {"Action1", "Exit1", "&Изход", "", &M::Exit1Click, &M::Exit1},

    {"", "Tools1", "&Данни  ", "", nullptr, &M::Tools1},
    {"Tools1", "N10", "&Фирми", "", &M::N10Click, &M::N10},
    {"Tools1", "Employee1", "&Персонал", "", &M::Employee1Click, &M::Employee1},
    {"Tools1", "Banks1", "&Склад", "", &M::fbtStoreClick, &M::Banks1},
    {"Tools1", "Client1", "&Клиенти", "", &M::Client1Click, &M::Client1},
    {"Tools1", "Auto1", "&Автомобили", "", &M::Auto1Click, &M::Auto1},
    {"Tools1", "N8", "&Марки и модели", "", &M::N8Click, &M::N8},

    {"", "N12", "О&тчети  ", "", nullptr, &M::N12},
    {"N12", "Articles1", "&Налични номенклатури", "", &M::Articles1Click, &M::Articles1},
    {"N12", "N14", "&Доставяни материали", "", &M::N14Click, &M::N14},
    {"N12", "Availability1", "Н&аличност", "", &M::Availability1Click, &M::Availability1},
    {"N12", "CacheBox1", "&Каса", "", &M::fbtSafeClick, &M::CacheBox1},
    {"N12", "CashFinish1", "&Приключвания на каса", "", &M::CashFinish1Click, &M::CashFinish1},
    {"N12", "N21", "П&ечалба за период", "", &M::N21Click, &M::N21},

    {"", "N9", "&Инструменти  ", "", &M::N9Click, &M::N9},
    {"N9", "Find1", "&Търси ...", "", &M::Find1Click, &M::Find1},
    {"N9", "N3", "-"},
    {"N9", "SpeedButtons1", "&Бързи бутони", "", &M::SpeedButtons1Click, &M::SpeedButtons1},
    {"N9", "N11", "-"},
    {"N9", "Settings1", "&Настройки", "Ctrl+S", &M::Settings1Click, &M::Settings1},

    {"", "Help1", "&Помощ  ", "", nullptr, &M::Help1},
    {"Help1", "Contents1", "&Съдържание", "", &M::Contents1Click, &M::Contents1},
    {"Help1", "About1", "&За програмата", "", &M::About1Click, &M::About1},
    {"Help1", "N18", "&Нова версия", "", &M::N18Click, &M::N18},

    {"", "Language1", "&Language", "", nullptr, &M::Language1},
    {"Language1", "English1", "&English", "", &M::English1Click, &M::English1},
    {"Language1", "Bulgarian1", "&Bulgarian", "", &M::Bulgarian1Click, &M::Bulgarian1},
};

// Top to bottom; a button without a handler waits for its window.
const TToolButtonSpec<M> kToolButtons[] = {
    {"ToolButton1", "Редакция", &M::Rollback1Click},
    {"ToolButton2", "Запис", &M::Commit1Click},
    {"tbtFirst", "Първи", &M::tbtFirstClick, &M::tbtFirst},
    {"tbtPreviews", "Предишен", &M::tbtPreviewsClick, &M::tbtPreviews},
    {"tbtNext", "Следващ", &M::tbtNextClick, &M::tbtNext},
    {"tbtLast", "Последен", &M::tbtLastClick, &M::tbtLast},
    {"ToolButton7", "Нова поръчка", &M::Append1Click},
    {"tbtDell", "Премахни поръчка", &M::tbtDellClick, &M::tbtDell},
    {"ToolButton9", "Търсене", &M::Find1Click},
    {"ToolButton10", "Печат", &M::Print3Click},
    {"ToolButton11", "Настройки", &M::Settings1Click},
    {"ToolButton12", "Помощ", &M::Contents1Click},
    {"ToolButton13", "Достъп", &M::Connect1Click},
};

// Each row names the member that receives the created button, the object name, a UTF-8 caption and
// the click handler. A null handler leaves the button disabled.
struct TColumnButton {
    TFlatButton* M::*Member;
    const char* Name;
    const char* Caption;
    void (M::*Handler)(QObject*) = nullptr;
};
// The left column, top to bottom; a button without a handler waits for its window.
const TColumnButton kColumnButtons[] = {
    {&M::fbtEmployee, "fbtEmployee", "П&ерсонал", &M::Employee1Click},
    {&M::fbtStore, "fbtStore", "&Склад", &M::fbtStoreClick},
    {&M::fbtAppend, "fbtAppend", "&Нова поръчка", &M::Append1Click},
    {&M::fbtView, "fbtView", "&Преглед проформа", &M::Print3Click},
    {&M::fbtSave, "fbtSave", "&Приключване", &M::Commit1Click},
    {&M::fbtAnula, "fbtAnula", "&Анулиране", &M::fbtAnulaClick},
    {&M::fbtPrint, "fbtPrint", "&Печат фактура", &M::Print3Click},
    {&M::fbtViewDelivery, "fbtViewDelivery", "&Печат поръчка", &M::Print3Click},
    {&M::fbtSafe, "fbtSafe", "&Каса", &M::fbtSafeClick},
    {&M::fbtFirms, "fbtFirms", "&Фирма", &M::fbtFirmsClick},
    {&M::fbtTask, "fbtTask", "&Печат задание", &M::fbtTaskClick},
    {&M::FlatButton1, "FlatButton1", "&Изход", &M::FlatButton1Click},
};

}  // namespace

void TfCarVantel::BuildMenu()
{
    MainMenu1 = new TMainMenu(this);
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
    // DeclareMenu creates the items and fills the members named in kMainMenu, so SpeedButtons1,
    // Bulgarian1 and Language1 can be used only after this call.
    DeclareMenu(this, MainMenu1, kMainMenu);
    // The menu starts checked because the toolbar starts shown. FormShow unchecks it when the
    // settings turn the toolbar off.
    SpeedButtons1->SetChecked(true);
    Bulgarian1->SetChecked(true);
    // The language menu stays hidden until FormShow or ShowLanguageMenu shows it according to the
    // settings.
    Language1->SetVisible(false);
    SetMenu(MainMenu1);
}

void TfCarVantel::BuildToolBar()
{
    ToolBar1 = new TToolBar(Client);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setOrientation(Qt::Vertical);
    ToolBar1->SetFlat(true);
    // The toolbar sits against the window's right edge at full height. FormResize repeats this
    // placement using the client's height.
    ToolBar1->setGeometry(width() - kToolBarWidth, 0, kToolBarWidth, height());
    auto* pictures = new TImageList(this);
    pictures->setObjectName(QStringLiteral("ImageList1"));
    pictures->SetWidth(24);
    pictures->SetHeight(24);
    const QStyle::StandardPixmap looks[] = {
        QStyle::SP_FileDialogDetailedView, QStyle::SP_DialogSaveButton,   QStyle::SP_MediaSkipBackward,
        QStyle::SP_MediaSeekBackward,      QStyle::SP_MediaSeekForward,   QStyle::SP_MediaSkipForward,
        QStyle::SP_FileIcon,               QStyle::SP_TrashIcon,          QStyle::SP_FileDialogContentsView,
        QStyle::SP_ComputerIcon,           QStyle::SP_FileDialogListView, QStyle::SP_DialogHelpButton,
        QStyle::SP_DriveNetIcon};
    // Thirteen pictures are added, as many as kToolButtons has rows. Each is rendered from the
    // current style at 24 by 24 pixels.
    for (QStyle::StandardPixmap look : looks)
        pictures->Add(style()->standardIcon(look).pixmap(24, 24).toImage());
    ToolBar1->SetImages(pictures);
    DeclareToolButtons(this, ToolBar1, kToolButtons);
    ToolBar1->SetButtonSize(43, 39);
    // Thirteen buttons of 39 pixels fill the window's height exactly.
    ToolBar1->layout()->setSpacing(0);
    ToolBar1->layout()->setContentsMargins(0, 0, 0, 0);
    // The style sheet zeroes the spacing, padding and border a second time, so the style cannot
    // add space between the buttons.
    ToolBar1->setStyleSheet(QStringLiteral("QToolBar { spacing: 0px; padding: 0px; border: 0px; }"));
}

void TfCarVantel::BuildButtonColumn()
{
    // The column is 150 wide and 488 high, which leaves room for the label, twelve buttons, the
    // firm panel and the check box below.
    Panel2 = Place<TPanel>(Client, "Panel2", 0, 0, kColumnWidth, 488);
    Panel2->SetHelpContext(1000);
    stCashBox = Place<TLabel>(Panel2, "stCashBox", 8, 6, kColumnButtonWidth, 18);
    QFont bold = stCashBox->font();
    bold.setBold(true);
    stCashBox->setFont(bold);
    // Captioned after the font, so its size is that of the bold text.
    ShowCashBoxNumber(QStringLiteral("1"));
    // The buttons start at 28 and are 26 high, placed every 30 pixels. The twelfth starts at 28 +
    // 11 × 30 = 358, so top ends at 388. The firm panel then fills 392 to 448, and the check box
    // fills 452 to 472.
    int top = 28;
    for (const TColumnButton& b : kColumnButtons) {
        auto* button = Place<TFlatButton>(Panel2, b.Name, QString::fromUtf8(b.Caption), 8, top, kColumnButtonWidth, 26);
        if (b.Handler)
            button->OnClick = Bind(this, b.Handler);
        else
            button->setEnabled(false);
        // Storing the button in its member lets the rest of the class reach it by name, for
        // example to set fbtPrint's tag below.
        this->*b.Member = button;
        top += 30;
    }
    pnlMyFirm = Place<TPanel>(Panel2, "pnlMyFirm", 8, top + 4, kColumnButtonWidth, 56);
    pnlMyFirm->SetBevelOuter(bvLowered);
    cbxSastavil_mol =
        Place<TCheckBox>(Panel2, "cbxSastavil_mol", QStringLiteral("Съставил = МОЛ"), 8, top + 64, kColumnButtonWidth, 20);
    cbxSastavil_mol->SetChecked(true);
    // Tag 10 prints straight to the printer.
    fbtPrint->SetTag(10);
    fbtTask->SetTag(10);
    // The invoice button is hidden but keeps its fixed slot, so a 30-pixel gap remains in the
    // column where it would be.
    fbtPrint->hide();
}

void TfCarVantel::BuildOrderPanels()
{
    // At the starting width, left is 158 and right is 800 − 42 − 8 = 750. Each group box is (750 −
    // 158) / 2 − 4 = 292 wide. The client box starts at 158 + 296 + 4 = 458 and ends at 750,
    // leaving an 8-pixel gap after the car box.
    const int left = kColumnWidth + 8;
    const int right = width() - kToolBarWidth - 8;
    gbCar = Place<TGroupBox>(Client, "gbCar", QStringLiteral(" Автомобил "), left, 4, (right - left) / 2 - 4, 150);
    gbClient = Place<TGroupBox>(Client, "gbClient", QStringLiteral(" Клиент "), left + (right - left) / 2 + 4, 4,
                                (right - left) / 2 - 4, 150);
    // The lines panel fills 160 to 382 and the status panel fills 388 to 484, so both fit within
    // the 509-pixel order area.
    pnlLines = Place<TPanel>(Client, "pnlLines", left, 160, right - left, 222);
    pnlLines->SetBevelOuter(bvLowered);
    pnlLines->SetHelpContext(1000);
    Panel3 = Place<TPanel>(Client, "Panel3", left, 388, right - left, 96);
    Panel3->SetHelpContext(1000);
    // The grid's Tab comes here.
    Panel3->setFocusPolicy(Qt::ClickFocus);
    cbxInvoice = Place<TCheckBox>(Panel3, "cbxInvoice", QStringLiteral("Издаване на фактура"), 8, 6, 168, 20);
    cbxAnnul = Place<TCheckBox>(Panel3, "cbxAnnul", QStringLiteral("Анулирана ф-ра/п-ка"), 8, 28, 168, 20);
    cbxFinnished = Place<TCheckBox>(Panel3, "cbxFinnished", QStringLiteral("Приключена сметка"), 8, 50, 168, 20);
    // The user cannot toggle the finished box; only code changes it. The Finished hook and
    // KeepsStockView both read its state.
    cbxFinnished->setEnabled(false);
    cbxPayed = Place<TCheckBox>(Panel3, "cbxPayed", QStringLiteral("Платена ф-ра/п-ка"), 8, 72, 168, 20);
    lblEditing = Place<TLabel>(Panel3, "lblEditing", QStringLiteral("Редактиране"), 176, 4, 200, 18);
    lblEditing->SetFontColor(8421631);
    // The label starts hidden, so the Editing hook reports no editing until the label is shown.
    lblEditing->hide();
    // The sub-builders place their controls into gbCar, gbClient, pnlLines and Panel3, so those
    // containers must already exist at this point.
    BuildCarPanel();
    BuildClientPanel();
    BuildFirmPanel();
    BuildTotalsPanel();
    BuildLines();
    BindFinishing();
}

// --- the shared routines -----------------------------------------------------------------------

bool TfCarVantel::RecordExists(const QString& table, const QString& field, const QString& value)
{
    // `value` must be exactly one literal, such as 'abc', "abc", 5 or True. Anything else, for
    // example x+1, throws EDatabaseError instead of reaching the query.
    TVariant bound;
    if (!ReadSqlLiteral(value, bound))
        throw EDatabaseError(QStringLiteral("RecordExists: %1 is no SQL literal").arg(value));
    // The global overload receives the value already parsed, not the text.
    return ::RecordExists(table, field, bound);
}

bool TfCarVantel::ToolBarShown() const
{
    return !ToolBar1->isHidden();
}

void TfCarVantel::HideToolBar()
{
    // The guard makes hiding happen once: the window narrows by exactly the toolbar's width and
    // never narrows twice.
    if (!ToolBarShown()) return;
    ToolBar1->hide();
    resize(width() - ToolBar1->width(), height());
}

void TfCarVantel::ShowToolBar()
{
    if (ToolBarShown()) return;
    // The window widens before the toolbar appears, so the toolbar has room at the right edge. The
    // guard keeps a second call from widening it again.
    resize(width() + ToolBar1->width(), height());
    ToolBar1->show();
}

// --- connecting --------------------------------------------------------------------------------

bool TfCarVantel::ConnectDatabase(const QString& fileName, TDaoDatabase* database)
{
    // While connected, the call returns true at once and ignores `fileName`, even when it names
    // another file.
    if (database->Connected()) return true;
    try {
        // "CarVantel.MDB" names the file "CarVantel.mdb"; a missing file stays missing.
        database->SetDatabase(ResolveFileNameCase(ExpandFileName(fileName)));
        database->SetDatabasePassword(QString::fromLatin1(shopschema::kDatabasePassword));
        database->SetConnected(true);
        // Pending events are processed once the connection succeeds.
        TApplication::ProcessMessages();
        return true;
    } catch (const std::exception& error) {
        // Disconnecting is attempted and its own failure is swallowed, so the error reported is
        // the one from connecting.
        try {
            database->SetConnected(false);
        } catch (const std::exception&) {
        }
        database->GetLastDaoError(app::LastDaoError);
        // The DAO error's own description is kept. The exception text is used only when DAO left
        // the description empty.
        if (app::LastDaoError.Description.isEmpty()) app::LastDaoError.Description = QString::fromUtf8(error.what());
        return false;
    }
}

bool TfCarVantel::FindSeller(const QString& name, const QString& password)
{
    TDaoTable* seller = DM->tblSeller;
    // The scan starts at the first seller and leaves the cursor on the row it returns true for.
    // OpenDatasets then reads that row's id.
    for (seller->First(); !seller->Eof(); seller->Next()) {
        if (seller->FieldByName(QStringLiteral("seller_name"))->AsString() != name) continue;
        if (password.isEmpty() || seller->FieldByName(QStringLiteral("seller_password"))->AsString() == password)
            return true;
    }
    return false;
}

void TfCarVantel::FindOrAddSeller(const QString& name, const QString& password)
{
    if (FindSeller(name, password)) return;
    TDaoTable* seller = DM->tblSeller;
    // After Post, OpenDatasets reads the id of the current row, which is either the row found
    // above or the one just posted.
    seller->Append();
    seller->FieldByName(QStringLiteral("seller_name"))->SetAsString(name);
    // The password field is written only when a password is given. Otherwise the field is not set
    // here.
    if (!password.isEmpty()) seller->FieldByName(QStringLiteral("seller_password"))->SetAsString(password);
    seller->FieldByName(QStringLiteral("created_time"))->SetAsDateTime(Now());
    seller->Post();
}

void TfCarVantel::CloseOpenedDatasets()
{
    // A row the login could not write is given up first: closing would only try it again, and a
    // row left being edited would outlive its connection.
    for (TDataSet* dataset : OpenedDatasets()) {
        try {
            if (dataset->Editing()) dataset->Cancel();
        } catch (const std::exception&) {
            // Closing below gives up what is left of it.
        }
        try {
            dataset->Close();
        } catch (const std::exception&) {
            // The login is refused and said why; a dataset that cannot close now is closed with
            // the connection.
        }
    }
}

bool TfCarVantel::OpenDatasets(QString* failure, bool* loginNotWritten)
{
    // The hourglass covers every open and write below and ends when the function returns, whether
    // it succeeds or fails.
    THourglass hourglass;
    // writingLogin is true only while the seller and login rows are written. The caller can then
    // tell a failed login write apart from a dataset that failed to open.
    bool writingLogin = false;
    if (loginNotWritten) *loginNotWritten = false;
    try {
        if (DM->CheckDatabase) DM->CheckDatabase->SetActive(true);
        // The sale table opens before LinkDetail ties the sale lines to it. Likewise the employees
        // and stores open before their details are linked.
        DM->tblSale->Open();
        LinkDetail(DM->tblSaleDetail, DM->srcSale, QStringLiteral("sale_id -> id"));
        for (TDataSet* dataset : std::initializer_list<TDataSet*>{DM->tblCar, DM->tblClient, DM->tblArticleTotalQuery,
                                                                  DM->tblMyFirm, DM->tblSaleTotalQuery, DM->tblMark,
                                                                  DM->tblModel, DM->tblEmployee})
            dataset->Open();
        LinkDetail(DM->tblEmployeePayment, DM->srcEmployee, QStringLiteral("employee_id -> id"));
        LinkDetail(DM->tblEmployeeWork, DM->srcEmployee, QStringLiteral("employee_id -> id"));
        for (TDataSet* dataset : std::initializer_list<TDataSet*>{DM->tblDeliveryDetail, DM->tblQTAQAll, DM->tblMyQuty,
                                                                  DM->tblArticle, DM->tblStore})
            dataset->Open();
        LinkDetail(DM->tblDelivery, DM->srcStore, QStringLiteral("store_id -> id"));
        for (TDataSet* dataset : std::initializer_list<TDataSet*>{DM->tblFiFoQuery, DM->tblLogins, DM->tblSeller,
                                                                  DM->tblQDeliveryTotal, DM->tblCashTakings,
                                                                  DM->tblCashGiveIn})
            dataset->Open();

        // The per-article setting is read only after every dataset is open, just before the panels
        // are fitted to the fields.
        app::PerArticle = SettingOn(&TfSetings::rbtFiFo);
        FitPanelsToFields();
        // The line's amount is the query's own text.
        DM->tblSaleDetail->FieldByName(QStringLiteral("TotalSaleSum"))->SetReadOnly(true);
        ShowCurrentSale();

        writingLogin = true;
        // The login name comes from the password dialog when one exists. Otherwise an empty name
        // is used.
        FindOrAddSeller(fPasswordDlg ? fPasswordDlg->eLoginName->Text() : QString(), app::OperatorPassword);
        TApplication::ProcessMessages();
        DM->VantelDataBase->Idle();
        app::CurrentSellerId = DM->tblSeller->FieldByName(QStringLiteral("id"))->AsString();

        TDaoTable* logins = DM->tblLogins;
        // The login row records the seller, the cash box and the time. Its id is kept in
        // CurrentLoginId so that StampLogout can find the same row at exit.
        logins->Append();
        logins->FieldByName(QStringLiteral("seller_id"))->SetAsString(app::CurrentSellerId);
        logins->FieldByName(QStringLiteral("cashebox_num"))->SetAsInteger(DM->SettingsCashBox());
        logins->FieldByName(QStringLiteral("login_time"))->SetAsDateTime(Now());
        logins->Post();
        app::CurrentLoginId = logins->FieldByName(QStringLiteral("id"))->AsInteger();
        writingLogin = false;

        if (DM->dbInfo) {
            DM->dbInfo->SetDatabase(DM->VantelDataBase->Database());
            DM->dbInfo->SetDaoInfoDll(ProgramFolder() + QStringLiteral("Msldbusr.dll"));
            DM->dbInfo->SetActive(true);
        }
        // Controls on the sale table that were disabled earlier are re-enabled, so the grids
        // follow it again.
        if (DM->tblSale->ControlsDisabled()) DM->tblSale->EnableControls();
        return true;
    } catch (const std::exception& error) {
        try {
            // Each undo step ignores its own failure, so the error reported to the caller stays
            // the one that stopped the login.
            if (DM->CheckDatabase) DM->CheckDatabase->SetActive(false);
        } catch (const std::exception&) {
        }
        if (DM->dbInfo) DM->dbInfo->SetActive(false);
        CloseOpenedDatasets();
        if (failure) *failure = QString::fromUtf8(error.what());
        // Set true only when the failure came between writing the seller row and posting the login
        // row.
        if (loginNotWritten) *loginNotWritten = writingLogin;
        return false;
    }
}

// --- what the settings and login windows change here -------------------------------------------

void TfCarVantel::ShowCashBoxNumber(const QString& number)
{
    stCashBox->SetCaption(QStringLiteral("КАСА № ") + number);
}

void TfCarVantel::ShowLanguageMenu(bool shown)
{
    Language1->SetVisible(shown);
}

bool TfCarVantel::EnglishLanguage() const
{
    return English1->Checked();
}

void TfCarVantel::SetEnglishLanguage(bool english)
{
    // The two language items are kept mutually exclusive: exactly one of them is checked.
    English1->SetChecked(english);
    Bulgarian1->SetChecked(!english);
}

void TfCarVantel::SetPaidBoxEnabled(bool enabled)
{
    cbxPayed->setEnabled(enabled);
}

// --- shut-down ---------------------------------------------------------------------------------

QString TfCarVantel::BackupFileName(TDateTime today, const QString& archiveCount)
{
    // The second digit of the day picks the slot. For day 23 with an archive count of 10 this
    // gives 3 % 10, so Backup3.mdb. The 3rd and 13th of the month then share that file.
    const QString day = FormatDateTime(QStringLiteral("dd"), today);
    // "dd" always gives two characters, and the fallback of 1 applies only when the second is not
    // a digit.
    int digit = day.size() > 1 && day.at(1).isDigit() ? day.at(1).digitValue() : 1;
    bool ok = false;
    // Text that is not a number gives 10 copies, and zero or a negative count gives 1. With a
    // count of 3, day 13 gives 3 % 3 = 0, so Backup0.mdb.
    int count = archiveCount.trimmed().toInt(&ok);
    if (!ok) count = 10;
    if (count <= 0) count = 1;
    return QStringLiteral("Backup") + QString::number(digit % count) + QStringLiteral(".mdb");
}

void TfCarVantel::StampLogout()
{
    TDaoTable* logins = DM->tblLogins;
    // Nothing is written when no login row was written, when the logins table is closed, or when
    // its row can no longer be found.
    if (app::CurrentLoginId <= 0 || !logins->Active() || !GotoId(logins, app::CurrentLoginId)) return;
    logins->Edit();
    logins->FieldByName(QStringLiteral("unlog_time"))->SetAsDateTime(Now());
    logins->Post();
    TApplication::ProcessMessages();
    DM->VantelDataBase->Idle();
}

void TfCarVantel::SaveOpenOrder()
{
    if (!app::OrderDirty) return;
    EnsureOrderAsShown();
    // LeaveOrder receives true without asking when warnings are off. Otherwise it receives the
    // user's answer to the warning.
    LeaveOrder(!SettingOn(&TfSetings::cbWarnings) ||
               ShowWarning(QStringLiteral("За да няма загуба на данни,\rтрябва да приключите поръчката !"), true));
}

void TfCarVantel::WriteBackupCopy()
{
    if (!SettingOn(&TfSetings::cbAutoArchive) || !DM->VantelDataBase->Connected()) return;
    const QString name = BackupFileName(Date(), fSetings->eArchiveCount->Text());
    const QString database = DM->VantelDataBase->Database();
    // A database that itself has the backup's name is not copied onto itself.
    if (ExtractFileName(database).compare(name, Qt::CaseInsensitive) == 0) return;
    // The backup is written to the process's current directory, not next to the database.
    const QString target = QDir::current().filePath(name);
    // The day's copy of the shop's work is never traded for a copy of a database started empty.
    if (FileExists(ResolveFileNameCase(target)) && IsUnusedTemplateCopy(*DM->VantelDataBase)) return;
    CopyDatabaseFile(database, target);
}

void TfCarVantel::FormCloseQuery(QObject*, bool& canClose)
{
    // A key that closed a message of the exit can reach this window and ask to close it again;
    // nothing is asked, saved or said twice, and the exit goes on.
    if (closing_) return;
    // The question is asked only when messages are enabled in the settings. Declining clears
    // canClose and leaves closing_ unset, so a later close asks again.
    if (SettingOn(&TfSetings::cbMessages) &&
        !ShowWarning(QStringLiteral("Наистина ли искате да затворите програмата ?"), true)) {
        canClose = false;
        return;
    }
    closing_ = true;
    if (fPasswordDlg) fPasswordDlg->SaveSettings();
    // Without a connected database, the login, order and backup steps are all skipped.
    if (!DM || !DM->VantelDataBase->Connected()) return;
    // Each step on its own: one that fails must not cost the others.
    for (void (TfCarVantel::*step)() : {&TfCarVantel::StampLogout, &TfCarVantel::SaveOpenOrder,
                                         &TfCarVantel::WriteBackupCopy}) {
        try {
            (this->*step)();
        } catch (const std::exception&) {
        }
    }
}

void TfCarVantel::FormClose(QObject*, TCloseAction&)
{
    CloseCashDatasets();
}

// --- window and menus --------------------------------------------------------------------------

void TfCarVantel::FormCreate(QObject*)
{
    if (TApplication* application = Application()) application->SetTitle(QStringLiteral("Car vantel version 4.04"));
    SetCaption(ProgramVersionCaption());
}

void TfCarVantel::FormShow(QObject*)
{
    // The dirty flag is cleared after the filter is applied, so the window opens with no pending
    // order changes, whatever the filter touched.
    ApplySaleFilter();
    app::OrderDirty = false;
    app::MainFormReady = true;
    const QString database = fPasswordDlg ? fPasswordDlg->eDataBase->Text() : QString();
    SetCaption(ProgramVersionCaption() + QStringLiteral("   -   [ ") + database + QStringLiteral(" ]"));
    if (fSetings) {
        ShowCashBoxNumber(fSetings->cbxCashBoxNum->Text());
        if (!fSetings->cbSpeedButtons->Checked()) {
            HideToolBar();
            SpeedButtons1->SetChecked(false);
        }
        Language1->SetVisible(fSetings->cbxChangeLanguage->Checked());
    }
    DM->tblModel->SetFiltered(false);
    // Editing is locked first, so an unlock from the settings always starts from the locked state.
    LockEditing();
    if (SettingOn(&TfSetings::cbChangeSaleData))
        UnlockEditing();
    else
        LockEditing();
    // The English captions are reloaded on each show, because the menu is built with the Bulgarian
    // captions.
    if (English1->Checked()) LoadMenuCaptions(QStringLiteral("e"));
    update();
}

void TfCarVantel::FormResize(QObject*)
{
    // The width is capped at 800, the width the absolute layout was built for. The toolbar follows
    // the right edge at the client's current height.
    if (width() > 800) resize(800, height());
    ToolBar1->setGeometry(width() - kToolBarWidth, 0, kToolBarWidth, Client->height());
}

void TfCarVantel::About1Click(QObject*)
{
    // The dialog lives only while it is shown modally and is deleted as soon as it closes.
    auto* about = new TAboutBox(this);
    about->ShowModal();
    delete about;
}

void TfCarVantel::fbtStoreClick(QObject*)
{
    if (!CheckConnection()) return;
    ShowStoresReadOnly();
}

void TfCarVantel::ShowStoresReadOnly()
{
    // Both the delivery and the store views are opened read-only, so this path only browses.
    fStorage->SetDeliveryReadOnly(true);
    fStorage->SetStoreReadOnly(true);
    fStorage->ShowModal();
}

bool TfCarVantel::KeepsStockView() const
{
    // The stock view is kept only for a finished, not annulled order, and only while the dynamic
    // setting is on.
    return cbxFinnished->Checked() && SettingOn(&TfSetings::cbxDynamic) && !cbxAnnul->Checked();
}

void TfCarVantel::Availability1Click(QObject*)
{
    if (!fSearch) return;
    {
        THourglass hourglass;
        fSearch->PrepareStock(KeepsStockView());
        // With the dynamic setting on, the totals query is opened and then requeried, so it shows
        // current stock even if it was already open.
        if (SettingOn(&TfSetings::cbxDynamic)) {
            DM->tblArticleTotalq->Open();
            DM->tblArticleTotalq->Requery();
        }
    }
    // The hourglass ends before the modal window opens, so the normal cursor is back while the
    // user browses.
    fSearch->SetBrowseMode();
    fSearch->ShowModal();
}

void TfCarVantel::Articles1Click(QObject*)
{
    {
        THourglass hourglass;
        // The query is requeried and the grid repainted under the hourglass, before the modal
        // window opens.
        DM->tblQTAQAll->Requery();
        fArticles->DBGrid1->Repaint();
    }
    fArticles->bCancel->SetCaption(QStringLiteral("&Изход"));
    fArticles->ShowModal();
}

void TfCarVantel::N14Click(QObject*)
{
    // With a read-only grid, no filter and the Yes button hidden, the window lists every delivered
    // article and allows no choice.
    fArticlesGrouped->DBGrid1->SetReadOnly(true);
    DM->tblFiFoQuery->SetFiltered(false);
    DM->tblFiFoQuery->Requery();
    fArticlesGrouped->bYes->hide();
    fArticlesGrouped->ShowModal();
}

void TfCarVantel::Settings1Click(QObject*)
{
    if (fSetings) fSetings->ShowModal();
}

void TfCarVantel::Connect1Click(QObject*)
{
    if (fPasswordDlg) fPasswordDlg->ShowModal();
}

void TfCarVantel::Contents1Click(QObject*)
{
    // A help file named after the executable is opened first. The readme in the program folder is
    // used only when that file is missing.
    const QString help = ResolveFileNameCase(ChangeFileExt(TApplication::ExeName(), QStringLiteral(".hlp")));
    if (FileExists(help)) {
        ShellOpen(help);
        return;
    }
    const QString readMe = ResolveFileNameCase(ProgramFolder() + QStringLiteral("Readme.txt"));
    if (FileExists(readMe)) ShellOpen(readMe);
}

QString TfCarVantel::DownloadPage()
{
    // The environment variable, when set and not empty, overrides the built-in download page.
    const QString configured = qEnvironmentVariable("CARVANTEL_DOWNLOAD_PAGE");
    return configured.isEmpty() ? QStringLiteral("http://www.carvantel.bg/download.html") : configured;
}

void TfCarVantel::N18Click(QObject*)
{
    QString link = DownloadPage();
    // The first line of htpath.txt that contains http: or https: anywhere becomes the link,
    // trimmed of surrounding spaces. Without such a line, or without the file, the page above is
    // used.
    QFile file(ResolveFileNameCase(ProgramFolder() + QStringLiteral("htpath.txt")));
    if (file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        QTextStream in(&file);
        while (!in.atEnd()) {
            const QString line = in.readLine();
            if (line.contains(QLatin1String("http:")) || line.contains(QLatin1String("https:"))) {
                link = line.trimmed();
                break;
            }
        }
    }
    // A not-found result from opening the link means no program is registered for web links, and
    // the user is told so.
    if (ShellOpen(link) == SE_ERR_FNF)
        ShowMessage(QStringLiteral("За съжаление на компютъра Ви няма инсталиран клиент за интернет !"));
}

void TfCarVantel::SpeedButtons1Click(QObject*)
{
    // The item toggles its own check mark. The settings box is then updated with its signals
    // blocked, so the settings window does not react to the change and send it back here.
    SpeedButtons1->SetChecked(!SpeedButtons1->Checked());
    if (fSetings) {
        QSignalBlocker quiet(fSetings->cbSpeedButtons);
        fSetings->cbSpeedButtons->setChecked(SpeedButtons1->Checked());
    }
    if (fPasswordDlg) fPasswordDlg->SaveSettings();
    if (SpeedButtons1->Checked())
        ShowToolBar();
    else
        HideToolBar();
}

void TfCarVantel::N9Click(QObject*)
{
    // Opening the tools menu syncs the check mark with whether the toolbar is actually shown.
    SpeedButtons1->SetChecked(ToolBarShown());
}

void TfCarVantel::FlatButton1Click(QObject*)
{
    Close();
}

void TfCarVantel::Exit1Click(QObject*)
{
    Close();
}

void TfCarVantel::fbtIncomesClick(QObject*)
{
    CheckConnection();
}

void TfCarVantel::fbtChargesClick(QObject*)
{
    CheckConnection();
}

void TfCarVantel::English1Click(QObject*)
{
    English1->SetChecked(true);
    Bulgarian1->SetChecked(false);
    // The captions are reloaded with the "e" set here and with the "b" set in Bulgarian1Click.
    LoadMenuCaptions(QStringLiteral("e"));
}

void TfCarVantel::Bulgarian1Click(QObject*)
{
    Bulgarian1->SetChecked(true);
    English1->SetChecked(false);
    LoadMenuCaptions(QStringLiteral("b"));
}

// --- the lists of the data menu --------------------------------------------------------------

void TfCarVantel::N10Click(QObject*) { fFirmSet->ShowModal(); }
// Cars and clients open as plain lists; firms, models and the profit report open as modal windows.
void TfCarVantel::Auto1Click(QObject*) { fCars->ShowAsList(); }
void TfCarVantel::Client1Click(QObject*) { fClients->ShowAsList(); }
void TfCarVantel::N8Click(QObject*) { fModel->ShowModal(); }
void TfCarVantel::fbtSafeClick(QObject*)
{
    if (CheckConnection()) fCasheBox->ShowModal();
}

void TfCarVantel::CashFinish1Click(QObject*)
{
    if (CheckConnection()) fCashFinish->ShowModal();
}

void TfCarVantel::Find1Click(QObject*)
{
    // An annulled order blocks searching. The unsaved order is checked and editing locked before
    // the search form opens, and results appear only when the form returns mrYes.
    if (!CheckConnection() || cbxAnnul->Checked()) return;
    CheckUnsavedOrder();
    LockEditing();
    if (fSearchForm->ShowModal() == mrYes) fSearchResult->ShowModal();
}

void TfCarVantel::N21Click(QObject*) { fDebit->ShowModal(); }

void TfCarVantel::Employee1Click(QObject*)
{
    if (!CheckConnection() || !fEmployee) return;
    // The employee window opens read-only. Its dataset is refreshed first, so the name set into
    // the combo box is that of the current employee before the list is rebuilt.
    fEmployee->SetReadOnly(true);
    TDataSet* employees = fEmployee->cbxNames->DataSource()->DataSet();
    employees->Refresh();
    fEmployee->cbxNames->SetEnabled(true);
    fEmployee->cbxNames->SetText(employees->FieldByName(QStringLiteral("employee_name"))->AsString());
    fEmployee->cbxNames->Rebuild();
    fEmployee->ShowModal();
}
