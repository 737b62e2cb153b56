#pragma once
// How the report turns values into printed text: numbers by their mask (the toolkit's, as a
// field's display format), and the plain text of every value kind.

#include "platform/toolkit/Variant.h"

#include <QString>

// A value's printed text: Null and Empty as empty text, numbers by the mask (or the shortest
// exact form without one), dates as "dd.MM.yyyy" (with the time when it has one), booleans as
// "True"/"False".
QString FormatValue(const TVariant& value, const QString& mask = QString());
