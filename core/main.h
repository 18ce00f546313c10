#pragma once

#include <QDate>
#include <QMainWindow>

class QMdiArea;

namespace kit {
class Toolbar;
}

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
    void ActiveBar21_ToolClick(const QString &tool);
    void MostraFinestra(const QString &tool);

    bool get_AvvisoBackup();
    void set_UltimoAvvisoBackup(const QDate &data);
    QDate get_UltimoAvvisoBackup();

    QMdiArea *m_area = nullptr;
    kit::Toolbar *ActiveBar21 = nullptr;
    bool m_loaded = false;
};
