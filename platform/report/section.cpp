/*
 * Holds one band of a report layout: its height, its grouping column and the controls it owns.
 * Controls enter through add, whichever typed helper is called, so the name checks and the link to
 * the report are made in one place. Changes to the height, the grouping or the controls end in
 * touch, which passes them on to the report once the section belongs to one.
 */
#include "section.h"

#include "propertyvalue.h"
#include "report.h"
#include "reporterror.h"

namespace report {

QString defaultSectionName(SectionType type)
{
    switch (type) {
    case SectionType::ReportHeader:
        return QStringLiteral("ReportHeader");
    case SectionType::PageHeader:
        return QStringLiteral("PageHeader");
    case SectionType::GroupHeader:
        return QStringLiteral("GroupHeader1");
    case SectionType::Detail:
        return QStringLiteral("Detail");
    case SectionType::GroupFooter:
        return QStringLiteral("GroupFooter1");
    case SectionType::PageFooter:
        return QStringLiteral("PageFooter");
    case SectionType::ReportFooter:
        return QStringLiteral("ReportFooter");
    }
    return {};
}

// An empty name is replaced by the default for the type, and the height is clamped to 0 to
// MaxTwips, as setHeight does.
Section::Section(SectionType type, QString name, int height)
    : m_type(type)
    , m_name(name.isEmpty() ? defaultSectionName(type) : std::move(name))
    , m_height(qBound(0, height, value::MaxTwips))
{}

Section::~Section() = default;

void Section::setHeight(int height)
{
    m_height = qBound(0, height, value::MaxTwips);
    touch();
}

void Section::setGroupBy(const QString &column)
{
    m_groupBy = column;
    touch();
}

// Names match without regard to case. False means an unknown property, a height that cannot be
// converted, or GroupBy on a section that is not a group header; the section is then unchanged.
bool Section::setProperty(const QString &name, const QVariant &v)
{
    const QString key = name.toLower();
    if (key == QLatin1String("height")) {
        const auto t = value::twips(v);
        if (!t)
            return false;
        setHeight(*t);
        return true;
    }
    if (key == QLatin1String("groupby") && m_type == SectionType::GroupHeader) {
        setGroupBy(v.toString().trimmed());
        return true;
    }
    return false;
}

QVariant Section::property(const QString &name) const
{
    const QString key = name.toLower();
    if (key == QLatin1String("height"))
        return m_height;
    if (key == QLatin1String("name"))
        return m_name;
    if (key == QLatin1String("groupby") && m_type == SectionType::GroupHeader)
        return m_groupBy;
    // An invalid QVariant marks a property the section does not have.
    return {};
}

Control *Section::control(const QString &name) const
{
    return m_byName.value(name.toCaseFolded(), nullptr);
}

// Takes ownership and returns the stored control. It throws before anything is changed, so a
// rejected control leaves the section as it was.
Control &Section::add(std::unique_ptr<Control> control)
{
    const QString &name = control->name();
    if (name.trimmed().isEmpty())
        throw ReportError(err::InvalidLayout, QStringLiteral("Un controllo non ha nome"));
    // Until the section belongs to a report, only its own names can be checked; afterwards the
    // report is asked too.
    if (this->control(name) || (m_report && m_report->control(name)))
        throw ReportError(err::InvalidLayout,
                          QStringLiteral("Il nome di controllo %1 è già usato").arg(name));
    control->m_report = m_report;
    // The index is filled before the move empties the pointer. Its raw pointers stay valid when
    // the vector grows, because the controls themselves do not move.
    m_byName.insert(name.toCaseFolded(), control.get());
    m_controls.push_back(std::move(control));
    touch();
    return *m_controls.back();
}

Label &Section::addLabel(const QString &name, const QRect &geometry, const QString &caption)
{
    // The cast holds because add returns the very object it was given; the other helpers rely on
    // this too.
    return static_cast<Label &>(add(std::make_unique<Label>(name, geometry, caption)));
}

Field &Section::addField(const QString &name, const QRect &geometry, const QString &dataField,
                         const QString &outputFormat)
{
    return static_cast<Field &>(
        add(std::make_unique<Field>(name, geometry, dataField, outputFormat)));
}

Line &Section::addLine(const QString &name, const QPoint &from, const QPoint &to)
{
    return static_cast<Line &>(add(std::make_unique<Line>(name, from, to)));
}

Rectangle &Section::addRectangle(const QString &name, const QRect &geometry)
{
    return static_cast<Rectangle &>(add(std::make_unique<Rectangle>(name, geometry)));
}

Picture &Section::addPicture(const QString &name, const QRect &geometry, const QImage &image)
{
    return static_cast<Picture &>(add(std::make_unique<Picture>(name, geometry, image)));
}

DataControl &Section::addDataControl(const QString &name)
{
    return static_cast<DataControl &>(add(std::make_unique<DataControl>(name)));
}

// Controls added earlier carry the old pointer, so each is updated along with the section.
void Section::setReport(Report *report)
{
    m_report = report;
    for (auto &c : m_controls)
        c->m_report = report;
}

void Section::touch()
{
    if (m_report)
        m_report->touch();
}

} // namespace report
