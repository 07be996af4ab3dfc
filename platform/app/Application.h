#pragma once

// The application object: the run, the end request and its Terminated state, the title,
// and the default exception display that every event handler's guard reports to.

#include <QObject>
#include <QString>

#include <exception>

class TApplication : public QObject {
    Q_OBJECT
public:
    // Needs a QApplication; becomes the process-wide `Application`.
    TApplication();
    ~TApplication() override;

    // Requests the end of the run and returns at once; running nested loops end, later modal boxes close at once.
    void Terminate();
    bool Terminated() const { return terminated_; }

    // The executable's file name without its folder, cut before the first full stop,
    // the first character kept and every later one lower-cased.
    QString Title() const;
    static QString TitleFromFileName(const QString& path);

    // The default exception display: an error box captioned with the title; EAbort is not shown.
    void ShowException(const std::exception& error);
    // Reports the exception in flight (from a catch block) through ShowException.
    void HandleException();

private:
    bool terminated_ = false;
};

extern TApplication* Application;

// Runs an event handler; an exception that escapes it goes to the default exception display,
// so none crosses Qt's event loop.
template <typename Handler>
void Guarded(Handler&& handler) noexcept
{
    try {
        handler();
    } catch (...) {
        if (Application)
            Application->HandleException();
    }
}
