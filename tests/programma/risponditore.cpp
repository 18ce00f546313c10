// Loaded into the real program (LD_PRELOAD) by the tests that run it: it
// answers the program's boxes as a user would, by pressing their default
// button, and writes what it saw to a log, one line per event, each after the
// milliseconds since the start:
//
//     CARICATO                    the answerer is in the program, whose application
//                                 object now exists (always the first line)
//     BOX<TAB>title<TAB>text      a message box, answered with its default button
//     DIALOGO<TAB>title           another modal dialog, cancelled (an input box
//                                 is answered instead when the script says so)
//     POPUP<TAB>text              a popup notice
//     MAIN<TAB>caption            the main window is on screen
//     AZIONE<TAB>action           an action of the script, done
//
// Once the main window is on screen it runs the script of actions, one at a
// time while no box is open:
//
//     tool:NAME                   clicks the main window's tool NAME
//     clic:WINDOW/BUTTON          clicks the visible button BUTTON inside WINDOW
//     scrivi:WINDOW/FIELD=TEXT    types TEXT into the emptied field FIELD
//     rispondi:TEXT               the next input box gets TEXT and OK
//     copia:FROM>TO               copies a file
//     attendi:MS                  lets the program run for MS milliseconds
//     chiudi                      closes the main window by its close box
//     termina                     sends the program SIGTERM
//
// It knows the program only through Qt: object names, captions, classes.
#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QDateTime>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QInputDialog>
#include <QLineEdit>
#include <QMainWindow>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSet>
#include <QTest>
#include <QTextEdit>
#include <QTimer>

#include <csignal>
#include <optional>
#include <unistd.h>
#include <utility>

namespace {

struct Stato
{
    QString log;
    QStringList azioni;
    bool mainVisto = false;
    qint64 attesaFino = 0;
    QSet<QString> popupVisti;
    std::optional<QString> risposta; // for the next input box
    QElapsedTimer tempo;
};

Stato &stato()
{
    static Stato s;
    return s;
}

QString inRiga(QString testo)
{
    return testo.replace(QLatin1Char('\\'), QLatin1String("\\\\"))
        .replace(QLatin1Char('\n'), QLatin1String("\\n"))
        .replace(QLatin1Char('\r'), QLatin1String("\\r"))
        .replace(QLatin1Char('\t'), QLatin1String("\\t"));
}

// Written and closed at once: the program ends with _Exit.
void scrivi(const QStringList &campi)
{
    QFile file(stato().log);
    if (file.open(QIODevice::Append)) {
        QStringList righe{QString::number(stato().tempo.elapsed())};
        for (const QString &campo : campi)
            righe << inRiga(campo);
        file.write(righe.join(QLatin1Char('\t')).toUtf8() + '\n');
    }
}

QWidget *cercaVisibile(QWidget *dentro, const QString &nome)
{
    const QList<QWidget *> figli = dentro->findChildren<QWidget *>(nome);
    for (QWidget *w : figli)
        if (w->isVisible())
            return w;
    return nullptr;
}

QWidget *finestraDiLavoro(const QString &nome)
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (!w->isVisible())
            continue;
        if (w->objectName() == nome)
            return w;
        if (QWidget *dentro = cercaVisibile(w, nome))
            return dentro;
    }
    return nullptr;
}

QMainWindow *finestraPrincipale()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *m = qobject_cast<QMainWindow *>(w))
            if (m->objectName() == QLatin1String("Main") && m->isVisible())
                return m;
    return nullptr;
}

// Answers the box or dialog on screen; true when there was one.
bool rispondiAlleFinestre()
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (!w->isVisible())
            continue;
        if (auto *box = qobject_cast<QMessageBox *>(w)) {
            scrivi({QStringLiteral("BOX"), box->windowTitle(), box->text()});
            QAbstractButton *pulsante = box->defaultButton();
            if (!pulsante && !box->buttons().isEmpty())
                pulsante = box->buttons().first();
            if (pulsante)
                pulsante->click();
            return true;
        }
        if (auto *dialogo = qobject_cast<QDialog *>(w); dialogo && dialogo->isModal()) {
            scrivi({QStringLiteral("DIALOGO"), dialogo->windowTitle()});
            auto *domanda = qobject_cast<QInputDialog *>(dialogo);
            if (domanda && stato().risposta) {
                domanda->setTextValue(*std::exchange(stato().risposta, std::nullopt));
                domanda->accept();
            } else {
                dialogo->reject();
            }
            return true;
        }
        if (w->objectName() == QLatin1String("PopupNotice")) {
            if (auto *testo = w->findChild<QTextEdit *>(QStringLiteral("PopupNoticeText"))) {
                const QString chiave =
                    QString::number(quintptr(w)) + QLatin1Char('|') + testo->toPlainText();
                if (!stato().popupVisti.contains(chiave)) {
                    stato().popupVisti.insert(chiave);
                    scrivi({QStringLiteral("POPUP"), testo->toPlainText()});
                }
            }
        }
    }
    return false;
}

void esegui(const QString &azione)
{
    const qsizetype due = azione.indexOf(QLatin1Char(':'));
    const QString verbo = due < 0 ? azione : azione.left(due);
    const QString resto = due < 0 ? QString() : azione.mid(due + 1);
    scrivi({QStringLiteral("AZIONE"), azione});
    if (verbo == QLatin1String("tool")) {
        // The main window's own toolbar: the working windows have tools of the same names.
        if (QMainWindow *m = finestraPrincipale(); m && m->menuWidget())
            if (auto *b = qobject_cast<QAbstractButton *>(cercaVisibile(m->menuWidget(), resto)))
                QTest::mouseClick(b, Qt::LeftButton);
    } else if (verbo == QLatin1String("clic")) {
        const QStringList parti = resto.split(QLatin1Char('/'));
        if (QWidget *f = finestraDiLavoro(parti.value(0)))
            if (auto *b = qobject_cast<QAbstractButton *>(cercaVisibile(f, parti.value(1))))
                QTest::mouseClick(b, Qt::LeftButton);
    } else if (verbo == QLatin1String("scrivi")) {
        const qsizetype uguale = resto.indexOf(QLatin1Char('='));
        const QStringList parti = resto.left(uguale).split(QLatin1Char('/'));
        if (QWidget *f = finestraDiLavoro(parti.value(0)))
            if (auto *campo = qobject_cast<QLineEdit *>(cercaVisibile(f, parti.value(1)))) {
                campo->setFocus();
                campo->selectAll();
                QTest::keyClicks(campo, resto.mid(uguale + 1));
            }
    } else if (verbo == QLatin1String("rispondi")) {
        stato().risposta = resto;
    } else if (verbo == QLatin1String("copia")) {
        const QStringList parti = resto.split(QLatin1Char('>'));
        QFile::remove(parti.value(1));
        QFile::copy(parti.value(0), parti.value(1));
    } else if (verbo == QLatin1String("attendi")) {
        stato().attesaFino = stato().tempo.elapsed() + resto.toLongLong();
    } else if (verbo == QLatin1String("chiudi")) {
        if (QMainWindow *m = finestraPrincipale())
            m->close();
    } else if (verbo == QLatin1String("termina")) {
        ::kill(::getpid(), SIGTERM);
    }
}

void passo()
{
    Stato &s = stato();
    // A program that hangs ends the test instead of holding it.
    if (s.tempo.elapsed() > 60000) {
        scrivi({QStringLiteral("SCADUTO")});
        ::_exit(98);
    }
    if (rispondiAlleFinestre())
        return;
    QMainWindow *m = finestraPrincipale();
    if (!m)
        return;
    if (!s.mainVisto) {
        s.mainVisto = true;
        scrivi({QStringLiteral("MAIN"), m->windowTitle()});
        s.attesaFino = s.tempo.elapsed() + 300; // its load and the first activation settle
        return;
    }
    if (s.tempo.elapsed() < s.attesaFino || s.azioni.isEmpty())
        return;
    // From the event loop, not from inside this tick: an action that opens a
    // modal box must leave this timer free to answer it.
    const QString azione = s.azioni.takeFirst();
    QTimer::singleShot(0, QCoreApplication::instance(), [azione] { esegui(azione); });
}

void avvia()
{
    Stato &s = stato();
    s.log = qEnvironmentVariable("QUARZEL_PROVA_LOG");
    const QString azioni = qEnvironmentVariable("QUARZEL_PROVA_AZIONI");
    if (!azioni.isEmpty())
        s.azioni = azioni.split(QLatin1Char(';'));
    s.tempo.start();
    scrivi({QStringLiteral("CARICATO")});
    // Started by the application object, so it runs in the program's own event
    // loops, the modal boxes' included.
    auto *timer = new QTimer(QCoreApplication::instance());
    timer->setInterval(50);
    QObject::connect(timer, &QTimer::timeout, passo);
    timer->start();
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(avvia)
