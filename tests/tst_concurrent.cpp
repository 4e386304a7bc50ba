// SPDX-FileCopyrightText: 2026-2027 Tivrel
// SPDX-License-Identifier: GPL-3.0-or-later
// Two copies of the program recording for the same pupil at the same time:
// every series of both must end up in the file, once.
#include "players/recording.h"
#include "players/store.h"
#include "players/store/pupilfile.h"

#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

constexpr int seriesEach = 300;
const QByteArray resultsHeading = players::resultsHeading;

// Starts a recorder for series 1..seriesEach at a level that tells its lines
// apart; it waits for a line on its input before the first series.
std::unique_ptr<QProcess> startRecorder(const QString &dataDir, const QString &name, int level)
{
    auto process = std::make_unique<QProcess>();
    process->setProgram(QStringLiteral(RECORDER));
    process->setArguments({dataDir, name, QString::number(level), QStringLiteral("1"),
                           QString::number(seriesEach), QStringLiteral("--gate")});
    process->start();
    return process;
}

QByteArray resultOf(int level, int points)
{
    return players::resultLine(QDate(2012, 3, 5), level, points);
}

} // namespace

class TestConcurrent : public QObject
{
    Q_OBJECT
private slots:
    // A memory file system where there is one: flushed to a slow disk, one
    // program's hundreds of series could hold the lock past the other's wait.
    void initTestCase()
    {
        if (QFileInfo(QStringLiteral("/dev/shm")).isWritable())
            qputenv("TMPDIR", "/dev/shm");
    }
    void twoProgramsRecordingLoseNoSeries_data();
    void twoProgramsRecordingLoseNoSeries();
    void windowNeverWritesBackAnOlderLevel_data();
    void windowNeverWritesBackAnOlderLevel();
};

void TestConcurrent::twoProgramsRecordingLoseNoSeries_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<bool>("alias"); // the second program records through a link to the file
    const QByteArray history = "Ton niveau :\n3\n" + resultsHeading + "\n" + resultOf(1, 11) +
                               "\n" + resultOf(2, 10) + "\n";
    QTest::addRow("registered pupil with history") << history << false;
    // The first recording makes the file: both may find none.
    QTest::addRow("no file yet") << QByteArray() << false;
    // Locked by the name typed, two names of one file kept about half the lines.
    QTest::addRow("one file under two names") << history << true;
}

void TestConcurrent::twoProgramsRecordingLoseNoSeries()
{
    QFETCH(QByteArray, before);
    QFETCH(bool, alias);
    QTemporaryDir home;
    const QString dataDir = home.path() + QStringLiteral("/");
    const QString name = QStringLiteral("Léa");
    // The file's lines before the new series: the first recording makes a
    // missing file with the three heading lines.
    const players::Lines earlier = before.isEmpty()
                                       ? players::Lines{players::levelHeading, "?", resultsHeading}
                                       : players::splitLines(before);
    const qsizetype firstResult = earlier.size();
    if (!before.isEmpty())
        players::PupilStore(dataDir).create(name, earlier);

    const QString other = alias ? QStringLiteral("Léo") : name;
    if (alias)
        QVERIFY(QFile::link(name, dataDir + other));

    const auto first = startRecorder(dataDir, name, 1);
    const auto second = startRecorder(dataDir, other, 2);
    for (QProcess *p : {first.get(), second.get()})
        QVERIFY2(p->waitForStarted(30000), qPrintable(p->errorString()));
    // Both are running by now: let them go at once.
    for (QProcess *p : {first.get(), second.get()}) {
        p->write("\n");
        QVERIFY(p->waitForBytesWritten(30000));
    }
    for (QProcess *p : {first.get(), second.get()}) {
        QVERIFY2(p->waitForFinished(100000), qPrintable(p->errorString()));
        QVERIFY2(p->exitStatus() == QProcess::NormalExit && p->exitCode() == 0,
                 p->readAllStandardError().constData());
        QCOMPARE(p->readAllStandardOutput().count('\n'), seriesEach);
    }

    const players::Lines lines = players::readLines(players::pupilPath(dataDir, name));
    QCOMPARE(lines.size(), firstResult + 2 * seriesEach);
    QCOMPARE(lines[0], QByteArray(players::levelHeading));
    QCOMPARE(lines.mid(2, firstResult - 2), earlier.mid(2, firstResult - 2));
    // Each program's series, in the order it recorded them, and nothing else.
    QList<int> next{0, 1, 1};
    int level = 0, turns = 0;
    for (const QByteArray &line : lines.mid(firstResult)) {
        const int previous = level;
        level = line.contains("Niveau 1 :") ? 1 : 2;
        turns += level != previous;
        QCOMPARE(line, resultOf(level, next[level]++));
    }
    QCOMPARE(next[1], seriesEach + 1);
    QCOMPARE(next[2], seriesEach + 1);
    // The level is the one written with the last series.
    QCOMPARE(lines[1], QByteArray::number(level));
    QVERIFY(QFileInfo(players::pupilPath(dataDir, other)).isSymLink() == alias);
    qInfo("%lld lines counted, the two programs took %d turns", qlonglong(lines.size()), turns);
}

void TestConcurrent::windowNeverWritesBackAnOlderLevel_data()
{
    QTest::addColumn<bool>("lowered"); // this window chose "Niveau précédent"
    QTest::addColumn<int>("stored");
    QTest::addRow("other window's level-up kept") << false << 4;
    QTest::addRow("this window's own lowering kept") << true << 2;
}

// Window A loads Léa at level 3, another program records her level-up to
// 4, then A records a series of 1 point: the file said level 3 again.
void TestConcurrent::windowNeverWritesBackAnOlderLevel()
{
    QFETCH(bool, lowered);
    QFETCH(int, stored);
    QTemporaryDir home;
    const QString dataDir = home.path() + QStringLiteral("/");
    const QString name = QStringLiteral("Léa");
    const QString path = players::pupilPath(dataDir, name);
    players::PupilStore(dataDir).create(name, {players::levelHeading, "3", resultsHeading});
    players::Recording windowA;
    windowA.loading(name);
    windowA.loaded(players::identityOf(path), 3);

    QProcess windowB;
    windowB.start(QStringLiteral(RECORDER),
                  {dataDir, name, QStringLiteral("4"), QStringLiteral("10"), QStringLiteral("1")});
    QVERIFY2(windowB.waitForFinished(30000), qPrintable(windowB.errorString()));
    QCOMPARE(windowB.exitCode(), 0);

    const Levels levels =
        windowA.leave(lowered ? Leaving::PreviousLevel : Leaving::OtherPlayer, 3, 1, false);
    windowA.take(dataDir, name, levels.niveau, 1, false, resultOf(levels.played, 1));
    QCOMPARE(windowA.write(dataDir), QStringList());

    QCOMPARE(players::readLines(path),
             (players::Lines{players::levelHeading, QByteArray::number(stored), resultsHeading,
                             resultOf(4, 10), resultOf(3, 1)}));
    QVERIFY(!windowA.owes());
}

QTEST_GUILESS_MAIN(TestConcurrent)
#include "tst_concurrent.moc"
