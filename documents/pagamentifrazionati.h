#pragma once

#include "platform/base/currency.h"

#include <QDateTime>
#include <QString>
#include <QWidget>

#include <array>

class QLabel;
class QPushButton;

namespace kit {
class ComboBox;
class DataControl;
class DatePicker;
class DBGrid;
class Panel;
} // namespace kit

// The instalments of a document, rows of [Fatture Pagamenti].
//
// The instalment id or document id that matches no row is no error for the
// delete; the add shows the description of each failing statement in a
// critical box; the position change reports its error; the count gives 0.
void Elimina_PagamentoFrazionato(qint32 IDFatturaPagamento);
// True when the new row was stored. A row whose values cannot all be
// assigned is not stored half-filled.
bool Aggiungi_PagamentoFrazionato(qint32 IDFattura, qz::Currency ImportoFrazionato,
                                  const QDateTime &ScadenzaPagamentoFrazionato,
                                  const QString &Pagamento, const QString &Note);
// True when the new position was stored.
bool Cambia_posizione_pagamento_frazionato(qint32 IDFatturaPagamento, const QString &Posizione);
// Counts only the instalments that have a note (count(note)): a document whose
// instalments carry no note counts 0.
qint16 get_NPagamentiFrazionati(qint32 IDFattura);

// The tab "Pagamenti Frazionati" of the documents window: the grid of the
// shown document's instalments on the left, on the right the panel that adds
// one, deletes the selected one or changes its payment position.
//
// What the documents window does with it:
// - setDocumento(IDFattura) at every change of the list's current row that it
//   loads into its fields (not while inserting), and setDocumento(0) when the
//   list is empty: the grid then lists that document's instalments, or is
//   hidden and holds none when the document has no instalment with a note.
//   An add goes to this document.
// - setInInserimento(bool) whenever its insertion state changes: while a new
//   document is entered the add is refused, since that document has no id yet.
// - Pulisci() when it empties its fields: the amount, the note and both combos
//   are emptied; the due date and the grid stay.
// - InizializzaStati() when it fills its state lists at load: the position
//   list gets "non saldata", "saldata", "parziale" (it is cleared first, so a
//   window loaded again does not list them twice). The constructor fills it too.
// - The payment-type picker, comboTipoPagamentoFrazionato(), raises DropDown
//   before its list opens: the documents window refills it (with its own
//   payment picker) from there. Any text can be typed in it.
// - Modificato() is raised after an instalment was added, deleted or changed.
class PagamentiFrazionati : public QWidget
{
    Q_OBJECT

public:
    explicit PagamentiFrazionati(QWidget *parent = nullptr);
    ~PagamentiFrazionati() override;

    void setDocumento(qint32 IDFattura);
    qint32 documento() const { return IDFatturaCorrente; }
    void setInInserimento(bool inserimento) { InInserimento = inserimento; }
    bool inInserimento() const { return InInserimento; }
    void Pulisci();
    void InizializzaStati();

    // The controls, for the documents window and for the tests.
    kit::DBGrid *griglia() const { return TDBGrid_Pagamenti; }
    kit::DataControl *dati() const { return AdodcPagamenti; }
    kit::Panel *pannello() const { return VX_Container1; }
    QWidget *testo(int Index) const { return Text_pag_fraz.at(Index); }
    QString testoDi(int Index) const;
    kit::DatePicker *scadenza() const { return DTPicker_Scadenza_Frazionata; }
    kit::ComboBox *comboTipoPagamentoFrazionato() const { return ComboTipoPagamentoFrazionato; }
    kit::ComboBox *comboStatoPagamentoFrazionato() const { return ComboStatoPagamentoFrazionato; }
    QPushButton *pulsanteImmetti() const { return VX_ButtonR2_Uscita; }
    QPushButton *pulsanteElimina() const { return VX_ButtonR2_4; }

signals:
    void Modificato();

private:
    void createGrid();
    void createPanel();
    void createLayout();

    void CaricaPagamenti(qint32 IDFattura);
    void NessunPagamento();

    void VX_ButtonR2_Uscita_Click();
    void VX_ButtonR2_4_Click();
    void ComboStatoPagamentoFrazionato_Click(int Index);
    void Text_pag_fraz_GotFocus(int Index);

    qint32 IDFatturaCorrente = 0;
    bool InInserimento = false;
    // An action waits in its pause or its question while events run: a second
    // click meanwhile is not started on top of it.
    bool Occupato = false;

    kit::DataControl *AdodcPagamenti = nullptr;
    kit::DBGrid *TDBGrid_Pagamenti = nullptr;
    QWidget *AreaGriglia = nullptr;
    kit::Panel *VX_Container1 = nullptr;
    // Index 0 the amount (a line), 2 the note (several lines); 1 is not used.
    std::array<QWidget *, 3> Text_pag_fraz{};
    std::array<QLabel *, 5> Etichette{};
    kit::DatePicker *DTPicker_Scadenza_Frazionata = nullptr;
    kit::ComboBox *ComboTipoPagamentoFrazionato = nullptr;
    kit::ComboBox *ComboStatoPagamentoFrazionato = nullptr;
    QPushButton *VX_ButtonR2_Uscita = nullptr;
    QPushButton *VX_ButtonR2_4 = nullptr;
};
