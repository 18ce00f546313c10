#include "splash.h"

#include "apridatabase.h"
#include "creadsn.h"
#include "errormode.h"
#include "globals.h"
#include "main.h"
#include "upgradedb.h"

#include "platform/base/clock.h"
#include "platform/db/dberror.h"
#include "platform/db/recordset.h"
#include "platform/widgets/dialogs.h"
#include "platform/widgets/splashwidget.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QStringList>
#include <QVBoxLayout>

QString VersioneProgramma()
{
    return QStringLiteral("%1.%2.%3")
        .arg(QUARZEL_VERSION_MAJOR)
        .arg(QUARZEL_VERSION_MINOR)
        .arg(QUARZEL_VERSION_REVISION);
}

Splash::Splash()
    : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("Splash"));
    setWindowTitle(QStringLiteral("Quarzel!"));
    VX_Splash_1 = new kit::SplashWidget(this);
    VX_Splash_1->setObjectName(QStringLiteral("VX_Splash_1"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(VX_Splash_1);
    adjustSize();
    if (const QScreen *schermo = QGuiApplication::primaryScreen()) {
        QRect posizione = geometry();
        posizione.moveCenter(schermo->availableGeometry().center());
        move(posizione.topLeft());
    }
    connect(VX_Splash_1, &kit::SplashWidget::Avvio, this, &Splash::VX_Splash_1_Avvio);
    connect(VX_Splash_1, &kit::SplashWidget::Uscita, this, &Splash::VX_Splash_1_Uscita);
    Form_Load();
}

void Splash::Form_Load()
{
    ErrorMode onError(OnError::Ignore, QStringLiteral("Splash"), QStringLiteral("Form_Load"));
    onError.run([&] { VX_Splash_1->setProductName(QStringLiteral("Quarzel!")); });
    onError.run([&] { VX_Splash_1->setSubtitle(QStringLiteral("Gestione dei documenti")); });
    onError.run([&] { VX_Splash_1->setVersionText(VersioneProgramma()); });
    onError.run([&] { VX_Splash_1->Start(); });
}

void Splash::VX_Splash_1_Avvio()
{
    ErrorMode onError(OnError::Pass);
    onError.run([&] {
        ApriDatabase();
        TestConnessione();
        UpgradeDB();
        Main::instance().Mostra();
        Unload();
    });
}

void Splash::VX_Splash_1_Uscita()
{
    qz::endProgram();
}

void Splash::TestConnessione()
{
    // Only the provider's generic failure means that the data source is
    // missing or unusable; any other error (a missing table, say) is left to
    // the queries that meet it later.
    try {
        db::Recordset rs;
        rs.open(QStringLiteral("SELECT TOP 1 [Elenco Contatti].[RagioneSociale] FROM "
                               "[Elenco Contatti]"),
                Connessione, db::adOpenKeyset, db::adLockOptimistic, db::adCmdText);
        rs.close();
    } catch (const db::DbError &e) {
        if (e.number() != db::err::Fail)
            return;
        const QStringList avviso = {
            QStringLiteral("Connessione ODBC non trovata!"),
            QStringLiteral("Creare la connessione ODBC manualmente, nella prossima finestra:"),
            QStringLiteral("1° Fare click su Seleziona"),
            QStringLiteral("2° Selezionare il database (mdb)"),
            QStringLiteral("3° Fare click su OK"),
            QStringLiteral("4° Riavviare il software"),
            QStringLiteral("Se il problema persiste contattare il rivenditore!"),
        };
        kit::messageBox(this, avviso.join(QLatin1Char('\r')), kit::Icon::Question, kit::Buttons::Ok,
                        QStringLiteral("Richiesta locazione database"));
        CreaConnessioneODBC(qint32(winId()), QStringLiteral("Quarzel"));
        qz::endProgram();
    } catch (const std::exception &) {
        return;
    }
}

void Splash::Unload()
{
    m_unloading = true;
    close();
}

void Splash::closeEvent(QCloseEvent *event)
{
    if (m_unloading) {
        event->accept();
        return;
    }
    // The user closing the start-up window is its exit.
    event->ignore();
    VX_Splash_1_Uscita();
}
