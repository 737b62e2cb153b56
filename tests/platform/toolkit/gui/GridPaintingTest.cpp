// What a data grid shows, pixel for pixel, against the way the table and the canvas drew it
// before: the lines between the cells, the cells' texts in every look a grid takes, and the
// row titles repainted only where the current row's mark moved.

#include "platform/toolkit/gui/GridTestDataSet.h"

#include "platform/toolkit/DataSource.h"
#include "platform/toolkit/gui/DBGrid.h"
#include "platform/toolkit/gui/Form.h"

#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// A window with a grid over rows made up as they are read, or over a few rows of its own.
class GridWindow : public TForm {
public:
    explicit GridWindow(int rows)
    {
        if (rows > 0) data.virtualCount = rows;
        else data.rows = {{1, "Bolt", 5}, {2, "Nut M8", 3}, {3, "Washer, wide", 0}, {4, "Ä Ж ĳ fi", 12}, {5, "", 7}};
        source.SetDataSet(&data);
        grid = new TDBGrid(this);
        grid->setGeometry(0, 0, 330, 200);
        resize(330, 200);
        grid->SetDataSource(&source);
    }

    void Open()
    {
        data.Open();
        show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(this));
    }

    GridTestDataSet data;
    TDataSource source;
    TDBGrid* grid;
};

// The old way of the grid's cell: the canvas filled, then the text on it clipped to the cell
// less two pixels each side.
void OldCellDrawing(TDBGrid* grid, const QRect& rect, TColumn* column)
{
    TCanvas& canvas = grid->Canvas();
    const TField* field = column ? column->Field() : nullptr;
    const QString text = field ? field->DisplayText() : QString();
    canvas.FillRect(rect);
    const Qt::Alignment align = (column ? column->Alignment() : Qt::AlignLeft) | Qt::AlignVCenter;
    const TColor brush = canvas.BrushColor();
    canvas.SetBrushColor(clNone);
    canvas.TextRect(rect.adjusted(2, 0, -2, 0), text, int(align));
    canvas.SetBrushColor(brush);
}

QImage Render(QWidget* widget, const QRegion& region = {})
{
    QImage image(widget->size(), QImage::Format_RGB32);
    image.fill(Qt::magenta);
    widget->render(&image, QPoint(), region);
    return image;
}

// The first pixel that differs, for the failure's message.
std::string FirstDifference(const QImage& a, const QImage& b)
{
    if (a.size() != b.size()) return "sizes differ";
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                return "at " + std::to_string(x) + "," + std::to_string(y) + ": " + QColor(a.pixel(x, y)).name().toStdString() +
                       " against " + QColor(b.pixel(x, y)).name().toStdString();
    return "none";
}

struct Look {
    const char* name;
    std::function<void(GridWindow&)> set;
};

std::vector<Look> Looks()
{
    return {
        {"default", [](GridWindow&) {}},
        {"no lines", [](GridWindow& w) { w.grid->SetOptions(w.grid->Options() & ~(dgColLines | dgRowLines)); }},
        {"row lines only", [](GridWindow& w) { w.grid->SetOptions(w.grid->Options() & ~dgColLines); }},
        {"no titles, no indicator",
         [](GridWindow& w) { w.grid->SetOptions(w.grid->Options() & ~(dgTitles | dgIndicator)); }},
        {"row select, always shown",
         [](GridWindow& w) { w.grid->SetOptions(w.grid->Options() | dgRowSelect | dgAlwaysShowSelection); }},
        {"focused on the second column",
         [](GridWindow& w) {
             w.grid->setFocus();
             w.grid->SetSelectedIndex(1);
         }},
        {"unfocused, current row further down",
         [](GridWindow& w) {
             w.data.MoveBy(3);
             w.grid->clearFocus();
         }},
        {"bold big font, right and centred columns",
         [](GridWindow& w) {
             QFont font = w.grid->font();
             font.setPointSize(13);
             font.setBold(true);
             w.grid->setFont(font);
             w.grid->Columns()[1]->SetAlignment(Qt::AlignRight);
             w.grid->Columns()[2]->SetAlignment(Qt::AlignHCenter);
         }},
        {"italic serif, narrow columns that clip",
         [](GridWindow& w) {
             QFont font(QStringLiteral("Serif"), 11);
             font.setItalic(true);
             w.grid->setFont(font);
             w.grid->Columns()[0]->SetWidth(14);
             w.grid->Columns()[1]->SetWidth(31);
         }},
        {"colours of the grid and of a column",
         [](GridWindow& w) {
             w.grid->SetColor(clYellow);
             w.grid->SetFontColor(clNavy);
             w.grid->Columns()[1]->SetColor(clAqua);
             w.grid->Columns()[2]->SetFontColor(clRed);
             w.grid->SetFixedColor(clSilver);
         }},
        {"hidden column, wide columns scrolled right",
         [](GridWindow& w) {
             w.grid->Columns()[1]->SetVisible(false);
             w.grid->Columns()[0]->SetWidth(180);
             w.grid->Columns()[2]->SetWidth(200);
             w.grid->horizontalScrollBar()->setValue(w.grid->horizontalScrollBar()->maximum() / 2);
         }},
        {"right to left", [](GridWindow& w) { w.grid->setLayoutDirection(Qt::RightToLeft); }},
        {"a row being edited",
         [](GridWindow& w) {
             if (!w.data.CanModify()) return;
             w.data.Edit();
             w.data.FieldByName("name")->SetAsString(QStringLiteral("Changed"));
         }},
    };
}

// Renders the grid (whole, and its cells over a part of the viewport) as it paints now, then
// as the table's own pen and the canvas's old drawing paint it.
void ExpectSamePixels(int rows)
{
    for (const Look& look : Looks()) {
        SCOPED_TRACE(look.name);
        GridWindow window(rows);
        window.Open();
        window.grid->setFocus();
        look.set(window);
        QApplication::processEvents();
        // The grid draws its lines itself: the table's pen is off.
        EXPECT_EQ(window.grid->gridStyle(), Qt::NoPen);
        const QRegion part(QRect(5, 7, 140, 61));
        const QImage whole = Render(window.grid);
        const QImage cells = Render(window.grid->viewport());
        const QImage partly = Render(window.grid->viewport(), part);

        window.grid->setGridStyle(Qt::SolidLine);
        window.grid->SetDefaultDrawing(false);
        window.grid->OnDrawColumnCell = [&](QObject*, const QRect& rect, int, TColumn* column, TGridDrawState) {
            OldCellDrawing(window.grid, rect, column);
        };
        QApplication::processEvents();
        const QImage oldWhole = Render(window.grid);
        const QImage oldCells = Render(window.grid->viewport());
        const QImage oldPartly = Render(window.grid->viewport(), part);
        EXPECT_TRUE(whole == oldWhole) << "the whole grid: " << FirstDifference(whole, oldWhole);
        EXPECT_TRUE(cells == oldCells) << "the cells: " << FirstDifference(cells, oldCells);
        EXPECT_TRUE(partly == oldPartly) << "a part of the cells: " << FirstDifference(partly, oldPartly);
        if (window.data.State() == dsEdit) window.data.Cancel();
    }
}

TEST(GridPainting, AGridOfItsOwnRowsLooksAsTheTableAndCanvasDrewIt) { ExpectSamePixels(0); }

TEST(GridPainting, AGridScrolledOverManyRowsLooksAsTheTableAndCanvasDrewIt) { ExpectSamePixels(100000); }

// The regions the row titles were asked to repaint.
class PaintRecorder : public QObject {
public:
    QRegion painted;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) painted += static_cast<QPaintEvent*>(event)->region();
        return false;
    }
};

TEST(GridPainting, RowTitlesAreRepaintedWhereTheMarkMovesOnly)
{
    GridWindow window(0);
    for (int i = 6; i <= 1000; ++i)
        window.data.rows.push_back({i, QStringLiteral("Part %1").arg(i), i % 9});
    window.Open();
    window.grid->setFocus();
    QWidget* titles = window.grid->verticalHeader()->viewport();
    PaintRecorder recorder;
    titles->installEventFilter(&recorder);
    const auto press = [&](Qt::Key key) {
        QTest::qWait(20);
        recorder.painted = {};
        QTest::keyClick(window.grid, key);
        QApplication::processEvents();
    };
    const auto rowBand = [&](int row) {
        return QRect(0, window.grid->rowViewportPosition(row), titles->width(), window.grid->rowHeight(row));
    };
    const int pageRows = window.grid->VisibleRowCount();

    press(Qt::Key_Down);
    press(Qt::Key_Down);  // the mark moves from the second row to the third
    EXPECT_TRUE(recorder.painted.contains(rowBand(1)));
    EXPECT_TRUE(recorder.painted.contains(rowBand(2)));

    press(Qt::Key_PageDown);  // the mark goes to the last row shown
    EXPECT_TRUE(recorder.painted.contains(rowBand(pageRows - 1)));
    press(Qt::Key_PageDown);  // the rows scroll under a mark that stays
    EXPECT_EQ(window.data.RecNo(), 3 + 2 * pageRows);
    EXPECT_TRUE(recorder.painted.isEmpty()) << recorder.painted.boundingRect().height();

    window.data.Edit();  // the mark of a row being edited
    QApplication::processEvents();
    EXPECT_EQ(window.grid->model()->headerData(pageRows - 1, Qt::Vertical).toString(), "I");
    window.data.Cancel();
    QApplication::processEvents();
    recorder.painted = {};
    window.data.Edit();
    QApplication::processEvents();
    EXPECT_TRUE(recorder.painted.contains(rowBand(pageRows - 1)));
    window.data.Cancel();
}

}  // namespace

namespace {

// A number too wide for its cell is no other number cut at its edge: the cell shows its width of
// "#" instead; one that fits is drawn as it always was.
TEST(GridPainting, ANumberTooWideForItsCellShowsHashesNotACutFigure)
{
    for (const int width : {30, 200}) {
        SCOPED_TRACE(width);
        GridWindow window(0);
        window.data.rows = {{1, "Bolt", 1000000}};
        window.Open();
        window.grid->Columns()[2]->SetWidth(width);
        QApplication::processEvents();
        const QRect cell = window.grid->visualRect(window.grid->model()->index(0, 2));
        const QImage shown = Render(window.grid->viewport()).copy(cell);
        const QString figure = QStringLiteral("1000000");
        const bool fits = window.grid->Canvas().TextWidth(figure) <= width - 4;
        window.grid->SetDefaultDrawing(false);
        window.grid->OnDrawColumnCell = [&](QObject*, const QRect& rect, int, TColumn* column, TGridDrawState) {
            TCanvas& canvas = window.grid->Canvas();
            const int hashes = std::max(1, (rect.width() - 4) / canvas.TextWidth(QStringLiteral("#")));
            const QString expected = fits || column->FieldName() != "qty" ? column->Field()->DisplayText()
                                                                          : QString(hashes, QLatin1Char('#'));
            canvas.FillRect(rect);
            canvas.SetBrushColor(clNone);
            canvas.TextRect(rect.adjusted(2, 0, -2, 0), expected, int(column->Alignment() | Qt::AlignVCenter));
        };
        QApplication::processEvents();
        const QImage expected = Render(window.grid->viewport()).copy(cell);
        EXPECT_EQ(fits, width == 200);
        EXPECT_TRUE(shown == expected) << FirstDifference(shown, expected);
    }
}

}  // namespace
