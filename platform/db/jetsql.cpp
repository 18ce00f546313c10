#include "jetsql.h"

#include "sqltokens.h"

#include <QStringList>

#include <vector>

namespace db::jet {

namespace {

// Done: text already translated, which no later step looks into.
enum class Tok { Space, Word, Bracket, String, Number, Date, Punct, Done };

// The text is what goes to the output. Clearing it deletes the token without shifting the indexes
// of the others, while the type stays as it was.
struct Token
{
    Tok type;
    QString text;
};

// Doubling each inner quote keeps the value inside its literal: O'Brien becomes 'O''Brien'.
QString sqlString(const QString &value)
{
    QString v = value;
    v.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + v + QLatin1Char('\'');
}

// The translation's tokens, cut by the layer's one tokenizer: a Jet "text"
// becomes a 'text', a #date# its stored form; a comment counts as blank.
std::vector<Token> tokenize(const QString &jetSql)
{
    const QByteArray utf8 = jetSql.toUtf8();
    const std::string_view sql(utf8.constData(), size_t(utf8.size()));
    const std::vector<sql::Token> cut = sql::tokenize(sql, sql::Dialect::Jet);
    std::vector<Token> out;
    out.reserve(cut.size());
    for (const sql::Token &t : cut) {
        const std::string_view bytes = t.in(sql);
        QString text = QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
        switch (t.type) {
        case sql::TokenType::Space:
        case sql::TokenType::Comment:
            out.push_back({Tok::Space, text});
            break;
        case sql::TokenType::Word:
            out.push_back({Tok::Word, text});
            break;
        case sql::TokenType::Name:
            out.push_back({Tok::Bracket, text});
            break;
        case sql::TokenType::String:
            out.push_back({Tok::String, text});
            break;
        case sql::TokenType::JetString: {
            // Jet: a string between double quotes, "" standing for one quote.
            QString value;
            bool closed = false;
            for (qsizetype k = 1; k < text.size(); ++k) {
                if (text[k] == QLatin1Char('"')) {
                    if (k + 1 < text.size() && text[k + 1] == QLatin1Char('"')) {
                        value += QLatin1Char('"');
                        ++k;
                        continue;
                    }
                    closed = true;
                    break;
                }
                value += text[k];
            }
            out.push_back({Tok::String, closed ? sqlString(value) : text});
            break;
        }
        case sql::TokenType::Date:
            out.push_back(
                {Tok::Date, sqlString(sql::jetDateLiteral(text.mid(1, text.size() - 2)))});
            break;
        case sql::TokenType::Number:
            out.push_back({Tok::Number, text});
            break;
        case sql::TokenType::Parameter:
        case sql::TokenType::Punct:
            out.push_back({Tok::Punct, text});
            break;
        }
    }
    return out;
}

// A bracketed name has another type, so a column called [Order] is not mistaken for the keyword.
bool isWord(const Token &t, const char *word)
{
    return t.type == Tok::Word && t.text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

bool isPunct(const Token &t, char c)
{
    return t.type == Tok::Punct && t.text.size() == 1 && t.text[0] == QLatin1Char(c);
}

// Index of the next token that is not blank, from i on; tokens.size() when none.
size_t nextSolid(const std::vector<Token> &tokens, size_t i)
{
    // Skips tokens of type Space and nothing else: a token whose text was cleared still stops the
    // search, unlike in previousSolid.
    while (i < tokens.size() && tokens[i].type == Tok::Space)
        ++i;
    return i;
}

// A bracket left open at the end of the input keeps its text, as does any other token.
QString unbracket(const Token &t)
{
    if (t.type == Tok::Bracket && t.text.size() >= 2 && t.text.endsWith(QLatin1Char(']')))
        return t.text.mid(1, t.text.size() - 2);
    return t.text;
}

// The column names Jet gives the items of a SELECT list starting at `select`:
// the alias after AS, or the last name of a (qualified) column. Empty when an
// item is anything else (an expression without alias, or *).
QStringList selectListNames(const std::vector<Token> &tokens, size_t select)
{
    if (select >= tokens.size() || !isWord(tokens[select], "SELECT"))
        return {};
    size_t i = nextSolid(tokens, select + 1);
    if (i < tokens.size() && (isWord(tokens[i], "DISTINCT") || isWord(tokens[i], "ALL")))
        i = nextSolid(tokens, i + 1);
    if (i < tokens.size() && isWord(tokens[i], "TOP"))
        i = nextSolid(tokens, nextSolid(tokens, i + 1) + 1);
    QStringList names;
    std::vector<const Token *> item;
    int depth = 0;
    auto finish = [&]() -> bool {
        if (item.empty())
            return false;
        const size_t n = item.size();
        if (n >= 3 && isWord(*item[n - 2], "AS") &&
            (item[n - 1]->type == Tok::Word || item[n - 1]->type == Tok::Bracket)) {
            names << unbracket(*item[n - 1]);
        } else {
            // name ( . name )*
            for (size_t k = 0; k < n; ++k) {
                const bool wantName = k % 2 == 0;
                const Token &t = *item[k];
                if (wantName && !(t.type == Tok::Word || t.type == Tok::Bracket))
                    return false;
                if (!wantName && !isPunct(t, '.'))
                    return false;
            }
            if (n % 2 == 0)
                return false;
            names << unbracket(*item[n - 1]);
        }
        item.clear();
        return true;
    };
    for (; i < tokens.size(); ++i) {
        const Token &t = tokens[i];
        if (t.type == Tok::Space || t.text.isEmpty())
            continue;
        if (isPunct(t, '('))
            ++depth;
        else if (isPunct(t, ')'))
            --depth;
        if (depth == 0 && isWord(t, "FROM"))
            return finish() ? names : QStringList();
        if (depth == 0 && isPunct(t, ',')) {
            if (!finish())
                return {};
            continue;
        }
        item.push_back(&t);
    }
    return {};
}

// A string literal with its closing quote (an even number of quotes in all).
bool isClosedString(const Token &t)
{
    return t.type == Tok::String && t.text.size() >= 2 && t.text.count(QLatin1Char('\'')) % 2 == 0;
}

// Index of the previous token that is not blank, before i; SIZE_MAX when none.
size_t previousSolid(const std::vector<Token> &tokens, size_t i)
{
    while (i > 0) {
        --i;
        // Cleared tokens are passed over like blanks, because they no longer appear in the output.
        if (tokens[i].type != Tok::Space && !tokens[i].text.isEmpty())
            return i;
    }
    return SIZE_MAX;
}

// Where the ORDER BY or GROUP BY list that starts at `from` ends.
bool endsTermList(const Token &t)
{
    // ORDER is here because an ORDER BY can follow a GROUP BY list. GROUP is tested by the caller.
    static const char *const words[] = {"HAVING",    "LIMIT",  "UNION", "EXCEPT",
                                        "INTERSECT", "WINDOW", "ORDER", "OFFSET"};
    for (const char *w : words) {
        if (isWord(t, w))
            return true;
    }
    return isPunct(t, ';');
}

// Whether the solid tokens from..to (inclusive) may be text: a plain or qualified
// column name asks isTextColumn; anything else (a call, an expression) may be.
bool mayBeText(const std::vector<Token> &tokens, const std::vector<size_t> &solid,
               const TextColumnTest &isTextColumn)
{
    // The doubtful cases answer true, so the collation is added rather than left out. A qualified
    // name has an odd number of tokens: a.b.c has five.
    if (!isTextColumn || solid.empty() || solid.size() % 2 == 0)
        return true;
    for (size_t k = 0; k < solid.size(); ++k) {
        const Token &t = tokens[solid[k]];
        const bool name = t.type == Tok::Word || t.type == Tok::Bracket;
        if (k % 2 == 0 ? !name : !isPunct(t, '.'))
            return true;
    }
    // The test receives the last name without brackets: for [Clienti].[Nome] it is asked about
    // Nome. The qualifier is not passed on.
    return isTextColumn(unbracket(tokens[solid.back()]));
}

// The value of a closed string literal, its doubled quotes made single.
QString literalValue(const Token &t)
{
    return t.text.mid(1, t.text.size() - 2).replace(QLatin1String("''"), QLatin1String("'"));
}

// Whether the operand that starts after token p stands alone before a
// comparison: p opens a condition (WHERE, AND, OR, NOT, "("...) rather than
// ending an operand that a tighter operator would join to the name.
bool opensCondition(const std::vector<Token> &tokens, size_t p)
{
    if (p == SIZE_MAX)
        return false;
    const Token &t = tokens[p];
    if (isPunct(t, '('))
        return true;
    for (const char *w : {"WHERE", "OR", "ON", "HAVING", "WHEN", "THEN", "ELSE"}) {
        if (isWord(t, w))
            return true;
    }
    if (isWord(t, "NOT"))
        return opensCondition(tokens, previousSolid(tokens, p));
    if (!isWord(t, "AND"))
        return false;
    // The AND of "x BETWEEN a AND b" joins no conditions.
    int depth = 0;
    for (size_t q = previousSolid(tokens, p); q != SIZE_MAX; q = previousSolid(tokens, q)) {
        const Token &u = tokens[q];
        if (isPunct(u, ')')) {
            ++depth;
        } else if (isPunct(u, '(')) {
            if (depth-- == 0)
                return true;
        } else if (depth == 0) {
            if (isWord(u, "BETWEEN"))
                return false;
            if (isWord(u, "AND") || isWord(u, "OR") || isWord(u, "WHERE") || isWord(u, "ON") ||
                isWord(u, "HAVING") || isWord(u, "WHEN") || isWord(u, "SELECT") || isPunct(u, ','))
                return true;
        }
    }
    return true;
}

// Whether token p (or the end) ends the comparison before it: nothing that
// binds tighter follows its right side.
bool endsComparison(const std::vector<Token> &tokens, size_t p)
{
    if (p >= tokens.size())
        return true;
    const Token &t = tokens[p];
    if (isPunct(t, ')') || isPunct(t, ';') || isPunct(t, ','))
        return true;
    for (const char *w : {"AND", "OR", "ORDER", "GROUP", "LIMIT", "HAVING", "THEN", "WHEN", "ELSE",
                          "END", "UNION", "EXCEPT", "INTERSECT"}) {
        if (isWord(t, w))
            return true;
    }
    return false;
}

// The most letters s and k an ASCII text compared through a NOCASE index may
// hold, and the most texts one comparison may list: each such letter doubles
// the spellings to look up; past these the comparison keeps its usual form.
constexpr int MaxSkLetters = 4;
constexpr int MaxSpellings = 64;

// A column with a NOCASE index, compared with ASCII text, is compared under
// NOCASE with the spellings that give the program's collation's rows (see
// nocaseSpellings), so that its index serves "=", "<>", IN and NOT IN.
void useNocaseIndexes(std::vector<Token> &tokens, const TextColumnTest &hasNocaseIndex)
{
    for (size_t i = 0; i < tokens.size(); ++i) {
        if (tokens[i].type != Tok::Word && tokens[i].type != Tok::Bracket)
            continue;
        if (!opensCondition(tokens, previousSolid(tokens, i)))
            continue;
        // The name, with its qualifiers: a.b.c
        size_t name = i;
        for (;;) {
            const size_t dot = nextSolid(tokens, name + 1);
            if (dot >= tokens.size() || !isPunct(tokens[dot], '.'))
                break;
            const size_t part = nextSolid(tokens, dot + 1);
            if (part >= tokens.size() ||
                (tokens[part].type != Tok::Word && tokens[part].type != Tok::Bracket))
                break;
            name = part;
        }
        const size_t op = nextSolid(tokens, name + 1);
        if (op >= tokens.size())
            continue;
        // "=", "<>" or "!=" written as one operator, or [NOT] IN.
        const auto punctAt = [&](size_t k, char c) {
            return k < tokens.size() && isPunct(tokens[k], c);
        };
        size_t opEnd = SIZE_MAX;
        bool negated = false, list = false;
        if (punctAt(op, '=') && !punctAt(op + 1, '=')) {
            opEnd = op;
        } else if ((punctAt(op, '<') && punctAt(op + 1, '>')) ||
                   (punctAt(op, '!') && punctAt(op + 1, '='))) {
            opEnd = op + 1;
            negated = true;
        } else if (isWord(tokens[op], "IN")) {
            opEnd = op;
            list = true;
        } else if (isWord(tokens[op], "NOT")) {
            const size_t in = nextSolid(tokens, op + 1);
            if (in < tokens.size() && isWord(tokens[in], "IN")) {
                opEnd = in;
                negated = list = true;
            }
        }
        if (opEnd == SIZE_MAX)
            continue;
        // The texts compared with: one literal, or a list of literals alone.
        std::vector<size_t> literals;
        size_t last = SIZE_MAX;
        if (list) {
            size_t k = nextSolid(tokens, opEnd + 1);
            if (k >= tokens.size() || !isPunct(tokens[k], '('))
                continue;
            for (;;) {
                const size_t item = nextSolid(tokens, k + 1);
                if (item >= tokens.size() || !isClosedString(tokens[item]))
                    break;
                literals.push_back(item);
                k = nextSolid(tokens, item + 1);
                if (k >= tokens.size())
                    break;
                if (isPunct(tokens[k], ')')) {
                    last = k;
                    break;
                }
                if (!isPunct(tokens[k], ','))
                    break;
            }
        } else {
            const size_t item = nextSolid(tokens, opEnd + 1);
            if (item < tokens.size() && isClosedString(tokens[item])) {
                literals.push_back(item);
                last = item;
            }
        }
        if (last == SIZE_MAX || !endsComparison(tokens, nextSolid(tokens, last + 1)) ||
            !hasNocaseIndex(unbracket(tokens[name])))
            continue;
        QStringList spellings;
        bool ascii = true;
        for (size_t item : literals) {
            const QStringList s = nocaseSpellings(literalValue(tokens[item]), MaxSkLetters);
            ascii = ascii && !s.isEmpty();
            spellings += s;
        }
        if (!ascii || spellings.size() > MaxSpellings)
            continue;
        for (QString &s : spellings)
            s = sqlString(s);
        QString comparison;
        if (spellings.size() == 1 && !list)
            comparison = negated ? QStringLiteral("<> ") : QStringLiteral("= ");
        else
            comparison = negated ? QStringLiteral("NOT IN (") : QStringLiteral("IN (");
        comparison += spellings.join(QLatin1String(", "));
        if (spellings.size() > 1 || list)
            comparison += QLatin1Char(')');
        tokens[name].text += QLatin1String(" COLLATE NOCASE");
        for (size_t k = op; k <= last; ++k)
            tokens[k].text.clear();
        tokens[op] = {Tok::Done, comparison};
        i = last;
    }
}

// Gives text comparisons, sorting and grouping the program's collation (see jetsql.h).
void foldTextComparisons(std::vector<Token> &tokens, const TextColumnTest &isTextColumn)
{
    const QString collate = QStringLiteral(" COLLATE ") + QLatin1String(TextCollation);
    // Runs parallel to tokens and keeps a second request for the same token from appending the
    // clause twice.
    std::vector<bool> collated(tokens.size(), false);
    // The clause becomes part of the token's own text, so isWord and isPunct no longer match that
    // token afterwards. An index equal to tokens.size() is ignored.
    auto give = [&](size_t i) {
        if (i < tokens.size() && !collated[i]) {
            tokens[i].text += collate;
            collated[i] = true;
        }
    };

    // ORDER BY and GROUP BY terms: the collation before ASC/DESC and NULLS FIRST/LAST.
    for (size_t i = 0; i < tokens.size(); ++i) {
        if (!isWord(tokens[i], "ORDER") && !isWord(tokens[i], "GROUP"))
            continue;
        const size_t by = nextSolid(tokens, i + 1);
        if (by >= tokens.size() || !isWord(tokens[by], "BY"))
            continue;
        std::vector<size_t> term; // solid tokens of the term at its own depth
        bool hasCollate = false;
        int depth = 0;
        auto finishTerm = [&] {
            // The clause must stand before the sort direction, so trailing keywords are peeled off
            // first: Nome DESC NULLS LAST leaves Nome as the token to extend.
            while (!term.empty() &&
                   (isWord(tokens[term.back()], "ASC") || isWord(tokens[term.back()], "DESC") ||
                    isWord(tokens[term.back()], "FIRST") || isWord(tokens[term.back()], "LAST") ||
                    isWord(tokens[term.back()], "NULLS")))
                term.pop_back();
            // A term that names its own collation keeps it. Closed literals are left to the last
            // pass, which handles them wherever they stand.
            if (!term.empty() && !hasCollate && !isClosedString(tokens[term.back()]) &&
                mayBeText(tokens, term, isTextColumn))
                give(term.back());
            term.clear();
            hasCollate = false;
        };
        size_t k = by + 1;
        for (; k < tokens.size(); ++k) {
            const Token &t = tokens[k];
            if (t.type == Tok::Space || t.text.isEmpty())
                continue;
            if (isPunct(t, '(')) {
                ++depth;
            } else if (isPunct(t, ')')) {
                // A closing parenthesis at depth 0 belongs to the subquery or call around this
                // list, so the list ends here.
                if (depth == 0)
                    break;
                --depth;
            } else if (depth == 0 && (endsTermList(t) || isWord(t, "GROUP"))) {
                break;
            } else if (depth == 0 && isPunct(t, ',')) {
                finishTerm();
                continue;
            }
            if (depth == 0 && isWord(t, "COLLATE"))
                hasCollate = true;
            // The opening parenthesis has already raised the depth and is not recorded, but its
            // closing one is. Upper(Nome) is therefore kept as Upper and ")", and the clause lands
            // after the ")", where it applies to the whole call.
            if (depth == 0)
                term.push_back(k); // a closing parenthesis ends a call or a group
        }
        finishTerm();
        // Resumes at the token that ended the list, since the loop adds one. An ORDER that ended a
        // GROUP BY list is thus examined in its turn.
        i = k > i ? k - 1 : i;
    }

    // x IN (...), x NOT IN (...): the list takes the collation of x.
    for (size_t i = 0; i < tokens.size(); ++i) {
        if (!isWord(tokens[i], "IN"))
            continue;
        const size_t paren = nextSolid(tokens, i + 1);
        if (paren >= tokens.size() || !isPunct(tokens[paren], '('))
            continue;
        // For Nome NOT IN (...) the search steps over NOT and reaches Nome, so the clause is
        // written between Nome and NOT.
        size_t left = previousSolid(tokens, i);
        if (left != SIZE_MAX && isWord(tokens[left], "NOT"))
            left = previousSolid(tokens, left);
        if (left == SIZE_MAX)
            continue;
        const Token &x = tokens[left];
        if (isPunct(x, ')')) {
            give(left);
        } else if (x.type == Tok::Bracket ||
                   (x.type == Tok::Word && !isWord(x, "WHERE") && !isWord(x, "AND") &&
                    !isWord(x, "OR") && !isWord(x, "NOT"))) {
            // The name, with its qualifiers: a.b.c
            std::vector<size_t> name{left};
            // Walks back over dot and name pairs, putting each pair in front so the order stays
            // that of the source: c, then b.c, then a.b.c. mayBeText relies on this alternation.
            for (size_t dot = previousSolid(tokens, left);
                 dot != SIZE_MAX && isPunct(tokens[dot], '.');) {
                const size_t part = previousSolid(tokens, dot);
                if (part == SIZE_MAX)
                    break;
                name.insert(name.begin(), {part, dot});
                dot = previousSolid(tokens, part);
            }
            if (mayBeText(tokens, name, isTextColumn))
                give(left);
        }
    }

    // Every text literal: a comparison with it takes the collation whatever the other side.
    for (size_t i = 0; i < tokens.size(); ++i) {
        // Dates have their own token type, so they get no collation here although they are quoted
        // as well.
        if (!isClosedString(tokens[i]))
            continue;
        const size_t before = previousSolid(tokens, i);
        if (before != SIZE_MAX && isWord(tokens[before], "AS"))
            continue; // a name, not a value
        give(i);
    }
}

} // namespace

// Inner double quotes are doubled, so a name such as a"b is written "a""b" and stays one
// identifier.
QString quoteIdentifier(const QString &name)
{
    QString n = name;
    n.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + n + QLatin1Char('"');
}

QStringList nocaseSpellings(const QString &value, int maxSk)
{
    std::vector<int> sk; // where an s or a k stands
    for (int i = 0; i < value.size(); ++i) {
        const char16_t c = value[i].unicode();
        if (c == 0 || c >= 0x80)
            return {};
        if (c == 's' || c == 'S' || c == 'k' || c == 'K')
            sk.push_back(i);
    }
    if (int(sk.size()) > maxSk)
        return {};
    QStringList spellings;
    for (unsigned mask = 0; mask < (1u << sk.size()); ++mask) {
        QString s = value;
        for (size_t b = 0; b < sk.size(); ++b) {
            if (mask & (1u << b)) {
                const bool isS = s[sk[b]].toLower() == QLatin1Char('s');
                s[sk[b]] = QChar(isS ? 0x017F : 0x212A);
            }
        }
        spellings << s;
    }
    return spellings;
}

Translation translate(const QString &jetSql, const TextColumnTest &isTextColumn,
                      const TextColumnTest &hasNocaseIndex)
{
    std::vector<Token> tokens = tokenize(jetSql);
    Translation result;

    const size_t first = nextSolid(tokens, 0);
    if (first < tokens.size() && isWord(tokens[first], "DROP")) {
        const size_t kw = nextSolid(tokens, first + 1);
        if (kw < tokens.size() && isWord(tokens[kw], "TABLE")) {
            const size_t name = nextSolid(tokens, kw + 1);
            size_t after = name < tokens.size() ? nextSolid(tokens, name + 1) : name;
            if (after < tokens.size() && isPunct(tokens[after], ';'))
                after = nextSolid(tokens, after + 1);
            if (name < tokens.size() && after == tokens.size() &&
                (tokens[name].type == Tok::Word || tokens[name].type == Tok::Bracket)) {
                result.dropTarget = unbracket(tokens[name]);
            }
        }
    }

    // DELETE * FROM
    if (first < tokens.size() && isWord(tokens[first], "DELETE")) {
        const size_t star = nextSolid(tokens, first + 1);
        if (star < tokens.size() && isPunct(tokens[star], '*')) {
            const size_t from = nextSolid(tokens, star + 1);
            if (from < tokens.size() && isWord(tokens[from], "FROM"))
                tokens[star].text.clear();
        }
    }

    // UPDATE t SET t.col = ... : drop the qualifier of each assignment target.
    if (first < tokens.size() && isWord(tokens[first], "UPDATE")) {
        int depth = 0;
        bool inSet = false;
        bool atTarget = false;
        for (size_t i = first + 1; i < tokens.size(); ++i) {
            const Token &t = tokens[i];
            if (isPunct(t, '('))
                ++depth;
            else if (isPunct(t, ')'))
                --depth;
            if (depth != 0)
                continue;
            if (isWord(t, "SET")) {
                inSet = atTarget = true;
                continue;
            }
            if (isWord(t, "WHERE"))
                break;
            if (inSet && isPunct(t, ',')) {
                atTarget = true;
                continue;
            }
            if (inSet && atTarget && t.type != Tok::Space) {
                atTarget = false;
                const size_t dot = nextSolid(tokens, i + 1);
                if ((t.type == Tok::Word || t.type == Tok::Bracket) && dot < tokens.size() &&
                    isPunct(tokens[dot], '.')) {
                    for (size_t k = i; k <= dot; ++k)
                        tokens[k].text.clear();
                }
            }
        }
    }

    // Left( and Right( as function calls.
    for (size_t i = 0; i < tokens.size(); ++i) {
        if (isWord(tokens[i], "LEFT") || isWord(tokens[i], "RIGHT")) {
            const size_t paren = nextSolid(tokens, i + 1);
            if (paren < tokens.size() && isPunct(tokens[paren], '('))
                tokens[i].text = QLatin1Char('[') + tokens[i].text + QLatin1Char(']');
        }
    }

    // CREATE VIEW name AS SELECT ...: Jet names each column after its field or
    // alias. SQLite, over a parenthesised join, would name some "Indirizzo:1";
    // give it Jet's names as the view's column list.
    if (first < tokens.size() && isWord(tokens[first], "CREATE")) {
        const size_t kw = nextSolid(tokens, first + 1);
        const size_t name = kw < tokens.size() ? nextSolid(tokens, kw + 1) : kw;
        const size_t as = name < tokens.size() ? nextSolid(tokens, name + 1) : name;
        if (kw < tokens.size() && isWord(tokens[kw], "VIEW") && as < tokens.size() &&
            isWord(tokens[as], "AS")) {
            const QStringList names = selectListNames(tokens, nextSolid(tokens, as + 1));
            if (!names.isEmpty()) {
                QStringList quoted;
                for (const QString &n : names)
                    quoted << quoteIdentifier(n);
                tokens[name].text +=
                    QLatin1Char('(') + quoted.join(QLatin1String(", ")) + QLatin1Char(')');
            }
        }
    }

    // SELECT [DISTINCT|ALL] TOP n: the limit goes to the end of that SELECT's scope
    // (its closing parenthesis, or the end of the statement before a final ";").
    // A SELECT of a UNION, EXCEPT or INTERSECT is limited alone: SQLite takes a
    // LIMIT after it for the whole compound, so it becomes a subquery.
    const auto isCompound = [&](const Token &t) {
        return isWord(t, "UNION") || isWord(t, "EXCEPT") || isWord(t, "INTERSECT");
    };
    // The compound that the SELECT at `select` is part of: where its part ends
    // (before the next compound word, or the compound's own ORDER BY or the end
    // of its scope), or SIZE_MAX for a SELECT alone.
    const auto partEnd = [&](size_t select) -> size_t {
        bool compound = false;
        int level = 0;
        for (size_t b = select; b-- > 0 && level >= 0;) {
            if (isPunct(tokens[b], ')'))
                ++level;
            else if (isPunct(tokens[b], '('))
                --level;
            else if (level == 0 && isCompound(tokens[b]))
                compound = true;
        }
        size_t end = SIZE_MAX, order = SIZE_MAX, f = select + 1;
        level = 0;
        for (; f < tokens.size(); ++f) {
            if (isPunct(tokens[f], '(')) {
                ++level;
            } else if (isPunct(tokens[f], ')')) {
                if (level-- == 0)
                    break;
            } else if (level == 0 && isCompound(tokens[f])) {
                end = f;
                break;
            } else if (level == 0 && (isWord(tokens[f], "ORDER") || isPunct(tokens[f], ';')) &&
                       order == SIZE_MAX) {
                order = f;
            }
        }
        if (!compound && end == SIZE_MAX)
            return SIZE_MAX;
        if (end == SIZE_MAX)
            end = order != SIZE_MAX ? order : f;
        while (end > select + 1 && tokens[end - 1].type == Tok::Space)
            --end;
        return end;
    };
    struct Pending
    {
        int depth;
        QString limit;
    };
    std::vector<Pending> pending;
    std::vector<std::pair<size_t, QString>> inserts; // insert before token index
    int depth = 0;
    for (size_t i = 0; i < tokens.size(); ++i) {
        const Token &t = tokens[i];
        if (isPunct(t, '(')) {
            ++depth;
        } else if (isPunct(t, ')')) {
            while (!pending.empty() && pending.back().depth == depth) {
                inserts.emplace_back(i, QStringLiteral(" LIMIT ") + pending.back().limit);
                pending.pop_back();
            }
            --depth;
        } else if (isWord(t, "SELECT")) {
            size_t k = nextSolid(tokens, i + 1);
            if (k < tokens.size() && (isWord(tokens[k], "DISTINCT") || isWord(tokens[k], "ALL")))
                k = nextSolid(tokens, k + 1);
            if (k < tokens.size() && isWord(tokens[k], "TOP")) {
                const size_t num = nextSolid(tokens, k + 1);
                if (num < tokens.size() && tokens[num].type == Tok::Number) {
                    if (const size_t end = partEnd(i); end != SIZE_MAX) {
                        inserts.emplace_back(i, QStringLiteral("SELECT * FROM ("));
                        inserts.emplace_back(end,
                                             QStringLiteral(" LIMIT ") + tokens[num].text + ')');
                    } else {
                        pending.push_back({depth, tokens[num].text});
                    }
                    for (size_t r = k; r <= num; ++r)
                        tokens[r].text.clear();
                    if (num + 1 < tokens.size() && tokens[num + 1].type == Tok::Space)
                        tokens[num + 1].text.clear();
                }
            }
        }
    }
    if (!pending.empty()) {
        // End of statement: before a trailing ";" and blanks.
        size_t end = tokens.size();
        while (end > 0 && (tokens[end - 1].type == Tok::Space || isPunct(tokens[end - 1], ';') ||
                           tokens[end - 1].text.isEmpty()))
            --end;
        while (!pending.empty()) {
            inserts.emplace_back(end, QStringLiteral(" LIMIT ") + pending.back().limit);
            pending.pop_back();
        }
    }

    if (first < tokens.size() &&
        (isWord(tokens[first], "SELECT") || isWord(tokens[first], "INSERT") ||
         isWord(tokens[first], "UPDATE") || isWord(tokens[first], "DELETE"))) {
        if (hasNocaseIndex)
            useNocaseIndexes(tokens, hasNocaseIndex);
        foldTextComparisons(tokens, isTextColumn);
    }

    QString out;
    out.reserve(jetSql.size() + 16);
    size_t nextInsert = 0;
    std::stable_sort(inserts.begin(), inserts.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });
    for (size_t i = 0; i <= tokens.size(); ++i) {
        while (nextInsert < inserts.size() && inserts[nextInsert].first == i)
            out += inserts[nextInsert++].second;
        if (i < tokens.size())
            out += tokens[i].text;
    }
    result.sql = out;
    return result;
}

} // namespace db::jet
