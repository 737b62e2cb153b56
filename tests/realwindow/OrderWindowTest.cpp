// The order window worked with a real keyboard and mouse on a real display: a new order, lines
// picked from stock or typed, their cells typed into and the order finished or left without
// leaving the cell. Whatever was typed last is what the database holds, and the program lives on.

#include "RealWindowFixture.h"

namespace {

// How the person leaves the order, or the cell, once the last value is typed.
enum class TLeave { F2, FinishButton, F12, F5, PreviousArrow, ExitButton, CloseBox };

const char* NameOf(TLeave leave)
{
    switch (leave) {
    case TLeave::F2: return "F2";
    case TLeave::FinishButton: return "the Приключване button";
    case TLeave::F12: return "F12";
    case TLeave::F5: return "F5";
    case TLeave::PreviousArrow: return "the Предишен arrow";
    case TLeave::ExitButton: return "the Изход button";
    case TLeave::CloseBox: return "the close box";
    }
    return "";
}

void PrintTo(TLeave leave, std::ostream* out) { *out << NameOf(leave); }

std::string LeaveName(const ::testing::TestParamInfo<TLeave>& info)
{
    const char* names[] = {"F2", "FinishButton", "F12", "F5", "PreviousArrow", "ExitButton", "CloseBox"};
    return names[int(info.param)];
}


class OrderWindowTest : public RealWindowTest {
protected:
    // A finished order stored before the new one, for the arrows to go back to.
    void OneOrderBefore()
    {
        ClearOrders();
        StoreInvoice(1, 1, 1);
        DM->tblSale->RequeryIfRestartable();
        fCarVantel->ShowCurrentSale();
    }

    // Leaves the order, or the typed cell, as `leave` says; what it asks is answered by a click
    // on "Да".
    void Leave(TLeave leave)
    {
        watcher_->AnswerByClick(QStringLiteral("fMyMessage"), QStringLiteral("OKBtn"), -1);
        switch (leave) {
        case TLeave::F2: Press(Qt::Key_F2); break;
        case TLeave::FinishButton: Click(fCarVantel->fbtSave); break;
        case TLeave::F12: Press(Qt::Key_F12); break;
        case TLeave::F5: Press(Qt::Key_F5); break;
        case TLeave::PreviousArrow: Click(fCarVantel->tbtPreviews); break;
        case TLeave::ExitButton: Click(fCarVantel->FlatButton1); break;
        case TLeave::CloseBox: Press(Qt::Key_F4, Qt::AltModifier); break;  // the window manager's close
        }
    }
    static bool Exits(TLeave leave) { return leave == TLeave::ExitButton || leave == TLeave::CloseBox; }
    // After an exit the main window is gone and nothing waits; otherwise the program lives on.
    void ExpectAliveAfter(TLeave leave)
    {
        if (!Exits(leave)) return ExpectAlive();
        EXPECT_TRUE(TModalWatcher::NoneUp()) << Situation();
        EXPECT_TRUE(QTest::qWaitFor([] { return !fCarVantel->isVisible(); }, 5000))
            << "the main window is still up after " << NameOf(leave) << ": " << Situation();
        EXPECT_EQ(watcher_->Forced(), 0) << Situation();
    }
};

TEST_F(OrderWindowTest, AQuantityTypedIntoAPickedLineAndF2InTheCellFinishesTheOrderWithIt)
{
    ClearOrders();
    const qint32 order = NewOrderByKeys();
    PickLineFromStock(QStringLiteral("F10"));
    ASSERT_EQ(DM->tblSaleDetail->FieldByName(QStringLiteral("article_code"))->AsString(), QStringLiteral("F10"))
        << Situation();
    TypeIntoLine("sale_quantity", QStringLiteral("2"));
    watcher_->AnswerByClick(kFinished, QStringLiteral("OKBtn"));
    Press(Qt::Key_F2);

    EXPECT_TRUE(watcher_->Saw(kFinished)) << Situation();
    ExpectAlive();
    EXPECT_EQ(Field(order, "invoice_accept"), QStringLiteral("-1")) << Situation();
    EXPECT_EQ(StoredLines(order), (TRows{{"1", "Маслен филтър", "2", "12.5"}})) << Situation();
}

TEST_F(OrderWindowTest, ASecondLinePickedAfterAClickOnTheFirstLinesNameCellKeepsBoth)
{
    ClearOrders();
    const qint32 order = NewOrderByKeys();
    PickLineFromStock(QStringLiteral("F10"));
    ClickCell(fCarVantel->MyDBGrid1, "article_name");
    PickLineFromStock(QStringLiteral("L1"));
    watcher_->AnswerByClick(kFinished, QStringLiteral("OKBtn"));
    Press(Qt::Key_F2);

    ExpectAlive();
    EXPECT_EQ(StoredLines(order), (TRows{{"1", "Маслен филтър", "1", "12.5"}, {"2", "Труд", "1", "30"}}))
        << Situation();
    EXPECT_EQ(Field(order, "invoice_accept"), QStringLiteral("-1")) << Situation();
}

// --- a value typed and not left, then the order left --------------------------------------------

class TypedNameLeftTest : public OrderWindowTest, public ::testing::WithParamInterface<TLeave> {};

// A line typed by hand (Ctrl+Ins, its name): the finish refuses it for want of stock, every other
// way leaves the order; the name is stored each way.
TEST_P(TypedNameLeftTest, TheNameOfALineAddedWithCtrlInsIsStored)
{
    OneOrderBefore();
    const qint32 order = NewOrderByKeys();
    Press(Qt::Key_Insert, Qt::ControlModifier);
    ASSERT_EQ(DM->tblSaleDetail->State(), dsInsert) << Situation();
    Type(QStringLiteral("Накладки предни"));
    Leave(GetParam());

    ExpectAliveAfter(GetParam());
    EXPECT_EQ(StoredLines(order), (TRows{{"1", "Накладки предни", "0", "0"}}))
        << "after " << NameOf(GetParam()) << ": " << Situation();
}

INSTANTIATE_TEST_SUITE_P(Leaves, TypedNameLeftTest,
                         ::testing::Values(TLeave::F2, TLeave::FinishButton, TLeave::F5, TLeave::ExitButton,
                                           TLeave::CloseBox),
                         LeaveName);

class TypedPriceLeftTest : public OrderWindowTest, public ::testing::WithParamInterface<TLeave> {};

// A price typed into a picked line's "Ед.Цена": the order is finished, recomputed or left with it.
TEST_P(TypedPriceLeftTest, APriceTypedIntoAPickedLineIsStored)
{
    OneOrderBefore();
    const qint32 order = NewOrderByKeys();
    PickLineFromStock(QStringLiteral("F10"));
    TypeIntoLine("sale_price", QStringLiteral("14"));
    Leave(GetParam());

    ExpectAliveAfter(GetParam());
    EXPECT_EQ(StoredLines(order), (TRows{{"1", "Маслен филтър", "1", "14"}}))
        << "after " << NameOf(GetParam()) << ": " << Situation();
}

INSTANTIATE_TEST_SUITE_P(Leaves, TypedPriceLeftTest,
                         ::testing::Values(TLeave::F2, TLeave::F12, TLeave::F5, TLeave::PreviousArrow,
                                           TLeave::ExitButton),
                         LeaveName);

class TypedCarLeftTest : public OrderWindowTest, public ::testing::WithParamInterface<TLeave> {};

// The car's number and make and the client's name typed into their panels, the last edit not
// left: the order keeps them however it is left.
TEST_P(TypedCarLeftTest, TheCarAndClientTypedAreStored)
{
    OneOrderBefore();
    const qint32 order = NewOrderByKeys();
    Click(fCarVantel->dbeCarNumber);
    Type(QStringLiteral("CA7777KK"));
    Click(fCarVantel->dbcbMark);
    Type(QStringLiteral("Opel"));
    Click(fCarVantel->dbeName);
    Type(QStringLiteral("Иван Петров"));
    Leave(GetParam());

    ExpectAliveAfter(GetParam());
    EXPECT_EQ(Rows(QStringLiteral("SELECT car.car_number, car.mark, client.name FROM sale LEFT JOIN car ON car.id = sale.car_id "
                                  "LEFT JOIN client ON client.id = sale.client_id WHERE sale.id = %1")
                       .arg(order)),
              (TRows{{"CA7777KK", "Opel", "Иван Петров"}}))
        << "after " << NameOf(GetParam()) << ": " << Situation();
}

INSTANTIATE_TEST_SUITE_P(Leaves, TypedCarLeftTest,
                         ::testing::Values(TLeave::F5, TLeave::PreviousArrow, TLeave::ExitButton),
                         LeaveName);

}  // namespace
