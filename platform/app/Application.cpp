#include "platform/app/Application.h"

#include "platform/app/Dialogs.h"
#include "platform/app/Forms.h"
#include "platform/core/Exceptions.h"

#include <QApplication>
#include <QFileInfo>
#include <QThread>
#include <QTimer>

TApplication* Application = nullptr;

namespace {

// QCoreApplication::exit() makes every event loop started after it return at once until the main exec() has
// run. When an application object ended that way without its main loop (only tests create a second one),
// the next one runs an empty main loop to clear it.
bool exitLeftPending = false;

void ClearPendingExit()
{
    if (QThread::currentThread()->loopLevel() != 0)
        return;
    QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
    exitLeftPending = false;
}

} // namespace

TApplication::TApplication()
{
    Application = this;
    QApplication::setQuitOnLastWindowClosed(false);
    if (exitLeftPending)
        ClearPendingExit();
}

TApplication::~TApplication()
{
    mainForm_ = nullptr;
    while (!forms_.empty()) {
        const OwnedForm last = forms_.back();
        forms_.pop_back();
        last.destroy(last.form);
    }
    if (Application == this)
        Application = nullptr;
}

void TApplication::Initialize() { }

void TApplication::ReserveFormSlot()
{
    forms_.reserve(forms_.size() + 1);
}

void TApplication::AdoptForm(TForm* form, FormDestroyer destroy) noexcept
{
    forms_.push_back({ form, destroy });
    if (!mainForm_)
        mainForm_ = form;
}

void TApplication::Run()
{
    if (!mainForm_ || terminated_)
        return;
    mainForm_->Show();
    if (terminated_)
        return;
    QApplication::exec();
    exitLeftPending = false;
    // Also a loop that ended otherwise than through Terminate() ends the run.
    terminated_ = true;
}

void TApplication::Terminate()
{
    terminated_ = true;
    exitLeftPending = true;
    QCoreApplication::exit(0);
}

QString TApplication::TitleFromFileName(const QString& path)
{
    QString name = QFileInfo(path).fileName();
    const qsizetype dot = name.indexOf(QLatin1Char('.'));
    if (dot >= 0)
        name.truncate(dot);
    if (name.size() > 1)
        name = name.left(1) + name.mid(1).toLower();
    return name;
}

QString TApplication::Title() const
{
    return TitleFromFileName(QCoreApplication::applicationFilePath());
}

void TApplication::ShowException(const std::exception& error)
{
    if (dynamic_cast<const EAbort*>(&error))
        return;
    QString message = QString::fromUtf8(error.what());
    if (!message.isEmpty() && message.back() > QLatin1Char('.'))
        message += QLatin1Char('.');
    TBox box;
    box.kind = TBoxKind::Exception;
    box.caption = Title();
    box.text = message;
    box.icon = QMessageBox::Critical;
    box.buttons = { { QStringLiteral("OK"), mrOk } };
    box.escapeButton = 0;
    box.closeResult = mrOk;
    ShowBox(box);
}

void TApplication::HandleException() noexcept
{
    try {
        try {
            throw;
        } catch (const std::exception& error) {
            ShowException(error);
        } catch (...) {
            ShowException(Exception("Unknown exception"));
        }
    } catch (...) {
        // The display itself failed: there is nothing left to report it with.
    }
}
