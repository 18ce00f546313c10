/*
 * Keeps what the user enters within a limit while leaving the program's own texts alone. TextBox
 * counts the user events it is handling, and its validator judges a change only while that count
 * is above zero; pastes are cut beforehand and then inserted. TextArea has no validator, so it
 * checks keys, input-method commits and pasted or dropped text each on its own way in. Both
 * measure the free space with roomLeft().
 */
#include "textbox.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QMimeData>
#include <QTextCursor>
#include <QValidator>

namespace kit {

namespace {

// What the user may still add where `selected` characters are replaced.
int roomLeft(int limit, int length, int selected)
{
    // With limit 10, length 4 and nothing selected, 6 may be added. With a loaded text of 15 and 3
    // selected, 15 - 12 leaves 3: the selection can be replaced, but the text cannot grow.
    return qMax(limit, length) - (length - selected);
}

// How many characters a key puts into a box: printable text, or a line break.
int insertedByKey(const QKeyEvent *event)
{
    const QString text = event->text();
    if (text.isEmpty())
        return 0;
    const QChar first = text.at(0);
    if (first == QLatin1Char('\r') || first == QLatin1Char('\n'))
        return 1;
    // Backspace and Escape carry control characters, which count as 0, so they still work in a
    // full box.
    return first.isPrint() ? int(text.size()) : 0;
}

} // namespace

// Refuses an edit of the user's that would take the text past the limit, or past
// the length it had when the edit began; the program's own texts always pass.
class TextBox::Limit : public QValidator
{
public:
    explicit Limit(TextBox *box)
        : QValidator(box)
        , m_box(box)
    {}

    State validate(QString &input, int &) const override
    {
        if (m_box->m_limit <= 0 || m_box->m_userInput == 0)
            return Acceptable;
        // Invalid makes the line edit take the change back.
        return input.size() <= qMax(m_box->m_limit, m_box->m_lengthBefore) ? Acceptable : Invalid;
    }

private:
    TextBox *m_box;
};

TextBox::TextBox(QWidget *parent)
    : QLineEdit(parent)
{
    setValidator(new Limit(this));
}

void TextBox::setTypingLimit(int characters)
{
    m_limit = qMax(0, characters);
}

bool TextBox::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::InputMethod:
    case QEvent::Drop: {
        // A counter, not a flag: an event handled inside another must not end the outer one's mark
        // when it returns.
        ++m_userInput;
        m_lengthBefore = int(text().size());
        const bool handled = QLineEdit::event(event);
        --m_userInput;
        return handled;
    }
    default:
        return QLineEdit::event(event);
    }
}

void TextBox::keyPressEvent(QKeyEvent *event)
{
    // Caught before the line edit pastes, since the validator would refuse a paste that is too
    // long as a whole instead of cutting it.
    if (event == QKeySequence::Paste && !isReadOnly()) {
        pasteWithinLimit();
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void TextBox::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu *menu = createStandardContextMenu();
    if (!menu)
        return;
    if (auto *paste = menu->findChild<QAction *>(QStringLiteral("edit-paste"))) {
        disconnect(paste, &QAction::triggered, this, &QLineEdit::paste);
        connect(paste, &QAction::triggered, this, &TextBox::pasteWithinLimit);
    }
    // popup() returns at once, so the menu has to delete itself when it closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

void TextBox::pasteWithinLimit()
{
    if (isReadOnly())
        return;
    QString clip = QGuiApplication::clipboard()->text();
    if (m_limit > 0)
        clip.truncate(qMax(0, roomLeft(m_limit, int(text().size()), int(selectedText().size()))));
    if (!clip.isEmpty() || hasSelectedText())
        insert(clip);
}

TextArea::TextArea(QWidget *parent)
    : QPlainTextEdit(parent)
{}

void TextArea::setTypingLimit(int characters)
{
    m_limit = qMax(0, characters);
}

int TextArea::room() const
{
    // A line break counts as one character in both texts, so the two lengths can be subtracted.
    // Callers check first that a limit is set.
    return roomLeft(m_limit, int(toPlainText().size()), int(textCursor().selectedText().size()));
}

void TextArea::keyPressEvent(QKeyEvent *event)
{
    if (m_limit > 0 && !isReadOnly() && !(event == QKeySequence::Paste)) {
        const int inserted = insertedByKey(event);
        if (inserted > 0 && inserted > room()) {
            // Accepted though nothing is typed, so the key does not travel on to the parent
            // widget.
            event->accept();
            return;
        }
    }
    QPlainTextEdit::keyPressEvent(event);
}

void TextArea::inputMethodEvent(QInputMethodEvent *event)
{
    if (m_limit > 0 && event->commitString().size() > room()) {
        // The base class gets a copy with a shortened commit but the same preedit text and
        // replacement range, so the composition goes on as usual.
        QInputMethodEvent cut(event->preeditString(), event->attributes());
        cut.setCommitString(event->commitString().left(qMax(0, room())), event->replacementStart(),
                            event->replacementLength());
        QPlainTextEdit::inputMethodEvent(&cut);
        event->accept();
        return;
    }
    QPlainTextEdit::inputMethodEvent(event);
}

void TextArea::insertFromMimeData(const QMimeData *source)
{
    if (m_limit <= 0 || !source->hasText()) {
        QPlainTextEdit::insertFromMimeData(source);
        return;
    }
    const QString text = source->text().left(qMax(0, room()));
    if (!text.isEmpty()) {
        textCursor().insertText(text);
        ensureCursorVisible();
    }
}

} // namespace kit
