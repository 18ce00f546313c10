#pragma once

#include "costanti.h"

#include "platform/widgets/window.h"

#include <QString>

#include <array>

class ComboComuni;
class PagamentiFrazionati;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace kit {
class ComboBox;
class DataControl;
class DatePicker;
class DBGrid;
class Panel;
class TabControl;
class Tool;
class Toolbar;
} // namespace kit

// The documents window: the documents of one direction at a time (incoming
// "Ingresso" or outgoing "Uscita"), listed in the grid of the tab "Lista
// documenti", with the header of the current one in the panel "Dati Documento".
//
// Two states: browsing, where every row change copies the list's current
// document into the header fields, and inserting (InInserimento), from "Nuovo"
// until the new document is saved or cancelled, where the fields hold the new
// document and the list moves without touching them.
//
// The other document windows are reached from here: the instalments panel of
// the tab "Pagamenti Frazionati", printing and export ("Stampa", "pdf", "doc"),
// the associable documents (the button beside "Rif.") and the lines window
// ("Inserimento", or Yes to the question after a new document is saved), which
// unloads this window.
//
// The window's code is split by concern: documenti.cpp (layout, toolbar, list,
// filters, search, new and cancel), documenti_intestazione.cpp (reading a
// document into the header and the header's pickers) and documenti_salva.cpp
// (save and delete).
class Documenti : public kit::Window
{
    Q_OBJECT

public:
    // The program's one documents window, created on first use.
    static Documenti &instance();

    explicit Documenti(QWidget *parent = nullptr);
    ~Documenti() override;

    qint32 get_ProprietaDocumento() const { return ProprietaDocumento; }
    // 1 "parziale", 2 "saldata", 3 "non saldata"; "" for 0 and any other code.
    static QString get_PagamentoStato(qint32 Codice);
    static QString get_PosizioneSaldata();
    static QString get_PosizioneNonSaldata();
    static QString get_PosizioneParziale();
    // The report whose layout prints documents of that type; "" for none.
    static QString get_ReportAssociato(const QString &TipoDocumento);

    bool inInserimento() const { return InInserimento; }

    // The controls, for the tests that drive the window.
    kit::Toolbar *toolbar() const { return ActiveBar21; }
    QLineEdit *campo(int Index) const { return txtFields.at(Index); }
    QLabel *etichetta(int Index) const { return lblLabels.at(Index); }
    QLineEdit *totaleCalcolato() const { return Totale_text; }
    kit::DatePicker *dataDocumento() const { return DTPicker_Data_Documento; }
    kit::DatePicker *dataSpedizione() const { return DTPicker_Data_Spedizione; }
    kit::DatePicker *dataScadenza() const { return DTPicker_Data_Scadenza; }
    kit::ComboBox *comboStato() const { return ComboStatoDocumento; }
    kit::ComboBox *comboRagioni() const { return ComboRagioni; }
    kit::ComboBox *comboTipi() const { return Combo_TipoDocumenti; }
    kit::ComboBox *comboCausali() const { return ComboCausali; }
    kit::ComboBox *comboPagamento() const { return ComboPagamento; }
    ComboComuni *comboCitta() const { return ComboCitta; }
    ComboComuni *comboCittaAggiuntiva() const { return ComboCittaAggiuntiva; }
    QCheckBox *invertiSegno() const { return Check_InvertiSegno; }
    QPushButton *bottoneNumero() const { return Command2; }
    QPushButton *bottoneAssociati() const { return Command_SceltaDocumenti; }
    kit::TabControl *schedeAggiuntive() const { return SSTab_Aggiuntivi; }
    kit::TabControl *schede() const { return SSTab1; }
    kit::DBGrid *griglia() const { return Documenti_DBGrid1; }
    kit::DataControl *dati() const { return AdodcDocumenti; }
    PagamentiFrazionati *pagamenti() const { return VX_Container1; }

protected:
    void Form_Load() override;
    void resetWindow() override;

private:
    // documenti.cpp
    void createToolbar();
    void createFields();
    void createTabs();
    void createLayout();

    void set_LastTypeDocument(qint32 Codice);
    qint32 get_LastTypeDocument();
    QString get_LastPagamento();
    void set_LastPagamento(const QString &Pagamento);
    void set_LastCausale(const QString &Causale);
    QString get_LastCausale();
    QString get_StatoFiltro() const;
    bool get_FiltroPreventivi() const;
    void set_Preventivo(bool Preventivo);
    bool get_Preventivo() const;

    void AnnullaInserimento();
    void AggiungiDocumento();
    void PulisciDocumento();
    void ActiveBar21_ComboSelChange(kit::Tool *Tool);
    void ActiveBar21_ToolClick(kit::Tool *Tool);
    void AdodcDocumenti_MoveComplete();
    void InizializzaFiltri();
    void CercaDocumento(const QString &Chiave);
    void txtFields_GotFocus(int Index);
    void AggiornaListaDocumenti();
    void ImpostaDirezione(qint32 Proprieta);
    // The instalments tab refuses its add while a new document has no id yet.
    void setInInserimento(bool Inserimento);

    // The hooks to the other document windows.
    void StampaDocumento();
    void EsportaDocumento(const QString &Numero, qint32 Formato);
    void InsArticoli();
    void Command_SceltaDocumenti_Click();

    // documenti_intestazione.cpp
    void LeggiDocumento();
    void ElencaContatti();
    void Combo_TipoDocumenti_DropDown();
    void Combo_TipoDocumenti_Click();
    void ComboCausali_DropDown();
    void ComboCausali_Click();
    void ElencaTipiPagamento();
    void ComboPagamento_Click();
    void ComboRagioni_Click();
    void Command2_Click();
    void txtFields_LostFocus(int Index);

    // documenti_salva.cpp
    void SalvaDocumentoCorrente();
    // IDSalvato, when given, receives the IDFattura of the row written.
    bool SalvaDocumento(const QString &Modo, qint32 *IDSalvato = nullptr);
    void EliminaDocumento();
    // Whether a new document of this window may not take the number: an
    // outgoing one that is not a quote when any other such document has it
    // (exist_NumeroInUscita), and any document when one of the same direction
    // and counterparty has it (exist_documento).
    bool NumeroGiaUsato(const QString &Numero);
    // Lists the document of that id alone, as a search that found it.
    void MostraDocumento(qint32 IDFattura);

    // The list's current row: its IDFattura and Numero; raise when there is none.
    qint32 IDFatturaCorrente() const;
    QString NumeroCorrente() const;

    qint32 ProprietaDocumento = Uscita;
    bool InInserimento = false;
    // The stored document whose header the fields show: set when a document is
    // read into them, 0 once they are emptied. Printing, export, the lines
    // window and the update act on it, never on a row the fields do not show.
    qint32 IDDocumentoMostrato = 0;

    kit::Toolbar *ActiveBar21 = nullptr;
    kit::Panel *vbActiveContainer2 = nullptr;
    // Indices 0 to 22 are boxes; labels up to 25, 22 and 23 belong to the instalments panel.
    std::array<QLineEdit *, 23> txtFields{};
    std::array<QLabel *, 26> lblLabels{};
    QLineEdit *Totale_text = nullptr;
    QPushButton *Command2 = nullptr;
    QPushButton *Command_SceltaDocumenti = nullptr;
    kit::ComboBox *Combo_TipoDocumenti = nullptr;
    kit::ComboBox *ComboRagioni = nullptr;
    kit::ComboBox *ComboStatoDocumento = nullptr;
    kit::ComboBox *ComboPagamento = nullptr;
    kit::ComboBox *ComboCausali = nullptr;
    ComboComuni *ComboCitta = nullptr;
    ComboComuni *ComboCittaAggiuntiva = nullptr;
    kit::DatePicker *DTPicker_Data_Documento = nullptr;
    kit::DatePicker *DTPicker_Data_Spedizione = nullptr;
    kit::DatePicker *DTPicker_Data_Scadenza = nullptr;
    QCheckBox *Check_InvertiSegno = nullptr;
    kit::TabControl *SSTab_Aggiuntivi = nullptr;
    QWidget *VX_Container_Destinatario = nullptr;
    QWidget *VX_Container_DestinazioneAggiuntiva = nullptr;
    QWidget *VX_Container_Vari = nullptr;
    kit::TabControl *SSTab1 = nullptr;
    PagamentiFrazionati *VX_Container1 = nullptr;
    kit::DataControl *AdodcDocumenti = nullptr;
    kit::DBGrid *Documenti_DBGrid1 = nullptr;
};
