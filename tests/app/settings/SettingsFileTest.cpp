/*
 * Tests reading and writing the program's settings file, Set.dll, inside a temporary program
 * folder that each test sets up and clears. Saving turns a TSettingsRecord into lines with
 * SettingsLines, in a fixed key order and with both passwords scrambled. Save then writes those
 * lines as UTF-8 with CRLF endings. Loading also accepts older code page 1251 files and a file
 * name in any letter case. The value readers apply Yes/No, number and default rules to what was
 * read.
 */
#include "app/settings/SettingsFile.h"

#include "platform/os/CodePage1251.h"
#include "platform/os/Files.h"
#include "platform/toolkit/Exceptions.h"
#include "support/FileBytes.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class SettingsFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        // The trailing slash matters: SettingsFilePath() is expected to equal the folder plus
        // "/Set.dll" with no separator of its own.
        SetProgramFolder(dir_.path() + QLatin1Char('/'));
    }
    // Cleared so that no later test sees a folder that QTemporaryDir has already deleted.
    void TearDown() override { SetProgramFolder(QString()); }
    QString Path() const { return dir_.path() + QStringLiteral("/Set.dll"); }

    QTemporaryDir dir_;
};

TEST_F(SettingsFileTest, WritesEveryKeyInItsOrderWithCrLfAsUtf8)
{
    TSettingsRecord r;
    r.Database = QStringLiteral("CarVantel.MDB");
    r.LoginName = QStringLiteral("Администратор");
    r.CurrentBook = QStringLiteral("0");
    r.CurrentCasheBox = QStringLiteral("1");
    r.Dao = QStringLiteral("3.6");
    r.CurrentFirmId = 1;
    r.UpDelivery = QStringLiteral("40");
    r.UpEmploee = QStringLiteral("40");
    r.ArchiveCount = QStringLiteral("10");
    // Save without a path writes to SettingsFilePath(), which the next check ties to the temporary
    // folder.
    ASSERT_TRUE(TSettingsFile::Save(SettingsLines(r)));
    EXPECT_EQ(SettingsFilePath(), Path());

    // Fields left unset still produce their lines: CurrentFirm, Password and PWD come out empty,
    // and the flags come out with the values shown. There are 29 lines in all.
    const QByteArray expected =
        "Database=CarVantel.MDB\r\nLogin Name=" + QStringLiteral("Администратор").toUtf8() +
        "\r\nCurrentBook=0\r\nCurrentCasheBox=1\r\nDAO=3.6\r\nCurrentFirm=\r\nCurrentFirmID=1\r\n"
        "UpDelivery=40\r\nUpEmploee=40\r\nArchiveCount=10\r\nPassword=\r\nSP=Yes\r\n"
        "ChangeSaleData=No\r\nMessages=Yes\r\nWarnings=Yes\r\nOnlyForThisFirm=Yes\r\n"
        "DontShowAnullDock=No\r\nShowUPayed=Yes\r\nSpeedButtons=Yes\r\nAllDelivery=Yes\r\nFiFo=No\r\n"
        "CashHrono=No\r\nCashGiveTake=Yes\r\nChangeLanguage=No\r\nEnglishLanguage=No\r\n"
        "DynamCheck=Yes\r\nAutoDPrint=Yes\r\nAutoArchive=Yes\r\nPWD=\r\n";
    // Compared byte for byte, so key order, CRLF endings and UTF-8 for the Cyrillic login all
    // count.
    EXPECT_EQ(ReadFile(Path()), expected);
}

TEST_F(SettingsFileTest, AnUnsavedPasswordLeavesOutItsLineAndScramblesBothPasswords)
{
    TSettingsRecord r;
    r.Password = QStringLiteral("abc");
    r.OperatorPassword = QStringLiteral("abc");
    TStringList lines = SettingsLines(r);
    // Both passwords go through the same scrambling: "abc" yields "331713" for Password and PWD
    // alike.
    EXPECT_EQ(lines.Values(QStringLiteral("Password")), QStringLiteral("331713"));
    EXPECT_EQ(lines.Values(QStringLiteral("PWD")), QStringLiteral("331713"));

    r.SavePassword = false;
    lines = SettingsLines(r);
    // Without SavePassword the Password line is dropped but PWD stays.
    EXPECT_EQ(lines.IndexOfName(QStringLiteral("Password")), -1);
    // SP moves up from index 11 to 10 because the Password line before it is gone, which leaves 28
    // lines instead of 29.
    EXPECT_EQ(lines.Strings(10), QStringLiteral("SP=No"));
    EXPECT_EQ(lines.Count(), 28);
}

TEST_F(SettingsFileTest, APasswordThatCannotBeScrambledWritesNothing)
{
    TSettingsRecord r;
    r.OperatorPassword = QStringLiteral("\u4e2d");
    // The throw comes from SettingsLines itself, so nothing ever reaches Save.
    EXPECT_THROW(SettingsLines(r), EConvertError);
}

TEST_F(SettingsFileTest, ReadsCodePage1251FilesOfEarlierInstallations)
{
    // Written in code page 1251 as older installations did; Load must decode it to the same
    // Cyrillic text.
    WriteFile(Path(), ToCp1251(QStringLiteral("Login Name=Иван Петров\r\nCurrentFirm=Автосервиз\r\n")));
    TSettingsFile file;
    ASSERT_TRUE(file.Load());
    EXPECT_EQ(file.Value(QStringLiteral("Login Name")), QStringLiteral("Иван Петров"));
    EXPECT_EQ(file.Value(QStringLiteral("CurrentFirm")), QStringLiteral("Автосервиз"));
}

TEST_F(SettingsFileTest, FindsTheFileWhateverItsLetterCase)
{
    // The file name is all upper case while Path() is mixed case, so Load has to find it
    // regardless of letter case.
    WriteFile(dir_.path() + QStringLiteral("/SET.DLL"), "Messages=No\r\n");
    TSettingsFile file;
    ASSERT_TRUE(file.Load());
    // UnlessNo is false only because the "No" from the upper-case file was read.
    EXPECT_FALSE(file.UnlessNo(QStringLiteral("Messages")));
}

TEST_F(SettingsFileTest, ValueRulesForYesNoNumbersAndMissingKeys)
{
    // A appears twice: since IfYes("A") is expected true, the first occurrence wins. C's
    // lower-case "yes" counts neither as Yes nor as No.
    WriteFile(Path(), "A=Yes\r\nB=No\r\nC=yes\r\nN=12\r\nX=1a\r\nA=No\r\nE=\r\n");
    TSettingsFile file;
    ASSERT_TRUE(file.Load());
    struct Case {
        const char* key;
        bool ifYes;
        bool unlessNo;
    } cases[] = {{"A", true, true}, {"B", false, false}, {"C", false, true}, {"Missing", false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(file.IfYes(QString::fromLatin1(c.key)), c.ifYes);
        EXPECT_EQ(file.UnlessNo(QString::fromLatin1(c.key)), c.unlessNo);
    }
    EXPECT_EQ(file.IntValue(QStringLiteral("N"), 1), 12);
    // "1a" is not a whole number, so the default 1 comes back rather than a partial 1.
    EXPECT_EQ(file.IntValue(QStringLiteral("X"), 1), 1);
    EXPECT_EQ(file.IntValue(QStringLiteral("Missing"), 0), 0);
    // An empty value falls back to TextOr's default, yet Has still reports the key as present.
    EXPECT_EQ(file.TextOr(QStringLiteral("E"), QStringLiteral("10")), QStringLiteral("10"));
    EXPECT_TRUE(file.Has(QStringLiteral("E")));
    EXPECT_FALSE(file.Has(QStringLiteral("Missing")));
}

TEST_F(SettingsFileTest, MissingFileLoadsNothingAndAFailedSaveKeepsTheOldFile)
{
    TSettingsFile file;
    // A missing file makes Load return false and leaves no lines behind.
    EXPECT_FALSE(file.Load());
    EXPECT_EQ(file.Lines().Count(), 0);

    WriteFile(Path(), "Messages=No\r\n");
    TStringList lines;
    lines.Add(QStringLiteral("Messages=Yes"));
    // Saving into a folder that does not exist fails; the existing file at Path() must still read
    // back unchanged afterwards.
    EXPECT_FALSE(TSettingsFile::Save(lines, dir_.path() + QStringLiteral("/missing/Set.dll")));
    EXPECT_EQ(ReadFile(Path()), QByteArray("Messages=No\r\n"));
}

}  // namespace
