// The Jet functions the program's SQL calls, registered on every connection
// (the program's own, the grids' and the reports'), so that views calling them
// work wherever they are read.

#include "dberror.h"
#include "jetsql.h"
#include "sqlitehandle.h"

#include "platform/base/clock.h"
#include "platform/base/format.h"

#include <QString>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

namespace db::detail {

namespace {

Handle *handleOf(sqlite3_context *ctx)
{
    return static_cast<Handle *>(sqlite3_user_data(ctx));
}

void fail(sqlite3_context *ctx, int number, const char *message)
{
    handleOf(ctx)->functionError = number;
    sqlite3_result_error(ctx, message, -1);
}

QString textArg(sqlite3_value *v)
{
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
        return QString::number(sqlite3_value_int64(v));
    case SQLITE_FLOAT:
        return qz::plainNumber(sqlite3_value_double(v));
    default:
        return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_value_text(v)),
                                 sqlite3_value_bytes(v));
    }
}

void resultText(sqlite3_context *ctx, const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    sqlite3_result_text(ctx, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
}

bool anyNull(int argc, sqlite3_value **argv)
{
    for (int i = 0; i < argc; ++i) {
        if (sqlite3_value_type(argv[i]) == SQLITE_NULL)
            return true;
    }
    return false;
}

// A whole-number argument such as Left's length; false after reporting an error.
bool countArg(sqlite3_context *ctx, sqlite3_value *v, qint64 *out)
{
    const int type = sqlite3_value_type(v);
    double d;
    if (type == SQLITE_INTEGER || type == SQLITE_FLOAT) {
        d = sqlite3_value_double(v);
    } else {
        const auto parsed = qz::parseNumber(textArg(v));
        if (!parsed) {
            fail(ctx, err::TypeMismatch, "Tipo non corrispondente");
            return false;
        }
        d = *parsed;
    }
    if (!std::isfinite(d) || std::fabs(d) > 2147483647.0) {
        fail(ctx, err::Overflow, "Overflow");
        return false;
    }
    *out = qint64(std::nearbyint(d));
    return true;
}

void fnVal(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    switch (sqlite3_value_type(argv[0])) {
    case SQLITE_NULL:
        sqlite3_result_null(ctx);
        return;
    case SQLITE_INTEGER:
        sqlite3_result_int64(ctx, sqlite3_value_int64(argv[0]));
        return;
    case SQLITE_FLOAT:
        sqlite3_result_double(ctx, sqlite3_value_double(argv[0]));
        return;
    default: {
        const double v = qz::val(textArg(argv[0]));
        if (v == std::floor(v) && std::fabs(v) < 9.0e15)
            sqlite3_result_int64(ctx, qint64(v));
        else
            sqlite3_result_double(ctx, v);
    }
    }
}

// Left(text, n) and Right(text, n): n characters from one end.
template<bool FromLeft> void fnSide(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (anyNull(argc, argv))
        return sqlite3_result_null(ctx);
    qint64 n;
    if (!countArg(ctx, argv[1], &n))
        return;
    if (n < 0)
        return fail(ctx, err::InvalidCall, "Chiamata di routine o argomento non validi");
    const QString text = textArg(argv[0]);
    resultText(ctx, FromLeft ? text.left(n) : text.right(n));
}

void fnMid(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (anyNull(argc, argv))
        return sqlite3_result_null(ctx);
    qint64 start, length = -1;
    if (!countArg(ctx, argv[1], &start))
        return;
    if (argc > 2 && !countArg(ctx, argv[2], &length))
        return;
    if (start < 1 || (argc > 2 && length < 0))
        return fail(ctx, err::InvalidCall, "Chiamata di routine o argomento non validi");
    const QString text = textArg(argv[0]);
    resultText(ctx, argc > 2 ? text.mid(start - 1, length) : text.mid(start - 1));
}

void fnCInt(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    double d;
    switch (sqlite3_value_type(argv[0])) {
    case SQLITE_NULL:
        return sqlite3_result_null(ctx);
    case SQLITE_INTEGER:
    case SQLITE_FLOAT:
        d = sqlite3_value_double(argv[0]);
        break;
    default: {
        const auto parsed = qz::parseNumber(textArg(argv[0]));
        if (!parsed)
            return fail(ctx, err::TypeMismatch, "Tipo non corrispondente");
        d = *parsed;
    }
    }
    const double r = std::nearbyint(d); // halves to even
    if (!std::isfinite(r) || r < -32768.0 || r > 32767.0)
        return fail(ctx, err::Overflow, "Overflow");
    sqlite3_result_int(ctx, int(r));
}

std::optional<QDateTime> dateArg(sqlite3_value *v)
{
    const int type = sqlite3_value_type(v);
    if (type == SQLITE_INTEGER || type == SQLITE_FLOAT) {
        const double days = sqlite3_value_double(v);
        if (!std::isfinite(days) || std::fabs(days) > 3.0e6)
            return std::nullopt;
        return qz::naiveDateTime(qz::zeroDate().addDays(qint64(std::floor(days))), QTime(0, 0));
    }
    return qz::parseDateTime(textArg(v));
}

// The day number of a date in the stored form, yyyy-mm-dd optionally followed by
// hh:mm or hh:mm:ss, read straight from the text; false for anything else (which
// then goes through the full date parsing).
bool storedDay(sqlite3_value *v, qint64 *day)
{
    if (sqlite3_value_type(v) != SQLITE_TEXT)
        return false;
    const auto *s = sqlite3_value_text(v);
    const int n = sqlite3_value_bytes(v);
    if (n != 10 && n != 16 && n != 19)
        return false;
    const auto digits = [s](int from, int count, int *out) {
        int value = 0;
        for (int i = from; i < from + count; ++i) {
            if (s[i] < '0' || s[i] > '9')
                return false;
            value = value * 10 + (s[i] - '0');
        }
        *out = value;
        return true;
    };
    int y, m, d, hh = 0, mm = 0, ss = 0;
    if (s[4] != '-' || s[7] != '-' || !digits(0, 4, &y) || !digits(5, 2, &m) || !digits(8, 2, &d))
        return false;
    if (n > 10) {
        if ((s[10] != ' ' && s[10] != 'T') || s[13] != ':' || !digits(11, 2, &hh) ||
            !digits(14, 2, &mm))
            return false;
        if (n == 19 && (s[16] != ':' || !digits(17, 2, &ss)))
            return false;
    }
    static const int monthDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    if (y == 0 || m < 1 || m > 12 || d < 1 || d > monthDays[m - 1] + (m == 2 && leap ? 1 : 0) ||
        hh > 23 || mm > 59 || ss > 59)
        return false;
    // Days since 1970-01-01 in the proleptic Gregorian calendar, as QDate counts them.
    const int yy = m <= 2 ? y - 1 : y;
    const int era = (yy >= 0 ? yy : yy - 399) / 400;
    const int yoe = yy - era * 400;
    const int doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    *day = qint64(era) * 146097 + doe - 719468;
    return true;
}

void fnDateDiff(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (anyNull(argc, argv))
        return sqlite3_result_null(ctx);
    // The common case, days between two stored dates, without building texts or dates.
    if (sqlite3_value_type(argv[0]) == SQLITE_TEXT && sqlite3_value_bytes(argv[0]) == 1) {
        const char unit = char(sqlite3_value_text(argv[0])[0] | 0x20);
        qint64 a, b;
        if ((unit == 'd' || unit == 'y') && storedDay(argv[1], &a) && storedDay(argv[2], &b))
            return sqlite3_result_int64(ctx, b - a);
    }
    const QString interval = textArg(argv[0]).toLower();
    const auto a = dateArg(argv[1]);
    const auto b = dateArg(argv[2]);
    if (!a || !b)
        return fail(ctx, err::TypeMismatch, "Tipo non corrispondente");
    // Days count the day boundaries between the two dates; the time of day plays no part.
    if (interval == QLatin1String("d") || interval == QLatin1String("y"))
        return sqlite3_result_int64(ctx, a->date().daysTo(b->date()));
    fail(ctx, err::InvalidCall, "Chiamata di routine o argomento non validi");
}

// Read once per statement: every row of a query sees the same moment, and the
// clock (with its time zone) is not read again for each row.
void fnNow(sqlite3_context *ctx, int, sqlite3_value **)
{
    Handle *h = handleOf(ctx);
    if (!h->nowValid) {
        h->nowText = qz::toStorageText(qz::now()).toUtf8();
        h->nowValid = true;
    }
    sqlite3_result_text(ctx, h->nowText.constData(), int(h->nowText.size()), SQLITE_TRANSIENT);
}

// Jet's LIKE ignores case, accented letters included: % any run, _ one character.
// Greedy matching with one backtrack point: linear in practice, never exponential.
bool likeMatch(const QString &pattern, const QString &text, QChar escape)
{
    enum Kind { Literal, One, Any };
    struct Item
    {
        Kind kind;
        QChar c;
    };
    std::vector<Item> items;
    for (int p = 0; p < pattern.size(); ++p) {
        const QChar pc = pattern[p];
        if (!escape.isNull() && pc == escape && p + 1 < pattern.size())
            items.push_back({Literal, pattern[++p]});
        else if (pc == QLatin1Char('%'))
            items.push_back({Any, pc});
        else if (pc == QLatin1Char('_'))
            items.push_back({One, pc});
        else
            items.push_back({Literal, pc});
    }
    size_t p = 0, t = 0, starP = SIZE_MAX, starT = 0;
    const size_t n = size_t(text.size());
    while (t < n) {
        if (p < items.size() && items[p].kind == Any) {
            starP = p++;
            starT = t;
        } else if (p < items.size() && (items[p].kind == One || items[p].c == text[qsizetype(t)])) {
            ++p;
            ++t;
        } else if (starP != SIZE_MAX) {
            p = starP + 1;
            t = ++starT;
        } else {
            return false;
        }
    }
    while (p < items.size() && items[p].kind == Any)
        ++p;
    return p == items.size();
}

void fnLike(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (anyNull(argc, argv))
        return sqlite3_result_null(ctx);
    const QString pattern = textArg(argv[0]).toCaseFolded();
    const QString text = textArg(argv[1]).toCaseFolded();
    QChar escape;
    if (argc > 2) {
        const QString e = textArg(argv[2]);
        if (e.size() != 1)
            return fail(ctx, err::InvalidCall, "Il carattere di escape deve essere uno solo");
        escape = e.toCaseFolded()[0];
    }
    sqlite3_result_int(ctx, likeMatch(pattern, text, escape) ? 1 : 0);
}

// One code point of UTF-8 text from position i on, i moved past it; a byte that
// starts no valid sequence stands for itself.
char32_t nextCodePoint(const unsigned char *s, int n, int &i)
{
    const unsigned char c = s[i];
    const int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
    if (extra == 0 || i + extra >= n) {
        ++i;
        return c;
    }
    char32_t cp = c & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
        if ((s[i + k] & 0xC0) != 0x80) {
            ++i;
            return c;
        }
        cp = (cp << 6) | (s[i + k] & 0x3F);
    }
    i += extra + 1;
    return cp;
}

// The program's text order: case folded code point by code point, so that "È"
// equals "è" and "e" stays before "è", as the registered LIKE compares.
int compareFolded(void *, int n1, const void *p1, int n2, const void *p2)
{
    const auto *a = static_cast<const unsigned char *>(p1);
    const auto *b = static_cast<const unsigned char *>(p2);
    // The bytes the two texts begin with in common compare equal: they are
    // passed over eight at a time, back to where a character begins (a byte
    // that continues none), so that what follows is read as from the start.
    const int common = std::min(n1, n2);
    int i = 0;
    for (quint64 x, y; i + 8 <= common; i += 8) {
        std::memcpy(&x, a + i, sizeof x);
        std::memcpy(&y, b + i, sizeof y);
        if (x != y)
            break;
    }
    while (i < common && a[i] == b[i])
        ++i;
    const auto continues = [](const unsigned char *t, int n, int at) {
        return at < n && (t[at] & 0xC0) == 0x80;
    };
    while (i > 0 && (continues(a, n1, i) || continues(b, n2, i)))
        --i;
    int j = i;
    while (i < n1 && j < n2) {
        char32_t x, y;
        if (a[i] < 0x80 && b[j] < 0x80) {
            x = a[i++];
            y = b[j++];
            if (x == y)
                continue;
            if (x >= 'A' && x <= 'Z')
                x += 'a' - 'A';
            if (y >= 'A' && y <= 'Z')
                y += 'a' - 'A';
        } else {
            x = QChar::toCaseFolded(nextCodePoint(a, n1, i));
            y = QChar::toCaseFolded(nextCodePoint(b, n2, j));
        }
        if (x != y)
            return x < y ? -1 : 1;
    }
    return i < n1 ? 1 : (j < n2 ? -1 : 0);
}

} // namespace

void registerFunctions(Handle *handle)
{
    struct Fn
    {
        const char *name;
        int args;
        bool deterministic;
        void (*fn)(sqlite3_context *, int, sqlite3_value **);
    };
    static const Fn functions[] = {
        {"Val", 1, true, fnVal},           {"Left", 2, true, fnSide<true>},
        {"Right", 2, true, fnSide<false>}, {"Mid", 2, true, fnMid},
        {"Mid", 3, true, fnMid},           {"CInt", 1, true, fnCInt},
        {"DateDiff", 3, true, fnDateDiff}, {"Now", 0, false, fnNow},
        {"like", 2, true, fnLike},         {"like", 3, true, fnLike},
    };
    for (const Fn &f : functions) {
        // Innocuous: the views that call them keep working with trusted_schema off.
        const int flags =
            SQLITE_UTF8 | SQLITE_INNOCUOUS | (f.deterministic ? SQLITE_DETERMINISTIC : 0);
        sqlite3_create_function_v2(handle->db, f.name, f.args, flags, handle, f.fn, nullptr,
                                   nullptr, nullptr);
    }
    sqlite3_create_collation_v2(handle->db, jet::TextCollation, SQLITE_UTF8, nullptr, compareFolded,
                                nullptr);
}

} // namespace db::detail
