#include "calendar.h"

#include "platform/base/clock.h"
#include "platform/base/format.h"

namespace kit {

Calendar::Calendar(QWidget *parent)
    : QCalendarWidget(parent)
{
    setLocale(qz::userLocale());
    setGridVisible(true);
    setSelectedDate(qz::today());
    m_year = yearShown();
    m_month = monthShown();
    m_day = selectedDate().day();
    connect(this, &QCalendarWidget::selectionChanged, this, [this] {
        if (!m_movingDay && selectedDate().isValid())
            m_day = selectedDate().day();
    });
    connect(this, &QCalendarWidget::selectionChanged, this, &Calendar::Click);
    connect(this, &QCalendarWidget::currentPageChanged, this, [this](int year, int month) {
        const bool newYear = year != m_year;
        const bool newMonth = month != m_month || newYear;
        m_year = year;
        m_month = month;
        // A month or year chosen from the menus or the arrows takes the chosen
        // day with it (the month's last day when it is shorter), so that the
        // date shown selected is the calendar's value. The day is the one last
        // chosen, so that passing through a short month does not shorten it.
        const QDate scelta = selectedDate();
        if (scelta.isValid() && (scelta.year() != year || scelta.month() != month)) {
            const QDate primo(year, month, 1);
            m_movingDay = true;
            setSelectedDate(primo.addDays(qMin(m_day, primo.daysInMonth()) - 1));
            m_movingDay = false;
        }
        if (newMonth)
            emit NewMonth();
        if (newYear)
            emit NewYear();
    });
}

QDateTime Calendar::value() const
{
    return qz::naiveDateTime(selectedDate(), QTime(0, 0));
}

void Calendar::setValue(const QDate &value)
{
    setSelectedDate(value);
}

} // namespace kit
