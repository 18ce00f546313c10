#include "pagepainter.h"

#include <QPainter>

#include <cmath>
#include <memory>

namespace report {

namespace {

// A text too long for its box is drawn smaller, down to this share of its size.
constexpr double SmallestScale = 0.6;
constexpr double ScaleStep = 0.05;

QFont scaled(const QFont &font, double scale)
{
    if (scale == 1.0)
        return font;
    QFont f(font);
    f.setPixelSize(qMax(1, int(std::lround(font.pixelSize() * scale))));
    return f;
}

// QFontMetrics or QFontMetricsF of the font on the device (nullptr: the screen).
template<typename Metrics> Metrics metricsOf(const QFont &font, const QPaintDevice *device)
{
    return device ? Metrics(font, device) : Metrics(font);
}

int scaleSteps()
{
    return int(std::lround((1.0 - SmallestScale) / ScaleStep));
}

} // namespace

TextFitter::TextFitter(const QFont &font, const QPaintDevice *device)
    : m_font(font)
    , m_device(device)
    , m_metrics(size_t(scaleSteps() + 1))
{}

const QFontMetrics &TextFitter::metrics(int step) const
{
    std::optional<QFontMetrics> &m = m_metrics[size_t(step)];
    if (!m)
        m.emplace(metricsOf<QFontMetrics>(scaled(m_font, 1.0 - ScaleStep * step), m_device));
    return *m;
}

const QFontMetricsF &TextFitter::fullMetrics() const
{
    if (!m_fullMetrics)
        m_fullMetrics.emplace(metricsOf<QFontMetricsF>(m_font, m_device));
    return *m_fullMetrics;
}

qreal TextFitter::fullWidth(const QString &text) const
{
    const auto it = m_fullWidths.constFind(text);
    if (it != m_fullWidths.constEnd())
        return *it;
    // Kept small: the texts of a page repeat (dates, codes, names), those of a year less so.
    if (m_fullWidths.size() >= 4096)
        m_fullWidths.clear();
    const qreal width = fullMetrics().horizontalAdvance(text);
    m_fullWidths.insert(text, width);
    return width;
}

TextFit TextFitter::fit(const QString &text, int width, int height) const
{
    const int steps = scaleSteps();
    if (height < 2 * metrics(0).lineSpacing()) {
        for (int i = 0; i <= steps; ++i) {
            // At full size as QFontMetrics measures it: the same width, rounded.
            const int needed =
                i == 0 ? qRound(fullWidth(text)) : metrics(i).horizontalAdvance(text);
            if (needed <= width)
                return {1.0 - ScaleStep * i, false, false};
        }
    }
    const int flags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap;
    for (int i = 0; i <= steps; ++i) {
        const QRect needed =
            metrics(i).boundingRect(QRect(0, 0, qMax(1, width), 1 << 24), flags, text);
        if (needed.height() <= height)
            return {1.0 - ScaleStep * i, true, false};
    }
    return {SmallestScale, true, true};
}

std::optional<QPointF> TextFitter::baselineStart(const QString &text, const QRect &box,
                                                 Qt::Alignment alignment) const
{
    const Qt::Alignment horizontal = alignment & Qt::AlignHorizontal_Mask;
    if (text.isEmpty() || (alignment & Qt::AlignVertical_Mask & ~Qt::AlignTop) ||
        m_font.underline() || m_font.strikeOut() || m_font.overline() ||
        (horizontal != Qt::AlignLeft && horizontal != Qt::AlignRight &&
         horizontal != Qt::AlignHCenter))
        return std::nullopt;
    // Blanks at the end are not part of a line's width; control characters
    // (line breaks, tabs, the text's length variants) need the general layout.
    if (text.back().isSpace())
        return std::nullopt;
    for (const QChar c : text) {
        if (c.unicode() < 0x20 || c.unicode() == 0x9c || c.direction() == QChar::DirR ||
            c.direction() == QChar::DirAL)
            return std::nullopt;
    }
    const QFontMetricsF &m = fullMetrics();
    const qreal width = fullWidth(text);
    // A text larger than its box is clipped to it by the general layout.
    if (width > box.width() || m.height() > box.height())
        return std::nullopt;
    qreal x = box.x();
    if (horizontal == Qt::AlignRight)
        x += box.width() - width;
    else if (horizontal == Qt::AlignHCenter)
        x += (box.width() - width) / 2;
    return QPointF(x, box.y() + m.ascent());
}

TextFit fitText(const QFont &font, const QString &text, int width, int height,
                const QPaintDevice *device)
{
    return TextFitter(font, device).fit(text, width, height);
}

QFont twipsFont(const TextStyle &s)
{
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
    return font;
}

PagePainter::PagePainter(const Pages &pages)
    : m_pages(pages)
{
    m_fonts.reserve(pages.textStyles.size());
    for (const TextStyle &s : pages.textStyles)
        m_fonts.push_back(twipsFont(s));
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
    // By style: the painter's device stays the same for the whole page.
    std::vector<std::unique_ptr<TextFitter>> fitters(m_fonts.size());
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
            std::unique_ptr<TextFitter> &fitter = fitters[item.style];
            if (!fitter)
                fitter = std::make_unique<TextFitter>(painter.font(), painter.device());
            const TextFit fit = fitter->fit(item.text, inner.width(), box.height());
            // Most texts of a page: one line at full size, placed at their baseline
            // as the general layout would place them, without its line breaking.
            if (fit.scale == 1.0 && !fit.wrap) {
                if (const std::optional<QPointF> start =
                        fitter->baselineStart(item.text, inner, s.alignment)) {
                    painter.drawText(*start, item.text);
                    break;
                }
            }
            painter.save();
            // At full size the painter has the font already (setting it anew costs a
            // font lookup for the device on every text).
            if (fit.scale != 1.0)
                painter.setFont(scaled(painter.font(), fit.scale));
            if (fit.wrap) {
                painter.setClipRect(box, Qt::IntersectClip);
                painter.drawText(inner, int(s.alignment) | Qt::AlignTop | Qt::TextWordWrap,
                                 item.text);
            } else {
                painter.drawText(inner, int(s.alignment) | Qt::AlignTop | Qt::TextSingleLine,
                                 item.text);
            }
            painter.restore();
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
