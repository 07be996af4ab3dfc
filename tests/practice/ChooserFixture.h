#pragma once

// Drives the practice chooser in tests: root data folders with a practice list of the test's own, the sample
// data tree, and one call of ChoosePractice with an action that runs while the dialog is up.

#include "platform/app/Application.h"
#include "platform/app/Dialogs.h"
#include "platform/core/Exceptions.h"
#include "practice/frmChoosePracticefrm.h"
#include "tests/app/WindowHelpers.h"
#include "tests/data/DataFixtures.h"
#include "tests/registry/WinePrefix.h"

#include <QHeaderView>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QTableView>
#include <QtTest>

#include <functional>
#include <memory>

// A Wine prefix whose "Root Data Path" is `valueLine` (by default c:\medidata), with drive C: and a root data
// folder C:\MediData whose tables `script` makes (none when null). WINEPREFIX names it while the object lives.
class PracticeRoot {
public:
    explicit PracticeRoot(
        const QString& script, const QByteArray& valueLine = QByteArrayLiteral(R"("Root Data Path"="c:\\medidata")"))
    {
        const QString drive = prefix_.path() + QStringLiteral("/drive_c");
        QDir().mkpath(drive + QStringLiteral("/MediData"));
        QDir().mkpath(prefix_.path() + QStringLiteral("/dosdevices"));
        QFile::link(drive, prefix_.path() + QStringLiteral("/dosdevices/c:"));
        if (!script.isNull())
            makeDataFolder(drive + QStringLiteral("/MediData"), script);
        prefix_.writeUserReg(MedisoftUserReg(valueLine));
    }

private:
    WinePrefix prefix_;
};

// The sample practice list in the order the dialog shows it ("Dataset Name" without regard to case).
inline const QStringList kSampleNames = { QStringLiteral("Blank Path Practice"), QStringLiteral("clean Family Clinic"),
    QStringLiteral("Moved Practice"), QStringLiteral("Tutor Practice") };
inline const QStringList kSamplePaths = { QString(), QStringLiteral("c:\\medidata\\clean"),
    QStringLiteral("C:\\MediData\\Moved\\"), QStringLiteral("C:\\MediData\\TUTOR\\") };

// The base of the chooser's test classes: the sample data tree is written once, and each test function gets
// an application object that owns a new chooser, with message boxes recorded and answered instead of shown.
class ChooserTest : public QObject {
    Q_OBJECT
protected:
    TfrmChoosePractice& form() const { return *frmChoosePractice; }
    const TBoxAnswers& answers() const { return *answers_; }

private slots:
    void initTestCase()
    {
        QProcess tool;
        tool.start(QStringLiteral(CORVANE_SAMPLE_DATA_TOOL), { sampleDir_.path() });
        QVERIFY(tool.waitForFinished(60000));
        QCOMPARE(tool.exitStatus(), QProcess::NormalExit);
        QCOMPARE(tool.exitCode(), 0);
        samplePrefix_ = QString::fromLocal8Bit(tool.readAllStandardOutput()).trimmed();
        QVERIFY(!samplePrefix_.isEmpty());
    }

    void init()
    {
        qputenv("WINEPREFIX", QFile::encodeName(samplePrefix_));
        app_ = std::make_unique<TApplication>();
        app_->CreateForm(frmChoosePractice);
        answers_ = std::make_unique<TBoxAnswers>();
    }

    void cleanup()
    {
        answers_.reset();
        app_.reset();
        frmChoosePractice = nullptr;
    }

private:
    QTemporaryDir sampleDir_;
    QString samplePrefix_;
    std::unique_ptr<TApplication> app_;
    std::unique_ptr<TBoxAnswers> answers_;
};

// What one call of ChoosePractice did.
struct Outcome {
    // The out-parameters; they keep these texts when the call does not assign them.
    QString name = QStringLiteral("<unassigned>");
    QString path = QStringLiteral("<unassigned>");
    QString error; // the message of the Exception it raised; null when none
    bool shown = false; // the dialog came up as the active modal widget
    bool timedOut = false; // the dialog was still up when the time limit had passed
    bool closedAfter = false; // the connection disconnected and the list closed once the call was over
};

// Calls ChoosePractice on `form`; `whileShown` runs once the dialog is up and is expected to end it.
inline Outcome Choose(TfrmChoosePractice& form, bool exitMode, const std::function<void()>& whileShown)
{
    Outcome outcome;
    ModalActor actor([&](QWidget* modal) {
        outcome.shown = modal == &form && form.isVisible();
        whileShown();
    });
    try {
        form.ChoosePractice(exitMode, outcome.name, outcome.path);
    } catch (const Exception& error) {
        outcome.error = QString::fromStdString(error.Message());
    }
    outcome.timedOut = actor.TimedOut();
    outcome.closedAfter = !form.AdsConnectionRootDataPath->IsConnected() && !form.MWDBLIST->Active();
    return outcome;
}

// True while the modal show goes on: nothing has ended it.
inline bool StillOpen(const TfrmChoosePractice& form)
{
    return form.isVisible() && form.ModalResult() == mrNone;
}

// The text of a grid cell as shown.
inline QString CellText(const QTableView* grid, int row, int column)
{
    return grid->model()->index(row, column).data().toString();
}

// The texts of one grid column, top to bottom.
inline QStringList ColumnTexts(const QTableView* grid, int column)
{
    QStringList texts;
    for (int row = 0; row < grid->model()->rowCount(); ++row)
        texts << CellText(grid, row, column);
    return texts;
}

// A double click as widgets receive it from the window system: press and release, then the double click.
inline void DoubleClick(QWidget* widget, QPoint position, Qt::MouseButton button = Qt::LeftButton)
{
    QTest::mouseClick(widget, button, {}, position);
    QTest::mouseDClick(widget, button, {}, position);
}

// Moves the grid's current row down by `rows` with the arrow key.
inline void MoveDown(QTableView* grid, int rows)
{
    for (int i = 0; i < rows; ++i)
        QTest::keyClick(grid, Qt::Key_Down);
}
