#pragma once

#include "pages.h"

#include <QFont>

#include <vector>

class QPainter;

namespace report {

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
