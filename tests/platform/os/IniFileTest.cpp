/*
 * Tests for TIniFile, a key-value file loaded from a path into memory. Lookups ignore case in both
 * section and key names, values are trimmed, and changes stay pending until UpdateFile or the
 * object's destruction writes them out. The file is always rewritten as UTF-8 with CRLF line ends,
 * keeping comments, even when it was read from CP1251 bytes. Integers accept $ and 0x hex
 * prefixes, and text that will not parse falls back to the caller's default.
 */
#include "platform/os/CodePage1251.h"
#include "platform/os/IniFile.h"
#include "support/FileBytes.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(IniFile, SectionsAndKeysIgnoreCaseValuesAreTrimmed)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bg.lng"));
    WriteFile(path,
              "; caption file\r\n[fCarVantel]\r\nCaption = CarVantel \r\nNew1=&New\r\nnew1=second wins not\r\n\r\n"
              "[fSearch]\nCaption=Search\n");
    TIniFile ini(path);
    EXPECT_EQ(ini.ReadString(QStringLiteral("FCARVANTEL"), QStringLiteral("caption"), QString()), QStringLiteral("CarVantel"));
    // Of the duplicated keys New1 and new1, the first one read is returned.
    EXPECT_EQ(ini.ReadString(QStringLiteral("fcarvantel"), QStringLiteral("NEW1"), QString()), QStringLiteral("&New"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("fSearch"), QStringLiteral("Caption"), QString()), QStringLiteral("Search"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("fSearch"), QStringLiteral("Missing"), QStringLiteral("dflt")), QStringLiteral("dflt"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("Nowhere"), QStringLiteral("Caption"), QStringLiteral("d")), QStringLiteral("d"));
    EXPECT_EQ(ini.ReadSections(), (QStringList{QStringLiteral("fCarVantel"), QStringLiteral("fSearch")}));
    // ReadSection still lists both duplicates, spelled as in the file.
    EXPECT_EQ(ini.ReadSection(QStringLiteral("FCarVantel")),
              (QStringList{QStringLiteral("Caption"), QStringLiteral("New1"), QStringLiteral("new1")}));
    EXPECT_EQ(ini.ReadSectionValues(QStringLiteral("fSearch")), QStringList{QStringLiteral("Caption=Search")});
    // Reading alone leaves the file unmodified.
    EXPECT_FALSE(ini.Modified());
}

TEST(IniFile, WritesRoundTripAsUtf8AndKeepComments)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("en.lng"));
    WriteFile(path, "; keep me\r\n[Form1]\r\nCaption=Old\r\n");
    {
        TIniFile ini(path);
        // The existing key is replaced in place and keeps the file's spelling "Caption", and the
        // surrounding spaces are trimmed from the value.
        ini.WriteString(QStringLiteral("FORM1"), QStringLiteral("caption"), QStringLiteral("  Поръчки  "));
        ini.WriteString(QStringLiteral("Form1"), QStringLiteral("Button1"), QStringLiteral("&Старт"));
        ini.WriteInteger(QStringLiteral("Numbers"), QStringLiteral("Count"), -12);
        ini.WriteBool(QStringLiteral("Numbers"), QStringLiteral("On"), true);
        EXPECT_TRUE(ini.UpdateFile());
    }
    // A new key goes at the end of its section. A new section follows after a blank line, and true
    // is written as 1.
    EXPECT_EQ(ReadFile(path), QStringLiteral("; keep me\r\n[Form1]\r\nCaption=Поръчки\r\nButton1=&Старт\r\n\r\n"
                                             "[Numbers]\r\nCount=-12\r\nOn=1\r\n")
                                  .toUtf8());
    TIniFile again(path);
    EXPECT_EQ(again.ReadString(QStringLiteral("form1"), QStringLiteral("CAPTION"), QString()), QStringLiteral("Поръчки"));
    EXPECT_EQ(again.ReadInteger(QStringLiteral("numbers"), QStringLiteral("count"), 0), -12);
    EXPECT_TRUE(again.ReadBool(QStringLiteral("numbers"), QStringLiteral("on"), false));
}

TEST(IniFile, Cp1251FilesAreReadAndRewrittenAsUtf8)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bg.lng"));
    // The input bytes are CP1251, not UTF-8.
    WriteFile(path, ToCp1251(QStringLiteral("[fCasheBox]\r\nCaption=Каса № 1\r\n")));
    {
        TIniFile ini(path);
        EXPECT_EQ(ini.ReadString(QStringLiteral("fcashebox"), QStringLiteral("caption"), QString()),
                  QStringLiteral("Каса № 1"));
        ini.WriteString(QStringLiteral("fCasheBox"), QStringLiteral("Label1"), QStringLiteral("Салдо"));
    }  // pending changes are written when the object goes
    EXPECT_EQ(ReadFile(path), QStringLiteral("[fCasheBox]\r\nCaption=Каса № 1\r\nLabel1=Салдо\r\n").toUtf8());
}

TEST(IniFile, NumbersBooleansEraseAndDelete)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("x.ini"));
    WriteFile(path, "[A]\nhex=$1F\nhex2=0x10\nbad=12a\nyes=Yes\nno=false\nzero=0\nword=maybe\n[B]\nk=v\n");
    TIniFile ini(path);
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("A"), QStringLiteral("hex"), 0), 31);
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("A"), QStringLiteral("hex2"), 0), 16);
    // "12a" is not a whole number, so the default 7 is returned.
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("A"), QStringLiteral("bad"), 7), 7);
    EXPECT_TRUE(ini.ReadBool(QStringLiteral("A"), QStringLiteral("yes"), false));
    EXPECT_FALSE(ini.ReadBool(QStringLiteral("A"), QStringLiteral("no"), true));
    EXPECT_FALSE(ini.ReadBool(QStringLiteral("A"), QStringLiteral("zero"), true));
    // The value "maybe" reads as true here, where the default is also true.
    EXPECT_TRUE(ini.ReadBool(QStringLiteral("A"), QStringLiteral("word"), true));
    // Deleting a key and erasing a section both ignore case and mark the file modified. UpdateFile
    // clears that mark once the write succeeds.
    ini.DeleteKey(QStringLiteral("a"), QStringLiteral("HEX"));
    EXPECT_FALSE(ini.ValueExists(QStringLiteral("A"), QStringLiteral("hex")));
    ini.EraseSection(QStringLiteral("b"));
    EXPECT_FALSE(ini.SectionExists(QStringLiteral("B")));
    EXPECT_TRUE(ini.Modified());
    EXPECT_TRUE(ini.UpdateFile());
    EXPECT_FALSE(ini.Modified());
    EXPECT_FALSE(ReadFile(path).contains("[B]"));
}

TEST(IniFile, MissingFileStartsEmptyAndUnwritableFileReportsFailure)
{
    QTemporaryDir dir;
    // The folder does not exist, so reading starts with no sections.
    TIniFile ini(dir.filePath(QStringLiteral("none/deeper/x.ini")));
    EXPECT_TRUE(ini.ReadSections().isEmpty());
    ini.WriteString(QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("v"));
    // The write fails and the change stays pending, so Modified remains true.
    EXPECT_FALSE(ini.UpdateFile());
    EXPECT_TRUE(ini.Modified());
}
