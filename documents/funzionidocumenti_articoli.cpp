#include "funzionidocumenti_articoli.h"

#include "costanti.h"

#include "core/errormode.h"
#include "core/globals.h"
#include "platform/db/dberror.h"
#include "platform/db/recordset.h"

namespace {

// The columns a copied line carries over, in the order they are written.
const char *const ColonneCopiate[] = {"Codice",
                                      "Descrizione",
                                      "Quantità",
                                      "PubblicosenzaIVA",
                                      "IVA",
                                      "Note",
                                      "Sconto",
                                      "Prezzofinaleivato",
                                      "PrezzoUnitario",
                                      "IVA_calcolata",
                                      "Prezzofinalenoiva"};

// Kept in one place because SAVEPOINT, RELEASE and ROLLBACK TO must give the same name to reach
// the same savepoint.
const QString PuntoDiRipristino = QStringLiteral("SostituisciArticoli");

} // namespace

void get_Documenti(qint32 Proprieta, QVector<Documento> &DocumentiTrovati)
{
    ErrorMode onError(OnError::ReportStop, QStringLiteral("ORBELUX"),
                      QStringLiteral("Documenti.get_Documenti"));
    onError.run([&] {
        db::Recordset rs;
        rs.open("SELECT * FROM [VistaSuiDocumenti] WHERE [Proprietà] = '" +
                    get_NomeProprieta(Proprieta) + "'" +
                    " AND (Preventivo = 0 OR Preventivo Is Null)" +
                    " ORDER BY data desc , ora desc",
                Connessione, db::adOpenKeyset, db::adLockOptimistic, db::adCmdText);
        if (rs.recordCount() > 0) {
            // Read in full before the array changes, so that a failure leaves it as it was.
            QVector<qint32> id;
            rs.moveFirst();
            while (!rs.eof()) {
                id.append(rs.field(QStringLiteral("IDFattura")).toInt32());
                rs.moveNext();
            }
            rs.close();
            QVector<Documento> trovati;
            trovati.reserve(id.size());
            for (qint32 IDFattura : id)
                trovati.append(get_DocumentoBYid(IDFattura));
            DocumentiTrovati = trovati;
        }
    });
}

bool set_CopiaArticoli(qint32 IDSorgente, qint32 IDDestinazione, qint32 ModoCopia)
{
    ErrorMode onError(OnError::ReportStop, QStringLiteral("Documenti"),
                      QStringLiteral("set_CopiaArticoli"));
    // Copying nothing counts as success, so a caller that stops at the first false goes on.
    if (ModoCopia == 1)
        return true;
    return onError.run([&] {
        db::Recordset sorgente;
        sorgente.open("select * from [Fatture Prestazioni] Where IDFattura = " +
                          QString::number(IDSorgente),
                      Connessione, db::adOpenKeyset, db::adLockOptimistic, db::adCmdText);
        db::Recordset destinazione;
        destinazione.open("select * from [Fatture Prestazioni]", Connessione, db::adOpenKeyset,
                          db::adLockOptimistic, db::adCmdText);
        // A source without lines ends the run normally, so the answer is true.
        if (sorgente.recordCount() == 0)
            return;
        sorgente.moveFirst();
        while (!sorgente.eof()) {
            destinazione.addNew();
            try {
                destinazione.setField(QStringLiteral("IDFattura"), IDDestinazione);
                for (const char *colonna : ColonneCopiate) {
                    const QString nome = QString::fromUtf8(colonna);
                    destinazione.setField(nome, sorgente.field(nome));
                }
                destinazione.update();
            } catch (...) {
                // The half-filled row is dropped, then the error goes on to onError.run, which
                // ends the copy and makes the answer false. Rows already written are not undone
                // here.
                destinazione.cancelUpdate();
                throw;
            }
            sorgente.moveNext();
        }
    });
}

bool SostituisciArticoli(const QString &Numero, qint32 Proprieta, const QString &RagioneSociale,
                         const QString &PartitaIVA, const QList<qint32> &IDSorgenti,
                         const QString &Riferimento)
{
    ErrorMode transazione(OnError::ReportStop, QStringLiteral("Documenti"),
                          QStringLiteral("SostituisciArticoli"));
    ErrorMode eliminazione(OnError::ReportStop, QStringLiteral("Documenti"),
                           QStringLiteral("Elimina_ArticoliDocumento"));
    const qint32 IDDestinazione = get_IDDocumento(Numero, Proprieta, RagioneSociale, PartitaIVA);
    // Lines copied to no document would belong to none.
    if (IDDestinazione == 0)
        return false;

    // Deleting the old lines, appending the copies and naming their documents
    // in the reference stand or fall together: a failing step must leave
    // neither a document without its lines nor a reference to lines it lacks.
    if (!transazione.run([&] { Connessione.execute("SAVEPOINT " + PuntoDiRipristino); }))
        return false;
    bool riuscito = eliminazione.run([&] {
        Connessione.execute("DELETE * FROM [Fatture Prestazioni] WHERE IDFattura = " +
                            QString::number(IDDestinazione));
    });
    for (qint32 IDSorgente : IDSorgenti) {
        if (!riuscito)
            break;
        if (IDSorgente != 0)
            riuscito = set_CopiaArticoli(IDSorgente, IDDestinazione, 0);
    }
    if (riuscito)
        riuscito = transazione.run([&] {
            db::Recordset rs;
            rs.open("Select * FROM [Fatture Dati] WHERE IDFattura = " +
                        QString::number(IDDestinazione),
                    Connessione, db::adOpenKeyset, db::adLockOptimistic, db::adCmdText);
            if (rs.eof())
                throw db::DbError(db::err::RowNotFound,
                                  "Documento " + Numero + " non trovato: riferimento non scritto.");
            try {
                rs.setField(QStringLiteral("Riferimento"), Riferimento);
                rs.update();
            } catch (...) {
                rs.cancelUpdate();
                throw;
            }
            rs.close();
        });
    if (riuscito)
        riuscito = transazione.run([&] { Connessione.execute("RELEASE " + PuntoDiRipristino); });
    if (!riuscito) {
        ErrorMode annullamento(OnError::Ignore);
        annullamento.run([&] { Connessione.execute("ROLLBACK TO " + PuntoDiRipristino); });
        annullamento.run([&] { Connessione.execute("RELEASE " + PuntoDiRipristino); });
    }
    return riuscito;
}
