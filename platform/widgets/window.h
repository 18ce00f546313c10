#pragma once

#include <QMdiSubWindow>
#include <QPointer>
#include <QWidget>

#include <functional>

class QMdiArea;

namespace kit {

// A working window: a child of the main window's work area that loads when it
// is first shown and unloads when it is closed.
//
// Unloading hides the window, runs Form_Unload() and resetWindow(), and keeps
// the object with all its controls: a handler of this window that is waiting
// in a modal box, a pause or a refresh when the user closes it goes on safely
// on a hidden window. Such a handler checks LoadGuard::stillLoaded() after the
// wait before it touches the window again. The next Show() loads it anew.
class Window : public QWidget
{
    Q_OBJECT

public:
    explicit Window(QWidget *parent = nullptr);
    ~Window() override;

    // Loads the window when it is not loaded, then shows it maximised in the
    // work area (or on its own when there is none) and brings it to the front.
    void Show();
    // Loads without showing: Form_Load() runs once until the next Unload().
    void Load();
    // Hides the window and resets it; nothing happens when it is not loaded.
    void Unload();
    bool isLoaded() const { return m_loaded; }
    // Counts the loads; a new load is a new value.
    quint64 loadNumber() const { return m_loadNumber; }

    // The frame inside the work area, once the window has been shown there.
    // The window lies in a scroll area inside it, never smaller than the
    // window's minimum: on a small work area the window scrolls rather than
    // squeeze its fields.
    QMdiSubWindow *subWindow() const { return m_subWindow; }

    // The main window's work area, where Show() places every working window.
    static void setWorkArea(QMdiArea *area);
    static QMdiArea *workArea();

signals:
    void Loaded();
    void Unloaded();

protected:
    virtual void Form_Load() {}
    virtual void Form_Unload() {}
    // Puts the controls and members back as the window opens the first time.
    virtual void resetWindow() {}

    void closeEvent(QCloseEvent *event) override;

private:
    // A frame that is not maximised is no larger than the work area and lies within it.
    void keepWithinWorkArea();

    bool m_loaded = false;
    bool m_unloading = false;
    quint64 m_loadNumber = 0;
    QPointer<QMdiSubWindow> m_subWindow;
};

// Taken at the start of a handler; after a wait it tells whether the window is
// still the one that was loaded then (not unloaded, not unloaded and loaded
// again, not destroyed).
class LoadGuard
{
public:
    explicit LoadGuard(Window *window);
    bool stillLoaded() const;

private:
    QPointer<Window> m_window;
    quint64 m_loadNumber = 0;
};

// Runs handler each time the widget receives the focus (the GotFocus event).
void onGotFocus(QWidget *widget, std::function<void()> handler);

} // namespace kit
