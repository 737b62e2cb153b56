// The settings window ("Инструменти" → "Настройки", Ctrl+S) worked with a real keyboard and mouse
// on a new shop's settings: the cash box number set as the first day's guide words it, every
// question on the way up on the screen and answered by Enter; and the allowing of changes,
// refused once through "Помощ", asked for again on the next tick.

#include "RealWindowFixture.h"

#include "app/settings/SettingsFile.h"
#include "app/windows/uSetings.h"
#include "platform/toolkit/gui/Application.h"
#include "platform/toolkit/gui/Tabs.h"

#include <QFile>
#include <QLineEdit>

namespace {

const QString kAllow = QStringLiteral("В този режим можете да променяте всички стари данни");
const QString kProForma = QStringLiteral("Ако искате да фактурирате проформа");
const QString kCashBox = QStringLiteral("Tази опция променя текущата каса !!!");
const QString kNoHelp = QStringLiteral("Помощният файл не е намерен");

class SettingsWindowTest : public RealWindowTest {
protected:
    void SetUp() override
    {
        RealWindowTest::SetUp();
        if (HasFatalFailure()) return;
        // As a new shop has them: changes not allowed, messages and warnings shown.
        Tick(fSetings->cbChangeSaleData, false);
        Tick(fSetings->cbxPayedOrNot, false);
        Tick(fSetings->cbWarnings, true);
        fSetings->cbChangeSaleDataClick(nullptr);  // unticked: asks nothing, greys what it guards
    }

    // Ctrl+S in the main window; `work` runs in the settings window once it is up, which is then
    // closed by "OK".
    void InSettings(const std::function<void(TfSetings&)>& work)
    {
        watcher_->OnModal(QStringLiteral("fSetings"), [this, work](QWidget*) {
            work(*fSetings);
            if (fSetings->isVisible()) Click(fSetings->OKBtn);
        });
        Press(Qt::Key_S, Qt::ControlModifier);
        EXPECT_TRUE(watcher_->Saw(QStringLiteral("fSetings"))) << "Ctrl+S opened no settings: " << Situation();
        ExpectAlive();
    }
    void ClickTab(TfSetings& settings, int tab)
    {
        Click(settings.TabControl1, settings.TabControl1->tabRect(tab).center());
        ASSERT_EQ(settings.TabControl1->TabIndex(), tab) << Situation();
    }
    // How many of the modal windows shown so far held `part`.
    int TimesSeen(const QString& part) const
    {
        int times = 0;
        for (const QString& line : watcher_->Seen()) times += line.contains(part) ? 1 : 0;
        return times;
    }
};

TEST_F(SettingsWindowTest, TheCashBoxNumberIsSetThroughEveryQuestionAnsweredByEnter)
{
    for (const QString& question : {kAllow, kProForma, kCashBox})
        watcher_->AnswerByKey(question, Qt::Key_Return, Qt::NoModifier, -1);

    InSettings([this](TfSetings& settings) {
        ClickTab(settings, 0);
        EXPECT_FALSE(settings.cbxCashBoxNum->isEnabled()) << "the number is open before both boxes are ticked";
        Click(settings.cbChangeSaleData);
        Click(settings.cbxPayedOrNot);
        ClickTab(settings, 2);
        ASSERT_TRUE(settings.cbxCashBoxNum->isEnabled()) << "both boxes ticked, yet the number is greyed: " << Situation();
        // The number's old digit taken away and the new one typed; "OK" without leaving the box.
        Click(settings.cbxCashBoxNum->lineEdit());
        Press(Qt::Key_End);
        Press(Qt::Key_Backspace);
        Type(QStringLiteral("7"));
    });
    EXPECT_TRUE(fSetings->cbChangeSaleData->Checked()) << Situation();
    EXPECT_TRUE(fSetings->cbxPayedOrNot->Checked()) << Situation();
    EXPECT_EQ(TimesSeen(kAllow), 1) << Situation();
    EXPECT_EQ(TimesSeen(kProForma), 1) << Situation();
    EXPECT_EQ(TimesSeen(kCashBox), 2) << "one question for each change of the number: " << Situation();
    EXPECT_EQ(fSetings->cbxCashBoxNum->Text(), QStringLiteral("7")) << Situation();
    QFile written(SettingsFilePath());
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_TRUE(written.readAll().contains("\r\nCurrentCasheBox=7\r\n"));

    // The two boxes unticked again: the first says its warning once more, the second nothing.
    InSettings([this](TfSetings& settings) {
        ClickTab(settings, 0);
        Click(settings.cbxPayedOrNot);
        Click(settings.cbChangeSaleData);
    });
    EXPECT_FALSE(fSetings->cbChangeSaleData->Checked()) << Situation();
    EXPECT_FALSE(fSetings->cbxPayedOrNot->Checked()) << Situation();
    EXPECT_FALSE(fSetings->cbxCashBoxNum->isEnabled()) << Situation();
    EXPECT_EQ(TimesSeen(kAllow), 1) << Situation();
    EXPECT_EQ(TimesSeen(kProForma), 2) << Situation();
    EXPECT_EQ(fSetings->cbxCashBoxNum->Text(), QStringLiteral("7")) << Situation();
}

TEST_F(SettingsWindowTest, AllowingChangesRefusedThroughHelpIsAskedAgainAndEnterThenSaysYes)
{
    Application()->SetHelpFile(QStringLiteral("CarVantel.HLP"));  // as the program names it; not there
    // The first question: Tab to "Помощ" and Enter; the missing help is told and closed.
    watcher_->OnModal(kAllow, [this](QWidget*) {
        Press(Qt::Key_Tab);
        Press(Qt::Key_Return);
    });
    watcher_->AnswerByKey(kNoHelp, Qt::Key_Return);
    // The second: Enter alone.
    watcher_->AnswerByKey(kAllow, Qt::Key_Return);

    InSettings([this](TfSetings& settings) {
        ClickTab(settings, 0);
        Click(settings.cbChangeSaleData);
        EXPECT_FALSE(settings.cbChangeSaleData->Checked()) << "\"Помощ\" let the changes through: " << Situation();
        Click(settings.cbChangeSaleData);
        EXPECT_TRUE(settings.cbChangeSaleData->Checked()) << Situation();
    });
    EXPECT_EQ(TimesSeen(kAllow), 2) << "the second tick was not asked about: " << Situation();
    EXPECT_EQ(TimesSeen(kNoHelp), 1) << Situation();
    EXPECT_TRUE(fSetings->cbChangeSaleData->Checked()) << Situation();
}

}  // namespace
