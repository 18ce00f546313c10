#pragma once

#include <QStringList>
#include <QWidget>

namespace kit {
class SplashWidget;
}

// The program's version as the splash and the main window's caption show it:
// major, minor and revision, "4.3.31".
QString VersioneProgramma();

// The start-up window. When its splash control raises its start event it opens
// the database, tests the connection (a missing data source leads to its
// creation and the end of the program), brings the schema up to date, shows the
// main window and goes away. Its exit event ends the program.
class Splash : public QWidget
{
    Q_OBJECT

public:
    Splash();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void Form_Load();
    void VX_Splash_1_Avvio();
    void VX_Splash_1_Uscita();
    void TestConnessione();
    [[noreturn]] void RichiediDatabase(const QStringList &avviso);
    [[noreturn]] void AvvisoEFine(const QStringList &avviso);
    void AvvisoSolaLettura();
    void Unload();

    kit::SplashWidget *VX_Splash_1 = nullptr;
    bool m_unloading = false;
};
