#pragma once

#include <QString>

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
struct Translation
{
    QString sql;
    QString dropTarget; // the unbracketed name after DROP TABLE, or empty
};

using TextColumnTest = std::function<bool(const QString &name)>;
Translation translate(const QString &jetSql, const TextColumnTest &isTextColumn = {});

inline constexpr char TextCollation[] = "UNICODE_NOCASE";

// Quotes a name for SQLite: "name" with inner quotes doubled.
QString quoteIdentifier(const QString &name);

} // namespace db::jet
