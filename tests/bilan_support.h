// SPDX-FileCopyrightText: 2026-2027 Tivrel
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the report's suite shares: throwaway homes and the fixture class, the
// command run as a teacher runs it, and its PDF rendered and measured.
#include "bilan/chart.h"
#include "bilan/command.h"
#include "bilan/pdf.h"
#include "bilan/report.h"
#include "otheraccount.h"
#include "players/detail.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace bilantest {

inline const QByteArray subPath = "/Apps_Tivrel/Eleves/ZEKO1/";
inline const QDate today(2026, 12, 16);
inline const QByteArray levelHeading = "Ton niveau :";
inline const QByteArray resultsHeading = "Tes résultats :";

// A throwaway home with the data directory in it.
struct Home
{
    QTemporaryDir dir;
    QString dataDir() const { return dir.path() + QString::fromLatin1(subPath); }
    QByteArray rawDataDir() const { return QFile::encodeName(dir.path()) + subPath; }
    void write(const QString &name, const QByteArray &bytes) const
    {
        QDir().mkpath(dataDir());
        QFile f(dataDir() + name);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            qFatal("cannot write the fixture file");
    }
    // The pupil's detail file: its heading, then these series' lines.
    void writeDetail(const QString &name, const QList<QByteArray> &lines) const
    {
        writeDetailIn(dataDir(), name, lines);
    }
    static void writeDetailIn(const QString &dataDir, const QString &name,
                              const QList<QByteArray> &lines)
    {
        QDir().mkpath(dataDir + QStringLiteral(".detail"));
        QFile f(players::detailPath(dataDir, name));
        QByteArray bytes = QByteArray(players::detailHeading) + '\n';
        for (const QByteArray &line : lines)
            bytes += line + '\n';
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            qFatal("cannot write the fixture detail");
    }
};

inline QByteArray fileOf(const QList<QByteArray> &lines, const char *end = "\n")
{
    QByteArray bytes;
    for (const auto &line : lines)
        bytes += line + end;
    return bytes;
}

inline QByteArray seriesLine(const QDate &date, int level, int points)
{
    return QStringLiteral("%1-%2-%3 -> Niveau %4 : %5 points.")
        .arg(date.day())
        .arg(date.month())
        .arg(date.year() % 100, 2, 10, QLatin1Char('0'))
        .arg(level)
        .arg(points)
        .toLatin1();
}

// Léa's series: (days before today, level, points).
inline const QList<std::tuple<int, int, int>> leasSeries{
    {20, 1, 4}, {10, 1, 12}, {7, 2, 0}, {6, 2, 20}, {0, 3, 7}};

// The fixture class: Léa, whose drawing the PDF tests measure; zoé, without
// series; Émile, whose level line is junk; Max, with 10,000 series; and
// seven newcomers, so that the drawings take two pages.
inline void writeClass(const Home &home)
{
    QList<QByteArray> lea{levelHeading, "4", resultsHeading};
    for (const auto &[daysBefore, level, points] : leasSeries)
        lea.append(seriesLine(today.addDays(-daysBefore), level, points));
    home.write(QStringLiteral("Léa"), fileOf(lea));
    home.write(QStringLiteral("zoé"), fileOf({levelHeading, "1", resultsHeading}));
    home.write(QStringLiteral("Émile"),
               fileOf({levelHeading, "deux", resultsHeading, "5-3-12 -> Niveau 1 : 3 points."}));
    QList<QByteArray> max{levelHeading, "16", resultsHeading};
    for (int i = 0; i < 10000; ++i) {
        // Twenty series a day, the last ones yesterday; level up every 600.
        max.append(seriesLine(today.addDays(-1 - (9999 - i) / 20), qMin(1 + i / 600, 16),
                              i == 5000 ? 31 : i % 21));
    }
    home.write(QStringLiteral("Max"), fileOf(max));
    for (int i = 1; i <= 7; ++i)
        home.write(QStringLiteral("Élève %1").arg(i), fileOf({levelHeading, "1", resultsHeading}));
}

// Every entry of a directory by its raw name, with what would betray a
// change: the bytes of a plain file, its inode and its modification time.
inline QMap<QByteArray, QByteArray> snapshot(const QByteArray &dir)
{
    QMap<QByteArray, QByteArray> entries;
    DIR *d = opendir(dir.constData());
    if (!d)
        return entries;
    while (const dirent *e = readdir(d)) {
        const QByteArray name = e->d_name;
        const QByteArray path = dir + name;
        struct stat st;
        if (name == "." || name == ".." || lstat(path.constData(), &st) != 0)
            continue;
        QByteArray state = QByteArray::number(quint64(st.st_ino)) + ' ' +
                           QByteArray::number(qint64(st.st_mtim.tv_sec)) + '.' +
                           QByteArray::number(qint64(st.st_mtim.tv_nsec)) + ' ' +
                           QByteArray::number(quint32(st.st_mode), 8);
        if (S_ISREG(st.st_mode)) {
            const int fd = open(path.constData(), O_RDONLY);
            char buffer[65536];
            ssize_t n;
            while (fd >= 0 && (n = read(fd, buffer, sizeof buffer)) > 0)
                state.append(buffer, n);
            if (fd >= 0)
                close(fd);
        }
        entries.insert(name, state);
    }
    closedir(d);
    return entries;
}

struct Run
{
    int exitCode = -1;
    QByteArray out;
    QString err;
    QString text() const { return QString::fromUtf8(out); }
};

// The command run in the suite's own process, on that day, for the account
// whose home that is.
inline Run runReport(const QString &home, const QStringList &arguments = {},
                     const QDate &day = today)
{
    Run run;
    bilan::CommandServices services;
    services.today = [day] { return day; };
    services.home = home;
    services.standardOutput = [&run](const QByteArray &bytes) -> std::optional<QString> {
        run.out += bytes;
        return std::nullopt;
    };
    services.standardError = [&run](const QString &text) { run.err += text; };
    run.exitCode = bilan::runCommand(bilan::parseCommandLine(arguments), services);
    return run;
}

inline Run runReport(const Home &home, const QStringList &arguments = {}, const QDate &day = today)
{
    return runReport(home.dir.path(), arguments, day);
}

// The command itself, in a process of its own, as a teacher runs it: for
// what only a process has (exit codes, descriptors, limits, the clock).
// Standard output is read back, or sent to outputFile when one is named.
// Starts the command (or a copy of it) in the process made ready, and waits
// for its end.
inline Run runPrepared(QProcess &process, const QStringList &arguments,
                       const QString &program = QStringLiteral(BILAN_COMMAND))
{
    process.start(program, arguments);
    Run run;
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit)
        return run;
    run.exitCode = process.exitCode();
    run.out = process.readAllStandardOutput();
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

inline Run runBilan(const QString &home, const QStringList &arguments = {},
                    const QString &outputFile = {}, const QString &workingDirectory = {})
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home);
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(workingDirectory.isEmpty() ? home : workingDirectory);
    if (!outputFile.isEmpty())
        process.setStandardOutputFile(outputFile);
    return runPrepared(process, arguments);
}

// The command run as that account, from a child that gives up root.
inline Run runBilanAs(const passwd &account, const QString &home, const QStringList &arguments)
{
    // A copy of the command in a folder the account reaches: the build may
    // lie where only its owner enters (a clone in /root).
    QTemporaryDir bin;
    if (!bin.isValid() || ::chmod(QFile::encodeName(bin.path()).constData(), 0755) != 0)
        return {};
    const QString program = copyRunnableByAll(QStringLiteral(BILAN_COMMAND), bin.path());
    if (program.isEmpty())
        return {};
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home);
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(home);
    const uid_t uid = account.pw_uid;
    const gid_t gid = account.pw_gid;
    process.setChildProcessModifier([uid, gid] {
        if (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0)
            ::_exit(99);
    });
    return runPrepared(process, arguments, program);
}

inline Run runBilan(const Home &home, const QStringList &arguments = {},
                    const QString &outputFile = {}, const QString &workingDirectory = {})
{
    return runBilan(home.dir.path(), arguments, outputFile, workingDirectory);
}

// The pages of a PDF as pictures, as poppler draws them.
inline constexpr int dpi = 100;

inline QList<QImage> render(const QString &pdf)
{
    QProcess process;
    const QString prefix = pdf + QStringLiteral("-page");
    process.start(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QString::number(dpi),
                                               QStringLiteral("-png"), pdf, prefix});
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        qWarning("pdftoppm failed (tools/dev installs poppler-utils): %s",
                 process.readAllStandardError().constData());
    QList<QImage> pages;
    const QFileInfo info(pdf);
    for (const QString &png :
         QDir(info.path())
             .entryList({info.fileName() + QStringLiteral("-page-*.png")}, QDir::Files, QDir::Name))
        pages.append(QImage(info.path() + u'/' + png).convertToFormat(QImage::Format_RGB32));
    return pages;
}

// The text of a PDF's pages, its spaces made plain ones.
inline QString pdfText(const QString &pdf)
{
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    if (!text.waitForFinished(60000) || text.exitCode() != 0)
        return {};
    QString page = QString::fromUtf8(text.readAllStandardOutput());
    page.replace(QChar(0x00a0), u' ').replace(QChar(0x202f), u' ');
    return page.simplified();
}

inline int px(double mm)
{
    return qRound(mm * dpi / 25.4);
}

inline bool near(QColor a, const QColor &b)
{
    return qAbs(a.red() - b.red()) + qAbs(a.green() - b.green()) + qAbs(a.blue() - b.blue()) < 60;
}

inline bool isBar(const QImage &page, int x, int y)
{
    const QColor c = page.pixelColor(x, y);
    return near(c, bilan::barColour) || near(c, bilan::levelUpColour);
}

// A column holds a bar when a bar's colour shows in the few rows above the
// floor: the hatching of a bar leaves white between its lines, and its thin
// lines on a card can miss a row or two.
inline bool isBarColumn(const QImage &page, int x, int floor)
{
    for (int y = floor - 8; y <= floor; ++y) {
        if (isBar(page, x, y))
            return true;
    }
    return false;
}

struct MeasuredBar
{
    double centre; // mm from the panel's left edge
    double height; // mm
    bool hatched;  // white shows between the bar's own lines
};

// The bars standing on the bottom edge of a panel, found by their colours.
inline QList<MeasuredBar> barsIn(const QImage &page, const QRectF &panel)
{
    QList<MeasuredBar> bars;
    const int floor = px(panel.bottom()) - 3;
    int x = px(panel.left());
    while (x < px(panel.right())) {
        if (!isBarColumn(page, x, floor)) {
            ++x;
            continue;
        }
        const int first = x;
        while (x < px(panel.right()) && isBarColumn(page, x, floor))
            ++x;
        auto rowHasBar = [&](int y) {
            for (int column = first; column < x; ++column) {
                // The dashed line of ten points crosses the tall bars.
                if (isBar(page, column, y) ||
                    near(page.pixelColor(column, y), bilan::levelUpLineColour))
                    return true;
            }
            return false;
        };
        int top = floor;
        while (top > 0 && rowHasBar(top - 1))
            --top;
        bool hatched = false;
        for (int column = first + 1; column < x - 1; ++column)
            hatched = hatched || near(page.pixelColor(column, floor - 2), Qt::white);
        bars.append({(first + x - 1) / 2.0 * 25.4 / dpi - panel.left(),
                     (px(panel.bottom()) - top) * 25.4 / dpi, hatched});
    }
    return bars;
}

inline bool colourNear(const QImage &page, const QColor &colour, const QPointF &mm, int slack)
{
    const QPoint at(px(mm.x()), px(mm.y()));
    for (int dy = -slack; dy <= slack; ++dy) {
        for (int dx = -slack; dx <= slack; ++dx) {
            if (near(page.pixelColor(at + QPoint(dx, dy)), colour))
                return true;
        }
    }
    return false;
}

// Léa's drawing where its area says, over this span: a bar for the series
// of each run of days (none where the mean is 0), at the mean's height,
// hatched where a series moved her up; the level's steps at levels 1 and 3,
// and a triangle above the level she left at each level-up.
inline void checkLeasDrawing(const QImage &page, const QRectF &area, const bilan::DateSpan &span,
                             int maxBars)
{
    const bilan::ChartFrames frames = bilan::chartFrames(area);
    const bilan::TimeScale time = bilan::timeScale(frames, span, maxBars);
    QMap<qint64, QList<int>> pointsOfBar;
    QMap<qint64, bool> levelUpInBar;
    for (const auto &[daysBefore, level, points] : leasSeries) {
        const qint64 bar = time.barOf(today.addDays(-daysBefore));
        pointsOfBar[bar].append(points);
        levelUpInBar[bar] = levelUpInBar[bar] || points >= 10;
    }
    const QRectF &points = frames.points;
    QList<double> centres, heights;
    QList<bool> hatched;
    for (auto it = pointsOfBar.begin(); it != pointsOfBar.end(); ++it) {
        double mean = 0;
        for (const int p : *it)
            mean += p;
        mean /= double(it->size());
        if (mean == 0)
            continue;
        centres.append(time.slotLeft(it.key()) + time.slotWidth() / 2 - points.left());
        heights.append(mean / 20 * points.height());
        hatched.append(levelUpInBar[it.key()]);
    }
    const QList<MeasuredBar> bars = barsIn(page, points);
    QCOMPARE(bars.size(), centres.size());
    const double tolerance = 3 * 25.4 / dpi;
    for (qsizetype i = 0; i < bars.size(); ++i) {
        QVERIFY2(qAbs(bars[i].centre - centres[i]) < tolerance,
                 qPrintable(QStringLiteral("bar %1 at %2 mm").arg(i).arg(bars[i].centre)));
        QVERIFY2(qAbs(bars[i].height - heights[i]) < tolerance,
                 qPrintable(QStringLiteral("bar %1 is %2 mm high").arg(i).arg(bars[i].height)));
        QCOMPARE(bars[i].hatched, hatched[i]);
    }
    const QRectF &levels = frames.levels;
    const QDate first = today.addDays(-std::get<0>(leasSeries.first()));
    QVERIFY(colourNear(page, bilan::levelColour, {time.x(first), bilan::levelY(levels, 1)}, 2));
    QVERIFY(colourNear(page, bilan::levelColour, {time.x(today), bilan::levelY(levels, 3)}, 2));
    QVERIFY(!colourNear(page, bilan::levelColour, {time.x(today), bilan::levelY(levels, 1)}, 2));
    // The triangles of her two level-ups, and none over her first series.
    const double mark = area.height() < 60 ? 1.6 * 0.7 : 2.4 * 0.7;
    for (const auto &[daysBefore, level, points] : leasSeries) {
        const QPointF centre(time.x(today.addDays(-daysBefore)),
                             bilan::levelY(levels, level) - mark);
        QCOMPARE(colourNear(page, bilan::levelColour, centre, 0), points >= 10);
    }
}

// The fixture class's report as the library writes it, or Léa's page alone,
// rendered.
inline QList<QImage> fixtureClassPdf(bool leaAlone, const bilan::Period &period = {})
{
    Home home;
    writeClass(home);
    const bilan::ClassReport report = bilan::readClass({home.dataDir()});
    QTemporaryDir out;
    const QString pdf = out.filePath(QStringLiteral("bilan.pdf"));
    QFile file(pdf);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    const bool written =
        leaAlone
            ? bilan::writePupilPdf(&file, report, bilan::pupilsNamed(report, QStringLiteral("Léa")),
                                   period, today)
            : bilan::writeClassPdf(&file, report, period, today);
    file.close();
    return written ? render(pdf) : QList<QImage>{};
}

} // namespace bilantest
