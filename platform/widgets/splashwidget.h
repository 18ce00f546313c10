#pragma once

#include <QWidget>

class QTimer;

namespace kit {

// The splash control: the product's title, a subtitle and the version on a
// picture of its own. Start() shows it; once it is on screen and a short moment
// has passed it raises Avvio (start-up may proceed), once. Escape, or the
// "Esci" link, raises Uscita (the user wants to leave).
class SplashWidget : public QWidget
{
    Q_OBJECT

public:
    explicit SplashWidget(QWidget *parent = nullptr);

    void setProductName(const QString &text);
    void setSubtitle(const QString &text);
    void setVersionText(const QString &text);
    QString productName() const { return m_productName; }
    QString subtitle() const { return m_subtitle; }
    QString versionText() const { return m_versionText; }

    void Start();
    bool isStarted() const { return m_started; }

    // How long the splash stays on screen before it raises Avvio.
    static constexpr int startDelayMs = 1200;
    // Another time for the splashes made from now on: the start-up benchmark
    // leaves the splash's display time out with 0 (Avvio still comes from the
    // event loop).
    static void setStartDelayForTesting(int ms);

signals:
    void Avvio();
    void Uscita();

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void armStart();
    void raiseStart();
    QRect exitRect() const;

    QString m_productName;
    QString m_subtitle;
    QString m_versionText;
    bool m_started = false;
    bool m_raised = false;
    QTimer *m_timer = nullptr;
};

} // namespace kit
