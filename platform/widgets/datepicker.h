#pragma once

#include <QDateEdit>
#include <QDateTime>

namespace kit {

// A date box shown as dd/mm/yyyy with a drop-down calendar. Its value is a
// date-time at midnight, as the program stores dates.
class DatePicker : public QDateEdit
{
    Q_OBJECT

public:
    explicit DatePicker(QWidget *parent = nullptr);

    QDateTime value() const;
    void setValue(const QDateTime &value); // the time of day is dropped
    void setValue(const QDate &value);
    // A date typed in the user's short format ("05/03/2004"); a text that is
    // not a date raises db::DbError 13 (type mismatch) and changes nothing.
    void setValue(const QString &text);

signals:
    // The date changed, by the user or by the code.
    void Change();

protected:
    // Digits and "/" typed into the box spell a whole date, wherever the
    // cursor stood: "31012027" or "31/01/2027" (also "310127", "31/1/27" when
    // confirmed with Enter, Tab or by leaving the box). The box shows what is
    // being typed; Esc, a click or a text that is no date puts the date back.
    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    void showDate();
    bool commitTyped(bool complete);
    void cancelTyped();

    bool m_typing = false;
    QString m_typed;
};

} // namespace kit
