// The cars and clients lists opened from "Данни", worked with a real keyboard and mouse: a cell of
// the first row clicked and typed over, the cell not left, and the list closed by "Изход" or by
// the window manager's close box. The row is stored with what was typed.

#include "RealWindowFixture.h"

#include "app/windows/uCars.h"
#include "app/windows/uClients.h"

namespace {

struct TListCase {
    const char* name;
    QChar menuLetter;   // under "Данни"
    const char* form;   // the list window's object name
    const char* field;  // the cell typed into
    const char* stored; // SQL reading it back
    bool closeBox;      // closed by the window manager's close box, else by "Изход"
};

void PrintTo(const TListCase& c, std::ostream* out) { *out << c.name; }

class ListWindowsTest : public RealWindowTest, public ::testing::WithParamInterface<TListCase> {};

TEST_P(ListWindowsTest, ACellTypedIsStoredWhenTheListIsClosed)
{
    const TListCase& c = GetParam();
    watcher_->AnswerByClick(QStringLiteral("fMyMessage"), QStringLiteral("OKBtn"), -1);
    watcher_->OnModal(QString::fromLatin1(c.form), [this, &c](QWidget* window) {
        auto* list = dynamic_cast<TPickListForm*>(window);
        if (!list) return ADD_FAILURE() << c.form << " is no list window";
        ClickCell(list->DBGrid1, c.field, 0);
        Type(QStringLiteral("Тест"));
        // The list's own loop ends once this handler returns: whether it closed is seen after.
        if (c.closeBox) Press(Qt::Key_F4, Qt::AltModifier);
        else Click(list->bCancel);
    });
    // "Данни" and the list by their underlined letters.
    Press(u'Д', Qt::AltModifier);
    Press(c.menuLetter.unicode());

    ExpectAlive();
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->objectName() == QLatin1String(c.form)) {
            EXPECT_FALSE(window->isVisible()) << "the list is still open: " << Situation();
        }
    }
    EXPECT_TRUE(watcher_->Saw(QString::fromLatin1(c.form))) << Situation();
    EXPECT_EQ(Rows(QString::fromLatin1(c.stored)), (TRows{{"Тест"}})) << Situation();
}

INSTANTIATE_TEST_SUITE_P(
    Lists, ListWindowsTest,
    ::testing::Values(TListCase{"CarsByExit", u'А', "fCars", "mark", "SELECT mark FROM car WHERE id = 1", false},
                      TListCase{"CarsByCloseBox", u'А', "fCars", "mark", "SELECT mark FROM car WHERE id = 1", true},
                      TListCase{"ClientsByExit", u'К', "fClients", "name", "SELECT name FROM client WHERE id = 1", false},
                      TListCase{"ClientsByCloseBox", u'К', "fClients", "name", "SELECT name FROM client WHERE id = 1", true}),
    [](const ::testing::TestParamInfo<TListCase>& info) { return std::string(info.param.name); });

}  // namespace
