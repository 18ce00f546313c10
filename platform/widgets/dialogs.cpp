/*
 * Asks the user through message boxes, input boxes and an open-file chooser, or hands the question
 * to an installed seam instead. Each entry function first fills a request with the final title,
 * then checks g_seam, and builds a Qt dialog when there is none. The seam gets the text as the
 * caller wrote it, since displayText is applied on the way to the real box. The input box and the
 * file chooser also get a DialogFitter, which sets their size when they are shown.
 */
#include "dialogs.h"

#include <QFileDialog>
#include <QGuiApplication>
#include <QHeaderView>
#include <QInputDialog>
#include <QLayout>
#include <QMessageBox>
#include <QScreen>
#include <QTreeView>

namespace kit {

namespace {

// Not owned: a seam must stay alive until another one or nullptr is installed, because each
// request goes straight to this pointer.
DialogSeam *g_seam = nullptr;

} // namespace

// The program builds its texts with a lone CR between lines; Qt breaks lines
// on LF only.
QString displayText(const QString &text)
{
    QString shown;
    shown.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // A lone CR becomes an LF, while the CR of a CR LF pair is dropped. CR CR LF therefore
        // gives two line breaks: one for the first CR and one for the LF.
        if (c == QLatin1Char('\r')) {
            if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n'))
                continue; // CR LF: the LF breaks the line
            shown += QLatin1Char('\n');
        } else {
            shown += c;
        }
    }
    return shown;
}

namespace {

QMessageBox::Icon qtIcon(Icon icon)
{
    switch (icon) {
    case Icon::Question:
        return QMessageBox::Question;
    case Icon::Critical:
        return QMessageBox::Critical;
    case Icon::Information:
        return QMessageBox::Information;
    case Icon::Warning:
        return QMessageBox::Warning;
    case Icon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

Answer realMessage(QWidget *parent, const MessageRequest &request)
{
    QMessageBox box(qtIcon(request.icon), request.title, displayText(request.text),
                    QMessageBox::NoButton, parent);
    // By default Qt guesses whether a text is rich text; plain text keeps a "<" or a tag in the
    // message as typed.
    box.setTextFormat(Qt::PlainText);
    switch (request.buttons) {
    case Buttons::Ok:
        box.setStandardButtons(QMessageBox::Ok);
        box.setDefaultButton(QMessageBox::Ok);
        break;
    case Buttons::YesNo:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        // Enter answers Yes, as the default button is the affirmative one in each of the three
        // sets.
        box.setDefaultButton(QMessageBox::Yes);
        break;
    case Buttons::OkCancel:
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        box.setDefaultButton(QMessageBox::Ok);
        break;
    }
    switch (box.exec()) {
    case QMessageBox::Yes:
        return Answer::Yes;
    case QMessageBox::No:
        return Answer::No;
    case QMessageBox::Cancel:
        return Answer::Cancel;
    case QMessageBox::Ok:
        return Answer::Ok;
    default:
        // Closed with Esc or the title bar: the negative answer of the box.
        return request.buttons == Buttons::YesNo      ? Answer::No
               : request.buttons == Buttons::OkCancel ? Answer::Cancel
                                                      : Answer::Ok;
    }
}

// Room that a window manager's title bar takes beside the title: the window's
// icon and three buttons.
constexpr int TitleBarExtra = 140;

// Watches one dialog and fixes its size at each Show event. It is a child of the dialog and is
// deleted with it, so nobody keeps a pointer to it.
class DialogFitter : public QObject
{
public:
    DialogFitter(QDialog *dialog, QSize preferred)
        : QObject(dialog)
        , m_preferred(preferred)
    {
        dialog->installEventFilter(this);
    }

    // At Show, when the dialog has laid itself out (QInputDialog does it only then).
    bool eventFilter(QObject *object, QEvent *event) override
    {
        if (event->type() == QEvent::Show) {
            auto *dialog = static_cast<QDialog *>(object);
            // A layout with a size constraint of its own could override the fixed size set below.
            if (dialog->layout())
                dialog->layout()->setSizeConstraint(QLayout::SetDefaultConstraint);
            QFont bold = dialog->font();
            bold.setBold(true);
            QSize size = dialog->sizeHint().expandedTo(dialog->minimumSizeHint());
            size = size.expandedTo(m_preferred);
            // The title is measured in bold to allow for a title bar that draws it so. A title of
            // 300 pixels needs 440, so a dialog with a hint of 360 is widened to 440.
            size.setWidth(
                qMax(size.width(),
                     QFontMetrics(bold).horizontalAdvance(dialog->windowTitle()) + TitleBarExtra));
            // The screen limit comes last and so wins over the preferred size and the title: 860
            // by 520 on an available area of 800 by 600 becomes 760 by 520.
            if (const QScreen *screen =
                    dialog->screen() ? dialog->screen() : QGuiApplication::primaryScreen())
                size = size.boundedTo(screen->availableGeometry().size() * 0.95);
            dialog->setFixedSize(size);
            dialog->setSizeGripEnabled(false);
        }
        // The event is passed on, so the dialog still handles its own Show.
        return false;
    }

private:
    QSize m_preferred;
};

QString titleOrDefault(const QString &title)
{
    return title.isEmpty() ? applicationTitle() : title;
}

} // namespace

QString applicationTitle()
{
    return QStringLiteral("Quarzel!");
}

void setDialogSeam(DialogSeam *seam)
{
    g_seam = seam;
}

Answer messageBox(QWidget *parent, const QString &text, Icon icon, Buttons buttons,
                  const QString &title)
{
    MessageRequest request;
    request.title = titleOrDefault(title);
    request.text = text;
    request.icon = icon;
    request.buttons = buttons;
    if (g_seam)
        return g_seam->message(request);
    return realMessage(parent, request);
}

QString inputBox(QWidget *parent, const QString &prompt, const QString &title,
                 const QString &defaultText)
{
    InputRequest request;
    request.title = titleOrDefault(title);
    request.prompt = prompt;
    request.defaultText = defaultText;
    // A cancel becomes an empty string, as with the real dialog below, so a caller cannot tell it
    // from an empty entry.
    if (g_seam)
        return g_seam->input(request).value_or(QString());
    QInputDialog dialog(parent);
    dialog.setInputMode(QInputDialog::TextInput);
    dialog.setWindowTitle(request.title);
    dialog.setLabelText(displayText(prompt));
    dialog.setTextValue(defaultText);
    fitDialog(&dialog);
    return dialog.exec() == QDialog::Accepted ? dialog.textValue() : QString();
}

QString openFileName(QWidget *parent, const QString &title, const QString &directory,
                     const QString &filter)
{
    FileRequest request;
    request.title = titleOrDefault(title);
    request.directory = directory;
    request.filter = filter;
    if (g_seam)
        return g_seam->openFile(request);
    QFileDialog dialog(parent, request.title, directory, filter);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // The name takes the room left; size, type and date show whole.
    if (auto *details = dialog.findChild<QTreeView *>(QStringLiteral("treeView"))) {
        QHeaderView *header = details->header();
        header->setStretchLastSection(false);
        header->setSectionResizeMode(QHeaderView::ResizeToContents);
        // Has to follow the call for all sections, which would otherwise set the name column back
        // to its contents' width.
        header->setSectionResizeMode(0, QHeaderView::Stretch);
    }
    fitDialog(&dialog, QSize(860, 520));
    if (dialog.exec() != QDialog::Accepted)
        return QString();
    return dialog.selectedFiles().value(0);
}

void fitDialog(QDialog *dialog, QSize preferred)
{
    // The dialog owns the fitter. This has to run before the dialog is shown, because the Show
    // event triggers the sizing.
    new DialogFitter(dialog, preferred);
}

} // namespace kit
