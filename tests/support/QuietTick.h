#pragma once
// A tick box set as a test's precondition, without its click handler's questions.

#include "platform/toolkit/gui/StandardControls.h"

#include <QSignalBlocker>

inline void Tick(TCheckBox* box, bool checked)
{
    const QSignalBlocker quiet(box);
    box->setChecked(checked);
}
