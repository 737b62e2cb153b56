/*
 * Keeps a dataset's rows in memory. Rows live in a TMemRowStore that attached tables share through
 * a shared pointer. Each table keeps its own TMemIndexes, and the current index plus position_
 * make up the cursor. Record buffers are TMemRow copies shaped by layout_, which is built from the
 * field defs at open. A row's visibility combines an update-status filter, a key range, a master
 * key, OnFilterRecord and a parsed filter expression that is evaluated straight from the parser's
 * node data. Posts, deletes, transactions and check points change the store under its lock, update
 * the indexes of every open table on that store, keep older row versions for rollback and log to
 * an optional journal, while saving and loading go through TMemTableFormats.
 */
#include "memtable/MemTable.h"

#include "memtable/MemBlob.h"
#include "memtable/MemDeltaHandler.h"
#include "memtable/MemJournal.h"

#include "platform/os/CodePage1251.h"
#include "platform/toolkit/DateTime.h"
#include "platform/toolkit/ExprParser.h"
#include "platform/toolkit/Filer.h"

#include <QFileInfo>

#include <QRegularExpression>
#include <QtEndian>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

// A bookmark names its row: record id + 1 and the record no, so that it still finds the same
// row after inserts, deletes and index switches, and never a later row in a reused slot.
struct BookmarkData {
    // Record id + 1, so a valid value is at least 1; InternalGotoBookmark and BookmarkValid reject
    // anything below 1 or above the store's slot count before reading a slot.
    qint32 Bookmark = -1;
    // Compared with the RecordNo of the row in the slot, so a bookmark finds its row only while
    // that slot still holds the same record.
    qint32 RecordNo = -1;
};
// InternalOpen passes this size to the base dataset and BookmarkValid compares bookmark lengths
// against it, so both fields must stay 4 bytes each with no padding.
static_assert(sizeof(BookmarkData) == 8);

// Copies through memcpy instead of casting, so a bookmark buffer with any alignment can be read;
// the caller must supply at least 8 bytes.
BookmarkData ReadBookmark(const void* data)
{
    BookmarkData b;
    std::memcpy(&b, data, sizeof b);
    return b;
}

// Writes the raw bytes of v in native byte order at an address that may be unaligned, which is why
// memcpy is used for slot values.
template <typename T>
void WriteValue(quint8* value, T v)
{
    std::memcpy(value, &v, sizeof v);
}

// Frees a scratch row when the scope ends.
class ScratchRow {
public:
    // Allocates from the same layout that later frees the row, so the row fits the layout's
    // current size; only a reference is kept, so the layout must outlive this object.
    explicit ScratchRow(const TMemRecordLayout& layout) : layout_(layout), row_(layout.AllocRow()) {}
    ~ScratchRow() { layout_.FreeRow(row_, false); }
    // Copying is deleted so that no row is freed twice.
    ScratchRow(const ScratchRow&) = delete;
    ScratchRow& operator=(const ScratchRow&) = delete;
    TMemRow* get() const { return row_; }

private:
    const TMemRecordLayout& layout_;
    TMemRow* row_;
};

}  // namespace

// --- construction -------------------------------------------------------------------------------

TCustomMemTable::TCustomMemTable(QObject* owner)
    : TDataSet(owner), store_(std::make_shared<TMemRowStore>()), indexes_(this), masterLink_(this)
{
    // The cursor starts in row order; SetIndexName, SetIndexFieldNames, SwitchToIndex and
    // InternalClose fall back to this same index.
    currentIndex_ = indexes_.RowOrderIndex();
    // The master link's change and disable events are routed to MasterChanged and MasterDisabled,
    // which rebuild the master key and move to the first row.
    masterLink_.OnMasterChange = [this](TMasterDataLink*) { MasterChanged(); };
    masterLink_.OnMasterDisable = [this](TMasterDataLink*) { MasterDisabled(); };
}

TCustomMemTable::~TCustomMemTable()
{
    // Set first so that DoBeforeClose, reached through Close below, skips the base BeforeClose
    // event.
    destroying_ = true;
    // The persistent file is written as at any close; a destructor passes no error on, so the
    // application's handler hears of a failed save.
    if (Active()) {
        try {
            SavePersistentFile();
        } catch (...) {
            HandleException(std::current_exception());
        }
    }
    Destroying();
    try {
        Close();
    } catch (...) {
        // A destructor passes nothing on; the rows are freed below either way.
    }
    // If Close threw before InternalClose cleared cursorOpen_, the rows are freed here, without
    // journaling, so none stays behind.
    if (cursorOpen_) {
        cursorOpen_ = false;
        ClearRows(false);
    }
    journal_.reset();
    SetDeltaHandler(nullptr);
    // Tables attached to this one are detached and each gets a fresh empty store, because this
    // table's store goes away with it.
    DetachAll();
    // This table is removed from its owner's list under the owner's lock, because the owner walks
    // that list in IndexedTables, ClearRows and RefreshAttachedTables.
    if (attachedTo_) {
        std::lock_guard guard(attachedTo_->attachedLock_);
        auto& list = attachedTo_->attached_;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
        attachedTo_ = nullptr;
    }
    masterLink_.SetDataSource(nullptr);
    // The range and master key rows came from layout_.AllocRow, so they are freed through the same
    // layout.
    FreeKeyRows();
}

// --- properties ---------------------------------------------------------------------------------

void TCustomMemTable::SetEnableIndexes(bool value)
{
    // Setting the value it already has does nothing, so no indexes are rebuilt.
    if (enableIndexes_ == value) return;
    enableIndexes_ = value;
    // Turning indexes on while open rebuilds every index marked invalid and redisplays the rows in
    // browse mode; turning them off changes nothing here.
    if (value && cursorOpen_) {
        RebuildStaleIndexes();
        if (Active() && State() == dsBrowse) Resync(TResyncMode());
    }
}

void TCustomMemTable::SetIndexFieldNames(const QString& names)
{
    // Before open only the text is kept; DoAfterOpen applies it once the cursor exists.
    if (!cursorOpen_) {
        indexFieldNames_ = names;
        return;
    }
    if (names.isEmpty()) {
        SwitchToIndex(indexes_.RowOrderIndex());
        return;
    }
    // An unknown field list leaves the current index in place without raising an error.
    if (TMemIndex* index = indexes_.IndexByFieldNames(names)) SwitchToIndex(index);
}

void TCustomMemTable::SetIndexName(const QString& name)
{
    if (!cursorOpen_) {
        indexName_ = name;
        return;
    }
    // Unlike SetIndexFieldNames, an unknown name reaches SwitchToIndex as null, which
    // SwitchToIndex turns into row order.
    SwitchToIndex(name.isEmpty() ? indexes_.RowOrderIndex() : indexes_.IndexByName(name));
}

void TCustomMemTable::Sort()
{
    CheckActive();
    TMemIndexOptions options;
    options.Descending = sortOptions_.testFlag(mtcoDescending);
    options.CaseInsensitive = sortOptions_.testFlag(mtcoCaseInsensitive);
    auto* host = static_cast<TMemIndexHost*>(this);
    // The sort index is made internal, so SwitchToIndex clears IndexName and IndexFieldNames for
    // it and CheckIndexes never deletes it for lacking an IndexDef.
    auto index = std::make_unique<TMemIndex>(host, QStringLiteral("__MT__SORT"), sortFields_, options);
    index->SetInternal(true);
    index->SetFieldList(BuildFieldList(sortFields_));
    // The index is filled before it joins the list and becomes current, so the switch shows sorted
    // rows at once.
    index->Rebuild();
    // The previous sort index is deleted only after the switch, so currentIndex_ never points at a
    // deleted index; SwitchToIndex leaves it alone because sortIndex_ already names the new one.
    TMemIndex* previous = sortIndex_;
    sortIndex_ = indexes_.AddIndex(std::move(index));
    SwitchToIndex(sortIndex_);
    if (previous) indexes_.DeleteIndex(previous);
}

void TCustomMemTable::DropSortIndex()
{
    // The cursor falls back to row order before the index is deleted, so currentIndex_ never
    // dangles; position_ is left as it is.
    if (!sortIndex_) return;
    if (currentIndex_ == sortIndex_) currentIndex_ = indexes_.RowOrderIndex();
    indexes_.DeleteIndex(sortIndex_);
    sortIndex_ = nullptr;
}

// --- record layout -------------------------------------------------------------------------------

TMemSlotKind TCustomMemTable::SlotKindOf(TFieldType type)
{
    // Maps a field type to how its value is stored in a row. FixedChar and WideString share Text,
    // AutoInc shares Integer and Currency shares Float, while every type not listed, blobs
    // included, is kept as a Blob slot holding a pointer.
    switch (type) {
    case ftString:
    case ftFixedChar:
    case ftWideString: return TMemSlotKind::Text;
    case ftSmallint: return TMemSlotKind::SmallInt;
    case ftWord: return TMemSlotKind::Word;
    case ftBoolean: return TMemSlotKind::Boolean;
    case ftInteger:
    case ftAutoInc: return TMemSlotKind::Integer;
    case ftFloat:
    case ftCurrency: return TMemSlotKind::Float;
    case ftDate: return TMemSlotKind::Date;
    case ftTime: return TMemSlotKind::Time;
    case ftDateTime: return TMemSlotKind::DateTime;
    case ftLargeint: return TMemSlotKind::LargeInt;
    case ftBCD: return TMemSlotKind::Bcd;
    case ftBytes: return TMemSlotKind::Bytes;
    case ftVarBytes: return TMemSlotKind::VarBytes;
    default: return TMemSlotKind::Blob;
    }
}

namespace {
// Lists the types this table refuses in CheckFieldDefTypes, LayoutDefs and BuildFieldList; ADT and
// array pass here and are handled by those callers.
bool IsSupportedType(TFieldType type)
{
    switch (type) {
    case ftUnknown:
    case ftCursor:
    case ftReference:
    case ftDataSet:
    case ftOraBlob:
    case ftOraClob:
    case ftVariant:
    case ftInterface:
    case ftIDispatch:
    case ftGuid: return false;
    default: return true;
    }
}
}  // namespace

void TCustomMemTable::CheckFieldDefTypes(const TFieldDefs& defs)
{
    for (int i = 0; i < defs.Count(); ++i) {
        TFieldDef* def = defs.Items(i);
        if (!IsSupportedType(def->DataType()))
            MemTableError(MemTableTexts::FieldTypeNotSupported(def->Name(), def->Name(), int(def->DataType())));
        // Child defs are checked too, so an unsupported type nested inside an ADT or array is
        // refused before open goes on.
        if (def->HasChildDefs()) CheckFieldDefTypes(def->ChildDefs());
    }
}

// Adds one slot per leaf field in definition order; SlotOf and GetFieldData index slots by
// FieldNo, so this walk must visit fields in the order their FieldNo values run.
void TCustomMemTable::LayoutDefs(const TFieldDefs& defs)
{
    for (int i = 0; i < defs.Count(); ++i) {
        TFieldDef* def = defs.Items(i);
        const TFieldType type = def->DataType();
        if (!IsSupportedType(type))
            MemTableError(MemTableTexts::FieldTypeNotSupported(def->Name(), def->Name(), int(type)));
        if (type == ftADT) {
            // An ADT takes no slot of its own; its children are laid out in its place.
            if (def->HasChildDefs()) LayoutDefs(def->ChildDefs());
        } else if (type == ftArray) {
            // An array of Size n repeats its child layout n times, so Size 3 with two child fields
            // adds six slots; an array without child defs adds none.
            for (int n = 0; n < def->Size() && def->HasChildDefs(); ++n) LayoutDefs(def->ChildDefs());
        } else {
            const TMemSlotKind kind = SlotKindOf(type);
            // A blob slot holds only a TMemBlob pointer; every other kind holds the field's data
            // size.
            const int size = kind == TMemSlotKind::Blob ? int(sizeof(TMemBlob*)) : FieldDataSize(type, def->Size());
            layout_.AddSlot(kind, size);
        }
    }
}

void TCustomMemTable::BuildLayout()
{
    // The layout is cleared first so that reopening does not append slots to the old layout.
    layout_.Clear();
    LayoutDefs(FieldDefs());
    // Calculated fields are placed after the data area, which is why calc reads and writes use
    // row->Data + DataSize().
    layout_.SetCalcFieldsSize(CalcFieldsSize());
}

TMemSlot TCustomMemTable::SlotOf(const TField* field) const
{
    // A data field whose FieldNo lies within the layout uses its prepared slot; calculated and
    // lookup fields get a slot placed in the calc area after the data, at the field's Offset.
    if (field->FieldNo() > 0 && field->FieldNo() <= layout_.SlotCount()) return layout_.Slot(field->FieldNo());
    return TMemRecordLayout::CalcSlot(SlotKindOf(field->DataType()), field->DataSize(), layout_.DataSize(),
                                      field->Offset());
}

// --- opening and closing -------------------------------------------------------------------------

void TCustomMemTable::InternalInitFieldDefs()
{
    // An attached table copies the owner's defs, asking an inactive owner to build its defs first.
    if (attachedTo_) {
        if (!attachedTo_->Active()) attachedTo_->InitFieldDefs();
        FieldDefs().Assign(attachedTo_->FieldDefs());
    } else if (FieldCount() > 0 && !DefaultFields()) {
        FieldDefs().Clear();
        for (TField* field : Fields())
            if (field->FieldKind() == fkData)
                FieldDefs().Add(field->FieldName(), field->DataType(), field->Size(), field->Required());
    }
    ResetAutoInc();
}

void TCustomMemTable::ResetAutoInc()
{
    // Only the first AutoInc data field gets the counter; any later one is ignored.
    autoIncField_ = nullptr;
    for (TField* field : Fields())
        if (field->DataType() == ftAutoInc && field->FieldKind() == fkData) {
            autoIncField_ = field;
            break;
        }
    // Attached tables share one counter; it starts again only with the store empty.
    if (!attachedTo_ && store_->IsEmpty()) store_->HighestAutoInc = -1;
}

void TCustomMemTable::InternalOpen()
{
    InitFieldDefs();
    CheckFieldDefTypes(FieldDefs());
    // Fields are created from the defs only when none exist; DefaultFields then makes close and a
    // failed open destroy them.
    if (FieldCount() == 0) CreateFields();
    try {
        BindFields(true);
        BuildLayout();
        ResetAutoInc();
        // Position -1 lies before the first row, so GetRecord with gmCurrent reports BOF until the
        // cursor moves.
        position_ = -1;
        SetBookmarkSize(int(sizeof(BookmarkData)));
        // From here on the rows and indexes count as usable: setters such as SetIndexName,
        // SetFilterText and SetEnableJournal act at once only while cursorOpen_ is set.
        cursorOpen_ = true;
        CreateIndexes();
        RebuildStaleIndexes();
        // A journal is created at open only if journaling is enabled and none exists yet.
        if (enableJournal_ && !journal_) CreateJournal();
    } catch (...) {
        // A failed open leaves the table as it was before it.
        cursorOpen_ = false;
        EmptyIndexes();
        BindFields(false);
        if (DefaultFields()) DestroyFields();
        throw;
    }
    // destroying_ is cleared only after a successful open, so DoBeforeClose raises the base event
    // again for this table.
    destroying_ = false;
}

void TCustomMemTable::InternalClose()
{
    // The sort index is dropped at close, so an order made with Sort does not last across a
    // reopen.
    DropSortIndex();
    currentIndex_ = indexes_.RowOrderIndex();
    // An attached table only forgets its index entries, because the rows belong to the shared
    // store; the owner frees the rows, and ClearRows first empties every attached table's indexes.
    if (attachedTo_)
        EmptyIndexes();
    else
        ClearRows(false);
    cursorOpen_ = false;
    // An open transaction's level is dropped together with the journal, without a Commit or
    // Rollback running.
    transactionLevel_ = 0;
    journal_.reset();
    position_ = -1;
    // These pointers were only borrowed from Lookup and RowVisible, so they are nulled and not
    // freed.
    overrideRow_ = nullptr;
    filterRow_ = nullptr;
    rangeActive_ = false;
    indexFieldList_.clear();
    FreeKeyRows();
    BindFields(false);
    if (DefaultFields()) DestroyFields();
    autoIncField_ = nullptr;
}

void TCustomMemTable::FreeKeyRows()
{
    // Each of the three key rows is freed and nulled, so SetRange and MasterChanged allocate new
    // ones the next time they need them.
    for (TMemRow** row : {&rangeStart_, &rangeEnd_, &masterKey_}) {
        if (*row) layout_.FreeRow(*row, false);
        *row = nullptr;
    }
}

void TCustomMemTable::DoAfterOpen()
{
    // A nested call while the steps below are running returns at once, without raising the base
    // AfterOpen event a second time.
    if (inAfterOpen_) return;
    inAfterOpen_ = true;
    try {
        // IndexFieldNames wins over IndexName when both were set before open; with neither set, an
        // attached table drops indexes that have no IndexDef and adds any that are missing.
        if (!indexFieldNames_.isEmpty())
            SetIndexFieldNames(indexFieldNames_);
        else if (!indexName_.isEmpty())
            SetIndexName(indexName_);
        else if (attachedTo_)
            CheckIndexes();
        if (hasFormData_) {
            const QByteArray data = formData_;
            // The form data is taken and cleared before it is loaded, so it is used only once,
            // even when the load throws.
            hasFormData_ = false;
            formData_.clear();
            if (storeDataOnForm_ && !data.isEmpty()) {
                TMemoryStream stream(data);
                LoadBinaryFromStream(stream);
            }
        }
        // The persistent file is read after any form data.
        LoadPersistentFile();
        // The filter is parsed only now, because its field lookup needs open fields; before open,
        // SetFilterText stores the text only.
        if (!Filter().trimmed().isEmpty()) BuildFilter(Filter());
        // A master already open gives its key now, not only at its next move.
        if (masterLink_.Active() && masterLink_.FieldCount() > 0)
            MasterChanged();
        else if (Filtered() && (filter_ || OnFilterRecord))
            Resync(TResyncMode());
    } catch (...) {
        // The guard is reset before rethrowing, so a later open can run these steps again.
        inAfterOpen_ = false;
        throw;
    }
    inAfterOpen_ = false;
    // The base AfterOpen event fires only after the index, data, filter and master setup have all
    // succeeded.
    TDataSet::DoAfterOpen();
}

// --- rows ----------------------------------------------------------------------------------------

TRecordBuffer TCustomMemTable::AllocRecordBuffer() { return BufferOf(layout_.AllocRow()); }

void TCustomMemTable::FreeRecordBuffer(TRecordBuffer& buffer)
{
    if (buffer) layout_.FreeRow(RowOf(buffer), false);
    // The caller's handle is nulled so that the buffer cannot be freed twice.
    buffer = nullptr;
}

void TCustomMemTable::InternalInitRecord(TRecordBuffer buffer)
{
    TMemRow* row = RowOf(buffer);
    layout_.InitRow(row);
    // A new record shares nothing with the row the buffer showed before.
    row->UpdateStatus = musUnmodified;
    row->OlderVersion = nullptr;
    // RecordID -1 makes StoredRowOf return null for the new record, so InternalSetToRecord and
    // CurrentRow find no stored row behind it.
    row->RecordID = -1;
    row->RecordNo = -1;
    row->RecNoStamp = -1;
}

void TCustomMemTable::ClearCalcFields(TRecordBuffer buffer)
{
    if (buffer) layout_.ClearCalcArea(RowOf(buffer));
}

void TCustomMemTable::CalcIndexRow(TMemRow* row)
{
    // Index and filter code call this to fill the calculated key fields of a row before comparing
    // it; a row without a calc area is left as it is.
    if (HoldsCalcArea(row)) GetCalcFields(BufferOf(row));
}

TMemRow* TCustomMemTable::ActiveRow() const
{
    // An empty window in browse mode means there is no record; in edit or insert states the active
    // buffer is returned even when the window is empty.
    if (WindowRecordCount() == 0 && State() == dsBrowse) return nullptr;
    return RowOf(ActiveBuffer());
}

TMemRow* TCustomMemTable::CurrentRow()
{
    // Lookup sets overrideRow_ so that FieldValues reads a found row without moving the cursor; it
    // wins over every state.
    if (overrideRow_) return overrideRow_;
    switch (State()) {
    case dsBrowse:
    case dsBlockRead: return WindowRecordCount() == 0 ? nullptr : RowOf(ActiveBuffer());
    case dsEdit:
    case dsInsert:
    case dsNewValue:
    case dsCurValue: return RowOf(ActiveBuffer());
    case dsSetKey: return RowOf(KeyBuffer());
    case dsCalcFields: return RowOf(CalcBuffer());
    // RowVisible points filterRow_ at the stored row it is testing, so field reads during
    // filtering see that row instead of the filter buffer.
    case dsFilter: return filterRow_ ? filterRow_ : RowOf(FilterBuffer());
    case dsOldValue: {
        TMemRow* active = RowOf(ActiveBuffer());
        if (!active) return nullptr;
        // A row with a saved older version reports that version's values as its old values.
        if (active->OlderVersion) return active->OlderVersion;
        // While editing, the stored row still holds the values from before the edit.
        if (TMemRow* stored = StoredRowOf(active)) return stored;
        return active;
    }
    default: return nullptr;
    }
}

TRecordBuffer TCustomMemTable::GetActiveRecordBuffer() { return BufferOf(CurrentRow()); }

bool TCustomMemTable::GetCurrentRecord(TRecordBuffer buffer)
{
    TMemRow* active = ActiveRow();
    if (!cursorOpen_ || !active || !buffer) return false;
    TMemRow* target = RowOf(buffer);
    // The data is copied first and the identity after it, so the target buffer can find the stored
    // row again through StoredRowOf.
    layout_.CopyRowInto(active, target);
    target->RecordID = active->RecordID;
    target->RecordNo = active->RecordNo;
    return true;
}

TMemRow* TCustomMemTable::StoredRowOf(const TMemRow* buffer) const
{
    // A buffer names its stored row by slot (RecordID) and RecordNo. The result is null for a new
    // buffer (RecordID below 0), an empty slot, or a slot that now holds another record; for
    // example, a buffer with {RecordID 4, RecordNo 17} gives null when slot 4 holds RecordNo 21.
    if (!buffer || buffer->RecordID < 0) return nullptr;
    TMemRow* row = store_->Slot(buffer->RecordID);
    return (row && row->RecordNo == buffer->RecordNo) ? row : nullptr;
}

int TCustomMemTable::PositionOf(const TMemRow* row, int hint) const
{
    if (!row) return -1;
    // The hint, usually RecNoStamp - 1, is used only when the current index really holds this row
    // at that position; otherwise the index searches. For example, RecNoStamp 5 tries position 4
    // first.
    if (hint >= 0 && hint < currentIndex_->Count() && currentIndex_->Row(hint) == row) return hint;
    return currentIndex_->FindRowPosition(row);
}

// Steps position_ through the current index until a visible row turns up: gmNext and gmPrior skip
// hidden rows, while gmCurrent on a hidden row returns grError. position_ may sit at -1 (BOF) or
// at count (EOF).
TGetResult TCustomMemTable::GetRecord(TRecordBuffer buffer, TGetMode mode, bool doCheck)
{
    TMemRow* target = RowOf(buffer);
    for (;;) {
        const int count = currentIndex_->Count();
        switch (mode) {
        case gmCurrent:
            if (position_ < 0) return grBOF;
            if (position_ >= count) return grEOF;
            break;
        case gmNext:
            // There is no next row after position count - 1; with an empty index and position -1
            // this also gives EOF.
            if (position_ >= count - 1) return grEOF;
            ++position_;
            break;
        case gmPrior:
            if (position_ < 1) return grBOF;
            // A position left past the end is clamped first so that it steps back onto the last
            // row: position 9 with 5 rows becomes 5, then 4.
            if (position_ > count) position_ = count;
            --position_;
            break;
        }
        TMemRow* row = currentIndex_->Row(position_);
        if (!RowVisible(row)) {
            if (mode == gmCurrent) return grError;
            continue;
        }
        layout_.CopyRowInto(row, target);
        // RecNoStamp is the 1-based position in the current index and serves as RecNo and as the
        // position hint; Bookmark is RecordID + 1.
        target->RecNoStamp = position_ + 1;
        target->Bookmark = row->RecordID + 1;
        target->BookmarkFlag = bfCurrent;
        target->RecordID = row->RecordID;
        target->RecordNo = row->RecordNo;
        // Calculated fields are filled on each fetch only when recalcOnFetch_ is set.
        if (recalcOnFetch_) GetCalcFields(buffer);
        return grOK;
    }
}

// --- positions and bookmarks ---------------------------------------------------------------------

void TCustomMemTable::InternalSetToRecord(TRecordBuffer buffer)
{
    const TMemRow* row = RowOf(buffer);
    // Inserted and EOF buffers have no stored row to position on.
    if (row->BookmarkFlag == bfInserted || row->BookmarkFlag == bfEOF) return;
    // When the stored row is gone or is not in the current index, position_ stays where it was.
    const int pos = PositionOf(StoredRowOf(row), row->RecNoStamp - 1);
    if (pos >= 0) position_ = pos;
}

void TCustomMemTable::InternalGotoBookmark(const char* bookmark)
{
    if (!bookmark) MemTableError(MemTableTexts::BookmarkNotFound(-200));
    const BookmarkData b = ReadBookmark(bookmark);
    // Bookmark 1 names slot 0; values outside 1..SlotCount are refused before any slot is read.
    if (b.Bookmark < 1 || b.Bookmark > store_->SlotCount()) MemTableError(MemTableTexts::BookmarkNotFound(b.Bookmark));
    // The probe carries only the id and number, so StoredRowOf can check that the slot still holds
    // the same record.
    TMemRow probe;
    probe.RecordID = b.Bookmark - 1;
    probe.RecordNo = b.RecordNo;
    // Hint -1 forces a search; a row the current index does not hold gives -1 and raises
    // BookmarkNotFound.
    const int pos = PositionOf(StoredRowOf(&probe), -1);
    if (pos < 0) MemTableError(MemTableTexts::BookmarkNotFound(b.Bookmark));
    position_ = pos;
}

void TCustomMemTable::GetBookmarkData(TRecordBuffer buffer, void* data)
{
    const TMemRow* row = RowOf(buffer);
    const BookmarkData b{row->Bookmark, row->RecordNo};
    std::memcpy(data, &b, sizeof b);
}

void TCustomMemTable::SetBookmarkData(TRecordBuffer buffer, const void* data)
{
    TMemRow* row = RowOf(buffer);
    const BookmarkData b = ReadBookmark(data);
    row->Bookmark = b.Bookmark;
    // RecordID is set together with Bookmark so that the two stay consistent, with RecordID equal
    // to Bookmark - 1.
    row->RecordID = b.Bookmark - 1;
    row->RecordNo = b.RecordNo;
}

TBookmarkFlag TCustomMemTable::GetBookmarkFlag(TRecordBuffer buffer)
{
    return TBookmarkFlag(RowOf(buffer)->BookmarkFlag);
}

void TCustomMemTable::SetBookmarkFlag(TRecordBuffer buffer, TBookmarkFlag flag)
{
    RowOf(buffer)->BookmarkFlag = quint8(flag);
}

bool TCustomMemTable::BookmarkValid(const TBookmark& bookmark)
{
    CursorPosChanged();
    // A bookmark of the wrong length is invalid, as is any bookmark while the cursor is closed.
    if (!cursorOpen_ || bookmark.size() != int(sizeof(BookmarkData))) return false;
    const BookmarkData b = ReadBookmark(bookmark.constData());
    if (b.Bookmark < 1 || b.Bookmark > store_->SlotCount()) return false;
    // The slot is read under the store's lock, because attached tables share the slots.
    std::lock_guard guard(store_->Lock());
    const TMemRow* row = store_->Slot(b.Bookmark - 1);
    return row && row->RecordNo == b.RecordNo;
}

int TCustomMemTable::CompareBookmarks(const TBookmark& bookmark1, const TBookmark& bookmark2)
{
    if (bookmark1.isEmpty() || bookmark2.isEmpty()) return TDataSet::CompareBookmarks(bookmark1, bookmark2);
    const BookmarkData a = ReadBookmark(bookmark1.constData());
    const BookmarkData b = ReadBookmark(bookmark2.constData());
    // Bookmarks order by slot first and by RecordNo second: {3,10} before {3,12}, and {2,50}
    // before {3,1}.
    if (a.Bookmark != b.Bookmark) return a.Bookmark < b.Bookmark ? -1 : 1;
    return a.RecordNo < b.RecordNo ? -1 : (a.RecordNo > b.RecordNo ? 1 : 0);
}

int TCustomMemTable::GetRecNo()
{
    const TMemRow* active = ActiveRow();
    // RecNo is -1 when no row is active and for inserted or EOF buffers.
    return (cursorOpen_ && active && active->BookmarkFlag == bfCurrent) ? active->RecNoStamp : -1;
}

void TCustomMemTable::SetRecNo(int value)
{
    CheckBrowseMode();
    // Numbers out of range are ignored with no scroll events; RecNo counts every row of the
    // current index, hidden ones included, since it maps straight to position_.
    if (value < 1 || value > currentIndex_->Count()) return;
    // Asking for the record already shown does not scroll.
    if (const TMemRow* active = ActiveRow(); active && active->RecNoStamp == value) return;
    DoBeforeScroll();
    position_ = value - 1;
    CursorPosChanged();
    Resync(rmExact | rmCenter);
    DoAfterScroll();
}

int TCustomMemTable::GetRecordCount()
{
    if (!cursorOpen_) return -1;
    // Without filtering, the count is the index size; otherwise each row goes through RowVisible,
    // which can run OnFilterRecord once per row.
    if (!FilteringNeeded()) return currentIndex_->Count();
    int count = 0;
    for (TMemRow* row : currentIndex_->Rows())
        if (RowVisible(row)) ++count;
    return count;
}

bool TCustomMemTable::FindRecord(bool restart, bool goForward)
{
    CheckBrowseMode();
    DoBeforeScroll();
    UpdateCursorPos();
    CursorPosChanged();
    const int count = currentIndex_->Count();
    // On restart the search begins just outside the end, so the first step lands on row 0 or on
    // row count - 1.
    int pos = restart ? (goForward ? -1 : count) : position_;
    // Hidden rows are stepped over: landing on one could never be shown.
    do {
        pos += goForward ? 1 : -1;
    } while (pos >= 0 && pos < count && !RowVisible(currentIndex_->Row(pos)));
    // Returns false without moving position_ when no visible row lies in that direction.
    if (pos < 0 || pos >= count || (!restart && pos == position_)) return false;
    position_ = pos;
    Resync(rmExact | rmCenter);
    DoAfterScroll();
    return true;
}

// --- field values --------------------------------------------------------------------------------

bool TCustomMemTable::GetFieldData(TField* field, void* buffer)
{
    // Returns whether the field has a value and, when a buffer is given, copies the stored bytes
    // into it.
    if (!cursorOpen_ || !field) return false;
    TMemRow* row = CurrentRow();
    if (!row) return false;
    // FieldNo 0 or below marks calculated and lookup fields, which are read from the calc area
    // after the data.
    if (field->FieldNo() <= 0) {
        if (!HoldsCalcArea(row)) return false;
        return ReadCalcField(reinterpret_cast<const char*>(row->Data + layout_.DataSize()), field, buffer);
    }
    if (field->FieldNo() > layout_.SlotCount()) return false;
    const TMemSlot& slot = layout_.Slot(field->FieldNo());
    // For a blob only the presence of a value is reported; buffer is not written.
    if (slot.Kind == TMemSlotKind::Blob) return SlotHasValue(row, slot.Offset);
    if (!SlotHasValue(row, slot.Offset)) return false;
    // A null buffer only asks whether a value is present.
    if (buffer) std::memcpy(buffer, SlotValue(row, slot.Offset), size_t(slot.ValueSize));
    return true;
}

void TCustomMemTable::SetFieldData(TField* field, const void* buffer)
{
    if (!cursorOpen_ || !field) return;
    const TDataSetState state = State();
    // Only these states may write a field; any other state raises NotInEditMode.
    switch (state) {
    case dsEdit:
    case dsInsert:
    case dsSetKey:
    case dsCalcFields:
    case dsFilter:
    case dsNewValue:
    case dsInternalCalc: break;
    default: DatabaseError(MemTableTexts::NotInEditMode());
    }
    TMemRow* row = CurrentRow();
    if (!row) return;
    // Read-only checks apply only when the record itself is written (edit, insert, new value), not
    // to key, calc or filter buffers, and they are skipped while loading.
    const bool writingRecord = Editing() || state == dsNewValue;
    if (!loading_ && writingRecord && (readOnly_ || field->ReadOnly()))
        DatabaseError(MemTableTexts::FieldIsReadOnly(field->DisplayName()));
    if (field->FieldKind() == fkData || field->FieldKind() == fkInternalCalc) field->Validate(buffer);
    if (field->FieldNo() <= 0) {
        if (HoldsCalcArea(row)) WriteCalcField(reinterpret_cast<char*>(row->Data + layout_.DataSize()), field, buffer);
    } else if (field->FieldNo() <= layout_.SlotCount()) {
        const TMemSlot& slot = layout_.Slot(field->FieldNo());
        // A null buffer clears the null flag and leaves the old value bytes; for a blob only the
        // flag is set and the pointer is left alone.
        row->Data[slot.Offset] = buffer ? 1 : 0;
        if (buffer && slot.Kind != TMemSlotKind::Blob)
            std::memcpy(SlotValue(row, slot.Offset), buffer, size_t(slot.ValueSize));
    }
    // No field-change event is raised for calc, filter or new-value writes.
    if (state != dsCalcFields && state != dsFilter && state != dsNewValue)
        DataEvent(deFieldChange, reinterpret_cast<qintptr>(field));
}

// Writes a variant straight into a row in storage format, without going through TField; the range,
// master and locate key rows are filled this way.
void TCustomMemTable::PutFieldValue(TMemRow* row, TField* field, const TVariant& value)
{
    const TMemSlot slot = SlotOf(field);
    quint8* data = SlotValue(row, slot.Offset);
    // A clear value or an array stores null: the flag is cleared, the value bytes are zeroed and
    // any blob pointer is dropped.
    if (value.IsClear() || value.IsArray()) {
        if (slot.Kind == TMemSlotKind::Blob) TMemRecordLayout::SetBlobAt(row, slot.Offset, nullptr);
        row->Data[slot.Offset] = 0;
        std::memset(data, 0, size_t(slot.ValueSize));
        return;
    }
    row->Data[slot.Offset] = 1;
    switch (slot.Kind) {
    case TMemSlotKind::Text:
        // Text is cut to the field's Size in characters; a negative Size gives an empty string.
        SetMemSlotText(data, slot.ValueSize, value.AsString().left(std::max(0, field->Size())));
        break;
    case TMemSlotKind::SmallInt: WriteValue(data, qint16(value.AsInteger())); break;
    case TMemSlotKind::Word: WriteValue(data, quint16(value.AsInteger())); break;
    case TMemSlotKind::Integer: WriteValue(data, qint32(value.AsInteger())); break;
    case TMemSlotKind::Float: WriteValue(data, value.AsFloat()); break;
    // A date is stored as its day number and a time as the time part of the timestamp.
    case TMemSlotKind::Date: WriteValue(data, qint32(DateTimeToTimeStamp(value.AsDateTime()).Date)); break;
    case TMemSlotKind::Time: WriteValue(data, qint32(DateTimeToTimeStamp(value.AsDateTime()).Time)); break;
    case TMemSlotKind::DateTime: {
        const TTimeStamp stamp = DateTimeToTimeStamp(value.AsDateTime());
        // Stored as one millisecond count: day 2 at 1000 ms gives 2 * 86400000 + 1000 = 172801000.
        WriteValue(data, double(stamp.Date) * MSecsPerDay + stamp.Time);
        break;
    }
    // The value is rounded to the nearest integer, halves away from zero, so 2.5 becomes 3 and
    // -2.5 becomes -3.
    case TMemSlotKind::LargeInt: WriteValue(data, qint64(std::llround(value.AsFloat()))); break;
    // Booleans, decimals and bytes are keys by value as much as numbers are.
    case TMemSlotKind::Boolean: WriteValue(data, qint16(value.AsBoolean() ? 1 : 0)); break;
    case TMemSlotKind::Bcd: {
        // Text is parsed as a decimal string; any other value goes through a double.
        const TBcd bcd = value.IsText() ? StrToBcd(value.AsString()) : DoubleToBcd(value.AsFloat());
        WriteValue(data, bcd);
        break;
    }
    case TMemSlotKind::Bytes: {
        // Longer input is cut to the slot size and shorter input is zero-padded: 3 bytes in an
        // 8-byte slot leave 5 zero bytes.
        const QByteArray bytes = value.AsBytes().left(slot.ValueSize);
        std::memset(data, 0, size_t(slot.ValueSize));
        std::memcpy(data, bytes.constData(), size_t(bytes.size()));
        break;
    }
    case TMemSlotKind::VarBytes: {
        // The first two bytes hold the length, so at most ValueSize - 2 bytes are kept: a 10-byte
        // slot takes 8.
        const QByteArray bytes = value.AsBytes().left(slot.ValueSize - 2);
        std::memset(data, 0, size_t(slot.ValueSize));
        WriteValue(data, quint16(bytes.size()));
        std::memcpy(data + 2, bytes.constData(), size_t(bytes.size()));
        break;
    }
    case TMemSlotKind::Blob: break;
    }
}

void TCustomMemTable::PutKeyValues(TMemRow* row, const QString& fieldNames, const TVariant& values)
{
    const std::vector<TField*> fields = GetFieldList(fieldNames);
    if (fields.empty()) MemTableError(MemTableTexts::AtLeastOneField());
    // A single value fills only the first field; more than one field needs an array.
    if (!values.IsArray()) {
        if (fields.size() > 1) MemTableError(MemTableTexts::MoreFieldsThanValues());
        PutFieldValue(row, fields.front(), values);
        return;
    }
    // A nested array is refused before anything is written.
    for (int i = values.ArrayLowBound(); i <= values.ArrayHighBound(); ++i)
        if (values[i].IsArray()) MemTableError(MemTableTexts::ValuesInvalidDimensionCount());
    // Extra values or extra fields are ignored: 3 fields with 2 values fill only the first 2.
    const int count = std::min<int>(int(fields.size()), values.ArrayCount());
    for (int i = 0; i < count; ++i) PutFieldValue(row, fields[size_t(i)], values[values.ArrayLowBound() + i]);
}

TMemKeyFields TCustomMemTable::BuildFieldList(const QString& fieldNames)
{
    TMemKeyFields list;
    for (const QString& name : SplitFieldNames(fieldNames)) {
        TField* field = FieldByName(name);
        const bool dataOrCalc = field->FieldKind() == fkData || field->FieldKind() == fkCalculated ||
                                field->FieldKind() == fkInternalCalc;
        // Only data and calculated fields of supported, non-blob, non-ADT, non-array types can
        // form a key.
        if (!dataOrCalc || !IsSupportedType(field->DataType()) || IsBlobType(field->DataType()) ||
            field->DataType() == ftADT || field->DataType() == ftArray)
            DatabaseError(MemTableTexts::CantIndexOnField(field->DisplayName()));
        const bool calculated = field->FieldKind() != fkData;
        // Any calculated key turns on recalcOnIndex_, which makes RowVisible compute the
        // calculated fields of each row it tests.
        if (calculated) recalcOnIndex_ = true;
        list.push_back(TMemKeyField{SlotOf(field), field, calculated});
    }
    return list;
}

bool TCustomMemTable::GetIsIndexField(TField* field)
{
    return std::any_of(indexFieldList_.begin(), indexFieldList_.end(),
                       [field](const TMemKeyField& key) { return key.Field == field; });
}

TUpdateStatus TCustomMemTable::UpdateStatus()
{
    // Reports the status of the current row; with no row, or with the cursor closed, the base
    // class answers.
    if (const TMemRow* row = cursorOpen_ ? CurrentRow() : nullptr) return TUpdateStatus(row->UpdateStatus);
    return TDataSet::UpdateStatus();
}

// --- editing -------------------------------------------------------------------------------------

void TCustomMemTable::DoOnNewRecord()
{
    // In a detail table, a new record takes the master's values in its leading index fields, as
    // many as both lists have.
    if (masterLink_.Active() && masterLink_.FieldCount() > 0) {
        const int n = std::min<int>(masterLink_.FieldCount(), int(indexFieldList_.size()));
        for (int i = 0; i < n; ++i)
            if (TField* target = indexFieldList_[size_t(i)].Field)
                target->SetAsVariant(masterLink_.Fields()[size_t(i)]->AsVariant());
    }
    for (TField* field : Fields())
        if (!field->DefaultExpression().isEmpty()) field->SetAsString(field->DefaultExpression());
    TDataSet::DoOnNewRecord();
    // AutoInc is set after OnNewRecord to one above the highest value so far; a fresh empty store
    // holds -1, so the first row gets 0.
    if (autoIncField_) {
        WriteAutoInc(RowOf(ActiveBuffer()), store_->HighestAutoInc + 1);
        DataEvent(deFieldChange, reinterpret_cast<qintptr>(autoIncField_));
    }
}

void TCustomMemTable::WriteAutoInc(TMemRow* row, qint32 value)
{
    // Writes the slot directly, so the read-only checks of SetFieldData do not apply.
    const TMemSlot& slot = layout_.Slot(autoIncField_->FieldNo());
    row->Data[slot.Offset] = 1;
    WriteValue(SlotValue(row, slot.Offset), value);
}

std::vector<TCustomMemTable*> TCustomMemTable::IndexedTables()
{
    // The store owner comes first if it is open, then each open attached table, so every index on
    // the store is reached.
    TCustomMemTable* owner = StoreOwner();
    std::vector<TCustomMemTable*> tables;
    if (owner->cursorOpen_) tables.push_back(owner);
    // The attached list is read under the owner's lock.
    std::lock_guard guard(owner->attachedLock_);
    for (TCustomMemTable* table : owner->attached_)
        if (table->cursorOpen_) tables.push_back(table);
    return tables;
}

void TCustomMemTable::CheckUniqueEverywhere(const TMemRow* row, const TMemRow* exceptRow)
{
    // Every table on the store is checked, inserts included: an attached table's unique index
    // must not end up holding two equal keys.
    for (TCustomMemTable* table : IndexedTables()) table->indexes_.CheckUnique(row, exceptRow);
}

int TCustomMemTable::UpdateIndexesEverywhere(TMemIndexOperation operation, TMemRow* row, const TMemRow* newRow)
{
    // Every position is found before any index changes, so a refusal leaves them all as they were.
    std::vector<TMemIndexChange> plan;
    // Only this table passes its current index and cursor position; the other tables are planned
    // without them.
    for (TCustomMemTable* table : IndexedTables()) {
        const bool own = table == this;
        table->indexes_.PlanUpdate(operation, row, newRow, own ? currentIndex_ : nullptr, own ? position_ : -1, plan);
    }
    TMemIndexes::ApplyUpdate(plan);
    // Gives the row's new position in this table's current index, or -1 when the plan holds no
    // change for that index.
    for (const TMemIndexChange& change : plan)
        if (change.Index == currentIndex_) return change.InsertAt;
    return -1;
}

void TCustomMemTable::InternalPost()
{
    // The base post runs first; the store is locked only for the row work that follows.
    TDataSet::InternalPost();
    TMemRow* buffer = RowOf(ActiveBuffer());
    std::lock_guard guard(store_->Lock());
    // dsEdit updates the stored row in place; any other state adds a new row.
    if (State() == dsEdit)
        PostEditedRow(buffer);
    else
        PostNewRow(buffer);
}

void TCustomMemTable::PostEditedRow(TMemRow* buffer)
{
    TMemRow* stored = StoredRowOf(buffer);
    if (!stored) MemTableError(MemTableTexts::BookmarkNotFound(buffer->Bookmark));
    // Uniqueness is checked on every table before anything changes, leaving out the row being
    // replaced.
    CheckUniqueEverywhere(buffer, stored);
    const int hint = PositionOf(stored, buffer->RecNoStamp - 1);
    position_ = hint >= 0 ? hint : position_;
    // Indexes move the stored row to where its new values sort; the new values come from buffer,
    // because stored still holds the old ones.
    const int moved = UpdateIndexesEverywhere(mioEdit, stored, buffer);
    LogChange(mjoModify, buffer, stored);
    // A version is kept only when versioning is on and the record changed. mtvmAllSinceCheckPoint
    // adds one on every post; any other mode adds one only on the first post of an unmodified row.
    if (enableVersioning_ && Modified() &&
        (versioningMode_ == mtvmAllSinceCheckPoint || buffer->UpdateStatus == musUnmodified)) {
        buffer->UpdateStatus = musModified;
        // The copy keeps the level its state was made at, so a rollback walks back to it.
        buffer->OlderVersion = layout_.DuplicateRow(stored, true);
        buffer->OlderVersion->TransLevel = stored->TransLevel;
    }
    layout_.CopyRowInto(buffer, stored);
    // The stored row now carries the current transaction level, so Rollback at that level undoes
    // this post.
    stored->TransLevel = transactionLevel_;
    if (autoIncField_) {
        qint32 value = 0;
        // An AutoInc value set by hand raises the counter: posting 40 while the highest is 12
        // makes the next new row 41.
        if (autoIncField_->GetData(&value)) store_->HighestAutoInc = std::max(store_->HighestAutoInc, value);
    }
    if (moved >= 0) position_ = moved;
}

void TCustomMemTable::PostNewRow(TMemRow* buffer)
{
    // The stored row is a copy of the buffer; the buffer stays with the dataset.
    TMemRow* row = layout_.DuplicateRow(buffer, false);
    row->OlderVersion = nullptr;
    try {
        CheckUniqueEverywhere(row, nullptr);
        store_->StoreRow(row);
    } catch (...) {
        // If the uniqueness check or storing fails, the copy is freed so that it does not leak.
        layout_.FreeRow(row, false);
        throw;
    }
    if (enableVersioning_) row->UpdateStatus = musInserted;
    row->TransLevel = transactionLevel_;
    const int inserted = UpdateIndexesEverywhere(mioInsert, row, nullptr);
    LogChange(mjoInsert, row, nullptr);
    if (autoIncField_) {
        const TMemSlot& slot = layout_.Slot(autoIncField_->FieldNo());
        qint32 value = 0;
        // A null AutoInc counts as 0.
        if (SlotHasValue(row, slot.Offset)) std::memcpy(&value, SlotValue(row, slot.Offset), sizeof value);
        store_->HighestAutoInc = std::max(store_->HighestAutoInc, value);
    }
    // A stale current index did not take the row and leaves the cursor where it was.
    if (inserted >= 0) position_ = inserted;
}

void TCustomMemTable::InternalAddRecord(TRecordBuffer buffer, bool append)
{
    std::lock_guard guard(store_->Lock());
    // Append puts the cursor past the last row before the new row is stored.
    if (append) position_ = currentIndex_->Count();
    PostNewRow(RowOf(buffer));
}

void TCustomMemTable::InternalDelete()
{
    std::lock_guard guard(store_->Lock());
    TMemRow* row = StoredRowOf(RowOf(ActiveBuffer()));
    if (!row) MemTableError(MemTableTexts::BookmarkNotFound(RowOf(ActiveBuffer())->Bookmark));
    // Deleting a row already marked deleted does nothing.
    if (enableVersioning_ && row->UpdateStatus == musDeleted) return;
    LogChange(mjoDelete, nullptr, row);
    // With versioning the row stays in the store and in the indexes, marked deleted with its
    // earlier state kept as an older version; DeletedCount then makes RowVisible hide it.
    if (enableVersioning_) {
        TMemRow* older = layout_.DuplicateRow(row, true);
        older->TransLevel = row->TransLevel;
        row->OlderVersion = older;
        row->UpdateStatus = musDeleted;
        row->TransLevel = transactionLevel_;
        ++store_->DeletedCount;
        return;
    }
    const int pos = PositionOf(row, RowOf(ActiveBuffer())->RecNoStamp - 1);
    if (pos >= 0) position_ = pos;
    RemoveStoredRow(row);
}

void TCustomMemTable::RemoveStoredRow(TMemRow* row)
{
    // Indexes drop the row before its slot is released and its memory freed, so no index keeps a
    // freed pointer.
    UpdateIndexesEverywhere(mioDelete, row, nullptr);
    store_->ReleaseRow(row);
    layout_.FreeRow(row, true);
}

void TCustomMemTable::EmptyIndexes()
{
    // Only index entries are dropped; the rows stay in the store.
    indexes_.EmptyAll(false);
    position_ = -1;
}

void TCustomMemTable::ClearRows(bool journal)
{
    // Tables sharing the store let go of the rows before any is freed.
    std::vector<TCustomMemTable*> others;
    {
        std::lock_guard guard(attachedLock_);
        others = attached_;
    }
    for (TCustomMemTable* table : others) table->EmptyIndexes();
    indexes_.EmptyAll(true);
    {
        std::lock_guard guard(store_->Lock());
        // Each stored row is logged as a delete before being freed, only when asked and when
        // journaling is on; EmptyTable asks, close does not.
        if (journal && JournalingOn())
            for (int id = 0; id < store_->SlotCount(); ++id)
                if (TMemRow* row = store_->Slot(id)) LogChange(mjoDelete, nullptr, row);
        for (TMemRow* row : store_->TakeAllRows()) layout_.FreeRow(row, true);
    }
    position_ = -1;
    // Once the rows are gone, attached tables empty their indexes again and redisplay, except
    // those being destroyed.
    for (TCustomMemTable* table : others) {
        table->indexes_.EmptyAll(true);
        if (table->Active() && table->State() == dsBrowse && !table->destroying_) table->Resync(TResyncMode());
    }
}

// --- indexes -------------------------------------------------------------------------------------

void TCustomMemTable::CreateIndexes()
{
    // The sort index goes first, so rebuilding the list never leaves sortIndex_ pointing at a
    // removed index.
    DropSortIndex();
    indexes_.Clear(store_->IsEmpty());
    currentIndex_ = indexes_.RowOrderIndex();
    indexFieldList_.clear();
    // One index is made per IndexDef, and each takes its key fields from the open fields.
    for (int i = 0; i < IndexDefs().Count(); ++i) {
        const TIndexDef* def = IndexDefs().Items(i);
        AddIndexFromDef(def);
    }
}

// Copies the IndexDef options into index options and builds the key field list; BuildFieldList
// raises an error for a field that cannot be indexed.
TMemIndex* TCustomMemTable::AddIndexFromDef(const TIndexDef* def)
{
    TMemIndexOptions options;
    options.Unique = def->Options().testFlag(ixUnique);
    options.Descending = def->Options().testFlag(ixDescending);
    options.CaseInsensitive = def->Options().testFlag(ixCaseInsensitive);
    options.NonMaintained = def->Options().testFlag(ixNonMaintained);
    TMemIndex* index = indexes_.AddIndexDef(def->Name(), def->Fields(), options);
    index->SetFieldList(BuildFieldList(def->Fields()));
    return index;
}

void TCustomMemTable::RebuildStaleIndexes()
{
    for (int i = 0; i < indexes_.Count(); ++i)
        if (!indexes_.Items(i)->Valid()) indexes_.Items(i)->Rebuild();
}

void TCustomMemTable::CheckIndexes()
{
    // The loop stops before index 0, so the first index is never removed; internal indexes and
    // those still named in IndexDefs stay.
    for (int i = indexes_.Count() - 1; i > 0; --i) {
        TMemIndex* index = indexes_.Items(i);
        if (index->Internal() || IndexDefs().FindIndex(index->Name())) continue;
        // If the current index goes, the cursor falls back to row order and position_ is clamped
        // into its range.
        if (index == currentIndex_) {
            currentIndex_ = indexes_.RowOrderIndex();
            indexFieldList_.clear();
            indexFieldNames_.clear();
            position_ = std::min(position_, currentIndex_->Count() - 1);
        }
        indexes_.DeleteIndex(index);
    }
    for (int i = 0; i < IndexDefs().Count(); ++i) {
        const TIndexDef* def = IndexDefs().Items(i);
        if (indexes_.FindIndex(def->Name())) continue;
        // A newly added index starts invalid and is filled below only when the cursor is open.
        AddIndexFromDef(def)->SetValid(false);
    }
    if (cursorOpen_) RebuildStaleIndexes();
    if (Active() && State() == dsBrowse) Resync(TResyncMode());
}

void TCustomMemTable::SwitchToIndex(TMemIndex* index)
{
    if (!index) index = indexes_.RowOrderIndex();
    if (index == currentIndex_) return;
    TMemRow* remembered = nullptr;
    if (Active()) {
        CheckBrowseMode();
        UpdateCursorPos();
        // The record under the cursor is remembered, so that the cursor can follow it into the new
        // order.
        remembered = StoredRowOf(ActiveRow());
    }
    // A range is dropped on every switch, because it was keyed on the old index's fields.
    rangeActive_ = false;
    if (index->Internal()) {
        indexFieldNames_.clear();
        indexName_.clear();
    } else {
        indexFieldNames_ = index->FieldNames();
        indexName_ = index->Name();
    }
    currentIndex_ = index;
    // A sort lasts until another order is chosen.
    if (sortIndex_ && sortIndex_ != index) {
        indexes_.DeleteIndex(sortIndex_);
        sortIndex_ = nullptr;
    }
    indexFieldList_ = index->FieldList();
    // Calculated fields must be computed for filtering only while some key of the new index is
    // calculated.
    recalcOnIndex_ = std::any_of(indexFieldList_.begin(), indexFieldList_.end(),
                                 [](const TMemKeyField& key) { return key.Calculated; });
    if (!Active()) return;
    try {
        // A stale index shows every row again once it is chosen.
        if (!index->Valid()) index->Rebuild();
        // The cursor follows the same record; when that record is missing, position_ is clamped,
        // so position 12 in an 8-row index becomes 7.
        const int pos = remembered ? index->FindRowPosition(remembered) : -1;
        position_ = pos >= 0 ? pos : std::min(position_, index->Count() - 1);
        CursorPosChanged();
        Resync(TResyncMode());
    } catch (...) {
        // A failed rebuild or resync closes the table before rethrowing.
        Close();
        throw;
    }
}

// --- visibility ----------------------------------------------------------------------------------

bool TCustomMemTable::FilteringNeeded()
{
    // A quick test for whether any row can be hidden; GetRecordCount and RowVisible skip all
    // per-row work when it is false.
    if (statusFilter_ != TMemUpdateStatusSet() || store_->DeletedCount > 0 || rangeActive_) return true;
    if (Filtered() && (filter_ || OnFilterRecord)) return true;
    return masterLink_.DataSource() && !MasterFields().isEmpty() && !indexFieldList_.empty();
}

bool TCustomMemTable::RowVisible(TMemRow* row)
{
    if (!FilteringNeeded()) return true;
    if (statusFilter_ != TMemUpdateStatusSet()) {
        // The status filter is a bit set tested at bit 1 << UpdateStatus; without a status filter
        // only deleted rows are hidden.
        if (!statusFilter_.testFlag(TMemUpdateStatusFlag(1 << row->UpdateStatus))) return false;
    } else if (row->UpdateStatus == musDeleted) {
        return false;
    }
    const bool master = masterLink_.DataSource() && !MasterFields().isEmpty() && !indexFieldList_.empty();
    const bool userFilter = Filtered() && OnFilterRecord;
    const bool expression = Filtered() && filter_;
    if (!rangeActive_ && !master && !userFilter && !expression) return true;
    // The temporary dsFilter state makes field reads go through CurrentRow to filterRow_.
    const TDataSetState saved = SetTempState(dsFilter);
    TMemRow* savedRow = filterRow_;
    filterRow_ = row;
    bool visible = true;
    try {
        if (recalcOnIndex_) CalcIndexRow(row);
        // The tests run in order (range, master key, OnFilterRecord, expression), and each later
        // test runs only while the row is still visible.
        if (rangeActive_) visible = InRange(row);
        if (visible && master) visible = MatchesMaster(row);
        if (visible && userFilter) OnFilterRecord(this, visible);
        if (visible && expression) visible = FilterExpressionMatches();
    } catch (...) {
        // The previous filter row and state are put back before rethrowing, so a nested test
        // leaves the outer one intact.
        filterRow_ = savedRow;
        RestoreState(saved);
        throw;
    }
    filterRow_ = savedRow;
    RestoreState(saved);
    return visible;
}

bool TCustomMemTable::InRange(const TMemRow* row) const
{
    // The range includes both ends over the first rangeFieldCount_ key fields: a row is in it when
    // start <= row <= end.
    if (CompareRowFields(indexFieldList_, rangeFieldCount_, {}, row, rangeStart_) < 0) return false;
    return CompareRowFields(indexFieldList_, rangeFieldCount_, {}, row, rangeEnd_) <= 0;
}

bool TCustomMemTable::MatchesMaster(const TMemRow* row) const
{
    if (!masterKey_) return true;
    // A row matches when its leading index fields equal the master key in as many fields as the
    // master link has.
    return CompareRowFields(indexFieldList_, masterLink_.FieldCount(), {}, row, masterKey_) == 0;
}

void TCustomMemTable::SetRange(const TVariant& startValues, const TVariant& endValues)
{
    CheckBrowseMode();
    if (indexFieldList_.empty()) DatabaseError(MemTableTexts::CantIndexOnField(QString()));
    QStringList names;
    for (const TMemKeyField& key : indexFieldList_) names << key.Field->FieldName();
    // The range covers as many leading index fields as the longer value list has, up to the number
    // of index fields: an index on A;B with start [1] and end [5,7] uses A;B.
    const int count = std::max(startValues.IsArray() ? startValues.ArrayCount() : 1,
                               endValues.IsArray() ? endValues.ArrayCount() : 1);
    rangeFieldCount_ = std::min<int>(count, int(names.size()));
    const QString keyNames = names.mid(0, rangeFieldCount_).join(QLatin1Char(';'));
    for (TMemRow** row : {&rangeStart_, &rangeEnd_}) {
        // The key rows are allocated once and reused; InitRow resets them each time.
        if (!*row) *row = layout_.AllocRow();
        layout_.InitRow(*row);
    }
    PutKeyValues(rangeStart_, keyNames, startValues);
    PutKeyValues(rangeEnd_, keyNames, endValues);
    rangeActive_ = true;
    First();
}

void TCustomMemTable::ClearRange()
{
    if (!rangeActive_) return;
    // The record under the cursor is remembered, so that the cursor stays on it once the range is
    // gone.
    TMemRow* remembered = Active() ? StoredRowOf(ActiveRow()) : nullptr;
    rangeActive_ = false;
    if (!Active()) return;
    const int pos = remembered ? currentIndex_->FindRowPosition(remembered) : -1;
    // When that record is not in the index, the cursor goes to the first row.
    if (pos < 0) {
        First();
        return;
    }
    position_ = pos;
    CursorPosChanged();
    Resync(TResyncMode());
}

void TCustomMemTable::SetStatusFilter(TMemUpdateStatusSet statuses)
{
    statusFilter_ = statuses;
    RefreshIfActive();
}

void TCustomMemTable::SetMasterSource(TDataSource* source)
{
    if (source && source->DataSet() == this) DatabaseError(MemTableTexts::SelfReferencingMaster());
    masterLink_.SetDataSource(source);
}

void TCustomMemTable::MasterChanged()
{
    // Nothing happens until the master has fields, MasterFields is set and the cursor is open.
    if (masterLink_.FieldCount() == 0 || MasterFields().isEmpty() || !cursorOpen_) return;
    // The index must have at least as many key fields as the master link provides.
    if (int(indexFieldList_.size()) < masterLink_.FieldCount())
        DatabaseError(MemTableTexts::MasterFieldCountMismatch());
    if (!masterKey_) masterKey_ = layout_.AllocRow();
    layout_.InitRow(masterKey_);
    for (int i = 0; i < masterLink_.FieldCount(); ++i)
        PutFieldValue(masterKey_, indexFieldList_[size_t(i)].Field, masterLink_.Fields()[size_t(i)]->AsVariant());
    CheckBrowseMode();
    // Any pending edit is posted or refused first, then the cursor moves to the first matching
    // row.
    First();
}

void TCustomMemTable::MasterDisabled()
{
    if (Active() && State() == dsBrowse) First();
}

void TCustomMemTable::RefreshIfActive()
{
    if (Active() && State() == dsBrowse) Refresh();
}

void TCustomMemTable::SetFilterText(const QString& text)
{
    TDataSet::SetFilterText(text);
    filter_.reset();
    if (cursorOpen_) {
        BuildFilter(text);
        // Rows are redisplayed only when filtering is on.
        if (Filtered()) RefreshIfActive();
    }
}

void TCustomMemTable::SetFiltered(bool value)
{
    if (value == Filtered()) return;
    TDataSet::SetFiltered(value);
    if (!cursorOpen_) return;
    // A filter that is already parsed, or empty text, just refreshes; otherwise SetFilterText
    // parses the text and refreshes.
    if (filter_ || Filter().trimmed().isEmpty())
        RefreshIfActive();
    else
        SetFilterText(Filter());
}

void TCustomMemTable::SetFilterOptions(TFilterOptions options)
{
    if (options == FilterOptions()) return;
    TDataSet::SetFilterOptions(options);
    // Changing the options parses the text again, because case handling and partial compare are
    // fixed at parse time.
    if (cursorOpen_ && !Filter().trimmed().isEmpty()) SetFilterText(Filter());
}

void TCustomMemTable::BuildFilter(const QString& text)
{
    const QString trimmed = text.trimmed();
    // Empty text leaves filter_ unchanged; SetFilterText resets it before calling here.
    if (trimmed.isEmpty()) return;
    filter_.reset();
    TExprFilterOptions options;
    options.CaseInsensitive = FilterOptions().testFlag(foCaseInsensitive);
    options.NoPartialCompare = FilterOptions().testFlag(foNoPartialCompare);
    auto lookup = [this](const QString& name) -> std::optional<TExprFieldInfo> {
        TField* field = FindField(name);
        if (!field) return std::nullopt;
        // The parser receives the field's 1-based place in Fields and its type code, and
        // FilterFieldValue later reads the field by that number.
        return TExprFieldInfo{Fields().IndexOf(field) + 1, int(field->DataType())};
    };
    filter_ = std::make_unique<TExprParser>(trimmed, lookup, options);
}

// --- the filter's node data ----------------------------------------------------------------------

namespace {

// Reads the parser's node data: a 10-byte header whose word at byte 8 is the literal area's
// offset, nodes referred to by offsets from the header's end, little-endian throughout.
class FilterNodes {
public:
    explicit FilterNodes(const QByteArray& data) : data_(data)
    {
        if (data_.size() < HeaderSize) Broken();
        // The literal area's offset is read at construction, so every LiteralText and
        // LiteralDouble call is relative to it.
        literals_ = Word(8);
    }
    static constexpr int HeaderSize = 10;
    static constexpr int NodeSize = 16;

    quint16 Word(int at) const
    {
        Need(at, 2);
        return qFromLittleEndian<quint16>(data_.constData() + at);
    }
    quint32 Long(int at) const
    {
        Need(at, 4);
        return qFromLittleEndian<quint32>(data_.constData() + at);
    }
    int Node(int reference) const
    {
        // A node reference counts from the end of the header, and the whole 16-byte node must lie
        // inside the data.
        const int at = HeaderSize + reference;
        Need(at, NodeSize);
        return at;
    }
    int Literal(int offset, int size) const
    {
        const int at = literals_ + offset;
        Need(at, size);
        return at;
    }
    QString LiteralText(int offset) const
    {
        const int at = Literal(offset, 1);
        const char* text = data_.constData() + at;
        // The text ends at a zero byte, or at the end of the data when no zero byte comes.
        return QString::fromUtf8(text, qsizetype(qstrnlen(text, uint(data_.size() - at))));
    }
    double LiteralDouble(int offset) const
    {
        const int at = Literal(offset, 8);
        return qFromLittleEndian<double>(data_.constData() + at);
    }

private:
    void Need(int at, int size) const
    {
        // Every read is bounds-checked, and any out-of-range offset raises an invalid-expression
        // error.
        if (at < 0 || at + size > data_.size()) Broken();
    }
    [[noreturn]] static void Broken() { DatabaseError(QStringLiteral("Invalid filter expression")); }

    const QByteArray& data_;
    int literals_ = 0;
};

enum : int {
    ncUnary = 1,
    ncBinary = 2,
    ncField = 4,
    ncConstant = 5,
    opIsBlank = 1,
    opNotBlank = 2,
    opEqual = 3,
    opNotEqual = 4,
    opGreater = 5,
    opLess = 6,
    opGreaterOrEqual = 7,
    opLessOrEqual = 8,
    opNot = 9,
    opAnd = 10,
    opOr = 11,
    opField = 13,
    opConstant = 14,
    opMinus = 15,
    opAdd = 16,
    opSubtract = 17,
    opMultiply = 18,
    opDivide = 19,
    opModulus = 20,
    opRemainder = 21,
    opLike = 22,
    opUpper = 33,
    opLower = 34,
    opDateValue = 41
};

// Null, and any value that cannot be read as a boolean, counts as false.
bool Truth(const TVariant& v)
{
    if (v.IsClear()) return false;
    try {
        return v.AsBoolean();
    } catch (const EVariantError&) {
        return false;
    }
}

bool IsDateKind(const TVariant& v) { return v.Type() == TVarType::Date; }
bool IsIntegral(const TVariant& v) { return v.Type() == TVarType::Integer || v.Type() == TVarType::Int64; }

// Orders two present values; nothing when they cannot be compared.
std::optional<int> CompareVariants(const TVariant& a, const TVariant& b)
{
    auto order = [](auto x, auto y) { return x < y ? -1 : (y < x ? 1 : 0); };
    // Two texts compare by locale rules; the result is reduced to -1, 0 or 1.
    if (a.IsText() && b.IsText()) {
        const int r = QString::localeAwareCompare(a.AsString(), b.AsString());
        return r < 0 ? -1 : (r > 0 ? 1 : 0);
    }
    // If either side is boolean, both are compared as booleans, with false before true.
    if (a.Type() == TVarType::Boolean || b.Type() == TVarType::Boolean) {
        try {
            return order(a.AsBoolean(), b.AsBoolean());
        } catch (const EVariantError&) {
            return std::nullopt;
        }
    }
    try {
        // Dates win over numbers, and two integers compare as 64-bit; anything else compares as
        // double, so 3 against 2.5 gives 1.
        if (IsDateKind(a) || IsDateKind(b)) return order(a.AsDateTime(), b.AsDateTime());
        if (IsIntegral(a) && IsIntegral(b)) return order(a.AsInt64(), b.AsInt64());
        return order(a.AsFloat(), b.AsFloat());
    } catch (const EVariantError&) {
        return std::nullopt;
    }
}

// Matches a LIKE pattern in which % and * match any run, _ and ? match one character and
// everything else is literal. The whole text must match, case-sensitively: 'ab%' matches 'abc' but
// not 'xabc'.
bool LikeMatches(const QString& text, const QString& pattern)
{
    QString re;
    for (const QChar c : pattern) {
        if (c == QLatin1Char('%') || c == QLatin1Char('*'))
            re += QLatin1String(".*");
        else if (c == QLatin1Char('_') || c == QLatin1Char('?'))
            re += QLatin1Char('.');
        else
            re += QRegularExpression::escape(QString(c));
    }
    return QRegularExpression(QRegularExpression::anchoredPattern(re), QRegularExpression::DotMatchesEverythingOption)
        .match(text)
        .hasMatch();
}

TVariant Arithmetic(int op, const TVariant& a, const TVariant& b)
{
    // Null on either side gives Null.
    if (a.IsClear() || b.IsClear()) return TVariant::Null();
    try {
        // + with text on either side joins strings: 'a' + 1 gives 'a1'.
        if (op == opAdd && (a.IsText() || b.IsText())) return TVariant(a.AsString() + b.AsString());
        const bool date = IsDateKind(a) || IsDateKind(b);
        // Whole numbers stay whole while the result fits in 64 bits.
        qint64 whole = 0;
        const bool integral = IsIntegral(a) && IsIntegral(b);
        switch (op) {
        case opAdd:
            if (date) return TVariant::FromDate(a.AsFloat() + b.AsFloat());
            if (integral && !__builtin_add_overflow(a.AsInt64(), b.AsInt64(), &whole)) return TVariant(whole);
            return TVariant(a.AsFloat() + b.AsFloat());
        case opSubtract:
            // A date minus a date gives a plain number of days, while a date minus a number stays
            // a date.
            if (IsDateKind(a) && IsDateKind(b)) return TVariant(a.AsFloat() - b.AsFloat());
            if (date) return TVariant::FromDate(a.AsFloat() - b.AsFloat());
            if (integral && !__builtin_sub_overflow(a.AsInt64(), b.AsInt64(), &whole)) return TVariant(whole);
            return TVariant(a.AsFloat() - b.AsFloat());
        case opMultiply:
            if (integral && !__builtin_mul_overflow(a.AsInt64(), b.AsInt64(), &whole)) return TVariant(whole);
            return TVariant(a.AsFloat() * b.AsFloat());
        // Division always works in doubles; a zero divisor gives Null.
        case opDivide: {
            const double divisor = b.AsFloat();
            if (divisor == 0) return TVariant::Null();
            return TVariant(a.AsFloat() / divisor);
        }
        default: {
            // Modulus and remainder both use C++ %, whose sign follows the dividend: -7 % 3 gives
            // -1.
            const qint64 divisor = b.AsInt64();
            if (divisor == 0) return TVariant::Null();
            if (divisor == -1) return TVariant(qint64(0));  // the lowest number % -1 would trap
            return TVariant(a.AsInt64() % divisor);
        }
        }
    } catch (const EVariantError&) {
        return TVariant::Null();
    }
}


// Evaluates the node data for one row; field values come from the table in the filter state.
class FilterEvaluator {
public:
    using FieldValue = std::function<TVariant(int fieldNo, const QString& name)>;
    FilterEvaluator(const QByteArray& data, FieldValue fieldValue) : nodes_(data), fieldValue_(std::move(fieldValue)) {}

    // The root node is at reference 0, and its value is read as a boolean.
    bool Matches() const { return Truth(Evaluate(0)); }

private:
    TVariant Evaluate(int reference) const
    {
        // A node holds its kind at byte 0 and its operator at byte 4; operands follow as words at
        // 8 and 10, or as a number at 8 and a literal offset at 12.
        const int at = nodes_.Node(reference);
        const int op = int(nodes_.Long(at + 4));
        switch (int(nodes_.Long(at))) {
        case ncUnary: return Unary(op, Evaluate(nodes_.Word(at + 8)));
        case ncBinary: return Binary(op, nodes_.Word(at + 8), nodes_.Word(at + 10));
        case ncField:
            if (op != opField) MemTableError(MemTableTexts::UnknownOperator(op));
            return fieldValue_(int(nodes_.Long(at + 8)), nodes_.LiteralText(nodes_.Word(at + 12)));
        case ncConstant: return Constant(int(nodes_.Long(at + 8)), nodes_.Word(at + 12));
        // An unknown node kind gives an empty value.
        default: return TVariant();
        }
    }

    static TVariant Unary(int op, const TVariant& v)
    {
        switch (op) {
        case opIsBlank: return TVariant(v.IsClear());
        case opNotBlank: return TVariant(!v.IsClear());
        case opNot: return v.IsClear() ? TVariant(true) : TVariant(!Truth(v));
        case opMinus:
            if (v.IsClear()) return TVariant::Null();
            // The lowest 64-bit value cannot be negated as an integer, so it goes through double.
            if (IsIntegral(v) && v.AsInt64() != std::numeric_limits<qint64>::min()) return TVariant(-v.AsInt64());
            return TVariant(-v.AsFloat());
        case opUpper: return v.IsClear() ? v : TVariant(v.AsString().toUpper());
        case opLower: return v.IsClear() ? v : TVariant(v.AsString().toLower());
        case opDateValue: {
            TDateTime day = 0;
            // Text is parsed as a date and the time part is dropped; text that cannot be parsed
            // gives Null.
            if (v.IsClear() || !TryStrToDate(v.AsString(), day)) return TVariant::Null();
            return TVariant::FromDate(DateOf(day));
        }
        default: return TVariant();
        }
    }

    TVariant Binary(int op, int left, int right) const
    {
        // The right operand only when it can still change the result.
        if (op == opAnd) return TVariant(Truth(Evaluate(left)) && Truth(Evaluate(right)));
        if (op == opOr) return TVariant(Truth(Evaluate(left)) || Truth(Evaluate(right)));
        const TVariant a = Evaluate(left);
        const TVariant b = Evaluate(right);
        switch (op) {
        case opEqual:
        case opNotEqual:
        case opGreater:
        case opLess:
        case opGreaterOrEqual:
        case opLessOrEqual: return TVariant(Compare(op, a, b));
        case opAdd:
        case opSubtract:
        case opMultiply:
        case opDivide:
        case opModulus:
        case opRemainder: return Arithmetic(op, a, b);
        // LIKE with Null on either side is false.
        case opLike: return TVariant(!a.IsClear() && !b.IsClear() && LikeMatches(a.AsString(), b.AsString()));
        default: MemTableError(MemTableTexts::OperatorNotSupported(op));
        }
    }

    // A comparison with Null is false; values that cannot be ordered are only unequal.
    static bool Compare(int op, const TVariant& a, const TVariant& b)
    {
        if (a.IsClear() || b.IsClear()) return false;
        const std::optional<int> r = CompareVariants(a, b);
        // Values that cannot be ordered make only <> true.
        if (!r) return op == opNotEqual;
        switch (op) {
        case opEqual: return *r == 0;
        case opNotEqual: return *r != 0;
        case opGreater: return *r > 0;
        case opLess: return *r < 0;
        case opGreaterOrEqual: return *r >= 0;
        default: return *r <= 0;
        }
    }

    TVariant Constant(int type, int offset) const
    {
        // Literal types use field type codes; the values are read little-endian from the literal
        // area.
        switch (type) {
        case ftUnknown: return TVariant::Null();
        case ftSmallint:
        case ftWord: return TVariant(int(nodes_.Word(nodes_.Literal(offset, 2))));
        case ftInteger:
        case ftAutoInc: return TVariant(int(qint32(nodes_.Long(nodes_.Literal(offset, 4)))));
        case ftFloat:
        case ftCurrency: return TVariant(nodes_.LiteralDouble(offset));
        case ftString:
        case ftFixedChar:
        case ftWideString:
        case ftGuid: return TVariant(nodes_.LiteralText(offset));
        case ftDate: {
            const int day = int(qint32(nodes_.Long(nodes_.Literal(offset, 4))));
            // A date literal is a day count, with time 0.
            return TVariant::FromDate(TimeStampToDateTime(TTimeStamp{0, day}));
        }
        case ftTime: {
            const int msecs = int(qint32(nodes_.Long(nodes_.Literal(offset, 4))));
            return TVariant::FromDate(TimeStampToDateTime(TTimeStamp{msecs, DateDelta}));
        }
        case ftDateTime: {
            const double msecs = nodes_.LiteralDouble(offset);
            const double days = std::floor(msecs / MSecsPerDay);
            // Milliseconds are split into whole days and a remainder, using floor so the remainder
            // is never negative: -1000 ms gives day -1 and time 86399000.
            return TVariant::FromDate(TimeStampToDateTime(TTimeStamp{int(msecs - days * MSecsPerDay), int(days)}));
        }
        case ftBoolean: return TVariant(nodes_.Word(nodes_.Literal(offset, 2)) != 0);
        case ftBCD: return TVariant(0);
        default: MemTableError(MemTableTexts::UnknownFieldType(type));
        }
    }

    FilterNodes nodes_;
    FieldValue fieldValue_;
};

}  // namespace

TVariant TCustomMemTable::FilterFieldValue(int fieldNo, const QString& name)
{
    // The 1-based number stored by the parser is preferred; a number out of range falls back to
    // the name.
    TField* field = (fieldNo >= 1 && fieldNo <= FieldCount()) ? Fields()[fieldNo - 1] : FieldByName(name);
    return field->AsVariant();
}

bool TCustomMemTable::FilterExpressionMatches()
{
    auto fieldValue = [this](int fieldNo, const QString& name) { return FilterFieldValue(fieldNo, name); };
    // An evaluator is built for each tested row, and it reads the parsed data in place without
    // parsing again.
    const FilterEvaluator evaluator(filter_->FilterData(), fieldValue);
    return evaluator.Matches();
}

// --- Locate and Lookup ---------------------------------------------------------------------------

int TCustomMemTable::FindKeyValues(const QString& fieldNames, const TVariant& values, TLocateOptions options)
{
    if (values.IsArray())
        for (int i = values.ArrayLowBound(); i <= values.ArrayHighBound(); ++i)
            if (values[i].IsArray()) MemTableError(MemTableTexts::ValuesInvalidDimensionCount());
    CheckBrowseMode();
    CursorPosChanged();
    TMemTableCompareOptions compare;
    if (options.testFlag(loCaseInsensitive)) compare |= mtcoCaseInsensitive;
    if (options.testFlag(loPartialKey)) compare |= mtcoPartialKey;
    // recalcOnIndex_ is cleared to see whether any key is calculated. Afterwards it is true if it
    // was before or if BuildFieldList found a calculated key, and it is restored if BuildFieldList
    // throws.
    const bool savedRecalc = recalcOnIndex_;
    recalcOnIndex_ = false;
    TMemKeyFields keys;
    try {
        keys = BuildFieldList(fieldNames);
    } catch (...) {
        recalcOnIndex_ = savedRecalc;
        throw;
    }
    if (!recalcOnIndex_) recalcOnIndex_ = savedRecalc;
    // The key row is freed when this method returns, even when PutKeyValues throws.
    ScratchRow key(layout_);
    PutKeyValues(key.get(), fieldNames, values);
    // Hidden rows are never found.
    return currentIndex_->SearchKey(keys, key.get(), compare, false, [this](const TMemRow* row) {
        return RowVisible(const_cast<TMemRow*>(row));
    });
}

bool TCustomMemTable::Locate(const QString& keyFields, const TVariant& keyValues, TLocateOptions options)
{
    CheckBrowseMode();
    DoBeforeScroll();
    // A failed search leaves the cursor where it was.
    const int pos = FindKeyValues(keyFields, keyValues, options);
    if (pos < 0) return false;
    position_ = pos;
    Resync(rmExact | rmCenter);
    DoAfterScroll();
    return true;
}

TVariant TCustomMemTable::Lookup(const QString& keyFields, const TVariant& keyValues, const QString& resultFields)
{
    // Lookup searches without moving the cursor and without scroll events.
    const int pos = FindKeyValues(keyFields, keyValues, {});
    if (pos < 0) return TVariant::Null();
    ScratchRow found(layout_);
    layout_.CopyRowInto(currentIndex_->Row(pos), found.get());
    // Calculated fields are filled on the copy, so result fields may include calculated ones.
    GetCalcFields(BufferOf(found.get()));
    TMemRow* saved = overrideRow_;
    overrideRow_ = found.get();
    TVariant result;
    try {
        result = FieldValues(resultFields);
    } catch (...) {
        overrideRow_ = saved;
        throw;
    }
    overrideRow_ = saved;
    return result;
}

// --- attachment ----------------------------------------------------------------------------------

void TCustomMemTable::SetAttachedTo(TCustomMemTable* table)
{
    // No table can attach to itself, to a table that is itself attached, or while it has
    // attachments of its own.
    if (table == attachedTo_) return;
    if (table == this) MemTableError(MemTableTexts::CantAttachToItself());
    if (table && table->attachedTo_) MemTableError(MemTableTexts::CantAttachToAttachment());
    if (table) {
        std::lock_guard guard(attachedLock_);
        if (!attached_.empty()) MemTableError(MemTableTexts::CantAttachTableWithAttachments());
    }
    // Closed first, so the rows of the old store are released before the switch.
    Close();
    if (attachedTo_) {
        {
            std::lock_guard guard(attachedTo_->attachedLock_);
            auto& list = attachedTo_->attached_;
            list.erase(std::remove(list.begin(), list.end(), this), list.end());
        }
        attachedTo_ = nullptr;
        // Leaving an owner gives the table a fresh empty store.
        store_ = std::make_shared<TMemRowStore>();
    }
    if (!table) return;
    {
        std::lock_guard guard(table->attachedLock_);
        table->attached_.push_back(this);
    }
    attachedTo_ = table;
    // Both tables now share one store object, and with it the rows, their lock and the AutoInc
    // counter.
    store_ = table->store_;
    if (!table->Active()) table->InitFieldDefs();
    FieldDefs().Assign(table->FieldDefs());
}

void TCustomMemTable::DetachAll()
{
    std::vector<TCustomMemTable*> others;
    {
        std::lock_guard guard(attachedLock_);
        others = attached_;
    }
    for (TCustomMemTable* table : others) {
        try {
            table->SetAttachedTo(nullptr);
        } catch (...) {
            // Its close failed: it still leaves this store.
            std::lock_guard guard(attachedLock_);
            attached_.erase(std::remove(attached_.begin(), attached_.end(), table), attached_.end());
            table->attachedTo_ = nullptr;
            table->store_ = std::make_shared<TMemRowStore>();
        }
    }
}

void TCustomMemTable::Notification(TComponent* component, TOperation operation)
{
    TDataSet::Notification(component, operation);
    if (operation != opRemove) return;
    if (component == deltaHandler_ && deltaHandler_) deltaHandler_ = nullptr;
    if (masterLink_.DataSource() == component) masterLink_.SetDataSource(nullptr);
    if (component == attachedTo_ && attachedTo_) SetAttachedTo(nullptr);
}

void TCustomMemTable::RefreshAttachedTables()
{
    if (!attachedAutoRefresh_) return;
    TCustomMemTable* owner = StoreOwner();
    // When this table is attached, the owner refreshes too; then every other attached table in
    // browse mode refreshes.
    if (owner != this && owner->Active() && owner->State() == dsBrowse) owner->Refresh();
    std::vector<TCustomMemTable*> others;
    {
        std::lock_guard guard(owner->attachedLock_);
        others = owner->attached_;
    }
    for (TCustomMemTable* table : others)
        if (table != this && table->Active() && table->State() == dsBrowse) table->Refresh();
}

void TCustomMemTable::DoAfterPost()
{
    RefreshAttachedTables();
    TDataSet::DoAfterPost();
}

void TCustomMemTable::DoAfterCancel()
{
    RefreshAttachedTables();
    TDataSet::DoAfterCancel();
}

// --- transactions and check points ---------------------------------------------------------------

void TCustomMemTable::StartTransaction()
{
    // Does nothing while the table is inactive; transactions need versioning in
    // mtvmAllSinceCheckPoint mode.
    if (!Active()) return;
    if (!enableVersioning_ || versioningMode_ != mtvmAllSinceCheckPoint)
        MemTableError(MemTableTexts::TransactioningRequiresMultiversion());
    CheckBrowseMode();
    ++transactionLevel_;
}

void TCustomMemTable::Commit()
{
    if (!Active() || transactionLevel_ <= 0) return;
    CheckBrowseMode();
    // Frees the older versions saved at the closing level and moves the row to the outer level.
    // For example, a level-0 row edited twice at level 2 holds versions [level 2, level 0]; commit
    // frees the level-2 version, keeps the level-0 one and puts the row at level 1.
    EndTransactionLevel([this](int level) {
        for (int id = 0; id < store_->SlotCount(); ++id) {
            TMemRow* row = store_->Slot(id);
            if (!row) continue;
            TMemRow* older = row->OlderVersion;
            while (older && older->TransLevel == level) {
                TMemRow* next = older->OlderVersion;
                layout_.FreeRow(older, false);
                older = next;
            }
            row->OlderVersion = older;
            // What the inner level did now belongs to the outer one and goes with its rollback.
            if (row->TransLevel == level) row->TransLevel = level - 1;
        }
    });
}

void TCustomMemTable::Rollback()
{
    if (!Active() || transactionLevel_ <= 0) return;
    // A pending edit is cancelled first, so no buffer holds values from the level being undone.
    Cancel();
    EndTransactionLevel([this](int level) {
        for (int id = 0; id < store_->SlotCount(); ++id) {
            TMemRow* row = store_->Slot(id);
            // Inserts made at this level are removed outright; edits and deletes are undone by
            // putting older versions back while they still belong to this level. A level-0 row
            // edited twice at level 2 returns to the level-2 version, then to the level-0 one,
            // where the loop stops.
            while (row && row->TransLevel == level && row->UpdateStatus != musUnmodified) {
                if (row->UpdateStatus == musInserted) {
                    store_->ReleaseRow(row);
                    layout_.FreeRow(row, true);
                    // The row's memory is gone after it is freed, so the walk stops.
                    break;
                }
                TMemRow* older = row->OlderVersion;
                if (!older) break;
                // Undoing a delete lowers DeletedCount, so FilteringNeeded can turn off again.
                if (row->UpdateStatus == musDeleted && older->UpdateStatus != musDeleted) --store_->DeletedCount;
                store_->ReplaceRow(row, older);
                layout_.FreeRow(row, false);
                row = older;
            }
        }
    });
}

// Walks the versions of the innermost level under the store's lock; the level ends even when
// the walk fails, so the table never stays inside a transaction it can no longer finish.
void TCustomMemTable::EndTransactionLevel(const std::function<void(int level)>& walk)
{
    const int level = transactionLevel_;
    // The store's lock is held during the walk and during the reindexing that follows it.
    std::unique_lock guard(store_->Lock());
    try {
        walk(level);
    } catch (...) {
        --transactionLevel_;
        FinishVersionWalk();
        throw;
    }
    --transactionLevel_;
    FinishVersionWalk();
}

// Makes the current state the new base. Rows marked deleted are freed, and every other row loses
// its older versions and becomes unmodified at level 0; it is refused inside a transaction.
void TCustomMemTable::CheckPoint()
{
    CheckActive();
    if (transactionLevel_ > 0) MemTableError(MemTableTexts::CheckPointInsideTransaction());
    CheckBrowseMode();
    std::unique_lock guard(store_->Lock());
    for (int id = 0; id < store_->SlotCount(); ++id) {
        TMemRow* row = store_->Slot(id);
        if (!row) continue;
        if (row->UpdateStatus == musDeleted) {
            store_->ReleaseRow(row);
            layout_.FreeRow(row, true);
            continue;
        }
        layout_.FreeRow(row->OlderVersion, true);
        row->OlderVersion = nullptr;
        row->UpdateStatus = musUnmodified;
        row->TransLevel = 0;
    }
    store_->DeletedCount = 0;
    FinishVersionWalk();
}

// Reindexes every open table on the store and clamps each cursor, so position 9 with 6 rows
// becomes 5, then redisplays those in browse mode. The first reindex failure is rethrown only
// after every table is done.
void TCustomMemTable::FinishVersionWalk()
{
    std::exception_ptr failure;
    const std::vector<TCustomMemTable*> tables = IndexedTables();
    for (TCustomMemTable* table : tables) {
        try {
            table->indexes_.ReindexAll();
        } catch (...) {
            if (!failure) failure = std::current_exception();
        }
        table->position_ = std::min(table->position_, table->currentIndex_->Count() - 1);
    }
    for (TCustomMemTable* table : tables) {
        if (!table->Active() || table->State() != dsBrowse) continue;
        table->CursorPosChanged();
        table->Resync(TResyncMode());
    }
    if (failure) std::rethrow_exception(failure);
}

// --- journal and delta handler -------------------------------------------------------------------

void TCustomMemTable::SetEnableJournal(bool value)
{
    enableJournal_ = value;
    // Turning journaling on while open creates the journal at once; turning it off keeps the
    // existing journal but stops logging.
    if (value && !journal_ && cursorOpen_) CreateJournal();
}

void TCustomMemTable::CreateJournal()
{
    auto journal = std::make_unique<TMemJournal>(this);
    // Setup runs before the journal is assigned, so a failed setup leaves journal_ empty.
    journal->Setup();
    journal_ = std::move(journal);
}

bool TCustomMemTable::JournalingOn() const { return enableJournal_ && journal_; }

void TCustomMemTable::LogChange(int operation, TMemRow* newRow, TMemRow* oldRow)
{
    if (JournalingOn()) journal_->LogChange(TMemJournalOperation(operation), newRow, oldRow);
}

// Links both sides with free notifications, so that either side can forget the other when it is
// destroyed. The handler's back-pointer is set or cleared only when it differs from or matches
// this table, and a repeated call with the same handler returns at once.
void TCustomMemTable::SetDeltaHandler(TCustomMemDeltaHandler* handler)
{
    if (handler == deltaHandler_) return;
    TCustomMemDeltaHandler* previous = deltaHandler_;
    deltaHandler_ = handler;
    if (previous) {
        RemoveFreeNotification(previous);
        if (previous->MemTable() == this) previous->SetMemTable(nullptr);
    }
    if (handler) {
        FreeNotification(handler);
        if (handler->MemTable() != this) handler->SetMemTable(this);
    }
}

void TCustomMemTable::EmptyTable()
{
    CheckActive();
    CheckBrowseMode();
    // Rows are logged as deletes when journaling is on, and the AutoInc counter starts again at
    // -1.
    ClearRows(true);
    store_->HighestAutoInc = -1;
    Resync(TResyncMode());
}

// --- blobs ---------------------------------------------------------------------------------------

TStream* TCustomMemTable::CreateBlobStream(TField* field, TBlobStreamMode mode)
{
    // The caller owns the returned stream.
    return new TMemBlobStream(field, mode);
}

void TCustomMemTable::CloseBlob(TField* field)
{
    if (!field || !cursorOpen_) return;
    // Nothing is cleared while editing a record that is stored; otherwise the active buffer's blob
    // pointer and null flag are cleared.
    if (State() == dsEdit && StoredRowOf(ActiveRow())) return;
    if (field->FieldNo() <= 0 || field->FieldNo() > layout_.SlotCount()) return;
    const TMemSlot& slot = layout_.Slot(field->FieldNo());
    TMemRow* row = RowOf(ActiveBuffer());
    if (slot.Kind != TMemSlotKind::Blob || !row) return;
    TMemRecordLayout::SetBlobAt(row, slot.Offset, nullptr);
    row->Data[slot.Offset] = 0;
}

// --- save formats and the persistent file --------------------------------------------------------

void TCustomMemTable::SaveBinaryToStream(TStream& stream, TMemTableSaveFlags flags)
{
    // Reading and writing of every format is left to TMemTableFormats, which works on this table
    // as a whole.
    TMemTableFormats::SaveBinary(*this, stream, flags);
}

void TCustomMemTable::SaveCSVToStream(TStream& stream, TMemTableSaveFlags flags)
{
    TMemTableFormats::SaveCSV(*this, stream, flags);
}

void TCustomMemTable::SaveBinaryToFile(const QString& fileName, TMemTableSaveFlags flags)
{
    TMemTableFormats::SaveToFile(*this, fileName, mtsfBinary, flags);
}

void TCustomMemTable::SaveCSVToFile(const QString& fileName, TMemTableSaveFlags flags)
{
    TMemTableFormats::SaveToFile(*this, fileName, mtsfCSV, flags);
}

void TCustomMemTable::LoadBinaryFromStream(TStream& stream) { TMemTableFormats::LoadBinary(*this, stream); }

void TCustomMemTable::LoadCSVFromStream(TStream& stream) { TMemTableFormats::LoadCSV(*this, stream); }

void TCustomMemTable::LoadBinaryFromFile(const QString& fileName)
{
    TMemTableFormats::LoadFromFile(*this, fileName, mtsfBinary);
}

void TCustomMemTable::LoadCSVFromFile(const QString& fileName)
{
    TMemTableFormats::LoadFromFile(*this, fileName, mtsfCSV);
}

QString TCustomMemTable::CommaText()
{
    TMemoryStream stream;
    SaveCSVToStream(stream, commaTextOptions_);
    return DecodeUtf8OrCp1251(stream.Bytes());
}

void TCustomMemTable::SetCommaText(const QString& text)
{
    // The text is passed to the CSV loader as UTF-8 bytes.
    TMemoryStream stream(text.toUtf8());
    LoadCSVFromStream(stream);
}

QByteArray TCustomMemTable::AllData()
{
    TMemoryStream stream;
    SaveBinaryToStream(stream, allDataOptions_);
    return stream.Bytes();
}

void TCustomMemTable::SetAllData(const QByteArray& data)
{
    TMemoryStream stream(data);
    LoadBinaryFromStream(stream);
}

void TCustomMemTable::LoadPersistentFile()
{
    // Nothing happens when persistence is off, no file name is set or the file does not exist yet.
    if (!persistent_ || persistentFile_.isEmpty() || !QFileInfo::exists(persistentFile_)) return;
    TMemTableFormats::LoadFromFile(*this, persistentFile_, persistentSaveFormat_);
    // After loading, the cursor moves to the first row.
    First();
}

void TCustomMemTable::SavePersistentFile()
{
    // Saving runs at every close and in the destructor while persistence is on.
    if (!persistent_ || persistentFile_.isEmpty()) return;
    TMemTableFormats::SaveToFile(*this, persistentFile_, persistentSaveFormat_, persistentSaveOptions_);
}

void TCustomMemTable::DoBeforeClose()
{
    // The base event is skipped during destruction, but the persistent file is still saved.
    if (!destroying_) TDataSet::DoBeforeClose();
    SavePersistentFile();
}

void TCustomMemTable::DefineProperties(TFiler& filer)
{
    TDataSet::DefineProperties(filer);
    // Reads the streamed Data property; the bytes are kept until the table can take them.
    auto readData = [this](TStream& stream) {
        stream.SetPosition(0);
        formData_ = stream.ReadBytes(stream.Size());
        hasFormData_ = true;
        // A table already open takes the rows now; otherwise they wait for the open.
        if (Active() && !IsLoading()) {
            hasFormData_ = false;
            TMemoryStream data(formData_);
            formData_.clear();
            if (storeDataOnForm_) LoadBinaryFromStream(data);
        }
    };
    auto writeData = [this](TStream& stream) {
        // An inactive table writes no rows.
        if (Active()) SaveBinaryToStream(stream, MemFormDataFlags);
    };
    filer.DefineBinaryProperty(QStringLiteral("Data"), readData, writeData, storeDataOnForm_);
}
