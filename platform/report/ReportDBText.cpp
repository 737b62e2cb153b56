/*
 * Prints one field of a named data set inside a report band. SetDataSet keeps only the data set's
 * name and registers the set with the band's report; Check complains about a missing field name
 * and lets the print context check the field; PrintText reads the field through that context, as
 * text when there is no mask and through the number mask when the value is numeric.
 */
#include "platform/report/ReportDBText.h"

#include "platform/report/BandReport.h"
#include "platform/toolkit/DataSet.h"

#include "platform/report/ReportError.h"
#include "platform/report/ReportFormat.h"
#include "platform/toolkit/NumberMask.h"

#include <QCoreApplication>

TReportDBText::TReportDBText(TReportBand* band) : TReportText(band) {}

void TReportDBText::SetDataSet(TDataSet* dataSet)
{
    // A null data set clears the name; registering with the report needs both a band and its
    // report.
    dataSetName_ = dataSet ? dataSet->Name() : QString();
    TReportBand* band = Band();
    if (dataSet && band && band->Report())
        band->Report()->AddDataSet(dataSet);
}

void TReportDBText::Check(const TPrintContext& context)
{
    if (dataField_.isEmpty())
        ReportError(Name(), QCoreApplication::translate("Report", "No data field is given"));
    try {
        // A failed check is reported again under this element's name.
        context.CheckField(dataSetName_, dataField_);
    } catch (const EReportError& e) {
        ReportError(Name(), e.Message());
    }
}

QString TReportDBText::PrintText(const TPrintContext& context)
{
    try {
        // Without a mask the context's own text for the field is used; with one, only numeric
        // values go through the mask and others fall back to FormatValue.
        if (mask_.isEmpty())
            return context.FieldText(dataSetName_, dataField_);
        const TVariant value = context.FieldValue(dataSetName_, dataField_);
        if (value.IsNumeric())
            return FormatNumberByMask(mask_, value.AsFloat());
        return FormatValue(value);
    } catch (const EReportError& e) {
        ReportError(Name(), e.Message());
    }
}
