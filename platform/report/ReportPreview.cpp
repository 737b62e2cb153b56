/*
 * Shows report pages one at a time: a toolbar with page, zoom, print, PDF and close commands sits
 * over a scroll area that holds a TPreviewPageView. The preview owns the pages, the page number
 * and the zoom. Each change goes through SetPageNumber or SetZoom, which clamp the value and call
 * Refresh to relabel the toolbar and to resize and repaint the view. At paint time the view asks
 * the preview for the current page and the zoom, and draws the page in report units scaled to
 * pixels. Keys that reach either the window or the view go through PreviewKey.
 */
#include "platform/report/ReportPreview.h"

#include "platform/report/ReportError.h"
#include "platform/report/ReportRenderer.h"
#include "platform/toolkit/gui/StandardControls.h"
#include "platform/toolkit/gui/UiHost.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolBar>
#include <QVBoxLayout>
#include <algorithm>
#include <array>

namespace {

// Zoom percents that the + and - commands step through. They must stay sorted for the binary
// searches in ZoomIn and ZoomOut, and their two ends are the limits SetZoom clamps to.
constexpr std::array<int, 9> ZoomSteps = {10, 25, 50, 75, 100, 125, 150, 200, 400};
constexpr int PageGap = 12;  // grey border around the sheet, in pixels
// Inside size the window asks for; PlaceWithin shrinks it when the screen's free area is smaller.
constexpr QSize WantedSize(900, 700);
// Room for the window manager's title bar and borders, not known before the window is shown.
constexpr QSize FrameRoom(16, 40);

}  // namespace

TReportPreview::TReportPreview(std::vector<TReportPage> pages, const TReportPageSetup& setup, const QString& title,
                               const QString& owner)
    : pages_(std::move(pages)), setup_(setup), title_(title), owner_(owner)
{
    setObjectName(QStringLiteral("ReportPreview"));
    SetCaption(title.isEmpty() ? QStringLiteral("Преглед") : QStringLiteral("Преглед - ") + title);
    // BuildWindow must run before Refresh, which writes to the page label and resizes the view
    // that BuildWindow creates.
    BuildWindow();
    // The window opens on the screen of the active window, or on the primary screen when there is
    // none; with no screen at all it takes its wanted size at the default position.
    const QWidget* over = QApplication::activeWindow();
    if (const QScreen* screen = over ? over->screen() : QGuiApplication::primaryScreen()) {
        const QRect place = PlaceWithin(screen->availableGeometry());
        resize(place.size());
        move(place.topLeft());
    } else {
        resize(WantedSize);
    }
    Refresh();
}

TReportPreview::~TReportPreview() = default;

QRect TReportPreview::PlaceWithin(const QRect& available)
{
    // Example: a free area of 1920x1040 at (0,0) leaves room for 1904x1000, so the size stays
    // 900x700, the framed size is 916x740 and the corner lands at (502,150). On an 800x600 area
    // the size becomes 784x560 and the corner is (0,0). expandedTo keeps the size at least 1x1
    // when the area is smaller than the frame, and max(0, …) keeps the corner from going left of
    // or above the area.
    const QSize size = WantedSize.boundedTo(available.size() - FrameRoom).expandedTo(QSize(1, 1));
    const QSize framed = size + FrameRoom;
    const QPoint corner(available.x() + std::max(0, (available.width() - framed.width()) / 2),
                        available.y() + std::max(0, (available.height() - framed.height()) / 2));
    return QRect(corner, size);
}

void TReportPreview::BuildWindow()
{
    auto* layout = new QVBoxLayout(this);
    // Zero margins and spacing let the toolbar and the scroll area meet the window's edges.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* bar = new QToolBar(this);
    // The toolbar takes no focus, so the page view keeps it and its key handler stays in charge.
    bar->setFocusPolicy(Qt::NoFocus);
    // Adds a toolbar action with an object name and ties its triggered signal to a preview slot.
    auto add = [this, bar](const QString& text, const QString& name, auto slot) {
        QAction* action = bar->addAction(text);
        action->setObjectName(name);
        connect(action, &QAction::triggered, this, slot);
    };
    add(QStringLiteral("|<"), QStringLiteral("actFirstPage"), &TReportPreview::FirstPage);
    add(QStringLiteral("<"), QStringLiteral("actPriorPage"), &TReportPreview::PriorPage);
    add(QStringLiteral(">"), QStringLiteral("actNextPage"), &TReportPreview::NextPage);
    add(QStringLiteral(">|"), QStringLiteral("actLastPage"), &TReportPreview::LastPage);
    bar->addSeparator();
    add(QStringLiteral("+"), QStringLiteral("actZoomIn"), &TReportPreview::ZoomIn);
    add(QStringLiteral("-"), QStringLiteral("actZoomOut"), &TReportPreview::ZoomOut);
    // The buttons that say what they do are reached by Tab and by Alt and their underlined letter.
    auto button = [this, bar](const QString& caption, const QString& name, const QString& hint, auto slot) {
        auto* b = new TButton(bar);
        b->setObjectName(name);
        b->SetCaption(caption);
        b->setFocusPolicy(Qt::TabFocus);
        b->setFlat(true);
        if (!hint.isEmpty()) b->setToolTip(hint);
        // The click handler calls the stored member function on this preview; the sender argument
        // is ignored.
        b->OnClick = [this, slot](QObject*) { (this->*slot)(); };
        bar->addWidget(b);
        return b;
    };
    button(QStringLiteral("По &ширина"), QStringLiteral("btnZoomToWidth"), QString(), &TReportPreview::ZoomToWidth);
    bar->addSeparator();
    button(QStringLiteral("&Печат"), QStringLiteral("btnPrint"), QStringLiteral("Ctrl+P"), &TReportPreview::PrintClick);
    button(QStringLiteral("&Запис като PDF"), QStringLiteral("btnSavePdf"), QStringLiteral("Ctrl+S"),
           &TReportPreview::SavePdfClick);
    button(QStringLiteral("За&твори"), QStringLiteral("btnClose"), QStringLiteral("Esc"), &TReportPreview::Close)
        ->SetCancel(true);
    bar->addSeparator();
    pageLabel_ = new QLabel(bar);
    pageLabel_->setObjectName(QStringLiteral("lblPage"));
    bar->addWidget(pageLabel_);
    layout->addWidget(bar);

    scroll_ = new QScrollArea(this);
    scroll_->setFocusPolicy(Qt::NoFocus);
    // When the view is narrower than the viewport it is centred horizontally; when it is shorter
    // it is kept at the top.
    scroll_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    scroll_->setBackgroundRole(QPalette::Dark);
    view_ = new TPreviewPageView(this);
    scroll_->setWidget(view_);
    // Stretch factor 1 gives the scroll area all the height the toolbar does not take.
    layout->addWidget(scroll_, 1);
    view_->setFocus();
}

const TReportPage* TReportPreview::CurrentPage() const
{
    // With no pages there is nothing to show. Otherwise pageNumber_ is 1-based and SetPageNumber
    // keeps it within the pages, so at() gets index pageNumber_ - 1.
    if (pages_.empty())
        return nullptr;
    return &pages_.at(size_t(pageNumber_ - 1));
}

void TReportPreview::SetPageNumber(int number)
{
    // max(1, PageCount()) keeps the upper bound from falling below 1 when there are no pages,
    // which std::clamp requires; the page number then stays 1.
    pageNumber_ = std::clamp(number, 1, std::max(1, PageCount()));
    Refresh();
}

void TReportPreview::SetZoom(int percent)
{
    // Any percent is accepted once clamped to 10..400, including one that ZoomToWidth computes
    // between steps.
    zoom_ = std::clamp(percent, ZoomSteps.front(), ZoomSteps.back());
    Refresh();
}

void TReportPreview::ZoomIn()
{
    // upper_bound finds the first step above the current zoom, so a zoom between steps rises to
    // the next one: 130 goes to 150, and 400 stays 400.
    const auto next = std::upper_bound(ZoomSteps.begin(), ZoomSteps.end(), zoom_);
    SetZoom(next == ZoomSteps.end() ? ZoomSteps.back() : *next);
}

void TReportPreview::ZoomOut()
{
    // lower_bound finds the first step at or above the zoom, and the step before it is taken: 130
    // goes to 125, 100 goes to 75, and 10 stays 10.
    const auto at = std::lower_bound(ZoomSteps.begin(), ZoomSteps.end(), zoom_);
    SetZoom(at == ZoomSteps.begin() ? ZoomSteps.front() : *(at - 1));
}

void TReportPreview::ZoomToWidth()
{
    // Width of the setup's page in pixels at 100 percent: report units are converted through
    // inches to the view's horizontal DPI.
    const double pageWidth = setup_.PageSize().width() * view_->logicalDpiX() / ReportUnitsPerInch;
    // The grey gap on both sides is taken off the viewport width so that the whole sheet fits.
    const int room = scroll_->viewport()->width() - 2 * PageGap;
    // Example: a page 800 pixels wide and a room of 700 give zoom 87 after truncation. A zero page
    // width or no room leaves the zoom unchanged.
    if (pageWidth > 0.0 && room > 0)
        SetZoom(int(100.0 * room / pageWidth));
}

void TReportPreview::Refresh()
{
    // With no pages the label reads page 0 of 0, not the page number 1 that is held.
    pageLabel_->setText(QStringLiteral("Страница %1 от %2").arg(PageCount() ? pageNumber_ : 0).arg(PageCount()));
    // UpdateSize runs before update, so the scroll area learns the new size before the page
    // repaints.
    view_->UpdateSize();
    view_->update();
}

void TReportPreview::ShowError(const QString& text)
{
    // Errors go through the UI host's message box under the window's caption, as an error with an
    // OK button.
    TMessageRequest request;
    request.Caption = Caption();
    request.Text = text;
    request.Type = mtError;
    request.Buttons = mbOK;
    UiHost().MessageBox(request);
}

void TReportPreview::PrintClick()
{
    // Only EReportError is turned into a message; any other exception leaves the method.
    try {
        PrintOnHostPrinter(pages_, setup_, title_, DocumentName(), owner_);
    } catch (const EReportError& e) {
        ShowError(e.Message());
    }
}

void TReportPreview::SavePdfClick()
{
    const QString fileName = AskPdfFileName(QStringLiteral("Запис като PDF"), DocumentName());
    // An empty name is taken as no choice, and nothing is written.
    if (fileName.isEmpty())
        return;
    try {
        SaveToPdf(fileName);
    } catch (const EReportError& e) {
        ShowError(e.Message());
    }
}

void TReportPreview::SaveToPdf(const QString& fileName)
{
    WritePdf(pages_, setup_, fileName, title_, owner_);
}

bool TReportPreview::PreviewKey(QKeyEvent* event)
{
    // The keypad flag is dropped so that the keypad's + and - act like the main keys.
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    // Ctrl+P and Ctrl+S are matched before the modifier check below, which would otherwise pass
    // them over.
    if (mods == Qt::ControlModifier && (event->key() == Qt::Key_P || event->key() == Qt::Key_S)) {
        if (event->key() == Qt::Key_P) PrintClick();
        else SavePdfClick();
        return true;
    }
    // Any other Ctrl or Alt combination is not taken here, which leaves Alt with a button's letter
    // to the buttons.
    if (mods & (Qt::ControlModifier | Qt::AltModifier)) return false;
    switch (event->key()) {
    case Qt::Key_PageDown:
        NextPage();
        return true;
    case Qt::Key_PageUp:
        PriorPage();
        return true;
    case Qt::Key_Home:
        FirstPage();
        return true;
    case Qt::Key_End:
        LastPage();
        return true;
    case Qt::Key_Plus:
        ZoomIn();
        return true;
    case Qt::Key_Minus:
        ZoomOut();
        return true;
    case Qt::Key_Escape:
        Close();
        return true;
    default:
        return false;
    }
}

void TReportPreview::keyPressEvent(QKeyEvent* event)
{
    // The form applies the preview keys too, for keys that reach it when the page view lacks
    // focus.
    if (PreviewKey(event))
        event->accept();
    else
        TForm::keyPressEvent(event);
}

TPreviewPageView::TPreviewPageView(TReportPreview* preview) : QWidget(preview), preview_(preview)
{
    // StrongFocus lets the view take focus by click or by Tab, so paging keys reach it.
    setFocusPolicy(Qt::StrongFocus);
    // paintEvent fills every pixel, so Qt need not clear the widget first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

double TPreviewPageView::Scale() const
{
    // Pixels per report unit: the zoom fraction times the view's horizontal DPI over
    // ReportUnitsPerInch. The same factor is used vertically.
    return preview_->Zoom() / 100.0 * logicalDpiX() / ReportUnitsPerInch;
}

void TPreviewPageView::UpdateSize()
{
    const TReportPage* page = preview_->CurrentPage();
    const QSizeF size = page ? page->Size : QSizeF(0, 0);
    // The widget is the scaled page plus a gap on each side, so the scroll area's bars follow the
    // zoom. With no page it is just the gap square, 24x24.
    resize(int(size.width() * Scale()) + 2 * PageGap, int(size.height() * Scale()) + 2 * PageGap);
}

void TPreviewPageView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The whole widget is painted dark first, which the opaque-paint attribute relies on.
    painter.fillRect(rect(), palette().dark());
    const TReportPage* page = preview_->CurrentPage();
    if (!page)
        return;
    const double scale = Scale();
    painter.fillRect(QRectF(PageGap, PageGap, page->Size.width() * scale, page->Size.height() * scale), Qt::white);
    // The translation comes before the scale, so the gap stays in pixels while PaintPage draws in
    // report units.
    painter.translate(PageGap, PageGap);
    painter.scale(scale, scale);
    PaintPage(painter, *page);
}

void TPreviewPageView::keyPressEvent(QKeyEvent* event)
{
    if (preview_->PreviewKey(event))
        event->accept();
    else
        QWidget::keyPressEvent(event);
}
