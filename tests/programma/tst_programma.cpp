// The real program, installed in a folder of its own as a user has it: its
// own entry point, its real boxes (answered by risponditore.cpp, loaded into
// it), its own end. What a user would see is read back from the log the
// answerer writes; what is left on disk from the files themselves.
#include "tests/support/printers.h"
#include "tests/support/smalldisk.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <iostream>

#include <sqlite3.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <gtest/gtest.h>

namespace {

// One line of the answerer's log after decoding. avvia() fills the four fields from the line's
// tab-separated columns in this order, and a column that is absent leaves its field empty, or zero
// for ms.
struct Evento
{
    qint64 ms = 0;  // since the program started
    QString tipo;   // BOX, DIALOGO, POPUP, MAIN, AZIONE, SCADUTO
    QString titolo; // the box's or the window's title, the popup's text
    QString testo;  // the box's text
};

// What one run of the program left behind: how the process ended and its events in log order.
// avvia() builds it, and the tests read it through di() and haMain().
struct Esito
{
    int codice = -1;
    // True when the process exited by itself, whatever its code; false when it crashed or was
    // killed at the time limit.
    bool terminato = false;
    std::vector<Evento> eventi;

    // Copies the events of one type, keeping log order, so di("BOX")[0] is the first box shown.
    // The list may be empty: a test asserts its size before it takes an index.
    std::vector<Evento> di(const char *tipo) const
    {
        std::vector<Evento> scelti;
        for (const Evento &e : eventi)
            if (e.tipo == QLatin1String(tipo))
                scelti.push_back(e);
        return scelti;
    }
    bool haMain() const { return !di("MAIN").empty(); }
    // The whole run as text, one event to a line. It is streamed into failing expectations so that
    // the message shows what the program did.
    std::string racconto() const
    {
        std::string r;
        for (const Evento &e : eventi)
            r += (e.tipo + QLatin1Char(' ') + e.titolo + QLatin1Char(' ') + e.testo).toStdString() +
                 "\n";
        return r;
    }
};

// Undoes the escaping of one log field in a single pass. The characters a, backslash, n, b become
// a, newline, b. An escaped backslash followed by n stays a backslash and an n, because the second
// backslash is consumed before n is looked at.
QString dallaRiga(const QString &campo)
{
    QString testo;
    for (qsizetype i = 0; i < campo.size(); ++i) {
        // A backslash that ends the field has nothing to escape, so it falls to the other branch
        // and is kept as it is.
        if (campo[i] == QLatin1Char('\\') && i + 1 < campo.size()) {
            const QChar c = campo[++i];
            testo += c == QLatin1Char('n')   ? QChar(QLatin1Char('\n'))
                     : c == QLatin1Char('r') ? QChar(QLatin1Char('\r'))
                     : c == QLatin1Char('t') ? QChar(QLatin1Char('\t'))
                                             : c;
        } else {
            testo += campo[i];
        }
    }
    return testo;
}

// Returns the first column of each row as text, so a count comes back as "1" and not as a number.
// A file that cannot be opened or a statement that does not compile gives an empty list.
QStringList interroga(const QString &file, const char *sql)
{
    QStringList righe;
    sqlite3 *db = nullptr;
    // Opened read-only so that looking at a file cannot create it when it is missing.
    if (sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READONLY, nullptr) ==
        SQLITE_OK) {
        sqlite3_stmt *stmt = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) == SQLITE_OK)
            while (sqlite3_step(stmt) == SQLITE_ROW)
                righe << QString::fromUtf8(
                    reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)));
        sqlite3_finalize(stmt);
    }
    // SQLite normally hands back a handle even when the open fails, so the close stands outside
    // the condition.
    sqlite3_close(db);
    return righe;
}

// Runs one or more statements on a file, creating the file if it is missing. The assertions are
// fatal for this function alone; the calling test goes on after a failure.
void esegui(const QString &file, const char *sql)
{
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(file).constData(), &db), SQLITE_OK);
    char *errore = nullptr;
    const int rc = sqlite3_exec(db, sql, nullptr, nullptr, &errore);
    // Copied before sqlite3_free, since the assertion that prints it comes after the buffer is
    // gone.
    const std::string messaggio = errore ? errore : "";
    sqlite3_free(errore);
    sqlite3_close(db);
    ASSERT_EQ(rc, SQLITE_OK) << messaggio;
}

// SHA-256 of the file's bytes. The tests take it before and after a run to show that not one byte
// was written.
QByteArray impronta(const QString &file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// The views the tests look for after a start. They are checked one by one for presence, so further
// views in the database do not matter.
const QStringList VisteDelProgramma = {
    QStringLiteral("IVA_Documenti_Articoli_Ingresso"),
    QStringLiteral("IVA_Documenti_Articoli_Uscita"),
    QStringLiteral("IVA_Partita_non_ordinata"),
    QStringLiteral("Scadenzario_Documenti"),
    QStringLiteral("VistaSuiDocumenti"),
    QStringLiteral("VistaSullePrestazioniInFattura"),
};

class Programma : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_radice.isValid());
        // Everyone may read the folders: some tests run the program as another user.
        QFile::setPermissions(m_radice.path(), QFileDevice::Permissions(0x7755));
        cartella = m_radice.filePath(QStringLiteral("Quarzel"));
        QDir().mkpath(cartella + QLatin1String("/Report"));
        QDir().mkpath(m_radice.filePath(QStringLiteral("home")));
        ASSERT_TRUE(QFile::copy(QStringLiteral(QUARZEL_PROGRAMMA), cartella + "/quarzel"));
        // Beside the program, not in the build folder, which another user may
        // not be allowed to enter (a checkout in a private home folder).
        risponditore = m_radice.filePath(QStringLiteral("risponditore.so"));
        ASSERT_TRUE(QFile::copy(QStringLiteral(QUARZEL_RISPONDITORE), risponditore));
        QFile::setPermissions(risponditore, QFileDevice::Permissions(0x7755));
        database = cartella + QLatin1String("/Quarzel.db");
        ASSERT_TRUE(QFile::copy(QStringLiteral(QUARZEL_DATABASE), database));
        QFile::setPermissions(database, QFileDevice::Permissions(0x6644));
        ASSERT_TRUE(QFile::copy(QStringLiteral("/etc/odbcinst.ini"),
                                m_radice.filePath(QStringLiteral("odbcinst.ini"))));
        origineDati(database);
    }

    // The data source "Quarzel", as the installation registers it.
    void origineDati(const QString &file)
    {
        QFile ini(m_radice.filePath(QStringLiteral("odbc.ini")));
        // Truncating lets a test call origineDati() again and replace the source that SetUp
        // registered.
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ini.write("[Quarzel]\nDescription=Connessione per il software Quarzel\nDriver=SQLite3\n"
                  "Database=" +
                  QFile::encodeName(file) + "\n");
    }

    // Runs the program until it ends by itself, with the answerer's script.
    // As another user (the system's "nobody") when the test runs as root, who
    // may write anything.
    enum class Come { Utente, AltroUtente, SupportoSolaLettura };

    // Whether the other user reaches the test's folder, with the program and
    // its answerer; it does not when a folder on the way (TMPDIR) is private.
    bool altroUtenteVede()
    {
        if (::geteuid() != 0)
            return true;
        return QProcess::execute(QStringLiteral("setpriv"),
                                 {QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                                  QStringLiteral("--clear-groups"), QStringLiteral("--"),
                                  QStringLiteral("test"), QStringLiteral("-r"), risponditore,
                                  QStringLiteral("-a"), QStringLiteral("-x"),
                                  cartella + QLatin1String("/quarzel")}) == 0;
    }

    // The short form for the common cases: the default runs as the test's own user, true asks for
    // the other one.
    Esito avvia(const QStringList &azioni = {}, bool comeAltroUtente = false)
    {
        return avvia(azioni, comeAltroUtente ? Come::AltroUtente : Come::Utente);
    }

    // What is loaded into the program before its own libraries: the answerer,
    // after the sanitizers' runtime when the program is built with them (it
    // must come first).
    QString precarica() const
    {
        QString prima = QStringLiteral(QUARZEL_PRECARICA_PRIMA);
        return prima.isEmpty() ? risponditore : prima + QLatin1Char(':') + risponditore;
    }

    // SupportoSolaLettura: the program's folder mounted read-only over itself,
    // in a mount namespace of the program's own.
    Esito avvia(const QStringList &azioni, Come come)
    {
        const QString log = m_radice.filePath(QStringLiteral("eventi-%1.log").arg(++m_avvii));
        QFile(log).open(QIODevice::WriteOnly);
        QFile::setPermissions(log, QFileDevice::Permissions(0x6666));

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("HOME"), m_radice.filePath(QStringLiteral("home")));
        env.insert(QStringLiteral("ODBCINI"), m_radice.filePath(QStringLiteral("odbc.ini")));
        env.insert(QStringLiteral("ODBCSYSINI"), m_radice.path());
        env.insert(QStringLiteral("QUARZEL_PROVA_LOG"), log);
        env.insert(QStringLiteral("QUARZEL_PROVA_AZIONI"), azioni.join(QLatin1Char(';')));
        env.remove(QStringLiteral("XDG_RUNTIME_DIR"));

        QProcess programma;
        programma.setProcessEnvironment(env);
        programma.setStandardOutputFile(QProcess::nullDevice());
        // The answerer goes into the program alone, not into the commands
        // that start it as another user or in a namespace of its own.
        QStringList comando{QStringLiteral("env"), QStringLiteral("LD_PRELOAD=") + precarica(),
                            cartella + QLatin1String("/quarzel")};
        if (come == Come::SupportoSolaLettura) {
            comando = QStringList{QStringLiteral("unshare"),
                                  QStringLiteral("-m"),
                                  QStringLiteral("sh"),
                                  QStringLiteral("-c"),
                                  QStringLiteral("mount --bind \"$1\" \"$1\" && "
                                                 "mount -o remount,ro,bind \"$1\" \"$1\" && "
                                                 "shift && exec \"$@\""),
                                  QStringLiteral("sh"),
                                  cartella} +
                      comando;
        } else if (come == Come::AltroUtente && ::geteuid() == 0) {
            comando = QStringList{QStringLiteral("setpriv"), QStringLiteral("--reuid=65534"),
                                  QStringLiteral("--regid=65534"), QStringLiteral("--clear-groups"),
                                  QStringLiteral("--")} +
                      comando;
        }
        programma.start(comando.takeFirst(), comando);
        Esito esito;
        // Without its answerer the program would wait for ever on its first
        // box: the answerer's first line comes as soon as the program's
        // application object exists.
        QElapsedTimer tempo;
        tempo.start();
        QByteArray errori;
        bool caricato = false;
        while (!programma.waitForFinished(50)) {
            errori += programma.readAllStandardError();
            caricato = caricato || QFileInfo(log).size() > 0;
            const bool mancante = errori.contains("LD_PRELOAD") || tempo.elapsed() > 20000;
            if ((!caricato && mancante) || tempo.elapsed() > 90000) {
                programma.kill();
                programma.waitForFinished();
                break;
            }
        }
        errori += programma.readAllStandardError();
        std::cerr << errori.toStdString();
        if (QFileInfo(log).size() == 0)
            ADD_FAILURE() << "the answerer " << risponditore.toStdString()
                          << " was not loaded into the program:\n"
                          << errori.toStdString();
        esito.codice = programma.exitCode();
        esito.terminato = programma.exitStatus() == QProcess::NormalExit;
        QFile file(log);
        if (file.open(QIODevice::ReadOnly)) {
            for (const QByteArray &riga : file.readAll().split('\n')) {
                if (riga.isEmpty())
                    continue;
                const QStringList campi = QString::fromUtf8(riga).split(QLatin1Char('\t'));
                esito.eventi.push_back({campi.value(0).toLongLong(), dallaRiga(campi.value(1)),
                                        dallaRiga(campi.value(2)), dallaRiga(campi.value(3))});
            }
        }
        return esito;
    }

    // Names of the schema objects of one type, such as "view", in name order.
    QStringList oggetti(const QString &file, const char *tipo)
    {
        // The temporary byte array lives until the whole call expression ends, so the pointer
        // stays valid while interroga() uses it.
        return interroga(file, QStringLiteral("SELECT name FROM sqlite_master WHERE type = '%1' "
                                              "ORDER BY name")
                                   .arg(QLatin1String(tipo))
                                   .toUtf8()
                                   .constData());
    }

    QTemporaryDir m_radice;
    QString cartella;
    QString risponditore;
    QString database;
    int m_avvii = 0;
};

// The steps that enter one new contact and save it. The lists can be joined, so a test may save
// several contacts in one run.
QStringList salvaContatto(const QString &nome)
{
    return {QStringLiteral("tool:Anagrafica"), QStringLiteral("clic:Anagrafica/Nuovo"),
            QStringLiteral("scrivi:Anagrafica/txtFields_1=") + nome,
            QStringLiteral("clic:Anagrafica/Salva"), QStringLiteral("attendi:300")};
}

const QString ContattoSalvato = QStringLiteral("Contatto aggiornato correttamente!");

TEST_F(Programma, FirstStartReachesTheMainWindowAndTheNextReportsNothing)
{
    // Nothing has created the views yet: this run starts from the database as delivered.
    const Esito primo = avvia({QStringLiteral("tool:Uscita")});
    EXPECT_EQ(primo.codice, 0);
    ASSERT_TRUE(primo.haMain()) << primo.racconto();
    EXPECT_TRUE(primo.di("BOX").empty()) << primo.racconto();
    EXPECT_TRUE(primo.di("MAIN")[0].titolo.startsWith(QLatin1String("Quarzel! v. 4.3.31")));
    for (const QString &vista : VisteDelProgramma)
        EXPECT_TRUE(oggetti(database, "view").contains(vista)) << vista.toStdString();

    // The same folder again: the database now holds what the first start made, and that must raise
    // no box.
    const Esito secondo = avvia({QStringLiteral("tool:Uscita")});
    EXPECT_TRUE(secondo.haMain()) << secondo.racconto();
    EXPECT_TRUE(secondo.di("BOX").empty()) << secondo.racconto();
}

// Closing a report before the main window is shown does not end the program.
TEST_F(Programma, StaleViewIsReportedOnceAndStartUpGoesOn)
{
    // A first run creates the views, so that the next statement has a current one to replace.
    avvia({QStringLiteral("tool:Uscita")});
    // The replacement keeps the name but has a single column, so looking for the view by name
    // alone would not notice that it is old.
    esegui(database, "DROP VIEW VistaSuiDocumenti; "
                     "CREATE VIEW VistaSuiDocumenti AS SELECT Numero FROM [Fatture Dati]");

    const Esito vecchia = avvia({QStringLiteral("tool:Uscita")});
    ASSERT_EQ(vecchia.di("BOX").size(), 1u) << vecchia.racconto();
    EXPECT_EQ(vecchia.di("BOX")[0].titolo, "Errore");
    EXPECT_TRUE(vecchia.di("BOX")[0].testo.contains(QLatin1String("Funzioni.UpgradeDB")));
    EXPECT_TRUE(vecchia.haMain()) << vecchia.racconto();
    // The box comes first in time, so the main window seen above was reached after the report.
    EXPECT_LT(vecchia.di("BOX")[0].ms, vecchia.di("MAIN")[0].ms);

    const Esito dopo = avvia({QStringLiteral("tool:Uscita")});
    EXPECT_TRUE(dopo.di("BOX").empty()) << dopo.racconto();
    EXPECT_TRUE(dopo.haMain());
    // The count is 1 when the view has the column again, which shows it was rebuilt and not just
    // reported.
    EXPECT_EQ(interroga(database, "SELECT count(*) FROM pragma_table_info('VistaSuiDocumenti') "
                                  "WHERE name = 'DirezioneContabile'"),
              QStringList{"1"});
}

TEST_F(Programma, AnotherProgramsDatabaseIsLeftUntouched)
{
    const QString estraneo = m_radice.filePath(QStringLiteral("ricette.sqlite"));
    esegui(estraneo, "CREATE TABLE Ricette (Nome TEXT); INSERT INTO Ricette VALUES ('Pesto')");
    origineDati(estraneo);
    const QByteArray prima = impronta(estraneo);

    // No steps are given: the program must end by itself once its box and the dialog after it are
    // answered.
    const Esito esito = avvia();
    EXPECT_EQ(esito.codice, 0);
    EXPECT_FALSE(esito.haMain()) << esito.racconto();
    ASSERT_EQ(esito.di("BOX").size(), 1u) << esito.racconto();
    EXPECT_EQ(esito.di("BOX")[0].titolo, "Richiesta locazione database");
    EXPECT_TRUE(esito.di("BOX")[0].testo.contains(QStringLiteral("non è un database di Quarzel!")));
    EXPECT_EQ(esito.di("DIALOGO").size(), 1u) << esito.racconto();
    EXPECT_EQ(impronta(estraneo), prima);
    // A -wal file beside the database would mean that it had been switched to write-ahead logging,
    // even if its own bytes were unchanged.
    EXPECT_FALSE(QFile::exists(estraneo + QLatin1String("-wal")));
}

// However the program ends, the database file alone holds every save; while it
// runs, so does a copy taken after a save.
class FineDelProgramma : public Programma, public ::testing::WithParamInterface<const char *>
{
};

TEST_P(FineDelProgramma, TheDatabaseFileAloneHoldsEverySave)
{
    const QString copiaInCorso = m_radice.filePath(QStringLiteral("copia-in-corso.db"));
    QStringList azioni = salvaContatto(QStringLiteral("Prima Srl"));
    // The step names source and target with ">" between them. Placed between the two saves, it
    // catches the file while the program is running and has saved one contact.
    azioni << QStringLiteral("copia:") + database + QLatin1Char('>') + copiaInCorso;
    azioni << salvaContatto(QStringLiteral("Seconda Srl"));
    const QString copiaDopoDue = m_radice.filePath(QStringLiteral("copia-dopo-due.db"));
    azioni << QStringLiteral("copia:") + database + QLatin1Char('>') + copiaDopoDue;
    azioni << QString::fromLatin1(GetParam());
    const Esito esito = avvia(azioni);
    EXPECT_EQ(esito.codice, 0) << esito.racconto();
    EXPECT_TRUE(esito.terminato);
    EXPECT_TRUE(esito.di("BOX").empty()) << esito.racconto();
    // Two popups, one for each save; the fatal check protects the index below.
    ASSERT_EQ(esito.di("POPUP").size(), 2u) << esito.racconto();
    EXPECT_EQ(esito.di("POPUP")[1].titolo, ContattoSalvato);

    // Rows still waiting in a -wal file would be missing from a copy of the database file alone.
    // SQLite removes both side files when the last connection closes in good order.
    EXPECT_FALSE(QFile::exists(database + QLatin1String("-wal")));
    EXPECT_FALSE(QFile::exists(database + QLatin1String("-shm")));
    const QString copia = m_radice.filePath(QStringLiteral("copia.db"));
    // The main file is copied without companions, and the rows are read from that copy.
    ASSERT_TRUE(QFile::copy(database, copia));
    EXPECT_EQ(interroga(copia, "SELECT RagioneSociale FROM [Elenco Contatti] ORDER BY 1"),
              (QStringList{"Prima Srl", "Seconda Srl"}));
    for (const QString &vista : VisteDelProgramma)
        EXPECT_TRUE(oggetti(copia, "view").contains(vista)) << vista.toStdString();
    EXPECT_EQ(interroga(copiaInCorso, "SELECT RagioneSociale FROM [Elenco Contatti]"),
              QStringList{"Prima Srl"});
    // The lists read again after the first save do not hold the second back.
    EXPECT_EQ(interroga(copiaDopoDue, "SELECT RagioneSociale FROM [Elenco Contatti] ORDER BY 1"),
              (QStringList{"Prima Srl", "Seconda Srl"}));
}

INSTANTIATE_TEST_SUITE_P(Uscita, FineDelProgramma,
                         ::testing::Values("tool:Uscita", "chiudi", "termina"),
                         [](const auto &caso) {
                             const std::string azione = caso.param;
                             return azione == "tool:Uscita" ? std::string("ToolUscita")
                                    : azione == "chiudi"    ? std::string("ChiusuraDellaFinestra")
                                                            : std::string("SIGTERM");
                         });

// A database the user may read but not write: one notice, then the program
// works on it and a save says that nothing was written.
TEST_F(Programma, ReadOnlyDatabaseOpensAfterOneNotice)
{
    if (!altroUtenteVede())
        GTEST_SKIP() << "the system's user nobody cannot enter " << m_radice.path().toStdString()
                     << ": a folder on the way is private; set TMPDIR to one everyone may enter";
    avvia({QStringLiteral("tool:Uscita")}); // the views, made while it could be written
    const QByteArray prima = impronta(database);
    if (::geteuid() != 0)
        QFile::setPermissions(cartella, QFileDevice::Permissions(0x5555));
    QStringList azioni = salvaContatto(QStringLiteral("Terza Srl"));
    azioni << QStringLiteral("tool:Uscita");
    const Esito esito = avvia(azioni, true);
    QFile::setPermissions(cartella, QFileDevice::Permissions(0x7755));

    ASSERT_TRUE(esito.haMain()) << esito.racconto();
    const std::vector<Evento> box = esito.di("BOX");
    ASSERT_EQ(box.size(), 2u) << esito.racconto();
    EXPECT_TRUE(box[0].testo.startsWith(QStringLiteral("Il database è aperto in sola lettura: ")))
        << esito.racconto();
    EXPECT_LT(box[0].ms, esito.di("MAIN")[0].ms);
    EXPECT_EQ(box[1].titolo, "Errore");
    EXPECT_TRUE(box[1].testo.contains(QStringLiteral("sola lettura"))) << esito.racconto();
    EXPECT_EQ(impronta(database), prima);
}

TEST_F(Programma, DatabaseOnAReadOnlyMediumOpensAfterOneNotice)
{
    // A trial mount in a throwaway namespace. It fails without the needed rights or tools, as in
    // many containers, and the test is then skipped, not failed.
    if (QProcess::execute(QStringLiteral("unshare"),
                          {QStringLiteral("-m"), QStringLiteral("sh"), QStringLiteral("-c"),
                           QStringLiteral("mount --bind / /mnt")}) != 0)
        GTEST_SKIP() << "no mount namespace here";
    avvia({QStringLiteral("tool:Uscita")}); // the views, made while it could be written
    QStringList azioni = salvaContatto(QStringLiteral("Quinta Srl"));
    azioni << QStringLiteral("tool:Uscita");
    // Taken after the first run, which may still write the views.
    const QByteArray prima = impronta(database);
    const Esito esito = avvia(azioni, Come::SupportoSolaLettura);
    ASSERT_TRUE(esito.haMain()) << esito.racconto();
    const std::vector<Evento> box = esito.di("BOX");
    ASSERT_EQ(box.size(), 2u) << esito.racconto();
    EXPECT_TRUE(box[0].testo.startsWith(QStringLiteral(
        "Il database è aperto in sola lettura: si trova su un supporto in sola lettura.")))
        << esito.racconto();
    EXPECT_TRUE(box[1].testo.contains(QStringLiteral("sola lettura"))) << esito.racconto();
    EXPECT_EQ(impronta(database), prima);
}

TEST_F(Programma, UnreadableDatabaseIsNamed)
{
    if (!altroUtenteVede())
        GTEST_SKIP() << "the system's user nobody cannot enter " << m_radice.path().toStdString()
                     << ": a folder on the way is private; set TMPDIR to one everyone may enter";
    QFile::setPermissions(database, ::geteuid() == 0
                                        ? QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                        : QFileDevice::Permissions());
    const Esito esito = avvia({}, true);
    QFile::setPermissions(database, QFileDevice::Permissions(0x6644));
    EXPECT_EQ(esito.codice, 0);
    EXPECT_FALSE(esito.haMain()) << esito.racconto();
    ASSERT_EQ(esito.di("BOX").size(), 1u) << esito.racconto();
    EXPECT_TRUE(
        esito.di("BOX")[0].testo.startsWith(QStringLiteral("Non è permesso leggere il database!")))
        << esito.racconto();
    EXPECT_TRUE(esito.di("DIALOGO").empty());
}

// Adds a second connection, held by the test process itself, whose lock lasts through the run of
// the program.
class ProgrammaBloccato : public Programma
{
protected:
    // Another program holds the database, as sqlite3 does in a transaction.
    void blocca(const char *sql)
    {
        ASSERT_EQ(sqlite3_open(QFile::encodeName(database).constData(), &m_altro), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(m_altro, sql, nullptr, nullptr, nullptr), SQLITE_OK);
    }
    void TearDown() override
    {
        if (m_altro) {
            // Ends the transaction and undoes its uncommitted rows before the connection closes
            // and the folder is removed.
            sqlite3_exec(m_altro, "ROLLBACK", nullptr, nullptr, nullptr);
            sqlite3_close(m_altro);
        }
    }
    sqlite3 *m_altro = nullptr;
};

TEST_F(ProgrammaBloccato, ADatabaseLockedAtStartIsNamed)
{
    avvia({QStringLiteral("tool:Uscita")});
    // In WAL mode BEGIN EXCLUSIVE alone still lets readers in. The exclusive locking mode, set
    // before the transaction, keeps them out as well, so the program cannot even read.
    blocca("PRAGMA locking_mode = EXCLUSIVE; BEGIN EXCLUSIVE;");
    const Esito esito = avvia();
    EXPECT_EQ(esito.codice, 0);
    EXPECT_FALSE(esito.haMain()) << esito.racconto();
    ASSERT_EQ(esito.di("BOX").size(), 1u) << esito.racconto();
    EXPECT_TRUE(esito.di("BOX")[0].testo.startsWith(
        QStringLiteral("Il database è bloccato da un altro programma!")))
        << esito.racconto();
    EXPECT_TRUE(esito.di("DIALOGO").empty());
}

// A save that meets another program's lock waits the busy time once and
// reports it once, in Italian.
TEST_F(ProgrammaBloccato, ASaveMeetingALockWaitsOnceAndReportsOnce)
{
    avvia({QStringLiteral("tool:Uscita")});
    // BEGIN IMMEDIATE takes the write lock but lets others read, so the start goes through and the
    // save is the first to be held up.
    blocca("BEGIN IMMEDIATE; INSERT INTO [Elenco Causali] (Causale) VALUES ('x');");
    QStringList azioni = salvaContatto(QStringLiteral("Quarta Srl"));
    azioni << QStringLiteral("attendi:1000") << QStringLiteral("tool:Uscita");
    const Esito esito = avvia(azioni);
    ASSERT_TRUE(esito.haMain()) << esito.racconto();
    const std::vector<Evento> box = esito.di("BOX");
    ASSERT_EQ(box.size(), 1u) << esito.racconto();
    EXPECT_TRUE(box[0].testo.contains(
        QStringLiteral("Error.Description : Il database è bloccato da un altro programma")))
        << esito.racconto();
    // The time of the click on Salva, from which the wait is measured.
    qint64 salva = 0;
    for (const Evento &e : esito.di("AZIONE"))
        if (e.titolo == QLatin1String("clic:Anagrafica/Salva"))
            salva = e.ms;
    // A click at 3000 and a box at 8000 are 5000 ms apart and pass. Below 4500 the save would not
    // have waited; two waits of 4501 or more would come to at least 9002 and break the upper
    // bound.
    EXPECT_GE(box[0].ms - salva, 4500);
    EXPECT_LE(box[0].ms - salva, 9000); // once the busy time, not once per statement
}

// A database whose disk is full at start-up cannot even be read: the user is
// told so, and is not sent to choose the data source again.
TEST_F(Programma, ADatabaseOnAFullDiskIsNamed)
{
    avvia({QStringLiteral("tool:Uscita")}); // the views, made while there was room
    const QString disco = m_radice.filePath(QStringLiteral("disco"));
    ASSERT_TRUE(QDir().mkpath(disco));
    const testdisk::SmallDisk piccolo(disco, 1 << 20);
    if (!piccolo.mounted())
        GTEST_SKIP() << "cannot mount a small tmpfs here (" << piccolo.whyNot() << ")";
    const QString pieno = disco + QLatin1String("/Quarzel.db");
    ASSERT_TRUE(QFile::copy(database, pieno));
    origineDati(pieno);
    QFile riempitivo(disco + QLatin1String("/riempitivo"));
    ASSERT_TRUE(riempitivo.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
    testdisk::fillUp(riempitivo);
    riempitivo.close();

    const Esito esito = avvia();
    EXPECT_EQ(esito.codice, 0);
    EXPECT_FALSE(esito.haMain()) << esito.racconto();
    ASSERT_EQ(esito.di("BOX").size(), 1u) << esito.racconto();
    EXPECT_TRUE(
        esito.di("BOX")[0].testo.startsWith(QStringLiteral("Il disco del database è pieno!")))
        << esito.racconto();
    EXPECT_TRUE(esito.di("BOX")[0].testo.contains(pieno)) << esito.racconto();
    EXPECT_TRUE(esito.di("DIALOGO").empty()) << esito.racconto();
}

// Copies the user made beside the settings file are left alone at start-up;
// a temporary file of a write cut short goes.
TEST_F(Programma, StartUpRemovesOnlyTheSettingsStoresOwnLeftovers)
{
    const QStringList copie{QStringLiteral("quarzel.ini.Backup"),
                            QStringLiteral("quarzel.ini.bak123"),
                            QStringLiteral("quarzel.ini.backup")};
    const QString avanzo = QStringLiteral("quarzel.ini.~qztmp~Xy12Ab");
    for (const QString &nome : copie + QStringList{avanzo}) {
        QFile f(cartella + QLatin1Char('/') + nome);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[SetUp]\nOpenTimes=" + nome.toUtf8() + "\n");
    }
    const Esito esito = avvia({QStringLiteral("tool:Uscita")});
    ASSERT_TRUE(esito.haMain()) << esito.racconto();
    for (const QString &nome : copie) {
        QFile f(cartella + QLatin1Char('/') + nome);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << nome.toStdString();
        EXPECT_EQ(f.readAll(), "[SetUp]\nOpenTimes=" + nome.toUtf8() + "\n");
    }
    EXPECT_FALSE(QFile::exists(cartella + QLatin1Char('/') + avanzo));
}

// The program's folder, and so its settings file, on a small disk of its own
// that is full; the database in another folder, with room.
class ProgrammaSuDiscoPieno : public Programma
{
protected:
    void SetUp() override
    {
        Programma::SetUp();
        if (HasFatalFailure())
            return;
        const QString dati = m_radice.filePath(QStringLiteral("dati"));
        ASSERT_TRUE(QDir().mkpath(dati));
        ASSERT_TRUE(QFile::rename(database, dati + QLatin1String("/Quarzel.db")));
        database = dati + QLatin1String("/Quarzel.db");
        origineDati(database);
        ASSERT_TRUE(QFile::remove(cartella + QLatin1String("/quarzel")));
        // Room for the program and 2 MB more, filled later.
        const qint64 spazio = QFileInfo(QStringLiteral(QUARZEL_PROGRAMMA)).size() + (2 << 20);
        m_disco = std::make_unique<testdisk::SmallDisk>(cartella, spazio);
        if (!m_disco->mounted())
            GTEST_SKIP() << "cannot mount a small tmpfs here (" << m_disco->whyNot()
                         << "): the window tests cover the same paths through the write limit";
        QFile::setPermissions(cartella, QFileDevice::Permissions(0x7755));
        ASSERT_TRUE(QFile::copy(QStringLiteral(QUARZEL_PROGRAMMA), cartella + "/quarzel"));
        QDir().mkpath(cartella + QLatin1String("/Report"));
    }

    void TearDown() override
    {
        m_disco.reset();
        Programma::TearDown();
    }

    // Fills the disk to the last byte.
    void riempi()
    {
        QFile riempitivo(cartella + QLatin1String("/riempitivo"));
        ASSERT_TRUE(riempitivo.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        testdisk::fillUp(riempitivo);
    }

    std::unique_ptr<testdisk::SmallDisk> m_disco;
};

// The schedule's days cannot be stored: the list is shown all the same and the
// program goes on to its ordinary end, its files closed. A margin changed in
// the settings window is said to be lost, once.
TEST_F(ProgrammaSuDiscoPieno, TheWorkGoesOnWhenTheSettingsCannotBeWritten)
{
    const Esito primo = avvia({QStringLiteral("tool:Uscita")});
    ASSERT_TRUE(primo.haMain()) << primo.racconto();
    const QString impostazioni = cartella + QLatin1String("/quarzel.ini");
    const QByteArray prima = impronta(impostazioni);
    ASSERT_FALSE(prima.isEmpty());
    riempi();

    const Esito esito =
        avvia({QStringLiteral("tool:Scadenzario"), QStringLiteral("rispondi:30"),
               QStringLiteral("clic:Scadenzario/Aggiorna"), QStringLiteral("attendi:500"),
               QStringLiteral("tool:Configurazione"), QStringLiteral("scrivi:Configura/Textsx=700"),
               QStringLiteral("tool:Documenti"), QStringLiteral("attendi:500"),
               QStringLiteral("tool:Uscita")});
    EXPECT_TRUE(esito.terminato) << esito.racconto();
    EXPECT_EQ(esito.codice, 0) << esito.racconto();
    ASSERT_EQ(esito.di("DIALOGO").size(), 1u) << esito.racconto();
    EXPECT_TRUE(esito.di("BOX").empty()) << esito.racconto();
    EXPECT_EQ(esito.di("AZIONE").back().titolo, "tool:Uscita") << esito.racconto();
    ASSERT_EQ(esito.di("POPUP").size(), 1u) << esito.racconto();
    EXPECT_TRUE(esito.di("POPUP")[0].titolo.startsWith(
        QStringLiteral("Impostazioni non salvate (margini di stampa): Impossibile scrivere il "
                       "file delle impostazioni ") +
        impostazioni + QStringLiteral(": spazio esaurito sul disco")))
        << esito.racconto();
    EXPECT_EQ(impronta(impostazioni), prima);
    for (const char *avanzo : {"-wal", "-shm"})
        EXPECT_FALSE(QFile::exists(database + QLatin1String(avanzo))) << avanzo;
    EXPECT_FALSE(QFile::exists(impostazioni + QLatin1String(".lock")));
}

} // namespace
