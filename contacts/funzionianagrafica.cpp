/*
 * Reads, tests and adds rows of [Elenco Contatti] through the shared Connessione, each query or
 * insertion on a recordset of its own. get_IDContatto and exist_Contatto search by the same
 * identity but differ when something fails: the first gives 0 silently, the second reports and
 * answers true. An id found by the first can be passed to get_Contatto, which copies the row into
 * a plain record.
 */
#include "funzionianagrafica.h"

#include "core/errormode.h"
#include "core/funzioni.h"
#include "core/globals.h"
#include "platform/db/recordset.h"

// Used as a TipoContatto value, this text must equal what the rows hold; changing it would leave
// rows stored under the old text unmatched.
QString get_Cliente()
{
    return QStringLiteral("Cliente");
}

QString get_Fornitore()
{
    return QStringLiteral("Fornitore");
}

void Aggiungi_Contatto(const QString &RagioneSociale, const QString &TipoContatto,
                       const QString &PartitaIVA, const QString &Indirizzo, const QString &Citta,
                       const QString &Provincia, const QString &CAP)
{
    ErrorMode onError(OnError::ReportStop, "Funzioni", "Aggiungi_Contatto");
    onError.run([&] {
        db::Recordset rs;
        rs.open("SELECT * FROM [Elenco Contatti]", Connessione, db::adOpenKeyset,
                db::adLockOptimistic, db::adCmdText);
        rs.addNew();
        rs.setField("RagioneSociale", RagioneSociale);
        rs.setField("TipoContatto", TipoContatto);
        // An empty argument is skipped, so the column keeps whatever a new row starts with instead
        // of receiving an empty string.
        if (!PartitaIVA.isEmpty())
            rs.setField("PartitaIVA", PartitaIVA);
        if (!Indirizzo.isEmpty())
            rs.setField("Indirizzo", Indirizzo);
        if (!Citta.isEmpty())
            rs.setField("Città", Citta);
        if (!Provincia.isEmpty())
            rs.setField("Provincia", Provincia);
        if (!CAP.isEmpty())
            rs.setField("CAP", CAP);
        rs.update();
        rs.close();
    });
}

qint32 get_IDContatto(const QString &RagioneSociale, const QString &TipoContatto,
                      const QString &PartitaIVA)
{
    ErrorMode onError(OnError::Ignore);
    qint32 id = 0;
    QString sql;
    onError.run([&] {
        // The values sit between single quotes, so each goes through Raddoppia_Apici: a bare
        // apostrophe, as in L'Aquila, would end the SQL literal early.
        sql = "SELECT IDcontatto FROM [Elenco Contatti] WHERE [RagioneSociale] = '" +
              Raddoppia_Apici(RagioneSociale) + "' AND [TipoContatto] = '" +
              Raddoppia_Apici(TipoContatto) + "'";
    });
    onError.run([&] {
        // Without a VAT number the search rests on name and type alone, so several rows can match
        // and the first one gives the id.
        if (!PartitaIVA.isEmpty())
            sql += " AND [PartitaIVA] = '" + Raddoppia_Apici(PartitaIVA) + "'";
    });
    db::Recordset rs;
    onError.run(
        [&] { rs.open(sql, Connessione, db::adOpenKeyset, db::adLockOptimistic, db::adCmdText); });
    onError.run([&] {
        if (rs.recordCount() > 0)
            id = rs.field("IDContatto").toInt32();
    });
    onError.run([&] { rs.close(); });
    return id;
}

Contatto get_Contatto(qint32 IDContatto)
{
    ErrorMode onError(OnError::ReportStop, "FunzioniAnagrafica", "get_Contatto");
    Contatto contatto;
    onError.run([&] {
        db::Recordset rs;
        rs.open("SELECT * FROM [Elenco Contatti] WHERE [IDcontatto] = " +
                    QString::number(IDContatto),
                Connessione, db::adOpenKeyset, db::adLockOptimistic, db::adCmdText);
        // The inner catch lets a lost current row pass quietly and still reach close(); other
        // errors go on to onError, which reports them, and contatto keeps the fields copied
        // before.
        try {
            if (rs.recordCount() > 0) {
                // An empty column leaves its field empty and the copy goes on.
                const auto copia = [&rs](const char *colonna, QString &campo) {
                    // Decoded as UTF-8 because a column name such as Città is not plain ASCII.
                    const db::Value valore = rs.field(QString::fromUtf8(colonna));
                    if (!valore.isNull())
                        campo = valore.toString();
                };
                copia("TipoContatto", contatto.TipoContatto);
                copia("RagioneSociale", contatto.RagioneSociale);
                copia("Indirizzo", contatto.Indirizzo);
                copia("Città", contatto.Citta);
                copia("Provincia", contatto.Provincia);
                copia("CAP", contatto.CAP);
                copia("PartitaIVA", contatto.PartitaIVA);
            }
        } catch (const db::DbError &e) {
            // No current record: the record stays as filled so far, with no message.
            if (e.number() != db::err::NoCurrentRow)
                throw;
        }
        rs.close();
    });
    return contatto;
}

bool exist_Contatto(const QString &RagioneSociale, const QString &TipoContatto,
                    const QString &PartitaIVA)
{
    ErrorMode onError(OnError::ReportContinue, "FunzioniAnagrafica", "exist_Contatto");
    // Starts as true and changes only when a count is read below: 0 gives false, 1 or more gives
    // true.
    bool esiste = true;
    QString sql;
    onError.run([&] {
        sql = "SELECT RagioneSociale FROM [Elenco Contatti] WHERE [RagioneSociale] = '" +
              Raddoppia_Apici(RagioneSociale) + "'";
    });
    onError.run([&] { sql += " AND [TipoContatto] ='" + Raddoppia_Apici(TipoContatto) + "'"; });
    onError.run([&] {
        if (!PartitaIVA.isEmpty())
            sql += " AND [PartitaIVA] ='" + Raddoppia_Apici(PartitaIVA) + "'";
    });
    db::Recordset rs;
    onError.run(
        [&] { rs.open(sql, Connessione, db::adOpenKeyset, db::adLockOptimistic, db::adCmdText); });
    onError.run([&] { esiste = !(rs.recordCount() < 1); });
    return esiste;
}
