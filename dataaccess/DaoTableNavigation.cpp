// The table dataset's moves: first, last, next and prior rows, bookmarks, record numbers and the
// record count.

#include "dataaccess/DaoTable.h"
#include "dataaccess/DaoTablePrivate.h"

#include "dataaccess/DaoRecordBuffer.h"

#include "platform/dao/DaoConstants.h"
#include "platform/dao/DaoDatabase.h"
#include "platform/dao/DaoError.h"
#include "platform/dao/DaoRecordset.h"
#include "platform/toolkit/Exceptions.h"

#include <QCoreApplication>
#include <QtEndian>
#include <algorithm>

using daorecord::Header;
using daotable::Refuse;

// --- rows --------------------------------------------------------------------------------------------

qint32 TDaoTable::ReadBookmark(dao::Recordset& rs)
{
    // 0 means "no row" throughout this file, as GotoRecordKey and GetBookmarkData show. It is
    // returned when the cursor is at either end or bookmarks are off.
    if (rs.Bof() || rs.Eof() || !d_->bookmarkable_)
        return 0;
    try {
        // The bookmark's four bytes are the key's low half, little-endian.
        return qint32(rs.CurrentKey());
    } catch (const Exception&) {
        // When reading the key fails, the cursor is put back before the first row.
        InternalFirst();
        return 0;
    }
}

// Unlike ReadBookmark, this refuses only an empty set, not a cursor at one end.
qint32 TDaoTable::ReadLastModified(dao::Recordset& rs)
{
    if ((rs.Bof() && rs.Eof()) || !d_->bookmarkable_)
        return 0;
    const QByteArray written = rs.LastModified();
    // Fewer than four bytes cannot hold a key, so the current row's key is read instead.
    if (written.size() < 4)
        return ReadBookmark(rs);
    return qFromLittleEndian<qint32>(written.constData());
}

bool TDaoTable::EngineEditsRow(qint32 key)
{
    // Moving would end the engine's edit and with it the row as read when the edit began,
    // which the engine checks at Update to refuse overwriting another user's change.
    return d_->recordset_ && d_->recordset_->EditMode() == dao::dbEditInProgress && ReadBookmark(*d_->recordset_) == key;
}

// Returns false for key 0 or no recordset, and true once the engine stands on the row.
bool TDaoTable::GotoRecordKey(qint32 key)
{
    if (key == 0 || !d_->recordset_)
        return false;
    QByteArray bookmark(4, '\0');
    // The key is written as four little-endian bytes, the bookmark's form; key 0x0102 becomes
    // bytes 02 01 00 00.
    qToLittleEndian<qint32>(key, bookmark.data());
    try {
        d_->recordset_->SetBookmark(bookmark);
    } catch (const EDaoError& error) {
        // A row found deleted while browsing sends the cursor to the first row, and the error
        // still reaches the caller.
        if (error.Number() == dao::errRecordDeleted && State() == dsBrowse)
            First();
        throw;
    }
    return true;
}

// Resets the counter to before the first row. MoveFirst then MovePrevious leaves the engine at
// BOF, so the next gmNext reads row one.
void TDaoTable::InternalFirst()
{
    d_->rows_.BeforeFirst();
    // An empty set has nothing to position, and a forward-only cursor cannot move back, so both
    // are left as they are.
    if (!d_->recordset_ || (d_->recordset_->Bof() && d_->recordset_->Eof()) || d_->tableType_ == dao::dbOpenForwardOnly)
        return;
    try {
        d_->recordset_->MoveFirst();
        d_->recordset_->MovePrevious();
    } catch (const Exception&) {
    }
}

void TDaoTable::InternalLast()
{
    // An empty set stands at -1, the same number as before the first row.
    if (!d_->recordset_ || (d_->recordset_->Bof() && d_->recordset_->Eof())) {
        d_->rows_.SetCurrent(-1);
        return;
    }
    try {
        if (d_->tableType_ == dao::dbOpenForwardOnly) {
            // For example, standing on the first of three rows with Passed at 0: the three moves
            // raise it to 3. The final step back gives 2, the zero-based number of the last row.
            if (!d_->recordset_->Eof()) {
                // Before the first fetch the first row stands uncounted; it is passed too.
                d_->rows_.SetPassed(std::max(d_->rows_.Passed(), 0));
                while (!d_->recordset_->Eof()) {
                    d_->recordset_->MoveNext();
                    d_->rows_.SetPassed(d_->rows_.Passed() + 1);
                }
                // The step onto EOF passes no row: the number is the last row's.
                d_->rows_.SetPassed(d_->rows_.Passed() - 1);
            }
            d_->rows_.SetCurrent(d_->rows_.Passed());
            return;
        }
        const int former = d_->rows_.Current();
        d_->recordset_->MoveLast();
        d_->recordset_->MoveNext();
        // On EOF the count is one past the last zero-based number, e.g. 10 for rows 0..9, which is
        // the after-last position.
        d_->rows_.SetCurrent(d_->recordset_->RecordCount());
        // A table's count above the highest number seen, or below the former position, is checked
        // with a full count.
        if (d_->tableType_ == dao::dbOpenTable && (d_->rows_.Current() > d_->rows_.Highest() || d_->rows_.Current() < former)) {
            d_->rows_.SetCurrent(CheckedTableCount());
            d_->rows_.SetHighest(d_->rows_.Current());
        }
        d_->rows_.RaiseHighest();
    } catch (const EDaoError&) {
    }
}

// Returns the walked count; an empty snapshot gives 0. MoveLast makes the snapshot's count
// complete. The snapshot is closed on both the normal and the error path. A mismatch is reported
// only when warnOnBadDatabase_ is on.
int TDaoTable::CheckedTableCount()
{
    // A table's header count is checked against a full count of its rows.
    const int header = d_->recordset_->RecordCount();
    auto snapshot = d_->recordset_->OpenRecordset(dao::dbOpenSnapshot);
    int rows = 0;
    try {
        if (!(snapshot->Bof() && snapshot->Eof())) {
            snapshot->MoveLast();
            rows = snapshot->RecordCount();
        }
    } catch (...) {
        snapshot->Close();
        throw;
    }
    snapshot->Close();
    if (rows != header && d_->warnOnBadDatabase_)
        DatabaseError(QCoreApplication::translate("DataAccess", "Database %1 needs to be repaired and compacted!").arg(d_->database_->Database()));
    return rows;
}

// Reads one row into the buffer for the given mode. The loop repeats the move past rows that are
// deleted, out of range or refused by the filter. gmCurrent gives grError for such a row instead
// of moving.
TGetResult TDaoTable::GetRecord(TRecordBuffer buffer, TGetMode mode, bool doCheck)
{
    if (!d_->recordset_)
        return grError;
    NoteInTransaction();
    const bool forwardOnly = d_->tableType_ == dao::dbOpenForwardOnly;
    // While a batch posts with controls off, the window is not refilled row by row.
    if (ControlsDisabled() && d_->posting_ && d_->batchMode_ && mode != gmCurrent && !(Filtered() && OnFilterRecord))
        return grEOF;
    // A pending engine edit is finished before the cursor reads other rows.
    if (State() == dsInsert) {
        if (!(d_->recordset_->Bof() && d_->recordset_->Eof()))
            CheckBrowseMode();
        // Insert and edit states give grError after the pending edit is settled.
        return grError;
    }
    if (State() == dsEdit) {
        if (d_->recordset_->EditMode() == dao::dbEditInProgress)
            CheckBrowseMode();
        return grError;
    }
    for (;;) {
        TGetResult result = grOK;
        switch (mode) {
        case gmNext:
            // A forward-only cursor at -1 already stands on its first row, so the first fetch
            // makes no move.
            if (!(forwardOnly && d_->rows_.Current() == -1) && !d_->recordset_->Eof())
                d_->recordset_->MoveNext();
            if (d_->recordset_->Eof()) {
                result = grEOF;
            } else {
                d_->rows_.StepForward();
            }
            break;
        case gmPrior:
            if (forwardOnly)
                return grBOF;
            if (!d_->recordset_->Bof())
                d_->recordset_->MovePrevious();
            if (d_->recordset_->Bof()) {
                result = grBOF;
            } else {
                d_->rows_.StepBack();
            }
            break;
        case gmCurrent:
            if (d_->recordset_->Bof())
                result = grBOF;
            else if (d_->recordset_->Eof())
                result = grEOF;
            break;
        }
        // The row counter is told whether this fetch ran onto EOF.
        d_->rows_.Fetched(result == grEOF);
        if (result != grOK)
            return result;
        // A row the move only passes is stepped over unread, unless a filter or range decides
        // whether it counts. Its buffer is written over before anyone reads it.
        if (FetchingPassedRow() && !d_->rangeActive_ && !(Filtered() && OnFilterRecord)) {
            RowLeftUnread();
            return grOK;
        }
        // A row another user deleted is absent: a move steps over it.
        if (!FetchRecord(buffer)) {
            if (mode == gmCurrent)
                return grError;
            continue;
        }
        ClearCalcFields(buffer);
        GetCalcFields(buffer);
        // Calculated fields are filled before the range and filter tests, so both can use them.
        if ((d_->rangeActive_ && !RecordInRange(buffer)) || (Filtered() && OnFilterRecord && !RecordFilterAccepts(buffer))) {
            if (mode == gmCurrent)
                return grError;
            continue;
        }
        return grOK;
    }
}

// Moves the engine to the row held in the buffer, setting the counter to the buffer's number
// first. Only current and inserted rows are followed, and an inserted row without a key is not.
void TDaoTable::InternalSetToRecord(TRecordBuffer buffer)
{
    if (!buffer || !d_->recordset_ || (d_->recordset_->Bof() && d_->recordset_->Eof()))
        return;
    const TDaoRecordHeader* header = Header(buffer);
    if (header->flag != quint8(bfCurrent) && header->flag != quint8(bfInserted))
        return;
    if (header->flag == quint8(bfInserted) && header->key == 0)
        return;
    const int former = d_->rows_.Current();
    d_->rows_.SetCurrent(header->recNo);
    // Forward-only cursors and key entry change only the counter.
    if (d_->tableType_ == dao::dbOpenForwardOnly || State() == dsSetKey)
        return;
    // Without bookmarks the row is reached by its number, relative to where the counter stood.
    if (!d_->bookmarkable_) {
        MoveToRecNo(former);
        return;
    }
    // With no key, or while editing, the engine moves only if it is not already editing that row,
    // so its edit survives (see EngineEditsRow).
    if (header->key == 0 || Editing()) {
        if (d_->bookmarkable_ && header->key != 0 && !EngineEditsRow(header->key))
            GotoRecordKey(header->key);
        return;
    }
    try {
        GotoRecordKey(header->key);
    } catch (const EDaoError& error) {
        // A row that cannot be reached any more: start over and say why.
        const QString description = error.Description();
        InternalFirst();
        try {
            Resync(rmCenter);
        } catch (const Exception&) {
        }
        DatabaseError(description);
    }
}

void TDaoTable::MoveToRecNo(int former)
{
    // Without bookmarks a row is reached by its number: a step from where the engine stands,
    // or from the first row when rows are skipped on the client.
    auto fromFirst = [this] {
        d_->recordset_->MoveFirst();
        if (d_->rows_.Current() != 0)
            d_->recordset_->Move(d_->rows_.Current());
    };
    try {
        // With a filter event or a range, positions count accepted rows only, so the step is taken
        // from the first row. For example, former 3 and current 7 otherwise give Move(4).
        if (d_->rangeActive_ || (Filtered() && OnFilterRecord))
            fromFirst();
        else if (d_->rows_.Current() != former)
            d_->recordset_->Move(d_->rows_.Current() - former);
    } catch (const EDaoError&) {
        // A failed relative step is retried from the first row.
        fromFirst();
    }
}

// Refuses to act when the table is closed, when the bookmark is null or has key 0, when bookmarks
// are off, or when the key was never remembered. An empty set returns without moving.
void TDaoTable::InternalGotoBookmark(const char* bookmark)
{
    if (!d_->recordsetOpen_ || !d_->recordset_)
        Refuse("TDaoTable.InternalGotoBookmark: Cannot goto Bookmark - Table is not Active");
    if (!bookmark)
        Refuse("Invalid Bookmark!");
    if (d_->recordset_->Bof() && d_->recordset_->Eof())
        return;
    const qint32 key = qFromLittleEndian<qint32>(bookmark);
    if (!d_->bookmarkable_ || key == 0)
        Refuse("Bookmarks are not supported!");
    const std::optional<int> recNo = d_->rows_.RecNoOf(key);
    if (!recNo)
        Refuse("Invalid Bookmark!");
    try {
        GotoRecordKey(key);
    } catch (const EDaoError& error) {
        // For a deleted row, the set is refreshed in place and the cursor put before the first
        // row. The error is then rethrown.
        if (error.Number() != dao::errRecordDeleted)
            throw;
        RefreshKeepPosition();
        InternalFirst();
        throw;
    }
    // The counter takes the remembered number only after the move succeeds.
    d_->rows_.SetCurrent(*recNo);
}

void TDaoTable::SetBookmarkStr(const TBookmarkStr& value)
{
    // An empty value, bookmarks off or an empty dataset leave the cursor where it is.
    if (value.isEmpty() || !d_->bookmarkable_ || IsEmpty())
        return;
    InternalGotoBookmark(value.constData());
    Resync(rmExact | rmCenter);
}

TBookmarkStr TDaoTable::GetBookmarkStr()
{
    TRecordBuffer buffer = GetActiveRecordBuffer();
    // Without bookmarks or an active buffer, the result is BookmarkSize zero bytes.
    if (!d_->bookmarkable_ || !buffer)
        return TBookmarkStr(BookmarkSize(), '\0');
    TBookmarkStr bookmark(4, '\0');
    GetBookmarkData(buffer, bookmark.data());
    return bookmark;
}

bool TDaoTable::BookmarkValid(const TBookmark& bookmark)
{
    if (!d_->recordsetOpen_ || bookmark.size() < 4 || !d_->recordset_ || !d_->bookmarkable_ || IsEmpty())
        return false;
    const qint32 key = qFromLittleEndian<qint32>(bookmark.constData());
    // Only a nonzero key remembered by GetBookmarkData is tried.
    if (key == 0 || !d_->rows_.Knows(key))
        return false;
    // Tried on a clone so the cursor stays where it is.
    try {
        auto probe = d_->recordset_->Clone();
        probe->SetBookmark(bookmark.left(4));
        // Valid only if the clone lands on a row; any error counts as invalid.
        const bool valid = !probe->Bof() && !probe->Eof();
        probe->Close();
        return valid;
    } catch (const Exception&) {
        return false;
    }
}

int TDaoTable::CompareBookmarks(const TBookmark& bookmark1, const TBookmark& bookmark2)
{
    // An empty bookmark sorts after any other, and two empty ones are equal.
    if (bookmark1.isEmpty() && bookmark2.isEmpty())
        return 0;
    if (bookmark1.isEmpty())
        return 1;
    if (bookmark2.isEmpty())
        return -1;
    const qint32 a = qFromLittleEndian<qint32>(bookmark1.constData());
    const qint32 b = qFromLittleEndian<qint32>(bookmark2.constData());
    // Keys compare as signed numbers; keys 5 and 9 give -1.
    return a < b ? -1 : (a > b ? 1 : 0);
}

// Writes the buffer's key as four bytes, or 0 when bookmarks are off. A nonzero key is remembered
// with its row number, so InternalGotoBookmark and BookmarkValid accept it later.
void TDaoTable::GetBookmarkData(TRecordBuffer buffer, void* data)
{
    if (!d_->bookmarkable_) {
        qToLittleEndian<qint32>(0, data);
        return;
    }
    const TDaoRecordHeader* header = Header(buffer);
    qToLittleEndian<qint32>(header->key, data);
    if (header->key == 0)
        return;
    d_->rows_.Remember(header->recNo, header->key);
}

void TDaoTable::SetBookmarkData(TRecordBuffer buffer, const void* data)
{
    Header(buffer)->key = qFromLittleEndian<qint32>(data);
}

TBookmarkFlag TDaoTable::GetBookmarkFlag(TRecordBuffer buffer) { return TBookmarkFlag(Header(buffer)->flag); }

void TDaoTable::SetBookmarkFlag(TRecordBuffer buffer, TBookmarkFlag flag)
{
    Header(buffer)->flag = quint8(flag);
    // This posting_ flag is what lets GetRecord stop refilling the window during a batch.
    if ((flag == bfEOF || flag == bfInserted) && d_->batchMode_ && ControlsDisabled())
        d_->posting_ = true;
}

int TDaoTable::CountByWalking(TRecordBuffer until)
{
    // Walks the accepted rows from the first; stops at the row of `until` when given.
    const qint32 wanted = until ? Header(until)->key : 0;
    const int savedRec = d_->rows_.Current();
    // The row to return to is the `until` row, or else where the engine stands now.
    const qint32 back = until ? wanted : (d_->recordset_ && d_->bookmarkable_ ? ReadBookmark(*d_->recordset_) : 0);
    TRecordBuffer scratch = AllocRecordBuffer();
    int count = 0;
    // The state and the scratch buffer are restored on both paths.
    const TDataSetState saved = SetTempState(dsBrowse);
    try {
        InternalFirst();
        count = TDaoRowNumbers::CountWalked(
            [&](qint32& key) {
                if (GetRecord(scratch, gmNext, false) != grOK)
                    return false;
                key = Header(scratch)->key;
                return true;
            },
            until ? std::optional<qint32>(wanted) : std::nullopt);
    } catch (...) {
        RestoreState(saved);
        FreeRecordBuffer(scratch);
        throw;
    }
    RestoreState(saved);
    FreeRecordBuffer(scratch);
    d_->rows_.SetCurrent(savedRec);
    if (back != 0)
        GotoRecordKey(back);
    CursorPosChanged();
    // Only a full walk is kept as the count.
    if (!until)
        d_->rows_.Walked(count);
    return count;
}

// Returns a one-based number, or -1 when closed, when numbers are off, or at BOF. The engine is
// first brought to the active buffer's row.
int TDaoTable::GetRecNo()
{
    if (!d_->recordsetOpen_ || !d_->recordset_)
        return -1;
    TRecordBuffer buffer = GetActiveRecordBuffer();
    UpdateCursorPos();
    InternalSetToRecord(buffer);
    if (!d_->useGetRecNo_)
        return -1;
    // A counter below -1 means the number is unknown, so it is marked for recomputing.
    if (d_->rows_.Current() < -1)
        d_->rows_.MarkStale();
    if (d_->tableType_ == dao::dbOpenForwardOnly)
        return d_->rows_.Current() + 1;
    if (d_->recordset_->Bof())
        return -1;
    // With a filter event or a range, the number comes from walking to the buffer's row. Without
    // bookmarks that row cannot be told apart, so -1 is returned.
    if ((Filtered() && OnFilterRecord) || d_->rangeActive_)
        return buffer && d_->bookmarkable_ ? CountByWalking(buffer) : -1;
    if (d_->rows_.Stale() && buffer) {
        RecomputeRecNo(buffer);
    } else if (d_->tableType_ == dao::dbOpenDynaset || d_->tableType_ == dao::dbOpenSnapshot
               || d_->tableType_ == dao::dbOpenDynamic) {
        // A negative position means unknown, and the counter is kept. Position 4 gives 5.
        const int position = d_->recordset_->AbsolutePosition();
        if (position >= 0)
            d_->rows_.SetCurrent(position);
    }
    return d_->rows_.Current() + 1;
}

// Finds the zero-based number anew. Cursor types with AbsolutePosition take it directly. For the
// others, a step forward that lands on EOF shows the row is the last, giving count - 1, and the
// step is then undone.
void TDaoTable::RecomputeRecNo(TRecordBuffer buffer)
{
    TDaoRecordHeader* header = Header(buffer);
    d_->rows_.SetCurrent(-1);
    if (d_->tableType_ == dao::dbOpenDynaset || d_->tableType_ == dao::dbOpenSnapshot || d_->tableType_ == dao::dbOpenDynamic) {
        d_->rows_.SetCurrent(d_->recordset_->AbsolutePosition());
    } else {
        bool moved = false;
        try {
            d_->recordset_->MoveNext();
            moved = true;
            if (d_->recordset_->Eof())
                d_->rows_.SetCurrent(d_->recordset_->RecordCount() - 1);
        } catch (const EDaoError&) {
        }
        if (moved)
            d_->recordset_->MovePrevious();
        if (d_->rows_.Current() == -1) {
            // Still unknown: with bookmarks, the number is counted on a clone from the buffer's
            // key or the last-modified row. Without bookmarks, the steps back to BOF are counted.
            if (d_->bookmarkable_) {
                const qint32 key = header->key != 0 ? header->key : ReadLastModified(*d_->recordset_);
                auto clone = d_->recordset_->Clone();
                d_->rows_.SetCurrent(RecNoByPosition(*clone, key));
                clone->Close();
            } else {
                while (!d_->recordset_->Bof()) {
                    d_->recordset_->MovePrevious();
                    d_->rows_.SetCurrent(d_->rows_.Current() + 1);
                }
            }
        }
        header->recNo = d_->rows_.Current();
        // The counting may have moved the engine, so it is put back on the row, by key or by
        // number from the first row.
        if (d_->bookmarkable_ && header->key != 0) {
            GotoRecordKey(header->key);
        } else {
            d_->recordset_->MoveFirst();
            if (d_->rows_.Current() > 0)
                d_->recordset_->Move(d_->rows_.Current());
        }
    }
    // A negative AbsolutePosition leaves the buffer's stored number untouched.
    if (d_->rows_.Current() >= 0)
        header->recNo = d_->rows_.Current();
    d_->rows_.Recomputed();
}

void TDaoTable::SetRecNo(int value)
{
    CheckBrowseMode();
    // Values below 1 are ignored; the scroll events run around the move.
    if (!d_->recordsetOpen_ || !d_->recordset_ || value < 1)
        return;
    CursorPosChanged();
    DoBeforeScroll();
    if ((Filtered() && OnFilterRecord) || d_->rangeActive_) {
        const int savedRec = d_->rows_.Current();
        const qint32 back = d_->bookmarkable_ ? ReadBookmark(*d_->recordset_) : 0;
        TRecordBuffer scratch = AllocRecordBuffer();
        const TDataSetState saved = SetTempState(dsBrowse);
        int reached = 0;
        try {
            InternalFirst();
            // Stops at the value-th accepted row, or earlier when the rows run out.
            while (reached < value && GetRecord(scratch, gmNext, false) == grOK)
                ++reached;
        } catch (...) {
            RestoreState(saved);
            FreeRecordBuffer(scratch);
            throw;
        }
        RestoreState(saved);
        FreeRecordBuffer(scratch);
        if (reached < value) {
            // Fewer rows than asked for: stay where we were.
            d_->rows_.SetCurrent(savedRec);
            if (back != 0)
                GotoRecordKey(back);
        }
    } else {
        // For example, value 5 sets the counter to 4 and moves 4 rows from the first.
        d_->rows_.SetCurrent(value - 1);
        d_->recordset_->MoveFirst();
        if (d_->rows_.Current() > 0)
            d_->recordset_->Move(d_->rows_.Current());
        // A value past the end lands on the last row.
        if (d_->recordset_->Eof()) {
            d_->recordset_->MoveLast();
            d_->rows_.SetCurrent(std::max(0, d_->recordset_->AbsolutePosition()));
        }
    }
    Resync(rmExact | rmCenter);
    DoAfterScroll();
}

bool TDaoTable::RecordCountKnown()
{
    // Closed and forward-only sets report the count as known, since no further counting is done
    // for them.
    if (!d_->recordsetOpen_ || !d_->recordset_ || d_->tableType_ == dao::dbOpenForwardOnly)
        return true;
    if (d_->rows_.HasKeptCount(d_->useRecordCount_))
        return true;
    // Filtered by the event or limited to a range, the rows are counted by walking them.
    if ((Filtered() && OnFilterRecord) || d_->rangeActive_)
        return false;
    return d_->recordset_->RowCountKnown();
}

int TDaoTable::GetRecordCount()
{
    if (!d_->recordsetOpen_ || !d_->recordset_)
        return -1;
    // Forward-only cursors give -1, and a kept count is returned before any counting.
    if (d_->tableType_ == dao::dbOpenForwardOnly)
        return -1;
    if (const int kept = d_->rows_.KeptCount(d_->useRecordCount_); kept >= 0)
        return kept;
    if (d_->recordset_->Bof() && d_->recordset_->Eof()) {
        // An empty set is recorded as 0 rows with the counter before the first row.
        d_->rows_.Counted(0);
        d_->rows_.SetCurrent(-1);
        return 0;
    }
    if ((Filtered() && OnFilterRecord) || d_->rangeActive_)
        return CountByWalking(TRecordBuffer(nullptr));
    int count = 0;
    if (d_->tableType_ == dao::dbOpenTable) {
        count = d_->recordset_->RecordCount();
        // A table's header count is trusted unless it exceeds the highest row seen. Errors from
        // the check keep the header count.
        if (count > d_->rows_.Highest()) {
            try {
                count = CheckedTableCount();
            } catch (const EDaoError&) {
            }
        }
    } else {
        // Counted on a clone, so the table's own position is not disturbed.
        try {
            auto counter = d_->recordset_->Clone();
            count = TDaoRowNumbers::CountByMovingLast(*counter);
            counter->Close();
        } catch (const EDaoError&) {
        }
    }
    // The count is kept, so later calls return it through KeptCount.
    d_->rows_.Counted(count);
    return count;
}
