#pragma once

#include "pages.h"
#include "report.h"

#include <QHash>

#include <memory>

namespace report {

// Lays the sections of a report out on pages, row by row: the report header
// opens the first page, the page header and footer frame every page, a group
// header starts each run of rows with the same group value (and moves to the
// next page with its first row when that row would not fit), a row that does
// not fit above the page footer goes whole to the next page, and the report
// footer follows the last row. Page counts are filled in once all pages exist.
class Paginator
{
public:
    explicit Paginator(Report &report);
    std::shared_ptr<Pages> run(const std::function<void()> &detailFormat);

private:
    struct Sum
    {
        qz::Currency exact;
        double approximate = 0;
        bool isExact = true;
    };
    struct PendingCount
    {
        int page;
        int item;
        const Field *field;
    };

    void startPage();
    void endPage();
    void place(Section *section, int keepWithNext = 0);
    void prepare(Section *section);
    void drawSection(const Section &section, int top);
    void emitText(const TextControl &control, int top, const QString &text);
    void addToSums(int row);
    QString sumText(const Field &field) const;
    QString countText(const Field &field, int count) const;
    int columnOf(const QString &name);
    quint16 textStyle(const TextStyle &style);
    quint16 shapeStyle(const ShapeStyle &style);
    quint16 image(const Picture &picture);
    void moveTo(int row);

    Report &m_report;
    std::shared_ptr<Pages> m_pages;
    Section *m_reportHeader = nullptr;
    Section *m_pageHeader = nullptr;
    Section *m_groupHeader = nullptr;
    Section *m_detail = nullptr;
    Section *m_groupFooter = nullptr;
    Section *m_pageFooter = nullptr;
    Section *m_reportFooter = nullptr;
    db::Recordset *m_rows = nullptr;
    int m_row = -1;
    int m_left = 0;
    int m_top = 0;
    int m_bodyBottom = 0;
    int m_y = 0;
    bool m_pageEmpty = true;
    QHash<QString, int> m_columns;
    QHash<const Field *, Sum> m_sums;
    std::vector<std::pair<const Field *, int>> m_sumColumns;
    std::vector<PendingCount> m_pendingCounts;
    QHash<TextStyle, quint16> m_textStyles;
    std::vector<std::pair<ShapeStyle, quint16>> m_shapeStyles;
    QHash<const Picture *, quint16> m_images;
};

} // namespace report
