#include "repair/Corvane.h"

#include "platform/app/Application.h"
#include "platform/app/Dialogs.h"
#include "platform/core/Exceptions.h"
#include "practice/frmChoosePracticefrm.h"
#include "repair/Unit1.h"
#include "repair/Unit2.h"

#include <QApplication>
#include <QFileInfo>
#include <QScopeGuard>

#include <cstdio>
#include <cstdlib>
#include <new>

namespace {

// The box for an error that ended start-up: the error's kind, the program file and the message.
void ShowStartUpError(const char* kind, const QString& message)
{
    TBox box;
    box.kind = TBoxKind::Exception;
    box.caption = QStringLiteral("Application Error");
    box.text
        = QStringLiteral("Exception %1 in module %2.\n%3")
              .arg(QString::fromLatin1(kind), QFileInfo(QCoreApplication::applicationFilePath()).fileName(), message);
    box.icon = QMessageBox::Critical;
    box.buttons = { { QStringLiteral("OK"), mrOk } };
    box.escapeButton = 0;
    box.closeResult = mrOk;
    ShowBox(box);
}

QtMessageHandler previousMessageHandler = nullptr;

// While the program starts, a fatal error of the windowing system (no display, no platform plugin) ends the
// process as a failed start: no box can come up then, so the message goes to standard error.
void StartUpMessageHandler(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type != QtFatalMsg) {
        if (previousMessageHandler)
            previousMessageHandler(type, context, message);
        return;
    }
    std::fprintf(stderr, "Application Error: %s\n", qPrintable(message));
    std::fflush(stderr);
    std::_Exit(1);
}

} // namespace

int CorvaneMain(int argc, char** argv)
{
    previousMessageHandler = qInstallMessageHandler(StartUpMessageHandler);
    QApplication qapp(argc, argv);
    qInstallMessageHandler(previousMessageHandler);
    // The form references are valid while the application object owns the forms.
    const auto forget = qScopeGuard([] {
        Form1 = nullptr;
        frmChoosePractice = nullptr;
        Form2 = nullptr;
    });
    TApplication app;
    try {
        app.Initialize();
        app.CreateForm(Form1);
        app.CreateForm(frmChoosePractice);
        app.CreateForm(Form2);
        app.Run();
    } catch (const Exception& error) {
        ShowStartUpError(error.ClassName(), QString::fromStdString(error.Message()));
        return 1;
    } catch (const std::bad_alloc&) {
        ShowStartUpError("EOutOfMemory", QStringLiteral("Out of memory"));
        return 1;
    } catch (const std::exception& error) {
        ShowStartUpError("Exception", QString::fromUtf8(error.what()));
        return 1;
    } catch (...) {
        ShowStartUpError("Exception", QStringLiteral("Unknown exception"));
        return 1;
    }
    return 0;
}
