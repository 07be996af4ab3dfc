#pragma once

// Modal message boxes: the plain box, the message dialog, and the box under the default exception display.
//
// Every box obeys the end of the run: once TApplication::Terminate() has been called, a box returns mrCancel
// at once without appearing, and a box that is open when the end is requested closes and returns mrCancel.
//
// Tests answer boxes in one of two ways:
//  - TBoxAnswers (below): no box is shown; each is recorded and answered at once.
//  - The real modal path: arm a QTimer before the call that finds QApplication::activeModalWidget()
//    (a QMessageBox) and acts on it, e.g. QTest::keyClick(box, Qt::Key_Escape), or sends a QCloseEvent to
//    box->windowHandle() for the close box.

#include "platform/app/ModalResult.h"

#include <QList>
#include <QMessageBox>
#include <QString>
#include <QStringList>

#include <initializer_list>

enum class TBoxKind {
    Message, // the plain box of MessageBox()
    Dialog, // MessageDlg()
    Exception, // the default exception display
};

struct TBoxButton {
    QString caption;
    TModalResult result;
};

// What a box shows and how it answers.
struct TBox {
    TBoxKind kind = TBoxKind::Message;
    QString caption;
    QString text; // shown as plain text
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QList<TBoxButton> buttons; // left to right
    int defaultButton = 0; // index of the button that Enter presses
    int escapeButton = -1; // index of the button that Esc presses; -1: Esc does nothing
    TModalResult closeResult = mrCancel; // the result of the window's close box

    QStringList Captions() const;
};

// Shows `box` modally, centred on the screen, and returns the result of the button pressed.
TModalResult ShowBox(const TBox& box);

// The plain box: captioned with the application title, the text, one "OK" button, no icon.
// Returns mrOk when closed (the button, Enter, Esc or the close box).
TModalResult MessageBox(const QString& text);

enum TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };
enum TMsgDlgBtn { mbYes, mbNo, mbOK, mbCancel, mbAbort, mbRetry, mbIgnore, mbAll, mbNoToAll, mbYesToAll, mbHelp };

// A set of message dialog buttons: TMsgDlgButtons() << mbYes << mbNo, or {mbYes, mbNo}.
class TMsgDlgButtons {
public:
    TMsgDlgButtons() = default;
    TMsgDlgButtons(std::initializer_list<TMsgDlgBtn> buttons);
    TMsgDlgButtons& operator<<(TMsgDlgBtn button);
    bool Contains(TMsgDlgBtn button) const { return (bits_ & Bit(button)) != 0; }
    bool Empty() const { return bits_ == 0; }

private:
    static unsigned Bit(TMsgDlgBtn button) { return 1u << static_cast<unsigned>(button); }
    unsigned bits_ = 0;
};

// The message dialog: captioned by its type ("Warning", "Error", "Information", "Confirm"; mtCustom: the
// application title) with the type's icon, the text and the buttons in the enumeration's order. Enter presses
// OK, else Yes, else the first button; Esc presses Cancel, else No, else OK, else nothing. The results are
// mrYes, mrNo, mrOk and so on; the close box gives mrCancel. mbHelp is not shown (there is no help system),
// nor is `helpContext` used. An empty set shows OK.
TModalResult MessageDlg(const QString& text, TMsgDlgType type, TMsgDlgButtons buttons, int helpContext);

// Test seam. While an instance exists, no box is shown: each box is recorded and answered at once with the
// next queued answer, or with its default button's result when none is queued. A box that the end of the run
// keeps from appearing is neither recorded nor answered.
//
//     TBoxAnswers answers;
//     answers.Queue(mrNo);                                  // the first box is answered No
//     form->Button1Click(nullptr);                          // asks a question, then shows a plain box
//     QCOMPARE(answers.Boxes().size(), 2);
//     QCOMPARE(answers.Boxes().at(0).kind, TBoxKind::Dialog);
//     QCOMPARE(answers.Boxes().at(1).text, QStringLiteral("Process Completed."));
//
// Instances nest; the newest answers.
class TBoxAnswers {
public:
    TBoxAnswers();
    ~TBoxAnswers();
    TBoxAnswers(const TBoxAnswers&) = delete;
    TBoxAnswers& operator=(const TBoxAnswers&) = delete;

    void Queue(TModalResult answer) { answers_.append(answer); }
    const QList<TBox>& Boxes() const { return boxes_; }
    QStringList Texts() const;

    // The answer to `box`, recorded; called by ShowBox.
    TModalResult Answer(const TBox& box);
    static TBoxAnswers* Current();

private:
    QList<TBox> boxes_;
    QList<TModalResult> answers_;
    TBoxAnswers* previous_;
};
