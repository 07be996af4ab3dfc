#pragma once

// Generated pages: what is drawn where, in 96ths of an inch from the paper's top left corner.
// The generator makes them one page at a time; PaintQRPage draws one on any painter.

#include <QColor>
#include <QFont>
#include <QImage>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <optional>
#include <vector>

class QPainter;
class TQuickRep;
class TQRCustomBand;
class TQRSubDetail;

struct TQRElement {
    enum class Kind {
        Text, // fill `rect` with `background` (unless invalid), then draw `text` in it
        HorLine, // a line across `rect` at half its height, default pen
    };
    Kind kind = Kind::Text;
    QString item; // the object name of the item that printed it
    QRectF rect;
    QString text;
    QFont font;
    Qt::Alignment alignment = Qt::AlignLeft;
    bool wordWrap = false; // wrap (and clip) inside `rect`; otherwise one line, never cut
    QColor background;
};

struct TQRPage {
    int number = 0; // from 1
    QSizeF size;
    std::vector<TQRElement> elements; // in drawing order
};

// What an item needs while its band prints.
struct TQRPrintContext {
    int pageNumber = 0;
    QPointF bandOrigin; // the band's top left corner on the page
    double bandWidth = 0;
    std::vector<TQRElement>* out = nullptr;
};

// One generation of a report. The pass over the report's DataSet runs as pages are asked for;
// BeforePrint handlers and the items' values are read at that time. Errors of the DataSet
// (moving, opening) and of handlers leave NextPage.
class TQRGenerator {
public:
    explicit TQRGenerator(TQuickRep& report);
    ~TQRGenerator();
    TQRGenerator(const TQRGenerator&) = delete;
    TQRGenerator& operator=(const TQRGenerator&) = delete;

    // The next finished page, or nothing once the report is complete.
    std::optional<TQRPage> NextPage();

private:
    enum class Stage { Start, SubDetailStart, SubDetailRow, MasterNext, Done };

    void Step();
    void PrintBand(TQRCustomBand& band);
    void StartPage();
    void PrintItems(TQRCustomBand& band);

    TQuickRep& report_;
    QSizeF pageSize_;
    double bottom_ = 0; // the bottom margin's top edge
    double bandWidth_ = 0;
    std::vector<TQRCustomBand*> pageHeaders_;
    std::vector<TQRSubDetail*> subDetails_;
    Stage stage_ = Stage::Start;
    std::size_t subDetail_ = 0;
    bool masterEmpty_ = false;
    std::optional<TQRPage> current_;
    std::optional<TQRPage> finished_;
    double y_ = 0;
    bool pageHasLines_ = false;
    int pageNumber_ = 0;
};

// Every page of one generation of the report.
std::vector<TQRPage> GenerateQRPages(TQuickRep& report);

// Paints a page. The painter's user space must be in 96ths of an inch of its device's logical inch
// (scale by logicalDpi / 96 or by a zoom); point sizes are converted for the device.
void PaintQRPage(QPainter& painter, const TQRPage& page);
// The page painted on white into an image of 96-dpi metrics, `zoom` pixels per 96th of an inch
// (times the device pixel ratio).
QImage RenderQRPage(const TQRPage& page, double zoom = 1.0, qreal devicePixelRatio = 1.0);
