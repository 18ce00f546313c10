/*
 * Holds a report's design and turns it into pages on demand. Loading a layout, adding a section or
 * setting the caption or handler raises a generation counter; run() hands the report to a
 * Paginator and remembers the counter and page settings the pages were made with. The exports
 * compare these through isCurrent() and run the report again only when they differ. A failed
 * layout load is stored, and run() raises it until a load succeeds or clear() is called.
 */
#include "report.h"

#include "platform/db/recordset.h"

#include "layoutfile.h"
#include "paginator.h"
#include "reporterror.h"

#include "platform/base/systemerror.h"

#include <QFile>
#include <QFileInfo>

namespace report {

namespace {
// Checked against the file's size before reading, so a larger file is never taken into memory. A
// file of exactly this size still passes.
constexpr qint64 MaxLayoutBytes = 32 * 1024 * 1024;
}

QSize PageSettings::paperSize() const
{
    // Upright sizes at 1440 twips to the inch: Letter, 8.5 x 11 inches, is 12240 x 15840, and
    // landscape swaps it to 15840 x 12240.
    QSize size;
    switch (paper) {
    case Paper::A4:
        size = QSize(11906, 16838);
        break;
    case Paper::A5:
        size = QSize(8391, 11906);
        break;
    case Paper::Letter:
        size = QSize(12240, 15840);
        break;
    }
    return landscape ? size.transposed() : size;
}

Report::Report(QString caption)
    : m_caption(std::move(caption))
{}

Report::~Report() = default;

void Report::setCaption(const QString &caption)
{
    m_caption = caption;
    touch();
}

// Runs one load of a layout, keeping its error for run() and the preview.
template<typename F> void Report::loading(F &&load)
{
    try {
        load();
    } catch (const ReportError &e) {
        m_layoutErrorNumber = e.number();
        m_layoutError = e.description();
        // Makes isCurrent() false, so that an export goes to run() and meets the stored error
        // instead of writing the pages of an earlier run.
        touch();
        throw;
    }
    m_layoutErrorNumber = 0;
    m_layoutError.clear();
}

void Report::loadLayout(const QString &path)
{
    loading([&] {
        const QFileInfo info(path);
        if (path.isEmpty() || !info.isFile())
            throw ReportError(err::FileNotFound, QStringLiteral("File non trovato: %1").arg(path));
        if (info.size() > MaxLayoutBytes)
            throw ReportError(err::InvalidLayout,
                              QStringLiteral("Il file %1 è troppo grande per un layout").arg(path));
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            throw ReportError(err::FileNotFound,
                              QStringLiteral("Impossibile leggere il file %1: %2")
                                  .arg(path, qz::fileReason(file)));
        const QByteArray xml = file.readAll();
        try {
            adoptLayout(xml);
        } catch (const ReportError &e) {
            // The parser's message says what is wrong; the file it is in is said here.
            throw ReportError(e.number(),
                              QStringLiteral("%1\n(file %2)").arg(e.description(), path));
        }
    });
}

void Report::loadLayoutText(const QByteArray &xml)
{
    loading([&] { adoptLayout(xml); });
}

void Report::adoptLayout(const QByteArray &xml)
{
    // Parsing comes first: when it throws, neither the page settings nor the sections have been
    // touched.
    layout::Layout layout = layout::parse(xml);
    m_pageSettings = layout.page;
    adopt(std::move(layout.sections));
}

std::shared_ptr<const Pages> Report::layoutErrorPages() const
{
    auto pages = std::make_shared<Pages>();
    pages->title = m_caption;
    pages->paper = m_pageSettings.paperSize();
    pages->landscape = m_pageSettings.landscape;
    TextStyle title;
    title.fontSize = 14;
    title.bold = true;
    TextStyle text;
    text.fontSize = 11;
    // The order matters: the items below name their style by its index here, 0 for the heading and
    // 1 for the message.
    pages->textStyles = {title, text};
    const int left = 1134;
    const int width = pages->paper.width() - 2 * left;
    Page page;
    page.items.push_back({PageItem::Text, 0, left, 1134, width, 450,
                          QStringLiteral("Il layout del report non può essere caricato")});
    // On upright A4 the box is 11906 - 2268 = 9638 wide and 16838 - 3600 = 13238 high, so 1800
    // twips stay free above and below it.
    page.items.push_back(
        {PageItem::Text, 1, left, 1800, width, pages->paper.height() - 3600, m_layoutError});
    pages->pages.push_back(std::move(page));
    return pages;
}

void Report::adopt(std::vector<std::unique_ptr<Section>> sections)
{
    // The old sections let go of the report before the assignment destroys them. Section pointers
    // obtained earlier are invalid after this.
    for (auto &s : m_sections)
        s->setReport(nullptr);
    m_sections = std::move(sections);
    for (auto &s : m_sections)
        s->setReport(this);
    touch();
}

Section *Report::section(const QString &name) const
{
    for (const auto &s : m_sections) {
        if (s->name().compare(name, Qt::CaseInsensitive) == 0)
            return s.get();
    }
    return nullptr;
}

Section *Report::section(SectionType type) const
{
    for (const auto &s : m_sections) {
        if (s->type() == type)
            return s.get();
    }
    return nullptr;
}

Section &Report::addSection(SectionType type, const QString &name, int height)
{
    auto s = std::make_unique<Section>(type, name, height);
    // Compares the name the new section reports rather than the argument, which may be empty.
    if (section(type) || section(s->name()))
        throw ReportError(err::InvalidLayout,
                          QStringLiteral("La sezione %1 esiste già").arg(s->name()));
    s->setReport(this);
    // Inserts before the first section of a later type, which keeps sorted sections sorted. The
    // returned reference survives later insertions, because the vector holds pointers.
    const auto at = std::find_if(m_sections.begin(), m_sections.end(),
                                 [type](const auto &other) { return other->type() > type; });
    Section &added = **m_sections.insert(at, std::move(s));
    touch();
    return added;
}

void Report::clear()
{
    // Dropping the stored error lets run() work again. The page settings, the detail handler and
    // the pages of the last run stay.
    m_layoutErrorNumber = 0;
    m_layoutError.clear();
    adopt({});
}

Control *Report::control(const QString &name) const
{
    // Folded once for all the sections: format handlers look controls up on every row.
    const QString key = name.toCaseFolded();
    // Sections are tried in order, so when two of them hold a control of the same name, the
    // earlier one wins; setProperty() takes the section's name and can reach either.
    for (const auto &s : m_sections) {
        if (Control *c = s->m_byName.value(key, nullptr))
            return c;
    }
    return nullptr;
}

Label *Report::label(const QString &name) const
{
    Control *c = control(name);
    return c && c->type() == ControlType::Label ? static_cast<Label *>(c) : nullptr;
}

Field *Report::field(const QString &name) const
{
    Control *c = control(name);
    return c && c->type() == ControlType::Field ? static_cast<Field *>(c) : nullptr;
}

DataControl *Report::dataControl() const
{
    const Section *detail = section(SectionType::Detail);
    if (!detail)
        return nullptr;
    for (const auto &c : detail->controls()) {
        if (c->type() == ControlType::DataControl)
            return static_cast<DataControl *>(c.get());
    }
    return nullptr;
}

bool Report::setProperty(const QString &sectionName, const QString &controlName,
                         const QString &property, const QVariant &value)
{
    const Section *s = section(sectionName);
    Control *c = s ? s->control(controlName) : nullptr;
    return c && c->setProperty(property, value);
}

QVariant Report::property(const QString &sectionName, const QString &controlName,
                          const QString &property) const
{
    const Section *s = section(sectionName);
    const Control *c = s ? s->control(controlName) : nullptr;
    return c ? c->property(property) : QVariant();
}

void Report::setDetailFormat(std::function<void()> handler)
{
    m_detailFormat = std::move(handler);
    touch();
}

void Report::run()
{
    // Stops a detail handler that calls run() on its own report from starting a second pass inside
    // the first.
    if (m_running)
        throw ReportError(err::InvalidValue,
                          QStringLiteral("Il report %1 è già in esecuzione").arg(m_caption));
    if (!m_layoutError.isEmpty())
        throw ReportError(m_layoutErrorNumber, m_layoutError);
    m_running = true;
    try {
        // The per-row handlers' lookups share one read of the database.
        const db::ReadBatch batch;
        Paginator paginator(*this);
        // Assigned only once the paginator returns, so an exception leaves the earlier pages in
        // place. A preview that shares those keeps them after a new run too.
        m_pages = paginator.run(m_detailFormat);
    } catch (...) {
        // Without this reset, one failed run would make each later one fail as already running.
        m_running = false;
        throw;
    }
    m_running = false;
    // What the format handler changed during the run belongs to the run.
    m_runGeneration = m_generation;
    m_runPageSettings = m_pageSettings;
}

bool Report::isCurrent() const
{
    // The settings are compared by value because pageSettings() hands out a reference, through
    // which they change without touch(). Other changes show in the counter: after a run at
    // generation 7, setCaption() makes it 8 and the pages are out of date, even if the caption is
    // the same.
    return m_pages && m_generation == m_runGeneration && m_pageSettings == m_runPageSettings;
}

void Report::exportPdf(const QString &path)
{
    if (!isCurrent())
        run();
    // The qualified name is needed: inside the class, the member of the same name hides the free
    // function.
    report::exportPdf(*m_pages, path);
}

void Report::exportRtf(const QString &path)
{
    if (!isCurrent())
        run();
    report::exportRtf(*m_pages, path);
}

} // namespace report
