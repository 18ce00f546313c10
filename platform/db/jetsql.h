#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace db::jet {

// The SQL of the program is written in the Access (Jet) dialect. translate()
// turns one statement into SQLite's, touching only what stands outside string
// literals and bracketed names, so no value typed by a user can change what a
// statement does:
//   SELECT TOP n ...        -> SELECT ... LIMIT n
//   #mm/dd/yyyy [hh:nn:ss]# -> '<stored date-time>'
//   DELETE * FROM           -> DELETE FROM
//   UPDATE [T] SET [T].c =  -> UPDATE [T] SET c =
//   Left( / Right(          -> [Left]( / [Right]( (LEFT and RIGHT are join keywords)
//   "text"                  -> 'text' (Jet reads double quotes as a string)
// "DROP TABLE name" also drops saved queries in Jet; that needs a look at the
// schema, so it is reported in dropTarget and left to the connection.
//
// Jet compares text without regard to case, accented capitals included. In a
// SELECT, INSERT, UPDATE or DELETE every text literal, the left side of each IN
// and each ORDER BY and GROUP BY term get COLLATE UNICODE_NOCASE (TextCollation,
// registered on every connection of the program), so that =, <>, IN, sorting and
// grouping treat "È" as "è" for columns and function results alike. The schema
// itself keeps SQLite's built-in NOCASE: other clients read and write the file as
// before, and no index is ever ordered by the program's own collation.
// isTextColumn, when given, tells whether a plain column name in such a term or
// before IN may hold text; a name that cannot (a date, a number) is left alone,
// so that its index still serves the sorting or the lookup.
//
// hasNocaseIndex, when given, tells whether a plain column name leads an index
// ordered by NOCASE. Such a column compared with text that is all ASCII
// ("Numero = 'FA0001/2004'", <>, IN, NOT IN) is compared under NOCASE instead,
// with the few spellings that give the same rows as the program's collation, so
// that the index serves the lookup (see nocaseSpellings).
struct Translation
{
    QString sql;
    QString dropTarget; // the unbracketed name after DROP TABLE, or empty
};

using TextColumnTest = std::function<bool(const QString &name)>;
Translation translate(const QString &jetSql, const TextColumnTest &isTextColumn = {},
                      const TextColumnTest &hasNocaseIndex = {});

// The texts that, compared under SQLite's NOCASE (which folds A-Z only), match
// exactly the texts equal to `value` under the program's collation. Under the
// program's case folding only U+017F (long s) and U+212A (Kelvin sign) fold into
// ASCII, to "s" and "k"; so for ASCII text these are the value itself and its
// spellings with "ſ" for some "s" and "K" for some "k". Empty when the value is
// not ASCII (or holds a NUL), or has more than maxSk letters s and k.
QStringList nocaseSpellings(const QString &value, int maxSk);

inline constexpr char TextCollation[] = "UNICODE_NOCASE";

// Quotes a name for SQLite: "name" with inner quotes doubled.
QString quoteIdentifier(const QString &name);

} // namespace db::jet
