// The table dataset's record buffers: allocating and preparing them, reading the engine's row
// into them, the field values they hold and the blob data behind a blob stream.

#include "dataaccess/DaoTable.h"
#include "dataaccess/DaoTablePrivate.h"

#include "dataaccess/DaoRecordBuffer.h"

#include "platform/dao/DaoConstants.h"
#include "platform/dao/DaoError.h"
#include "platform/dao/DaoField.h"
#include "platform/dao/DaoRecordset.h"
#include "platform/toolkit/Exceptions.h"

#include <algorithm>
#include <cstring>
#include <string>

using daorecord::CalcArea;
using daorecord::Header;

namespace {

bool IsBlobKind(TFieldType type) { return IsBlobType(type); }

}  // namespace

// --- record buffers ----------------------------------------------------------------------------------

int TDaoTable::GetRecordSize() { return daorecord::BufferSize(CalcFieldsSize()); }

// Sized by the calculated-fields area and the number of field definitions.
TRecordBuffer TDaoTable::AllocRecordBuffer() { return daorecord::AllocBuffer(CalcFieldsSize(), FieldDefs().Count()); }

void TDaoTable::FreeRecordBuffer(TRecordBuffer& buffer) { daorecord::FreeBuffer(buffer); }

void TDaoTable::ClearCalcFields(TRecordBuffer buffer)
{
    // Only the calculated-fields area is zeroed; nothing happens for a null buffer or when there
    // are no calculated fields.
    if (buffer && CalcFieldsSize() > 0)
        std::memset(CalcArea(buffer), 0, size_t(CalcFieldsSize()));
}

QString TDaoTable::FieldText(TRecordBuffer buffer, int index) const
{
    // A null buffer or an index outside the texts gives empty text, which GetFieldData reads as
    // Null.
    if (!buffer || index < 0 || size_t(index) >= Header(buffer)->texts->Count())
        return QString();
    return Header(buffer)->texts->Text(size_t(index));
}

bool TDaoTable::GetCurrentRecord(TRecordBuffer buffer)
{
    // Copies the active record into the given buffer; false when closed, empty, without an active
    // buffer or given no buffer.
    TRecordBuffer source = d_->recordsetOpen_ && !IsEmpty() ? GetActiveRecordBuffer() : nullptr;
    if (!source || !buffer)
        return false;
    daorecord::CopyBuffer(buffer, source, CalcFieldsSize());
    return true;
}

// Prepares a buffer for a new row. The old-values buffer is replaced, holding a copy of the active
// record only when that is another buffer. Texts are reset to the field count and filled with
// defaults; a field's own default expression overrides the engine's and marks the field.
void TDaoTable::InternalInitRecord(TRecordBuffer buffer)
{
    FreeRecordBuffer(d_->oldValues_);
    d_->oldValues_ = AllocRecordBuffer();
    if (TRecordBuffer active = GetActiveRecordBuffer(); active && active != buffer)
        GetCurrentRecord(d_->oldValues_);
    TDaoRecordTexts& texts = *Header(buffer)->texts;
    const int count = FieldDefs().Count();
    texts.Reset(size_t(count));
    const std::vector<TField*>& fields = DefinitionFields();
    for (int i = 0; i < count; ++i) {
        if (TField* field = fields[size_t(i)]) {
            QString expression = field->DefaultExpression();
            if (!expression.isEmpty() && i < d_->fieldDefaults_.size()) {
                d_->fieldDefaults_[i] = daotable::UnquotedDefault(expression);
                texts.mark[size_t(i)] = true;
            }
        }
        if (i < d_->fieldDefaults_.size())
            texts.SetText(size_t(i), d_->fieldDefaults_.at(i));
    }
    // The header says inserted, with no key and record number -1; ReadBlobData takes defaults only
    // for a record number of -1.
    Header(buffer)->flag = quint8(bfInserted);
    Header(buffer)->key = 0;
    Header(buffer)->recNo = -1;
}

// --- field values ------------------------------------------------------------------------------------

bool TDaoTable::GetFieldData(TField* field, void* buffer)
{
    TRecordBuffer record = d_->recordsetOpen_ ? GetActiveRecordBuffer() : nullptr;
    if (!record || !field)
        return false;
    // Calculated and lookup fields are read from the calculated-fields area, not from the texts.
    if (field->FieldKind() == fkCalculated || field->FieldKind() == fkLookup)
        return ReadCalcField(CalcArea(record), field, buffer);
    const int index = FieldIndex(field);
    TDaoRecordTexts& texts = *Header(record)->texts;
    if (index < 0 || size_t(index) >= texts.Count())
        return false;  // no text: Null
    // A value kept as a variant is used first; with no buffer, its presence alone means not Null.
    if (const TVariant* value = texts.PendingValue(size_t(index))) {
        if (!buffer)
            return true;
        // A pending value that cannot be given for the field's type falls through to the text.
        if (daorecord::ValueFieldData(field->DataType(), *value, buffer))
            return true;
    }
    const QString& text = texts.Text(size_t(index));
    if (!buffer)
        return !text.isEmpty();
    return daorecord::TextFieldData(field->DataType(), field->Size(), daorecord::IsGuidField(field), text, buffer);
}

// Gives the kept text directly for string-like types only; a false result leaves the caller to
// read through the field's data.
bool TDaoTable::GetFieldText(TField* field, QString& text)
{
    switch (field->DataType()) {
    case ftString:
    case ftFixedChar:
    case ftWideString:
    case ftGuid:
        break;
    default:
        return false;
    }
    TRecordBuffer record = d_->recordsetOpen_ ? GetActiveRecordBuffer() : nullptr;
    if (!record || field->FieldKind() == fkCalculated || field->FieldKind() == fkLookup)
        return false;
    const int index = FieldIndex(field);
    TDaoRecordTexts& texts = *Header(record)->texts;
    if (index < 0 || size_t(index) >= texts.Count())
        return false;
    const QString& kept = texts.Text(size_t(index));
    // The field's data holds at most Size() characters and ends at the first nul: a text that
    // would be cut there reads through the data. (A plain look for the nul: the texts are short.)
    if (kept.size() > field->Size()
        || std::char_traits<char16_t>::find(reinterpret_cast<const char16_t*>(kept.constData()), size_t(kept.size()), u'\0'))
        return false;
    // One share of the text; a temporary on the way would cost two more atomic counts.
    if (kept.isEmpty())
        text.clear();
    else
        text = kept;
    return true;
}

void TDaoTable::SetFieldData(TField* field, const void* buffer)
{
    TRecordBuffer record = GetActiveRecordBuffer();
    if (!record || !field)
        return;
    if (field->FieldKind() == fkCalculated || field->FieldKind() == fkLookup) {
        WriteCalcField(CalcArea(record), field, buffer);
        return;
    }
    field->Validate(buffer);
    // Writes to a read-only field are dropped except while setting a key or filtering; Validate
    // still runs first.
    if (field->ReadOnly() && State() != dsSetKey && State() != dsFilter)
        return;
    const QString text =
        daorecord::FieldDataText(field->DataType(), field->Size(), daorecord::IsGuidField(field), buffer);
    const int index = FieldIndex(field);
    TDaoRecordTexts& texts = *Header(record)->texts;
    if (index < 0 || size_t(index) >= texts.Count())
        return;
    texts.SetText(size_t(index), text);
    // The field is marked as set.
    texts.mark[size_t(index)] = true;
    const TDataSetState state = State();
    // A field-change event is sent except in the calculated, filter, new-value and
    // internal-calculation states.
    if (state != dsCalcFields && state != dsFilter && state != dsNewValue && state != dsInternalCalc)
        DataEvent(deFieldChange, reinterpret_cast<qintptr>(field));
}

// Uncached blob kinds are not fetched and give the engine's field size instead, empty for zero: an
// uncached 1500-byte blob gives "1500". Bytes become GUID text for GUID fields, otherwise Latin-1
// text.
QString TDaoTable::ValueToText(const TField* field, const TVariant& value, bool& fetched, int index)
{
    const TFieldType type = field->DataType();
    fetched = !IsBlobKind(type) || (type == ftMemo && d_->cacheMemos_) || (type != ftMemo && d_->cacheBlobs_);
    if (!fetched) {
        const int size = d_->fieldObjects_[size_t(index)]->FieldSize();
        return size == 0 ? QString() : QString::number(size);
    }
    if (value.IsClear())
        return QString();
    if (value.Type() == TVarType::Bytes)
        return daorecord::IsGuidField(field) ? daorecord::GuidFieldText(value.AsBytes()) : QString::fromLatin1(value.AsBytes());
    return daorecord::EngineValueText(value);
}

// Fields by definition index, rebuilt when the field list's generation or the definition count
// changes; a definition without a field has a null entry.
const std::vector<TField*>& TDaoTable::DefinitionFields()
{
    const size_t count = size_t(FieldDefs().Count());
    if (d_->definitionFieldsGeneration_ != Fields().Generation() || d_->definitionFields_.size() != count) {
        d_->definitionFields_.resize(count);
        for (size_t i = 0; i < count; ++i)
            d_->definitionFields_[i] = FieldDefs().Items(int(i))->Field();
        d_->definitionFieldsGeneration_ = Fields().Generation();
    }
    return d_->definitionFields_;
}

// Fills the header and texts from the engine's current row. The key comes from the engine's plain
// answer, or ReadBookmark when that is 0. Only fields present in both field lists are read, and
// every mark read is cleared.
bool TDaoTable::FetchRecord(TRecordBuffer buffer)
{
    // No engine Idle per row: the recordset refreshes its cache with every window it reads,
    // and an Idle per row costs a file-lock round trip each.
    TDaoRecordHeader* header = Header(buffer);
    header->key = 0;
    if (d_->bookmarkable_) {
        // The engine's plain answer spares the checks that ReadBookmark makes around it.
        const qint64 key = d_->recordset_->PlainCurrentKey();
        header->key = key != 0 ? qint32(key) : ReadBookmark(*d_->recordset_);
    }
    header->recNo = d_->rows_.Current();
    header->flag = quint8(bfCurrent);
    TDaoRecordTexts& texts = *header->texts;
    const std::vector<TField*>& fields = DefinitionFields();
    const size_t count = fields.size();
    texts.Resize(count);
    // The engine's row is taken once for all the fields it carries. A take that fails is tried
    // again by the next field, so each field meets the engine's error as it would alone.
    const dao::Recordset* rowOwner = nullptr;
    const TVariant* row = nullptr;
    const std::vector<std::shared_ptr<dao::Field>>& objects = d_->fieldObjects_;
    const size_t read = std::min(count, objects.size());
    const bool cacheMemos = d_->cacheMemos_;
    const bool cacheBlobs = d_->cacheBlobs_;
    const bool encrypted = d_->encrypterValid_;
    // The empty value stands for fields that are not fetched, so ValueToText reports their size.
    static const TVariant notFetched;
    for (size_t i = 0; i < read; ++i) {
        const TField* field = fields[i];
        if (!field)
            continue;
        try {
            bool fetched = false;
            const TFieldType type = field->DataType();
            const bool wanted = !IsBlobKind(type) || (type == ftMemo ? cacheMemos : cacheBlobs);
            // Read in place: the value is copied once, into the row's texts or its text.
            const TVariant* taken = &notFetched;
            if (wanted) {
                const dao::Field& object = *objects[i];
                // Fields of one owning recordset share the row array taken from it, indexed by
                // column; the array is taken again only when the owner changes.
                if (const dao::Recordset* owner = object.Owner()) {
                    if (owner != rowOwner) {
                        row = owner->CurrentValues();
                        rowOwner = owner;
                    }
                    taken = &row[object.Column()];
                } else {
                    taken = &object.CurrentValue();
                }
            }
            const TVariant& value = *taken;
            // Encrypted strings and blobs always go through the text path so they can be decoded.
            const bool decoded = encrypted && (type == ftString || IsBlobKind(type));
            if (wanted && !decoded && daorecord::KeptAsValue(value.Type())) {
                texts.SetValue(i, value);
            } else if (const QString* engineText = value.StringSlot(); engineText && wanted && !decoded) {
                texts.CopyText(i, *engineText);
            } else {
                QString text = ValueToText(field, value, fetched, int(i));
                if (fetched && decoded) {
                    d_->encrypter_->setProperty("EncodedString", text);
                    text = d_->encrypter_->property("DecodedString").toString();
                }
                texts.SetText(i, std::move(text));
            }
        } catch (const EDaoError& error) {
            // A deleted row stops the read with false, leaving the fields before it filled; other
            // engine errors leave that field empty.
            if (error.Number() == dao::errRecordDeleted)
                return false;
            texts.SetText(i, QString());
        }
        texts.mark[i] = false;
    }
    return true;
}

// --- blob data ---------------------------------------------------------------------------------------

QByteArray TDaoTable::BlobBytes(const TField* field, const QString& text) const
{
    // Memo kinds become UTF-8 bytes, other blobs Latin-1.
    return field->DataType() == ftMemo || field->DataType() == ftFmtMemo ? text.toUtf8() : text.toLatin1();
}

// A cached blob, or one of a new unsaved row, comes from the buffer's text, falling back to the
// default when empty. Otherwise the engine is moved to the row's key, the value read and decoded,
// and the engine returned to where it stood.
QByteArray TDaoTable::ReadBlobData(TField* field, TRecordBuffer buffer)
{
    const int index = field->FieldNo() - 1;
    const bool memo = field->DataType() == ftMemo || field->DataType() == ftFmtMemo;
    const QString text = FieldText(buffer, index);
    const qint32 recNo = Header(buffer)->recNo;
    // Defaults stand in only for rows not yet saved, with record number -1.
    const QString fallback = recNo == -1 && index >= 0 && index < d_->fieldDefaults_.size() ? d_->fieldDefaults_.at(index) : QString();
    if ((memo && d_->cacheMemos_) || (!memo && d_->cacheBlobs_))
        return BlobBytes(field, text.isEmpty() ? fallback : text);
    if (State() == dsInsert && recNo == -1)
        return BlobBytes(field, text.isEmpty() ? fallback : text);
    if (!d_->recordset_ || index < 0 || size_t(index) >= d_->fieldObjects_.size())
        return QByteArray();
    // The position to return to is read before moving; 0 when not bookmarkable, and then no move
    // back is made.
    const qint32 back = d_->bookmarkable_ ? ReadBookmark(*d_->recordset_) : 0;
    QByteArray data;
    try {
        if (Header(buffer)->key > 0)
            GotoRecordKey(Header(buffer)->key);
        const TVariant value = d_->fieldObjects_[size_t(index)]->Value();
        if (!value.IsClear()) {
            data = value.Type() == TVarType::Bytes ? value.AsBytes() : value.AsString().toUtf8();
            if (d_->encrypterValid_) {
                d_->encrypter_->setProperty("EncodedString", QString::fromUtf8(data));
                data = d_->encrypter_->property("DecodedString").toString().toUtf8();
            }
        }
    } catch (const Exception&) {
        // A failed read gives empty data, and unless the recordset is forward-only the buffers are
        // read again.
        data.clear();
        // The row may have gone: the buffers are read again where the user stands.
        if (d_->tableType_ != dao::dbOpenForwardOnly)
            RefreshKeepPosition();
    }
    if (back > 0) {
        try {
            GotoRecordKey(back);
        } catch (const Exception&) {
        }
    }
    return data;
}

// Stores the blob as the field's text, memos decoded as UTF-8 and others as Latin-1, and marks the
// field; an index outside the texts is ignored.
void TDaoTable::StoreBlobData(TField* field, TRecordBuffer buffer, const QByteArray& data)
{
    const int index = field->FieldNo() - 1;
    TDaoRecordTexts& texts = *Header(buffer)->texts;
    if (index < 0 || size_t(index) >= texts.Count())
        return;
    const bool memo = field->DataType() == ftMemo || field->DataType() == ftFmtMemo;
    texts.SetText(size_t(index), memo ? QString::fromUtf8(data) : QString::fromLatin1(data));
    texts.mark[size_t(index)] = true;
}
