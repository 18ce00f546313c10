#pragma once

#include "currency.h"

#include <QDateTime>
#include <QLocale>
#include <QString>

#include <optional>

// Every conversion between values and the texts a user sees or types, in the
// user's regional format. Nothing else in the program formats numbers or dates.
namespace qz {

// The regional format of the user: the system's, or Italian when the system
// names no region (C, POSIX). Qt's default locale follows it, so calendars and
// date boxes speak the same language. Tests pin QLocale::Italian.
QLocale userLocale();
void setUserLocale(const QLocale &locale);
// The regional format for a system locale: Italian for C/POSIX, any real choice as it is.
QLocale regionalLocale(const QLocale &system);

// Number patterns of the kind "#,###.00", "#,##0.00", "0.00", "0.0", "0":
// "," groups thousands, digits after "." are always written, "0" before "."
// forces a digit, "#" does not. Halves round away from zero.
QString formatNumber(double value, const QString &pattern, const QLocale &locale = userLocale());
QString formatCurrency(Currency value, const QString &pattern,
                       const QLocale &locale = userLocale());

// Date patterns of the kind "dd/mm/yyyy", "hh:mm", "hh.mm", "d mmmm yyyy", "dd_mmm_yyyy":
// "m" after an hour means minutes, "n" is minutes too; hours run 00 to 23.
QString formatDate(const QDateTime &value, const QString &pattern,
                   const QLocale &locale = userLocale());
QString formatDate(const QDate &value, const QString &pattern,
                   const QLocale &locale = userLocale());

// A number as plain text: at most 15 significant digits, the locale's decimal
// separator, no thousands separators; 12,5 and 270 with Italian settings, zero is "0".
QString plainNumber(double value, const QLocale &locale = userLocale());
QString plainCurrency(Currency value, const QLocale &locale = userLocale());
// A single-precision number as Basic writes one: at most 7 significant digits,
// no thousands separators (22,5 and 20 with Italian settings; 1,234568E+07).
QString plainSingle(float value, const QLocale &locale = userLocale());

// A number typed by the user: blanks around it, a sign, a decimal separator,
// thousands separators and an exponent are accepted. A lone "," or "." is the
// decimal separator in every region (12,50 and 12.50 are both 12.5), unless the
// text is a well-formed grouped number in the locale's format (1.234 is 1234 in
// Italy, 1,234 in the United States); a text holding both reads with the
// locale's separators (1.234,50 in Italy). nullopt
// for anything else ("", "-", "abc") and for values out of the double range ("1e400").
std::optional<double> parseNumber(const QString &text, const QLocale &locale = userLocale());
// The number a typed text starts with, for boxes that take one ("12abc" is 12):
// the whole text when parseNumber reads it, otherwise val() with a lone ","
// as the decimal point; 0 when the text starts with no number.
double leadingNumber(const QString &text, const QLocale &locale = userLocale());

// A date, or a date and time, typed in the user's short format (05/03/2004,
// 05/03/2004 09:07), or the storage form; day and month that do not fit the
// format's order are taken the other way round, as Basic does. nullopt for a
// date that does not exist either way.
std::optional<QDateTime> parseDateTime(const QString &text, const QLocale &locale = userLocale());

// The number formed by the leading digits of a text, as Basic's and the
// database's Val: blanks are skipped, "." is the decimal point, an exponent is
// read, anything else ends the number; 0 when the text does not start with one.
double val(const QString &text);

// The one stored form of a date-time: "yyyy-MM-dd HH:mm:ss", sortable as text.
// A time of day alone is stored on the zero date 1899-12-30.
QString toStorageText(const QDateTime &value);
QString toStorageText(const QDate &value);
QString timeToStorageText(const QTime &value);
std::optional<QDateTime> fromStorageText(const QString &text);
QDate zeroDate();
// Dates and times are wall-clock values without a time zone: they are held as
// UTC so that no daylight-saving gap can make one invalid.
QDateTime naiveDateTime(const QDate &date, const QTime &time);

} // namespace qz
