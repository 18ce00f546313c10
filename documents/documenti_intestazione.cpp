// The header of the documents window: the list's current document copied into
// the fields, and the pickers, the number button and the checks on leaving a box.
#include "documenti.h"

#include "documenti_campi.h"
#include "funzioni_numerazione.h"
#include "funzionidocumenti.h"
#include "pagamentifrazionati.h"

#include "contacts/funzionianagrafica.h"
#include "core/errormode.h"
#include "core/globals.h"
#include "platform/base/format.h"
#include "platform/db/recordset.h"
#include "platform/widgets/combobox.h"
#include "platform/widgets/datacontrol.h"
#include "platform/widgets/datepicker.h"
#include "platform/widgets/dialogs.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>

using namespace documenti;

namespace {

// UNION drops duplicates across the two tables as well as within each, so a payment type used both
// on documents and on instalments comes back once. Blank values can still come back;
// ElencaTipiPagamento skips them.
const QString Pagamenti = QStringLiteral(
    "SELECT DISTINCT [Fatture Dati].Pagamento From [Fatture Dati] Union SELECT distinct  "
    "[Fatture Pagamenti].Pagamento From [Fatture Pagamenti]");

// The match is on the whole text and is case-sensitive. When nothing matches, findText gives -1
// and the combo is left with no selection instead of keeping the previous document's.
void ScegliTesto(QComboBox *combo, const QString &testo)
{
    combo->setCurrentIndex(combo->findText(testo));
}

} // namespace

// The general date parser goes first, and the four time patterns serve only for what it refuses.
// Each pattern must fit the whole text: "9:5:7" fails "h:m" and is taken by "h:m:s", while "25:00"
// fits none and ends in nullopt. A bare time is placed on the zero date, so only its time part has
// meaning.
std::optional<QDateTime> documenti::OraDigitata(const QString &Testo)
{
    if (const std::optional<QDateTime> data = qz::parseDateTime(Testo))
        return data;
    for (const char *formato : {"h:m", "h:m:s", "h.m", "h.m.s"}) {
        const QTime ora = QTime::fromString(Testo.trimmed(), QString::fromLatin1(formato));
        if (ora.isValid())
            return qz::naiveDateTime(qz::zeroDate(), ora);
    }
    return std::nullopt;
}

// Every field is filled in a run of its own under OnError::Ignore, so one value that cannot be
// read or shown does not keep the later ones from being filled.
void Documenti::LeggiDocumento()
{
    ErrorMode onError(OnError::Ignore);
    // With an empty list nothing is touched: the fields and IDDocumentoMostrato keep what they
    // had, and emptying them is left to other code.
    if (AdodcDocumenti->recordset().recordCount() == 0)
        return;
    Documento doc;
    // IDFatturaCorrente raises when there is no current row. The assignment is then skipped and
    // the fields below are filled from a default Documento, not from the previous one.
    onError.run(
        [&] { doc = get_Documento(QString(), 0, QString(), QString(), IDFatturaCorrente()); });
    // Taken from the document just read and not from the list's row, so the id and the fields come
    // from the same read even when that read failed.
    IDDocumentoMostrato = doc.IDFattura;
    // A value longer than its box shows from its start.
    const auto testo = [&](int Index, const QString &valore) {
        onError.run([&] {
            txtFields[Index]->setText(valore);
            txtFields[Index]->setCursorPosition(0);
        });
    };
    testo(1, doc.Numero);
    testo(4, doc.TipoDocumento);
    testo(2, doc.RagioneSociale);
    onError.run([&] { DTPicker_Data_Documento->setValue(doc.Data); });
    testo(6, doc.Causale);
    onError.run([&] { DTPicker_Data_Spedizione->setValue(doc.DataSpedizione); });
    testo(8, doc.Corriere);
    onError.run([&] { DTPicker_Data_Scadenza->setValue(doc.Scadenza); });
    testo(9, doc.Stato);
    testo(10, qz::plainCurrency(doc.Costospedizione));
    testo(15, doc.Indirizzo);
    testo(16, doc.Citta);
    testo(0, doc.Provincia);
    testo(19, doc.CAP);
    testo(3, doc.PartitaIVA);
    testo(14, doc.Pagamento);
    testo(12, QString::number(doc.Colli));
    testo(11, qz::formatDate(doc.Ora, QStringLiteral("hh:mm")));
    testo(13, doc.Porto);
    testo(18, doc.Riferimento);
    testo(5, doc.DestinazioneAggiuntiva_RagioneSociale);
    testo(17, doc.DestinazioneAggiuntiva_Indirizzo);
    testo(22, doc.DestinazioneAggiuntiva_Citta);
    testo(21, doc.DestinazioneAggiuntiva_Provincia);
    testo(7, doc.DestinazioneAggiuntiva_CAP);
    onError.run([&] { set_Preventivo(doc.Preventivo); });
    // Box 20 shows the total stored with the document, while Totale_text shows the one
    // get_TotaleIvatoBYid returns, so the two can differ.
    testo(20, qz::formatCurrency(doc.TotaleFattura, QStringLiteral("#,###.00")));
    onError.run([&] {
        // By the id: the number (with name and VAT number) may name another document.
        Totale_text->setText(
            qz::formatCurrency(get_TotaleIvatoBYid(doc.IDFattura), QStringLiteral("#,###.00")));
    });
    // The stored code is turned into its text and looked up in the combo: 2 selects "saldata",
    // while 0 gives "", which selects no named state.
    onError.run([&] { ScegliTesto(ComboStatoDocumento, get_PagamentoStato(doc.Posizione)); });
    // The box is the negation of the stored flag: ticked means DirezioneContabile is false.
    onError.run([&] { Check_InvertiSegno->setChecked(!doc.DirezioneContabile); });
}

// Each item shows the contact's name and holds its id as the item's data, so
// that any name, "~" included, reads back its own contact.
void Documenti::ElencaContatti()
{
    ErrorMode onError(OnError::Ignore);
    QString sql = QStringLiteral("SELECT RagioneSociale , IDContatto FROM [Elenco Contatti]");
    // A direction other than these two adds no condition, and contacts of every type are listed.
    if (ProprietaDocumento == Ingresso)
        sql += QStringLiteral(" WHERE TipoContatto = 'Fornitore'");
    else if (ProprietaDocumento == Uscita)
        sql += QStringLiteral(" WHERE TipoContatto = 'Cliente'");
    sql += QStringLiteral(" order by RagioneSociale");
    db::Recordset rs;
    onError.run([&] { rs.open(sql, Connessione, db::adOpenKeyset, db::adLockOptimistic); });
    // Cleared even if the query failed, so that contacts of the other direction do not stay on
    // offer.
    onError.run([&] { ComboRagioni->clear(); });
    // Read first and added at once: thousands of contacts, one update of the list.
    QStringList ragioni;
    QVariantList id;
    onError.run([&] {
        while (!rs.eof()) {
            onError.run([&] {
                // Both values are read before either list is left longer than the other: a failure
                // on the name or on the id adds to neither, so position n in one list still
                // belongs to position n in the other.
                const QString ragione = rs.field(QStringLiteral("RagioneSociale")).toString();
                id.append(rs.field(QStringLiteral("IDContatto")).toInt32());
                ragioni.append(ragione);
            });
            // Outside the inner run, so a row that fails is skipped and the loop still advances.
            // If the move itself fails, the outer run ends the loop.
            rs.moveNext();
        }
    });
    onError.run([&] { ComboRagioni->addItems(ragioni, id); });
    // Qt selects the first item added to an empty combo; without this the first contact would look
    // chosen.
    onError.run([&] { ComboRagioni->setCurrentIndex(-1); });
    onError.run([&] { rs.close(); });
}

void Documenti::ComboRagioni_Click()
{
    ErrorMode onError(OnError::Ignore);
    bool letto = false;
    // With no item selected the data is an invalid QVariant, the conversion reports false and the
    // boxes are left alone.
    const qint32 IDContatto = ComboRagioni->currentData().toInt(&letto);
    if (!letto)
        return;
    // If the lookup fails, c stays blank and the boxes below are overwritten with its default
    // values.
    Contatto c;
    onError.run([&] { c = get_Contatto(IDContatto); });
    onError.run([&] { txtFields[2]->setText(c.RagioneSociale); });
    onError.run([&] { txtFields[15]->setText(c.Indirizzo); });
    onError.run([&] { txtFields[16]->setText(c.Citta); });
    onError.run([&] { txtFields[0]->setText(c.Provincia); });
    onError.run([&] { txtFields[19]->setText(c.CAP); });
    onError.run([&] { txtFields[3]->setText(c.PartitaIVA); });
}

void Documenti::Combo_TipoDocumenti_DropDown()
{
    ErrorMode onError(OnError::Ignore);
    QStringList tipi;
    onError.run([&] { get_ElencoTipiDocumento(tipi); });
    onError.run([&] {
        Combo_TipoDocumenti->clear();
        Combo_TipoDocumenti->addItems(tipi);
    });
}

void Documenti::Combo_TipoDocumenti_Click()
{
    ErrorMode onError(OnError::Pass);
    const QString scelto = Combo_TipoDocumenti->currentText();
    // A new document of the quote type is a quote, numbered and stored among the
    // quotes; another type is a quote only under the quotes list.
    if (InInserimento)
        set_Preventivo(get_CodiceTipoDocumento(scelto) == Preventivo || get_FiltroPreventivi());
    // Type and number are read before the type box is overwritten below; read later, the old type
    // would always equal the chosen one and no number would be proposed.
    const QString vecchioTipo = txtFields[4]->text();
    const QString vecchioNumero = txtFields[1]->text();
    // A number is proposed only where the new type may renumber the document.
    const bool rinumera = InInserimento && ProprietaDocumento == Uscita && vecchioTipo != scelto;
    // get_Preventivo must already reflect the chosen type, which is why set_Preventivo runs above:
    // the flag is passed on to the numbering.
    const QString proposto =
        rinumera ? FormattaNuovoNumero(get_CodiceTipoDocumento(scelto), get_Preventivo())
                 : QString();
    txtFields[4]->setText(scelto);
    // A new credit note is proposed with the inverted sign, which the user may
    // untick; a stored document keeps the sign it has.
    if (InInserimento)
        Check_InvertiSegno->setChecked(get_CodiceTipoDocumento(scelto) == NotaDiCredito);
    // The type and the sign are already applied here, so answering No keeps only the old number.
    // If the box already holds the proposed number, no question is asked.
    if (rinumera && vecchioNumero != proposto) {
        // The window can be unloaded while the question is open; the guard is checked before the
        // number box is touched again.
        const kit::LoadGuard finestra(this);
        const kit::Answer risposta = kit::messageBox(
            this,
            "Cambiando il tipo di documento, dovrebbe cambiare anche la numerazione.\r\n"
            "Per il nuovo tipo di documento " +
                scelto + ", è disponibile il seguente numero: " + proposto +
                "\r\nDesideri cambiare il numero da " + vecchioNumero + " a " + proposto + " ?",
            kit::Icon::Question, kit::Buttons::YesNo,
            QStringLiteral("Cambio numero documento in uscita"));
        if (risposta == kit::Answer::Yes && finestra.stillLoaded())
            txtFields[1]->setText(proposto);
    }
}

void Documenti::ComboCausali_DropDown()
{
    ErrorMode onError(OnError::Ignore);
    db::Recordset rs;
    onError.run([&] {
        rs.open(QStringLiteral("SELECT DISTINCT CAUSALE FROM [Elenco Causali] order by CAUSALE"),
                Connessione, db::adOpenKeyset, db::adLockOptimistic);
    });
    // The list is rebuilt at each opening, and is left empty if the query failed.
    onError.run([&] { ComboCausali->clear(); });
    onError.run([&] {
        while (!rs.eof()) {
            onError.run(
                [&] { ComboCausali->addItem(rs.field(QStringLiteral("CAUSALE")).toString()); });
            rs.moveNext();
        }
    });
    onError.run([&] { rs.close(); });
}

void Documenti::ComboCausali_Click()
{
    txtFields[6]->setText(ComboCausali->currentText());
}

void Documenti::ElencaTipiPagamento()
{
    ErrorMode onError(OnError::Ignore);
    db::Recordset rs;
    onError.run([&] { rs.open(Pagamenti, Connessione, db::adOpenKeyset, db::adLockOptimistic); });
    // Fetched outside any run, so VX_Container1 must exist before this is called. One pass over
    // the rows fills both combos, which therefore offer the same types in the same order.
    kit::ComboBox *frazionato = VX_Container1->comboTipoPagamentoFrazionato();
    onError.run([&] { ComboPagamento->clear(); });
    onError.run([&] { frazionato->clear(); });
    onError.run([&] {
        while (!rs.eof()) {
            onError.run([&] {
                const QString pagamento =
                    rs.field(QStringLiteral("Pagamento")).toString().trimmed();
                // Tested after trimming, so a value made only of spaces is dropped too.
                if (!pagamento.isEmpty()) {
                    ComboPagamento->addItem(pagamento);
                    frazionato->addItem(pagamento);
                }
            });
            rs.moveNext();
        }
    });
    onError.run([&] { rs.close(); });
}

void Documenti::ComboPagamento_Click()
{
    txtFields[14]->setText(ComboPagamento->currentText());
}

void Documenti::Command2_Click()
{
    ErrorMode onError(OnError::Pass);
    if (ProprietaDocumento == Ingresso) {
        Avviso(QStringLiteral("E' possibile numerare solo documenti in uscita!"));
        return;
    }
    // A new document is numbered at once, replacing whatever the box holds; a stored one needs a
    // Yes first.
    if (!InInserimento) {
        const kit::LoadGuard finestra(this);
        const kit::Answer risposta =
            kit::messageBox(this,
                            QStringLiteral("Si sta cercando di modificare il numero di un "
                                           "documento giá esistente, continuare"),
                            kit::Icon::Question, kit::Buttons::YesNo);
        if (risposta != kit::Answer::Yes || !finestra.stillLoaded())
            return;
    }
    // The type comes from the box, not from the combo, so it is the one shown in the header. Only
    // the box changes here; nothing is written to the database.
    txtFields[1]->setText(
        FormattaNuovoNumero(get_CodiceTipoDocumento(txtFields[4]->text()), get_Preventivo()));
}

void Documenti::txtFields_LostFocus(int Index)
{
    ErrorMode onError(OnError::Pass);
    // While browsing, the boxes show a stored document, whose own number would otherwise be
    // checked against the documents already there.
    if (!InInserimento)
        return;
    if (Index == 1) {
        // This only warns: the number stays in the box. An empty box is not checked.
        if (!txtFields[1]->text().isEmpty() && NumeroGiaUsato(txtFields[1]->text()))
            Avviso(QStringLiteral("Documento già esistente!"));
    } else if (Index == 11) {
        // "9:5" is rewritten as "09:05", and a full date with a time keeps only the time. Text
        // that cannot be read stays as typed.
        if (const std::optional<QDateTime> ora = OraDigitata(txtFields[11]->text()))
            txtFields[11]->setText(qz::formatDate(*ora, QStringLiteral("hh:mm")));
    }
}
