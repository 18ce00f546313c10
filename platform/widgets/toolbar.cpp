#include "toolbar.h"

#include "icons.h"

#include <QComboBox>
#include <QIcon>
#include <QLabel>
#include <QLayout>
#include <QToolBar>
#include <QToolButton>

namespace kit {

namespace {

// The bands side by side, wrapping to a new row when they do not fit, so that
// no tool is ever pushed out of sight. A band wider than a whole row gets the
// row's width, and its own overflow button shows the tools that do not fit.
class BandLayout : public QLayout
{
public:
    explicit BandLayout(QWidget *parent)
        : QLayout(parent)
    {
        setContentsMargins(0, 0, 0, 0);
        setSpacing(4);
    }
    ~BandLayout() override
    {
        while (QLayoutItem *item = takeAt(0))
            delete item;
    }

    void addItem(QLayoutItem *item) override { m_items.append(item); }
    int count() const override { return int(m_items.size()); }
    QLayoutItem *itemAt(int index) const override { return m_items.value(index); }
    QLayoutItem *takeAt(int index) override
    {
        return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
    }
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return arrange(QRect(0, 0, width, 0), false); }
    void setGeometry(const QRect &rect) override
    {
        QLayout::setGeometry(rect);
        arrange(rect, true);
    }
    QSize sizeHint() const override
    {
        int width = 0;
        int height = 0;
        for (QLayoutItem *item : m_items) {
            width += item->sizeHint().width() + spacing();
            height = qMax(height, item->sizeHint().height());
        }
        return {width, height};
    }
    QSize minimumSize() const override
    {
        QSize size;
        for (QLayoutItem *item : m_items)
            size = size.expandedTo(item->minimumSize());
        return size;
    }

private:
    int arrange(const QRect &rect, bool place) const
    {
        int x = rect.x();
        int y = rect.y();
        int rowHeight = 0;
        for (QLayoutItem *item : m_items) {
            if (item->isEmpty())
                continue;
            QSize hint = item->sizeHint();
            hint.setWidth(qMin(hint.width(), qMax(rect.width(), item->minimumSize().width())));
            if (x > rect.x() && x + hint.width() > rect.right() + 1) {
                x = rect.x();
                y += rowHeight + spacing();
                rowHeight = 0;
            }
            if (place)
                item->setGeometry(QRect(QPoint(x, y), hint));
            x += hint.width() + spacing();
            rowHeight = qMax(rowHeight, hint.height());
        }
        return y + rowHeight - rect.y();
    }

    QList<QLayoutItem *> m_items;
};

// A check tool shows its state but leaves changing it to the code.
class CheckButton : public QToolButton
{
public:
    using QToolButton::QToolButton;

protected:
    void nextCheckState() override {}
};

// Raises the drop-down event before the list opens, so that its handler can
// rebuild the list the user is about to see.
class ComboTool : public QComboBox
{
public:
    ComboTool(Toolbar *toolbar, Tool *tool)
        : QComboBox(toolbar)
        , m_toolbar(toolbar)
        , m_tool(tool)
    {}

    void showPopup() override
    {
        emit m_toolbar->ComboDrop(m_tool);
        QComboBox::showPopup();
    }

private:
    Toolbar *m_toolbar;
    Tool *m_tool;
};

} // namespace

Tool::Tool(Toolbar *toolbar, Kind kind, const QString &band, const QString &name,
           const QString &caption)
    : QObject(toolbar)
    , m_kind(kind)
    , m_band(band)
    , m_name(name)
    , m_caption(caption)
{
    setObjectName(name);
}

Toolbar *Tool::toolbar() const
{
    return static_cast<Toolbar *>(parent());
}

void Tool::updateButton()
{
    auto *button = qobject_cast<QToolButton *>(m_widget);
    if (!button)
        return;
    // A tool with neither icon nor caption still shows its name.
    const bool iconOnly = m_caption.isEmpty() && !button->icon().isNull();
    button->setText(m_caption.isEmpty() && !iconOnly ? m_name : m_caption);
    button->setToolButtonStyle(iconOnly                  ? Qt::ToolButtonIconOnly
                               : button->icon().isNull() ? Qt::ToolButtonTextOnly
                                                         : Qt::ToolButtonTextBesideIcon);
}

void Tool::setCaption(const QString &caption)
{
    m_caption = caption;
    if (m_label)
        m_label->setText(caption);
    updateButton();
}

void Tool::setToolTip(const QString &toolTip)
{
    m_widget->setToolTip(toolTip);
}

QString Tool::toolTip() const
{
    return m_widget->toolTip();
}

void Tool::setIcon(const QString &themeName)
{
    if (auto *button = qobject_cast<QToolButton *>(m_widget)) {
        button->setIcon(themeName.isEmpty() ? QIcon() : themeIcon(themeName));
        updateButton();
    }
}

bool Tool::hasIcon() const
{
    auto *button = qobject_cast<QToolButton *>(m_widget);
    return button && !button->icon().isNull();
}

void Tool::setEnabled(bool enabled)
{
    m_widget->setEnabled(enabled);
}

bool Tool::isEnabled() const
{
    return m_widget->isEnabled();
}

void Tool::setChecked(bool checked)
{
    m_checked = checked;
    if (auto *button = qobject_cast<QToolButton *>(m_widget); button && m_kind == Kind::Check)
        button->setChecked(checked);
}

QString Tool::text() const
{
    auto *combo = qobject_cast<QComboBox *>(m_widget);
    return combo ? combo->currentText() : QString();
}

void Tool::setText(const QString &text)
{
    if (auto *combo = qobject_cast<QComboBox *>(m_widget))
        combo->setCurrentIndex(combo->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive));
}

QStringList Tool::list() const
{
    QStringList items;
    if (auto *combo = qobject_cast<QComboBox *>(m_widget)) {
        for (int i = 0; i < combo->count(); ++i)
            items.append(combo->itemText(i));
    }
    return items;
}

int Tool::listCount() const
{
    auto *combo = qobject_cast<QComboBox *>(m_widget);
    return combo ? combo->count() : 0;
}

void Tool::clear()
{
    if (auto *combo = qobject_cast<QComboBox *>(m_widget))
        combo->clear();
}

void Tool::addItem(const QString &item)
{
    if (auto *combo = qobject_cast<QComboBox *>(m_widget)) {
        // A list built by code leaves the text as it was: nothing chosen stays nothing.
        const bool noneChosen = combo->currentIndex() < 0;
        combo->addItem(item);
        if (noneChosen)
            combo->setCurrentIndex(-1);
    }
}

void Tool::setWidth(int pixels)
{
    if (m_kind == Kind::Combo)
        m_widget->setFixedWidth(pixels);
}

Toolbar::Toolbar(QWidget *parent)
    : QWidget(parent)
{
    new BandLayout(this);
    // As tall as its rows at the width it is given (the layout's height for
    // width), never shorter, so that a wrapped row is not cut off.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
}

void Toolbar::addBand(const QString &name, const QString &caption)
{
    if (auto *bar = bandBar(name)) {
        bar->setWindowTitle(caption.isEmpty() ? name : caption);
        return;
    }
    auto *bar = new QToolBar(caption.isEmpty() ? name : caption, this);
    bar->setObjectName(name);
    bar->setMovable(false);
    bar->setFloatable(false);
    bar->setIconSize(QSize(24, 24));
    layout()->addWidget(bar);
    m_bands.append({name, bar});
}

QStringList Toolbar::bands() const
{
    QStringList names;
    for (const auto &band : m_bands)
        names.append(band.first);
    return names;
}

QToolBar *Toolbar::bandBar(const QString &name)
{
    for (const auto &band : std::as_const(m_bands)) {
        if (band.first.compare(name, Qt::CaseInsensitive) == 0)
            return band.second;
    }
    return nullptr;
}

Tool *Toolbar::add(Tool::Kind kind, const QString &band, const QString &name,
                   const QString &caption, const QString &iconName, const QString &toolTip)
{
    if (!bandBar(band))
        addBand(band);
    QToolBar *bar = bandBar(band);
    auto *tool = new Tool(this, kind, band, name, caption);
    if (kind == Tool::Kind::Combo) {
        auto *combo = new ComboTool(this, tool);
        combo->setObjectName(name);
        combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        if (!caption.isEmpty()) {
            auto *label = new QLabel(caption, bar);
            tool->m_label = label;
            bar->addWidget(label);
        }
        bar->addWidget(combo);
        tool->m_widget = combo;
        connect(combo, &QComboBox::activated, this, [this, tool] { emit ComboSelChange(tool); });
    } else {
        QToolButton *button =
            kind == Tool::Kind::Check ? new CheckButton(bar) : new QToolButton(bar);
        button->setObjectName(name);
        button->setCheckable(kind == Tool::Kind::Check);
        button->setAutoRaise(true);
        bar->addWidget(button);
        tool->m_widget = button;
        connect(button, &QToolButton::clicked, this, [this, tool] { emit ToolClick(tool); });
    }
    tool->setToolTip(toolTip);
    tool->setIcon(iconName);
    tool->updateButton();
    m_tools.append(tool);
    return tool;
}

Tool *Toolbar::addButton(const QString &band, const QString &name, const QString &caption,
                         const QString &iconName, const QString &toolTip)
{
    return add(Tool::Kind::Button, band, name, caption, iconName, toolTip);
}

Tool *Toolbar::addCheck(const QString &band, const QString &name, const QString &caption,
                        const QString &iconName, const QString &toolTip)
{
    return add(Tool::Kind::Check, band, name, caption, iconName, toolTip);
}

Tool *Toolbar::addCombo(const QString &band, const QString &name, const QString &caption, int width,
                        const QString &toolTip)
{
    Tool *tool = add(Tool::Kind::Combo, band, name, caption, QString(), toolTip);
    tool->setWidth(width);
    return tool;
}

Tool *Toolbar::tool(const QString &name) const
{
    for (Tool *tool : m_tools) {
        if (tool->name().compare(name, Qt::CaseInsensitive) == 0)
            return tool;
    }
    return nullptr;
}

Tool *Toolbar::tool(const QString &band, const QString &name) const
{
    for (Tool *tool : m_tools) {
        if (tool->band().compare(band, Qt::CaseInsensitive) == 0 &&
            tool->name().compare(name, Qt::CaseInsensitive) == 0)
            return tool;
    }
    return nullptr;
}

} // namespace kit
