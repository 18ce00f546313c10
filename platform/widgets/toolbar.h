#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QWidget>

class QAbstractButton;
class QComboBox;
class QLabel;
class QToolBar;

namespace kit {

class Toolbar;

// One tool of a toolbar, addressed by its name; its caption is what the user
// reads and may differ from the name.
class Tool : public QObject
{
    Q_OBJECT

public:
    enum class Kind { Button, Check, Combo };

    QString name() const { return m_name; }
    QString caption() const { return m_caption; }
    QString band() const { return m_band; }
    Kind kind() const { return m_kind; }
    Toolbar *toolbar() const;

    void setCaption(const QString &caption);
    void setToolTip(const QString &toolTip);
    QString toolTip() const;
    // An icon of the installed icon theme ("document-save"); the style's own
    // icon of the same meaning when the theme lacks it.
    void setIcon(const QString &themeName);
    bool hasIcon() const;
    void setEnabled(bool enabled);
    bool isEnabled() const;

    // Check tools: the state is the code's to set; a click only raises ToolClick.
    bool checked() const { return m_checked; }
    void setChecked(bool checked);

    // Combo tools: the text is the chosen item ("" when none is).
    QString text() const;
    void setText(const QString &text);
    QStringList list() const;
    int listCount() const;
    void clear();
    void addItem(const QString &item);
    void setWidth(int pixels);

    // The button or combo box on screen.
    QWidget *widget() const { return m_widget; }

    // The text on screen: the caption (the name for a tool with neither icon
    // nor caption), with its Alt+letter marked by "&".
    QString shownText() const;

private:
    friend class Toolbar;
    Tool(Toolbar *toolbar, Kind kind, const QString &band, const QString &name,
         const QString &caption);
    void updateButton();
    // The caption, or the name that stands in for it; "" for an icon-only tool.
    QString plainText() const;
    void setAcceleratorAt(int index);

    Kind m_kind;
    QString m_band;
    QString m_name;
    QString m_caption;
    bool m_checked = false;
    int m_acceleratorAt = -1; // index in plainText() of the letter marked
    QWidget *m_widget = nullptr;
    QLabel *m_label = nullptr;
};

// A toolbar of bands side by side (wrapping to further rows when the window is
// narrow), each band a row of tools. Tools are found by name, or by band and
// name. Every event passes the tool it concerns.
class Toolbar : public QWidget
{
    Q_OBJECT

public:
    explicit Toolbar(QWidget *parent = nullptr);

    void addBand(const QString &name, const QString &caption = QString());
    QStringList bands() const;

    // The band is created when it does not exist yet. An empty caption shows the icon alone.
    Tool *addButton(const QString &band, const QString &name, const QString &caption,
                    const QString &iconName = QString(), const QString &toolTip = QString());
    Tool *addCheck(const QString &band, const QString &name, const QString &caption,
                   const QString &iconName = QString(), const QString &toolTip = QString());
    Tool *addCombo(const QString &band, const QString &name, const QString &caption,
                   int width = 100, const QString &toolTip = QString());

    // nullptr when there is no such tool.
    Tool *tool(const QString &name) const;
    Tool *tool(const QString &band, const QString &name) const;
    QList<Tool *> tools() const { return m_tools; }

    // The main window's toolbar: F10 puts the focus on its first tool, and its
    // Alt+letters are left to it by every other toolbar.
    void setMainToolbar();
    static Toolbar *mainToolbar();
    // Puts the focus on the first tool that can take it; Escape gives it back.
    void focusTools();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

signals:
    // A button or check tool was clicked.
    void ToolClick(kit::Tool *tool);
    // A combo tool's list is about to open; a handler may rebuild the list.
    void ComboDrop(kit::Tool *tool);
    // The user chose an item of a combo tool (never raised by code changing the list).
    void ComboSelChange(kit::Tool *tool);

private:
    friend class Tool;
    QToolBar *bandBar(const QString &name);
    Tool *add(Tool::Kind kind, const QString &band, const QString &name, const QString &caption,
              const QString &iconName, const QString &toolTip);
    // Gives each captioned tool an Alt+letter of its caption, no two alike and
    // none that the main toolbar or another control of the window already has.
    // A caption that marks its own letter with "&" keeps it.
    void assignAccelerators();
    QSet<QChar> acceleratorsTakenAround() const;
    void moveFocus(QWidget *from, int step);

    QList<QPair<QString, QToolBar *>> m_bands;
    QList<Tool *> m_tools;
    QPointer<QWidget> m_focusBefore;
};

} // namespace kit
