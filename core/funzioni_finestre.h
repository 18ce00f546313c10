#pragma once

#include "platform/widgets/window.h"

#include <QPointer>

#include <functional>
#include <vector>

// The working window prepared last; only ChiudiFormPrecedente sets it.
extern QPointer<kit::Window> FormPrecedente;

// Run by the load of every working window: closes the working window opened
// before it and gives its grids the common look.
void ImpostaForm(kit::Window *window);
// Unloads the remembered working window when it is another one and still
// loaded, then remembers this one. A window never closes itself this way.
void ChiudiFormPrecedente(kit::Window *window);
// Empties every text box and combo box of the window (combos with no item
// chosen), processing pending events after each control. The toolbar's combo
// tools and the date pickers are not text boxes and keep their contents.
void PulisciCampi(QWidget *window);
// Selects the whole text of the focused text box, also when the box was
// entered with a mouse click (the press would otherwise undo the selection).
void SelezionaTesto();
// Runs again the query of every data control of the window, processing
// pending events after each control. A data control that fails is skipped.
void AggiornaDati(QWidget *window);
// A box of a window and the column its text is saved into.
struct CampoInColonna
{
    QWidget *Casella; // a text box, a box of several lines or an editable combo box
    QString Nome;     // the field's name in the notice
    QString Tabella;
    QString Colonna;
};
// Before a save, so that no text is ever cut: the first box whose text is
// longer than its column holds gets the notice (naming the field and its
// maximum) and the focus, and the answer is false; the boxes keep what was
// typed. A column that cannot be read sets no limit.
bool LunghezzeAmmesse(const std::vector<CampoInColonna> &Campi,
                      const std::function<void(const QString &)> &Avviso);
// Waits 500 ms of the millisecond tick counter while processing pending events.
void Pausa();

// The millisecond tick counter Pausa reads: 32 bits, wrapping every 49.7 days.
quint32 ContatoreMillisecondi();
void setTickCounterForTesting(std::function<quint32()> counter); // empty: the real one
