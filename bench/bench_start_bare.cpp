// The reference of bench_start: a bare Qt program showing the documents list.
// It opens the database with sqlite3, runs the query it is given (already in
// SQLite's dialect, the program's SQL functions and collation registered),
// keeps every value of every row (texts in one buffer), and shows them in a
// table view in a maximised window; at the end of the first paint of the view
// with its rows it prints the time (CLOCK_MONOTONIC) and the row count.
//   bench_start_bare DATABASE SQL

#include "bench_stats.h"
#include "platform/db/sqlitehandle.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QHeaderView>
#include <QMainWindow>
#include <QTableView>
#include <QTimer>

#include <sqlite3.h>
#include <time.h>

#include <cstdio>
#include <cstring>
#include <deque>

namespace {

using bench::monotonicNs;

// The rows as sqlite3 gave them: per value its type and a number (a whole
// number, a double's bits, or where its text ends in `texts`).
class Rows : public QAbstractTableModel
{
public:
    void read(sqlite3_stmt *st)
    {
        m_columns = sqlite3_column_count(st);
        for (int c = 0; c < m_columns; ++c)
            m_names.append(QString::fromUtf8(sqlite3_column_name(st, c)));
        while (sqlite3_step(st) == SQLITE_ROW) {
            for (int c = 0; c < m_columns; ++c) {
                const int type = sqlite3_column_type(st, c);
                m_types.push_back(char(type));
                switch (type) {
                case SQLITE_INTEGER:
                    m_values.push_back(sqlite3_column_int64(st, c));
                    break;
                case SQLITE_FLOAT: {
                    const double d = sqlite3_column_double(st, c);
                    qint64 bits = 0;
                    std::memcpy(&bits, &d, sizeof bits);
                    m_values.push_back(bits);
                    break;
                }
                case SQLITE_NULL:
                    m_values.push_back(0);
                    break;
                default:
                    m_texts.append(reinterpret_cast<const char *>(sqlite3_column_text(st, c)),
                                   sqlite3_column_bytes(st, c));
                    m_values.push_back(m_texts.size());
                }
            }
            ++m_rows;
        }
    }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : m_rows;
    }
    int columnCount(const QModelIndex &parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : m_columns;
    }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role != Qt::DisplayRole || !index.isValid())
            return {};
        const size_t at = size_t(index.row()) * m_columns + index.column();
        switch (m_types[at]) {
        case SQLITE_INTEGER:
            return m_values[at];
        case SQLITE_FLOAT: {
            double d = 0;
            std::memcpy(&d, &m_values[at], sizeof d);
            return d;
        }
        case SQLITE_NULL:
            return {};
        default: {
            qint64 begin = 0;
            // The text begins where the last text before it in the table ended.
            for (size_t i = at; i-- > 0;)
                if (m_types[i] == SQLITE_TEXT) {
                    begin = m_values[i];
                    break;
                }
            return QString::fromUtf8(m_texts.constData() + begin, m_values[at] - begin);
        }
        }
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (role == Qt::DisplayRole && orientation == Qt::Horizontal)
            return m_names.value(section);
        return QAbstractTableModel::headerData(section, orientation, role);
    }

private:
    int m_rows = 0;
    int m_columns = 0;
    QStringList m_names;
    std::deque<char> m_types;
    std::deque<qint64> m_values;
    QByteArray m_texts;
};

class PaintWatcher : public QObject
{
public:
    explicit PaintWatcher(QTableView *view)
        : m_view(view)
    {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!m_done && event->type() == QEvent::Paint && watched == m_view->viewport() &&
            m_view->model()->rowCount() > 0) {
            m_done = true;
            QTimer::singleShot(0, this, [this] {
                std::printf("PAINTED %lld %d\n", static_cast<long long>(monotonicNs()),
                            m_view->model()->rowCount());
                std::fflush(stdout);
                QCoreApplication::exit(0);
            });
        }
        return false;
    }

private:
    QTableView *m_view;
    bool m_done = false;
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: bench_start_bare DATABASE SQL\n");
        return 2;
    }
    db::detail::Handle handle;
    if (sqlite3_open_v2(argv[1], &handle.db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        return 1;
    db::detail::registerFunctions(&handle);
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(handle.db, argv[2], -1, &st, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "%s\n", sqlite3_errmsg(handle.db));
        return 1;
    }
    auto *rows = new Rows;
    rows->read(st);
    sqlite3_finalize(st);

    QMainWindow window;
    auto *view = new QTableView;
    view->setModel(rows);
    // As the program's grid: one height for every row, no row numbers.
    view->verticalHeader()->hide();
    view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view->viewport()->installEventFilter(new PaintWatcher(view));
    window.setCentralWidget(view);
    window.showMaximized();
    const int code = app.exec();
    delete rows;
    return code;
}
