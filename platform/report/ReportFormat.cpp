/*
 * Turns a variant into report text by its type: nothing for Empty and Null, fixed words for
 * booleans, DateTimeToStr for dates, FormatNumberByMask for numbers, and AsString for anything
 * else.
 */
#include "platform/report/ReportFormat.h"

#include "platform/toolkit/DateTime.h"
#include "platform/toolkit/NumberMask.h"

QString FormatValue(const TVariant& value, const QString& mask)
{
    switch (value.Type()) {
    case TVarType::Empty:
    case TVarType::Null:
        return {};
    case TVarType::Boolean:
        return value.AsBoolean() ? QStringLiteral("True") : QStringLiteral("False");
    case TVarType::Date:
        return DateTimeToStr(value.AsDateTime());
    case TVarType::Integer:
    case TVarType::Int64:
        // Integers without a mask print exactly from their 64-bit value; with a mask they take the
        // same float path as doubles.
        if (mask.isEmpty())
            return QString::number(value.AsInt64());
        return FormatNumberByMask(mask, value.AsFloat());
    case TVarType::Double:
    case TVarType::Currency:
        return FormatNumberByMask(mask, value.AsFloat());
    default:
        return value.AsString();
    }
}
