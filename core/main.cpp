#include "main.h"

#include "errormode.h"
#include "installazione.h"
#include "sharedform.h"
#include "splash.h"

#include "platform/base/clock.h"
#include "platform/base/format.h"
#include "platform/widgets/toolbar.h"

#include <QCloseEvent>
#include <QIcon>
#include <QMdiArea>
#include <QPainter>
#include <QStyle>

static void caricaRisorseImmagini()
{
    Q_INIT_RESOURCE(img_shared);
}

namespace {

Main *&istanza()
{
    static Main *main = nullptr;
    return main;
}

// The workspace behind the working windows: the system's workspace colour with
// the picture "Back1" over it, scaled to cover the area.
class AreaLavoro : public QMdiArea
{
public:
    explicit AreaLavoro(QWidget *parent)
        : QMdiArea(parent)
    {
        caricaRisorseImmagini();
        m_sfondo.load(QStringLiteral(":/Back_image/Back1"));
        setBackground(Qt::NoBrush);
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        {
            QPainter p(viewport());
            p.fillRect(viewport()->rect(), palette().color(QPalette::Dark));
            if (!m_sfondo.isNull()) {
                const QSize misura =
                    m_sfondo.size().scaled(viewport()->size(), Qt::KeepAspectRatioByExpanding);
                QRect posto(QPoint(0, 0), misura);
                posto.moveCenter(viewport()->rect().center());
                p.setRenderHint(QPainter::SmoothPixmapTransform);
                p.drawPixmap(posto, m_sfondo);
            }
        }
        QMdiArea::paintEvent(event);
    }

private:
    QPixmap m_sfondo;
};

// The user's short date with a four-digit year: Qt's Italian short form has
// two digits, which would read back a century off.
QString DataBreve(const QDate &data)
{
    const QString formato = qz::userLocale().dateFormat(QLocale::ShortFormat).toLower();
    const bool mesePrima = formato.indexOf(QLatin1Char('m')) < formato.indexOf(QLatin1Char('d'));
    return qz::formatDate(data,
                          mesePrima ? QStringLiteral("mm/dd/yyyy") : QStringLiteral("dd/mm/yyyy"));
}

} // namespace

Main &Main::instance()
{
    if (!istanza())
        new Main;
    return *istanza();
}

Main *Main::existing()
{
    return istanza();
}

Main::Main()
{
    istanza() = this;
    setObjectName(QStringLiteral("Main"));
    m_area = new AreaLavoro(this);
    m_area->setObjectName(QStringLiteral("Area"));
    setCentralWidget(m_area);
    createToolbar();
}

Main::~Main()
{
    if (istanza() == this)
        istanza() = nullptr;
}

void Main::Mostra()
{
    if (!m_loaded) {
        m_loaded = true;
        MDIForm_Load();
    }
    showMaximized();
    raise();
    activateWindow();
    // Qt may bring the first activation late, or never without a window
    // manager: the reminder must still come inside start-up.
    MDIForm_Activate();
}

void Main::MDIForm_Load()
{
    ErrorMode onError(OnError::Ignore, QStringLiteral("Main"), QStringLiteral("MDIForm_Load"));
    onError.run([&] {
        setWindowTitle(QLatin1String("Quarzel! v. ") + VersioneProgramma() + QLatin1String(" (") +
                       IndirizzoWeb() + QLatin1String(")"));
    });
    onError.run([&] { m_area->viewport()->update(); });
    onError.run([&] { MostraFinestra(QStringLiteral("Documenti")); });
}

bool Main::event(QEvent *event)
{
    const bool risultato = QMainWindow::event(event);
    if (event->type() == QEvent::WindowActivate && m_loaded)
        MDIForm_Activate();
    return risultato;
}

void Main::MDIForm_Activate()
{
    ErrorMode onError(OnError::Pass);
    onError.run([&] {
        if (get_AvvisoBackup())
            SharedForm::ShowPopUpMessage(QStringLiteral("Quarzel! ti consiglia di effettuare una "
                                                        "copia di sicurezza dei tuoi dati!"),
                                         10, 0);
    });
}

void Main::closeEvent(QCloseEvent *event)
{
    event->ignore();
    MDIForm_Unload();
}

void Main::MDIForm_Unload()
{
    qz::endProgram();
}

void Main::ActiveBar21_ToolClick(const QString &tool)
{
    ErrorMode onError(OnError::Ignore, QStringLiteral("Main"),
                      QStringLiteral("ActiveBar21_ToolClick"));
    onError.run([&] {
        if (tool == QLatin1String("Uscita"))
            qz::endProgram();
        MostraFinestra(tool);
    });
}

// The one place where each tool finds its working window. Showing a window
// that is open only brings it to the front; one that is closed loads, and its
// load closes the working window opened before it.
void Main::MostraFinestra(const QString &tool)
{
    if (tool == QLatin1String("Documenti")) {
        // the documents window
    } else if (tool == QLatin1String("Scadenzario")) {
        // the payment schedule
    } else if (tool == QLatin1String("Fatturato IVA")) {
        // the VAT and turnover statements
    } else if (tool == QLatin1String("Anagrafica")) {
        // the contacts window
    } else if (tool == QLatin1String("Configurazione")) {
        // the settings window
    }
}

bool Main::get_AvvisoBackup()
{
    ErrorMode onError(OnError::Ignore, QStringLiteral("Main"), QStringLiteral("get_AvvisoBackup"));
    bool dovuto = false;
    onError.run([&] {
        const QDate ultimo = get_UltimoAvvisoBackup();
        const QDate oggi = qz::today();
        if (ultimo.daysTo(oggi) > 10) {
            onError.run([&] { set_UltimoAvvisoBackup(oggi); });
            dovuto = true;
        }
    });
    return dovuto;
}

void Main::set_UltimoAvvisoBackup(const QDate &data)
{
    SharedForm::VX_ini_1().writeKey(QStringLiteral("Remind"), QStringLiteral("LastBackupWarning"),
                                    DataBreve(data));
}

QDate Main::get_UltimoAvvisoBackup()
{
    ErrorMode onError(OnError::Ignore, QStringLiteral("Main"),
                      QStringLiteral("get_UltimoAvvisoBackup"));
    const QString testo =
        SharedForm::VX_ini_1()
            .readKey(QStringLiteral("Remind"), QStringLiteral("LastBackupWarning"))
            .trimmed();
    if (testo.isEmpty()) {
        const QDate oggi = qz::today();
        onError.run([&] { set_UltimoAvvisoBackup(oggi); });
        return oggi;
    }
    if (const std::optional<QDateTime> data = qz::parseDateTime(testo))
        return data->date();
    return qz::zeroDate(); // not a date: the reminder is due
}

void Main::createToolbar() {}
