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
#include "platform/db/recordset.h"
#include "platform/widgets/combobox.h"
#include "platform/widgets/datacontrol.h"
#include "platform/widgets/datepicker.h"
#include "platform/widgets/dialogs.h"

#include <QCheckBox>
#include <QLineEdit>

using namespace documenti;

namespace {

// An amount typed as the user's locale shows it; ",00" (how a zero total is
// shown) reads as 0.
db::Value Importo(const QString &Testo)
{
    const QString decimale = qz::userLocale().decimalPoint();
    const QString testo = Testo.trimmed();
    if (testo.startsWith(decimale) && !qz::parseNumber(testo))
        return db::Value(QStringLiteral("0") + testo);
    return db::Value(Testo);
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
        if (exist_documento(numero, ProprietaDocumento, txtFields[2]->text(),
                            txtFields[3]->text())) {
            Avviso(QStringLiteral("Documento già esistente!"));
            txtFields[1]->setFocus();
            return;
        }
        if (!SalvaDocumento(QStringLiteral("Salva"))) {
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
        onError.run([&] { CercaDocumento(numero); });
        if (finestra.stillLoaded())
            onError.run([&] { InsArticoli(); });
        return;
    }

    // The question names the stored number: with an empty list there is none,
    // and nothing is asked or written.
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

// Modo "Salva" adds a row, "Aggiorna" rewrites the list's current document.
// True once the row is written; a refusal or a failed write leaves the state
// and what the user typed as they were.
bool Documenti::SalvaDocumento(const QString &Modo)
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

    QString numero;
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

        db::Recordset rs;
        if (Modo == QLatin1String("Salva")) {
            rs.open(QStringLiteral("select * from [Fatture Dati]"), Connessione, db::adOpenKeyset,
                    db::adLockOptimistic);
            rs.addNew();
        } else {
            rs.open("Select * FROM [Fatture Dati] WHERE IDFattura = " +
                        QString::number(IDFatturaCorrente()),
                    Connessione, db::adOpenKeyset, db::adLockOptimistic);
        }
        numero = txtFields[1]->text();
        rs.setField(QStringLiteral("Numero"), numero);
        const QString tipo = txtFields[4]->text();
        if (!exist_TipoDocumento(tipo))
            Aggiungi_Tipodocumento(tipo);
        rs.setField(QStringLiteral("IDTipoDocumento"), Restituisce_IDTipoDocumento(tipo));
        rs.setField(QStringLiteral("IDContatto"),
                    get_IDContatto(RagioneSociale, tipoContatto, PartitaIVA));
        rs.setField(QStringLiteral("Data"), DTPicker_Data_Documento->value());
        const QString causale = txtFields[6]->text();
        if (!exist_Causale(causale))
            Aggiungi_Causale(causale);
        rs.setField(QStringLiteral("IDCausale"), get_IDCausale(causale));
        rs.setField(QStringLiteral("DataSpedizione"), DTPicker_Data_Spedizione->value());
        rs.setField(QStringLiteral("Corriere"), txtFields[8]->text());
        rs.setField(QStringLiteral("Scadenza"), DTPicker_Data_Scadenza->value());
        rs.setField(QStringLiteral("Stato"), txtFields[9]->text());
        if (txtFields[10]->text().isEmpty())
            txtFields[10]->setText(QStringLiteral("0"));
        rs.setField(QStringLiteral("Costospedizione"), Importo(txtFields[10]->text()));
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
        std::optional<QDateTime> ora = OraDigitata(txtFields[11]->text());
        if (!ora) {
            ora = qz::now();
            txtFields[11]->setText(qz::formatDate(*ora, QStringLiteral("hh:mm:ss")));
        }
        rs.setField(QStringLiteral("Ora"), *ora);
        rs.setField(QStringLiteral("Porto"), txtFields[13]->text());
        rs.setField(QStringLiteral("Riferimento"), txtFields[18]->text());
        rs.setField(QStringLiteral("Preventivo"), get_Preventivo() ? 1 : 0);
        if (txtFields[20]->text().trimmed().isEmpty())
            rs.setField(QStringLiteral("TotaleFattura"), 0);
        else
            rs.setField(QStringLiteral("TotaleFattura"), Importo(txtFields[20]->text()));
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
        rs.close();
    });
    if (!scritto)
        return false;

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
    dopo.run([&] {
        kit::DataRecordset &rs = AdodcDocumenti->recordset();
        if (rs.recordCount() == 0)
            return;
        rs.find("Numero = '" + Raddoppia_Apici(numero) + "'");
        // A document the filters leave out of the list: back to the first row.
        if (rs.eof())
            rs.moveFirst();
    });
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
