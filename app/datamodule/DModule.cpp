/*
 * Builds and owns the shop's data layer: one Access connection through DAO, the tables, saved
 * queries and SQL datasets, the data sources the screens bind to, and the rules that run when rows
 * are edited, posted, scrolled or deleted. Two design lists name each dataset and each source
 * once, and the constructor turns them into objects in an order where every step needs the one
 * before. Rules that reach a window go through optional WindowHooks callbacks and the app flags,
 * and they first check that the hook is set or the main form is ready. Query helpers run ad-hoc
 * SQL either through shared datasets or through short-lived read-only probes. The Delete and InUse
 * helpers refuse to remove a row that other rows still point at.
 */
#include "app/datamodule/DModule.h"

#include "app/datamodule/TemplateDatabase.h"
#include "app/util/AppFlags.h"
#include "app/util/AppGlobals.h"
#include "dataaccess/DaoConnectionCheck.h"
#include "dataaccess/DaoDataBase.h"
#include "dataaccess/DaoInfo.h"
#include "dataaccess/DaoTable.h"
#include "memtable/MemTable.h"
#include "platform/toolkit/DataSource.h"
#include "platform/toolkit/DateTime.h"
#include "platform/toolkit/Exceptions.h"
#include "platform/toolkit/Fields.h"
#include "platform/toolkit/Strings.h"
#include "platform/toolkit/gui/Application.h"

#include <cmath>

// Global instance. Only the first TDM constructed sets it, and only that same object clears it
// when destroyed, so code reaching DM must run while that object lives.
TDM* DM = nullptr;

namespace {

// How a dataset gets its rows. Table names a stored table, SavedQuery names a query kept in the
// database file, and Sql carries its own statement text. RunTime leaves the dataset with no source
// until a statement is set on it later, as ExecuteSql does for ExecQuery.
enum class TSourceKind { Table, SavedQuery, Sql, RunTime };

struct TDataSetDesign {
    // Pointer to the TDM member that receives the created table, so one loop can fill every member
    // and the destructor can walk the same members again.
    TDaoTable* TDM::*Member;
    const char* Name;
    TSourceKind Kind;
    const char* Source;  // table name, saved query name or SQL text
    // The read-only rows are query results. The writable rows are the base tables, tblSaleDetail
    // (which edits through a saved query) and the run-time ExecQuery.
    bool ReadOnly;
};

// The stock of a lot never sold is its whole delivered quantity (Nz), not Null.
const char* const kArticleTotalQuerySql =
    "SELECT delivery_detail.id AS delivery_detail_id, delivery_detail.article_code, delivery_detail.article_name, "
    "delivery_detail.delivery_price, delivery.delivery_tax, delivery_detail.dimention, delivery_detail.producer, "
    "delivery_detail.service, Sum([delivery_quantity]-Nz([SumSaleQuty],0)) AS total_quty, delivery_detail.sale_price, "
    "delivery.delivery_tax_value, store.store_name\n"
    "FROM store INNER JOIN ((delivery_detail LEFT JOIN MyQuty ON delivery_detail.id=MyQuty.delivery_detail_id) "
    "INNER JOIN delivery ON delivery_detail.delivery_id=delivery.id) ON store.id=delivery.store_id\n"
    "GROUP BY delivery_detail.id, delivery_detail.article_code, delivery_detail.article_name, "
    "delivery_detail.delivery_price, delivery.delivery_tax, delivery_detail.dimention, delivery_detail.producer, "
    "delivery_detail.service, delivery_detail.sale_price, delivery.delivery_tax_value, store.store_name;";
// The statement written into tblMyPersonalQuery at creation. OpenQuery overwrites it on its first
// call, so this text holds only until then.
const char* const kMyPersonalQuerySql =
    "SELECT delivery.id, delivery.cashbox_num, delivery.supplier,\n"
    "delivery.delivery_date, delivery.invoice_num, delivery.invoice_date FROM delivery;";
// Work is paid only from lines that were sold: of finished orders that are not annulled.
const char* const kQueryEmploeeWorkSql =
    "SELECT sale_detail.id, sale_detail.sale_id, sale_detail.article_code, sale_detail.article_name, "
    "sale_detail.dimention, Format((([sale_price]*100-[discount]*[sale_price])/100)*[sale_quantity],'Fixed',0,0) "
    "AS TotalSaleSum, sale_detail.service, sale_detail.total_sale_sum, sale_detail.sale_quantity\n"
    "FROM sale_detail INNER JOIN sale ON sale_detail.sale_id = sale.id\n"
    "WHERE sale.invoice_accept = True AND sale.invoice_annul = False;";
// Values the counted stock twice: total_d at delivery price and total_s at sale price. Example: 3
// units at 2.00/3.50 and 1 unit at 10.00/12.00 give total_d 16.00 and total_s 22.50.
const char* const kArticleTotalqSql =
    "SELECT Sum(QueryArticleTotalQuty.total_quty*QueryArticleTotalQuty.delivery_price) As total_d, "
    "Sum(QueryArticleTotalQuty.total_quty*QueryArticleTotalQuty.sale_price) As total_s\n"
    "FROM QueryArticleTotalQuty;";

using K = TSourceKind;
// One row per dataset member. Creation and both passes of the destructor follow this order.
// EmployeeWorkRep and tblEmployeeWork open the same table; the report gets its fixed field list
// later.
const TDataSetDesign kDataSets[] = {
    {&TDM::tblSaleDetail, "tblSaleDetail", K::SavedQuery, "QuerySaleDetail", false},
    {&TDM::tblCar, "tblCar", K::Table, "car", false},
    {&TDM::tblClient, "tblClient", K::Table, "client", false},
    {&TDM::tblMyFirm, "tblMyFirm", K::Table, "myfirm", false},
    {&TDM::tblSaleTotalQuery, "tblSaleTotalQuery", K::SavedQuery, "QuerySaleTotalSum", true},
    {&TDM::tblMyPersonalQuery, "tblMyPersonalQuery", K::Sql, kMyPersonalQuerySql, true},
    {&TDM::tblEmployee, "tblEmployee", K::Table, "employee", false},
    {&TDM::tblEmployeePayment, "tblEmployeePayment", K::Table, "employee_payment", false},
    {&TDM::tblDelivery, "tblDelivery", K::Table, "delivery", false},
    {&TDM::tblDeliveryDetail, "tblDeliveryDetail", K::Table, "delivery_detail", false},
    {&TDM::tblQTAQAll, "tblQTAQAll", K::SavedQuery, "QATQAll", true},
    {&TDM::tblMyQuty, "tblMyQuty", K::SavedQuery, "MyQuty", true},
    {&TDM::tblArticle, "tblArticle", K::SavedQuery, "QueryArticle", true},
    {&TDM::tblStore, "tblStore", K::Table, "store", false},
    {&TDM::tblModel, "tblModel", K::Table, "model", false},
    {&TDM::tblSale, "tblSale", K::Table, "sale", false},
    {&TDM::tblMark, "tblMark", K::SavedQuery, "QueryMark", true},
    {&TDM::tblFiFoQuery, "tblFiFoQuery", K::SavedQuery, "QFIFO", true},
    {&TDM::ExecQuery, "ExecQuery", K::RunTime, "", false},
    {&TDM::tblEmployeeWork, "tblEmployeeWork", K::Table, "employee_working", false},
    {&TDM::tblCashBox, "tblCashBox", K::Table, "cashbox", false},
    {&TDM::tblSeller, "tblSeller", K::Table, "seller", false},
    {&TDM::tblLogins, "tblLogins", K::Table, "logs", false},
    {&TDM::tblQDeliveryTotal, "tblQDeliveryTotal", K::SavedQuery, "QDeliveryTotal", true},
    {&TDM::tblCashGiveIn, "tblCashGiveIn", K::Table, "give_in", false},
    {&TDM::tblCashTakings, "tblCashTakings", K::Table, "takings", false},
    {&TDM::tblCashDTotal, "tblCashDTotal", K::SavedQuery, "QCasheDeliveryTotal", true},
    {&TDM::tblCashSTotal, "tblCashSTotal", K::SavedQuery, "QCasheSaleTotal", true},
    {&TDM::tblCashSale, "tblCashSale", K::SavedQuery, "QCasheSale", true},
    {&TDM::tblCashDelivery, "tblCashDelivery", K::SavedQuery, "QCasheDelivery", true},
    {&TDM::tblCashEPayment, "tblCashEPayment", K::SavedQuery, "QCasheEPayment", true},
    {&TDM::tblCashEWork, "tblCashEWork", K::SavedQuery, "QCasheEWork", true},
    {&TDM::tblCashTTotal, "tblCashTTotal", K::SavedQuery, "QCasheTakingsTotal", true},
    {&TDM::tblCashEPTotal, "tblCashEPTotal", K::SavedQuery, "QCasheEPymentTotal", true},
    {&TDM::tblCashGTotal, "tblCashGTotal", K::SavedQuery, "QCasheGiveInTotal", true},
    {&TDM::tblCashEWTotal, "tblCashEWTotal", K::SavedQuery, "QCasheEWorkTotal", true},
    {&TDM::tblDebitQuery, "tblDebitQuery", K::RunTime, "", true},
    {&TDM::tblDebSum, "tblDebSum", K::RunTime, "", true},
    {&TDM::tblArticleTotalq, "tblArticleTotalq", K::Sql, kArticleTotalqSql, true},
    {&TDM::EmployeeWorkRep, "EmployeeWorkRep", K::Table, "employee_working", false},
    {&TDM::tblQueryEmploeeWork, "tblQueryEmploeeWork", K::Sql, kQueryEmploeeWorkSql, false},
    {&TDM::tblArticleTotalQuery, "tblArticleTotalQuery", K::Sql, kArticleTotalQuerySql, true},
};

// Same scheme for data sources: Member receives the new source, and DataSet names the table it
// shows.
struct TDataSourceDesign {
    TDataSource* TDM::*Member;
    const char* Name;
    TDaoTable* TDM::*DataSet;  // null for the memory table's source
};

// srcMemtable is the only entry without a table. CreateDataSources points it at the memory cash
// journal, so that journal must already exist when this list is walked.
const TDataSourceDesign kDataSources[] = {
    {&TDM::srcSale, "srcSale", &TDM::tblSale},
    {&TDM::srcSaleDetail, "srcSaleDetail", &TDM::tblSaleDetail},
    {&TDM::srcCar, "srcCar", &TDM::tblCar},
    {&TDM::srcClient, "srcClient", &TDM::tblClient},
    {&TDM::srcMyFirm, "srcMyFirm", &TDM::tblMyFirm},
    {&TDM::srcSaleTotalQuery, "srcSaleTotalQuery", &TDM::tblSaleTotalQuery},
    {&TDM::srcMyPersonalQuery, "srcMyPersonalQuery", &TDM::tblMyPersonalQuery},
    {&TDM::srcEmployee, "srcEmployee", &TDM::tblEmployee},
    {&TDM::srcEmployeePayment, "srcEmployeePayment", &TDM::tblEmployeePayment},
    {&TDM::srcEmployeeWork, "srcEmployeeWork", &TDM::tblEmployeeWork},
    {&TDM::srcDelivery, "srcDelivery", &TDM::tblDelivery},
    {&TDM::srcDeliveryDetail, "srcDeliveryDetail", &TDM::tblDeliveryDetail},
    {&TDM::srcQTAQAll, "srcQTAQAll", &TDM::tblQTAQAll},
    {&TDM::srcMyQuty, "srcMyQuty", &TDM::tblMyQuty},
    {&TDM::srcArticle, "srcArticle", &TDM::tblArticle},
    {&TDM::srcStore, "srcStore", &TDM::tblStore},
    {&TDM::srcModel, "srcModel", &TDM::tblModel},
    {&TDM::srcFiFoQuery, "srcFiFoQuery", &TDM::tblFiFoQuery},
    {&TDM::srcCashBox, "srcCashBox", &TDM::tblCashBox},
    {&TDM::srcSeller, "srcSeller", &TDM::tblSeller},
    {&TDM::srcLogins, "srcLogins", &TDM::tblLogins},
    {&TDM::srcQDeliveryTotal, "srcQDeliveryTotal", &TDM::tblQDeliveryTotal},
    {&TDM::srcCashTakings, "srcCashTakings", &TDM::tblCashTakings},
    {&TDM::srcCashGiveIn, "srcCashGiveIn", &TDM::tblCashGiveIn},
    {&TDM::srcCashSale, "srcCashSale", &TDM::tblCashSale},
    {&TDM::srcCashSTotal, "srcCashSTotal", &TDM::tblCashSTotal},
    {&TDM::srcCashDelivery, "srcCashDelivery", &TDM::tblCashDelivery},
    {&TDM::srcCashDTotal, "srcCashDTotal", &TDM::tblCashDTotal},
    {&TDM::srcCashEPayment, "srcCashEPayment", &TDM::tblCashEPayment},
    {&TDM::srcCashEWork, "srcCashEWork", &TDM::tblCashEWork},
    {&TDM::srcCashTTotal, "srcCashTTotal", &TDM::tblCashTTotal},
    {&TDM::srcCashEPTotal, "srcCashEPTotal", &TDM::tblCashEPTotal},
    {&TDM::srcCashGTotal, "srcCashGTotal", &TDM::tblCashGTotal},
    {&TDM::srcCashEWTotal, "srcCashEWTotal", &TDM::tblCashEWTotal},
    {&TDM::srcMemtable, "srcMemtable", nullptr},
    {&TDM::srcDebitQuery, "srcDebitQuery", &TDM::tblDebitQuery},
    {&TDM::srcDebSum, "srcDebSum", &TDM::tblDebSum},
    {&TDM::srcArticleTotalq, "srcArticleTotalq", &TDM::tblArticleTotalq},
    {&TDM::srcEmploeeWorkRep, "srcEmploeeWorkRep", &TDM::EmployeeWorkRep},
    {&TDM::srcQEmploeeWork, "srcQEmploeeWork", &TDM::tblQueryEmploeeWork},
    {&TDM::srcArticleTotalQuery, "srcArticleTotalQuery", &TDM::tblArticleTotalQuery},
};

// The whole text becomes the dataset's SQL lines, newlines included. The source strings are read
// as UTF-8.
void SetLines(TStrings& lines, const char* text) { lines.SetText(QString::fromUtf8(text)); }

// Makes `detail` follow the current row of `master`. `fields` is one "detail -> master" pair; for
// example, "sale_id -> id" keeps only the lines of the current order. Earlier pairs are cleared
// first, so a second call replaces the pair instead of adding to it.
void Link(TDaoTable* detail, TDataSource* master, const char* fields)
{
    detail->SetMasterSource(master);
    detail->MasterFields().Clear();
    detail->MasterFields().Add(QString::fromUtf8(fields));
}

// Creates a field owned by the dataset and named after both, for example "EmployeeWorkRep" +
// "employee_id". A size of zero or less keeps the field class's default size, so only string
// fields pass one.
template <class TFieldClass>
void AddField(TDataSet* dataSet, const char* name, int size = 0)
{
    auto* field = new TFieldClass(dataSet);
    field->setObjectName(dataSet->objectName() + QString::fromUtf8(name));
    field->SetFieldName(QString::fromUtf8(name));
    if (size > 0)
        field->SetSize(size);
    field->SetDataSet(dataSet);
}

// The work report shows these columns only.
void AddWorkReportFields(TDataSet* report)
{
    AddField<TIntegerField>(report, "employee_id");
    AddField<TDateTimeField>(report, "start_date_time");
    AddField<TDateTimeField>(report, "end_data_time");
    AddField<TSmallintField>(report, "absence_days");
    AddField<TStringField>(report, "absence_reason", 40);
    AddField<TFloatField>(report, "payment");
    AddField<TDateField>(report, "payment_date");
    AddField<TBooleanField>(report, "payed");
    AddField<TDateTimeField>(report, "last_modified");
    AddField<TIntegerField>(report, "seller_id");
    AddField<TSmallintField>(report, "cashbox_num");
}

// The design values of a cash period's parameters: box, from, to.
void SetCashPeriodParameters(TDaoTable* table, const char* to = "24/09/2003")
{
    // Positional parameters in this order: cash box, period start, period end. Clearing first lets
    // the call be repeated on the same dataset.
    table->QueryDefParameters().Clear();
    table->QueryDefParameters().Add(QStringLiteral("1"));
    table->QueryDefParameters().Add(QStringLiteral("09/09/2003"));
    table->QueryDefParameters().Add(QString::fromUtf8(to));
}

// Tests the field's text, so any field whose text reads back empty counts as empty, whatever its
// type.
bool IsEmpty(TDataSet* dataSet, const char* field) { return dataSet->FieldByName(QString::fromUtf8(field))->AsString().isEmpty(); }

// Writes "0" as text and lets the field convert it to its own type. A non-empty value, including
// an explicit 0, stays as it is.
void ZeroWhenEmpty(TDataSet* dataSet, const char* field)
{
    if (IsEmpty(dataSet, field))
        dataSet->FieldByName(QString::fromUtf8(field))->SetAsString(QStringLiteral("0"));
}

// The cash box counts pay by its payment date; a row stored without one (the base-salary grid
// has no such column) would be paid out of no day at all.
void TodayWhenNoPaymentDate(TDataSet* dataSet)
{
    // Only a Null date is replaced. A date typed by hand, even an old one, is kept.
    TField* paid = dataSet->FieldByName(QStringLiteral("payment_date"));
    if (paid->IsNull())
        paid->SetAsDateTime(Date());
}

// A Null value stays Null. A value above 255 becomes 255 through ClampByte; for example, 300 doors
// are stored as 255.
void ClampField(TDataSet* dataSet, const char* name)
{
    TField* field = dataSet->FieldByName(QString::fromUtf8(name));
    if (!field->IsNull())
        field->SetAsInteger(TDM::ClampByte(field->AsInteger()));
}

void StampModified(TDataSet* dataSet) { dataSet->FieldByName(QStringLiteral("last_modified"))->SetAsFloat(Now()); }

// last_modified := now, seller_id := the seller logged in.
void Stamp(TDataSet* dataSet)
{
    // seller_id is written as text from the app-wide id of the seller logged in.
    StampModified(dataSet);
    dataSet->FieldByName(QStringLiteral("seller_id"))->SetAsString(app::CurrentSellerId);
}

// The net amount of an order line as it stands in the buffer, to the cent.
double NetLineAmount(TDataSet* line)
{
    // The discount is a percent of the price. Example: price 9.99, discount 15, quantity 3 gives
    // (999 − 149.85)/100 = 8.4915 per unit, and × 3 = 25.4745, which rounds to 25.47. This is the
    // same formula as TotalSaleSum in the work query.
    const double price = line->FieldByName(QStringLiteral("sale_price"))->AsFloat();
    const double discount = line->FieldByName(QStringLiteral("discount"))->AsFloat();
    const double quantity = line->FieldByName(QStringLiteral("sale_quantity"))->AsFloat();
    const double amount = ((price * 100 - discount * price) / 100) * quantity;
    // Multiplying by 100 before std::round keeps two decimals. Halves round away from zero.
    return std::round(amount * 100) / 100;
}

// Refusal texts, thrown as EDatabaseError by the Delete helpers and by the delivery-line delete
// rule.
const QString kDeliveryLineInUseText =
    QStringLiteral("Не може да изтривате този ред,\rдокато има поръчки свързани към него !");
const QString kStoreInUseText =
    QStringLiteral("Не може да премахнете този склад,\rдокато има доставки свързани с него !");
const QString kDeliveryInUseText =
    QStringLiteral("Не може да изтривате тази доставка,\rдокато има компоненти свързани към нея !");

// Only the integer id is formatted into the statement; tableName always comes from the callers'
// literals. The DELETE runs through the given table's ExecSQL, and each caller checks the id's use
// before calling.
void DeleteById(TDaoTable* table, const char* tableName, qint32 id)
{
    TStringList statement;
    statement.Add(QStringLiteral("DELETE * FROM %1 WHERE id=%2").arg(QString::fromUtf8(tableName)).arg(id));
    table->ExecSQL(statement);
}

// The id of the dataset's current row, or empty when it has none.
QString CurrentId(TDaoTable* table)
{
    // An inactive or empty dataset has no current row, so its id field is never read in that case.
    if (!table->Active() || table->IsEmpty())
        return QString();
    return table->FieldByName(QStringLiteral("id"))->AsString();
}

}  // namespace

TDM::TDM(QObject* owner) : TComponent(owner)
{
    setObjectName(QStringLiteral("DM"));
    // The order is required. The datasets attach to VantelDataBase. The sources need both the
    // datasets and the memory table made inside CreateDataSets. BindRules hooks members that must
    // already exist, srcEmployeePayment among them.
    CreateDatabase();
    CreateDataSets();
    CreateDataSources();
    BindRules();
    if (!DM)
        DM = this;
}

TDM::~TDM()
{
    // Clears the global only if it points at this object, so destroying a second TDM leaves the
    // first one reachable.
    if (DM == this)
        DM = nullptr;
    // Nothing leaves a destructor: the program is ending, and an error here would end it by an
    // abort instead of its own exit.
    const auto quietly = [](const auto& step) {
        try {
            step();
        } catch (const std::exception&) {
            // What it left goes with the connection below.
        }
    };
    // The connection check, which is set to raise on failure, is switched off before any table is
    // closed.
    quietly([this] { CheckDatabase->SetActive(false); });
    quietly([this] { dbInfo->SetActive(false); });
    // What is still being edited here was refused on the way out, and the person was told;
    // closing would only try the post again where nothing can report it.
    for (const TDataSetDesign& d : kDataSets)
        if (TDaoTable* t = this->*d.Member; t && t->Editing())
            quietly([t] { t->Cancel(); });
    // Details first, so no master link outlives its source.
    for (const TDataSetDesign& d : kDataSets)
        if (TDaoTable* t = this->*d.Member)
            quietly([t] { t->Close(); });
    // The connection is dropped last, after every dataset has been cancelled and closed.
    if (VantelDataBase)
        quietly([this] { VantelDataBase->SetConnected(false); });
}

// Only the upper end is limited: 300 → 255 and 200 → 200, while negative values pass unchanged.
qint32 TDM::ClampByte(qint32 value) { return value < 256 ? value : 255; }

void TDM::CreateDatabase()
{
    VantelDataBase = new TDaoDatabase(this);
    VantelDataBase->setObjectName(QStringLiteral("VantelDataBase"));
    VantelDataBase->SetDatabaseType(QStringLiteral("Access"));
    VantelDataBase->SetVersion(QStringLiteral("3.6"));
    VantelDataBase->SetEngineType(2);
    VantelDataBase->SetWorkspace(QStringLiteral("DaoWorkspace"));
    VantelDataBase->SetUserName(QStringLiteral("Admin"));
    VantelDataBase->SetSystemDatabase(QStringLiteral("system.mdb"));
    VantelDataBase->SetLoginPrompt(false);
    VantelDataBase->SetExclusive(false);
    VantelDataBase->SetReadOnly(false);
    VantelDataBase->SetQueryTimeout(60);
    VantelDataBase->SetSmartOpen(true);
    VantelDataBase->SetTrackTransactions(true);
    VantelDataBase->SetUsesDynaDao(true);
    VantelDataBase->SetPrivateEngine(false);
    VantelDataBase->SetDefaultCursorDriver(-1);
    VantelDataBase->SetMdbVersionAutoDetect(false);
    VantelDataBase->SetSaveUserName(true);
    // The password comes from shopschema; it is set before any connect so the file can open
    // without a login prompt.
    VantelDataBase->SetDatabasePassword(QString::fromLatin1(shopschema::kDatabasePassword));
    // A shop file from an earlier version gets the indexes the queries of this one read through,
    // room for whole VAT numbers, and its lines stored without a discount the 0 they meant.
    VantelDataBase->OnAfterConnect = [](TDaoDatabase* database) {
        if (dao::Database* db = database->DatabaseObject()) {
            shopschema::AddMissingIndexes(*db);
            shopschema::WidenTextColumns(*db);
            shopschema::ZeroEmptyDiscounts(*db);
        }
    };

    // Polls the connection every kCheckInterval and raises an exception with CheckExceptionText on
    // a failed check.
    CheckDatabase = new TDaoConnectionCheck(this);
    CheckDatabase->setObjectName(QStringLiteral("CheckDatabase"));
    CheckDatabase->SetDatabase(VantelDataBase);
    CheckDatabase->SetInterval(kCheckInterval);
    CheckDatabase->SetErrorAction(TErrAction::RaiseException);
    CheckDatabase->SetExceptionText(CheckExceptionText());

    dbInfo = new TDaoInfo(this);
    dbInfo->setObjectName(QStringLiteral("dbInfo"));
    dbInfo->SetDaoInfoDll(UserListLibrary());
}

void TDM::CreateDataSets()
{
    for (const TDataSetDesign& d : kDataSets) {
        auto* table = new TDaoTable(this);
        table->setObjectName(QString::fromUtf8(d.Name));
        table->SetDatabase(VantelDataBase);
        switch (d.Kind) {
        // Each kind sets exactly one source; RunTime sets none.
        case K::Table: table->SetTableName(QString::fromUtf8(d.Source)); break;
        case K::SavedQuery: table->SetQueryDefName(QString::fromUtf8(d.Source)); break;
        case K::Sql: SetLines(table->SQL(), d.Source); break;
        case K::RunTime: break;
        }
        table->SetReadOnly(d.ReadOnly);
        table->SetTableType(2);
        table->SetLockType(3);
        // Stored through the member pointer, so named members such as tblStore can be used only
        // after this loop ends.
        this->*d.Member = table;
    }
    // Settings that differ from the shared ones follow the loop.
    tblStore->SetCacheLookups(true);
    tblDebSum->SetAutoFindIndex(false);
    tblDebSum->SetAutoCalcFields(false);
    tblArticleTotalq->SetParamCheck(false);

    tblCar->SetFiltered(true);
    tblSaleTotalQuery->SetFiltered(true);
    tblFiFoQuery->SetFilter(QStringLiteral("[total_quty]>0"));
    // Newest cash period first.
    tblCashBox->SortedBy().Add(QStringLiteral("[to_date] DESC"));
    // A day closed again after corrections: the later closing stands.
    tblCashBox->SortedBy().Add(QStringLiteral("[id] DESC"));
    tblCashGiveIn->SetFiltered(true);
    tblCashTakings->SetFilter(QStringLiteral("[date]>=09/09/2003 or [date]<23/09/2003"));
    tblCashTakings->SetFiltered(true);
    tblArticleTotalQuery->SetFilter(QStringLiteral("[total_quty]>0"));
    tblArticleTotalQuery->SetFiltered(true);

    // The cash-period datasets get their design parameters. tblCashDelivery gets the same box and
    // start but its own end value.
    for (TDaoTable* t : {tblCashSale, tblCashSTotal, tblCashDTotal, tblCashEPayment, tblCashEWork, tblCashTTotal,
                         tblCashEPTotal, tblCashGTotal, tblCashEWTotal})
        SetCashPeriodParameters(t);
    SetCashPeriodParameters(tblCashDelivery, "24/11/2003");
    AddWorkReportFields(EmployeeWorkRep);

    // The memory journal is made here because CreateDataSources needs it next.
    CreateCashJournal();
}

void TDM::CreateCashJournal()
{
    tblMemTable = new TMemTable(this);
    tblMemTable->setObjectName(QStringLiteral("tblMemTable"));
    // The AutoInc id numbers the journal rows; the other fields hold the entry's date, text
    // columns and the dds, sum and total amounts.
    AddField<TAutoIncField>(tblMemTable, "id");
    AddField<TDateTimeField>(tblMemTable, "date");
    AddField<TStringField>(tblMemTable, "income", 6);
    AddField<TWordField>(tblMemTable, "type_key");
    AddField<TStringField>(tblMemTable, "type", 16);
    AddField<TStringField>(tblMemTable, "additional", 50);
    AddField<TFloatField>(tblMemTable, "dds");
    AddField<TFloatField>(tblMemTable, "sum");
    AddField<TFloatField>(tblMemTable, "total");
    tblMemTable->SetPersistentFile(QStringLiteral("testfil.txt"));
    tblMemTable->SetPersistentSaveFormat(mtsfBinary);
    tblMemTable->SetStoreDataOnForm(false);
    tblMemTable->SetEnableIndexes(true);
    tblMemTable->SetEnableJournal(false);
    tblMemTable->SetEnableVersioning(true);
    tblMemTable->SetVersioningMode(mtvm1SinceCheckPoint);
    tblMemTable->SetRecalcOnFetch(true);
    tblMemTable->SetAttachedAutoRefresh(true);
    tblMemTable->SetPersistent(false);
}

void TDM::CreateDataSources()
{
    for (const TDataSourceDesign& d : kDataSources) {
        auto* source = new TDataSource(this);
        source->setObjectName(QString::fromUtf8(d.Name));
        // A null DataSet in the design list means the memory journal.
        if (d.DataSet)
            source->SetDataSet(this->*d.DataSet);
        else
            source->SetDataSet(tblMemTable);
        this->*d.Member = source;
    }
    // srcArticleTotalq is created disabled.
    srcArticleTotalq->SetEnabled(false);

    // Each detail follows its master's current row: order lines and the order total follow the
    // order, payments and work follow the employee, deliveries follow the store, and lines and the
    // delivery total follow the delivery.
    Link(tblSaleDetail, srcSale, "sale_id -> id");
    Link(tblSaleTotalQuery, srcSale, "id -> id");
    Link(tblEmployeePayment, srcEmployee, "employee_id -> id");
    Link(tblEmployeeWork, srcEmployee, "employee_id -> id");
    Link(tblDelivery, srcStore, "store_id -> id");
    Link(tblDeliveryDetail, srcDelivery, "delivery_id -> id");
    Link(tblQDeliveryTotal, srcDelivery, "id -> id");
    // Master source only, with no field pairs.
    tblArticleTotalq->SetMasterSource(srcArticleTotalQuery);
}

void TDM::BindRules()
{
    // Turns a member-function pointer into a callback that holds `this` and calls that rule on the
    // dataset that fired.
    auto bind = [this](void (TDM::*rule)(TDataSet*)) { return [this, rule](TDataSet* d) { (this->*rule)(d); }; };
    tblSaleDetail->AfterEdit = bind(&TDM::tblSaleDetailAfterEdit);
    tblSaleDetail->BeforePost = bind(&TDM::tblSaleDetailBeforePost);
    tblSaleDetail->AfterPost = bind(&TDM::tblSaleDetailAfterPost);
    tblSaleDetail->BeforeCancel = bind(&TDM::tblSaleDetailBeforeCancel);
    tblSaleDetail->BeforeScroll = bind(&TDM::tblSaleDetailBeforeScroll);
    tblSaleDetail->OnNewRecord = bind(&TDM::tblSaleDetailNewRecord);
    tblCar->BeforePost = bind(&TDM::tblCarBeforePost);
    tblMyFirm->BeforePost = bind(&TDM::tblMyFirmBeforePost);
    tblMyFirm->BeforeDelete = bind(&TDM::tblMyFirmBeforeDelete);
    tblCar->BeforeDelete = bind(&TDM::tblCarBeforeDelete);
    tblClient->BeforeDelete = bind(&TDM::tblClientBeforeDelete);
    tblEmployee->AfterPost = bind(&TDM::tblEmployeeAfterPost);
    // The report shares tblEmployee's after-post rule, so posting a report row also clears
    // NewEmployee.
    EmployeeWorkRep->AfterPost = bind(&TDM::tblEmployeeAfterPost);
    tblEmployeePayment->AfterEdit = bind(&TDM::tblEmployeePaymentAfterEdit);
    tblEmployeePayment->BeforePost = bind(&TDM::tblEmployeePaymentBeforePost);
    tblEmployeePayment->AfterPost = bind(&TDM::tblEmployeePaymentAfterPost);
    tblEmployeePayment->BeforeCancel = bind(&TDM::tblEmployeePaymentBeforeCancel);
    tblEmployeePayment->OnNewRecord = bind(&TDM::tblEmployeePaymentNewRecord);
    // A data-source event rather than a table event. It passes the changed field to
    // WorkPriceChanged, which reacts only to work_price.
    srcEmployeePayment->OnDataChange = [](TDataSource*, TField* field) { WorkPriceChanged(field); };
    tblDelivery->AfterEdit = bind(&TDM::tblDeliveryAfterEdit);
    tblDelivery->BeforePost = bind(&TDM::tblDeliveryBeforePost);
    tblDelivery->AfterPost = bind(&TDM::tblDeliveryAfterPost);
    tblDelivery->BeforeCancel = bind(&TDM::tblDeliveryBeforeCancel);
    tblDelivery->AfterScroll = bind(&TDM::tblDeliveryAfterScroll);
    tblDelivery->OnNewRecord = bind(&TDM::tblDeliveryNewRecord);
    tblDeliveryDetail->AfterEdit = bind(&TDM::tblDeliveryDetailAfterEdit);
    tblDeliveryDetail->BeforePost = bind(&TDM::tblDeliveryDetailBeforePost);
    tblDeliveryDetail->AfterPost = bind(&TDM::tblDeliveryDetailAfterPost);
    tblDeliveryDetail->BeforeCancel = bind(&TDM::tblDeliveryDetailBeforeCancel);
    tblDeliveryDetail->BeforeDelete = bind(&TDM::tblDeliveryDetailBeforeDelete);
    tblDeliveryDetail->OnNewRecord = bind(&TDM::tblDeliveryDetailNewRecord);
    tblStore->BeforePost = bind(&TDM::tblStoreBeforePost);
    tblStore->AfterScroll = bind(&TDM::tblStoreAfterScroll);
    tblModel->BeforePost = bind(&TDM::tblModelBeforePost);
    tblSale->AfterEdit = bind(&TDM::tblSaleAfterEdit);
    tblSale->AfterPost = bind(&TDM::tblSaleAfterPost);
    tblSale->BeforeCancel = bind(&TDM::tblSaleBeforeCancel);
    tblSale->OnNewRecord = bind(&TDM::tblSaleNewRecord);
    tblEmployeeWork->BeforePost = bind(&TDM::tblEmployeeWorkBeforePost);
    tblCashGiveIn->BeforePost = bind(&TDM::tblCashGiveInBeforePost);
    tblCashGiveIn->AfterPost = bind(&TDM::tblCashGiveInAfterPost);
    tblCashTakings->BeforePost = bind(&TDM::tblCashTakingsBeforePost);
    tblCashTakings->AfterPost = bind(&TDM::tblCashTakingsAfterPost);
    // Give-ins and takings share one new-row rule.
    tblCashGiveIn->OnNewRecord = bind(&TDM::tblCashMoveNewRecord);
    tblCashTakings->OnNewRecord = bind(&TDM::tblCashMoveNewRecord);
}

qint32 TDM::SettingsCashBox() const
{
    bool ok = false;
    // Examples: "  7 " gives 7; "abc", an empty text or a missing hook gives 1; "0" parses, so 0
    // is returned.
    const qint32 box = WindowHooks.CashBoxNumberText ? WindowHooks.CashBoxNumberText().trimmed().toInt(&ok) : 0;
    return ok ? box : 1;
}

namespace {

// Replaces the statement of `table` and gives each of its parameters its value.
void SetStatement(TDaoTable* table, const QString& sql, const TSqlParams& params)
{
    table->SQL().SetText(sql);
    // Each given name is assigned. After that every parameter must have a value, so a statement
    // with :id run with no params throws an error naming id.
    for (const auto& [name, value] : params)
        table->Params().ParamByName(name)->SetValue(value);
    for (int i = 0; i < table->Params().Count(); ++i) {
        const TParam* param = table->Params().Items(i);
        if (!param->Bound())
            throw EDatabaseError(QStringLiteral("Parameter '%1' has no value").arg(param->Name()));
    }
}

// What `read` gives from the rows of `sql`, read through a read-only probe of its own.
template <class F>
auto ReadThroughProbe(TDaoDatabase* database, const QString& sql, const TSqlParams& params, F&& read)
{
    // A fresh probe on the stack, so no module dataset, and no current row a screen shows, is
    // moved by these reads.
    TDaoTable probe;
    probe.SetDatabase(database);
    probe.SetReadOnly(true);
    SetStatement(&probe, sql, params);
    probe.Open();
    // The read's value is returned after the probe is closed.
    auto result = read(probe);
    probe.Close();
    return result;
}

}  // namespace

TDaoTable* TDM::OpenQuery(const QString& sql, const TSqlParams& params)
{
    // Reuses tblMyPersonalQuery. Each call closes the previous result and overwrites its
    // statement, so a caller must be done with the returned dataset before the next OpenQuery. The
    // returned pointer stays owned by TDM.
    TDaoTable* query = tblMyPersonalQuery;
    query->Close();
    SetStatement(query, sql, params);
    query->Open();
    TApplication::ProcessMessages();
    VantelDataBase->Idle();
    return query;
}

bool TDM::AnyRow(const QString& sql, const TSqlParams& params)
{
    // True when the statement yields at least one row. Every InUse check is built on it.
    return ReadThroughProbe(VantelDataBase, sql, params, [](const TDaoTable& probe) { return !probe.IsEmpty(); });
}

QStringList TDM::RowTexts(const QString& sql, const TSqlParams& params)
{
    // The texts of the first row's fields in column order. No rows gives an empty list.
    return ReadThroughProbe(VantelDataBase, sql, params, [](TDaoTable& probe) {
        QStringList texts;
        if (!probe.IsEmpty())
            for (const TField* field : probe.Fields()) texts << field->AsString();
        return texts;
    });
}

void TDM::ForEachRow(const QString& sql, const std::function<void(TDataSet* row)>& visit, const TSqlParams& params)
{
    ReadThroughProbe(VantelDataBase, sql, params, [&visit](TDaoTable& probe) {
        // `visit` gets the probe itself, placed on each row in turn. It must not keep the pointer,
        // because the probe is gone when ForEachRow returns.
        for (probe.First(); !probe.Eof(); probe.Next()) visit(&probe);
        return true;
    });
}

int TDM::ExecuteSql(const QString& sql, const TSqlParams& params)
{
    // Statements share ExecQuery. The return value is the count ExecuteSQL reports.
    SetStatement(ExecQuery, sql, params);
    const int touched = ExecQuery->ExecuteSQL();
    TApplication::ProcessMessages();
    VantelDataBase->Idle();
    return touched;
}

double TDM::ScalarOf(const QString& sql, const TSqlParams& params)
{
    return ReadThroughProbe(VantelDataBase, sql, params, [](TDaoTable& probe) {
        // An empty result gives 0.0. Otherwise the value is the first column of the first row.
        return probe.IsEmpty() ? 0.0 : probe.Fields().Fields(0)->AsFloat();
    });
}

QHash<qint32, double> TDM::StockOfLots(const QList<qint32>& lots)
{
    QHash<qint32, double> stock;
    // An empty list returns before any filter is built, because the filter would otherwise read
    // "IN ()".
    if (lots.isEmpty()) return stock;
    QStringList ids;
    // For example, lots 12 and 40 produce the filter "[delivery_detail_id] IN (12,40)".
    for (const qint32 lot : lots)
        ids << QString::number(lot);
    TDaoTable probe;
    probe.SetDatabase(VantelDataBase);
    probe.SetReadOnly(true);
    probe.SetQueryDefName(QStringLiteral("QATQAll"));
    // A filter on the lot picks the lots' rows before the query sums them.
    probe.SetFilter(QStringLiteral("[delivery_detail_id] IN (%1)").arg(ids.join(QLatin1Char(','))));
    probe.SetFiltered(true);
    probe.Open();
    const TField* lot = probe.FieldByName(QStringLiteral("delivery_detail_id"));
    const TField* quantity = probe.FieldByName(QStringLiteral("total_quty"));
    for (probe.First(); !probe.Eof(); probe.Next())
        stock.insert(lot->AsInteger(), quantity->AsFloat());
    probe.Close();
    return stock;
}

bool TDM::StoreInUse(qint32 storeId)
{
    // Each InUse test asks whether any row of the referencing table carries the id.
    return AnyRow(QStringLiteral("SELECT id FROM delivery WHERE store_id=:id;"), {{QStringLiteral("id"), storeId}});
}

bool TDM::DeliveryInUse(qint32 deliveryId)
{
    return AnyRow(QStringLiteral("SELECT id FROM delivery_detail WHERE delivery_id=:id;"),
                  {{QStringLiteral("id"), deliveryId}});
}

// Any delivery line at all, from any delivery.
bool TDM::AnyDeliveryLine() { return AnyRow(QStringLiteral("SELECT id FROM delivery_detail;")); }

bool TDM::DeliveryLineInUse(qint32 deliveryDetailId)
{
    return AnyRow(QStringLiteral("SELECT id FROM sale_detail WHERE delivery_detail_id=:id;"),
                  {{QStringLiteral("id"), deliveryDetailId}});
}

bool TDM::FirmInUse(qint32 firmId)
{
    return AnyRow(QStringLiteral("SELECT id FROM sale WHERE myfirm_id=:id;"), {{QStringLiteral("id"), firmId}});
}

bool TDM::CarInUse(qint32 carId)
{
    return AnyRow(QStringLiteral("SELECT id FROM sale WHERE car_id=:id;"), {{QStringLiteral("id"), carId}});
}

bool TDM::ClientInUse(qint32 clientId)
{
    return AnyRow(QStringLiteral("SELECT id FROM sale WHERE client_id=:id;"), {{QStringLiteral("id"), clientId}});
}

QString TDM::FirmInUseText()
{
    return QStringLiteral("За да премахнете тази фирма от списъка,\rтрябва да изтриете всички документи свързани с нея .");
}

QString TDM::CarInUseText()
{
    return QStringLiteral(
        "За да премахнете този автомобил от списъка,\rтрябва да изтриете всичките документи свързани с него .");
}

QString TDM::ClientInUseText()
{
    return QStringLiteral(
        "За да премахнете този клиент от списъка,\rтрябва да изтриете всичките документи свързани с него .");
}

// A row with a Null id is not saved yet, so nothing can point at it, and the delete goes ahead
// without a query. Otherwise a referencing row makes the rule throw `refusal`.
void TDM::RefuseDeleteInUse(TDataSet* dataSet, bool (TDM::*inUse)(qint32), const QString& refusal)
{
    const TField* id = dataSet->FieldByName(QStringLiteral("id"));
    if (!id->IsNull() && (this->*inUse)(id->AsInteger()))
        throw EDatabaseError(refusal);
}

void TDM::DeleteDeliveryLine(qint32 deliveryDetailId)
{
    // The check runs first, so a refused delete throws before any statement reaches the database.
    if (DeliveryLineInUse(deliveryDetailId))
        throw EDatabaseError(kDeliveryLineInUseText);
    DeleteById(tblDeliveryDetail, "delivery_detail", deliveryDetailId);
}

void TDM::DeleteFirm(qint32 firmId)
{
    if (FirmInUse(firmId))
        throw EDatabaseError(FirmInUseText());
    DeleteById(tblMyFirm, "myfirm", firmId);
}

void TDM::DeleteStore(qint32 storeId)
{
    if (StoreInUse(storeId))
        throw EDatabaseError(kStoreInUseText);
    DeleteById(tblStore, "store", storeId);
}

void TDM::DeleteDelivery(qint32 deliveryId)
{
    if (DeliveryInUse(deliveryId))
        throw EDatabaseError(kDeliveryInUseText);
    DeleteById(tblDelivery, "delivery", deliveryId);
}

// --- order lines ----------------------------------------------------------------------------

void TDM::tblSaleDetailAfterEdit(TDataSet*) { app::OrderDirty = true; }

void TDM::tblSaleDetailBeforePost(TDataSet* dataSet)
{
    // The totals multiply by the discount: an empty one would drop the line from every sum.
    ZeroWhenEmpty(dataSet, "discount");
    // Before the main form is ready only the discount is fixed; the amount and the stamp are left
    // as they are.
    if (!app::MainFormReady)
        return;
    // From the buffer: the query's own amount is that of the row as last read.
    dataSet->FieldByName(QStringLiteral("total_sale_sum"))->SetAsFloat(NetLineAmount(dataSet));
    Stamp(dataSet);
    ZeroWhenEmpty(dataSet, "sale_price");
}

void TDM::tblSaleDetailAfterPost(TDataSet* dataSet)
{
    // A row that still has no id skips the refresh of the order total.
    if (dataSet->FieldByName(QStringLiteral("id"))->IsNull())
        return;
    TApplication::ProcessMessages();
    tblSaleTotalQuery->Requery();
    tblSaleTotalQuery->RequeryIfRestartable();
}

void TDM::tblSaleDetailBeforeCancel(TDataSet*)
{
    // Cancelling the line clears all three line flags, including OrderDirty.
    app::LineAdded = false;
    app::OrderDirty = false;
    app::NewLine = false;
}

void TDM::tblSaleDetailBeforeScroll(TDataSet*)
{
    app::MissingStock = false;
    app::NewLine = false;
    // Renumbers only after a line was added. LineAdded itself stays set here.
    if (app::LineAdded && WindowHooks.RenumberOrderLines)
        WindowHooks.RenumberOrderLines();
}

void TDM::tblSaleDetailNewRecord(TDataSet*)
{
    // A new line marks it as added, as the new line, and the order as dirty.
    app::LineAdded = true;
    app::OrderDirty = true;
    app::NewLine = true;
}

// --- orders, cars, firms --------------------------------------------------------------------

void TDM::tblSaleAfterEdit(TDataSet*) { app::OrderDirty = true; }
void TDM::tblSaleNewRecord(TDataSet*) { app::OrderDirty = true; }
// Posting or cancelling the order ends its dirty state.
void TDM::tblSaleAfterPost(TDataSet*) { app::OrderDirty = false; }
void TDM::tblSaleBeforeCancel(TDataSet*) { app::OrderDirty = false; }

void TDM::tblCarBeforePost(TDataSet* dataSet)
{
    // Both are byte-sized columns: values above 255 are cut to 255 before the post.
    ClampField(dataSet, "power");
    ClampField(dataSet, "doors");
}

// The firm's VAT rate is held to 255 at most.
void TDM::tblMyFirmBeforePost(TDataSet* dataSet) { ClampField(dataSet, "DDS"); }

// Each of these three rules refuses to delete a row that any order still points at.
void TDM::tblMyFirmBeforeDelete(TDataSet* dataSet) { RefuseDeleteInUse(dataSet, &TDM::FirmInUse, FirmInUseText()); }
void TDM::tblCarBeforeDelete(TDataSet* dataSet) { RefuseDeleteInUse(dataSet, &TDM::CarInUse, CarInUseText()); }
void TDM::tblClientBeforeDelete(TDataSet* dataSet) { RefuseDeleteInUse(dataSet, &TDM::ClientInUse, ClientInUseText()); }

// --- deliveries -----------------------------------------------------------------------------

void TDM::tblDeliveryAfterEdit(TDataSet*) { app::DeliveryChanged = true; }
void TDM::tblDeliveryNewRecord(TDataSet*) { app::DeliveryChanged = true; }
void TDM::tblDeliveryBeforeCancel(TDataSet*) { app::DeliveryChanged = false; }

void TDM::tblDeliveryBeforePost(TDataSet* dataSet)
{
    app::DeliveryChanged = true;
    // Clamped before it is read for the tax amount below.
    ClampField(dataSet, "delivery_tax");
    // Totals of the posted lines at this row's own rate and VAT %: the saved query would give
    // Null without lines or without a rate, and the figures of the row as it was before.
    TField* rate = dataSet->FieldByName(QStringLiteral("currency_rate"));
    if (rate->IsNull())
        rate->SetAsFloat(1);
    TField* tax = dataSet->FieldByName(QStringLiteral("delivery_tax"));
    if (tax->IsNull())
        tax->SetAsInteger(0);
    const TField* id = dataSet->FieldByName(QStringLiteral("id"));
    // Example: lines summing to 100, rate 2 and VAT 20 give delivery_sum 200 and
    // delivery_tax_value 200 × 20 / 100 = 40. A delivery not yet saved has a Null id, so both
    // amounts are 0.
    const double lines = id->IsNull() ? 0.0
                                      : ScalarOf(QStringLiteral("SELECT Sum(delivery_price*delivery_quantity) FROM "
                                                                "delivery_detail WHERE delivery_id=:id;"),
                                                 {{QStringLiteral("id"), id->AsInteger()}});
    const double sum = lines * rate->AsFloat();
    dataSet->FieldByName(QStringLiteral("delivery_sum"))->SetAsFloat(sum);
    dataSet->FieldByName(QStringLiteral("delivery_tax_value"))->SetAsFloat(sum * tax->AsInteger() / 100);
    StampModified(dataSet);
}

void TDM::tblDeliveryAfterPost(TDataSet*)
{
    // Re-reads the total only when the storage view is shown and something changed. Otherwise
    // DeliveryChanged stays set for a later post.
    const bool storageVisible = WindowHooks.StorageVisible && WindowHooks.StorageVisible();
    if (!storageVisible || !app::DeliveryChanged)
        return;
    app::DeliveryChanged = false;
    tblQDeliveryTotal->Requery();
}

void TDM::tblDeliveryAfterScroll(TDataSet* dataSet)
{
    // Sends the window the delivery's id and its delivery_piment flag on each move.
    if (!app::MainFormReady || !WindowHooks.ShowDelivery)
        return;
    WindowHooks.ShowDelivery(dataSet->FieldByName(QStringLiteral("id"))->AsString(),
                             dataSet->FieldByName(QStringLiteral("delivery_piment"))->AsBoolean());
}

void TDM::tblDeliveryDetailAfterEdit(TDataSet*) { app::DeliveryChanged = true; }
void TDM::tblDeliveryDetailNewRecord(TDataSet*) { app::DeliveryChanged = true; }
void TDM::tblDeliveryDetailBeforeCancel(TDataSet*) { app::DeliveryChanged = false; }

void TDM::tblDeliveryDetailBeforePost(TDataSet* dataSet)
{
    if (!app::MainFormReady)
        return;
    app::DeliveryChanged = true;
    // A line always belongs to a delivery: without a current one it keeps the ids it has, and
    // a new line is refused rather than stored as a lot no delivery lists.
    const QString deliveryId = CurrentId(tblDelivery);
    if (deliveryId.isEmpty() && dataSet->State() == dsInsert)
        throw EDatabaseError(QStringLiteral("Няма избрана доставка за този ред !"));
    // The store comes from the current store row, when there is one; otherwise the line keeps its
    // store_id.
    const QString storeId = CurrentId(tblStore);
    if (!storeId.isEmpty())
        dataSet->FieldByName(QStringLiteral("store_id"))->SetAsString(storeId);
    if (!deliveryId.isEmpty())
        dataSet->FieldByName(QStringLiteral("delivery_id"))->SetAsString(deliveryId);
    Stamp(dataSet);
    // A line with no name gets a placeholder name so it is never stored blank.
    if (IsEmpty(dataSet, "article_name"))
        dataSet->FieldByName(QStringLiteral("article_name"))->SetAsString(QStringLiteral("Празно"));
    ZeroWhenEmpty(dataSet, "sale_price");
    ZeroWhenEmpty(dataSet, "delivery_price");
    ZeroWhenEmpty(dataSet, "delivery_quantity");
}

void TDM::tblDeliveryDetailAfterPost(TDataSet*)
{
    // Set on every line post, whether or not anything changed.
    app::LinesPosted = true;
    if (!app::DeliveryChanged)
        return;
    app::DeliveryChanged = false;
    tblQDeliveryTotal->Requery();
}

void TDM::tblDeliveryDetailBeforeDelete(TDataSet* dataSet)
{
    // Uses the same in-use check and text as DeleteDeliveryLine.
    RefuseDeleteInUse(dataSet, &TDM::DeliveryLineInUse, kDeliveryLineInUseText);
}

// --- stores and models ----------------------------------------------------------------------

void TDM::tblStoreBeforePost(TDataSet* dataSet)
{
    if (!app::MainFormReady || !WindowHooks.StoreNameText)
        return;
    // The name typed in the window's box replaces whatever the row holds.
    dataSet->FieldByName(QStringLiteral("store_name"))->SetAsString(WindowHooks.StoreNameText());
}

void TDM::tblStoreAfterScroll(TDataSet* dataSet)
{
    if (!app::MainFormReady || !WindowHooks.ShowStoreName)
        return;
    WindowHooks.ShowStoreName(dataSet->FieldByName(QStringLiteral("store_name"))->AsString());
}

void TDM::tblModelBeforePost(TDataSet* dataSet)
{
    if (!WindowHooks.ModelMakeText)
        return;
    // A blank box stands for every make too (the filter reads it so): the row keeps its make.
    const QString make = WindowHooks.ModelMakeText();
    // Only a real make overwrites mark_name; the all-makes entry and a blank box leave it.
    if (make != AllMakes() && !make.isEmpty())
        dataSet->FieldByName(QStringLiteral("mark_name"))->SetAsString(make);
}

// --- staff ----------------------------------------------------------------------------------

void TDM::tblEmployeeAfterPost(TDataSet*) { app::NewEmployee = false; }

void TDM::tblEmployeePaymentAfterEdit(TDataSet*)
{
    // The flag is raised only while the grid stands on the work_price column.
    if (WindowHooks.PaymentGridOnWorkPrice && WindowHooks.PaymentGridOnWorkPrice())
        app::PaymentChanged = true;
}

void TDM::tblEmployeePaymentBeforePost(TDataSet* dataSet)
{
    if (!app::MainFormReady)
        return;
    app::PaymentChanged = true;
    TField* box = dataSet->FieldByName(QStringLiteral("cashbox_num"));
    // A box of 0 counts as unset. For example, a row with box 0 takes SettingsCashBox, which is 1
    // when the setting is not a number.
    if (box->IsNull() || box->AsInteger() == 0)
        box->SetAsInteger(SettingsCashBox());
    TodayWhenNoPaymentDate(dataSet);
    Stamp(dataSet);
    ZeroWhenEmpty(dataSet, "payment");
}

void TDM::tblEmployeePaymentAfterPost(TDataSet*) { app::PaymentChanged = false; }
void TDM::tblEmployeePaymentBeforeCancel(TDataSet*) { app::PaymentChanged = false; }
void TDM::tblEmployeePaymentNewRecord(TDataSet*) { app::PaymentChanged = true; }

void TDM::WorkPriceChanged(const TField* field)
{
    // A price the row did not have is left to the pay rule however the row came to be edited:
    // a new row's flag is spent on its first column, before its price is typed.
    if (field && field->FieldName() == QLatin1String("work_price")) app::PaymentChanged = true;
}

void TDM::tblEmployeeWorkBeforePost(TDataSet* dataSet)
{
    // This limit runs even before the main form is ready: 256 becomes 255, and negative values
    // stay.
    TField* absence = dataSet->FieldByName(QStringLiteral("absence_days"));
    if (!absence->IsNull() && absence->AsInteger() > 255)
        absence->SetAsInteger(255);
    if (!app::MainFormReady)
        return;
    // A row without a cash box would never count in any cash box.
    TField* box = dataSet->FieldByName(QStringLiteral("cashbox_num"));
    if (box->IsNull() || box->AsInteger() == 0)
        box->SetAsInteger(SettingsCashBox());
    TodayWhenNoPaymentDate(dataSet);
    Stamp(dataSet);
    ZeroWhenEmpty(dataSet, "payment");
}

// --- cash -----------------------------------------------------------------------------------

// A money row typed in the cash box belongs to the box whose period is open and to today; the
// table's own default box would move another box's money into box 1.
void TDM::tblCashMoveNewRecord(TDataSet* dataSet)
{
    // The box of the open period in the window wins. Without that hook the settings box is used.
    const qint32 box = WindowHooks.CashPeriodBox ? WindowHooks.CashPeriodBox() : SettingsCashBox();
    dataSet->FieldByName(QStringLiteral("cashbox_num"))->SetAsInteger(box);
    dataSet->FieldByName(QStringLiteral("date"))->SetAsDateTime(Date());
}

void TDM::tblCashGiveInBeforePost(TDataSet* dataSet)
{
    ZeroWhenEmpty(dataSet, "give");
    Stamp(dataSet);
}
// Re-reads the give-in total so it includes the row just posted.
void TDM::tblCashGiveInAfterPost(TDataSet*) { tblCashGTotal->Requery(); }
void TDM::tblCashTakingsBeforePost(TDataSet* dataSet)
{
    ZeroWhenEmpty(dataSet, "take");
    Stamp(dataSet);
}
// Re-reads the takings total so it includes the row just posted.
void TDM::tblCashTakingsAfterPost(TDataSet*) { tblCashTTotal->Requery(); }
