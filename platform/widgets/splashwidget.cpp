/*
 * Paints a fixed-size splash and turns a timer, the Escape key and a mouse click into two signals.
 * Start() marks the splash as started and shows it; that arms a single-shot timer, whose timeout
 * raises Avvio through raiseStart. Asking to leave stops the timer before Uscita goes out, so a
 * pending Avvio does not follow.
 */
#include "splashwidget.h"

#include <QKeyEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>

namespace kit {

namespace {

// One value shared by the setter and the constructor. The constructor copies it into the timer, so
// a splash already built keeps its delay.
int &startDelay()
{
    static int delay = SplashWidget::startDelayMs;
    return delay;
}

} // namespace

void SplashWidget::setStartDelayForTesting(int ms)
{
    startDelay() = ms;
}

SplashWidget::SplashWidget(QWidget *parent)
    : QWidget(parent)
    , m_timer(new QTimer(this))
{
    setFixedSize(520, 300);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::BusyCursor);
    m_timer->setSingleShot(true);
    m_timer->setInterval(startDelay());
    connect(m_timer, &QTimer::timeout, this, &SplashWidget::raiseStart);
}

void SplashWidget::setProductName(const QString &text)
{
    m_productName = text;
    update();
}

void SplashWidget::setSubtitle(const QString &text)
{
    m_subtitle = text;
    update();
}

void SplashWidget::setVersionText(const QString &text)
{
    m_versionText = text;
    update();
}

void SplashWidget::Start()
{
    // Set before show(), because showEvent runs during that call and arms the timer only when it
    // finds this flag.
    m_started = true;
    // A splash already visible gets no show event from this, hence the direct arming below. Under
    // a hidden parent it stays invisible, and the later show event arms it.
    show();
    if (isVisible())
        armStart();
}

void SplashWidget::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_started)
        armStart();
    // Escape arrives in keyPressEvent only while the splash has the keyboard focus.
    setFocus();
}

void SplashWidget::armStart()
{
    // Raised from the event loop, never from inside Start(): the window must
    // have been painted before start-up blocks it.
    if (!m_raised && !m_timer->isActive())
        m_timer->start();
}

void SplashWidget::raiseStart()
{
    if (m_raised)
        return;
    // Set before the signal, so a slot that calls Start() again cannot arm a second Avvio.
    m_raised = true;
    emit Avvio();
}

void SplashWidget::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        // This leaves m_raised alone: if Avvio has not gone out yet, a later Start() arms the
        // timer again.
        m_timer->stop();
        emit Uscita();
        return;
    }
    QWidget::keyPressEvent(event);
}

QRect SplashWidget::exitRect() const
{
    // At the fixed width of 520 the link begins at x 456 and ends ten pixels from the right edge.
    // Painting and the click test share this rectangle.
    return QRect(width() - 64, 10, 54, 22);
}

void SplashWidget::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && exitRect().contains(event->position().toPoint())) {
        m_timer->stop();
        emit Uscita();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void SplashWidget::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF area = rect();

    QLinearGradient fondo(area.topLeft(), area.bottomRight());
    fondo.setColorAt(0.0, QColor(18, 46, 92));
    fondo.setColorAt(1.0, QColor(36, 104, 150));
    p.fillRect(area, fondo);

    // A soft band across the lower part, behind the version.
    QPainterPath onda;
    // At height 300 the edge runs from y 216 on the left to 222 on the right; control points at
    // 174 and 276 bend it up, then down.
    onda.moveTo(0, area.height() * 0.72);
    onda.cubicTo(area.width() * 0.35, area.height() * 0.58, area.width() * 0.65,
                 area.height() * 0.92, area.width(), area.height() * 0.74);
    onda.lineTo(area.width(), area.height());
    onda.lineTo(0, area.height());
    onda.closeSubpath();
    p.fillPath(onda, QColor(255, 255, 255, 28));

    QFont titolo = font();
    titolo.setPixelSize(54);
    titolo.setBold(true);
    p.setFont(titolo);
    p.setPen(Qt::white);
    const QRectF rettTitolo(36, 70, area.width() - 72, 70);
    p.drawText(rettTitolo, Qt::AlignLeft | Qt::AlignVCenter, m_productName);

    QFont sottotitolo = font();
    sottotitolo.setPixelSize(20);
    p.setFont(sottotitolo);
    p.setPen(QColor(214, 230, 245));
    p.drawText(QRectF(38, 142, area.width() - 76, 30), Qt::AlignLeft | Qt::AlignVCenter,
               m_subtitle);

    QFont piccolo = font();
    piccolo.setPixelSize(13);
    p.setFont(piccolo);
    p.setPen(QColor(235, 242, 250));
    p.drawText(QRectF(36, area.height() - 44, area.width() - 72, 24),
               Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("Versione %1").arg(m_versionText));
    p.setPen(QColor(190, 210, 230));
    p.drawText(QRectF(36, area.height() - 44, area.width() - 72, 24),
               Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Avvio in corso…"));
    p.drawText(exitRect(), Qt::AlignCenter, QStringLiteral("Esci"));

    p.setPen(QColor(255, 255, 255, 60));
    // Half a pixel inwards, the one-pixel pen covers whole pixels, so antialiasing does not blur
    // the frame.
    p.drawRect(area.adjusted(0.5, 0.5, -0.5, -0.5));
}

} // namespace kit
