// The program's grid over the table dataset against what a Qt developer would use instead:
// QTableView over QSqlQueryModel (Qt's SQLite driver), in one process on the same SQLite file of
// order lines, with the same columns, widths, row height and font in a 484x378 viewport. The
// sides run in turn; each figure is the program's median of this thread's processor time over
// the peer's (goal at most 1), and both sides are checked to show the same rows:
//  - open and first page painted;
//  - Page Down to the end, every page painted;
// (these and the next start from a grid opened, painted and left to the event loop's next turn)
//  - Ctrl+End and paint, against the peer's key alone (it stops at its last fetched row) and
//    against the peer brought to its true last row;
//  - memory held after scrolling to the end (the heap in use).
// Sizes: a hundred thousand and a million rows; --rows=N runs only that size, --runs=N sets how
// many runs each figure takes the median of (3; Page Down over a million rows, minutes long, runs
// once), --bare=1 leaves the table without its index.

#include "BenchSupport.h"
#include "PartsTable.h"

#include "dataaccess/DaoDataBase.h"
#include "dataaccess/DaoTable.h"
#include "platform/dao/DaoConstants.h"
#include "platform/toolkit/DataSource.h"
#include "platform/toolkit/gui/DBGrid.h"
#include "platform/toolkit/gui/Form.h"

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sqlite3.h>

#include <QApplication>
#include <QFile>
#include <QHeaderView>
#include <QImage>
#include <QKeyEvent>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQueryModel>
#include <QTableView>
#include <QTemporaryDir>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using bench::FieldSpec;

int gChosenRows = 0;
int gRuns = 3;
int gBare = 0;
// Scrolling page by page through more rows than this is measured once.
constexpr int kLongScroll = 200000;

const QSize kViewport(484, 378);

struct Column {
    const char* name;
    int width;
};
const Column kColumns[] = {{"id", 52},    {"code", 64},  {"name", 150},    {"unit", 36},
                           {"sold", 70}, {"price", 64}, {"discount", 56}, {"amount", 70}};
constexpr int kIdColumn = 0;

const char* const kSelect = "SELECT id, code, name, unit, sold, price, discount, amount FROM order_lines";

// order_lines(id counter, order_id long, code text 12, name text 60, unit text 6, sold date,
// price, discount, amount currency) holding that many rows of the same values on every run, about
// five to an order; indexed by order_id as the program's own sale lines are, unless --bare=1.
void BuildOrderLines(const QString& path, int rows)
{
    using namespace dao;
    const std::initializer_list<FieldSpec> fields{{"order_id", dbLong},      {"code", dbText, 12},   {"name", dbText, 60},
                                                  {"unit", dbText, 6},       {"sold", dbDate},       {"price", dbCurrency},
                                                  {"discount", dbCurrency}, {"amount", dbCurrency}};
    if (gBare)
        bench::CreateCounterTable(path, QStringLiteral("order_lines"), fields);
    else
        bench::CreateCounterTable(path, QStringLiteral("order_lines"), fields, {"order_id"});
    // The rows go in through SQLite directly: filling is not what is measured.
    const QStringList names{QStringLiteral("Маслен филтър"),     QStringLiteral("Спирачни накладки"),
                            QStringLiteral("Ангренажен ремък"),  QStringLiteral("Запалителна свещ"),
                            QStringLiteral("Амортисьор преден"), QStringLiteral("Крушка H7 12V"),
                            QStringLiteral("Антифриз концентрат"), QStringLiteral("Чистачка 550 мм")};
    const QStringList units{QStringLiteral("бр."), QStringLiteral("л"), QStringLiteral("к-т")};
    sqlite3* raw = nullptr;
    sqlite3_open(QFile::encodeName(path).constData(), &raw);
    sqlite3_exec(raw, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* ins = nullptr;
    sqlite3_prepare_v2(raw,
                       "INSERT INTO order_lines (code, name, unit, sold, price, discount, amount, order_id) "
                       "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)",
                       -1, &ins, nullptr);
    unsigned seed = 12345;
    for (int i = 0; i < rows; ++i) {
        seed = seed * 1103515245u + 12345u;
        const QByteArray code = "A" + QByteArray::number(100000 + seed % 900000);
        const QByteArray name = (names[int(seed % 8)] + QStringLiteral(" %1").arg(seed % 1000)).toUtf8();
        const QByteArray unit = units[int(seed % 3)].toUtf8();
        const double price = double(seed % 100000) / 100.0;
        const double discount = double(seed % 15) * price / 100.0;
        sqlite3_bind_text(ins, 1, code.constData(), int(code.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(ins, 2, name.constData(), int(name.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(ins, 3, unit.constData(), int(unit.size()), SQLITE_TRANSIENT);
        sqlite3_bind_double(ins, 4, 45000.0 + double(seed % 1500));
        sqlite3_bind_double(ins, 5, price);
        sqlite3_bind_double(ins, 6, discount);
        sqlite3_bind_double(ins, 7, price - discount);
        sqlite3_bind_int(ins, 8, i / 5 + 1);
        sqlite3_step(ins);
        sqlite3_reset(ins);
    }
    sqlite3_finalize(ins);
    sqlite3_exec(raw, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(raw);
}

// The data file of that many rows, built on first use and shared by every benchmark of the run.
const QString& DataFile(int rows)
{
    static QTemporaryDir dir;
    static std::map<int, QString> paths;
    QString& path = paths[rows];
    if (path.isEmpty()) {
        path = dir.filePath(QStringLiteral("order_lines_%1.mdb").arg(rows));
        BuildOrderLines(path, rows);
    }
    return path;
}

QFont GridFont() { return QFont(QStringLiteral("DejaVu Sans"), 9); }

// Resizes the view until its viewport is the measured one.
void FitViewport(QAbstractScrollArea& view)
{
    for (int i = 0; i < 3 && view.viewport()->size() != kViewport; ++i)
        view.resize(view.size() + kViewport - view.viewport()->size());
}

void Press(QWidget* view, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QKeyEvent press(QEvent::KeyPress, key, modifiers);
    QApplication::sendEvent(view, &press);
}

// The ids of the rows a view shows whole, top to bottom.
QStringList ShownIds(QTableView& view)
{
    QStringList ids;
    const int rowHeight = view.verticalHeader()->defaultSectionSize();
    for (int y = 0; y + rowHeight <= view.viewport()->height(); y += rowHeight) {
        const QModelIndex at = view.indexAt(QPoint(1, y + 1));
        if (at.isValid() && view.visualRect(at).bottom() < view.viewport()->height())
            ids << at.siblingAtColumn(kIdColumn).data().toString();
    }
    return ids;
}

// What the process's heap holds now.
qint64 HeapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return qint64(info.uordblks + info.hblkhd);
}

// One side of the comparison: a view, opened over the rows, its pages painted.
class Side {
public:
    virtual ~Side() = default;
    virtual QTableView& View() = 0;
    virtual void Open() = 0;
    virtual void Close() = 0;
    // The 0-based number of the view's current row in the table.
    virtual int CurrentRow() = 0;
    void Paint() { View().viewport()->render(&canvas_); }

protected:
    QImage canvas_{kViewport, QImage::Format_RGB32};
};

// The program's grid over the table dataset.
class ProgramSide : public Side {
public:
    explicit ProgramSide(const QString& path)
    {
        database_.SetVersion(QStringLiteral("3.6"));
        database_.SetDatabase(path);
        database_.SetConnected(true);
        table_.SetDatabase(&database_);
        table_.SetTableName(QStringLiteral("order_lines"));
        source_.SetDataSet(&table_);
        grid_ = new TDBGrid(&form_);
        grid_->SetOptions(grid_->Options() & ~(dgEditing | dgIndicator));
        grid_->setFont(GridFont());
        for (const Column& c : kColumns) {
            TColumn* column = grid_->Columns().Add();
            column->SetFieldName(QString::fromLatin1(c.name));
            column->SetWidth(c.width);
        }
        grid_->SetDataSource(&source_);
        form_.show();
        grid_->setFocus();
    }
    ~ProgramSide() override { table_.Close(); }
    QTableView& View() override { return *grid_; }
    void Open() override { table_.Open(); }
    void Close() override { table_.Close(); }
    int CurrentRow() override { return table_.RecNo() - 1; }

private:
    TDaoDatabase database_;
    TDaoTable table_;
    TDataSource source_;
    TForm form_;
    TDBGrid* grid_ = nullptr;
};

// QTableView over QSqlQueryModel.
class PeerSide : public Side {
public:
    PeerSide(const QString& path, int rowHeight)
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kConnection);
        db.setDatabaseName(path);
        if (!db.open())
            throw std::runtime_error(db.lastError().text().toStdString());
        view_.setFont(GridFont());
        view_.verticalHeader()->hide();
        view_.verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        view_.verticalHeader()->setDefaultSectionSize(rowHeight);
        view_.show();
        view_.setFocus();
    }
    ~PeerSide() override
    {
        Close();
        QSqlDatabase::database(kConnection).close();
        QSqlDatabase::removeDatabase(kConnection);
    }
    QTableView& View() override { return view_; }
    void Open() override
    {
        model_ = std::make_unique<QSqlQueryModel>();
        model_->setQuery(QString::fromLatin1(kSelect), QSqlDatabase::database(kConnection));
        view_.setModel(model_.get());
        for (int i = 0; i < int(std::size(kColumns)); ++i)
            view_.horizontalHeader()->resizeSection(i, kColumns[i].width);
        view_.setCurrentIndex(model_->index(0, 0));
    }
    void Close() override
    {
        view_.setModel(nullptr);
        model_.reset();
    }
    int CurrentRow() override { return view_.currentIndex().row(); }
    // Every row fetched, as the peer needs before its Ctrl+End reaches the true last row.
    void FetchAll()
    {
        while (model_->canFetchMore())
            model_->fetchMore();
    }

private:
    static inline const QString kConnection = QStringLiteral("peer");
    QTableView view_;
    std::unique_ptr<QSqlQueryModel> model_;
};

// Both sides on the file of that many rows, their viewports fitted.
struct Sides {
    explicit Sides(int rows)
        : rows(rows), program(DataFile(rows)), peer(DataFile(rows), program.View().verticalHeader()->defaultSectionSize())
    {
        for (Side* side : {static_cast<Side*>(&program), static_cast<Side*>(&peer)}) {
            side->Open();
            FitViewport(side->View());
            side->Paint();
            side->Close();
        }
    }
    int rows;
    ProgramSide program;
    PeerSide peer;
};

// Times `work` on each side in turn, `prepare` and `finish` untimed around it; the medians.
template <class Prepare, class Work, class Finish>
bench::PairedTimes TimedInTurn(Sides& sides, Prepare&& prepare, Work&& work, Finish&& finish, int runs = gRuns)
{
    std::vector<bench::Clock::duration> program, peer;
    for (int run = 0; run < runs; ++run) {
        for (Side* side : {static_cast<Side*>(&sides.program), static_cast<Side*>(&sides.peer)}) {
            prepare(*side);
            const auto start = bench::CpuClock::now();
            work(*side);
            (side == &sides.program ? program : peer).push_back(bench::CpuClock::now() - start);
            finish(*side);
        }
    }
    return {bench::Median(std::move(program)), bench::Median(std::move(peer))};
}

void Report(benchmark::State& state, const std::string& what, int rows, const bench::PairedTimes& t)
{
    state.counters["program_ms"] = std::chrono::duration<double, std::milli>(t.measured).count();
    state.counters["peer_ms"] = std::chrono::duration<double, std::milli>(t.baseline).count();
    state.counters["rows"] = rows;
    bench::ReportFigure(state, what + ", against the peer, " + std::to_string(rows) + " rows",
                        bench::Ratio(t.measured, t.baseline), 1.0);
}

void Nothing(Side&) {}
void OpenAndPaint(Side& side)
{
    side.Open();
    side.Paint();
}

// Opened and painted, then the event loop turned as it does before a person's first key: what
// a side put off past its first page (the program's count of the rows) is done, untimed.
void OpenAndSettle(Side& side)
{
    OpenAndPaint(side);
    QCoreApplication::processEvents();
}

void BM_OpenAndFirstPage(benchmark::State& state, int rows)
{
    Sides sides(rows);
    QStringList shown[2];
    bench::PairedTimes t;
    for (auto _ : state)
        t = TimedInTurn(sides, Nothing, OpenAndPaint, [&](Side& side) {
            shown[&side == &sides.program ? 0 : 1] = ShownIds(side.View());
            side.Close();
        });
    if (shown[0].isEmpty() || shown[0] != shown[1])
        state.SkipWithError("the sides show other rows on their first page");
    Report(state, "open and first page painted", rows, t);
}

// Page Down until the last row, each page painted; a key that moves no further ends it too.
void PageDownToTheEnd(Side& side, int rows)
{
    for (int row = side.CurrentRow(), former = -1; row < rows - 1 && row != former; former = row, row = side.CurrentRow()) {
        Press(&side.View(), Qt::Key_PageDown);
        side.Paint();
    }
}

void BM_PageDownToTheEnd(benchmark::State& state, int rows)
{
    Sides sides(rows);
    QStringList shown[2];
    qint64 held[2] = {0, 0};
    bench::PairedTimes t;
    for (auto _ : state) {
        qint64 before = 0;
        t = TimedInTurn(
            sides,
            [&](Side& side) {
                before = HeapInUse();
                OpenAndSettle(side);
            },
            [&](Side& side) { PageDownToTheEnd(side, rows); },
            [&](Side& side) {
                const int at = &side == &sides.program ? 0 : 1;
                held[at] = HeapInUse() - before;
                shown[at] = ShownIds(side.View());
                side.Close();
            },
            rows > kLongScroll ? 1 : gRuns);
    }
    if (shown[0].isEmpty() || shown[0].last() != QString::number(rows) || shown[1].isEmpty()
        || shown[1].last() != shown[0].last())
        state.SkipWithError("the sides do not both show the last row at the end");
    Report(state, "Page Down to the end, every page painted", rows, t);
    state.counters["program_heap_mb"] = double(held[0]) / 1048576.0;
    state.counters["peer_heap_mb"] = double(held[1]) / 1048576.0;
    bench::ReportFigure(state, "memory held after scrolling to the end, against the peer, " + std::to_string(rows) + " rows",
                        double(held[0]) / double(std::max<qint64>(1, held[1])), 1.0, "memory_ratio");
}

void PressCtrlEndAndPaint(Side& side)
{
    Press(&side.View(), Qt::Key_End, Qt::ControlModifier);
    side.Paint();
}

void BM_CtrlEnd(benchmark::State& state, int rows, bool peerFetchesAll)
{
    Sides sides(rows);
    QStringList shown[2];
    bench::PairedTimes t;
    for (auto _ : state)
        t = TimedInTurn(sides, OpenAndSettle,
                        [&](Side& side) {
                            if (peerFetchesAll && &side == &sides.peer)
                                sides.peer.FetchAll();
                            PressCtrlEndAndPaint(side);
                        },
                        [&](Side& side) {
                            shown[&side == &sides.program ? 0 : 1] = ShownIds(side.View());
                            side.Close();
                        });
    if (shown[0].isEmpty() || shown[0].last() != QString::number(rows))
        state.SkipWithError("the program does not show the last row after Ctrl+End");
    else if (peerFetchesAll && shown[1] != shown[0])
        state.SkipWithError("the sides show other rows after Ctrl+End");
    Report(state, peerFetchesAll ? "Ctrl+End to the true last row and paint" : "Ctrl+End and paint (the peer's key alone)",
           rows, t);
}

void RegisterBenchmarks()
{
    const std::vector<int> sizes = gChosenRows > 0 ? std::vector<int>{gChosenRows} : std::vector<int>{100000, 1000000};
    for (const int rows : sizes) {
        const std::string size = "/rows:" + std::to_string(rows);
        benchmark::RegisterBenchmark(("BM_OpenAndFirstPage" + size).c_str(), BM_OpenAndFirstPage, rows)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1);
        benchmark::RegisterBenchmark(("BM_CtrlEndKeyAlone" + size).c_str(), BM_CtrlEnd, rows, false)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1);
        benchmark::RegisterBenchmark(("BM_CtrlEndTrueLastRow" + size).c_str(), BM_CtrlEnd, rows, true)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1);
        benchmark::RegisterBenchmark(("BM_PageDownToTheEnd" + size).c_str(), BM_PageDownToTheEnd, rows)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    bench::RunBenchmarks(argc, argv, {{"--rows=", &gChosenRows}, {"--runs=", &gRuns}, {"--bare=", &gBare}}, RegisterBenchmarks);
    return 0;
}
