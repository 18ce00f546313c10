/*
 * Builds a toolbar from named bands that wrap over rows, and gives its tools accelerator letters
 * and arrow-key movement. Toolbar::add() makes a Tool and its widget, ties the widget's signals to
 * the toolbar's own and then shares out the letters again. Tool wraps that widget, so list calls
 * on a button, or an icon set on a combo, have no effect. Letters are also worked out anew when a
 * caption changes, when the bar is shown and when it becomes the main one. The main toolbar is
 * kept in a static pointer, and other toolbars avoid its letters.
 */
#include "toolbar.h"

#include "icons.h"
#include "window.h"

#include <QApplication>
#include <QComboBox>
#include <QHash>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QShortcut>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>
#include <functional>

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
        // The layout owns its items. takeAt() returns null once the list is empty, which ends the
        // loop.
        while (QLayoutItem *item = takeAt(0))
            delete item;
    }

    void addItem(QLayoutItem *item) override { m_items.append(item); }
    int count() const override { return int(m_items.size()); }
    // value() gives null for an index out of range, which is how Qt's code finds the end of a
    // layout.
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
        // The width asked for is that of a single row holding all the bands, with a gap counted
        // after each.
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
        // The widest minimum and the tallest minimum of single bands, not their sum, so the window
        // can be narrowed until each row holds one band.
        QSize size;
        for (QLayoutItem *item : m_items)
            size = size.expandedTo(item->minimumSize());
        return size;
    }

private:
    // Walks the bands once, for measuring or for placing, so heightForWidth() and setGeometry()
    // cannot disagree about the rows. In a width of 300 with gaps of 4, bands of 140 and 120 end
    // at 264; a third of 100 would start at 268 and end at 368, so it opens a new row. Returns the
    // height used.
    int arrange(const QRect &rect, bool place) const
    {
        int x = rect.x();
        int y = rect.y();
        int rowHeight = 0;
        for (QLayoutItem *item : m_items) {
            // Hidden bands take neither room nor a gap.
            if (item->isEmpty())
                continue;
            QSize hint = item->sizeHint();
            // A band wishing for 500 in a row of 300 gets 300, but no band gets less than its own
            // minimum width.
            hint.setWidth(qMin(hint.width(), qMax(rect.width(), item->minimumSize().width())));
            // The first band of a row stays where it is even when too wide; wrapping it would only
            // leave an empty row above. QRect's right() is one less than left plus width, hence
            // the + 1.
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
    // A click on a checkable button calls this to flip the state. With nothing done here clicked
    // is still emitted, and the ToolClick handler decides whether to call setChecked().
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
        // Directly connected handlers have finished when emit returns, so the base class opens the
        // list they left.
        emit m_toolbar->ComboDrop(m_tool);
        QComboBox::showPopup();
    }

private:
    Toolbar *m_toolbar;
    Tool *m_tool;
};

QPointer<Toolbar> &theMainToolbar()
{
    // The QPointer turns null when the toolbar is destroyed, so mainToolbar() then returns null
    // and not a dangling pointer.
    static QPointer<Toolbar> bar;
    return bar;
}

// The letter a text marks with "&" (a doubled "&&" marks none), lower case.
QChar markedLetter(const QString &text)
{
    // Stops one short of the end, as an "&" in last place marks nothing. In "A && &B" the doubled
    // pair is stepped over and the result is "b".
    for (int i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != QLatin1Char('&'))
            continue;
        if (text[i + 1] == QLatin1Char('&')) {
            ++i;
            continue;
        }
        return text[i + 1].toLower();
    }
    return {};
}

// Where a text's accelerator may go, best first: the first letters of its
// words, then its other letters and digits.
QList<int> acceleratorCandidates(const QString &text)
{
    // For "Salva con nome" the starts are 0, 6 and 10, followed by 1, 2, 3, 4, 7 and the rest.
    QList<int> starts;
    QList<int> others;
    for (int i = 0; i < text.size(); ++i) {
        if (!text[i].isLetterOrNumber())
            continue;
        if (i == 0 || !text[i - 1].isLetterOrNumber())
            starts.append(i);
        else
            others.append(i);
    }
    return starts + others;
}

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
    // The cast holds because the constructor accepts only a Toolbar as parent; a tool must not be
    // given another one.
    return static_cast<Toolbar *>(parent());
}

QString Tool::plainText() const
{
    // A tool with neither icon nor caption still shows its name.
    if (m_caption.isEmpty() && m_kind != Kind::Combo && !hasIcon())
        return m_name;
    return m_caption;
}

QString Tool::shownText() const
{
    QString text = plainText();
    // The index counts in plainText(), before the "&" goes in: "Salva" with index 2 becomes
    // "Sa&lva". The upper bound guards against an index left from a longer text.
    if (m_acceleratorAt >= 0 && m_acceleratorAt < text.size())
        text.insert(m_acceleratorAt, QLatin1Char('&'));
    return text;
}

void Tool::setAcceleratorAt(int index)
{
    m_acceleratorAt = index;
    if (m_label)
        m_label->setText(shownText());
    updateButton();
}

void Tool::updateButton()
{
    // A combo has no text of its own to refresh; its caption is shown by the label.
    auto *button = qobject_cast<QToolButton *>(m_widget);
    if (!button)
        return;
    const bool iconOnly = m_caption.isEmpty() && !button->icon().isNull();
    button->setText(shownText());
    button->setToolButtonStyle(iconOnly                  ? Qt::ToolButtonIconOnly
                               : button->icon().isNull() ? Qt::ToolButtonTextOnly
                                                         : Qt::ToolButtonTextBesideIcon);
}

void Tool::setCaption(const QString &caption)
{
    m_caption = caption;
    // The old index belongs to the old text. It is dropped before anything is redrawn, and the
    // toolbar then picks again for all its tools, since this change may free or claim a letter.
    m_acceleratorAt = -1;
    if (m_label)
        m_label->setText(caption);
    updateButton();
    toolbar()->assignAccelerators();
}

void Tool::setToolTip(const QString &toolTip)
{
    // The widget is used unchecked here and in the enabling calls; Toolbar::add() sets it before
    // it hands out the tool.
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
        // Gaining or losing the icon changes the button style, and for a tool without a caption
        // also whether its name is shown.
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
    // setChecked() on the button does not emit clicked, so setting the state from code raises no
    // ToolClick.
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
    // A text not in the list gives index -1, which clears the choice. The combo's activated signal
    // comes only from the user, so no ComboSelChange is raised.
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
    // The width is left alone; the next addItem() or setWidth() fits it again.
    if (auto *combo = qobject_cast<QComboBox *>(m_widget))
        combo->clear();
}

// A combo tool is as wide as it was made, or as its longest item needs when wider,
// so that no item shows cut ("IV° trimestre 2026").
static void fitComboWidth(QComboBox *combo)
{
    const QFontMetrics metrics = combo->fontMetrics();
    int text = 0;
    for (int i = 0; i < combo->count(); ++i)
        text = qMax(text, metrics.horizontalAdvance(combo->itemText(i)));
    // The style adds its frame, padding and arrow to the widest text, so the result follows the
    // style in use.
    QStyleOptionComboBox option;
    option.initFrom(combo);
    option.editable = combo->isEditable();
    const int needed =
        combo->style()
            ->sizeFromContents(QStyle::CT_ComboBox, &option, QSize(text, metrics.height()), combo)
            .width();
    // With a design width of 120 and 150 needed the combo becomes 150 wide; with 90 needed it
    // stays at 120. Before setWidth() the property is missing and reads as 0, so the items alone
    // decide.
    combo->setFixedWidth(qMax(combo->property("designWidth").toInt(), needed));
}

void Tool::addItem(const QString &item)
{
    if (auto *combo = qobject_cast<QComboBox *>(m_widget)) {
        // A list built by code leaves the text as it was: nothing chosen stays nothing.
        const bool noneChosen = combo->currentIndex() < 0;
        // QComboBox chooses the first item put into an empty list by itself, so the state is read
        // before the call and restored after it.
        combo->addItem(item);
        if (noneChosen)
            combo->setCurrentIndex(-1);
        fitComboWidth(combo);
    }
}

void Tool::setWidth(int pixels)
{
    if (auto *combo = qobject_cast<QComboBox *>(m_widget); combo && m_kind == Kind::Combo) {
        // Kept on the combo because each later addItem() measures again and must not shrink below
        // it.
        combo->setProperty("designWidth", pixels);
        fitComboWidth(combo);
    }
}

Toolbar::Toolbar(QWidget *parent)
    : QWidget(parent)
{
    // Given its parent in the constructor, the layout installs itself on the toolbar, which then
    // owns it; addBand() reaches it through layout().
    new BandLayout(this);
    // As tall as its rows at the width it is given (the layout's height for
    // width), never shorter, so that a wrapped row is not cut off.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
}

void Toolbar::addBand(const QString &name, const QString &caption)
{
    // Band names are unique regardless of case. Adding one again only changes its title and keeps
    // its tools.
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
    // A tool may name a band not added yet; it is created with its name as title.
    if (!bandBar(band))
        addBand(band);
    QToolBar *bar = bandBar(band);
    // The tool comes before its widget because ComboTool needs the pointer. Until m_widget is set
    // below, the tool's methods must not be called.
    auto *tool = new Tool(this, kind, band, name, caption);
    if (kind == Tool::Kind::Combo) {
        auto *combo = new ComboTool(this, tool);
        combo->setObjectName(name);
        combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        if (!caption.isEmpty()) {
            auto *label = new QLabel(caption, bar);
            // The buddy makes the label's accelerator move the focus to the combo, and
            // acceleratorsTakenAround() counts only labels that have one.
            label->setBuddy(combo);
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
    // Lets eventFilter() see the keys pressed on the tool.
    tool->m_widget->installEventFilter(this);
    tool->setToolTip(toolTip);
    tool->setIcon(iconName);
    tool->updateButton();
    // Appended before the letters are shared out, so the new tool takes part. The order of this
    // list is also the order of the arrow keys and of first choice among letters.
    m_tools.append(tool);
    assignAccelerators();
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
    // Only now does the combo exist; until here its width came from its empty list.
    tool->setWidth(width);
    return tool;
}

void Toolbar::setMainToolbar()
{
    // Must precede assignAccelerators(), which treats the main toolbar differently: it then
    // ignores the letters of the window around it.
    theMainToolbar() = this;
    auto *f10 = new QShortcut(QKeySequence(Qt::Key_F10), this);
    f10->setContext(Qt::WindowShortcut);
    connect(f10, &QShortcut::activated, this, &Toolbar::focusTools);
    assignAccelerators();
}

Toolbar *Toolbar::mainToolbar()
{
    return theMainToolbar();
}

void Toolbar::focusTools()
{
    for (Tool *tool : std::as_const(m_tools)) {
        if (tool->widget()->isVisible() && tool->widget()->isEnabled()) {
            QWidget *focus = QApplication::focusWidget();
            // When the focus is already on a tool, a second F10 keeps the remembered widget, so
            // Escape still leads out of the toolbar.
            if (!focus || !isAncestorOf(focus))
                m_focusBefore = focus;
            tool->widget()->setFocus(Qt::ShortcutFocusReason);
            return;
        }
    }
}

void Toolbar::moveFocus(QWidget *from, int step)
{
    const int count = int(m_tools.size());
    int at = -1;
    for (int i = 0; i < count; ++i) {
        if (m_tools[i]->widget() == from)
            at = i;
    }
    // Tries each other tool once, wrapping at the ends and passing over hidden or disabled ones. A
    // widget not in the list leaves at at -1 and nothing moves.
    for (int n = 1; at >= 0 && n < count; ++n) {
        // In C++ the remainder of a negative number is negative, hence the added count: from tool
        // 0 of 4 with step -1, (-1 + 4) % 4 gives 3.
        QWidget *next = m_tools[((at + step * n) % count + count) % count]->widget();
        if (next->isVisible() && next->isEnabled()) {
            next->setFocus(step < 0 ? Qt::BacktabFocusReason : Qt::TabFocusReason);
            return;
        }
    }
}

// On a tool, as on a menu bar: the arrows move along the tools, Enter clicks
// a button and Escape gives the focus back to where it was before F10.
bool Toolbar::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    auto *button = qobject_cast<QToolButton *>(watched);
    const auto *key = static_cast<QKeyEvent *>(event);
    // Combos keep their own keys, since they need the arrows and Enter. The keypad flag is ignored
    // so that the keypad's Enter counts; with Ctrl, Shift or Alt held the key goes on to the
    // button.
    if (!button || key->modifiers() & ~Qt::KeypadModifier)
        return false;
    switch (key->key()) {
    case Qt::Key_Left:
    case Qt::Key_Right:
        moveFocus(button, key->key() == Qt::Key_Left ? -1 : 1);
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Shows the button pressed for a moment and clicks it afterwards, so ToolClick is raised
        // after this filter has returned.
        button->animateClick();
        return true;
    case Qt::Key_Escape:
        if (m_focusBefore && m_focusBefore->isVisible()) {
            m_focusBefore->setFocus(Qt::OtherFocusReason);
            m_focusBefore.clear();
            return true;
        }
        // With nowhere to go back to, Escape is passed on.
        return false;
    default:
        return false;
    }
}

void Toolbar::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The window's other controls are all there once it is shown.
    assignAccelerators();
}

QSet<QChar> Toolbar::acceleratorsTakenAround() const
{
    QSet<QChar> taken;
    // The main toolbar's letters come first: it takes none from the windows.
    if (mainToolbar() == this)
        return taken;
    const auto takeFrom = [&taken](const QString &text) {
        if (const QChar letter = markedLetter(text); !letter.isNull())
            taken.insert(letter);
    };
    if (Toolbar *main = mainToolbar()) {
        // Uses the shown text, which includes the letters handed out by the toolbar and not only
        // those written in captions.
        for (Tool *tool : main->tools())
            takeFrom(tool->shownText());
    }
    // Letters need to differ only within the nearest enclosing Window; without one, the whole
    // top-level window counts.
    QWidget *scope = window();
    for (QWidget *w = parentWidget(); w; w = w->parentWidget()) {
        if (qobject_cast<Window *>(w)) {
            scope = w;
            break;
        }
    }
    for (const QAbstractButton *button : scope->findChildren<QAbstractButton *>()) {
        // The toolbar's own buttons still show the letters of the last round. Counting them as
        // taken would push every tool off its letter each time this runs.
        if (!isAncestorOf(button))
            takeFrom(button->text());
    }
    for (const QLabel *label : scope->findChildren<QLabel *>()) {
        // Without a buddy an "&" in a label is no accelerator and blocks no letter.
        if (label->buddy() && !isAncestorOf(label))
            takeFrom(label->text());
    }
    return taken;
}

void Toolbar::assignAccelerators()
{
    // Starts from nothing each time and reads plainText(), so the letters of an earlier round have
    // no influence on the new ones.
    QSet<QChar> taken = acceleratorsTakenAround();
    QList<Tool *> wanting;
    for (Tool *tool : std::as_const(m_tools)) {
        const QString text = tool->plainText();
        // A letter marked in the caption itself is kept and blocked for the others, and the tool
        // gets no second one.
        if (const QChar own = markedLetter(text); !own.isNull())
            taken.insert(own);
        else if (!text.isEmpty())
            wanting.append(tool);
    }
    // The most tools that can have a letter get one (a bipartite matching): a
    // tool takes the best letter of its own that is free, else one that an
    // earlier tool can give up for another of its letters, preferably a tool
    // that would lose no first letter of a word.
    QList<int> chosen(wanting.size(), -1);
    // Maps a letter to the index in wanting of the tool holding it, while chosen holds that tool's
    // position in its text. The two must change together, which take() does.
    QHash<QChar, int> owner;
    const auto startsWord = [&](int w) {
        const QString text = wanting[w]->plainText();
        const int at = chosen[w];
        return at == 0 || (at > 0 && !text[at - 1].isLetterOrNumber());
    };
    // Returns whether tool w got a letter, moving earlier tools if it must. With "Apri" holding
    // "a" and a second tool called "A", the second finds no free letter and asks the first to
    // move; that one takes "p", and the second gets "a". If no chain of moves works, nothing has
    // changed.
    std::function<bool(int, QSet<QChar> &)> place = [&](int w, QSet<QChar> &seen) {
        const QString text = wanting[w]->plainText();
        const QList<int> candidates = acceleratorCandidates(text);
        const auto take = [&](int at) {
            // A tool that moves leaves its old letter's entry behind; the tool that asked for that
            // letter overwrites it right after.
            owner[text[at].toLower()] = w;
            chosen[w] = at;
            return true;
        };
        for (int at : candidates) {
            const QChar letter = text[at].toLower();
            if (!taken.contains(letter) && !seen.contains(letter) && !owner.contains(letter))
                return take(at);
        }
        QList<int> held;
        for (int at : candidates) {
            const QChar letter = text[at].toLower();
            if (!taken.contains(letter) && owner.contains(letter))
                held.append(at);
        }
        // A stable sort, so within each of the two groups the tool's own order of preference is
        // kept.
        std::stable_sort(held.begin(), held.end(), [&](int a, int b) {
            return !startsWord(owner.value(text[a].toLower())) &&
                   startsWord(owner.value(text[b].toLower()));
        });
        for (int at : held) {
            const QChar letter = text[at].toLower();
            // A deeper call made in this same loop may have tried the letter meanwhile. Each
            // letter is asked for once per placed tool, which keeps the recursion from going in
            // circles.
            if (seen.contains(letter))
                continue;
            seen.insert(letter);
            if (place(owner.value(letter), seen))
                return take(at);
        }
        return false;
    };
    for (int w = 0; w < wanting.size(); ++w) {
        QSet<QChar> seen;
        // The result is not needed: a tool that finds no letter keeps -1 and is shown without one.
        // Tools placed earlier may change letters here but do not lose theirs altogether.
        place(w, seen);
    }
    for (Tool *tool : std::as_const(m_tools)) {
        const int w = int(wanting.indexOf(tool));
        const int at = w >= 0 ? chosen[w] : -1;
        // Touches only the tools whose position changed, so repeated runs do not reset texts for
        // nothing. Tools outside wanting get -1, which removes an old mark.
        if (at != tool->m_acceleratorAt)
            tool->setAcceleratorAt(at);
    }
}

Tool *Toolbar::tool(const QString &name) const
{
    // Ignores case and returns the first match in the order of adding. Where two bands use the
    // same name, the overload that takes the band tells them apart; both return null when nothing
    // matches.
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
