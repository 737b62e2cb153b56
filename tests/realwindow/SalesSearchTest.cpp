// The sales search ("Търсене" on the tool bar) worked with a real keyboard and mouse: a client's
// name or a closing date typed, the box not left, then Enter, "Търси" clicked or its Alt key, or
// the dialog left by Esc, "Изход" or the window manager's close box. A search finds what was
// typed, and the order chosen in the real results window is the one shown; a date the dialog
// refuses is said once, whatever was pressed, and the dialog stays open with it.

#include "RealWindowFixture.h"

#include "app/windows/uSearchForm.h"
#include "app/windows/uSearchResult.h"
#include "app/windows/uSetings.h"
#include "platform/toolkit/gui/MaskEdit.h"
#include "platform/toolkit/gui/StandardControls.h"

#include <QTimer>
#include <memory>

namespace {

enum class TSearchStep { Enter, SearchButton, AltOfSearch, Escape, ExitButton, CloseBox };

const char* NameOf(TSearchStep step)
{
    const char* names[] = {"Enter", "SearchButton", "AltOfSearch", "Escape", "ExitButton", "CloseBox"};
    return names[int(step)];
}
bool Searches(TSearchStep step)
{
    return step == TSearchStep::Enter || step == TSearchStep::SearchButton || step == TSearchStep::AltOfSearch;
}

// Where the criterion is typed, what, and the order it finds alone.
struct TCriterion {
    const char* name;
    TEdit* TfSearchForm::*text;     // a plain edit, or
    TMaskEdit* TfSearchForm::*date; // a masked date, typed from its start
    const char* typed;
    qint32 order;  // 0: the date is refused
};

struct TSearchCase {
    TCriterion criterion;
    TSearchStep step;
};

void PrintTo(const TSearchCase& c, std::ostream* out) { *out << c.criterion.name << NameOf(c.step); }

const TCriterion kClient{"Client", &TfSearchForm::eClientName, nullptr, "Петров", 52};
// Order 51 is of 10.12.2025, 52 of the day after.
const TCriterion kEndDate{"EndDate", nullptr, &TfSearchForm::meEndDate, "11122025", 51};
const TCriterion kBadDate{"BadDate", nullptr, &TfSearchForm::meEndDate, "3102", 0};

class SalesSearchTest : public RealWindowTest, public ::testing::WithParamInterface<TSearchCase> {
protected:
    void SetUp() override
    {
        RealWindowTest::SetUp();
        if (HasFatalFailure()) return;
        Execute(QStringLiteral("INSERT INTO sale (id, client_id, myfirm_id, car_id, cashbox_num, seller_id, sale_num, sale_date, "
                               "invoice, tax_rate, kochan_num, invoice_num, invoice_accept, invoice_piment, invoice_annul) VALUES "
                               "(51, 1, 1, 1, 1, 1, 51, 46001, 0, 20, 0, 0, -1, -1, 0), "
                               "(52, 2, 1, 2, 1, 1, 52, 46002, 0, 20, 0, 0, -1, -1, 0)"));
        // Every order listed in the main window, so that the one chosen can be shown.
        Tick(fSetings->cbxOnlythisF, false);
        Tick(fSetings->cbxOnlythisCash, false);
        fCarVantel->ApplySaleFilter();
        DM->tblSale->RequeryIfRestartable();
        fCarVantel->ShowCurrentSale();
    }
    void Take(TSearchStep step, TfSearchForm& f)
    {
        switch (step) {
        case TSearchStep::Enter: Press(Qt::Key_Return); break;
        case TSearchStep::SearchButton: Click(f.bSearch); break;
        case TSearchStep::AltOfSearch: Press(u'Т', Qt::AltModifier); break;  // "&Търси"
        case TSearchStep::Escape: Press(Qt::Key_Escape); break;
        case TSearchStep::ExitButton: Click(f.bCancel); break;
        case TSearchStep::CloseBox: Press(Qt::Key_F4, Qt::AltModifier); break;
        }
    }
};

TEST_P(SalesSearchTest, TheValueTypedIsTheOneSearchedFor)
{
    const TSearchCase& c = GetParam();
    const bool refused = c.criterion.order == 0;
    const qint32 before = ShownOrder();
    int found = -1;
    bool refusalKeptTheDialog = false;
    watcher_->AnswerByClick(QStringLiteral("fMyMessage"), QStringLiteral("OKBtn"), -1);
    watcher_->OnModal(QStringLiteral("fSearchForm"), [this, &c, refused, &refusalKeptTheDialog](QWidget*) {
        TfSearchForm& f = *fSearchForm;
        if (c.criterion.text) {
            Click(f.*c.criterion.text);
        } else {
            Click(f.*c.criterion.date);
            Press(Qt::Key_Home);
        }
        Type(QString::fromUtf8(c.criterion.typed));
        Take(c.step, f);
        if (!refused) return;
        // The dialog closes, if it does, once this act is over: a look after that, while it is
        // up again, then the date emptied and the dialog left.
        auto look = std::make_shared<QTimer>();
        look->setInterval(50);
        QObject::connect(look.get(), &QTimer::timeout, &f, [this, &f, &refusalKeptTheDialog, look] {
            if (QApplication::activeModalWidget() != &f || f.ModalResult() != mrNone) return;
            look->stop();
            refusalKeptTheDialog = f.isVisible() && f.meEndDate->Text().startsWith(QStringLiteral("31/02"));
            f.meEndDate->SetText(QString());
            Press(Qt::Key_Escape);
        });
        look->start();
    });
    watcher_->OnModal(QStringLiteral("fSearchResult"), [this, &found](QWidget*) {
        found = DM->tblMyPersonalQuery->RecordCount();
        Press(Qt::Key_Return);  // the order on the list's first row, the only one
    });
    Click(fCarVantel->findChild<QWidget*>(QStringLiteral("ToolButton9")));

    ExpectAlive();
    EXPECT_FALSE(fSearchForm->isVisible()) << Situation();
    if (refused) {
        EXPECT_EQ(watcher_->Seen().filter(QStringLiteral("Невалидна дата !")).size(), 1) << Situation();
        EXPECT_TRUE(refusalKeptTheDialog) << Situation();
        EXPECT_EQ(found, -1) << Situation();
    } else if (Searches(c.step)) {
        EXPECT_EQ(found, 1) << Situation();
        EXPECT_EQ(ShownOrder(), c.criterion.order) << Situation();
    } else {
        EXPECT_EQ(found, -1) << Situation();
        EXPECT_EQ(ShownOrder(), before) << Situation();
    }
}

std::vector<TSearchCase> Cases()
{
    std::vector<TSearchCase> cases;
    for (TSearchStep step : {TSearchStep::Enter, TSearchStep::SearchButton, TSearchStep::AltOfSearch, TSearchStep::Escape,
                             TSearchStep::ExitButton, TSearchStep::CloseBox})
        cases.push_back({kClient, step});
    for (TSearchStep step : {TSearchStep::Enter, TSearchStep::AltOfSearch})
        cases.push_back({kEndDate, step});
    for (TSearchStep step : {TSearchStep::Enter, TSearchStep::SearchButton, TSearchStep::Escape, TSearchStep::CloseBox})
        cases.push_back({kBadDate, step});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Steps, SalesSearchTest, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<TSearchCase>& info) {
                             return std::string(info.param.criterion.name) + NameOf(info.param.step);
                         });

}  // namespace
