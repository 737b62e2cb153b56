/*
 * Connects datasets to data-aware consumers: a TDataSource stands between one TDataSet and any
 * number of TDataLink objects, relaying the dataset's state and events to them. A link joins
 * through SetDataSource, which adds it to the source's list and asks the dataset to recompute its
 * buffer count. Each link keeps a window of the dataset's record buffers (firstRecord_ and
 * bufferCount_) and maps dataset-wide record indexes into that window. Events pass from the
 * source's DataEvent through NotifyLinks to each link's DataEvent, which calls virtual hooks.
 * TMasterDataLink resolves a field list to drive a detail dataset, and TFieldDataLink binds one
 * named field and tracks whether it was modified.
 */
#include "platform/toolkit/DataSource.h"

#include <QCoreApplication>
#include <algorithm>

// --- TDataSource ----------------------------------------------------------------------------------

TDataSource::TDataSource(QObject* owner) : TComponent(owner) {}

TDataSource::~TDataSource()
{
    // Links are detached from the back. Each SetDataSource(nullptr) calls RemoveDataLink, which
    // shrinks links_, so the loop ends.
    Destroying();
    while (!links_.empty()) links_.back()->SetDataSource(nullptr);
    if (dataSet_ != nullptr) dataSet_->RemoveDataSource(this);
    dataSet_ = nullptr;
}

void TDataSource::SetDataSet(TDataSet* dataSet)
{
    // Walks the master chain of the new dataset. Suppose dataset A's source S2 shows B, and B's
    // master source is this one: A -> S2 -> B -> this. Assigning A here would then close a loop,
    // so it throws before any state changes.
    if (dataSet == dataSet_) return;
    // Following this source from the dataset's own masters would make a cycle.
    for (TDataSet* d = dataSet; d != nullptr;) {
        TDataSource* master = d->GetDataSource();
        if (master == this) throw EDatabaseError(QCoreApplication::translate("Toolkit", "Circular datalinks are not allowed"));
        d = master != nullptr ? master->DataSet() : nullptr;
    }
    if (dataSet_ != nullptr) {
        dataSet_->RemoveDataSource(this);
        // The free-notification is only removed while the old dataset is still alive.
        if (!dataSet_->IsDestroying()) RemoveFreeNotification(dataSet_);
    }
    dataSet_ = dataSet;
    if (dataSet_ != nullptr) {
        dataSet_->AddDataSource(this);
        FreeNotification(dataSet_);
    }
    // StateChanged compares against lastState_, so links are told only when the effective state
    // really differs.
    StateChanged();
}

void TDataSource::SetEnabled(bool value)
{
    if (enabled_ == value) return;
    enabled_ = value;
    StateChanged();
}

TDataSetState TDataSource::State() const
{
    // A disabled source reports dsInactive even over an open dataset, which deactivates every
    // link.
    return (dataSet_ != nullptr && enabled_) ? dataSet_->State() : dsInactive;
}

void TDataSource::Edit()
{
    // This is a no-op unless autoEdit_ is set and the dataset is browsing.
    if (autoEdit_ && State() == dsBrowse) dataSet_->Edit();
}

bool TDataSource::IsLinkedTo(TDataSet* dataSet) const
{
    // The search is recursive: it visits each detail dataset of a master link and then every data
    // source of that detail.
    for (TDataLink* link : links_) {
        auto* master = dynamic_cast<TMasterDataLink*>(link);
        if (master == nullptr || master->Detail() == nullptr) continue;
        TDataSet* detail = master->Detail();
        if (detail == dataSet) return true;
        for (int i = 0; i < detail->DataSourceCount(); ++i)
            if (detail->DataSources(i)->IsLinkedTo(dataSet)) return true;
    }
    return false;
}

void TDataSource::Notification(TComponent* component, TOperation operation)
{
    TComponent::Notification(component, operation);
    if (operation == opRemove && component == dataSet_) SetDataSet(nullptr);
}

void TDataSource::AddDataLink(TDataLink* link)
{
    links_.push_back(link);
    // Any change to the link set asks the dataset to recompute its buffer count.
    if (dataSet_ != nullptr) dataSet_->UpdateBufferCount();
}

void TDataSource::RemoveDataLink(TDataLink* link)
{
    links_.erase(std::remove(links_.begin(), links_.end(), link), links_.end());
    // The recount is skipped while the dataset is being destroyed.
    if (dataSet_ != nullptr && !dataSet_->IsDestroying()) dataSet_->UpdateBufferCount();
}

bool TDataSource::HoldsChange() const
{
    return std::any_of(links_.begin(), links_.end(), [](const TDataLink* link) { return link->HoldsChange(); });
}

void TDataSource::NotifyLinks(TDataEvent event, qintptr info)
{
    // A handler may add or remove links, so the loop iterates over a copy. Links removed during
    // the loop fail the membership check and get no event.
    const std::vector<TDataLink*> links = links_;
    for (TDataLink* link : links)
        if (std::find(links_.begin(), links_.end(), link) != links_.end()) link->DataEvent(event, info);
}

void TDataSource::StateChanged()
{
    const TDataSetState state = State();
    if (state == lastState_) return;
    const TDataSetState previous = lastState_;
    lastState_ = state;
    NotifyLinks(deUpdateState, 0);
    if (OnStateChange) OnStateChange(this);
    // A data change with a null field fires only on entering or leaving dsInactive. For example,
    // dsBrowse to dsEdit fires only OnStateChange, while dsInactive to dsBrowse fires both.
    if ((previous == dsInactive || state == dsInactive) && OnDataChange) OnDataChange(this, nullptr);
}

void TDataSource::DataEvent(TDataEvent event, qintptr info)
{
    if (event == deUpdateState) {
        StateChanged();
        return;
    }
    // deUpdateState is handled above this check, so activation still reaches the links; other
    // events are dropped while inactive.
    if (State() == dsInactive) return;
    NotifyLinks(event, info);
    switch (event) {
    case deFieldChange:
        // For deFieldChange, info carries the changed TField pointer.
        if (OnDataChange) OnDataChange(this, reinterpret_cast<TField*>(info));
        break;
    case deRecordChange:
    case deDataSetChange:
    case deDataSetScroll:
    case deLayoutChange:
        if (OnDataChange) OnDataChange(this, nullptr);
        break;
    case deUpdateRecord:
        if (OnUpdateData) OnUpdateData(this);
        break;
    default:
        break;
    }
}

// --- TDataLink ------------------------------------------------------------------------------------

TDataLink::TDataLink() = default;

TDataLink::~TDataLink()
{
    if (dataSource_ != nullptr) dataSource_->RemoveDataLink(this);
    dataSource_ = nullptr;
}

void TDataLink::SetDataSource(TDataSource* dataSource)
{
    if (dataSource == dataSource_) return;
    if (dataSource_ != nullptr) dataSource_->RemoveDataLink(this);
    dataSource_ = dataSource;
    if (dataSource_ != nullptr) dataSource_->AddDataLink(this);
    // Active and editing flags are recomputed from the new source, or from none.
    UpdateState();
}

TDataSet* TDataLink::DataSet() const { return dataSource_ != nullptr ? dataSource_->DataSet() : nullptr; }

void TDataLink::SetReadOnly(bool value)
{
    if (readOnly_ == value) return;
    readOnly_ = value;
    UpdateState();
}

void TDataLink::SetBufferCount(int count)
{
    // The count is at least 1, so 0 becomes 1.
    count = std::max(count, 1);
    if (count == bufferCount_) return;
    bufferCount_ = count;
    if (DataSet() == nullptr) return;
    // The window is clamped against the dataset's buffers both before and after the dataset
    // recounts them.
    if (active_) UpdateRange();
    DataSet()->UpdateBufferCount();
    if (active_) UpdateRange();
}

int TDataLink::ActiveRecord() const
{
    if (!active_) return 0;
    // This converts to a window-relative index: activeRecord_ 5 with firstRecord_ 3 gives 2.
    return DataSet()->activeRecord_ - firstRecord_;
}

void TDataLink::SetActiveRecord(int index)
{
    if (active_) DataSet()->SetActiveRecord(index + firstRecord_);
}

int TDataLink::RecordCount() const
{
    if (!active_) return 0;
    // For example, recordCount_ 10, firstRecord_ 8 and bufferCount_ 5 give 2; the result always
    // lies in 0..bufferCount_.
    return std::clamp(DataSet()->recordCount_ - firstRecord_, 0, bufferCount_);
}

bool TDataLink::Edit()
{
    if (!readOnly_ && dataSource_ != nullptr) dataSource_->Edit();
    // It returns editing_ as set by any deUpdateState that the Edit call delivered.
    return editing_;
}

void TDataLink::UpdateRecord()
{
    // The updating_ flag blocks re-entry and suppresses RecordChanged while UpdateData runs. It is
    // reset even when an exception is thrown.
    if (updating_) return;
    updating_ = true;
    try {
        UpdateData();
    } catch (...) {
        updating_ = false;
        throw;
    }
    updating_ = false;
}

bool TDataLink::Eof() const { return active_ && DataSet()->Eof(); }
bool TDataLink::Bof() const { return active_ && DataSet()->Bof(); }

void TDataLink::UpdateState()
{
    const TDataSetState state = dataSource_ != nullptr ? dataSource_->State() : dsInactive;
    SetActive(state != dsInactive);
    // A read-only link never enters editing.
    SetEditing((state == dsEdit || state == dsInsert) && !readOnly_);
}

void TDataLink::SetActive(bool value)
{
    if (active_ == value) return;
    active_ = value;
    // Activating computes the window; deactivating resets it to the top.
    if (value)
        UpdateRange();
    else
        firstRecord_ = 0;
    ActiveChanged();
}

void TDataLink::SetEditing(bool value)
{
    if (editing_ == value) return;
    editing_ = value;
    EditingChanged();
}

int TDataLink::UpdateRange()
{
    const TDataSet* ds = DataSet();
    if (ds == nullptr) return 0;
    // This keeps the active record inside the window and the window inside the dataset's buffers.
    // With activeRecord_ 7, link bufferCount_ 5 and dataset bufferCount_ 10: low is 3, high is
    // min(5,7)=5, so a firstRecord_ of 0 becomes 3 and the method returns 3.
    const int low = std::max(0, ds->activeRecord_ - bufferCount_ + 1);
    const int high = std::max(0, std::min(ds->bufferCount_ - bufferCount_, ds->activeRecord_));
    const int old = firstRecord_;
    firstRecord_ = std::clamp(firstRecord_, low, std::max(low, high));
    return firstRecord_ - old;
}

void TDataLink::DataEvent(TDataEvent event, qintptr info)
{
    if (event == deUpdateState) {
        UpdateState();
        return;
    }
    if (!active_) return;
    switch (event) {
    case deFieldChange:
    case deRecordChange:
        if (!updating_) RecordChanged(event == deFieldChange ? reinterpret_cast<TField*>(info) : nullptr);
        break;
    case deDataSetScroll:
        // The window's buffers moved forward by info rows; follow the rows first, then the cursor.
        firstRecord_ -= int(info);
        // DataSetScrolled receives the further shift that the clamp applied.
        DataSetScrolled(UpdateRange());
        break;
    case deDataSetChange:
        UpdateRange();
        DataSetChanged();
        break;
    case deLayoutChange:
        UpdateRange();
        LayoutChanged();
        break;
    case deUpdateRecord:
        UpdateRecord();
        break;
    case deCheckBrowseMode:
        CheckBrowseMode();
        break;
    case deFocusControl:
        // Here info points at a TField pointer that a link may clear to claim focus.
        FocusControl(reinterpret_cast<TField**>(info));
        break;
    default:
        break;
    }
}

// --- TMasterDataLink ------------------------------------------------------------------------------

TMasterDataLink::TMasterDataLink(TDataSet* detail) : detail_(detail) {}

void TMasterDataLink::SetFieldNames(const QString& names)
{
    if (fieldNames_ == names) return;
    fieldNames_ = names;
    // While active, the fields are resolved again and the master or disable callback fires.
    if (Active()) ActiveChanged();
}

void TMasterDataLink::ResolveFields()
{
    fields_.clear();
    if (!Active()) return;
    fields_ = DataSet()->GetFieldList(fieldNames_);
}

void TMasterDataLink::ActiveChanged()
{
    try {
        // If GetFieldList throws, fields_ is left empty and the exception propagates.
        ResolveFields();
    } catch (...) {
        fields_.clear();
        throw;
    }
    // No callbacks are made while the detail dataset is being destroyed.
    if (detail_ != nullptr && detail_->IsDestroying()) return;
    // A change is signalled only when fields resolved; otherwise OnMasterDisable is called.
    if (Active() && !fields_.empty()) {
        if (OnMasterChange) OnMasterChange(this);
    } else if (OnMasterDisable) {
        OnMasterDisable(this);
    }
}

void TMasterDataLink::CheckBrowseMode()
{
    if (detail_ != nullptr && detail_->Active()) detail_->CheckBrowseMode();
}

void TMasterDataLink::LayoutChanged() { ActiveChanged(); }

void TMasterDataLink::RecordChanged(TField* field)
{
    // Changes in dsSetKey are ignored, as are changes to fields outside the resolved list.
    if (DataSource() == nullptr || DataSource()->State() == dsSetKey || !Active() || fields_.empty()) return;
    if (field != nullptr && std::find(fields_.begin(), fields_.end(), field) == fields_.end()) return;
    if (OnMasterChange) OnMasterChange(this);
}

// --- TFieldDataLink -------------------------------------------------------------------------------

void TFieldDataLink::SetFieldName(const QString& name)
{
    if (fieldName_ == name) return;
    fieldName_ = name;
    UpdateField();
}

bool TFieldDataLink::CanModify() const { return !ReadOnly() && field_ != nullptr && field_->CanModify(); }

void TFieldDataLink::Reset() { RecordChanged(nullptr); }

void TFieldDataLink::UpdateField()
{
    TField* field = nullptr;
    if (Active() && !fieldName_.isEmpty()) field = DataSet()->FindField(fieldName_);
    SetField(field);
}

void TFieldDataLink::SetField(TField* field)
{
    if (field_ == field) return;
    // A new field refreshes both the editing and the data consumers.
    field_ = field;
    EditingChanged();
    RecordChanged(nullptr);
}

void TFieldDataLink::ActiveChanged()
{
    UpdateField();
    if (OnActiveChange) OnActiveChange(this);
}

void TFieldDataLink::EditingChanged()
{
    if (OnEditingChange) OnEditingChange(this);
}

void TFieldDataLink::FocusControl(TField** field)
{
    // The first matching link clears *field, so later links receiving the same pointer return
    // early.
    if (field == nullptr || *field == nullptr || *field != field_) return;
    *field = nullptr;
    if (OnFocusControl) OnFocusControl(this);
}

void TFieldDataLink::LayoutChanged() { UpdateField(); }

void TFieldDataLink::RecordChanged(TField* field)
{
    if (field != nullptr && field != field_) return;
    // Any record change, or a change to this link's own field, discards the modified flag.
    modified_ = false;
    if (OnDataChange) OnDataChange(this);
}

void TFieldDataLink::UpdateData()
{
    // The flag is cleared even when there is no field or handler to write the value.
    if (!modified_) return;
    if (field_ != nullptr && OnUpdateData) OnUpdateData(this);
    modified_ = false;
}
