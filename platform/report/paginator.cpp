/*
 * Turns a report and its rows into finished pages of positioned items, in twips. run() walks the
 * rows once: place() puts each body section at the running height m_y and breaks the page when it
 * does not fit, prepare() fills the fields from the current row, and drawSection() turns the
 * controls into page items. A section is prepared before it is drawn, and the row is set before
 * either. Styles and images go into shared tables of the Pages, which items refer to by index.
 * Total page counts are filled in last.
 */
#include "paginator.h"

#include "reporterror.h"

#include "platform/base/format.h"

#include <cmath>

namespace report {

namespace {

// NaN and infinity also give 0, as they have no integer to round to; 566.9 gives 567.
int marginTwips(float margin)
{
    // A negative margin from the settings puts the page's edge at the paper's.
    return std::isfinite(margin) && margin > 0 ? int(std::lround(margin)) : 0;
}

} // namespace

Paginator::Paginator(Report &report)
    : m_report(report)
{}

// Sums, column lookups, style indexes and pending counts are not cleared here, so one Paginator
// serves one run. An empty detailFormat is allowed; otherwise it is called once per row.
std::shared_ptr<Pages> Paginator::run(const std::function<void()> &detailFormat)
{
    const PageSettings &settings = m_report.pageSettings();
    m_pages = std::make_shared<Pages>();
    m_pages->title = m_report.caption();
    m_pages->paper = settings.paperSize();
    m_pages->landscape = settings.landscape;

    m_reportHeader = m_report.section(SectionType::ReportHeader);
    m_pageHeader = m_report.section(SectionType::PageHeader);
    m_groupHeader = m_report.section(SectionType::GroupHeader);
    m_detail = m_report.section(SectionType::Detail);
    m_groupFooter = m_report.section(SectionType::GroupFooter);
    m_pageFooter = m_report.section(SectionType::PageFooter);
    m_reportFooter = m_report.section(SectionType::ReportFooter);

    m_left = marginTwips(settings.leftMargin);
    m_top = marginTwips(settings.topMargin);
    const int right = m_pages->paper.width() - marginTwips(settings.rightMargin);
    // The page footer has a fixed place right above the bottom margin, so the body ends where it
    // begins. With paper 16838 high, a margin of 1440 and a footer of 400, the body ends at 14998.
    m_bodyBottom = m_pages->paper.height() - marginTwips(settings.bottomMargin) -
                   (m_pageFooter ? m_pageFooter->height() : 0);
    if (right <= m_left || m_bodyBottom - (m_pageHeader ? m_pageHeader->height() : 0) <= m_top)
        throw ReportError(err::PageTooSmall,
                          QStringLiteral("I margini e le sezioni fisse non lasciano spazio sulla "
                                         "pagina"));

    // Only the fields are collected here: columnOf() gives -1 until the rows are open, so the
    // columns are set after open().
    for (const auto &section : m_report.sections()) {
        for (const auto &c : section->controls()) {
            if (c->type() == ControlType::Field) {
                const auto *f = static_cast<const Field *>(c.get());
                if (f->summary() == Summary::Sum && !f->dataField().isEmpty())
                    m_sumColumns.emplace_back(f, -1);
            }
        }
    }

    // Without a detail section the data is never opened and the report runs as if it had no rows.
    DataControl *data = m_detail ? m_report.dataControl() : nullptr;
    // The run's connection closes on every way out, a failing format handler included.
    struct CloseRows
    {
        DataControl *data;
        ~CloseRows()
        {
            if (data)
                data->close();
        }
    } closeRows{data};
    // The guard above exists before this call, so close() also runs when open() itself throws.
    if (data)
        data->open();
    m_rows = data ? data->rows() : nullptr;
    const int rowCount = m_rows ? m_rows->recordCount() : 0;
    for (auto &[field, column] : m_sumColumns)
        column = columnOf(field->dataField());
    const int groupColumn = m_groupHeader ? columnOf(m_groupHeader->groupBy()) : -1;

    // The report and page headers of the first page show the first row, so it is made current
    // before startPage(). With no rows, -1 leaves bound fields empty.
    moveTo(rowCount > 0 ? 0 : -1);
    startPage();
    db::Value groupValue;
    for (int row = 0; row < rowCount; ++row) {
        moveTo(row);
        if (m_groupHeader) {
            const db::Value value =
                groupColumn >= 0 ? m_rows->valueAt(row, groupColumn) : db::Value();
            // A group ends when the value changes, so the rows must come sorted by it: A, A, B, A
            // makes three groups. The test for row 0 opens the first group even if its value
            // equals the still unset groupValue.
            if (row == 0 || !(value == groupValue)) {
                if (row > 0 && m_groupFooter) {
                    // The footer belongs to the group just ended, so its fields, and those of a
                    // page break it causes, read that group's last row. The new row is not yet in
                    // the sums either.
                    moveTo(row - 1);
                    place(m_groupFooter);
                    moveTo(row);
                }
                // The header moves to the next page unless one detail fits below it. With m_y at
                // 14000, a header of 600, a detail of 500 and the body ending at 14998, 15100 is
                // too much and the page breaks.
                place(m_groupHeader, m_detail->height());
                groupValue = value;
            }
        }
        // Added before the detail is prepared, so a sum shown in a detail includes its own row.
        // Sums run on over the whole report and do not restart with a group.
        addToSums(row);
        prepare(m_detail);
        if (detailFormat)
            detailFormat();
        place(m_detail);
    }
    // The loop closes a group only when the next one starts, so the last one is closed here, with
    // the last row still current.
    if (rowCount > 0 && m_groupHeader && m_groupFooter)
        place(m_groupFooter);
    if (m_reportFooter)
        place(m_reportFooter);
    endPage();

    // The total is known only now that the last page is closed.
    const int count = m_pages->count();
    for (const PendingCount &p : m_pendingCounts)
        m_pages->pages[p.page].items[p.item].text = countText(*p.field, count);
    return std::move(m_pages);
}

void Paginator::moveTo(int row)
{
    // -1 means no current row; the rows then keep their own position.
    m_row = row;
    if (m_rows && row >= 0)
        m_rows->moveTo(row);
}

void Paginator::startPage()
{
    m_pages->pages.emplace_back();
    m_y = m_top;
    m_pageEmpty = true;
    // The new page is already in the list, so a count of 1 means the first page. The report header
    // stands above the page header there.
    if (m_pages->count() == 1 && m_reportHeader) {
        prepare(m_reportHeader);
        drawSection(*m_reportHeader, m_y);
        m_y += m_reportHeader->height();
        // The page header does not count as content, but a report header with a height does: a
        // section too tall for the rest of the first page may then move to the second.
        m_pageEmpty = m_reportHeader->height() == 0;
    }
    if (m_pageHeader) {
        prepare(m_pageHeader);
        drawSection(*m_pageHeader, m_y);
        m_y += m_pageHeader->height();
    }
}

// Must run before startPage() adds a page, because drawSection() draws on the last one.
void Paginator::endPage()
{
    if (m_pageFooter) {
        prepare(m_pageFooter);
        drawSection(*m_pageFooter, m_bodyBottom);
    }
}

void Paginator::place(Section *section, int keepWithNext)
{
    const int height = section->height();
    // A section that ends exactly at m_bodyBottom still fits. On an empty page it is placed even
    // if too tall, since a new page would give it no more room.
    if (m_y + height + keepWithNext > m_bodyBottom && !m_pageEmpty) {
        endPage();
        startPage();
    }
    // run() has prepared the detail before calling the format handler; preparing it again would
    // overwrite the values the handler set.
    if (section != m_detail)
        prepare(section);
    drawSection(*section, m_y);
    m_y += height;
    m_pageEmpty = false;
}

int Paginator::columnOf(const QString &name)
{
    if (!m_rows || name.isEmpty())
        return -1;
    // The result is kept whatever it is, so each name is looked up in the rows once.
    const auto it = m_columns.constFind(name);
    if (it != m_columns.constEnd())
        return *it;
    const int column = m_rows->fieldIndex(name);
    m_columns.insert(name, column);
    return column;
}

void Paginator::addToSums(int row)
{
    for (const auto &[field, column] : m_sumColumns) {
        if (column < 0)
            continue;
        const db::Value v = m_rows->valueAt(row, column);
        Sum &sum = m_sums[field];
        // Both totals are kept for every row, so that when a value without an exact form turns
        // isExact off, the approximate one already holds the earlier rows: an Int 3 and then a
        // Double 0.5 give 3.5.
        switch (v.kind()) {
        case db::Value::Kind::Null:
            break;
        case db::Value::Kind::Currency:
            sum.exact += v.toCurrency();
            sum.approximate += v.toDouble();
            break;
        case db::Value::Kind::Int:
            sum.exact += qz::Currency::fromUnits(v.toInt64());
            sum.approximate += v.toDouble();
            break;
        case db::Value::Kind::Text:
            sum.isExact = false;
            // A text that is not a number adds 0, but still makes the total approximate.
            sum.approximate += qz::parseNumber(v.toString()).value_or(0.0);
            break;
        default:
            sum.isExact = false;
            sum.approximate += v.toDouble();
            break;
        }
    }
}

QString Paginator::sumText(const Field &field) const
{
    // A field with nothing added yet has no entry and gets a default Sum.
    const Sum sum = m_sums.value(&field);
    const QString &format = field.outputFormat();
    if (format.isEmpty())
        return sum.isExact ? qz::plainCurrency(sum.exact) : qz::plainNumber(sum.approximate);
    return sum.isExact ? qz::formatCurrency(sum.exact, format)
                       : qz::formatNumber(sum.approximate, format);
}

QString Paginator::countText(const Field &field, int count) const
{
    if (field.outputFormat().isEmpty())
        return QString::number(count);
    return qz::formatNumber(count, field.outputFormat());
}

// Bound fields and totals take the values of the current row before the
// section is formatted, so that a format handler can read and replace them.
void Paginator::prepare(Section *section)
{
    // Page numbers and counts are left to drawSection(), and an unbound field without a summary
    // keeps the text it has.
    for (const auto &c : section->controls()) {
        if (c->type() != ControlType::Field)
            continue;
        auto *f = static_cast<Field *>(c.get());
        if (f->summary() == Summary::Sum) {
            f->m_text = sumText(*f);
        } else if (f->summary() == Summary::None && !f->dataField().isEmpty()) {
            const int column = columnOf(f->dataField());
            f->m_text = column >= 0 && m_row >= 0 ? f->formatValue(m_rows->valueAt(m_row, column))
                                                  : QString();
        }
    }
}

void Paginator::drawSection(const Section &section, int top)
{
    Page &page = m_pages->pages.back();
    for (const auto &c : section.controls()) {
        if (!c->isVisible())
            continue;
        switch (c->type()) {
        case ControlType::Label:
            emitText(static_cast<const Label &>(*c), top, static_cast<const Label &>(*c).caption());
            break;
        case ControlType::Field: {
            const auto &f = static_cast<const Field &>(*c);
            if (f.summary() == Summary::PageNumber) {
                emitText(f, top, countText(f, m_pages->count()));
            } else if (f.summary() == Summary::PageCount) {
                emitText(f, top, QString());
                // The item just added is remembered by its indexes, as pointers into the growing
                // vectors would not stay valid.
                m_pendingCounts.push_back({m_pages->count() - 1, int(page.items.size()) - 1, &f});
            } else {
                emitText(f, top, f.text());
            }
            break;
        }
        case ControlType::Line: {
            const auto &l = static_cast<const Line &>(*c);
            PageItem item;
            item.kind = PageItem::Line;
            item.style = shapeStyle({l.lineColor(), l.lineWidth(), QColor()});
            item.x = m_left + l.from().x();
            item.y = top + l.from().y();
            item.w = l.to().x() - l.from().x();
            item.h = l.to().y() - l.from().y();
            page.items.push_back(std::move(item));
            break;
        }
        case ControlType::Rectangle: {
            const auto &r = static_cast<const Rectangle &>(*c);
            PageItem item;
            item.kind = PageItem::Rectangle;
            // A frame of width 0 drops its line colour, so rectangles that differ only in that
            // unseen colour share one style.
            item.style = shapeStyle(
                {r.lineWidth() > 0 ? r.lineColor() : QColor(), r.lineWidth(), r.backColor()});
            item.x = m_left + r.geometry().x();
            item.y = top + r.geometry().y();
            item.w = r.geometry().width();
            item.h = r.geometry().height();
            page.items.push_back(std::move(item));
            break;
        }
        case ControlType::Picture: {
            const auto &p = static_cast<const Picture &>(*c);
            // Tested before image() is called, so an empty picture takes no place in the image
            // table.
            if (p.image().isNull())
                break;
            PageItem item;
            item.kind = PageItem::Picture;
            item.style = image(p);
            item.x = m_left + p.geometry().x();
            item.y = top + p.geometry().y();
            item.w = p.geometry().width();
            item.h = p.geometry().height();
            page.items.push_back(std::move(item));
            break;
        }
        case ControlType::DataControl:
            break;
        }
    }
}

void Paginator::emitText(const TextControl &control, int top, const QString &text)
{
    PageItem item;
    item.kind = PageItem::Text;
    item.style = textStyle(control.style());
    item.x = m_left + control.geometry().x();
    item.y = top + control.geometry().y();
    item.w = control.geometry().width();
    item.h = control.geometry().height();
    item.text = text;
    m_pages->pages.back().items.push_back(std::move(item));
}

quint16 Paginator::textStyle(const TextStyle &style)
{
    const auto it = m_textStyles.constFind(style);
    if (it != m_textStyles.constEnd())
        return *it;
    // Items hold the index in 16 bits. Once the table has 65535 entries, a further style is drawn
    // as the first one.
    if (m_pages->textStyles.size() >= 0xFFFF)
        return 0;
    const auto index = quint16(m_pages->textStyles.size());
    m_pages->textStyles.push_back(style);
    m_textStyles.insert(style, index);
    return index;
}

quint16 Paginator::shapeStyle(const ShapeStyle &style)
{
    // Styles are compared one by one, so the search grows with the number of different styles, not
    // of items.
    for (const auto &[known, index] : m_shapeStyles) {
        if (known == style)
            return index;
    }
    if (m_pages->shapeStyles.size() >= 0xFFFF)
        return 0;
    const auto index = quint16(m_pages->shapeStyles.size());
    m_pages->shapeStyles.push_back(style);
    m_shapeStyles.emplace_back(style, index);
    return index;
}

quint16 Paginator::image(const Picture &picture)
{
    // The key is the control, not its content: a picture repeated on every page is stored once,
    // with the image it had when first drawn.
    const auto it = m_images.constFind(&picture);
    if (it != m_images.constEnd())
        return *it;
    // When the table is full the index is 0xFFFF, one past the last entry, and PagePainter skips
    // such a picture.
    const auto index = quint16(qMin<size_t>(m_pages->images.size(), 0xFFFF));
    if (m_pages->images.size() < 0xFFFF)
        m_pages->images.push_back(picture.image());
    m_images.insert(&picture, index);
    return index;
}

} // namespace report
