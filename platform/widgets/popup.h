#pragma once

#include <QColor>
#include <QList>
#include <QObject>
#include <QString>

class QWidget;

namespace kit {

// One notice as it was shown.
struct PopupNotice
{
    QString text;
    int displayTime = 0; // ms
    bool bold = false;
    QColor textColor;
};

// A notification control: each ShowMessage opens a small frameless window in
// the lower right corner of the screen that does not take the focus and closes
// itself after the display time. Notices open at the same time stack one above
// the other; a long text wraps and scrolls inside a window of capped size.
// The style (display time, bold, colour) is taken when a notice is shown.
class PopupAlert : public QObject
{
    Q_OBJECT

public:
    explicit PopupAlert(QObject *parent = nullptr);

    int DisplayTime() const { return m_displayTime; }
    void setDisplayTime(int milliseconds) { m_displayTime = milliseconds; }
    bool bold() const { return m_bold; }
    void setBold(bool bold) { m_bold = bold; }
    QColor TextColor() const { return m_textColor; }
    void setTextColor(const QColor &color) { m_textColor = color; }

    // Shows the notice and returns at once.
    void ShowMessage(const QString &text);

    // The notice windows on screen, oldest first, of every control.
    static QList<QWidget *> openNotices();
    static void closeAll();
    // The last notices shown (at most 100), oldest first, so tests can read them.
    static QList<PopupNotice> recentNotices();
    static void clearRecentNotices();

private:
    int m_displayTime = 5000;
    bool m_bold = false;
    QColor m_textColor = Qt::black;
};

} // namespace kit
