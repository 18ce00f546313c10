#include "format.h"

#include <QRegularExpression>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace qz {

namespace {

// The number of a decimal text written with "." ("-12.5", "1e3"), whatever the
// C library's locale: once the application has set the user's locale, strtod
// and printf would read and write "," in an Italian system. nullopt for text
// that is not such a number or lies outside the range of a double.
std::optional<double> parseCDecimal(const QByteArray &text)
{
    const char *begin = text.constData();
    const char *end = begin + text.size();
    // from_chars accepts a leading minus but not a plus, so "+5" has to lose its sign first.
    if (begin != end && *begin == '+')
        ++begin;
    double value = 0.0;
    const std::from_chars_result r = std::from_chars(begin, end, value);
    // The whole text must be used up: for "12x" the pointer stops at the "x". An overflow such as
    // "1e400" arrives as an error code, while "inf" and "nan" parse without error and are turned
    // away by isfinite.
    if (r.ec != std::errc() || r.ptr != end || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// The locale is chosen on the first call, whichever function makes it, and that call also sets
// Qt's default locale.
QLocale &localeHolder()
{
    static QLocale locale = [] {
        const QLocale regional = regionalLocale(QLocale::system());
        QLocale::setDefault(regional);
        return regional;
    }();
    return locale;
}

// What a pattern comes down to: "#,##0.00" gives grouping, one forced integer digit and two
// decimals.
struct NumberPattern
{
    bool grouping = false;
    int minIntegerDigits = 0;
    int decimals = 0;
};

NumberPattern parsePattern(const QString &pattern)
{
    NumberPattern p;
    const int dot = pattern.indexOf(QLatin1Char('.'));
    const QString integerPart = dot < 0 ? pattern : pattern.left(dot);
    const QString decimalPart = dot < 0 ? QString() : pattern.mid(dot + 1);
    // A comma anywhere before the point turns grouping on; its position does not matter, since
    // groups are always of three.
    p.grouping = integerPart.contains(QLatin1Char(','));
    p.minIntegerDigits = int(integerPart.count(QLatin1Char('0')));
    for (QChar c : decimalPart) {
        // "#" counts like "0" after the point, so "0.##" also writes two decimals every time.
        if (c == QLatin1Char('0') || c == QLatin1Char('#'))
            ++p.decimals;
    }
    return p;
}

// Digits of |value| rounded to `decimals` places, halves away from zero, worked
// on the decimal text of the value (15 significant digits) so that 0.125 is a half.
QString roundedDigits(double value, int decimals, bool *negative)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.14e", value);
    *negative = buf[0] == '-';
    const char *p = buf + (*negative ? 1 : 0);
    QString mantissa;
    for (; *p && *p != 'e'; ++p) {
        if (*p >= '0' && *p <= '9')
            mantissa += QLatin1Char(*p);
    }
    const int exponent = (*p == 'e') ? std::atoi(p + 1) : 0;
    // value = 0.mantissa * 10^(exponent + 1)
    int pointPos = exponent + 1; // digits before the point
    // Example: 0.125 to two places prints as 1.25000000000000e-01, so pointPos is 0 and the digits
    // start "125". Two are kept, the next is a 5, and "12" becomes "13": the result is ".13".
    QString digits = mantissa;
    // Below 0.1 the leading zeros are made explicit: 0.00125 has pointPos -2, so its digits become
    // "00125" followed by zeros, with the point in front.
    if (pointPos < 0) {
        digits = QString(-pointPos, QLatin1Char('0')) + digits;
        pointPos = 0;
    }
    // Guarantees one digit past the kept ones, because digits.at(keep) below decides the rounding
    // and must exist. Large values get their missing integer zeros here too.
    while (digits.size() < pointPos + decimals + 1)
        digits += QLatin1Char('0');
    const int keep = pointPos + decimals;
    QString kept = digits.left(keep);
    const bool roundUp = digits.at(keep) >= QLatin1Char('5');
    if (roundUp) {
        int i = int(kept.size()) - 1;
        while (i >= 0) {
            if (kept[i] == QLatin1Char('9')) {
                kept[i] = QLatin1Char('0');
                --i;
            } else {
                kept[i] = QChar(kept[i].unicode() + 1);
                break;
            }
        }
        // The carry ran off the front: 9.995 to two places keeps "999", which turns into "000" and
        // then "1000" with the point after two digits, so 10.00. With nothing kept, as for 0.5 to
        // no places, the same branch yields "1".
        if (i < 0) {
            kept.prepend(QLatin1Char('1'));
            ++pointPos;
        }
    }
    // Return "integer.decimals" with a '.'.
    QString integer = kept.left(pointPos);
    while (integer.size() > 1 && integer.startsWith(QLatin1Char('0')))
        integer.remove(0, 1);
    // A zero integer part is returned empty, so that the pattern alone decides whether a "0"
    // stands before the point: ".50" for "#.00", "0.50" for "0.00".
    if (integer == QLatin1String("0"))
        integer.clear();
    return integer + QLatin1Char('.') + kept.mid(pointPos);
}

QString applyPattern(bool negative, QString integer, QString decimals, const NumberPattern &p,
                     const QLocale &locale)
{
    // Padding comes before grouping, so forced zeros are grouped as well.
    while (integer.size() < p.minIntegerDigits)
        integer.prepend(QLatin1Char('0'));
    if (p.grouping && integer.size() > 3) {
        const QString sep = locale.groupSeparator();
        QString grouped;
        const int n = int(integer.size());
        for (int i = 0; i < n; ++i) {
            // A separator goes in wherever a multiple of three digits is left: with the seven
            // digits of 1234567 that is before positions 1 and 4, giving 1.234.567 in Italian.
            if (i > 0 && (n - i) % 3 == 0)
                grouped += sep;
            grouped += integer[i];
        }
        integer = grouped;
    }
    QString text = integer;
    if (p.decimals > 0)
        text += locale.decimalPoint() + decimals;
    // The sign is decided on the finished text, after rounding: -0.001 under "0.00" shows only
    // zeros and must not appear as "-0,00".
    const bool allZero = std::none_of(text.cbegin(), text.cend(), [](QChar c) {
        return c >= QLatin1Char('1') && c <= QLatin1Char('9');
    });
    if (negative && !allZero)
        text.prepend(QLatin1Char('-'));
    return text;
}

// Whether the text is a number grouped in the region's format: an optional
// sign, a first group of 1 to 3 digits not starting with 0, groups of exactly
// three digits each after a group separator, then optionally the decimal
// separator and digits.
bool isGroupedNumber(const QString &text, const QLocale &locale)
{
    const QString group = locale.groupSeparator();
    const QString decimal = locale.decimalPoint();
    if (group.isEmpty() || group == decimal)
        return false;
    // Made once per pair of separators: a line's amounts are read one after another.
    thread_local QString madeFor;
    thread_local QRegularExpression grouped;
    const QString separators = group + QLatin1Char('\n') + decimal;
    if (separators != madeFor) {
        grouped.setPattern(
            QStringLiteral("^[+-]?[1-9][0-9]{0,2}(?:%1[0-9]{3})+(?:%2[0-9]+)?$")
                .arg(QRegularExpression::escape(group), QRegularExpression::escape(decimal)));
        madeFor = separators;
    }
    return grouped.match(text).hasMatch();
}

} // namespace

QLocale userLocale()
{
    return localeHolder();
}

void setUserLocale(const QLocale &locale)
{
    // The order matters: if this is the first use of localeHolder, its initialiser sets Qt's
    // default to the system's region, and the setDefault below has to come after it.
    localeHolder() = locale;
    QLocale::setDefault(locale);
}

QLocale regionalLocale(const QLocale &system)
{
    if (system.language() == QLocale::C)
        return QLocale(QLocale::Italian, QLocale::Italy);
    return system;
}

QString formatNumber(double value, const QString &pattern, const QLocale &locale)
{
    // NaN and infinity have no digits to lay out and give an empty text.
    if (!std::isfinite(value))
        return QString();
    const NumberPattern p = parsePattern(pattern);
    bool negative = false;
    const QString digits = roundedDigits(value, p.decimals, &negative);
    const int dot = int(digits.indexOf(QLatin1Char('.')));
    return applyPattern(negative, digits.left(dot), digits.mid(dot + 1), p, locale);
}

QString formatCurrency(Currency value, const QString &pattern, const QLocale &locale)
{
    const NumberPattern p = parsePattern(pattern);
    const bool negative = value.raw() < 0;
    // Work on the exact ten-thousandths, rounded once to the places shown, halves
    // away from zero: 10,0049 is 10,00 (a place at a time would make it 10,005, then 10,01).
    quint64 raw = negative ? quint64(-(value.raw() + 1)) + 1 : quint64(value.raw());
    int decimals = 4;
    if (p.decimals < decimals) {
        quint64 unit = 1;
        for (; decimals > p.decimals; --decimals)
            unit *= 10;
        raw = raw / unit + (raw % unit >= unit / 2 ? 1 : 0);
    }
    QString all = QString::number(raw);
    while (all.size() < decimals + 1)
        all.prepend(QLatin1Char('0'));
    QString integer = all.left(all.size() - decimals);
    QString fraction = all.right(decimals);
    while (fraction.size() < p.decimals)
        fraction += QLatin1Char('0');
    if (integer == QLatin1String("0"))
        integer.clear();
    return applyPattern(negative, integer, fraction, p, locale);
}

namespace {

// Turns a Basic date pattern into a Qt one.
QString qtDatePattern(const QString &pattern)
{
    QString out;
    bool afterHour = false;
    int i = 0;
    const int n = int(pattern.size());
    auto literal = [&out](QChar c) {
        if (c.isLetter())
            out += QLatin1Char('\'') + c + QLatin1Char('\'');
        else if (c == QLatin1Char('\''))
            out += QLatin1String("''");
        else
            out += c;
    };
    while (i < n) {
        // Letters are compared in lower case, so "DD/MM/YYYY" works like "dd/mm/yyyy".
        const QChar c = pattern[i].toLower();
        int run = 1;
        while (i + run < n && pattern[i + run].toLower() == c)
            ++run;
        if (c == QLatin1Char('d')) {
            out += QString(qMin(run, 4), QLatin1Char('d'));
            afterHour = false;
        } else if (c == QLatin1Char('m')) {
            // Basic uses "m" for months and minutes, Qt "M" and "m". In "hh:mm" the run follows an
            // hour and stays "mm"; in "dd/mm/yyyy" it becomes "MM". Three or more letters mean a
            // month name even after an hour.
            if (afterHour && run <= 2) {
                out += QString(run, QLatin1Char('m'));
            } else {
                out += QString(qMin(run, 4), QLatin1Char('M'));
            }
            afterHour = false;
        } else if (c == QLatin1Char('y')) {
            out += run >= 3 ? QStringLiteral("yyyy") : QStringLiteral("yy");
            afterHour = false;
        } else if (c == QLatin1Char('h')) {
            out += run >= 2 ? QStringLiteral("HH") : QStringLiteral("H");
            afterHour = true;
        } else if (c == QLatin1Char('n')) {
            out += run >= 2 ? QStringLiteral("mm") : QStringLiteral("m");
            afterHour = false;
        } else if (c == QLatin1Char('s')) {
            out += run >= 2 ? QStringLiteral("ss") : QStringLiteral("s");
            afterHour = false;
        } else {
            for (int k = 0; k < run; ++k)
                literal(pattern[i + k]);
            // Skips the end of the loop without touching afterHour, so the ":" or "." between
            // hours and minutes does not break their link.
            i += run;
            continue;
        }
        i += run;
    }
    return out;
}

} // namespace

QString formatDate(const QDateTime &value, const QString &pattern, const QLocale &locale)
{
    if (!value.isValid())
        return QString();
    // A report formats a column's dates one after the other in the same pattern.
    thread_local QString lastPattern, lastQtPattern = qtDatePattern(QString());
    // The pattern and its conversion are replaced together and belong to one thread, so no lock is
    // needed.
    if (pattern != lastPattern) {
        lastQtPattern = qtDatePattern(pattern);
        lastPattern = pattern;
    }
    return locale.toString(value, lastQtPattern);
}

QString formatDate(const QDate &value, const QString &pattern, const QLocale &locale)
{
    // An invalid date makes an invalid date-time, which the other overload turns into an empty
    // text.
    return formatDate(naiveDateTime(value, QTime(0, 0)), pattern, locale);
}

QString plainNumber(double value, const QLocale &locale)
{
    if (!std::isfinite(value))
        return QString();
    // Negative zero also compares equal to 0.0, so it is written without a sign.
    if (value == 0.0)
        return QStringLiteral("0");
    // As "%.15g" writes it in the C locale.
    QString text = QString::number(value, 'g', 15);
    if (text.contains(QLatin1Char('e'))) {
        // Basic writes 1E+16, 1E-16.
        text.replace(QLatin1Char('e'), QLatin1Char('E'));
        const int ePos = int(text.indexOf(QLatin1Char('E')));
        QString exp = text.mid(ePos + 1);
        const QChar sign = exp.at(0);
        exp = exp.mid(1);
        // Leading zeros go only while more than two exponent digits remain, so 0.00001 is written
        // 1E-05.
        while (exp.size() > 2 && exp.startsWith(QLatin1Char('0')))
            exp.remove(0, 1);
        text = text.left(ePos + 1) + sign + exp;
    }
    text.replace(QLatin1Char('.'), locale.decimalPoint());
    return text;
}

QString plainCurrency(Currency value, const QLocale &locale)
{
    if (value.isZero())
        return QStringLiteral("0");
    const bool negative = value.raw() < 0;
    // Negating the lowest 64-bit value would overflow, so one is added before the negation and
    // again afterwards in unsigned arithmetic: -5 becomes 4, then 5.
    const quint64 raw = negative ? quint64(-(value.raw() + 1)) + 1 : quint64(value.raw());
    QString text = QString::number(raw / Currency::Scale);
    // The fraction is padded to four digits before its trailing zeros are cut; without the padding
    // 12.05, held as 120500, would lose the zero after the point. Here it gives "0500", then "05".
    QString fraction = QStringLiteral("%1").arg(raw % Currency::Scale, 4, 10, QLatin1Char('0'));
    while (fraction.endsWith(QLatin1Char('0')))
        fraction.chop(1);
    if (!fraction.isEmpty())
        text += locale.decimalPoint() + fraction;
    return negative ? QLatin1Char('-') + text : text;
}

QString plainSingle(float value, const QLocale &locale)
{
    QLocale plain = locale;
    // QLocale groups thousands by default.
    plain.setNumberOptions(plain.numberOptions() | QLocale::OmitGroupSeparator);
    // Seven digits hide the error of a widened float: 22.1 held as a float is 22.1000003814697 as
    // a double, and still prints as 22.1.
    return plain.toString(double(value), 'g', 7);
}

std::optional<double> parseNumber(const QString &text, const QLocale &locale)
{
    QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    const QString decimal = locale.decimalPoint();
    // Amounts are typed as plain decimal text: a lone comma or point can only be
    // the decimal separator, whichever the region writes. Grouped text such as
    // "1.234,50" (how totals are shown) keeps the user's separators.
    const QString group = locale.groupSeparator();
    const qsizetype commas = t.count(QLatin1Char(','));
    const qsizetype points = t.count(QLatin1Char('.'));
    // Except a well-formed grouped number in the region's format ("1.234" in
    // Italy): thousands points that the region allows are read as such, not as
    // a decimal separator 1000 times too small.
    if (commas + points == 1 && !isGroupedNumber(t, locale))
        t.replace(commas == 1 ? QLatin1Char(',') : QLatin1Char('.'), decimal);
    QString normal;
    normal.reserve(t.size());
    bool seenDecimal = false;
    bool seenExponent = false;
    bool seenDigit = false;
    for (int i = 0; i < t.size(); ++i) {
        const QChar c = t[i];
        if (c.isDigit() && c.unicode() < 128) {
            normal += c;
            seenDigit = true;
        } else if ((c == QLatin1Char('+') || c == QLatin1Char('-')) &&
                   (i == 0 || normal.endsWith(QLatin1Char('e')))) {
            normal += c;
        } else if (t.mid(i, decimal.size()) == decimal && !seenDecimal && !seenExponent) {
            normal += QLatin1Char('.');
            seenDecimal = true;
            i += int(decimal.size()) - 1;
        } else if (!group.isEmpty() && t.mid(i, group.size()) == group && !seenDecimal &&
                   !seenExponent && seenDigit) {
            i += int(group.size()) - 1;
        } else if ((c == QLatin1Char('e') || c == QLatin1Char('E')) && seenDigit && !seenExponent) {
            normal += QLatin1Char('e');
            seenExponent = true;
        } else {
            return std::nullopt;
        }
    }
    if (!seenDigit)
        return std::nullopt;
    return parseCDecimal(normal.toLatin1());
}

double leadingNumber(const QString &text, const QLocale &locale)
{
    if (const std::optional<double> whole = parseNumber(text, locale))
        return *whole;
    QString t = text;
    // "12,5kg" becomes "12.5kg" and gives 12.5. A text that also holds a point is left alone, so
    // val stops at its comma.
    if (t.count(QLatin1Char(',')) == 1 && !t.contains(QLatin1Char('.')))
        t.replace(QLatin1Char(','), QLatin1Char('.'));
    return val(t);
}

std::optional<QDateTime> parseDateTime(const QString &text, const QLocale &locale)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    // The storage form is tried first, so its reading never depends on the region.
    if (auto stored = fromStorageText(t))
        return stored;
    static const QRegularExpression re(QStringLiteral(
        R"(^(\d{1,4})[/.\-](\d{1,2})[/.\-](\d{1,4})(?:\s+(\d{1,2})[:.](\d{1,2})(?:[:.](\d{1,2}))?)?$)"));
    static const QRegularExpression timeOnly(
        QStringLiteral(R"(^(\d{1,2})[:.](\d{1,2})(?:[:.](\d{1,2}))?$)"));
    // Tested before the date pattern, which needs three parts with a year or day in front; "9.30"
    // is a time of day. Absent seconds are an empty capture, which toInt reads as 0.
    if (const auto m = timeOnly.match(t); m.hasMatch()) {
        const QTime time(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
        if (!time.isValid())
            return std::nullopt;
        return naiveDateTime(zeroDate(), time);
    }
    const auto m = re.match(t);
    if (!m.hasMatch())
        return std::nullopt;
    int a = m.captured(1).toInt(), b = m.captured(2).toInt(), c = m.captured(3).toInt();
    int year, month, day;
    if (m.captured(1).size() == 4) { // year first
        year = a, month = b, day = c;
    } else {
        // The order of day and month follows the user's short date format.
        const QString fmt = locale.dateFormat(QLocale::ShortFormat).toLower();
        const bool monthFirst = fmt.indexOf(QLatin1Char('m')) < fmt.indexOf(QLatin1Char('d'));
        if (monthFirst)
            month = a, day = b;
        else
            day = a, month = b;
        year = c;
        // Years of one or two digits are split at 30: 29 is 2029 and 30 is 1930.
        if (m.captured(3).size() <= 2)
            year += year < 30 ? 2000 : 1900;
    }
    QDate date(year, month, day);
    // As Basic's CDate: a day and month that cannot be in the region's order
    // (14/03/2026 under a month-first format) are read the other way round.
    if (!date.isValid() && m.captured(1).size() <= 2)
        date = QDate(year, day, month);
    QTime time(0, 0);
    if (!m.captured(4).isEmpty())
        time = QTime(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    return naiveDateTime(date, time);
}

double val(const QString &text)
{
    QString digits;
    bool seenPoint = false;
    bool seenExponent = false;
    bool seenDigit = false;
    int i = 0;
    const int n = int(text.size());
    auto skipBlanks = [&] {
        while (i < n && (text[i] == QLatin1Char(' ') || text[i] == QLatin1Char('\t') ||
                         text[i] == QLatin1Char('\n') || text[i] == QLatin1Char('\r')))
            ++i;
    };
    skipBlanks();
    if (i < n && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+'))) {
        digits += text[i];
        ++i;
    }
    for (; i < n; ++i) {
        const QChar c = text[i];
        // Blanks inside the number are skipped too, so "1 234" is 1234.
        if (c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n') ||
            c == QLatin1Char('\r'))
            continue;
        if (c.unicode() >= '0' && c.unicode() <= '9') {
            digits += c;
            seenDigit = true;
        } else if (c == QLatin1Char('.') && !seenPoint && !seenExponent) {
            digits += c;
            seenPoint = true;
        } else if ((c == QLatin1Char('e') || c == QLatin1Char('E') || c == QLatin1Char('d') ||
                    c == QLatin1Char('D')) &&
                   seenDigit && !seenExponent) {
            // Only an exponent when digits follow it.
            int j = i + 1;
            // Looks ahead past an optional sign: "12e" and "12e+" have no exponent digit and end
            // the number at 12, while "1d3" is 1000.
            if (j < n && (text[j] == QLatin1Char('+') || text[j] == QLatin1Char('-')))
                ++j;
            if (j < n && text[j].unicode() >= '0' && text[j].unicode() <= '9') {
                digits += QLatin1Char('e');
                // j is two ahead only when a sign was found, and that sign must be copied along.
                if (j == i + 2)
                    digits += text[i + 1];
                // The loop's own increment then lands on the first exponent digit.
                i = j - 1;
                seenExponent = true;
            } else {
                break;
            }
        } else {
            break;
        }
    }
    if (!seenDigit)
        return 0.0;
    // A number beyond the range of a double, such as "1e400", also gives 0.
    return parseCDecimal(digits.toLatin1()).value_or(0.0);
}

QDate zeroDate()
{
    // Day zero of the OLE Automation date count.
    return QDate(1899, 12, 30);
}

QString toStorageText(const QDateTime &value)
{
    // An invalid value is stored as an empty text, which fromStorageText reads back as nullopt.
    if (!value.isValid())
        return QString();
    return value.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QString toStorageText(const QDate &value)
{
    return toStorageText(naiveDateTime(value, QTime(0, 0)));
}

QString timeToStorageText(const QTime &value)
{
    return toStorageText(naiveDateTime(zeroDate(), value));
}

QDateTime naiveDateTime(const QDate &date, const QTime &time)
{
    // Qt takes midnight when the date is valid but the time is not, so code that reads a time from
    // text has to test time.isValid() itself before or after coming here.
    return QDateTime(date, time, Qt::UTC);
}

namespace {

// The number of the ASCII digits text[from, from + count), -1 if one is not a digit.
int digitsAt(const QString &text, int from, int count)
{
    // The caller must have checked that the range lies inside the text.
    int n = 0;
    for (int i = from; i < from + count; ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return -1;
        n = n * 10 + (c - u'0');
    }
    return n;
}

// The stored form as it is written, read without the general parser: nullopt
// for anything else, a valid date and time otherwise.
std::optional<QDateTime> plainStorageText(const QString &text)
{
    const qsizetype size = text.size();
    // The three lengths are the date alone, with HH:mm and with HH:mm:ss. The dashes at positions
    // 4 and 7 are not tested here: fromStorageText has done so before calling.
    if (size != 10 && size != 16 && size != 19)
        return std::nullopt;
    if (size > 10 && (text[10] != QLatin1Char(' ') || text[13] != QLatin1Char(':') ||
                      (size == 19 && text[16] != QLatin1Char(':'))))
        return std::nullopt;
    const int year = digitsAt(text, 0, 4), month = digitsAt(text, 5, 2), day = digitsAt(text, 8, 2);
    const int hour = size > 10 ? digitsAt(text, 11, 2) : 0;
    const int minute = size > 10 ? digitsAt(text, 14, 2) : 0;
    const int second = size == 19 ? digitsAt(text, 17, 2) : 0;
    if (year < 0 || month < 0 || day < 0 || hour < 0 || minute < 0 || second < 0)
        return std::nullopt;
    const QDate date(year, month, day);
    const QTime time(hour, minute, second);
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    return naiveDateTime(date, time);
}

} // namespace

std::optional<QDateTime> fromStorageText(const QString &text)
{
    // yyyy-MM-dd, optionally followed by HH:mm[:ss]
    if (text.size() < 10 || text[4] != QLatin1Char('-') || text[7] != QLatin1Char('-'))
        return std::nullopt;
    // Every stored value has this form: the general parser is kept for the rest.
    if (auto plain = plainStorageText(text))
        return plain;
    // Reached, among others, by a text with "T" between date and time, such as "2004-03-05T09:07",
    // which plainStorageText refuses.
    const QDate date = QDate::fromString(text.left(10), QStringLiteral("yyyy-MM-dd"));
    QTime time(0, 0);
    if (text.size() == 16)
        time = QTime::fromString(text.mid(11), QStringLiteral("HH:mm"));
    else if (text.size() == 19)
        time = QTime::fromString(text.mid(11), QStringLiteral("HH:mm:ss"));
    else if (text.size() != 10)
        return std::nullopt;
    if (text.size() > 10 && text[10] != QLatin1Char(' ') && text[10] != QLatin1Char('T'))
        return std::nullopt;
    // A part that fromString could not read is invalid and ends here.
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    return naiveDateTime(date, time);
}

} // namespace qz
