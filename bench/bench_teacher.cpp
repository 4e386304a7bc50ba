// SPDX-FileCopyrightText: 2026-2027 Tivrel
// SPDX-License-Identifier: GPL-3.0-or-later
// The teacher's window from launch to its first paint with data, for a class
// of 30 pupils with a full year each, for 500 pupils, and for a class of 30
// spread over six computers (each child in every folder, with a year of
// series on each, told to be one child), against a bare Qt window of the
// same size started the same way; the class of 30 again with a year of
// detail (ten series a day), in the window and in the report's outputs;
// then, for 500 pupils, what a click costs: reading the class again,
// sorting, choosing a pupil.
//   bench_teacher [runs]       prints one line per figure, medians in ms
// Each start is a new process, timed from just before it is started until
// the first paint of the window with the class in it.
#include "bilan/pdf.h"
#include "bilan/text.h"
#include "engine/cartes.h"
#include "players/detail.h"
#include "players/results.h"
#include "players/store.h"
#include "teacher/silentdialogs.h"
#include "teacher/teacherwindow.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QSettings>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>
#include <algorithm>
#include <ctime>

namespace {

qint64 nowNs()
{
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// A day's detail at a level: ten series of 30 problems of its range, one
// in four peeked at, one in nine wrong, from under a second to five.
QByteArray detailOfDay(const QDate &day, int level, int pupil)
{
    const LevelRange range = *levelRange(qMin(level, 16));
    QByteArray lines;
    for (int s = 0; s < 10; ++s) {
        players::SeriesDetail series{day, level, {}};
        for (int i = 0; i < 30; ++i) {
            const int k = i * 7 + s * 3 + pupil;
            series.problems.append({range.mini + k % (range.maxi - range.mini), k % 4 == 0 ? 1 : 0,
                                    k % 9 != 0, 800 + (k * 373) % 4200});
        }
        lines += players::detailLine(series) + '\n';
    }
    return lines;
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        qFatal("cannot write the class");
}

// A school year of series: four a school day from September to today,
// moving up every twenty series or so. Computers of one class differ by
// their points, so that no line is in two of them. With the detail, ten
// series a day of it.
void writeClass(const QString &dir, int pupils, int computer = 0, bool withDetail = false)
{
    QDir().mkpath(dir + QStringLiteral(".detail"));
    for (int p = 0; p < pupils; ++p) {
        QByteArray results;
        QByteArray detail = QByteArray(players::detailHeading) + '\n';
        int level = 1;
        int count = 0;
        for (QDate day(2025, 9, 1); day <= QDate(2026, 6, 30); day = day.addDays(1)) {
            if (day.dayOfWeek() > 5)
                continue;
            if (withDetail)
                detail += detailOfDay(day, level, p);
            for (int s = 0; s < 4; ++s, ++count) {
                const bool up = (count + p) % 20 == 19 && level < 16;
                const int points = up ? 11 + computer % 5 : 3 + (count + p + computer) % 6;
                results += players::resultLine(day, level, points) + '\n';
                level += up;
            }
        }
        const QString name = QStringLiteral("Élève %1").arg(p, 3, 10, QLatin1Char('0'));
        writeFile(dir + name, QByteArray("Ton niveau :\n") + QByteArray::number(level) +
                                  "\nTes résultats :\n" + results);
        if (withDetail)
            writeFile(players::detailPath(dir, name), detail);
    }
}

// Answers "la même" to every "la même élève ?".
struct SameChild : teacher::SilentDialogs
{
    std::optional<bool> askSamePupil(QWidget *, const QString &, const QStringList &) override
    {
        return true;
    }
};

std::unique_ptr<teacher::TeacherWindow> window(const QStringList &dirs, QSettings &settings,
                                               teacher::TeacherDialogs &dialogs)
{
    teacher::TeacherServices services;
    services.today = [] { return QDate(2026, 6, 30); };
    services.dialogs = &dialogs;
    services.ownDataDir = dirs.first();
    services.extraDirs = dirs.mid(1);
    services.settings = &settings;
    return std::make_unique<teacher::TeacherWindow>(services);
}

// The child: shows the window (or a bare one) and prints the time from its
// parent's clock reading to the end of the first paint, with the CPU time so
// far; for the window, then the time until the class's details are read
// aside too.
int child(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const bool bare = QString::fromLatin1(argv[2]) == u"bare";
    QStringList dirs;
    for (int i = 3; i < argc; ++i)
        dirs.append(QString::fromLocal8Bit(argv[i]));
    QSettings settings(dirs.first() + QStringLiteral("../bilan.conf"), QSettings::IniFormat);
    teacher::SilentDialogs dialogs;
    std::unique_ptr<QWidget> shown =
        bare ? std::make_unique<QWidget>() : window(dirs, settings, dialogs);
    shown->resize(1100, 650);
    auto *teacherWindow = bare ? nullptr : static_cast<teacher::TeacherWindow *>(shown.get());
    QWidget *painted = bare ? shown.get() : teacherWindow->table()->viewport();
    const auto sinceStart = [] { return (nowNs() - qgetenv("BENCH_T0").toLongLong()) / 1e6; };
    struct Times
    {
        QString paint;
        double sums = -1;
        bool bare = false;
        void quitWhenDone()
        {
            if (paint.isEmpty() || (!bare && sums < 0))
                return;
            QTextStream(stdout) << paint << ' ' << sums << '\n';
            QCoreApplication::quit();
        }
    } times;
    times.bare = bare;
    struct FirstPaint : QObject
    {
        explicit FirstPaint(Times &t) : times(t) {}
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() == QEvent::Paint && !seen) {
                seen = true;
                QTimer::singleShot(0, [this] {
                    timespec cpu;
                    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu);
                    times.paint = QStringLiteral("%1 %2")
                                      .arg((nowNs() - qgetenv("BENCH_T0").toLongLong()) / 1e6)
                                      .arg(cpu.tv_sec * 1e3 + cpu.tv_nsec / 1e6);
                    times.quitWhenDone();
                });
            }
            return false;
        }
        Times &times;
        bool seen = false;
    } filter(times);
    if (teacherWindow)
        QObject::connect(teacherWindow, &teacher::TeacherWindow::sumsRead, [&] {
            if (times.sums < 0)
                times.sums = sinceStart();
            times.quitWhenDone();
        });
    painted->installEventFilter(&filter);
    shown->show();
    return app.exec();
}

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? -1 : values[values.size() / 2];
}

// The medians of the wall-clock time and of the process's own CPU time,
// which a machine busy with other work inflates less.
QString launch(const QString &self, const char *mode, const QStringList &dirs, int runs)
{
    QList<double> times;
    QList<double> cpu;
    QList<double> sums;
    for (int i = 0; i < runs; ++i) {
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("BENCH_T0"), QString::number(nowNs()));
        process.setProcessEnvironment(env);
        process.start(self, QStringList{QStringLiteral("child"), QString::fromLatin1(mode)} + dirs);
        process.waitForFinished(60000);
        const QList<QByteArray> figures = process.readAllStandardOutput().trimmed().split(' ');
        times.append(figures.value(0).toDouble());
        cpu.append(figures.value(1).toDouble());
        sums.append(figures.value(2).toDouble());
    }
    const QString shown = QStringLiteral("%1 ms (CPU %2 ms)")
                              .arg(median(times), 0, 'f', 0)
                              .arg(median(cpu), 0, 'f', 0);
    return median(sums) < 0
               ? shown
               : shown + QStringLiteral(", details read %1 ms").arg(median(sums), 0, 'f', 0);
}

template <class Call> double timed(int runs, Call call)
{
    QList<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer clock;
        clock.start();
        call();
        QCoreApplication::processEvents();
        times.append(clock.nsecsElapsed() / 1e6);
    }
    return median(times);
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc >= 4 && QByteArrayView(argv[1]) == "child")
        return child(argc, argv);
    const int runs = argc > 1 ? QByteArray(argv[1]).toInt() : 7;
    QApplication app(argc, argv);
    QTemporaryDir home;
    const QString small = home.path() + QStringLiteral("/30/");
    const QString detailed = home.path() + QStringLiteral("/30d/");
    const QString large = home.path() + QStringLiteral("/500/");
    writeClass(small, 30);
    writeClass(detailed, 30, 0, true);
    writeClass(large, 500);
    QStringList computers;
    for (int c = 1; c <= 6; ++c) {
        computers.append(home.path() + QStringLiteral("/pc%1/").arg(c));
        writeClass(computers.last(), 30, c);
    }
    QSettings settings(home.path() + QStringLiteral("/bilan.conf"), QSettings::IniFormat);
    {
        // The teacher said once that each name is one child: the window
        // opens with the class merged.
        SameChild same;
        auto asked = window(computers, settings, same);
        QCoreApplication::processEvents();
    }
    teacher::SilentDialogs dialogs;
    const int merged = window(computers, settings, dialogs)->model()->rowCount();
    const QString self = QCoreApplication::applicationFilePath();
    QTextStream out(stdout);
    out << "launch to first paint, median of " << runs << " starts\n";
    out << "  bare Qt window        " << launch(self, "bare", {small}, runs) << '\n';
    out << "  window, 30 pupils     " << launch(self, "window", {small}, runs) << '\n';
    out << "  the same with detail  " << launch(self, "window", {detailed}, runs) << '\n';
    out << "  window, 500 pupils    " << launch(self, "window", {large}, runs) << '\n';
    out << "  window, 6 x 30 pupils " << launch(self, "window", computers, runs) << " (" << merged
        << " rows)\n";

    // The report's outputs of the class of 30, from reading its folder.
    const QDate end(2026, 6, 30);
    out << "report of 30 pupils, without and with detail, median of " << runs << " (ms)\n";
    for (const auto &[what, write] : std::initializer_list<
             std::pair<const char *,
                       std::function<void(const QString &)>>>{{"terminal",
                                                               [&](const QString &dir) {
                                                                   bilan::classTable(
                                                                       bilan::readClass({dir}), {},
                                                                       end);
                                                               }},
                                                              {"spreadsheet",
                                                               [&](const QString &dir) {
                                                                   bilan::classCsv(
                                                                       bilan::readClass({dir}), {},
                                                                       end,
                                                                       bilan::CsvForm::Spreadsheet);
                                                               }},
                                                              {"PDF", [&](const QString &dir) {
                                                                   QBuffer buffer;
                                                                   buffer.open(
                                                                       QIODevice::WriteOnly);
                                                                   bilan::writeClassPdf(
                                                                       &buffer,
                                                                       bilan::readClass({dir}), {},
                                                                       end);
                                                               }}}) {
        out << "  " << QByteArray(what).leftJustified(20) << "  "
            << timed(runs, [&] { write(small); }) << "  " << timed(runs, [&] { write(detailed); })
            << '\n';
    }

    auto shown = window({large}, settings, dialogs);
    shown->resize(1100, 650);
    shown->show();
    QCoreApplication::processEvents();
    int column = 0;
    out << "500 pupils, median of " << runs << " (ms)\n";
    out << "  Actualiser            " << timed(runs, [&] { shown->actualiser(); }) << '\n';
    out << "  sort by a column      "
        << timed(runs, [&] { shown->table()->sortByColumn(column++ % 6, Qt::AscendingOrder); })
        << '\n';
    int row = 0;
    out << "  choose a pupil        "
        << timed(runs, [&] { shown->table()->selectRow(row++ * 37 % 500); }) << '\n';
    return 0;
}
