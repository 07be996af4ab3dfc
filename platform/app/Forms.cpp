/*
 * Runs a window of fixed size either on its own through Show or as a call that waits for a result
 * through ShowModal. Both run OnShow while the window is still hidden, test again for the end of
 * the run, and only then place and show it. During a modal run, SetModalResult, Close and the
 * close box all meet in modalResult_ and the local event loop, and leaving ShowModal hides the
 * form.
 */
#include "platform/app/Forms.h"

#include "platform/core/Exceptions.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QKeyEvent>
#include <QPushButton>
#include <QScreen>

namespace {

bool EndRequested()
{
    return Application && Application->Terminated();
}

constexpr Qt::WindowFlags singleBorder = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint
    | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint
    | Qt::WindowCloseButtonHint;

} // namespace

TForm::TForm()
    : QWidget(nullptr, singleBorder)
{
}

TForm::~TForm() = default;

QString TForm::Caption() const
{
    QString title = windowTitle();
    return title.replace(QLatin1String("[*][*]"), QLatin1String("[*]"));
}

void TForm::SetCaption(const QString& caption)
{
    QString title = caption;
    // Qt takes a single [*] in a title as the mark for unsaved changes and shows a doubled one
    // literally; Caption() undoes the doubling.
    setWindowTitle(title.replace(QLatin1String("[*]"), QLatin1String("[*][*]")));
}

void TForm::SetClientSize(int width, int height)
{
    setFixedSize(width, height);
}

void TForm::RunOnShow()
{
    // A copy, so that a handler that replaces OnShow does not destroy itself while it runs.
    const std::function<void()> handler = OnShow;
    // An exception from the handler ends in the default display, so the form is still shown
    // afterwards.
    if (handler)
        Guarded(handler);
}

void TForm::PlaceAndShow()
{
    if (minimumSize() != maximumSize())
        setFixedSize(size());
    // Creating the native window first gives the frame size on platforms that know it before mapping.
    create();
    // Centres the frame, not the client area, because move() places the frame. A 400 by 300 frame
    // on a 1920 by 1080 screen at the origin lands at 760, 390.
    if (const QScreen* where = screen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(where->geometry().center());
        move(frame.topLeft());
    }
    QWidget::setVisible(true);
}

void TForm::Show()
{
    if (isVisible()) {
        raise();
        activateWindow();
        return;
    }
    if (EndRequested())
        return;
    RunOnShow();
    if (!EndRequested())
        PlaceAndShow();
}

TModalResult TForm::ShowModal()
{
    if (EndRequested())
        return mrCancel;
    // modal_ also catches a second call made from OnShow, when the form is not yet visible.
    // Throwing before the state below is touched leaves the outer run intact.
    if (isVisible() || modal_)
        throw Exception("Cannot make a visible window modal");

    // Reset before OnShow, so that a result set by the handler counts and one from an earlier run
    // does not.
    modalResult_ = mrNone;
    modal_ = true;
    setWindowModality(Qt::ApplicationModal);
    // Restores the form on every way out. It is hidden before its modality changes, since Qt does
    // not apply that change to a visible window.
    struct EndModalShow {
        TForm& form;
        ~EndModalShow()
        {
            form.modalLoop_ = nullptr;
            form.hide();
            form.setWindowModality(Qt::NonModal);
            form.modal_ = false;
        }
    } endModalShow { *this };

    RunOnShow();
    if (EndRequested())
        return mrCancel;
    PlaceAndShow();
    if (modalResult_ == mrNone) {
        QEventLoop loop;
        modalLoop_ = &loop;
        // Ends through SetModalResult, or through QCoreApplication::exit for the end of the run.
        loop.exec(QEventLoop::DialogExec);
    }
    if (EndRequested() || modalResult_ == mrNone)
        return mrCancel;
    return modalResult_;
}

void TForm::SetModalResult(TModalResult result)
{
    modalResult_ = result;
    // Without a loop, as during OnShow, the result just waits for ShowModal to find it; mrNone
    // never ends the loop.
    if (result != mrNone && modalLoop_)
        modalLoop_->exit(0);
}

void TForm::Close()
{
    if (modal_)
        SetModalResult(mrCancel);
    else
        close();
}

void TForm::closeEvent(QCloseEvent* event)
{
    if (modal_) {
        // ShowModal hides the form once its loop has returned.
        SetModalResult(mrCancel);
        event->ignore();
    } else if (Application && Application->MainForm() == this) {
        Application->Terminate();
        event->ignore();
    } else {
        event->accept();
    }
}

void TForm::keyPressEvent(QKeyEvent* event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // The keypad's Enter carries KeypadModifier, so that one is masked out; Enter with Shift, Ctrl
    // or Alt goes to QWidget.
    if (enter && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        // A push button outside a dialog ignores Enter; on a form the focused button takes it.
        auto* button = qobject_cast<QPushButton*>(focusWidget());
        if (button && button->isEnabled() && button->isVisible()) {
            button->click();
            event->accept();
            return;
        }
    }
    QWidget::keyPressEvent(event);
}
