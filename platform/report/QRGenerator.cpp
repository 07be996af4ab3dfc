/*
 * Runs a report's data and lays its bands out on pages, one page per request. NextPage repeats
 * Step until a page is complete; Step moves the data sets and picks a band, PrintBand decides
 * whether it still fits, and PrintItems lets the band's items append elements to the page. The
 * page being filled sits in current_ and moves to finished_ when a band no longer fits or the pass
 * ends. Items read the current row while they print, so a data set may move on only after its band
 * is printed.
 */
#include "platform/report/QRPages.h"
#include "platform/report/QuickRep.h"

#include "platform/sysutils/DateUtils.h"

#include <QFontMetricsF>
#include <QImage>

namespace {

double TextWidth(const QFont& font, const QString& text)
{
    // Built once and shared by each call; one pixel is enough, since the metrics need only its
    // resolution.
    static const QImage device = [] {
        QImage image(1, 1, QImage::Format_ARGB32);
        // QImage takes whole dots per metre: 96 / 0.0254 is 3779.53, rounded to 3780.
        const int dotsPerMeter = qRound(96 / 0.0254);
        image.setDotsPerMeterX(dotsPerMeter);
        image.setDotsPerMeterY(dotsPerMeter);
        return image;
    }();
    return QFontMetricsF(font, &device).horizontalAdvance(text);
}

// No item grows in height: line feeds are dropped and a carriage return ends the text.
QString SingleLine(QString text)
{
    // "A\nB\rC" is first cut to "A\nB" and then becomes "AB".
    const qsizetype cr = text.indexOf(QLatin1Char('\r'));
    if (cr >= 0)
        text.truncate(cr);
    text.remove(QLatin1Char('\n'));
    return text;
}

Qt::Alignment QtAlignment(TAlignment alignment)
{
    switch (alignment) {
    case taRightJustify:
        return Qt::AlignRight;
    case taCenter:
        return Qt::AlignHCenter;
    case taLeftJustify:
        break;
    }
    return Qt::AlignLeft;
}

} // namespace

// Text is measured on a fixed 96-dpi device with unhinted metrics, so that the layout is the
// same on every screen and printer.
const QFont& TQRCustomLabel::LayoutFont() const
{
    // Rebuilds the cached font only when Font has changed. QFont's == ignores the resolve mask, so
    // a change in which attributes are set explicitly needs its own test.
    if (!layoutSource_ || !(*layoutSource_ == Font) || layoutSource_->resolveMask() != Font.resolveMask()) {
        layoutSource_ = Font;
        layoutFont_ = Font;
        layoutFont_.setHintingPreference(QFont::PreferNoHinting);
    }
    return layoutFont_;
}

void TQRCustomLabel::Print(TQRPrintContext& context) const
{
    TQRElement element;
    element.item = objectName();
    element.text = SingleLine(PrintedText(context));
    element.font = LayoutFont();
    element.alignment = QtAlignment(Alignment);
    // An AutoSize box is as wide as its text, so wrapping applies only to a fixed width.
    element.wordWrap = !AutoSize && WordWrap;
    if (!Transparent)
        element.background = Color;

    // The box is aligned inside its anchor: the item's own box, or the band's width.
    const double anchorLeft = AlignToBand ? 0 : Left;
    const double anchorWidth = AlignToBand ? context.bandWidth : Width;
    const double width = AutoSize ? TextWidth(element.font, element.text) : Width;
    // With Left 100, Width 80 and a text 50 wide, right alignment gives 130 and centring 115. A
    // text 120 wide gives 60 and 80, so it sticks out of the box instead of being cut.
    double left = anchorLeft;
    if (Alignment == taRightJustify)
        left = anchorLeft + anchorWidth - width;
    else if (Alignment == taCenter)
        left = anchorLeft + (anchorWidth - width) / 2;
    element.rect = QRectF(context.bandOrigin + QPointF(left, Top), QSizeF(width, Height));
    context.out->push_back(std::move(element));
}

QString TQRLabel::PrintedText(const TQRPrintContext&) const
{
    return Caption;
}

QString TQRDBText::PrintedText(const TQRPrintContext&) const
{
    try {
        // Tested left to right, so Eof is asked only of an open DataSet.
        if (!DataSet || !DataSet->Active() || DataSet->Eof())
            return {};
        const TField* field = DataSet->FindField(DataField);
        if (!field || field->IsNull())
            return {};
        return field->DisplayText();
    } catch (...) {
        // A value that cannot be read prints as nothing.
        return {};
    }
}

QString TQRSysData::PrintedText(const TQRPrintContext& context) const
{
    switch (Data) {
    case qrsDateTime:
        return Text + DateTimeToStr(Now());
    case qrsPageNumber:
        return Text + QString::number(context.pageNumber);
    }
    return Text;
}

void TQRShape::Print(TQRPrintContext& context) const
{
    TQRElement element;
    element.kind = TQRElement::Kind::HorLine;
    element.item = objectName();
    element.rect = QRectF(context.bandOrigin + QPointF(Left, Top), QSizeF(Width, Height));
    context.out->push_back(std::move(element));
}

// Sorts the bands once, keeping their order; a sub-detail with another master and other band types
// are left out. generations_ stays raised until the destructor runs.
TQRGenerator::TQRGenerator(TQuickRep& report)
    : report_(report)
    , pageSize_(report.PageWidth(), report.PageHeight())
    , bottom_(pageSize_.height() - report.BottomMargin)
    , bandWidth_(report.BandWidth())
{
    ++report_.generations_;
    for (TQRCustomBand* band : report_.Bands()) {
        if (band->BandType == rbPageHeader)
            pageHeaders_.push_back(band);
        else if (auto* sub = qobject_cast<TQRSubDetail*>(band); sub && sub->Master == &report_)
            subDetails_.push_back(sub);
    }
}

TQRGenerator::~TQRGenerator()
{
    --report_.generations_;
}

std::optional<TQRPage> TQRGenerator::NextPage()
{
    // A step prints at most one band and so finishes at most one page; stepping only while
    // finished_ is empty means no page is overwritten.
    while (!finished_ && stage_ != Stage::Done)
        Step();
    // No further band pushes the last page out, so it is handed over here. The swap empties
    // current_, and the next call returns nothing.
    if (!finished_ && stage_ == Stage::Done && current_)
        finished_.swap(current_);
    std::optional<TQRPage> page;
    page.swap(finished_);
    return page;
}

// One move of the pass: the report's first row, one printing of a sub-detail, or the next master row.
// A sub-detail that shares the report's DataSet runs it to its end, which also ends the report's pass.
void TQRGenerator::Step()
{
    TDataSet* master = report_.DataSet;
    switch (stage_) {
    case Stage::Start:
        if (master) {
            if (!master->Active())
                master->SetActive(true);
            master->First();
            masterEmpty_ = master->Eof();
        }
        // Without a master masterEmpty_ stays false, so the sub-details run once. An empty master
        // gets that single run only with PrintIfEmpty.
        stage_ = masterEmpty_ && !report_.PrintIfEmpty ? Stage::Done : Stage::SubDetailStart;
        subDetail_ = 0;
        return;
    case Stage::SubDetailStart: {
        if (subDetail_ >= subDetails_.size()) {
            stage_ = Stage::MasterNext;
            return;
        }
        TQRSubDetail& band = *subDetails_[subDetail_];
        TDataSet* rows = band.DataSet;
        if (rows) {
            if (!rows->Active())
                rows->SetActive(true);
            // Rewound for each master row, so the sub-detail prints its rows anew each time.
            rows->First();
        }
        if (rows && !rows->Eof()) {
            stage_ = Stage::SubDetailRow;
            return;
        }
        // A band without a DataSet prints once per master row; one with an empty DataSet needs
        // PrintIfEmpty.
        if (!rows || band.PrintIfEmpty)
            PrintBand(band);
        ++subDetail_;
        return;
    }
    case Stage::SubDetailRow: {
        TQRSubDetail& band = *subDetails_[subDetail_];
        TDataSet* rows = band.DataSet;
        if (!rows) {
            ++subDetail_;
            stage_ = Stage::SubDetailStart;
            return;
        }
        PrintBand(band);
        rows->Next();
        if (rows->Eof()) {
            ++subDetail_;
            stage_ = Stage::SubDetailStart;
        }
        return;
    }
    case Stage::MasterNext:
        if (!master || masterEmpty_) {
            stage_ = Stage::Done;
            return;
        }
        // A sub-detail sharing this DataSet has already left it at Eof, and then there is no row
        // to move from.
        if (!master->Eof())
            master->Next();
        if (master->Eof()) {
            stage_ = Stage::Done;
            return;
        }
        subDetail_ = 0;
        stage_ = Stage::SubDetailStart;
        return;
    case Stage::Done:
        return;
    }
}

// The first band printed starts page 1; a band that would pass the bottom margin starts a new page.
void TQRGenerator::PrintBand(TQRCustomBand& band)
{
    // The handler runs before the fit test, so a Height it sets counts, and a band it refuses
    // starts no page.
    bool printBand = true;
    if (band.BeforePrint)
        band.BeforePrint(&band, printBand);
    if (!printBand)
        return;
    if (!current_) {
        // With bottom_ 1000 and y_ 950, a Height of 50 still fits and 51 starts a new page. The
        // pageHasLines_ test keeps a band taller than the page from leaving a page of headers
        // alone before it.
        StartPage();
    } else if (pageHasLines_ && y_ + band.Height > bottom_) {
        finished_.swap(current_);
        StartPage();
    }
    PrintItems(band);
    pageHasLines_ = true;
}

// Headers move y_ down but leave pageHasLines_ false, so the first band after them prints here
// whatever its height. Page 1 has headers only when FirstPageHeader is set.
void TQRGenerator::StartPage()
{
    current_.emplace();
    current_->number = ++pageNumber_;
    current_->size = pageSize_;
    y_ = report_.TopMargin;
    pageHasLines_ = false;
    if (pageNumber_ == 1 && !(report_.Options & FirstPageHeader))
        return;
    for (TQRCustomBand* header : pageHeaders_) {
        bool printBand = true;
        if (header->BeforePrint)
            header->BeforePrint(header, printBand);
        if (printBand)
            PrintItems(*header);
    }
}

void TQRGenerator::PrintItems(TQRCustomBand& band)
{
    TQRPrintContext context;
    context.pageNumber = current_->number;
    context.bandOrigin = QPointF(report_.LeftMargin, y_);
    context.bandWidth = bandWidth_;
    context.out = &current_->elements;
    for (const TQRPrintable* item : band.Items())
        item->Print(context);
    // The band's Height alone moves the position, even when an item reaches below it: from 40, a
    // Height of 20 puts the next band at 60.
    y_ += band.Height;
}

std::vector<TQRPage> GenerateQRPages(TQuickRep& report)
{
    TQRGenerator generator(report);
    std::vector<TQRPage> pages;
    while (std::optional<TQRPage> page = generator.NextPage())
        pages.push_back(std::move(*page));
    return pages;
}
