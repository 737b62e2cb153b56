// The table dataset over a dynaset against the engine alone, on a data file built once for each
// size: open, Last, then 1,000 MoveBy(-20) through TDaoTable against the same moves on the DAO
// recordset (goal: ratio at most 1.5), and the full walk reading every field against raw
// sqlite3_step (goal: ratio at most 2). Sizes: a hundred thousand and a million rows;
// --rows=N runs only that size.

#include "BenchSupport.h"
#include "PartsTable.h"

#include "dataaccess/DaoDataBase.h"
#include "dataaccess/DaoTable.h"
#include "platform/dao/DaoConstants.h"
#include "platform/dao/DaoDatabase.h"
#include "platform/dao/DaoEngine.h"
#include "platform/dao/DaoField.h"
#include "platform/dao/DaoRecordset.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTemporaryDir>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// Zero, the default, registers both sizes, 100,000 and 1,000,000 rows; a positive value from
// --rows= registers only that size in RegisterBenchmarks.
int gChosenRows = 0;
// 1,000 moves of 20 rows each end 20,000 rows before the last one: on 100,000 rows both sides
// stand on the 80,000th row.
constexpr int kMoves = 1000;
constexpr int kStep = 20;

// The data file of that many rows, built on first use and shared by every benchmark of the run.
const QString& DataFile(int rows)
{
    // Static, so the directory and its files outlive each benchmark and are shared by all sizes
    // and both benchmarks until the program ends.
    static QTemporaryDir dir;
    static std::map<int, QString> paths;
    // operator[] inserts an empty path the first time a size is asked for, and that empty path
    // marks a file not built yet.
    QString& path = paths[rows];
    if (path.isEmpty()) {
        path = dir.filePath(QStringLiteral("bench_%1.mdb").arg(rows));
        bench::BuildPartsDatabase(path, rows);
    }
    // The returned reference stays valid, because std::map never moves its elements when later
    // sizes are inserted.
    return path;
}

// Made once per benchmark and reused by every timed run, so connecting is never timed; version and
// file are set before SetConnected(true).
std::unique_ptr<TDaoDatabase> ConnectedDatabase(int rows)
{
    auto database = std::make_unique<TDaoDatabase>();
    database->SetVersion(QStringLiteral("3.6"));
    database->SetDatabase(DataFile(rows));
    database->SetConnected(true);
    return database;
}

// Opened anew on each call, so the open of the table falls inside the timed work.
std::unique_ptr<TDaoTable> OpenTable(TDaoDatabase& database)
{
    auto table = std::make_unique<TDaoTable>();
    table->SetDatabase(&database);
    table->SetTableName(QStringLiteral("parts"));
    table->Open();
    return table;
}

double TableMoves(TDaoDatabase& database)
{
    auto table = OpenTable(database);
    table->Last();
    for (int i = 0; i < kMoves; ++i)
        table->MoveBy(-kStep);
    // Returns the id of the row reached, so the benchmark can check that both sides stopped on the
    // same row.
    return table->FieldByName(QStringLiteral("id"))->AsFloat();
}

double RecordsetMoves(int rows)
{
    // A new engine and database on each call, so the timed baseline includes their opening, while
    // the table side reuses a database already connected.
    dao::DBEngine engine(QStringLiteral("3.6"));
    auto db = engine.OpenDatabase(DataFile(rows));
    auto rs = db->OpenRecordset(QStringLiteral("parts"), dao::dbOpenDynaset);
    rs->MoveLast();
    for (int i = 0; i < kMoves; ++i)
        rs->Move(-kStep);
    // Item(0) is compared with the table's "id" field; both values are read the same way, so the
    // check is exact equality.
    const double id = rs->Fields().Item(0)->Value().AsFloat();
    rs->Close();
    db->Close();
    return id;
}

void BM_MoveByAfterLastVersusTheRecordset(benchmark::State& state, int rows)
{
    auto database = ConnectedDatabase(rows);
    double a = 0, b = 0;
    bench::PairedTimes t;
    for (auto _ : state)
        t = bench::MedianTimes(5, [&] { a = TableMoves(*database); }, [&] { b = RecordsetMoves(rows); });
    if (a != b)
        state.SkipWithError("the table stands on another row than the recordset");
    state.counters["table_ms"] = std::chrono::duration<double, std::milli>(t.measured).count();
    state.counters["dao_ms"] = std::chrono::duration<double, std::milli>(t.baseline).count();
    bench::ReportFigure(state, "MoveBy after Last, against the recordset, " + std::to_string(rows) + " rows",
                        bench::Ratio(t.measured, t.baseline), 1.5);
    state.counters["rows"] = rows;
}

// Fields are looked up by name once, before the loop; the sum touches every field of every row so
// it can be compared with RawPartsWalk, and the +1 per name counts empty strings too.
double TableWalk(TDaoDatabase& database)
{
    auto table = OpenTable(database);
    std::vector<TField*> f;
    for (const char* name : {"id", "name", "price", "qty", "bought", "active"})
        f.push_back(table->FieldByName(QString::fromLatin1(name)));
    double sum = 0;
    table->First();
    while (!table->Eof()) {
        sum += double(f[0]->AsInteger());
        sum += double(f[1]->AsString().size()) + 1;
        sum += f[2]->AsFloat();
        sum += double(f[3]->AsInteger());
        sum += f[4]->AsDateTime();
        sum += double(f[5]->AsBoolean());
        table->Next();
    }
    return sum;
}

void BM_FullWalkVersusRawStep(benchmark::State& state, int rows)
{
    auto database = ConnectedDatabase(rows);
    double a = 0, b = 0;
    bench::PairedTimes t;
    for (auto _ : state)
        t = bench::MedianTimes(3, [&] { b = TableWalk(*database); }, [&] { a = bench::RawPartsWalk(DataFile(rows)); });
    if (a != b)
        state.SkipWithError("the table read other values than the raw walk");
    state.counters["table_ms"] = std::chrono::duration<double, std::milli>(t.measured).count();
    state.counters["raw_ms"] = std::chrono::duration<double, std::milli>(t.baseline).count();
    bench::ReportFigure(state, "full walk, against raw stepping, " + std::to_string(rows) + " rows",
                        bench::Ratio(t.measured, t.baseline), 2.0);
    state.counters["rows"] = rows;
}

void RegisterBenchmarks()
{
    const std::vector<int> sizes = gChosenRows > 0 ? std::vector<int>{gChosenRows} : std::vector<int>{100000, 1000000};
    for (const int rows : sizes) {
        const std::string size = "/rows:" + std::to_string(rows);
        // Each size gets its own suffixed name, so one run can list and filter the two sizes
        // apart.
        benchmark::RegisterBenchmark(("BM_MoveByAfterLastVersusTheRecordset" + size).c_str(),
                                     BM_MoveByAfterLastVersusTheRecordset, rows)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1);
        benchmark::RegisterBenchmark(("BM_FullWalkVersusRawStep" + size).c_str(), BM_FullWalkVersusRawStep, rows)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    // Created before any benchmark runs, so the Qt-based dataset code has an application object
    // for the whole run.
    QCoreApplication app(argc, argv);
    bench::RunBenchmarks(argc, argv, {{"--rows=", &gChosenRows}}, RegisterBenchmarks);
    return 0;
}
