// The cash box ("Каса") worked with a real keyboard and mouse: a taking and a payment typed into
// their grids, the last cell not left, then a period button, the Alt key of one, or "Изход"; and
// a day's taking and payment typed and the day closed. Every amount typed is stored.

#include "RealWindowFixture.h"

#include "app/windows/uCasheBox.h"

namespace {

// How the person goes on once the amount is typed.
enum class TCashLeave { Daily, Monthly, FromDateToDate, AltOfDaily, Exit };

const char* NameOf(TCashLeave leave)
{
    const char* names[] = {"Daily", "Monthly", "FromDateToDate", "AltOfDaily", "Exit"};
    return names[int(leave)];
}
void PrintTo(TCashLeave leave, std::ostream* out) { *out << NameOf(leave); }
std::string LeaveName(const ::testing::TestParamInfo<TCashLeave>& info) { return NameOf(info.param); }

class CashBoxTest : public RealWindowTest {
protected:
    // In the open cash box: a click into the grid, Insert, and the new row's name and amount
    // typed, each cell clicked first; the amount's cell is not left.
    void TypeMoneyRow(TDBGrid* grid, const char* amountField, const QString& name, const QString& amount)
    {
        Click(grid->viewport());
        Press(Qt::Key_Insert);
        ClickCell(grid, "name");
        Type(name);
        ClickCell(grid, amountField);
        Type(amount);
    }
    // The box opened from the main window's "Каса", worked by `work` and closed by "Изход".
    void InCashBox(const std::function<void(TfCasheBox&)>& work)
    {
        watcher_->AnswerByClick(QStringLiteral("fMyMessage"), QStringLiteral("OKBtn"), -1);
        watcher_->OnModal(QStringLiteral("fCasheBox"), [this, work](QWidget*) {
            TfCasheBox& box = *fCasheBox;
            Click(box.bDaily);
            work(box);
            if (box.isVisible()) Click(box.bClose);
        });
        Click(fCarVantel->fbtSafe);
        ExpectAlive();
    }
    TRows Takings() const { return Rows(QStringLiteral("SELECT name, printf('%g', take) FROM takings ORDER BY id")); }
    TRows Payments() const { return Rows(QStringLiteral("SELECT name, printf('%g', give) FROM give_in ORDER BY id")); }
};

class CashLeaveTest : public CashBoxTest, public ::testing::WithParamInterface<TCashLeave> {
protected:
    void Leave(TfCasheBox& box)
    {
        switch (GetParam()) {
        case TCashLeave::Daily: Click(box.bDaily); break;
        case TCashLeave::Monthly: Click(box.bMonthly); break;
        case TCashLeave::FromDateToDate: Click(box.bFromDateToDate); break;
        case TCashLeave::AltOfDaily: Press(u'Д', Qt::AltModifier); break;
        case TCashLeave::Exit: Click(box.bClose); break;
        }
    }
};

TEST_P(CashLeaveTest, ATakingTypedIsStored)
{
    InCashBox([this](TfCasheBox& box) {
        TypeMoneyRow(box.DBGridT1, "take", QStringLiteral("Иван"), QStringLiteral("50"));
        Leave(box);
    });
    EXPECT_EQ(Takings(), (TRows{{"Иван", "50"}})) << "after " << NameOf(GetParam()) << ": " << Situation();
}

TEST_P(CashLeaveTest, APaymentTypedIsStored)
{
    InCashBox([this](TfCasheBox& box) {
        TypeMoneyRow(box.DBGridG1, "give", QStringLiteral("Петър"), QStringLiteral("20"));
        Leave(box);
    });
    EXPECT_EQ(Payments(), (TRows{{"Петър", "20"}})) << "after " << NameOf(GetParam()) << ": " << Situation();
}

INSTANTIATE_TEST_SUITE_P(Leaves, CashLeaveTest,
                         ::testing::Values(TCashLeave::Daily, TCashLeave::Monthly, TCashLeave::FromDateToDate,
                                           TCashLeave::AltOfDaily, TCashLeave::Exit),
                         LeaveName);

TEST_F(CashBoxTest, ATakingAndAPaymentTypedAndTheDayClosed)
{
    const qint64 closings = Scalar(QStringLiteral("SELECT count(*) FROM cashbox"));
    InCashBox([this](TfCasheBox& box) {
        TypeMoneyRow(box.DBGridT1, "take", QStringLiteral("Иван"), QStringLiteral("50"));
        TypeMoneyRow(box.DBGridG1, "give", QStringLiteral("Петър"), QStringLiteral("20"));
        Click(box.bDaily);
        Click(box.bEnd);
        EXPECT_TRUE(watcher_->Saw(QStringLiteral("Периода бе приключен успешно !"))) << Situation();
    });
    EXPECT_EQ(Takings(), (TRows{{"Иван", "50"}})) << Situation();
    EXPECT_EQ(Payments(), (TRows{{"Петър", "20"}})) << Situation();
    EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM cashbox")), closings + 1) << Situation();
    EXPECT_EQ(Rows(QStringLiteral("SELECT printf('%g', accepted_money), printf('%g', given_money) FROM cashbox "
                                  "ORDER BY id DESC LIMIT 1")),
              (TRows{{"50", "20"}}))
        << Situation();
}

}  // namespace
