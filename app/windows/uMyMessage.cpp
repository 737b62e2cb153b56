/*
 * Builds the shared question box and sizes it to each message. The box holds a label, a button
 * that answers Yes and a second button that answers No. FitToText widens the label to the
 * message's longest line, no wider than the screen allows, grows it to the wrapped height, and
 * centres the visible buttons beneath. SetHelpContext stores a topic and relabels the second
 * button; its click opens help only when a help file, a topic and that label are all present.
 * Every close query restores both labels and forgets the topic.
 */
#include "app/windows/uMyMessage.h"

#include "app/windows/WindowKit.h"
#include "controls/FlatButton.h"
#include "platform/toolkit/gui/Application.h"
#include "platform/toolkit/gui/StandardControls.h"

#include <QFontMetrics>
#include <algorithm>
#include <vector>

TfMyMessage* fMyMessage = nullptr;

namespace {
const QString kYesCaption = QStringLiteral("&Да");
const QString kCancelCaption = QStringLiteral("&Отказ");
const QString kHelpCaption = QStringLiteral("&Помощ");

// The box as designed, which a short message keeps.
constexpr int kMargin = 16;
constexpr int kTextTop = 12;
constexpr int kTextWidth = 348;
constexpr int kTextHeight = 80;
constexpr int kButtonWidth = 88;
constexpr int kButtonHeight = 27;
constexpr int kButtonGap = 12;
constexpr int kBelowText = 16;
constexpr int kBelowButtons = 15;
}  // namespace

TfMyMessage::TfMyMessage(QWidget* parent) : TForm(parent)
{
    setObjectName(QStringLiteral("fMyMessage"));
    SetCaption(QStringLiteral(" Предупреждение"));
    SetBorderStyle(bsSingle);
    SetPosition(poDesktopCenter);
    SetClientWidth(kTextWidth + 2 * kMargin);
    SetClientHeight(kTextTop + kTextHeight + kBelowText + kButtonHeight + kBelowButtons);

    // The caption goes in before the box: the fixed box then wins over the label's own size.
    Label1 = new TLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->SetCaption(QStringLiteral(" Предупреждение !"));
    Label1->setWordWrap(true);
    Label1->setGeometry(kMargin, kTextTop, kTextWidth, kTextHeight);

    // The buttons' top of 108 is 12 + 80 + 16, right under the text. The left positions 96 and 196
    // are the centred pair that FitToText also produces at width 380.
    OKBtn = Place<TFlatButton>(this, "OKBtn", kYesCaption, 96, 108, kButtonWidth, kButtonHeight);
    OKBtn->SetModalResult(mrYes);
    OKBtn->SetDefault(true);

    CancelBtn = Place<TFlatButton>(this, "CancelBtn", kCancelCaption, 196, 108, kButtonWidth, kButtonHeight);
    CancelBtn->SetModalResult(mrNo);
    CancelBtn->SetCancel(true);
    CancelBtn->OnClick = Bind(this, &TfMyMessage::CancelBtnClick);

    OnCloseQuery = Bind(this, &TfMyMessage::FormCloseQuery);
    OnShow = Bind(this, &TfMyMessage::FormShow);
    if (!fMyMessage)
        fMyMessage = this;
    PlaceFlatLook(this, TFlatLookMenus::Plain);
}

TfMyMessage::~TfMyMessage()
{
    if (fMyMessage == this)
        fMyMessage = nullptr;
}

void TfMyMessage::FitToText()
{
    const QFontMetrics metrics(Label1->font());
    // Measures the widest line in pixels.
    int longest = 0;
    for (const QString& line : Label1->text().split(QLatin1Char('\n')))
        longest = std::max(longest, metrics.horizontalAdvance(line));
    // The text width allowed is the widest window width less both margins and less the frame,
    // which is the outer width minus the client width.
    const int widestText = WidestWindowWidth(this) - 2 * kMargin - (frameGeometry().width() - width());
    // The width is at least the designed 348 and never shrinks below it, even on a narrow screen.
    // A 500-pixel line gives 502 when the screen allows it.
    const int textWidth = std::clamp(longest + 2, kTextWidth, std::max(kTextWidth, widestText));
    // The height grows with word wrap at the chosen width but never falls below the designed 80.
    const int textHeight = std::max(kTextHeight, Label1->heightForWidth(textWidth));
    Label1->setGeometry(kMargin, kTextTop, textWidth, textHeight);

    std::vector<TFlatButton*> shown;
    for (TFlatButton* button : {OKBtn, CancelBtn})
        if (!button->isHidden()) shown.push_back(button);
    const int clientWidth = textWidth + 2 * kMargin;
    const int buttonsTop = kTextTop + textHeight + kBelowText;
    // Two shown buttons take 2·88 + 12 = 188, so at width 380 the left edge is (380 − 188) / 2 =
    // 96. A single button takes 88 and starts at 146.
    const int buttonsWidth = int(shown.size()) * kButtonWidth + (int(shown.size()) - 1) * kButtonGap;
    int left = (clientWidth - buttonsWidth) / 2;
    for (TFlatButton* button : shown) {
        button->setGeometry(left, buttonsTop, kButtonWidth, kButtonHeight);
        left += kButtonWidth + kButtonGap;
    }
    SetClientWidth(clientWidth);
    SetClientHeight(buttonsTop + kButtonHeight + kBelowButtons);
}

void TfMyMessage::SetHelpContext(qint32 context)
{
    helpContext_ = context;
    CancelBtn->SetCaption(kHelpCaption);
}

void TfMyMessage::CancelBtnClick(QObject*)
{
    TApplication* app = Application();
    // Help opens only when the application has a help file, the topic is positive and the caption
    // is still "&Помощ", because a caller may have given the button another label.
    if (app && !app->HelpFile().isEmpty() && helpContext_ > 0 && CancelBtn->Caption() == kHelpCaption)
        app->HelpContext(helpContext_);
}

void TfMyMessage::FormShow(QObject*)
{
    // Each question starts on "Да", as the box was made: the one window asks every question,
    // and the button that answered the last one must not be what Enter answers this one with.
    SetActiveControl(OKBtn);
}

void TfMyMessage::FormCloseQuery(QObject*, bool&)
{
    // Resetting on every close query makes a topic or relabel last for one question only. canClose
    // is left as it is.
    helpContext_ = 0;
    CancelBtn->SetCaption(kCancelCaption);
    OKBtn->SetCaption(kYesCaption);
}
