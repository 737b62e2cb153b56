/*
 * Holds an open record set as a window of record buffers, filled from a cursor that subclasses
 * drive through virtual steps such as GetRecord, InternalFirst, InternalPost and
 * InternalSetToRecord. buffers_ has one slot more than bufferCount_: rows 0..recordCount_-1 are
 * shown, activeRecord_ marks the current row, and currentRecord_ marks the buffer the cursor
 * stands on. Each fetched row lands in the slot at recordCount_ before the buffers are rotated
 * into place. Changes made through SetState are broadcast by DataEvent to the attached TDataSource
 * objects, unless controls are disabled, a temporary calc or filter state is active, or block
 * reading is on. Editing runs Edit, Insert or Append, then Post or Cancel, and ends with Resync
 * reloading the window around the cursor.
 */
#include "platform/toolkit/DataSet.h"

#include "platform/toolkit/DataSource.h"

#include <QCoreApplication>
#include <QScopedValueRollback>
#include <algorithm>
#include <cstring>
#include <exception>
#include <utility>

TDataSet::TDataSet(QObject* owner)
    : TComponent(owner),
      fields_(this),
      fieldDefs_(std::make_unique<TFieldDefs>(this)),
      indexDefs_(std::make_unique<TIndexDefs>(this))
{
}

TDataSet::~TDataSet()
{
    // Destroying() comes first so that RemoveDataSource skips recounting buffers while sources
    // detach. The loop ends only once SetDataSet(nullptr) has taken the last source out of
    // dataSources_.
    Destroying();
    while (!dataSources_.empty()) dataSources_.back()->SetDataSet(nullptr);
    // The fields outlive this part of the object only as components of their owners.
    std::vector<TField*> fields(fields_.begin(), fields_.end());
    // The list is cleared before any field is deleted, so no field is reached through fields_
    // while it is being freed. Each field loses its link to this set, and only the fields this set
    // owns are deleted.
    fields_.Clear();
    for (TField* f : fields) {
        f->dataSet_ = nullptr;
        if (f->Owner() == this) delete f;
    }
}

void TDataSet::Error(const QString& message) const
{
    // Every dataset error is raised from here, as "<name>: <message>" when the component has a
    // name.
    throw EDatabaseError(Name().isEmpty() ? message : Name() + QStringLiteral(": ") + message);
}

void TDataSet::CheckActive() const
{
    if (!Active()) Error(QCoreApplication::translate("Toolkit", DataSetMessages::DataSetClosed));
}

void TDataSet::CheckInactive() const
{
    if (Active()) Error(QCoreApplication::translate("Toolkit", DataSetMessages::DataSetOpen));
}

void TDataSet::CheckCanModify()
{
    if (!CanModify()) Error(QCoreApplication::translate("Toolkit", DataSetMessages::ReadOnlyDataSet));
}

void TDataSet::CheckEditing() const
{
    if (!Editing()) Error(QCoreApplication::translate("Toolkit", DataSetMessages::NotEditing));
}

// --- states and events ----------------------------------------------------------------------------

void TDataSet::SetState(TDataSetState state)
{
    // Setting the same state again sends nothing and keeps modified_. A real change clears
    // modified_ and tells the links with deUpdateState.
    if (state_ == state) return;
    state_ = state;
    modified_ = false;
    DataEvent(deUpdateState, 0);
}

TDataSetState TDataSet::SetTempState(TDataSetState state)
{
    // Temporary states bypass SetState, so no event is sent and modified_ is untouched.
    // tempStateCount_ silences DataEvent until the matching RestoreState. Callers keep the
    // returned state and restore it on both the normal and the failing path.
    const TDataSetState old = state_;
    state_ = state;
    ++tempStateCount_;
    return old;
}

void TDataSet::RestoreState(TDataSetState state)
{
    state_ = state;
    // The count never drops below zero, so an unmatched restore only sets the state.
    if (tempStateCount_ > 0) --tempStateCount_;
}

void TDataSet::DisableControls()
{
    // Only the outermost call records the state and resets the event to replay; nested calls just
    // count.
    if (disableCount_ == 0) {
        // What a control holds goes into the record while the controls still hear: a post, a
        // move or a close done with them off would lose it. A refused value stops here.
        if (Editing()) UpdateRecord();
        disableState_ = state_;
        enableEvent_ = deDataSetChange;
    }
    ++disableCount_;
}

bool TDataSet::Modified() const
{
    // Besides changes already in the record, an edit counts as modified while any linked source
    // still holds an unposted change.
    if (modified_) return true;
    if (!Editing()) return false;
    for (const TDataSource* source : dataSources_)
        if (source->HoldsChange()) return true;
    return false;
}

void TDataSet::EnableControls()
{
    // Extra enables are ignored, and only the call that brings the count back to zero notifies.
    // Example: disabled in browse, then closed: deUpdateState is sent but no data event, since the
    // state is now inactive.
    if (disableCount_ == 0) return;
    if (--disableCount_ > 0) return;
    if (state_ != disableState_) NotifyDataSources(deUpdateState, 0);
    if (disableState_ != dsInactive && state_ != dsInactive) NotifyDataSources(enableEvent_, 0);
}

// The count of exceptions in flight at construction lets the destructor tell a normal exit from
// unwinding.
TControlsOff::TControlsOff(TDataSet* dataSet) : dataSet_(dataSet), failuresBefore_(std::uncaught_exceptions())
{
    if (dataSet_) dataSet_->DisableControls();
}

// The moved-from guard holds null, so only one of the two enables the controls.
TControlsOff::TControlsOff(TControlsOff&& other) noexcept
    : dataSet_(std::exchange(other.dataSet_, nullptr)), failuresBefore_(other.failuresBefore_)
{
}

// noexcept(false) lets a failure in EnableControls reach the caller on a normal exit. During
// unwinding that failure is swallowed, since a second exception leaving a destructor would end the
// program.
TControlsOff::~TControlsOff() noexcept(false)
{
    if (std::uncaught_exceptions() <= failuresBefore_) {
        Enable();
        return;
    }
    // The failure on its way is the one to tell; the controls come back all the same.
    try {
        Enable();
    } catch (...) {
    }
}

void TControlsOff::Enable()
{
    // exchange makes a second Enable a no-op, and so also the destructor after an explicit Enable.
    if (TDataSet* dataSet = std::exchange(dataSet_, nullptr)) dataSet->EnableControls();
}

void TDataSet::DataEvent(TDataEvent event, qintptr info)
{
    switch (event) {
    // For deFieldChange, info carries the TField pointer.
    case deFieldChange:
        AfterFieldChange(reinterpret_cast<TField*>(info));
        break;
    case deLayoutChange:
        // A layout change while controls are off upgrades the event that EnableControls will send.
        if (ControlsDisabled()) enableEvent_ = deLayoutChange;
        break;
    default:
        break;
    }
    // Links hear nothing while controls are off, during a temporary calc or filter state, or in
    // block read.
    if (!ControlsDisabled() && tempStateCount_ == 0 && state_ != dsBlockRead) NotifyDataSources(event, info);
}

void TDataSet::NotifyDataSources(TDataEvent event, qintptr info)
{
    // A handler may add or remove sources, so a copy is walked, and each source is checked to
    // still be attached before it is told.
    const std::vector<TDataSource*> sources = dataSources_;
    for (TDataSource* source : sources)
        if (std::find(dataSources_.begin(), dataSources_.end(), source) != dataSources_.end())
            source->DataEvent(event, info);
}

void TDataSet::AfterFieldChange(TField* field)
{
    if (field == nullptr) return;
    // Only data and internal-calc fields mark the record modified. In set-key state no
    // recalculation or field change handler runs.
    const bool dataField = field->FieldKind() == fkData || field->FieldKind() == fkInternalCalc;
    if (dataField) modified_ = true;
    if (state_ == dsSetKey) return;
    if (dataField && autoCalcFields_ && hasCalcFields_) GetCalcFields(ActiveBuffer());
    field->Change();
}

void TDataSet::AddDataSource(TDataSource* dataSource)
{
    dataSources_.push_back(dataSource);
    // The buffer window is resized to the largest count any link asks for.
    UpdateBufferCount();
}

void TDataSet::RemoveDataSource(TDataSource* dataSource)
{
    dataSources_.erase(std::remove(dataSources_.begin(), dataSources_.end(), dataSource), dataSources_.end());
    // While destroying, the buffers are not resized for the departing source.
    if (!IsDestroying()) UpdateBufferCount();
}

bool TDataSet::IsLinkedTo(TDataSource* dataSource) const
{
    int guard = 0;
    // Follows the master chain: the source's data set, then that set's own data source, and so on.
    // The result is true when this set is met; the guard stops after 1000 steps if the chain never
    // ends.
    while (dataSource != nullptr && dataSource->DataSet() != nullptr && guard++ < 1000) {
        if (dataSource->DataSet() == this) return true;
        dataSource = dataSource->DataSet()->GetDataSource();
    }
    return false;
}

// --- buffers --------------------------------------------------------------------------------------

TRecordBuffer TDataSet::ActiveBuffer() const
{
    // Null before the buffers exist, that is, while closed.
    if (buffers_.empty()) return nullptr;
    return buffers_[size_t(activeRecord_)];
}

TRecordBuffer TDataSet::GetActiveRecordBuffer()
{
    // Picks the buffer that fields read and write in each state. Browsing or editing uses the
    // active row, or none for an empty browse. The calc and filter states use the buffers that
    // GetCalcFields and RecordFilterAccepts point at, and set-key uses the key buffer.
    switch (state_) {
    case dsBrowse:
    case dsBlockRead:
        return recordCount_ == 0 ? nullptr : ActiveBuffer();
    case dsEdit:
    case dsInsert:
    case dsNewValue:
    case dsCurValue:
    case dsOldValue:
        return ActiveBuffer();
    case dsCalcFields:
        return calcBuffer_;
    case dsFilter:
        return filterBuffer_;
    case dsSetKey:
        return keyBuffer_;
    default:
        return nullptr;
    }
}

void TDataSet::AllocateBuffers()
{
    // The window size is the largest BufferCount of any link, at least 1, and one more buffer is
    // allocated as the slot fetches land in. Example: a link wanting 20 rows gives 21 buffers and
    // bufferCount_ 20.
    int count = 1;
    for (TDataSource* source : dataSources_)
        for (TDataLink* link : source->links_) count = std::max(count, link->BufferCount());
    for (int i = 0; i <= count; ++i) buffers_.push_back(AllocRecordBuffer());
    bufferCount_ = count;
    calcBuffer_ = AllocRecordBuffer();
    tempBuffer_ = AllocRecordBuffer();
    ClearBuffers();
}

void TDataSet::FreeBuffers()
{
    for (TRecordBuffer& buffer : buffers_) FreeRecordBuffer(buffer);
    buffers_.clear();
    if (calcBuffer_ != nullptr) FreeRecordBuffer(calcBuffer_);
    if (tempBuffer_ != nullptr) FreeRecordBuffer(tempBuffer_);
    calcBuffer_ = nullptr;
    tempBuffer_ = nullptr;
    bufferCount_ = 0;
    ClearBuffers();
}

void TDataSet::UpdateBufferCount()
{
    // There is nothing to resize while closed; AllocateBuffers takes the count when the set opens.
    if (!Active() || buffers_.empty()) return;
    int count = 1;
    for (TDataSource* source : dataSources_)
        for (TDataLink* link : source->links_) count = std::max(count, link->BufferCount());
    SetBufferCount(count);
}

void TDataSet::SetBufferCount(int count)
{
    // The same count, or a count below 1, changes nothing.
    if (count == bufferCount_ || count < 1) return;
    insertPushedRow_ = false;
    if (count > bufferCount_) {
        while (int(buffers_.size()) < count + 1) buffers_.push_back(AllocRecordBuffer());
        bufferCount_ = count;
        if (state_ == dsBrowse && recordCount_ > 0) {
            GetNextRecords();
            while (recordCount_ < bufferCount_ && GetPriorRecord()) ++activeRecord_;
        }
        return;
    }
    // Shrinking drops rows from the top so the active row stays inside. Example: 10 rows shrunk to
    // 4 with activeRecord_ 6: three rows rotate to the end, the active row becomes 3, recordCount_
    // becomes 7 and then 4, and the buffers past slot 4 are freed.
    const int drop = std::max(0, activeRecord_ - (count - 1));
    if (drop > 0) {
        std::rotate(buffers_.begin(), buffers_.begin() + drop, buffers_.end());
        activeRecord_ -= drop;
        recordCount_ -= drop;
        // A cursor on a dropped row no longer matches any buffer.
        currentRecord_ = currentRecord_ >= drop ? currentRecord_ - drop : -1;
    }
    recordCount_ = std::min(recordCount_, count);
    if (currentRecord_ >= recordCount_) currentRecord_ = -1;
    while (int(buffers_.size()) > count + 1) {
        FreeRecordBuffer(buffers_.back());
        buffers_.pop_back();
    }
    bufferCount_ = count;
}

void TDataSet::ClearBuffers()
{
    // Forgets the rows but keeps the buffers; currentRecord_ -1 means the cursor is on no buffered
    // row.
    recordCount_ = 0;
    activeRecord_ = 0;
    currentRecord_ = -1;
    bof_ = false;
    eof_ = false;
    insertPushedRow_ = false;
}

void TDataSet::SetCurrentRecord(int index)
{
    // The cursor is moved only when it is not already on that buffer's row.
    if (currentRecord_ == index) return;
    InternalSetToRecord(buffers_[size_t(index)]);
    currentRecord_ = index;
}

void TDataSet::UpdateCursorPos()
{
    // Brings the cursor to the active row before a subclass acts on the cursor.
    if (recordCount_ > 0) SetCurrentRecord(activeRecord_);
}

bool TDataSet::GetNextRecord()
{
    // The next row is read after the last buffered one, into the spare slot.
    if (recordCount_ > 0) SetCurrentRecord(recordCount_ - 1);
    TRecordBuffer target = buffers_[size_t(recordCount_)];
    if (GetRecord(target, gmNext, true) != grOK) {
        CursorPosChanged();
        return false;
    }
    // A window with room grows; a full one rotates left, so the first row's buffer becomes the
    // spare slot. Example: with rows A B C and D read, the window becomes B C D, and activeRecord_
    // is left for the caller to adjust.
    if (recordCount_ < bufferCount_) {
        ++recordCount_;
    } else {
        std::rotate(buffers_.begin(), buffers_.begin() + 1, buffers_.end());
    }
    currentRecord_ = recordCount_ - 1;
    return true;
}

bool TDataSet::GetPriorRecord()
{
    // The prior row is read before the first buffered one, into the spare slot.
    if (recordCount_ > 0) SetCurrentRecord(0);
    TRecordBuffer target = buffers_[size_t(recordCount_)];
    if (GetRecord(target, gmPrior, true) != grOK) {
        CursorPosChanged();
        return false;
    }
    // Rotating the first recordCount_+1 slots right puts the new row at 0, and in a full window
    // the last row falls into the spare slot. Example: A B C with Z read gives Z A B, so callers
    // raise activeRecord_ by one.
    std::rotate(buffers_.begin(), buffers_.begin() + recordCount_, buffers_.begin() + recordCount_ + 1);
    if (recordCount_ < bufferCount_) ++recordCount_;
    currentRecord_ = 0;
    return true;
}

int TDataSet::GetNextRecords()
{
    // Reads stop once the window is full or no further row is read; the number of rows read is
    // returned.
    int n = 0;
    while (recordCount_ < bufferCount_ && GetNextRecord()) ++n;
    return n;
}

int TDataSet::GetPriorRecords()
{
    int n = 0;
    while (recordCount_ < bufferCount_ && GetPriorRecord()) ++n;
    return n;
}

void TDataSet::ActivateBuffers()
{
    // Reloads the window from where the cursor stands: the current row first, then the rows after
    // it, then the rows before it while room remains, moving activeRecord_ with each.
    if (buffers_.empty()) return;
    ClearBuffers();
    if (GetRecord(buffers_[0], gmCurrent, false) == grOK) {
        recordCount_ = 1;
        currentRecord_ = 0;
        GetNextRecords();
        while (recordCount_ < bufferCount_ && GetPriorRecord()) ++activeRecord_;
    } else {
        // Without a current row, rows are read forward from the cursor.
        CursorPosChanged();
        GetNextRecords();
    }
    if (recordCount_ == 0) bof_ = eof_ = true;
}

void TDataSet::Resync(TResyncMode mode)
{
    if (buffers_.empty()) return;
    // The spare slot receives the row the cursor is on.
    TRecordBuffer spare = buffers_[size_t(bufferCount_)];
    // rmExact requires that very row and fails otherwise. Without it the current, next or prior
    // row is taken, and if none exists the window is emptied with both ends set.
    if (mode.testFlag(rmExact)) {
        CursorPosChanged();
        if (GetRecord(spare, gmCurrent, true) != grOK) Error(QCoreApplication::translate("Toolkit", DataSetMessages::RecordNotFound));
    } else if (GetRecord(spare, gmCurrent, false) != grOK && GetRecord(spare, gmNext, false) != grOK &&
               GetRecord(spare, gmPrior, false) != grOK) {
        ClearBuffers();
        bof_ = eof_ = true;
        DataEvent(deDataSetChange, 0);
        return;
    }
    // The row's target place in the new window, taken before ClearBuffers zeroes activeRecord_:
    // the middle with rmCenter (9 of 20 rows), otherwise its old place. Prior rows are read up to
    // that place, then the window is filled forward and, if the end comes first, backward.
    const int offset = mode.testFlag(rmCenter) ? (bufferCount_ - 1) / 2 : std::min(activeRecord_, bufferCount_ - 1);
    std::swap(buffers_[0], buffers_[size_t(bufferCount_)]);
    ClearBuffers();
    recordCount_ = 1;
    currentRecord_ = 0;
    while (activeRecord_ < offset && GetPriorRecord()) ++activeRecord_;
    GetNextRecords();
    while (recordCount_ < bufferCount_ && GetPriorRecord()) ++activeRecord_;
    DataEvent(deDataSetChange, 0);
}

void TDataSet::SetActiveRecord(int index)
{
    // Out-of-range indexes are ignored; index 0 is accepted on an empty window.
    if (index >= 0 && index < std::max(recordCount_, 1) && index < bufferCount_) activeRecord_ = index;
}

// --- opening and closing --------------------------------------------------------------------------

void TDataSet::SetActive(bool value)
{
    // While loading, the wanted state is kept until Loaded opens the set.
    if (IsLoading()) {
        streamedActive_ = value;
        return;
    }
    if (value == Active()) return;
    if (value)
        Open();
    else
        Close();
}

void TDataSet::Open()
{
    if (IsLoading()) {
        streamedActive_ = true;
        return;
    }
    if (Active()) return;
    DoBeforeOpen();
    // dsOpening marks, for the handler below, a failure that came before the links were told.
    state_ = dsOpening;
    try {
        InternalOpen();
        AllocateBuffers();
        // The window is filled before the links hear of the new state, so that what they
        // read on becoming active is the first rows.
        GetNextRecords();
        // First is reached; Last is reached only when there are no rows.
        bof_ = true;
        eof_ = recordCount_ == 0;
        // The state is set to inactive directly so that SetState sees a change and sends
        // deUpdateState.
        state_ = dsInactive;
        SetState(dsBrowse);
    } catch (...) {
        // Once browse was announced, a failure came from a link's reaction. Cleanup errors are
        // swallowed so that the first failure is the one rethrown, and links that heard of the
        // opening then hear of the closing.
        const bool announced = state_ != dsOpening && state_ != dsInactive;
        try {
            FreeBuffers();
            if (IsCursorOpen()) InternalClose();
        } catch (...) {
        }
        state_ = announced ? dsBrowse : dsInactive;
        if (announced) SetState(dsInactive);
        bof_ = eof_ = true;
        throw;
    }
    DoAfterOpen();
    // AfterScroll fires only when a row stands active.
    if (!IsEmpty()) DoAfterScroll();
}

void TDataSet::Close()
{
    if (IsLoading()) {
        streamedActive_ = false;
        return;
    }
    if (!Active()) return;
    // While destroying, a pending edit is neither posted nor cancelled, and no events fire.
    if (!IsDestroying()) {
        CheckBrowseMode();
        DoBeforeClose();
    }
    InternalClose();
    FreeBuffers();
    SetState(dsInactive);
    bof_ = eof_ = true;
    if (!IsDestroying()) DoAfterClose();
}

void TDataSet::Loaded()
{
    TComponent::Loaded();
    // An opening deferred by SetActive or Open during loading happens now.
    if (streamedActive_) {
        streamedActive_ = false;
        SetActive(true);
    }
}

void TDataSet::Notification(TComponent* component, TOperation operation) { TComponent::Notification(component, operation); }

void TDataSet::InitFieldDefs()
{
    InternalInitFieldDefs();
    fieldDefs_->SetUpdated(true);
}

// Must be called inside a catch handler; elsewhere current_exception gives null.
void TDataSet::InternalHandleException() { HandleException(std::current_exception()); }

// --- moving ---------------------------------------------------------------------------------------

void TDataSet::First()
{
    // Any pending edit is posted or cancelled before the window is thrown away.
    CheckBrowseMode();
    DoBeforeScroll();
    ClearBuffers();
    try {
        InternalFirst();
        GetNextRecords();
    } catch (...) {
        // On failure the links still get the partial window before the exception leaves, and
        // AfterScroll does not fire.
        bof_ = true;
        eof_ = recordCount_ == 0;
        DataEvent(deDataSetChange, 0);
        throw;
    }
    bof_ = true;
    eof_ = recordCount_ == 0;
    DataEvent(deDataSetChange, 0);
    DoAfterScroll();
}

void TDataSet::Last()
{
    CheckBrowseMode();
    DoBeforeScroll();
    ClearBuffers();
    try {
        InternalLast();
        GetPriorRecords();
    } catch (...) {
        // After the backward fill the cursor's last row sits at the end of the window, so it
        // becomes active.
        activeRecord_ = std::max(0, recordCount_ - 1);
        eof_ = true;
        bof_ = recordCount_ == 0;
        DataEvent(deDataSetChange, 0);
        throw;
    }
    activeRecord_ = std::max(0, recordCount_ - 1);
    eof_ = true;
    bof_ = recordCount_ == 0;
    DataEvent(deDataSetChange, 0);
    DoAfterScroll();
}

int TDataSet::MoveBy(int distance)
{
    CheckBrowseMode();
    int moved = 0;
    // A zero move, or a move toward an end already reached, returns 0 without BeforeScroll or
    // events.
    if ((distance > 0 && eof_) || (distance < 0 && bof_) || distance == 0) return 0;
    bof_ = false;
    eof_ = false;
    // Compared afterwards: a window that changed size needs a full change event, otherwise a
    // scroll by shift is enough.
    const int oldRecordCount = recordCount_;
    int shift = 0;
    rowsLeftUnread_ = false;
    DoBeforeScroll();
    try {
        while (distance > 0) {
            // Steps inside the window only move activeRecord_. At the last row a fetch either
            // grows the window, and the active row advances, or scrolls the window under a fixed
            // active row, which is counted in shift.
            if (activeRecord_ < recordCount_ - 1) {
                ++activeRecord_;
            } else {
                const int before = recordCount_;
                if (!FetchForMove(true, distance - 1)) {
                    eof_ = true;
                    break;
                }
                // Example: a full window of 3 rows, active on the last, and MoveBy(2): two fetches
                // scroll the window, shift is 2, and the links get deDataSetScroll with 2.
                if (recordCount_ > before)
                    ++activeRecord_;
                else
                    ++shift;
            }
            --distance;
            ++moved;
        }
        while (distance < 0) {
            if (activeRecord_ > 0) {
                --activeRecord_;
            } else {
                // Backward at the top, each prior row shifts the rows down, so the active row
                // stays at 0 and shift goes negative.
                if (!FetchForMove(false, -distance - 1)) {
                    bof_ = true;
                    break;
                }
                --shift;
            }
            ++distance;
            --moved;
        }
    } catch (...) {
        // The move's own failure is the one to report; a window that cannot be read anew is
        // emptied rather than shown with rows never read.
        try {
            RereadRowsLeftUnread();
        } catch (...) {
            ClearBuffers();
            bof_ = eof_ = true;
        }
        DataEvent(deDataSetChange, 0);
        throw;
    }
    // A move made whole has pushed every row it left unread out of the window again.
    if (distance == 0) rowsLeftUnread_ = false;
    if (rowsLeftUnread_)
        RereadRowsLeftUnread();  // tells the links of the new window itself
    else if (recordCount_ != oldRecordCount)
        DataEvent(deDataSetChange, 0);
    else
        DataEvent(deDataSetScroll, shift);
    // AfterScroll fires only if the move got anywhere, though BeforeScroll already fired.
    if (moved != 0) DoAfterScroll();
    return moved;
}

bool TDataSet::FetchForMove(bool forward, int after)
{
    // A row fetched into a full window is pushed out by as many further fetches as the window
    // holds rows; the move makes them unless it reaches an end first.
    const bool passed = recordCount_ == bufferCount_ && after >= bufferCount_;
    // fetchingPassedRow_ holds the flag for this one fetch and is restored on return or throw.
    // Example: a full window of 3 and MoveBy(10) at its last row: the fetches with 9 down to 3
    // steps after them are passed, and the last three are kept.
    const QScopedValueRollback<bool> passing(fetchingPassedRow_, passed);
    return forward ? GetNextRecord() : GetPriorRecord();
}

void TDataSet::RereadRowsLeftUnread()
{
    if (!rowsLeftUnread_) return;
    // Cleared first, so a failing Resync does not leave it set for a later move.
    rowsLeftUnread_ = false;
    // The end the move reached stays reached.
    const bool bof = bof_, eof = eof_;
    Resync(TResyncMode());
    // An emptied window keeps the both-ends state that Resync gave it.
    if (recordCount_ > 0) {
        bof_ = bof;
        eof_ = eof;
    }
}

void TDataSet::SetRecNo(int) {}

void TDataSet::SetBlockReadSize(int value)
{
    // A positive size needs browse mode and enters dsBlockRead, where DataEvent tells links
    // nothing; leaving it sends a full change so they catch up. Outside block read, a size of zero
    // or less only resets the field.
    if (value > 0) {
        CheckBrowseMode();
        blockReadSize_ = value;
        SetState(dsBlockRead);
    } else {
        blockReadSize_ = 0;
        if (state_ != dsBlockRead) return;
        SetState(dsBrowse);
        DataEvent(deDataSetChange, 0);
    }
}

void TDataSet::Refresh()
{
    CheckBrowseMode();
    DoBeforeRefresh();
    // The cursor goes to the active row before the subclass refreshes, so Resync rebuilds the
    // window around it.
    UpdateCursorPos();
    InternalRefresh();
    Resync(TResyncMode());
    DoAfterRefresh();
}

// --- bookmarks ------------------------------------------------------------------------------------

TBookmark TDataSet::GetBookmark()
{
    // Empty when closed, when bookmarkSize_ is not positive, on an empty window, or when the
    // active row's bookmark flag is not bfCurrent, as with a new record.
    if (!Active() || bookmarkSize_ <= 0 || recordCount_ == 0) return TBookmark();
    TRecordBuffer buffer = ActiveBuffer();
    if (GetBookmarkFlag(buffer) != bfCurrent) return TBookmark();
    // Zero-filled to bookmarkSize_ bytes, which GetBookmarkData fills in.
    TBookmark bookmark(bookmarkSize_, '\0');
    GetBookmarkData(buffer, bookmark.data());
    return bookmark;
}

void TDataSet::GotoBookmark(const TBookmark& bookmark)
{
    // An empty bookmark is a no-op, so GotoBookmark(GetBookmark()) on a new record does nothing.
    if (bookmark.isEmpty()) return;
    // The descendant reads BookmarkSize() bytes; a shorter one would be read past its end.
    if (bookmark.size() < bookmarkSize_) DatabaseError(QCoreApplication::translate("Toolkit", "Invalid bookmark"));
    CheckBrowseMode();
    DoBeforeScroll();
    InternalGotoBookmark(bookmark.constData());
    // The row is centred in the window, and a bookmark whose row is gone raises through rmExact.
    Resync(rmExact | rmCenter);
    DoAfterScroll();
}

bool TDataSet::BookmarkValid(const TBookmark&) { return false; }

int TDataSet::CompareBookmarks(const TBookmark& bookmark1, const TBookmark& bookmark2)
{
    // Empty bookmarks sort after filled ones; two filled ones compare equal here.
    if (bookmark1.isEmpty() && bookmark2.isEmpty()) return 0;
    if (bookmark1.isEmpty()) return 1;
    if (bookmark2.isEmpty()) return -1;
    return 0;
}

TBookmarkStr TDataSet::GetBookmarkStr() { return GetBookmark(); }

void TDataSet::SetBookmarkStr(const TBookmarkStr& value) { GotoBookmark(value); }

// --- editing --------------------------------------------------------------------------------------

void TDataSet::CheckOperation(const std::function<void()>& operation, const TDataSetErrorEvent& errorEvent)
{
    // Runs the operation for as long as the handler asks. Only EDatabaseError reaches the handler.
    // daFail, which is also the answer when there is no handler, rethrows it; daAbort calls Abort;
    // any other answer runs the operation again.
    for (;;) {
        try {
            operation();
            return;
        } catch (EDatabaseError& error) {
            TDataAction action = daFail;
            if (errorEvent) errorEvent(this, error, action);
            if (action == daFail) throw;
            if (action == daAbort) Abort();
        }
    }
}

void TDataSet::Edit()
{
    if (Editing()) return;
    CheckActive();
    // Editing an empty set starts an insert instead.
    if (recordCount_ == 0) {
        Insert();
        return;
    }
    CheckCanModify();
    DoBeforeEdit();
    CheckOperation(
        [this] {
            // Cursor positioning sits inside the retried operation, so each retry starts from the
            // active row.
            UpdateCursorPos();
            InternalEdit();
        },
        OnEditError);
    // Calculated fields are refreshed before the links hear of the edit.
    GetCalcFields(ActiveBuffer());
    SetState(dsEdit);
    DataEvent(deRecordChange, 0);
    DoAfterEdit();
}

void TDataSet::BeginInsertAppend()
{
    CheckBrowseMode();
    CheckCanModify();
    DoBeforeInsert();
    DoBeforeScroll();
}

void TDataSet::EndInsertAppend()
{
    // The state is switched first so that OnNewRecord can assign fields.
    SetState(dsInsert);
    try {
        DoOnNewRecord();
        if (autoCalcFields_) GetCalcFields(ActiveBuffer());
    } catch (...) {
        // A failing new-record step takes the new buffer out again and reloads the window before
        // the failure leaves.
        DropInsertedBuffer();
        SetState(dsBrowse);
        if (recordCount_ > 0) {
            CursorPosChanged();
            UpdateCursorPos();
        }
        Resync(TResyncMode());
        throw;
    }
    // Values assigned by OnNewRecord count as defaults, not changes, so modified_ is cleared
    // again.
    modified_ = false;
    DataEvent(deDataSetChange, 0);
    DoAfterInsert();
    DoAfterScroll();
}

void TDataSet::Insert()
{
    BeginInsertAppend();
    if (recordCount_ == 0) {
        // An empty window puts the new record at slot 0; otherwise the cursor goes to the active
        // row first.
        activeRecord_ = 0;
    } else {
        UpdateCursorPos();
    }
    const int at = activeRecord_;
    // In a full window the last row is pushed into the spare slot; the flag lets
    // DropInsertedBuffer and PositionCursorForInsertPost find it there.
    insertPushedRow_ = recordCount_ == bufferCount_;
    // The spare slot rotates into place at the active row. Example: A B C full with active 1
    // becomes A S B C, with C now in the spare slot and recordCount_ still 3.
    std::rotate(buffers_.begin() + at, buffers_.begin() + recordCount_, buffers_.begin() + recordCount_ + 1);
    if (recordCount_ < bufferCount_) ++recordCount_;
    // The cursor's buffer index follows its row down.
    if (currentRecord_ >= at) ++currentRecord_;
    TRecordBuffer buffer = buffers_[size_t(at)];
    InternalInitRecord(buffer);
    ClearCalcFields(buffer);
    SetBookmarkFlag(buffer, bfInserted);
    InternalInsert();
    bof_ = eof_ = false;
    EndInsertAppend();
}

void TDataSet::Append()
{
    BeginInsertAppend();
    ClearBuffers();
    // The window is rebuilt at the end: the new record takes slot 0 flagged bfEOF, prior rows are
    // read in front of it, and it ends up as the last, active row.
    InternalLast();
    TRecordBuffer buffer = buffers_[0];
    InternalInitRecord(buffer);
    ClearCalcFields(buffer);
    SetBookmarkFlag(buffer, bfEOF);
    recordCount_ = 1;
    // The cursor stands past the last row, which is where the new record goes.
    currentRecord_ = 0;
    GetPriorRecords();
    activeRecord_ = recordCount_ - 1;
    InternalInsert();
    bof_ = eof_ = false;
    EndInsertAppend();
}

void TDataSet::DropInsertedBuffer()
{
    const int at = activeRecord_;
    // Undoes Insert's rotation. With a pushed row the whole tail rotates so that the row returns
    // from the spare slot: A S B C becomes A B C S and the count stays. Otherwise only the rows
    // rotate and the count drops.
    if (insertPushedRow_) {
        std::rotate(buffers_.begin() + at, buffers_.begin() + at + 1, buffers_.end());
    } else {
        std::rotate(buffers_.begin() + at, buffers_.begin() + at + 1, buffers_.begin() + recordCount_);
        --recordCount_;
    }
    // A cursor on the dropped buffer is now on no row.
    if (currentRecord_ > at)
        --currentRecord_;
    else if (currentRecord_ == at)
        currentRecord_ = -1;
    if (activeRecord_ >= recordCount_) activeRecord_ = std::max(0, recordCount_ - 1);
    insertPushedRow_ = false;
}

void TDataSet::PositionCursorForInsertPost()
{
    TRecordBuffer buffer = ActiveBuffer();
    const int next = activeRecord_ + 1;
    // The row after the new one counts even when Insert pushed it into the spare slot at
    // bufferCount_.
    const bool nextHoldsRow = next < recordCount_ || (next == bufferCount_ && insertPushedRow_);
    CursorPosChanged();
    // An appended record, or one with nothing buffered after it, is posted with the cursor at the
    // end; otherwise the cursor goes to the following row.
    if (GetBookmarkFlag(buffer) == bfEOF || !nextHoldsRow) {
        InternalLast();
    } else {
        SetCurrentRecord(next);
    }
}

void TDataSet::Post()
{
    if (!Editing()) return;
    // Values still held by controls go into the record before the links check and before
    // BeforePost.
    UpdateRecord();
    DataEvent(deCheckBrowseMode, 0);
    DoBeforePost();
    const bool inserting = state_ == dsInsert;
    CheckOperation(
        [this, inserting] {
            if (inserting)
                PositionCursorForInsertPost();
            else
                UpdateCursorPos();
            InternalPost();
        },
        OnPostError);
    // The pushed row is no longer tracked; Resync rebuilds the window around the posted row.
    insertPushedRow_ = false;
    SetState(dsBrowse);
    Resync(TResyncMode());
    DoAfterPost();
}

void TDataSet::InternalPost()
{
    // Base posting only checks each field's required rule, in field order.
    for (TField* field : fields_) field->CheckRequired();
}

void TDataSet::Cancel()
{
    // Cancelling a key entry just returns to browse, without the cancel events.
    if (state_ == dsSetKey) {
        SetState(dsBrowse);
        return;
    }
    if (!Editing()) return;
    const bool inserting = state_ == dsInsert;
    DataEvent(deCheckBrowseMode, 0);
    DoBeforeCancel();
    InternalCancel();
    // The new buffer is dropped after the subclass cancels and before the state changes.
    if (inserting) DropInsertedBuffer();
    SetState(dsBrowse);
    if (recordCount_ > 0) {
        CursorPosChanged();
        UpdateCursorPos();
    }
    Resync(TResyncMode());
    DoAfterCancel();
}

void TDataSet::Delete()
{
    CheckActive();
    // Deleting a record not yet posted only cancels it.
    if (state_ == dsInsert) {
        Cancel();
        return;
    }
    if (recordCount_ == 0) Error(QCoreApplication::translate("Toolkit", DataSetMessages::EmptyDataSet));
    CheckCanModify();
    DataEvent(deCheckBrowseMode, 0);
    DoBeforeDelete();
    DoBeforeScroll();
    CheckOperation(
        [this] {
            UpdateCursorPos();
            InternalDelete();
        },
        OnDeleteError);
    SetState(dsBrowse);
    // After the deletion the cursor is on no buffered row; Resync takes the row now current, or
    // else the next or prior one.
    CursorPosChanged();
    Resync(TResyncMode());
    DoAfterDelete();
    DoAfterScroll();
}

void TDataSet::CheckBrowseMode()
{
    CheckActive();
    DataEvent(deCheckBrowseMode, 0);
    switch (state_) {
    case dsEdit:
    case dsInsert:
        UpdateRecord();
        // modified_ is read after UpdateRecord, so values the controls push into the record count.
        if (modified_)
            Post();
        else
            Cancel();
        break;
    case dsSetKey:
        SetState(dsBrowse);
        break;
    default:
        break;
    }
}

void TDataSet::UpdateRecord()
{
    CheckEditing();
    DataEvent(deUpdateRecord, 0);
}

void TDataSet::SetFields(const std::vector<TVariant>& values)
{
    CheckEditing();
    // Values go to fields by position: surplus values are ignored, and an empty value leaves its
    // field as it is.
    for (size_t i = 0; i < values.size() && int(i) < fields_.Count(); ++i)
        if (!values[i].IsEmpty()) fields_[int(i)]->SetAsVariant(values[i]);
}

void TDataSet::AddRecord(const std::vector<TVariant>& values, bool append)
{
    if (append)
        Append();
    else
        Insert();
    try {
        SetFields(values);
        Post();
    } catch (...) {
        Cancel();
        throw;
    }
}

void TDataSet::InsertRecord(const std::vector<TVariant>& values) { AddRecord(values, false); }
void TDataSet::AppendRecord(const std::vector<TVariant>& values) { AddRecord(values, true); }

// --- fields ---------------------------------------------------------------------------------------

std::vector<TField*> TDataSet::GetFieldList(const QString& names) const
{
    std::vector<TField*> list;
    for (const QString& name : SplitFieldNames(names)) list.push_back(FieldByName(name));
    return list;
}

TVariant TDataSet::FieldValues(const QString& names) const
{
    const std::vector<TField*> list = GetFieldList(names);
    // One name gives the plain value; several give an array in name order.
    if (list.size() == 1) return list.front()->AsVariant();
    std::vector<TVariant> values;
    for (TField* f : list) values.push_back(f->AsVariant());
    return TVariant::Array(std::move(values));
}

void TDataSet::SetFieldValues(const QString& names, const TVariant& value)
{
    const std::vector<TField*> list = GetFieldList(names);
    if (list.size() == 1) {
        list.front()->SetAsVariant(value);
        return;
    }
    // Several fields need an array of exactly as many values, read from its low bound on.
    if (!value.IsArray() || value.ArrayCount() != int(list.size()))
        Error(QCoreApplication::translate("Toolkit", "More fields than values"));
    for (size_t i = 0; i < list.size(); ++i) list[i]->SetAsVariant(value[value.ArrayLowBound() + int(i)]);
}

void TDataSet::CreateFields()
{
    const bool wasEmpty = fields_.Count() == 0;
    for (int i = 0; i < fieldDefs_->Count(); ++i) {
        TFieldDef* def = fieldDefs_->Items(i);
        // Defs of unknown type, and names that already have a field, are skipped.
        if (def->DataType() == ftUnknown || FindField(def->Name()) != nullptr) continue;
        def->CreateField(this);
    }
    // Fields count as default only when none existed before.
    if (wasEmpty) defaultFields_ = true;
}

void TDataSet::DestroyFields()
{
    const std::vector<TField*> fields(fields_.begin(), fields_.end());
    for (TField* f : fields) {
        // Fields owned elsewhere stay in the list.
        if (f->Owner() != this) continue;
        fields_.Remove(f);
        f->dataSet_ = nullptr;
        delete f;
    }
    defaultFields_ = false;
}

void TDataSet::BindFields(bool binding)
{
    calcFieldsSize_ = 0;
    hasCalcFields_ = false;
    if (!binding) return;
    for (TField* f : fields_) {
        switch (f->FieldKind()) {
        case fkCalculated:
        case fkLookup:
            // Calculated and lookup fields share the calc area, each taking one flag byte and then
            // its data. Example: sizes 4 and 8 give offsets 0 and 5 and a calc area of 14 bytes.
            f->SetOffset(calcFieldsSize_);
            f->SetFieldNo(0);
            calcFieldsSize_ += 1 + f->DataSize();
            hasCalcFields_ = true;
            if (f->FieldKind() == fkLookup) {
                // A lookup must name another data set, and its key field names are resolved now.
                if (f->LookupDataSet() == nullptr || f->LookupDataSet() == this)
                    Error(QCoreApplication::translate("Toolkit", "Lookup information for field '%1' is incomplete").arg(f->DisplayName()));
                GetFieldList(f->KeyFields());
            }
            break;
        case fkInternalCalc:
            hasCalcFields_ = true;
            break;
        default: {
            // Data fields take their number from the def of the same name; a field without one is
            // an error.
            TFieldDef* def = fieldDefs_->FindDef(f->FieldName());
            if (def == nullptr) Error(QCoreApplication::translate("Toolkit", DataSetMessages::FieldNotFound).arg(f->DisplayName()));
            f->SetFieldNo(def->FieldNo());
            break;
        }
        }
    }
}

bool TDataSet::ReadCalcField(const char* calcArea, const TField* field, void* buffer)
{
    const char* slot = calcArea + field->Offset();
    // Flag byte 0 means null: the result is false and the caller's buffer is untouched. A null
    // buffer only asks whether a value is there.
    if (slot[0] == 0) return false;
    if (buffer != nullptr) std::memcpy(buffer, slot + 1, size_t(field->DataSize()));
    return true;
}

void TDataSet::WriteCalcField(char* calcArea, const TField* field, const void* buffer)
{
    char* slot = calcArea + field->Offset();
    // A null source marks the slot null and zeroes its data.
    slot[0] = buffer != nullptr ? 1 : 0;
    if (buffer != nullptr)
        std::memcpy(slot + 1, buffer, size_t(field->DataSize()));
    else
        std::memset(slot + 1, 0, size_t(field->DataSize()));
}

void TDataSet::GetCalcFields(TRecordBuffer buffer)
{
    if (!hasCalcFields_ || buffer == nullptr) return;
    // The temporary state points calcBuffer_ at the record, so fields read and write there, and
    // keeps the links silent. Both are restored whether or not the calculation throws.
    const TDataSetState saved = SetTempState(dsCalcFields);
    const TRecordBuffer savedCalc = calcBuffer_;
    calcBuffer_ = buffer;
    try {
        ClearCalcFields(buffer);
        CalculateFields(buffer);
    } catch (...) {
        calcBuffer_ = savedCalc;
        RestoreState(saved);
        throw;
    }
    calcBuffer_ = savedCalc;
    RestoreState(saved);
}

void TDataSet::CalculateFields(TRecordBuffer)
{
    // Lookup fields are filled first, so OnCalcFields sees their values.
    for (TField* f : fields_)
        if (f->FieldKind() == fkLookup) CalculateLookupField(f);
    DoOnCalcFields();
}

void TDataSet::CalculateLookupField(TField* field)
{
    TDataSet* lookup = field->LookupDataSet();
    // Skipped when the lookup set is closed or the key is clear. A clear result leaves the field
    // as ClearCalcFields left it.
    if (lookup == nullptr || !lookup->Active()) return;
    const TVariant keys = FieldValues(field->KeyFields());
    if (keys.IsClear()) return;
    const TVariant value = lookup->Lookup(field->LookupKeyFields(), keys, field->LookupResultField());
    if (!value.IsClear()) field->SetAsVariant(value);
}

bool TDataSet::RecordFilterAccepts(TRecordBuffer buffer)
{
    // Without a handler every row passes.
    if (!OnFilterRecord) return true;
    const TDataSetState saved = SetTempState(dsFilter);
    const TRecordBuffer savedFilter = filterBuffer_;
    // dsFilter points filterBuffer_ at the candidate row so the handler's field reads see it; the
    // handler starts from accept set to true.
    filterBuffer_ = buffer;
    bool accept = true;
    try {
        OnFilterRecord(this, accept);
    } catch (...) {
        filterBuffer_ = savedFilter;
        RestoreState(saved);
        throw;
    }
    filterBuffer_ = savedFilter;
    RestoreState(saved);
    return accept;
}

bool TDataSet::GetFieldData(TField*, void*) { return false; }
void TDataSet::SetFieldData(TField*, const void*) {}

// --- filters, searches, blobs ---------------------------------------------------------------------

void TDataSet::SetFiltered(bool value) { filtered_ = value; }
void TDataSet::SetFilterText(const QString& text) { filterText_ = text; }
void TDataSet::SetFilterOptions(TFilterOptions options) { filterOptions_ = options; }

bool TDataSet::Locate(const QString&, const TVariant&, TLocateOptions) { return false; }

TVariant TDataSet::Lookup(const QString&, const TVariant&, const QString&) { return TVariant::Null(); }

TStream* TDataSet::CreateBlobStream(TField* field, TBlobStreamMode)
{
    // Base data sets have no blob support, and this always raises.
    Error(QCoreApplication::translate("Toolkit", DataSetMessages::NoBlobs).arg(field ? field->DisplayName() : QString()));
}

// --- event doors ----------------------------------------------------------------------------------

namespace {
void Fire(const TDataSet::TDataSetNotifyEvent& event, TDataSet* sender)
{
    // Unset handlers are skipped.
    if (event) event(sender);
}
}  // namespace

void TDataSet::DoOnNewRecord() { Fire(OnNewRecord, this); }
void TDataSet::DoAfterOpen() { Fire(AfterOpen, this); }
void TDataSet::DoBeforeClose() { Fire(BeforeClose, this); }
void TDataSet::DoAfterPost() { Fire(AfterPost, this); }
void TDataSet::DoAfterCancel() { Fire(AfterCancel, this); }
void TDataSet::DoBeforeOpen() { Fire(BeforeOpen, this); }
void TDataSet::DoAfterClose() { Fire(AfterClose, this); }
void TDataSet::DoBeforeInsert() { Fire(BeforeInsert, this); }
void TDataSet::DoAfterInsert() { Fire(AfterInsert, this); }
void TDataSet::DoBeforeEdit() { Fire(BeforeEdit, this); }
void TDataSet::DoAfterEdit() { Fire(AfterEdit, this); }
void TDataSet::DoBeforePost() { Fire(BeforePost, this); }
void TDataSet::DoBeforeCancel() { Fire(BeforeCancel, this); }
void TDataSet::DoBeforeDelete() { Fire(BeforeDelete, this); }
void TDataSet::DoAfterDelete() { Fire(AfterDelete, this); }
void TDataSet::DoBeforeScroll() { Fire(BeforeScroll, this); }
void TDataSet::DoAfterScroll() { Fire(AfterScroll, this); }
void TDataSet::DoBeforeRefresh() { Fire(BeforeRefresh, this); }
void TDataSet::DoAfterRefresh() { Fire(AfterRefresh, this); }
void TDataSet::DoOnCalcFields() { Fire(OnCalcFields, this); }
