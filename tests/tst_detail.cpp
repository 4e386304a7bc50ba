// SPDX-FileCopyrightText: 2026-2027 Tivrel
// SPDX-License-Identifier: GPL-3.0-or-later
// What each problem of a series was, kept in the pupil's detail file: as the
// window gathers it, as the recording writes it, and as it is read back.
#include "fakes.h"
#include "players/detail.h"
#include "players/results.h"
#include "players/store.h"

#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

// Checks the detail file kept beside a pupil's results, from the game window through the recording
// to the reader. The window tests drive a fixture whose clock they set by hand: a series is
// started, answers and pauses alternate, and the end timer or a menu action records it, after
// which the files are compared byte for byte or parsed again. The other tests call the storage
// functions directly on a temporary folder. The helpers must run in playing order, since a
// problem's time is the clock at its answer minus the clock when it was shown. The trash folder is
// shared by the whole run and set up before the first test.
class TestDetail : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void seriesWithPeeksAndWrongAnswersAtThreeCards();
    void detailThatCannotBeWrittenLeavesTheResultLine();
    void seriesOwedKeepsItsDetail();
    void renameAndTrashCarryTheDetail();
    void readerTakesOnlyLinesAsWritten_data();
    void readerTakesOnlyLinesAsWritten();
    void readerRefusesOtherFiles();
    void aSchoolYearStaysSmallAndQuick();
    void fullFileDropsTheOldestSeries();

private:
    QTemporaryDir trashHome; // the account's trash, for the teacher's care
};

namespace {
const QString lea = QStringLiteral("Léa");
const QByteArray heading = QByteArray(players::detailHeading) + '\n';

// A pupil's file with a level and no results yet. It seeds the game and also serves as the
// expected beginning of the file after a recording, so a test needs to append just the new result
// line.
QByteArray pupilFile(int level)
{
    return "Ton niveau :\n" + QByteArray::number(level) + "\nTes résultats :\n";
}

// Léa at this level, "Jouer", and "Commencer" at the given uptime.
void startSeries(WindowFixture &f, int level, qint64 at)
{
    // This writes the pupil's file afresh, so calling the helper again for the same pupil would
    // erase the results recorded before.
    f.writeFile(lea, pupilFile(level));
    f.form().components().ComboBox1->setEditText(lea);
    f.form().components().BitBtn1->click();
    // The clock is set before the start, because the first problem's time counts from here:
    // started at 1000 and answered at 2500, it lasts 1500 ms.
    f.uptime = at;
    f.form().CommencerClick();
}

// Reads the expected sum from the game state at the moment of answering, so it fits whichever
// problem was drawn. A wrong answer is the sum plus one, still a whole number, so it is checked as
// an answer and not reported as a conversion error.
void answer(WindowFixture &f, qint64 at, bool right)
{
    f.uptime = at;
    const qint32 sum = f.state().somme;
    f.form().components().Edit1->setText(QString::number(right ? sum : sum + 1));
    f.form().BitBtn5Click();
}

// The pause after an answer, ending on the next problem shown at `at`.
void nextProblem(WindowFixture &f, qint64 at)
{
    // Set before the ticks, since the next problem appears during them and takes its starting time
    // from this clock. The pause itself is thus left out of the measured time.
    f.uptime = at;
    for (int tick = 0; tick < 7; ++tick)
        f.form().Timer3Timer();
}

// Runs the series timer for 100 ticks, enough to reach the end and have the series recorded. The
// tests find the end message exactly once afterwards.
void endSeries(WindowFixture &f)
{
    for (int tick = 0; tick < 100; ++tick)
        f.form().Timer2Timer();
}

QByteArray contentOf(const QString &path)
{
    // A file that cannot be opened gives a marker text, so a missing file is not mistaken for an
    // empty one.
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<none>");
}

// Replaces the whole content. The folder must exist already, as opening a file creates none. A
// failed check here leaves this helper, not the test that called it.
void put(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

// A series of n problems, as a year of them would hold.
players::SeriesDetail series(QDate date, int n)
{
    // Values follow from the index, so two calls with the same arguments give the same series.
    // Index 5 gives problem 6, one peek, a wrong answer and 1200 + 97 * 5 = 1685 ms.
    players::SeriesDetail s{date, 12, {}};
    for (int i = 0; i < n; ++i)
        s.problems.append({1 + i % 45, i % 4, i % 5 != 0, 1200 + 97 * i});
    return s;
}
} // namespace

void TestDetail::initTestCase()
{
    QVERIFY(trashHome.isValid());
    // On a freedesktop system the user's trash lies under this folder, so trashed files land in
    // the temporary one and can be counted without touching the real account.
    qputenv("XDG_DATA_HOME", trashHome.path().toLocal8Bit());
}

void TestDetail::seriesWithPeeksAndWrongAnswersAtThreeCards()
{
    WindowFixture f;
    startSeries(f, 9, 1000);
    QCOMPARE(f.state().palier, 2);
    // The problem numbers are collected while they are on show, since the next problem replaces
    // the number in the state.
    QList<qint32> numeros{f.state().numero};
    // Three peeks and right: no point, still a right answer.
    f.form().Image3MouseEnter();
    // Entering the same picture again counts again: two entries here and one on the next picture
    // make the 3 in the expected line.
    f.form().Image3MouseEnter();
    f.form().Image7MouseEnter();
    answer(f, 2500, true);
    nextProblem(f, 3200);
    numeros.append(f.state().numero);
    answer(f, 6200, false);
    nextProblem(f, 9000);
    numeros.append(f.state().numero);
    f.form().Image4MouseEnter();
    // An answer that is no number is no check: the time runs on.
    f.form().components().Edit1->setText(QStringLiteral("1."));
    f.form().BitBtn5Click();
    answer(f, 9800, true);
    QCOMPARE(f.dialogs.errors.size(), 1);
    endSeries(f);

    QCOMPARE(f.dialogs.errors.size(), 1);
    QCOMPARE(f.dialogs.messages, QStringList{QString::fromUtf16(seriesEndMessage)});
    // The pupil's file is what it always was.
    QCOMPARE(f.readFile(lea), pupilFile(9) + players::resultLine(f.date, 9, 1) + '\n');
    // A problem is written as number, peeks, right or wrong, milliseconds. The times are 2500 -
    // 1000 = 1500, 6200 - 3200 = 3000 and 9800 - 9000 = 800. The result line has a score of 1
    // although two answers were right, as the three peeks cost the first its point.
    const QByteArray expected = heading + "2012-03-05 9 " + QByteArray::number(numeros[0]) +
                                ":3:1:1500 " + QByteArray::number(numeros[1]) + ":0:0:3000 " +
                                QByteArray::number(numeros[2]) + ":1:1:800\n";
    QCOMPARE(contentOf(players::detailPath(f.dataDir(), lea)), expected);
    const players::DetailRead read = players::PupilStore(f.dataDir()).detail(lea);
    QCOMPARE(read.series.size(), 1);
    QCOMPARE(read.series[0].problems[1], (players::ProblemDetail{numeros[1], 0, false, 3000}));
    // The pupil list shows no detail.
    QVERIFY(!players::PupilStore(f.dataDir()).list().pupils.contains(QStringLiteral(".detail")));

    // The next series starts a line of its own.
    click(f.widget("BitBtn2"));
    // Started by hand instead of through the helper, which would overwrite the result line just
    // recorded. The menu action below then records this series without running its timer out.
    f.uptime = 20000;
    f.form().CommencerClick();
    answer(f, 21000, true);
    f.widget<QAction>("MenuItem6")->trigger();
    QCOMPARE(players::readDetail(f.dataDir(), lea).series.size(), 2);
    QCOMPARE(players::readDetail(f.dataDir(), lea).series[1].problems.size(), 1);
}

void TestDetail::detailThatCannotBeWrittenLeavesTheResultLine()
{
    WindowFixture f;
    // A plain file stands where the detail folder belongs, so no detail can be written under it.
    // The result line must still be saved and no error shown; the loss is found through the list
    // of lost details instead.
    put(f.dataDir() + ".detail", "");
    startSeries(f, 2, 0);
    answer(f, 700, true);
    endSeries(f);
    QCOMPARE(f.dialogs.errors, QStringList());
    QCOMPARE(f.dialogs.messages, QStringList{QString::fromUtf16(seriesEndMessage)});
    QCOMPARE(f.readFile(lea), pupilFile(2) + players::resultLine(f.date, 2, 1) + '\n');
    QCOMPARE(contentOf(f.dataDir() + ".detail"), QByteArray());
    const QStringList lost = players::PupilStore(f.dataDir()).lostDetails();
    QCOMPARE(lost.size(), 1);
    QVERIFY2(lost[0].startsWith(lea + " : 2012-03-05 2 ") && lost[0].contains(".detail"),
             qPrintable(lost[0]));
}

void TestDetail::seriesOwedKeepsItsDetail()
{
    WindowFixture f;
    startSeries(f, 3, 0);
    answer(f, 1234, true);
    // The lock folder a plain file: the recording fails and is owed.
    QVERIFY(QDir(f.dataDir() + ".verrous").removeRecursively());
    // Put in place after the answer, so that the series is played normally and the failure strikes
    // at its recording. Neither the detail nor its time may be lost: 1234 ms must come back once
    // the obstacle is removed.
    put(f.dataDir() + ".verrous", "");
    endSeries(f);
    QCOMPARE(f.dialogs.errors.size(), 1);
    QVERIFY(!QFile::exists(players::detailPath(f.dataDir(), lea)));
    QVERIFY(QFile::remove(f.dataDir() + ".verrous"));
    f.widget<QAction>("MenuItem6")->trigger(); // the owed series goes with the next recording
    QCOMPARE(f.readFile(lea), pupilFile(3) + players::resultLine(f.date, 3, 1) + '\n');
    const players::DetailRead read = players::readDetail(f.dataDir(), lea);
    QCOMPARE(read.series.size(), 1);
    QCOMPARE(read.series[0].level, 3);
    QCOMPARE(read.series[0].problems[0].ms, 1234);
}

void TestDetail::renameAndTrashCarryTheDetail()
{
    QTemporaryDir home;
    QVERIFY(home.isValid());
    const QString dir = home.path() + u'/';
    const players::PupilStore store(dir);
    store.create(lea, {players::levelHeading, "1", players::resultsHeading});
    store.record(lea, 1, players::resultLine(QDate(2012, 3, 5), 1, 4));
    const QByteArray line = players::detailLine(series(QDate(2012, 3, 5), 3));
    players::recordDetail(dir, lea, line);
    // A stale detail at the new name, left by an earlier pupil.
    players::recordDetail(dir, QStringLiteral("Zoé"), "2011-01-01 1 1:0:1:5");

    players::PupilStore::rename(store.see(lea), QStringLiteral("Zoé"));
    QVERIFY(!QFile::exists(players::detailPath(dir, lea)));
    QCOMPARE(contentOf(players::detailPath(dir, QStringLiteral("Zoé"))), heading + line + '\n');

    const QString trash = qEnvironmentVariable("XDG_DATA_HOME") + "/Trash/files/";
    // Counted after the rename, so what the rename itself moved to the trash is already included.
    // The difference is compared because the trash is shared by the run.
    const qsizetype before = QDir(trash).entryList(QDir::Files).size();
    players::PupilStore::trash(store.see(QStringLiteral("Zoé")));
    QVERIFY(!QFile::exists(players::detailPath(dir, QStringLiteral("Zoé"))));
    // The pupil's file, the detail beside it, and the stale detail before.
    QCOMPARE(QDir(trash).entryList(QDir::Files).size(), before + 2);
    QCOMPARE(players::lostDetails(dir), QStringList());
}

void TestDetail::readerTakesOnlyLinesAsWritten_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<bool>("reads");
    // The sole row that must read. Its last time, 9999999, is the longest accepted, and a later
    // row goes one millisecond beyond it.
    QTest::newRow("as written") << QByteArray("2012-03-05 9 12:0:1:1500 44:3:0:9999999") << true;
    QTest::newRow("no problem") << QByteArray("2012-03-05 9") << false;
    QTest::newRow("bad date") << QByteArray("2012-02-30 9 12:0:1:1500") << false;
    QTest::newRow("short date") << QByteArray("2012-3-05 9 12:0:1:1500") << false;
    QTest::newRow("level 0") << QByteArray("2012-03-05 0 12:0:1:1500") << false;
    QTest::newRow("leading zero") << QByteArray("2012-03-05 9 12:0:1:01500") << false;
    QTest::newRow("signed year") << QByteArray("+012-03-05 9 12:0:1:1500") << false;
    QTest::newRow("numero 0") << QByteArray("2012-03-05 9 0:0:1:1500") << false;
    QTest::newRow("signed") << QByteArray("2012-03-05 9 +12:0:1:1500") << false;
    QTest::newRow("right 2") << QByteArray("2012-03-05 9 12:0:2:1500") << false;
    QTest::newRow("time too long") << QByteArray("2012-03-05 9 12:0:1:10000000") << false;
    QTest::newRow("field missing") << QByteArray("2012-03-05 9 12:0:1") << false;
    QTest::newRow("field more") << QByteArray("2012-03-05 9 12:0:1:5:6") << false;
    QTest::newRow("two spaces") << QByteArray("2012-03-05 9  12:0:1:1500") << false;
    QTest::newRow("trailing space") << QByteArray("2012-03-05 9 12:0:1:1500 ") << false;
    // The length of 24 keeps the NUL in the data: 22 characters, the NUL written and the literal's
    // own closing one. Without a length the text would stop before the first NUL and look like a
    // good line.
    QTest::newRow("NUL") << QByteArray("2012-03-05 9 12:0:1:15\0", 24) << false;
    QTest::newRow("UTF-8 digit") << QByteArray("2012-03-05 9 12:0:1:١") << false;
    QByteArray many = "2012-03-05 9";
    // The bound is inclusive, which gives one problem more than the limit.
    for (int i = 0; i <= players::maxDetailProblems; ++i)
        many += " 1:0:1:1";
    QTest::newRow("too many problems") << many << false;
}

void TestDetail::readerTakesOnlyLinesAsWritten()
{
    QFETCH(QByteArray, line);
    QFETCH(bool, reads);
    const QByteArray good = "2011-09-01 1 3:0:1:800";
    // Other lines around it, and ends of line of every kind, read as before.
    const players::DetailRead read =
        players::parseDetail(heading + good + "\r\n" + line + "\r" + good + '\n');
    // The good lines on both sides must survive a bad one, which is counted as unreadable and does
    // not make the file fail. A line that reads must also be written back to the very same bytes.
    QCOMPARE(read.series.size(), reads ? 3 : 2);
    QCOMPARE(read.unreadable, reads ? 0 : 1);
    if (reads)
        QCOMPARE(players::detailLine(read.series[1]), line);
}

void TestDetail::readerRefusesOtherFiles()
{
    // In turn: nothing at all, a heading ending in another number, the right heading after a byte
    // order mark, a pupil's file, and a file over the size limit by the length of its heading.
    for (const QByteArray &bytes :
         {QByteArray(), QByteArray("calcul-mental détail 2\n"),
          QByteArray("\xef\xbb\xbf") + heading, QByteArray("Ton niveau :\n1\n"),
          heading + QByteArray(players::maxDetailBytes, '\n')})
        QVERIFY_THROWS_EXCEPTION(FileError, players::parseDetail(bytes));
    // A file that is no detail of this version is never written over.
    QTemporaryDir home;
    const QString dir = home.path() + u'/';
    QVERIFY(QDir().mkpath(dir + ".detail"));
    put(players::detailPath(dir, lea), "mes notes\n");
    QVERIFY_THROWS_EXCEPTION(FileError, players::recordDetail(dir, lea, "2012-03-05 1 1:0:1:5"));
    QCOMPARE(contentOf(players::detailPath(dir, lea)), QByteArray("mes notes\n"));
}

void TestDetail::aSchoolYearStaysSmallAndQuick()
{
    // Ten series a day of 30 problems, 180 days of school.
    QByteArray year = heading;
    for (int day = 0; day < 180; ++day)
        for (int n = 0; n < 10; ++n)
            year += players::detailLine(series(QDate(2011, 9, 1).addDays(day), 30)) + '\n';
    // A line takes 365 bytes: 13 for date and level, 351 for the 30 problems and one for its end.
    // The 1800 lines make 657000 bytes, under the limit of 819200.
    QVERIFY2(year.size() < 800 * 1024, QByteArray::number(year.size()));
    QTemporaryDir home;
    const QString dir = home.path() + u'/';
    QVERIFY(QDir().mkpath(dir + ".detail"));
    put(players::detailPath(dir, lea), year);
    players::recordDetail(dir, lea, players::detailLine(series(QDate(2012, 6, 1), 30)));
    QElapsedTimer clock;
    clock.start();
    const players::DetailRead read = players::readDetail(dir, lea);
    const qint64 took = clock.elapsed();
    // The 1800 series of the year and the one recorded after them: nothing was dropped to make
    // room.
    QCOMPARE(read.series.size(), 1801);
    QCOMPARE(read.unreadable, 0);
#if !defined(__SANITIZE_ADDRESS__)
    // The time limit is left out under AddressSanitizer, whose checks slow the code.
    QVERIFY2(took < 50, qPrintable(QString::number(took) + " ms"));
#endif
}

void TestDetail::fullFileDropsTheOldestSeries()
{
    QTemporaryDir home;
    const QString dir = home.path() + u'/';
    QVERIFY(QDir().mkpath(dir + ".detail"));
    const QByteArray line = players::detailLine(series(QDate(2011, 9, 1), 100)) + '\n';
    QByteArray full = heading;
    // Stops when one more line would pass the limit, so the next recording has to drop something.
    // The new line has the same length as the others, so dropping a single one is enough and the
    // size ends up unchanged.
    while (full.size() + line.size() <= players::maxDetailBytes)
        full += line;
    put(players::detailPath(dir, lea), full);
    const QByteArray last = players::detailLine(series(QDate(2012, 6, 1), 100));
    players::recordDetail(dir, lea, last);
    const QByteArray now = contentOf(players::detailPath(dir, lea));
    QVERIFY(now.size() <= players::maxDetailBytes);
    QVERIFY(now.startsWith(heading + line));
    QVERIFY(now.endsWith(line + last + '\n'));
    QCOMPARE(now.size(), full.size()); // the oldest line made room for the new one
}

QTEST_MAIN(TestDetail)
#include "tst_detail.moc"
