// The table dataset following a master dataset: the link pairs, the criteria for the master's
// current values, and the re-opening when the master moves.

#include "dataaccess/DaoTable.h"
#include "dataaccess/DaoTablePrivate.h"

#include "platform/dao/DaoDatabase.h"
#include "platform/dao/DaoRecordset.h"
#include "platform/toolkit/Exceptions.h"

namespace {

const QString kPairSeparator = QStringLiteral(" -> ");

}  // namespace

// Attaches or detaches the master source and re-opens an active table for the change. A source
// this table is already linked to is refused as a database error, so two tables cannot follow each
// other in a ring. Passing null also clears the stored pairs, so a master attached later starts
// with none.
void TDaoTable::SetMasterSource(TDataSource* source)
{
    if (source && IsLinkedTo(source))
        DatabaseError(QStringLiteral("Circular links not allowed!"));
    if (!source)
        d_->masterFields_.Clear();
    d_->masterLink_->SetDataSource(source);
    ReopenForLinkChange();
}

// Only the text of the pairs is stored here. It is parsed by ApplyMasterLink at the next opening,
// which RestartRecordset brings about at once when the table is active.
void TDaoTable::SetMasterFields(const TStrings& lines)
{
    d_->masterFields_.SetText(lines.Text());
    ReopenForLinkChange();
}

// A closed table is left alone: it picks the new link up when it is next opened.
void TDaoTable::ReopenForLinkChange()
{
    if (Active())
        RestartRecordset();
}

// Fills the detail and master name lists in step, so index i of one pairs with index i of the
// other. A single line with semicolons names fields that share a name in both tables, e.g. "ID;
// ;Code" gives ID,Code on both sides, with empty names dropped. Otherwise each line is split at
// the separator, e.g. "OrderCust -> CustID" gives detail OrderCust and master CustID. Lines
// without the separator are skipped.
void TDaoTable::ParseMasterFields(const TStrings& lines)
{
    d_->detailFieldList_.Clear();
    d_->masterFieldList_.Clear();
    // A single line without a semicolon takes the pair form, so a lone "ID" has no separator and
    // yields no pair at all.
    if (lines.Count() == 1 && lines.Get(0).contains(QLatin1Char(';'))) {
        for (QString name : lines.Get(0).split(QLatin1Char(';'))) {
            name = name.trimmed();
            if (name.isEmpty())
                continue;
            d_->detailFieldList_.Add(name);
            d_->masterFieldList_.Add(name);
        }
    } else {
        for (int i = 0; i < lines.Count(); ++i) {
            const QString line = lines.Get(i);
            const int at = line.indexOf(kPairSeparator);
            if (at < 0)
                continue;
            d_->detailFieldList_.Add(line.left(at).trimmed());
            // The master name starts right after the separator's characters, not after its first
            // character.
            d_->masterFieldList_.Add(line.mid(at + kPairSeparator.size()).trimmed());
        }
    }
    // The link is given the master names joined by semicolons, e.g. "CustID;Code". Its field list
    // is what MasterChanged counts and what CopyMasterValues copies from, by position.
    d_->masterLink_->SetFieldNames(d_->masterFieldList_.ToStringList().join(QLatin1Char(';')));
}

// Builds one term per pair from the detail name and the master field's current value, joined with
// AND. For example, pairs A->X and B->Y give "termA AND termB". With no pairs the result is an
// empty string.
QString TDaoTable::BuildMasterDetailCriteria() const
{
    if (d_->detailFieldList_.Count() != d_->masterFieldList_.Count())
        DatabaseError(QStringLiteral("The number of Master and Detail fields must be equal!"));
    const QString failure = QStringLiteral("Unable to build Master/Detail SQL Relationship!");
    TDataSet* master = d_->masterLink_->DataSet();
    QStringList terms;
    for (int i = 0; i < d_->detailFieldList_.Count(); ++i) {
        // Checked inside the loop, so with no pairs a missing master still yields an empty string
        // rather than an error.
        if (!master)
            DatabaseError(failure);
        const TField* field = master->FieldByName(d_->masterFieldList_.Get(i));
        terms << CriteriaTerm(d_->detailFieldList_.Get(i), d_->useBrackets_, MasterComparison(*field, failure));
    }
    return terms.join(QStringLiteral(" AND "));
}

QString TDaoTable::CombineCriteria(const QString& criteria) const
{
    // The table's own filter text joins only while filtering is on.
    const QString own = Filtered() ? d_->filter_ : QString();
    if (criteria.isEmpty())
        return own;
    if (own.isEmpty())
        return criteria;
    // For example, criteria "Cust=5" and filter "Paid=1" give "(Cust=5) AND (Paid=1)". Each side
    // is bracketed so that an OR inside either one cannot bind across the AND.
    return QLatin1Char('(') + criteria + QStringLiteral(") AND (") + own + QLatin1Char(')');
}

// Copies each master field's value into the SQL parameter of the same name. Master fields with no
// matching parameter are skipped.
void TDaoTable::MasterValuesToParams()
{
    TDataSource* source = MasterSource();
    TDataSet* master = source ? source->DataSet() : nullptr;
    // Nothing is copied without an active master, while the master takes key values, with the
    // parameter check off, or when there are no parameters.
    if (!master || !master->Active() || master->State() == dsSetKey || !d_->paramCheck_ || d_->params_->IsEmpty())
        return;
    for (TField* field : master->Fields()) {
        TParam* param = d_->params_->FindParam(field->FieldName());
        if (!param)
            continue;
        // A parameter with no type yet takes both the field's type and its value. A typed
        // parameter keeps its type and takes only the value.
        if (param->DataType() == ftUnknown)
            param->AssignField(field);
        else
            param->SetValue(field->Value());
    }
}

void TDaoTable::ApplyMasterLink()
{
    // The criteria are cleared first, so every early return leaves the table unrestricted.
    d_->masterCriteria_ = QString();
    TDataSource* source = MasterSource();
    d_->masterInactive_ = !source || !source->DataSet();
    if (d_->masterInactive_)
        return;
    // The pairs are read at every opening, so a master opened later is followed too.
    d_->applyingMasterLink_ = true;
    try {
        ParseMasterFields(d_->masterFields_);
        if (!source->DataSet()->Active() && d_->masterAutoActivate_)
            source->DataSet()->Open();
    } catch (...) {
        d_->applyingMasterLink_ = false;
        throw;
    }
    d_->applyingMasterLink_ = false;
    // After any auto-open, the link's own state decides whether the master counts as active.
    d_->masterInactive_ = !d_->masterLink_->Active();
    // With an inactive or disabled master, or no pairs, the table opens on all its rows and
    // masterCriteria_ stays empty.
    if (d_->masterInactive_ || !source->Enabled() || d_->detailFieldList_.Count() == 0)
        return;
    const QString criteria = CombineCriteria(BuildMasterDetailCriteria());
    d_->masterCriteria_ = criteria;
    if (SourceIsTable()) {
        // For example, table Orders, criteria "(Cust=5)" and sort "Date" give "Select * From
        // [Orders] Where (Cust=5) Order By Date;".
        QString text = QStringLiteral("Select * From [") + d_->tableName_ + QStringLiteral("] Where ") + criteria;
        if (!d_->sortText_.isEmpty())
            text += QStringLiteral(" Order By ") + d_->sortText_;
        text += QLatin1Char(';');
        // The new recordset is opened before the old one is closed. If the open raises, the old
        // recordset is still in place.
        auto fresh = d_->database_->DatabaseObject()->OpenRecordset(text, d_->tableType_, d_->optionWord_, d_->lockType_);
        d_->recordset_->Close();
        d_->recordset_ = fresh;
        return;
    }
    // A query or SQL source is restricted as it stands, never replaced by the table's rows.
    d_->recordset_->SetFilter(criteria);
    d_->baseRecordset_ = d_->recordset_;
    d_->recordset_ = d_->baseRecordset_->OpenRecordset(d_->tableType_, d_->optionWord_);
}

void TDaoTable::ReopenWithMasterCriteria()
{
    // Remembered bookmarks belong to the recordset about to be replaced, so they are dropped
    // first.
    d_->rows_.ForgetBookmarks();
    if (!SourceIsTable() && !d_->baseRecordset_) {
        // Nothing to restrict in place: the source is opened afresh with the criteria.
        OpenDaoRecordset();
        return;
    }
    // For a table, the own filter joins the Where clause as it does at opening. A query's base
    // gets the master terms alone.
    QString criteria = BuildMasterDetailCriteria();
    std::shared_ptr<dao::Recordset> fresh;
    if (SourceIsTable()) {
        QString text = QStringLiteral("Select * From [") + d_->tableName_ + QStringLiteral("] Where ")
                       + CombineCriteria(criteria);
        if (!d_->sortText_.isEmpty())
            text += QStringLiteral(" Order By ") + d_->sortText_;
        text += QLatin1Char(';');
        fresh = d_->database_->DatabaseObject()->OpenRecordset(text, d_->tableType_, d_->optionWord_, d_->lockType_);
    } else {
        // The base is requeried before the new filter is set, so the restricted set is built from
        // its current rows.
        d_->baseRecordset_->Requery();
        d_->baseRecordset_->SetFilter(criteria);
        fresh = d_->baseRecordset_->OpenRecordset(0, 9);
    }
    // A failure to close the old recordset is ignored, so the fresh one still takes over.
    if (d_->recordset_) {
        try {
            d_->recordset_->Close();
        } catch (const Exception&) {
        }
    }
    d_->recordset_ = fresh;
    // Field objects are rebound to the fresh recordset, and the row counters start over for its
    // rows.
    FillFieldObjects();
    ResetCursorCounters();
    try {
        (void)d_->recordset_->RecordCount();
    } catch (const Exception&) {
    }
    d_->database_->Idle();
}

// Runs when the master's current row changes. It does nothing while the table is closed or while
// ApplyMasterLink is opening the master. Any pending edit is settled before the rows are replaced.
void TDaoTable::MasterChanged()
{
    if (!Active() || d_->applyingMasterLink_)
        return;
    CheckBrowseMode();
    if (!d_->masterLink_->Active() || d_->masterLink_->FieldCount() == 0)
        return;
    // An SQL source follows the master through its parameters, which OpenDaoRecordset uses when it
    // reopens.
    if (d_->sql_.Count() > 0)
        MasterValuesToParams();
    ReopenForMaster();
}

// A pending edit is settled, and the inactive flag follows the link. The rows already read are
// left as they are.
void TDaoTable::MasterDisabled()
{
    if (d_->applyingMasterLink_)
        return;
    if (Active())
        CheckBrowseMode();
    d_->masterInactive_ = !d_->masterLink_->Active();
}

void TDaoTable::ReopenForMaster()
{
    if (IsDestroying())
        return;
    d_->masterInactive_ = !d_->masterLink_->Active();
    TDataSource* source = MasterSource();
    // No reopen happens while the master is being edited, is disabled or inactive, or when no
    // master names were parsed.
    if (!source || d_->masterInactive_ || !source->Enabled() || source->State() == dsEdit || d_->masterFieldList_.Count() == 0)
        return;
    NoteInTransaction();
    // The shared read on the connected database is held until the method returns.
    const dao::SharedRead read(ConnectedDatabase());
    CheckBrowseMode();
    ClearBuffers();
    CloseDaoRecordset();
    if (d_->sql_.Count() > 0) {
        OpenDaoRecordset();
    } else {
        try {
            // A failed restricted reopen falls back to opening the source afresh through
            // OpenDaoRecordset.
            ReopenWithMasterCriteria();
        } catch (const Exception&) {
            OpenDaoRecordset();
        }
    }
    ActivateBuffers();
    // The cursor ends on the first row of the new set.
    First();
}

void TDaoTable::DoOnNewRecord()
{
    // A new detail row is given the master's current values before the base class runs its
    // new-record handling.
    if (d_->masterLink_->Active() && d_->masterLink_->FieldCount() > 0)
        CopyMasterValues();
    TDataSet::DoOnNewRecord();
}

void TDaoTable::CopyMasterValues()
{
    const std::vector<TField*>& masters = d_->masterLink_->Fields();
    // Pairs by position: the i-th link field goes to the i-th detail field, and the loop stops at
    // the end of the shorter list.
    for (size_t i = 0; i < masters.size() && int(i) < d_->detailFieldList_.Count(); ++i)
        FieldByName(d_->detailFieldList_.Get(int(i)))->AssignValue(masters[i]);
}
