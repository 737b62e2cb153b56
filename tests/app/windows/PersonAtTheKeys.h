#pragma once
// A person at the keyboard and the mouse, offscreen: real Qt key and mouse events, one at a
// time at a person's pace, always to whatever has the focus or lies under the pointer.

#include "ProgramFixture.h"

#include "platform/toolkit/Fields.h"
#include "platform/toolkit/gui/DBGrid.h"

#include <QApplication>
#include <QTest>

namespace person {

constexpr int kPace = 90;  // milliseconds between two keys of a person typing

// A click at `point` of `widget` lands on the topmost child there; a click in a window that is
// not the active one makes it active first.
inline void ClickAt(QWidget* widget, QPoint point)
{
    if (!widget->isActiveWindow()) {
        widget->window()->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(widget->window()));
    }
    if (QWidget* hit = widget->childAt(point)) {
        point = hit->mapFrom(widget, point);
        widget = hit;
    }
    QTest::mouseClick(widget, Qt::LeftButton, {}, point);
    QTest::qWait(kPace);
}

inline void Click(QWidget* widget) { ClickAt(widget, widget->rect().center()); }

// Keys typed one by one into whatever has the focus.
inline void Type(const QString& text)
{
    for (QChar ch : text) {
        QWidget* target = QApplication::focusWidget();
        ASSERT_NE(target, nullptr);
        SendCharacter(target, ch);
        QTest::qWait(kPace);
    }
}

inline void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QWidget* target = QApplication::focusWidget();
    ASSERT_NE(target, nullptr);
    QTest::keyClick(target, key, modifiers);
    QTest::qWait(kPace);
}

// Ctrl and a letter as a keyboard gives it: the key with the control character as its text
// (Ctrl+A types character 1).
inline void PressCtrl(char letter)
{
    QWidget* target = QApplication::focusWidget();
    ASSERT_NE(target, nullptr);
    const QChar control(ushort(letter - 'A' + 1));
    QTest::sendKeyEvent(QTest::Click, target, Qt::Key(Qt::Key_A + (letter - 'A')), QString(control),
                        Qt::ControlModifier);
    QTest::qWait(kPace);
}

inline int ColumnOf(TDBGrid* grid, const char* field)
{
    for (int i = 0; i < grid->Columns().Count(); ++i)
        if (grid->Columns()[i]->FieldName() == QLatin1String(field)) return i;
    ADD_FAILURE() << "no column " << field;
    return 0;
}

// A click on the cell of `field` in the grid's row `row` (its current row when -1).
inline void ClickCell(TDBGrid* grid, const char* field, int row = -1)
{
    if (row < 0) row = std::max(0, grid->currentIndex().row());
    const QModelIndex cell = grid->model()->index(row, ColumnOf(grid, field));
    ClickAt(grid->viewport(), grid->visualRect(cell).center());
}

// The grid's row whose cell of `field` shows `text`, -1 when none does.
inline int RowShowing(TDBGrid* grid, const char* field, const QString& text)
{
    const int column = ColumnOf(grid, field);
    for (int row = 0; row < grid->model()->rowCount(); ++row)
        if (grid->model()->index(row, column).data(Qt::DisplayRole).toString() == text) return row;
    return -1;
}

}  // namespace person
