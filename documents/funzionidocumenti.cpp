/*
 * Reads documents, their types and reasons, and their line totals from the database, and adds
 * entries to the type and reason lists. Callers either know a document's id or give number,
 * direction and counterparty, which get_IDDocumento turns into an id for the document reader and
 * the totals. All queries run on the shared Connessione, so it has to be open first. Each function
 * picks an ErrorMode: some report a failure, some drop it and some pass it to the caller. Where
 * every statement has its own run, a failing one does not keep the next from running, and the
 * result keeps its start value.
 */
#include "funzionidocumenti.h"

#include "contacts/funzionianagrafica.h"
#include "core/errormode.h"
#include "core/globals.h"
#include "platform/db/dberror.h"
#include "platform/db/recordset.h"

namespace {

// The one error the document reader passes over: a Null number, read without a
// test, leaves the number empty and the reading goes on.
template<typename F> void saltaUsoDiNull(F &&statement)
{
    // Only the Null error is absorbed; any other DbError is thrown again, so that the surrounding
    // run stops the reading and reports it.
    try {
        statement();
    } catch (const db::DbError &e) {
        if (e.number() != db::err::InvalidUseOfNull)
            throw;
    }
}

// A Null column leaves campo as it was. The document reader passes fields of a fresh Documento, so
// Null there means the initial value; the date and amount readers below work the same way.
void leggiTesto(const db::Recordset &rs, const QString &colonna, QString &campo)
{
    const db::Value v = rs.field(colonna);
    if (!v.isNull())
        campo = v.toString();
}

void leggiData(const db::Recordset &rs, const QString &colonna, QDateTime &campo)
{
    const db::Value v = rs.field(colonna);
    if (!v.isNull())
        campo = v.toDateTime();
}

void leggiImporto(const db::Recordset &rs, const QString &colonna, qz::Currency &campo)
{
    const db::Value v = rs.field(colonna);
    if (!v.isNull())
        campo = v.toCurrency();
}

// The brackets and spaces are written even when the parts are empty: "Roma", "RM" and "00100" give
// "Roma (RM) 00100", while three empty texts give " () ". An address without a place is therefore
// not an empty string.
QString luogo(const QString &citta, const QString &provincia, const QString &cap)
{
    return citta + QStringLiteral(" (") + provincia + QStringLiteral(")") + QStringLiteral(" ") +
           cap;
}

} // namespace

// Fills a Documento from the one view row with this id. Without such a row, or when the query
// fails, the caller gets an initial Documento and no exception; a failure is reported as well.
// Because d lives outside the run, the fields read before a failure are returned too.
Documento get_DocumentoBYid(qint32 IDFattura)
{
    ErrorMode onError(OnError::ReportStop, "ORBELUXFunzioniDocumenti", "get_DocumentoBYid");
    Documento d;
    onError.run([&] {
        db::Recordset rs;
        rs.open("SELECT * FROM [VistaSuiDocumenti] WHERE [IDFattura] = " +
                    QString::number(IDFattura),
                Connessione);
        if (rs.recordCount() == 0) {
            rs.close();
            return;
        }

        // The order matters when a conversion fails: later fields stay initial.
        saltaUsoDiNull([&] { d.Numero = rs.field("Numero").toString(); });
        // Taken from the argument and not from the row, and set only once a row has been found.
        d.IDFattura = IDFattura;
        if (const db::Value v = rs.field("Preventivo"); !v.isNull())
            d.Preventivo = v.toBool();
        leggiTesto(rs, "TipoDocumento", d.TipoDocumento);
        leggiData(rs, "Data", d.Data);
        leggiTesto(rs, "Stato", d.Stato);
        leggiTesto(rs, "RagioneSociale", d.RagioneSociale);
        leggiTesto(rs, "Indirizzo", d.Indirizzo);
        leggiTesto(rs, "Città", d.Citta);
        leggiTesto(rs, "CAP", d.CAP);
        leggiTesto(rs, "Provincia", d.Provincia);
        // Has to follow the reading of town, province and postcode, since it is put together from
        // those fields.
        d.Luogo = luogo(d.Citta, d.Provincia, d.CAP);
        leggiTesto(rs, "PartitaIVA", d.PartitaIVA);
        leggiTesto(rs, "Pagamento", d.Pagamento);
        if (const db::Value v = rs.field("Colli"); !v.isNull())
            d.Colli = v.toInt16();
        leggiData(rs, "Ora", d.Ora);
        leggiTesto(rs, "Porto", d.Porto);
        leggiTesto(rs, "Riferimento", d.Riferimento);
        leggiTesto(rs, "Causale", d.Causale);
        leggiTesto(rs, "Corriere", d.Corriere);
        leggiImporto(rs, "Costospedizione", d.Costospedizione);
        leggiData(rs, "DataSpedizione", d.DataSpedizione);
        leggiData(rs, "Scadenza", d.Scadenza);
        // Direction and position are stored as text and turned into codes here; a Null leaves the
        // initial code.
        if (const db::Value v = rs.field("Proprietà"); !v.isNull())
            d.Proprieta = get_CodiceProprieta(v.toString());
        if (const db::Value v = rs.field("Posizione"); !v.isNull())
            d.Posizione = get_CodicePosizione(v.toString());
        leggiImporto(rs, "TotaleFattura", d.TotaleFattura);
        leggiTesto(rs, "DestinazioneAggiuntiva_RagioneSociale",
                   d.DestinazioneAggiuntiva_RagioneSociale);
        leggiTesto(rs, "DestinazioneAggiuntiva_Indirizzo", d.DestinazioneAggiuntiva_Indirizzo);
        leggiTesto(rs, "DestinazioneAggiuntiva_Cittá", d.DestinazioneAggiuntiva_Citta);
        leggiTesto(rs, "DestinazioneAggiuntiva_Provincia", d.DestinazioneAggiuntiva_Provincia);
        leggiTesto(rs, "DestinazioneAggiuntiva_CAP", d.DestinazioneAggiuntiva_CAP);
        d.DestinazioneAggiuntiva_Luogo =
            luogo(d.DestinazioneAggiuntiva_Citta, d.DestinazioneAggiuntiva_Provincia,
                  d.DestinazioneAggiuntiva_CAP);
        // Documents saved before the sign existed have it Null: they read as normal.
        if (const db::Value v = rs.field("DirezioneContabile"); v.isNull())
            d.DirezioneContabile = true;
        else
            d.DirezioneContabile = v.toDouble() == 1.0;

        // The columns are numbered Intestazione1 to Intestazione10, and riga is called with the
        // same numbers, starting at 1 and not at 0.
        for (int i = 1; i <= 10; ++i)
            leggiTesto(rs, "Intestazione" + QString::number(i), d.Intestazione.riga(i));
    });
    return d;
}

// Returns 0 both when nothing matches and when the search fails, silently in either case. If
// several documents match, the first row of a query without ORDER BY is taken, so the choice among
// them is not fixed.
qint32 get_IDDocumento(QString Numero, qint32 Proprieta, QString RagioneSociale, QString PartitaIVA)
{
    ErrorMode onError(OnError::Ignore);
    qint32 id = 0;
    QString sql;
    db::Recordset rs;
    onError.run([&] {
        // The number goes through Raddoppia_Apici because a bare apostrophe in it would end the
        // SQL literal.
        sql = "SELECT IDFattura FROM [Fatture Dati] WHERE [Numero] = '" + Raddoppia_Apici(Numero) +
              "' AND [Proprietà]= '" + get_NomeProprieta(Proprieta) + "'";
    });
    onError.run([&] {
        // The VAT number alone never narrows the search, nor does a customer.
        if (!RagioneSociale.isEmpty() && Proprieta == Ingresso)
            sql += " AND IDContatto = " +
                   QString::number(get_IDContatto(RagioneSociale, get_Fornitore(), PartitaIVA));
    });
    onError.run([&] { rs.open(sql, Connessione); });
    onError.run([&] {
        if (rs.recordCount() > 0) {
            rs.moveFirst();
            id = rs.field("IDFattura").toInt32();
        }
    });
    rs.close();
    return id;
}

// A nonzero IDFattura wins and the other arguments are then ignored. Otherwise the document is
// searched by number, and a search without result passes id 0 on, which yields an initial
// Documento as long as no row has that id.
Documento get_Documento(QString Numero, qint32 Proprieta, QString RagioneSociale,
                        QString PartitaIVA, qint32 IDFattura)
{
    ErrorMode onError(OnError::Pass);
    Documento d;
    onError.run([&] {
        if (IDFattura != 0)
            d = get_DocumentoBYid(IDFattura);
        else
            d = get_DocumentoBYid(get_IDDocumento(Numero, Proprieta, RagioneSociale, PartitaIVA));
    });
    return d;
}

// Inserts without looking for an equal entry; exist_Causale is the separate test for that. A
// failed insert is reported and the caller gets no sign of it.
void Aggiungi_Causale(QString Causale)
{
    ErrorMode onError(OnError::ReportStop, "Aggiungi_Causale", "Aggiungi_Causale");
    onError.run([&] {
        Connessione.execute("INSERT INTO [Elenco Causali] ( Causale ) VALUES ( '" +
                            Raddoppia_Apici(Causale) + "' )");
    });
}

bool TipoDocumentoAmmesso(const QString &TipoDocumento)
{
    return !TipoDocumento.contains(QLatin1Char(','));
}

QString AvvisoTipoConVirgola()
{
    return QStringLiteral("Il nome del tipo di documento non può contenere la virgola!");
}

void Aggiungi_Tipodocumento(QString TipoDocumento)
{
    ErrorMode onError(OnError::ReportStop, "Funzioni", "Aggiungi_Tipodocumento");
    onError.run([&] {
        // Thrown inside the run, so a name with a comma is reported in the same way as a database
        // error and the insert is not reached.
        if (!TipoDocumentoAmmesso(TipoDocumento))
            throw db::DbError(db::err::InvalidCall, AvvisoTipoConVirgola());
        Connessione.execute("INSERT INTO [Elenco Documenti] ( TipoDocumento ) VALUES ( '" +
                            Raddoppia_Apici(TipoDocumento) + "' )");
    });
}

// A count query returns one row even when nothing matches, so the answer lies in the value of
// Duplicati and not in the number of rows. After a failure the result is false, which a caller
// cannot tell from a missing type.
bool exist_TipoDocumento(QString TipoDocumento)
{
    ErrorMode onError(OnError::ReportContinue, "FunzioniDpcumenti", "exist_TipoDocumento");
    bool esiste = false;
    db::Recordset rs;
    onError.run([&] {
        rs.open("SELECT count(TipoDocumento) as Duplicati FROM [Elenco Documenti] WHERE "
                "[TipoDocumento] = '" +
                    Raddoppia_Apici(TipoDocumento) + "'",
                Connessione);
    });
    onError.run([&] { rs.moveFirst(); });
    onError.run([&] { esiste = rs.field("Duplicati").toDouble() > 0; });
    return esiste;
}

bool exist_Causale(QString Causale)
{
    ErrorMode onError(OnError::ReportContinue, "FunzioniDocumenti", "eixt_Causale");
    bool esiste = false;
    db::Recordset rs;
    onError.run([&] {
        rs.open("SELECT [Causale] FROM [Elenco Causali] WHERE [Causale] = '" +
                    Raddoppia_Apici(Causale) + "'",
                Connessione);
    });
    onError.run([&] { esiste = rs.recordCount() > 0; });
    return esiste;
}

namespace {

// The id lookups of the catalogs and of a document's counterparty: the first
// row's id, 0 without rows; each failing step is reported and the next runs.
qint32 primoId(ErrorMode &onError, const QString &sql, const QString &colonna)
{
    qint32 id = 0;
    db::Recordset rs;
    onError.run([&] { rs.open(sql, Connessione); });
    onError.run([&] {
        if (rs.recordCount() > 0) {
            rs.moveFirst();
            id = rs.field(colonna).toInt32();
        }
    });
    rs.close();
    return id;
}

} // namespace

qint32 Restituisce_IDTipoDocumento(QString TipoDocumento)
{
    ErrorMode onError(OnError::ReportContinue, "Funzioni", "Restituisce_IDTipoDocumento");
    return primoId(onError,
                   " SELECT [IDTipoDocumento] FROM [Elenco Documenti] WHERE [TipoDocumento] = '" +
                       Raddoppia_Apici(TipoDocumento) + "'",
                   "IDTipoDocumento");
}

qint32 get_IDCausale(QString Causale)
{
    ErrorMode onError(OnError::ReportContinue, "Funzionidocumenti", "get_IDCausale");
    return primoId(onError,
                   "SELECT IDCAUSALE FROM [Elenco Causali] WHERE [Causale] = '" +
                       Raddoppia_Apici(Causale) + "'",
                   "IDCausale");
}

qint32 get_IDcontattoFattura(qint32 IDFattura)
{
    ErrorMode onError(OnError::ReportContinue, "FunzioniDocumenti", "get_IDcontattoFattura");
    return primoId(onError,
                   "SELECT IDcontatto FROM [Fatture Dati] WHERE [IDFattura] = " +
                       QString::number(IDFattura),
                   "IDContatto");
}

// Moves the caller's recordset: it rewinds first, stops on the matching row and otherwise ends at
// eof. Callers that go on using rs must position it again. The comparison is exact, including
// upper and lower case.
bool exist_TipoDocumentoInElenco(db::Recordset &rs, const QString &TipoDocumento)
{
    ErrorMode onError(OnError::Pass);
    bool trovato = false;
    onError.run([&] {
        if (rs.recordCount() == 0)
            return;
        rs.moveFirst();
        while (!rs.eof()) {
            if (rs.field("TipoDocumento").toString() == TipoDocumento) {
                trovato = true;
                return;
            }
            rs.moveNext();
        }
    });
    return trovato;
}

// Replaces the content of Elenco by the names in the table, sorted by the query, and then appends
// the built-in types the table lacks. The appended names stand at the end in their own order, so
// the whole list need not be sorted. With an empty table the result is one empty entry followed by
// the eight built-in names.
void get_ElencoTipiDocumento(QStringList &Elenco)
{
    ErrorMode onError(OnError::ReportStop, "Funzioni", "get_ElencoTipiDocumento");
    onError.run([&] {
        db::Recordset rs;
        rs.open("SELECT DISTINCT TipoDocumento FROM [Elenco Documenti] ORDER BY TipoDocumento",
                Connessione);
        if (rs.recordCount() > 0) {
            rs.moveFirst();
            // The list gets its full length first because the loop assigns by index. If reading a
            // row fails, the remaining entries stay empty and no built-in names are added.
            Elenco.fill(QString(), rs.recordCount());
            for (int i = 0; !rs.eof(); ++i) {
                Elenco[i] = rs.field("TipoDocumento").toString();
                rs.moveNext();
            }
            rs.moveFirst();
        } else {
            Elenco = QStringList{QString()};
        }

        static const CodiceTipoDocumento inOrdineAlfabetico[] = {
            Contratto,        DDT,           Fattura,      FatturaAccompagnatoria,
            FatturaDifferita, NotaDiCredito, NotaDiDebito, Preventivo};
        for (const CodiceTipoDocumento codice : inOrdineAlfabetico) {
            const QString nome = get_NomeTipoDocumento(codice);
            // Looks in the recordset and not in Elenco, so rs has to stay open until this loop
            // ends.
            if (!exist_TipoDocumentoInElenco(rs, nome))
                Elenco.append(nome);
        }
    });
}

// Unlike get_IDDocumento, this narrows the search for outgoing documents too, and a VAT number
// without a name is enough to do so.
bool exist_documento(QString Numero, qint32 Proprieta, QString RagioneSociale, QString PartitaIVA)
{
    ErrorMode onError(OnError::Ignore);
    bool esiste = false;
    QString sql;
    db::Recordset rs;
    onError.run([&] {
        sql = "SELECT numero FROM [Fatture Dati] WHERE [numero] = '" + Raddoppia_Apici(Numero) +
              "' and [Proprietà] = '" + get_NomeProprieta(Proprieta) + "'";
    });
    onError.run([&] {
        // Leaves only this step: the query still runs and then matches by number and direction
        // alone.
        if (RagioneSociale.isEmpty() && PartitaIVA.isEmpty())
            return;
        QString tipo;
        if (Proprieta == Ingresso)
            tipo = get_Fornitore();
        else if (Proprieta == Uscita)
            tipo = get_Cliente();
        sql += " AND IDContatto = " +
               QString::number(get_IDContatto(RagioneSociale, tipo, PartitaIVA));
    });
    onError.run([&] { rs.open(sql, Connessione); });
    onError.run([&] { esiste = rs.recordCount() > 0; });
    return esiste;
}

// The query is not wrapped in a run, so a database error leaves the function as an exception. Id 0
// means no document and is answered without a query.
bool exist_documentoBYid(qint32 IDFattura)
{
    ErrorMode onError(OnError::Pass);
    if (IDFattura == 0)
        return false;
    db::Recordset rs;
    rs.open("SELECT IDFattura FROM [Fatture Dati] WHERE IDFattura = " + QString::number(IDFattura),
            Connessione);
    const bool esiste = rs.recordCount() > 0;
    rs.close();
    return esiste;
}

// Tells whether another outgoing document that is not a quote has this number, whoever its
// customer is. IDFatturaEsclusa keeps a document from being found as its own duplicate. Null needs
// its own test, since comparing Null with 0 is not true in SQL and such rows would be missed.
// Database errors reach the caller.
bool exist_NumeroInUscita(QString Numero, qint32 IDFatturaEsclusa)
{
    ErrorMode onError(OnError::Pass);
    db::Recordset rs;
    rs.open("SELECT IDFattura FROM [Fatture Dati] WHERE [Numero] = '" + Raddoppia_Apici(Numero) +
                "' AND [Proprietà] = '" + get_NomeProprieta(Uscita) +
                "' AND ([Preventivo] = 0 OR [Preventivo] IS NULL) AND IDFattura <> " +
                QString::number(IDFatturaEsclusa),
            Connessione);
    const bool esiste = rs.recordCount() > 0;
    rs.close();
    return esiste;
}

namespace {

// The Totale of the sum query; 0 when it is Null or cannot be read.
qz::Currency sommaRighe(ErrorMode &onError, const QString &sql)
{
    qz::Currency totale;
    db::Recordset rs;
    onError.run([&] { rs.open(sql, Connessione); });
    onError.run([&] {
        const db::Value v = rs.field("Totale");
        if (!v.isNull())
            totale = v.toCurrency();
    });
    rs.close();
    return totale;
}

// somma is put into the statement as it is, so it has to be a column name of the view fixed in the
// code and never a text from outside.
QString testoSomma(const QString &somma, qint32 IDFattura)
{
    return "SELECT sum (" + somma +
           ") as Totale  FROM [VistaSullePrestazioniInFattura] WHERE IDFattura = " +
           QString::number(IDFattura);
}

// The sum of one line column over the document; the document is found by its
// supplier only when incoming. No query runs for a direction other than 0 and 1.
qz::Currency totaleRighe(ErrorMode &onError, const QString &somma, const QString &Numero,
                         qint32 Proprieta, const QString &RagioneSociale, const QString &PartitaIVA)
{
    QString sql;
    onError.run([&] {
        qint32 id = 0;
        if (Proprieta == Ingresso)
            id = get_IDDocumento(Numero, Ingresso, RagioneSociale, PartitaIVA);
        else if (Proprieta == Uscita)
            id = get_IDDocumento(Numero, Uscita, QString(), QString());
        else
            return;
        sql = testoSomma(somma, id);
    });
    return sommaRighe(onError, sql);
}

} // namespace

// The direction comes last here but second in get_TotaleNoIva, so the arguments of one call cannot
// be copied to the other.
qz::Currency get_TotaleIvato(QString Numero, QString RagioneSociale, QString PartitaIVA,
                             qint32 Proprieta)
{
    ErrorMode onError(OnError::Ignore);
    return totaleRighe(onError, "Prezzofinaleivato", Numero, Proprieta, RagioneSociale, PartitaIVA);
}

qz::Currency get_TotaleNoIva(QString Numero, qint32 Proprieta, QString RagioneSociale,
                             QString PartitaIVA)
{
    ErrorMode onError(OnError::Ignore);
    return totaleRighe(onError, "Prezzofinalenoiva", Numero, Proprieta, RagioneSociale, PartitaIVA);
}

// Skips the search by number, so two documents sharing a number cannot be confused. An unknown id
// gives 0, just like a document without lines or a failed query.
qz::Currency get_TotaleIvatoBYid(qint32 IDFattura)
{
    ErrorMode onError(OnError::Ignore);
    return sommaRighe(onError, testoSomma("Prezzofinaleivato", IDFattura));
}
