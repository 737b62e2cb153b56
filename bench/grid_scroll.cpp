// Scrolling a data grid over a dataset of a hundred thousand and of a million rows page by page,
// from the top to the end. The grid reads only its buffer window, so the rows read per row shown
// stay about one. The time (this thread's processor time) is reported against the dataset walked
// alone with the same window, for the record; the grid's speed is measured against Qt's own view
// in bench_grid_peer.

#include "BenchSupport.h"

#include "platform/toolkit/DataSource.h"
#include "platform/toolkit/gui/DBGrid.h"
#include "platform/toolkit/gui/Form.h"
#include "tests/platform/toolkit/gui/GridTestDataSet.h"

#include <QApplication>
#include <QKeyEvent>
#include <benchmark/benchmark.h>
#include <chrono>
#include <string>

namespace {


struct ScrollResult {
    double seconds = 0;
    long long recordsRead = 0;
    long long rowsShown = 0;
};

// The dataset alone: the same window of buffers moved page by page.
ScrollResult WalkDataSet(int rows, int pageRows)
{
    GridTestDataSet data;
    data.virtualCount = rows;
    TDataSource source;
    source.SetDataSet(&data);
    TDataLink link;
    link.SetDataSource(&source);
    data.Open();
    link.SetBufferCount(pageRows);
    const auto start = bench::CpuClock::now();
    ScrollResult result;
    do {
        result.rowsShown += link.RecordCount();
    } while (data.MoveBy(pageRows) == pageRows);
    result.seconds = std::chrono::duration<double>(bench::CpuClock::now() - start).count();
    result.recordsRead = data.recordsRead;
    return result;
}

// The grid: Page Down until the end, painting every `paintEvery` pages.
ScrollResult ScrollGrid(int rows, int& pageRows, int paintEvery)
{
    GridTestDataSet data;
    data.virtualCount = rows;
    TDataSource source;
    source.SetDataSet(&data);
    TForm form;
    auto* grid = new TDBGrid(&form);
    grid->SetOptions(grid->Options() & ~dgEditing);
    grid->setGeometry(0, 0, 500, 420);
    form.resize(500, 420);
    grid->SetDataSource(&source);
    data.Open();
    form.show();
    grid->setFocus();
    pageRows = grid->VisibleRowCount();
    QImage canvas(grid->viewport()->size(), QImage::Format_RGB32);
    const auto start = bench::CpuClock::now();
    ScrollResult result;
    for (long long page = 0;; ++page) {
        result.rowsShown += grid->model()->rowCount();
        if (paintEvery > 0 && page % paintEvery == 0) grid->viewport()->render(&canvas);
        if (data.Eof()) break;
        const int before = data.RecNo();
        QKeyEvent down(QEvent::KeyPress, Qt::Key_PageDown, Qt::NoModifier);
        QApplication::sendEvent(grid, &down);
        if (data.RecNo() == before) break;
    }
    result.seconds = std::chrono::duration<double>(bench::CpuClock::now() - start).count();
    result.recordsRead = data.recordsRead;
    return result;
}

void Report(benchmark::State& state, const ScrollResult& grid, const ScrollResult& baseline)
{
    state.counters["records_read_per_visible_row"] = double(grid.recordsRead) / double(std::max(1LL, grid.rowsShown));
    state.counters["baseline_records_read_per_row"] =
        double(baseline.recordsRead) / double(std::max(1LL, baseline.rowsShown));
}

void BM_GridScroll(benchmark::State& state, int rows, int paintEvery)
{
    ScrollResult grid, baseline;
    for (auto _ : state) {
        int pageRows = 0;
        grid = ScrollGrid(rows, pageRows, paintEvery);
        baseline = WalkDataSet(rows, pageRows);
    }
    Report(state, grid, baseline);
    const double ratio = grid.seconds / std::max(1e-9, baseline.seconds);
    state.counters["time_vs_dataset_alone"] = ratio;
}

void RegisterBenchmarks()
{
    for (const int rows : {100000, 1000000}) {
        const std::string size = "/rows:" + std::to_string(rows);
        benchmark::RegisterBenchmark(("BM_GridScrollTopToBottom" + size).c_str(), BM_GridScroll, rows, 0)
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("BM_GridScrollPainted" + size).c_str(), BM_GridScroll, rows, 50)
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    bench::RunBenchmarks(argc, argv, {}, RegisterBenchmarks);
    return 0;
}
