#pragma once

// What the report's suite shares: throwaway homes and the fixture class, the
// command run as a teacher runs it, and its PDF rendered and measured.
#include "chart.h"
#include "pdf.h"
#include "report.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace bilantest {

inline const QByteArray subPath = "/Apps_Tivrel/Eleves/ZEKO1/";
inline const QDate today(2026, 12, 16);
inline const QByteArray levelHeading = "Ton niveau :";
inline const QByteArray resultsHeading = "Tes r\xc3\xa9sultats :";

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
    home.write(QStringLiteral("L\u00e9a"), fileOf(lea));
    home.write(QStringLiteral("zo\u00e9"), fileOf({levelHeading, "1", resultsHeading}));
    home.write(QStringLiteral("\u00c9mile"),
               fileOf({levelHeading, "deux", resultsHeading, "5-3-12 -> Niveau 1 : 3 points."}));
    QList<QByteArray> max{levelHeading, "16", resultsHeading};
    for (int i = 0; i < 10000; ++i) {
        // Twenty series a day, the last ones yesterday; level up every 600.
        max.append(seriesLine(today.addDays(-1 - (9999 - i) / 20), qMin(1 + i / 600, 16),
                              i == 5000 ? 31 : i % 21));
    }
    home.write(QStringLiteral("Max"), fileOf(max));
    for (int i = 1; i <= 7; ++i)
        home.write(QStringLiteral("\u00c9l\u00e8ve %1").arg(i),
                   fileOf({levelHeading, "1", resultsHeading}));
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

// Standard output is read back, or sent to outputFile when one is named.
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
    process.start(QStringLiteral(BILAN_COMMAND), arguments);
    Run run;
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit)
        return run;
    run.exitCode = process.exitCode();
    run.out = process.readAllStandardOutput();
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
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

struct MeasuredBar
{
    double centre; // mm from the panel's left edge
    double height; // mm
    QColor colour;
};

// The bars standing on the bottom edge of a panel, found by their colours.
inline QList<MeasuredBar> barsIn(const QImage &page, const QRectF &panel)
{
    QList<MeasuredBar> bars;
    const int floor = px(panel.bottom()) - 3;
    int x = px(panel.left());
    while (x < px(panel.right())) {
        if (!isBar(page, x, floor)) {
            ++x;
            continue;
        }
        const int first = x;
        while (x < px(panel.right()) && isBar(page, x, floor))
            ++x;
        const int centre = (first + x - 1) / 2;
        int top = floor;
        // The dashed line of ten points crosses the tall bars.
        while (top > 0 && (isBar(page, centre, top - 1) ||
                           near(page.pixelColor(centre, top - 1), bilan::levelUpLineColour)))
            --top;
        bars.append({centre * 25.4 / dpi - panel.left(), (px(panel.bottom()) - top) * 25.4 / dpi,
                     page.pixelColor(centre, floor)});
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

// Léa's drawing where its area says: four bars (the series of 0 points has
// none) at their heights and colours, the line of ten points across, and the
// level's steps at levels 1 and 3.
inline void checkLeasDrawing(const QImage &page, const QRectF &area)
{
    const bilan::ChartFrames frames = bilan::chartFrames(area);
    const QRectF &points = frames.points;
    const QList<MeasuredBar> bars = barsIn(page, points);
    QCOMPARE(bars.size(), 4);
    const double slot = points.width() / 5;
    const QList<int> slotOf{0, 1, 3, 4};
    const QList<double> expected{4, 12, 20, 7}; // on a scale of 20
    const double tolerance = 3 * 25.4 / dpi;
    for (qsizetype i = 0; i < bars.size(); ++i) {
        QVERIFY2(qAbs(bars[i].centre - (slotOf[i] + 0.5) * slot) < tolerance,
                 qPrintable(QStringLiteral("bar %1 at %2 mm").arg(i).arg(bars[i].centre)));
        QVERIFY2(qAbs(bars[i].height - expected[i] / 20 * points.height()) < tolerance,
                 qPrintable(QStringLiteral("bar %1 is %2 mm high").arg(i).arg(bars[i].height)));
        QVERIFY(near(bars[i].colour, expected[i] >= 10 ? bilan::levelUpColour : bilan::barColour));
    }
    // Over the empty slot, the line of ten points halfway up.
    bool tenLine = false;
    for (double x = points.left() + 2 * slot; x < points.left() + 3 * slot; x += 0.5)
        tenLine = tenLine || colourNear(page, bilan::levelUpLineColour,
                                        {x, points.bottom() - points.height() / 2}, 1);
    QVERIFY(tenLine);
    const QRectF &levels = frames.levels;
    auto levelAt = [&](int level) {
        return levels.bottom() - (level - 1) / 16.0 * levels.height();
    };
    QVERIFY(colourNear(page, bilan::levelColour, {levels.left() + slot / 2, levelAt(1)}, 2));
    QVERIFY(colourNear(page, bilan::levelColour, {levels.left() + 4.5 * slot, levelAt(3)}, 2));
    QVERIFY(!colourNear(page, bilan::levelColour, {levels.left() + 4.5 * slot, levelAt(1)}, 2));
}
// The fixture class's report as the library writes it, or Léa's page alone,
// rendered.
inline QList<QImage> fixtureClassPdf(bool leaAlone)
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
        leaAlone ? bilan::writePupilPdf(
                       &file, bilan::pupilsNamed(report, QStringLiteral("L\u00e9a")), false, today)
                 : bilan::writeClassPdf(&file, report, today);
    file.close();
    return written ? render(pdf) : QList<QImage>{};
}

} // namespace bilantest
