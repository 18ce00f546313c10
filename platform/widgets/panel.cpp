/*
 * Colours a captioned group box through its palette and supplies matching palettes for the boxes
 * and labels placed on a dark one.
 */
#include "panel.h"

namespace kit {

Panel::Panel(const QString &caption, QWidget *parent)
    : QGroupBox(caption, parent)
{}

void Panel::setCaptionColor(const QColor &color)
{
    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, color);
    setPalette(palette);
}

void Panel::setDarkLook(const QColor &captionColor)
{
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, QColor(36, 58, 94));
    palette.setColor(QPalette::WindowText, captionColor);
    setPalette(palette);
    // A child widget does not fill its background by default, so without this the dark Window
    // colour would not show.
    setAutoFillBackground(true);
}

QPalette Panel::darkLookBoxes()
{
    QPalette palette;
    palette.setColor(QPalette::Base, QColor(255, 255, 192));
    palette.setColor(QPalette::Text, QColor(0, 0, 255));
    return palette;
}

QPalette Panel::darkLookLabels()
{
    QPalette palette;
    palette.setColor(QPalette::WindowText, QColor(255, 255, 0));
    return palette;
}

} // namespace kit
