/*
 * Remembers the id and the chosen field texts of a dataset's current row. Later it reads the same
 * fields back by that id through the data module's RowTexts, so a caller can tell whether the
 * stored row still matches before it writes.
 */
#include "app/windows/ShownRow.h"

#include "app/datamodule/DModule.h"
#include "platform/toolkit/DataSet.h"
#include "platform/toolkit/Fields.h"

#include <utility>

TShownRow::TShownRow(QString table, QStringList fields) : table_(std::move(table)), fields_(std::move(fields)) {}

void TShownRow::Note(TDataSet* dataset)
{
    id_.clear();
    values_.clear();
    // A closed or empty dataset, or a row still being inserted, leaves nothing noted, and
    // StillStored then answers true.
    if (!dataset->Active() || dataset->IsEmpty() || dataset->State() == dsInsert) return;
    id_ = dataset->FieldByName(QStringLiteral("id"))->AsString();
    for (const QString& field : fields_) values_ << dataset->FieldByName(field)->AsString();
}

bool TShownRow::StillStored() const
{
    if (id_.isEmpty()) return true;
    // A row removed meanwhile reads as no values: changed too.
    return DM->RowTexts(QStringLiteral("SELECT %1 FROM %2 WHERE id=:id").arg(fields_.join(QStringLiteral(", ")), table_),
                        {{QStringLiteral("id"), TVariant(id_.toInt())}}) == values_;
}
