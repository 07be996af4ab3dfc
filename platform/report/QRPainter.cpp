/*
 * Draws a page's elements in their stored order, so a later one covers an earlier one, through a
 * single routine for both screen and printer. The caller's painter must already map 96ths of an
 * inch to the device. RenderQRPage does this with the zoom and paints into an image.
 */
#include "platform/report/QRPages.h"

#include <QPaintDevice>
#include <QPainter>

void PaintQRPage(QPainter& painter, const TQRPage& page)
{
    // Point sizes turn into user-space units through the device's dpi; the user space is in 96ths.
    const int deviceDpi = painter.device() ? painter.device()->logicalDpiY() : 96;
    // On a 1200 dpi device a 10 point font is set to 0.8, and the caller's scale of 12.5 brings it
    // back to 10.
    const double pointScale = deviceDpi > 0 ? 96.0 / deviceDpi : 1.0;

    painter.save();
    for (const TQRElement& element : page.elements) {
        switch (element.kind) {
        case TQRElement::Kind::Text: {
            // Filled before the test for empty text, so an empty label still covers what lies
            // beneath.
            if (element.background.isValid())
                painter.fillRect(element.rect, element.background);
            if (element.text.isEmpty())
                break;
            QFont font = element.font;
            if (font.pointSizeF() > 0)
                font.setPointSizeF(font.pointSizeF() * pointScale);
            painter.setFont(font);
            painter.setPen(Qt::black);
            // A wrapping text stays inside its box; a single line is never cut.
            int flags = static_cast<int>(element.alignment) | Qt::AlignTop;
            flags |= element.wordWrap ? Qt::TextWordWrap : Qt::TextSingleLine | Qt::TextDontClip;
            painter.drawText(element.rect, flags, element.text);
            break;
        }
        case TQRElement::Kind::HorLine: {
            painter.setPen(QPen(Qt::black, 0, Qt::SolidLine)); // cosmetic: the thinnest the device draws
            const double y = element.rect.top() + element.rect.height() / 2;
            painter.drawLine(QPointF(element.rect.left(), y), QPointF(element.rect.right(), y));
            break;
        }
        }
    }
    painter.restore();
}

QImage RenderQRPage(const TQRPage& page, double zoom, qreal devicePixelRatio)
{
    QImage image((page.size * zoom * devicePixelRatio).toSize(), QImage::Format_ARGB32_Premultiplied);
    // Gives the image 96 dpi, which makes pointScale 1 in PaintQRPage.
    const int dotsPerMeter = qRound(96 / 0.0254);
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    image.setDevicePixelRatio(devicePixelRatio);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    // The pixel ratio is left out here because the painter already applies the image's own.
    painter.scale(zoom, zoom);
    PaintQRPage(painter, page);
    return image;
}
