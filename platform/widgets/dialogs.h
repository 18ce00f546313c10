#pragma once

#include <QSize>
#include <QString>

#include <functional>
#include <optional>

class QDialog;
class QWidget;

// Every message box, input box and file chooser of the program goes through
// here. The program shows the real Qt dialogs; tests install a DialogSeam that
// records each request (title, icon, buttons, exact text) and answers it.

namespace kit {

enum class Icon { None, Question, Critical, Information, Warning };
enum class Buttons { Ok, YesNo, OkCancel };
enum class Answer { Ok, Yes, No, Cancel };

// The title every box shows unless it has one of its own.
QString applicationTitle(); // "Quarzel!"

struct MessageRequest
{
    QString title;
    QString text; // exactly as the caller built it (a lone CR shows as a line break)
    Icon icon = Icon::None;
    Buttons buttons = Buttons::Ok;
};

struct InputRequest
{
    QString title;
    QString prompt;
    QString defaultText;
};

struct FileRequest
{
    QString title;
    QString directory;
    QString filter; // Qt's form: "Report (*.rpx);;All files (*)"
};

class DialogSeam
{
public:
    virtual ~DialogSeam() = default;
    virtual Answer message(const MessageRequest &request) = 0;
    // nullopt: the user cancelled.
    virtual std::optional<QString> input(const InputRequest &request) = 0;
    // empty: the user cancelled.
    virtual QString openFile(const FileRequest &request) = 0;
};

// nullptr puts the real dialogs back.
void setDialogSeam(DialogSeam *seam);

// An empty title means the application's title.
Answer messageBox(QWidget *parent, const QString &text, Icon icon, Buttons buttons,
                  const QString &title = QString());
// Basic's InputBox: the typed text, or "" when cancelled.
QString inputBox(QWidget *parent, const QString &prompt, const QString &title = QString(),
                 const QString &defaultText = QString());
QString openFileName(QWidget *parent, const QString &title, const QString &directory,
                     const QString &filter);

// The text as the real box shows it: a lone CR becomes a line break.
QString displayText(const QString &text);

// Gives a dialog, when it is shown, a fixed size: its own size (at least
// `preferred`), wide enough for its whole title, within the screen. A window
// manager then draws neither a cut title nor a resize strip along its bottom.
void fitDialog(QDialog *dialog, QSize preferred = QSize());

} // namespace kit
