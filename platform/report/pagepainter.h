#pragma once

#include "pages.h"

#include <QFont>
#include <QFontMetrics>
#include <QHash>
#include <QPointF>
#include <QRect>

#include <optional>
#include <vector>

class QPaintDevice;
class QPainter;

namespace report {

// How a text is drawn so that it shows whole in its box: at `scale` times its
// size, on one line or wrapped at its words. A box of one line holds one line,
// drawn smaller (down to 60%) when the text is too long; a text too long even
// then, or in a taller box, is wrapped, smaller when the wrapped text is taller
// than the box. `cut` tells that even the smallest size does not fit.
struct TextFit
{
    double scale = 1.0;
    bool wrap = false;
    bool cut = false;
};
// The font is sized in twips (as PagePainter makes it), the box is in twips
// less its padding; the device gives the metrics (nullptr: the screen's).
TextFit fitText(const QFont &font, const QString &text, int width, int height,
                const QPaintDevice *device = nullptr);

// fitText() for many texts of one font on one device: the metrics of each size
// are made once, and the width of a text at full size is measured once.
class TextFitter
{
public:
    TextFitter(const QFont &font, const QPaintDevice *device);
    TextFit fit(const QString &text, int width, int height) const;

    // Where a text that fit() keeps at full size on one line starts on its
    // baseline, as a painter's drawText() into `box` with `alignment` would lay
    // it out; none when the text needs that general layout (line breaks, tabs,
    // trailing blanks, a decorated font, more than the box).
    std::optional<QPointF> baselineStart(const QString &text, const QRect &box,
                                         Qt::Alignment alignment) const;

private:
    const QFontMetrics &metrics(int step) const;
    const QFontMetricsF &fullMetrics() const;
    qreal fullWidth(const QString &text) const;

    QFont m_font;
    const QPaintDevice *m_device;
    mutable std::vector<std::optional<QFontMetrics>> m_metrics; // by step, 0 is full size
    mutable std::optional<QFontMetricsF> m_fullMetrics;
    mutable QHash<QString, qreal> m_fullWidths;
};
// The style's font as the pages are drawn with it, sized in twips.
QFont twipsFont(const TextStyle &style);
// Twips kept free on each side of a text.
constexpr int TextPadding = 20;

// Draws formatted pages on any paint device: the painter's coordinates must
// be twips from the paper's top left corner (see beginTwips()).
class PagePainter
{
public:
    explicit PagePainter(const Pages &pages);

    // Scales the painter from the device's resolution to twips.
    static void beginTwips(QPainter &painter, int deviceDpiX, int deviceDpiY);
    void paint(QPainter &painter, int page) const;

private:
    const Pages &m_pages;
    std::vector<QFont> m_fonts;
};

} // namespace report
