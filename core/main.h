#pragma once

#include <QDate>
#include <QMainWindow>

#include <functional>

class QMdiArea;

namespace kit {
class Tool;
class Toolbar;
class Window;
} // namespace kit

// The application's frame: a maximised multiple-document window inside which
// the working windows open one at a time. Its toolbar opens each working
// window or ends the program; it reminds the user of the backup every ten
// days. Closing it ends the program.
class Main : public QMainWindow
{
    Q_OBJECT

public:
    // The one main window, created on first use.
    static Main &instance();
    // The main window if it was created, else nullptr.
    static Main *existing();

    Main();
    ~Main() override;

    // Loads the window on its first show, shows it maximised and activates it.
    void Mostra();
    bool isLoaded() const { return m_loaded; }

    // The working window a tool opens, asked for when the tool is clicked. The
    // windows live in the libraries built on this one: the program's entry
    // point names them. A tool without one does nothing.
    using FinestraDelTool = std::function<kit::Window *()>;
    static void setFinestraDelTool(const QString &tool, FinestraDelTool finestra);

    // Where the working windows open.
    QMdiArea *area() const { return m_area; }
    kit::Toolbar *toolbar() const { return ActiveBar21; }

protected:
    bool event(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void createToolbar();
    void MDIForm_Load();
    void MDIForm_Activate();
    void MDIForm_Unload();
    void ActiveBar21_ToolClick(kit::Tool *tool);
    void MostraFinestra(const QString &tool);

    bool get_AvvisoBackup();
    void set_UltimoAvvisoBackup(const QDate &data);
    QDate get_UltimoAvvisoBackup();

    QMdiArea *m_area = nullptr;
    kit::Toolbar *ActiveBar21 = nullptr;
    bool m_loaded = false;
    QDate m_ricordatoIl; // the day the reminder was last shown by this window
};
