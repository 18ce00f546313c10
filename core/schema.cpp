#include "schema.h"

#include <QStringList>

// Each statement is kept as the pieces it is made of, one piece a line.
// clang-format off
namespace Schema {

QString VistaSuiDocumenti()
{
    // The pieces are joined with nothing between them, so each must carry its own comma or space,
    // as in the leading blank of " FROM". The joins are all inner: a document whose type, contact
    // or causale has no matching row is absent here, and so from the schedule too. Documents of
    // the same date come with the highest IDFattura first.
    return QStringList{
        QStringLiteral("CREATE VIEW VistaSuiDocumenti AS SELECT [Fatture Dati].Numero, [Elenco Documenti].TipoDocumento, [Elenco Contatti].RagioneSociale, [Fatture Dati].Data, [Elenco Causali].CAUSALE, [Fatture Dati].TotaleFattura, [Fatture Dati].DataSpedizione, [Fatture Dati].Corriere, [Fatture Dati].Scadenza, [Fatture Dati].Costospedizione, [Fatture Dati].Proprietà, [Fatture Dati].PartitaIVA, [Fatture Dati].Pagamento, "),
        QStringLiteral("[Fatture Dati].Colli, [Fatture Dati].Ora, [Fatture Dati].Porto, [Fatture Dati].Riferimento, [Fatture Dati].Indirizzo, [Fatture Dati].Città, [Fatture Dati].Provincia, [Fatture Dati].CAP, [Fatture Dati].IDFattura, [Fatture Dati].Stato, [Fatture Dati].Preventivo, [Fatture Dati].Posizione, [Fatture Dati].Intestazione1, [Fatture Dati].Intestazione2, [Fatture Dati].Intestazione3, "),
        QStringLiteral("[Fatture Dati].Intestazione4, [Fatture Dati].Intestazione5, [Fatture Dati].Intestazione6, [Fatture Dati].Intestazione7, [Fatture Dati].Intestazione8, [Fatture Dati].Intestazione9, [Fatture Dati].Intestazione10, [Fatture Dati].DestinazioneAggiuntiva_RagioneSociale, [Fatture Dati].DestinazioneAggiuntiva_Indirizzo, [Fatture Dati].DestinazioneAggiuntiva_Cittá, [Fatture Dati].DestinazioneAggiuntiva_Provincia, [Fatture Dati].DestinazioneAggiuntiva_CAP, [Fatture Dati].DirezioneContabile"),
        QStringLiteral(" FROM [Elenco Documenti] INNER JOIN ([Elenco Contatti] INNER JOIN ([Elenco Causali] INNER JOIN [Fatture Dati] ON [Elenco Causali].IDCausale = [Fatture Dati].IDCausale) ON [Elenco Contatti].IDcontatto = [Fatture Dati].IDcontatto) ON [Elenco Documenti].IDTipoDocumento = [Fatture Dati].IDTipoDocumento"),
        QStringLiteral(" ORDER BY [Fatture Dati].Data DESC , [Fatture Dati].IDFattura DESC;")
    }.join(QString());
}

// The days to the due date are held within the 16-bit range, so that a
// mistyped far year shows its days as 32767 instead of failing the whole
// schedule (one DateDiff, bounded by SQLite's two-argument min and max). The
// amount is the typed total, or else the document's lines with VAT (the
// documents window leaves the typed total empty on outgoing documents), either
// of them signed, a missing sign read as the normal one. Only what is paid for
// falls due: quotes, delivery notes and contracts are left out (the invoice
// that follows them is listed), as in the VAT and turnover statements.
QString Scadenzario_Documenti()
{
    return QStringList{
        QStringLiteral("CREATE VIEW Scadenzario_Documenti AS SELECT Numero, RagioneSociale, Data, Scadenza, CInt(max(-32768, min(32767, DateDiff('d',Now(),Scadenza)))) AS [GG mancanti], "),
        QStringLiteral("IIf(DirezioneContabile Is Null, 1, DirezioneContabile) * IIf(TotaleFattura <> 0, TotaleFattura, (SELECT IIf(Sum(Prezzofinaleivato) Is Null, 0, Sum(Prezzofinaleivato)) FROM [Fatture Prestazioni] WHERE [Fatture Prestazioni].IDFattura = VistaSuiDocumenti.IDFattura)) AS TotaleFattura, "),
        QStringLiteral("TipoDocumento, Pagamento, Posizione, Proprietà"),
        QStringLiteral(" FROM VistaSuiDocumenti"),
        QStringLiteral(" WHERE (Preventivo <> 1 OR Preventivo Is Null) AND (TipoDocumento Is Null OR TipoDocumento NOT IN ('DDT', 'Contratto'))"),
        QStringLiteral(" ORDER BY Scadenza;")
    }.join(QString());
}

QString VistaSullePrestazioniInFattura()
{
    // There is one row for each document line, with the document's own fields repeated on it.
    // TotaleFattura must not be summed over these rows: a two-line document of 122 would count as
    // 244. A document without lines does not appear.
    return QStringList{
        QStringLiteral("CREATE VIEW VistaSullePrestazioniInFattura AS SELECT [Fatture Prestazioni].Codice, [Fatture Prestazioni].Descrizione, [Fatture Prestazioni].PubblicosenzaIVA, [Fatture Prestazioni].Sconto, [Fatture Prestazioni].Quantità, [Fatture Prestazioni].IVA, [Fatture Prestazioni].PrezzoUnitario, [Fatture Prestazioni].IVA_calcolata, [Fatture Prestazioni].Prezzofinalenoiva, [Fatture Prestazioni].Prezzofinaleivato, [Fatture Prestazioni].IDProdottuUscita, [Fatture Prestazioni].IDFattura, [Fatture Dati].Numero, [Fatture Dati].Data, [Fatture Dati].Proprietà, [Fatture Dati].TotaleFattura, [Fatture Dati].DirezioneContabile"),
        QStringLiteral(" FROM [Fatture Dati] INNER JOIN [Fatture Prestazioni] ON [Fatture Dati].IDFattura = [Fatture Prestazioni].IDFattura;")
    }.join(QString());
}

// The VAT views take every line that is not zero (a discount line below zero
// lowers its side) and leave out the documents that are not taxable
// operations: quotes, delivery notes and contracts (the invoice that follows a
// delivery note or a contract carries its goods). The type's name compares
// without regard to case through the column's own NOCASE. Each line's document
// is looked up by its key, so the first row costs the same at any size of the
// database. The views call no function of the program: any SQLite or ODBC
// client reads them.
QString IVA_Documenti_Articoli_Ingresso()
{
    return QStringList{
        QStringLiteral("CREATE VIEW IVA_Documenti_Articoli_Ingresso AS SELECT Numero, Codice, Data, PubblicosenzaIVA AS base_imponibile, IVA, IVA_calcolata, Prezzofinaleivato, IDFattura, 'Iva a credito' AS Tipo_IVA_IO, [Proprietà]='Ingresso' AS Proprieta, 'Articolo in ingresso tramite documento' AS Provenienza, DirezioneContabile"),
        QStringLiteral(" FROM VistaSullePrestazioniInFattura"),
        QStringLiteral(" WHERE (((Prezzofinaleivato)<>0) AND ((Proprietà)='Ingresso') AND (NOT EXISTS (SELECT IDFattura FROM [Fatture Dati] WHERE [Fatture Dati].IDFattura = VistaSullePrestazioniInFattura.IDFattura AND ([Fatture Dati].Preventivo = 1 OR [Fatture Dati].IDTipoDocumento IN (SELECT IDTipoDocumento FROM [Elenco Documenti] WHERE TipoDocumento IN ('DDT', 'Contratto')))))) ORDER BY Data DESC;")
    }.join(QString());
}

QString IVA_Documenti_Articoli_Uscita()
{
    return QStringList{
        QStringLiteral("CREATE VIEW IVA_Documenti_Articoli_Uscita AS SELECT Numero, Codice, Data, PubblicosenzaIVA AS base_imponibile, IVA, IVA_calcolata, Prezzofinaleivato, IDFattura, 'Iva a debito' AS Tipo_IVA_IO, [Proprietà]='Ingresso' AS Proprieta, 'Articolo in uscita tramite documento' AS Provenienza , DirezioneContabile"),
        QStringLiteral(" FROM VistaSullePrestazioniInFattura"),
        QStringLiteral(" WHERE (((Prezzofinaleivato)<>0) AND ((Proprietà)='Uscita') AND (NOT EXISTS (SELECT IDFattura FROM [Fatture Dati] WHERE [Fatture Dati].IDFattura = VistaSullePrestazioniInFattura.IDFattura AND ([Fatture Dati].Preventivo = 1 OR [Fatture Dati].IDTipoDocumento IN (SELECT IDTipoDocumento FROM [Elenco Documenti] WHERE TipoDocumento IN ('DDT', 'Contratto')))))) ORDER BY Data DESC;")
    }.join(QString());
}

// A document without a sign (older or imported data) has the normal one.
QString IVA_Partita_non_ordinata()
{
    return QStringList{
        QStringLiteral("CREATE VIEW IVA_Partita_non_ordinata AS SELECT Data,IVA_Calcolata, (IVA_Calcolata* 1 * IIf(DirezioneContabile Is Null, 1, DirezioneContabile))  as IVA_Storno, Codice, Provenienza , numero, IVA , base_imponibile   , Prezzofinaleivato,Tipo_IVA_IO  , IDFattura FROM IVA_Documenti_Articoli_Ingresso"),
        QStringLiteral(" UNION ALL"),
        QStringLiteral(" SELECT Data, IVA_Calcolata, (IVA_Calcolata * -1 * IIf(DirezioneContabile Is Null, 1, DirezioneContabile))  as IVA_Storno, Codice,  Provenienza , numero, IVA , base_imponibile , Prezzofinaleivato ,Tipo_IVA_IO , IDFattura FROM IVA_Documenti_Articoli_Uscita;")
    }.join(QString());
}

} // namespace Schema
// clang-format on
