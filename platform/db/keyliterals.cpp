/*
 * Copies a SQL text token by token, putting ?1, ?2 and so on in place of certain whole numbers and
 * gathering their values in the same order. Quoted text, comments and words are passed over as
 * units, so digits inside them stay. Between tokens the scan remembers the parenthesis depth,
 * whether the outer FROM has passed and the last significant character.
 */
#include "keyliterals.h"

#include <cctype>
#include <charconv>
#include <cstring>

namespace db::detail {

namespace {

constexpr size_t MaxLifted = 32;
// The largest 18-digit number, 999999999999999999, is below the qint64 limit of about 9.22e18, so
// the conversion cannot overflow.
constexpr size_t MaxDigits = 18;

bool wordChar(unsigned char c)
{
    return std::isalnum(c) || c == '_' || c == '$' || c >= 0x80;
}

// Only word is folded to upper case; keyword must already be in capitals.
bool sameWord(std::string_view word, std::string_view keyword)
{
    if (word.size() != keyword.size())
        return false;
    for (size_t i = 0; i < word.size(); ++i) {
        if (std::toupper(static_cast<unsigned char>(word[i])) != keyword[i])
            return false;
    }
    return true;
}

// The end of a quoted name or text starting at `at` (its closing quote
// included; a doubled quote stands for one), or the text's end.
size_t afterQuoted(std::string_view sql, size_t at)
{
    const char close = sql[at] == '[' ? ']' : sql[at];
    for (size_t i = at + 1; i < sql.size(); ++i) {
        if (sql[i] != close)
            continue;
        // In 'it''s' the pair is stepped over and the last quote closes; a bracketed name ends at
        // its first ].
        if (close != ']' && i + 1 < sql.size() && sql[i + 1] == close) {
            ++i;
            continue;
        }
        return i + 1;
    }
    return sql.size();
}

} // namespace

LiftedQuery liftKeyLiterals(std::string_view sql)
{
    LiftedQuery unchanged{std::string(sql), {}};
    LiftedQuery lifted;
    lifted.sql.reserve(sql.size() + 8);
    // In SELECT (SELECT a FROM t) FROM u the inner FROM is met at depth 1 and does not count.
    int depth = 0;
    bool seenSelect = false, afterFrom = false;
    char previous = 0; // the last character outside spaces and comments, 0 after a word
    size_t i = 0;
    while (i < sql.size()) {
        const unsigned char c = static_cast<unsigned char>(sql[i]);
        size_t end = i + 1;
        // previous is left as it was, here and for comments, so "= 12" and "=12" are treated
        // alike.
        if (std::isspace(c)) {
            lifted.sql += char(c);
            ++i;
            continue;
        }
        if (c == '-' && i + 1 < sql.size() && sql[i + 1] == '-') {
            end = sql.find('\n', i);
            end = end == std::string_view::npos ? sql.size() : end;
            lifted.sql.append(sql.substr(i, end - i));
            i = end;
            continue;
        }
        if (c == '/' && i + 1 < sql.size() && sql[i + 1] == '*') {
            end = sql.find("*/", i + 2);
            end = end == std::string_view::npos ? sql.size() : end + 2;
            lifted.sql.append(sql.substr(i, end - i));
            i = end;
            continue;
        }
        if (c == '\'' || c == '"' || c == '`' || c == '[') {
            end = afterQuoted(sql, i);
            previous = char(c);
        } else if (c == '?' || c == ':' || c == '@' || c == '$') {
            // Its own numbering could clash with ?1, ?2; such characters inside quotes are passed
            // over above.
            return unchanged; // parameters of its own
        } else if (std::isdigit(c) || (c == '.' && i + 1 < sql.size() &&
                                       std::isdigit(static_cast<unsigned char>(sql[i + 1])))) {
            // Takes 1.5e-3 or 0x1F as one token, which the digit test below then rejects as a
            // whole.
            while (end < sql.size() &&
                   (wordChar(static_cast<unsigned char>(sql[end])) || sql[end] == '.' ||
                    ((sql[end] == '+' || sql[end] == '-') &&
                     (sql[end - 1] == 'e' || sql[end - 1] == 'E'))))
                ++end;
            const std::string_view number = sql.substr(i, end - i);
            bool whole = number.size() <= MaxDigits;
            for (const char d : number)
                whole = whole && std::isdigit(static_cast<unsigned char>(d));
            qint64 value = 0;
            // WHERE a = 12 AND b = 7 becomes WHERE a = ?1 AND b = ?2 with values 12 and 7. In a =
            // -5 previous is the minus, so 5 stays.
            if (whole && afterFrom && previous == '=' && lifted.values.size() < MaxLifted &&
                std::from_chars(number.data(), number.data() + number.size(), value).ec ==
                    std::errc()) {
                lifted.values.push_back(value);
                lifted.sql += '?';
                lifted.sql += std::to_string(lifted.values.size());
                previous = '0';
                i = end;
                continue;
            }
            previous = '0';
        } else if (wordChar(c)) {
            while (end < sql.size() && wordChar(static_cast<unsigned char>(sql[end])))
                ++end;
            const std::string_view word = sql.substr(i, end - i);
            if (!seenSelect) {
                if (!sameWord(word, "SELECT"))
                    return unchanged;
                seenSelect = true;
            } else if (depth == 0 && sameWord(word, "FROM")) {
                afterFrom = true;
            }
            previous = 0;
        } else {
            if (c == '(')
                ++depth;
            else if (c == ')')
                --depth;
            // "=" alone, not part of "<=", ">=", "!=" or "==".
            const bool bare = c == '=' && (i == 0 || !std::strchr("<>!=", sql[i - 1])) &&
                              (i + 1 == sql.size() || sql[i + 1] != '=');
            // The ~ only has to differ from =, so that in a >= 5 the number stays in the text.
            previous = c == '=' && !bare ? '~' : char(c);
        }
        lifted.sql.append(sql.substr(i, end - i));
        i = end;
    }
    if (lifted.values.empty())
        return unchanged;
    return lifted;
}

} // namespace db::detail
