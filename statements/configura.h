#pragma once

#include "platform/widgets/window.h"

#include <QString>

#include <array>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QToolButton;

namespace kit {
class Panel;
class TabControl;
} // namespace kit

// The print settings: the two document layouts and the document types printed
// with each, the print margins, the default VAT rate and the ten letterhead
// lines. The settings are read when the window loads and written back, with no
// question, when it unloads (closed, or another working window opened); only
// "Default" writes while it is open.
class Configura : public kit::Window
{
    Q_OBJECT

public:
    // The program's one settings window, created on first use.
    static Configura &instance();

    explicit Configura(QWidget *parent = nullptr);
    ~Configura() override;

    // The path boxes from the settings.
    void LeggiReportInfo();
    // false: the window's layouts and type lists into the settings. true: the
    // first-start defaults, without touching the window. Errors ignored: each
    // write is made; answers why the file does not hold what was written, ""
    // when it does.
    QString ScriviReportInfo(bool Reset);

    // The controls, for the tests that drive the window.
    kit::TabControl *schede() const { return SSTab_Reports; }
    QLineEdit *percorso(int Index) const { return Index == 16 ? TextLabel16 : TextLabel20; }
    QToolButton *sceltaReport(int Index) const { return Option_Report.at(Index); }
    QListWidget *elencoDefault() const { return List_Documento; }
    QListWidget *elenco1() const { return List_Documento_1; }
    QLineEdit *iva() const { return Text2; }
    QLineEdit *margineSx() const { return Textsx; }
    QLineEdit *margineDx() const { return Textrx; }
    QLineEdit *margineSup() const { return Texttop; }
    QLineEdit *margineInf() const { return Textbottom; }
    QLineEdit *intestazione(int Index) const { return txtField.at(Index); }
    QPushButton *pulsanteDefault() const { return Command_Default; }
    QLabel *avvisoNonAssociabili() const { return Label_NonAssociabili; }
    QPushButton *pulsanteCerca() const { return ReportSelect; }
    QPushButton *pulsanteAnteprima() const { return ReportPreview; }

protected:
    void Form_Load() override;
    void Form_Unload() override;
    void resetWindow() override;

private:
    QWidget *createOpzioni();
    QWidget *createIntestazioni();
    void createLayout();

    // The margin and VAT boxes from the settings.
    void LeggiMarginiEIva();
    bool get_ReportSelezionato(qint16 &Index);
    QLineEdit *CasellaPercorso(qint16 Index) const;
    void Command_Default_Click();
    void ReportSelect_Click();
    void ReportPreview_Click();

    kit::TabControl *SSTab_Reports = nullptr;
    QLineEdit *TextLabel16 = nullptr;
    QLineEdit *TextLabel20 = nullptr;
    std::array<QToolButton *, 2> Option_Report{};
    QListWidget *List_Documento = nullptr;
    QListWidget *List_Documento_1 = nullptr;
    // Shown when some types cannot be associated (their name holds a comma).
    QLabel *Label_NonAssociabili = nullptr;
    QLineEdit *Text2 = nullptr;
    kit::Panel *VX_Container_1 = nullptr;
    QLineEdit *Textsx = nullptr;
    QLineEdit *Textrx = nullptr;
    QLineEdit *Texttop = nullptr;
    QLineEdit *Textbottom = nullptr;
    QPushButton *Command_Default = nullptr;
    QPushButton *ReportSelect = nullptr;
    QPushButton *ReportPreview = nullptr;
    // Indices 1 and 2 are not used.
    std::array<QLineEdit *, 12> txtField{};
};
