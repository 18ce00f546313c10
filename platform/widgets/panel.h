#pragma once

#include <QGroupBox>

namespace kit {

// A captioned panel that groups the edit fields of a window.
class Panel : public QGroupBox
{
    Q_OBJECT

public:
    explicit Panel(const QString &caption = QString(), QWidget *parent = nullptr);

    QString caption() const { return title(); }
    void setCaption(const QString &caption) { setTitle(caption); }
    void setCaptionColor(const QColor &color);
    // The working windows' dark panel, behind yellow labels that a light panel
    // would leave unreadable, with its caption in the given colour.
    void setDarkLook(const QColor &captionColor);
    // The colours of the edit boxes and of the yellow labels on a dark panel.
    static QPalette darkLookBoxes();
    static QPalette darkLookLabels();
};

} // namespace kit
