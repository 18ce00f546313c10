#pragma once

#include "platform/ini/inifile.h"

#include <QString>

#include <functional>

// The program's hidden holder of its settings store and of its popup notices.
// It lives from its first use to the end of the program. The data libraries
// show notices through it without linking any widget: the window layer
// installs the sink that shows them.
namespace SharedForm {

// The program's one settings store; start-up gives it its file name.
ini::IniFile &VX_ini_1();

// Writes a value that the program keeps for itself (the direction last listed,
// the last payment and causal, the schedule's days, the date of the backup
// reminder). A settings file that cannot be written is no reason to stop the
// work it goes with: the value is not kept, nothing is raised and nothing is
// said. A value the file holds already is not written again. Answers whether
// the file holds the value.
bool ScriviPreferenza(const QString &Sezione, const QString &Chiave, const QString &Valore);

// Removes a key of the settings file. Errors pass to the caller.
void Ini_DeleteKey(const QString &Sezione, const QString &Chiave);

// A notice that closes itself after `Secondi` seconds; `Modo` 1 is an error
// notice, any mode but 0, 1 and 2 shows nothing. Never raises.
void ShowPopUpMessage(const QString &Testo, int Secondi, int Modo);

using PopupSink = std::function<void(const QString &text, int seconds, int mode)>;
void setPopupSink(PopupSink sink);

} // namespace SharedForm
