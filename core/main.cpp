#include "main.h"

#include "errormode.h"
#include "installazione.h"
#include "sharedform.h"
#include "splash.h"

#include "platform/base/clock.h"
#include "platform/base/format.h"
#include "platform/widgets/icons.h"
#include "platform/widgets/toolbar.h"
#include "platform/widgets/window.h"

#include <QCloseEvent>
#include <QImage>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>

#include <future>
#include <map>
#include <system_error>

// Q_INIT_RESOURCE declares a function and so must stay outside any namespace. The call is what
// keeps resources available when they are linked from a static library.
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

// The map exists independently of the window, so tools can be registered before Main is created;
// registering a name twice keeps the last function.
std::map<QString, Main::FinestraDelTool> &finestreDeiTool()
{
    static std::map<QString, Main::FinestraDelTool> finestre;
    return finestre;
}

// The workspace behind the working windows: the system's workspace colour with
// the background picture over it, scaled to cover the area. The picture is
// decoded on a thread of its own once the window has been painted first: at
// start the documents window covers the whole area, and a decode running beside
// the start-up would only take processor time from it. A paint that shows part
// of the area waits for the picture, or reads it there when it has not begun.
class AreaLavoro : public QMdiArea
{
public:
    explicit AreaLavoro(QWidget *parent)
        : QMdiArea(parent)
    {
        // QMdiArea fills its viewport with its own brush; without NoBrush the base paintEvent
        // would cover the picture drawn before it.
        setBackground(Qt::NoBrush);
    }

    void setSfondo(const QString &immagine)
    {
        m_immagine = immagine;
        m_sfondo = QPixmap();
        m_lettura = {};
        m_daLeggere = true;
        viewport()->update();
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        {
            if (!(event->region() - coperta()).isEmpty())
                prendiSfondo();
            else if (m_daLeggere && !m_letturaChiesta) {
                // Begun after this paint, where it keeps nothing waiting.
                m_letturaChiesta = true;
                QMetaObject::invokeMethod(
                    this, [this] { avviaLettura(); }, Qt::QueuedConnection);
            }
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
    // The working windows shown over the area.
    QList<const QMdiSubWindow *> mostrate() const
    {
        QList<const QMdiSubWindow *> finestre;
        for (const QMdiSubWindow *finestra : subWindowList())
            if (finestra->isVisible() && !finestra->isMinimized())
                finestre << finestra;
        return finestre;
    }

    // The part of the area they cover.
    QRegion coperta() const
    {
        QRegion parte;
        for (const QMdiSubWindow *finestra : mostrate())
            parte += finestra->geometry();
        return parte;
    }

    void avviaLettura()
    {
        m_letturaChiesta = false;
        if (!m_daLeggere || m_lettura.valid())
            return;
        try {
            // The resource's name has no suffix: its format is given. The area
            // outlives the thread: its future waits for it.
            m_lettura = std::async(std::launch::async, [this, immagine = m_immagine] {
                QImage letta(immagine, "png");
                QMetaObject::invokeMethod(
                    this, [this] { sfondoLetto(); }, Qt::QueuedConnection);
                return letta;
            });
        } catch (const std::system_error &) { // no thread to be had: read here
            sfondoLetto();
        }
    }

    // The picture shows through where the frames of the working windows do
    // not cover it all (their rounded corners): those parts are painted again.
    void sfondoLetto()
    {
        if (!m_daLeggere)
            return;
        prendiSfondo();
        QRegion cornici;
        for (const QMdiSubWindow *finestra : mostrate()) {
            QRegion cornice(finestra->geometry());
            if (const QWidget *contenuto = finestra->widget())
                cornice -= QRect(finestra->mapToParent(contenuto->pos()), contenuto->size());
            cornici += cornice;
        }
        viewport()->update(cornici);
    }

    void prendiSfondo()
    {
        if (!m_daLeggere)
            return;
        m_daLeggere = false;
        if (m_lettura.valid())
            m_sfondo = QPixmap::fromImage(m_lettura.get());
        else
            m_sfondo.load(m_immagine, "png");
    }

    QString m_immagine;            // the picture to show
    bool m_daLeggere = false;      // not yet taken into m_sfondo
    bool m_letturaChiesta = false; // the decode's start is queued
    std::future<QImage> m_lettura; // the picture being decoded
    QPixmap m_sfondo;
};

// The user's short date with a four-digit year: Qt's Italian short form has
// two digits, which would read back a century off.
QString DataBreve(const QDate &data)
{
    const QString formato = qz::userLocale().dateFormat(QLocale::ShortFormat).toLower();
    // Only the order of month and day is taken from the locale: "m/d/yy" gives mm/dd/yyyy and
    // "dd/mm/yy" gives dd/mm/yyyy. A year-first "yyyy-mm-dd" also counts as month first.
    const bool mesePrima = formato.indexOf(QLatin1Char('m')) < formato.indexOf(QLatin1Char('d'));
    return qz::formatDate(data,
                          mesePrima ? QStringLiteral("mm/dd/yyyy") : QStringLiteral("dd/mm/yyyy"));
}

} // namespace

Main &Main::instance()
{
    // The constructor stores the new object in istanza(), so the pointer from new needs no
    // assignment here.
    if (!istanza())
        new Main;
    return *istanza();
}

Main *Main::existing()
{
    return istanza();
}

void Main::setFinestraDelTool(const QString &tool, FinestraDelTool finestra)
{
    finestreDeiTool()[tool] = std::move(finestra);
}

Main::Main()
{
    istanza() = this;
    setObjectName(QStringLiteral("Main"));
    m_area = new AreaLavoro(this);
    m_area->setObjectName(QStringLiteral("Area"));
    setCentralWidget(m_area);
    kit::Window::setWorkArea(m_area);
    // The icon theme is chosen before the toolbar is built, because its buttons are given theme
    // icon names.
    kit::chooseIconTheme();
    createToolbar();
}

Main::~Main()
{
    // Constructing another Main takes over the slot, so the destructor clears it only while it
    // still points to this one.
    if (istanza() == this)
        istanza() = nullptr;
    if (kit::Window::workArea() == m_area)
        kit::Window::setWorkArea(nullptr);
}

void Main::Mostra()
{
    if (!m_loaded) {
        // Set before loading, so a nested Mostra does not load twice and an activation arriving
        // meanwhile is already handled.
        m_loaded = true;
        MDIForm_Load();
    }
    // Without a window manager a maximised state alone leaves the window at
    // its default size: give it the whole screen as its normal size too.
    if (!isVisible()) {
        if (const QScreen *schermo = screen())
            setGeometry(schermo->availableGeometry());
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
    onError.run([&] {
        caricaRisorseImmagini();
        static_cast<AreaLavoro *>(m_area)->setSfondo(QStringLiteral(":/Back_image/Back1"));
    });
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
        // Once a day at most: a settings file that cannot be written keeps the
        // old date, and each activation would remind again.
        if (m_ricordatoIl == qz::today())
            return;
        if (get_AvvisoBackup()) {
            // The day is noted before the notice appears, so an activation caused by showing it
            // returns at the check above.
            m_ricordatoIl = qz::today();
            SharedForm::ShowPopUpMessage(QStringLiteral("Quarzel! ti consiglia di effettuare una "
                                                        "copia di sicurezza dei tuoi dati!"),
                                         10, 0);
        }
    });
}

void Main::closeEvent(QCloseEvent *event)
{
    // The event is refused so that Qt does not close the frame on its own; the ending is left to
    // endProgram.
    event->ignore();
    MDIForm_Unload();
}

void Main::MDIForm_Unload()
{
    qz::endProgram();
}

void Main::ActiveBar21_ToolClick(kit::Tool *tool)
{
    ErrorMode onError(OnError::Ignore, QStringLiteral("Main"),
                      QStringLiteral("ActiveBar21_ToolClick"));
    onError.run([&] {
        if (tool->name() == QLatin1String("Uscita"))
            qz::endProgram();
        MostraFinestra(tool->name());
    });
}

// Showing a window that is open only brings it to the front; one that is
// closed loads, and its load closes the working window opened before it.
void Main::MostraFinestra(const QString &tool)
{
    // find, unlike the [] operator, adds no entry for an unknown name. An unknown tool, an empty
    // function and a null window all end without effect.
    const auto trovata = finestreDeiTool().find(tool);
    if (trovata == finestreDeiTool().end() || !trovata->second)
        return;
    if (kit::Window *finestra = trovata->second())
        finestra->Show();
}

bool Main::get_AvvisoBackup()
{
    ErrorMode onError(OnError::Ignore, QStringLiteral("Main"), QStringLiteral("get_AvvisoBackup"));
    bool dovuto = false;
    onError.run([&] {
        const QDate ultimo = get_UltimoAvvisoBackup();
        const QDate oggi = qz::today();
        // The limit is strict: with 1 March stored, 11 March is 10 days on and gives nothing,
        // while 12 March gives 11 and the reminder. A stored date in the future counts negative
        // and is not due.
        if (ultimo.daysTo(oggi) > 10) {
            // The write has its own run, so a settings file that refuses it does not suppress the
            // reminder.
            onError.run([&] { set_UltimoAvvisoBackup(oggi); });
            dovuto = true;
        }
    });
    return dovuto;
}

void Main::set_UltimoAvvisoBackup(const QDate &data)
{
    SharedForm::ScriviPreferenza(QStringLiteral("Remind"), QStringLiteral("LastBackupWarning"),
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
    // With no date stored, counting starts today: the difference is 0, so a first start gives no
    // reminder.
    if (testo.isEmpty()) {
        const QDate oggi = qz::today();
        onError.run([&] { set_UltimoAvvisoBackup(oggi); });
        return oggi;
    }
    if (const std::optional<QDateTime> data = qz::parseDateTime(testo))
        return data->date();
    return qz::zeroDate(); // not a date: the reminder is due
}

void Main::createToolbar()
{
    ActiveBar21 = new kit::Toolbar(this);
    ActiveBar21->setObjectName(QStringLiteral("ActiveBar21"));
    const QString band = QStringLiteral("Menu");
    ActiveBar21->addBand(band);
    // Clicks are matched by tool name, both against "Uscita" and in the map of windows, so a name
    // changed here must be changed there too.
    ActiveBar21->addButton(band, QStringLiteral("Documenti"), QStringLiteral("Documenti"),
                           QStringLiteral("x-office-document"));
    ActiveBar21->addButton(band, QStringLiteral("Scadenzario"), QStringLiteral("Scadenzario"),
                           QStringLiteral("x-office-calendar"));
    ActiveBar21->addButton(band, QStringLiteral("Fatturato IVA"), QStringLiteral("IVA e Fatturato"),
                           QStringLiteral("accessories-calculator"));
    ActiveBar21->addButton(band, QStringLiteral("Anagrafica"), QStringLiteral("Anagrafica"),
                           QStringLiteral("x-office-address-book"));
    ActiveBar21->addButton(band, QStringLiteral("Configurazione"), QStringLiteral("Configurazione"),
                           QStringLiteral("preferences-system"));
    ActiveBar21->addButton(band, QStringLiteral("Uscita"), QStringLiteral("Uscita"),
                           QStringLiteral("application-exit"));
    ActiveBar21->setMainToolbar();
    connect(ActiveBar21, &kit::Toolbar::ToolClick, this, &Main::ActiveBar21_ToolClick);
    setMenuWidget(ActiveBar21);
}
