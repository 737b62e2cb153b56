/*
 * Builds the data files that the DAO benchmarks read, and walks them with plain SQLite for
 * comparison. `CreateCounterTable` defines an empty table through the DAO engine.
 * `BuildPartsDatabase` uses it for the parts table, then inserts rows through raw SQLite inside
 * one transaction. `RawPartsWalk` needs a file that `BuildPartsDatabase` has already made.
 */
#include "PartsTable.h"

#include "platform/dao/DaoConstants.h"
#include "platform/dao/DaoDatabase.h"
#include "platform/dao/DaoEngine.h"
#include "platform/dao/DaoField.h"
#include "platform/dao/DaoIndex.h"
#include "platform/dao/DaoTableDef.h"

#include <sqlite3.h>

#include <QByteArray>
#include <QFile>

namespace bench {

void CreateCounterTable(const QString& path, const QString& table, std::initializer_list<FieldSpec> fields,
                        std::initializer_list<const char*> indexed)
{
    using namespace dao;
    DBEngine engine(QStringLiteral("3.6"));
    auto db = engine.CreateDatabase(path, QString::fromLatin1(dbLangGeneral));
    auto td = db->CreateTableDef(table);
    // The auto-increment "id" is appended first, so it always precedes the given fields.
    auto id = td->CreateField(QStringLiteral("id"), dbLong);
    id->SetAttributes(dbAutoIncrField);
    td->Fields().Append(id);
    for (const FieldSpec& f : fields)
        td->Fields().Append(td->CreateField(QString::fromLatin1(f.name), f.type, f.size));
    for (const char* field : indexed) {
        // Each entry of `indexed` gets its own one-field index named "By_" plus the field name.
        auto index = td->CreateIndex(QStringLiteral("By_") + QString::fromLatin1(field));
        index->Fields().Append(index->CreateField(QString::fromLatin1(field)));
        td->Indexes().Append(index);
    }
    // The table definition is appended to the database before `Close`.
    db->TableDefs().Append(td);
    db->Close();
}

void BuildPartsDatabase(const QString& path, int rows)
{
    using namespace dao;
    CreateCounterTable(path, QStringLiteral("parts"),
                       {{"name", dbText, 40}, {"price", dbDouble}, {"qty", dbLong}, {"bought", dbDate}, {"active", dbBoolean}});
    // The rows go in through SQLite directly: filling is not what is measured.
    sqlite3* raw = nullptr;
    sqlite3_open(QFile::encodeName(path).constData(), &raw);
    // The BEGIN here and the COMMIT below wrap every insert in one transaction.
    sqlite3_exec(raw, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* ins = nullptr;
    sqlite3_prepare_v2(raw, "INSERT INTO parts (name, price, qty, bought, active) VALUES (?1, ?2, ?3, ?4, ?5)", -1, &ins,
                       nullptr);
    // A fixed seed and a linear congruential step give the same rows on every run. Unsigned
    // multiplication wraps modulo 2^32.
    unsigned seed = 12345;
    for (int i = 0; i < rows; ++i) {
        seed = seed * 1103515245u + 12345u;
        const QByteArray name = "Part number " + QByteArray::number(seed % 100000);
        // `SQLITE_TRANSIENT` makes SQLite copy the bytes, because `name` is destroyed at the end
        // of each iteration.
        sqlite3_bind_text(ins, 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
        // The price ranges from 0.00 to 99.99, and the quantity on the next line from 0 to 499.
        sqlite3_bind_double(ins, 2, (seed % 10000) / 100.0);
        sqlite3_bind_int(ins, 3, int(seed % 500));
        // The date is stored as a day number from 40000 to 42999.
        sqlite3_bind_double(ins, 4, 40000.0 + (seed % 3000));
        // Booleans are stored as -1 for true and 0 for false.
        sqlite3_bind_int(ins, 5, (seed & 1) ? -1 : 0);
        sqlite3_step(ins);
        // Resetting lets the one prepared statement be stepped again for the next row.
        sqlite3_reset(ins);
    }
    sqlite3_finalize(ins);
    sqlite3_exec(raw, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(raw);
}

double RawPartsWalk(const QString& path)
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db, "SELECT id, name, price, qty, bought, active FROM parts", -1, &s, nullptr);
    double sum = 0;
    while (sqlite3_step(s) == SQLITE_ROW) {
        sum += double(sqlite3_column_int64(s, 0));
        // Adds the name's byte length, plus 1 when its text is non-null, so the text column is
        // actually fetched.
        sum += double(sqlite3_column_bytes(s, 1)) + (sqlite3_column_text(s, 1) ? 1 : 0);
        sum += sqlite3_column_double(s, 2);
        sum += double(sqlite3_column_int64(s, 3));
        sum += sqlite3_column_double(s, 4);
        // The active flag counts 1 for any non-zero value.
        sum += double(sqlite3_column_int64(s, 5) != 0);
    }
    sqlite3_finalize(s);
    sqlite3_close(db);
    return sum;
}

}  // namespace bench
