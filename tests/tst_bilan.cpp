// calcul-mental-bilan: the class overview a teacher reads, built from every
// file the program can meet, and never a byte changed in the pupils' files.
#include "report.h"

#include <QDir>
#include <QFile>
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
    void tableAndCsvOfAClass();
    void lineBreakInANameKeepsOneRowPerPupil();
    void entriesThatCannotBeReadGiveQuestionMarks();
    void missingDataDirectoryIsReportedNotCreated();
    void helpAndUnknownOptions();
};

namespace {
const QByteArray subPath = "/Apps_Tivrel/Eleves/ZEKO1/";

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
    QString out;
    QString err;
};

Run runBilan(const Home &home, const QStringList &arguments = {})
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home.dir.path());
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(BILAN_COMMAND), arguments);
    Run run;
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit)
        return run;
    run.exitCode = process.exitCode();
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

QByteArray fileOf(const QList<QByteArray> &lines, const char *end = "\n")
{
    QByteArray bytes;
    for (const auto &line : lines)
        bytes += line + end;
    return bytes;
}

const QByteArray levelHeading = "Ton niveau :";
const QByteArray resultsHeading = "Tes r\xc3\xa9sultats :";
} // namespace

void TestBilan::resultLines_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<bool>("counts");
    QTest::addColumn<QString>("date");
    QTest::addColumn<int>("level");
    QTest::addColumn<int>("points");

    QTest::newRow("as recorded") << QByteArray("5-3-12 -> Niveau 1 : 12 points.") << true
                                 << "5-3-12" << 1 << 12;
    QTest::newRow("two-digit day and month")
        << QByteArray("25-12-09 -> Niveau 16 : 31 points.") << true << "25-12-09" << 16 << 31;
    QTest::newRow("level 17 after the last level")
        << QByteArray("1-1-10 -> Niveau 17 : 10 points.") << true << "1-1-10" << 17 << 10;
    QTest::newRow("no full stop") << QByteArray("5-3-12 -> Niveau 1 : 12 points") << false << ""
                                  << 0 << 0;
    QTest::newRow("heading") << resultsHeading << false << "" << 0 << 0;
    QTest::newRow("empty") << QByteArray() << false << "" << 0 << 0;
    QTest::newRow("year of four digits")
        << QByteArray("5-3-2012 -> Niveau 1 : 12 points.") << false << "" << 0 << 0;
    QTest::newRow("leading blank")
        << QByteArray(" 5-3-12 -> Niveau 1 : 12 points.") << false << "" << 0 << 0;
    QTest::newRow("points past 32 bits")
        << QByteArray("5-3-12 -> Niveau 1 : 99999999999 points.") << false << "" << 0 << 0;
    QTest::newRow("invalid UTF-8 in it")
        << QByteArray("5-3-12 -> Niveau 1 : 12 points.\xff") << false << "" << 0 << 0;
    QTest::newRow("Arabic-Indic digits")
        << QByteArray("\xd9\xa5-3-12 -> Niveau 1 : 12 points.") << false << "" << 0 << 0;
}

void TestBilan::resultLines()
{
    QFETCH(QByteArray, line);
    QFETCH(bool, counts);
    QFETCH(QString, date);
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
    QTest::addColumn<QStringList>("columns"); // level, series, last date, best, last
    QTest::addColumn<bool>("noted");

    const QByteArray fresh = fileOf({levelHeading, "1", resultsHeading});
    const QList<QByteArray> played = {levelHeading, "2", resultsHeading,
                                      "5-3-12 -> Niveau 1 : 12 points.",
                                      "6-3-12 -> Niveau 2 : 4 points."};
    const QStringList playedColumns{"2", "2", "6-3-12", "12", "4"};

    QTest::newRow("newly registered") << fresh << QStringList{"1", "0", "", "", ""} << false;
    QTest::newRow("two series") << fileOf(played) << playedColumns << false;
    QTest::newRow("CRLF line ends") << fileOf(played, "\r\n") << playedColumns << false;
    QTest::newRow("CR line ends") << fileOf(played, "\r") << playedColumns << false;
    QTest::newRow("no line end at the end") << fileOf(played).chopped(1) << playedColumns << false;
    QTest::newRow("level 17 as stored")
        << fileOf({levelHeading, "17", resultsHeading, "1-1-10 -> Niveau 16 : 11 points."})
        << QStringList{"17", "1", "1-1-10", "11", "11"} << false;
    QTest::newRow("junk level, series still counted")
        << fileOf({levelHeading, "deux", resultsHeading, "5-3-12 -> Niveau 1 : 3 points."})
        << QStringList{"?", "1", "5-3-12", "3", "3"} << true;
    QTest::newRow("empty level line")
        << fileOf({levelHeading, "", resultsHeading}) << QStringList{"?", "0", "", "", ""} << true;
    QTest::newRow("level with invalid UTF-8") << fileOf({levelHeading, "1\xff", resultsHeading})
                                              << QStringList{"?", "0", "", "", ""} << true;
    QTest::newRow("one line only")
        << fileOf({levelHeading}) << QStringList{"?", "0", "", "", ""} << true;
    QTest::newRow("empty file") << QByteArray() << QStringList{"?", "0", "", "", ""} << true;
    QTest::newRow("edited down, then one series")
        << fileOf({levelHeading, "3", "7-3-12 -> Niveau 3 : 8 points."})
        << QStringList{"3", "1", "7-3-12", "8", "8"} << false;
    QTest::newRow("best before last, junk between")
        << fileOf({levelHeading, "4", resultsHeading, "1-2-12 -> Niveau 3 : 15 points.", "hello",
                   "", "2-2-12 -> Niveau 4 : 12 points", "3-2-12 -> Niveau 4 : 2 points."})
        << QStringList{"4", "2", "3-2-12", "15", "2"} << false;
    QTest::newRow("invalid UTF-8 heading and line")
        << fileOf({"Ton niveau \xe9:", "5", "Tes r\xe9sultats :", "8-3-12 -> Niveau 5 : 6 points.",
                   "\xc3\x28 -> Niveau 5 : 9 points."})
        << QStringList{"5", "1", "8-3-12", "6", "6"} << false;

    // A pupil who has played for years: 100,000 lines.
    QList<QByteArray> huge = {levelHeading, "16", resultsHeading};
    while (huge.size() < 99999) {
        const int points = 1 + huge.size() % 20;
        huge.append("12-9-15 -> Niveau 16 : " + QByteArray::number(points) + " points.");
    }
    huge[50000] = "1-6-14 -> Niveau 12 : 40 points.";
    huge.append("31-12-99 -> Niveau 16 : 3 points.");
    QTest::newRow("100,000 lines")
        << fileOf(huge) << QStringList{"16", "99997", "31-12-99", "40", "3"} << false;
}

void TestBilan::summaryOfEachFile()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, columns);
    QFETCH(bool, noted);

    Home home;
    home.write(QStringLiteral("L\u00e9a"), bytes);
    const auto before = snapshot(home.rawDataDir());

    const bilan::ClassOverview overview = bilan::readClass(home.dataDir());
    QCOMPARE(overview.pupils.size(), 1);
    QCOMPARE(bilan::cells(overview.pupils[0]), QStringList{QStringLiteral("L\u00e9a")} + columns);
    QCOMPARE(overview.notes.size(), noted ? 1 : 0);
    if (noted)
        QVERIFY2(overview.notes[0].contains(QStringLiteral("\u00ab L\u00e9a \u00bb")),
                 qPrintable(overview.notes[0]));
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
    home.write(QStringLiteral("Dupont, \"Jo\""),
               fileOf({levelHeading, "10", resultsHeading, "10-3-12 -> Niveau 10 : 10 points."}));
    QDir().mkpath(home.dataDir() + QStringLiteral(".verrous"));
    const auto before = snapshot(home.rawDataDir());

    const Run table = runBilan(home);
    QCOMPARE(table.exitCode, 0);
    // Names line up on the left, numbers on the right; "-" where a pupil has
    // no series yet, "?" for a level that cannot be read.
    QCOMPARE(table.out,
             QString::fromUtf8(
                 R"(Élève         Niveau  Séries  Dernière série  Meilleurs points  Derniers points
------------  ------  ------  --------------  ----------------  ---------------
Dupont, "Jo"      10       1  10-3-12                       10               10
Émile              ?       1  9-3-12                         7                7
Léa                2       2  6-3-12                        12                4
zoé                1       0  -                              -                -
)"));
    QCOMPARE(table.err, QStringLiteral("calcul-mental-bilan : \u00ab \u00c9mile \u00bb : la "
                                       "deuxi\u00e8me ligne n'est pas un niveau\n"));

    const Run csv = runBilan(home, {QStringLiteral("--csv")});
    QCOMPARE(csv.exitCode, 0);
    QCOMPARE(csv.out, QStringLiteral("\u00c9l\u00e8ve,Niveau,S\u00e9ries,Derni\u00e8re s\u00e9rie,"
                                     "Meilleurs points,Derniers points\r\n"
                                     "\"Dupont, \"\"Jo\"\"\",10,1,10-3-12,10,10\r\n"
                                     "\u00c9mile,?,1,9-3-12,7,7\r\n"
                                     "L\u00e9a,2,2,6-3-12,12,4\r\n"
                                     "zo\u00e9,1,0,,,\r\n"));

    QCOMPARE(snapshot(home.rawDataDir()), before);
}

void TestBilan::lineBreakInANameKeepsOneRowPerPupil()
{
    // A file name may hold any character but "/", line breaks included.
    const QList<bilan::PupilSummary> pupils{
        bilan::summarise(QStringLiteral("Jo\nLe"), {levelHeading, "1", resultsHeading}),
        bilan::summarise(QStringLiteral("Tom\r"), {levelHeading, "2", resultsHeading})};

    const QStringList lines = bilan::table(pupils).split(u'\n');
    QCOMPARE(lines.size(), 2 + 2 + 1); // heading, rule, two pupils, nothing after the last end
    QVERIFY2(lines[2].startsWith(QStringLiteral("Jo\ufffdLe ")), qPrintable(lines[2]));
    QVERIFY2(lines[3].startsWith(QStringLiteral("Tom\ufffd ")), qPrintable(lines[3]));

    // CSV keeps the name exactly, quoted.
    QVERIFY(bilan::csv(pupils).endsWith(
        QStringLiteral("\r\n\"Jo\nLe\",1,0,,,\r\n\"Tom\r\",2,0,,,\r\n")));
}

void TestBilan::entriesThatCannotBeReadGiveQuestionMarks()
{
    Home home;
    home.write(QStringLiteral("Anna"), fileOf({levelHeading, "3", resultsHeading}));
    // A pipe would hold a reader forever.
    QCOMPARE(mkfifo((home.rawDataDir() + "Tube").constData(), 0644), 0);
    QStringList unreadable{QStringLiteral("Tube")};
    // Permissions do not stop the superuser, so that case needs another user.
    if (geteuid() != 0) {
        home.write(QStringLiteral("Ferm\u00e9"), fileOf({levelHeading, "1"}));
        QVERIFY(QFile::setPermissions(home.dataDir() + QStringLiteral("Ferm\u00e9"), {}));
        unreadable.prepend(QStringLiteral("Ferm\u00e9"));
    }
    // What the program's pupil list leaves out, the overview leaves out too:
    // a subdirectory, a link that leads nowhere, and a name that is not UTF-8
    // (it cannot be opened under the name read back).
    QVERIFY(QDir().mkpath(home.dataDir() + QStringLiteral("Classe B")));
    QVERIFY(QFile::link(home.dataDir() + QStringLiteral("Parti"),
                        home.dataDir() + QStringLiteral("Lien")));
    const QByteArray badName = home.rawDataDir() + "Bad\xff";
    const int fd = open(badName.constData(), O_WRONLY | O_CREAT, 0644);
    QVERIFY(fd >= 0);
    QCOMPARE(write(fd, "Ton niveau :\n2\n", 15), 15);
    close(fd);
    // Qt cannot remove it under its decoded name when the home goes away.
    const auto removeBadName = qScopeGuard([&] { unlink(badName.constData()); });
    const auto before = snapshot(home.rawDataDir());

    const Run run = runBilan(home, {QStringLiteral("--csv")});
    QCOMPARE(run.exitCode, 0);
    const QStringList records = run.out.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    QCOMPARE(records.size(), 1 + 1 + unreadable.size());
    QCOMPARE(records[1], QStringLiteral("Anna,3,0,,,"));
    const QStringList notes = run.err.split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(notes.size(), unreadable.size());
    for (qsizetype i = 0; i < unreadable.size(); ++i) {
        QCOMPARE(records[2 + i], unreadable[i] + QStringLiteral(",?,?,?,?,?"));
        QVERIFY2(notes[i].startsWith(QStringLiteral("calcul-mental-bilan : \u00ab ") +
                                     unreadable[i] + QStringLiteral(" \u00bb : ")),
                 qPrintable(notes[i]));
    }

    QCOMPARE(snapshot(home.rawDataDir()), before);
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
    QVERIFY2(help.out.startsWith(QStringLiteral("Utilisation : calcul-mental-bilan [--csv]\n")),
             qPrintable(help.out));
    QVERIFY(help.out.contains(QStringLiteral("jamais modifi\u00e9s")));

    const Run version = runBilan(home, {QStringLiteral("--version")});
    QCOMPARE(version.exitCode, 0);
    QVERIFY2(QRegularExpression(QStringLiteral("^calcul-mental-bilan [0-9]+\\.[0-9]+\\.[0-9]+\n$"))
                 .match(version.out)
                 .hasMatch(),
             qPrintable(version.out));

    const Run wrong = runBilan(home, {QStringLiteral("--tableur")});
    QCOMPARE(wrong.exitCode, 2);
    QVERIFY(wrong.out.isEmpty());
    QVERIFY2(wrong.err.contains(QStringLiteral("option inconnue \u00ab --tableur \u00bb")),
             qPrintable(wrong.err));
}

QTEST_GUILESS_MAIN(TestBilan)
#include "tst_bilan.moc"
