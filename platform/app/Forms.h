#pragma once

// The base of the program's windows.
//
// A form is a top-level window with a fixed client size (a single border: not resizable; title bar with
// system menu, minimise, maximise and close boxes), centred on the screen each time it is shown. Show() and
// ShowModal() run OnShow (guarded) before the window becomes visible; QWidget::show() bypasses OnShow.
// Keys: Enter or Return presses the focused push button; no button is a default or cancel button, so Enter
// elsewhere and Esc press nothing.
//
// A form with a Designer file (top-level widget a QWidget) derives from TForm and sets up its Ui:
//
//     class TfrmExample : public TForm {
//     public:
//         TfrmExample() : ui(std::make_unique<Ui::TfrmExample>())
//         {
//             ui->setupUi(this);                        // caption and client size come from the .ui file
//             OnShow = [this] { FormShow(this); };
//             OnEvent(ui->Button1, &QPushButton::clicked, this, [this] { Button1Click(ui->Button1); });
//         }
//         void FormShow(QObject* Sender);
//         void Button1Click(QObject* Sender) { Close(); } // ends the modal show with mrCancel
//     private:
//         std::unique_ptr<Ui::TfrmExample> ui;
//     };
//
//     TModalResult result = frmExample->ShowModal();

#include "platform/app/Application.h"
#include "platform/app/ModalResult.h"

#include <QObject>
#include <QWidget>

#include <functional>
#include <utility>

class QEventLoop;

class TForm : public QWidget {
    Q_OBJECT
public:
    TForm();
    ~TForm() override;

    // The caption is shown as given: Qt's "[*]" placeholder is escaped in the window title.
    QString Caption() const;
    void SetCaption(const QString& caption);
    // Fixes the client size; otherwise the size the form has when first shown (e.g. from setupUi) is fixed.
    void SetClientSize(int width, int height);

    // Runs, guarded, each time the form is being shown, before it becomes visible.
    std::function<void()> OnShow;

    // Shows the form without modality: OnShow, then centred and visible. A visible form is only raised.
    // Once the end of the run has been requested the form stays hidden.
    void Show();

    // Runs the modal show: returns mrCancel at once, without showing, once the end of the run has been
    // requested. Otherwise the other windows are blocked, OnShow runs, the form is centred and shown, and
    // events are processed until a modal result is set or the end of the run is requested (then mrCancel);
    // the form is hidden again before the result is returned. Throws Exception for a visible form.
    TModalResult ShowModal();
    bool InModalShow() const { return modal_; }

    TModalResult ModalResult() const { return modalResult_; }
    // A result other than mrNone ends the modal show once the running handler returns.
    void SetModalResult(TModalResult result);

    // In the modal show: sets mrCancel. Otherwise as the close box: the main form requests the end of the
    // run; another form is hidden.
    void Close();

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void RunOnShow();
    void PlaceAndShow();

    TModalResult modalResult_ = mrNone;
    bool modal_ = false;
    QEventLoop* modalLoop_ = nullptr;
};

// Connects a Qt signal to an event handler that runs through Guarded(), so that an exception escaping the
// handler goes to the default exception display. The handler takes no arguments; `context` ends the
// connection when destroyed.
//
//     OnEvent(ui->Button1, &QPushButton::clicked, this, [this] { Button1Click(ui->Button1); });
template <class Sender, class Signal, class Handler>
QMetaObject::Connection OnEvent(Sender* sender, Signal signal, QObject* context, Handler handler)
{
    return QObject::connect(sender, signal, context, [handler = std::move(handler)]() mutable { Guarded(handler); });
}
