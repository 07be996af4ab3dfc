/*
 * Checks the application object's title, error display, form creation and main loop. Before each
 * test or table row init() empties the shared list of freed forms and builds a new TApplication,
 * which cleanup() destroys; a test that wants to see the order of destruction resets the pointer
 * itself. The forms defined here note what happens to them, in globals where the form may be gone
 * by the time the test looks. Tests that call Run() arm a watchdog timer first, so that a loop
 * nobody ends makes the test fail instead of hang.
 */
#include "platform/app/Application.h"
#include "platform/app/Dialogs.h"
#include "platform/app/Forms.h"
#include "platform/core/Exceptions.h"

#include "WindowHelpers.h"

#include <QScreen>
#include <QtTest>

#include <memory>
#include <stdexcept>

namespace {

// Numbers of the destroyed forms in the order of their destruction. It lives outside the forms
// because it is read after they are gone.
QStringList freed;

// A form that notes when it is freed and whether it was ever shown.
template <int N> class NumberedForm : public TForm {
public:
    ~NumberedForm() override { freed.append(QString::number(N)); }
    bool WasShown() const { return wasShown_; }

protected:
    void showEvent(QShowEvent* event) override
    {
        // Set once and not cleared again, so the test can still ask after Run() whether the form
        // ever came up, even if it has been hidden since.
        wasShown_ = true;
        TForm::showEvent(event);
    }

private:
    bool wasShown_ = false;
};

// The constructor reads a pointer to its own type, so the type has to be declared before the
// pointer, and the pointer before the class.
class SelfReferencingForm;
SelfReferencingForm* selfReferencing = nullptr;

class SelfReferencingForm : public TForm {
public:
    // Compares while the object is still being built. A check after CreateForm() could not tell a
    // reference filled early from one filled at the end.
    SelfReferencingForm()
        : sawItself(selfReferencing == this)
    {
    }
    bool sawItself;
};

class FailingForm;
FailingForm* failing = nullptr;
// What the reference held while the constructor ran. The object is gone when the test reads this,
// so it serves for a null check and must not be followed.
const void* failingSeenWhileCreated = nullptr;

class FailingForm : public TForm {
public:
    FailingForm()
    {
        // Has to come before the throw, which leaves the constructor at once.
        failingSeenWhileCreated = failing;
        throw Exception("Error creating window");
    }
};

// A table row of two texts.
void AddRow(const char* name, const char* given, const char* expected)
{
    // Fits tables whose two columns were added as QString. Decoding as UTF-8 keeps the rows with
    // letters beyond ASCII intact.
    QTest::newRow(name) << QString::fromUtf8(given) << QString::fromUtf8(expected);
}

enum class ShowHandler { Nothing, Terminates, Throws, ShowsBoxThenTerminates };

} // namespace

// Lets the enum be a column type for addColumn() and QFETCH. The macro has to stand at global
// scope, hence after the anonymous namespace.
Q_DECLARE_METATYPE(ShowHandler)

class TestApplication : public QObject {
    Q_OBJECT
    std::unique_ptr<TApplication> app;

private slots:
    void init()
    {
        freed.clear();
        app = std::make_unique<TApplication>();
    }
    // Runs after a failed check too, and has nothing left to destroy when the test has already
    // reset the pointer.
    void cleanup() { app.reset(); }

    void titleFromFileName_data()
    {
        // The rows fix the rule: drop the folder, cut at the first full stop, keep the first
        // letter and lower-case the rest. "SAMPLE.Tool.EXE" is cut to "SAMPLE" and becomes
        // "Sample"; ".Hidden" is cut before its first character and leaves nothing.
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("title");
        AddRow("the program's own name", "/usr/bin/Corvane", "Corvane");
        AddRow("cut before the first full stop, the rest lower-cased", "SAMPLE.Tool.EXE", "Sample");
        AddRow("a lower-case first letter stays", "/opt/corvane", "corvane");
        AddRow("one letter", "X.exe", "X");
        AddRow("full stops in the folder do not count", "/home/a.b/PROG", "Prog");
        AddRow("a name that starts with a full stop", "/tmp/.Hidden", "");
        AddRow("letters beyond ASCII", "ÉCOLE.EXE", "École");
    }
    void titleFromFileName()
    {
        QFETCH(QString, path);
        QFETCH(QString, title);
        QCOMPARE(TApplication::TitleFromFileName(path), title);
    }

    // The expected text is the name of this test program, so renaming the program breaks the
    // check.
    void titleFollowsTheExecutable() { QCOMPARE(app->Title(), QStringLiteral("test_application")); }

    void exceptionDisplayAddsFullStop_data()
    {
        // The rows lie on both sides of the full stop, character code 46. '!' (33), the quote (39)
        // and '-' (45) stay as they are, while '/' (47), digits and letters lie above it and get a
        // full stop.
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("shown");
        AddRow("a letter gets a full stop", "abc", "abc.");
        AddRow("a full stop is not doubled", "abc.", "abc.");
        AddRow("'!' is below the full stop", "abc!", "abc!");
        AddRow("'-' is just below the full stop", "a-", "a-");
        AddRow("'/' is just above the full stop", "a/", "a/.");
        AddRow("a digit gets a full stop", "code 5", "code 5.");
        AddRow("a closing quote is below the full stop", "Invalid data type for 'Root Data Path'",
            "Invalid data type for 'Root Data Path'");
        AddRow("a letter beyond ASCII gets a full stop", "façade é", "façade é.");
        AddRow("an empty message stays empty", "", "");
    }
    void exceptionDisplayAddsFullStop()
    {
        QFETCH(QString, message);
        QFETCH(QString, shown);
        // Has to exist before the error is shown: it records the box and answers it, where a real
        // box would wait for a user.
        TBoxAnswers answers;
        app->ShowException(EDatabaseError(message.toStdString()));
        QCOMPARE(answers.Texts(), QStringList { shown });
        // The list must not be empty here; the comparison above has already left the test if no
        // text was recorded.
        const TBox& box = answers.Boxes().constFirst();
        QCOMPARE(box.kind, TBoxKind::Exception);
        QCOMPARE(box.caption, app->Title());
        QCOMPARE(box.icon, QMessageBox::Critical);
        QCOMPARE(box.Captions(), QStringList { "OK" });
    }

    void guardedReportsWhatEscapes_data()
    {
        QTest::addColumn<QString>("thrown");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("a class library error") << "Exception" << QStringList { "Table not found." };
        QTest::newRow("a standard library error") << "std" << QStringList { "Table not found." };
        QTest::newRow("the silent abort shows nothing") << "EAbort" << QStringList {};
        QTest::newRow("something that is no exception class") << "int" << QStringList { "Unknown exception." };
        QTest::newRow("nothing thrown") << "" << QStringList {};
    }
    void guardedReportsWhatEscapes()
    {
        QFETCH(QString, thrown);
        QFETCH(QStringList, shown);
        TBoxAnswers answers;
        // Becomes true only if the guarded function runs to its end, so it shows that a throw
        // skips the rest of the function. An empty name throws nothing and must set it.
        bool stepAfterThrow = false;
        Guarded([&] {
            if (thrown == "Exception")
                throw EADSDatabaseError("Table not found");
            if (thrown == "std")
                throw std::runtime_error("Table not found");
            if (thrown == "EAbort")
                throw EAbort("Operation aborted");
            if (thrown == "int")
                throw 42;
            stepAfterThrow = true;
        });
        QCOMPARE(answers.Texts(), shown);
        QCOMPARE(stepAfterThrow, thrown.isEmpty());
    }

    void createFormFillsReferenceWhileConstructing()
    {
        // The reference is a global because the constructor has to read the very variable that
        // CreateForm() fills.
        app->CreateForm(selfReferencing);
        QVERIFY(selfReferencing);
        QVERIFY(selfReferencing->sawItself);
        QCOMPARE(app->MainForm(), selfReferencing);
        QVERIFY(!selfReferencing->isVisible());
    }

    void failedCreationEmptiesReference()
    {
        // A value left from an earlier call would satisfy the check below.
        failingSeenWhileCreated = nullptr;
        QVERIFY_THROWS_EXCEPTION(Exception, app->CreateForm(failing));
        // Shows that the reference was filled during construction, so the null found next means
        // that it was emptied again, not that it was never set.
        QVERIFY(failingSeenWhileCreated != nullptr);
        QCOMPARE(failing, nullptr);
        QCOMPARE(app->MainForm(), nullptr);

        // The failed form must not keep the place of the main form: the next one created takes it.
        NumberedForm<1>* next = nullptr;
        app->CreateForm(next);
        QCOMPARE(app->MainForm(), next);
    }

    void formsAreFreedLastCreatedFirst()
    {
        NumberedForm<1>* first = nullptr;
        NumberedForm<2>* second = nullptr;
        NumberedForm<3>* third = nullptr;
        app->CreateForm(first);
        app->CreateForm(second);
        app->CreateForm(third);
        QCOMPARE(app->MainForm(), first);
        QVERIFY(freed.isEmpty());
        // Reset here and not in cleanup(), so that the order can be read. The three local pointers
        // are invalid from now on.
        app.reset();
        QCOMPARE(freed, (QStringList { "3", "2", "1" }));
    }

    void run_data()
    {
        QTest::addColumn<ShowHandler>("handler");
        // Used twice in the test: as the expected answer to whether the main loop ran and to
        // whether the window was ever shown.
        QTest::addColumn<bool>("loopRuns");
        QTest::addColumn<QStringList>("errors");
        QTest::newRow("a quiet show handler: the window comes up and the loop runs")
            << ShowHandler::Nothing << true << QStringList {};
        QTest::newRow("a show handler that ends the run: no window, no loop")
            << ShowHandler::Terminates << false << QStringList {};
        QTest::newRow("a failing show handler: error box, then the window and the loop")
            << ShowHandler::Throws << true << QStringList { "Registry key not found." };
        QTest::newRow("a box from the show handler comes up before the window")
            << ShowHandler::ShowsBoxThenTerminates << false << QStringList {};
    }
    void run()
    {
        QFETCH(ShowHandler, handler);
        QFETCH(bool, loopRuns);
        QFETCH(QStringList, errors);

        NumberedForm<1>* form = nullptr;
        app->CreateForm(form);

        // Armed at the end of the show handler, it fires only in the main loop.
        QTimer loopProbe;
        loopProbe.setSingleShot(true);
        bool loopRan = false;
        bool visibleInLoop = false;
        bool centredInLoop = false;
        connect(&loopProbe, &QTimer::timeout, [&] {
            loopRan = true;
            visibleInLoop = form->isVisible();
            centredInLoop = CentredIn(form, form->screen()->geometry());
            Application->Terminate();
        });
        // Leaves the loop through exit() and not Terminate(), so the flag tells this ending from a
        // proper one.
        QTimer watchdog;
        bool watchdogFired = false;
        watchdog.setSingleShot(true);
        connect(&watchdog, &QTimer::timeout, [&] {
            watchdogFired = true;
            QCoreApplication::exit(1);
        });
        watchdog.start(5000);

        // Only the throwing row gets a recorder. The row with the message box needs a real widget
        // for its actor, which a recorder would prevent.
        std::unique_ptr<TBoxAnswers> answers;
        if (handler == ShowHandler::Throws)
            answers = std::make_unique<TBoxAnswers>();
        // Both flags start with the value that fails, so a handler that never runs cannot pass for
        // an invisible window.
        bool visibleInShowHandler = true;
        bool visibleWhileBoxUp = true;
        bool boxAnswered = false;
        form->OnShow = [&] {
            visibleInShowHandler = form->isVisible();
            switch (handler) {
            case ShowHandler::Nothing:
                loopProbe.start(0);
                break;
            case ShowHandler::Terminates:
                // Armed although no loop is expected: should one start after all, the probe sets
                // loopRan and the check notices.
                loopProbe.start(0);
                Application->Terminate();
                break;
            case ShowHandler::Throws:
                // Has to be armed before the throw, as the run goes on to the main loop and needs
                // the probe to end it.
                loopProbe.start(0);
                throw ERegistryException("Registry key not found");
            case ShowHandler::ShowsBoxThenTerminates: {
                ModalActor actor([&](QWidget* box) {
                    visibleWhileBoxUp = form->isVisible();
                    QTest::keyClick(box, Qt::Key_Return);
                });
                // Asking the actor as well makes sure that a real box was up; mrOk alone could
                // come from a call that showed nothing.
                boxAnswered = MessageBox("No Problems found.") == mrOk && actor.Acted();
                // Armed only once the box is gone. The box runs an event loop of its own, in which
                // an earlier timer would fire.
                loopProbe.start(0);
                Application->Terminate();
                break;
            }
            }
        };

        app->Run();

        QVERIFY(!watchdogFired);
        QVERIFY(app->Terminated());
        QVERIFY(!visibleInShowHandler);
        QCOMPARE(loopRan, loopRuns);
        QCOMPARE(form->WasShown(), loopRuns);
        if (loopRuns) {
            QVERIFY(visibleInLoop);
            QVERIFY(centredInLoop);
        }
        if (handler == ShowHandler::ShowsBoxThenTerminates) {
            QVERIFY(boxAnswered);
            QVERIFY(!visibleWhileBoxUp);
        }
        QCOMPARE(answers ? answers->Texts() : QStringList {}, errors);
    }

    void closeBoxOfMainFormEndsRun()
    {
        NumberedForm<1>* mainForm = nullptr;
        NumberedForm<2>* other = nullptr;
        // The first form created becomes the main form, so the order of these two calls decides
        // whose close box ends the run.
        app->CreateForm(mainForm);
        app->CreateForm(other);
        QTimer press;
        press.setSingleShot(true);
        // A failed QVERIFY in here leaves just the lambda. The main form then stays open and the
        // watchdog ends the run.
        connect(&press, &QTimer::timeout, [&] {
            // Closing another form only hides it.
            other->Show();
            // Works only after Show(): the event goes to the window handle, which exists once the
            // native window has been created.
            PressCloseBox(other);
            QVERIFY(!other->isVisible());
            QVERIFY(!app->Terminated());
            PressCloseBox(mainForm);
        });
        QTimer watchdog;
        bool watchdogFired = false;
        watchdog.setSingleShot(true);
        connect(&watchdog, &QTimer::timeout, [&] {
            watchdogFired = true;
            QCoreApplication::exit(1);
        });
        watchdog.start(5000);
        // With a delay of 0 the timer fires when the main loop gets control, after the show
        // handler has returned.
        mainForm->OnShow = [&] { press.start(0); };

        app->Run();

        QVERIFY(!watchdogFired);
        QVERIFY(app->Terminated());
        // Closing ends the run but frees no form; that waits until the application object is
        // destroyed.
        QVERIFY(freed.isEmpty());
    }
};

QTEST_MAIN(TestApplication)
#include "test_application.moc"
