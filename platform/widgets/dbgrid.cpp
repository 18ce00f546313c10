/*
 * Shows a recordset in a table view and keeps the view's current row and the recordset's current
 * row in step. The model keeps a row count and a map from column to field index, and reads a
 * cell's value from the recordset at the moment it is asked for. New columns or a call to Refresh
 * reset the model, after which applyColumns sets widths and hidden columns again and
 * followDataControl restores the current row. While m_following is set, row changes caused by the
 * code are not sent back to the recordset.
 */
#include "dbgrid.h"

#include "datacontrol.h"

#include "platform/base/format.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QStyle>
#include <QTableView>
#include <QVBoxLayout>

namespace kit {

GridLook GridLook::common()
{
    GridLook look;
    const QColor lightYellow(255, 255, 192);
    const QColor darkBlue(0, 0, 192);
    look.backColor = lightYellow;
    look.editBackColor = lightYellow;
    look.foreColor = darkBlue;
    look.editForeColor = darkBlue;
    look.headForeColor = darkBlue;
    look.evenRowBackColor = QColor(255, 255, 255);
    look.oddRowBackColor = lightYellow;
    look.headLines = 1;
    look.footLines = 1;
    look.threeD = true;
    look.border = false;
    return look;
}

RecordsetModel::RecordsetModel(QObject *parent)
    : QAbstractTableModel(parent)
{}

void RecordsetModel::setDataControl(DataControl *control)
{
    m_control = control;
    reload();
}

void RecordsetModel::setColumns(const QList<GridColumn> &columns)
{
    m_fixed = columns;
    reload();
}

QList<GridColumn> RecordsetModel::columns() const
{
    return m_shown;
}

void RecordsetModel::setLook(const GridLook &look)
{
    m_look = look;
    // An empty table has no corner cells to name, so it sends no cell change.
    if (rowCount() > 0 && columnCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
    emit headerDataChanged(Qt::Horizontal, 0, qMax(0, columnCount() - 1));
}

// Builds m_shown and m_fieldIndex as two lists of equal length, both indexed by view column.
// Without fixed columns a closed recordset gives no columns; fixed columns keep their captions
// while it is closed.
void RecordsetModel::mapColumns()
{
    m_shown.clear();
    m_fieldIndex.clear();
    const db::Recordset *rs = m_control ? &m_control->recordset() : nullptr;
    const bool open = rs && rs->isOpen();
    if (m_fixed.isEmpty()) {
        for (int c = 0; open && c < rs->fieldCount(); ++c) {
            m_shown.append({rs->fieldName(c), rs->fieldName(c)});
            m_fieldIndex.append(c);
        }
        return;
    }
    m_shown = m_fixed;
    // A negative index marks a column without a field, which cellText shows empty. Looking the
    // names up once per reload spares each cell read a search.
    for (const GridColumn &column : std::as_const(m_fixed))
        m_fieldIndex.append(open ? rs->fieldIndex(column.dataField) : -1);
}

void RecordsetModel::reload()
{
    beginResetModel();
    const db::Recordset *rs = m_control ? &m_control->recordset() : nullptr;
    // The count is cached, so the view keeps the row count of the last reload even if the
    // recordset changes later. Count and columns change together between the begin and end calls,
    // so the view never sees one without the other.
    m_rows = rs && rs->isOpen() ? rs->recordCount() : 0;
    mapColumns();
    endResetModel();
}

int RecordsetModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows;
}

int RecordsetModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_shown.size());
}

QString RecordsetModel::cellText(int row, int column) const
{
    if (!m_control || column < 0 || column >= m_fieldIndex.size() || m_fieldIndex[column] < 0)
        return QString();
    ++m_valuesRead;
    const db::Value value = m_control->recordset().valueAt(row, m_fieldIndex[column]);
    if (value.isNull())
        return QString();
    if (value.kind() == db::Value::Kind::DateTime) {
        const QDateTime when = value.toDateTime();
        // The date test comes first, so a zero date at midnight shows as a time. Otherwise 5 March
        // 2004 at 00:00 shows as 05/03/2004, and at 14:30 as 05/03/2004 14:30.
        if (when.date() == qz::zeroDate())
            return qz::formatDate(when, QStringLiteral("hh:mm"));
        if (when.time() == QTime(0, 0))
            return qz::formatDate(when, QStringLiteral("dd/mm/yyyy"));
        return qz::formatDate(when, QStringLiteral("dd/mm/yyyy hh:mm"));
    }
    return value.toString();
}

QVariant RecordsetModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return cellText(index.row(), index.column());
    case Qt::BackgroundRole:
        // Row 0 counts as even, so with the common look the first row is white and the second
        // light yellow.
        return index.row() % 2 == 0 ? m_look.evenRowBackColor : m_look.oddRowBackColor;
    case Qt::ForegroundRole:
        return m_look.foreColor;
    default:
        return {};
    }
}

QVariant RecordsetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= m_shown.size())
        return {};
    if (role == Qt::DisplayRole)
        return m_shown[section].caption;
    if (role == Qt::ForegroundRole)
        return m_look.headForeColor;
    return {};
}

Qt::ItemFlags RecordsetModel::flags(const QModelIndex &index) const
{
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

DBGrid::DBGrid(QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_caption = new QLabel(this);
    m_caption->setAlignment(Qt::AlignCenter);
    m_caption->setAutoFillBackground(true);
    m_caption->hide();
    layout->addWidget(m_caption);

    m_model = new RecordsetModel(this);
    m_view = new QTableView(this);
    m_view->setModel(m_model);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    // Tab then leaves the grid for the next widget instead of stepping from cell to cell.
    m_view->setTabKeyNavigation(false);
    m_view->setWordWrap(false);
    m_view->verticalHeader()->hide();
    // Rows keep one height: sizing them to their contents would read every row.
    m_view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_view->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    layout->addWidget(m_view, 1);

    m_footer = new QWidget(this);
    m_footer->setAutoFillBackground(true);
    m_footer->setFixedHeight(fontMetrics().height() + 4);
    m_footer->hide();
    layout->addWidget(m_footer);

    // setModel gives the view a new selection model, so this connection has to come after it. An
    // invalid index, as after a cleared selection, moves nothing.
    connect(m_view->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) {
                if (!m_following && current.isValid())
                    userMoved(current.row());
            });
    setLook(m_look);
}

void DBGrid::setDataSource(DataControl *control)
{
    // Without this the old control would go on moving the grid, and setting the same control twice
    // would run each handler twice.
    if (m_control)
        disconnect(m_control, nullptr, this, nullptr);
    m_control = control;
    m_model->setDataControl(control);
    if (control) {
        connect(control, &DataControl::Refreshed, this, [this] {
            // Keeps a current-row change during the reset from reaching userMoved, which would
            // move the recordset.
            m_following = true;
            m_model->reload();
            applyColumns();
            m_following = false;
        });
        connect(control, &DataControl::MoveComplete, this, &DBGrid::followDataControl);
    }
    applyColumns();
    followDataControl();
}

QString DBGrid::caption() const
{
    return m_caption->text();
}

void DBGrid::setCaption(const QString &caption)
{
    m_caption->setText(caption);
    m_caption->setVisible(!caption.isEmpty());
}

void DBGrid::Refresh()
{
    m_following = true;
    m_model->reload();
    applyColumns();
    m_following = false;
    followDataControl();
}

void DBGrid::setColumns(const QList<GridColumn> &columns)
{
    m_following = true;
    m_model->setColumns(columns);
    applyColumns();
    m_following = false;
    followDataControl();
}

template<typename F> void DBGrid::editColumn(int column, F change)
{
    // Starts from the columns shown, so with automatic columns A, B and C, widening B leaves a
    // fixed list of all three. A column out of range changes nothing. Each edit resets the model,
    // so several changes cost less as one setColumns call.
    QList<GridColumn> list = m_model->columns();
    if (column < 0 || column >= list.size())
        return;
    change(list[column]);
    setColumns(list);
}

void DBGrid::setColumnCaption(int column, const QString &caption)
{
    editColumn(column, [&](GridColumn &c) { c.caption = caption; });
}

void DBGrid::setColumnDataField(int column, const QString &dataField)
{
    editColumn(column, [&](GridColumn &c) { c.dataField = dataField; });
}

void DBGrid::setColumnWidth(int column, int pixels)
{
    editColumn(column, [&](GridColumn &c) { c.width = pixels; });
}

void DBGrid::setColumnVisible(int column, bool visible)
{
    editColumn(column, [&](GridColumn &c) { c.visible = visible; });
}

void DBGrid::applyColumns()
{
    const QList<GridColumn> list = m_model->columns();
    // A column is never narrower than its caption, nor than the values of the rows in
    // view (the first 50 before the grid is shown: never a read of the whole list) up to
    // fifty characters: numbers, dates, names and addresses show whole, and only a long
    // text is cut at the column's edge.
    const QFontMetrics metrics = m_view->fontMetrics();
    const int widest = metrics.averageCharWidth() * 50;
    const int padding =
        2 * m_view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, m_view) + 8;
    const int rows = m_model->rowCount();
    const int first = qMax(0, m_view->rowAt(0));
    // rowAt gives -1 when the rows end above the bottom edge, and the fallback then applies as it
    // does for a hidden view. With first at 0, 30 rows give last 29, 200 rows give 49, and no rows
    // give -1, so nothing is read below.
    int last = m_view->isVisible() ? m_view->rowAt(m_view->viewport()->height() - 1) : -1;
    if (last < 0)
        last = qMin(rows, first + 50) - 1;
    for (int c = 0; c < list.size(); ++c) {
        m_view->setColumnHidden(c, !list[c].visible);
        if (list[c].width <= 0)
            continue;
        int values = 0;
        for (int r = first; r <= last; ++r)
            values = qMax(
                values, metrics.horizontalAdvance(m_model->data(m_model->index(r, c)).toString()));
        const int caption = m_view->horizontalHeader()->sectionSizeHint(c);
        // The fifty-character limit applies to the measured values, not to the requested width or
        // the caption. With a width of 60, a caption of 85, padded values of 130 and a limit of
        // 350 the column gets 130; values of 600 give 350, but a requested 400 stays 400.
        m_view->setColumnWidth(c,
                               qMax(list[c].width, qMax(caption, qMin(values + padding, widest))));
    }
}

void DBGrid::setLook(const GridLook &look)
{
    m_look = look;
    m_model->setLook(look);
    QPalette palette = m_view->palette();
    palette.setColor(QPalette::Base, look.backColor);
    palette.setColor(QPalette::Text, look.foreColor);
    m_view->setPalette(palette);
    m_view->setFrameShape(look.border ? QFrame::Box : QFrame::NoFrame);
    m_view->setFrameShadow(look.threeD ? QFrame::Sunken : QFrame::Plain);
    m_view->horizontalHeader()->setVisible(look.headLines > 0);
    const int lineHeight = fontMetrics().height() + 6;
    // With a line height of 22, two lines give 44. Zero lines hide the header above but still
    // count as one here.
    m_view->horizontalHeader()->setFixedHeight(lineHeight * qMax(1, look.headLines));
    m_footer->setVisible(look.footLines > 0);
    m_footer->setFixedHeight(lineHeight * qMax(1, look.footLines));
    QPalette strip = m_footer->palette();
    strip.setColor(QPalette::Window, look.backColor);
    m_footer->setPalette(strip);
    QPalette title = m_caption->palette();
    title.setColor(QPalette::WindowText, look.headForeColor);
    m_caption->setPalette(title);
}

int DBGrid::currentRow() const
{
    const QModelIndex current = m_view->currentIndex();
    return current.isValid() ? current.row() : -1;
}

void DBGrid::followDataControl()
{
    if (m_following)
        return;
    m_following = true;
    // This row can lie past the model's count when the recordset has grown since the last reload;
    // the selection is then cleared.
    const int row =
        m_control && m_control->recordset().isOpen() ? m_control->recordset().currentRow() : -1;
    if (row >= 0 && row < m_model->rowCount()) {
        // Keeps the current cell's column, so that a move of the recordset does not jump back to
        // the first column.
        const int column = qMax(0, m_view->currentIndex().column());
        const QModelIndex target = m_model->index(row, column);
        m_view->selectionModel()->setCurrentIndex(target, QItemSelectionModel::ClearAndSelect |
                                                              QItemSelectionModel::Rows);
        m_view->scrollTo(target);
    } else {
        m_view->selectionModel()->clear();
    }
    m_following = false;
}

// Passes a row chosen in the view on to the recordset; a row that is already current is not moved
// to again. The move raises the control's MoveComplete, which calls followDataControl; that sets
// the row the grid is already on, so the exchange ends there.
void DBGrid::userMoved(int row)
{
    if (!m_control || !m_control->recordset().isOpen())
        return;
    if (m_control->recordset().currentRow() == row)
        return;
    m_control->recordset().moveTo(row);
}

} // namespace kit
