/*
 * Connects a control to its bound field: whether it may edit, starting an edit, the field's
 * display and edit text, storing typed text back, the length and characters the field accepts, and
 * the caption a label gives the control. StoreRefusingOnce runs a store with the field named by
 * that caption. Only the first failure is reported and later ones beep, and each ends in EAbort
 * with the focus back on the control.
 */
#include "platform/toolkit/gui/FieldBinding.h"

#include "platform/toolkit/DataSet.h"
#include "platform/toolkit/Exceptions.h"
#include "platform/toolkit/gui/Control.h"
#include "platform/toolkit/gui/StandardControls.h"

#include <QApplication>
#include <QWidget>

#include <algorithm>

namespace {

bool IsTextField(const TField* field)
{
    switch (field->DataType()) {
    case ftString:
    case ftFixedChar:
    case ftWideString:
    case ftMemo:
    case ftFmtMemo:
        return true;
    default:
        return false;
    }
}

// A caption as words: without its accelerator marks and the colon that leads to the value.
QString PlainWords(QString caption)
{
    static const QString kMark = QStringLiteral("\x01");
    // "&&" is parked in a marker so that dropping single '&' keeps a literal ampersand; "Save &&
    // &Close:" becomes "Save & Close:", and the trailing colon then goes.
    caption.replace(QStringLiteral("&&"), kMark).remove(QLatin1Char('&')).replace(kMark, QStringLiteral("&"));
    caption = caption.simplified();
    while (caption.endsWith(QLatin1Char(':'))) caption = caption.chopped(1).trimmed();
    return caption;
}

}  // namespace

bool TFieldBinding::CanEdit() const
{
    const TField* field = BoundField();
    return field && !ControlReadOnly() && field->CanModify();
}

bool TFieldBinding::BeginChange()
{
    if (!CanEdit()) return false;
    if (Editing()) return true;
    // changing_ holds only while StartEdit runs and is cleared even when it throws.
    changing_ = true;
    bool editing = false;
    try {
        editing = StartEdit();
    } catch (...) {
        changing_ = false;
        throw;
    }
    changing_ = false;
    return editing;
}

QString TFieldBinding::DisplayText() const
{
    const TField* field = BoundField();
    return field ? field->DisplayText() : QString();
}

QString TFieldBinding::EditText() const
{
    const TField* field = BoundField();
    return field ? field->Text() : QString();
}

void TFieldBinding::StoreText(const QString& text) const
{
    TField* field = BoundField();
    if (!field) return;
    // An empty text clears a non-text field that has no OnSetText handler rather than being set as
    // "", while text fields store the empty string.
    if (text.isEmpty() && !IsTextField(field) && !field->OnSetText)
        field->Clear();
    else
        field->SetText(text);
}

int TFieldBinding::MaxLength() const { return MaxLengthOf(BoundField()); }

int TFieldBinding::MaxLengthOf(const TField* field)
{
    if (!field) return 0;
    switch (field->DataType()) {
    case ftString:
    case ftFixedChar:
    case ftWideString:
        // Only string types report a length, and a negative Size gives 0.
        return std::max(0, field->Size());
    default:
        return 0;
    }
}

bool TFieldBinding::IsValidChar(QChar ch) const
{
    const TField* field = BoundField();
    return !field || field->IsValidChar(ch);
}

QString TFieldBinding::Caption(const QWidget* control) const
{
    if (!control) return QString();
    // The caption comes from the first label in the control's window whose FocusControl is this
    // control.
    for (const TLabel* label : control->window()->findChildren<TLabel*>())
        if (label->FocusControl() == control) return label->Caption();
    return QString();
}

void TFieldBinding::StoreRefusingOnce(QWidget* control, const std::function<void()>& store)
{
    try {
        const TFieldNaming naming(BoundField(), PlainWords(Caption(control)));
        store();
    } catch (const EAbort&) {
        // EAbort passes straight through, neither reported nor beeped.
        throw;
    } catch (const std::exception& error) {
        if (control) control->setFocus(Qt::OtherFocusReason);
        if (refusalSaid_) {
            QApplication::beep();
        } else {
            refusalSaid_ = true;
            ReportException(error);
        }
        throw EAbort();
    }
}
