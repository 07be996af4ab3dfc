/*
 * Turns a report into pages for a window, a printer or a PDF file. Preview and Print each pull
 * pages from their own TQRGenerator, one at a time, until it returns none. Preview processes
 * events between pages, so its window can be closed at any of those points and has to be checked
 * again after each. PrintToPdf sets up a printer and then goes through Print. Bands and items are
 * found through QObject parentage, so the parent given at construction decides where an item
 * belongs.
 */
#include "platform/report/QuickRep.h"

#include "platform/app/Application.h"
#include "platform/core/Exceptions.h"
#include "platform/report/QRPages.h"
#include "platform/report/QRPreview.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QScopeGuard>

namespace {

// Keeps the order of the children, on which the printing order rests, and skips children of other
// types.
template <typename T> std::vector<T*> ChildrenOfKind(const QObject& parent)
{
    std::vector<T*> result;
    for (QObject* child : parent.children())
        if (auto* item = qobject_cast<T*>(child))
            result.push_back(item);
    return result;
}

bool Terminated()
{
    // With no Application object the program counts as still running.
    return Application && Application->Terminated();
}

QPageSize::PageSizeId PageSizeId(TQRPaperSize size)
{
    return size == qrpA4 ? QPageSize::A4 : QPageSize::Letter;
}

QPrinter::PaperSource PaperSource(TQRBin bin)
{
    switch (bin) {
    case qrbUpper:
        return QPrinter::Upper;
    case qrbLower:
        return QPrinter::Lower;
    case qrbManual:
        return QPrinter::Manual;
    case qrbAuto:
        break;
    }
    return QPrinter::Auto;
}

} // namespace

TQRPrintable::TQRPrintable(TQRCustomBand* band)
    : QObject(band)
{
}

void TQRPrintable::SetBounds(double left, double top, double width, double height)
{
    Left = left;
    Top = top;
    Width = width;
    Height = height;
}

TQRCustomBand* TQRPrintable::Band() const
{
    // Null when the item has no parent or its parent is not a band.
    return qobject_cast<TQRCustomBand*>(parent());
}

TQRCustomLabel::TQRCustomLabel(TQRCustomBand* band)
    : TQRPrintable(band)
    , Font(QStringLiteral("Arial"))
{
    Font.setPointSizeF(10);
}

TQRCustomBand::TQRCustomBand(TQuickRep* report, TQRBandType type)
    : QObject(report)
    , BandType(type)
{
}

TQuickRep* TQRCustomBand::Report() const
{
    return qobject_cast<TQuickRep*>(parent());
}

std::vector<TQRPrintable*> TQRCustomBand::Items() const
{
    return ChildrenOfKind<TQRPrintable>(*this);
}

TQuickRep::TQuickRep(QObject* owner)
    : QObject(owner)
{
}

TQuickRep::~TQuickRep()
{
    // Preview windows left open (for instance after a generation error) go with their report.
    for (const QPointer<TQRPreview>& window : previews_)
        delete window.data();
}

double TQuickRep::PageWidth() const
{
    const QSizeF inches = QPageSize(PageSizeId(PaperSize)).size(QPageSize::Inch);
    // Letter is 8.5 by 11 inches: 816 wide in portrait, 1056 in landscape.
    return (Orientation == poPortrait ? inches.width() : inches.height()) * 96;
}

double TQuickRep::PageHeight() const
{
    const QSizeF inches = QPageSize(PageSizeId(PaperSize)).size(QPageSize::Inch);
    return (Orientation == poPortrait ? inches.height() : inches.width()) * 96;
}

double TQuickRep::BandWidth() const
{
    // Letter in portrait with the default margins gives 816 - 48 - 48 = 720.
    return PageWidth() - LeftMargin - RightMargin;
}

std::vector<TQRCustomBand*> TQuickRep::Bands() const
{
    return ChildrenOfKind<TQRCustomBand>(*this);
}

void TQuickRep::Preview()
{
    // Comes before the test because a pending event may itself start a generation.
    QCoreApplication::processEvents();
    if (Generating())
        return;

    std::erase_if(previews_, [](const QPointer<TQRPreview>& window) { return window.isNull(); });
    auto* window = new TQRPreview(this);
    previews_.emplace_back(window);
    const QPointer<TQRPreview> guard(window);
    // Both tests are needed: a closed window exists until its deferred deletion, and after that
    // only the null pointer tells.
    const auto open = [&guard] { return guard && !guard->Closed(); };

    {
        // This block ends the generator and clears the window's flag before the wait below; the
        // window refuses to print while a generation is running.
        TQRGenerator generator(*this);
        window->SetGenerating(true);
        const auto generated = qScopeGuard([&guard] {
            if (guard)
                guard->SetGenerating(false);
        });
        window->showMaximized();
        emit previewOpened(window);
        QCoreApplication::processEvents();
        while (open() && !Terminated()) {
            std::optional<TQRPage> page = generator.NextPage();
            if (!page)
                break;
            if (guard)
                guard->AddPage(*page);
            QCoreApplication::processEvents();
        }
    }

    // A window closed during generation has already sent its signal, so the loop below would wait
    // for it in vain.
    if (!open() || Terminated())
        return;
    QEventLoop loop;
    connect(window, &TQRPreview::closed, &loop, &QEventLoop::quit);
    // Covers a window deleted without a close event.
    connect(window, &QObject::destroyed, &loop, &QEventLoop::quit);
    loop.exec();
}

void TQuickRep::SetUpPrinter(QPrinter& printer) const
{
    // At 96 dpi one report unit is one device dot, and Print scales by 1.
    printer.setResolution(96);
    printer.setFullPage(true);
    printer.setPageLayout(QPageLayout(QPageSize(PageSizeId(PaperSize)),
        Orientation == poPortrait ? QPageLayout::Portrait : QPageLayout::Landscape, QMarginsF()));
    printer.setCopyCount(PrinterSettings.Copies);
    printer.setDuplex(PrinterSettings.Duplex ? QPrinter::DuplexAuto : QPrinter::DuplexNone);
    if (PrinterSettings.FirstPage > 0 || PrinterSettings.LastPage > 0) {
        printer.setPrintRange(QPrinter::PageRange);
        printer.setFromTo(std::max(PrinterSettings.FirstPage, 1), std::max(PrinterSettings.LastPage, 0));
    } else {
        printer.setPrintRange(QPrinter::AllPages);
    }
    printer.setPaperSource(PaperSource(PrinterSettings.OutputBin));
    if (!ReportTitle.isEmpty())
        printer.setDocName(ReportTitle);
}

void TQuickRep::Print(QPrinter& printer, const std::function<bool(int page)>& progress)
{
    // Drawing starts at the paper's corner: the report's margins are its own.
    printer.setFullPage(true);
    const bool ranged = printer.printRange() == QPrinter::PageRange;
    const int from = ranged ? std::max(printer.fromPage(), 1) : 1;
    // An end page of 0 leaves the range open.
    const int to = ranged && printer.toPage() > 0 ? printer.toPage() : std::numeric_limits<int>::max();

    TQRGenerator generator(*this);
    QPainter painter;
    bool complete = false;
    // Declared after the painter, so it runs while the painter is still active. It aborts the job
    // on a cancel or an exception; if painting never began there is nothing to abort.
    const auto unfinished = qScopeGuard([&] {
        if (painter.isActive() && !complete)
            printer.abort();
    });
    while (std::optional<TQRPage> page = generator.NextPage()) {
        // Earlier pages must still be generated to reach the range. For pages 3 to 4 of 5, pages 1
        // and 2 are dropped, painting begins at 3, newPage precedes 4, and page 5 ends the loop.
        if (page->number < from)
            continue;
        if (page->number > to)
            break;
        // Starting at the first page in range means that no job begins when there is none, and
        // that no blank page comes first.
        if (!painter.isActive()) {
            if (!painter.begin(&printer))
                throw Exception(QStringLiteral("The printer could not be started").toStdString());
        } else if (!printer.newPage()) {
            throw Exception(QStringLiteral("The printer could not start a new page").toStdString());
        }
        // Without save and restore the scale would build up: at 192 dpi, 2 on the first page and 4
        // on the second.
        painter.save();
        painter.scale(printer.logicalDpiX() / 96.0, printer.logicalDpiY() / 96.0);
        PaintQRPage(painter, *page);
        painter.restore();
        // Returning with complete still false makes the guard abort the job.
        if (progress && !progress(page->number))
            return;
    }
    complete = true;
    if (painter.isActive())
        painter.end();
}

void TQuickRep::PrintToPdf(const QString& fileName)
{
    QPrinter printer;
    SetUpPrinter(printer);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(fileName);
    {
        // Opening the file for writing creates or empties it and gives the system's reason on
        // failure. The block closes it before the printer writes to the same name.
        QFile probe(fileName);
        if (!probe.open(QIODevice::WriteOnly))
            throw Exception(
                QStringLiteral("Cannot create file \"%1\". %2").arg(fileName, probe.errorString()).toStdString());
    }
    try {
        Print(printer);
    } catch (...) {
        // Removes the partial file, then passes the error on. An earlier file of that name was
        // already emptied by the probe.
        QFile::remove(fileName);
        throw;
    }
}
