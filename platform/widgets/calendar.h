#pragma once

#include <QCalendarWidget>
#include <QDateTime>

namespace kit {

// A month calendar. Click is raised after every change of the chosen day, by
// the user or by the code; NewMonth and NewYear when the month or the year
// shown changes. Showing another month moves the chosen day into it.
class Calendar : public QCalendarWidget
{
    Q_OBJECT

public:
    explicit Calendar(QWidget *parent = nullptr);

    QDateTime value() const;
    void setValue(const QDate &value);
    void setValue(const QDateTime &value) { setValue(value.date()); }
    int Year() const { return selectedDate().year(); }
    int Month() const { return selectedDate().month(); }
    int Day() const { return selectedDate().day(); }

signals:
    void Click();
    void NewMonth();
    void NewYear();

private:
    int m_year = 0;
    int m_month = 0;
    int m_day = 1;            // the day of the month last chosen
    bool m_movingDay = false; // the day is being moved into another month
};

} // namespace kit
