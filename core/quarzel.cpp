// The program's entry point: the start-up window takes it from here.
#include "core/creadsn_dialog.h"
#include "core/installazione.h"
#include "core/sharedform_ui.h"
#include "core/splash.h"

#include <QApplication>
#include <QIcon>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quarzel!"));
    QApplication::setApplicationVersion(VersioneProgramma());
    // Without a desktop that names one, the toolbar's pictures come from Adwaita.
    if (QIcon::themeName().isEmpty() || QIcon::themeName() == QLatin1String("hicolor"))
        QIcon::setThemeName(QStringLiteral("Adwaita"));

    ApplicaImpostazioniInstallazione();
    InstallaSegnalazioni();
    InstallaFinestraImpostazioneDSN();

    auto *splash = new Splash;
    splash->setAttribute(Qt::WA_DeleteOnClose);
    splash->show();
    return app.exec();
}
