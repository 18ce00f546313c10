/*
 * Builds error reports and hands them to callbacks installed from outside, so this code shows no
 * window itself. The GestioneErrore taking a DbError filters repeated locks, then calls the one
 * that formats and delivers. The callbacks and the printed address are function-local statics:
 * until a callback is set, its messages are dropped.
 */
#include "gestioneerrore.h"

#include "platform/base/azione.h"
#include "platform/db/dberror.h"

#include <QStringList>

namespace {

ErrorReportSink &reportSink()
{
    static ErrorReportSink sink;
    return sink;
}

CriticalBoxSink &boxSink()
{
    static CriticalBoxSink sink;
    return sink;
}

QString &forum()
{
    static QString address;
    return address;
}

} // namespace

QString TestoGestioneErrore(const QString &Modulo, const QString &Procedura, int Numero,
                            const QString &Sorgente, const QString &Descrizione)
{
    const QString rule(96, QLatin1Char('-'));
    const QStringList lines{
        QStringLiteral("Si è verificato un errore."),
        rule,
        QStringLiteral("Procedure         : ") + Modulo + QLatin1Char('.') + Procedura,
        QStringLiteral("Error.Source      : ") + Sorgente,
        QStringLiteral("Error.Number      : ") + QString::number(Numero),
        QStringLiteral("Error.Description : ") + Descrizione,
        rule,
        QStringLiteral("Questo messaggio è disponibile adesso negli appunti di Windows"),
        QStringLiteral("Se si desidera, puó comunicarlo ad Velorin tramite il forum:  ") + forum(),
    };
    return lines.join(QLatin1String("\r\n"));
}

void GestioneErrore(const QString &Modulo, const QString &Procedura, int Numero,
                    const QString &Sorgente, const QString &Descrizione)
{
    // An error inside the report itself is ignored.
    try {
        // The text is built inside the try as well, so a failure while formatting is swallowed
        // like one in the sink.
        const QString text = TestoGestioneErrore(Modulo, Procedura, Numero, Sorgente, Descrizione);
        if (reportSink())
            reportSink()(text);
    } catch (...) {
    }
}

void GestioneErrore(const QString &Modulo, const QString &Procedura, const db::DbError &e)
{
    // One action meets another program's lock in each of its statements: the
    // user is told once, not once per statement.
    static bool bloccoSegnalato = false;
    // Only locks are held back; an error of another cause is reported each time it occurs.
    if (e.cause() == db::DbError::Cause::Locked) {
        if (bloccoSegnalato)
            return;
        // The flag keeps what afterCurrentAction returns: on false the next lock is reported
        // again, on true locks stay silent until the callback clears it. It is set before the
        // report goes out, so a lock met while the sink is running is silent too.
        bloccoSegnalato = qz::afterCurrentAction([] { bloccoSegnalato = false; });
    }
    GestioneErrore(Modulo, Procedura, e.number(), e.source(), e.description());
}

void setErrorReportSink(ErrorReportSink sink)
{
    reportSink() = std::move(sink);
}

void setCriticalBoxSink(CriticalBoxSink sink)
{
    boxSink() = std::move(sink);
}

void MostraErroreCritico(const QString &description, const QString &title)
{
    try {
        // The sink takes the title first, the reverse of this function; an empty title is passed
        // on unchanged.
        if (boxSink())
            boxSink()(title, description);
    } catch (...) {
    }
}

void setIndirizzoForum(const QString &address)
{
    forum() = address;
}

QString IndirizzoForumSegnalazioni()
{
    return forum();
}
