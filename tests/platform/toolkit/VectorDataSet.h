/*
 * An in-memory TDataSet over the public rows vector, so tests can drive the base class's cursor,
 * editing, bookmark, lookup and blob logic and then inspect the rows, calls and counters it
 * leaves. The base calls the Internal* and Get/Set overrides. These move position_, an index into
 * rows where -1 and rows.size() lie outside the data. They also copy rows to and from record
 * buffers laid out as a Header, then one presence byte plus a value slot per field at offsets_,
 * then the calculated-field area. Row ids come from nextId_ and serve as bookmarks. RecordingLink
 * logs, in order, what a TDataLink is told.
 */
#pragma once
// A dataset over a vector of rows, for the tests of the dataset base. Each row keeps every field
// as a presence byte and the field's native value; the record buffer is a small header (the
// row's id and the bookmark flag), the row data and the calculated area.

#include "platform/toolkit/DataSet.h"
#include "platform/toolkit/DataSource.h"
#include "platform/toolkit/Exceptions.h"
#include "platform/toolkit/Streams.h"
#include "tests/support/CursorStep.h"

#include <cstring>
#include <functional>
#include <string>
#include <vector>

class VectorDataSet : public TDataSet {
public:
    struct Row {
        qint32 id = 0;
        std::vector<char> data;
    };

    explicit VectorDataSet(QObject* owner = nullptr) : TDataSet(owner) {}
    // Close runs here because, once the base destructor runs, virtual calls no longer reach this
    // class's InternalClose and buffer overrides.
    ~VectorDataSet() override
    {
        Destroying();
        Close();
    }

    // Slot calls the tests look at, in order ("post", "edit", "delete", "first", ...).
    std::vector<std::string> calls;
    // Raised from the slot when set (a failing source).
    std::function<void()> failPost, failEdit, failDelete;
    // Reported to the base through GetCanModify.
    bool readOnly = false;
    std::vector<Row> rows;
    // When set, a row that a move only passes is stepped over unread, its buffer left blank.
    bool skipPassedRows = false;
    // Rows copied into buffers.
    int rowsRead = 0;
    // Reading the row of this id fails (a failing source); 0 for none.
    qint32 failReadingId = 0;

    // Rows added while closed, values in field-definition order (Null skips one).
    void AddRow(const std::vector<TVariant>& values)
    {
        // Opening only when closed lets a test add rows before anything else opens the dataset,
        // and closing again leaves the state the caller had; values map by index to Fields(), and
        // a clear TVariant leaves that field null because a new buffer is zeroed.
        const bool wasOpen = Active();
        if (!wasOpen) Open();
        Append();
        for (size_t i = 0; i < values.size(); ++i)
            if (!values[i].IsClear()) Fields()[int(i)]->SetAsVariant(values[i]);
        Post();
        if (!wasOpen) Close();
    }
    // Zero-based index into rows: -1 before the first row, rows.size() after the last.
    int Position() const { return position_; }
    using TDataSet::ActiveRecord;
    using TDataSet::BufferCount;
    using TDataSet::WindowRecordCount;

    // A bookmark stays valid only while a row with its id is still in rows.
    bool BookmarkValid(const TBookmark& bookmark) override { return IndexOfBookmark(bookmark) >= 0; }

    // Empty bookmarks go to the base; others compare by row id, which need not follow the order of
    // rows, since an insert takes the next id at any position.
    int CompareBookmarks(const TBookmark& a, const TBookmark& b) override
    {
        if (a.isEmpty() || b.isEmpty()) return TDataSet::CompareBookmarks(a, b);
        const qint32 x = IdOf(a.constData()), y = IdOf(b.constData());
        return x < y ? -1 : (x > y ? 1 : 0);
    }

    bool Locate(const QString& keyFields, const TVariant& keyValues, TLocateOptions) override
    {
        // Scans from the first row comparing FieldValues with the keys, with controls disabled for
        // the scan; the catch re-enables them before rethrowing so a failed move does not leave
        // links disabled.
        CheckBrowseMode();
        const TBookmark start = GetBookmark();
        DisableControls();
        bool found = false;
        try {
            First();
            while (!Eof() && !found) {
                found = FieldValues(keyFields) == keyValues;
                if (!found) Next();
            }
            // When nothing matches the cursor returns to where it started, or stays at the end if
            // there was no current record to bookmark.
            if (!found && !start.isEmpty()) GotoBookmark(start);
        } catch (...) {
            EnableControls();
            throw;
        }
        EnableControls();
        return found;
    }

    TVariant Lookup(const QString& keyFields, const TVariant& keyValues, const QString& resultFields) override
    {
        // Reads the rows directly so the lookup does not move this dataset.
        for (const Row& row : rows) {
            // Each row is set as lookupRow_ under dsInternalCalc, the state in which GetFieldData
            // reads that row rather than the active buffer, so the cursor never moves; the state
            // is restored before the next row or the return.
            lookupRow_ = &row;
            const TDataSetState saved = SetTempState(dsInternalCalc);
            const bool match = FieldValues(keyFields) == keyValues;
            TVariant result = match ? FieldValues(resultFields) : TVariant();
            RestoreState(saved);
            lookupRow_ = nullptr;
            if (match) return result;
        }
        return TVariant::Null();
    }

    // Blob values: a blob slot holds an index into this store.
    std::vector<QByteArray> blobs;

    TStream* CreateBlobStream(TField* field, TBlobStreamMode mode) override
    {
        TRecordBuffer record = GetActiveRecordBuffer();
        // Only reading is allowed outside edit or insert mode; bmWrite starts from empty bytes,
        // other modes from the stored blob when the field's slot is present. Deleting the returned
        // stream is what stores its bytes.
        if (mode != bmRead && !Editing())
            DatabaseError(QStringLiteral("Dataset not in edit or insert mode"));
        QByteArray initial;
        qint32 index = -1;
        if (mode != bmWrite && record != nullptr && GetFieldData(field, &index)) initial = blobs[size_t(index)];
        return new BlobStream(this, field, mode, initial);
    }

protected:
    // Stores its bytes into the field when destroyed, but only if it was written to or opened with
    // bmWrite, so a write-mode stream clears the field even when nothing is written.
    class BlobStream : public TMemoryStream {
    public:
        BlobStream(VectorDataSet* owner, TField* field, TBlobStreamMode mode, const QByteArray& bytes)
            : TMemoryStream(bytes), owner_(owner), field_(field), modified_(mode == bmWrite)
        {
        }
        ~BlobStream() override
        {
            if (modified_) owner_->StoreBlob(field_, data_);
        }
        qint64 Write(const void* buffer, qint64 count) override
        {
            modified_ = true;
            return TMemoryStream::Write(buffer, count);
        }

    private:
        VectorDataSet* owner_;
        TField* field_;
        bool modified_;
    };

    // Each store appends a new entry and the slot keeps only its index; earlier entries stay in
    // blobs. Empty bytes make the field null instead of pointing at an empty entry.
    void StoreBlob(TField* field, const QByteArray& bytes)
    {
        blobs.push_back(bytes);
        const qint32 index = qint32(blobs.size() - 1);
        SetFieldData(field, bytes.isEmpty() ? nullptr : &index);
    }

    // A blob's slot holds its qint32 index into blobs; other types take their native data size.
    static int SlotSize(const TFieldDef* def)
    {
        return IsBlobType(def->DataType()) ? int(sizeof(qint32)) : FieldDataSize(def->DataType(), def->Size());
    }
    static int ValueSize(const TField* field) { return field->IsBlob() ? int(sizeof(qint32)) : field->DataSize(); }

    struct Header {
        qint32 id;
        qint32 flag;
    };

    TRecordBuffer AllocRecordBuffer() override
    {
        const int size = GetRecordSize() + CalcFieldsSize();
        auto* buffer = new char[size_t(size)];
        // Zero fill sets every presence byte to 0, so a fresh buffer has all fields null and a
        // zeroed header.
        std::memset(buffer, 0, size_t(size));
        return buffer;
    }
    void FreeRecordBuffer(TRecordBuffer& buffer) override
    {
        delete[] buffer;
        buffer = nullptr;
    }
    // Excludes the calculated area, which therefore starts at offset GetRecordSize() in every
    // buffer.
    int GetRecordSize() override { return int(sizeof(Header)) + dataSize_; }

    TGetResult GetRecord(TRecordBuffer buffer, TGetMode mode, bool) override
    {
        for (;;) {
            // StepCursor moves position_ for the mode and row count; any result but grOK goes back
            // to the base unchanged.
            const TGetResult step = StepCursor(position_, int(rows.size()), mode);
            if (step != grOK) return step;
            // With skipPassedRows set and no filter active, a row the move only passes is left
            // zeroed and reported through RowLeftUnread, without counting in rowsRead.
            if (skipPassedRows && FetchingPassedRow() && !Filtered()) {
                std::memset(buffer, 0, size_t(GetRecordSize()));
                RowLeftUnread();
                return grOK;
            }
            // Raises before the copy, so a failing read leaves the buffer and rowsRead as they
            // were.
            if (failReadingId != 0 && rows[size_t(position_)].id == failReadingId)
                DatabaseError(QStringLiteral("Row %1 cannot be read").arg(failReadingId));
            CopyRow(rows[size_t(position_)], buffer);
            ++rowsRead;
            // A row the filter rejects is followed by another step in the same mode, except for
            // gmCurrent, where a rejected current row is grError.
            if (!Filtered() || RecordFilterAccepts(buffer)) return grOK;
            if (mode == gmCurrent) return grError;
        }
    }

    void InternalOpen() override
    {
        calls.push_back("open");
        if (FieldDefs().Count() == 0) throw EDatabaseError(QStringLiteral("No fields"));
        if (FieldCount() == 0) CreateFields();
        BindFields(true);
        offsets_.clear();
        dataSize_ = 0;
        for (int i = 0; i < FieldDefs().Count(); ++i) {
            offsets_.push_back(dataSize_);
            // Each field gets a presence byte, then its slot: two blob fields give offsets 0 and 5
            // and a dataSize_ of 10.
            dataSize_ += 1 + SlotSize(FieldDefs()[i]);
        }
        // Rows a test put straight into rows are padded with zero bytes, so their missing fields
        // read as null.
        for (Row& row : rows) row.data.resize(size_t(dataSize_), '\0');
        // A bookmark is the 4-byte row id.
        SetBookmarkSize(int(sizeof(qint32)));
        position_ = -1;
        open_ = true;
    }
    void InternalClose() override
    {
        calls.push_back("close");
        open_ = false;
        BindFields(false);
        // Default fields are dropped so the next open builds them again from the definitions.
        if (DefaultFields()) DestroyFields();
    }
    bool IsCursorOpen() override { return open_; }
    void InternalInitFieldDefs() override {}
    void InternalFirst() override
    {
        calls.push_back("first");
        position_ = -1;
    }
    void InternalLast() override
    {
        calls.push_back("last");
        position_ = int(rows.size());
    }
    void InternalSetToRecord(TRecordBuffer buffer) override
    {
        const Header* h = HeaderOf(buffer);
        // Only bfCurrent buffers carry the id of a stored row; for other buffers, or an id no
        // longer in rows, the cursor stays put.
        if (h->flag != bfCurrent) return;
        const int index = IndexOfId(h->id);
        if (index >= 0) position_ = index;
    }
    void InternalGotoBookmark(const char* bookmark) override
    {
        const int index = IndexOfId(IdOf(bookmark));
        // A bookmark to a deleted row raises instead of moving the cursor.
        if (index < 0) DatabaseError(QStringLiteral("Record not found"));
        position_ = index;
    }
    void InternalInitRecord(TRecordBuffer buffer) override
    {
        std::memset(buffer, 0, size_t(GetRecordSize()));
    }
    void InternalAddRecord(TRecordBuffer buffer, bool append) override
    {
        // The new row takes the next id; append puts it at the end, and the clamp keeps an insert
        // from -1 or past the end within 0..rows.size().
        Row row{nextId_++, std::vector<char>(buffer + sizeof(Header), buffer + sizeof(Header) + dataSize_)};
        if (append) position_ = int(rows.size());
        position_ = std::clamp(position_, 0, int(rows.size()));
        rows.insert(rows.begin() + position_, row);
    }
    void InternalEdit() override
    {
        calls.push_back("edit");
        if (failEdit) failEdit();
    }
    void InternalPost() override
    {
        calls.push_back("post");
        // failPost runs before anything is stored, so a failing source leaves rows untouched.
        if (failPost) failPost();
        TDataSet::InternalPost();
        TRecordBuffer buffer = ActiveBuffer();
        std::vector<char> data(buffer + sizeof(Header), buffer + sizeof(Header) + dataSize_);
        // An insert goes in at the clamped cursor under a new id, so position_ -1 on an empty set
        // inserts at 0; an edit replaces the data of the row at position_ and keeps its id.
        if (State() == dsInsert) {
            position_ = std::clamp(position_, 0, int(rows.size()));
            rows.insert(rows.begin() + position_, Row{nextId_++, std::move(data)});
        } else {
            rows[size_t(position_)].data = std::move(data);
        }
    }
    void InternalDelete() override
    {
        calls.push_back("delete");
        // As with post, the failure hook runs before the erase, so rows keep the row.
        if (failDelete) failDelete();
        rows.erase(rows.begin() + position_);
    }
    void InternalCancel() override { calls.push_back("cancel"); }
    // Bookmark data is the id in the header, copied bytewise.
    void GetBookmarkData(TRecordBuffer buffer, void* data) override { std::memcpy(data, &HeaderOf(buffer)->id, sizeof(qint32)); }
    void SetBookmarkData(TRecordBuffer buffer, const void* data) override { std::memcpy(&HeaderOf(buffer)->id, data, sizeof(qint32)); }
    TBookmarkFlag GetBookmarkFlag(TRecordBuffer buffer) override { return TBookmarkFlag(HeaderOf(buffer)->flag); }
    void SetBookmarkFlag(TRecordBuffer buffer, TBookmarkFlag flag) override { HeaderOf(buffer)->flag = flag; }
    bool GetCanModify() override { return !readOnly; }
    int GetRecordCount() override { return int(rows.size()); }
    int GetRecNo() override
    {
        UpdateCursorPos();
        // UpdateCursorPos first brings position_ to the active record; the number is one-based,
        // and -1 when the window holds no record or a record is being inserted.
        return (WindowRecordCount() > 0 && State() != dsInsert) ? position_ + 1 : -1;
    }
    void ClearCalcFields(TRecordBuffer buffer) override
    {
        // Only the calculated area after the row data is cleared.
        std::memset(buffer + GetRecordSize(), 0, size_t(CalcFieldsSize()));
    }

    bool GetFieldData(TField* field, void* buffer) override
    {
        const char* data = nullptr;
        // A lookup row set under dsInternalCalc is read in place of the active buffer; this is how
        // Lookup reads rows.
        if (State() == dsInternalCalc && lookupRow_ != nullptr) {
            data = lookupRow_->data.data();
        } else {
            TRecordBuffer record = GetActiveRecordBuffer();
            if (record == nullptr) return false;
            // Calculated and lookup fields live in the area after the row data, not in a slot.
            if (field->FieldKind() == fkCalculated || field->FieldKind() == fkLookup)
                return ReadCalcField(record + GetRecordSize(), field, buffer);
            data = record + sizeof(Header);
        }
        const char* slot = data + offsets_[size_t(field->FieldNo() - 1)];
        // Presence byte 0 means null; a null buffer asks only whether the field has a value.
        if (slot[0] == 0) return false;
        if (buffer != nullptr) std::memcpy(buffer, slot + 1, size_t(ValueSize(field)));
        return true;
    }

    void SetFieldData(TField* field, const void* buffer) override
    {
        TRecordBuffer record = GetActiveRecordBuffer();
        const TDataSetState state = State();
        // Besides edit and insert, writes are allowed in the calc-fields and filter states.
        if (state != dsEdit && state != dsInsert && state != dsCalcFields && state != dsFilter)
            DatabaseError(QStringLiteral("Dataset not in edit or insert mode"));
        if (record == nullptr) return;
        if (field->FieldKind() == fkCalculated || field->FieldKind() == fkLookup) {
            WriteCalcField(record + GetRecordSize(), field, buffer);
        } else {
            // A read-only field is refused only while editing, not when calc or filter code fills
            // it.
            if (field->ReadOnly() && Editing())
                DatabaseError(QStringLiteral("Field '%1' cannot be modified").arg(field->DisplayName()));
            // Runs before the slot is touched, so if it raises, the old value stays.
            field->Validate(buffer);
            char* slot = record + sizeof(Header) + offsets_[size_t(field->FieldNo() - 1)];
            // A null buffer clears the presence byte and leaves the old slot bytes in place.
            slot[0] = buffer != nullptr ? 1 : 0;
            if (buffer != nullptr) std::memcpy(slot + 1, buffer, size_t(ValueSize(field)));
        }
        // Calc and filter passes write without telling links of a field change.
        if (state != dsCalcFields && state != dsFilter) DataEvent(deFieldChange, qintptr(field));
    }

private:
    static Header* HeaderOf(TRecordBuffer buffer) { return reinterpret_cast<Header*>(buffer); }
    static qint32 IdOf(const char* bookmark)
    {
        qint32 id = 0;
        // memcpy because a bookmark's bytes need not be aligned for qint32.
        std::memcpy(&id, bookmark, sizeof id);
        return id;
    }
    int IndexOfId(qint32 id) const
    {
        for (size_t i = 0; i < rows.size(); ++i)
            if (rows[i].id == id) return int(i);
        return -1;
    }
    int IndexOfBookmark(const TBookmark& bookmark) const
    {
        // Only a 4-byte bookmark can hold an id; any other size is invalid.
        return bookmark.size() == int(sizeof(qint32)) ? IndexOfId(IdOf(bookmark.constData())) : -1;
    }
    void CopyRow(const Row& row, TRecordBuffer buffer)
    {
        Header* h = HeaderOf(buffer);
        h->id = row.id;
        h->flag = bfCurrent;
        std::memcpy(buffer + sizeof(Header), row.data.data(), size_t(dataSize_));
        // Calculated fields are filled after the row data is in place, since their code reads it.
        GetCalcFields(buffer);
    }

    std::vector<int> offsets_;
    int dataSize_ = 0;
    int position_ = -1;
    // Ids start at 1, which leaves 0 free as failReadingId's "none".
    qint32 nextId_ = 1;
    bool open_ = false;
    // Set only inside Lookup; points at an element of rows.
    const Row* lookupRow_ = nullptr;
};

// Records what a link is told.
class RecordingLink : public TDataLink {
public:
    // Each notification in the order received.
    std::vector<std::string> events;
    // The distance of each scroll, one per "scrolled" entry in events.
    std::vector<int> scrolls;

protected:
    void ActiveChanged() override { events.push_back(Active() ? "active" : "inactive"); }
    void DataSetChanged() override { events.push_back("changed"); }
    void DataSetScrolled(int distance) override
    {
        events.push_back("scrolled");
        scrolls.push_back(distance);
    }
    void EditingChanged() override { events.push_back(Editing() ? "editing" : "browsing"); }
    void RecordChanged(TField* field) override { events.push_back(field ? "field:" + field->FieldName().toStdString() : "record"); }
    void LayoutChanged() override { events.push_back("layout"); }
    void CheckBrowseMode() override { events.push_back("checkbrowse"); }
    void UpdateData() override { events.push_back("updatedata"); }
};
