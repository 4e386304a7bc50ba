// SPDX-FileCopyrightText: 2026-2027 Tivrel
// SPDX-License-Identifier: GPL-3.0-or-later
// The teacher's window from launch to its first paint with data, for a class
// of 30 pupils with a full year each, the same class with a year of detail
// of every sum answered, and 500 pupils, against a bare Qt window of the
// same size started the same way; then, for 500 pupils, what a click costs:
// reading the class again, sorting, choosing a pupil.
//   bench_teacher [runs]       prints one line per figure, medians in ms
// Each start is a new process, timed from just before it is started until
// the first paint of the window with the class in it.
#include "players/detail.h"
#include "players/pupilfile.h"
#include "teacher/silentdialogs.h"
#include "teacher/teacherwindow.h"

#include <QApplication>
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

// A school year of series: four a school day from September to today,
// moving up every twenty series or so.
void writeClass(const QString &dir, int pupils)
{
    QDir().mkpath(dir);
    for (int p = 0; p < pupils; ++p) {
        QByteArray results;
        int level = 1;
        int count = 0;
        for (QDate day(2025, 9, 1); day <= QDate(2026, 6, 30); day = day.addDays(1)) {
            if (day.dayOfWeek() > 5)
                continue;
            for (int s = 0; s < 4; ++s, ++count) {
                const bool up = (count + p) % 20 == 19 && level < 16;
                results += players::resultLine(day, level, up ? 11 : 3 + (count + p) % 6) + '\n';
                level += up;
            }
        }
        QFile f(dir + QStringLiteral("Élève %1").arg(p, 3, 10, QLatin1Char('0')));
        if (!f.open(QIODevice::WriteOnly))
            qFatal("cannot write the class");
        f.write(QByteArray("Ton niveau :\n") + QByteArray::number(level) +
                "\nTes r\xc3\xa9sultats :\n" + results);
    }
}

// A school year of detail beside each pupil's file: ten series a school day
// of 25 problems, with peeks and wrong answers here and there.
void writeDetail(const QString &dir, int pupils)
{
    QDir().mkpath(dir + QStringLiteral(".detail"));
    for (int p = 0; p < pupils; ++p) {
        QByteArray bytes = QByteArray(players::detailHeading) + '\n';
        int count = 0;
        for (QDate day(2025, 9, 1); day <= QDate(2026, 6, 30); day = day.addDays(1)) {
            if (day.dayOfWeek() > 5)
                continue;
            for (int s = 0; s < 10; ++s, ++count) {
                players::SeriesDetail series{day, 1 + (count / 140) % 16, {}};
                for (int i = 0; i < 25; ++i) {
                    const int k = count * 25 + i + p;
                    series.problems.append({1 + k % 34, k % 7 == 0 ? 1 + k % 3 : 0, k % 11 != 0,
                                            800 + (k * 37) % 5000});
                }
                bytes += players::detailLine(series) + '\n';
            }
        }
        QFile f(
            players::detailPath(dir, QStringLiteral("Élève %1").arg(p, 3, 10, QLatin1Char('0'))));
        if (!f.open(QIODevice::WriteOnly))
            qFatal("cannot write the detail");
        f.write(bytes);
    }
}

std::unique_ptr<teacher::TeacherWindow> window(const QString &dir, QSettings &settings,
                                               teacher::SilentDialogs &dialogs)
{
    teacher::TeacherServices services;
    services.today = [] { return QDate(2026, 6, 30); };
    services.dialogs = &dialogs;
    services.ownDataDir = dir;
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
    const QString dir = QString::fromLocal8Bit(argv[3]);
    QSettings settings(dir + QStringLiteral("../bilan.conf"), QSettings::IniFormat);
    teacher::SilentDialogs dialogs;
    std::unique_ptr<QWidget> shown =
        bare ? std::make_unique<QWidget>() : window(dir, settings, dialogs);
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
QString launch(const QString &self, const char *mode, const QString &dir, int runs)
{
    QList<double> times;
    QList<double> cpu;
    QList<double> sums;
    for (int i = 0; i < runs; ++i) {
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("BENCH_T0"), QString::number(nowNs()));
        process.setProcessEnvironment(env);
        process.start(self, {QStringLiteral("child"), QString::fromLatin1(mode), dir});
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
    const QString large = home.path() + QStringLiteral("/500/");
    const QString detailed = home.path() + QStringLiteral("/30-detail/");
    writeClass(small, 30);
    writeClass(detailed, 30);
    writeDetail(detailed, 30);
    writeClass(large, 500);
    const QString self = QCoreApplication::applicationFilePath();
    QTextStream out(stdout);
    out << "launch to first paint, median of " << runs << " starts\n";
    out << "  bare Qt window        " << launch(self, "bare", small, runs) << '\n';
    out << "  window, 30 pupils     " << launch(self, "window", small, runs) << '\n';
    out << "  window, 30 pupils and a year of detail each "
        << launch(self, "window", detailed, runs) << '\n';
    out << "  window, 500 pupils    " << launch(self, "window", large, runs) << '\n';

    QSettings settings(home.path() + QStringLiteral("/bilan.conf"), QSettings::IniFormat);
    teacher::SilentDialogs dialogs;
    auto shown = window(large, settings, dialogs);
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
