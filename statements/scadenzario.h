#pragma once

#include "platform/report/report.h"
#include "platform/widgets/window.h"

#include <QString>

namespace kit {
class DataControl;
class DBGrid;
class Tool;
class Toolbar;
} // namespace kit

// The payment schedule's layout: the grid's rows, each as number and
// counterparty, direction, date, days to the due date and total. Created on first use.
class Scadenzari
{
public:
    static Scadenzari &instance();
    report::Report &report() { return m_report; }

private:
    Scadenzari();
    void Detail_Format();

    report::Report m_report;
};

// The documents of one direction that are not paid and fall due within a
// number of days from today, nearest first; "Scaduti" adds those already past
// due, "Tutti" lists every due date. The days are kept in the settings
// ([SetUp] UltimaScadenzagg, 15 when missing).
//
// Entry point: Scadenzario::instance().Show() (the main window's tool "Scadenzario").
class Scadenzario : public kit::Window
{
    Q_OBJECT

public:
    static Scadenzario &instance();

    explicit Scadenzario(QWidget *parent = nullptr);
    ~Scadenzario() override;

    bool get_Scaduti() const;
    // The stored days ahead; 15 for a missing, empty, non-numeric or zero setting.
    qint16 get_GiorniScadenzario() const;
    // Runs the query again (Tutti: whatever the due date) and shows the count.
    void AggiornaScadenzario(bool Tutti);
    // Previews the list as the grid holds it.
    void StampaScadenzario();

    qint32 ProprietaDocumento = 0;
    qint16 Giorni = 0;

    // The controls, for the tests that drive the window.
    kit::Toolbar *toolbar() const { return ActiveBar21; }
    kit::DataControl *dati() const { return Scadenzario_Data1; }
    kit::DBGrid *griglia() const { return Scadenzario_DataGrid; }

protected:
    void Form_Load() override;
    void resetWindow() override;

private:
    void createToolbar();
    void createGrid();
    void createLayout();

    void ActiveBar21_ToolClick(kit::Tool *Tool);
    void Aggiorna();

    kit::Toolbar *ActiveBar21 = nullptr;
    kit::DataControl *Scadenzario_Data1 = nullptr;
    kit::DBGrid *Scadenzario_DataGrid = nullptr;
};
