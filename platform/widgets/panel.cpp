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

} // namespace kit
