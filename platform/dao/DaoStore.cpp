/*
 * Keeps a database in an SQLite file with catalogue tables of its own, and turns the engine's
 * result codes into the DAO error numbers callers see. Store::Open checks the file's header and
 * takes a lock-file slot. It connects until the file opened is the one under the name, reads
 * __dao_meta and checks the password, then Reload builds the in-memory lists of tables, fields,
 * indexes and saved queries. Each schema change runs its DDL and its catalogue rows inside
 * WriteAtOnce, then calls Reload; TouchTable raises catalog_version, which RefreshCache in another
 * connection compares to decide whether to reload too. Statements are prepared once, cached by
 * text and reset before each reuse.
 */
#include "platform/dao/DaoStore.h"

#include "platform/dao/DaoConstants.h"
#include "platform/dao/DaoError.h"
#include "platform/dao/DaoValue.h"
#include "platform/dao/JetFunctions.h"
#include "platform/dao/SqliteDialect.h"
#include "platform/os/StopPoint.h"
#include "platform/toolkit/DateTime.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace dao {

namespace {

// The source of every error raised here unless a call names another; Open, Create and the
// file-in-use refusal pass "DAO.Workspace" instead.
const QString kSource = QStringLiteral("DAO.Database");
// Every piece of SQL whose spelling is the engine's.
const jet::SqliteDialect kDialect;
// LoadMeta accepts a file only when its signature row in __dao_meta holds exactly this text, and
// Create writes it there, so SQLite files made by other programs are refused as an unrecognized
// format.
const char* const kSignature = "dao-sqlite-store";
// The savepoint of a write inside a transaction already open.
QString WriteSavepoint() { return QStringLiteral("dao_write"); }

// Only the text of messages uses the platform's separators; files are opened with the path as it
// was given.
QString Native(const QString& path) { return QDir::toNativeSeparators(path); }

// Every failure in this file leaves through here as an EDaoError, so callers catch one type
// whatever the engine reported.
[[noreturn]] void Raise(int number, const QString& text, const QString& source = kSource)
{
    throw EDaoError(number, text, source);
}

// The six catalogue tables, built once on first use. Reload marks any of them found in the
// engine's table list with the attribute bits IsSystem tests, so DeleteTable refuses to drop them
// and UpdateField never rebuilds them.
const QStringList& CatalogueTables()
{
    static const QStringList names{QStringLiteral("__dao_meta"), QStringLiteral("__dao_tables"),
                                   QStringLiteral("__dao_fields"), QStringLiteral("__dao_field_properties"),
                                   QStringLiteral("__dao_indexes"), QStringLiteral("__dao_queries")};
    return names;
}

// The salt is stored as hex and hashed as the raw bytes it encodes, followed by the password's
// UTF-8 bytes. The SHA-256 result is kept as 64 hex characters, which CheckPassword compares with
// the stored hash as text.
QString HashPassword(const QString& salt, const QString& password)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(QByteArray::fromHex(salt.toLatin1()));
    hash.addData(password.toUtf8());
    return QString::fromLatin1(hash.result().toHex());
}

// Sixteen bytes from the system's random generator, returned as 32 hex characters, the form
// HashPassword decodes again.
QString NewSalt()
{
    QByteArray salt(16, '\0');
    for (auto& c : salt)
        c = char(QRandomGenerator::system()->bounded(256));
    return QString::fromLatin1(salt.toHex());
}

// Each field is written as its sort sign and name, joined by tabs: Name ascending and Date
// descending give "+Name\t-Date". DecodeIndexFields reads the same form back from __dao_indexes.
QString EncodeIndexFields(const std::vector<IndexFieldDef>& fields)
{
    QStringList parts;
    for (const auto& f : fields)
        parts << (f.descending ? QStringLiteral("-") : QStringLiteral("+")) + f.name;
    return parts.join(QLatin1Char('\t'));
}

// The entry of a catalogue list whose name is `name`, without case; null when there is none.
template <class List>
auto FindNamed(List& items, const QString& name) -> decltype(&items.front())
{
    // Names of other lengths never match without case, and most come spelled as stored.
    for (auto& item : items)
        if (item.name.size() == name.size() && (item.name == name || item.name.compare(name, Qt::CaseInsensitive) == 0))
            return &item;
    return nullptr;
}

// Drops the first character of each part as its sign, and treats only '-' as descending. Empty
// parts are skipped, so an empty text gives no fields.
std::vector<IndexFieldDef> DecodeIndexFields(const QString& text)
{
    std::vector<IndexFieldDef> fields;
    for (const QString& part : text.split(QLatin1Char('\t'), Qt::SkipEmptyParts))
        fields.push_back({part.mid(1), part.startsWith(QLatin1Char('-'))});
    return fields;
}

// The engine-side name of a catalogue index: table Orders with index ByDate gives
// "__dao_ix_Orders_ByDate". CreateSqliteIndex, SetIndexStatistics and DeleteIndex all build the
// name this way, so they agree on it.
QString SqliteIndexName(const QString& table, const QString& index)
{
    return QStringLiteral("__dao_ix_") + table + QLatin1Char('_') + index;
}

// A field guessed from a column of a table made without the catalogue.
FieldDef InferField(const QString& name, const QString& declared, bool primaryKey, bool autoIncrement)
{
    // The declared type is matched by substring, without case, and the first test that matches
    // wins. So any declared type containing INT, such as "POINT", becomes dbLong, and
    // "VARCHAR(20)" becomes dbMemo because of CHAR.
    FieldDef f;
    f.name = name;
    const QString d = declared.toUpper();
    if (d.contains(QLatin1String("INT"))) {
        f.type = dbLong;
        // Only an integer primary-key column in a table whose CREATE text declares a counter
        // becomes a counter; other integer columns stay plain dbLong.
        if (primaryKey && autoIncrement)
            f.attributes = dbAutoIncrField | dbFixedField;
    } else if (d.contains(QLatin1String("CHAR")) || d.contains(QLatin1String("TEXT")) || d.contains(QLatin1String("CLOB"))) {
        f.type = dbMemo;
    } else if (d.contains(QLatin1String("REAL")) || d.contains(QLatin1String("FLOA")) || d.contains(QLatin1String("DOUB"))) {
        f.type = dbDouble;
    } else if (d.contains(QLatin1String("DATE")) || d.contains(QLatin1String("TIME"))) {
        f.type = dbDate;
    } else {
        // "NUMERIC" and other unknown names fall to dbDouble, while an empty declared type or one
        // containing BLOB becomes dbLongBinary.
        f.type = d.isEmpty() || d.contains(QLatin1String("BLOB")) ? dbLongBinary : dbDouble;
    }
    // A counter already has its attributes. Every other field is marked variable for memo and
    // binary and fixed otherwise, and every inferred field is marked updatable.
    if (f.attributes == 0)
        f.attributes = (f.type == dbMemo || f.type == dbLongBinary) ? dbVariableField : dbFixedField;
    f.attributes |= dbUpdatableField;
    if (f.type == dbMemo)
        f.allowZeroLength = true;
    return f;
}

}  // namespace

// ---- catalogue entries --------------------------------------------------------------------

bool FieldDef::IsCounter() const { return (attributes & dbAutoIncrField) != 0; }

// Property names match without case; the first match wins, and a property not set gives a Null
// TVariant.
TVariant FieldDef::Property(const QString& propertyName) const
{
    for (const auto& p : properties)
        if (p.first.compare(propertyName, Qt::CaseInsensitive) == 0)
            return p.second;
    return TVariant();
}

// Replaces the value of the first property whose name matches without case, keeping the spelling
// it was stored with; otherwise appends, so the properties keep the order they were first set in.
void FieldDef::SetProperty(const QString& propertyName, const TVariant& value)
{
    for (auto& p : properties)
        if (p.first.compare(propertyName, Qt::CaseInsensitive) == 0) {
            p.second = value;
            return;
        }
    properties.emplace_back(propertyName, value);
}

const FieldDef* TableDefData::FindField(const QString& fieldName) const { return FindNamed(fields, fieldName); }

const IndexDef* TableDefData::FindIndex(const QString& indexName) const { return FindNamed(indexes, indexName); }

// The position of the first counter field, or -1 when the table has none; a table made through
// CreateTable has at most one, since AddField refuses counters.
int TableDefData::CounterField() const
{
    for (size_t i = 0; i < fields.size(); ++i)
        if (fields[i].IsCounter())
            return int(i);
    return -1;
}

// Reload gives catalogue tables exactly these bits; a stored attributes value with either bit set
// is taken as a system table as well.
bool TableDefData::IsSystem() const { return (unsigned(attributes) & 0x80000002u) != 0; }

// ---- statements ---------------------------------------------------------------------------

namespace {

// A read-only connection cannot roll back what a stopped writer left in the journal.
[[noreturn]] void RaiseNeedsRecovery(sqlite3* db)
{
    // The file name comes from the connection itself; an empty name is shown when the engine
    // reports none.
    const char* file = sqlite3_db_filename(db, "main");
    Raise(errCannotOpenDatabase,
          QCoreApplication::translate("Dao", "The database '%1' was left unfinished by a program that stopped while writing to it; it "
                                             "cannot be read until it is opened once for writing (not read-only), which recovers it.")
              .arg(Native(QString::fromUtf8(file ? file : ""))));
}

}  // namespace

// Prepared with SQLITE_PREPARE_PERSISTENT because most statements live on in Store's cache and are
// reset and run many times.
SqlStatement::SqlStatement(sqlite3* db, const QString& sql) : db_(db)
{
    const QByteArray text = sql.toUtf8();
    const int rc = sqlite3_prepare_v3(db, text.constData(), int(text.size()), SQLITE_PREPARE_PERSISTENT, &stmt_, nullptr);
    if (rc != SQLITE_OK) {
        const QString message = QString::fromUtf8(sqlite3_errmsg(db));
        // The handle is finalized and cleared before raising, so the destructor's sqlite3_finalize
        // sees null and the statement object holds nothing.
        sqlite3_finalize(stmt_);
        stmt_ = nullptr;
        // Checked before the lock codes so a journal left by a stopped writer gets its own message
        // about opening for writing once.
        if (rc == SQLITE_READONLY_ROLLBACK)
            RaiseNeedsRecovery(db);
        if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED)
            Raise(errDatabaseLocked, QCoreApplication::translate("Dao", "Could not read the database; it is locked by another connection."));
        if (rc == SQLITE_CORRUPT || rc == SQLITE_NOTADB)
            Raise(errDamaged, QCoreApplication::translate("Dao", "The database is damaged: %1. Repair it before use.").arg(message));
        Raise(errEngineFailure, QCoreApplication::translate("Dao", "The engine cannot run the statement: %1.").arg(message));
    }
}

SqlStatement::~SqlStatement() { sqlite3_finalize(stmt_); }

// Returns true for each row and false once the statement is done. Every other result code raises,
// after the statement is reset so it can be bound and run again.
bool SqlStatement::Step()
{
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    sqlite3_reset(stmt_);
    // Extended codes come from Connect's sqlite3_extended_result_codes; the tests below compare
    // whole extended codes first, then the primary code in the low eight bits.
    const int code = sqlite3_extended_errcode(db_);
    const QString message = QString::fromUtf8(sqlite3_errmsg(db_));
    if (code == SQLITE_READONLY_ROLLBACK)
        RaiseNeedsRecovery(db_);
    // Errors raised from a registered function carry the engine's own error in their text.
    if (const std::optional<jet::FunctionError> error = jet::FunctionErrorOf(message))
        Raise(error->number, error->description);
    if ((code & 0xff) == SQLITE_CONSTRAINT) {
        const QString lower = message.toLower();
        // A unique or primary-key clash from any index, including a CreateSqliteIndex UNIQUE
        // index, becomes errDuplicateKey.
        if (code == SQLITE_CONSTRAINT_UNIQUE || code == SQLITE_CONSTRAINT_PRIMARYKEY)
            Raise(errDuplicateKey, QCoreApplication::translate("Dao", "The changes you requested to the table were not successful because "
                                                                      "they would create duplicate values in the index or primary key."));
        // The engine's message reads "NOT NULL constraint failed: " then the column, so the text
        // after the first colon names the field in the error.
        if (code == SQLITE_CONSTRAINT_NOTNULL) {
            const QString field = message.section(QLatin1Char(':'), 1).trimmed();
            Raise(errRequired, QCoreApplication::translate("Dao", "The field '%1' cannot contain a Null value because the Required property "
                                                                  "for this field is set to True. Enter a value in this field.").arg(field));
        }
        // ColumnSql names its checks len_<field> and zl_<field>. A 21-character value in a
        // 20-character field "City" fails "len_City"; the text after the colon is "len_City", and
        // mid(4) gives "City" for the message.
        if (code == SQLITE_CONSTRAINT_CHECK) {
            const QString name = message.section(QLatin1Char(':'), 1).trimmed();
            if (name.startsWith(QLatin1String("len_")))
                Raise(errFieldTooLong, QCoreApplication::translate("Dao", "The field '%1' is too small to accept the amount of data you "
                                                                          "attempted to add.").arg(name.mid(4)));
            if (name.startsWith(QLatin1String("zl_")))
                Raise(errZeroLength, QCoreApplication::translate("Dao", "Field '%1' cannot be a zero-length string.").arg(name.mid(3)));
        }
        // Any other constraint, including a named check of another form, ends here with the
        // engine's message in lower case.
        Raise(errEngineFailure, QCoreApplication::translate("Dao", "The change breaks a rule of the table: %1.").arg(lower));
    }
    // The engine's own failures are grouped by primary code, so every busy, read-only, corrupt,
    // I/O or full variant is caught.
    switch (code & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        Raise(errDatabaseLocked, QCoreApplication::translate("Dao", "Could not update; the database is currently locked by another connection."));
    case SQLITE_READONLY:
        // Among read-only failures only a folder that refuses the journal gets its own message;
        // the rest are errReadOnlyDatabase.
        if (code == SQLITE_READONLY_DIRECTORY)
            Raise(errCannotOpenDatabase, QCoreApplication::translate("Dao", "Cannot update: the folder of the database '%1' is read-only, so "
                                                                            "the engine cannot make its journal there.")
                                             .arg(Native(QString::fromUtf8(sqlite3_db_filename(db_, "main")))));
        Raise(errReadOnlyDatabase, QCoreApplication::translate("Dao", "Cannot update. Database or object is read-only."));
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        Raise(errDamaged, QCoreApplication::translate("Dao", "The database is damaged: %1. Repair it before use.").arg(message));
    case SQLITE_IOERR:
    case SQLITE_FULL:
        Raise(errDiskIo, QCoreApplication::translate("Dao", "Disk or network error: %1.").arg(message));
    default:
        break;
    }
    Raise(errEngineFailure, QCoreApplication::translate("Dao", "The engine failed: %1.").arg(message));
}

// Clearing the bindings as well as resetting means that parameters left unbound on the next run
// read as NULL rather than the previous run's values.
void SqlStatement::Reset()
{
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
}

void SqlStatement::Bind(int index, const TVariant& value) { BindValue(stmt_, index, value); }

// Binds a row key as a 64-bit integer directly, without building a TVariant.
void SqlStatement::BindKey(int index, qint64 key) { sqlite3_bind_int64(stmt_, index, key); }

namespace {

// Runs a statement once more with new values for ?1, ?2, ...
void StepWith(SqlStatement& statement, std::initializer_list<TVariant> values)
{
    // Values bind to ?1, ?2, ... in the order given. Only the first step runs, so this suits
    // statements that write and return no rows.
    statement.Reset();
    int index = 0;
    for (const TVariant& value : values)
        statement.Bind(++index, value);
    statement.Step();
}

// Prepares a new statement each call instead of using the cache, for writes of the catalogue that
// run rarely.
void RunWith(sqlite3* db, const QString& sql, std::initializer_list<TVariant> values)
{
    SqlStatement statement(db, sql);
    StepWith(statement, values);
}

}  // namespace

// ---- opening and creating -----------------------------------------------------------------

QString Store::MetaTable() { return QStringLiteral("__dao_meta"); }

Store::~Store() { Close(); }

// The cached statements are finalized before the connection closes, and statementsGeneration_
// moves so a KeptStatement never reuses a pointer into the cleared map. The lock file slot is let
// go only after the connection is closed.
void Store::Close()
{
    ownsSharedRead_ = false;
    sharedReadDepth_ = 0;
    // Clearing the map destroys each SqlStatement, whose destructor finalizes it while db_ is
    // still open.
    statements_.clear();
    ++statementsGeneration_;
    recentStatements_.fill({});
    freeTempTables_.clear();
    largeCopies_.clear();
    translations_.clear();
    recentTranslations_.fill({});
    if (db_) {
        sqlite3_close_v2(db_);
        db_ = nullptr;
    }
    // Releasing lock_ last keeps the lock-file slot for as long as the file is open.
    lock_.reset();
}

void Store::CheckOpen() const
{
    // Called at the start of most public methods, so a closed store raises errNotConnected rather
    // than passing a null handle to the engine.
    if (!db_)
        Raise(errNotConnected, QCoreApplication::translate("Dao", "Object invalid or no longer set."));
}

void Store::Connect(const QString& path, bool readOnly)
{
    // encodeName gives the file system's encoding of the path.
    const QByteArray name = QFile::encodeName(path);
    // A connection serves one thread at a time: the engine's objects are not shared between threads.
    const int flags = (readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE) | SQLITE_OPEN_NOMUTEX;
    const int rc = sqlite3_open_v2(name.constData(), &db_, flags, nullptr);
    if (rc != SQLITE_OK) {
        const QString message = db_ ? QString::fromUtf8(sqlite3_errmsg(db_)) : QString();
        sqlite3_close_v2(db_);
        db_ = nullptr;
        // Permission and open failures are reported as a file that cannot be opened; any other
        // failure to open is taken as damage.
        if (rc == SQLITE_READONLY || rc == SQLITE_PERM || rc == SQLITE_CANTOPEN)
            Raise(errCannotOpenDatabase, QCoreApplication::translate("Dao", "The database '%1' cannot be opened: %2.").arg(Native(path), message));
        Raise(errDamaged, QCoreApplication::translate("Dao", "The database '%1' cannot be opened: %2.").arg(Native(path), message));
    }
    // Without extended codes, Step could not tell a unique clash from a NOT NULL failure, or a
    // read-only folder from a read-only file.
    sqlite3_extended_result_codes(db_, 1);
    // A busy file is waited on for the dialect's timeout before the engine reports it as locked.
    sqlite3_busy_timeout(db_, kDialect.BusyTimeoutMilliseconds());
    // Rows are read twice when a dynaset opens (keys, then rows); mapped pages make the second
    // reading cheap. Temporary tables (snapshots) stay in memory.
    sqlite3_exec(db_, kDialect.ConnectionSettings().toUtf8().constData(), nullptr, nullptr, nullptr);
    // Registered on every connection so translated statements can call the engine's functions,
    // whose failures Step recognizes by their message.
    jet::RegisterJetFunctions(db_);
}

void Store::LoadMeta()
{
    // Files without __dao_meta are refused before any row is read from it.
    SqlStatement has(db_, kDialect.TableExistsQuery(QStringLiteral("__dao_meta")));
    has.Step();
    if (sqlite3_column_int(has.Get(), 0) == 0)
        Raise(errUnrecognizedFormat, QCoreApplication::translate("Dao", "Unrecognized database format '%1'.").arg(Native(path_)));
    SqlStatement meta(db_, QStringLiteral("SELECT key, value FROM \"__dao_meta\""));
    // Only the keys listed below are kept; unknown keys are ignored, and a missing signature
    // leaves signed_ false.
    bool signed_ = false;
    while (meta.Step()) {
        const QString key = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(meta.Get(), 0)));
        const QString value = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(meta.Get(), 1)));
        if (key == QLatin1String("signature"))
            signed_ = value == QLatin1String(kSignature);
        else if (key == QLatin1String("format"))
            formatVersion_ = value;
        else if (key == QLatin1String("collating_order"))
            collatingOrder_ = value.toInt();
        else if (key == QLatin1String("password_salt"))
            passwordSalt_ = value;
        else if (key == QLatin1String("password_hash"))
            passwordHash_ = value;
    }
    // A meta table whose signature row is missing or different fails the same way as a file
    // without one.
    if (!signed_)
        Raise(errUnrecognizedFormat, QCoreApplication::translate("Dao", "Unrecognized database format '%1'.").arg(Native(path_)));
}

void Store::CheckPassword(const QString& password) const
{
    // A database with no stored hash accepts any password, including an empty one.
    if (passwordHash_.isEmpty())
        return;
    if (HashPassword(passwordSalt_, password) != passwordHash_)
        Raise(errNotValidPassword, QCoreApplication::translate("Dao", "Not a valid password."));
}

namespace {

// An opening refused because another connection held the file's lock for longer than the
// engine waits.
[[noreturn]] void RaiseLocked(const QString& path)
{
    Raise(errDatabaseLocked, QCoreApplication::translate("Dao", "Could not open the database '%1'; another connection "
                                                                "kept it locked for longer than %2 seconds.")
                                 .arg(Native(path))
                                 .arg(kDialect.BusyTimeoutMilliseconds() / 1000));
}

// What the first bytes of a file say it is; raises for anything but an SQLite file.
void CheckHeader(const QString& path)
{
    // Refuses missing paths, folders and unreadable files with their own errors, then looks at the
    // first 100 bytes, the size of an SQLite header.
    const QFileInfo info(path);
    if (!info.exists() || !info.isFile())
        Raise(errFileNotFound, QCoreApplication::translate("Dao", "Could not find file '%1'.").arg(Native(path)));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        Raise(errCannotOpenDatabase, QCoreApplication::translate("Dao", "The database '%1' cannot be opened: %2.").arg(Native(path), file.errorString()));
    const QByteArray head = file.read(100);
    const QByteArray kind = head.mid(4, 15);
    // Files of the foreign formats named in bytes 4 to 18 get a message of their own; this test
    // comes before the SQLite test, which they would also fail.
    if (kind == "Standard Jet DB" || kind == "Standard ACE DB")
        Raise(errUnrecognizedFormat,
              QCoreApplication::translate("Dao", "Unrecognized database format '%1': it is a Jet database file, which this engine "
                                                 "cannot read.").arg(Native(path)));
    // A file shorter than 100 bytes cannot hold an SQLite header, so it is refused even when what
    // it holds begins correctly.
    if (head.size() < 100 || !head.startsWith(QByteArray("SQLite format 3\0", 16)))
        Raise(errUnrecognizedFormat, QCoreApplication::translate("Dao", "Unrecognized database format '%1'.").arg(Native(path)));
}

}  // namespace

std::shared_ptr<Store> Store::Open(const OpenArguments& arguments)
{
    // The absolute path is used for the header check, the lock file, the connection and every
    // message, so one file is never known under two spellings.
    const QString path = QFileInfo(arguments.path).absoluteFilePath();
    CheckHeader(path);
    // Refused before anything is read: someone holds the file alone, or we want it alone.
    if (LockFile::HeldExclusively(path) || (arguments.exclusive && LockFile::InUse(path)))
        Raise(errFileInUse, QCoreApplication::translate("Dao", "Could not use '%1'; file already in use.").arg(Native(path)), QStringLiteral("DAO.Workspace"));
    // The store is built before any engine work so the catch blocks below can close whatever was
    // opened, lock and connection alike.
    std::shared_ptr<Store> store(new Store);
    store->path_ = path;
    store->readOnly_ = arguments.readOnly;
    store->exclusive_ = arguments.exclusive;
    try {
        // The slot before the file: a compaction holds the file alone until its copy has the
        // name, so the file opened with the slot held is the one under the name, and no
        // compaction can put another there while the slot stays.
        store->lock_ = LockFile::Acquire(path, arguments.exclusive, LockFile::ComputerName(), arguments.userName);
        // Taking the slot can leave lock_ empty when no lock file can be made; that is refused
        // below only for writing.
        store->ConnectToFileUnderName(path, arguments.readOnly);
        store->LoadMeta();
        // Format 4.0 or later with an engine version whose third character is '5' is refused:
        // engine "3.5" cannot open format "4.0", while "3.6" can, and format "3.0" opens with
        // either.
        if (store->formatVersion_.toDouble() >= 4.0 && arguments.engineVersion.size() >= 3
            && arguments.engineVersion.at(2) == QLatin1Char('5'))
            Raise(errNotJetHere,
                  QCoreApplication::translate("Dao", "The database '%1' has format version %2, which engine version %3 cannot use; "
                                                     "open it with engine version 3.6.")
                      .arg(Native(path), store->formatVersion_, arguments.engineVersion));
        // The password is checked only after the signature, so a wrong password is never reported
        // for a file of another kind.
        store->CheckPassword(arguments.password);
        // Without its lock file nobody would see this user, and a folder that refuses one
        // refuses the journal of every write as well.
        if (!store->lock_ && !arguments.readOnly)
            Raise(errCannotOpenDatabase,
                  QCoreApplication::translate("Dao", "The database '%1' cannot be opened for writing: the lock file '%2' cannot be made "
                                                     "in its folder '%3'. The folder may be read-only; open the database read-only or "
                                                     "allow writing in the folder.")
                      .arg(Native(path), Native(LockFile::PathFor(path)), Native(QFileInfo(path).absolutePath())));
        // Exclusive locking is set on the connection only after the catalogue and password checks
        // have passed.
        if (arguments.exclusive) {
            // Other connections without a lock file slot are kept out as well.
            store->Exec(kDialect.ExclusiveLocking());
        }
        // Reload reads the catalogue last, so a store is returned only once its tables, fields,
        // indexes and queries are known.
        store->Reload();
    } catch (const EDaoError& error) {
        store->Close();
        // Any locked error raised while opening is raised again as RaiseLocked's message, which
        // names the waiting time.
        if (error.Number() == errDatabaseLocked)
            RaiseLocked(path);
        throw;
    } catch (...) {
        store->Close();
        throw;
    }
    return store;
}

void Store::ConnectToFileUnderName(const QString& path, bool readOnly)
{
    // A program that knows nothing of the lock file may still put another file under the name
    // (a copy restored over it): the file is opened again until the one opened is the one there.
    constexpr int kTries = 3;
    // Each attempt compares the file's identity before and after connecting. A file that moved in
    // between is closed and opened again, up to kTries times.
    for (int attempt = 1;; ++attempt) {
        const std::optional<FileIdentity> before = FileIdentity::Of(path);
        Connect(path, readOnly);
        StopPoint("database-opened");
        const std::optional<FileIdentity> after = FileIdentity::Of(path);
        // A missing identity before connecting never matches, so an attempt succeeds only when the
        // file existed under the name both times.
        if (before && before == after) {
            openedFile_ = *after;
            return;
        }
        // Closed directly rather than through Close, which would also drop the lock-file slot the
        // retries still need.
        sqlite3_close_v2(db_);
        db_ = nullptr;
        // A name that vanished while connecting is reported as not found rather than retried.
        if (!after)
            Raise(errFileNotFound, QCoreApplication::translate("Dao", "Could not find file '%1'.").arg(Native(path)));
        if (attempt == kTries)
            Raise(errCannotOpenDatabase,
                  QCoreApplication::translate("Dao", "The database '%1' was replaced by another file each time it was opened.")
                      .arg(Native(path)));
    }
}

std::optional<FileIdentity> FileIdentity::Of(const QString& path)
{
    // Identity is the device and inode pair; a file copied or restored over the name gets a new
    // inode even with the same content.
    struct stat info = {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return std::nullopt;
    return FileIdentity{quint64(info.st_dev), quint64(info.st_ino)};
}

QString Store::ReadFormatVersion(const QString& path)
{
    // Reads only the format version, with a connection of its own and no lock file or Store, after
    // the same header check Open uses.
    CheckHeader(path);
    sqlite3* db = nullptr;
    // The engine may hand back a handle even when opening fails, so it is closed before raising.
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close_v2(db);
        Raise(errDamaged, QCoreApplication::translate("Dao", "The database '%1' cannot be opened.").arg(Native(path)));
    }
    // A file another connection is writing is waited for as an opening waits, never taken for
    // one of another format.
    sqlite3_busy_timeout(db, kDialect.BusyTimeoutMilliseconds());
    QString version;
    sqlite3_stmt* stmt = nullptr;
    // A file without __dao_meta fails to prepare, and a meta table without a format row returns no
    // row; either leaves version empty.
    int rc = sqlite3_prepare_v2(db, "SELECT value FROM \"__dao_meta\" WHERE key='format'", -1, &stmt, nullptr);
    if (rc == SQLITE_OK) {
        rc = sqlite3_step(stmt);
        if (rc == SQLITE_ROW)
            version = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
    }
    sqlite3_finalize(stmt);
    sqlite3_close_v2(db);
    // Only a failure from the engine being busy or locked is reported as locked; every other empty
    // result is an unrecognized format.
    if ((rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED)
        RaiseLocked(path);
    if (version.isEmpty())
        Raise(errUnrecognizedFormat, QCoreApplication::translate("Dao", "Unrecognized database format '%1'.").arg(Native(path)));
    return version;
}

void Store::Create(const QString& pathIn, int collatingOrder, const QString& formatVersion, const QString& password)
{
    const QString path = QFileInfo(pathIn).absoluteFilePath();
    // Refused at once when the name is taken; the hard link below checks again for a file made
    // meanwhile.
    if (QFileInfo::exists(path))
        Raise(errDatabaseExists, QCoreApplication::translate("Dao", "Database '%1' already exists.").arg(Native(path)), QStringLiteral("DAO.Workspace"));
    // The database is built under a temporary name next to the target: the path with ".new-" and a
    // random hexadecimal number appended, so no reader ever sees a half-made file under the real
    // name.
    const QString temp = path + QStringLiteral(".new-") + QString::number(QRandomGenerator::global()->generate(), 16);
    sqlite3* db = nullptr;
    // Every failure closes the connection, removes the temporary file and its journal, and raises,
    // so nothing is left in the folder.
    auto fail = [&](const QString& why) {
        sqlite3_close_v2(db);
        QFile::remove(temp);
        QFile::remove(temp + QStringLiteral("-journal"));
        Raise(errCannotOpenDatabase, QCoreApplication::translate("Dao", "Could not create the database '%1': %2.").arg(Native(path), why),
              QStringLiteral("DAO.Workspace"));
    };
    // SQLITE_OPEN_EXCLUSIVE with CREATE fails if the temporary name already exists rather than
    // open someone else's file.
    if (sqlite3_open_v2(QFile::encodeName(temp).constData(), &db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_EXCLUSIVE, nullptr) != SQLITE_OK)
        fail(db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("no file"));
    // One script sets the rollback journal, makes the catalogue and writes the meta rows inside a
    // single BEGIN...COMMIT, so the file holds the whole catalogue or none.
    QString sql = kDialect.RollbackJournal() + QStringLiteral("; BEGIN;") + kDialect.CatalogueSchema();
    auto meta = [&](const QString& key, const QString& value) {
        sql += QStringLiteral("INSERT INTO \"__dao_meta\" VALUES(%1, %2);").arg(QuoteText(key), QuoteText(value));
    };
    meta(QStringLiteral("signature"), QString::fromLatin1(kSignature));
    meta(QStringLiteral("format"), formatVersion);
    meta(QStringLiteral("collating_order"), QString::number(collatingOrder));
    // The current time is written with 17 significant digits so the number reads back as the same
    // double.
    meta(QStringLiteral("created"), QString::number(Now(), 'g', 17));
    meta(QStringLiteral("catalog_version"), QStringLiteral("1"));
    // An empty password stores no salt or hash, which CheckPassword takes as a database without
    // one.
    if (!password.isEmpty()) {
        const QString salt = NewSalt();
        meta(QStringLiteral("password_salt"), salt);
        meta(QStringLiteral("password_hash"), HashPassword(salt, password));
    }
    sql += QStringLiteral("COMMIT;");
    char* error = nullptr;
    if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &error) != SQLITE_OK) {
        const QString why = QString::fromUtf8(error);
        sqlite3_free(error);
        fail(why);
    }
    sqlite3_close_v2(db);
    db = nullptr;
    // A hard link puts the finished file in place, refusing to replace one made meanwhile.
    if (::link(QFile::encodeName(temp).constData(), QFile::encodeName(path).constData()) != 0) {
        // The temporary file is removed whether the link failed because the name appeared
        // meanwhile or for another reason; the two cases get different errors.
        QFile::remove(temp);
        if (QFileInfo::exists(path))
            Raise(errDatabaseExists, QCoreApplication::translate("Dao", "Database '%1' already exists.").arg(Native(path)), QStringLiteral("DAO.Workspace"));
        Raise(errCannotOpenDatabase, QCoreApplication::translate("Dao", "Could not create the database '%1'.").arg(Native(path)), QStringLiteral("DAO.Workspace"));
    }
    // After a successful link the file lives on under the real name, so removing the temporary
    // name only drops the second link.
    QFile::remove(temp);
}

// ---- catalogue ----------------------------------------------------------------------------

namespace {

QString Text(sqlite3_stmt* s, int c)
{
    // The length is passed so text holding NUL characters is kept whole; a NULL column gives an
    // empty string.
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, c)), sqlite3_column_bytes(s, c));
}

}  // namespace

void Store::Reload()
{
    CheckOpen();
    std::vector<TableDefData> tables;
    {
        // Tables come back in the order of their row keys in __dao_tables, that is the order they
        // were added, which the list keeps.
        SqlStatement s(db_, QStringLiteral("SELECT name, attributes, date_created, last_updated FROM \"__dao_tables\" ORDER BY ")
                                + kDialect.RowKey());
        while (s.Step()) {
            TableDefData t;
            t.name = Text(s.Get(), 0);
            t.attributes = sqlite3_column_int(s.Get(), 1);
            t.dateCreated = sqlite3_column_double(s.Get(), 2);
            t.lastUpdated = sqlite3_column_double(s.Get(), 3);
            tables.push_back(std::move(t));
        }
    }
    // Lookups ignore case, so catalogue rows whose table name differs only in case still attach to
    // their table.
    auto find = [&](const QString& name) { return FindNamed(tables, name); };
    {
        SqlStatement s(db_, QStringLiteral("SELECT table_name, name, type, size, attributes, default_value, required,"
                                           " allow_zero_length FROM \"__dao_fields\" ORDER BY table_name, ordinal"));
        while (s.Step()) {
            // Field, property and index rows naming a table absent from __dao_tables are skipped.
            TableDefData* t = find(Text(s.Get(), 0));
            if (!t)
                continue;
            FieldDef f;
            f.name = Text(s.Get(), 1);
            f.type = sqlite3_column_int(s.Get(), 2);
            f.size = sqlite3_column_int(s.Get(), 3);
            f.attributes = sqlite3_column_int(s.Get(), 4);
            f.defaultValue = Text(s.Get(), 5);
            f.required = sqlite3_column_int(s.Get(), 6) != 0;
            f.allowZeroLength = sqlite3_column_int(s.Get(), 7) != 0;
            t->fields.push_back(std::move(f));
        }
    }
    {
        SqlStatement s(db_, QStringLiteral("SELECT table_name, field_name, name, value FROM \"__dao_field_properties\" ORDER BY ")
                                + kDialect.RowKey());
        while (s.Step()) {
            TableDefData* t = find(Text(s.Get(), 0));
            if (!t)
                continue;
            // A property row is added to every field of its table whose name matches without case.
            for (auto& f : t->fields)
                if (f.name.compare(Text(s.Get(), 1), Qt::CaseInsensitive) == 0)
                    f.properties.emplace_back(Text(s.Get(), 2), ColumnValue(s.Get(), 3, 0));
        }
    }
    {
        SqlStatement s(db_, QStringLiteral("SELECT table_name, name, is_primary, is_unique, required, ignore_nulls, fields"
                                           " FROM \"__dao_indexes\" ORDER BY table_name, ordinal"));
        while (s.Step()) {
            TableDefData* t = find(Text(s.Get(), 0));
            if (!t)
                continue;
            IndexDef i;
            i.name = Text(s.Get(), 1);
            i.primary = sqlite3_column_int(s.Get(), 2) != 0;
            i.unique = sqlite3_column_int(s.Get(), 3) != 0;
            i.required = sqlite3_column_int(s.Get(), 4) != 0;
            i.ignoreNulls = sqlite3_column_int(s.Get(), 5) != 0;
            // Index fields are stored as EncodeIndexFields' tab-separated text and decoded back
            // into name and direction.
            i.fields = DecodeIndexFields(Text(s.Get(), 6));
            t->indexes.push_back(std::move(i));
        }
    }
    // Tables made without the catalogue, and the catalogue itself as system objects.
    {
        // Column 0 of the dialect's table list is the name and column 1 the table's CREATE text.
        // Column 1 of the column list is taken as the name, 2 as the declared type and 5 as the
        // primary-key flag.
        SqlStatement s(db_, kDialect.TableListQuery());
        while (s.Step()) {
            const QString name = Text(s.Get(), 0);
            const QString createSql = Text(s.Get(), 1);
            // Tables already known from the catalogue keep their catalogue definition; only the
            // others are inferred.
            if (find(name))
                continue;
            TableDefData t;
            t.name = name;
            t.attributes = CatalogueTables().contains(name) ? int(0x80000002u) : 0;
            SqlStatement info(db_, kDialect.ColumnListQuery(name));
            while (info.Step()) {
                // Computed from the table's CREATE text, so it is the same for every column of the
                // table; InferField uses it only for an integer primary-key column.
                const bool autoInc = kDialect.DeclaresCounter(createSql);
                t.fields.push_back(InferField(Text(info.Get(), 1), Text(info.Get(), 2),
                                              sqlite3_column_int(info.Get(), 5) != 0, autoInc));
            }
            tables.push_back(std::move(t));
        }
    }
    std::vector<QueryDefData> queries;
    {
        SqlStatement s(db_, QStringLiteral("SELECT name, sql, type, date_created, last_updated FROM \"__dao_queries\" ORDER BY ")
                                + kDialect.RowKey());
        while (s.Step()) {
            QueryDefData q;
            q.name = Text(s.Get(), 0);
            q.sql = Text(s.Get(), 1);
            q.type = sqlite3_column_int(s.Get(), 2);
            q.dateCreated = sqlite3_column_double(s.Get(), 3);
            q.lastUpdated = sqlite3_column_double(s.Get(), 4);
            queries.push_back(std::move(q));
        }
    }
    // The members are replaced only after every read has succeeded, so a raise partway through
    // leaves the previous catalogue in place.
    tables_ = std::move(tables);
    queries_ = std::move(queries);
    tableInfos_.clear();
    // tableInfos_ keeps, for each table, the names, types, sizes, counter flag and Format property
    // that statement translation needs, rebuilt from the fresh lists.
    for (const auto& t : tables_) {
        jet::TableInfo info;
        info.name = t.name;
        for (const auto& f : t.fields) {
            jet::ColumnInfo c;
            c.name = f.name;
            c.type = f.type;
            c.size = f.size;
            c.counter = f.IsCounter();
            c.format = f.Property(QStringLiteral("Format")).AsString();
            info.columns.push_back(c);
        }
        tableInfos_.push_back(std::move(info));
    }
    // The data version and catalogue version recorded here are what RefreshCache later compares to
    // notice another connection's writes.
    SqlStatement version(db_, kDialect.DataVersionQuery());
    if (version.Step())
        dataVersion_ = sqlite3_column_int64(version.Get(), 0);
    version.Reset();
    catalogVersion_ = ReadCatalogVersion();
    // Moving generation_ makes Translation throw away every cached translation at its next call,
    // since they were made against the old catalogue.
    ++generation_;
}

QString Store::ReadCatalogVersion() const
{
    // An empty string when the row is missing; RefreshCache compares it as text with
    // catalogVersion_.
    SqlStatement s(db_, QStringLiteral("SELECT value FROM \"__dao_meta\" WHERE key='catalog_version'"));
    const QString v = s.Step() ? Text(s.Get(), 0) : QString();
    s.Reset();
    return v;
}

// The pointers returned point into tables_ and queries_, which every Reload replaces, so callers
// must not keep them across a schema change.
const TableDefData* Store::FindTableDef(const QString& name) const { return FindNamed(tables_, name); }

const QueryDefData* Store::FindQueryDef(const QString& name) const { return FindNamed(queries_, name); }

const jet::TableInfo* Store::FindTable(const QString& name) const
{
    return FindNamed(std::as_const(tableInfos_), name);
}

std::optional<QString> Store::FindQuery(const QString& name) const
{
    if (const QueryDefData* q = FindQueryDef(name))
        return q->sql;
    return std::nullopt;
}

void Store::TouchTable(const QString& table)
{
    // Raising catalog_version is how another connection's RefreshCache learns that the catalogue
    // changed and reloads it.
    RunWith(db_, QStringLiteral("UPDATE \"__dao_tables\" SET last_updated=?1 WHERE name=?2"), {TVariant(Now()), TVariant(table)});
    Exec(QStringLiteral("UPDATE \"__dao_meta\" SET value=value+1 WHERE key='catalog_version'"));
}

void Store::WriteTableRow(const TableDefData& table)
{
    // ?3 is bound once and used twice, so date_created and last_updated start equal.
    RunWith(db_, QStringLiteral("INSERT INTO \"__dao_tables\"(name, attributes, date_created, last_updated) VALUES(?1,?2,?3,?3)"),
            {TVariant(table.name), TVariant(table.attributes), TVariant(Now())});
}

void Store::WriteFieldRows(const QString& table, const std::vector<FieldDef>& fields)
{
    // New fields are numbered after the highest ordinal already stored: a table with ordinals 0 to
    // 3 gets 4, and a table with none gets 0 from the -1 default.
    SqlStatement count(db_, QStringLiteral("SELECT coalesce(max(ordinal),-1)+1 FROM \"__dao_fields\" WHERE table_name=?1"));
    count.Bind(1, TVariant(table));
    count.Step();
    int ordinal = sqlite3_column_int(count.Get(), 0);
    SqlStatement s(db_, QStringLiteral("INSERT OR REPLACE INTO \"__dao_fields\"(table_name, ordinal, name, type, size, attributes,"
                                       " default_value, required, allow_zero_length) VALUES(?1,?2,?3,?4,?5,?6,?7,?8,?9)"));
    SqlStatement p(db_, QStringLiteral("INSERT OR REPLACE INTO \"__dao_field_properties\"(table_name, field_name, name, value) VALUES(?1,?2,?3,?4)"));
    for (const auto& f : fields) {
        StepWith(s, {TVariant(table), TVariant(ordinal++), TVariant(f.name), TVariant(f.type), TVariant(f.size),
                     TVariant(f.attributes), TVariant(f.defaultValue), TVariant(f.required ? 1 : 0),
                     TVariant(f.allowZeroLength ? 1 : 0)});
        // Each property is written as one row per field, replacing a row with the same key if one
        // exists.
        for (const auto& prop : f.properties)
            StepWith(p, {TVariant(table), TVariant(f.name), TVariant(prop.first), prop.second});
    }
}

void Store::WriteIndexRow(const QString& table, const IndexDef& index, int ordinal)
{
    // A primary index is stored as unique and required whatever its own flags say.
    RunWith(db_,
            QStringLiteral("INSERT INTO \"__dao_indexes\"(table_name, name, ordinal, is_primary, is_unique, required,"
                           " ignore_nulls, fields) VALUES(?1,?2,?3,?4,?5,?6,?7,?8)"),
            {TVariant(table), TVariant(index.name), TVariant(ordinal), TVariant(index.primary ? 1 : 0),
             TVariant(index.unique || index.primary ? 1 : 0), TVariant(index.required || index.primary ? 1 : 0),
             TVariant(index.ignoreNulls ? 1 : 0), TVariant(EncodeIndexFields(index.fields))});
}

void Store::CreateSqliteIndex(const TableDefData& table, const IndexDef& index)
{
    // The counter is the row key already: an index on it alone needs nothing below.
    if (index.fields.size() == 1) {
        // A single-field index on the counter makes no engine index, since the counter is the row
        // key; DeleteIndex uses DROP INDEX IF EXISTS for that reason.
        const FieldDef* f = table.FindField(index.fields[0].name);
        if (f && f->IsCounter())
            return;
    }
    QStringList columns;
    for (const auto& f : index.fields)
        columns << QuoteName(f.name) + (f.descending ? QStringLiteral(" DESC") : QString());
    // UNIQUE whenever the index is unique or primary, matching what WriteIndexRow stores, so Step
    // reports a clash as errDuplicateKey.
    Exec(QStringLiteral("CREATE %1INDEX %2 ON %3(%4)")
             .arg(index.unique || index.primary ? QStringLiteral("UNIQUE ") : QString(),
                  QuoteName(SqliteIndexName(table.name, index.name)), QuoteName(table.name), columns.join(QLatin1Char(','))));
}

namespace {

QString ColumnSql(const FieldDef& f)
{
    QString sql = QuoteName(f.name) + QLatin1Char(' ') + StorageType(f.type);
    // A counter column takes the dialect's counter clause and nothing else: no NOT NULL, default
    // or checks.
    if (f.IsCounter())
        return sql + kDialect.CounterColumn();
    if (IsTextType(f.type))
        sql += kDialect.TextColumnCollation();
    // Yes/No columns are always NOT NULL. A missing default or "DEFAULT NULL" becomes DEFAULT 0,
    // so a row written without the field still holds false.
    if (f.type == dbBoolean) {
        const QString def = DefaultClause(f.defaultValue, f.type);
        sql += QStringLiteral(" NOT NULL ") + (def.isEmpty() || def == QLatin1String("DEFAULT NULL") ? QStringLiteral("DEFAULT 0") : def);
        return sql;
    }
    if (f.required)
        sql += QStringLiteral(" NOT NULL");
    const QString def = DefaultClause(f.defaultValue, f.type);
    if (!def.isEmpty())
        sql += QLatin1Char(' ') + def;
    // Text and Char fields with a size get a check named len_<field>, which Step turns into
    // errFieldTooLong with the field's name.
    if ((f.type == dbText || f.type == dbChar) && f.size > 0)
        sql += QStringLiteral(" CONSTRAINT %1 CHECK(length(%2) <= %3)")
                   .arg(QuoteName(QStringLiteral("len_") + f.name), QuoteName(f.name)).arg(f.size);
    // Text fields that refuse empty strings get a check named zl_<field>, which Step turns into
    // errZeroLength.
    if (IsTextType(f.type) && !f.allowZeroLength)
        sql += QStringLiteral(" CONSTRAINT %1 CHECK(length(%2) > 0)").arg(QuoteName(QStringLiteral("zl_") + f.name), QuoteName(f.name));
    return sql;
}

}  // namespace

void Store::CreateTable(const TableDefData& tableIn)
{
    // Every check below runs before anything is written, so a refused table leaves the file
    // untouched.
    CheckOpen();
    TableDefData table = tableIn;
    if (table.name.trimmed().isEmpty())
        Raise(errInvalidArgument, QCoreApplication::translate("Dao", "Invalid argument: a table needs a name."));
    // The name may not be an existing table or query, a name in the catalogue's __dao space, or a
    // name the engine reserves.
    if (FindTableDef(table.name) || FindQueryDef(table.name) || table.name.startsWith(QLatin1String("__dao"), Qt::CaseInsensitive)
        || kDialect.IsEngineName(table.name))
        Raise(errObjectExists, QCoreApplication::translate("Dao", "Table '%1' already exists.").arg(table.name));
    if (table.fields.empty())
        Raise(3264, QCoreApplication::translate("Dao", "No field defined--cannot append TableDef or Index."));
    QStringList columns;
    for (size_t i = 0; i < table.fields.size(); ++i) {
        // Field names are compared without case with every earlier one, so "Name" and "NAME" in
        // one table are refused.
        for (size_t j = 0; j < i; ++j)
            if (table.fields[j].name.compare(table.fields[i].name, Qt::CaseInsensitive) == 0)
                Raise(errNameInUse, QCoreApplication::translate("Dao", "Cannot define field more than once: '%1'.").arg(table.fields[i].name));
        columns << ColumnSql(table.fields[i]);
    }
    // Each index field must name a field of the new table, checked without case through FindField.
    for (const auto& index : table.indexes)
        for (const auto& f : index.fields)
            if (!table.FindField(f.name))
                Raise(errFieldNotFound, QCoreApplication::translate("Dao", "Item not found in this collection: the index '%1' names the field '%2', "
                                                                           "which the table does not have.").arg(index.name, f.name));
    WriteAtOnce(*this, [&] {
        Exec(QStringLiteral("CREATE TABLE %1(%2)").arg(QuoteName(table.name), columns.join(QStringLiteral(", "))));
        WriteTableRow(table);
        WriteFieldRows(table.name, table.fields);
        // Index ordinals follow the order of table.indexes, which Reload reads back through ORDER
        // BY ordinal.
        int ordinal = 0;
        for (const auto& index : table.indexes) {
            WriteIndexRow(table.name, index, ordinal++);
            CreateSqliteIndex(table, index);
        }
        TouchTable(table.name);
    });
    // Reload runs after the write so the new table appears in FindTableDef and in the translator's
    // table list.
    Reload();
}

void Store::DeleteTable(const QString& name)
{
    CheckOpen();
    // Tables made without the catalogue are also found here, since Reload adds them to tables_;
    // system tables are refused next.
    const TableDefData* t = FindTableDef(name);
    if (!t)
        Raise(errFieldNotFound, QCoreApplication::translate("Dao", "Item not found in this collection."));
    if (t->IsSystem())
        Raise(errOperationNotSupported, QCoreApplication::translate("Dao", "The catalogue table '%1' cannot be deleted.").arg(name));
    // The stored spelling is copied, because t points into tables_, which Reload replaces; it also
    // names the table exactly as the catalogue rows hold it.
    const QString real = t->name;
    WriteAtOnce(*this, [&] {
        Exec(QStringLiteral("DROP TABLE %1").arg(QuoteName(real)));
        // The catalogue rows of the table are removed from all four catalogue tables; __dao_tables
        // keys them by name and the others by table_name.
        for (const char* table : {"__dao_tables", "__dao_fields", "__dao_field_properties", "__dao_indexes"})
            RunWith(db_,
                    QStringLiteral("DELETE FROM \"%1\" WHERE %2=?1")
                        .arg(QLatin1String(table), QLatin1String(qstrcmp(table, "__dao_tables") == 0 ? "name" : "table_name")),
                    {TVariant(real)});
        // Raised directly rather than through TouchTable, whose UPDATE of the table's row would
        // find no row once the table is gone.
        Exec(QStringLiteral("UPDATE \"__dao_meta\" SET value=value+1 WHERE key='catalog_version'"));
    });
    Reload();
}

void Store::AddField(const QString& tableName, const FieldDef& fieldIn)
{
    CheckOpen();
    const TableDefData* t = FindTableDef(tableName);
    if (!t)
        Raise(errFieldNotFound, QCoreApplication::translate("Dao", "Item not found in this collection."));
    // A name that matches an existing field without case is refused.
    if (t->FindField(fieldIn.name))
        Raise(errObjectExists, QCoreApplication::translate("Dao", "Field '%1' already exists in table '%2'.").arg(fieldIn.name, t->name));
    // Counters are refused because the engine's counter is the row key, which only a table's first
    // definition can declare.
    if (fieldIn.IsCounter())
        Raise(errOperationNotSupported, QCoreApplication::translate("Dao", "A counter field can only be defined with its table."));
    FieldDef field = fieldIn;
    const QString table = t->name;
    // A column added later cannot demand a value of the rows already there.
    FieldDef column = field;
    // Without a default the rows already there would have no value, so the column itself stays
    // nullable. A required Text field added with no default is NOT NULL only in the catalogue,
    // while a Yes/No field still gets NOT NULL DEFAULT 0.
    if (column.type != dbBoolean && DefaultClause(column.defaultValue, column.type).isEmpty())
        column.required = false;
    WriteAtOnce(*this, [&] {
        Exec(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2").arg(QuoteName(table), ColumnSql(column)));
        // The catalogue keeps the field as requested, required flag included, even when the engine
        // column was made nullable.
        WriteFieldRows(table, {field});
        TouchTable(table);
    });
    Reload();
}

void Store::UpdateField(const QString& tableName, const QString& fieldName, const FieldDef& field)
{
    CheckOpen();
    const TableDefData* t = FindTableDef(tableName);
    if (!t || !t->FindField(fieldName))
        Raise(errFieldNotFound, QCoreApplication::translate("Dao", "Item not found in this collection."));
    const QString table = t->name;
    const FieldDef& old = *t->FindField(fieldName);
    // Only the required flag, empty strings, default and size are taken from field; its type,
    // attributes and name stay as stored.
    const bool rulesChange = old.required != field.required || old.allowZeroLength != field.allowZeroLength
                             || old.defaultValue != field.defaultValue || old.size != field.size;
    // The changed copy is built before writing, because RebuildTable makes the engine table again
    // from exactly these definitions.
    TableDefData rebuilt = *t;
    for (auto& f : rebuilt.fields)
        if (f.name.compare(fieldName, Qt::CaseInsensitive) == 0) {
            f.required = field.required;
            f.allowZeroLength = field.allowZeroLength;
            f.defaultValue = field.defaultValue;
            f.size = field.size;
        }
    WriteAtOnce(*this, [&] {
        // The engine table is rebuilt only when a rule it enforces changes; the catalogue tables
        // are never rebuilt.
        if (rulesChange && !rebuilt.IsSystem())
            RebuildTable(rebuilt);
        RunWith(db_,
                QStringLiteral("UPDATE \"__dao_fields\" SET default_value=?1, required=?2, allow_zero_length=?3, size=?4"
                               " WHERE table_name=?5 AND name=?6"),
                {TVariant(field.defaultValue), TVariant(field.required ? 1 : 0), TVariant(field.allowZeroLength ? 1 : 0),
                 TVariant(field.size), TVariant(table), TVariant(fieldName)});
        // The field's properties are replaced as a whole: the rows are deleted, then every
        // property in field is written again.
        RunWith(db_, QStringLiteral("DELETE FROM \"__dao_field_properties\" WHERE table_name=?1 AND field_name=?2"),
                {TVariant(table), TVariant(fieldName)});
        SqlStatement p(db_, QStringLiteral("INSERT INTO \"__dao_field_properties\"(table_name, field_name, name, value) VALUES(?1,?2,?3,?4)"));
        for (const auto& prop : field.properties)
            StepWith(p, {TVariant(table), TVariant(fieldName), TVariant(prop.first), prop.second});
        TouchTable(table);
    });
    Reload();
}

void Store::RebuildTable(const TableDefData& table)
{
    // SQLite cannot change a column's rules in place: the table is made again under its name,
    // keeping every row with its key and the counter's next value.
    const QString name = QuoteName(table.name);
    // The new table is built under a fixed temporary name and takes the old one's name once the
    // rows are copied.
    const QString temp = QuoteName(QStringLiteral("__dao_rebuild"));
    QStringList columns;
    // The row key is copied with the fields, so every row keeps its key and bookmarks taken before
    // the rebuild stay valid.
    QStringList names{kDialect.RowKey()};
    for (const auto& f : table.fields) {
        columns << ColumnSql(f);
        names << QuoteName(f.name);
    }
    // -1 means the table has no counter row; any stored sequence value is read before the table is
    // dropped, since dropping can remove it.
    qint64 sequence = -1;
    {
        SqlStatement seq(db_, kDialect.CounterQuery());
        seq.Bind(1, TVariant(table.name));
        if (seq.Step())
            sequence = sqlite3_column_int64(seq.Get(), 0);
        seq.Reset();
    }
    Exec(QStringLiteral("CREATE TABLE %1(%2)").arg(temp, columns.join(QStringLiteral(", "))));
    Exec(QStringLiteral("INSERT INTO %1(%2) SELECT %2 FROM %3").arg(temp, names.join(QLatin1Char(',')), name));
    Exec(QStringLiteral("DROP TABLE %1").arg(name));
    Exec(QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(temp, name));
    // The stored value is written back, first as an update, then as an insert when no row was
    // changed, so new counters continue past the old ones.
    if (sequence >= 0) {
        RunWith(db_, kDialect.RaiseCounterStatement(),
                {TVariant(table.name), TVariant(sequence)});
        if (sqlite3_changes(db_) == 0)
            RunWith(db_, kDialect.InsertCounterStatement(),
                    {TVariant(table.name), TVariant(sequence)});
    }
    // Dropping the old table removed its indexes, so each catalogue index is made again on the new
    // one.
    for (const auto& index : table.indexes)
        CreateSqliteIndex(table, index);
}

void Store::AddIndex(const QString& tableName, const IndexDef& index)
{
    CheckOpen();
    const TableDefData* t = FindTableDef(tableName);
    if (!t)
        Raise(errFieldNotFound, QCoreApplication::translate("Dao", "Item not found in this collection."));
    if (index.name.trimmed().isEmpty())
        Raise(errInvalidArgument, QCoreApplication::translate("Dao", "Invalid argument: an index needs a name."));
    if (t->FindIndex(index.name))
        Raise(errObjectExists, QCoreApplication::translate("Dao", "Index '%1' already exists.").arg(index.name));
    if (index.fields.empty())
        Raise(3264, QCoreApplication::translate("Dao", "No field defined--cannot append TableDef or Index."));
    for (const auto& f : index.fields)
        if (!t->FindField(f.name))
            Raise(errFieldNotFound, QCoreApplication::translate("Dao", "Item not found in this collection: the table '%1' has no field '%2'.")
                                        .arg(t->name, f.name));
    // Only one primary index is allowed per table; a second raises before anything is written.
    if (index.primary)
        for (const auto& other : t->indexes)
            if (other.primary)
                Raise(3283, QCoreApplication::translate("Dao", "Primary key already exists."));
    const TableDefData table = *t;
    WriteAtOnce(*this, [&] {
        // The new index is numbered after the existing ones, so it is listed last.
        WriteIndexRow(table.name, index, int(table.indexes.size()));
        CreateSqliteIndex(table, index);
        TouchTable(table.name);
    });
    Reload();
}

void Store::SetIndexStatistics(const QString& tableName, const QString& indexName, qint64 rows,
                               const std::vector<qint64>& rowsPerValue)
{
    CheckOpen();
    // Needs a writable store, and the index must be in the catalogue; the statistics are stored
    // under the engine-side index name.
    CheckWritable();
    const TableDefData* t = FindTableDef(tableName);
    const IndexDef* index = t ? t->FindIndex(indexName) : nullptr;
    if (!index)
        Raise(errNotInCollection, QStringLiteral("Item not found in this collection: no index '%1' of '%2'.")
                                      .arg(indexName, tableName));
    const QString table = t->name;
    const QString name = SqliteIndexName(t->name, index->name);
    WriteAtOnce(*this, [&] {
        // The dialect's planner statistics table is made if needed, then the index's old row is
        // cleared before the new one is added.
        Run(kDialect.PlannerStatisticsTable());
        RunWith(db_, kDialect.ClearIndexStatistics(), {TVariant(table), TVariant(name)});
        RunWith(db_, kDialect.AddIndexStatistics(),
                {TVariant(table), TVariant(name), TVariant(kDialect.IndexStatisticsText(rows, rowsPerValue))});
    });
}

void Store::DeleteIndex(const QString& tableName, const QString& indexName)
{
    CheckOpen();
    const TableDefData* t = FindTableDef(tableName);
    if (!t || !t->FindIndex(indexName))
        Raise(errFieldNotFound, QCoreApplication::translate("Dao", "Item not found in this collection."));
    const QString table = t->name;
    const QString index = t->FindIndex(indexName)->name;
    WriteAtOnce(*this, [&] {
        // IF EXISTS because a single-field index on the counter never made an engine index.
        Exec(QStringLiteral("DROP INDEX IF EXISTS %1").arg(QuoteName(SqliteIndexName(table, index))));
        RunWith(db_, QStringLiteral("DELETE FROM \"__dao_indexes\" WHERE table_name=?1 AND name=?2"),
                {TVariant(table), TVariant(index)});
        TouchTable(table);
    });
    Reload();
}

void Store::SaveQuery(const QueryDefData& query)
{
    CheckOpen();
    if (query.name.trimmed().isEmpty())
        Raise(errInvalidArgument, QCoreApplication::translate("Dao", "Invalid argument: a saved query needs a name."));
    if (FindTableDef(query.name))
        Raise(errObjectExists, QCoreApplication::translate("Dao", "Object '%1' already exists.").arg(query.name));
    WriteAtOnce(*this, [&] {
        // Looked up inside the write so an existing query keeps its stored spelling and creation
        // date.
        const QueryDefData* old = FindQueryDef(query.name);
        // The nested SELECT reuses the old row's key, so a replaced query keeps its place in the
        // list Reload reads by key; a new name selects NULL and gets a fresh key.
        RunWith(db_,
                QStringLiteral("INSERT OR REPLACE INTO \"__dao_queries\"(%1, name, sql, type, date_created, last_updated)"
                               " VALUES((SELECT %1 FROM \"__dao_queries\" WHERE name=?1),?1,?2,?3,?4,?5)")
                    .arg(kDialect.RowKey()),
                {TVariant(old ? old->name : query.name), TVariant(query.sql), TVariant(query.type),
                 TVariant(old ? old->dateCreated : Now()), TVariant(Now())});
        Exec(QStringLiteral("UPDATE \"__dao_meta\" SET value=value+1 WHERE key='catalog_version'"));
    });
    Reload();
}

void Store::DeleteQuery(const QString& name)
{
    CheckOpen();
    if (!FindQueryDef(name))
        Raise(errFieldNotFound, QCoreApplication::translate("Dao", "Item not found in this collection."));
    // No catalog_version bump here, unlike SaveQuery, so other connections see the deletion only
    // at their next Reload.
    WriteAtOnce(*this, [&] { RunWith(db_, QStringLiteral("DELETE FROM \"__dao_queries\" WHERE name=?1"), {TVariant(name)}); });
    Reload();
}

void Store::SetPassword(const QString& oldPassword, const QString& newPassword)
{
    CheckOpen();
    CheckPassword(oldPassword);
    if (readOnly_)
        Raise(errReadOnlyDatabase, QCoreApplication::translate("Dao", "Cannot update. Database or object is read-only."));
    // An empty new password removes protection: no salt or hash is written, and both rows are
    // deleted.
    const QString salt = newPassword.isEmpty() ? QString() : NewSalt();
    const QString hash = newPassword.isEmpty() ? QString() : HashPassword(salt, newPassword);
    WriteAtOnce(*this, [&] {
        Exec(QStringLiteral("DELETE FROM \"__dao_meta\" WHERE key IN ('password_salt','password_hash')"));
        if (!hash.isEmpty())
            Exec(QStringLiteral("INSERT INTO \"__dao_meta\" VALUES('password_salt', %1), ('password_hash', %2)")
                     .arg(QuoteText(salt), QuoteText(hash)));
    });
    // The in-memory copies change only after the write succeeded; a raise from it leaves the old
    // password in force on this store.
    passwordSalt_ = salt;
    passwordHash_ = hash;
}

// ---- statements and transactions ----------------------------------------------------------

void Store::Exec(const QString& sql)
{
    // Prepares the statement each time and steps it to the end, discarding rows; for statements
    // run once, such as DDL.
    CheckOpen();
    SqlStatement s(db_, sql);
    while (s.Step()) {
    }
}

namespace {

// Whether two strings share one buffer that they own: then they hold the same text for as long
// as either lives. A literal's or a raw buffer's characters are not owned and tell nothing.
bool SameOwnedText(const QString& a, const QString& b)
{
    // A literal's buffer is not mutable, so two literals with the same text never count as shared
    // here and fall through to the map lookup.
    return a.data_ptr().isMutable() && a.constData() == b.constData() && a.size() == b.size();
}

}  // namespace

SqlStatement& Store::Cached(const QString& sql)
{
    CheckOpen();
    // The ring of recent statements is checked first by buffer identity, which is cheaper than
    // hashing the text for the map.
    for (const RecentStatement& recent : recentStatements_)
        if (recent.statement && SameOwnedText(sql, recent.text)) {
            recent.statement->Reset();
            return *recent.statement;
        }
    // Each statement is prepared once per text and kept until Close or ForgetStatements; the
    // reference returned stays valid until then.
    auto it = statements_.find(sql);
    if (it == statements_.end())
        it = statements_.emplace(sql, std::make_unique<SqlStatement>(db_, sql)).first;
    else
        it->second->Reset();
    // The ring is overwritten round-robin, so the entry used longest ago is replaced.
    recentStatements_[nextRecentStatement_] = {sql, it->second.get()};
    nextRecentStatement_ = (nextRecentStatement_ + 1) % recentStatements_.size();
    return *it->second;
}

SqlStatement& Store::Cached(KeptStatement& kept)
{
    // A KeptStatement's pointer is reused only for this store and the current generation; Close
    // and ForgetStatements move the generation, which forces a fresh lookup.
    if (kept.statement_ && kept.store_ == this && kept.generation_ == statementsGeneration_) {
        CheckOpen();
        kept.statement_->Reset();
        return *kept.statement_;
    }
    SqlStatement& s = Cached(kept.sql_);
    kept.store_ = this;
    kept.statement_ = &s;
    kept.generation_ = statementsGeneration_;
    return s;
}

// Any open transaction counts, whether begun here, by a shared read or by a write.
bool Store::InTransaction() const { return db_ && sqlite3_get_autocommit(db_) == 0; }

void Store::CheckWritable() const
{
    CheckOpen();
    if (readOnly_)
        Raise(errReadOnlyDatabase, QCoreApplication::translate("Dao", "Cannot update. Database or object is read-only."));
}

void Store::BeginWrite()
{
    CheckWritable();
    // An open shared read is ended first. Otherwise the write would be taken for one inside
    // another transaction and begun as a savepoint inside the read.
    LeaveSharedRead();
    // Inside a transaction a write opens the dao_write savepoint, which Commit and Rollback end
    // alone; otherwise it begins a transaction of its own.
    Run(InTransaction() ? kDialect.Savepoint(WriteSavepoint()) : kDialect.BeginWrite());
}

void Store::BeginSharedRead()
{
    // Nested calls only count. The outermost begins a read transaction when none is open, and
    // ownsSharedRead_ records that this store began it.
    if (sharedReadDepth_++ == 0 && IsOpen() && !InTransaction()) {
        Run(QStringLiteral("BEGIN"));
        ownsSharedRead_ = true;
        sharedReadRefreshed_ = false;
    }
}

void Store::EndSharedRead()
{
    // Ends the read only when the count returns to zero; extra calls at zero change nothing.
    if (sharedReadDepth_ > 0 && --sharedReadDepth_ == 0)
        LeaveSharedRead();
}

void Store::LeaveSharedRead()
{
    // A read begun elsewhere, or already ended by BeginWrite or BeginTransaction, is not committed
    // here; the depth count is left for EndSharedRead to bring down.
    if (!ownsSharedRead_)
        return;
    ownsSharedRead_ = false;
    sharedReadRefreshed_ = false;
    // Nothing was written in it: ending it cannot fail for want of a lock.
    if (IsOpen() && InTransaction())
        Run(QStringLiteral("COMMIT"));
}

StoreRead::~StoreRead()
{
    try {
        // Errors are swallowed because a destructor must not throw.
        store_.EndSharedRead();
    } catch (const EDaoError&) {
        // Ending a read that wrote nothing gives up nothing.
    }
}

void Store::Run(const QString& sql)
{
    // The statement is reset on success and on failure, so a half-run statement never stays active
    // in the cache.
    SqlStatement& s = Cached(sql);
    try {
        while (s.Step()) {
        }
    } catch (...) {
        s.Reset();
        throw;
    }
    s.Reset();
}

std::shared_ptr<const jet::Statement> Store::Translation(const QString& jetText)
{
    // The cache is emptied when the catalogue has reloaded since it was filled, or when it holds
    // more than 256 texts.
    if (translationsGeneration_ != generation_ || translations_.size() > 256) {
        translations_.clear();
        recentTranslations_.fill({});
        translationsGeneration_ = generation_;
    }
    // Translations are shared: the same statement object is returned to every caller with the same
    // text.
    for (const RecentTranslation& recent : recentTranslations_)
        if (recent.statement && SameOwnedText(jetText, recent.text))
            return recent.statement;
    auto it = translations_.find(jetText);
    if (it == translations_.end())
        it = translations_.emplace(jetText, std::make_shared<const jet::Statement>(jet::Translate(jetText, *this))).first;
    recentTranslations_[nextRecentTranslation_] = {jetText, it->second};
    nextRecentTranslation_ = (nextRecentTranslation_ + 1) % recentTranslations_.size();
    return it->second;
}

QString Store::TakeTempTable(const QString& columnsSql)
{
    CheckOpen();
    // A pooled table of the same column layout is reused before a new one is made;
    // GiveBackTempTable emptied it when it was returned.
    if (const auto free = freeTempTables_.find(columnsSql); free != freeTempTables_.end()) {
        const QString name = free->second;
        freeTempTables_.erase(free);
        return name;
    }
    // New names are numbered by a counter that only grows, so no two tables ever share a name.
    const QString name = QStringLiteral("__dao_snap_%1").arg(++tempTableCount_);
    Exec(kDialect.CreateTempTable(QuoteName(name), columnsSql));
    return name;
}

void Store::GiveBackTempTable(const QString& columnsSql, const QString& name)
{
    if (!IsOpen())
        return;
    // Up to four empty tables of each column layout are kept; further ones are dropped.
    constexpr size_t kKeptAlike = 4;
    if (freeTempTables_.count(columnsSql) < kKeptAlike) {
        Run(QStringLiteral("DELETE FROM ") + kDialect.TempTable(QuoteName(name)));
        freeTempTables_.emplace(columnsSql, name);
        return;
    }
    // Statements naming the table are forgotten before it is dropped, so none of them is left in
    // the cache pointing at it.
    ForgetStatements(QuoteName(name));
    Exec(QStringLiteral("DROP TABLE IF EXISTS ") + kDialect.TempTable(QuoteName(name)));
}

void Store::ForgetStatements(const QString& naming)
{
    // Statements are removed by whether their text contains the given name; the ring and the
    // generation are reset so no kept pointer survives.
    recentStatements_.fill({});
    ++statementsGeneration_;
    std::erase_if(statements_, [&](const auto& entry) { return entry.first.contains(naming); });
}

void Store::BeginTransaction()
{
    CheckOpen();
    if (readOnly_)
        Raise(errReadOnlyDatabase, QCoreApplication::translate("Dao", "Cannot update. Database or object is read-only."));
    LeaveSharedRead();
    // A second BeginTransaction is refused rather than nested; writes inside it use the savepoint
    // BeginWrite opens.
    if (InTransaction())
        Raise(errInvalidOperation, QCoreApplication::translate("Dao", "Invalid operation: a transaction is already open."));
    Run(kDialect.BeginWrite());
}

void Store::CommitTransaction()
{
    CheckOpen();
    if (!InTransaction())
        Raise(errCommitWithoutBegin, QCoreApplication::translate("Dao", "Commit or Rollback without BeginTrans."));
    Run(QStringLiteral("COMMIT"));
    // epoch_ moves on each commit and rollback here and when RefreshCache sees another
    // connection's write.
    ++epoch_;
}

void Store::RollbackTransaction()
{
    CheckOpen();
    if (!InTransaction())
        Raise(errCommitWithoutBegin, QCoreApplication::translate("Dao", "Commit or Rollback without BeginTrans."));
    // Run through sqlite3_exec so a rollback failure is not raised; the transaction is ended by
    // the engine whatever happens.
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    ++epoch_;
}

void Store::Commit()
{
    if (!InTransaction())
        return;
    // Inside a held transaction (a pessimistic edit or a batch) a write ends its savepoint only.
    SqlStatement& probe = Cached(kDialect.ReleaseSavepoint(WriteSavepoint()));
    // Stepped directly rather than through Step, because releasing fails when the write began the
    // transaction with no savepoint, and that failure must not raise.
    const int rc = sqlite3_step(probe.Get());
    sqlite3_reset(probe.Get());
    // No savepoint to release means this write began the transaction, so the whole transaction is
    // committed.
    if (rc != SQLITE_DONE)
        Run(QStringLiteral("COMMIT"));
    ++epoch_;
}

void Store::Rollback()
{
    if (!InTransaction())
        return;
    char* error = nullptr;
    // When there is no dao_write savepoint to roll back to, the write began the transaction, and
    // the whole of it is rolled back instead.
    if (sqlite3_exec(db_, kDialect.RollbackToSavepoint(WriteSavepoint()).toUtf8().constData(), nullptr, nullptr, &error)
        != SQLITE_OK) {
        sqlite3_free(error);
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    ++epoch_;
}

void Store::RefreshCache()
{
    if (!db_)
        return;
    // Within a shared read no other connection can write: one look is enough.
    if (ownsSharedRead_ && sharedReadRefreshed_)
        return;
    // The dialect's data-version query gives a number that moves when the file is changed;
    // RefreshCache compares it with the value recorded at the last look.
    SqlStatement& s = Cached(kDialect.DataVersionQuery());
    qint64 version = dataVersion_;
    if (s.Step())
        version = sqlite3_column_int64(s.Get(), 0);
    s.Reset();
    // Set only when this store owns the shared read, so outside one every call looks again.
    sharedReadRefreshed_ = ownsSharedRead_;
    // A changed data version moves epoch_, but the catalogue is reloaded only when catalog_version
    // moved too, so ordinary writes do not cost a Reload.
    if (version != dataVersion_) {
        dataVersion_ = version;
        ++epoch_;
        // Another connection changed the catalogue only when its version moved.
        if (ReadCatalogVersion() != catalogVersion_)
            Reload();
    }
}

QByteArray KeyToBookmark(qint64 key)
{
    // Only the low 32 bits of the key are kept, stored least significant byte first: key 258 gives
    // bytes 02 01 00 00, and key -1 gives FF FF FF FF.
    const quint32 k = quint32(qint32(key));
    QByteArray b(4, '\0');
    b[0] = char(k & 0xff);
    b[1] = char((k >> 8) & 0xff);
    b[2] = char((k >> 16) & 0xff);
    b[3] = char((k >> 24) & 0xff);
    return b;
}

qint64 BookmarkToKey(const QByteArray& bookmark)
{
    // A bookmark shorter than four bytes gives key 0; bytes past the fourth are ignored.
    if (bookmark.size() < 4)
        return 0;
    const auto* b = reinterpret_cast<const unsigned char*>(bookmark.constData());
    // The four bytes are read back as a signed 32-bit number, so FF FF FF FF gives -1, the inverse
    // of KeyToBookmark.
    return qint32(quint32(b[0]) | (quint32(b[1]) << 8) | (quint32(b[2]) << 16) | (quint32(b[3]) << 24));
}

}  // namespace dao
