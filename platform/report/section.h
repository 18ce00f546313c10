#pragma once

#include "controls.h"

#include <QHash>
#include <QString>

#include <memory>
#include <vector>

namespace report {

// Sections in the order a page shows them. A report has at most one of each;
// the group header starts a group whenever its column changes value.
enum class SectionType {
    ReportHeader,
    PageHeader,
    GroupHeader,
    Detail,
    GroupFooter,
    PageFooter,
    ReportFooter,
};

// "ReportHeader", "PageHeader", "GroupHeader1", "Detail", "GroupFooter1", "PageFooter",
// "ReportFooter".
QString defaultSectionName(SectionType type);

class Section
{
public:
    Section(SectionType type, QString name = QString(), int height = 0);
    ~Section();
    Section(const Section &) = delete;
    Section &operator=(const Section &) = delete;

    SectionType type() const { return m_type; }
    const QString &name() const { return m_name; }
    int height() const { return m_height; } // twips
    void setHeight(int height);
    // The column whose change of value starts a new group (group header only).
    const QString &groupBy() const { return m_groupBy; }
    void setGroupBy(const QString &column);

    // "Height" and, for a group header, "GroupBy"; false as Control::setProperty.
    bool setProperty(const QString &name, const QVariant &value);
    QVariant property(const QString &name) const;

    // nullptr when the section has no control of that name.
    Control *control(const QString &name) const;
    const std::vector<std::unique_ptr<Control>> &controls() const { return m_controls; }

    // Adds a control; a name already used in the report raises err::InvalidLayout.
    Control &add(std::unique_ptr<Control> control);
    Label &addLabel(const QString &name, const QRect &geometry, const QString &caption = QString());
    Field &addField(const QString &name, const QRect &geometry,
                    const QString &dataField = QString(), const QString &outputFormat = QString());
    Line &addLine(const QString &name, const QPoint &from, const QPoint &to);
    Rectangle &addRectangle(const QString &name, const QRect &geometry);
    Picture &addPicture(const QString &name, const QRect &geometry, const QImage &image);
    DataControl &addDataControl(const QString &name = QStringLiteral("DAODataControl1"));

private:
    friend class Report;
    void setReport(Report *report);
    void touch();

    SectionType m_type;
    QString m_name;
    int m_height;
    QString m_groupBy;
    std::vector<std::unique_ptr<Control>> m_controls;
    QHash<QString, Control *>
        m_byName; // case-folded name: a layout of many controls loads in linear time
    Report *m_report = nullptr;
};

} // namespace report
