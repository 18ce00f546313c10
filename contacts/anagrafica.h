#pragma once

#include "platform/widgets/window.h"

#include <QString>

#include <array>

class ComboComuni;
class QLabel;
class QLineEdit;

namespace kit {
class ComboBox;
class DataControl;
class DBGrid;
class Panel;
class Tool;
class Toolbar;
} // namespace kit

// The register of customers and suppliers: a toolbar, the edit fields of one
// contact in the panel "Dati" and, below them, the grid of the contacts. The
// fields are not bound to the data: the grid's current row is copied into them
// at every row change and written back by "Salva". The whole editing state is
// InInserimento: true from "Nuovo" until a successful "Salva" or a confirmed
// "Annulla", while the fields hold a new contact that row changes leave alone.
class Anagrafica : public kit::Window
{
    Q_OBJECT

public:
    // The program's one contacts window, created on first use.
    static Anagrafica &instance();

    explicit Anagrafica(QWidget *parent = nullptr);
    ~Anagrafica() override;

    bool inInserimento() const { return InInserimento; }

    // The controls, for the tests that drive the window.
    kit::Toolbar *toolbar() const { return ActiveBar21; }
    QLineEdit *campo(int Index) const { return txtFields.at(Index); }
    QLabel *etichetta(int Index) const { return lblLabels.at(Index); }
    kit::ComboBox *comboTipoContatto() const { return ComboTipoContatto; }
    ComboComuni *comboCitta() const { return ComboCitta; }
    kit::Panel *pannello() const { return VX_Container_1; }
    kit::DBGrid *griglia() const { return DBGrid1; }
    kit::DataControl *dati() const { return Data1; }

protected:
    void Form_Load() override;
    void resetWindow() override;

private:
    void createToolbar();
    void createFields();
    void createGrid();
    void createLayout();

    void ElencaTipiContatto();
    void Elimina_contatto();
    void PulisciContatto();
    void ActiveBar21_ComboDrop(kit::Tool *Tool);
    void ActiveBar21_ComboSelChange(kit::Tool *Tool);
    void ActiveBar21_ToolClick(kit::Tool *Tool);
    void ComboTipoContatto_DropDown();
    void Data1_MoveComplete();
    void txtFields_GotFocus(int Index);
    void LeggiContatto();
    void SalvaContatto(const QString &Modo);

    void FiltraPerTipo(kit::Tool *Tool);
    void Nuovo();
    void Salva();
    void Annulla();

    bool InInserimento = false;

    kit::Toolbar *ActiveBar21 = nullptr;
    kit::Panel *VX_Container_1 = nullptr;
    // Indices 3, 7 and 12 are not used.
    std::array<QLineEdit *, 15> txtFields{};
    std::array<QLabel *, 15> lblLabels{};
    kit::ComboBox *ComboTipoContatto = nullptr;
    ComboComuni *ComboCitta = nullptr;
    kit::DataControl *Data1 = nullptr;
    kit::DBGrid *DBGrid1 = nullptr;
};
