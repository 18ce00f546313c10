#include "programma.h"

#include "finestre.h"
#include "segnali.h"

#include "core/apridatabase.h"
#include "core/creadsn_dialog.h"
#include "core/installazione.h"
#include "core/sharedform_ui.h"
#include "core/splash.h"

#include "platform/base/clock.h"
#include "platform/db/connection.h"
#include "platform/report/controls.h"
#include "platform/widgets/datacontrol.h"

#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QLibraryInfo>
#include <QLocale>
#include <QPixmap>
#include <QTranslator>

int EseguiProgramma(int &argc, char **argv)
{
    QApplication app(argc, argv);
    // The program ends only by its own ways out (the splash's exit, "Uscita",
    // the main window's close box). A box closed during start-up, before the
    // main window is shown, leaves no window that counts for Qt (the splash
    // does not), and must not end the program with it.
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setApplicationName(QStringLiteral("Quarzel!"));
    QApplication::setApplicationVersion(VersioneProgramma());
    Q_INIT_RESOURCE(img_shared);
    QApplication::setWindowIcon(
        QIcon(QPixmap::fromImage(QImage(QStringLiteral(":/Quarzel/icona"), "png"))));
    // The program speaks Italian whatever the system's language: so do Qt's own
    // buttons and dialogs.
    QTranslator traduzioniQt;
    if (traduzioniQt.load(QLocale(QLocale::Italian, QLocale::Italy), QStringLiteral("qtbase"),
                          QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&traduzioniQt);

    // Every way out closes the database files first: the write-ahead log is
    // folded into the database file, which alone then holds every change.
    qz::setBeforeEndProgram(db::closeAllConnections);
    TerminaAiSegnali();

    ApplicaImpostazioniInstallazione();
    InstallaSegnalazioni();
    InstallaFinestraImpostazioneDSN();
    RegistraFinestre();
    // The grids' data controls and the reports' open their own connections to
    // the data source, with the installation's password.
    kit::DataControl::setConnectionStringProvider(
        [] { return StringaConnessioneDSN(QStringLiteral("Quarzel")); });
    report::setConnectionStringProvider(
        [](const QString &dataSourceName) { return StringaConnessioneDSN(dataSourceName); });

    auto *splash = new Splash;
    splash->setAttribute(Qt::WA_DeleteOnClose);
    splash->show();
    return app.exec();
}
