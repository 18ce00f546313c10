#include "sharedform.h"

#include "errormode.h"

namespace SharedForm {

namespace {

PopupSink &popupSink()
{
    static PopupSink sink;
    return sink;
}

} // namespace

ini::IniFile &VX_ini_1()
{
    static ini::IniFile store;
    return store;
}

bool ScriviPreferenza(const QString &Sezione, const QString &Chiave, const QString &Valore)
{
    try {
        // Most writes repeat the value the file holds already (the direction at
        // every refresh of the documents list): a value that is there is not
        // written again, as each write replaces the file and waits for the disk.
        // A value read as "" may be a missing key, which is still written.
        if (!Valore.isEmpty() && VX_ini_1().readKey(Sezione, Chiave) == Valore)
            return true;
        VX_ini_1().writeKey(Sezione, Chiave, Valore);
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

void Ini_DeleteKey(const QString &Sezione, const QString &Chiave)
{
    ErrorMode onError(OnError::Pass, QStringLiteral("SharedForm"), QStringLiteral("Ini_DeleteKey"));
    onError.run([&] { VX_ini_1().deleteKey(Sezione, Chiave); });
}

void ShowPopUpMessage(const QString &Testo, int Secondi, int Modo)
{
    ErrorMode onError(OnError::Ignore, QStringLiteral("SharedForm"),
                      QStringLiteral("ShowPopUpMessage"));
    onError.run([&] {
        if (popupSink())
            popupSink()(Testo, Secondi, Modo);
    });
}

void setPopupSink(PopupSink sink)
{
    popupSink() = std::move(sink);
}

} // namespace SharedForm
