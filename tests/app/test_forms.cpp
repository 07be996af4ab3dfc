/*
 * Checks how forms are shown modally, closed, captioned, sized and worked by keys, using a form
 * that counts and notes what reaches it. init() creates that form anew for each test or row, and
 * the application object frees it in cleanup(). ShowModal() blocks, so a test that expects the
 * form to open arms a ModalActor first and does its clicks and key presses in the callback, inside
 * the modal loop. What the callback sees is kept in locals and checked after ShowModal() has
 * returned.
 */
#include "platform/app/Application.h"
#include "platform/app/Dialogs.h"
#include "platform/app/Forms.h"
#include "platform/core/Exceptions.h"

#include "WindowHelpers.h"

#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QWindow>
#include <QtTest>

#include <memory>

namespace {

// A small dialog in the manner of the program's forms: buttons bound through OnEvent.
class ProbeForm : public TForm {
public:
    ProbeForm()
    {
        SetCaption(QStringLiteral("Probe"));
        resize(390, 230);
        // The parent given here owns the control and deletes it with the form, so the plain
        // pointers need no clean-up.
        ok = new QPushButton(QStringLiteral("&Ok"), this);
        ok->setGeometry(312, 200, 75, 25);
        closer = new QPushButton(QStringLiteral("&Cancel"), this);
        closer->setGeometry(232, 200, 75, 25);
        failing = new QPushButton(QStringLiteral("&Fail"), this);
        failing->setGeometry(152, 200, 75, 25);
        edit = new QLineEdit(this);
        edit->setGeometry(8, 8, 200, 21);
        OnShow = [this] {
            visibleInShowHandler = isVisible();
            ++shows;
        };
        OnEvent(ok, &QPushButton::clicked, this, [this] { ++okClicks; });
        OnEvent(closer, &QPushButton::clicked, this, [this] { Close(); });
        OnEvent(failing, &QPushButton::clicked, this, [this] {
            // Changed before the throw, so a test can see that work done ahead of the error stays
            // in place.
            SetCaption(QStringLiteral("Changed before the error"));
            throw EDatabaseError("Field 'Data Path' not found");
        });
    }

    QPushButton* ok;
    QPushButton* closer;
    QPushButton* failing;
    QLineEdit* edit;
    int okClicks = 0;
    int shows = 0;
    // Starts with the value that fails, so a show that skips the handler cannot pass the check.
    bool visibleInShowHandler = true;
};

enum class Ending { CloseFromHandler, CloseBox, ResultFromHandler, EndOfRun };

} // namespace

Q_DECLARE_METATYPE(Ending)

class TestForms : public QObject {
    Q_OBJECT
    std::unique_ptr<TApplication> app;
    // Valid from init() to cleanup(); the application owns the form, so a test must not delete it.
    ProbeForm* form = nullptr;

private slots:
    void init()
    {
        app = std::make_unique<TApplication>();
        app->CreateForm(form);
    }
    void cleanup() { app.reset(); }

    void showModal_data()
    {
        QTest::addColumn<Ending>("ending");
        QTest::addColumn<int>("result");
        QTest::newRow("Close() from a handler gives the cancel result") << Ending::CloseFromHandler << mrCancel;
        QTest::newRow("the close box gives the cancel result") << Ending::CloseBox << mrCancel;
        QTest::newRow("a modal result set by a handler") << Ending::ResultFromHandler << mrOk;
        QTest::newRow("the end of the run gives the cancel result") << Ending::EndOfRun << mrCancel;
    }
    void showModal()
    {
        QFETCH(Ending, ending);
        QFETCH(int, result);
        bool visible = false;
        bool blocksOthers = false;
        bool centred = false;
        ModalActor actor([&](QWidget* modal) {
            // These three are read before the switch, because the endings below can close the form
            // or reset its modality.
            visible = modal == form && form->isVisible();
            blocksOthers = form->windowModality() == Qt::ApplicationModal;
            centred = CentredIn(form, form->screen()->geometry());
            switch (ending) {
            case Ending::CloseFromHandler:
                form->closer->click();
                break;
            case Ending::CloseBox:
                PressCloseBox(form);
                break;
            case Ending::ResultFromHandler:
                // No Close() is needed: setting a result other than mrNone has to end the modal
                // loop by itself.
                form->SetModalResult(mrOk);
                break;
            case Ending::EndOfRun:
                Application->Terminate();
                break;
            }
        });

        QCOMPARE(form->ShowModal(), result);

        QVERIFY(!actor.TimedOut());
        QVERIFY(visible);
        QVERIFY(blocksOthers);
        QVERIFY(centred);
        QCOMPARE(form->shows, 1);
        QVERIFY(!form->visibleInShowHandler);
        QVERIFY(!form->isVisible());
        // The modal state must be undone on return, or a later plain Show() would block the other
        // windows.
        QVERIFY(!form->InModalShow());
        QCOMPARE(form->windowModality(), Qt::NonModal);
    }

    void showModalAfterEndOfRun()
    {
        app->Terminate();
        QCOMPARE(form->ShowModal(), mrCancel);
        // Refusing to open includes the show handler, which must not run either.
        QCOMPARE(form->shows, 0);
        QVERIFY(!form->isVisible());
    }

    void showModalOfVisibleFormFails()
    {
        form->Show();
        QVERIFY(form->isVisible());
        // The call has to throw before it enters a loop, so no actor is armed. The form must stay
        // visible as it was.
        QVERIFY_THROWS_EXCEPTION(Exception, form->ShowModal());
        QVERIFY(form->isVisible());
    }

    void errorInHandlerKeepsModalShowGoing()
    {
        // Takes the error box, so that the form stays the active modal widget. A real box would
        // open on top and wait for input.
        TBoxAnswers answers;
        bool openAfterError = false;
        QString captionAfterError;
        ModalActor actor([&](QWidget*) {
            // click() runs the handler before it returns, so the error has been dealt with when
            // the next line looks at the form.
            form->failing->click();
            openAfterError = form->isVisible() && QApplication::activeModalWidget() == form;
            captionAfterError = form->Caption();
            // Counted afterwards, to show that handlers still work after the error.
            form->ok->click();
            form->closer->click();
        });

        QCOMPARE(form->ShowModal(), mrCancel);

        QVERIFY(!actor.TimedOut());
        QCOMPARE(answers.Texts(), QStringList { "Field 'Data Path' not found." });
        QCOMPARE(answers.Boxes().constFirst().kind, TBoxKind::Exception);
        QVERIFY(openAfterError);
        QCOMPARE(captionAfterError, QStringLiteral("Changed before the error"));
        QCOMPARE(form->okClicks, 1);
    }

    void modalShowBlocksOtherWindows()
    {
        ProbeForm* other = nullptr;
        app->CreateForm(other);
        other->Show();
        // The clicks below go to the native window, which has to be on screen first.
        QVERIFY(QTest::qWaitForWindowExposed(other));
        // The button's geometry is relative to the form, so its centre fits the window's
        // coordinates: from 312, 200 with 75 by 25 it is 349, 212.
        const QPoint onOk = other->ok->geometry().center();

        ModalActor actor([&](QWidget*) {
            // Sent to the window and not to the button, so that it arrives as a click from the
            // window system does and the modal block can stop it.
            QTest::mouseClick(other->windowHandle(), Qt::LeftButton, {}, onOk);
            form->Close();
        });
        form->ShowModal();
        QVERIFY(actor.Acted());
        QCOMPARE(other->okClicks, 0);

        // The same click reaches the window once the modal show is over.
        QTest::mouseClick(other->windowHandle(), Qt::LeftButton, {}, onOk);
        // Without this a click that misses the button would pass the check above as well.
        QCOMPARE(other->okClicks, 1);
    }

    void keys_data()
    {
        QTest::addColumn<QString>("focus");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("okClicks");
        QTest::addColumn<bool>("stillOpen");
        QTest::newRow("Return presses the focused button") << "ok" << int(Qt::Key_Return) << 1 << true;
        QTest::newRow("Enter presses the focused button") << "ok" << int(Qt::Key_Enter) << 1 << true;
        QTest::newRow("Space presses the focused button") << "ok" << int(Qt::Key_Space) << 1 << true;
        QTest::newRow("Return outside a button presses nothing") << "edit" << int(Qt::Key_Return) << 0 << true;
        QTest::newRow("Escape closes nothing") << "ok" << int(Qt::Key_Escape) << 0 << true;
        QTest::newRow("Return on the closing button closes") << "closer" << int(Qt::Key_Return) << 0 << false;
    }
    void keys()
    {
        QFETCH(QString, focus);
        QFETCH(int, key);
        QFETCH(int, okClicks);
        QFETCH(bool, stillOpen);
        // A name other than "ok" and "closer" selects the edit field.
        QWidget* target = focus == "ok" ? static_cast<QWidget*>(form->ok)
            : focus == "closer"         ? static_cast<QWidget*>(form->closer)
                                        : static_cast<QWidget*>(form->edit);
        bool openAfterKey = false;
        ModalActor actor([&](QWidget*) {
            target->setFocus();
            QTest::keyClick(target, Qt::Key(key));
            // A form with a modal result set is already closing even if it is still visible, so
            // both are asked.
            openAfterKey = form->isVisible() && form->ModalResult() == mrNone;
            // Ends the show in the rows where the key left the form open. In the closing row it is
            // a second Close(), and the result must still be mrCancel.
            form->Close();
        });

        QCOMPARE(form->ShowModal(), mrCancel);

        QVERIFY(!actor.TimedOut());
        QCOMPARE(form->okClicks, okClicks);
        QCOMPARE(openAfterKey, stillOpen);
    }

    void captionShownAsGiven_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::newRow("plain text") << "Corvane... Tutor Practice";
        // Qt replaces "[*]" in a window title by its mark for modified content and turns a doubled
        // "[*][*]" into one literal "[*]", so both rows would come out changed if the caption were
        // passed on as it is.
        QTest::newRow("Qt's placeholder") << "Corvane... A [*] B";
        QTest::newRow("two placeholders") << "[*][*]";
    }
    void captionShownAsGiven()
    {
        QFETCH(QString, caption);
        form->SetCaption(caption);
        form->Show();
        QVERIFY(form->windowHandle());
        // The handle's title is what the window system is given, after Qt has dealt with the
        // placeholders; Caption() has to return the text as it was set.
        QCOMPARE(form->windowHandle()->title(), caption);
        QCOMPARE(form->Caption(), caption);
    }

    void clientSizeIsFixed_data()
    {
        QTest::addColumn<QSize>("given");
        QTest::addColumn<QSize>("kept");
        // The default QSize() is invalid and stands for setting no size, so the 390 by 230 from
        // the form's constructor is expected.
        QTest::newRow("the size before the first show") << QSize() << QSize(390, 230);
        QTest::newRow("a client size set") << QSize(300, 120) << QSize(300, 120);
    }
    void clientSizeIsFixed()
    {
        QFETCH(QSize, given);
        QFETCH(QSize, kept);
        if (given.isValid())
            form->SetClientSize(given.width(), given.height());
        form->Show();
        // Must have no effect once the form is shown: in the second row 640 by 480 is asked for
        // and 300 by 120 stays.
        form->resize(640, 480);
        QCOMPARE(form->size(), kept);
        QVERIFY(CentredIn(form, form->screen()->geometry()));
    }
};

QTEST_MAIN(TestForms)
#include "test_forms.moc"
