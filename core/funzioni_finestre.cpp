/*
 * Keeps one working window open at a time and acts on the controls inside a window: emptying them,
 * refreshing their data, selecting text, checking text lengths before a save. A load goes through
 * ImpostaForm, which hands over to ChiudiFormPrecedente and the shared FormPrecedente. The walks
 * over controls use one snapshot of guarded pointers, because pending events run between steps and
 * can destroy widgets. Pausa runs those same events while it waits on a replaceable tick counter.
 */
#include "funzioni_finestre.h"

#include "errormode.h"
#include "globals.h"
#include "platform/db/recordset.h"
#include "platform/widgets/datacontrol.h"
#include "platform/widgets/dbgrid.h"
#include "platform/widgets/toolbar.h"

#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTextEdit>
#include <QThread>
#include <QTimer>

#include <map>

// A guarded pointer: it turns null by itself when the window is destroyed, so a stale address is
// never compared or unloaded.
QPointer<kit::Window> FormPrecedente;

namespace {

std::function<quint32()> &tickCounter()
{
    // Built at the first call, so it is ready whatever order the program's other statics are
    // initialised in. Empty means that the real timer is used.
    static std::function<quint32()> counter;
    return counter;
}

bool insideToolbar(const QWidget *widget)
{
    for (const QWidget *w = widget->parentWidget(); w; w = w->parentWidget()) {
        if (qobject_cast<const kit::Toolbar *>(w))
            return true;
    }
    return false;
}

// The line edit inside a combo box or a spin box is part of that control, not
// a text box of the window.
bool isTextBox(const QWidget *widget)
{
    if (auto *line = qobject_cast<const QLineEdit *>(widget)) {
        const QWidget *owner = line->parentWidget();
        return !qobject_cast<const QComboBox *>(owner) &&
               !qobject_cast<const QAbstractSpinBox *>(owner);
    }
    // Neither Qt class derives from the other, so both need their own test.
    return qobject_cast<const QPlainTextEdit *>(widget) || qobject_cast<const QTextEdit *>(widget);
}

void selectAllText(QWidget *box)
{
    if (auto *line = qobject_cast<QLineEdit *>(box))
        line->selectAll();
    else if (auto *plain = qobject_cast<QPlainTextEdit *>(box))
        plain->selectAll();
    else if (auto *rich = qobject_cast<QTextEdit *>(box))
        rich->selectAll();
}

void processPendingEvents()
{
    // User input is included, so slots can run and widgets can disappear before this returns.
    // Callers must check their pointers again afterwards.
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

// A part that Qt makes inside another control (the scroll bars and view of a
// list, a combo box's line edit and popup, a grid's table, a toolbar's
// buttons), not a control of the window itself.
bool isPartOfAControl(const QWidget *widget, const QWidget *window)
{
    if (widget->objectName().startsWith(QLatin1String("qt_")))
        return true;
    // The climb stops at the window. Beyond it may lie the MDI area, itself a QAbstractScrollArea,
    // which would make every control of a working window look like a part.
    for (const QWidget *w = widget->parentWidget(); w && w != window; w = w->parentWidget()) {
        if (qobject_cast<const QComboBox *>(w) || qobject_cast<const QAbstractSpinBox *>(w) ||
            qobject_cast<const QAbstractScrollArea *>(w) || qobject_cast<const QTabBar *>(w) ||
            qobject_cast<const kit::DBGrid *>(w) || qobject_cast<const kit::Toolbar *>(w))
            return true;
    }
    return false;
}

// The controls of a window in their order, as guarded pointers: a control may
// go away while pending events are processed.
QList<QPointer<QObject>> controlsOf(QWidget *window)
{
    QList<QPointer<QObject>> controls;
    // The search is recursive, so controls nested in frames or tabs are found, and so are Qt's
    // inner parts, which callers have to filter.
    const QList<QObject *> children = window->findChildren<QObject *>();
    for (QObject *child : children) {
        if (child->isWidgetType() || qobject_cast<kit::DataControl *>(child))
            controls.append(child);
    }
    return controls;
}

} // namespace

void ImpostaForm(kit::Window *window)
{
    if (!window)
        return;
    ChiudiFormPrecedente(window);
    const QList<kit::DBGrid *> grids = window->findChildren<kit::DBGrid *>();
    for (kit::DBGrid *grid : grids)
        grid->setLook(kit::GridLook::common());
}

void ChiudiFormPrecedente(kit::Window *window)
{
    ErrorMode onError(OnError::Ignore, QStringLiteral("Funzioni_Finestre"),
                      QStringLiteral("ChiudiFormPrecedente"));
    onError.run([&] {
        if (FormPrecedente && FormPrecedente != window && FormPrecedente->isLoaded())
            FormPrecedente->Unload();
    });
    // Stands outside the guarded step: the new window is remembered even when unloading the old
    // one failed.
    FormPrecedente = window;
}

void PulisciCampi(QWidget *window)
{
    if (!window)
        return;
    for (const QPointer<QObject> &control : controlsOf(window)) {
        // Null for a control destroyed since the list was made, and for a data control that is not
        // a widget; both skip the clearing.
        auto *widget = qobject_cast<QWidget *>(control.data());
        if (widget && !insideToolbar(widget)) {
            if (isTextBox(widget)) {
                if (auto *line = qobject_cast<QLineEdit *>(widget))
                    line->clear();
                else if (auto *plain = qobject_cast<QPlainTextEdit *>(widget))
                    plain->clear();
                else if (auto *rich = qobject_cast<QTextEdit *>(widget))
                    rich->clear();
            } else if (auto *combo = qobject_cast<QComboBox *>(widget)) {
                // Index -1 drops the choice but leaves the items in the list.
                combo->setCurrentIndex(-1);
                // An editable combo can hold typed text that matches no item, so its text is
                // emptied as well.
                if (combo->isEditable())
                    combo->clearEditText();
            }
        }
        // After each control of the window; the parts Qt makes inside one (a
        // window holds more of them than controls) wait for the next control.
        if (!widget || !isPartOfAControl(widget, window))
            processPendingEvents();
    }
    processPendingEvents();
}

void SelezionaTesto()
{
    QWidget *focused = QApplication::focusWidget();
    if (!focused || !isTextBox(focused))
        return;
    selectAllText(focused);
    // Entered with a mouse click, the box places its cursor at the press that
    // follows the focus; select once more after it.
    QPointer<QWidget> box = focused;
    // A zero delay runs this after the events already waiting. The box as context cancels the call
    // if it is destroyed, and the focus test leaves alone a box the user has already left.
    QTimer::singleShot(0, focused, [box] {
        if (box && box->hasFocus())
            selectAllText(box);
    });
}

void AggiornaDati(QWidget *window)
{
    if (!window)
        return;
    ErrorMode onError(OnError::Ignore, QStringLiteral("Funzioni_Finestre"),
                      QStringLiteral("AggiornaDati"));
    for (const QPointer<QObject> &control : controlsOf(window)) {
        if (auto *data = qobject_cast<kit::DataControl *>(control.data()))
            onError.run([&] { data->Refresh(); });
        processPendingEvents();
    }
}

quint32 ContatoreMillisecondi()
{
    if (tickCounter())
        return tickCounter()();
    static QElapsedTimer sinceStart;
    // The first call starts the timer, so values count from then, near 0, and not from the
    // system's start.
    if (!sinceStart.isValid())
        sinceStart.start();
    return quint32(sinceStart.elapsed());
}

void setTickCounterForTesting(std::function<quint32()> counter)
{
    // An empty function restores the real timer. A replacement must advance by itself, or the loop
    // in Pausa does not end.
    tickCounter() = std::move(counter);
}

void Pausa()
{
    constexpr quint32 duration = 500;
    const quint32 start = ContatoreMillisecondi();
    for (;;) {
        // Example: start 4294967290 and a reading of 10 after the wrap give 16 ms.
        processPendingEvents();
        // Unsigned difference: right across the counter's wrap-around.
        const quint32 elapsed = ContatoreMillisecondi() - start;
        if (elapsed >= duration)
            break;
        // Sleeps 5 ms at most so that events are served often, and less near the end: at 498 ms it
        // sleeps 2. The exit test above keeps the subtraction from going below zero.
        QThread::msleep(qMin<quint32>(duration - elapsed, 5));
    }
}

bool LunghezzeAmmesse(const std::vector<CampoInColonna> &Campi,
                      const std::function<void(const QString &)> &Avviso)
{
    ErrorMode onError(OnError::Ignore);
    std::map<QString, db::Recordset> tabelle; // each table's columns, read once
    for (const CampoInColonna &campo : Campi) {
        QString testo;
        // A null box or another kind of widget leaves the text empty, which never exceeds a limit.
        if (const auto *linea = qobject_cast<const QLineEdit *>(campo.Casella))
            testo = linea->text();
        else if (const auto *righe = qobject_cast<const QPlainTextEdit *>(campo.Casella))
            testo = righe->toPlainText();
        else if (const auto *combo = qobject_cast<const QComboBox *>(campo.Casella))
            testo = combo->currentText();
        auto tabella = tabelle.find(campo.Tabella);
        if (tabella == tabelle.end()) {
            // The entry is stored before the open, so a table that fails to open is not tried
            // again for its other columns in this call.
            tabella = tabelle.emplace(campo.Tabella, db::Recordset()).first;
            onError.run([&] {
                // The condition is never true: no rows come back, only the column definitions with
                // their sizes.
                tabella->second.open("SELECT * FROM [" + campo.Tabella + "] WHERE 1 = 0",
                                     Connessione);
            });
        }
        const int massimo =
            tabella->second.isOpen() ? tabella->second.definedSize(campo.Colonna) : 0;
        // Text that exactly fills the column passes: with a maximum of 50, 50 characters are
        // accepted and 51 stop the check. Later boxes are then not examined.
        if (massimo > 0 && testo.size() > massimo) {
            Avviso(QStringLiteral("Il campo \"%1\" può contenere al massimo %2 caratteri (ora ne "
                                  "contiene %3): il salvataggio non è stato eseguito")
                       .arg(campo.Nome)
                       .arg(massimo)
                       .arg(testo.size()));
            if (campo.Casella)
                campo.Casella->setFocus();
            return false;
        }
    }
    return true;
}
