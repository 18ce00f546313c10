#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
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

private:
    friend class Toolbar;
    Tool(Toolbar *toolbar, Kind kind, const QString &band, const QString &name,
         const QString &caption);
    void updateButton();

    Kind m_kind;
    QString m_band;
    QString m_name;
    QString m_caption;
    bool m_checked = false;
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

    QList<QPair<QString, QToolBar *>> m_bands;
    QList<Tool *> m_tools;
};

} // namespace kit
