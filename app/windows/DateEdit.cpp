/*
 * Checks the typed date on hand-over: empty or parseable text passes, anything else warns and
 * takes the focus back.
 */
#include "app/windows/DateEdit.h"

#include "app/windows/WindowServices.h"
#include "platform/toolkit/DateTime.h"

TDateEdit::TDateEdit(QWidget* parent) : TMaskEdit(parent) {}

bool TDateEdit::HandOver()
{
    TDateTime day = 0;
    if (IsEmptyDate(Text()) || TryStrToDate(Text(), day)) return true;
    ShowWarning(QStringLiteral("Невалидна дата !"), false);
    SetFocus();
    SelectAll();
    return false;
}
