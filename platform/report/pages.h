#pragma once

#include "controls.h"

#include <QImage>
#include <QSize>
#include <QString>

#include <vector>

namespace report {

// One thing drawn on a page, in twips from the paper's top left corner.
// Lines run from (x, y) to (x + w, y + h); w and h may be negative.
struct PageItem
{
    enum Kind : quint8 { Text, Line, Rectangle, Picture };
    Kind kind = Text;
    quint16 style = 0; // text style, shape style or picture, by kind
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;
    QString text;
};

struct ShapeStyle
{
    QColor lineColor; // invalid: no line
    int lineWidth = 0;
    QColor fillColor; // invalid: no fill
    bool operator==(const ShapeStyle &other) const = default;
};

struct Page
{
    std::vector<PageItem> items;
};

// The formatted pages of a run. They hold copies of every text and image, so
// a preview or an export keeps them after the report itself is gone.
struct Pages
{
    QString title;
    QSize paper; // twips, as the page is oriented
    bool landscape = false;
    std::vector<Page> pages;
    std::vector<TextStyle> textStyles;
    std::vector<ShapeStyle> shapeStyles;
    std::vector<QImage> images;

    int count() const { return int(pages.size()); }
};

} // namespace report
