/*
 * Checks the translation of SQL in the Jet dialect into SQL for SQLite by comparing whole output
 * strings. Tables of input and expected text go through translate, whose result also carries the
 * name of a dropped table. Two optional predicates passed to it tell which columns hold text and
 * which have a NOCASE index, and they change where a collation is added. The last test proves the
 * fact about Unicode case folding on which the NOCASE rewriting depends.
 */
#include "platform/db/jetsql.h"

#include <gtest/gtest.h>

using db::jet::translate;

namespace {

// Expected SQL with "@" standing for the program's text collation.
std::string collated(const char *sql)
{
    // Every "@" is replaced, so an expected string cannot contain a real one.
    return QString::fromUtf8(sql).replace("@", " COLLATE UNICODE_NOCASE").toStdString();
}

} // namespace

// TOP becomes a LIMIT at the end of the SELECT it belongs to: before the closing bracket of a
// subquery, before a final semicolon, before a trailing comment. In a UNION the limited SELECT is
// wrapped in a subquery, because SQLite accepts a LIMIT only after the whole compound.
TEST(JetSql, RewritesTheDialectOutsideLiterals)
{
    struct Case
    {
        const char *jet;
        const char *sqlite;
    };
    // Dates are read as month/day/year, so #03/05/2004# is 5 March, and a time alone gets the day
    // 1899-12-30. Left before a bracket is a function and is quoted as [Left], since LEFT is a
    // join keyword in SQLite; LEFT JOIN stays. The table prefix goes only from the columns
    // assigned in SET, where SQLite does not allow it, and stays in WHERE. DELETE * loses just the
    // star, which leaves two spaces.
    const Case cases[] = {
        {"SELECT TOP 1 [Elenco Contatti].[RagioneSociale] FROM [Elenco Contatti]",
         "SELECT [Elenco Contatti].[RagioneSociale] FROM [Elenco Contatti] LIMIT 1"},
        {"SELECT TOP 1 DirezioneContabile FROM [Fatture Dati]",
         "SELECT DirezioneContabile FROM [Fatture Dati] LIMIT 1"},
        {"SELECT DISTINCT TOP 5 a FROM t ORDER BY a;",
         "SELECT DISTINCT a FROM t ORDER BY a@ LIMIT 5;"},
        {"SELECT x FROM (SELECT TOP 2 x FROM t ORDER BY x) AS s",
         "SELECT x FROM (SELECT x FROM t ORDER BY x@ LIMIT 2) AS s"},
        // A TOP in a compound limits its own SELECT.
        {"SELECT TOP 1 a FROM t UNION SELECT TOP 2 b FROM u ORDER BY 1",
         "SELECT * FROM (SELECT a FROM t LIMIT 1) UNION SELECT * FROM (SELECT b FROM u LIMIT 2) "
         "ORDER BY 1@"},
        {"SELECT x FROM (SELECT a AS x FROM t UNION ALL SELECT TOP 3 b FROM u) AS s;",
         "SELECT x FROM (SELECT a AS x FROM t UNION ALL SELECT * FROM (SELECT b FROM u LIMIT 3)) "
         "AS s;"},
        {"SELECT * from [Fatture Dati] WHERE [Data] Between #03/05/2004# And #12/31/2004#",
         "SELECT * from [Fatture Dati] WHERE [Data] Between '2004-03-05 00:00:00' And "
         "'2004-12-31 00:00:00'"},
        {"SELECT * FROM t WHERE Ora = #09:07:00#",
         "SELECT * FROM t WHERE Ora = '1899-12-30 09:07:00'"},
        {"DELETE * FROM [Fatture Dati] WHERE IDFATTURA = 3",
         "DELETE  FROM [Fatture Dati] WHERE IDFATTURA = 3"},
        {"UPDATE [Fatture Dati] SET [Fatture Dati].DirezioneContabile = 1;",
         "UPDATE [Fatture Dati] SET DirezioneContabile = 1;"},
        {"UPDATE t SET t.a = 1, [t].[b] = 'x.y' WHERE t.c = 2",
         "UPDATE t SET a = 1, [b] = 'x.y'@ WHERE t.c = 2"},
        {"SELECT Max(Val((Left(Numero,4)))) AS Ultimo, Val(Right(Numero,4)) AS Anno",
         "SELECT Max(Val(([Left](Numero,4)))) AS Ultimo, Val([Right](Numero,4)) AS Anno"},
        {"SELECT a FROM t LEFT JOIN u ON t.id = u.id",
         "SELECT a FROM t LEFT JOIN u ON t.id = u.id"},
        {"SELECT \"it's\" AS a", "SELECT 'it''s'@ AS a"},
        // Values typed by a user stay exactly as they are.
        {"SELECT * FROM t WHERE RagioneSociale = 'D''Angelo #1 TOP 1 [x] -- Left(y)'",
         "SELECT * FROM t WHERE RagioneSociale = 'D''Angelo #1 TOP 1 [x] -- Left(y)'@"},
        {"SELECT * FROM t WHERE n = 'a''; DROP TABLE x; --'",
         "SELECT * FROM t WHERE n = 'a''; DROP TABLE x; --'@"},
        {"SELECT [TOP 1] FROM [#01/01/2004#]", "SELECT [TOP 1] FROM [#01/01/2004#]"},
        // A comment is left as it is, and a quote in it opens no text.
        {"SELECT TOP 2 a FROM t /* it's */ WHERE b = 'x' -- #01/01/2004#",
         "SELECT a FROM t /* it's */ WHERE b = 'x'@ LIMIT 2 -- #01/01/2004#"},
    };
    for (const Case &c : cases) {
        const auto t = translate(QString::fromUtf8(c.jet));
        EXPECT_EQ(t.sql.toStdString(), collated(c.sqlite)) << c.jet;
        // One input holds "DROP TABLE x" inside a literal; it must not be taken for a drop.
        EXPECT_TRUE(t.dropTarget.isEmpty()) << c.jet;
    }
}

// In a comparison the collation on the literal is enough, as SQLite applies an explicit COLLATE
// from either side. For IN it uses the collation of the left operand, so the column there needs
// one too.
TEST(JetSql, TextComparisonsSortingAndGroupingTakeTheProgramsCollation)
{
    struct Case
    {
        const char *jet;
        const char *sqlite;
    };
    // A term that names its own collation, like "c COLLATE BINARY", keeps it. An alias in quotes
    // gets none, nor does the body of a view. A literal that is never closed leaves the statement
    // as it came.
    const Case cases[] = {
        {"SELECT * FROM t WHERE (Left([Numero],2))='FA' AND x <> 'b'",
         "SELECT * FROM t WHERE ([Left]([Numero],2))='FA'@ AND x <> 'b'@"},
        {"SELECT a FROM t WHERE [T].[Tipo] IN ('Fattura', 'DDT') AND Left(n,2) NOT IN ('FA')",
         "SELECT a FROM t WHERE [T].[Tipo]@ IN ('Fattura'@, 'DDT'@) AND [Left](n,2)@ NOT IN "
         "('FA'@)"},
        {"SELECT Max(Val(Mid(Numero,3,4))) AS Ultimo FROM [Fatture Dati] GROUP BY "
         "Val(Right(Numero,4)), Proprietà HAVING (Proprietà='Uscita') ORDER BY "
         "Val(Right(Numero,4)) "
         "DESC;",
         "SELECT Max(Val(Mid(Numero,3,4))) AS Ultimo FROM [Fatture Dati] GROUP BY "
         "Val([Right](Numero,4))@, Proprietà@ HAVING (Proprietà='Uscita'@) ORDER BY "
         "Val([Right](Numero,4))@ DESC;"},
        {"SELECT a FROM t ORDER BY [Data] DESC, b NULLS LAST, c COLLATE BINARY, 2",
         "SELECT a FROM t ORDER BY [Data]@ DESC, b@ NULLS LAST, c COLLATE BINARY, 2@"},
        {"SELECT a FROM t WHERE b IN (SELECT c FROM u ORDER BY c) GROUP BY a",
         "SELECT a FROM t WHERE b@ IN (SELECT c FROM u ORDER BY c@) GROUP BY a@"},
        {"INSERT INTO t (a) VALUES ('x')", "INSERT INTO t (a) VALUES ('x'@)"},
        // Dates, numbers and names are no text to fold; the schema is never touched.
        {"SELECT 'x' AS 'y', 1 FROM t WHERE d = #01/02/2004#",
         "SELECT 'x'@ AS 'y', 1 FROM t WHERE d = '2004-01-02 00:00:00'"},
        {"CREATE VIEW v AS SELECT a FROM t WHERE b = 'x' ORDER BY a",
         "CREATE VIEW v(\"a\") AS SELECT a FROM t WHERE b = 'x' ORDER BY a"},
        {"SELECT * FROM t WHERE a = 'open", "SELECT * FROM t WHERE a = 'open"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(translate(QString::fromUtf8(c.jet)).sql.toStdString(), collated(c.sqlite))
            << c.jet;
}

TEST(JetSql, NamesThatHoldNoTextKeepTheirIndexes)
{
    // The predicate gets the bare column name, without table or brackets. IDFattura and Data
    // answer false and stay plain, because SQLite uses an index only when its collation is that of
    // the comparison. An expression such as Left(Numero, 2) is not asked about and gets the
    // collation.
    const auto text = [](const QString &name) { return name == QLatin1String("Numero"); };
    EXPECT_EQ(translate(QStringLiteral("SELECT * FROM t WHERE t.IDFattura IN (1, 2) AND Numero IN "
                                       "('a') ORDER BY [T].[Data] DESC, Numero, Left(Numero, 2)"),
                        text)
                  .sql.toStdString(),
              collated("SELECT * FROM t WHERE t.IDFattura IN (1, 2) AND Numero@ IN ('a'@) ORDER BY "
                       "[T].[Data] DESC, Numero@, [Left](Numero, 2)@"));
}

// The target comes without brackets or semicolon, and the keywords match in any case.
TEST(JetSql, ReportsDropTableTargets)
{
    EXPECT_EQ(translate(QStringLiteral("DROP TABLE [Vista sui documenti]")).dropTarget,
              "Vista sui documenti");
    EXPECT_EQ(translate(QStringLiteral("DROP TABLE [Elenco Unità di misura]")).dropTarget,
              QString::fromUtf8("Elenco Unità di misura"));
    EXPECT_EQ(translate(QStringLiteral("drop table Scadenzario_Documenti;")).dropTarget,
              "Scadenzario_Documenti");
    // Anything more than one name is not a plain drop.
    EXPECT_TRUE(translate(QStringLiteral("DROP TABLE a; DROP TABLE b")).dropTarget.isEmpty());
}

TEST(JetSql, LeavesAnInvalidDateLiteralForTheEngineToRefuse)
{
    // 30 February does not exist. Passing the literal on unchanged leads to an error from the
    // engine instead of a comparison with some other date.
    EXPECT_EQ(translate(QStringLiteral("SELECT #02/30/2004#")).sql, "SELECT #02/30/2004#");
}

TEST(JetSql, ViewsGetTheColumnNamesJetGivesThem)
{
    // A plain column gives its name without the table, so [T].Numero becomes "Numero"; an alias
    // takes precedence over the expression before it.
    EXPECT_EQ(translate(QStringLiteral(
                            "CREATE VIEW v AS SELECT [T].Numero, u.[Città], x AS [GG mancanti], "
                            "(a * -1 * b)  as IVA_Storno, [Proprietà]='Ingresso' AS Proprieta "
                            "FROM T, u"))
                  .sql,
              QString::fromUtf8(
                  "CREATE VIEW v(\"Numero\", \"Città\", \"GG mancanti\", \"IVA_Storno\", "
                  "\"Proprieta\") AS SELECT [T].Numero, u.[Città], x AS [GG mancanti], "
                  "(a * -1 * b)  as IVA_Storno, [Proprietà]='Ingresso' AS Proprieta FROM T, u"));
    // An expression without a name, or *, leaves the naming to the engine.
    EXPECT_EQ(translate(QStringLiteral("CREATE VIEW v AS SELECT a + 1 FROM t")).sql,
              "CREATE VIEW v AS SELECT a + 1 FROM t");
    // The number of columns behind * cannot be told from the text, and SQLite refuses to use a
    // view whose name list has a different length.
    EXPECT_EQ(translate(QStringLiteral("CREATE VIEW v AS SELECT * FROM t")).sql,
              "CREATE VIEW v AS SELECT * FROM t");
}

// An index with NOCASE serves only comparisons made under NOCASE, which folds the 26 ASCII letters
// and nothing else. The rewriting keeps the matches of the program's collation by listing the
// spellings NOCASE would miss.
TEST(JetSql, AsciiLookupsOnNocaseIndexedColumnsUseTheIndex)
{
    // Stands for the schema: only these two columns have such an index, so Descrizione keeps the
    // usual form.
    const auto indexed = [](const QString &name) {
        return name == QLatin1String("Numero") || name == QLatin1String("Codice");
    };
    struct Case
    {
        const char *jet;
        // Each s or k doubles the spellings: 'a''sK' has two and gives four, 'S' gives two, while
        // 'sksks' would give 32 and is left alone. In UPDATE the "=" after SET assigns and does
        // not compare, so only the WHERE side changes. ORDER BY keeps the program's collation,
        // since NOCASE would sort accented letters differently.
        const char *sqlite;
    };
    // "#" stands for " COLLATE NOCASE".
    const Case cases[] = {
        {"SELECT IDFattura FROM [Fatture Dati] WHERE [Numero] = '0001/2026' AND [Proprietà] = "
         "'Uscita' AND IDFattura <> 0",
         "SELECT IDFattura FROM [Fatture Dati] WHERE [Numero]# = '0001/2026' AND [Proprietà] = "
         "'Uscita'@ AND IDFattura <> 0"},
        // Each s and k also matches the long s and the Kelvin sign.
        {"SELECT * FROM t WHERE (t.Codice = 'a''sK')",
         "SELECT * FROM t WHERE (t.Codice# IN ('a''sK', 'a''ſK', 'a''sK', 'a''ſK'))"},
        {"SELECT * FROM t WHERE NOT Codice <> 'x' OR Numero != 'y'",
         "SELECT * FROM t WHERE NOT Codice# <> 'x' OR Numero# <> 'y'"},
        {"SELECT * FROM t WHERE Numero IN ('a', 'S') AND Codice NOT IN ('b') ORDER BY Numero",
         "SELECT * FROM t WHERE Numero# IN ('a', 'S', 'ſ') AND Codice# NOT IN ('b') ORDER BY "
         "Numero@"},
        {"UPDATE t SET Numero = 'x', Codice = 'y' WHERE Numero = 'z'",
         "UPDATE t SET Numero = 'x'@, Codice = 'y'@ WHERE Numero# = 'z'"},
        {"SELECT * FROM t WHERE Numero = ''", "SELECT * FROM t WHERE Numero# = ''"},
        // Left in the usual form: text that is not ASCII, too many s and k, a
        // column without a NOCASE index, a name inside an expression, a right
        // side that is more than one literal, another operator or collation.
        {"SELECT * FROM t WHERE Numero = 'è' AND Codice = 'sksks' AND Descrizione = 'a'",
         "SELECT * FROM t WHERE Numero = 'è'@ AND Codice = 'sksks'@ AND Descrizione = 'a'@"},
        {"SELECT * FROM t WHERE Left(Numero, 2) = 'FA' AND x || Numero = 'a' AND Numero = 'a' "
         "|| 'b' AND Numero = 'a' COLLATE BINARY AND Numero <= 'a' AND Numero == 'a'",
         "SELECT * FROM t WHERE [Left](Numero, 2) = 'FA'@ AND x || Numero = 'a'@ AND Numero = "
         "'a'@ || 'b'@ AND Numero = 'a'@ COLLATE BINARY AND Numero <= 'a'@ AND Numero == 'a'@"},
        {"SELECT * FROM t WHERE Numero IN ('a', x) AND 'a' = Numero AND a BETWEEN 'a' AND Numero "
         "= 'b'",
         "SELECT * FROM t WHERE Numero@ IN ('a'@, x) AND 'a'@ = Numero AND a BETWEEN 'a'@ AND "
         "Numero = 'b'@"},
        {"CREATE VIEW v AS SELECT a FROM t WHERE Numero = 'x'",
         "CREATE VIEW v(\"a\") AS SELECT a FROM t WHERE Numero = 'x'"},
    };
    for (const Case &c : cases) {
        // This works because no case here holds a date literal, whose "#" would be replaced too.
        const QString expected =
            QString::fromStdString(collated(c.sqlite)).replace("#", " COLLATE NOCASE");
        // The empty second argument gives no word on which columns hold text, so names in ORDER BY
        // and before IN are treated as text.
        EXPECT_EQ(translate(QString::fromUtf8(c.jet), {}, indexed).sql.toStdString(),
                  expected.toStdString())
            << c.jet;
    }
}

TEST(JetSql, OnlyLongSAndKelvinSignFoldIntoAscii)
{
    // The NOCASE spellings of an ASCII text rest on this: no other code point
    // outside ASCII folds into it under the program's collation.
    for (char32_t cp = 0x80; cp <= 0x10FFFF; ++cp) {
        // Only the few code points that fold below 0x80 reach an expectation, which keeps the walk
        // over more than a million values quick.
        if (QChar::toCaseFolded(cp) < 0x80) {
            EXPECT_TRUE(cp == 0x017F || cp == 0x212A) << std::hex << uint(cp);
        }
    }
    // The loop would also pass if nothing folded into ASCII, so these two lines check that both
    // signs really do.
    EXPECT_EQ(QChar::toCaseFolded(char32_t(0x017F)), U's');
    EXPECT_EQ(QChar::toCaseFolded(char32_t(0x212A)), U'k');
    // The second argument limits how many s and k the text may have: "Sk" has two and gives 2 x 2
    // spellings, the original first. "sks" has three and gives an empty list, as does text outside
    // ASCII, which tells the caller to use the usual form.
    EXPECT_EQ(db::jet::nocaseSpellings(QStringLiteral("Sk"), 2),
              QStringList({"Sk", "ſk", "SK", "ſK"}));
    EXPECT_TRUE(db::jet::nocaseSpellings(QStringLiteral("sks"), 2).isEmpty());
    EXPECT_TRUE(db::jet::nocaseSpellings(QString::fromUtf8("caffè"), 2).isEmpty());
}
