// calcul-mental-bilan: the class report a teacher reads and prints, built
// from every file the program can meet, and never a byte changed in the
// pupils' files.
#include "chart.h"
#include "pdf.h"
#include "report.h"
#include "text.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

class TestBilan : public QObject
{
    Q_OBJECT
private slots:
    void resultLines_data();
    void resultLines();
    void summaryOfEachFile_data();
    void summaryOfEachFile();
    void numbersOfAFixtureClass();
    void tableAndCsvOfAClass();
    void namesAreSafeInTableAndCsv_data();
    void namesAreSafeInTableAndCsv();
    void entriesThatCannotBeReadGiveQuestionMarks();
    void placeLabels_data();
    void placeLabels();
    void aClassFromSeveralPlaces();
    void historyOfOnePupil();
    void pdfOfTheClassDrawsEachPupil();
    void pdfOfOnePupil();
    void commandsOnAnEmptyDataDirectory();
    void pdfIsNeverWrittenAmongThePupilsFiles();
    void missingDataDirectoryIsReportedNotCreated();
    void helpAndUnknownOptions();
};

namespace {
const QByteArray subPath = "/Apps_Tivrel/Eleves/ZEKO1/";
const QDate today(2026, 12, 16);
const QByteArray levelHeading = "Ton niveau :";
const QByteArray resultsHeading = "Tes r\xc3\xa9sultats :";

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

QByteArray fileOf(const QList<QByteArray> &lines, const char *end = "\n")
{
    QByteArray bytes;
    for (const auto &line : lines)
        bytes += line + end;
    return bytes;
}

QByteArray seriesLine(const QDate &date, int level, int points)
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
const QList<std::tuple<int, int, int>> leasSeries{
    {20, 1, 4}, {10, 1, 12}, {7, 2, 0}, {6, 2, 20}, {0, 3, 7}};

// The fixture class: Léa, whose drawing the PDF tests measure; zoé, without
// series; Émile, whose level line is junk; Max, with 10,000 series; and
// seven newcomers, so that the drawings take two pages.
void writeClass(const Home &home)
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
QMap<QByteArray, QByteArray> snapshot(const QByteArray &dir)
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

Run runBilan(const QString &home, const QStringList &arguments = {})
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home);
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(BILAN_COMMAND), arguments);
    Run run;
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit)
        return run;
    run.exitCode = process.exitCode();
    run.out = process.readAllStandardOutput();
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

Run runBilan(const Home &home, const QStringList &arguments = {})
{
    return runBilan(home.dir.path(), arguments);
}

// The pages of a PDF as pictures, as poppler draws them.
constexpr int dpi = 100;

QList<QImage> render(const QString &pdf)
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

int px(double mm)
{
    return qRound(mm * dpi / 25.4);
}

bool near(QColor a, const QColor &b)
{
    return qAbs(a.red() - b.red()) + qAbs(a.green() - b.green()) + qAbs(a.blue() - b.blue()) < 60;
}

bool isBar(const QImage &page, int x, int y)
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
QList<MeasuredBar> barsIn(const QImage &page, const QRectF &panel)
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

bool colourNear(const QImage &page, const QColor &colour, const QPointF &mm, int slack)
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
void checkLeasDrawing(const QImage &page, const QRectF &area)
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
QList<QImage> fixtureClassPdf(bool leaAlone)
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
} // namespace

void TestBilan::resultLines_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<bool>("counts");
    QTest::addColumn<QDate>("date");
    QTest::addColumn<int>("level");
    QTest::addColumn<int>("points");

    QTest::newRow("as recorded") << QByteArray("5-3-12 -> Niveau 1 : 12 points.") << true
                                 << QDate(2012, 3, 5) << 1 << 12;
    QTest::newRow("two-digit day and month") << QByteArray("25-12-09 -> Niveau 16 : 31 points.")
                                             << true << QDate(2009, 12, 25) << 16 << 31;
    QTest::newRow("level 17 after the last level")
        << QByteArray("1-1-10 -> Niveau 17 : 10 points.") << true << QDate(2010, 1, 1) << 17 << 10;
    QTest::newRow("no such day, still a series")
        << QByteArray("31-2-12 -> Niveau 2 : 5 points.") << true << QDate() << 2 << 5;
    QTest::newRow("no full stop") << QByteArray("5-3-12 -> Niveau 1 : 12 points") << false
                                  << QDate() << 0 << 0;
    QTest::newRow("heading") << resultsHeading << false << QDate() << 0 << 0;
    QTest::newRow("empty") << QByteArray() << false << QDate() << 0 << 0;
    QTest::newRow("year of four digits")
        << QByteArray("5-3-2012 -> Niveau 1 : 12 points.") << false << QDate() << 0 << 0;
    QTest::newRow("leading blank")
        << QByteArray(" 5-3-12 -> Niveau 1 : 12 points.") << false << QDate() << 0 << 0;
    QTest::newRow("points past 32 bits")
        << QByteArray("5-3-12 -> Niveau 1 : 99999999999 points.") << false << QDate() << 0 << 0;
    QTest::newRow("invalid UTF-8 in it")
        << QByteArray("5-3-12 -> Niveau 1 : 12 points.\xff") << false << QDate() << 0 << 0;
    QTest::newRow("Arabic-Indic digits")
        << QByteArray("\xd9\xa5-3-12 -> Niveau 1 : 12 points.") << false << QDate() << 0 << 0;
}

void TestBilan::resultLines()
{
    QFETCH(QByteArray, line);
    QFETCH(bool, counts);
    QFETCH(QDate, date);
    QFETCH(int, level);
    QFETCH(int, points);

    const auto series = bilan::parseSeries(line);
    QCOMPARE(series.has_value(), counts);
    if (series) {
        QCOMPARE(series->date, date);
        QCOMPARE(series->level, level);
        QCOMPARE(series->points, points);
    }
}

void TestBilan::summaryOfEachFile_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // level, series, last date, best, last, series in the last seven days
    QTest::addColumn<QStringList>("columns");
    QTest::addColumn<bool>("noted");

    const QByteArray fresh = fileOf({levelHeading, "1", resultsHeading});
    const QList<QByteArray> played = {levelHeading, "2", resultsHeading,
                                      "5-3-12 -> Niveau 1 : 12 points.",
                                      "6-3-12 -> Niveau 2 : 4 points."};
    const QStringList playedColumns{"2", "2", "06/03/2012", "12", "4", "0"};

    QTest::newRow("newly registered") << fresh << QStringList{"1", "0", "", "", "", "0"} << false;
    QTest::newRow("two series") << fileOf(played) << playedColumns << false;
    QTest::newRow("CRLF line ends") << fileOf(played, "\r\n") << playedColumns << false;
    QTest::newRow("CR line ends") << fileOf(played, "\r") << playedColumns << false;
    QTest::newRow("no line end at the end") << fileOf(played).chopped(1) << playedColumns << false;
    QTest::newRow("level 17 as stored")
        << fileOf({levelHeading, "17", resultsHeading, "1-1-10 -> Niveau 16 : 11 points."})
        << QStringList{"17", "1", "01/01/2010", "11", "11", "0"} << false;
    QTest::newRow("junk level, series still counted")
        << fileOf({levelHeading, "deux", resultsHeading, "5-3-12 -> Niveau 1 : 3 points."})
        << QStringList{"?", "1", "05/03/2012", "3", "3", "0"} << true;
    QTest::newRow("empty level line") << fileOf({levelHeading, "", resultsHeading})
                                      << QStringList{"?", "0", "", "", "", "0"} << true;
    QTest::newRow("level with invalid UTF-8") << fileOf({levelHeading, "1\xff", resultsHeading})
                                              << QStringList{"?", "0", "", "", "", "0"} << true;
    QTest::newRow("one line only")
        << fileOf({levelHeading}) << QStringList{"?", "0", "", "", "", "0"} << true;
    QTest::newRow("empty file") << QByteArray() << QStringList{"?", "0", "", "", "", "0"} << true;
    QTest::newRow("edited down, then one series")
        << fileOf({levelHeading, "3", "7-3-12 -> Niveau 3 : 8 points."})
        << QStringList{"3", "1", "07/03/2012", "8", "8", "0"} << false;
    QTest::newRow("best before last, junk between")
        << fileOf({levelHeading, "4", resultsHeading, "1-2-12 -> Niveau 3 : 15 points.", "hello",
                   "", "2-2-12 -> Niveau 4 : 12 points", "3-2-12 -> Niveau 4 : 2 points."})
        << QStringList{"4", "2", "03/02/2012", "15", "2", "0"} << false;
    QTest::newRow("invalid UTF-8 heading and line")
        << fileOf({"Ton niveau \xe9:", "5", "Tes r\xe9sultats :", "8-3-12 -> Niveau 5 : 6 points.",
                   "\xc3\x28 -> Niveau 5 : 9 points."})
        << QStringList{"5", "1", "08/03/2012", "6", "6", "0"} << false;
    QTest::newRow("last series on no real day")
        << fileOf({levelHeading, "2", resultsHeading, "30-2-12 -> Niveau 2 : 6 points."})
        << QStringList{"2", "1", "?", "6", "6", "0"} << false;
    QTest::newRow("the last seven days, today included")
        << fileOf({levelHeading, "3", resultsHeading, seriesLine(today.addDays(-7), 2, 1),
                   seriesLine(today.addDays(-6), 2, 2), seriesLine(today, 3, 3),
                   seriesLine(today.addDays(1), 3, 4)})
        << QStringList{"3", "4", "17/12/2026", "4", "4", "2"} << false;

    // A pupil who has played for years: 100,000 lines.
    QList<QByteArray> huge = {levelHeading, "16", resultsHeading};
    while (huge.size() < 99999) {
        const int points = 1 + huge.size() % 20;
        huge.append("12-9-15 -> Niveau 16 : " + QByteArray::number(points) + " points.");
    }
    huge[50000] = "1-6-14 -> Niveau 12 : 40 points.";
    huge.append("31-12-99 -> Niveau 16 : 3 points.");
    QTest::newRow("100,000 lines")
        << fileOf(huge) << QStringList{"16", "99997", "31/12/2099", "40", "3", "0"} << false;
}

void TestBilan::summaryOfEachFile()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, columns);
    QFETCH(bool, noted);

    Home home;
    home.write(QStringLiteral("L\u00e9a"), bytes);
    const auto before = snapshot(home.rawDataDir());

    const bilan::ClassReport report = bilan::readClass({home.dataDir()});
    QCOMPARE(report.pupils.size(), 1);
    const bilan::Pupil &pupil = report.pupils[0];
    QCOMPARE(bilan::classCells(pupil, false, today, bilan::DateForm::French),
             QStringList{QStringLiteral("L\u00e9a")} + columns);
    QCOMPARE(pupil.note.isEmpty(), !noted);
    if (noted)
        QVERIFY2(pupil.note.startsWith(QStringLiteral("\u00ab L\u00e9a \u00bb : ")),
                 qPrintable(pupil.note));
    QCOMPARE(snapshot(home.rawDataDir()), before);
}

void TestBilan::numbersOfAFixtureClass()
{
    Home home;
    writeClass(home);
    const auto before = snapshot(home.rawDataDir());

    const bilan::ClassReport report = bilan::readClass({home.dataDir()});
    QStringList names;
    QMap<QString, QStringList> rows;
    for (const bilan::Pupil &pupil : report.pupils) {
        names.append(pupil.name);
        rows.insert(pupil.name, bilan::classCells(pupil, false, today, bilan::DateForm::Iso));
    }
    // French order: accents and case do not count.
    QCOMPARE(names,
             (QStringList{"\u00c9l\u00e8ve 1", "\u00c9l\u00e8ve 2", "\u00c9l\u00e8ve 3",
                          "\u00c9l\u00e8ve 4", "\u00c9l\u00e8ve 5", "\u00c9l\u00e8ve 6",
                          "\u00c9l\u00e8ve 7", "\u00c9mile", "L\u00e9a", "Max", "zo\u00e9"}));
    QCOMPARE(rows["L\u00e9a"], (QStringList{"L\u00e9a", "4", "5", "2026-12-16", "20", "7", "2"}));
    QCOMPARE(rows["zo\u00e9"], (QStringList{"zo\u00e9", "1", "0", "", "", "", "0"}));
    QCOMPARE(rows["\u00c9mile"],
             (QStringList{"\u00c9mile", "?", "1", "2012-03-05", "3", "3", "0"}));
    // Twenty series a day up to yesterday: six days of them in the last seven.
    QCOMPARE(rows["Max"], (QStringList{"Max", "16", "10000", "2026-12-15", "31", "3", "120"}));
    QCOMPARE(report.pupils[names.indexOf("Max")].series[5000].level, 9);

    const auto lea = bilan::pupilsNamed(report, QStringLiteral("L\u00e9a"));
    QCOMPARE(lea.size(), 1);
    QCOMPARE(bilan::historyRows(lea[0], false, bilan::DateForm::French),
             (QList<QStringList>{{"26/11/2026", "1", "4", "non"},
                                 {"06/12/2026", "1", "12", "oui"},
                                 {"09/12/2026", "2", "0", "non"},
                                 {"10/12/2026", "2", "20", "oui"},
                                 {"16/12/2026", "3", "7", "non"}}));
    QCOMPARE(snapshot(home.rawDataDir()), before);
}

void TestBilan::tableAndCsvOfAClass()
{
    Home home;
    home.write(QStringLiteral("L\u00e9a"),
               fileOf({levelHeading, "2", resultsHeading, "5-3-12 -> Niveau 1 : 12 points.",
                       "6-3-12 -> Niveau 2 : 4 points."}));
    home.write(QStringLiteral("zo\u00e9"), fileOf({levelHeading, "1", resultsHeading}));
    home.write(
        QStringLiteral("\u00c9mile"),
        fileOf({levelHeading, "x", resultsHeading, "9-3-12 -> Niveau 1 : 7 points."}, "\r\n"));
    home.write(QStringLiteral("Dupont, \"Jo\"; fils"),
               fileOf({levelHeading, "10", resultsHeading, "10-3-12 -> Niveau 10 : 10 points."}));
    QDir().mkpath(home.dataDir() + QStringLiteral(".verrous"));
    const auto before = snapshot(home.rawDataDir());

    const Run table = runBilan(home);
    QCOMPARE(table.exitCode, 0);
    // Names line up on the left, numbers on the right; "-" where a pupil has
    // no series yet, "?" for a level that cannot be read. The series are
    // years old: none in the last seven days.
    QCOMPARE(
        table.text(),
        QString::fromUtf8(
            R"(Élève               Niveau  Séries  Dernière série  Meilleurs points  Derniers points  Séries en 7 jours
------------------  ------  ------  --------------  ----------------  ---------------  -----------------
Dupont, "Jo"; fils      10       1  10/03/2012                    10               10                  0
Émile                    ?       1  09/03/2012                     7                7                  0
Léa                      2       2  06/03/2012                    12                4                  0
zoé                      1       0  -                              -                -                  0
)"));
    QCOMPARE(table.err, QStringLiteral("calcul-mental-bilan : \u00ab \u00c9mile \u00bb : la "
                                       "deuxi\u00e8me ligne n'est pas un niveau\n"));

    const Run csv = runBilan(home, {QStringLiteral("--csv")});
    QCOMPARE(csv.exitCode, 0);
    QCOMPARE(csv.text(),
             QStringLiteral("\u00c9l\u00e8ve,Niveau,S\u00e9ries,Derni\u00e8re s\u00e9rie,"
                            "Meilleurs points,Derniers points,S\u00e9ries en 7 jours\r\n"
                            "\"Dupont, \"\"Jo\"\"; fils\",10,1,2012-03-10,10,10,0\r\n"
                            "\u00c9mile,?,1,2012-03-09,7,7,0\r\n"
                            "L\u00e9a,2,2,2012-03-06,12,4,0\r\n"
                            "zo\u00e9,1,0,,,,0\r\n"));

    // What a French spreadsheet opens without asking: a byte-order mark,
    // semicolons, the comma left alone and the semicolon quoted.
    const Run sheet = runBilan(home, {QStringLiteral("--tableur")});
    QCOMPARE(sheet.exitCode, 0);
    QVERIFY(sheet.out.startsWith("\xef\xbb\xbf\xc3\x89l\xc3\xa8ve;Niveau;S\xc3\xa9ries;"));
    QVERIFY2(sheet.text().contains(
                 QStringLiteral("\r\n\"Dupont, \"\"Jo\"\"; fils\";10;1;2012-03-10;10;10;0\r\n"
                                "\u00c9mile;?;1;2012-03-09;7;7;0\r\n")),
             sheet.out.constData());

    QCOMPARE(snapshot(home.rawDataDir()), before);
}

void TestBilan::namesAreSafeInTableAndCsv_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("shown"); // in the table and in the CSV's cell
    QTest::addColumn<QString>("csvCell");

    QTest::newRow("formula") << "=HYPERLINK(\"x\")"
                             << "=HYPERLINK(\"x\")"
                             << "\"'=HYPERLINK(\"\"x\"\")\"";
    QTest::newRow("plus") << "+33 6"
                          << "+33 6"
                          << "'+33 6";
    QTest::newRow("minus") << "-2+3"
                           << "-2+3"
                           << "'-2+3";
    QTest::newRow("at") << "@SOMME(A1)"
                        << "@SOMME(A1)"
                        << "'@SOMME(A1)";
    QTest::newRow("a negative number stays a number") << "-5"
                                                      << "-5"
                                                      << "-5";
    QTest::newRow("sign inside") << "Jean-Paul"
                                 << "Jean-Paul"
                                 << "Jean-Paul";
    QTest::newRow("escape sequence that clears a terminal") << "Zo\x1b[2J"
                                                            << "Zo\\x1B[2J"
                                                            << "Zo\\x1B[2J";
    QTest::newRow("line feed") << "Jo\nLe"
                               << "Jo\\x0ALe"
                               << "Jo\\x0ALe";
    QTest::newRow("carriage return and tab") << "Tom\r\t"
                                             << "Tom\\x0D\\x09"
                                             << "Tom\\x0D\\x09";
    QTest::newRow("right-to-left override") << QStringLiteral("L\u202eaxe.exe") << "L\\u202Eaxe.exe"
                                            << "L\\u202Eaxe.exe";
    QTest::newRow("escaped formula keeps its apostrophe") << "=\x07"
                                                          << "=\\x07"
                                                          << "'=\\x07";
}

void TestBilan::namesAreSafeInTableAndCsv()
{
    QFETCH(QString, name);
    QFETCH(QString, shown);
    QFETCH(QString, csvCell);

    bilan::ClassReport report;
    report.pupils.append(bilan::summarise(name, {levelHeading, "1", resultsHeading}));
    const QStringList lines = bilan::classTable(report, today).split(u'\n');
    QCOMPARE(lines.size(), 2 + 1 + 1); // heading, rule, the pupil, nothing after the last end
    QVERIFY2(lines[2].startsWith(shown + QStringLiteral("  ")), qPrintable(lines[2]));

    QCOMPARE(
        bilan::classCsv(report, today, bilan::CsvForm::Rfc4180).section(QStringLiteral("\r\n"), 1),
        csvCell + QStringLiteral(",1,0,,,,0\r\n"));
    QCOMPARE(bilan::classCsv(report, today, bilan::CsvForm::Spreadsheet)
                 .section(QStringLiteral("\r\n"), 1),
             csvCell + QStringLiteral(";1;0;;;;0\r\n"));
}

void TestBilan::entriesThatCannotBeReadGiveQuestionMarks()
{
    Home home;
    home.write(QStringLiteral("Anna"), fileOf({levelHeading, "3", resultsHeading}));
    // A pipe would hold a reader forever, a device would never end.
    QCOMPARE(mkfifo((home.rawDataDir() + "Tube").constData(), 0644), 0);
    QVERIFY(QFile::link(QStringLiteral("/dev/zero"), home.dataDir() + QStringLiteral("Z\u00e9ro")));
    // A name that is not UTF-8 cannot be opened under the name read back, but
    // the teacher sees that it is there.
    const QByteArray badName = home.rawDataDir() + "Bad\xff";
    const int fd = open(badName.constData(), O_WRONLY | O_CREAT, 0644);
    QVERIFY(fd >= 0);
    QCOMPARE(write(fd, "Ton niveau :\n2\n", 15), 15);
    close(fd);
    // Qt cannot remove it under its decoded name when the home goes away.
    const auto removeBadName = qScopeGuard([&] { unlink(badName.constData()); });
    QStringList unreadable{QStringLiteral("Bad\\xFF"), QStringLiteral("Tube"),
                           QStringLiteral("Z\u00e9ro")};
    // Permissions do not stop the superuser, so that case needs another user.
    if (geteuid() != 0) {
        home.write(QStringLiteral("Ferm\u00e9"), fileOf({levelHeading, "1"}));
        QVERIFY(QFile::setPermissions(home.dataDir() + QStringLiteral("Ferm\u00e9"), {}));
        unreadable.insert(1, QStringLiteral("Ferm\u00e9"));
    }
    // What the program's pupil list leaves out, the report leaves out too: a
    // subdirectory and a link that leads nowhere.
    QVERIFY(QDir().mkpath(home.dataDir() + QStringLiteral("Classe B")));
    QVERIFY(QFile::link(home.dataDir() + QStringLiteral("Parti"),
                        home.dataDir() + QStringLiteral("Lien")));
    const auto before = snapshot(home.rawDataDir());

    const Run run = runBilan(home, {QStringLiteral("--csv")});
    QCOMPARE(run.exitCode, 0);
    const QStringList records = run.text().split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    QCOMPARE(records.size(), 1 + 1 + unreadable.size());
    QCOMPARE(records[1], QStringLiteral("Anna,3,0,,,,0"));
    const QStringList notes = run.err.split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(notes.size(), unreadable.size());
    for (qsizetype i = 0; i < unreadable.size(); ++i) {
        QCOMPARE(records[2 + i], unreadable[i] + QStringLiteral(",?,?,?,?,?,?"));
        QVERIFY2(notes[i].startsWith(QStringLiteral("calcul-mental-bilan : \u00ab ") +
                                     unreadable[i] + QStringLiteral(" \u00bb : ")),
                 qPrintable(notes[i]));
    }
    QVERIFY2(notes[0].contains(QStringLiteral("UTF-8")), qPrintable(notes[0]));

    QCOMPARE(snapshot(home.rawDataDir()), before);
}

void TestBilan::placeLabels_data()
{
    QTest::addColumn<QStringList>("dirs");
    QTest::addColumn<QStringList>("labels");

    QTest::newRow("one place needs no label") << QStringList{"/home/lea/A/"} << QStringList{""};
    QTest::newRow("accounts on a server")
        << QStringList{"/home/lea/Apps_Tivrel/Eleves/ZEKO1/", "/home/tom/Apps_Tivrel/Eleves/ZEKO1"}
        << QStringList{"lea", "tom"};
    QTest::newRow("different depths")
        << QStringList{"/srv/classe/", "/home/tom/Apps_Tivrel/Eleves/ZEKO1/"}
        << QStringList{"/srv/classe", "/home/tom/Apps_Tivrel/Eleves/ZEKO1"};
    QTest::newRow("one inside the other")
        << QStringList{"/srv/a/b", "/srv/a/b/c"} << QStringList{"b", "b/c"};
}

void TestBilan::placeLabels()
{
    QFETCH(QStringList, dirs);
    QFETCH(QStringList, labels);
    QCOMPARE(bilan::placeLabels(dirs), labels);
}

void TestBilan::aClassFromSeveralPlaces()
{
    QTemporaryDir server;
    const QString lea = server.path() + QStringLiteral("/lea") + QString::fromLatin1(subPath);
    const QString tom = server.path() + QStringLiteral("/tom") + QString::fromLatin1(subPath);
    QVERIFY(QDir().mkpath(lea) && QDir().mkpath(tom));
    auto write = [](const QString &path, const QByteArray &bytes) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size());
    };
    write(lea + QStringLiteral("Jo"),
          fileOf({levelHeading, "2", resultsHeading, "5-3-12 -> Niveau 1 : 12 points."}));
    write(tom + QStringLiteral("Jo"), fileOf({levelHeading, "1", resultsHeading}));
    write(tom + QStringLiteral("Ali"), fileOf({levelHeading, "3", resultsHeading}));

    // One pupil's name in two places gives two rows, each with its place; a
    // place named twice is read once; a missing one is said, the rest shown.
    const QString missing = server.path() + QStringLiteral("/personne");
    const Run run = runBilan(server.path(),
                             {QStringLiteral("--dossier"), lea, QStringLiteral("--dossier=") + tom,
                              QStringLiteral("--dossier"), lea + QStringLiteral("/."),
                              QStringLiteral("--csv"), QStringLiteral("--dossier"), missing});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.text(), QStringLiteral("\u00c9l\u00e8ve,Dossier,Niveau,S\u00e9ries,Derni\u00e8re "
                                        "s\u00e9rie,Meilleurs points,Derniers points,S\u00e9ries "
                                        "en 7 jours\r\n"
                                        "Ali,tom,3,0,,,,0\r\n"
                                        "Jo,lea,2,1,2012-03-05,12,12,0\r\n"
                                        "Jo,tom,1,0,,,,0\r\n"));
    QCOMPARE(run.err, QStringLiteral("calcul-mental-bilan : le dossier \u00ab %1 \u00bb ne peut "
                                     "pas \u00eatre lu\n")
                          .arg(missing));

    const Run history =
        runBilan(server.path(), {QStringLiteral("--dossier"), lea, QStringLiteral("--dossier"), tom,
                                 QStringLiteral("--eleve"), QStringLiteral("Jo")});
    QCOMPARE(history.exitCode, 0);
    QVERIFY2(history.text().startsWith(QStringLiteral("\u00c9l\u00e8ve : Jo\nDossier : lea\n")),
             history.out.constData());
    QVERIFY2(history.text().contains(QStringLiteral("\n\n\u00c9l\u00e8ve : Jo\nDossier : tom\n")),
             history.out.constData());

    const Run none = runBilan(server.path(), {QStringLiteral("--dossier"), missing});
    QCOMPARE(none.exitCode, 1);
    QVERIFY(none.out.isEmpty());
}

void TestBilan::historyOfOnePupil()
{
    Home home;
    writeClass(home);
    const auto before = snapshot(home.rawDataDir());

    const Run lea = runBilan(home, {QStringLiteral("--eleve"), QStringLiteral("L\u00e9a")});
    QCOMPARE(lea.exitCode, 0);
    QList<QByteArray> lines;
    for (const auto &[daysBefore, level, points] : leasSeries) {
        const QDate date = today.addDays(-daysBefore);
        lines.append(QStringLiteral(" %1  %2  %3  %4  %5")
                         .arg(lines.size() + 1)
                         .arg(date.toString(u"dd/MM/yyyy"))
                         .arg(level, 6)
                         .arg(points, 6)
                         .arg(points >= 10 ? QStringLiteral("oui") : QStringLiteral("non"))
                         .toUtf8());
    }
    QCOMPARE(lea.out, "\xc3\x89l\xc3\xa8ve : L\xc3\xa9"
                      "a\nNiveau : 4\nS\xc3\xa9ries : 5\n\n"
                      "N\xc2\xb0  Date        Niveau  Points  Passe au niveau suivant\n"
                      "--  ----------  ------  ------  -----------------------\n" +
                          fileOf(lines));

    const Run csv = runBilan(home, {QStringLiteral("--eleve=Max"), QStringLiteral("--csv")});
    QCOMPARE(csv.exitCode, 0);
    const QStringList records = csv.text().split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    QCOMPARE(records.size(), 1 + 10000);
    QCOMPARE(records[0], QStringLiteral("Date,Niveau,Points,Passe au niveau suivant"));
    QCOMPARE(records[5001], QStringLiteral("2026-04-10,9,31,oui"));

    const Run fresh = runBilan(home, {QStringLiteral("--eleve"), QStringLiteral("zo\u00e9")});
    QCOMPARE(fresh.exitCode, 0);
    QVERIFY2(fresh.text().endsWith(QStringLiteral("S\u00e9ries : 0\nAucune s\u00e9rie "
                                                  "enregistr\u00e9e.\n")),
             fresh.out.constData());

    const Run nobody = runBilan(home, {QStringLiteral("--eleve"), QStringLiteral("lea")});
    QCOMPARE(nobody.exitCode, 1);
    QVERIFY(nobody.out.isEmpty());
    QVERIFY2(nobody.err.contains(QStringLiteral("\u00ab lea \u00bb")), qPrintable(nobody.err));
    QCOMPARE(snapshot(home.rawDataDir()), before);
}

void TestBilan::pdfOfTheClassDrawsEachPupil()
{
    const QList<QImage> pages = fixtureClassPdf(false);
    // The table, then ten drawings a page for eleven pupils.
    QCOMPARE(pages.size(), 3);
    QVERIFY(qAbs(pages[0].width() - px(210)) <= 1 && qAbs(pages[0].height() - px(297)) <= 1);
    // Léa comes ninth in French order: the ninth card of the first page of
    // drawings.
    checkLeasDrawing(pages[1], bilan::cardChart(8));
    // Max's 10,000 series fit the card as sixty bars, each the mean of a run.
    QCOMPARE(barsIn(pages[1], bilan::chartFrames(bilan::cardChart(9)).points).size(), 60);
    // zoé has no series: no bars in her card, on the last page.
    QCOMPARE(barsIn(pages[2], bilan::chartFrames(bilan::cardChart(0)).points).size(), 0);
}

void TestBilan::pdfOfOnePupil()
{
    const QList<QImage> pages = fixtureClassPdf(true);
    QCOMPARE(pages.size(), 1);
    checkLeasDrawing(pages[0], bilan::pupilChart());
}

void TestBilan::commandsOnAnEmptyDataDirectory()
{
    Home home;
    QVERIFY(QDir().mkpath(home.dataDir()));

    const Run table = runBilan(home);
    QCOMPARE(table.exitCode, 0);
    QCOMPARE(table.text().count(u'\n'), 2);
    QVERIFY(table.text().startsWith(QStringLiteral("\u00c9l\u00e8ve  Niveau")));
    const Run csv = runBilan(home, {QStringLiteral("--csv")});
    QCOMPARE(csv.exitCode, 0);
    QCOMPARE(csv.text().count(QStringLiteral("\r\n")), 1);

    QTemporaryDir out;
    const QString pdf = out.filePath(QStringLiteral("vide.pdf"));
    const Run printed = runBilan(home, {QStringLiteral("--pdf"), pdf});
    QCOMPARE(printed.exitCode, 0);
    QVERIFY(printed.out.isEmpty());
    QCOMPARE(render(pdf).size(), 1);

    const Run nobody = runBilan(home, {QStringLiteral("--eleve"), QStringLiteral("L\u00e9a"),
                                       QStringLiteral("--pdf"), pdf + QStringLiteral("2")});
    QCOMPARE(nobody.exitCode, 1);
    QVERIFY(!QFile::exists(pdf + QStringLiteral("2")));
    QVERIFY(QDir(home.dataDir()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
}

void TestBilan::pdfIsNeverWrittenAmongThePupilsFiles()
{
    Home home;
    writeClass(home);
    const auto before = snapshot(home.rawDataDir());

    for (const QString &target : {home.dataDir() + QStringLiteral("L\u00e9a"),
                                  home.dataDir() + QStringLiteral("bilan.pdf")}) {
        const Run run = runBilan(home, {QStringLiteral("--pdf"), target});
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.contains(QStringLiteral("dossier des \u00e9l\u00e8ves")),
                 qPrintable(run.err));
    }
    QCOMPARE(snapshot(home.rawDataDir()), before);

    // Elsewhere the command writes it, whole.
    QTemporaryDir out;
    const Run run =
        runBilan(home, {QStringLiteral("--eleve"), QStringLiteral("Max"), QStringLiteral("--pdf"),
                        out.filePath(QStringLiteral("max.pdf"))});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(QDir(out.path()).entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("max.pdf")});
    QCOMPARE(render(out.filePath(QStringLiteral("max.pdf"))).size(), 1);
}

void TestBilan::missingDataDirectoryIsReportedNotCreated()
{
    Home home;
    const Run run = runBilan(home);
    QCOMPARE(run.exitCode, 1);
    QVERIFY(run.out.isEmpty());
    QVERIFY2(run.err.contains(QStringLiteral("n'existe pas")), qPrintable(run.err));
    QVERIFY(QDir(home.dir.path()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
}

void TestBilan::helpAndUnknownOptions()
{
    Home home;
    const Run help = runBilan(home, {QStringLiteral("--help")});
    QCOMPARE(help.exitCode, 0);
    QVERIFY2(
        help.text().startsWith(QStringLiteral("Utilisation : calcul-mental-bilan [OPTION]...\n")),
        help.out.constData());
    for (const char *option : {"--pdf FICHIER", "--eleve NOM", "--tableur", "--dossier DIR"})
        QVERIFY2(help.text().contains(QLatin1String(option)), option);

    const Run version = runBilan(home, {QStringLiteral("--version")});
    QCOMPARE(version.exitCode, 0);
    QVERIFY2(QRegularExpression(QStringLiteral("^calcul-mental-bilan [0-9]+\\.[0-9]+\\.[0-9]+\n$"))
                 .match(version.text())
                 .hasMatch(),
             version.out.constData());

    const QList<std::pair<QStringList, QString>> wrong{
        {{QStringLiteral("--tablette")},
         QStringLiteral("option inconnue \u00ab --tablette \u00bb")},
        {{QStringLiteral("--pdf")}, QStringLiteral("\u00ab --pdf \u00bb demande une valeur")},
        {{QStringLiteral("--csv"), QStringLiteral("--tableur")},
         QStringLiteral("une seule sortie")},
        {{QStringLiteral("--\x1b[2J")}, QStringLiteral("\u00ab --\\x1B[2J \u00bb")}};
    for (const auto &[arguments, message] : wrong) {
        const Run run = runBilan(home, arguments);
        QCOMPARE(run.exitCode, 2);
        QVERIFY(run.out.isEmpty());
        QVERIFY2(run.err.contains(message), qPrintable(run.err));
    }
}

QTEST_MAIN(TestBilan)
#include "tst_bilan.moc"
