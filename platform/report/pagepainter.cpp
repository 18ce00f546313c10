#include "pagepainter.h"

#include <QPainter>

#include <cmath>

namespace report {

namespace {

constexpr int TextPadding = 20; // twips kept free on each side of a text
// A text too long for its box is drawn smaller, down to this share of its size.
constexpr double SmallestScale = 0.6;

QFont scaled(const QFont &font, double scale)
{
    QFont f(font);
    f.setPixelSize(qMax(1, int(std::lround(font.pixelSize() * scale))));
    return f;
}

// Draws a text whole within its box. A box of one line holds one line; a text
// too long for it is drawn smaller, down to SmallestScale, and when even that is
// too long it is wrapped at its words, as a taller box wraps its text; a
// wrapped text that is taller than its box is drawn smaller too. Only a text
// that fits in none of these ways is cut, at the bottom of the box.
void drawFitted(QPainter &painter, const QRect &inner, const QRect &box, int alignment,
                const QString &text)
{
    const QFont font = painter.font();
    const int steps = int(std::lround((1.0 - SmallestScale) / 0.05));
    const bool oneLine = box.height() < 2 * QFontMetrics(font, painter.device()).lineSpacing();
    if (oneLine) {
        for (int i = 0; i <= steps; ++i) {
            const QFont f = i == 0 ? font : scaled(font, 1.0 - 0.05 * i);
            if (QFontMetrics(f, painter.device()).horizontalAdvance(text) <= inner.width()) {
                painter.setFont(f);
                painter.drawText(inner, alignment | Qt::AlignTop | Qt::TextSingleLine, text);
                return;
            }
        }
    }
    const int flags = alignment | Qt::AlignTop | Qt::TextWordWrap;
    QFont wrapped = scaled(font, SmallestScale);
    for (int i = 0; i <= steps; ++i) {
        const QFont f = i == 0 ? font : scaled(font, 1.0 - 0.05 * i);
        const QRect needed = QFontMetrics(f, painter.device())
                                 .boundingRect(QRect(0, 0, inner.width(), 1 << 24), flags, text);
        if (needed.height() <= box.height()) {
            wrapped = f;
            break;
        }
    }
    painter.save();
    painter.setClipRect(box, Qt::IntersectClip);
    painter.setFont(wrapped);
    painter.drawText(inner, flags, text);
    painter.restore();
}

} // namespace

PagePainter::PagePainter(const Pages &pages)
    : m_pages(pages)
{
    m_fonts.reserve(pages.textStyles.size());
    for (const TextStyle &s : pages.textStyles) {
        QFont font(s.fontName);
        // Sizes in twips: the painter draws in twips, whatever the device.
        font.setPixelSize(qMax(1, int(std::lround(s.fontSize * 20.0))));
        font.setBold(s.bold);
        font.setItalic(s.italic);
        font.setUnderline(s.underline);
        font.setKerning(true);
        font.setHintingPreference(QFont::PreferNoHinting);
        // Without ligatures the PDF's text reads back letter by letter ("ffi", not one glyph).
        font.setStyleStrategy(QFont::PreferNoShaping);
        m_fonts.push_back(font);
    }
}

void PagePainter::beginTwips(QPainter &painter, int deviceDpiX, int deviceDpiY)
{
    painter.scale(deviceDpiX / 1440.0, deviceDpiY / 1440.0);
}

void PagePainter::paint(QPainter &painter, int pageIndex) const
{
    if (pageIndex < 0 || pageIndex >= m_pages.count())
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    int currentFont = -1;
    for (const PageItem &item : m_pages.pages[pageIndex].items) {
        switch (item.kind) {
        case PageItem::Text: {
            const TextStyle &s = m_pages.textStyles[item.style];
            const QRect box(item.x, item.y, item.w, item.h);
            if (s.backColor.isValid())
                painter.fillRect(box, s.backColor);
            if (item.text.isEmpty())
                break;
            if (currentFont != item.style) {
                painter.setFont(m_fonts[item.style]);
                currentFont = item.style;
            }
            painter.setPen(s.foreColor);
            const QRect inner = box.adjusted(TextPadding, 0, -TextPadding, 0);
            drawFitted(painter, inner, box, int(s.alignment), item.text);
            currentFont = -1; // drawFitted may leave a smaller font set
            break;
        }
        case PageItem::Line: {
            const ShapeStyle &s = m_pages.shapeStyles[item.style];
            if (!s.lineColor.isValid())
                break;
            QPen pen(s.lineColor, qMax(1, s.lineWidth));
            pen.setCapStyle(Qt::FlatCap);
            painter.setPen(pen);
            painter.drawLine(item.x, item.y, item.x + item.w, item.y + item.h);
            break;
        }
        case PageItem::Rectangle: {
            const ShapeStyle &s = m_pages.shapeStyles[item.style];
            const QRect box(item.x, item.y, item.w, item.h);
            if (s.fillColor.isValid())
                painter.fillRect(box, s.fillColor);
            if (s.lineColor.isValid() && s.lineWidth > 0) {
                QPen pen(s.lineColor, s.lineWidth);
                pen.setJoinStyle(Qt::MiterJoin);
                painter.setPen(pen);
                painter.setBrush(Qt::NoBrush);
                painter.drawRect(box);
            }
            break;
        }
        case PageItem::Picture: {
            if (item.style >= m_pages.images.size())
                break;
            const QImage &image = m_pages.images[item.style];
            QSize size = image.size();
            size.scale(item.w, item.h, Qt::KeepAspectRatio);
            const QRect target(item.x + (item.w - size.width()) / 2,
                               item.y + (item.h - size.height()) / 2, size.width(), size.height());
            painter.drawImage(target, image);
            break;
        }
        }
    }
    painter.restore();
}

} // namespace report
