#pragma once

// The lines window: the products and services of one document, the rows of
// [Fatture Prestazioni] that carry its IDFattura.
//
// For the documents window, once it has checked that no document is being
// entered and that the list's current row is a document:
//
//     ProdottiServizi::ApriPerDocumento(IDFattura, ProprietaDocumento);
//     Unload();
//
// Loading the lines window already unloads the documents window, the working
// window opened before it; the documents window's handler goes on safely and
// its own Unload() then does nothing. The main window's tool "Documenti" is the
// way back. setAllaChiusura() installs what runs after the user closes the lines
// window (not when another working window takes its place).

#include "costanti.h"

#include "platform/widgets/window.h"

#include <QString>

#include <array>
#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;

namespace kit {
class DataControl;
class DBGrid;
class Panel;
class Tool;
class Toolbar;
} // namespace kit

// True while the lines window shows an incoming document.
extern bool ProdottiInIngresso;

// The panel holds one line: the grid's current line while browsing, a new line
// from "Nuovo" until it is saved or the insertion is cancelled (InInserimento).
// While the check tool Calcoli_Check is ticked, leaving any box computes the
// line's amounts from list price, discount, quantity and VAT rate, and typing
// the total with VAT computes them back from it.
class ProdottiServizi : public kit::Window
{
    Q_OBJECT

public:
    // Shows the lines window for the document of that id and direction.
    static void ApriPerDocumento(qint32 IDFattura, CodiceProprieta direzione);
    static void setAllaChiusura(std::function<void()> azione);

    // The program's one lines window, created on first use.
    static ProdottiServizi &instance();

    explicit ProdottiServizi(QWidget *parent = nullptr);
    ~ProdottiServizi() override;

    void set_IDDocumentoCorrente(qint32 id);
    qint32 IDDocumento() const { return IDDocumentoCorrente; }
    bool inInserimento() const { return InInserimento; }
    bool get_CalcoliAutomatici() const;
    void set_CalcoliAutomatici(bool valore);

    // The controls, for the tests that drive the window.
    kit::Toolbar *toolbar() const { return ActiveBar21; }
    // txtField(Index); Index 0 is the description, a box of several lines.
    QWidget *campo(int Index) const;
    QString testo(int Index) const;
    QLineEdit *finale() const { return Finale; }
    QComboBox *comboCodice() const { return Combo_Codice; }
    QComboBox *comboDescrizione() const { return ComboDescrizione; }
    kit::DBGrid *griglia() const { return DBGridProdottiServizi; }
    kit::DataControl *dati() const { return AdodcProdottiServizi; }

protected:
    void Form_Load() override;
    void resetWindow() override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void createToolbar();
    void createFields();
    void createGrid();
    void createLayout();

    void ElencaCodiciDescrizioni();
    void RiempiElenchi();
    void Elimina();
    void PulisciProdottoServizio();
    void ActiveBar21_ToolClick(kit::Tool *Tool);
    void Ricerca_avanzata();
    void SalvaProdottoServizio();
    void LeggiProdottoServizio();
    void CalcolaImporti();
    void AdodcProdottiServizi_MoveComplete();
    void Combo_Codice_Click();
    void ComboDescrizione_Click();
    void Finale_KeyUp();
    void Form_Activate();
    void AnnullaInserimento();
    void txtField_GotFocus(int Index);
    void txtField_LostFocus(int Index);

    void Nuovo();
    void Salva();
    void setTesto(int Index, const QString &testo);

    qint32 IDDocumentoCorrente = 0;
    bool InInserimento = false;
    // Set while a tool's action runs: its pauses and boxes let other clicks
    // through, which must not start a second action on the same line.
    bool m_occupato = false;
    // The pickers read the codes and descriptions of every line when first used
    // (focus or drop-down), not when the window opens.
    bool m_elenchiLetti = false;

    kit::Toolbar *ActiveBar21 = nullptr;
    kit::Panel *VX_Container1 = nullptr;
    // Index 2 does not exist; 0 is a QPlainTextEdit, the others QLineEdit.
    std::array<QWidget *, 10> txtField{};
    QLineEdit *Finale = nullptr;
    QComboBox *Combo_Codice = nullptr;
    QComboBox *ComboDescrizione = nullptr;
    kit::DataControl *AdodcProdottiServizi = nullptr;
    kit::DBGrid *DBGridProdottiServizi = nullptr;
};
