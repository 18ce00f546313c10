#pragma once

#include "funzioniprospetti.h"
#include "platform/base/currency.h"
#include "platform/report/report.h"
#include "platform/widgets/window.h"

#include <QHash>
#include <QString>

class QGroupBox;

namespace kit {
class Calendar;
class Tool;
class Toolbar;
} // namespace kit

// The VAT statement's layout: the period's document lines grouped by VAT side,
// the two totals and the balance in the report footer. Created on first use.
class Iva_1
{
public:
    static Iva_1 &instance();
    report::Report &report() { return m_report; }

private:
    Iva_1();
    void Detail_Format();

    report::Report m_report;
    // The counterparty's name of every document formatted in this run, by the
    // document's id: the rows are in date and code order, so a document's lines
    // are seldom next to each other.
    QHash<qint32, QString> m_controparti;
};

// The turnover statement's layout: the period's documents grouped by
// direction, each with its amount without VAT; Detail_Format keeps the running
// totals and writes them into the report footer at every row.
class Fatturato1
{
public:
    static Fatturato1 &instance();
    report::Report &report() { return m_report; }

    qz::Currency TotIngresso;
    qz::Currency TotUscita;

private:
    Fatturato1();
    void Detail_Format();

    report::Report m_report;
};

// The statement window: the period in two calendars, a list of ready-made
// periods, and the choice between the VAT statement ("CalcolaIVA") and the
// turnover statement ("CalcolaFatturato"), which "Stampa" previews and "pdf"
// and "doc" export into the Export folder. Exactly one of the two check tools
// is on; "CalcolaFatturato" when the window opens.
//
// Entry point: Iva_Fatturato::instance().Show() (the main window's tool "Fatturato IVA").
class Iva_Fatturato : public kit::Window
{
    Q_OBJECT

public:
    static Iva_Fatturato &instance();

    explicit Iva_Fatturato(QWidget *parent = nullptr);
    ~Iva_Fatturato() override;

    bool get_CalcolaIVA() const;
    bool get_CalcolaFatturato() const;
    void set_CalcolaIVA(bool Valore);
    void set_CalcolaFatturato(bool Valore);

    // Previews, or exports as "PDF" or "DOC" (an RTF file), the statement of
    // the period the calendars show.
    void AnteprimaIVA();
    void EsportaIVA(const QString &Formato);
    void AnteprimaFatturato();
    void EsportaFatturato(const QString &Formato);

    // The controls, for the tests that drive the window.
    kit::Toolbar *toolbar() const { return ActiveBar21; }
    kit::Calendar *calendario1() const { return Calendar1; }
    kit::Calendar *calendario2() const { return Calendar2; }
    QGroupBox *riquadroInizio() const { return FrameStart; }
    QGroupBox *riquadroFine() const { return FrameEnd; }

protected:
    void Form_Load() override;
    void resetWindow() override;

private:
    void createToolbar();
    void createCalendars();
    void createLayout();

    void ActiveBar21_ToolClick(kit::Tool *Tool);
    void ActiveBar21_ComboSelChange(kit::Tool *Tool);
    void MostraData(QGroupBox *Frame, const QString &Prefisso, kit::Calendar *Calendario);

    // Fills the VAT layout for the period, its listing in the given order.
    void PreparaIVA(const QString &Ordine);
    void PreparaFatturato(const QString &Ordine);
    // "Export/<base>.pdf" or ".rtf" under the program's folder; empty for another format.
    QString FileEsportazione(const QString &Base, const QString &Formato) const;
    void Esporta(report::Report &Report, const QString &Base, const QString &Formato);

    kit::Toolbar *ActiveBar21 = nullptr;
    QGroupBox *FrameStart = nullptr;
    QGroupBox *FrameEnd = nullptr;
    kit::Calendar *Calendar1 = nullptr;
    kit::Calendar *Calendar2 = nullptr;
};
