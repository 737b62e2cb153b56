/*
 * Tests for the file-system helpers: splitting path strings, resolving names typed in the wrong
 * case to the spelling on disk, copy, delete, rename, temporary file names, FindFirst/FindNext
 * listing and the replaceable program folder, plus a millisecond tick counter. Each test that
 * touches files works inside its own QTemporaryDir, so nothing outlives the test. WriteFile and
 * ReadFile set up and inspect exact file bytes.
 */
#include "platform/os/Files.h"
#include "platform/os/TickCount.h"
#include "support/FileBytes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

TEST(Files, PathPieces)
{
    // A path keeps its trailing delimiter, and both slash and backslash count as delimiters. A
    // bare name has no path at all.
    EXPECT_EQ(ExtractFilePath(QStringLiteral("/a/b/CarVantel.mdb")), QStringLiteral("/a/b/"));
    EXPECT_EQ(ExtractFilePath(QStringLiteral("C:\\shop\\Set.dll")), QStringLiteral("C:\\shop\\"));
    EXPECT_EQ(ExtractFilePath(QStringLiteral("Set.dll")), QString());
    EXPECT_EQ(ExtractFileDir(QStringLiteral("/a/b/x.txt")), QStringLiteral("/a/b"));
    // ExtractFileDir drops the trailing delimiter, except at the root, where "/" stays.
    EXPECT_EQ(ExtractFileDir(QStringLiteral("/x.txt")), QStringLiteral("/"));
    EXPECT_EQ(ExtractFileName(QStringLiteral("/a/b/x.tar.gz")), QStringLiteral("x.tar.gz"));
    EXPECT_EQ(ExtractFileExt(QStringLiteral("/a/b/x.tar.gz")), QStringLiteral(".gz"));
    // Only a dot in the name part marks an extension, so the dot in the folder "a.d" gives none.
    EXPECT_EQ(ExtractFileExt(QStringLiteral("/a.d/noext")), QString());
    EXPECT_EQ(ChangeFileExt(QStringLiteral("/a/prog"), QStringLiteral(".hlp")), QStringLiteral("/a/prog.hlp"));
    EXPECT_EQ(ChangeFileExt(QStringLiteral("/a/prog.exe"), QStringLiteral(".hlp")), QStringLiteral("/a/prog.hlp"));
    EXPECT_EQ(IncludeTrailingPathDelimiter(QStringLiteral("/a")), QStringLiteral("/a/"));
    EXPECT_EQ(IncludeTrailingPathDelimiter(QStringLiteral("/a/")), QStringLiteral("/a/"));
}

TEST(Files, NamesDifferingOnlyInCaseNameTheSameFile)
{
    QTemporaryDir dir;
    QDir(dir.path()).mkdir(QStringLiteral("Data"));
    const QString real = dir.filePath(QStringLiteral("Data/CarVantel.mdb"));
    WriteFile(real, "db");
    const QString asTyped = dir.filePath(QStringLiteral("data/CarVantel.MDB"));
    // Every component is matched ignoring case and replaced by its spelling on disk, so "data" and
    // ".MDB" become "Data" and ".mdb".
    EXPECT_EQ(ResolveFileNameCase(asTyped), real);
    EXPECT_EQ(ResolveFileNameCase(real), real);
    EXPECT_TRUE(FileExists(asTyped));
    EXPECT_FALSE(FileExists(dir.filePath(QStringLiteral("Data"))));
    EXPECT_TRUE(DirectoryExists(dir.filePath(QStringLiteral("DATA"))));
    const QString missing = dir.filePath(QStringLiteral("data/Other.mdb"));
    // A name that matches nothing on disk comes back unchanged.
    EXPECT_EQ(ResolveFileNameCase(missing), missing);
    EXPECT_FALSE(FileExists(missing));
    // Backslashes of old settings resolve too.
    EXPECT_EQ(ResolveFileNameCase(dir.path() + QStringLiteral("\\DATA\\carvantel.mdb")), real);
}

TEST(Files, CopyRespectsFailIfExistsAndReplacesWhole)
{
    QTemporaryDir dir;
    const QString src = dir.filePath(QStringLiteral("EmptyBase.mdb"));
    const QString dst = dir.filePath(QStringLiteral("CarVantel.mdb"));
    // Making the first file much larger than the later "new" content lets the test see whether a
    // replacing copy leaves an old tail behind.
    WriteFile(src, QByteArray(200000, 'x'));
    EXPECT_TRUE(CopyFile(src, dst, true));
    EXPECT_EQ(ReadFile(dst), QByteArray(200000, 'x'));
    // The copy keeps the source's modification time.
    EXPECT_EQ(QFileInfo(dst).lastModified(), QFileInfo(src).lastModified());

    WriteFile(src, "new");
    // With fail-if-exists set, an existing target is refused and stays whole at 200000 bytes.
    EXPECT_FALSE(CopyFile(src, dst, true));
    EXPECT_EQ(ReadFile(dst).size(), 200000);
    EXPECT_TRUE(CopyFile(src, dst, false));
    EXPECT_EQ(ReadFile(dst), QByteArray("new"));

    // A missing source or a missing target folder fails, and an existing target is left as it was.
    EXPECT_FALSE(CopyFile(dir.filePath(QStringLiteral("none.mdb")), dst, false));
    EXPECT_EQ(ReadFile(dst), QByteArray("new"));
    EXPECT_FALSE(CopyFile(src, dir.filePath(QStringLiteral("no/such/folder/x.mdb")), false));
}

TEST(Files, DeleteAndRename)
{
    QTemporaryDir dir;
    const QString a = dir.filePath(QStringLiteral("a.tmp"));
    const QString b = dir.filePath(QStringLiteral("b.tmp"));
    WriteFile(a, "a");
    WriteFile(b, "b");
    EXPECT_FALSE(RenameFile(a, b));  // the target exists
    // The name given in the wrong case still deletes b.tmp, and deleting it again reports false.
    EXPECT_TRUE(DeleteFile(dir.filePath(QStringLiteral("B.TMP"))));
    EXPECT_FALSE(DeleteFile(b));
    EXPECT_TRUE(RenameFile(a, b));
    EXPECT_EQ(ReadFile(b), QByteArray("a"));
    EXPECT_FALSE(QFile::exists(a));
}

TEST(Files, TempFileNamesAreNewEmptyFiles)
{
    QTemporaryDir dir;
    // Each call creates an empty file and returns its path. A folder that does not exist yields an
    // empty string.
    const QString first = GetTempFileName(dir.path(), QStringLiteral("mdbx"));
    const QString second = GetTempFileName(dir.path(), QStringLiteral("mdbx"));
    ASSERT_FALSE(first.isEmpty());
    EXPECT_NE(first, second);
    // Three characters of the prefix, then the drawn part; that part may itself start with "x".
    const QRegularExpression shape(QStringLiteral("^mdb[^.]{6}\\.tmp$"));
    EXPECT_TRUE(shape.match(ExtractFileName(first)).hasMatch()) << ExtractFileName(first).toStdString();
    // The returned folder is the absolute form of the one passed in.
    EXPECT_EQ(ExtractFileDir(first), QFileInfo(dir.path()).absoluteFilePath());
    EXPECT_TRUE(QFileInfo(first).isFile());
    EXPECT_EQ(QFileInfo(first).size(), 0);
    EXPECT_TRUE(GetTempFileName(dir.filePath(QStringLiteral("missing")), QStringLiteral("mdb")).isEmpty());
}

TEST(Files, TempFileNamesAreNeverDrawnTwice)
{
    // Each name is created as it is drawn, so one already there is never handed out again.
    QTemporaryDir dir;
    QSet<QString> names;
    for (int i = 0; i < 500; ++i) {
        const QString name = GetTempFileName(dir.path(), QStringLiteral("mdb"));
        ASSERT_FALSE(name.isEmpty());
        names.insert(name);
    }
    EXPECT_EQ(names.size(), 500);
    // The folder holds 500 files, so every call left its file in place.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 500);
}

TEST(Files, FindFirstAnswersTheSystemCodes)
{
    QTemporaryDir dir;
    WriteFile(dir.filePath(QStringLiteral("CarVantel.mdb")), "12345");
    WriteFile(dir.filePath(QStringLiteral("Backup1.mdb")), "1");
    WriteFile(dir.filePath(QStringLiteral(".hidden.mdb")), "1");
    QDir(dir.path()).mkdir(QStringLiteral("sub.mdb"));

    TSearchRec rec;
    // Success returns 0. The pattern matches regardless of case, while rec.Name keeps the spelling
    // on disk and Size is the byte count, 5.
    EXPECT_EQ(FindFirst(dir.filePath(QStringLiteral("carvantel.MDB")), faAnyFile, rec), 0);
    EXPECT_EQ(rec.Name, QStringLiteral("CarVantel.mdb"));
    EXPECT_EQ(rec.Size, 5);
    EXPECT_TRUE(rec.Attr & faArchive);
    FindClose(rec);

    EXPECT_EQ(FindFirst(dir.filePath(QStringLiteral("gone.mdb")), faAnyFile, rec), FindFileNotFound);
    // A missing file and a missing folder give two distinct codes.
    EXPECT_EQ(FindFirst(dir.filePath(QStringLiteral("nofolder/x.mdb")), faAnyFile, rec), FindPathNotFound);

    QStringList names;
    // With attribute 0, only the two plain files are listed, in this order. The hidden file and
    // the sub.mdb folder are left out.
    for (int r = FindFirst(dir.filePath(QStringLiteral("*.mdb")), 0, rec); r == 0; r = FindNext(rec)) names << rec.Name;
    FindClose(rec);
    EXPECT_EQ(names, (QStringList{QStringLiteral("Backup1.mdb"), QStringLiteral("CarVantel.mdb")}));

    names.clear();
    for (int r = FindFirst(dir.filePath(QStringLiteral("*.MDB")), faAnyFile, rec); r == 0; r = FindNext(rec)) names << rec.Name;
    // With faAnyFile, the hidden file and the folder are counted as well, which gives four.
    EXPECT_EQ(names.size(), 4);
}

TEST(Files, ProgramFolderCanBeReplacedForTests)
{
    EXPECT_TRUE(ProgramFolder().endsWith(QLatin1Char('/')));
    EXPECT_TRUE(QFileInfo(ProgramFolder()).isDir());
    // The folder is kept with a trailing slash added.
    SetProgramFolder(QStringLiteral("/tmp/shop"));
    EXPECT_EQ(ProgramFolder(), QStringLiteral("/tmp/shop/"));
    // An empty folder restores the default, so later tests do not see the override.
    SetProgramFolder(QString());
    EXPECT_NE(ProgramFolder(), QStringLiteral("/tmp/shop/"));
}

TEST(TickCount, AdvancesInMilliseconds)
{
    const quint32 start = GetTickCount();
    QThread::msleep(30);
    const quint32 elapsed = GetTickCount() - start;  // unsigned difference survives a wrap
    // The lower bound sits 5 ms under the sleep to allow for a coarse tick. The upper bound only
    // catches a counter that is badly wrong.
    EXPECT_GE(elapsed, 25u);
    EXPECT_LT(elapsed, 5000u);
}
