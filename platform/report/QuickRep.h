#pragma once

// The report components: a report (TQuickRep) owns its bands, each band owns its printed items.
// They are plain objects, not widgets; a form declares them in code, parent first:
//
//     QuickRep1 = new TQuickRep(this);                  // the owner, e.g. the form
//     QRBand1 = new TQRBand(QuickRep1);                 // joins the report's bands
//     QRBand1->BandType = rbPageHeader;
//     QRBand1->Height = 121;
//     QRLabel1 = new TQRLabel(QRBand1);                 // joins the band's items, in this order
//     QRLabel1->SetBounds(248, 24, 223, 20);
//     QRLabel1->Caption = QStringLiteral("Title");
//
// Items print in the order they were created in their band (their order among the band's children).
// Every length is in 96ths of an inch; band items are placed from their band's top left corner.

#include "platform/data/DataSet.h"

#include <QColor>
#include <QFlags>
#include <QFont>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

class QPrinter;
class TQRCustomBand;
class TQRPreview;
struct TQRPrintContext;

enum TQRBandType { rbPageHeader, rbSubDetail };
enum TAlignment { taLeftJustify, taRightJustify, taCenter };
enum TQRSysDataType { qrsDateTime, qrsPageNumber };
enum TQRShapeType { qrsHorLine };
enum TQRPaperSize { qrpLetter, qrpA4 };
enum TPrinterOrientation { poPortrait, poLandscape };
enum TQRBin { qrbAuto, qrbUpper, qrbLower, qrbManual };

enum TQROption { FirstPageHeader = 0x1, LastPageFooter = 0x2 };
Q_DECLARE_FLAGS(TQROptions, TQROption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TQROptions)

// Called before each printing of a band with PrintBand true; set to false it leaves this printing out.
using TQRBandBeforePrintEvent = std::function<void(TQRCustomBand* Sender, bool& PrintBand)>;

// Something printed in a band: its box, relative to the band.
class TQRPrintable : public QObject {
    Q_OBJECT
public:
    explicit TQRPrintable(TQRCustomBand* band);

    void SetBounds(double left, double top, double width, double height);

    double Left = 0;
    double Top = 0;
    double Width = 65;
    double Height = 17;

    TQRCustomBand* Band() const;

protected:
    friend class TQRGenerator;
    // Appends what this item draws for the current printing of its band.
    virtual void Print(TQRPrintContext& context) const = 0;
};

// An item that prints one text: opaque white by default, sized to its text (AutoSize).
class TQRCustomLabel : public TQRPrintable {
    Q_OBJECT
public:
    explicit TQRCustomLabel(TQRCustomBand* band);

    QFont Font; // "Arial", 10 point
    TAlignment Alignment = taLeftJustify;
    bool AlignToBand = false; // align on the band's width instead of the item's box
    bool AutoSize = true; // the box takes the width of its text; the text is never cut
    bool Transparent = false; // false: the box is filled with Color before the text is drawn
    QColor Color = Qt::white;
    bool WordWrap = true; // wraps inside the box when AutoSize is off
    bool AutoStretch = false; // kept; no item grows in height

protected:
    // The text this printing shows, before its line breaks are dealt with.
    virtual QString PrintedText(const TQRPrintContext& context) const = 0;
    void Print(TQRPrintContext& context) const override;

private:
    // Font as it is measured and drawn; made again only when Font changes, so that the elements of one
    // item share one font and its metrics.
    const QFont& LayoutFont() const;
    mutable std::optional<QFont> layoutSource_;
    mutable QFont layoutFont_;
};

class TQRLabel : public TQRCustomLabel {
    Q_OBJECT
public:
    explicit TQRLabel(TQRCustomBand* band)
        : TQRCustomLabel(band)
    {
    }

    // Read each time the label prints, so a handler may change it before a printing.
    QString Caption;

protected:
    QString PrintedText(const TQRPrintContext& context) const override;
};

// The display text of a column in the current row; nothing for a missing column, no current row,
// NULL, or a value whose reading raises.
class TQRDBText : public TQRCustomLabel {
    Q_OBJECT
public:
    explicit TQRDBText(TQRCustomBand* band)
        : TQRCustomLabel(band)
    {
    }

    QPointer<TDataSet> DataSet;
    QString DataField;

protected:
    QString PrintedText(const TQRPrintContext& context) const override;
};

// Text followed directly by the value: the current date and time (format "c", read when printed)
// or the number of the page being printed, counted from 1.
class TQRSysData : public TQRCustomLabel {
    Q_OBJECT
public:
    explicit TQRSysData(TQRCustomBand* band)
        : TQRCustomLabel(band)
    {
    }

    TQRSysDataType Data = qrsDateTime;
    QString Text;

protected:
    QString PrintedText(const TQRPrintContext& context) const override;
};

// A horizontal line across the whole width of the box at half its height, with the default pen
// (black, solid, the thinnest width).
class TQRShape : public TQRPrintable {
    Q_OBJECT
public:
    explicit TQRShape(TQRCustomBand* band)
        : TQRPrintable(band)
    {
    }

    TQRShapeType Shape = qrsHorLine;

protected:
    void Print(TQRPrintContext& context) const override;
};

class TQuickRep;

// A band: a strip as wide as the report's printable width. Its items are its children in order.
class TQRCustomBand : public QObject {
    Q_OBJECT
public:
    TQRCustomBand(TQuickRep* report, TQRBandType type);

    TQRBandType BandType;
    double Height = 40;
    TQRBandBeforePrintEvent BeforePrint;

    TQuickRep* Report() const;
    std::vector<TQRPrintable*> Items() const;
};

// A band of a fixed role; only the page header is laid out.
class TQRBand : public TQRCustomBand {
    Q_OBJECT
public:
    explicit TQRBand(TQuickRep* report)
        : TQRCustomBand(report, rbPageHeader)
    {
    }
};

// A band printed once for every row of its DataSet, for each row of its master report;
// once with no current row when the DataSet is empty and PrintIfEmpty is set.
class TQRSubDetail : public TQRCustomBand {
    Q_OBJECT
public:
    explicit TQRSubDetail(TQuickRep* report)
        : TQRCustomBand(report, rbSubDetail)
    {
    }

    QPointer<TQuickRep> Master;
    QPointer<TDataSet> DataSet;
    bool PrintIfEmpty = true;
    bool PrintBefore = false; // kept; the report has no detail band to print before
};

struct TQRPrinterSettings {
    int Copies = 1;
    bool Duplex = false;
    int FirstPage = 0; // 0 and 0: all pages
    int LastPage = 0;
    TQRBin OutputBin = qrbAuto;
};

// The report: Letter paper in portrait with half-inch margins, one column. Its bands are its
// children in order. Each preview and each print generates the pages anew from the DataSet.
class TQuickRep : public QObject {
    Q_OBJECT
public:
    explicit TQuickRep(QObject* owner = nullptr);
    ~TQuickRep() override;

    QPointer<TDataSet> DataSet;
    TQRPaperSize PaperSize = qrpLetter;
    TPrinterOrientation Orientation = poPortrait;
    double LeftMargin = 48;
    double RightMargin = 48;
    double TopMargin = 48;
    double BottomMargin = 48;
    bool PrintIfEmpty = true;
    TQROptions Options = FirstPageHeader | LastPageFooter;
    QString ReportTitle; // the preview's caption and the print job's name when set
    TQRPrinterSettings PrinterSettings;

    // The paper in 96ths of an inch, turned for the orientation.
    double PageWidth() const;
    double PageHeight() const;
    // The width of every band: the page between the left and the right margin.
    double BandWidth() const;

    std::vector<TQRCustomBand*> Bands() const;

    // True while a generation of this report runs (a preview filling its window, a print).
    bool Generating() const { return generations_ > 0; }

    // Preview and wait. Lets pending events be processed, opens the preview window ("Print Preview",
    // maximised, not modal) and generates the report into it, page by page, processing events between
    // pages. Returns when the window has been closed (generation stops there if it was still running)
    // or once Application->Terminated(). An error during generation leaves this call; the window stays
    // open with the pages made until the user closes it. Does nothing while the report is generating.
    void Preview();

    // Generates the report straight onto the printer as it is set up (its page range honoured).
    // `progress` is told each page printed; returning false cancels the job. Prints nothing when the
    // report has no page.
    void Print(QPrinter& printer, const std::function<bool(int page)>& progress = {});
    // Sets paper, orientation, 96 dpi, copies, duplex, page range and paper source from the report.
    void SetUpPrinter(QPrinter& printer) const;
    // Writes the report to a PDF file; raises Exception when the file cannot be written.
    void PrintToPdf(const QString& fileName);

signals:
    // The preview window has been opened and shown, before the first page is generated.
    void previewOpened(TQRPreview* window);

private:
    friend class TQRGenerator;
    int generations_ = 0;
    std::vector<QPointer<TQRPreview>> previews_;
};
