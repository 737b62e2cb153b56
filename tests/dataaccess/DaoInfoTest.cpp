// The information component over lock files written by live connections, a slot left behind by
// a connection that died, and hand-made lock files of every shape.

#include "DataAccessFixture.h"

#include "dataaccess/DaoInfo.h"
#include "platform/dao/DaoLockFile.h"
#include "platform/os/CodePage1251.h"
#include "support/FileBytes.h"

#include <QFile>

namespace {

using namespace datest;

// One lock-file slot: computer and user names, each zero-padded to 32 bytes (or cut there).
QByteArray Slot(const QByteArray& computer, const QByteArray& user)
{
    // Each name is cut to 32 bytes and then padded with zero bytes to 32, so every slot is 64
    // bytes; "WS-2" becomes its 4 bytes followed by 28 zeros.
    return computer.left(32).leftJustified(32, '\0') + user.left(32).leftJustified(32, '\0');
}

class DaoInfoTest : public DataAccessFixture {
protected:
    // The path is given before the component is switched on, and Activate reads the information at
    // that point.
    void Activate(const QString& databasePath)
    {
        info.SetDatabase(databasePath);
        info.SetActive(true);
    }

    TDaoInfo info;
};

TEST_F(DaoInfoTest, TwoConnectionsAndAStaleSlot)
{
    MakeShop();
    Connect();
    // A second holder of the lock file, as another workstation; kept in second until the test ends
    // so its slot stays held.
    const auto second = dao::LockFile::Acquire(path, false, QStringLiteral("WS-2"), QStringLiteral("Ivan"));
    ASSERT_NE(second, nullptr);
    // What a connection that died leaves: its names and the mark of a slot in use, no lock.
    QByteArray stale = Slot("CRASHED-PC", "Petar");
    // Byte 63 is the last byte of the user field, and the slot is written at offset 2 * 64 = 128,
    // the third slot, after the two live connections.
    stale[63] = 1;
    QFile lockFile(dao::LockFile::PathFor(path));
    ASSERT_TRUE(lockFile.open(QIODevice::ReadWrite));
    ASSERT_TRUE(lockFile.seek(2 * 64));
    ASSERT_EQ(lockFile.write(stale), 64);
    lockFile.close();

    // Each After event appends its name, so the expected list gives the order in which Activate
    // fills the values.
    QStringList order;
    info.AfterGetDatabaseVersion = [&] { order << "version"; };
    info.AfterGetNumberOfUsers = [&] { order << "count"; };
    info.AfterGetLoggedUsers = [&] { order << "all"; };
    info.AfterGetLoggedNowUsers = [&] { order << "now"; };
    info.AfterGetErrorUsers = [&] { order << "suspect"; };
    info.AfterGetLoggedUsersEx = [&] { order << "lockfile"; };
    Activate(path);
    EXPECT_EQ(order, QStringList({"version", "count", "all", "now", "suspect", "lockfile"}));

    const QString me = dao::LockFile::ComputerName() + QStringLiteral("/Admin");
    EXPECT_EQ(info.DatabaseVersion(), 4);
    // Three names are in the lock file, but only the two live connections are counted; the crashed
    // slot shows up in ErrorUsers and in LoggedUsers, which is the live names followed by the
    // suspect ones.
    EXPECT_EQ(info.NumberOfUsers(), 2);
    EXPECT_EQ(info.LoggedNowUsers().ToStringList(), QStringList({me, "WS-2/Ivan"}));
    EXPECT_EQ(info.ErrorUsers().ToStringList(), QStringList({"CRASHED-PC/Petar"}));
    EXPECT_EQ(info.LoggedUsers().ToStringList(), QStringList({me, "WS-2/Ivan", "CRASHED-PC/Petar"}));
    EXPECT_EQ(info.LoggedUsersEx().ToStringList(), QStringList({me, "WS-2/Ivan", "CRASHED-PC/Petar"}));
    EXPECT_EQ(info.LastError(), 0);

    // Every read asks afresh.
    database->Close();
    // With this connection closed, its slot no longer counts, and the values are read again
    // without reactivating.
    EXPECT_EQ(info.NumberOfUsers(), 1);
    EXPECT_EQ(info.LoggedNowUsers().ToStringList(), QStringList({"WS-2/Ivan"}));

    // Inactive: numbers 0, lists as last filled.
    info.SetActive(false);
    EXPECT_EQ(info.NumberOfUsers(), 0);
    EXPECT_EQ(info.DatabaseVersion(), 0);
    EXPECT_EQ(info.LoggedNowUsers().ToStringList(), QStringList({"WS-2/Ivan"}));
}

TEST_F(DaoInfoTest, WithoutTheUserListLibraryUsersCannotBeCounted)
{
    MakeShop();
    Connect();
    info.SetDaoInfoDll(dir.filePath(QStringLiteral("missing.dll")));
    Activate(path);
    // A negative count marks the failure; LastError is LibraryNotFound, whose value is -1000.
    EXPECT_LT(info.NumberOfUsers(), 0);  // not "nobody connected"
    EXPECT_EQ(info.LastError(), TDaoInfo::LibraryNotFound);
    EXPECT_EQ(info.LastError(), -1000);
    EXPECT_EQ(info.LastErrorText(), QStringLiteral("DLL Library not found!"));
    EXPECT_EQ(info.DatabaseVersion(), 0);
    EXPECT_EQ(info.LoggedNowUsers().Count(), 0);
    // The lock file is read without the library.
    EXPECT_EQ(info.LoggedUsersEx().ToStringList(), QStringList({dao::LockFile::ComputerName() + "/Admin"}));
}

TEST_F(DaoInfoTest, LibraryIsFoundByItsFileNameInAnyFolderAndCase)
{
    MakeShop();
    // The library is named here with a relative folder and a different letter case from the other
    // tests, and it is still found.
    info.SetDaoInfoDll(QStringLiteral(".\\Msldbusr.dll"));
    Activate(path);
    EXPECT_EQ(info.NumberOfUsers(), 0);  // the file exists and nobody has it open
    EXPECT_EQ(info.LastError(), 0);
    EXPECT_EQ(info.DatabaseVersion(), 4);
}

TEST_F(DaoInfoTest, MissingDatabaseFileIsAnErrorNotAnEmptyFile)
{
    // No file at the path: a negative count and error code, a non-empty error text and no
    // lock-file lines.
    Activate(dir.filePath(QStringLiteral("nosuch.mdb")));
    EXPECT_LT(info.NumberOfUsers(), 0);
    EXPECT_LT(info.LastError(), 0);
    EXPECT_FALSE(info.LastErrorText().isEmpty());
    EXPECT_EQ(info.DatabaseVersion(), 0);
    EXPECT_EQ(info.LoggedUsersEx().Count(), 0);
}

TEST_F(DaoInfoTest, LockFileShapes)
{
    // Exactly 32 characters, so the name fills its field with no zero byte after it.
    const QByteArray full32 = "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345";
    QByteArray many;
    // 300 slots, more than the 256 expected to be read.
    for (int i = 0; i < 300; ++i)
        many += Slot("PC" + QByteArray::number(i), "u");
    const struct {
        const char* name;
        const char* database;
        const char* lockFile;
        QByteArray bytes;
        QStringList expected;
    } cases[] = {
        {"130 bytes are two slots", "shop.mdb", "shop.ldb", Slot("A", "x") + Slot("B", "y") + QByteArray(2, 'z'),
         {"A/x", "B/y"}},
        {"names filling their 32 bytes", "shop.mdb", "shop.ldb", Slot(full32, full32),
         {QString::fromLatin1(full32 + "/" + full32)}},
        {"the last extension gives way", "shop.old.mdb", "shop.old.ldb", Slot("C", "z"), {"C/z"}},
        {"a name without extension", "shop", "shop.ldb", Slot("D", "w"), {"D/w"}},
        {"fewer than 64 bytes", "shop.mdb", "shop.ldb", QByteArray("short"), {}},
        {"an empty slot", "shop.mdb", "shop.ldb", QByteArray(64, '\0'), {"/"}},
        {"single-byte Cyrillic", "shop.mdb", "shop.ldb", Slot(ToCp1251(QStringLiteral("КАСА-1")), ToCp1251(QStringLiteral("Иван"))),
         {QStringLiteral("КАСА-1/Иван")}},
    };
    // Each case gets its own folder with a fake database file and a hand-made lock file, whose
    // name is the database name with its last extension replaced by .ldb, or with .ldb added when
    // there is none.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir folder;
        WriteFile(folder.filePath(QString::fromLatin1(c.database)), "not a database");
        WriteFile(folder.filePath(QString::fromLatin1(c.lockFile)), c.bytes);
        Activate(folder.filePath(QString::fromLatin1(c.database)));
        EXPECT_EQ(info.LoggedUsersEx().ToStringList(), c.expected);
    }

    SCOPED_TRACE("at most 256 slots are read");
    QTemporaryDir folder;
    WriteFile(folder.filePath(QStringLiteral("shop.mdb")), "not a database");
    WriteFile(folder.filePath(QStringLiteral("shop.ldb")), many);
    Activate(folder.filePath(QStringLiteral("shop.mdb")));
    // Exactly 256 lines, the last from slot 255, so the slots after it are not read.
    EXPECT_EQ(info.LoggedUsersEx().Count(), 256);
    EXPECT_EQ(info.LoggedUsersEx().Get(255), QStringLiteral("PC255/u"));
}

TEST_F(DaoInfoTest, NoLockFileGivesNoLines)
{
    MakeShop();
    Activate(path);
    // Without a lock file the list is empty and the count is 0, not an error.
    EXPECT_EQ(info.LoggedUsersEx().Count(), 0);
    EXPECT_EQ(info.NumberOfUsers(), 0);
}

}  // namespace
