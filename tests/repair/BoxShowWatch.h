#pragma once

// Counts the message boxes that come up on screen, for as long as it is installed on the application.

#include <QEvent>
#include <QMessageBox>
#include <QObject>

class BoxShowWatch : public QObject {
public:
    int shown = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && qobject_cast<QMessageBox*>(watched))
            ++shown;
        return false;
    }
};
