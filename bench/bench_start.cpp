// Times the program's whole start, from the process's start to the documents
// list painted in its grid, on the generated databases, beside a bare Qt
// program (bench_start_bare) that reads the same rows of the same query from
// sqlite3 and paints them once in a table view. Each round starts both, in
// turns (the first of each pair changing every round), on Qt's offscreen
// platform; it prints the best and the median of both and their ratio.
//   bench_start FOLDER [documents...]
// FOLDER holds the databases that bench_db generates (generated here when
// missing). QZ_BENCH_ROUNDS sets the number of rounds (15).
//
// The program runs as the executable does (EseguiProgramma), in a child process
// of its own per round, with its program folder and data source file in a
// temporary folder, less its designed waits: the splash raises its start as soon
// as the event loop runs instead of after its display time, and the 500 ms
// pause before the list is read passes at once (its one pass over the pending
// events stays).

#include "bench_data.h"
#include "bench_stats.h"

#include "app/programma.h"
#include "core/funzioni_finestre.h"
#include "platform/base/apppaths.h"
#include "platform/base/clock.h"
#include "platform/db/sqlitehandle.h"
#include "platform/widgets/datacontrol.h"
#include "platform/widgets/splashwidget.h"

#include <QAbstractItemModel>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>

#include <sqlite3.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <stdexcept>
#include <vector>

namespace {

using bench::median;
using bench::monotonicNs;

// --- The program's side, in the child process ----------------------------------------

// What the child saw, each on CLOCK_MONOTONIC (shared with the parent).
struct Stamps
{
    qint64 application = 0; // the application object is made
    qint64 splash = 0;      // the splash is shown
    qint64 startBegins = 0; // the splash's timer raises the start
    qint64 mainShown = 0;   // the main window is shown, the documents list read
    qint64 startDone = 0;   // the splash's start-up work has returned
};
Stamps g_stamps;

bool isDocumentsGrid(QObject *viewport)
{
    auto *view = qobject_cast<QTableView *>(viewport->parent());
    if (!view || view->viewport() != viewport || !view->model() || view->model()->rowCount() == 0)
        return false;
    for (QObject *o = view; o; o = o->parent())
        if (o->objectName() == QLatin1String("Documenti_DBGrid1"))
            return true;
    return false;
}

// Notes the steps of the start; at the first paint of the documents grid with
// its rows it waits for that paint to end (the rest of the window's and the
// flush), prints the times and ends the program by its own way out.
class StartWatcher : public QObject
{
protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (m_done)
            return false;
        if (event->type() == QEvent::Timer && !g_stamps.startBegins && watched->parent() &&
            watched->parent()->objectName() == QLatin1String("VX_Splash_1"))
            g_stamps.startBegins = monotonicNs();
        if (!watched->isWidgetType())
            return false;
        if (event->type() == QEvent::Show) {
            if (watched->objectName() == QLatin1String("VX_Splash_1") && !g_stamps.splash) {
                g_stamps.splash = monotonicNs();
                // Connected after the splash window's own start-up: it runs when that returns.
                connect(static_cast<kit::SplashWidget *>(watched), &kit::SplashWidget::Avvio, this,
                        [] { g_stamps.startDone = monotonicNs(); });
            }
            if (watched->objectName() == QLatin1String("Main") && !g_stamps.mainShown)
                g_stamps.mainShown = monotonicNs();
        }
        if (event->type() == QEvent::Paint && isDocumentsGrid(watched)) {
            m_done = true;
            const int rows = static_cast<QTableView *>(watched->parent())->model()->rowCount();
            // The query the list ran, for the bare program to run too.
            QByteArray sql;
            for (QObject *o = watched; o; o = o->parent())
                if (o->objectName() == QLatin1String("Documenti"))
                    if (auto *list =
                            o->findChild<kit::DataControl *>(QStringLiteral("AdodcDocumenti")))
                        sql = list->recordSource().toUtf8();
            QTimer::singleShot(0, this, [rows, sql] {
                const qint64 painted = monotonicNs();
                std::printf("PAINTED %lld %d\nSTEPS %lld %lld %lld %lld %lld\nSQL %s\n",
                            static_cast<long long>(painted), rows,
                            static_cast<long long>(g_stamps.application),
                            static_cast<long long>(g_stamps.splash),
                            static_cast<long long>(g_stamps.startBegins),
                            static_cast<long long>(g_stamps.mainShown),
                            static_cast<long long>(g_stamps.startDone), sql.constData());
                std::fflush(stdout);
                qz::endProgram();
            });
        }
        return false;
    }

private:
    bool m_done = false;
};

void watchTheStart()
{
    g_stamps.application = monotonicNs();
    QCoreApplication::instance()->installEventFilter(new StartWatcher);
}

int programChild(int &argc, char **argv, const QString &programDir)
{
    qz::setAppDirForTesting(programDir, QStringLiteral("quarzel"));
    kit::SplashWidget::setStartDelayForTesting(0);
    // Every read of the tick counter is 500 ms on: the pause ends after its
    // first pass over the pending events.
    setTickCounterForTesting([] {
        static quint32 tick = 0;
        return tick += 500;
    });
    qAddPreRoutine(watchTheStart);
    return EseguiProgramma(argc, argv);
}

// --- The parent: rounds and figures -----------------------------------------------------

struct Run
{
    double ms = 0; // from just before the process is started to the paint's end
    int rows = -1;
    std::vector<qint64> steps;
    QString sql;
};

Run runChild(const QString &program, const QStringList &arguments, const QString &odbcIni)
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("ODBCINI"), odbcIni);
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::SeparateChannels);
    const qint64 start = monotonicNs();
    child.start(program, arguments);
    if (!child.waitForFinished(120000))
        throw std::runtime_error("a child did not end");
    Run run;
    const QList<QByteArray> lines = child.readAllStandardOutput().split('\n');
    for (const QByteArray &line : lines) {
        const QList<QByteArray> words = line.split(' ');
        if (words.value(0) == "PAINTED" && words.size() >= 3) {
            run.ms = double(words[1].toLongLong() - start) / 1e6;
            run.rows = words[2].toInt();
        } else if (words.value(0) == "STEPS") {
            for (int i = 1; i < words.size(); ++i)
                run.steps.push_back(words[i].toLongLong() ? words[i].toLongLong() - start : 0);
        } else if (line.startsWith("SQL ")) {
            run.sql = QString::fromUtf8(line.mid(4));
        }
    }
    if (run.rows < 0)
        throw std::runtime_error(
            QStringLiteral("%1 painted no list: %2")
                .arg(program, QString::fromLocal8Bit(child.readAllStandardError()))
                .toStdString());
    return run;
}

// The query as sqlite3 runs it: the layer's translation, on the database's columns.
QString translated(const QString &path, const QString &sql)
{
    db::detail::Handle handle;
    if (sqlite3_open_v2(path.toUtf8().constData(), &handle.db, SQLITE_OPEN_READONLY, nullptr) !=
        SQLITE_OK)
        throw std::runtime_error("the database cannot be opened");
    return db::detail::translate(&handle, sql).sql;
}

void run(const QString &folder, int documents, int rounds)
{
    const QString path = bench::database(folder, documents, QStringLiteral(QUARZEL_SCHEMA_SQL));
    QTemporaryDir programDir;
    const QString odbcIni = programDir.filePath(QStringLiteral("odbc.ini"));
    {
        QFile ini(odbcIni);
        if (!ini.open(QIODevice::WriteOnly))
            throw std::runtime_error("the data source file cannot be written");
        ini.write(QStringLiteral("[Quarzel]\nDescription=Connessione per il software Quarzel\n"
                                 "Driver=SQLite3\nDatabase=%1\n")
                      .arg(path)
                      .toUtf8());
    }
    const QString self = QCoreApplication::applicationFilePath();
    const QString bare =
        QCoreApplication::applicationDirPath() + QStringLiteral("/bench_start_bare");
    const QStringList programArgs{QStringLiteral("--programma"), programDir.path()};

    // Untimed: the first start brings the schema up to date and writes the
    // settings file; it also says which query the list runs.
    const Run first = runChild(self, programArgs, odbcIni);
    const QStringList bareArgs{path, translated(path, first.sql)};
    runChild(bare, bareArgs, odbcIni);

    std::vector<double> program, reference;
    std::vector<std::vector<double>> steps;
    int programRows = first.rows, bareRows = -1;
    const auto programRound = [&] {
        const Run r = runChild(self, programArgs, odbcIni);
        program.push_back(r.ms);
        programRows = r.rows;
        std::vector<double> s;
        for (qint64 ns : r.steps)
            s.push_back(double(ns) / 1e6);
        steps.push_back(s);
    };
    const auto bareRound = [&] {
        const Run r = runChild(bare, bareArgs, odbcIni);
        reference.push_back(r.ms);
        bareRows = r.rows;
    };
    for (int i = 0; i < rounds; ++i) {
        if (i % 2) {
            bareRound();
            programRound();
        } else {
            programRound();
            bareRound();
        }
    }
    const double mp = median(program), mb = median(reference);
    std::printf("%-7d %-40s program best %8.1f med %8.1f ms | bare Qt best %8.1f med %8.1f ms | "
                "ratio %5.2f\n",
                documents, "start to documents list painted",
                *std::min_element(program.begin(), program.end()), mp,
                *std::min_element(reference.begin(), reference.end()), mb, mp / mb);
    // Where the program's time goes: the median of each step, from the process's start.
    const char *const names[] = {"application", "splash shown", "start begins", "main window shown",
                                 "start-up work done"};
    std::printf("%-7d   program's steps (median ms from the start):", documents);
    for (size_t k = 0; k < std::size(names); ++k) {
        std::vector<double> at;
        for (const std::vector<double> &s : steps)
            if (k < s.size())
                at.push_back(s[k]);
        if (!at.empty())
            std::printf(" %s %.1f;", names[k], median(at));
    }
    std::printf(" painted %.1f\n", mp);
    if (programRows != bareRows)
        std::printf("  row counts differ: %d and %d\n", programRows, bareRows);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 3 && qstrcmp(argv[1], "--programma") == 0) {
        const QString programDir = QString::fromLocal8Bit(argv[2]);
        int programArgc = 1;
        return programChild(programArgc, argv, programDir);
    }
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_start FOLDER [documents...]\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(folder);
    const std::vector<int> sizes = bench::sizesFromArguments(argc, argv);
    bool ok = false;
    int rounds = qEnvironmentVariableIntValue("QZ_BENCH_ROUNDS", &ok);
    if (!ok || rounds < 1)
        rounds = 15;
    try {
        for (int n : sizes)
            run(folder, n, rounds);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "bench_start: %s\n", e.what());
        return 1;
    }
    return 0;
}
