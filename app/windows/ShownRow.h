#pragma once
// What a window showed of one stored row, to tell whether another station changed the row
// since: the fields another station's write changes, noted as shown and read again from the
// file before the window writes.

#include <QString>
#include <QStringList>

class TDataSet;

class TShownRow {
public:
    // The row of `table` keyed by its "id", by the named fields.
    TShownRow(QString table, QStringList fields);

    // The current row of `dataset` as it shows it now; none when it has no row.
    void Note(TDataSet* dataset);
    // Whether the file still holds the row as noted; true when none was noted.
    bool StillStored() const;

private:
    QString table_;
    QStringList fields_;
    QString id_;
    QStringList values_;
};
