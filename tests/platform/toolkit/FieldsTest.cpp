/*
 * Tests for the data-aware field layer: field type numbering and sizes, value conversion, native
 * buffer layout, text events and formats, and validation messages. The tests also cover field and
 * index definitions, BCD arithmetic and blob fields. Most tests build a dataset through MakeTypes,
 * which leaves an appended record open. Each field can then be written and read back without
 * posting. Field objects come from FieldByName and are owned by the dataset, so the raw pointers
 * are only valid while it stays open.
 */
#include "platform/toolkit/Fields.h"
#include "platform/toolkit/Streams.h"
#include "platform/toolkit/VectorDataSet.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

// One field of each kind that has native data, in an open dataset standing in an edit.
std::unique_ptr<VectorDataSet> MakeTypes()
{
    // Every field is added before Open, because Open builds the field objects from these
    // definitions. Append then opens a record, so the setters are accepted without a separate
    // Edit.
    auto ds = std::make_unique<VectorDataSet>();
    ds->SetName(QStringLiteral("Types"));
    ds->FieldDefs().Add(QStringLiteral("s"), ftString, 5);
    ds->FieldDefs().Add(QStringLiteral("i"), ftInteger);
    ds->FieldDefs().Add(QStringLiteral("si"), ftSmallint);
    ds->FieldDefs().Add(QStringLiteral("w"), ftWord);
    ds->FieldDefs().Add(QStringLiteral("b"), ftBoolean);
    ds->FieldDefs().Add(QStringLiteral("f"), ftFloat);
    ds->FieldDefs().Add(QStringLiteral("c"), ftCurrency);
    ds->FieldDefs().Add(QStringLiteral("d"), ftDate);
    ds->FieldDefs().Add(QStringLiteral("t"), ftTime);
    ds->FieldDefs().Add(QStringLiteral("dt"), ftDateTime);
    ds->FieldDefs().Add(QStringLiteral("li"), ftLargeint);
    ds->FieldDefs().Add(QStringLiteral("bcd"), ftBCD, 2);
    ds->FieldDefs().Add(QStringLiteral("by"), ftBytes, 4);
    ds->FieldDefs().Add(QStringLiteral("vb"), ftVarBytes, 6);
    ds->FieldDefs().Add(QStringLiteral("ai"), ftAutoInc);
    ds->Open();
    ds->Append();
    return ds;
}

// Converts the short Latin-1 test names so each test line can reach a field with a plain C string.
TField* F(TDataSet& ds, const char* name) { return ds.FieldByName(QString::fromLatin1(name)); }

}  // namespace

TEST(Fields, TypeNumbersAndNamesAreFixed)
{
    // The numeric values of the type enumerators are pinned, so reordering the enum breaks this
    // test.
    EXPECT_EQ(int(ftString), 1);
    EXPECT_EQ(int(ftBCD), 8);
    EXPECT_EQ(int(ftAutoInc), 14);
    EXPECT_EQ(int(ftWideString), 24);
    EXPECT_EQ(int(ftGuid), 35);
    EXPECT_EQ(FieldTypeName(ftSmallint), QStringLiteral("SmallInt"));
    EXPECT_EQ(FieldTypeName(ftIDispatch), QStringLiteral("Dispatch"));
    EXPECT_EQ(FieldTypeName(ftGuid), QStringLiteral("Guid"));
    // A string of size 10 takes 22 bytes: (10 + 1) two-byte units, the extra unit being the
    // terminator seen in NativeLayoutIsTheDocumentedOne.
    EXPECT_EQ(FieldDataSize(ftString, 10), 22);
    EXPECT_EQ(FieldDataSize(ftBoolean, 0), 2);
    EXPECT_EQ(FieldDataSize(ftDate, 0), 4);
    EXPECT_EQ(FieldDataSize(ftDateTime, 0), 8);
    EXPECT_EQ(FieldDataSize(ftBCD, 0), 34);
    // A var-bytes field of size 6 takes two bytes more than its size. Blob types report 0 because
    // their data lives outside the record buffer.
    EXPECT_EQ(FieldDataSize(ftVarBytes, 6), 8);
    EXPECT_EQ(FieldDataSize(ftMemo, 0), 0);
    EXPECT_TRUE(IsBlobType(ftMemo));
    EXPECT_FALSE(IsBlobType(ftBytes));
}

TEST(Fields, ConversionsBetweenTypes)
{
    auto ds = MakeTypes();
    struct Case {
        const char* field;
        QString text;      // written with AsString
        QString asString;  // read back
        double asFloat;
        qint64 asLargeInt;
    };
    const std::vector<Case> cases = {
        {"s", QStringLiteral("Иван Петров"), QStringLiteral("Иван "), 0, 0},
        {"i", QStringLiteral(" 42 "), QStringLiteral("42"), 42, 42},
        {"si", QStringLiteral("-300"), QStringLiteral("-300"), -300, -300},
        {"w", QStringLiteral("65535"), QStringLiteral("65535"), 65535, 65535},
        {"f", QStringLiteral("2,5"), QStringLiteral("2.5"), 2.5, 3},
        {"c", QStringLiteral("10.125"), QStringLiteral("10.125"), 10.125, 10},
        {"li", QStringLiteral("9000000000"), QStringLiteral("9000000000"), 9e9, 9000000000LL},
        {"bcd", QStringLiteral("12.345"), QStringLiteral("12.35"), 12.35, 0},
        {"d", QStringLiteral("31.01.2005"), QStringLiteral("31.01.2005"), 38383, 0},
        {"dt", QStringLiteral("31.01.2005 12:00"), QStringLiteral("31.01.2005 12:00:00"), 38383.5, 0},
        {"t", QStringLiteral("06:00"), QStringLiteral("06:00:00"), 0.25, 0},
    };
    // Each case writes text, checks the text and numeric reads, then clears the field with a null
    // string and expects the field to be null again.
    for (const Case& c : cases) {
        TField* f = F(*ds, c.field);
        f->SetAsString(c.text);
        EXPECT_EQ(f->AsString(), c.asString) << c.field;
        // A string field's text is not numeric, so its AsFloat check is skipped.
        if (c.field != std::string("s")) {
            EXPECT_DOUBLE_EQ(f->AsFloat(), c.asFloat) << c.field;
        }
        // A zero asLargeInt marks cases whose AsLargeInt is not checked, which covers the BCD,
        // date and time fields.
        if (c.asLargeInt != 0) {
            EXPECT_EQ(f->AsLargeInt(), c.asLargeInt) << c.field;
        }
        EXPECT_FALSE(f->IsNull()) << c.field;
        f->SetAsString(QString());
        EXPECT_TRUE(f->IsNull()) << c.field;
        EXPECT_TRUE(f->AsVariant().IsNull()) << c.field;
    }
    F(*ds, "b")->SetAsString(QStringLiteral("yes"));
    EXPECT_TRUE(F(*ds, "b")->AsBoolean());
    EXPECT_EQ(F(*ds, "b")->AsString(), QStringLiteral("True"));
    F(*ds, "b")->SetAsInteger(0);
    EXPECT_EQ(F(*ds, "b")->AsString(), QStringLiteral("False"));
    // An integer field rounds when given a float: 12.7 is stored as 13. The float case above
    // likewise gives 3 for 2.5.
    F(*ds, "i")->SetAsFloat(12.7);
    EXPECT_EQ(F(*ds, "i")->AsInteger(), 13);
    F(*ds, "f")->SetAsVariant(TVariant(QStringLiteral("1.25")));
    EXPECT_EQ(F(*ds, "f")->AsVariant(), TVariant(1.25));
    // A currency field keeps its Currency variant type even when set from a plain number. Its
    // display text shows two decimals.
    F(*ds, "c")->SetAsFloat(3);
    EXPECT_EQ(F(*ds, "c")->AsVariant().Type(), TVarType::Currency);
    EXPECT_EQ(F(*ds, "c")->DisplayText(), QStringLiteral("3.00"));
    // A date field drops the fraction of the day, so 38383.75 reads back as 38383.0.
    F(*ds, "d")->SetAsVariant(TVariant::FromDate(38383.75));
    EXPECT_EQ(F(*ds, "d")->AsDateTime(), 38383.0);
}

// A string field reads back what it holds whatever its size: short fields are read through a
// buffer of fixed length, long ones straight into the text.
TEST(Fields, StringFieldsOfEverySizeReadBackTheirText)
{
    VectorDataSet ds;
    // These sizes sit around 255 and 256, so both ways of reading the text (a fixed buffer and
    // reading straight into the text) are exercised.
    const std::vector<int> sizes = {1, 40, 255, 256, 257, 1000};
    for (const int size : sizes)
        ds.FieldDefs().Add(QStringLiteral("s%1").arg(size), ftString, size);
    ds.Open();
    ds.Append();
    for (const int size : sizes) {
        TField* f = ds.FieldByName(QStringLiteral("s%1").arg(size));
        const QString full(size, QLatin1Char('x'));
        struct Case {
            QString written;
            QString read;
        };
        // Text longer than the size is cut to the size. A single non-ASCII character fits every
        // size. For size 1, "abc" reads back as "a".
        const std::vector<Case> cases = {
            {full, full},
            {full + QStringLiteral("yz"), full},
            {QStringLiteral("Ж"), QStringLiteral("Ж")},
            {QStringLiteral("abc"), QStringLiteral("abc").left(size)},
        };
        for (const Case& c : cases) {
            f->SetAsString(c.written);
            EXPECT_EQ(f->AsString(), c.read) << size << " " << c.written.size();
        }
        // After Clear, AsString gives a null QString, not merely an empty one.
        f->Clear();
        EXPECT_TRUE(f->AsString().isNull()) << size;
    }
}

// A bad value is said in the field's name, never the dataset's: its display label, or while a
// control hands it the value, the words of that control.
TEST(Fields, BadValuesAreRefusedWithTheFieldsName)
{
    auto ds = MakeTypes();
    struct Case {
        const char* field;
        QString text;
        QString message;  // %1: the name the field goes by
    };
    const std::vector<Case> cases = {
        {"i", QStringLiteral("12x"), QStringLiteral("'12x' is not a valid integer value for field '%1'")},
        {"si", QStringLiteral("40000"),
         QStringLiteral("40000 is not a valid value for field '%1'. The allowed range is -32768 to 32767")},
        {"w", QStringLiteral("-1"), QStringLiteral("-1 is not a valid value for field '%1'. The allowed range is 0 to 65535")},
        {"f", QStringLiteral("abc"), QStringLiteral("'abc' is not a valid floating point value for field '%1'")},
        {"b", QStringLiteral("maybe"), QStringLiteral("'maybe' is not a valid boolean value for field '%1'")},
    };
    enum TNaming { ByFieldName, ByDisplayLabel, ByControl };
    for (const TNaming naming : {ByFieldName, ByDisplayLabel, ByControl}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.field) + " " + std::to_string(int(naming)));
            TField* field = F(*ds, c.field);
            // An empty display label makes the field fall back to its own name in messages.
            field->SetDisplayLabel(naming == ByFieldName ? QString() : QStringLiteral("Етикет"));
            const QString name = naming == ByFieldName ? QString::fromLatin1(c.field)
                                 : naming == ByDisplayLabel ? QStringLiteral("Етикет")
                                                            : QStringLiteral("Дост. цена");
            try {
                // The naming object exists only inside the try block. While it lives, refused
                // values are reported under the control's words. Once it is destroyed, DisplayName
                // goes back to the label or field name.
                const TFieldNaming named(field, naming == ByControl ? QStringLiteral("Дост. цена") : QString());
                field->SetAsString(c.text);
                ADD_FAILURE() << c.field;
            } catch (const EDatabaseError& e) {
                EXPECT_EQ(e.Message(), c.message.arg(name));
            }
            // The field was null after Append, and a refused value leaves it that way.
            EXPECT_TRUE(field->IsNull()) << c.field;
            // The control's words last only while it hands over its value.
            EXPECT_EQ(field->DisplayName(), naming == ByFieldName ? QString::fromLatin1(c.field) : QStringLiteral("Етикет"));
            field->SetDisplayLabel(QString());
        }
    }
    // An impossible calendar date raises EConvertError rather than EDatabaseError.
    EXPECT_THROW(F(*ds, "d")->SetAsString(QStringLiteral("30.02.2005")), EConvertError);
    try {
        F(*ds, "d")->AsBoolean();
        FAIL();
    } catch (const EDatabaseError& e) {
        // A wrong-type access is reported with the dataset's name as prefix, unlike the value
        // errors above, which name only the field.
        EXPECT_EQ(e.Message(), QStringLiteral("Types: Cannot access field 'd' as type Boolean"));
    }
    auto* i = static_cast<TIntegerField*>(F(*ds, "i"));
    // The bounds are inclusive: 11 is refused and 10 is accepted.
    i->SetMinValue(1);
    i->SetMaxValue(10);
    EXPECT_THROW(i->SetAsInteger(11), EDatabaseError);
    i->SetAsInteger(10);
    EXPECT_EQ(i->AsInteger(), 10);
}

TEST(Fields, NativeLayoutIsTheDocumentedOne)
{
    auto ds = MakeTypes();
    F(*ds, "s")->SetAsString(QStringLiteral("Aб"));
    // A size-5 string needs 6 UTF-16 units: five characters and the terminator.
    char16_t text[6] = {};
    ASSERT_TRUE(F(*ds, "s")->GetData(text));
    EXPECT_EQ(text[0], u'A');
    EXPECT_EQ(text[1], u'б');
    EXPECT_EQ(text[2], u'\0');

    F(*ds, "b")->SetAsBoolean(true);
    qint16 flag = 0;
    F(*ds, "b")->GetData(&flag);
    EXPECT_EQ(flag, 1);
    // The native flag is written as 1 for true, but any nonzero flag, here -1, reads back as true.
    flag = -1;
    F(*ds, "b")->SetData(&flag);
    EXPECT_TRUE(F(*ds, "b")->AsBoolean());

    F(*ds, "dt")->SetAsDateTime(EncodeDate(2005, 1, 31) + 0.5);
    double msecs = 0;
    F(*ds, "dt")->GetData(&msecs);
    // A date-time is stored as milliseconds counted from DateDelta days before day 0. Noon of day
    // 38383 gives (DateDelta + 38383) times MSecsPerDay, plus half a day.
    EXPECT_EQ(msecs, (double(DateDelta) + 38383) * MSecsPerDay + MSecsPerDay / 2);
    qint32 days = 0;
    // Day 0 of the date scale is stored natively as DateDelta.
    F(*ds, "d")->SetAsDateTime(EncodeDate(1899, 12, 30));
    F(*ds, "d")->GetData(&days);
    EXPECT_EQ(days, DateDelta);
    qint32 ms = 0;
    // A time is stored as milliseconds since midnight: one second and 500 ms gives 1500.
    F(*ds, "t")->SetAsDateTime(EncodeTime(0, 0, 1, 500));
    F(*ds, "t")->GetData(&ms);
    EXPECT_EQ(ms, 1500);
    TBcd bcd;
    // The BCD field's size 2 sets its scale, so "-1.5" comes back padded as "-1.50".
    F(*ds, "bcd")->SetAsString(QStringLiteral("-1.5"));
    F(*ds, "bcd")->GetData(&bcd);
    EXPECT_EQ(BcdToStr(bcd), QStringLiteral("-1.50"));

    // Fixed bytes are padded with zeros up to the size of 4. Var-bytes are cut down to their size
    // of 6.
    F(*ds, "by")->SetAsBytes(QByteArray("\x01\x02", 2));
    EXPECT_EQ(F(*ds, "by")->AsBytes(), QByteArray("\x01\x02\x00\x00", 4));
    F(*ds, "vb")->SetAsBytes(QByteArray("abcdefgh"));
    EXPECT_EQ(F(*ds, "vb")->AsBytes(), QByteArray("abcdef"));
}

TEST(Fields, TextEventsValidationAndDisplay)
{
    auto ds = MakeTypes();
    TField* s = F(*ds, "s");
    // The display flag tells the two reads apart: DisplayText gets angle brackets and Text gets
    // square brackets.
    s->OnGetText = [](TField* f, QString& text, bool display) { text = (display ? "<" : "[") + f->AsString() + (display ? ">" : "]"); };
    // SetText goes through OnSetText, which writes the upper-cased value with SetAsString.
    s->OnSetText = [](TField* f, const QString& text) { f->SetAsString(text.toUpper()); };
    s->SetText(QStringLiteral("ab"));
    EXPECT_EQ(s->AsString(), QStringLiteral("AB"));
    EXPECT_EQ(s->DisplayText(), QStringLiteral("<AB>"));
    EXPECT_EQ(s->Text(), QStringLiteral("[AB]"));

    TField* i = F(*ds, "i");
    i->OnValidate = [](TField* f) {
        if (f->AsInteger() < 0) throw EDatabaseError(QStringLiteral("negative"));
    };
    i->SetAsInteger(5);
    // OnValidate throwing rejects the value and keeps the previous 5.
    EXPECT_THROW(i->SetAsInteger(-5), EDatabaseError);
    EXPECT_EQ(i->AsInteger(), 5);
    int changes = 0;
    // OnChange fires once for each accepted assignment.
    i->OnChange = [&](TField*) { ++changes; };
    i->SetAsInteger(6);
    EXPECT_EQ(changes, 1);

    static_cast<TFloatField*>(F(*ds, "f"))->SetDisplayFormat(QStringLiteral("#,##0.00"));
    F(*ds, "f")->SetAsFloat(1234567.891);
    EXPECT_EQ(F(*ds, "f")->DisplayText(), QStringLiteral("1,234,567.89"));
    // With no edit format set, Text uses the display format as well.
    EXPECT_EQ(F(*ds, "f")->Text(), QStringLiteral("1,234,567.89"));
    static_cast<TFloatField*>(F(*ds, "f"))->SetEditFormat(QStringLiteral("0.0"));
    EXPECT_EQ(F(*ds, "f")->Text(), QStringLiteral("1234567.9"));
    // The part after the semicolon formats negative numbers for display. Text keeps the edit
    // format "0.0" and so shows "-4.0".
    static_cast<TFloatField*>(F(*ds, "f"))->SetDisplayFormat(QStringLiteral("0.00;(0.00)"));
    F(*ds, "f")->SetAsFloat(-4);
    EXPECT_EQ(F(*ds, "f")->DisplayText(), QStringLiteral("(4.00)"));
    EXPECT_EQ(F(*ds, "f")->Text(), QStringLiteral("-4.0"));
    static_cast<TDateTimeField*>(F(*ds, "dt"))->SetDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    F(*ds, "dt")->SetAsDateTime(EncodeDate(2024, 2, 29));
    EXPECT_EQ(F(*ds, "dt")->DisplayText(), QStringLiteral("2024-02-29"));
    s->SetDisplayLabel(QStringLiteral("Name"));
    EXPECT_EQ(s->DisplayName(), QStringLiteral("Name"));
    // A string field's display width defaults to its size, 5.
    EXPECT_EQ(s->DisplayWidth(), 5);
}

TEST(Fields, AssignValueCopiesNullToo)
{
    auto ds = MakeTypes();
    F(*ds, "i")->SetAsInteger(3);
    // Copying between integer and smallint fields goes through the value. Copying a null source
    // makes the target null rather than zero.
    F(*ds, "si")->AssignValue(F(*ds, "i"));
    EXPECT_EQ(F(*ds, "si")->AsInteger(), 3);
    F(*ds, "i")->Clear();
    F(*ds, "si")->AssignValue(F(*ds, "i"));
    EXPECT_TRUE(F(*ds, "si")->IsNull());
}

TEST(Fields, ReadOnlyFieldAndFieldsListChecks)
{
    auto ds = MakeTypes();
    F(*ds, "ai")->SetReadOnly(true);
    EXPECT_FALSE(F(*ds, "ai")->CanModify());
    EXPECT_TRUE(F(*ds, "i")->CanModify());
    TStringField extra;
    extra.SetFieldName(QStringLiteral("s"));
    try {
        extra.SetDataSet(ds.get());
        FAIL();
    } catch (const EDatabaseError& e) {
        // Fields cannot be attached while the dataset is open. The message carries the dataset's
        // name.
        EXPECT_EQ(e.Message(), QStringLiteral("Types: Cannot perform this operation on an open dataset"));
    }
    // Cancel drops the appended record before Close.
    ds->Cancel();
    ds->Close();
    // Closing frees the fields created from the definitions, so the count drops to 0.
    EXPECT_EQ(ds->FieldCount(), 0);
    EXPECT_FALSE(ds->DefaultFields());
    extra.SetDataSet(ds.get());
    EXPECT_EQ(ds->FieldCount(), 1);
    TStringField duplicate;
    // The duplicate check ignores case: "S" clashes with the existing "s".
    duplicate.SetFieldName(QStringLiteral("S"));
    try {
        duplicate.SetDataSet(ds.get());
        FAIL();
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Types: Duplicate field name 'S'"));
    }
}

TEST(FieldDefs, AddFindAndCreateFields)
{
    VectorDataSet ds;
    ds.SetName(QStringLiteral("Defs"));
    TFieldDef* name = ds.FieldDefs().Add(QStringLiteral("name"), ftString, 30, true);
    ds.FieldDefs().Add(QStringLiteral("amount"), ftBCD, 2)->SetPrecision(10);
    // Field numbers start at 1 and follow the order in which definitions are added. Find ignores
    // case.
    EXPECT_EQ(name->FieldNo(), 1);
    EXPECT_EQ(ds.FieldDefs().Find(QStringLiteral("AMOUNT"))->FieldNo(), 2);
    EXPECT_TRUE(name->Required());
    // Adding a definition whose name differs only in case is refused.
    EXPECT_THROW(ds.FieldDefs().Add(QStringLiteral("Name"), ftInteger), EDatabaseError);
    try {
        ds.FieldDefs().Find(QStringLiteral("x"));
        FAIL();
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Defs: Field 'x' not found"));
    }
    // Open creates the fields, copying size, required flag, field number and BCD precision from
    // each definition. Each definition then points at its field.
    ds.Open();
    auto* f = dynamic_cast<TStringField*>(ds.FieldByName(QStringLiteral("name")));
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->Size(), 30);
    EXPECT_TRUE(f->Required());
    EXPECT_EQ(f->FieldNo(), 1);
    EXPECT_EQ(dynamic_cast<TBCDField*>(ds.FieldByName(QStringLiteral("amount")))->Precision(), 10);
    EXPECT_TRUE(ds.DefaultFields());
    EXPECT_EQ(name->Field(), f);
    ds.Close();
    EXPECT_EQ(ds.FieldCount(), 0);
    // A variant field type has no field class, so creating one throws.
    EXPECT_THROW(CreateFieldOfType(ftVariant, nullptr), EDatabaseError);
}

TEST(IndexDefs, FindByNameAndByFields)
{
    VectorDataSet ds;
    TIndexDefs& defs = ds.IndexDefs();
    defs.Add(QStringLiteral("PrimaryKey"), QStringLiteral("id"), ixPrimary | ixUnique);
    defs.Add(QStringLiteral("ByName"), QStringLiteral("last;first"), ixCaseInsensitive);
    TIndexDef* byDate = defs.Add(QStringLiteral("ByDate"), QStringLiteral("day;last"), ixDescending);
    byDate->SetDescFields(QStringLiteral("day"));
    // IndexOf ignores case and counts from 0, so ByName, the second index added, gives 1.
    EXPECT_EQ(defs.IndexOf(QStringLiteral("byname")), 1);
    EXPECT_EQ(defs.Find(QStringLiteral("PRIMARYKEY"))->Options(), ixPrimary | ixUnique);
    EXPECT_THROW(defs.Find(QStringLiteral("none")), EDatabaseError);
    // A leading part of an index's fields matches. Passing true finds only the case-insensitive
    // index. "day" finds nothing with true because ByDate lacks that option, and "first" finds
    // nothing because it is not a leading field.
    EXPECT_EQ(defs.GetIndexForFields(QStringLiteral("last"), false)->Name(), QStringLiteral("ByName"));
    EXPECT_EQ(defs.GetIndexForFields(QStringLiteral("LAST;First"), true)->Name(), QStringLiteral("ByName"));
    EXPECT_EQ(defs.GetIndexForFields(QStringLiteral("day"), true), nullptr);
    EXPECT_EQ(defs.GetIndexForFields(QStringLiteral("first"), false), nullptr);
    // FindIndexForFields throws where GetIndexForFields would give null.
    EXPECT_THROW(defs.FindIndexForFields(QStringLiteral("first")), EDatabaseError);
    EXPECT_EQ(defs.FindIndexForFields(QStringLiteral("day;last"))->DescFields(), QStringLiteral("day"));
    EXPECT_THROW(defs.Add(QStringLiteral("bydate"), QStringLiteral("x"), {}), EDatabaseError);
}

TEST(Bcd, TextAndNumberForms)
{
    // Leading zeros are dropped while trailing decimals stay, and a negative zero prints without
    // its sign.
    EXPECT_EQ(BcdToStr(StrToBcd(QStringLiteral("0012.3400"))), QStringLiteral("12.3400"));
    EXPECT_EQ(BcdToStr(StrToBcd(QStringLiteral("-0.00"))), QStringLiteral("0.00"));
    EXPECT_EQ(BcdToStr(DoubleToBcd(-7.125)), QStringLiteral("-7.125"));
    // With four decimals, 2/3 rounds up to 0.6667.
    EXPECT_EQ(BcdToStr(DoubleToBcd(2.0 / 3.0, 4)), QStringLiteral("0.6667"));
    EXPECT_DOUBLE_EQ(BcdToDouble(StrToBcd(QStringLiteral("123456.75"))), 123456.75);
    EXPECT_THROW(StrToBcd(QStringLiteral("1.2.3")), EConvertError);
    // Text with a second decimal point, or with 70 digits, is refused.
    EXPECT_THROW(StrToBcd(QString(70, QLatin1Char('9'))), EConvertError);
}

TEST(BlobFields, ValuesTravelThroughTheDataSetsBlobStream)
{
    VectorDataSet ds;
    ds.FieldDefs().Add(QStringLiteral("note"), ftMemo);
    ds.FieldDefs().Add(QStringLiteral("photo"), ftGraphic);
    ds.Open();
    auto* note = dynamic_cast<TMemoField*>(ds.FieldByName(QStringLiteral("note")));
    auto* photo = dynamic_cast<TBlobField*>(ds.FieldByName(QStringLiteral("photo")));
    ASSERT_NE(note, nullptr);
    ASSERT_NE(photo, nullptr);
    ds.Append();
    // Blob values are written while the record is in Append and travel through the dataset's blob
    // stream. After Post they read back unchanged.
    note->SetAsString(QStringLiteral("Смяна на масло\r\nфилтър"));
    TMemoryStream picture(QByteArray("\xFF\xD8\x00\x01", 4));
    photo->LoadFromStream(picture);
    ds.Post();
    EXPECT_EQ(note->AsString(), QStringLiteral("Смяна на масло\r\nфилтър"));
    // Memo fields show a fixed placeholder as display text instead of their contents.
    EXPECT_EQ(note->DisplayText(), QStringLiteral("(MEMO)"));
    EXPECT_EQ(photo->AsBytes(), QByteArray("\xFF\xD8\x00\x01", 4));
    EXPECT_EQ(photo->BlobSize(), 4);
    TMemoryStream out;
    photo->SaveToStream(out);
    EXPECT_EQ(out.Bytes(), QByteArray("\xFF\xD8\x00\x01", 4));
    // Outside Edit or Append, a blob write is refused.
    EXPECT_THROW(note->SetAsString(QStringLiteral("x")), EDatabaseError);
    ds.Edit();
    note->Clear();
    EXPECT_TRUE(note->IsNull());
    // Cancel discards the Clear, and the posted text returns.
    ds.Cancel();
    EXPECT_EQ(note->AsString().left(5), QStringLiteral("Смяна"));
    EXPECT_TRUE(note->IsBlob());
    EXPECT_EQ(note->AsVariant(), TVariant(QStringLiteral("Смяна на масло\r\nфилтър")));
}
