#pragma once

#include "controls.h"
#include "pages.h"
#include "section.h"

#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

namespace report {

// Paper, orientation and the four margins in twips. A4 portrait by default.
struct PageSettings
{
    enum class Paper { A4, A5, Letter };
    Paper paper = Paper::A4;
    bool landscape = false;
    float leftMargin = 1134;
    float rightMargin = 1134;
    float topMargin = 1134;
    float bottomMargin = 1134;

    QSize paperSize() const; // twips, as oriented
    bool operator==(const PageSettings &other) const = default;
};

// A report: sections with their controls, page settings and a caption, which
// run() formats into pages from the rows of the detail section's data control.
//
//     Report r(QStringLiteral("CustomReport"));
//     r.loadLayout(path);
//     r.setProperty("ReportHeader", "n_doc_data", "Caption", text);
//     r.dataControl()->setSource(sql);
//     r.run();
//     exportPdf(*r.pages(), file);
//
// Names of sections, controls and properties match without regard to case.
class Report
{
public:
    explicit Report(QString caption = QString());
    ~Report();
    Report(const Report &) = delete;
    Report &operator=(const Report &) = delete;

    const QString &caption() const { return m_caption; }
    void setCaption(const QString &caption);

    PageSettings &pageSettings() { return m_pageSettings; }
    const PageSettings &pageSettings() const { return m_pageSettings; }

    // Replaces sections, controls and page settings by those of a layout file
    // (docs/report-layouts.md). A missing file (err::FileNotFound), a file that
    // is not a layout or holds anything this engine does not know
    // (err::InvalidLayout) raises ReportError and leaves the design as it was;
    // the error stays with the report (layoutError()) until a layout loads or
    // the report is cleared.
    void loadLayout(const QString &path);
    // The same from the text of a layout.
    void loadLayoutText(const QByteArray &xml);
    // The description of the failed load, "" when none failed. While there is
    // one, run() and the exports raise it again: a report is never printed with
    // a design other than the one asked for, even by callers that ignore the
    // load's own error.
    const QString &layoutError() const { return m_layoutError; }
    // One page that says the layout could not be loaded and why, for a preview
    // to show in place of an empty page.
    std::shared_ptr<const Pages> layoutErrorPages() const;

    // Sections in page order.
    const std::vector<std::unique_ptr<Section>> &sections() const { return m_sections; }
    Section *section(const QString &name) const;
    Section *section(SectionType type) const;
    // Adds a section of a type the report does not have yet (err::InvalidLayout otherwise).
    Section &addSection(SectionType type, const QString &name = QString(), int height = 0);
    void clear();

    // A control of any section; nullptr when there is none of that name (or not of that type).
    Control *control(const QString &name) const;
    Label *label(const QString &name) const;
    Field *field(const QString &name) const;
    // The data control of the detail section, nullptr when the layout has none.
    DataControl *dataControl() const;

    // Sets a property of a control addressed by section and name. False, and
    // nothing changes, when the section, the control or the property is missing
    // or the value does not fit: a layout may leave out what it does not use.
    bool setProperty(const QString &section, const QString &control, const QString &property,
                     const QVariant &value);
    QVariant property(const QString &section, const QString &control,
                      const QString &property) const;

    // Called for each detail row, in order, before it is printed: the row's
    // columns are readable through dataControl()->field(), and the handler may
    // set the texts of fields (unbound fields, totals printed further on).
    void setDetailFormat(std::function<void()> handler);

    // Formats all pages, reading the rows through the data control on a
    // connection of its own that is closed before returning. Errors of the
    // data (db::DbError) and of the layout (ReportError, also that of a failed
    // load) reach the caller, and the pages of an earlier run stay as they were.
    void run();
    // True when the report has run and nothing of it changed since.
    bool isCurrent() const;
    // The pages of the last run; nullptr before the first.
    std::shared_ptr<const Pages> pages() const { return m_pages; }
    int pageCount() const { return m_pages ? m_pages->count() : 0; }

    // Runs the report when it is not current, then writes its pages.
    void exportPdf(const QString &path);
    void exportRtf(const QString &path);

private:
    friend class Control;
    friend class Section;
    void touch() { ++m_generation; }
    void adopt(std::vector<std::unique_ptr<Section>> sections);
    // Parses a layout's text and takes its page settings and sections.
    void adoptLayout(const QByteArray &xml);
    template<typename F> void loading(F &&load);

    QString m_caption;
    PageSettings m_pageSettings;
    std::vector<std::unique_ptr<Section>> m_sections;
    std::function<void()> m_detailFormat;
    std::shared_ptr<const Pages> m_pages;
    quint64 m_generation = 0;
    quint64 m_runGeneration = 0;
    PageSettings m_runPageSettings;
    bool m_running = false;
    int m_layoutErrorNumber = 0;
    QString m_layoutError;
};

// The export filters: a PDF with real text (fonts embedded) and an RTF of
// positioned frames. Each writes to a temporary file in the target folder and
// renames it at the end, so that a failed export leaves no half file; a file
// that cannot be written raises ReportError (err::FileAccess).
void exportPdf(const Pages &pages, const QString &path);
void exportRtf(const Pages &pages, const QString &path);

} // namespace report
