#include "datepicker.h"

#include "platform/base/clock.h"
#include "platform/base/format.h"
#include "platform/db/dberror.h"

namespace kit {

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
        throw db::DbError(db::err::TypeMismatch, QStringLiteral("Type mismatch"));
    setDate(parsed->date());
}

} // namespace kit
