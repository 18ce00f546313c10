/*
 * Cuts SQL text into adjoining tokens in one pass from left to right, choosing each token's type
 * from its first one or two characters and the dialect. Tokens hold offsets, not text, so the
 * caller must keep the SQL to read them. Quoted texts and names share one scanner for their end,
 * and a "#" starts a date only if jetDateLiteral() can read what lies before the next "#".
 */
#include "sqltokens.h"

#include "platform/base/format.h"

#include <QRegularExpression>

#include <cctype>

namespace db::sql {

bool isWordChar(unsigned char c)
{
    return std::isalnum(c) || c == '_' || c == '$' || c >= 0x80;
}

bool sameWord(std::string_view word, std::string_view keyword)
{
    if (word.size() != keyword.size())
        return false;
    for (size_t i = 0; i < word.size(); ++i) {
        // Without the cast, a byte beyond ASCII could be a negative char, for which toupper is
        // undefined. Only the word is raised to capitals, so a keyword passed in small letters
        // does not match.
        if (std::toupper(static_cast<unsigned char>(word[i])) != keyword[i])
            return false;
    }
    return true;
}

QString jetDateLiteral(const QString &content)
{
    static const QRegularExpression dateRe(QStringLiteral(
        R"(^\s*(\d{1,2})/(\d{1,2})/(\d{2,4})(?:\s+(\d{1,2}):(\d{1,2})(?::(\d{1,2}))?)?\s*$)"));
    static const QRegularExpression timeRe(
        QStringLiteral(R"(^\s*(\d{1,2}):(\d{1,2})(?::(\d{1,2}))?\s*$)"));
    if (const auto m = dateRe.match(content); m.hasMatch()) {
        int year = m.captured(3).toInt();
        // A two-digit year below 30 falls in the 2000s, the rest in the 1900s: 29 gives 2029 and
        // 30 gives 1930.
        if (m.captured(3).size() <= 2)
            year += year < 30 ? 2000 : 1900;
        const QDate date(year, m.captured(1).toInt(), m.captured(2).toInt());
        // Groups that did not take part in the match are empty and read as 0, so a date without a
        // time means midnight.
        const QTime time(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
        // The patterns check only the shape; 02/30/2024 matches but is refused here, and
        // tokenize() then treats its "#" as punctuation.
        if (!date.isValid() || !time.isValid())
            return QString();
        return qz::toStorageText(qz::naiveDateTime(date, time));
    }
    if (const auto m = timeRe.match(content); m.hasMatch()) {
        const QTime time(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
        if (!time.isValid())
            return QString();
        return qz::timeToStorageText(time);
    }
    return QString();
}

namespace {

// The end of a quoted text or name starting at `at` (its closing quote
// included; a doubled quote stands for one, but not in [brackets]), or the end.
size_t afterQuoted(std::string_view sql, size_t at)
{
    const char close = sql[at] == '[' ? ']' : sql[at];
    for (size_t i = at + 1; i < sql.size(); ++i) {
        if (sql[i] != close)
            continue;
        // In 'D''Angelo' the second of the two inner quotes is skipped and the scan goes on to the
        // last one.
        if (close != ']' && i + 1 < sql.size() && sql[i + 1] == close) {
            ++i;
            continue;
        }
        return i + 1;
    }
    return sql.size();
}

} // namespace

std::vector<Token> tokenize(std::string_view sql, Dialect dialect)
{
    std::vector<Token> out;
    out.reserve(sql.size() / 3 + 1);
    const size_t n = sql.size();
    size_t i = 0;
    // Reads as 0 past the end, so the branches can look one character ahead without checking the
    // length.
    const auto at = [&](size_t k) -> unsigned char {
        return k < n ? static_cast<unsigned char>(sql[k]) : 0;
    };
    while (i < n) {
        const unsigned char c = at(i);
        const size_t start = i;
        TokenType type = TokenType::Punct;
        if (std::isspace(c)) {
            while (i < n && std::isspace(at(i)))
                ++i;
            type = TokenType::Space;
        } else if (c == '-' && at(i + 1) == '-') {
            // The line break is left out of the comment and starts the next Space token.
            i = sql.find('\n', i);
            i = i == std::string_view::npos ? n : i;
            type = TokenType::Comment;
        } else if (c == '/' && at(i + 1) == '*') {
            i = sql.find("*/", i + 2);
            i = i == std::string_view::npos ? n : i + 2;
            type = TokenType::Comment;
        } else if (c == '\'') {
            i = afterQuoted(sql, i);
            type = TokenType::String;
        } else if (c == '[' || (dialect == Dialect::SQLite && (c == '"' || c == '`'))) {
            i = afterQuoted(sql, i);
            type = TokenType::Name;
        } else if (c == '"') {
            i = afterQuoted(sql, i);
            type = TokenType::JetString;
        } else if (c == '#' && dialect == Dialect::Jet) {
            const size_t close = sql.find('#', i + 1);
            // Steps over the "#" alone first: if no date follows, it stays a one-character Punct
            // and the text after it is cut as usual.
            ++i;
            if (close != std::string_view::npos &&
                !jetDateLiteral(QString::fromUtf8(sql.data() + start + 1, int(close - start - 1)))
                     .isEmpty()) {
                i = close + 1;
                type = TokenType::Date;
            }
        } else if (std::isdigit(c) || (c == '.' && std::isdigit(at(i + 1)))) {
            // Jet's numbers are digits and points; SQLite's run on over letters
            // and an exponent's sign, as SQLite reads them (and refuses most).
            const bool sqlite = dialect == Dialect::SQLite;
            // "1e-5" is one Number in SQLite's dialect, but 1, e, - and 5 are four tokens in
            // Jet's.
            ++i;
            while (i < n &&
                   (std::isdigit(at(i)) || at(i) == '.' ||
                    (sqlite && (isWordChar(at(i)) || ((at(i) == '+' || at(i) == '-') &&
                                                      (at(i - 1) == 'e' || at(i - 1) == 'E'))))))
                ++i;
            type = TokenType::Number;
        } else if (c == '?' || c == ':' || c == '@' || c == '$') {
            // This branch must come before the word branch: "$" is also a word character, so a
            // leading "$" would otherwise start a Word.
            ++i;
            while (i < n && isWordChar(at(i)))
                ++i;
            type = TokenType::Parameter;
        } else if (isWordChar(c)) {
            while (i < n && isWordChar(at(i)))
                ++i;
            type = TokenType::Word;
        } else {
            ++i;
        }
        // Each branch has moved i on by at least one, so the loop ends and the next token starts
        // exactly where this one stops.
        out.push_back({type, start, i});
    }
    return out;
}

} // namespace db::sql
