// SPDX-FileCopyrightText: 2026-2027 Tivrel
// SPDX-License-Identifier: GPL-3.0-or-later
// Handler costs and growth with the size of the pupils' data, measured on the
// real window, shown on a headless screen, with stand-in services. Every
// timed call is followed by one pass of the event loop, so that the repaint
// or the list layout it asks for is part of its cost.
//
// Usage: bench_window OUTPUT.json
// Writes one record per figure: the medians of the wall-clock time and of the
// time on the CPU, in microseconds, the number of timed calls and the paints
// they caused.
#include "engine/gamestate.h"
#include "fakes.h"
#include "players/detail.h"
#include "players/home.h"
#include "players/store.h"
#include "window/services.h"
#include "window/tform1.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QListWidget>
#include <QSignalBlocker>
#include <QTemporaryDir>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <memory>
#include <random>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Counts the paint events delivered anywhere in the application.
class PaintCounter : public QObject
{
public:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
    qint64 paints = 0;
};

struct Figure
{
    double median = 0; // microseconds of wall-clock time
    int runs = 0;
    double paintsPerCall = 0;
    double cpu = 0; // microseconds on the CPU of this thread, the median too
};

// Time on the CPU of the calling thread: what a call costs when other jobs
// on the machine take turns with it.
double threadCpuMicros()
{
    timespec ts;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e6 + ts.tv_nsec / 1e3;
}

PaintCounter *paintCounter = nullptr;

void settle()
{
    QCoreApplication::processEvents();
}

double medianOf(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Times `body` `runs` times, each after an untimed `prepare`.
template <class Prepare, class Body> Figure measure(int runs, Prepare prepare, Body body)
{
    std::vector<double> samples, cpuSamples;
    samples.reserve(runs);
    cpuSamples.reserve(runs);
    qint64 paints = 0;
    for (int i = 0; i < runs; ++i) {
        prepare(i);
        const qint64 before = paintCounter->paints;
        const double cpuStart = threadCpuMicros();
        const auto start = Clock::now();
        body(i);
        const auto end = Clock::now();
        cpuSamples.push_back(threadCpuMicros() - cpuStart);
        paints += paintCounter->paints - before;
        samples.push_back(std::chrono::duration<double, std::micro>(end - start).count());
    }
    return {medianOf(samples), runs, double(paints) / runs, medianOf(cpuSamples)};
}

// A call's figure and its floor's.
struct Pair
{
    Figure figure;
    Figure floor;
};

[[noreturn]] void fatal(const QString &why)
{
    std::fprintf(stderr, "bench_window: %s\n", qPrintable(why));
    std::exit(2);
}

const QDate today(2026, 12, 15);

QByteArray resultLine(int i)
{
    return players::resultLine(today.addDays(-(i % 700)), 1 + i % 16, i % 40);
}

// A pupil's file with the three heading lines and `results` result lines.
QByteArray pupilFileBytes(int results)
{
    players::Lines lines{players::levelHeading, "3", players::resultsHeading};
    for (int i = 0; i < results; ++i)
        lines.append(resultLine(i));
    return players::joinLines(lines);
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        fatal(QStringLiteral("cannot write %1").arg(path));
}

// What replacing a file safely costs at the least: the bytes written to a
// new file, flushed to the disk, and renamed over the old one.
void replaceFile(const QString &path, const QByteArray &bytes)
{
    const QByteArray target = QFile::encodeName(path);
    const QByteArray temporary = target + ".new";
    const int fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0)
        fatal(QStringLiteral("cannot create %1").arg(path));
    for (qsizetype done = 0; done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n <= 0)
            fatal(QStringLiteral("cannot write %1").arg(path));
        done += n;
    }
    if (::fsync(fd) != 0 || ::close(fd) != 0 ||
        ::rename(temporary.constData(), target.constData()) != 0)
        fatal(QStringLiteral("cannot replace %1").arg(path));
}

// Names as a class would have them: first names, some accented or in lower
// case, told apart by a number.
QStringList pupilNames(int count)
{
    static const QStringList first{
        QStringLiteral("Léa"),   QStringLiteral("bruno"),   QStringLiteral("Chloé"),
        QStringLiteral("Émile"), QStringLiteral("Zoé"),     QStringLiteral("adam"),
        QStringLiteral("Inès"),  QStringLiteral("Hugo"),    QStringLiteral("Maëlys"),
        QStringLiteral("Noé"),   QStringLiteral("Jules"),   QStringLiteral("Anaïs"),
        QStringLiteral("Théo"),  QStringLiteral("Camille"), QStringLiteral("Lucas"),
        QStringLiteral("Élodie")};
    std::mt19937 rng(7);
    QStringList names;
    names.reserve(count);
    for (int i = 0; i < count; ++i)
        names.append(QStringLiteral("%1 %2").arg(first[rng() % first.size()]).arg(rng() % 1000000));
    names.removeDuplicates();
    for (int i = 0; names.size() < count; ++i)
        names.append(QStringLiteral("Élève %1").arg(i));
    return names;
}

class Bench
{
public:
    Bench()
    {
        if (!home.isValid())
            fatal(QStringLiteral("no temporary directory"));
        useHome(home.path());
        form = std::make_unique<TForm1>(game, services());
        form->show();
        for (int i = 0; i < 10; ++i)
            settle();
    }

    void useHome(const QString &path) { homePath = path + u'/'; }

    QString dataDir() const { return players::dataDirectory(homePath); }

    // Registers a pupil and starts a series, as a click on "Inscrire",
    // "Jouer" and the start picture do; the series clock is then stopped so
    // that only the calls timed below change the window.
    void startSeries()
    {
        form->components().Edit2->setText(QStringLiteral("Banc"));
        form->Button5Click();
        form->BitBtn1Click();
        form->CommencerClick();
        form->Timer2->stop();
        settle();
    }

    void showPupil(const QString &name)
    {
        QComboBox *chooser = form->components().ComboBox1;
        const QSignalBlocker quiet(chooser);
        chooser->setEditText(name);
    }

    void checkNoErrors(const char *what)
    {
        if (!dialogs.errors.isEmpty())
            fatal(
                QStringLiteral("%1 reported: %2").arg(QLatin1String(what), dialogs.errors.first()));
    }

    QTemporaryDir home;
    QString homePath;
    GameState game;
    FakeDialogs dialogs; // an error report is remembered, so that a figure
                         // taken over failing calls is refused
    std::mt19937 rng{12345};
    qint64 uptime = 0; // the window's clock, in ms, moved by hand
    std::unique_ptr<TForm1> form;

private:
    Services services()
    {
        Services s;
        s.home = [this] { return homePath; };
        s.today = [] { return today; };
        s.uptimeMs = [this] { return uptime; };
        s.randomize = [] {};
        s.draw = [this](quint32 bound) {
            return std::uniform_int_distribution<quint32>(0, bound - 1)(rng);
        };
        s.dialogs = &dialogs;
        s.terminate = [](int) {};
        return s;
    }
};

QJsonArray results;

void record(const QString &name, const Figure &f, const QString &unit = QStringLiteral("us"))
{
    results.append(QJsonObject{{QStringLiteral("name"), name},
                               {QStringLiteral("value"), f.median},
                               {QStringLiteral("unit"), unit},
                               {QStringLiteral("cpu"), f.cpu},
                               {QStringLiteral("runs"), f.runs},
                               {QStringLiteral("paints_per_call"), f.paintsPerCall}});
    std::fprintf(stderr, "  %-22s %11.1f us, on the CPU %11.1f us  (%d runs, %.1f paints each)\n",
                 qPrintable(name), f.median, f.cpu, f.runs, f.paintsPerCall);
}

void requirePaints(const char *what, const Figure &f)
{
    if (f.paintsPerCall < 0.5)
        fatal(QStringLiteral("%1 caused no repaint: the event loop pass does not paint here")
                  .arg(QLatin1String(what)));
}

void handlerCosts(Bench &b)
{
    constexpr int runs = 2000;
    TForm1 &form = *b.form;
    GameState &g = b.game;
    auto &ui = form.components();

    // Floor: an empty widget of the gauge's size asks for a repaint and gets it.
    QWidget empty;
    empty.resize(184, 90);
    empty.show();
    settle();
    const Figure floor = measure(
        runs, [](int) {},
        [&](int) {
            empty.update();
            settle();
        });
    requirePaints("the empty widget", floor);
    record(QStringLiteral("floor.update"), floor);
    empty.hide();

    b.startSeries();
    const Figure proposer = measure(
        runs, [](int) {},
        [&](int) {
            form.proposer();
            settle();
        });
    requirePaints("proposer", proposer);
    record(QStringLiteral("handler.proposer"), proposer);

    auto answerWith = [&](int offset) {
        return [&, offset](int i) {
            form.Timer3->stop();
            g.lespoints = i % 30;
            form.proposer();
            ui.Edit1->setText(QString::number(g.somme + offset));
            settle();
        };
    };
    const auto verify = [&](int) {
        form.verifier();
        settle();
    };
    const Figure right = measure(runs, answerWith(0), verify);
    requirePaints("verifier", right);
    record(QStringLiteral("handler.verifier.right"), right);
    const Figure wrong = measure(runs, answerWith(1), verify);
    requirePaints("verifier", wrong);
    record(QStringLiteral("handler.verifier.wrong"), wrong);
    form.Timer3->stop();

    b.checkNoErrors("the handlers");
}

// The figures of one operation at several sizes, taken in rounds: each round
// takes every size in turn, a few calls of the small ones and one of the
// largest, so that a busier moment of the machine falls on all sizes alike
// and the ratios between sizes stay fair.
struct Sizes
{
    std::vector<int> sizes;
    std::vector<int> callsPerRound;
    int rounds;
};

template <class Prepare, class Body, class FloorPrepare, class FloorBody>
std::vector<Pair> measureSizes(const Sizes &plan, Prepare prepare, Body body,
                               FloorPrepare floorPrepare, FloorBody floorBody)
{
    const size_t n = plan.sizes.size();
    std::vector<std::vector<double>> wall(n), cpu(n), floorWall(n), floorCpu(n);
    std::vector<qint64> paints(n, 0);
    for (int round = 0; round < plan.rounds; ++round) {
        for (size_t s = 0; s < n; ++s) {
            for (int call = 0; call < plan.callsPerRound[s]; ++call) {
                const Figure one = measure(
                    1, [&](int) { prepare(s); }, [&](int) { body(s); });
                wall[s].push_back(one.median);
                cpu[s].push_back(one.cpu);
                paints[s] += qint64(one.paintsPerCall);
                const Figure floor = measure(
                    1, [&](int) { floorPrepare(s); }, [&](int) { floorBody(s); });
                floorWall[s].push_back(floor.median);
                floorCpu[s].push_back(floor.cpu);
            }
        }
    }
    std::vector<Pair> pairs;
    for (size_t s = 0; s < n; ++s) {
        const int runs = int(wall[s].size());
        pairs.push_back({{medianOf(wall[s]), runs, double(paints[s]) / runs, medianOf(cpu[s])},
                         {medianOf(floorWall[s]), runs, 0, medianOf(floorCpu[s])}});
    }
    return pairs;
}

void pupilFiles(Bench &b)
{
    TForm1 &form = *b.form;
    GameState &g = b.game;
    auto &ui = form.components();
    // Back on the entry screen, where the pupil's file is shown. The
    // handlers' answers go with their series; a new series set up and left
    // unplayed leaves the window with no detail to write.
    form.MenuItem6Click();
    form.BitBtn1Click();
    form.MenuItem6Click();
    settle();
    const QString dir = b.dataDir();

    struct Pupil
    {
        QString name, path, floorPath;
        QByteArray bytes, line, after;
    };
    const Sizes plan{{1000, 10000}, {5, 1}, 31};
    std::vector<Pupil> pupils;
    for (const int size : plan.sizes) {
        Pupil p;
        p.name = QStringLiteral("Taille %1").arg(size);
        p.path = players::PupilStore(dir).pathOf(p.name);
        p.floorPath = dir + QStringLiteral(".banc-remplacement-%1").arg(size);
        p.bytes = pupilFileBytes(size);
        p.line = resultLine(size);
        players::Lines recorded = players::splitLines(p.bytes);
        recorded.append(p.line);
        p.after = players::joinLines(recorded);
        writeFile(p.path, p.bytes);
        writeFile(p.floorPath, p.after);
        pupils.push_back(p);
    }
    const auto expectLines = [&](size_t s, int extra, const char *what) {
        if (ui.ListBox1->count() != plan.sizes[s] + extra)
            fatal(QStringLiteral("%1 showed %2 lines of %3")
                      .arg(QLatin1String(what))
                      .arg(ui.ListBox1->count())
                      .arg(plan.sizes[s] + extra));
    };

    // Loading a pupil into an empty list, beside reading the file's bytes.
    // The untimed preparation of each floor checks what the call just did.
    const std::vector<Pair> loads = measureSizes(
        plan,
        [&](size_t s) {
            ui.ListBox1->clear();
            b.showPupil(pupils[s].name);
            settle();
        },
        [&](size_t) {
            form.chargeinfos();
            settle();
        },
        [&](size_t s) { expectLines(s, 3, "chargeinfos"); },
        [&](size_t s) {
            QFile f(pupils[s].path);
            if (!f.open(QIODevice::ReadOnly) || f.readAll().size() != pupils[s].bytes.size())
                fatal(QStringLiteral("cannot read %1").arg(pupils[s].path));
        });

    // Recording one series into the file, shown on the entry screen as it is
    // when a series ends, beside replacing a file safely with the bytes the
    // record writes.
    const std::vector<Pair> saves = measureSizes(
        plan,
        [&](size_t s) {
            writeFile(pupils[s].path, pupils[s].bytes);
            b.showPupil(pupils[s].name);
            form.chargeinfos();
            g.lespoints = 12;
            g.enregistre = 0;
            settle();
        },
        [&](size_t s) {
            form.enregistrer(pupils[s].name, pupils[s].line);
            settle();
        },
        [&](size_t s) {
            expectLines(s, 4, "enregistrer");
            QFile written(pupils[s].path);
            if (!written.open(QIODevice::ReadOnly) || written.readAll() != pupils[s].after)
                fatal(QStringLiteral("enregistrer did not write the expected bytes into %1")
                          .arg(pupils[s].path));
            if (QFile::exists(players::detailPath(dir, pupils[s].name)))
                fatal(QStringLiteral("enregistrer wrote a detail for a series with none"));
        },
        [&](size_t s) { replaceFile(pupils[s].floorPath, pupils[s].after); });

    for (size_t s = 0; s < plan.sizes.size(); ++s) {
        const int size = plan.sizes[s];
        record(QStringLiteral("chargeinfos.%1").arg(size), loads[s].figure);
        record(QStringLiteral("read.%1").arg(size), loads[s].floor);
        record(QStringLiteral("enregistrer.%1").arg(size), saves[s].figure);
        record(QStringLiteral("replace.%1").arg(size), saves[s].floor);
        QFile::remove(pupils[s].path);
        QFile::remove(pupils[s].floorPath);
    }
    b.checkNoErrors("the pupils' files");
}

QByteArray readAll(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        fatal(QStringLiteral("cannot read %1").arg(path));
    return f.readAll();
}

// A school year of detail: ten series of 30 problems on each of the 180
// school days a year from September to June holds (weekdays from September
// on, the holidays left out).
QByteArray schoolYearOfDetail()
{
    QByteArray bytes = QByteArray(players::detailHeading) + '\n';
    std::mt19937 rng(3);
    int days = 0;
    for (QDate day(2025, 9, 1); days < 180; day = day.addDays(1)) {
        if (day.dayOfWeek() > 5)
            continue;
        ++days;
        for (int n = 0; n < 10; ++n) {
            players::SeriesDetail series{day, 1 + int(rng() % 16), {}};
            for (int i = 0; i < 30; ++i)
                series.problems.append({1 + int(rng() % 45), int(rng() % 4), rng() % 5 != 0,
                                        qint64(800 + rng() % 6000)});
            bytes += players::detailLine(series) + '\n';
        }
    }
    return bytes;
}

// Thirty problems answered as a pupil does, a few wrong and some after
// peeks, in the pause's time between them; the series then ends and is
// recorded, and the window keeps its detail.
void playSeries(Bench &b, const QString &name)
{
    TForm1 &form = *b.form;
    GameState &g = b.game;
    auto &ui = form.components();
    b.showPupil(name);
    form.chargeinfos();
    form.BitBtn1Click();
    b.uptime = 1000;
    form.CommencerClick();
    form.Timer2->stop();
    for (int i = 0; i < 30; ++i) {
        for (int peek = 0; peek < i % 3; ++peek)
            form.Image3MouseEnter();
        b.uptime += 1500 + 100 * (i % 7);
        ui.Edit1->setText(QString::number(g.somme + (i % 6 == 5 ? 1 : 0)));
        form.BitBtn5Click();
        b.uptime += 700;
        for (int tick = 0; tick < 7; ++tick)
            form.Timer3Timer();
    }
    form.Timer3->stop();
    for (int tick = 0; tick < 100; ++tick)
        form.Timer2Timer();
    // Back on the entry screen, as the recordings without the detail are.
    form.MenuItem6Click();
    settle();
}

// Recording a series with its detail, into a pupil's file of 10,000 lines
// beside a school year of detail, against the same floor as the recording
// without it.
void seriesEndWithDetail(Bench &b)
{
    TForm1 &form = *b.form;
    GameState &g = b.game;
    const QString dir = b.dataDir();
    const QString name = QStringLiteral("Année 10000");
    const QString path = players::PupilStore(dir).pathOf(name);
    const QString detail = players::detailPath(dir, name);
    const QString floorPath = dir + QStringLiteral(".banc-remplacement-détail");
    const int size = 10000;
    const QByteArray bytes = pupilFileBytes(size);
    const QByteArray line = resultLine(size);
    players::Lines recorded = players::splitLines(bytes);
    recorded.append(line);
    const QByteArray after = players::joinLines(recorded);
    const QByteArray year = schoolYearOfDetail();
    writeFile(path, bytes);
    playSeries(b, name);
    const players::DetailRead played = players::readDetail(dir, name);
    const auto peeked = [](const players::SeriesDetail &series) {
        return std::count_if(series.problems.begin(), series.problems.end(),
                             [](const players::ProblemDetail &p) { return p.regards > 0; });
    };
    if (played.series.size() != 1 || played.series[0].problems.size() != 30 ||
        peeked(played.series[0]) == 0)
        fatal(QStringLiteral("the series played left no detail of 30 problems with peeks"));
    b.checkNoErrors("the series played");

    const Sizes plan{{size}, {1}, 31};
    const std::vector<Pair> saves = measureSizes(
        plan,
        [&](size_t) {
            writeFile(path, bytes);
            writeFile(detail, year);
            b.showPupil(name);
            form.chargeinfos();
            g.lespoints = 12;
            g.enregistre = 0;
            settle();
        },
        [&](size_t) {
            form.enregistrer(name, line);
            settle();
        },
        [&](size_t) {
            if (readAll(path) != after)
                fatal(QStringLiteral("enregistrer did not write the expected bytes into %1")
                          .arg(path));
            const QByteArray now = readAll(detail);
            const QByteArray added = now.sliced(std::min(now.size(), year.size()));
            // The series played, its problems as they were; the level the
            // window keeps was set again by the way back to the entry screen.
            const players::DetailRead read = players::parseDetail(now);
            if (!now.startsWith(year) || added.count('\n') != 1 || !added.endsWith('\n') ||
                read.unreadable != 0 || read.series.last().problems != played.series[0].problems)
                fatal(QStringLiteral("enregistrer did not add one series to %1").arg(detail));
        },
        [&](size_t) { replaceFile(floorPath, after); });
    std::fprintf(stderr, "  a year of detail: %lld bytes\n", qlonglong(year.size()));
    record(QStringLiteral("enregistrer.detail.%1").arg(size), saves[0].figure);
    record(QStringLiteral("replace.detail.%1").arg(size), saves[0].floor);
    QFile::remove(path);
    QFile::remove(detail);
    QFile::remove(floorPath);
    b.checkNoErrors("the series' end with its detail");
}

// Resident memory of this process, and its peak since the last reset, in
// MB.
double residentMB(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        fatal(QStringLiteral("cannot read /proc/self/status"));
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(qstrlen(field)).trimmed().split(' ').first().toDouble() / 1024;
    fatal(QStringLiteral("no %1 in /proc/self/status").arg(QLatin1String(field)));
}

void resetPeak()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (!refs.open(QIODevice::WriteOnly) || refs.write("5") != 1)
        fatal(QStringLiteral("cannot reset the peak of resident memory"));
}

// The worst file the reader accepts: the largest, of the shortest lines.
void largestFile(Bench &b)
{
    TForm1 &form = *b.form;
    auto &ui = form.components();
    const QString name = QStringLiteral("Limite");
    QByteArray bytes = QByteArray(players::levelHeading) + "\n1\n";
    const qsizetype lines = (players::maxPupilFileBytes - bytes.size()) / 2;
    bytes += QByteArray("1\n").repeated(lines);
    writeFile(players::PupilStore(b.dataDir()).pathOf(name), bytes);
    const double before = residentMB("VmRSS:");
    resetPeak();
    const Figure load = measure(
        3,
        [&](int) {
            ui.ListBox1->clear();
            b.showPupil(name);
            settle();
        },
        [&](int) {
            form.chargeinfos();
            settle();
        });
    if (ui.ListBox1->count() != lines + 2)
        fatal(QStringLiteral("the largest file showed %1 lines").arg(ui.ListBox1->count()));
    record(QStringLiteral("chargeinfos.largest"), load);
    const double resident = residentMB("VmRSS:") - before;
    const double peak = residentMB("VmHWM:") - before;
    for (const auto &[kind, mb] : {std::pair{"resident", resident}, {"peak", peak}}) {
        results.append(QJsonObject{
            {QStringLiteral("name"), QStringLiteral("chargeinfos.largest.") + QLatin1String(kind)},
            {QStringLiteral("value"), mb},
            {QStringLiteral("unit"), QStringLiteral("MB")}});
        std::fprintf(stderr, "  %-22s %11.1f MB above the window before\n", kind, mb);
    }
    ui.ListBox1->clear();
    QFile::remove(players::PupilStore(b.dataDir()).pathOf(name));
    b.checkNoErrors("the largest file");
}

void pupilLists(Bench &b)
{
    TForm1 &form = *b.form;
    const Sizes plan{{100, 1000}, {5, 1}, 21};
    std::vector<std::unique_ptr<QTemporaryDir>> homes;
    std::vector<QString> dirs;
    for (const int size : plan.sizes) {
        homes.push_back(std::make_unique<QTemporaryDir>());
        b.useHome(homes.back()->path());
        dirs.push_back(b.dataDir());
        QDir().mkpath(dirs.back());
        const QByteArray bytes = pupilFileBytes(3);
        for (const QString &name : pupilNames(size))
            writeFile(players::PupilStore(dirs.back()).pathOf(name), bytes);
    }

    // Building the list, beside reading the names in the directory.
    const std::vector<Pair> lists = measureSizes(
        plan,
        [&](size_t s) {
            b.useHome(homes[s]->path());
            settle();
        },
        [&](size_t) {
            form.Toutdebut();
            settle();
        },
        [&](size_t s) {
            if (form.components().ComboBox1->count() != plan.sizes[s])
                fatal(QStringLiteral("Toutdebut listed %1 pupils of %2")
                          .arg(form.components().ComboBox1->count())
                          .arg(plan.sizes[s]));
        },
        [&](size_t s) {
            if (QDir(dirs[s]).entryList(QDir::Files, QDir::Unsorted).size() != plan.sizes[s])
                fatal(QStringLiteral("cannot list %1").arg(dirs[s]));
        });
    for (size_t s = 0; s < plan.sizes.size(); ++s) {
        record(QStringLiteral("Toutdebut.%1").arg(plan.sizes[s]), lists[s].figure);
        record(QStringLiteral("listnames.%1").arg(plan.sizes[s]), lists[s].floor);
    }
    b.useHome(b.home.path());
    form.Toutdebut();
    b.checkNoErrors("the pupil list");
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    if (argc != 2)
        fatal(QStringLiteral("usage: bench_window OUTPUT.json"));
    PaintCounter counter;
    paintCounter = &counter;
    app.installEventFilter(&counter);

    Bench bench;
    std::fprintf(stderr, "handler costs (median of each call and the event loop pass after it)\n");
    handlerCosts(bench);
    std::fprintf(stderr, "pupils' files and pupil list\n");
    pupilFiles(bench);
    seriesEndWithDetail(bench);
    largestFile(bench);
    pupilLists(bench);

    QFile out(QString::fromLocal8Bit(argv[1]));
    if (!out.open(QIODevice::WriteOnly))
        fatal(QStringLiteral("cannot write %1").arg(out.fileName()));
    out.write(QJsonDocument(results).toJson());
    return 0;
}
