#include "apridatabase.h"

#include "errormode.h"
#include "funzioni.h"
#include "globals.h"
#include "installazione.h"
#include "sharedform.h"

#include "platform/base/apppaths.h"
#include "platform/base/clock.h"
#include "platform/base/format.h"
#include "platform/db/dberror.h"

#include <QDir>

#include <odbcinst.h>

#include <cmath>

namespace {

// The stored count as a 16-bit integer: anything that is not a number, or does
// not fit, counts as 0.
qint16 ContatoreAvvii(const QString &testo)
{
    const std::optional<double> numero = qz::parseNumber(testo);
    if (!numero)
        return 0;
    const double intero = std::nearbyint(*numero); // halves to the even neighbour, as CInt
    // Written as a negated range so that NaN, which fails both comparisons, is rejected too.
    // 32767.4 rounds to 32767 and passes; 32767.5 rounds to 32768 and gives 0.
    if (!(intero >= -32768.0 && intero <= 32767.0))
        return 0;
    return qint16(intero);
}

// Appends the installer's messages to azione, as in "azione (first; second)", or returns azione
// alone when there are none. The ODBC installer numbers its errors from 1 to 8, hence the loop
// bounds.
QString ErroreInstaller(const QString &azione)
{
    QString dettagli;
    for (WORD i = 1; i <= 8; ++i) {
        DWORD codice = 0;
        char messaggio[SQL_MAX_MESSAGE_LENGTH] = {};
        WORD lunghezza = 0;
        const RETCODE rc =
            SQLInstallerError(i, &codice, messaggio, WORD(sizeof messaggio), &lunghezza);
        if (rc != SQL_SUCCESS && rc != SQL_SUCCESS_WITH_INFO)
            break;
        if (!dettagli.isEmpty())
            dettagli += QLatin1String("; ");
        dettagli += QString::fromLocal8Bit(messaggio);
    }
    if (dettagli.isEmpty())
        return azione;
    return azione + QLatin1String(" (") + dettagli + QLatin1Char(')');
}

// The installer writes user data sources only while in user mode; every other
// call of the program expects both user and system data sources.
class ModalitaUtente
{
public:
    ModalitaUtente() { SQLSetConfigMode(ODBC_USER_DSN); }
    ~ModalitaUtente() { SQLSetConfigMode(ODBC_BOTH_DSN); }
    ModalitaUtente(const ModalitaUtente &) = delete;
    ModalitaUtente &operator=(const ModalitaUtente &) = delete;
};

std::optional<db::DbError> &erroreApertura()
{
    static std::optional<db::DbError> errore;
    return errore;
}

} // namespace

const std::optional<db::DbError> &ErroreAperturaDatabase()
{
    return erroreApertura();
}

QString StringaConnessioneDSN(const QString &dsn)
{
    return QLatin1String("DSN=") + dsn + QLatin1String(";pwd=") + PasswordDatabase() +
           QLatin1String(";");
}

QString TimbroAvvio()
{
    // Date and time come from two reads of the clock.
    const QString data = qz::formatDate(qz::now().date(), QStringLiteral("dd/mm/yyyy"));
    const QString ora = qz::formatDate(qz::now(), QStringLiteral("hh.mm"));
    return data + QLatin1Char(' ') + ora;
}

void ApriDatabase()
{
    ErrorMode onError(OnError::Ignore, QStringLiteral("Funzioni"), QStringLiteral("ApriDatabase"));
    onError.run([&] { QDir().mkpath(qz::appDir() + QLatin1String("/Export/")); });
    onError.run([&] { NomeDSN = QStringLiteral("Quarzel"); });
    onError.run([&] { StringaConnessione = StringaConnessioneDSN(NomeDSN); });
    onError.run([&] {
        Connessione = db::Connection();
        erroreApertura().reset();
        try {
            Connessione.open(StringaConnessione, QString(), QString(), -1);
        } catch (const db::DbError &e) {
            erroreApertura() = e;
            throw;
        }
    });
    onError.run([&] {
        SharedForm::VX_ini_1().setFileName(qz::appDir() + QLatin1Char('/') + qz::appBaseName() +
                                           QLatin1String(".ini"));
    });
    onError.run([&] {
        const ini::IniFile &impostazioni = SharedForm::VX_ini_1();
        impostazioni.removeStaleTemporaryFiles();
        // Said once here: every later write of the settings would fail without a word.
        const QString problema = impostazioni.problem();
        if (!problema.isEmpty())
            MostraErroreCritico(problema);
    });

    qint16 conteggio = 0;
    onError.run([&] {
        conteggio = ContatoreAvvii(
            SharedForm::VX_ini_1().readKey(QStringLiteral("SetUp"), QStringLiteral("OpenTimes")));
    });
    if (conteggio < 32767)
        ++conteggio;

    // The start's own keys go to the file together: one replacement of the
    // file, which waits for the disk, instead of one for each.
    QList<std::pair<QString, QString>> avvio;
    if (conteggio == 1) {
        onError.run([&] { ScriviReportInfoDefault(); });
        avvio.append({QStringLiteral("DInst"), TimbroAvvio()});
    }
    avvio.append({QStringLiteral("OpenTimes"), QString::number(conteggio)});
    avvio.append({QStringLiteral("LastOpenDate"), TimbroAvvio()});
    onError.run([&] { SharedForm::VX_ini_1().writeKeys(QStringLiteral("SetUp"), avvio); });
}

std::optional<QString> PercorsoDatabaseDSN(const QString &dsn)
{
    return db::resolveDsn(dsn);
}

bool DriverODBCInstallato(const QString &driver)
{
    // A list of names, each ended by a NUL, the whole ended by a second NUL.
    char elenco[16384] = {};
    WORD lunghezza = 0;
    // The size passed leaves out the last byte, which stays 0 from the initialiser and ends the
    // list even when the buffer is full.
    if (!SQLGetInstalledDrivers(elenco, WORD(sizeof elenco - 1), &lunghezza))
        return false;
    const QByteArray cercato = driver.toLocal8Bit();
    // Steps from name to name: after "AB" it advances 3 bytes, over the text and its NUL, and it
    // stops at an empty name. The comparison is exact, letter case included.
    for (const char *nome = elenco; *nome; nome += qstrlen(nome) + 1) {
        if (cercato == nome)
            return true;
    }
    return false;
}

void RegistraDSNUtente(const QString &dsn, const QString &descrizione, const QString &database)
{
    if (database.trimmed().isEmpty())
        throw db::DbError(db::err::Fail, QStringLiteral("Nessun database selezionato."));
    // odbc.ini holds one key per line, so a line break would split the value; a NUL would cut
    // short the C string passed below.
    if (database.contains(QLatin1Char('\r')) || database.contains(QLatin1Char('\n')) ||
        database.contains(QChar(0)))
        throw db::DbError(db::err::Fail,
                          QStringLiteral("Il percorso del database contiene un a capo: "
                                         "spostare o rinominare il file e riprovare."));
    if (!DriverODBCInstallato())
        throw db::DbError(db::err::Fail, QStringLiteral("Il driver ODBC \"%1\" non è installato "
                                                        "(pacchetto libsqliteodbc).")
                                             .arg(QLatin1String(DriverODBC)));

    const QByteArray nome = dsn.toLocal8Bit();
    const QByteArray descrizione8 = descrizione.toLocal8Bit();
    // A relative path is resolved from the program's directory, not the current one: with /opt/x
    // as that directory, data/../a.db becomes /opt/x/a.db.
    const QByteArray percorso =
        QDir::cleanPath(QDir(qz::appDir()).absoluteFilePath(database)).toLocal8Bit();
    // Lives until the function ends, on a throw as well, so both writes happen in user mode and
    // the mode is then put back. On failure ErroreInstaller collects the messages before this
    // object's destructor calls the installer again.
    ModalitaUtente utente;
    // Writing the data source clears whatever keys an older entry of that name had.
    if (!SQLWriteDSNToIni(nome.constData(), DriverODBC))
        throw db::DbError(
            db::err::Fail,
            ErroreInstaller(QStringLiteral("Impossibile registrare l'origine dati %1").arg(dsn)));
    if (!SQLWritePrivateProfileString(nome.constData(), "Description", descrizione8.constData(),
                                      "odbc.ini") ||
        !SQLWritePrivateProfileString(nome.constData(), "Database", percorso.constData(),
                                      "odbc.ini"))
        throw db::DbError(
            db::err::Fail,
            ErroreInstaller(QStringLiteral("Impossibile scrivere l'origine dati %1").arg(dsn)));
}
