// The watcher itself: a modal window no answer of the test's is for fails the case at once and
// is closed, and one that refuses even that ends every loop, so the case fails instead of
// hanging until the lane's limit.

#include "RealWindowFixture.h"

#include "platform/toolkit/gui/Form.h"

#include <gmock/gmock.h>
#include <gtest/gtest-spi.h>

#include <QMessageBox>

namespace {

using ::testing::HasSubstr;

class ModalWatcherTest : public RealWindowTest {
protected:
    // The failures `run` causes, kept in `failures` instead of failing the case.
    template <typename TRun>
    static void KeepFailures(::testing::TestPartResultArray& failures, TRun run)
    {
        const ::testing::ScopedFakeTestPartResultReporter kept(
            ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
        run();
    }
    static std::string Message(const ::testing::TestPartResultArray& failures, int index)
    {
        return index < failures.size() ? failures.GetTestPartResult(index).message() : std::string();
    }
};

TEST_F(ModalWatcherTest, ABoxNoAnswerIsForFailsTheCaseAndIsClosed)
{
    QMessageBox box(QMessageBox::Question, QStringLiteral("CarVantel"), QStringLiteral("Никой не отговаря ?"),
                    QMessageBox::Yes | QMessageBox::No, fCarVantel);
    ::testing::TestPartResultArray failures;
    KeepFailures(failures, [&] { box.exec(); });

    ASSERT_EQ(failures.size(), 1) << Situation();
    EXPECT_THAT(Message(failures, 0), HasSubstr("Никой не отговаря ?"));
    EXPECT_THAT(Message(failures, 0), HasSubstr("no answer of the test's is for it"));
    EXPECT_FALSE(box.isVisible());
    EXPECT_EQ(watcher_->Forced(), 1);
    EXPECT_TRUE(TModalWatcher::NoneUp());
}

TEST_F(ModalWatcherTest, AFormRefusingToCloseByForceEndsEveryLoopAndFailsTheCase)
{
    TForm form;
    form.setObjectName(QStringLiteral("fRefusing"));
    form.OnCloseQuery = [](QObject*, bool& canClose) { canClose = false; };
    ::testing::TestPartResultArray failures;
    KeepFailures(failures, [&] { form.ShowModal(); });

    ASSERT_EQ(failures.size(), 2) << Situation();
    EXPECT_THAT(Message(failures, 0), HasSubstr("fRefusing"));
    EXPECT_THAT(Message(failures, 0), HasSubstr("closed by force"));
    EXPECT_THAT(Message(failures, 1), HasSubstr("refused to close by force"));
    EXPECT_FALSE(form.isVisible());
}

// A case that ended the loops (its program ended, or a window refused to close) leaves them
// ended for the cases after it in the same run; each case starts them anew.
TEST_F(ModalWatcherTest, LoopsEndedByACaseRunAgainForTheNext)
{
    QCoreApplication::exit(1);
    LetLoopsRunAgain();
    watcher_->AnswerByButton(QStringLiteral("Отговорено ?"), QMessageBox::No);
    QMessageBox box(QMessageBox::Question, QStringLiteral("CarVantel"), QStringLiteral("Отговорено ?"),
                    QMessageBox::Yes | QMessageBox::No, fCarVantel);

    EXPECT_EQ(box.exec(), QMessageBox::No) << Situation();
    EXPECT_TRUE(watcher_->Saw(QStringLiteral("Отговорено ?")));
    ExpectAlive();
}

}  // namespace
