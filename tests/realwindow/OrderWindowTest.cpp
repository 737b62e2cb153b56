// The order window worked with a real keyboard and mouse on a real display: a new order, lines
// picked from stock or typed, their cells typed into and the order finished or left without
// leaving the cell. Whatever was typed last is what the database holds, and the program lives on.

#include "RealWindowFixture.h"

#include "app/CarVantel.h"
#include "app/windows/uCarsVantel.h"
#include "platform/report/ReportPreview.h"

#include <QFile>
#include <QGroupBox>
#include <QTemporaryDir>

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

// The order road walked with the keys alone: F5 and Enter on the question, the car picked through
// its ">>" by Enter, Tab on to the client, a line picked from stock by Ctrl+Ins and Enter (in
// "Наличност" the article number typed and Enter), the quantity reached by the arrows and typed
// over, the invoice ticked by Tab and Space, F2, F7 and the PDF saved from the preview by Ctrl+S.
TEST_F(OrderWindowTest, TheOrderRoadWalkedByTheKeysAloneIsStoredAndSavedAsPdf)
{
    CreateReportTemplates(*application_);  // as the program's start makes them
    ClearOrders();
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString pdf = folder.filePath(QStringLiteral("order.pdf"));
    // Every question of the program's own box gets Enter, its default "Да".
    watcher_->AnswerByKey(QStringLiteral("fMyMessage"), Qt::Key_Return, Qt::NoModifier, -1);
    const qint32 order = NewOrderByKeys();
    ASSERT_EQ(TControl::Of(QApplication::focusWidget()), fCarVantel->fbtCarSearch) << Situation();
    watcher_->AnswerByKey(QStringLiteral("fCars"), Qt::Key_Return);
    Press(Qt::Key_Return);
    EXPECT_TRUE(watcher_->Saw(QStringLiteral("fCars"))) << "Enter on \">>\" opened no cars: " << Situation();
    const QString car = fCarVantel->dbeCarNumber->Text();
    EXPECT_FALSE(car.isEmpty()) << Situation();
    Press(Qt::Key_Tab);
    EXPECT_TRUE(fCarVantel->gbClient->isAncestorOf(QApplication::focusWidget())) << Situation();

    watcher_->OnModal(QStringLiteral("fSearch"), [this](QWidget*) {
        Press(Qt::Key_Backtab, Qt::ShiftModifier);  // from the name search to the article number's
        Type(QStringLiteral("F10"));
        Press(Qt::Key_Return);
    });
    Press(Qt::Key_Insert, Qt::ControlModifier);
    Press(Qt::Key_Return);
    ASSERT_TRUE(watcher_->Saw(QStringLiteral("fSearch"))) << Situation();
    ASSERT_EQ(DM->tblSaleDetail->FieldByName(QStringLiteral("article_code"))->AsString(), QStringLiteral("F10"))
        << Situation();
    TDBGrid* lines = fCarVantel->MyDBGrid1;
    ASSERT_EQ(lines->SelectedField()->FieldName(), QStringLiteral("article_name")) << Situation();
    Press(Qt::Key_Right);
    Press(Qt::Key_Right);
    ASSERT_EQ(lines->SelectedField()->FieldName(), QStringLiteral("sale_quantity")) << Situation();
    Type(QStringLiteral("2"));
    // Tab leaves the lines for the totals' panel, whose first box is the invoice's.
    Press(Qt::Key_Tab);
    Press(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), static_cast<QWidget*>(fCarVantel->cbxInvoice)) << Situation();
    Press(Qt::Key_Space);
    ASSERT_TRUE(fCarVantel->cbxInvoice->Checked()) << Situation();
    Press(Qt::Key_F2);
    EXPECT_TRUE(watcher_->Saw(kFinished)) << Situation();

    watcher_->OnModal(QStringLiteral("ReportPreview"), [this, pdf](QWidget*) {
        watcher_->OnModal(QStringLiteral("QFileDialog"), [this, pdf](QWidget*) {
            Press(Qt::Key_A, Qt::ControlModifier);
            Type(pdf);
            Press(Qt::Key_Return);
        });
        Press(Qt::Key_S, Qt::ControlModifier);
        Press(Qt::Key_Escape);
    });
    Press(Qt::Key_F7);
    EXPECT_TRUE(watcher_->Saw(QStringLiteral("ReportPreview"))) << Situation();

    ExpectAlive();
    EXPECT_EQ(Field(order, "invoice_accept"), QStringLiteral("-1")) << Situation();
    EXPECT_EQ(Field(order, "invoice"), QStringLiteral("-1")) << Situation();
    EXPECT_NE(Field(order, "car_id"), QString()) << Situation();
    EXPECT_EQ(StoredLines(order), (TRows{{"1", "Маслен филтър", "2", "12.5"}})) << Situation();
    EXPECT_TRUE(QFile::exists(pdf)) << "no PDF saved from the preview: " << Situation();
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
