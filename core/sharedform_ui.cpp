#include "sharedform_ui.h"

#include "errormode.h"
#include "gestioneerrore.h"
#include "sharedform.h"

#include "platform/widgets/dialogs.h"
#include "platform/widgets/popup.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QPointer>

#include <limits>

namespace {

void setClipboardText(const QString &text)
{
    // A clipboard that cannot be set leaves the rest of the report to run.
    ErrorMode onError(OnError::Ignore, QStringLiteral("SharedForm"),
                      QStringLiteral("setClipboardText"));
    onError.run([&] {
        if (QClipboard *clipboard = QGuiApplication::clipboard())
            clipboard->setText(text);
    });
}

void MostraErrore(const QString &text)
{
    setClipboardText(text);
    kit::messageBox(nullptr, text, kit::Icon::Critical, kit::Buttons::Ok, QStringLiteral("Errore"));
}

void MostraBoxCritico(const QString &title, const QString &text)
{
    kit::messageBox(nullptr, text, kit::Icon::Critical, kit::Buttons::Ok, title);
}

void MostraAvviso(const QString &Testo, int Secondi, int Modo)
{
    kit::PopupAlert &alert = SharedForm::Alert();
    if (Modo == 0 || Modo == 2) {
        // A time that does not fit 32 bits leaves the previous one.
        const qint64 ms = qint64(Secondi) * 1000;
        if (ms >= std::numeric_limits<int>::min() && ms <= std::numeric_limits<int>::max())
            alert.setDisplayTime(int(ms));
        alert.ShowMessage(Testo);
    } else if (Modo == 1) {
        // An error notice: the text goes to the clipboard, the notice says where to send it.
        const bool bold = alert.bold();
        const QColor color = alert.TextColor();
        alert.setBold(true);
        alert.setTextColor(QColor(255, 0, 0));
        alert.setDisplayTime(32000);
        alert.ShowMessage(QStringLiteral("Please paste the error to ") +
                          IndirizzoForumSegnalazioni());
        alert.setBold(bold);
        alert.setTextColor(color);
        setClipboardText(Testo);
    }
}

} // namespace

void InstallaSegnalazioni()
{
    setErrorReportSink(MostraErrore);
    setCriticalBoxSink(MostraBoxCritico);
    SharedForm::setPopupSink(MostraAvviso);
}

namespace SharedForm {

kit::PopupAlert &Alert()
{
    // Owned by the application object, so it goes before the application does.
    static QPointer<kit::PopupAlert> alert;
    if (!alert)
        alert = new kit::PopupAlert(QCoreApplication::instance());
    return *alert;
}

} // namespace SharedForm
