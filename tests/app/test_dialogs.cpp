/*
 * Checks message boxes in two ways: as real widgets worked by a ModalActor, and through
 * TBoxAnswers, which records a box and answers it without a window. With a real box the actor's
 * callback runs inside the event loop of the box, where Look() copies what a user would see and
 * Act() then presses something; the checks follow when the blocking call has returned. Open() puts
 * the different box calls behind one signature, so that a table can choose among them in the tests
 * about the end of the run.
 */
#include "platform/app/Application.h"
#include "platform/app/Dialogs.h"
#include "platform/app/Forms.h"
#include "platform/core/Exceptions.h"

#include "WindowHelpers.h"

#include <QPushButton>
#include <QScreen>
#include <QtTest>

#include <algorithm>
#include <memory>

namespace {

enum class Press { Enter, Escape, CloseBox, ClickSecond };
// ModalForm is the one call that needs a form passed to Open(); the others ignore it, so null will
// do.
enum class BoxCall { Plain, Question, ExceptionDisplay, ModalForm };

// What a user sees of an open box.
struct SeenBox {
    // Values are copied rather than read from the box later, since the checks run after the box
    // has been closed.
    QString caption;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QStringList buttonsLeftToRight;
    QString defaultButton;
    bool plainText = false;
    bool centred = false;
};

SeenBox Look(QWidget* widget)
{
    SeenBox seen;
    // For a widget that is no message box the defaults are returned, so the caller's comparisons
    // fail and nothing reads through a null pointer.
    auto* box = qobject_cast<QMessageBox*>(widget);
    if (!box)
        return seen;
    seen.caption = box->windowTitle();
    seen.text = box->text();
    seen.icon = box->icon();
    QList<QAbstractButton*> buttons = box->buttons();
    // The order of buttons() need not be the order on screen, so the positions decide. Mapping to
    // the box gives all of them one origin, even inside a nested container: No at x 200 and Yes at
    // x 100 are sorted to Yes, No.
    std::sort(buttons.begin(), buttons.end(), [box](QAbstractButton* a, QAbstractButton* b) {
        return a->mapTo(box, QPoint()).x() < b->mapTo(box, QPoint()).x();
    });
    for (QAbstractButton* button : buttons)
        seen.buttonsLeftToRight.append(button->text());
    if (box->defaultButton())
        seen.defaultButton = box->defaultButton()->text();
    seen.plainText = box->textFormat() == Qt::PlainText;
    // Measured against the available area, without taskbars and the like, whereas the main form
    // and the modal forms are measured against the whole screen.
    seen.centred = CentredIn(box, box->screen()->availableGeometry());
    return seen;
}

void Act(QWidget* box, Press press)
{
    switch (press) {
    case Press::Enter:
        QTest::keyClick(box, Qt::Key_Return);
        break;
    case Press::Escape:
        QTest::keyClick(box, Qt::Key_Escape);
        break;
    case Press::CloseBox:
        PressCloseBox(box);
        break;
    case Press::ClickSecond:
        // Index 1 counts in the order of buttons(), not from the left. The widget must be a
        // message box with at least two buttons; in the question box the result expected is that
        // of No.
        qobject_cast<QMessageBox*>(box)->buttons().at(1)->click();
        break;
    }
}

// Counts every window that comes up.
class ShowCounter : public QObject {
public:
    // A filter on the application object sees the events of all widgets in this thread, so windows
    // need not be known beforehand. Qt removes the filter when the counter is destroyed.
    ShowCounter() { qApp->installEventFilter(this); }
    int shown = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Buttons and labels inside a window get show events too; isWindow() leaves them out. The
        // cast is valid because isWidgetType() is tested first.
        if (event->type() == QEvent::Show && watched->isWidgetType() && static_cast<QWidget*>(watched)->isWindow())
            ++shown;
        // Lets the event go on to its receiver, so that counting does not change what appears.
        return false;
    }
};

} // namespace

Q_DECLARE_METATYPE(Press)
Q_DECLARE_METATYPE(BoxCall)

class TestDialogs : public QObject {
    Q_OBJECT
    std::unique_ptr<TApplication> app;

    // Opens the box of `call` and returns its result (mrOk for the exception display, which gives none).
    static TModalResult Open(BoxCall call, TForm* form)
    {
        switch (call) {
        case BoxCall::Plain:
            return MessageBox(QStringLiteral("Process Completed."));
        case BoxCall::Question:
            return MessageDlg(
                QStringLiteral("Continue with fix?"), mtInformation, TMsgDlgButtons() << mbYes << mbNo, 0);
        case BoxCall::ExceptionDisplay:
            // Guarded() catches the error and shows it, so control comes back here normally. The
            // fixed mrOk below says nothing about the box, and callers must not judge by it.
            Guarded([] { throw EDatabaseError("Connection lost"); });
            return mrOk;
        case BoxCall::ModalForm:
            return form->ShowModal();
        }
        // No listed value gets here; the line gives the function a result on every path.
        return mrNone;
    }

private slots:
    // A test may call Terminate(), after which boxes no longer come up, so each row needs a new
    // application object.
    void init() { app = std::make_unique<TApplication>(); }
    void cleanup() { app.reset(); }

    void question_data()
    {
        QTest::addColumn<Press>("press");
        QTest::addColumn<int>("result");
        QTest::newRow("Enter presses Yes") << Press::Enter << mrYes;
        QTest::newRow("Esc presses No") << Press::Escape << mrNo;
        QTest::newRow("a click on No") << Press::ClickSecond << mrNo;
        // Differs from Esc on purpose of the table: Esc presses No and gives mrNo, while the close
        // box presses no button and gives mrCancel, though the box has no Cancel button.
        QTest::newRow("the close box gives the cancel result") << Press::CloseBox << mrCancel;
    }
    void question()
    {
        QFETCH(Press, press);
        QFETCH(int, result);
        SeenBox seen;
        ModalActor actor([&](QWidget* box) {
            // Has to come before Act(), which can end the box.
            seen = Look(box);
            Act(box, press);
        });

        // Blocks until the actor's press ends the box, so everything in `seen` has been filled in
        // when the call returns.
        QCOMPARE(MessageDlg("Continue with fix?", mtInformation, TMsgDlgButtons() << mbYes << mbNo, 0), result);

        // A box closed by the time limit could also give mrCancel, so the result alone does not
        // prove that the press worked.
        QVERIFY(!actor.TimedOut());
        QCOMPARE(seen.caption, QStringLiteral("Information"));
        QCOMPARE(seen.text, QStringLiteral("Continue with fix?"));
        QCOMPARE(seen.icon, QMessageBox::Information);
        // The ampersands mark the shortcut letters; text() returns them along with the caption.
        QCOMPARE(seen.buttonsLeftToRight, (QStringList { "&Yes", "&No" }));
        QCOMPARE(seen.defaultButton, QStringLiteral("&Yes"));
        QVERIFY(seen.centred);
    }

    void plainBox_data()
    {
        // No result column is needed: with OK as the only button, all three ways out must give
        // mrOk, even the close box, which gives mrCancel in a MessageDlg() box.
        QTest::addColumn<Press>("press");
        QTest::newRow("Enter") << Press::Enter;
        QTest::newRow("Esc") << Press::Escape;
        QTest::newRow("the close box") << Press::CloseBox;
    }
    void plainBox()
    {
        QFETCH(Press, press);
        SeenBox seen;
        ModalActor actor([&](QWidget* box) {
            seen = Look(box);
            Act(box, press);
        });

        // The angle brackets are there on purpose: taken as rich text, "<col>" could be read as a
        // tag and disappear from the message.
        QCOMPARE(MessageBox("Field '<col>' not found"), mrOk);

        QVERIFY(!actor.TimedOut());
        QCOMPARE(seen.caption, app->Title());
        QCOMPARE(seen.text, QStringLiteral("Field '<col>' not found"));
        QVERIFY(seen.plainText);
        QCOMPARE(seen.icon, QMessageBox::NoIcon);
        QCOMPARE(seen.buttonsLeftToRight, QStringList { "OK" });
        QVERIFY(seen.centred);
    }

    void exceptionDisplayIsRealBox()
    {
        SeenBox seen;
        ModalActor actor([&](QWidget* box) {
            seen = Look(box);
            PressCloseBox(box);
        });
        Open(BoxCall::ExceptionDisplay, nullptr);
        // Open() returns mrOk for this call in any case, so the actor is the proof that a box
        // really came up.
        QVERIFY(actor.Acted());
        QVERIFY(!actor.TimedOut());
        QCOMPARE(seen.caption, app->Title());
        QCOMPARE(seen.text, QStringLiteral("Connection lost."));
        QCOMPARE(seen.icon, QMessageBox::Critical);
        QCOMPARE(seen.buttonsLeftToRight, QStringList { "OK" });
    }

    void messageDlgKinds_data()
    {
        QTest::addColumn<int>("type");
        // Types, buttons and icons travel as ints, which the test casts back, so these enums need
        // no registration as column types.
        QTest::addColumn<QList<int>>("buttons");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("icon");
        QTest::addColumn<QStringList>("captions");
        QTest::addColumn<int>("enterResult");
        QTest::addColumn<int>("escapeResult");
        // The buttons are given as Cancel, No, Yes but expected as Yes, No, Cancel: the box sets
        // their order, not the caller.
        QTest::newRow("a confirmation with Cancel: Esc presses Cancel")
            << int(mtConfirmation) << QList<int> { mbCancel, mbNo, mbYes } << "Confirm" << int(QMessageBox::Question)
            << QStringList { "&Yes", "&No", "Cancel" } << mrYes << mrCancel;
        QTest::newRow("a warning with OK and Cancel: Enter presses OK")
            << int(mtWarning) << QList<int> { mbOK, mbCancel } << "Warning" << int(QMessageBox::Warning)
            << QStringList { "OK", "Cancel" } << mrOk << mrCancel;
        QTest::newRow("an error with Abort, Retry, Ignore: Esc presses nothing")
            << int(mtError) << QList<int> { mbAbort, mbRetry, mbIgnore } << "Error" << int(QMessageBox::Critical)
            << QStringList { "&Abort", "&Retry", "&Ignore" } << mrAbort << mrNone;
        // The caption is the application's title, taken from the name of this test program, so
        // renaming the program breaks the row.
        QTest::newRow("a custom box takes the title; an empty set shows OK")
            << int(mtCustom) << QList<int> {} << "test_dialogs" << int(QMessageBox::NoIcon) << QStringList { "OK" }
            << mrOk << mrOk;
    }
    void messageDlgKinds()
    {
        QFETCH(int, type);
        QFETCH(QList<int>, buttons);
        QFETCH(QString, caption);
        QFETCH(int, icon);
        QFETCH(QStringList, captions);
        QFETCH(int, enterResult);
        QFETCH(int, escapeResult);
        TMsgDlgButtons set;
        for (int button : buttons)
            set << TMsgDlgBtn(button);
        TBoxAnswers answers;
        // Nothing has been queued, so the recorder must give the result that Enter would.
        QCOMPARE(MessageDlg("Text", TMsgDlgType(type), set, 0), enterResult);
        const TBox& box = answers.Boxes().constFirst();
        QCOMPARE(box.kind, TBoxKind::Dialog);
        QCOMPARE(box.caption, caption);
        QCOMPARE(int(box.icon), icon);
        QCOMPARE(box.Captions(), captions);
        // escapeButton is an index into the buttons, and a negative value means that Esc presses
        // nothing, so it must be tested before use. For Yes, No, Cancel it has to lead to the
        // button with mrCancel.
        QCOMPARE(box.escapeButton >= 0 ? box.buttons.at(box.escapeButton).result : mrNone, escapeResult);
        QCOMPARE(box.closeResult, mrCancel);
    }

    void answersAreQueuedAndRecorded()
    {
        TBoxAnswers outer;
        // One queued answer serves one box: the first question takes mrNo, and the second falls
        // back to the default button, mrYes.
        outer.Queue(mrNo);
        QCOMPARE(MessageDlg("Continue with fix?", mtInformation, { mbYes, mbNo }, 0), mrNo);
        QCOMPARE(MessageDlg("Continue with fix?", mtInformation, { mbYes, mbNo }, 0), mrYes);
        {
            // While it exists the inner recorder takes the boxes. At the end of the block the
            // outer one is in charge again, so it ends with three texts, without "Process
            // Completed.".
            TBoxAnswers inner;
            QCOMPARE(MessageBox("Process Completed."), mrOk);
            QCOMPARE(inner.Texts(), QStringList { "Process Completed." });
        }
        QCOMPARE(MessageBox("No Problems found."), mrOk);
        QCOMPARE(outer.Texts(), (QStringList { "Continue with fix?", "Continue with fix?", "No Problems found." }));
    }

    void afterEndOfRunNothingAppears_data()
    {
        QTest::addColumn<BoxCall>("call");
        QTest::addColumn<bool>("answered");
        QTest::newRow("the plain box") << BoxCall::Plain << false;
        QTest::newRow("the message dialog") << BoxCall::Question << false;
        QTest::newRow("the exception display") << BoxCall::ExceptionDisplay << false;
        QTest::newRow("a modal form") << BoxCall::ModalForm << false;
        QTest::newRow("the plain box, boxes answered by the seam") << BoxCall::Plain << true;
        QTest::newRow("the message dialog, boxes answered by the seam") << BoxCall::Question << true;
        QTest::newRow("the exception display, boxes answered by the seam") << BoxCall::ExceptionDisplay << true;
    }
    void afterEndOfRunNothingAppears()
    {
        QFETCH(BoxCall, call);
        QFETCH(bool, answered);
        TForm* form = nullptr;
        app->CreateForm(form);
        // Without a recorder a box would be a real window and the counter would see it. With one
        // there is no window to count, so the list of recorded boxes has to stay empty instead.
        std::unique_ptr<TBoxAnswers> answers;
        if (answered)
            answers = std::make_unique<TBoxAnswers>();
        const ShowCounter windows;
        // Would answer a box that wrongly came up, so that the test fails instead of blocking.
        const ModalActor actor([](QWidget* box) { box->close(); }, 0);

        // Must come before Open(): the test is about boxes asked for when the run is already over.
        app->Terminate();
        const TModalResult result = Open(call, form);

        QCOMPARE(windows.shown, 0);
        QVERIFY(!actor.Acted());
        if (call != BoxCall::ExceptionDisplay)
            QCOMPARE(result, mrCancel);
        if (answers)
            QVERIFY(answers->Boxes().isEmpty());
    }

    void endOfRunClosesOpenBox_data()
    {
        QTest::addColumn<BoxCall>("call");
        QTest::newRow("the plain box") << BoxCall::Plain;
        QTest::newRow("the message dialog") << BoxCall::Question;
        QTest::newRow("the exception display") << BoxCall::ExceptionDisplay;
    }
    void endOfRunClosesOpenBox()
    {
        QFETCH(BoxCall, call);
        // A QPointer turns null when its widget is destroyed, so it can show that the box was
        // deleted and not merely hidden.
        QPointer<QWidget> opened;
        ModalActor actor([&](QWidget* box) {
            opened = box;
            // Called from within the event loop of the box, so it has to end that nested loop for
            // Open() below to return.
            Application->Terminate();
        });

        // Null is enough, as the table has no row for ModalForm.
        const TModalResult result = Open(call, nullptr);

        QVERIFY(actor.Acted());
        QVERIFY(!actor.TimedOut());
        if (call != BoxCall::ExceptionDisplay)
            QCOMPARE(result, mrCancel);
        QVERIFY(!opened);
        QCOMPARE(QApplication::activeModalWidget(), nullptr);
        // A box opened after it does not come up.
        const ShowCounter windows;
        QCOMPARE(MessageBox("Process Completed."), mrCancel);
        QCOMPARE(windows.shown, 0);
    }
};

QTEST_MAIN(TestDialogs)
#include "test_dialogs.moc"
