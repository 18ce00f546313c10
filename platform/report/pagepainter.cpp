#include "pagepainter.h"

#include <QPainter>

#include <cmath>

namespace report {

namespace {
constexpr int TextPadding = 20; // twips kept free on each side of a text
}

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
            const QFontMetrics metrics = painter.fontMetrics();
            // A box of one line shows what fits, ending in "…"; a taller box wraps
            // its text and cuts it at its bottom edge.
            if (box.height() < 2 * metrics.lineSpacing()) {
                const QString line =
                    metrics.horizontalAdvance(item.text) > inner.width()
                        ? metrics.elidedText(item.text, Qt::ElideRight, inner.width())
                        : item.text;
                painter.drawText(inner, int(s.alignment) | Qt::AlignTop | Qt::TextSingleLine, line);
            } else {
                painter.save();
                painter.setClipRect(box, Qt::IntersectClip);
                painter.drawText(inner, int(s.alignment) | Qt::AlignTop | Qt::TextWordWrap,
                                 item.text);
                painter.restore();
            }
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
