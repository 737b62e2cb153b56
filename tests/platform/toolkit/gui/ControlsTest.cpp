/*
 * Tests the toolkit's Qt-based controls through what a person or the program does to them. Masked
 * edits keep or drop their literals and take dates typed with or without separators; captions are
 * reachable as a Caption property; combo, check box, tab and tree events fire for the person's
 * changes but not the program's own. Also covered are image-backed tool buttons, aligned panels,
 * an up-down bound to an edit, Ctrl+A and the digits-only key filter. Tests that type or click
 * show a window and wait until it is active, since focus checks depend on it. Each test builds its
 * own widgets.
 */
#include "platform/toolkit/gui/Form.h"
#include "platform/toolkit/gui/ImageList.h"
#include "platform/toolkit/gui/MaskEdit.h"
#include "platform/toolkit/gui/ScriptedUiHost.h"
#include "platform/toolkit/gui/StandardControls.h"
#include "platform/toolkit/gui/Tabs.h"
#include "platform/toolkit/gui/ToolBar.h"
#include "platform/toolkit/gui/TreeView.h"

#include <QLineEdit>
#include <QSignalBlocker>
#include <QTest>
#include <gtest/gtest.h>

namespace {

TEST(ControlsTest, DateMaskKeepsItsBlanksSoAnEmptyDateIsKnown)
{
    TMaskEdit edit;
    edit.SetEditMask("!##/##/####;1;_");
    // With the ";1;_" mask, Text shows blank positions as spaces and EditText shows them as '_'; a
    // text of only blanks and literals counts as empty.
    EXPECT_EQ(edit.Text(), "  /  /    ");
    EXPECT_EQ(edit.EditText(), "__/__/____");
    EXPECT_TRUE(edit.IsEmpty());
    edit.setFocus();
    edit.setCursorPosition(0);
    QTest::keyClicks(&edit, "1205");
    // Typing at position 0 fills the digit places in order and steps over the '/' literals: four
    // digits fill day and month.
    EXPECT_EQ(edit.Text(), "12/05/    ");
    EXPECT_FALSE(edit.IsEmpty());
    QTest::keyClicks(&edit, "2024");
    EXPECT_EQ(edit.Text(), "12/05/2024");
    // Setting the blank text back makes the edit empty again.
    edit.SetText("  /  /    ");
    EXPECT_TRUE(edit.IsEmpty());
    edit.SetText("01/02/2003");
    EXPECT_EQ(edit.Text(), "01/02/2003");
}

// A date typed as a person types it: the edit given the focus with its text set, the
// separators typed where the mask has its own, whichever of them the person uses.
TEST(ControlsTest, ADateTypedWithItsSeparatorsFillsTheMask)
{
    // Each typing puts its separator where the mask has '/', or none at all; all four must give
    // the same date.
    for (const char* typed : {"01.12.2026", "01/12/2026", "01-12-2026", "01122026"}) {
        TForm form;
        auto* other = new TEdit(&form);
        auto* edit = new TMaskEdit(&form);
        edit->move(0, 30);
        edit->SetEditMask("##/##/####");
        form.show();
        form.activateWindow();
        // ASSERT because without an active window the focus and the keys would not reach the edit.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
        // The focus starts on the other edit so setting it on the masked edit is a real focus
        // change, made after the text was blanked.
        other->setFocus();
        edit->SetText("  /  /    ");
        edit->setFocus();
        QTest::keyClicks(edit, typed);
        EXPECT_EQ(edit->Text(), "01/12/2026") << typed;
    }
}

TEST(ControlsTest, MaskWithoutLiteralsGivesOnlyTheTypedCharacters)
{
    TMaskEdit edit;
    edit.SetEditMask("000-00;0;_");
    // The expected conversions show the ";0;" or ";1;" part dropped, the leading '!' dropped, and
    // in "LL\\Aa" L turned into A and a into n while the escaped A stays.
    EXPECT_EQ(TMaskEdit::QtInputMask("000-00;0;_"), "000-00;_");
    edit.SetText("12345");
    // EditText keeps the '-' literal; Text, under ";0;", leaves it out.
    EXPECT_EQ(edit.EditText(), "123-45");
    EXPECT_EQ(edit.Text(), "12345");
    EXPECT_EQ(TMaskEdit::QtInputMask("!##/##/####;1;_"), "##/##/####;_");
    EXPECT_EQ(TMaskEdit::QtInputMask("LL\\Aa;1; "), "AA\\An; ");
}

TEST(ControlsTest, CaptionsAreAPropertyTheCaptionFilesCanReach)
{
    TForm form;
    auto* label = new TLabel(&form);
    label->setObjectName("Label1");
    label->SetCaption("Не сте установили данните !\rИскате ли да го сторите сега ?");
    // A '\r' in the caption becomes '\n' in the label text.
    EXPECT_EQ(label->text(), "Не сте установили данните !\nИскате ли да го сторите сега ?");
    auto* button = new TButton(&form);
    button->setObjectName("bYes");
    button->SetCaption("&Избор");
    // The '&' marker is not shown in the button text.
    EXPECT_EQ(button->text(), "Избор");
    for (QObject* o : {static_cast<QObject*>(label), static_cast<QObject*>(button)}) {
        // Both controls must expose Caption as a Qt property, so code that sets it by name reaches
        // it.
        ASSERT_TRUE(o->property("Caption").isValid());
        o->setProperty("Caption", QString("Choose"));
    }
    EXPECT_EQ(button->Caption(), "Choose");
    EXPECT_EQ(label->Caption(), "Choose");
}

TEST(ControlsTest, ComboItemsAndItsChangeEvent)
{
    TComboBox combo;
    int changes = 0;
    combo.OnChange = [&](QObject*) { ++changes; };
    combo.Items().AddStrings(QStringList{"бензин", "газ", "дизел", "друго"});
    combo.SetText("бензин");
    EXPECT_EQ(combo.Text(), "бензин");
    EXPECT_EQ(combo.ItemIndex(), 0);
    // Neither SetText nor filling the items counts as a change.
    EXPECT_EQ(changes, 0);  // the program's own changes raise nothing
    combo.Items().Clear();
    EXPECT_EQ(combo.Text(), "бензин");  // the edit text of a drop-down stays
    // One typed character is one change.
    QTest::keyClicks(combo.lineEdit(), "x");
    EXPECT_EQ(changes, 1);
    combo.SetStyle(csDropDownList);
    combo.Items().Add("в брой");
    combo.Items().Add("по банка");
    combo.SetText("по банка");
    // In csDropDownList style SetText selects the matching item; text matching none gives index
    // -1.
    EXPECT_EQ(combo.ItemIndex(), 1);
    combo.SetText("няма такъв");
    EXPECT_EQ(combo.ItemIndex(), -1);
}

// A tick the box's own OnClick puts back (a question answered "no") leaves the box as it was:
// every later click is a change again and asks again, by the mouse or by the space bar, however
// the handler put the tick back.
TEST(ControlsTest, ATickRefusedByItsOwnClickHandlerIsAskedForAgainOnEveryClick)
{
    // The handler undoes the tick either through the control's SetChecked or through Qt's
    // setChecked with signals blocked.
    enum class TPutBack { QuietSetChecked, SetChecked };
    for (const TPutBack putBack : {TPutBack::QuietSetChecked, TPutBack::SetChecked}) {
        SCOPED_TRACE(putBack == TPutBack::QuietSetChecked ? "put back quietly" : "put back by SetChecked");
        TCheckBox box;
        box.SetCaption("Разреши промяна на данните");
        box.resize(300, 20);
        box.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
        int asked = 0;
        box.OnClick = [&](QObject*) {
            // A click that unticks is not a question, so only ticks are counted.
            if (!box.Checked()) return;
            ++asked;
            if (putBack == TPutBack::SetChecked) return box.SetChecked(false);
            const QSignalBlocker quiet(&box);
            box.setChecked(false);
        };
        // A point on the left of the box, at half its height.
        const QPoint onTheBox(6, box.height() / 2);
        for (int click = 1; click <= 3; ++click) {
            QTest::mouseClick(&box, Qt::LeftButton, {}, onTheBox);
            // Each click must ask again: had the box kept the refused tick as its state, the next
            // click would untick and not ask.
            EXPECT_EQ(asked, click) << "click " << click;
            EXPECT_FALSE(box.Checked()) << "click " << click;
        }
        box.setFocus();
        // The space bar must take the same path as a mouse click.
        QTest::keyClick(&box, Qt::Key_Space);
        EXPECT_EQ(asked, 4);
        EXPECT_FALSE(box.Checked());
    }
}

// Text typed into a combo box is one change, told as it is typed: leaving the box (by Tab, or
// by a window that takes the focus, such as the question the change asks) or Enter in it is
// no choice from its list, even when the text is one of its items, and tells nothing again.
// A choice by the arrow keys still is one.
TEST(ControlsTest, TypedTextThatIsAnItemIsOneChangeAndLeavingTheBoxChoosesNothing)
{
    for (const Qt::Key leave : {Qt::Key_Tab, Qt::Key_Return}) {
        SCOPED_TRACE(leave == Qt::Key_Tab ? "left by Tab" : "Enter in the box");
        QWidget window;
        auto* combo = new TComboBox(&window);
        auto* next = new TEdit(&window);
        combo->setGeometry(10, 10, 80, 22);
        next->setGeometry(10, 40, 80, 22);
        // Numbers 1 to 35 as items, so the typed "7" is an item and Down from it reaches "8".
        for (int number = 1; number <= 35; ++number) combo->Items().Add(QString::number(number));
        combo->SetText("1");
        int changes = 0, selects = 0;
        combo->OnChange = [&](QObject*) { ++changes; };
        combo->OnSelect = [&](QObject*) { ++selects; };
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        combo->lineEdit()->setFocus();
        // Selecting all makes the typed "7" replace "1".
        combo->lineEdit()->selectAll();
        QTest::keyClicks(combo->lineEdit(), "7");
        EXPECT_EQ(changes, 1);
        QTest::keyClick(combo->lineEdit(), leave);
        // For Enter the test itself moves the focus on, so both cases end with the box left.
        if (leave == Qt::Key_Return) next->setFocus();
        EXPECT_FALSE(combo->lineEdit()->hasFocus());
        EXPECT_EQ(combo->Text(), "7");
        EXPECT_EQ(changes, 1);
        EXPECT_EQ(selects, 0);

        combo->lineEdit()->setFocus();
        // Down from "7" picks the next item: one more change and the one select.
        QTest::keyClick(combo->lineEdit(), Qt::Key_Down);
        EXPECT_EQ(combo->Text(), "8");
        EXPECT_EQ(changes, 2);
        EXPECT_EQ(selects, 1);
    }
}

TEST(ControlsTest, TabControlAsksBeforeChangingAndTheProgramChangesQuietly)
{
    TTabControl tabs;
    tabs.Tabs().AddStrings(QStringList{"Настройки", "Архивиране", "Управление"});
    tabs.resize(400, 30);
    tabs.show();
    int changes = 0;
    bool allow = false;
    tabs.OnChange = [&](QObject*) { ++changes; };
    // OnChanging's flag decides: the first click is refused, so TabIndex stays 0 and OnChange is
    // not raised, as changes ends at 1.
    tabs.OnChanging = [&](QObject*, bool& a) { a = allow; };
    QTest::mouseClick(&tabs, Qt::LeftButton, {}, tabs.tabRect(1).center());
    EXPECT_EQ(tabs.TabIndex(), 0);
    allow = true;
    QTest::mouseClick(&tabs, Qt::LeftButton, {}, tabs.tabRect(1).center());
    EXPECT_EQ(tabs.TabIndex(), 1);
    EXPECT_EQ(changes, 1);
    // The program's SetTabIndex raises no OnChange.
    tabs.SetTabIndex(2);
    EXPECT_EQ(changes, 1);

    TNotebook book;
    book.AddPage("Default");
    book.AddPage("Archive");
    // Notebook pages are chosen by name and indexed in the order added.
    book.SetActivePage("Archive");
    EXPECT_EQ(book.PageIndex(), 1);

    TPageControl pages;
    auto* first = new TTabSheet(&pages);
    first->SetCaption("Първа");
    auto* second = new TTabSheet(&pages);
    second->SetCaption("Втора");
    // Sheets are indexed in creation order.
    pages.SetActivePage(second);
    EXPECT_EQ(pages.ActivePageIndex(), 1);
    EXPECT_EQ(second->PageIndex(), 1);
    EXPECT_EQ(pages.tabText(0), "Първа");
}

TEST(ControlsTest, TreeEditingCanBeRefusedAndTheEditedTextChanged)
{
    TTreeView tree;
    TTreeNode* root = tree.Items().AddChild(nullptr, "Складове");
    TTreeNode* store = tree.Items().AddChild(root, "Склад1");
    tree.FullExpand();
    EXPECT_EQ(store->Level(), 1);
    EXPECT_EQ(tree.Items().Count(), 2);
    EXPECT_EQ(tree.Items().Item(1), store);
    // Editing is refused for the root only, and OnEdited trims the text before it is stored.
    tree.OnEditing = [&](QObject*, TTreeNode* node, bool& allow) { allow = node != root; };
    tree.OnEdited = [&](QObject*, TTreeNode*, QString& text) { text = text.trimmed(); };
    tree.resize(200, 200);
    tree.show();
    root->EditText();
    // Refused by OnEditing, so no editor opens.
    EXPECT_FALSE(tree.IsEditing());
    store->EditText();
    ASSERT_TRUE(tree.IsEditing());
    auto* editor = tree.findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    editor->setText("  Склад Център  ");
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();  // the view commits an editor after the key
    EXPECT_EQ(store->Text(), "Склад Център");
    EXPECT_FALSE(tree.IsEditing());
    // A read-only tree opens no editor even where OnEditing allows.
    tree.SetReadOnly(true);
    store->EditText();
    EXPECT_FALSE(tree.IsEditing());
}

TEST(ControlsTest, ToolButtonsClickAndShowTheirPicture)
{
    TForm form;
    auto* bar = new TToolBar(&form);
    TImageList images(&form);
    // A one-image list, so image index 0 has a picture; a non-null icon shows it was taken from
    // the bar's list.
    QImage red(16, 16, QImage::Format_RGB32);
    red.fill(Qt::red);
    images.Add(red);
    bar->SetImages(&images);
    auto* next = new TToolButton(bar);
    next->SetCaption("Следващ");
    next->SetHint("Следващ");
    next->SetImageIndex(0);
    int clicks = 0;
    next->OnClick = [&](QObject*) { ++clicks; };
    // QAbstractButton::click must reach OnClick.
    next->click();
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(next->icon().isNull());
    EXPECT_EQ(next->toolTip(), "Следващ");
    EXPECT_EQ(bar->ButtonCount(), 1);
}

TEST(ControlsTest, AlignedControlsShareTheirParent)
{
    TForm form;
    form.resize(600, 400);
    auto* top = new TPanel(&form);
    top->SetHeight(30);
    top->SetAlign(alTop);
    auto* bar = new TToolBar(&form);
    bar->SetWidth(42);
    bar->SetAlign(alRight);
    auto* body = new TPanel(&form);
    body->SetAlign(alClient);
    form.show();
    EXPECT_EQ(top->geometry(), QRect(0, 0, 600, 30));
    // alTop spans the full 600 width; alRight takes the height left below it, 400 - 30 = 370, at x
    // 600 - 42 = 558; alClient gets the rest, 558 wide.
    EXPECT_EQ(bar->geometry(), QRect(558, 30, 42, 370));
    EXPECT_EQ(body->geometry(), QRect(0, 30, 558, 370));
    bar->Hide();  // the tool bar hidden: the body takes its place
    EXPECT_EQ(body->geometry(), QRect(0, 30, 600, 370));
    // Aligned controls follow a resize of their parent.
    form.resize(800, 400);
    EXPECT_EQ(top->width(), 800);
    EXPECT_EQ(body->geometry(), QRect(0, 30, 800, 370));
}

TEST(ControlsTest, UpDownStepsItsEdit)
{
    TEdit edit;
    TUpDown updown;
    updown.SetMin(1);
    updown.SetMax(3);
    updown.SetAssociate(&edit);
    updown.SetPosition(2);
    // SetPosition writes the position into the associated edit.
    EXPECT_EQ(edit.Text(), "2");
    updown.Step(btNext);
    updown.Step(btNext);
    // Two steps from 2 stop at Max 3.
    EXPECT_EQ(updown.Position(), 3);
    edit.SetText("1");
    updown.Step(btNext);  // steps from what the edit holds
    EXPECT_EQ(edit.Text(), "2");
}

// A shown and active window with a plain edit and a masked date holding 12/12/2026.
struct TFilledDateForm {
    TForm form;
    TEdit* other = new TEdit(&form);
    TMaskEdit* edit = new TMaskEdit(&form);

    TFilledDateForm()
    {
        edit->setGeometry(0, 30, 90, 22);
        edit->SetEditMask("!##/##/####;1;_");
        edit->SetText("12/12/2026");
        form.show();
        form.activateWindow();
    }
};

// A date already in the mask, a click anywhere in it and a date typed, with or without its
// separators: the typed date replaces the old one, position for position.
TEST(ControlsTest, AClickIntoAFilledDateThenTypingGivesTheTypedDate)
{
    for (const char* typed : {"01012027", "01.01.2027"}) {
        // x positions spread across the 90-pixel edit, from the first digit to past the last.
        for (const int x : {2, 20, 34, 60, 85}) {
            SCOPED_TRACE(std::string(typed) + " at x " + std::to_string(x));
            TFilledDateForm shown;
            ASSERT_TRUE(QTest::qWaitForWindowActive(&shown.form));
            // The focus starts elsewhere, so the click is what brings the focus in; wherever it
            // lands, the whole date must be replaced.
            shown.other->setFocus();
            QTest::mouseClick(shown.edit, Qt::LeftButton, {}, QPoint(x, 11));
            ASSERT_TRUE(shown.edit->hasFocus());
            // Each character sent as its own key click, as a person types.
            for (const char ch : std::string(typed)) QTest::keyClick(shown.edit, ch);
            EXPECT_EQ(shown.edit->Text().toStdString(), "01/01/2027");
        }
    }
}

// Inside the edit the person is already in, a click places the cursor and typing overwrites
// from there, as masked edits do: one digit put right.
TEST(ControlsTest, AClickInsideTheDateBeingTypedOverwritesFromThere)
{
    TFilledDateForm shown;
    ASSERT_TRUE(QTest::qWaitForWindowActive(&shown.form));
    TMaskEdit* edit = shown.edit;
    edit->setFocus();
    // The edit already has the focus, so the click only places the cursor, at 0, with nothing
    // selected.
    QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(2, 11));
    EXPECT_FALSE(edit->hasSelectedText());
    EXPECT_EQ(edit->cursorPosition(), 0);
    QTest::keyClick(edit, '0');
    // '0' overwrites the first '1', giving 02 as the day.
    EXPECT_EQ(edit->Text().toStdString(), "02/12/2026");
}

// Ctrl+A as the keyboard sends it (character 1) selects the whole text of every edit, a box
// that takes only digits included; a digit typed then replaces it.
TEST(ControlsTest, CtrlASelectsAllInEveryEdit)
{
    TForm form;
    auto* plain = new TEdit(&form);
    plain->SetText("Иван");
    auto* digits = new TEdit(&form);
    digits->SetText("40");
    // KeepDigits must let character 1 through, or the digits-only edits would lose Ctrl+A.
    digits->OnKeyPress = [](QObject*, QChar& key) { KeepDigits(key); };
    auto* box = new TComboBox(&form);
    box->SetText("12");
    box->OnKeyPress = [](QObject*, QChar& key) { KeepDigits(key); };
    auto* date = new TMaskEdit(&form);
    date->SetEditMask("!##/##/####;1;_");
    date->SetText("12/12/2026");
    int top = 0;
    for (QWidget* w : std::initializer_list<QWidget*>{plain, digits, box, date}) {
        w->setGeometry(0, top, 120, 22);
        top += 30;
    }
    form.show();
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    const struct {
        const char* name;
        QWidget* widget;
        QLineEdit* line;
        const char* whole;
        const char* afterSeven;
    } cases[] = {{"plain edit", plain, plain, "Иван", "7"},
                 {"digits only", digits, digits, "40", "7"},
                 {"digits-only combo", box, box->lineEdit(), "12", "7"},
                 {"masked date", date, date, "12/12/2026", "7_/__/____"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.widget->setFocus();
        // Cursor at 1, so the selection checked next can only come from Ctrl+A.
        c.line->setCursorPosition(1);
        // The key carries QChar(1) as its text, which is what a keyboard sends for Ctrl+A.
        QTest::sendKeyEvent(QTest::Click, c.line, Qt::Key_A, QString(QChar(1)), Qt::ControlModifier);
        EXPECT_EQ(c.line->selectedText().toStdString(), c.whole);
        QTest::keyClick(c.line, '7');
        // In the date the '7' replaces the whole selection and the mask's blanks come back, shown
        // as '_' by EditText.
        EXPECT_EQ((c.line == date ? date->EditText() : c.line->text()).toStdString(), c.afterSeven);
    }
}

TEST(ControlsTest, ADigitsOnlyFilterSwallowsOtherCharactersOnly)
{
    const struct {
        QChar key;
        const char* also;
        bool kept;
    } cases[] = {{QLatin1Char('5'), "", true},      {QLatin1Char('a'), "", false},
                 {QChar(0x0661), "", false},        {QLatin1Char(','), ",.", true},
                 {QLatin1Char(','), "", false},     {QChar(8), "", true},
                 {QChar(1), "", true},              {QChar(22), "", true},
                 {QLatin1Char('\r'), "", false},    {QChar(27), "", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.key.unicode()));
        QChar key = c.key;
        KeepDigits(key, QString::fromLatin1(c.also));
        // KeepDigits refuses a key by setting it to null.
        EXPECT_EQ(!key.isNull(), c.kept);
    }
}

}  // namespace
