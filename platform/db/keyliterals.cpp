/*
 * Rebuilds the query token by token into a second text, swapping qualifying numbers for numbered
 * placeholders and collecting their values in the same order. Three pieces of state decide what
 * qualifies: the parenthesis depth, whether the outer FROM has passed, and the last significant
 * character. The copy made at the start is returned when the text is no SELECT, has its own
 * parameters or yields no number, so a caller gets either a complete rewrite or the original.
 */
#include "keyliterals.h"

#include "sqltokens.h"

#include <cctype>
#include <charconv>
#include <cstring>

namespace db::detail {

namespace {

constexpr size_t MaxLifted = 32;
// The largest qint64 has 19 digits, so a number of up to 18 cannot overflow in from_chars.
constexpr size_t MaxDigits = 18;

} // namespace

LiftedQuery liftKeyLiterals(std::string_view sql)
{
    LiftedQuery unchanged{std::string(sql), {}};
    LiftedQuery lifted;
    lifted.sql.reserve(sql.size() + 8);
    int depth = 0;
    bool seenSelect = false, afterFrom = false;
    char previous = 0; // the last character outside spaces and comments, 0 after a word
    for (const sql::Token &t : sql::tokenize(sql, sql::Dialect::SQLite)) {
        const std::string_view text = t.in(sql);
        switch (t.type) {
        case sql::TokenType::Space:
        case sql::TokenType::Comment:
            break;
        case sql::TokenType::String:
        case sql::TokenType::Name:
        case sql::TokenType::JetString:
        case sql::TokenType::Date:
            previous = text[0];
            break;
        case sql::TokenType::Parameter:
            return unchanged; // parameters of its own
        case sql::TokenType::Number: {
            bool whole = text.size() <= MaxDigits;
            for (const char d : text)
                whole = whole && std::isdigit(static_cast<unsigned char>(d));
            qint64 value = 0;
            // "SELECT a FROM t WHERE k = 12 AND n = 7" becomes "... k = ?1 AND n = ?2" with the
            // values 12 and 7. In "k = -5" the previous character is the minus sign, and "1.5" is
            // not all digits, so both stay in the text.
            if (whole && afterFrom && previous == '=' && lifted.values.size() < MaxLifted &&
                std::from_chars(text.data(), text.data() + text.size(), value).ec == std::errc()) {
                lifted.values.push_back(value);
                lifted.sql += '?';
                lifted.sql += std::to_string(lifted.values.size());
                previous = '0';
                // Goes on to the next token, past the append below, which would put the number
                // itself after its placeholder.
                continue;
            }
            previous = '0';
            break;
        }
        case sql::TokenType::Word:
            if (!seenSelect) {
                if (!sql::sameWord(text, "SELECT"))
                    return unchanged;
                seenSelect = true;
            } else if (depth == 0 && sql::sameWord(text, "FROM")) {
                afterFrom = true;
            }
            previous = 0;
            break;
        case sql::TokenType::Punct: {
            const char c = text[0];
            const size_t i = t.begin;
            if (c == '(')
                ++depth;
            else if (c == ')')
                --depth;
            // "=" alone, not part of "<=", ">=", "!=" or "==".
            const bool bare = c == '=' && (i == 0 || !std::strchr("<>!=", sql[i - 1])) &&
                              (i + 1 == sql.size() || sql[i + 1] != '=');
            // "~" stands for an equals sign that belongs to a longer operator, so that the number
            // after it is not taken for a plain comparison.
            previous = c == '=' && !bare ? '~' : c;
            break;
        }
        }
        lifted.sql.append(text);
    }
    if (lifted.values.empty())
        return unchanged;
    return lifted;
}

} // namespace db::detail
