#include "tabcontrol.h"

namespace kit {

TabControl::TabControl(QWidget *parent)
    : QTabWidget(parent)
{
    connect(this, &QTabWidget::currentChanged, this, [this](int tab) {
        const int previous = m_shown;
        m_shown = tab;
        // The first page added is no switch.
        if (previous >= 0 && tab >= 0)
            emit Click(previous);
    });
}

} // namespace kit
