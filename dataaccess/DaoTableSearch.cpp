// The table dataset's searches: key finds, locate, lookup, the keyed finds and ranges. Every
// search but the walk of a recordset without bookmarks runs on a clone or a snapshot, so the
// table moves only when a row is found.

#include "dataaccess/DaoTable.h"
#include "dataaccess/DaoTablePrivate.h"

#include "dataaccess/DaoRecordBuffer.h"

#include "platform/dao/DaoConstants.h"
#include "platform/dao/DaoDatabase.h"
#include "platform/dao/DaoField.h"
#include "platform/dao/DaoIndex.h"
#include "platform/dao/DaoRecordset.h"
#include "platform/dao/DaoTableDef.h"
#include "platform/toolkit/Exceptions.h"

#include <QtEndian>
#include <algorithm>

using daorecord::Header;

namespace {

// SeekOnClone returns null instead of seeking when more than this many key values would be passed,
// and Locate then reports no match rather than raising.
constexpr int kMaxSeekKeys = 13;

// Closes a clone or snapshot on every path out of a search.
class RecordsetCloser {
public:
    // The pointer is held by reference, so a recordset assigned after the closer is built, as in
    // Locate and Lookup, is still closed.
    explicit RecordsetCloser(std::shared_ptr<dao::Recordset>& rs) : rs_(rs) {}
    ~RecordsetCloser()
    {
        // Nothing was opened, as when SeekOnClone returned null.
        if (!rs_)
            return;
        // A failing Close is swallowed so that, during unwinding, it cannot replace the exception
        // already in flight.
        try {
            rs_->Close();
        } catch (const Exception&) {
        }
        rs_.reset();
    }
    RecordsetCloser(const RecordsetCloser&) = delete;
    RecordsetCloser& operator=(const RecordsetCloser&) = delete;

private:
    std::shared_ptr<dao::Recordset>& rs_;
};

// Strips at most one '*' from each end, so "*ber*" becomes "ber" and "ab*" becomes "ab"; "*" alone
// becomes empty, which LocateByWalking treats as no match.
QString PartialPattern(QString wanted)
{
    if (wanted.endsWith(QLatin1Char('*')))
        wanted.chop(1);
    if (wanted.startsWith(QLatin1Char('*')))
        wanted.remove(0, 1);
    return wanted;
}

}  // namespace

// --- lists and criteria --------------------------------------------------------------------------

void TDaoTable::SetKeyFields(const QString& names) { ParseFieldList(names, d_->keyFieldList_); }

// Raises DatabaseError when the counts differ, e.g. two field names with three values, so later
// code can pair values[i] with fields[i].
void TDaoTable::SplitKeys(const QString& keyFields, const TVariant& keyValues, TStringList& fields,
                          TStringList& values) const
{
    ParseFieldList(keyFields, fields);
    KeyValuesToList(keyValues, values);
    if (fields.Count() != values.Count())
        DatabaseError(
            QStringLiteral("Number of elements in the KeyValues array must be equal to the number of fields."));
}

// Each field gives one term and the terms are joined with AND. A null key value becomes IS NULL
// and skips KeyComparison. Otherwise KeyComparison may rewrite the value, and the rewritten form
// is put back into values, so callers see what the criteria used.
QString TDaoTable::BuildCriteria(const TStrings& fields, TStrings& values, TLocateOptions options,
                                 const char* failure) const
{
    QStringList terms;
    for (int i = 0; i < fields.Count(); ++i) {
        const TField* field = FieldByName(fields.Get(i));
        if (IsNullKey(values, i)) {
            terms << CriteriaTerm(fields.Get(i), d_->useBrackets_, QStringLiteral("IS NULL"));
            continue;
        }
        QString value = values.Get(i);
        const QString comparison = KeyComparison(field->DataType(), IsGuidValidChars(field->ValidChars()), value,
                                                 options, QString::fromLatin1(failure));
        values.Put(i, value);
        terms << CriteriaTerm(fields.Get(i), d_->useBrackets_, comparison);
    }
    return terms.join(QStringLiteral(" AND "));
}

QString TDaoTable::BuildKeyCriteria(const TStrings& fields, TStrings& values) const
{
    // Key criteria use default options, so no case folding or partial match.
    return BuildCriteria(fields, values, TLocateOptions(), "Unable to build Key SQL!");
}

QString TDaoTable::BuildLocateCriteria(const TStrings& fields, TStrings& values, TLocateOptions options) const
{
    // Differs from BuildKeyCriteria only in passing the caller's options and in its failure text.
    return BuildCriteria(fields, values, options, "Unable to build Lookup Key SQL!");
}

// --- moving to a found row -----------------------------------------------------------------------

void TDaoTable::MoveToFoundRow(dao::Recordset& clone, TResyncMode mode)
{
    // The bookmark is read from the clone before any event runs. The before-scroll event fires
    // before the table moves and the after-scroll event after Resync.
    const qint32 key = ReadBookmark(clone);
    CheckBrowseMode();
    CursorPosChanged();
    DoBeforeScroll();
    const int type = clone.Type();
    // Dynaset, snapshot and dynamic clones report their own position; for table-type recordsets
    // the record number is derived from the key.
    const int recNo = type == dao::dbOpenDynaset || type == dao::dbOpenSnapshot || type == dao::dbOpenDynamic
                          ? clone.AbsolutePosition()
                          : RecNoByPosition(clone, key);
    GotoRecordKey(key);
    d_->rows_.SetCurrent(recNo);
    Resync(mode);
    DoAfterScroll();
}

// Puts a clone on the table's current row: by its key when it has one, else by its number.
static void PlaceClone(dao::Recordset& clone, qint32 key, int recNo)
{
    // A non-zero key becomes a 4-byte little-endian bookmark, e.g. 258 gives bytes 02 01 00 00.
    if (key != 0) {
        QByteArray bookmark(4, '\0');
        qToLittleEndian<qint32>(key, bookmark.data());
        clone.SetBookmark(bookmark);
        return;
    }
    // With no key the clone steps from the first row, so recNo 0 stays on the first row and 3
    // lands three rows on.
    clone.MoveFirst();
    if (recNo > 0)
        clone.Move(recNo);
}

// --- locate --------------------------------------------------------------------------------------

bool TDaoTable::SearchAllowed() const { return !IsEmpty() && !(Filtered() && OnFilterRecord) && !d_->rangeActive_; }

// Index names are tried with a '!' prefix on the field list first, then without it. With
// autoFindIndex_ an index covering the fields wins and indexName_ is only the fallback. Without it
// indexName_ wins and the field search runs only when indexName_ is empty.
QString TDaoTable::LocateIndexName(const QString& keyFields) const
{
    auto byFields = [&]() {
        QString name = FindIndexForFields(QLatin1Char('!') + keyFields);
        return name.isEmpty() ? FindIndexForFields(keyFields) : name;
    };
    if (d_->autoFindIndex_) {
        const QString name = byFields();
        return name.isEmpty() ? d_->indexName_ : name;
    }
    return d_->indexName_.isEmpty() ? byFields() : d_->indexName_;
}

// Builds one key per index column in index order, taking each value from the field whose name
// matches case-insensitively; unmatched columns stay null.
std::shared_ptr<dao::Recordset> TDaoTable::SeekOnClone(const QString& index, const TStringList& fields,
                                                       const TStringList& values, TLocateOptions options)
{
    auto table = d_->database_->DatabaseObject()->TableDefs().Item(d_->tableName_);
    dao::Fields& indexFields = table->Indexes().Item(index)->Fields();
    const int count = indexFields.Count();
    std::vector<TVariant> keys(size_t(count), TVariant::Null());
    int last = -1;
    const QStringList names = fields.ToStringList();
    for (int j = 0; j < count; ++j) {
        const QString name = indexFields.Item(j)->Name();
        const auto found = std::find_if(names.begin(), names.end(),
                                        [&](const QString& n) { return n.compare(name, Qt::CaseInsensitive) == 0; });
        if (found == names.end())
            continue;
        const int at = int(found - names.begin());
        keys[size_t(j)] = IsNullKey(values, at) ? TVariant::Null() : TVariant(values.Get(at));
        last = j;
    }
    // Keys are cut after the last matched column: for index (A,B,C) and field B alone, the keys
    // are [null, B's value] and used is 2. If no field matches, all count null keys are kept.
    const int used = last >= 0 ? last + 1 : count;
    if (used > kMaxSeekKeys)
        return nullptr;
    keys.resize(size_t(used));
    // "=" is used only when the number of fields equals the index's column count and no partial
    // key was asked for; otherwise the seek takes the first row at or after the keys.
    const QString comparison =
        fields.Count() == count && !options.testFlag(loPartialKey) ? QStringLiteral("=") : QStringLiteral(">=");
    auto clone = d_->recordset_->Clone();
    try {
        clone->SetIndex(index);
        clone->MoveFirst();
        clone->Seek(comparison, keys);
    } catch (...) {
        try {
            clone->Close();
        } catch (const Exception&) {
        }
        throw;
    }
    return clone;
}

bool TDaoTable::Locate(const QString& keyFields, const TVariant& keyValues, TLocateOptions options)
{
    // These cases return false without raising; a mismatch between field and value counts in
    // SplitKeys still raises.
    if (!SearchAllowed() || d_->batchMode_ || !d_->database_ || !d_->database_->Connected())
        return false;
    TStringList fields, values;
    SplitKeys(keyFields, keyValues, fields, values);
    // The cursor is set to the active record first, so rows_.Current() reflects the row the user
    // sees.
    InternalSetToRecord(GetActiveRecordBuffer());
    const int current = d_->rows_.Current();
    if (!d_->bookmarkable_)
        return LocateByWalking(fields, values, options);
    std::shared_ptr<dao::Recordset> clone;
    // Declared before the clone is assigned; on every exit it closes whatever clone ended up in
    // the pointer.
    RecordsetCloser closer(clone);
    if (d_->tableType_ == dao::dbOpenTable) {
        // The fields are joined with ';' to make the list passed to the index search.
        const QString index = LocateIndexName(fields.ToStringList().join(QLatin1Char(';')));
        // Table-type recordsets can only seek through an index, so a missing index is an error
        // rather than a failed search.
        if (index.isEmpty())
            DatabaseError(QStringLiteral(
                "Index Property is Empty!\r\nYou must set an index before using Locate with StandardTables"));
        clone = SeekOnClone(index, fields, values, options);
        if (!clone)
            return false;
    } else {
        const QString criteria = BuildLocateCriteria(fields, values, options);
        clone = d_->recordset_->Clone();
        clone->MoveFirst();
        // The clone starts from the table's current row before FindFirst runs.
        if (current > 0)
            clone->Move(current);
        clone->FindFirst(criteria);
    }
    if (clone->NoMatch())
        return false;
    MoveToFoundRow(*clone, TResyncMode());
    return true;
}

// Moves the table's own recordset row by row, comparing each field object's value as a string.
// Column indexes are resolved once, before the loop.
bool TDaoTable::LocateByWalking(const TStringList& fields, const TStringList& values, TLocateOptions options)
{
    const int remembered = d_->rows_.Current();
    std::vector<int> columns;
    for (int i = 0; i < fields.Count(); ++i)
        columns.push_back(FieldIndex(FieldByName(fields.Get(i))));
    const bool caseless = options.testFlag(loCaseInsensitive);
    const bool partial = options.testFlag(loPartialKey);
    auto matches = [&]() {
        for (int k = 0; k < fields.Count(); ++k) {
            QString wanted = values.Get(k);
            QString text = d_->fieldObjects_[size_t(columns[size_t(k)])]->Value().AsString();
            // Both sides are lowered, so "ROB" matches "rob".
            if (caseless) {
                wanted = wanted.toLower();
                text = text.toLower();
            }
            // Partial matching is a substring test after stripping the stars, so "*ber*" matches
            // "Robert".
            if (partial) {
                wanted = PartialPattern(wanted);
                if (wanted.isEmpty() || !text.contains(wanted))
                    return false;
            } else if (wanted != text) {
                return false;
            }
        }
        return true;
    };
    // The before-scroll event fires once for the whole walk; row counts the steps because there
    // are no bookmarks.
    CheckBrowseMode();
    CursorPosChanged();
    DoBeforeScroll();
    d_->recordset_->MoveFirst();
    for (int row = 0; !d_->recordset_->Eof(); ++row) {
        if (matches()) {
            d_->rows_.SetCurrent(row);
            Resync(TResyncMode());
            DoAfterScroll();
            return true;
        }
        d_->recordset_->MoveNext();
    }
    // No row matched: the recordset is stepped back to the remembered row, e.g. remembered 5 means
    // first row then five on, and the after-scroll event still fires to pair with the
    // before-scroll one.
    d_->recordset_->MoveFirst();
    if (remembered > 0)
        d_->recordset_->Move(remembered);
    d_->rows_.SetCurrent(remembered);
    Resync(rmExact | rmCenter);
    DoAfterScroll();
    return false;
}

// --- keyed finds ---------------------------------------------------------------------------------

bool TDaoTable::FindOnClone(const QString& keyFields, const TVariant& keyValues, int kind, TLocateOptions options)
{
    // Unlike Locate, this path does not check batch mode or the connection.
    if (!SearchAllowed())
        return false;
    TStringList fields, values;
    SplitKeys(keyFields, keyValues, fields, values);
    // Each key field is looked up by name before the cursor moves; the result itself is discarded.
    for (int i = 0; i < fields.Count(); ++i)
        (void)FieldByName(fields.Get(i));
    TRecordBuffer active = GetActiveRecordBuffer();
    InternalSetToRecord(active);
    const int current = d_->rows_.Current();
    // Without bookmarks the keyed finds return false rather than walking the table.
    if (!d_->bookmarkable_)
        return false;
    const QString criteria = BuildLocateCriteria(fields, values, options);
    std::shared_ptr<dao::Recordset> clone = d_->recordset_->Clone();
    RecordsetCloser closer(clone);
    // The clone starts on the active row, so next and previous finds search relative to the row
    // the user sees.
    PlaceClone(*clone, active ? Header(active)->key : 0, current);
    // Kind 1 is first, 2 last and 3 next; any other value searches backwards.
    switch (kind) {
    case 1: clone->FindFirst(criteria); break;
    case 2: clone->FindLast(criteria); break;
    case 3: clone->FindNext(criteria); break;
    default: clone->FindPrevious(criteria); break;
    }
    if (clone->NoMatch())
        return false;
    // Found rows are resynced exact and centred, unlike Locate's default mode.
    MoveToFoundRow(*clone, rmExact | rmCenter);
    return true;
}

bool TDaoTable::FindFirstMatch(const QString& keyFields, const TVariant& keyValues, TLocateOptions options)
{
    return FindOnClone(keyFields, keyValues, 1, options);
}

bool TDaoTable::FindLastMatch(const QString& keyFields, const TVariant& keyValues, TLocateOptions options)
{
    return FindOnClone(keyFields, keyValues, 2, options);
}

bool TDaoTable::FindNextMatch(const QString& keyFields, const TVariant& keyValues, TLocateOptions options)
{
    return FindOnClone(keyFields, keyValues, 3, options);
}

bool TDaoTable::FindPriorMatch(const QString& keyFields, const TVariant& keyValues, TLocateOptions options)
{
    return FindOnClone(keyFields, keyValues, 4, options);
}

bool TDaoTable::FindKey(const std::vector<TVarRec>& keyValues)
{
    // Values pair with keyFieldList_ by position; more values than key fields raises with the
    // first extra index, e.g. three values against two key fields gives "(2)".
    const int n = int(keyValues.size());
    QStringList names;
    for (int i = 0; i < n; ++i) {
        if (i >= d_->keyFieldList_.Count())
            throw EListError(QStringLiteral("List index out of bounds (%1)").arg(i));
        names << d_->keyFieldList_.Get(i);
    }
    TVariant values;
    // A single value is passed as a scalar and several as an array with lower bound 0, matching
    // what KeyValuesToList reads.
    if (n == 1) {
        values = VarRecToVariant(keyValues.front());
    } else {
        std::vector<TVariant> items;
        for (const TVarRec& value : keyValues)
            items.push_back(VarRecToVariant(value));
        values = TVariant::Array(std::move(items), 0);
    }
    // FindKey always searches case-insensitively and partially, starting from the first match.
    return FindFirstMatch(names.join(QLatin1Char(';')), values, loCaseInsensitive | loPartialKey);
}

void TDaoTable::SetFindRecordSearch(const QString& keyFields, const TVariant& keyValues, TLocateOptions options)
{
    // Nothing is checked here; SplitKeys validates the fields and values when FindRecord runs.
    d_->findFields_ = keyFields;
    d_->findValue_ = keyValues;
    d_->findOptions_ = options;
}

bool TDaoTable::FindRecord(bool restart, bool goForward)
{
    // With no stored fields or a null value there is nothing to search for.
    if (d_->findFields_.isEmpty() || d_->findValue_.IsNull())
        return false;
    // A restart searches from either end, otherwise from the current row in the given direction.
    if (restart)
        return goForward ? FindFirstMatch(d_->findFields_, d_->findValue_, d_->findOptions_)
                         : FindLastMatch(d_->findFields_, d_->findValue_, d_->findOptions_);
    return goForward ? FindNextMatch(d_->findFields_, d_->findValue_, d_->findOptions_)
                     : FindPriorMatch(d_->findFields_, d_->findValue_, d_->findOptions_);
}

// --- lookup --------------------------------------------------------------------------------------

TRecordBuffer TDaoTable::GetActiveRecordBuffer()
{
    // While LookupNonDataFields calculates, the lookup row wins, so calculated fields read the
    // snapshot's row instead of the table's.
    if (d_->lookupBuffer_)
        return d_->lookupBuffer_;
    // A field's old value is the row as it stood when its edit began, before it was read again.
    if (State() == dsOldValue && d_->oldValues_)
        return d_->oldValues_;
    // Outside a lookup or an old-value read, the base class's buffer is used.
    return TDataSet::GetActiveRecordBuffer();
}

TVariant TDaoTable::LookupNonDataFields(dao::Recordset& snapshot, const QString& resultFields)
{
    // The snapshot's row is fetched as the table's own would be, then calculated.
    TRecordBuffer row = AllocRecordBuffer();
    // Field objects are swapped by position for the snapshot's, up to the shorter of the two
    // lists, so FetchRecord reads the snapshot row; it runs with bookmarks off.
    std::vector<std::shared_ptr<dao::Field>> savedObjects = d_->fieldObjects_;
    const int savedRec = d_->rows_.Current();
    TVariant result;
    const TDataSetState saved = SetTempState(dsCalcFields);
    try {
        dao::Fields& fields = snapshot.Fields();
        for (int i = 0; i < fields.Count() && size_t(i) < d_->fieldObjects_.size(); ++i)
            d_->fieldObjects_[size_t(i)] = fields.Item(i);
        const bool keepBookmarks = d_->bookmarkable_;
        d_->bookmarkable_ = false;
        const bool fetched = FetchRecord(row);
        d_->bookmarkable_ = keepBookmarks;
        // The table's field objects and current row are put back before calculating; the
        // calculated fields reach the fetched row through lookupBuffer_.
        d_->fieldObjects_ = savedObjects;
        d_->rows_.SetCurrent(savedRec);
        if (fetched) {
            d_->lookupBuffer_ = row;
            GetCalcFields(row);
            result = FieldValues(resultFields);
        }
    } catch (...) {
        d_->fieldObjects_ = savedObjects;
        d_->rows_.SetCurrent(savedRec);
        d_->lookupBuffer_ = nullptr;
        RestoreState(saved);
        FreeRecordBuffer(row);
        throw;
    }
    d_->lookupBuffer_ = nullptr;
    RestoreState(saved);
    FreeRecordBuffer(row);
    // An empty result, including a failed fetch, becomes Null.
    return result.IsEmpty() ? TVariant::Null() : result;
}

TVariant TDaoTable::Lookup(const QString& keyFields, const TVariant& keyValues, const QString& resultFields)
{
    // An empty table, batch mode or no matching row all give Null.
    if (IsEmpty() || d_->batchMode_)
        return TVariant::Null();
    TStringList fields, values, results;
    SplitKeys(keyFields, keyValues, fields, values);
    ParseFieldList(resultFields, results);
    if (resultFields.trimmed().isEmpty() || results.Count() == 0)
        DatabaseError(QStringLiteral("ResultFields are not defined"));
    std::vector<int> numbers;
    bool nonData = false;
    // Every result field must exist. Its FieldNo is a 1-based position in the snapshot's fields,
    // hence number - 1 below. Any result field that is not a data field sends the whole lookup
    // through LookupNonDataFields.
    for (int i = 0; i < results.Count(); ++i) {
        const TField* field = FindField(results.Get(i));
        if (!field)
            DatabaseError(QStringLiteral("Invalid field name: ") + results.Get(i));
        numbers.push_back(field->FieldNo());
        nonData = nonData || field->FieldKind() != fkData;
    }
    TVariant result = TVariant::Null();
    const QString savedFilter = d_->recordset_->Filter();
    std::shared_ptr<dao::Recordset> snapshot;
    try {
        // The closer is inside the try block, so the snapshot is closed before the filter is
        // restored on both paths.
        RecordsetCloser closer(snapshot);
        // The snapshot is opened from the table's recordset with the key criteria as its filter.
        d_->recordset_->SetFilter(BuildKeyCriteria(fields, values));
        d_->database_->Idle();
        snapshot = d_->recordset_->OpenRecordset(dao::dbOpenSnapshot, dao::dbDenyRead);
        // Bof and Eof together mean the snapshot has no rows.
        if (!(snapshot->Bof() && snapshot->Eof())) {
            snapshot->MoveFirst();
            if (nonData) {
                result = LookupNonDataFields(*snapshot, resultFields);
            } else if (numbers.size() == 1) {
                result = snapshot->Fields().Item(numbers.front() - 1)->Value();
            } else {
                std::vector<TVariant> items;
                for (int number : numbers)
                    items.push_back(snapshot->Fields().Item(number - 1)->Value());
                result = TVariant::Array(std::move(items), 0);
            }
        }
    } catch (...) {
        // The table's own recordset keeps its filter whatever went wrong.
        d_->recordset_->SetFilter(savedFilter);
        throw;
    }
    d_->recordset_->SetFilter(savedFilter);
    return result;
}

// --- ranges --------------------------------------------------------------------------------------

void TDaoTable::AllocRangeBuffers()
{
    // Any existing buffers are freed first, so repeated calls do not leave old buffers behind.
    FreeRangeBuffers();
    d_->rangeStart_ = AllocRecordBuffer();
    d_->rangeEnd_ = AllocRecordBuffer();
}

void TDaoTable::FreeRangeBuffers()
{
    FreeRecordBuffer(d_->rangeStart_);
    FreeRecordBuffer(d_->rangeEnd_);
}

// Stores the text at the field's index in the buffer's text list. A null buffer, meaning no range
// buffers were allocated, raises the closed-dataset error, and an index outside the list raises
// invalid field name.
void TDaoTable::SetRangeText(TRecordBuffer buffer, const QString& fieldName, const QString& text)
{
    if (!buffer)
        DatabaseError(QStringLiteral("Cannot perform this operation on a closed dataset"));
    const int index = FieldIndex(FieldByName(fieldName));
    TDaoRecordTexts& texts = *Header(buffer)->texts;
    if (index < 0 || size_t(index) >= texts.Count())
        DatabaseError(QStringLiteral("Invalid field name: ") + fieldName);
    texts.SetText(size_t(index), text);
}

void TDaoTable::SetRangeStart(const QString& fieldName, const QString& text)
{
    SetRangeText(d_->rangeStart_, fieldName, text);
}

void TDaoTable::SetRangeEnd(const QString& fieldName, const QString& text) { SetRangeText(d_->rangeEnd_, fieldName, text); }

void TDaoTable::ApplyRange()
{
    auto joined = [](TRecordBuffer buffer) {
        if (!buffer)
            return QString();
        QStringList lines;
        TDaoRecordTexts& texts = *Header(buffer)->texts;
        for (size_t i = 0; i < texts.Count(); ++i)
            lines << texts.Text(i);
        return lines.join(QLatin1Char('\n')).trimmed();
    };
    // The range is active only when both the start and the end hold some non-blank text; a start
    // holding only spaces leaves it inactive.
    d_->rangeActive_ = !joined(d_->rangeStart_).isEmpty() && !joined(d_->rangeEnd_).isEmpty();
    // The row count, the views and the cursor are refreshed, ending on the first row.
    d_->rows_.CountChanged();
    CheckBrowseMode();
    DataEvent(deDataSetChange, 0);
    First();
}

bool TDaoTable::RecordInRange(TRecordBuffer buffer) const
{
    // A record is in range when it is not below the start key and not above the end key.
    return CompareRecordToKey(buffer, d_->rangeStart_, 1) >= 0 && CompareRecordToKey(buffer, d_->rangeEnd_, 2) <= 0;
}

// Walks the data fields in order, comparing only those whose key text is set. Each comparison
// overwrites result, and the walk stops once the record is below the start (kind 1) or above the
// end (kind 2). With null buffers or no key text the result is 0, which counts as in range.
int TDaoTable::CompareRecordToKey(TRecordBuffer record, TRecordBuffer key, int kind) const
{
    int result = 0;
    if (!record || !key)
        return result;
    for (const TField* field : Fields()) {
        const int index = FieldIndex(field);
        if (field->FieldKind() != fkData || index < 0)
            continue;
        const QString keyText = FieldText(key, index);
        const QString recordText = FieldText(record, index);
        if (keyText.isEmpty())
            continue;
        // An empty record value counts as below the start and above the end, so it is out of range
        // for either bound. With start A="10", record A="" gives -1 and the walk stops.
        result = recordText.isEmpty() ? (kind == 1 ? -1 : 1) : CompareFieldText(recordText, keyText, field->DataType());
        if ((kind == 1 && result < 0) || (kind == 2 && result > 0))
            break;
    }
    return result;
}
