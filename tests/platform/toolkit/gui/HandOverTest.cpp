// What is typed reaches its record through one door, the control's exit: the same ways out for
// every kind of data-aware control, a button clicked from the keys among them, and another
// window no way out.
#include "platform/toolkit/gui/GridTestDataSet.h"

#include "platform/toolkit/DataSource.h"
#include "platform/toolkit/Fields.h"
#include "platform/toolkit/gui/DBControls.h"
#include "platform/toolkit/gui/DBGrid.h"
#include "platform/toolkit/gui/Form.h"
#include "platform/toolkit/gui/ScriptedUiHost.h"
#include "platform/toolkit/gui/StandardControls.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <functional>
#include <gtest/gtest.h>

namespace {

enum class TKind { Edit, Combo, Memo, GridCell };
enum class TWayOut { Tab, ClickElsewhere, AltOfAButton, EnterOnTheDefault, HandOverControls, AnotherWindow };

// A window with one data-aware control of each kind over the name of a three-row dataset, a
// plain edit to click into and two buttons that read the name when clicked.
class DoorForm : public TForm {
public:
    DoorForm()
    {
        setObjectName("fDoor");
        data.rows = {{1, "Bolt", 5}, {2, "Nut", 3}, {3, "Washer", 0}};
        source.SetDataSet(&data);
        auto* layout = new QVBoxLayout(this);
        edit = Add<TDBEdit>(layout);
        combo = Add<TDBComboBox>(layout);
        memo = Add<TDBMemo>(layout);
        grid = new TDBGrid(this);
        grid->SetDataSource(&source);
        grid->Columns().Add()->SetFieldName("name");
        layout->addWidget(grid);
        elsewhere = new TEdit(this);
        layout->addWidget(elsewhere);
        print = new TButton(this);
        print->SetCaption("&Печат");
        print->OnClick = [this](QObject*) { nameAtClick = data.FieldByName("name")->AsString(); };
        layout->addWidget(print);
        ok = new TButton(this);
        ok->SetCaption("Да");
        ok->SetDefault(true);
        ok->OnClick = print->OnClick;
        layout->addWidget(ok);
        resize(400, 500);
    }

    template <class T>
    T* Add(QVBoxLayout* layout)
    {
        auto* control = new T(this);
        control->SetDataSource(&source);
        control->SetDataField("name");
        layout->addWidget(control);
        return control;
    }

    GridTestDataSet data;
    TDataSource source;
    TDBEdit* edit;
    TDBComboBox* combo;
    TDBMemo* memo;
    TDBGrid* grid;
    TEdit* elsewhere;
    TButton* print;
    TButton* ok;
    QString nameAtClick;
};

struct TDoorCase {
    TKind kind;
    TWayOut way;
};

std::string NameOf(const TDoorCase& c)
{
    static const char* kinds[] = {"Edit", "Combo", "Memo", "GridCell"};
    static const char* ways[] = {"Tab", "ClickElsewhere", "AltOfAButton", "EnterOnTheDefault", "HandOverControls",
                                 "AnotherWindow"};
    return std::string(kinds[int(c.kind)]) + "_" + ways[int(c.way)];
}

void PrintTo(const TDoorCase& c, std::ostream* out) { *out << NameOf(c); }

class HandOverTest : public ::testing::TestWithParam<TDoorCase> {
protected:
    TScriptedUiHost host;
    TScopedUiHost installed{host};
};

// Typed into the control and left the way the case says: the record holds what was typed when
// the way out is one, and the control still holds it, unstored, when another window took the
// focus.
TEST_P(HandOverTest, WhatIsTypedReachesTheRecordOnEveryWayOut)
{
    const TDoorCase& c = GetParam();
    DoorForm form;
    form.data.Open();
    form.show();
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));

    QWidget* typedInto = nullptr;
    switch (c.kind) {
    case TKind::Edit:
        typedInto = form.edit;
        break;
    case TKind::Combo:
        typedInto = form.combo->lineEdit();
        break;
    case TKind::Memo:
        typedInto = form.memo;
        break;
    case TKind::GridCell:
        typedInto = form.grid;
        break;
    }
    QTest::mouseClick(form.elsewhere, Qt::LeftButton);
    if (c.kind == TKind::GridCell) {
        form.grid->setFocus();
        QTest::keyClicks(form.grid, "K");
        typedInto = QApplication::focusWidget();
        ASSERT_TRUE(form.grid->isAncestorOf(typedInto)) << "no cell editor";
        QTest::keyClicks(typedInto, "ey");
    } else {
        QTest::mouseClick(typedInto, Qt::LeftButton);
        QTest::keyClick(typedInto, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(typedInto, "Key");
    }

    bool stored = true;
    switch (c.way) {
    case TWayOut::Tab:
        QTest::keyClick(typedInto, Qt::Key_Tab);
        break;
    case TWayOut::ClickElsewhere:
        QTest::mouseClick(form.elsewhere, Qt::LeftButton);
        break;
    case TWayOut::AltOfAButton:
        QTest::sendKeyEvent(QTest::Click, typedInto, Qt::Key(u'П'), QStringLiteral("п"), Qt::AltModifier);
        EXPECT_EQ(form.nameAtClick, QStringLiteral("Key"));
        break;
    case TWayOut::EnterOnTheDefault:
        QTest::keyClick(typedInto, Qt::Key_Return);
        EXPECT_EQ(form.nameAtClick, QStringLiteral("Key"));
        break;
    case TWayOut::HandOverControls:
        EXPECT_TRUE(form.HandOverControls());
        break;
    case TWayOut::AnotherWindow: {
        TForm other;
        auto* search = new TEdit(&other);
        other.show();
        other.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
        search->setFocus();
        EXPECT_EQ(form.data.FieldByName("name")->AsString(), QStringLiteral("Bolt"));
        stored = false;
        // Back in the window, the text is where it was typed, still open.
        other.hide();
        form.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
        QWidget* focus = QApplication::focusWidget();
        EXPECT_TRUE(focus && (focus == typedInto || typedInto->focusProxy() == focus));
        if (auto* line = qobject_cast<QLineEdit*>(typedInto)) {
            EXPECT_EQ(line->text(), QStringLiteral("Key"));
        }
        break;
    }
    }
    // The grid's Tab may move on to the next row, posting this one.
    if (stored && form.data.RecNo() == 1) {
        EXPECT_EQ(form.data.FieldByName("name")->AsString(), QStringLiteral("Key"));
    }
    if (form.data.Editing()) form.data.Post();
    EXPECT_EQ(form.data.rows[0].name, QStringLiteral("Key"));  // what was typed is never lost
}

std::vector<TDoorCase> DoorCases()
{
    std::vector<TDoorCase> cases;
    for (TKind kind : {TKind::Edit, TKind::Combo, TKind::Memo, TKind::GridCell})
        for (TWayOut way : {TWayOut::Tab, TWayOut::ClickElsewhere, TWayOut::AltOfAButton, TWayOut::EnterOnTheDefault,
                            TWayOut::HandOverControls, TWayOut::AnotherWindow}) {
            // Enter is the grid's own key, Enter and Tab are typed into a memo.
            if (way == TWayOut::EnterOnTheDefault && (kind == TKind::GridCell || kind == TKind::Memo)) continue;
            if (way == TWayOut::Tab && kind == TKind::Memo) continue;
            cases.push_back({kind, way});
        }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Door, HandOverTest, ::testing::ValuesIn(DoorCases()),
                         [](const ::testing::TestParamInfo<TDoorCase>& info) { return NameOf(info.param); });

}  // namespace
