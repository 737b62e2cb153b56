// The message box answers, its help and relabelled variants, the error description window
// and the about box, each run through the scripted UI host.

#include "app/windows/About.h"
#include "app/windows/uErrorDescription.h"
#include "app/windows/WindowServices.h"
#include "app/windows/uMyMessage.h"
#include "app/windows/uSplash.h"
#include "controls/FlatButton.h"
#include "platform/toolkit/gui/Application.h"
#include "platform/toolkit/gui/ScriptedUiHost.h"
#include "platform/toolkit/gui/StandardControls.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QImage>
#include <QPixmap>
#include <QTest>
#include <QTimer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>

namespace {

// Creates an empty file at path, or truncates an existing one, because opening for writing is
// enough. A failed open fails the test, but the ASSERT returns only from Touch, so the caller
// keeps running.
void Touch(const QString& path)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
}

// Members are built in declaration order. The scripted host is installed as the UI host before
// TApplication and the box exist, and it is uninstalled only after they are destroyed in reverse
// order.
class MessageBoxTest : public ::testing::Test {
protected:
    // Every test puts its help file inside dir, so an invalid temporary directory stops the test
    // before any path is used.
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    QTemporaryDir dir;
    TScriptedUiHost host;
    TScopedUiHost installed{host};
    TApplication app;
    TfMyMessage box;
};

// One row of the variant table. secondCaptionShown is CancelBtn's caption read while the box is
// up. helpOpened tells whether one Document record is expected.
struct MessageCase {
    const char* name;
    int helpContext;         // 0: no help topic asked for
    const char* relabel;     // the caller's own label for the second button, or null
    const char* press;       // "OKBtn" or "CancelBtn"
    bool helpFileExists;
    TModalResult answer;
    const char* secondCaptionShown;
    bool helpOpened;
};

TEST_F(MessageBoxTest, EachVariantAnswersAndPutsTheCaptionsBack)
{
    // For example, "help" sets context 4 and presses the second button. That button then reads
    // "&Помощ", the answer is mrNo, and the help file is opened because it exists. "help without a
    // help file" differs only in the missing file, so nothing is opened.
    const MessageCase variants[] = {
        {"yes", 0, nullptr, "OKBtn", true, mrYes, "&Отказ", false},
        {"cancel", 0, nullptr, "CancelBtn", true, mrNo, "&Отказ", false},
        {"help", 4, nullptr, "CancelBtn", true, mrNo, "&Помощ", true},
        {"help without a help file", 18, nullptr, "CancelBtn", false, mrNo, "&Помощ", false},
        {"yes with a help topic", 16, nullptr, "OKBtn", true, mrYes, "&Помощ", false},
        {"details", 0, "&Подробности", "CancelBtn", true, mrNo, "&Подробности", false},
    };
    // The file is removed and re-created for each row, so only helpFileExists decides whether it
    // is there.
    const QString helpFile = dir.filePath(QStringLiteral("CarVantel.HLP"));
    for (const MessageCase& v : variants) {
        SCOPED_TRACE(v.name);
        // Clearing the records makes Shown() and CountOf see only this row's records.
        host.ClearShown();
        QFile::remove(helpFile);
        if (v.helpFileExists)
            Touch(helpFile);
        app.SetHelpFile(helpFile);

        const QString text = QStringLiteral("Текущия склад ще бъде премахнат !\rНаистина ли искате това ?");
        box.Label1->SetCaption(text);
        box.CancelBtn->setVisible(true);
        if (v.relabel)
            box.CancelBtn->SetCaption(QString::fromUtf8(v.relabel));
        if (v.helpContext)
            box.SetHelpContext(v.helpContext);

        QString captionShown;
        qint32 helpShown = -1;
        // The handler reads the caption and help context while the box is shown, then clicks the
        // button named by v.press. The ShowModal result then has to come from that click, as the
        // answer column expects.
        host.OnForm(QStringLiteral("fMyMessage"), [&](TForm& form) {
            auto& shown = static_cast<TfMyMessage&>(form);
            captionShown = shown.CancelBtn->Caption();
            helpShown = shown.HelpContext();
            form.findChild<TFlatButton*>(QString::fromUtf8(v.press))->Click();
            return mrNone;
        });
        EXPECT_EQ(box.ShowModal(), v.answer);

        EXPECT_EQ(captionShown.toStdString(), v.secondCaptionShown);
        EXPECT_EQ(helpShown, v.helpContext);
        ASSERT_GE(host.Shown().size(), 1u);
        // The first record is the question itself. Its second line, after the '\r', must be part
        // of the shown text.
        EXPECT_TRUE(host.Shown().front().Text.contains(QStringLiteral("Наистина ли искате това ?")));
        EXPECT_EQ(host.CountOf(TShownRecord::Document), v.helpOpened ? 1 : 0);
        if (v.helpOpened) {
            // When help was opened, it is the last record, and its text is the help file's path.
            EXPECT_EQ(host.Shown().back().Text, helpFile);
        }
        // The next question starts plain.
        EXPECT_EQ(box.CancelBtn->Caption(), QStringLiteral("&Отказ"));
        EXPECT_EQ(box.OKBtn->Caption(), QStringLiteral("&Да"));
        EXPECT_EQ(box.HelpContext(), 0);
    }
}

// Run on Qt's own host, as the program runs: the box answered as a person answers it, with real
// key and mouse events once it is up and active.
TModalResult AnswerOnScreen(TfMyMessage& box, const std::function<void()>& answer)
{
    // Every 10 ms the poll waits until the box is visible, active and holding a focus widget. Then
    // it stops itself before calling answer, so the answer is given exactly once per ShowModal.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (!box.isVisible()) return;
        // Offscreen, a window shown again keeps the platform's focus but is not told it is
        // active again: it is made so, as the window manager makes a shown window active.
        if (QApplication::activeWindow() != &box) return QApplication::setActiveWindow(&box);
        // Key presses go to the focus widget, so answering before one exists would send them
        // nowhere.
        if (!QApplication::focusWidget()) return;
        poll.stop();
        answer();
    });
    poll.start(10);
    // Never hang: a box nobody could answer closes as by its close box.
    QTimer::singleShot(10000, &box, [&] { box.SetModalResult(mrAbort); });
    return box.ShowModal();
}

// Each call asks again for the current focus widget, so a Tab followed by a Return reaches
// whatever the Tab moved focus to.
void PressOnFocus(Qt::Key key) { QTest::keyClick(QApplication::focusWidget(), key); }

// Whatever the last question was answered with, Enter on the next one is its "Да": the box is
// one window for every question, and a second button pressed once must not become the answer
// to the questions after it.
TEST(MessageBoxOnScreenTest, EnterAnswersYesWhateverTheQuestionBeforeWasAnsweredWith)
{
    // The real Qt host replaces the scripted one here. One box is reused for every row and for
    // both questions in each row, which is what the test relies on.
    TQtUiHost qt;
    TScopedUiHost installed(qt);
    TApplication app;
    TfMyMessage box;
    const struct {
        const char* name;
        int helpContext;  // 0: the second button is "Отказ"
        std::function<void()> answer;
    } before[] = {
        {"a click on Отказ", 0, [&] { QTest::mouseClick(box.CancelBtn, Qt::LeftButton); }},
        {"Tab and Enter", 0, [] { PressOnFocus(Qt::Key_Tab); PressOnFocus(Qt::Key_Return); }},
        {"Tab and Enter on Помощ", 4, [] { PressOnFocus(Qt::Key_Tab); PressOnFocus(Qt::Key_Return); }},
    };
    // Each row first answers with mrNo by its own means, then checks that a plain Return on the
    // next question is mrYes. In the third row, help context 4 turns the second button into
    // "Помощ", Tab moves focus onto it and Return presses it.
    for (const auto& b : before) {
        SCOPED_TRACE(b.name);
        box.Label1->SetCaption(QStringLiteral("Нова поръчка ?!\rНаистина ли искате това ?"));
        box.CancelBtn->setVisible(true);
        if (b.helpContext) box.SetHelpContext(b.helpContext);
        EXPECT_EQ(AnswerOnScreen(box, b.answer), mrNo);

        box.Label1->SetCaption(QStringLiteral("Наистина ли искате да затворите програмата ?"));
        EXPECT_EQ(AnswerOnScreen(box, [] { PressOnFocus(Qt::Key_Return); }), mrYes);
    }
}

// With no help file set, help context 4 plus the second button gives mrNo. No document is opened
// and no message reports the missing help.
TEST_F(MessageBoxTest, WithoutAHelpFileTheHelpButtonOnlyCloses)
{
    app.SetHelpFile(QString());
    box.SetHelpContext(4);
    host.OnForm(QStringLiteral("fMyMessage"), [](TForm& form) {
        static_cast<TfMyMessage&>(form).CancelBtn->Click();
        return mrNone;
    });
    EXPECT_EQ(box.ShowModal(), mrNo);
    EXPECT_EQ(host.CountOf(TShownRecord::Document), 0);
    EXPECT_EQ(host.CountOf(TShownRecord::Message), 0);
}

TEST_F(MessageBoxTest, ClosedByItsCloseBoxItStillForgetsTheHelpTopic)
{
    box.SetHelpContext(4);
    // No handler is registered, so nobody clicks a button. Even on this path the help context and
    // the second caption must be reset.
    EXPECT_EQ(box.ShowModal(), mrCancel);  // nobody answers: the close box
    EXPECT_EQ(box.HelpContext(), 0);
    EXPECT_EQ(box.CancelBtn->Caption(), QStringLiteral("&Отказ"));
}

TEST_F(MessageBoxTest, TheBoxIsAsWideAsItsLongestLineWithItsButtonsCentredUnderIt)
{
    // "дълъг ред " repeated 60 times is one 600-character line, long enough to be wider than the
    // screen.
    const QString tooWide = QStringLiteral("дълъг ред ").repeated(60);
    const struct {
        const char* name;
        QString text;
        bool withCancel;
        bool wraps;  // a line wider than the screen may wrap, and only that one
    } cases[] = {
        {"a short question", QStringLiteral("Искате ли да добавите нов служител ?"), true, false},
        {"two lines", QStringLiteral("Трябва да създадете нов склад за доставки !\rИскате ли да го направите сега ?"), true,
         false},
        {"the engine's long line",
         QStringLiteral("Процесът е прекратен поради грешка \r3197\rЗаписът е променен от друг потребител, откакто "
                        "започнахте да го редактирате."),
         false, false},
        {"wider than the screen", QStringLiteral("Внимание !\r") + tooWide, true, true},
        {"short again", QStringLiteral("Поръчката бе приключена !"), false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // What the event loop of the box shown before would have taken in: the window system's
        // word on the size that box had, which must not undo the next one's.
        QCoreApplication::processEvents();
        host.OnForm(QStringLiteral("fMyMessage"), [&](TForm& form) {
            const auto& shown = static_cast<TfMyMessage&>(form);
            EXPECT_TRUE(LinesBrokenByWidth(&form).isEmpty()) << LinesBrokenByWidth(&form).join('|').toStdString();
            const QRect text = shown.Label1->geometry();
            const QFontMetrics metrics(shown.Label1->font());
            int longest = 0;
            // Lines are split at '\r', the separator these messages use. For "two lines", longest
            // is the larger of the two lines' advances.
            for (const QString& line : c.text.split(QLatin1Char('\r')))
                longest = std::max(longest, metrics.horizontalAdvance(line));
            EXPECT_LE(form.width(), WidestWindowWidth(&form));
            if (!c.wraps) {
                EXPECT_GE(text.width(), longest);
                // A 200 px line may sit in a label up to 348 px wide. A 500 px line needs a label
                // between 500 and 508 px wide.
                EXPECT_LE(text.width(), std::max(348, longest + 8)) << "no wider than the line";
            }
            EXPECT_GE(text.left(), 0);
            EXPECT_LE(text.right(), form.width());
            // The label must be tall enough for its text wrapped at its own width.
            EXPECT_GE(text.height(), shown.Label1->heightForWidth(text.width()));

            // Starting from an empty rect, the union is just the visible buttons. Two buttons give
            // 88 + 12 + 88 = 188 px, and OK alone gives 88 px.
            QRect buttons;
            for (const TFlatButton* button : {shown.OKBtn, shown.CancelBtn})
                if (button->isVisibleTo(&form)) buttons |= button->geometry();
            EXPECT_EQ(buttons.width(), c.withCancel ? 2 * 88 + 12 : 88);
            // One pixel of slack allows for rounding in form.width() / 2 and in the centre of the
            // union.
            EXPECT_LE(std::abs(buttons.center().x() - form.width() / 2), 1) << "centred";
            EXPECT_GT(buttons.top(), text.bottom());
            EXPECT_LE(buttons.bottom(), form.height());
            // mrYes makes ShowWarning return true, which the EXPECT below needs.
            return mrYes;
        });
        // The second argument decides whether the second button is shown, which matches the button
        // width checked above.
        EXPECT_TRUE(ShowWarning(c.text, c.withCancel));
    }
}

TEST(ErrorDescriptionTest, HelpShowsTheConnectionTopicAndCloses)
{
    QTemporaryDir dir;
    TScriptedUiHost host;
    TScopedUiHost installed(host);
    TApplication app;
    const QString helpFile = dir.filePath(QStringLiteral("CarVantel.HLP"));
    Touch(helpFile);
    app.SetHelpFile(helpFile);
    TfErrorDescription window;
    EXPECT_EQ(window.Caption(), QStringLiteral("Разяснение"));
    // The text is added before showing, and the handler reads it back while the window is up.
    window.edtDescription->Lines().Add(QStringLiteral("Грешка при свързване № 3024"));
    QString shownText;
    host.OnForm(QStringLiteral("fErrorDescription"), [&](TForm& form) {
        shownText = static_cast<TfErrorDescription&>(form).edtDescription->Lines().Text();
        // Clicking help must both open the help file as a Document record and close the window,
        // which the checks below confirm.
        static_cast<TfErrorDescription&>(form).bHelp->Click();
        return mrNone;
    });
    window.ShowModal();
    EXPECT_TRUE(shownText.contains(QStringLiteral("3024")));
    ASSERT_EQ(host.CountOf(TShownRecord::Document), 1);
    EXPECT_EQ(host.Shown().back().Text, helpFile);
    EXPECT_FALSE(window.Visible());
}

TEST(AboutBoxTest, ShowsNameAndVersionAndOpensTheFirstHelpFound)
{
    QTemporaryDir dir;
    TScriptedUiHost host;
    TScopedUiHost installed(host);
    // The program path has no extension. Each expected help or readme path lies in the same
    // directory.
    const QString program = dir.filePath(QStringLiteral("CarVantel"));
    struct Case {
        bool hlp, readme;
        QString opened;
    } cases[] = {
        {true, true, dir.filePath(QStringLiteral("CarVantel.hlp"))},
        {false, true, dir.filePath(QStringLiteral("Readme.txt"))},
        {false, false, QString()},
    };
    // The cases give the order of preference: with both files the .hlp is opened, with only the
    // readme the readme is opened, and with neither nothing is opened.
    for (const Case& c : cases) {
        QFile::remove(dir.filePath(QStringLiteral("CarVantel.hlp")));
        QFile::remove(dir.filePath(QStringLiteral("Readme.txt")));
        if (c.hlp)
            Touch(dir.filePath(QStringLiteral("CarVantel.hlp")));
        if (c.readme)
            Touch(dir.filePath(QStringLiteral("Readme.txt")));
        host.ClearShown();
        // A fresh box is created for each case and deleted after its ShowModal, so no state
        // carries over between cases.
        auto* about = new TAboutBox;
        about->SetProgramFile(program);
        // The caption set here must be replaced on showing by the name and version checked below.
        about->AppName->SetCaption(QStringLiteral("design caption"));
        QString nameShown;
        host.OnForm(QStringLiteral("AboutBox"), [&](TForm& form) {
            nameShown = static_cast<TAboutBox&>(form).AppName->Caption();
            static_cast<TAboutBox&>(form).bHelp->Click();
            static_cast<TAboutBox&>(form).bOk->Click();
            return mrNone;
        });
        EXPECT_EQ(about->ShowModal(), mrOk);
        delete about;
        EXPECT_EQ(nameShown, QStringLiteral("Car Vantel™  version 4.04"));
        EXPECT_EQ(host.CountOf(TShownRecord::Document), c.opened.isEmpty() ? 0 : 1);
        if (!c.opened.isEmpty()) {
            EXPECT_EQ(host.Shown().back().Text, c.opened);
        }
    }
}

TEST(AboutBoxTest, ShowsTheProgramsPictureAsTheSplashDoes)
{
    TScriptedUiHost host;
    TScopedUiHost installed(host);
    TAboutBox about;
    QImage shown;
    host.OnForm(QStringLiteral("AboutBox"), [&](TForm&) {
        // The icon is grabbed while the box is shown and converted to RGB32. The splash picture
        // gets the same conversion, so the comparison is pixel for pixel.
        shown = about.ProgramIcon->grab().toImage().convertToFormat(QImage::Format_RGB32);
        return mrOk;
    });
    about.ShowModal();
    ASSERT_FALSE(about.ProgramIcon->Picture().Empty());
    ASSERT_FALSE(shown.isNull());
    // What is on screen is the splash's picture at the box's size, whole.
    const QImage splash = TfSplashForm::Picture(shown.width(), shown.height());
    EXPECT_EQ(shown, splash.convertToFormat(QImage::Format_RGB32));
    const double ratio = double(shown.width()) / shown.height();
    // 583/215 is about 2.71. Allowing 0.05 either way means the picture keeps that shape rather
    // than being stretched.
    EXPECT_NEAR(ratio, 583.0 / 215.0, 0.05);
    // Below it, the name is read whole.
    EXPECT_GE(about.AppName->y(), about.ProgramIcon->geometry().bottom());
    // The full name-and-version text must fit within the label's width, so it is read whole.
    EXPECT_LE(about.AppName->fontMetrics().horizontalAdvance(TAboutBox::NameAndVersion()), about.AppName->width());
}

}  // namespace
