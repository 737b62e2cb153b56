// The stock query QATQAll through the Jet dialect against the same query written by hand in
// SQLite SQL, on one database in the same run. Reports translated / hand-written time (goal
// at most 1.2). Sizes: --lots=N delivery lines (default 100000), --lines=M order lines (default
// 100000; the full size is --lines=1000000).

#include "BenchSqlite.h"
#include "BenchSupport.h"

#include "platform/dao/DaoConstants.h"
#include "platform/dao/JetSql.h"

#include <benchmark/benchmark.h>
#include <string>
#include <sqlite3.h>

#include <QString>
#include <chrono>
#include <stdexcept>
#include <vector>

namespace {

// Number of delivery_detail rows (lots), set by --lots= in main; BuildDatabase also derives the
// delivery count from it.
int gLots = 100000;
// Number of sale_detail rows (order lines), set by --lines= in main; BuildDatabase also derives
// the sale count from it.
int gLines = 100000;

// Saved query that StockCatalog::FindQuery returns for the name MyQuty, so the translator can
// expand the MyQuty that kQATQAll joins as if it were a table.
const char* const kMyQuty =
    "SELECT DISTINCTROW sale_detail.delivery_detail_id, IIf((([sale].[invoice_accept])=True) And "
    "(([sale].[invoice_annul])=False),Sum([sale_detail].[sale_quantity]),0) AS SumSaleQuty, sale.invoice_accept, "
    "sale.invoice_annul FROM sale_detail LEFT JOIN sale ON sale_detail.sale_id = sale.id GROUP BY "
    "sale_detail.delivery_detail_id, sale.invoice_accept, sale.invoice_annul HAVING (((sale.invoice_accept)=True) "
    "AND ((sale.invoice_annul)=False)) ORDER BY sale_detail.delivery_detail_id;";

// Its ninth output column, total_quty, is the one RunSql sums, so the hand-written query must keep
// the same column order.
const char* const kQATQAll =
    "SELECT delivery_detail.id AS delivery_detail_id, delivery_detail.article_code, delivery_detail.article_name, "
    "delivery_detail.delivery_price, delivery.delivery_tax, delivery_detail.dimention, delivery_detail.producer, "
    "delivery_detail.service, Sum([delivery_quantity]-Nz([SumSaleQuty],0)) AS total_quty, delivery_detail.sale_price, "
    "delivery.delivery_tax_value FROM (delivery_detail LEFT JOIN MyQuty ON delivery_detail.id = "
    "MyQuty.delivery_detail_id) INNER JOIN delivery ON delivery_detail.delivery_id = delivery.id GROUP BY "
    "delivery_detail.id, delivery_detail.article_code, delivery_detail.article_name, delivery_detail.delivery_price, "
    "delivery.delivery_tax, delivery_detail.dimention, delivery_detail.producer, delivery_detail.service, "
    "delivery_detail.sale_price, delivery.delivery_tax_value;";

// Spells Jet's True and False as -1 and 0, the values BuildDatabase stores in the boolean columns.
// Its ninth column is the matching SUM, and the MyQuty subquery is inlined as q.
const char* const kHandWritten =
    "SELECT dd.id, dd.article_code, dd.article_name, dd.delivery_price, d.delivery_tax, dd.dimention, dd.producer, "
    "dd.service, SUM(dd.delivery_quantity - COALESCE(q.sold, 0)), dd.sale_price, d.delivery_tax_value "
    "FROM (delivery_detail dd LEFT JOIN (SELECT sd.delivery_detail_id AS lot, CASE WHEN s.invoice_accept = -1 AND "
    "s.invoice_annul = 0 THEN SUM(sd.sale_quantity) ELSE 0 END AS sold, s.invoice_accept, s.invoice_annul "
    "FROM sale_detail sd LEFT JOIN sale s ON sd.sale_id = s.id GROUP BY sd.delivery_detail_id, s.invoice_accept, "
    "s.invoice_annul HAVING s.invoice_accept = -1 AND s.invoice_annul = 0 ORDER BY sd.delivery_detail_id) q "
    "ON dd.id = q.lot) INNER JOIN delivery d ON dd.delivery_id = d.id "
    "GROUP BY dd.id, dd.article_code, dd.article_name, dd.delivery_price, d.delivery_tax, dd.dimention, dd.producer, "
    "dd.service, dd.sale_price, d.delivery_tax_value";

// Only id columns pass counter as true and only text columns pass a size, so every other column
// keeps size 0 and counter false.
jet::ColumnInfo Col(const char* name, int type, int size = 0, bool counter = false)
{
    jet::ColumnInfo c;
    c.name = QString::fromLatin1(name);
    c.type = type;
    c.size = size;
    c.counter = counter;
    return c;
}

// Describes the four tables and the single saved query to jet::Translate. Its column types mirror
// the SQLite schema that BuildDatabase creates.
class StockCatalog : public jet::Catalog {
public:
    StockCatalog()
    {
        using namespace dao;
        tables_.push_back({"sale", {Col("id", dbLong, 0, true), Col("invoice_accept", dbBoolean),
                                    Col("invoice_annul", dbBoolean)}});
        tables_.push_back({"sale_detail", {Col("id", dbLong, 0, true), Col("sale_id", dbLong),
                                           Col("delivery_detail_id", dbLong), Col("sale_quantity", dbDouble)}});
        tables_.push_back({"delivery", {Col("id", dbLong, 0, true), Col("delivery_tax", dbInteger),
                                        Col("delivery_tax_value", dbDouble)}});
        tables_.push_back({"delivery_detail",
                           {Col("id", dbLong, 0, true), Col("delivery_id", dbLong), Col("article_code", dbText, 10),
                            Col("article_name", dbText, 50), Col("producer", dbText, 30), Col("sale_price", dbDouble),
                            Col("dimention", dbText, 6), Col("service", dbBoolean), Col("delivery_price", dbDouble),
                            Col("delivery_quantity", dbDouble)}});
    }
    // Linear, case-insensitive match on the table name. The returned pointer points into tables_,
    // so it stays valid only while this catalog lives and tables_ is not changed.
    const jet::TableInfo* FindTable(const QString& name) const override
    {
        for (const jet::TableInfo& t : tables_)
            if (t.name.compare(name, Qt::CaseInsensitive) == 0)
                return &t;
        return nullptr;
    }
    // MyQuty is the only known query name; any other name yields nullopt.
    std::optional<QString> FindQuery(const QString& name) const override
    {
        if (name.compare(QLatin1String("MyQuty"), Qt::CaseInsensitive) == 0)
            return QString::fromLatin1(kMyQuty);
        return std::nullopt;
    }

private:
    std::vector<jet::TableInfo> tables_;
};

using bench::Exec;

// Builds a fresh in-memory database seeded the same way each run, so the translated and
// hand-written queries read identical rows.
sqlite3* BuildDatabase()
{
    sqlite3* db = nullptr;
    sqlite3_open(":memory:", &db);
    // Runs before any SQL on this connection, including the schema, whose text columns name the
    // JETTEXT collation.
    jet::RegisterJetFunctions(db);
    // The BEGIN at the end of this batch opens a single transaction that wraps all the inserts
    // below; the COMMIT after them closes it.
    Exec(db,
         "CREATE TABLE sale (id INTEGER PRIMARY KEY AUTOINCREMENT, invoice_accept INTEGER NOT NULL DEFAULT 0, "
         "invoice_annul INTEGER NOT NULL DEFAULT 0);"
         "CREATE TABLE sale_detail (id INTEGER PRIMARY KEY AUTOINCREMENT, sale_id INTEGER, delivery_detail_id INTEGER, "
         "sale_quantity REAL);"
         "CREATE TABLE delivery (id INTEGER PRIMARY KEY AUTOINCREMENT, delivery_tax INTEGER, delivery_tax_value REAL);"
         "CREATE TABLE delivery_detail (id INTEGER PRIMARY KEY AUTOINCREMENT, delivery_id INTEGER, article_code TEXT "
         "COLLATE JETTEXT, article_name TEXT COLLATE JETTEXT, producer TEXT COLLATE JETTEXT, sale_price REAL, "
         "dimention TEXT COLLATE JETTEXT, service INTEGER NOT NULL DEFAULT 0, delivery_price REAL, "
         "delivery_quantity REAL);"
         // The stock index every database of the program has (template and older files alike).
         "CREATE INDEX lot_sales ON sale_detail (delivery_detail_id, sale_id, sale_quantity);"
         "BEGIN");
    // Fixed seed so every run generates the same data. next(range) returns 0 to range-1, e.g.
    // next(6) picks one of the six names below.
    unsigned seed = 12345;
    const auto next = [&seed](unsigned range) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) % range;
    };
    sqlite3_stmt* ins = nullptr;
    // One delivery per ten lots, at least one: the default 100000 lots give 10000 deliveries, and
    // 5 lots give 1.
    const int deliveries = std::max(1, gLots / 10);
    sqlite3_prepare_v2(db, "INSERT INTO delivery (delivery_tax, delivery_tax_value) VALUES (20, ?1)", -1, &ins, nullptr);
    for (int i = 0; i < deliveries; ++i) {
        // Tax values run from 0.0 to 99.9 in steps of 0.1.
        sqlite3_bind_double(ins, 1, next(1000) / 10.0);
        sqlite3_step(ins);
        sqlite3_reset(ins);
    }
    sqlite3_finalize(ins);
    const char* const names[] = {"Масло", "Филтър", "Свещ", "Лента", "Антифриз", "Накладки"};
    sqlite3_prepare_v2(db,
                       "INSERT INTO delivery_detail (delivery_id, article_code, article_name, producer, sale_price, "
                       "dimention, service, delivery_price, delivery_quantity) VALUES (?1, ?2, ?3, 'Произв.', ?4, 'бр', "
                       "?5, ?6, ?7)",
                       -1, &ins, nullptr);
    // Each lot gets a code from 0 to 1999, a name made of one of six words plus that code, and a
    // delivery id from 1 to deliveries.
    for (int i = 0; i < gLots; ++i) {
        const QByteArray code = QByteArray::number(int(next(2000)));
        const QByteArray name = QByteArray(names[next(6)]) + ' ' + code;
        sqlite3_bind_int(ins, 1, int(next(unsigned(deliveries))) + 1);
        sqlite3_bind_text(ins, 2, code.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(ins, 3, name.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_double(ins, 4, 1 + next(100));
        // About one lot in ten is a service (-1); the rest get 0.
        sqlite3_bind_int(ins, 5, next(10) == 0 ? -1 : 0);
        sqlite3_bind_double(ins, 6, 1 + next(80));
        sqlite3_bind_double(ins, 7, 1 + next(50));
        sqlite3_step(ins);
        sqlite3_reset(ins);
    }
    sqlite3_finalize(ins);
    // One sale per five lines, at least one: the default 100000 lines give 20000 sales.
    const int sales = std::max(1, gLines / 5);
    sqlite3_prepare_v2(db, "INSERT INTO sale (invoice_accept, invoice_annul) VALUES (?1, ?2)", -1, &ins, nullptr);
    for (int i = 0; i < sales; ++i) {
        // Roughly four sales in five are accepted (-1), and roughly one in twenty is annulled, so
        // only some sales pass MyQuty's HAVING clause.
        sqlite3_bind_int(ins, 1, next(5) == 0 ? 0 : -1);
        sqlite3_bind_int(ins, 2, next(20) == 0 ? -1 : 0);
        sqlite3_step(ins);
        sqlite3_reset(ins);
    }
    sqlite3_finalize(ins);
    sqlite3_prepare_v2(db, "INSERT INTO sale_detail (sale_id, delivery_detail_id, sale_quantity) VALUES (?1, ?2, ?3)",
                       -1, &ins, nullptr);
    for (int i = 0; i < gLines; ++i) {
        sqlite3_bind_int(ins, 1, int(next(unsigned(sales))) + 1);
        sqlite3_bind_int(ins, 2, int(next(unsigned(gLots))) + 1);  // some lots stay unsold
        sqlite3_bind_double(ins, 3, 1 + next(3));
        sqlite3_step(ins);
        sqlite3_reset(ins);
    }
    sqlite3_finalize(ins);
    Exec(db, "COMMIT");
    return db;
}

// Sums the ninth column over every row as a checksum of the whole result. A prepare error throws
// with SQLite's message, while a step error simply ends the loop, the same way as reaching the
// last row.
double RunSql(sqlite3* db, const QString& sql)
{
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &stmt, nullptr) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(db));
    double total = 0;
    while (sqlite3_step(stmt) == SQLITE_ROW)
        total += sqlite3_column_double(stmt, 8);
    sqlite3_finalize(stmt);
    return total;
}

// The database is built outside the timed loop, so only the two queries are measured.
void BM_QATQAllTranslatedVersusHandWritten(benchmark::State& state)
{
    sqlite3* db = BuildDatabase();
    const StockCatalog catalog;
    double a = 0, b = 0;
    bench::PairedTimes t;
    // jet::Translate runs inside the first lambda, so translation time counts toward the
    // translated side. The lambdas store their checksums in a and b.
    for (auto _ : state)
        t = bench::MedianTimes(
            3, [&] { a = RunSql(db, jet::Translate(QString::fromLatin1(kQATQAll), catalog).sql); },
            [&] { b = RunSql(db, QString::fromLatin1(kHandWritten)); });
    // Exact comparison is sound here: every quantity is a whole number, so both double sums stay
    // exact whatever the row order, and any difference means the rows differ.
    if (a != b)
        state.SkipWithError("the translated query gives other stock than the hand-written one");
    // Reports translated time over hand-written time against the 1.2 goal.
    bench::ReportFigure(state, "QATQAll translated, " + std::to_string(gLots) + " lots, " + std::to_string(gLines) + " lines",
                        bench::Ratio(t.measured, t.baseline), 1.2);
    state.counters["lots"] = gLots;
    state.counters["lines"] = gLines;
    sqlite3_close(db);
}

// One iteration is enough because MedianTimes already repeats each query three times.
BENCHMARK(BM_QATQAllTranslatedVersusHandWritten)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv)
{
    // The flags fill gLots and gLines before the benchmark runs.
    bench::RunBenchmarks(argc, argv, {{"--lots=", &gLots}, {"--lines=", &gLines}});
    return 0;
}
