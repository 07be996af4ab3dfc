#pragma once

// Plays the user's part in a run of the program: a list of steps, each waiting until its window is up and
// then acting on it. The steps are polled from a timer; each action is posted to the event loop, so that the
// polling goes on inside the nested loops the action opens (the chooser, the preview, the message boxes).
// A step that does not come within the time limit, or a run that goes on after the last step, is a failure:
// the driver then ends the run (TApplication::Terminate) so that the test reports instead of hanging.

#include "platform/app/Application.h"
#include "platform/report/QRPreview.h"
#include "practice/frmChoosePracticefrm.h"
#include "repair/Unit1.h"
#include "tests/app/WindowHelpers.h"

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTableView>
#include <QTimer>

#include <functional>
#include <vector>

struct SeenBox {
    QString caption;
    QString text;
    QStringList buttons;
    bool overMainWindow = false; // the main window was on the screen under it
};

// The main window as a step saw it.
struct SeenWindow {
    QStringList texts; // caption, Label1, Label2
    bool cleanEnabled = false;
    bool exitEnabled = false;
};

class RoadDriver : public QObject {
public:
    explicit RoadDriver(int stepLimitMs = 20000)
        : limitMs_(stepLimitMs)
    {
        connect(&poll_, &QTimer::timeout, this, [this] { Poll(); });
    }

    // Starts polling; needs the QApplication, and stops with it.
    void Start()
    {
        connect(QCoreApplication::instance(), &QObject::destroyed, this, [this] { poll_.stop(); });
        clock_.start();
        poll_.start(5);
    }

    // A step: once `ready` holds, `act` runs from the event loop.
    RoadDriver& Then(const QString& what, std::function<bool()> ready, std::function<void()> act)
    {
        steps_.push_back({ what, std::move(ready), std::move(act) });
        return *this;
    }

    // The chooser is up: picks the practice named `name` and presses "&Ok".
    RoadDriver& PickPractice(const QString& name)
    {
        return Then(QStringLiteral("pick ") + name, ChooserUp, [this, name] {
            NoteChooser();
            QTableView* grid = frmChoosePractice->DBGrid1;
            const QModelIndex row = FindRow(*grid->model(), QStringLiteral("Dataset Name"), name);
            if (!row.isValid())
                return Fail(QStringLiteral("no practice named '%1' in the chooser").arg(name));
            grid->setCurrentIndex(row);
            frmChoosePractice->Button1->click();
        });
    }
    // The chooser is up: presses its second button ("&Exit").
    RoadDriver& LeaveChooser()
    {
        return Then(QStringLiteral("leave the chooser"), ChooserUp, [this] {
            NoteChooser();
            frmChoosePractice->Button2->click();
        });
    }
    RoadDriver& CloseChooser()
    {
        return Then(QStringLiteral("close the chooser"), ChooserUp, [this] {
            NoteChooser();
            PressCloseBox(frmChoosePractice);
        });
    }

    // The next message box: recorded in Boxes, then answered with the button captioned `button`, or with the
    // window's close box when `button` is empty.
    RoadDriver& Answer(const QString& button)
    {
        return Then(
            QStringLiteral("answer a box with '%1'").arg(button), [] { return ActiveBox() != nullptr; },
            [this, button] {
                QMessageBox* box = ActiveBox();
                if (!box)
                    return Fail(QStringLiteral("the box went away"));
                SeenBox seen { box->windowTitle(), box->text(), {}, Form1 && Form1->isVisible() };
                QAbstractButton* target = nullptr;
                for (QAbstractButton* candidate : box->buttons()) {
                    seen.buttons << candidate->text();
                    if (candidate->text() == button)
                        target = candidate;
                }
                Boxes.push_back(seen);
                if (button.isEmpty())
                    PressCloseBox(box);
                else if (target)
                    target->click();
                else
                    Fail(QStringLiteral("box '%1' has no button '%2'").arg(box->text(), button));
            });
    }

    // The main window is on the screen and nothing covers it: `look` runs.
    RoadDriver& AtMainWindow(std::function<void()> look)
    {
        return Then(QStringLiteral("main window"), MainWindowUp, std::move(look));
    }
    RoadDriver& NoteMainWindow(SeenWindow& seen)
    {
        return AtMainWindow([&seen] {
            seen.texts = QStringList { Form1->Caption(), Form1->Label1->text(), Form1->Label2->text() };
            seen.cleanEnabled = Form1->Button1->isEnabled();
            seen.exitEnabled = Form1->Button2->isEnabled();
        });
    }
    RoadDriver& PressClean()
    {
        return Then(
            QStringLiteral("press Clean"), [] { return MainWindowUp() && Form1->Button1->isEnabled(); },
            [] { Form1->Button1->click(); });
    }
    RoadDriver& PressExit()
    {
        return Then(QStringLiteral("press Exit"), MainWindowUp, [] { Form1->Button2->click(); });
    }
    RoadDriver& CloseMainWindow()
    {
        return Then(QStringLiteral("close the main window"), MainWindowUp, [] { PressCloseBox(Form1); });
    }

    // The preview window has the whole report: `look` runs, then `leave` (by default closing the window).
    RoadDriver& AtPreview(std::function<void(TQRPreview*)> look, std::function<void(TQRPreview*)> leave = {})
    {
        return Then(
            QStringLiteral("preview"),
            [] {
                TQRPreview* window = OpenPreview();
                return window && !window->Generating() && !QApplication::activeModalWidget();
            },
            [look = std::move(look), leave = std::move(leave)] {
                TQRPreview* window = OpenPreview();
                if (look)
                    look(window);
                if (leave)
                    leave(window);
                else
                    window->close();
            });
    }

    bool Done() const { return next_ == steps_.size(); }
    // Empty when every step came in time and the run ended after the last one.
    QString Failure() const { return failure_; }

    std::vector<SeenBox> Boxes;
    QStringList BoxTexts() const
    {
        QStringList texts;
        for (const SeenBox& box : Boxes)
            texts << box.text;
        return texts;
    }
    // What the chooser showed when it came up.
    QString chooserLabel;
    QString chooserSecondButton;
    bool mainWindowUnderChooser = false;

    static bool ChooserUp()
    {
        return frmChoosePractice && frmChoosePractice->isVisible()
            && QApplication::activeModalWidget() == frmChoosePractice;
    }
    static QMessageBox* ActiveBox()
    {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        return box && box->isVisible() ? box : nullptr;
    }
    static TQRPreview* OpenPreview()
    {
        for (QWidget* window : QApplication::topLevelWidgets())
            if (auto* preview = qobject_cast<TQRPreview*>(window);
                preview && preview->isVisible() && !preview->Closed())
                return preview;
        return nullptr;
    }
    static bool MainWindowUp()
    {
        return Form1 && Form1->isVisible() && !QApplication::activeModalWidget() && !OpenPreview();
    }

    // The row of `model` whose column titled `column` shows `text`.
    static QModelIndex FindRow(const QAbstractItemModel& model, const QString& column, const QString& text)
    {
        for (int c = 0; c < model.columnCount(); ++c) {
            if (model.headerData(c, Qt::Horizontal).toString() != column)
                continue;
            for (int r = 0; r < model.rowCount(); ++r)
                if (model.index(r, c).data().toString() == text)
                    return model.index(r, 0);
        }
        return {};
    }

private:
    struct Step {
        QString what;
        std::function<bool()> ready;
        std::function<void()> act;
    };

    void NoteChooser()
    {
        chooserLabel = frmChoosePractice->Label1->text();
        chooserSecondButton = frmChoosePractice->Button2->text();
        mainWindowUnderChooser = Form1 && Form1->isVisible();
    }

    void Poll()
    {
        if (acting_ || !failure_.isEmpty())
            return;
        if (Done()) {
            if (clock_.elapsed() > limitMs_)
                Fail(QStringLiteral("the run went on after the last step"));
            return;
        }
        Step& step = steps_[next_];
        if (step.ready()) {
            ++next_;
            acting_ = true;
            clock_.restart();
            QTimer::singleShot(0, this, [this, act = step.act] {
                acting_ = false;
                act();
            });
        } else if (clock_.elapsed() > limitMs_) {
            QString shown;
            if (QWidget* modal = QApplication::activeModalWidget())
                shown
                    = QStringLiteral(" (showing: %1 '%2')")
                          .arg(modal->windowTitle(),
                              qobject_cast<QMessageBox*>(modal) ? static_cast<QMessageBox*>(modal)->text() : QString());
            Fail(QStringLiteral("step %1 '%2' did not come%3").arg(next_ + 1).arg(step.what, shown));
        }
    }

    void Fail(const QString& why)
    {
        if (failure_.isEmpty())
            failure_ = why;
        if (Application)
            Application->Terminate();
    }

    std::vector<Step> steps_;
    std::size_t next_ = 0;
    bool acting_ = false;
    int limitMs_;
    QTimer poll_;
    QElapsedTimer clock_;
    QString failure_;
};
