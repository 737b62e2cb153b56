#pragma once
// A box a date is typed into (not bound to a field): it checks its own text whenever it is left
// or the window asks its controls to hand over what they hold, so no window checks it again
// before it reads it.

#include "platform/toolkit/gui/MaskEdit.h"

class TDateEdit : public TMaskEdit {
    Q_OBJECT
public:
    explicit TDateEdit(QWidget* parent = nullptr);
    // True when the box holds a date or is empty; else "Невалидна дата !" is shown and the box
    // takes the focus back with its text selected.
    bool HandOver() override;
};
