// Saving and deleting the header of a document in the documents window. Lines
// and instalments are written by their own windows and are not touched here.
#include "documenti.h"

#include "documenti_campi.h"
#include "funzionidocumenti.h"

#include "contacts/funzionianagrafica.h"
#include "core/errormode.h"
#include "core/funzioni.h"
#include "core/funzioni_finestre.h"
#include "core/globals.h"
#include "platform/base/clock.h"
#include "platform/base/format.h"
#include "platform/db/dberror.h"
#include "platform/db/recordset.h"
#include "platform/widgets/combobox.h"
#include "platform/widgets/datacontrol.h"
#include "platform/widgets/datepicker.h"
#include "platform/widgets/dialogs.h"

#include <QCheckBox>
#include <QLineEdit>

using namespace documenti;

namespace {

// Whether every header text fits the columns it is saved into, the contact's
// too when the counterparty is a new contact; a notice names the one that does not.
bool TestiNelleColonne(const Documenti &finestra)
{
    const auto campo = [&finestra](int Index, const char *nome, const char *tabella,
                                   const char *colonna) {
        return CampoInColonna{finestra.campo(Index), QString::fromUtf8(nome),
                              QString::fromUtf8(tabella), QString::fromUtf8(colonna)};
    };
    std::vector<CampoInColonna> campi;
    const QString tipoContatto =
        finestra.get_ProprietaDocumento() == Ingresso ? get_Fornitore() : get_Cliente();
    if (!exist_Contatto(finestra.campo(2)->text(), tipoContatto, finestra.campo(3)->text())) {
        const char *contatti = "Elenco Contatti";
        campi = {campo(2, "Ragione", contatti, "RagioneSociale"),
                 campo(3, "P. IVA", contatti, "PartitaIVA"),
                 campo(15, "Indirizzo", contatti, "Indirizzo"),
                 campo(16, "Città", contatti, "Città"),
                 campo(0, "Provincia", contatti, "Provincia"),
                 campo(19, "CAP", contatti, "CAP")};
    }
    const char *dati = "Fatture Dati";
    for (const CampoInColonna &c :
         {campo(1, "Numero", dati, "Numero"), campo(4, "Tipo", "Elenco Documenti", "TipoDocumento"),
          campo(18, "Rif.", dati, "Riferimento"), campo(3, "P. IVA", dati, "PartitaIVA"),
          campo(14, "Pagamento", dati, "Pagamento"),
          campo(6, "Causale", "Elenco Causali", "Causale"),
          campo(15, "Indirizzo", dati, "Indirizzo"), campo(16, "Città", dati, "Città"),
          campo(0, "Provincia", dati, "Provincia"), campo(19, "CAP", dati, "CAP"),
          campo(5, "Ragione Sociale (destinazione aggiuntiva)", dati,
                "DestinazioneAggiuntiva_RagioneSociale"),
          campo(17, "Indirizzo (destinazione aggiuntiva)", dati,
                "DestinazioneAggiuntiva_Indirizzo"),
          campo(22, "Città (destinazione aggiuntiva)", dati, "DestinazioneAggiuntiva_Cittá"),
          campo(21, "Provincia (destinazione aggiuntiva)", dati,
                "DestinazioneAggiuntiva_Provincia"),
          campo(7, "CAP (destinazione aggiuntiva)", dati, "DestinazioneAggiuntiva_CAP"),
          campo(8, "Corriere", dati, "Corriere"), campo(9, "Aspetto esteriore", dati, "Stato"),
          campo(13, "Porto", dati, "Porto")})
        campi.push_back(c);
    return LunghezzeAmmesse(campi, Avviso);
}

} // namespace

void Documenti::SalvaDocumentoCorrente()
{
    ErrorMode onError(OnError::Ignore);
    const kit::LoadGuard finestra(this);
    if (InInserimento) {
        const QString numero = txtFields[1]->text();
        if (numero.isEmpty()) {
            Avviso(QStringLiteral("Manca il numero di documento"));
            return;
        }
        if (!TestiNelleColonne(*this))
            return;
        bool usato = false;
        onError.run([&] { usato = NumeroGiaUsato(numero); });
        if (usato) {
            Avviso(QStringLiteral("Documento già esistente!"));
            txtFields[1]->setFocus();
            return;
        }
        qint32 IDSalvato = 0;
        if (!SalvaDocumento(QStringLiteral("Salva"), &IDSalvato)) {
            Avviso(QStringLiteral("Documento non salvato"));
            return;
        }
        Avviso(QStringLiteral("Documento salvato"));
        if (!finestra.stillLoaded())
            return;
        const kit::Answer risposta = kit::messageBox(
            this, "Si desidera caricare gli articoli/servizi per " + numero + " adesso?",
            kit::Icon::Question, kit::Buttons::YesNo);
        if (risposta != kit::Answer::Yes || !finestra.stillLoaded())
            return;
        // The lines of the document just written, found by its id: its number
        // alone may be another document's, or part of one.
        if (IDDocumentoMostrato != IDSalvato)
            onError.run([&] { MostraDocumento(IDSalvato); });
        if (finestra.stillLoaded() && IDDocumentoMostrato == IDSalvato)
            onError.run([&] { InsArticoli(); });
        return;
    }

    // The question names the stored number: with no document shown (an empty
    // list, or fields emptied by "Annulla") nothing is asked or written.
    if (IDDocumentoMostrato == 0 || !TestiNelleColonne(*this))
        return;
    QString numero;
    if (!onError.run([&] { numero = NumeroCorrente(); }))
        return;
    const kit::Answer risposta =
        kit::messageBox(this, "Conferma aggiornamento documento: " + numero, kit::Icon::Question,
                        kit::Buttons::YesNo);
    if (risposta != kit::Answer::Yes || !finestra.stillLoaded())
        return;
    if (SalvaDocumento(QStringLiteral("Aggiorna")))
        Avviso(QStringLiteral("Documento aggiornato"));
    else
        Avviso(QStringLiteral("Documento non aggiornato"));
}

bool Documenti::NumeroGiaUsato(const QString &Numero)
{
    if (ProprietaDocumento == Uscita && !get_Preventivo() && exist_NumeroInUscita(Numero, 0))
        return true;
    return exist_documento(Numero, ProprietaDocumento, txtFields[2]->text(), txtFields[3]->text());
}

namespace {

// The write lock of the database from the number's check to the row's write,
// so that another copy of the program cannot give a document the same number
// in between: it waits for this one to finish (or gives up after its lock
// timeout). Without confirm() the transaction is rolled back.
class Scrittura
{
public:
    Scrittura() { Connessione.execute(QStringLiteral("BEGIN IMMEDIATE TRANSACTION")); }
    ~Scrittura()
    {
        if (!m_confermata) {
            try {
                Connessione.execute(QStringLiteral("ROLLBACK TRANSACTION"));
            } catch (const db::DbError &) {
            }
        }
    }
    Scrittura(const Scrittura &) = delete;
    Scrittura &operator=(const Scrittura &) = delete;

    void confirm()
    {
        Connessione.execute(QStringLiteral("COMMIT TRANSACTION"));
        m_confermata = true;
    }

private:
    bool m_confermata = false;
};

// A row written with an id of 0 would belong to no contact, type or causal: it
// would show in no list and yet hold its number.
void RichiediId(qint32 Id, const QString &Descrizione)
{
    if (Id == 0)
        throw db::DbError(db::err::Fail, Descrizione + QStringLiteral(": documento non scritto."));
}

} // namespace

// Modo "Salva" adds a row, "Aggiorna" rewrites the list's current document.
// True once the row is written; a refusal or a failed write leaves the state
// and what the user typed as they were.
bool Documenti::SalvaDocumento(const QString &Modo, qint32 *IDSalvato)
{
    ErrorMode onError(OnError::ReportStop, Modulo, QStringLiteral("Salva Documento"));
    if (txtFields[2]->text().isEmpty()) {
        Avviso(ProprietaDocumento == Ingresso ? QStringLiteral("Inserire un fornitore!")
                                              : QStringLiteral("Inserire un cliente!"));
        return false;
    }
    if (txtFields[1]->text().isEmpty()) {
        Avviso(QStringLiteral("Manca il numero del documento"));
        return false;
    }
    if (txtFields[4]->text().isEmpty()) {
        Avviso(QStringLiteral("Indicare il tipo di documento!"));
        return false;
    }
    // Checked before anything is written; a type already in the catalog stays usable.
    if (!TipoDocumentoAmmesso(txtFields[4]->text()) && !exist_TipoDocumento(txtFields[4]->text())) {
        Avviso(AvvisoTipoConVirgola());
        return false;
    }

    const bool nuovo = Modo == QLatin1String("Salva");
    QString numero;
    qint32 id = 0;
    bool usato = false;
    const bool scritto = onError.run([&] {
        const QString RagioneSociale = txtFields[2]->text();
        const QString PartitaIVA = txtFields[3]->text();
        const QString Indirizzo = txtFields[15]->text();
        const QString Citta = txtFields[16]->text();
        const QString Provincia = txtFields[0]->text();
        const QString CAP = txtFields[19]->text();
        set_LastPagamento(txtFields[14]->text());

        const QString tipoContatto =
            ProprietaDocumento == Ingresso ? get_Fornitore() : get_Cliente();
        if (!exist_Contatto(RagioneSociale, tipoContatto, PartitaIVA))
            Aggiungi_Contatto(RagioneSociale, tipoContatto, PartitaIVA, Indirizzo, Citta, Provincia,
                              CAP);
        if (ProprietaDocumento == Uscita)
            set_LastCausale(txtFields[6]->text());

        // Counterparty, type and causal are in their tables before the row is
        // begun; a missing one stops the save with nothing written.
        const qint32 IDContatto = get_IDContatto(RagioneSociale, tipoContatto, PartitaIVA);
        RichiediId(IDContatto, "Il " + tipoContatto.toLower() + " \"" + RagioneSociale +
                                   "\" non è in anagrafica e non è stato possibile aggiungerlo");
        const QString tipo = txtFields[4]->text();
        if (!exist_TipoDocumento(tipo))
            Aggiungi_Tipodocumento(tipo);
        const qint32 IDTipoDocumento = Restituisce_IDTipoDocumento(tipo);
        RichiediId(IDTipoDocumento, "Il tipo di documento \"" + tipo +
                                        "\" non è in elenco e non è stato possibile aggiungerlo");
        const QString causale = txtFields[6]->text();
        if (!exist_Causale(causale))
            Aggiungi_Causale(causale);
        const qint32 IDCausale = get_IDCausale(causale);
        RichiediId(IDCausale, "La causale \"" + causale +
                                  "\" non è in elenco e non è stato possibile aggiungerla");

        numero = txtFields[1]->text();
        const bool inUscita = ProprietaDocumento == Uscita && !get_Preventivo();
        Scrittura scrittura;
        db::Recordset rs;
        if (nuovo) {
            // Checked again under the lock: another program may have taken it.
            usato = NumeroGiaUsato(numero);
            if (usato)
                return;
            rs.open(QStringLiteral("select * from [Fatture Dati]"), Connessione, db::adOpenKeyset,
                    db::adLockOptimistic);
            rs.addNew();
        } else {
            rs.open("Select * FROM [Fatture Dati] WHERE IDFattura = " +
                        QString::number(IDFatturaCorrente()),
                    Connessione, db::adOpenKeyset, db::adLockOptimistic);
            // A stored invoice renumbered, or a quote made an invoice, must not
            // take the number of another outgoing invoice.
            const db::Value preventivo = rs.field(QStringLiteral("Preventivo"));
            const db::Value registrato = rs.field(QStringLiteral("Numero"));
            const bool eraPreventivo = !preventivo.isNull() && preventivo.toDouble() != 0;
            if (inUscita &&
                (registrato.isNull() || registrato.toString() != numero || eraPreventivo)) {
                usato =
                    exist_NumeroInUscita(numero, rs.field(QStringLiteral("IDFattura")).toInt32());
                if (usato)
                    return;
            }
        }
        rs.setField(QStringLiteral("Numero"), numero);
        rs.setField(QStringLiteral("IDTipoDocumento"), IDTipoDocumento);
        rs.setField(QStringLiteral("IDContatto"), IDContatto);
        rs.setField(QStringLiteral("Data"), DTPicker_Data_Documento->value());
        rs.setField(QStringLiteral("IDCausale"), IDCausale);
        rs.setField(QStringLiteral("DataSpedizione"), DTPicker_Data_Spedizione->value());
        rs.setField(QStringLiteral("Corriere"), txtFields[8]->text());
        rs.setField(QStringLiteral("Scadenza"), DTPicker_Data_Scadenza->value());
        rs.setField(QStringLiteral("Stato"), txtFields[9]->text());
        if (txtFields[10]->text().isEmpty())
            txtFields[10]->setText(QStringLiteral("0"));
        rs.setField(QStringLiteral("Costospedizione"), txtFields[10]->text());
        rs.setField(QStringLiteral("Proprietà"), get_NomeProprieta(ProprietaDocumento));
        rs.setField(QStringLiteral("Indirizzo"), Indirizzo);
        rs.setField(QStringLiteral("Città"), Citta);
        rs.setField(QStringLiteral("Provincia"), Provincia);
        rs.setField(QStringLiteral("CAP"), CAP);
        rs.setField(QStringLiteral("PartitaIVA"), PartitaIVA);
        rs.setField(QStringLiteral("Pagamento"), txtFields[14]->text());
        if (txtFields[12]->text().isEmpty())
            txtFields[12]->setText(QStringLiteral("0"));
        rs.setField(QStringLiteral("Colli"), txtFields[12]->text());
        // A time of day, on the zero date as every stored time: a date in it
        // would sort the document before the others of its day.
        QTime ora;
        if (const std::optional<QDateTime> digitata = OraDigitata(txtFields[11]->text())) {
            ora = digitata->time();
        } else {
            const QTime adesso = qz::now().time();
            ora = QTime(adesso.hour(), adesso.minute(), adesso.second());
            txtFields[11]->setText(
                qz::formatDate(qz::naiveDateTime(qz::zeroDate(), ora), QStringLiteral("hh:mm:ss")));
        }
        rs.setField(QStringLiteral("Ora"), qz::naiveDateTime(qz::zeroDate(), ora));
        rs.setField(QStringLiteral("Porto"), txtFields[13]->text());
        rs.setField(QStringLiteral("Riferimento"), txtFields[18]->text());
        rs.setField(QStringLiteral("Preventivo"), get_Preventivo() ? 1 : 0);
        if (txtFields[20]->text().trimmed().isEmpty())
            rs.setField(QStringLiteral("TotaleFattura"), 0);
        else
            rs.setField(QStringLiteral("TotaleFattura"), txtFields[20]->text());
        if (!ComboStatoDocumento->currentText().isEmpty())
            rs.setField(QStringLiteral("Posizione"), ComboStatoDocumento->currentText());
        rs.setField(QStringLiteral("DestinazioneAggiuntiva_RagioneSociale"), txtFields[5]->text());
        rs.setField(QStringLiteral("DestinazioneAggiuntiva_Indirizzo"), txtFields[17]->text());
        rs.setField(QStringLiteral("DestinazioneAggiuntiva_Cittá"), txtFields[22]->text());
        rs.setField(QStringLiteral("DestinazioneAggiuntiva_Provincia"), txtFields[21]->text());
        rs.setField(QStringLiteral("DestinazioneAggiuntiva_CAP"), txtFields[7]->text());
        rs.setField(QStringLiteral("DirezioneContabile"), Check_InvertiSegno->isChecked() ? -1 : 1);
        const RigheIntestazione intestazione = LeggiIntestazione();
        for (int riga = 1; riga <= 10; ++riga)
            rs.setField(QStringLiteral("Intestazione%1").arg(riga), intestazione.riga(riga));
        rs.update();
        id = rs.field(QStringLiteral("IDFattura")).toInt32();
        rs.close();
        scrittura.confirm();
    });
    if (usato) {
        Avviso(QStringLiteral("Documento già esistente!"));
        txtFields[1]->setFocus();
        return false;
    }
    if (!scritto)
        return false;
    if (IDSalvato)
        *IDSalvato = id;

    // The row is written: what follows only shows it, and a failure there
    // does not make the save a failure.
    ErrorMode dopo(OnError::Ignore);
    const kit::LoadGuard finestra(this);
    Avviso(QStringLiteral("Documento salvato"));
    dopo.run([&] { PulisciDocumento(); });
    if (!finestra.stillLoaded())
        return true;
    dopo.run([&] { AggiornaDati(this); });
    if (!finestra.stillLoaded())
        return true;
    setInInserimento(false);
    dopo.run([&] { AggiornaListaDocumenti(); });
    if (!finestra.stillLoaded())
        return true;
    bool inElenco = false;
    dopo.run([&] {
        // The row of the document written, by its id: another document of the
        // list may carry the same number.
        kit::DataRecordset &rs = AdodcDocumenti->recordset();
        if (rs.recordCount() == 0)
            return;
        rs.find("IDFattura = " + QString::number(id));
        inElenco = !rs.eof();
    });
    // A document the filters leave out of the list is listed alone, as a
    // search that found it: the user sees what was written.
    if (!inElenco && finestra.stillLoaded())
        dopo.run([&] { MostraDocumento(id); });
    return true;
}

void Documenti::EliminaDocumento()
{
    ErrorMode onError(OnError::ReportContinue, Modulo, QStringLiteral("Elimina Documento"));
    if (InInserimento) {
        Avviso(TerminarePrima);
        return;
    }
    const kit::LoadGuard finestra(this);
    // With an empty list there is no current row: nothing is asked or deleted.
    if (AdodcDocumenti->recordset().recordCount() > 0 &&
        AdodcDocumenti->recordset().currentRow() >= 0) {
        // Only the document shown: after "Annulla" the list's row is not on screen.
        if (IDDocumentoMostrato == 0) {
            Avviso(QStringLiteral("Selezionare un documento!"));
            return;
        }
        QString numero;
        qint32 id = 0;
        const bool letto = onError.run([&] {
            numero = NumeroCorrente();
            id = IDFatturaCorrente();
        });
        if (letto) {
            const kit::Answer risposta =
                kit::messageBox(this, "Conferma eliminazione documento: " + numero,
                                kit::Icon::Question, kit::Buttons::YesNo);
            if (!finestra.stillLoaded())
                return;
            if (risposta == kit::Answer::Yes)
                onError.run([&] {
                    Connessione.execute("DELETE * FROM [Fatture Dati] WHERE IDFATTURA = " +
                                        QString::number(id));
                });
        }
    }
    onError.run([&] { AggiornaListaDocumenti(); });
}
