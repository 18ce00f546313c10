#pragma once

// Internal to the database layer: the one way its SQL texts are cut into
// tokens, for the translation of the Jet dialect and for every look the layer
// takes at SQLite's (the key literals it binds, the LIMIT it looks for), so
// that none of them takes a quoted text, a name or a comment for SQL.

#include <QString>

#include <string_view>
#include <vector>

namespace db::sql {

enum class Dialect { Jet, SQLite };

enum class TokenType {
    Space,
    Comment,   // -- to the end of the line, /* ... */
    Word,      // a keyword or a bare name
    Name,      // [name]; in SQLite's dialect also "name" and `name`
    String,    // 'text', '' standing for a quote
    JetString, // Jet: "text", "" standing for a quote
    Date,      // Jet: #mm/dd/yyyy [hh:nn[:ss]]# or #hh:nn[:ss]#
    Number,
    Parameter, // ?, ?NNN, :name, @name, $name
    Punct,     // any other character, one at a time
};

struct Token
{
    TokenType type;
    size_t begin;
    size_t end;
    std::string_view in(std::string_view sql) const { return sql.substr(begin, end - begin); }
};

// Cuts UTF-8 SQL into tokens that cover it whole, in order. A text, name or
// comment left open runs to the end. A "#" that opens no date is a Punct.
std::vector<Token> tokenize(std::string_view sql, Dialect dialect);

// Letters, digits, "_", "$" and every byte of a character beyond ASCII.
bool isWordChar(unsigned char c);
// Whether a word is the keyword, without regard to case (keyword in capitals).
bool sameWord(std::string_view word, std::string_view keyword);

// The stored date-time of a Jet date literal's content (between the "#"s):
// mm/dd/yyyy, optionally with a time, or a time alone; empty when it is none.
QString jetDateLiteral(const QString &content);

} // namespace db::sql
