#pragma once

#include "datacontrol.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QList>
#include <QPointer>
#include <QWidget>

class QLabel;
class QTableView;

namespace kit {

struct GridColumn
{
    QString caption;
    QString dataField;
    int width = 0; // pixels; 0 leaves the view's default
    bool visible = true;
};

// Colours and lines of a grid.
struct GridLook
{
    QColor backColor = Qt::white;
    QColor editBackColor = Qt::white;
    QColor foreColor = Qt::black;
    QColor editForeColor = Qt::black;
    QColor headForeColor = Qt::black;
    QColor evenRowBackColor = Qt::white;
    QColor oddRowBackColor = Qt::white;
    int headLines = 1;
    int footLines = 0;
    bool threeD = false;
    bool border = true;

    // The look of every working window's grid: light yellow, dark-blue text,
    // white and light-yellow rows, 3-D without border, one header and one footer line.
    static GridLook common();
    bool operator==(const GridLook &) const = default;
};

// The rows of a data control as a table, read cell by cell as the view asks
// for them: a grid over 100,000 rows reads only what it shows.
class RecordsetModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    explicit RecordsetModel(QObject *parent = nullptr);

    void setDataControl(DataControl *control);
    // A fixed list of columns; an empty list shows one column per field, captioned with its name.
    void setColumns(const QList<GridColumn> &columns);
    QList<GridColumn> columns() const;
    bool hasFixedColumns() const { return !m_fixed.isEmpty(); }
    void setLook(const GridLook &look);
    void reload();

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    // The text a cell shows: dates dd/mm/yyyy, a time alone hh:mm, numbers as
    // plain text in the user's format, nothing for Null.
    QString cellText(int row, int column) const;
    // How many field values the model has read since it was made.
    qint64 valuesRead() const { return m_valuesRead; }

private:
    void mapColumns();

    QPointer<DataControl> m_control;
    QList<GridColumn> m_fixed;
    QList<GridColumn> m_shown;
    QList<int> m_fieldIndex;
    GridLook m_look;
    int m_rows = 0;
    mutable qint64 m_valuesRead = 0;
};

// A read-only grid bound to a data control. Moving in it with the arrow keys
// or the mouse moves the data control's current row (and raises its
// MoveComplete); a move of the data control moves the grid.
class DBGrid : public QWidget
{
    Q_OBJECT

public:
    explicit DBGrid(QWidget *parent = nullptr);

    void setDataSource(DataControl *control);
    DataControl *dataSource() const { return m_control; }

    QString caption() const;
    void setCaption(const QString &caption);

    // Shows the data control's rows as they are now (the query is not run again).
    void Refresh();

    void setColumns(const QList<GridColumn> &columns);
    QList<GridColumn> columns() const { return m_model->columns(); }
    int columnCount() const { return m_model->columnCount(); }
    // Changing one column fixes the list of columns as it stands.
    void setColumnCaption(int column, const QString &caption);
    void setColumnDataField(int column, const QString &dataField);
    void setColumnWidth(int column, int pixels);
    void setColumnVisible(int column, bool visible);

    GridLook look() const { return m_look; }
    void setLook(const GridLook &look);

    QTableView *view() const { return m_view; }
    RecordsetModel *model() const { return m_model; }
    // The row the grid shows as current; -1 for none.
    int currentRow() const;

private:
    template<typename F> void editColumn(int column, F change);
    void applyColumns();
    void followDataControl();
    void userMoved(int row);

    QPointer<DataControl> m_control;
    QLabel *m_caption = nullptr;
    QTableView *m_view = nullptr;
    QWidget *m_footer = nullptr;
    RecordsetModel *m_model = nullptr;
    GridLook m_look;
    bool m_following = false;
};

} // namespace kit
