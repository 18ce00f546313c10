/*
 * Runs the program's start-up from a frameless window centred on the primary screen. The splash
 * control's start event drives the sequence in VX_Splash_1_Avvio, whose steps depend on their
 * order: the connection is probed and a read-only notice given before the schema is upgraded, and
 * the main window is shown before this one closes. An unusable data source or another program's
 * database leads to a notice and qz::endProgram(), with no return to the sequence, while other
 * errors of the probe let start-up go on. m_unloading tells a close made by the program from one
 * made by the user.
 */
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
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QStorageInfo>
#include <QStringList>
#include <QVBoxLayout>

QString VersioneProgramma()
{
    // Each arg() fills the lowest marker still left, so the order of the three calls fixes the
    // order of the numbers: 4, 3 and 31 give "4.3.31".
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
    // The window takes its final size here, before geometry() is read below; centring an earlier
    // size would leave it off centre.
    adjustSize();
    if (const QScreen *schermo = QGuiApplication::primaryScreen()) {
        QRect posizione = geometry();
        posizione.moveCenter(schermo->availableGeometry().center());
        move(posizione.topLeft());
    }
    // Both events are connected before Form_Load() starts the control, so that one raised during
    // Start() is not lost.
    connect(VX_Splash_1, &kit::SplashWidget::Avvio, this, &Splash::VX_Splash_1_Avvio);
    connect(VX_Splash_1, &kit::SplashWidget::Uscita, this, &Splash::VX_Splash_1_Uscita);
    Form_Load();
}

void Splash::Form_Load()
{
    ErrorMode onError(OnError::Ignore, QStringLiteral("Splash"), QStringLiteral("Form_Load"));
    // Each step has its own run(), so a caption that fails is skipped and Start() is still
    // reached. In a single run() a failed caption would leave the control unstarted, and with it
    // the whole start-up.
    onError.run([&] { VX_Splash_1->setProductName(QStringLiteral("Quarzel!")); });
    onError.run([&] { VX_Splash_1->setSubtitle(QStringLiteral("Gestione dei documenti")); });
    onError.run([&] { VX_Splash_1->setVersionText(VersioneProgramma()); });
    onError.run([&] { VX_Splash_1->Start(); });
}

void Splash::VX_Splash_1_Avvio()
{
    ErrorMode onError(OnError::Pass);
    // One run() holds the whole sequence, so a step that raises skips all those after it: if
    // UpgradeDB() fails, the main window is not shown and this window is not unloaded.
    onError.run([&] {
        ApriDatabase();
        TestConnessione();
        AvvisoSolaLettura();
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
    // the queries that meet it later, unless the file holds none of the
    // program's tables at all.
    try {
        db::Recordset rs;
        // No row is read from the result: the probe only asks whether open() raises, and the
        // error's number then selects the outcome.
        rs.open(QStringLiteral("SELECT TOP 1 [Elenco Contatti].[RagioneSociale] FROM "
                               "[Elenco Contatti]"),
                Connessione, db::adOpenKeyset, db::adLockOptimistic, db::adCmdText);
        rs.close();
    } catch (const db::DbError &e) {
        if (e.number() == db::err::Fail) {
            // A file that is there but cannot be used now: choosing another
            // one is not the remedy, so the user is told what is wrong.
            if (const std::optional<db::DbError> &apertura = ErroreAperturaDatabase()) {
                if (apertura->cause() == db::DbError::Cause::Locked) {
                    // AvvisoEFine() does not return, so these checks need no else and the request
                    // for another database below is not reached. The path's line is empty when the
                    // data source yields no path.
                    AvvisoEFine(QStringList{
                        QStringLiteral("Il database è bloccato da un altro programma!"),
                        PercorsoDatabaseDSN(NomeDSN).value_or(QString()),
                        QStringLiteral("Chiudere l'altro programma, poi riavviare il software.")});
                }
                if (apertura->cause() == db::DbError::Cause::DiskFull) {
                    AvvisoEFine(QStringList{
                        QStringLiteral("Il disco del database è pieno!"),
                        PercorsoDatabaseDSN(NomeDSN).value_or(QString()),
                        QStringLiteral("Liberare spazio sul disco, poi riavviare il software.")});
                }
                if (apertura->cause() == db::DbError::Cause::NoPermission) {
                    AvvisoEFine(
                        QStringList{QStringLiteral("Non è permesso leggere il database!"),
                                    PercorsoDatabaseDSN(NomeDSN).value_or(QString()),
                                    QStringLiteral("Chiedere l'accesso al file a chi amministra il "
                                                   "computer, poi riavviare il software.")});
                }
            }
            // Reached when no opening error was kept, or when its cause is none of the three
            // above: here choosing the data source again can help.
            RichiediDatabase(QStringList{
                QStringLiteral("Connessione ODBC non trovata!"),
                QStringLiteral("Creare la connessione ODBC manualmente, nella prossima finestra:"),
                QStringLiteral("1° Fare click su Seleziona"),
                QStringLiteral("2° Selezionare il database (mdb)"),
                QStringLiteral("3° Fare click su OK"),
                QStringLiteral("4° Riavviare il software"),
                QStringLiteral("Se il problema persiste contattare il rivenditore!"),
            });
        }
        // Another program's database: nothing is written into it.
        if (e.number() == db::err::NoSuchTable && !exist_TabelleDelProgramma()) {
            RichiediDatabase(QStringList{
                QStringLiteral("Il file indicato dalla connessione ODBC non è un database di "
                               "Quarzel!"),
                Connessione.databasePath(),
                QStringLiteral("Nella prossima finestra:"),
                QStringLiteral("1° Fare click su Seleziona"),
                QStringLiteral("2° Selezionare il database di Quarzel! (Quarzel.db)"),
                QStringLiteral("3° Fare click su OK"),
                QStringLiteral("4° Riavviare il software"),
            });
        }
        // Returning normally lets the start-up sequence go on, with the read-only check and the
        // schema upgrade next.
        return;
    } catch (const std::exception &) {
        return;
    }
}

// The notice of a data source to be chosen again, then the data source dialog
// and the end of the program.
void Splash::RichiediDatabase(const QStringList &avviso)
{
    kit::messageBox(this, avviso.join(QLatin1Char('\r')), kit::Icon::Question, kit::Buttons::Ok,
                    QStringLiteral("Richiesta locazione database"));
    // The outcome of the dialog is not looked at: the program ends either way, and a data source
    // chosen here serves the next start, as the notice's last step tells the user.
    CreaConnessioneODBC(qint32(winId()), QStringLiteral("Quarzel"));
    qz::endProgram();
}

void Splash::AvvisoEFine(const QStringList &avviso)
{
    kit::messageBox(this, avviso.join(QLatin1Char('\r')), kit::Icon::Critical, kit::Buttons::Ok);
    // The declaration promises [[noreturn]], and TestConnessione() relies on it, so this call must
    // stay the last step and must not come back.
    qz::endProgram();
}

// A database the user may read but not change: said once, then the program
// goes on and every save reports that nothing was written.
void Splash::AvvisoSolaLettura()
{
    // TestConnessione() can return after an error, so an open connection is not taken for granted
    // here.
    if (!Connessione.isOpen() || !Connessione.isReadOnly())
        return;
    const QString percorso = Connessione.databasePath();
    const QFileInfo file(percorso);
    // The reason starts as the file itself and is replaced by a wider cause if one is found. The
    // volume is tested before the folder because a folder on a read-only volume cannot be written
    // either, and would hide the real reason.
    QString motivo = QStringLiteral("il file non si può modificare");
    if (QStorageInfo(percorso).isReadOnly())
        motivo = QStringLiteral("si trova su un supporto in sola lettura");
    else if (!QFileInfo(file.absolutePath()).isWritable())
        motivo = QStringLiteral("la cartella che lo contiene non si può modificare");
    kit::messageBox(
        this,
        QStringList{QStringLiteral("Il database è aperto in sola lettura: %1.").arg(motivo),
                    percorso,
                    QStringLiteral("Si possono consultare documenti, contatti e "
                                   "prospetti, ma le modifiche non verranno salvate.")}
            .join(QLatin1Char('\r')),
        kit::Icon::Information, kit::Buttons::Ok);
}

void Splash::Unload()
{
    // Must be set before close(), which calls closeEvent() at once: with the flag still false, the
    // event would be refused and the program ended just after the main window appeared.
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
