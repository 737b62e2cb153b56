/*
 * Polls on a timer for the database component's file at its path and reacts once when the file
 * goes missing or is replaced by another file. Each tick runs RunCheck under checking_. RunCheck
 * searches the path, compares what it finds with the file the open store reports, and keeps the
 * result in errorCode_. Only a change from found to not found fires OnNoConnection and the chosen
 * actions, while every check that finds the file fires OnConnectionRestored. The property setters
 * refuse changes while the check is active, and Loaded starts the timer when Active was set during
 * loading.
 */
#include "dataaccess/DaoConnectionCheck.h"

#include "dataaccess/DaoDataBase.h"
#include "platform/dao/DaoDatabase.h"
#include "platform/os/Files.h"
#include "platform/toolkit/Exceptions.h"
#include "platform/toolkit/Timer.h"

#include <QDir>
#include <QFile>
#include <QScopedValueRollback>

TDaoConnectionCheck::TDaoConnectionCheck(QObject* owner) : TComponent(owner)
{
    timer_ = new TTimer(this);
    timer_->SetEnabled(false);
    timer_->SetInterval(interval_);
    timer_->OnTimer = [this](TTimer*) { CheckConnection(); };
}

TDaoConnectionCheck::~TDaoConnectionCheck()
{
    Destroying();
    if (active_)
        SetActive(false);
    // The callback is cleared before the timer is deleted, so no tick can call into this object
    // any more.
    timer_->OnTimer = nullptr;
    delete timer_;
}

void TDaoConnectionCheck::Loaded()
{
    TComponent::Loaded();
    if (active_)
        timer_->SetEnabled(true);
}

void TDaoConnectionCheck::Notification(TComponent* component, TOperation operation)
{
    TComponent::Notification(component, operation);
    if (operation == opRemove && component && component == database_) {
        database_ = nullptr;
    }
}

void TDaoConnectionCheck::SetActive(bool value)
{
    if (value == active_)
        return;
    active_ = value;
    // While loading, only the flag is stored; Loaded starts the timer afterwards.
    if (IsLoading())
        return;
    if (value) {
        // active_ is reset before each refusal is raised, so a refused switch leaves Active false.
        if (!database_) {
            active_ = false;
            DatabaseError(QStringLiteral("Database property is not set!"));
        }
        if (!database_->Connected()) {
            active_ = false;
            DatabaseError(QStringLiteral("Database is not connected!"));
        }
    }
    timer_->SetEnabled(value);
}

void TDaoConnectionCheck::CheckInactive(const char* message) const
{
    // During loading, properties arrive in any order, so the refusal applies only once loading is
    // over.
    if (active_ && !IsLoading())
        DatabaseError(QString::fromLatin1(message));
}

void TDaoConnectionCheck::SetInterval(int value)
{
    CheckInactive("Cannot set CheckInterval while Active property is true!");
    interval_ = value;
    timer_->SetInterval(value);
}

void TDaoConnectionCheck::SetDatabase(TDaoDatabase* value)
{
    CheckInactive("Cannot set Database while Active property is true!");
    if (value == database_)
        return;
    if (database_)
        database_->RemoveFreeNotification(this);
    database_ = value;
    if (database_)
        database_->FreeNotification(this);
}

void TDaoConnectionCheck::SetExceptionText(const QString& value)
{
    CheckInactive("Cannot set ExceptionText while Active property is true!");
    exceptionText_ = value;
}

void TDaoConnectionCheck::SetErrorAction(TErrActionSet value)
{
    CheckInactive("Cannot set OnErrorAction while Active property is true!");
    errorAction_ = value;
}

void TDaoConnectionCheck::CheckConnection()
{
    // A handler or message box of the previous tick may still be open.
    if (checking_ || !database_)
        return;
    try {
        const QScopedValueRollback<bool> running(checking_, true);
        RunCheck();
    } catch (...) {
        // Nothing leaves a tick into the event loop.
        HandleException(std::current_exception());
    }
}

void TDaoConnectionCheck::RunCheck()
{
    const QString path = database_->Database();
    const int result = SearchDatabaseFile();
    // On a change from found to not found, the new code is stored first, so later failing ticks
    // see a nonzero code and do not react again. A found file followed by two failing ticks reacts
    // on the first of them only, and only while the database is still connected.
    if (result != FindFound && errorCode_ == FindFound) {
        errorCode_ = result;
        if (database_->Connected())
            ReactToLoss(path);
        return;
    }
    // Still missing keeps the code; a loss acts only once.
    errorCode_ = result;
    if (result == FindFound && OnConnectionRestored)
        OnConnectionRestored(this);
}

void TDaoConnectionCheck::ReactToLoss(const QString& path)
{
    if (OnNoConnection)
        OnNoConnection(this);
    // The handler may have freed the database.
    if (errorAction_.testFlag(TErrAction::CloseDatabase) && database_)
        database_->Close();
    if (errorAction_.testFlag(TErrAction::RaiseException))
        DatabaseError(LossMessage(path));
}

QString TDaoConnectionCheck::LossMessage(const QString& path) const
{
    // Every "%s", in either case, becomes the path; the stored text itself is copied and left
    // unchanged.
    return QString(exceptionText_).replace(QLatin1String("%s"), path, Qt::CaseInsensitive);
}

int TDaoConnectionCheck::SearchDatabaseFile()
{
    TSearchRec rec;
    const int result = FindFirst(database_->Database(), faAnyFile, rec);
    // The found path is built before FindClose releases the search record.
    const QString found = QDir(rec.Folder).filePath(rec.Name);
    FindClose(rec);
    if (result != FindFound)
        return result;
    return IsConnectionFile(found) ? FindFound : FileReplaced;
}

bool TDaoConnectionCheck::IsConnectionFile(const QString& foundPath) const
{
    // The connection knows the file it opened; any other under the name is not its own, even
    // when it was there before the first check.
    const std::shared_ptr<dao::Store> store = ConnectionStore();
    // With no open store there is nothing to compare against, so any file found counts as the
    // connection's own.
    return !store || dao::FileIdentity::Of(foundPath) == store->OpenedFile();
}

std::shared_ptr<dao::Store> TDaoConnectionCheck::ConnectionStore() const
{
    // Null when the database is unset, disconnected or has no engine object.
    if (!database_ || !database_->Connected() || !database_->DatabaseObject())
        return nullptr;
    return database_->DatabaseObject()->GetStore();
}

