#pragma once

// A modal loop blocks the test that opens it: arm a ModalActor before the call. It acts once on the first
// modal widget that comes up. Should a loop still run when the time limit has passed (the action did not end
// it), the widget is closed, or else the loops are ended, and TimedOut() tells the test, which then fails
// instead of hanging.

#include <QApplication>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <functional>
#include <utility>

class ModalActor : public QObject {
public:
    using Action = std::function<void(QWidget*)>;

    explicit ModalActor(Action action, int limitMs = 5000)
        : action_(std::move(action))
        , limitMs_(limitMs)
    {
        connect(&poll_, &QTimer::timeout, this, [this] { Poll(); });
        poll_.start(5);
        clock_.start();
    }

    bool Acted() const { return acted_; }
    bool TimedOut() const { return timedOut_; }

private:
    void Poll()
    {
        if (!acted_) {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                acted_ = true;
                target_ = modal;
                action_(modal);
            } else if (clock_.elapsed() > limitMs_) {
                // A loop runs, but nothing modal came up.
                timedOut_ = true;
                poll_.stop();
                QCoreApplication::exit(1);
            }
            return;
        }
        if (clock_.elapsed() > limitMs_) {
            // Still polling, so an event loop still runs: end it.
            timedOut_ = true;
            poll_.stop();
            if (target_ && target_->isVisible())
                target_->close();
            else
                QCoreApplication::exit(1);
        }
    }

    Action action_;
    int limitMs_;
    QTimer poll_;
    QElapsedTimer clock_;
    QPointer<QWidget> target_;
    bool acted_ = false;
    bool timedOut_ = false;
};

// Whether the window's frame stands in the middle of `area` (a screen's geometry or its available part).
inline bool CentredIn(const QWidget* window, const QRect& area)
{
    const QPoint offset = window->frameGeometry().center() - area.center();
    return offset.manhattanLength() <= 2;
}

// Sends what the window system sends for a click on the window's close box.
inline void PressCloseBox(QWidget* window)
{
    QCloseEvent close;
    QCoreApplication::sendEvent(window->windowHandle(), &close);
}
