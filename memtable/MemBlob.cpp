/*
 * Holds a blob's bytes with an atomic reference count and streams them in and out, and provides a
 * memory stream bound to one blob slot of a memory table's current row. Opening the stream copies
 * the stored blob into it, through the table's decompress event when one is set. In write mode it
 * drops the stored blob instead. Writes made after that initial fill mark the stream modified. Its
 * destructor then stores the bytes back, through the compress event when set, and reports a field
 * change, so edits take effect only when the stream is destroyed while the table is still editing.
 */
#include "memtable/MemBlob.h"

#include "memtable/MemTable.h"

#include "platform/toolkit/Exceptions.h"

// --- TMemBlob ------------------------------------------------------------------------------------

void TMemBlob::LoadFromStream(TStream& stream)
{
    // The whole stream is read from position 0, whatever its current position.
    stream.SetPosition(0);
    QByteArray bytes(qsizetype(stream.Size()), '\0');
    stream.ReadBuffer(bytes.data(), bytes.size());
    data_ = std::move(bytes);
}

void TMemBlob::SaveToStream(TStream& stream) const
{
    // The target is resized to the blob's length first, so a longer stream is cut down to exactly
    // these bytes; the position is left at 0 for the reader.
    stream.SetSize(data_.size());
    stream.SetPosition(0);
    stream.WriteBuffer(data_.constData(), data_.size());
    stream.SetPosition(0);
}

TMemBlob* TMemBlob::Acquire(TMemBlob* blob)
{
    // A null blob is passed through untouched; the increment needs no ordering because the caller
    // already holds a reference.
    if (blob) blob->references_.fetch_add(1, std::memory_order_relaxed);
    return blob;
}

void TMemBlob::Release(TMemBlob* blob)
{
    // Only the call that takes the count from 1 to 0 deletes the blob; acq_rel makes earlier
    // writes by other holders visible before the delete.
    if (blob && blob->references_.fetch_sub(1, std::memory_order_acq_rel) == 1) delete blob;
}

// --- TMemBlobStream ------------------------------------------------------------------------------

namespace {
// Clears a flag when the scope ends, also on failure.
class FlagScope {
public:
    // The flag is set for the object's lifetime, so ReadBlob's fill is not counted as a user write
    // even if the decompress event throws.
    explicit FlagScope(bool& flag) : flag_(flag) { flag_ = true; }
    ~FlagScope() { flag_ = false; }
    FlagScope(const FlagScope&) = delete;
    FlagScope& operator=(const FlagScope&) = delete;

private:
    bool& flag_;
};
}  // namespace

// A field that is not a blob field, or whose dataset is not a memory table, raises EConvertError.
// The stream binds to a row only when the cursor is open, the field number is within 1..SlotCount,
// the slot is a blob and its offset lies inside the row data. Otherwise it stays unbound and the
// destructor stores nothing.
TMemBlobStream::TMemBlobStream(TField* field, TBlobStreamMode mode) : mode_(mode)
{
    field_ = dynamic_cast<TBlobField*>(field);
    table_ = field_ ? dynamic_cast<TCustomMemTable*>(field_->DataSet()) : nullptr;
    if (!field_ || !table_) throw EConvertError(QStringLiteral("Invalid class typecast"));
    TMemRow* row = table_->cursorOpen_ ? table_->CurrentRow() : nullptr;
    const int fieldNo = field_->FieldNo();
    if (row && fieldNo > 0 && fieldNo <= table_->layout_.SlotCount()) {
        const TMemSlot& slot = table_->layout_.Slot(fieldNo);
        if (slot.Kind == TMemSlotKind::Blob && slot.Offset < row->DataLength) {
            row_ = row;
            slotOffset_ = slot.Offset;
        }
    }
    // The read-only and edit-mode checks run even for an unbound stream; read-only is ignored
    // while the table is loading.
    if (Writable()) {
        if (!table_->loading_ && field_->ReadOnly())
            DatabaseError(MemTableTexts::FieldIsReadOnly(field_->DisplayName()));
        if (!table_->Editing()) DatabaseError(MemTableTexts::NotInEditMode());
    }
    if (!row_) return;
    // Write mode discards the stored blob at once and marks the stream modified, so closing it
    // without writing stores an empty, null blob.
    if (mode_ == bmWrite) {
        TMemRecordLayout::SetBlobAt(row_, slotOffset_, nullptr);
        modified_ = true;
        return;
    }
    ReadBlob();
}

TMemBlobStream::~TMemBlobStream()
{
    // Exceptions from storing or from the change event go to HandleException so none escapes the
    // destructor.
    if (!modified_ || !row_) return;
    try {
        StoreBlob();
        field_->SetModified(true);
        table_->DataEvent(deFieldChange, reinterpret_cast<qintptr>(field_));
    } catch (...) {
        HandleException(std::current_exception());
    }
}

void TMemBlobStream::ReadBlob()
{
    const TMemBlob* blob = TMemRecordLayout::BlobAt(row_, slotOffset_);
    if (!blob) return;
    {
        // Writes into the stream during this block come from the stored blob and must not mark it
        // modified.
        FlagScope filling(filling_);
        if (table_->OnDecompressBlobStream) {
            TMemoryStream packed;
            blob->SaveToStream(packed);
            table_->OnDecompressBlobStream(table_, packed, *this);
        } else {
            blob->SaveToStream(*this);
        }
    }
    SetPosition(0);
}

void TMemBlobStream::StoreBlob()
{
    // An empty stream stores a null blob and skips compression; only non-empty content passes
    // through OnCompressBlobStream.
    const bool present = Size() > 0;
    QByteArray bytes;
    if (present && table_->OnCompressBlobStream) {
        TMemoryStream packed;
        SetPosition(0);
        table_->OnCompressBlobStream(table_, *this, packed);
        bytes = packed.Bytes();
    } else {
        bytes = Bytes();
    }
    TMemRecordLayout::SetBlobAt(row_, slotOffset_, present ? new TMemBlob(bytes) : nullptr);
    // The byte at the slot offset records whether a blob is present, 1 or 0, alongside the pointer
    // set above.
    row_->Data[slotOffset_] = present ? 1 : 0;
}

qint64 TMemBlobStream::Write(const void* buffer, qint64 count)
{
    const qint64 written = TMemoryStream::Write(buffer, count);
    // Read-write streams keep their writes too.
    if (!filling_ && Writable() && written > 0) modified_ = true;
    return written;
}

void TMemBlobStream::SetSize(qint64 size)
{
    const qint64 before = Size();
    TMemoryStream::SetSize(size);
    // Resizing to the current size is not a change; any other resize of a writable stream outside
    // the fill marks it modified, including truncation to 0.
    if (!filling_ && Writable() && size != before) modified_ = true;
}
