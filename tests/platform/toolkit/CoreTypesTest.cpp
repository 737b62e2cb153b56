/*
 * Checks the toolkit's basic value types one behaviour at a time. TVariant is tested for its empty
 * and null states, number conversions and copy-on-write arrays. The date helpers are tested for
 * the day-number scheme, timestamps and text forms. TStringList is tested for line splitting,
 * name=value access, comma text, sorting and change events, and TComponent for owner-scoped names
 * and removal notices. Each test builds its own values, so the tests share no state and can run in
 * any order.
 */
#include "platform/toolkit/Component.h"
#include "platform/toolkit/DateTime.h"
#include "platform/toolkit/Exceptions.h"
#include "platform/toolkit/Strings.h"
#include "platform/toolkit/Variant.h"

#include <gtest/gtest.h>

#include <cstdint>

TEST(Variant, NullEmptyAndConversions)
{
    // A default TVariant is empty, and empty is distinct from null: the two never compare equal,
    // while two nulls do.
    EXPECT_TRUE(TVariant().IsEmpty());
    EXPECT_TRUE(TVariant::Null().IsNull());
    EXPECT_EQ(TVariant::Null(), TVariant::Null());
    EXPECT_NE(TVariant(), TVariant::Null());
    // true converts to -1, with all bits set, not to 1.
    EXPECT_EQ(TVariant(true).AsInteger(), -1);
    EXPECT_EQ(TVariant(QStringLiteral("12.5")).AsFloat(), 12.5);
    // Both '.' and ',' are accepted as the decimal separator.
    EXPECT_EQ(TVariant(QStringLiteral("12,5")).AsFloat(), 12.5);
    EXPECT_EQ(TVariant(2.5).AsInteger(), 2);  // banker's rounding
    EXPECT_EQ(TVariant(3.5).AsInteger(), 4);
    // An integer and a float with the same value compare equal.
    EXPECT_EQ(TVariant(7), TVariant(7.0));
    // Converting null to a number throws, but converting it to a string gives an empty QString.
    EXPECT_THROW(TVariant::Null().AsInteger(), EVariantError);
    EXPECT_THROW(TVariant(QStringLiteral("abc")).AsFloat(), EVariantError);
    EXPECT_EQ(TVariant::Null().AsString(), QString());
}

TEST(Variant, ArraysKeepBoundsAndCopyOnWrite)
{
    // The array's low bound is the 0 passed last. Two items therefore give high bound 1, and index
    // 2 is out of range and throws.
    TVariant a = TVariant::Array({TVariant(1), TVariant(QStringLiteral("x"))}, 0);
    TVariant b = a;
    // Writing through b gives b its own copy, so a still holds "x".
    b[1] = TVariant(2);
    EXPECT_EQ(a[1].AsString(), QStringLiteral("x"));
    EXPECT_EQ(b[1].AsInteger(), 2);
    EXPECT_EQ(a.ArrayHighBound(), 1);
    EXPECT_THROW(a[2], EVariantError);
}

TEST(DateTime, DayNumbersAndStamps)
{
    // Day 0 is 30 Dec 1899, and a date's number is its count of days from there, the same count
    // QDate::daysTo gives.
    EXPECT_EQ(EncodeDate(1899, 12, 30), 0.0);
    EXPECT_EQ(EncodeDate(2026, 12, 10), QDate(1899, 12, 30).daysTo(QDate(2026, 12, 10)));
    TTimeStamp ts = DateTimeToTimeStamp(EncodeDate(1899, 12, 30) + EncodeTime(12, 0, 0, 0));
    // The timestamp's Date counts days from a different start, so day 0 maps to DateDelta. Time is
    // milliseconds since midnight: 12 * 3600 * 1000 = 43200000.
    EXPECT_EQ(ts.Date, DateDelta);
    EXPECT_EQ(ts.Time, 43200000);
    // The text form is the two numbers separated by one space. A single number, or text that is
    // not digits, fails to parse.
    EXPECT_EQ(TimeStampToText(ts), QStringLiteral("693594 43200000"));
    TTimeStamp back;
    EXPECT_TRUE(TextToTimeStamp(QStringLiteral("693594 43200000"), back));
    EXPECT_EQ(back, ts);
    EXPECT_FALSE(TextToTimeStamp(QStringLiteral("693594"), back));
    EXPECT_FALSE(TextToTimeStamp(QStringLiteral("a b"), back));
    // Before the epoch the fraction is still the time of day.
    TDateTime before = EncodeDate(1899, 12, 29) - EncodeTime(6, 0, 0, 0);
    // 29 Dec is -1, and taking off six hours gives -1.25. Its date is still 29 Dec, and its .25 is
    // read as 06:00, not as 18:00 of the day before.
    EXPECT_EQ(DateTimeToQDateTime(before), QDateTime(QDate(1899, 12, 29), QTime(6, 0)));
    EXPECT_EQ(QDateTimeToDateTime(QDateTime(QDate(1899, 12, 29), QTime(6, 0))), before);
}

TEST(DateTime, TextForms)
{
    TDateTime d;
    // Input with slashes parses, but output uses dots. 29 Feb 2024 exists; 30 Feb does not.
    EXPECT_TRUE(TryStrToDate(QStringLiteral("29/02/2024"), d));
    EXPECT_EQ(DateToStr(d), QStringLiteral("29.02.2024"));
    EXPECT_FALSE(TryStrToDate(QStringLiteral("30/02/2024"), d));
    // A blank mask with only separators is not a date.
    EXPECT_FALSE(TryStrToDate(QStringLiteral("  /  /    "), d));
    EXPECT_TRUE(TryStrToDateTime(QStringLiteral("01.03.2024 10:30"), d));
    // A time given without seconds is printed with ":00" added.
    EXPECT_EQ(DateTimeToStr(d), QStringLiteral("01.03.2024 10:30:00"));
    // The Str form throws EConvertError where the Try form returns false.
    EXPECT_THROW(StrToDate(QStringLiteral("x")), EConvertError);
}

TEST(Strings, TextNamesValuesAndCommaText)
{
    TStringList l;
    // CR LF and a lone LF both end a line. "c" has no '=', so it is a line with a name and no
    // value.
    l.SetText(QStringLiteral("a=1\r\nB=2\nc"));
    EXPECT_EQ(l.Count(), 3);
    // Names match regardless of case, so "b" finds "B=2".
    EXPECT_EQ(l.Values(QStringLiteral("b")), QStringLiteral("2"));
    l.SetValue(QStringLiteral("a"), QStringLiteral("9"));
    EXPECT_EQ(l[0], QStringLiteral("a=9"));
    // Setting an empty value for a name that is not present adds nothing, so the count stays 3.
    l.SetValue(QStringLiteral("c2"), QString());
    EXPECT_EQ(l.Count(), 3);
    // Text writes CR LF after every line, the last one included.
    EXPECT_EQ(l.Text(), QStringLiteral("a=9\r\nB=2\r\nc\r\n"));
    // A space after a comma is skipped, and a quoted item may hold spaces. A doubled quote is one
    // quote, and trailing commas leave empty items.
    l.SetCommaText(QStringLiteral("x, \"y z\",\"q\"\"\",,"));
    EXPECT_EQ(l.ToStringList(), (QStringList{"x", "y z", "q\"", "", ""}));
    // When written back, items with spaces or quotes are quoted again, and the space after the
    // first comma is gone.
    EXPECT_EQ(l.CommaText(), QStringLiteral("x,\"y z\",\"q\"\"\",,"));
}

// Any of CR LF, LF and CR ends a line; a break at the very end starts no empty line after it.
TEST(Strings, TextSplitsAtEveryKindOfLineBreak)
{
    const struct {
        const char* text;
        QStringList lines;
    } cases[] = {
        {"", {}},
        {"a", {"a"}},
        {"a\n", {"a"}},
        {"\n", {""}},
        {"a\n\n", {"a", ""}},
        {"a\r\nb\rc\nd", {"a", "b", "c", "d"}},
        {"\r\r\n", {"", ""}},
        {"\n\ra", {"", "", "a"}},
        {"1\n01/02/2025\n01/03/2025", {"1", "01/02/2025", "01/03/2025"}},
    };
    for (const auto& c : cases) {
        TStringList l;
        // Whole lists are compared, so an extra empty line at the end fails the case. "\n\r"
        // counts as two breaks; only CR followed by LF pairs up.
        l.SetText(QString::fromLatin1(c.text));
        EXPECT_EQ(l.ToStringList(), c.lines) << c.text;
    }
}

TEST(Strings, SortedListsAndChangeEvents)
{
    TStringList l;
    int changes = 0;
    l.OnChange = [&](TStrings*) { ++changes; };
    l.SetSorted(true);
    l.Add(QStringLiteral("б"));
    l.Add(QStringLiteral("А"));
    l.Add(QStringLiteral("а"));  // duplicate without case: ignored
    EXPECT_EQ(l.ToStringList(), (QStringList{"А", "б"}));
    l.SetDuplicates(dupError);
    // With dupError a duplicate that differs only in case throws. Insert at a given position
    // throws on any sorted list.
    EXPECT_THROW(l.Add(QStringLiteral("Б")), EListError);
    EXPECT_THROW(l.Insert(0, QStringLiteral("x")), EListError);
    // Only the two adds that went in fired OnChange; the ignored and refused ones did not.
    EXPECT_EQ(changes, 2);
    l.BeginUpdate();
    l.Clear();
    // Changes made between BeginUpdate and EndUpdate produce a single OnChange, at EndUpdate.
    l.EndUpdate();
    EXPECT_EQ(changes, 3);
}

namespace {
// Records every notification it receives, then lets TComponent handle it as usual.
struct Watcher : TComponent {
    using TComponent::TComponent;
    std::vector<std::pair<TComponent*, TOperation>> seen;
    void Notification(TComponent* c, TOperation op) override
    {
        seen.emplace_back(c, op);
        TComponent::Notification(c, op);
    }
};
}  // namespace

TEST(Component, OwnershipAndNotifications)
{
    auto* owner = new Watcher(nullptr);
    auto* a = new Watcher(owner);
    auto* b = new Watcher(owner);
    a->SetName(QStringLiteral("A"));
    // Names are unique within one owner regardless of case, and FindComponent also ignores case.
    EXPECT_THROW(b->SetName(QStringLiteral("a")), EInvalidOperation);
    EXPECT_EQ(owner->FindComponent(QStringLiteral("a")), a);
    Watcher outsider(nullptr);
    // b's removal is also sent to outsider, which has no ownership link to b.
    outsider.FreeNotification(b);
    // Only the address is compared; the object is gone by then.
    const auto gone = reinterpret_cast<std::uintptr_t>(static_cast<TComponent*>(b));
    delete b;  // owner, sibling a and the outsider each hear of it
    EXPECT_EQ(owner->ComponentCount(), 1);
    for (const Watcher* heard : {static_cast<const Watcher*>(a), static_cast<const Watcher*>(&outsider)}) {
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(heard->seen.back().first), gone);
        EXPECT_EQ(heard->seen.back().second, opRemove);
    }
    delete owner;  // frees a
}
