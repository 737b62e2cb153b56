// The table dataset's record source: opening and closing the engine recordset, re-opening it
// when a setting changes, re-querying, running SQL and substituting parameters.

#include "dataaccess/DaoTable.h"
#include "dataaccess/DaoTablePrivate.h"

#include "dataaccess/DaoRecordBuffer.h"

#include "platform/dao/DaoConstants.h"
#include "platform/dao/DaoDatabase.h"
#include "platform/dao/DaoError.h"
#include "platform/dao/DaoField.h"
#include "platform/dao/DaoQueryDef.h"
#include "platform/dao/DaoRecordset.h"
#include "platform/os/TickCount.h"
#include "platform/toolkit/Exceptions.h"

using daotable::Refuse;

// --- opening -----------------------------------------------------------------------------------------

void TDaoTable::ConnectDatabase()
{
    // An already connected database is left alone; otherwise the table connects it only when
    // auto-activation is allowed, and refuses before touching the connection when it is not.
    if (d_->database_->Connected())
        return;
    if (!d_->databaseAutoActivate_)
        Refuse("TDaoTable.OpenDaoRecordset: Database is NOT connected");
    d_->database_->SetConnected(true);
}

// Fills the saved query's parameters in the query's own order, taking one line of
// queryDefParameters_ for each input or input-output parameter; output-only parameters are skipped
// and use no line. The text NULL becomes a null value. Too few lines, or any engine exception
// while looking up or setting a parameter, is reported with the given message. Example: parameters
// (in, out, in) with lines "5", "NULL" set the first to 5 and the third to null. Lines beyond the
// inputs are left unused.
void TDaoTable::ApplyQueryDefParameters(const char* failureMessage)
{
    try {
        auto query = d_->database_->DatabaseObject()->QueryDefs().Item(d_->queryDefName_);
        int line = 0;
        dao::Parameters& parameters = query->Parameters();
        for (int i = 0; i < parameters.Count(); ++i) {
            const auto& parameter = parameters.Item(i);
            if (parameter->Direction() != dao::dbParamInput && parameter->Direction() != dao::dbParamInputOutput)
                continue;
            if (line >= d_->queryDefParameters_.Count())
                Refuse(failureMessage);
            const QString text = d_->queryDefParameters_.Get(line++);
            parameter->SetValue(text == QLatin1String("NULL") ? TVariant::Null() : TVariant(text));
        }
    } catch (const Exception&) {
        Refuse(failureMessage);
    }
}

// True only for a plain table name with no SQL and no saved query; OpenSourceRecordset likewise
// gives a query name, then SQL, precedence over the table name.
bool TDaoTable::SourceIsTable() const { return !d_->tableName_.isEmpty() && d_->sql_.Count() == 0 && d_->queryDefName_.isEmpty(); }

// Opens the source as saved query first, then SQL, then the table name, always with rows deferred,
// so that the sort, filter and master steps can open further recordsets from this one before any
// row is read.
std::shared_ptr<dao::Recordset> TDaoTable::OpenSourceRecordset()
{
    dao::Database* db = d_->database_->DatabaseObject();
    if (!d_->queryDefName_.isEmpty()) {
        // The parameters are set before the query's text is read and before it is opened, so the
        // opening runs with the current values.
        ApplyQueryDefParameters("TDaoTable.OpenDaoRecordset: Invalid number of QueryDef parameters or parameter is not "
                                "in valid format!");
        d_->database_->GetQueryDefSQLText(d_->queryDefName_, d_->queryDefSQLText_);
        auto query = db->QueryDefs().Item(d_->queryDefName_);
        query->SetMaxRecords(d_->queryDefODBCMaxRecords_);
        // The ODBC timeout is passed to the query only when the database's timeout differs from
        // 60; at 60 the query keeps the setting it has.
        if (d_->database_->QueryTimeout() != 60)
            query->SetODBCTimeout(d_->database_->QueryTimeout());
        return query->OpenRecordset(d_->tableType_, d_->optionWord_ | dao::dbDeferRows, d_->lockType_);
    }
    QString source = d_->tableName_;
    if (d_->sql_.Count() > 0) {
        // With a master source, the master's current values go into the parameters first, so the
        // substituted SQL selects the rows for the master's current row.
        if (MasterSource())
            MasterValuesToParams();
        // With SQL present the table name is not used at all; the SQL text with its parameters
        // filled in is the source.
        source = SubstituteParams(d_->sql_);
    }
    return db->OpenRecordset(source, d_->tableType_, d_->optionWord_ | dao::dbDeferRows, d_->lockType_);
}

// Each step sets its property on the current recordset, opens a new recordset from it, closes the
// old one and keeps the new one, so the filter is applied to the already sorted recordset. The
// filter applies only while Filtered() is set and the filter text is not empty.
void TDaoTable::ApplySortAndFilter()
{
    if (d_->sortedBy_.Count() > 0) {
        d_->sortText_ = SortTextOf(d_->sortedBy_);
        d_->recordset_->SetSort(d_->sortText_);
        auto sorted = d_->recordset_->OpenRecordset(d_->tableType_, d_->optionWord_ | dao::dbDeferRows);
        d_->recordset_->Close();
        d_->recordset_ = sorted;
    }
    if (Filtered() && !d_->filter_.isEmpty()) {
        d_->recordset_->SetFilter(d_->filter_);
        auto filtered = d_->recordset_->OpenRecordset(d_->tableType_, d_->optionWord_ | dao::dbDeferRows);
        d_->recordset_->Close();
        d_->recordset_ = filtered;
    }
}

// Builds two lists parallel to the recordset's fields: whether each field may be edited and its
// default text. All fields start editable with no default, and a read-only table or one not using
// engine properties keeps that. Defaults are read only from a Jet engine; other engines leave them
// empty.
void TDaoTable::BuildFieldLists()
{
    dao::Fields& fields = d_->recordset_->Fields();
    const int count = fields.Count();
    d_->fieldUpdatable_.assign(size_t(count), true);
    d_->fieldDefaults_ = QStringList();
    for (int i = 0; i < count; ++i)
        d_->fieldDefaults_ << QString();
    if (d_->readOnly_ || !d_->useDaoProperties_)
        return;
    const bool jet = d_->database_->EngineType() == dao::dbUseJet;
    for (int i = 0; i < count; ++i) {
        const auto& field = fields.Item(i);
        const int attributes = field->Attributes();
        // A field is editable only when the engine marks it updatable and it is neither
        // auto-increment nor a system field.
        d_->fieldUpdatable_[size_t(i)] = (attributes & dao::dbUpdatableField) && !(attributes & dao::dbAutoIncrField)
                                     && !(attributes & dao::dbSystemField);
        QString text;
        try {
            text = jet ? field->DefaultValue() : QString();
            const int type = field->Type();
            // A text or memo default stored in double quotes is kept bare: "abc" in quotes becomes
            // abc. A text shorter than two characters is left as it is.
            if ((type == dao::dbText || type == dao::dbMemo) && text.size() >= 2 && text.startsWith(QLatin1Char('"'))
                && text.endsWith(QLatin1Char('"')))
                text = text.mid(1, text.size() - 2);
            // A date default is kept only when written between # signs, and is then converted by
            // DateLiteralToStamp; any other date default becomes empty.
            if (type == dao::dbDate)
                text = text.size() >= 2 && text.startsWith(QLatin1Char('#')) && text.endsWith(QLatin1Char('#'))
                           ? DateLiteralToStamp(text.mid(1, text.size() - 2))
                           : QString();
            // A default of Null, in any letter case, means no default.
            if (text.compare(QLatin1String("Null"), Qt::CaseInsensitive) == 0)
                text.clear();
        } catch (const Exception&) {
            // A default that cannot be read leaves that field without one rather than failing the
            // opening.
            text.clear();
        }
        d_->fieldDefaults_[i] = text;
    }
}

// Caches each column's field object and engine type by column index; it runs after the sort,
// filter and master steps, so it sees the recordset that is finally kept.
void TDaoTable::FillFieldObjects()
{
    dao::Fields& fields = d_->recordset_->Fields();
    d_->fieldObjects_.assign(size_t(fields.Count()), nullptr);
    d_->fieldEngineTypes_.assign(size_t(fields.Count()), 0);
    for (int i = 0; i < fields.Count(); ++i) {
        d_->fieldObjects_[size_t(i)] = fields.Item(i);
        d_->fieldEngineTypes_[size_t(i)] = fields.Item(i)->Type();
    }
}

void TDaoTable::ResetCursorCounters() { d_->rows_.Reset(); }

// Captures what the opening depends on: the store and its catalogue generation, the query's
// current parameter values, the filter (only when filtered), sort, master fields, index, option
// word, and the master criteria as ApplyMasterLink would compute them. Returns false when there is
// no open database, no saved query name, an inactive master dataset, or any engine exception, so
// only saved-query openings can be compared.
bool TDaoTable::OpeningNow(TDaoTableOpening& opening) const
{
    dao::Database* db = d_->database_->DatabaseObject();
    if (!db || !db->IsOpen() || d_->queryDefName_.isEmpty())
        return false;
    try {
        opening.store = db->GetStore().get();
        opening.generation = db->GetStore()->CatalogGeneration();
        dao::Parameters& parameters = db->QueryDefs().Item(d_->queryDefName_)->Parameters();
        opening.parameters.clear();
        for (int i = 0; i < parameters.Count(); ++i)
            opening.parameters.push_back(parameters.Item(i)->Value());
        opening.filter = Filtered() ? d_->filter_ : QString();
        opening.sort = d_->sortedBy_.Text();
        opening.masterFields = d_->masterFields_.Text();
        opening.index = d_->indexName_;
        opening.options = OptionWord(d_->openOptions_);
        // The master link as ApplyMasterLink would apply it; a master it would open first is
        // left to the opening.
        opening.linked = false;
        opening.criteria.clear();
        TDataSource* source = MasterSource();
        // No master, or a master without a dataset, is an opening without criteria.
        if (!source || !source->DataSet())
            return true;
        if (!source->DataSet()->Active())
            return false;
        // An inactive link, a disabled source or no detail fields also means no criteria apply,
        // though the opening is still valid.
        if (!d_->masterLink_->Active() || !source->Enabled() || d_->detailFieldList_.Count() == 0)
            return true;
        opening.criteria = CombineCriteria(BuildMasterDetailCriteria());
        opening.linked = true;
        return true;
    } catch (const Exception&) {
        return false;
    }
}

// Re-queries in place only while the recordset is the very one the last opening gave and nothing
// that opening depended on has changed; otherwise returns false and the caller opens afresh. The
// weak pointer is empty once that recordset is released, and a recordset put in its place since
// does not equal it. A failed engine re-query also returns false, after the buffers were cleared.
bool TDaoTable::RequeryAsOpened()
{
    const auto opened = d_->openedRecordset_.lock();
    dao::Database* db = ConnectedDatabase();
    if (!opened || opened != d_->recordset_ || !db)
        return false;
    // The shared read is held until the method returns, across the cache refresh, the comparison
    // and the re-query.
    const dao::SharedRead read(db);
    CheckBrowseMode();
    // Another user's change of a table or query is seen before the openings are compared.
    db->RefreshCache();
    TDaoTableOpening now;
    // The comparison covers every member, so any changed parameter value, filter, sort, index,
    // criteria or catalogue generation forces a fresh opening.
    if (!OpeningNow(now) || !(now == d_->opening_))
        return false;
    NoteInTransaction();
    ClearBuffers();
    try {
        d_->recordset_->Requery();
    } catch (const Exception&) {
        return false;
    }
    // The counters are reset before the buffers are activated, so the buffers read the new rows
    // from the start.
    ResetCursorCounters();
    ActivateBuffers();
    First();
    return true;
}

// Checks the settings, connects, decides read-only, drops any base recordset, opens the source,
// then applies index, sort, filter and master link in that order before rows are read, and caches
// the field objects. Any failure after the source is opened closes the recordset and rethrows; a
// failure in the source opening itself happens before the try.
void TDaoTable::OpenDaoRecordset()
{
    if (!d_->database_)
        Refuse("TDaoTable.OpenDaoRecordset: Missing Database Property");
    if (d_->tableName_.isEmpty() && d_->sql_.Count() == 0 && d_->queryDefName_.isEmpty())
        Refuse("TDaoTable.OpenDaoRecordset: Missing TableName or QueryDefName, or SQL is empty!");
    ConnectDatabase();
    NoteInTransaction();
    // Dynamic recordsets are refused unless the database type is ODBC.
    if (d_->tableType_ == dao::dbOpenDynamic && d_->database_->DatabaseType() != QLatin1String("ODBC"))
        Refuse("TDaoTable.OpenDaoRecordset: DynamicTables are for ODBC connections only!");
    // This method only ever sets readOnly_ to true, never back to false; an engine recordset that
    // is not updatable also sets it below.
    if (d_->database_->ReadOnly() || d_->tableType_ == dao::dbOpenForwardOnly || d_->tableType_ == dao::dbOpenSnapshot)
        d_->readOnly_ = true;
    d_->optionWord_ = OptionWord(d_->openOptions_);
    if (d_->baseRecordset_) {
        try {
            // Errors closing the base recordset are ignored, and the reference is dropped either
            // way.
            d_->baseRecordset_->Close();
        } catch (const Exception&) {
        }
        d_->baseRecordset_.reset();
    }
    d_->sortText_.clear();
    // Cleared before opening, so a failed opening leaves nothing that RequeryAsOpened would take
    // for the opened recordset.
    d_->openedRecordset_.reset();
    // Read before the opening: a catalogue read again while opening leaves this one behind.
    const quint64 generation = d_->database_->DatabaseObject()->GetStore()->CatalogGeneration();
    d_->recordset_ = OpenSourceRecordset();
    try {
        d_->database_->Idle();
        if (!d_->recordset_->Updatable())
            d_->readOnly_ = true;
        d_->bookmarkable_ = d_->recordset_->Bookmarkable();
        d_->rows_.ForgetBookmarks();
        d_->database_->RefreshDefinitions();
        if (!d_->indexName_.isEmpty()) {
            try {
                // An index the recordset rejects is ignored, and the recordset keeps its own
                // order.
                d_->recordset_->SetIndex(d_->indexName_);
            } catch (const Exception&) {
            }
        }
        BuildFieldLists();
        // Each step opens the next recordset from the one before; only the last reads rows.
        ApplySortAndFilter();
        ApplyMasterLink();
        d_->recordset_->ReadRows();
        FillFieldObjects();
        ResetCursorCounters();
        // The opening is recorded only when OpeningNow succeeds, so only for saved queries. Its
        // generation is replaced by the one read before the opening, and linked and criteria come
        // from what ApplyMasterLink actually applied rather than the recomputed ones.
        if (OpeningNow(d_->opening_)) {
            d_->opening_.generation = generation;
            d_->opening_.linked = !d_->masterCriteria_.isNull();
            d_->opening_.criteria = d_->masterCriteria_;
            d_->openedRecordset_ = d_->recordset_;
        }
        d_->database_->Idle();
    } catch (...) {
        CloseDaoRecordset();
        throw;
    }
}

// Releases the cached field objects and closes the recordset, ignoring close errors. The recordset
// pointer itself is kept; InternalClose resets it.
void TDaoTable::CloseDaoRecordset()
{
    for (auto& field : d_->fieldObjects_)
        field.reset();
    if (d_->recordset_) {
        try {
            d_->recordset_->Close();
        } catch (const Exception&) {
        }
    }
}

// Runs once the fields exist and sets them up from the opening: read-only from the editable flags,
// defaults from default expressions, display widths, memo display text and GUID text handling.
// masterInactive_ is held true during the loop and its earlier value is put back afterwards.
void TDaoTable::SetUpOpenFields()
{
    const bool savedInactive = d_->masterInactive_;
    d_->masterInactive_ = true;
    for (int i = 0; i < FieldDefs().Count(); ++i) {
        TFieldDef* def = FieldDefs().Items(i);
        TField* field = def->Field();
        if (!field)
            continue;
        // A field without an entry in the editable flags stays editable.
        if (size_t(i) < d_->fieldUpdatable_.size() && !d_->fieldUpdatable_[size_t(i)])
            field->SetReadOnly(true);
        QString expression = field->DefaultExpression();
        // A field's own default expression overrides the engine's default, with surrounding single
        // quotes removed: 'abc' becomes abc.
        if (!expression.isEmpty() && i < d_->fieldDefaults_.size()) {
            d_->fieldDefaults_[i] = daotable::UnquotedDefault(expression);
        }
        if (field->DataType() == ftDateTime)
            field->SetDisplayWidth(20);
        if (field->DataType() == ftMemo && d_->cacheMemos_) {
            field->SetDisplayWidth(30);
            // With memos cached, a memo shows only its first line: a cached text "a", carriage
            // return, "b" shows "a". FieldNo is 1-based while the texts are 0-based.
            field->OnGetText = [this](TField* f, QString& text, bool) {
                text = FieldText(GetActiveRecordBuffer(), f->FieldNo() - 1).section(QLatin1Char('\r'), 0, 0);
            };
        }
        // Byte fields whose definition carries the GUID marker precision are edited as GUID text.
        if (field->DataType() == ftBytes && def->Precision() == daorecord::kGuidMarker) {
            field->SetValidChars(QStringLiteral("-0123456789ABCDEFabcdef{}"));
            if (d_->showGUID_) {
                field->SetDisplayWidth(38);
                field->OnGetText = [this](TField* f, QString& text, bool) {
                    text = daorecord::StripGuidText(FieldText(GetActiveRecordBuffer(), f->FieldNo() - 1));
                };
                field->OnSetText = [](TField* f, const QString& text) {
                    // Only a text of exactly 38 characters that converts to bytes is stored; any
                    // other text is ignored without an error.
                    if (text.size() == 38) {
                        const QByteArray bytes = GuidTextToBytes(text);
                        if (!bytes.isEmpty())
                            f->SetAsBytes(bytes);
                    }
                };
            }
        }
    }
    d_->masterInactive_ = savedInactive;
}

// The encrypter is used only when it has both an EncodedString and a DecodedString property;
// FetchRecord and ReadBlobData write the first and read the second.
void TDaoTable::LookUpEncrypter()
{
    d_->encrypterValid_ = false;
    if (!d_->encrypter_)
        return;
    const QMetaObject* meta = d_->encrypter_->metaObject();
    d_->encrypterValid_ = meta->indexOfProperty("EncodedString") >= 0 && meta->indexOfProperty("DecodedString") >= 0;
}

void TDaoTable::RegisterWithDatabase()
{
    // The table is added to the database's open-tables list under its name only if it is not
    // already there.
    if (d_->database_->OpenTables().IndexOfObject(this) < 0)
        d_->database_->OpenTables().AddObject(Name(), this);
    NoteInTransaction();
    d_->database_->Idle();
}

void TDaoTable::NoteInTransaction()
{
    // The table joins the transaction's list only when the database tracks transactions and at
    // least one transaction is open.
    if (d_->database_ && d_->database_->TrackTransactions() && d_->database_->GetTransactionCount() > 0)
        d_->database_->AddTableToTransaction(Name(), 1);
}

// After a rollback an open dataset drops any edit in progress; an updatable recordset is refreshed
// where it stands, and any other is re-queried, or restarted when a re-query is not possible.
void TDaoTable::ReadAfterRollback()
{
    if (!d_->recordsetOpen_ || !d_->recordset_)
        return;
    if (Editing())
        Cancel();
    // Rows read by their keys are read again where the dataset stands (a row of the
    // transaction's own is gone, and skipped as a deleted one); a copy made inside the
    // transaction is made again.
    if (d_->recordset_->Updatable())
        RefreshKeepPosition();
    else if (!Requery())
        RestartRecordset();
}

// Opens the recordset, names the table if unnamed, builds field definitions and fields, binds
// them, sets bookmark and record sizes, sets up the fields, range buffers and encrypter, then
// marks the dataset open, stands on the first row and registers with the database. A failure after
// OpenDaoRecordset unbinds, destroys default fields and closes the recordset before rethrowing.
void TDaoTable::InternalOpen()
{
    // The statements of one opening share one lock of the file rather than each taking its own.
    const dao::SharedRead read(ConnectedDatabase());
    OpenDaoRecordset();
    try {
        if (Name().isEmpty())
            SetName(QStringLiteral("DaoTable_") + QString::number(GetTickCount()));
        // initingFromOpen_ is true only while InitFieldDefs runs, and is cleared on its failure as
        // well.
        d_->initingFromOpen_ = true;
        try {
            InitFieldDefs();
        } catch (...) {
            d_->initingFromOpen_ = false;
            throw;
        }
        d_->initingFromOpen_ = false;
        if (DefaultFields() || FieldCount() == 0)
            CreateFields();
        if (d_->cacheLookups_)
            for (TField* field : Fields())
                if (field->Lookup())
                    field->SetLookupCache(true);
        BindFields(true);
        if (d_->useCaptions_)
            for (int i = 0; i < FieldDefs().Count() && i < d_->fieldCaptions_.size(); ++i)
                if (TField* field = FieldDefs().Items(i)->Field())
                    field->SetDisplayLabel(d_->fieldCaptions_.at(i));
        // A bookmarkable recordset gets 4-byte bookmarks, the size of the qint32 key each record
        // header holds.
        SetBookmarkSize(d_->bookmarkable_ ? 4 : 0);
        d_->recordSize_ = GetRecordSize();
        SetUpOpenFields();
        AllocRangeBuffers();
        LookUpEncrypter();
        d_->recordsetOpen_ = true;
        // For table-type recordsets the record count is read once with errors ignored; its value
        // is not used here.
        if (d_->tableType_ == dao::dbOpenTable) {
            try {
                (void)d_->recordset_->RecordCount();
            } catch (const Exception&) {
            }
        }
        InternalFirst();
        RegisterWithDatabase();
        // The first screen of rows is read under the opening's lock. Should that fail, the
        // buffers' own reading of the rows meets the failure and reports it, as it always did.
        try {
            d_->recordset_->ReadFirstRows();
        } catch (const EDaoError&) {
        }
    } catch (...) {
        d_->recordsetOpen_ = false;
        BindFields(false);
        if (DefaultFields())
            DestroyFields();
        CloseDaoRecordset();
        throw;
    }
}

// Does nothing unless open. Ends batch writes, cancels an engine edit in progress, unbinds fields,
// destroys default fields, closes and drops both recordsets, and frees the old-values and range
// buffers.
void TDaoTable::InternalClose()
{
    if (!d_->recordsetOpen_)
        return;
    EndBatchWrites();
    if (State() == dsEdit && d_->recordset_) {
        try {
            d_->recordset_->CancelUpdate();
        } catch (const Exception&) {
        }
    }
    d_->recordsetOpen_ = false;
    d_->optionWord_ = 0;
    BindFields(false);
    if (DefaultFields())
        DestroyFields();
    CloseDaoRecordset();
    if (d_->baseRecordset_) {
        try {
            d_->baseRecordset_->Close();
        } catch (const Exception&) {
        }
        d_->baseRecordset_.reset();
    }
    d_->recordset_.reset();
    // The entry in the open-tables list is removed here unless the close came through
    // CloseByDatabase.
    if (!d_->closingByDatabase_ && d_->database_) {
        const int i = d_->database_->OpenTables().IndexOfObject(this);
        if (i >= 0)
            d_->database_->OpenTables().Delete(i);
    }
    // Cleared so that a later close of another kind removes the list entry again.
    d_->closingByDatabase_ = false;
    FreeRecordBuffer(d_->oldValues_);
    FreeRangeBuffers();
}

// Marks the close as the database's so InternalClose leaves the open-tables list alone; the mark
// is cleared on success and on failure.
void TDaoTable::CloseByDatabase()
{
    d_->closingByDatabase_ = true;
    try {
        Close();
    } catch (...) {
        d_->closingByDatabase_ = false;
        throw;
    }
    d_->closingByDatabase_ = false;
}

// --- re-opening and re-querying ----------------------------------------------------------------------

void TDaoTable::RestartRecordset()
{
    // Closes and reopens the engine recordset under one shared read; CheckBrowseMode runs before
    // the buffers are cleared, and the buffers are activated again on the new recordset before
    // moving to the first row.
    const dao::SharedRead read(ConnectedDatabase());
    CheckBrowseMode();
    ClearBuffers();
    CloseDaoRecordset();
    OpenDaoRecordset();
    ActivateBuffers();
    First();
}

void TDaoTable::ReopenDaoRecordset()
{
    // Does nothing while closed. On failure the dataset is closed only when no open recordset
    // remains, close errors are ignored, and the original exception is rethrown.
    if (!d_->recordsetOpen_)
        return;
    try {
        RestartRecordset();
    } catch (...) {
        // Never left open over a recordset that is gone.
        if (!d_->recordset_ || !d_->recordset_->IsOpen()) {
            try {
                Close();
            } catch (const Exception&) {
            }
        }
        throw;
    }
}

// Applies a setting change and, if the dataset is open, reopens with it. Should that fail, the old
// setting is put back and a reopen with it is tried, its errors ignored, before the first
// exception is rethrown. A closed dataset only gets the change.
void TDaoTable::ReopenAfterChange(const std::function<void()>& apply, const std::function<void()>& restore)
{
    apply();
    if (!d_->recordsetOpen_)
        return;
    try {
        RestartRecordset();
    } catch (...) {
        restore();
        try {
            ReopenDaoRecordset();
        } catch (const Exception&) {
        }
        throw;
    }
}

// Returns false when closed or when the recordset cannot be restarted. A saved query gets its
// parameters refilled and is re-queried in place when its opening is unchanged, otherwise
// reopened. Without a saved query the recordset is re-queried, or reopened for the master when an
// active master link has field pairs.
bool TDaoTable::Requery()
{
    if (!d_->recordsetOpen_ || !d_->recordset_ || !d_->recordset_->Restartable())
        return false;
    if (!d_->queryDefName_.isEmpty()) {
        ApplyQueryDefParameters(
            "TDaoTable.Requery: Invalid number of QueryDef parameters or parameter is not in valid format!");
        // The engine's recordset keeps the values it was opened with; a fresh one takes the new ones.
        d_->rows_.ForgetBookmarks();
        if (!RequeryAsOpened())
            ReopenDaoRecordset();
        return true;
    }
    // Linked without field pairs the table follows no master, and the master's re-open would
    // leave it as it was.
    if (!MasterSource() || d_->masterInactive_ || d_->masterFieldList_.Count() == 0) {
        RequeryRecordset();
    } else {
        ReopenForMaster();
    }
    return true;
}

void TDaoTable::RequeryIfRestartable()
{
    // Like Requery without the saved-query path and without a result.
    if (!d_->recordsetOpen_ || !d_->recordset_ || !d_->recordset_->Restartable())
        return;
    RequeryRecordset();
}

// Runs the engine recordset's query again and stands on its first row; bookmarks and record
// numbers of the old rows no longer hold.
void TDaoTable::RequeryRecordset()
{
    NoteInTransaction();
    const dao::SharedRead read(ConnectedDatabase());
    CheckBrowseMode();
    d_->rows_.ForgetBookmarks();
    ClearBuffers();
    d_->recordset_->Requery();
    // The row count is marked changed and the current row set to -1 before First moves to the
    // first row.
    d_->rows_.CountChanged();
    d_->rows_.SetCurrent(-1);
    ActivateBuffers();
    First();
}

// Runs the given lines, with parameters filled in, on the database with execOptions_, and returns
// the count of records the database reports affected.
int TDaoTable::ExecSQL(const TStrings& lines)
{
    if (!d_->database_ || !d_->database_->Connected() || !d_->database_->DatabaseObject())
        Refuse("TDaoTable.ExecSQL: Cannot execute SQL query while Database is not Assigned or Connected!");
    d_->database_->DatabaseObject()->Execute(SubstituteParams(lines), d_->execOptions_);
    return d_->database_->DatabaseObject()->RecordsAffected();
}

// Same as ExecSQL but runs the table's own SQL lines.
int TDaoTable::ExecuteSQL()
{
    if (!d_->database_ || !d_->database_->Connected() || !d_->database_->DatabaseObject())
        Refuse("TDaoTable.ExecuteSQL: Cannot execute SQL query while Database is not Assigned or Connected!");
    d_->database_->DatabaseObject()->Execute(SubstituteParams(d_->sql_), d_->execOptions_);
    return d_->database_->DatabaseObject()->RecordsAffected();
}

// Joins the lines and replaces each parameter's colon-prefixed name with its literal, in the
// parameter list's order; a null parameter is replaced by empty text with the flag set. With
// parameter checking off the joined text is returned unchanged.
QString TDaoTable::SubstituteParams(const TStrings& lines) const
{
    QString text = JoinLines(lines);
    if (!d_->paramCheck_)
        return text;
    for (int i = 0; i < d_->params_->Count(); ++i) {
        const TParam* param = d_->params_->Items(i);
        const QString token = QLatin1Char(':') + param->Name();
        if (param->IsNull())
            text = ReplaceParamToken(text, token, QString(), true);
        else
            text = ReplaceParamToken(text, token, ParamLiteral(*param));
    }
    return text;
}

int TDaoTable::RecNoByPosition(dao::Recordset& rs, qint32 key)
{
    // Record numbers by position are disabled when useGetRecNo_ is off, giving -1; otherwise the
    // key's position is found with the current record count.
    if (!d_->useGetRecNo_)
        return -1;
    const int count = RecordCount();
    return TDaoRowNumbers::PositionOf(rs, key, count);
}
