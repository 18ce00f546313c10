#include "datepicker.h"

#include "platform/base/clock.h"
#include "platform/base/format.h"
#include "platform/db/dberror.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpression>

#include <optional>

namespace kit {

namespace {

// The date spelled by what was typed. A typed date is complete when it can no
// longer grow into another one: eight digits, or three parts with a four-digit
// year. Confirmed (complete false), six digits and a two-digit year also count,
// as years of this century.
std::optional<QDate> typedDate(const QString &typed, bool complete)
{
    static const QRegularExpression digitsOnly(QStringLiteral("^(\\d{2})(\\d{2})(\\d{4}|\\d{2})$"));
    static const QRegularExpression withSlashes(
        QStringLiteral("^(\\d{1,2})/(\\d{1,2})/(\\d{4}|\\d{2})$"));
    QRegularExpressionMatch m = digitsOnly.match(typed);
    if (!m.hasMatch())
        m = withSlashes.match(typed);
    if (!m.hasMatch())
        return std::nullopt;
    const QString year = m.captured(3);
    if (complete && year.size() != 4)
        return std::nullopt;
    const int y = year.size() == 4 ? year.toInt() : 2000 + year.toInt();
    const QDate date(y, m.captured(2).toInt(), m.captured(1).toInt());
    if (!date.isValid())
        return std::nullopt;
    return date;
}

} // namespace

DatePicker::DatePicker(QWidget *parent)
    : QDateEdit(parent)
{
    setLocale(qz::userLocale());
    setCalendarPopup(true);
    setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    setDate(qz::today());
    connect(this, &QDateEdit::dateChanged, this, &DatePicker::Change);
}

QDateTime DatePicker::value() const
{
    return qz::naiveDateTime(date(), QTime(0, 0));
}

void DatePicker::setValue(const QDateTime &value)
{
    setDate(value.date());
}

void DatePicker::setValue(const QDate &value)
{
    setDate(value);
}

void DatePicker::setValue(const QString &text)
{
    const std::optional<QDateTime> parsed = qz::parseDateTime(text);
    if (!parsed)
        throw db::DbError(db::err::TypeMismatch, QStringLiteral("Tipo non corrispondente"));
    setDate(parsed->date());
}

void DatePicker::showDate()
{
    lineEdit()->setText(textFromDateTime(dateTime()));
}

bool DatePicker::commitTyped(bool complete)
{
    const std::optional<QDate> date = typedDate(m_typed, complete);
    if (!date)
        return false;
    m_typing = false;
    m_typed.clear();
    setDate(*date);
    showDate();
    return true;
}

void DatePicker::cancelTyped()
{
    if (!m_typing)
        return;
    m_typing = false;
    m_typed.clear();
    showDate();
}

void DatePicker::keyPressEvent(QKeyEvent *event)
{
    const QString text = event->text();
    const bool plain = !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
    const bool dateChar =
        plain && text.size() == 1 && (text.front().isDigit() || text.front() == QLatin1Char('/'));
    if (dateChar) {
        if (!m_typing) {
            m_typing = true;
            m_typed.clear();
        }
        // Ten characters is the longest date: anything longer cannot be one.
        if (m_typed.size() < 10)
            m_typed += text;
        lineEdit()->setText(m_typed);
        commitTyped(true);
        event->accept();
        return;
    }
    if (m_typing) {
        switch (event->key()) {
        case Qt::Key_Backspace:
            m_typed.chop(1);
            lineEdit()->setText(m_typed);
            event->accept();
            return;
        case Qt::Key_Escape:
            cancelTyped();
            event->accept();
            return;
        default:
            // Enter, as any other key, confirms what was typed or drops it.
            if (!commitTyped(false))
                cancelTyped();
            break;
        }
    }
    QDateEdit::keyPressEvent(event);
}

void DatePicker::focusOutEvent(QFocusEvent *event)
{
    if (m_typing && !commitTyped(false))
        cancelTyped();
    QDateEdit::focusOutEvent(event);
}

void DatePicker::mousePressEvent(QMouseEvent *event)
{
    cancelTyped();
    QDateEdit::mousePressEvent(event);
}

} // namespace kit
