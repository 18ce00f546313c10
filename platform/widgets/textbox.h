#pragma once

#include <QLineEdit>
#include <QPlainTextEdit>

namespace kit {

// A one-line text box whose length limits only what the user brings in by
// typing, pasting or dropping, as a Windows text box's MaxLength does. Text set
// by the program (a value read from the database, a picker's choice) is shown
// and kept whole, whatever its length; with more than the limit in the box,
// the user can shorten it but not lengthen it. A paste is cut to the room left.
class TextBox : public QLineEdit
{
    Q_OBJECT

public:
    explicit TextBox(QWidget *parent = nullptr);

    // The most characters the user may bring the text to; 0: no limit.
    void setTypingLimit(int characters);
    int typingLimit() const { return m_limit; }

    // The clipboard's text in place of the selection, cut to the room left.
    void pasteWithinLimit();

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    class Limit;
    int m_limit = 0;
    int m_userInput = 0;    // user input being handled, nested
    int m_lengthBefore = 0; // the text's length when it began
};

// The same limit for a box of several lines.
class TextArea : public QPlainTextEdit
{
    Q_OBJECT

public:
    explicit TextArea(QWidget *parent = nullptr);

    void setTypingLimit(int characters);
    int typingLimit() const { return m_limit; }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    void insertFromMimeData(const QMimeData *source) override;

private:
    // How many characters the user may still put in place of the selection.
    int room() const;
    int m_limit = 0;
};

} // namespace kit
