// The program ended from its order window while a value typed into it is not left yet: by the
// menu's "Изход" clicked, Alt+F4, or the close box of the window manager's frame, and
// the questions of the exit answered by keys. Whatever ends the program keeps the value; an answer
// that keeps the program running keeps the value on screen, for the next exit to store. A tick
// box is stored as it is ticked, and the exit must not undo it.

#include "RealWindowFixture.h"

#include <QMenu>
#include <QMenuBar>

namespace {

const QString kReallyClose = QStringLiteral("затворите програмата");
const QString kDataLoss = QStringLiteral("загуба на данни");
const QString kNoLines = QStringLiteral("Поръчка без позиции не може да бъде приключена !");

// Where the value is typed.
enum class TPlace { Quantity, Discount, CarMotor, ClientPhone, Payment, PaidTick };
// How the program is ended.
enum class TWay { MenuByMouse, AltF4, CloseBox };
// What the exit is answered.
enum class TAnswers {
    EnterEnter,         // closed, the order finished
    AltYesAltCancel,    // closed, the order kept unfinished
    EnterEscape,        // closed, the order kept unfinished
    Escape,             // not closed
    AltCancel,          // not closed
};

struct TExitCase {
    TPlace Place;
    TWay Way;
    TAnswers Answers;
};

const char* NameOf(TPlace place)
{
    const char* names[] = {"Quantity", "Discount", "CarMotor", "ClientPhone", "Payment", "PaidTick"};
    return names[int(place)];
}
const char* NameOf(TWay way)
{
    const char* names[] = {"MenuByMouse", "AltF4", "CloseBox"};
    return names[int(way)];
}
const char* NameOf(TAnswers answers)
{
    const char* names[] = {"EnterEnter", "AltYesAltCancel", "EnterEscape", "Escape", "AltCancel"};
    return names[int(answers)];
}

std::string CaseName(const ::testing::TestParamInfo<TExitCase>& info)
{
    return std::string(NameOf(info.param.Place)) + "_" + NameOf(info.param.Way) + "_" + NameOf(info.param.Answers);
}

void PrintTo(const TExitCase& c, std::ostream* out)
{
    *out << NameOf(c.Place) << " " << NameOf(c.Way) << " " << NameOf(c.Answers);
}

class ProgramExitTest : public RealWindowTest, public ::testing::WithParamInterface<TExitCase> {
protected:
    // The value typed into its place, not left; what the database then holds of it.
    void TypeValue(TPlace place)
    {
        switch (place) {
        case TPlace::Quantity:
            PickLineFromStock(QStringLiteral("F10"));
            TypeIntoLine("sale_quantity", QStringLiteral("2"));
            break;
        case TPlace::Discount:
            PickLineFromStock(QStringLiteral("F10"));
            TypeIntoLine("discount", QStringLiteral("10"));
            break;
        case TPlace::CarMotor:
            Click(fCarVantel->dbeMotorNum);
            Type(QStringLiteral("M4455"));
            break;
        case TPlace::ClientPhone:
            Click(fCarVantel->dbePhone);
            Type(QStringLiteral("0888123"));
            break;
        case TPlace::Payment:
            Click(fCarVantel->DBC_tax_kind);
            Press(Qt::Key_A, Qt::ControlModifier);
            Type(QStringLiteral("по банка"));
            break;
        case TPlace::PaidTick:
            ASSERT_TRUE(fCarVantel->cbxPayed->isEnabled()) << Situation();
            Click(fCarVantel->cbxPayed);
            break;
        }
    }
    QString Stored(TPlace place, qint32 order) const
    {
        const char* query = "";
        switch (place) {
        case TPlace::Quantity: query = "SELECT printf('%g', sale_quantity) FROM sale_detail WHERE sale_id=%1"; break;
        case TPlace::Discount: query = "SELECT printf('%g', discount) FROM sale_detail WHERE sale_id=%1"; break;
        case TPlace::CarMotor: query = "SELECT car.motor_num FROM sale JOIN car ON car.id = sale.car_id WHERE sale.id=%1"; break;
        case TPlace::ClientPhone:
            query = "SELECT client.phone FROM sale JOIN client ON client.id = sale.client_id WHERE sale.id=%1";
            break;
        case TPlace::Payment: query = "SELECT piment_type FROM sale WHERE id=%1"; break;
        case TPlace::PaidTick: query = "SELECT invoice_piment FROM sale WHERE id=%1"; break;
        }
        const TRows rows = Rows(QString::fromLatin1(query).arg(order));
        return rows.size() == 1 && !rows[0].isEmpty() ? rows[0][0] : QStringLiteral("<%1 rows>").arg(rows.size());
    }
    static QString Typed(TPlace place)
    {
        const char* values[] = {"2", "10", "M4455", "0888123", "по банка", "-1"};
        return QString::fromUtf8(values[int(place)]);
    }

    void Answer(TAnswers answers)
    {
        const auto alt = [](char16_t letter) { return int(letter); };
        switch (answers) {
        case TAnswers::EnterEnter:
            watcher_->AnswerByKey(kReallyClose, Qt::Key_Return);
            watcher_->AnswerByKey(kDataLoss, Qt::Key_Return);
            break;
        case TAnswers::AltYesAltCancel:
            watcher_->AnswerByKey(kReallyClose, alt(u'Д'), Qt::AltModifier);
            watcher_->AnswerByKey(kDataLoss, alt(u'О'), Qt::AltModifier);
            break;
        case TAnswers::EnterEscape:
            watcher_->AnswerByKey(kReallyClose, Qt::Key_Return);
            watcher_->AnswerByKey(kDataLoss, Qt::Key_Escape);
            break;
        case TAnswers::Escape: watcher_->AnswerByKey(kReallyClose, Qt::Key_Escape); break;
        case TAnswers::AltCancel: watcher_->AnswerByKey(kReallyClose, alt(u'О'), Qt::AltModifier); break;
        }
        watcher_->AnswerByKey(kFinished, Qt::Key_Return, Qt::NoModifier, -1);
        watcher_->AnswerByKey(kNoLines, Qt::Key_Return, Qt::NoModifier, -1);
    }
    static bool Closes(TAnswers answers) { return answers != TAnswers::Escape && answers != TAnswers::AltCancel; }
    // Only an order with a line is finished; one without is kept unfinished with what was typed.
    static bool HasLine(TPlace place) { return place == TPlace::Quantity || place == TPlace::Discount; }

    void End(TWay way)
    {
        switch (way) {
        case TWay::MenuByMouse: {
            QMenuBar* bar = fCarVantel->Menu()->MenuBar(fCarVantel);
            QAction* operations = fCarVantel->Action1->Action();
            Click(bar, bar->actionGeometry(operations).center());
            QMenu* menu = operations->menu();
            ASSERT_TRUE(menu && QTest::qWaitForWindowExposed(menu, 5000)) << Situation();
            Click(menu, menu->actionGeometry(fCarVantel->Exit1->Action()).center());
            break;
        }
        case TWay::AltF4: Press(Qt::Key_F4, Qt::AltModifier); break;
        case TWay::CloseBox: {
            // The close box at the right of the frame's title bar.
            const QMargins sides = x_.FrameOf(fCarVantel);
            const QRect frame = fCarVantel->geometry().marginsAdded(sides);
            const int title = sides.top();
            ASSERT_GT(title, 4) << "the window has no title bar: " << x_.TakeProblem().toStdString();
            Trace(QStringLiteral("click the close box"));
            x_.ClickFrame(QPoint(frame.right() - title / 2 - 1, frame.top() + title / 2));
            Settled();
            break;
        }
        }
    }
    int Times(const QString& part) const
    {
        int times = 0;
        for (const QString& seen : watcher_->Seen())
            if (seen.contains(part)) ++times;
        return times;
    }
};

TEST_P(ProgramExitTest, TheValueNotLeftIsStoredOrStaysOnScreen)
{
    const TExitCase c = GetParam();
    ClearOrders();
    const qint32 order = NewOrderByKeys();
    TypeValue(c.Place);
    if (HasFatalFailure()) return;
    Answer(c.Answers);
    End(c.Way);
    if (HasFatalFailure()) return;

    EXPECT_EQ(Times(kReallyClose), 1) << Situation();
    EXPECT_EQ(watcher_->Forced(), 0) << Situation();
    EXPECT_TRUE(TModalWatcher::NoneUp()) << Situation();
    if (Closes(c.Answers)) {
        // A tick is in the database already: nothing is left to lose, nor to finish.
        const bool unsaved = c.Place != TPlace::PaidTick;
        EXPECT_EQ(Times(kDataLoss), unsaved ? 1 : 0) << Situation();
        EXPECT_TRUE(QTest::qWaitFor([] { return !fCarVantel->isVisible(); }, 5000)) << Situation();
        EXPECT_EQ(Field(order, "invoice_accept"),
                  unsaved && c.Answers == TAnswers::EnterEnter && HasLine(c.Place) ? QStringLiteral("-1")
                                                                                    : QStringLiteral("0"))
            << Situation();
        EXPECT_EQ(Stored(c.Place, order), Typed(c.Place)) << Situation();
        return;
    }
    // The program goes on with the value; the next exit stores it.
    EXPECT_EQ(Times(kDataLoss), 0) << Situation();
    ExpectAlive();
    Answer(TAnswers::EnterEnter);
    End(TWay::AltF4);
    EXPECT_TRUE(QTest::qWaitFor([] { return !fCarVantel->isVisible(); }, 5000)) << Situation();
    EXPECT_EQ(Stored(c.Place, order), Typed(c.Place)) << Situation();
    EXPECT_EQ(Field(order, "invoice_accept"), HasLine(c.Place) ? QStringLiteral("-1") : QStringLiteral("0")) << Situation();
}

INSTANTIATE_TEST_SUITE_P(
    Exits, ProgramExitTest,
    ::testing::Values(TExitCase{TPlace::Quantity, TWay::MenuByMouse, TAnswers::EnterEnter},
                      TExitCase{TPlace::Quantity, TWay::CloseBox, TAnswers::AltYesAltCancel},
                      TExitCase{TPlace::Discount, TWay::MenuByMouse, TAnswers::EnterEscape},
                      TExitCase{TPlace::Discount, TWay::AltF4, TAnswers::Escape},
                      TExitCase{TPlace::CarMotor, TWay::MenuByMouse, TAnswers::AltCancel},
                      TExitCase{TPlace::CarMotor, TWay::CloseBox, TAnswers::EnterEnter},
                      TExitCase{TPlace::ClientPhone, TWay::AltF4, TAnswers::AltYesAltCancel},
                      TExitCase{TPlace::Payment, TWay::MenuByMouse, TAnswers::EnterEscape},
                      TExitCase{TPlace::Payment, TWay::CloseBox, TAnswers::Escape},
                      TExitCase{TPlace::PaidTick, TWay::AltF4, TAnswers::EnterEscape}),
    CaseName);

}  // namespace
