/*
 * Shows generated pages one at a time while more may still be arriving. AddPage stores each page,
 * ShowPage hands the chosen one to the view, and the view renders it only when it has to paint.
 * Every zoom command ends in ShowZoom; the two fitting modes get there through ApplyZoomMode,
 * which runs again whenever the viewport is resized. The generating and printing flags decide
 * whether printing may start, and UpdateControls must run after any change to them, to the current
 * page or to the page count.
 */
#include "platform/report/QRPreview.h"

#include "platform/app/Application.h"
#include "platform/report/QuickRep.h"

#include <QAction>
#include <QCloseEvent>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressDialog>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>

namespace {

constexpr double kMinZoom = 0.25;
constexpr double kMaxZoom = 4.0;
constexpr double kZoomStep = 1.25;
constexpr int kPageGap = 16; // grey space around the page in the scroll area

} // namespace

// One page at a zoom; the page is painted once into an image and then copied.
class TQRPageView : public QWidget {
public:
    using QWidget::QWidget;

    void SetPage(std::optional<TQRPage> page)
    {
        page_ = std::move(page);
        Refit();
    }
    void SetZoom(double zoom)
    {
        zoom_ = zoom;
        Refit();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (!page_)
            return;
        const qreal ratio = devicePixelRatioF();
        // The ratio changes when the window moves to a screen of another density; the old image
        // would then be drawn blurred or wasted.
        if (image_.isNull() || image_.devicePixelRatio() != ratio)
            image_ = RenderQRPage(*page_, zoom_, ratio);
        QPainter painter(this);
        painter.drawImage(QPointF(0, 0), image_);
    }

private:
    void Refit()
    {
        // Dropping the image makes the next paint render again at the new page or zoom. A page of
        // 816 by 1056 at zoom 1.25 gives a widget of 1020 by 1320; without a page the size is
        // zero.
        image_ = QImage();
        const QSizeF size = page_ ? page_->size * zoom_ : QSizeF(0, 0);
        setFixedSize(size.toSize());
        update();
    }

    std::optional<TQRPage> page_;
    double zoom_ = 1.0;
    QImage image_;
};

TQRPreview::TQRPreview(TQuickRep* report)
    : QWidget(nullptr)
    , report_(report)
{
    // The window frees itself after an accepted close, so code that keeps a pointer to it across
    // event processing needs a QPointer.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint
        | Qt::WindowCloseButtonHint);
    setWindowTitle(report && !report->ReportTitle.isEmpty() ? report->ReportTitle : tr("Print Preview"));

    auto* toolBar = new QToolBar(this);
    const auto add = [&](QStyle::StandardPixmap icon, const QString& text, const QKeySequence& key, auto slot) {
        QAction* action = toolBar->addAction(style()->standardIcon(icon), text);
        action->setShortcut(key);
        connect(action, &QAction::triggered, this, slot);
        return action;
    };
    first_ = add(
        QStyle::SP_MediaSkipBackward, tr("First Page"), QKeySequence(Qt::CTRL | Qt::Key_Home), &TQRPreview::FirstPage);
    previous_
        = add(QStyle::SP_ArrowBack, tr("Previous Page"), QKeySequence::MoveToPreviousPage, &TQRPreview::PreviousPage);
    pageLabel_ = new QLabel(toolBar);
    pageLabel_->setContentsMargins(8, 0, 8, 0);
    toolBar->addWidget(pageLabel_);
    next_ = add(QStyle::SP_ArrowForward, tr("Next Page"), QKeySequence::MoveToNextPage, &TQRPreview::NextPage);
    last_ = add(
        QStyle::SP_MediaSkipForward, tr("Last Page"), QKeySequence(Qt::CTRL | Qt::Key_End), &TQRPreview::LastPage);
    toolBar->addSeparator();
    toolBar->addAction(tr("Zoom Out"), QKeySequence::ZoomOut, this, &TQRPreview::ZoomOut);
    zoomLabel_ = new QLabel(toolBar);
    zoomLabel_->setContentsMargins(8, 0, 8, 0);
    toolBar->addWidget(zoomLabel_);
    toolBar->addAction(tr("Zoom In"), QKeySequence::ZoomIn, this, [this] { ZoomIn(); });
    toolBar->addAction(tr("Actual Size"), this, [this] { SetZoom(1.0); });
    toolBar->addAction(tr("Page Width"), this, &TQRPreview::ZoomToWidth);
    toolBar->addAction(tr("Whole Page"), this, &TQRPreview::ZoomToPage);
    toolBar->addSeparator();
    print_ = toolBar->addAction(QIcon::fromTheme(QStringLiteral("document-print")), tr("&Print..."));
    print_->setShortcut(QKeySequence::Print);
    connect(print_, &QAction::triggered, this, &TQRPreview::Print);
    add(QStyle::SP_DialogCloseButton, tr("&Close"), QKeySequence(Qt::Key_Escape), &QWidget::close);

    view_ = new TQRPageView;
    scroll_ = new QScrollArea(this);
    scroll_->setBackgroundRole(QPalette::Dark);
    scroll_->setAlignment(Qt::AlignCenter);
    scroll_->setWidget(view_);
    // The viewport is watched rather than the window, because a scroll bar coming or going also
    // changes the room for the page.
    scroll_->viewport()->installEventFilter(this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(toolBar);
    layout->addWidget(scroll_);

    resize(900, 700);
    // Both calls use the labels, actions and view, so they must come after all of these are
    // created.
    ShowZoom(zoom_);
    UpdateControls();
}

TQRPreview::~TQRPreview() = default;

QPrinter& TQRPreview::Printer()
{
    // Made on first use and then kept, so choices from one print dialog are the starting point of
    // the next. Later changes to the report's settings do not reach it.
    if (!printer_) {
        printer_ = std::make_unique<QPrinter>();
        if (report_)
            report_->SetUpPrinter(*printer_);
    }
    return *printer_;
}

void TQRPreview::AddPage(const TQRPage& page)
{
    pages_.Add(page);
    // Only the first page to arrive is shown by itself; later ones just raise the count and leave
    // the reader's page alone.
    if (current_ == 0)
        ShowPage(1);
    else
        UpdateControls();
}

void TQRPreview::SetGenerating(bool generating)
{
    generating_ = generating;
    UpdateControls();
}

void TQRPreview::ShowPage(int number)
{
    // The lower bound drops to 0 with no pages, since clamp needs its bounds in order.
    // PreviousPage on page 1 asks for 0, gets 1 and returns below without moving the scroll
    // position.
    number = std::clamp(number, PageCount() > 0 ? 1 : 0, PageCount());
    if (number == current_)
        return;
    current_ = number;
    view_->SetPage(current_ > 0 ? std::optional(Page(current_)) : std::nullopt);
    scroll_->verticalScrollBar()->setValue(0);
    UpdateControls();
}

void TQRPreview::SetZoom(double zoom)
{
    // Leaves the fitting modes, otherwise the next resize would replace the chosen zoom.
    zoomMode_ = ZoomMode::Fixed;
    ShowZoom(zoom);
}

void TQRPreview::ZoomIn()
{
    SetZoom(zoom_ * kZoomStep);
}

void TQRPreview::ZoomOut()
{
    SetZoom(zoom_ / kZoomStep);
}

void TQRPreview::ZoomToWidth()
{
    zoomMode_ = ZoomMode::Width;
    ApplyZoomMode();
}

void TQRPreview::ZoomToPage()
{
    zoomMode_ = ZoomMode::Page;
    ApplyZoomMode();
}

void TQRPreview::ApplyZoomMode()
{
    if (zoomMode_ == ZoomMode::Fixed || !report_)
        return;
    // The gap is taken off on both sides. For a page of 816 by 1056, a viewport of 848 by 560
    // leaves 816 by 528: Page Width gives 1.0 and Whole Page the smaller factor, 0.5.
    const QSize room = scroll_->viewport()->size() - QSize(2 * kPageGap, 2 * kPageGap);
    const double byWidth = room.width() / report_->PageWidth();
    const double byHeight = room.height() / report_->PageHeight();
    ShowZoom(zoomMode_ == ZoomMode::Width ? byWidth : std::min(byWidth, byHeight));
}

void TQRPreview::ShowZoom(double zoom)
{
    // The limits apply to every caller, including a tiny viewport that yields a negative factor.
    // Steps are not reversible at a limit: zooming in from 3.81 stops at 4.0, and zooming out then
    // gives 3.2. The zoom mode is left alone so that ApplyZoomMode can call this.
    zoom_ = std::clamp(zoom, kMinZoom, kMaxZoom);
    view_->SetZoom(zoom_);
    zoomLabel_->setText(QStringLiteral("%1%").arg(qRound(zoom_ * 100)));
}

void TQRPreview::UpdateControls()
{
    QString text = PageCount() > 0 ? tr("Page %1 of %2").arg(current_).arg(PageCount()) : tr("No pages");
    if (generating_)
        text += tr(" (generating...)");
    pageLabel_->setText(text);
    // With no pages both numbers are 0, so all four paging actions are disabled.
    first_->setEnabled(current_ > 1);
    previous_->setEnabled(current_ > 1);
    next_->setEnabled(current_ < PageCount());
    last_->setEnabled(current_ < PageCount());
    print_->setEnabled(!generating_ && !printing_ && report_);
}

void TQRPreview::Print()
{
    Guarded([this] {
        // The report is asked as well as this window, because another preview or a print of the
        // same report may be generating.
        if (generating_ || printing_ || !report_ || report_->Generating())
            return;
        // Set before the dialog opens, since its event loop could otherwise deliver a close or a
        // second print. The scope guard clears it on every way out, exceptions included.
        printing_ = true;
        UpdateControls();
        const auto done = qScopeGuard([this] {
            printing_ = false;
            UpdateControls();
        });

        QPrintDialog dialog(&Printer(), this);
        if (PageCount() > 0)
            dialog.setMinMax(1, PageCount());
        if (dialog.exec() != QDialog::Accepted || !report_)
            return;

        // At least 1, because a range of 0 to 0 would turn the bar into a busy indicator.
        QProgressDialog progress(tr("Printing..."), tr("Cancel"), 0, std::max(PageCount(), 1), this);
        progress.setWindowTitle(tr("Printing"));
        progress.setWindowModality(Qt::ApplicationModal);
        progress.setMinimumDuration(500);
        report_->Print(Printer(), [&progress](int page) {
            // Printing generates the report anew and may give more pages than the preview holds.
            // The maximum grows before the value is set.
            if (page > progress.maximum())
                progress.setMaximum(page);
            progress.setLabelText(tr("Printing page %1").arg(page));
            // For a modal dialog this also processes events, which lets a click on Cancel be seen
            // by the test below.
            progress.setValue(page);
            return !progress.wasCanceled();
        });
    });
}

void TQRPreview::closeEvent(QCloseEvent* event)
{
    // The print dialog and the printing belong to this window and run on its stack.
    if (printing_) {
        event->ignore();
        return;
    }
    // Set before the signal, and needed because the object lives on until its deferred deletion;
    // TQuickRep::Preview reads it to stop generating.
    closed_ = true;
    event->accept();
    emit closed();
}

bool TQRPreview::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == scroll_->viewport() && event->type() == QEvent::Resize)
        ApplyZoomMode();
    // The event is passed on so that the viewport still handles its own resize.
    return QWidget::eventFilter(watched, event);
}
