#pragma once

#include <QString>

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
struct Translation
{
    QString sql;
    QString dropTarget; // the unbracketed name after DROP TABLE, or empty
};

Translation translate(const QString &jetSql);

// Quotes a name for SQLite: "name" with inner quotes doubled.
QString quoteIdentifier(const QString &name);

} // namespace db::jet
