/*
 * Turns the description of a box into one modal question and its result. MessageBox and MessageDlg
 * only fill in a TBox; ShowBox settles how it is answered, testing first for the end of the run,
 * then for a current TBoxAnswers, and only then opening a QMessageBox. Buttons are known by their
 * index in the box's list, so the default, the escape choice and the result lookup all depend on
 * that one order.
 */
#include "platform/app/Dialogs.h"

#include "platform/app/Application.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPushButton>

namespace {

// Head of the chain that the instances form through previous_; null means that boxes really open.
TBoxAnswers* currentAnswers = nullptr;

bool EndRequested()
{
    return Application && Application->Terminated();
}

QString ApplicationTitle()
{
    // The static rule serves when no TApplication exists: for /opt/TOOL.v2.exe the name is cut to
    // TOOL and becomes Tool.
    return Application ? Application->Title()
                       : TApplication::TitleFromFileName(QCoreApplication::applicationFilePath());
}

// Notes the window's close box. QMessageBox by itself answers it with its escape button, or refuses it when
// it has none; here it closes the box with the box's own close result instead.
class CloseBoxFilter : public QObject {
public:
    explicit CloseBoxFilter(QMessageBox& box)
        : box_(box)
    {
        box_.installEventFilter(this);
    }
    bool Closed() const { return closed_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // A button press closes the box through a close event of its own, which QDialog swallows first.
        if (watched == &box_ && event->type() == QEvent::Close && !box_.clickedButton()) {
            closed_ = true;
            // Hiding the dialog ends its exec(); returning true then keeps the event from
            // QMessageBox, which would answer it by its own rule.
            box_.hide();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QMessageBox& box_;
    bool closed_ = false;
};

struct DialogType {
    const char* caption;
    QMessageBox::Icon icon;
};

// Indexed by TMsgDlgType; a custom box is captioned with the application title.
constexpr DialogType dialogTypes[] = {
    { "Warning", QMessageBox::Warning },
    { "Error", QMessageBox::Critical },
    { "Information", QMessageBox::Information },
    { "Confirm", QMessageBox::Question },
    { "", QMessageBox::NoIcon },
};

struct DialogButton {
    TMsgDlgBtn button;
    const char* caption;
    TModalResult result;
};

// In the order in which the buttons stand, left to right.
constexpr DialogButton dialogButtons[] = {
    { mbYes, "&Yes", mrYes },
    { mbNo, "&No", mrNo },
    { mbOK, "OK", mrOk },
    { mbCancel, "Cancel", mrCancel },
    { mbAbort, "&Abort", mrAbort },
    { mbRetry, "&Retry", mrRetry },
    { mbIgnore, "&Ignore", mrIgnore },
    { mbAll, "&All", mrAll },
    { mbNoToAll, "N&o to All", mrNoToAll },
    { mbYesToAll, "Yes to &All", mrYesToAll },
};

int IndexOfResult(const QList<TBoxButton>& buttons, TModalResult result)
{
    for (qsizetype i = 0; i < buttons.size(); ++i) {
        if (buttons.at(i).result == result)
            return static_cast<int>(i);
    }
    return -1;
}

} // namespace

QStringList TBox::Captions() const
{
    QStringList captions;
    for (const TBoxButton& button : buttons)
        captions.append(button.caption);
    return captions;
}

TModalResult ShowBox(const TBox& content)
{
    if (EndRequested())
        return mrCancel;
    if (TBoxAnswers* answers = TBoxAnswers::Current())
        return answers->Answer(content);

    QMessageBox box(content.icon, content.caption, content.text, QMessageBox::NoButton);
    box.setTextFormat(Qt::PlainText);
    QList<QPushButton*> buttons;
    // One role for all keeps them in the given order whatever the platform's button layout.
    for (const TBoxButton& button : content.buttons)
        buttons.append(box.addButton(button.caption, QMessageBox::ActionRole));
    // value() gives null for an index outside the list, so a default of -1 sets nothing.
    if (QPushButton* defaultButton = buttons.value(content.defaultButton))
        box.setDefaultButton(defaultButton);
    box.setEscapeButton(buttons.value(content.escapeButton));
    const CloseBoxFilter closeBox(box);

    box.exec();

    // The loop returned for the end of the run; the box goes with its scope.
    if (EndRequested())
        return mrCancel;
    if (closeBox.Closed())
        return content.closeResult;
    // With no button clicked the pointer is null and not in the list, so indexOf gives -1 and the
    // close result stands. In a Yes, No box a click on No gives 1, hence mrNo.
    const qsizetype pressed = buttons.indexOf(static_cast<QPushButton*>(box.clickedButton()));
    return pressed >= 0 ? content.buttons.at(pressed).result : content.closeResult;
}

TModalResult MessageBox(const QString& text)
{
    TBox box;
    box.kind = TBoxKind::Message;
    box.caption = ApplicationTitle();
    box.text = text;
    box.buttons = { { QStringLiteral("OK"), mrOk } };
    box.escapeButton = 0;
    box.closeResult = mrOk;
    return ShowBox(box);
}

TMsgDlgButtons::TMsgDlgButtons(std::initializer_list<TMsgDlgBtn> buttons)
{
    for (TMsgDlgBtn button : buttons)
        *this << button;
}

TMsgDlgButtons& TMsgDlgButtons::operator<<(TMsgDlgBtn button)
{
    bits_ |= Bit(button);
    return *this;
}

TModalResult MessageDlg(const QString& text, TMsgDlgType type, TMsgDlgButtons buttons, int /*helpContext*/)
{
    TBox box;
    box.kind = TBoxKind::Dialog;
    box.text = text;
    // The type indexes the table unchecked, so a new type needs its row at the same position.
    const DialogType& look = dialogTypes[type];
    box.caption = type == mtCustom ? ApplicationTitle() : QString::fromUtf8(look.caption);
    box.icon = look.icon;
    if (buttons.Empty())
        buttons << mbOK;
    for (const DialogButton& button : dialogButtons) {
        if (buttons.Contains(button.button))
            box.buttons.append({ QString::fromUtf8(button.caption), button.result });
    }
    // -1 means not found and leads to the next choice. For Yes, No, Cancel there is no mrOk, so
    // Yes at 0 becomes the default, and the loop below picks Cancel at 2 for Esc. For Abort,
    // Retry, Ignore the default falls back to 0 and the escape index stays -1.
    box.defaultButton = IndexOfResult(box.buttons, mrOk);
    if (box.defaultButton < 0)
        box.defaultButton = IndexOfResult(box.buttons, mrYes);
    if (box.defaultButton < 0)
        box.defaultButton = 0;
    for (TModalResult escape : { mrCancel, mrNo, mrOk }) {
        box.escapeButton = IndexOfResult(box.buttons, escape);
        if (box.escapeButton >= 0)
            break;
    }
    box.closeResult = mrCancel;
    return ShowBox(box);
}

TBoxAnswers::TBoxAnswers()
    : previous_(currentAnswers)
{
    currentAnswers = this;
}

TBoxAnswers::~TBoxAnswers()
{
    // Instances must end in the reverse order of their creation, as scopes do, or the head would
    // point at one already destroyed.
    currentAnswers = previous_;
}

QStringList TBoxAnswers::Texts() const
{
    QStringList texts;
    for (const TBox& box : boxes_)
        texts.append(box.text);
    return texts;
}

// Queued answers are used up in order and are not checked against the box's buttons. With only
// mrNo queued, the first box gets mrNo and the second its default button's result; a default index
// outside the list gives the close result.
TModalResult TBoxAnswers::Answer(const TBox& box)
{
    boxes_.append(box);
    if (!answers_.isEmpty())
        return answers_.takeFirst();
    if (box.defaultButton >= 0 && box.defaultButton < box.buttons.size())
        return box.buttons.at(box.defaultButton).result;
    return box.closeResult;
}

TBoxAnswers* TBoxAnswers::Current()
{
    return currentAnswers;
}
