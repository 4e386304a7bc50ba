// SPDX-FileCopyrightText: 2026-2027 Tivrel
// SPDX-License-Identifier: GPL-3.0-or-later
// What a series records, without a window: the levels it names and stores,
// and the series owed since their recording failed.
#include "engine/errors.h"
#include "players/recording.h"
#include "players/store.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// Checks that a series is recorded at the right level in the right file, even when its recording
// first fails. The level tests are table-driven: Qt Test runs each _data slot first, then its test
// once per row, which fetches its columns by name. The owed-series tests use a temporary data
// directory and follow the window's order of calls: load the pupil, take() the series, then
// write(). They make write() fail, clear the obstacle and write again, then compare the files'
// bytes with what the series should have left.
class TestRecording : public QObject
{
    Q_OBJECT
private slots:
    void levelsOnLeaving_data();
    void levelsOnLeaving();
    void levelToStore_data();
    void levelToStore();
    void owedSeriesGoOldestFirstEachIntoItsFile();
    void owedSeriesFollowsItsFileNotItsName_data();
    void owedSeriesFollowsItsFileNotItsName();
};

// Two levels come out of leaving: "held", where the pupil goes on, and "played", the one the
// series is recorded under. They differ when a win raises the level or "Niveau précédent" lowers
// it.
void TestRecording::levelsOnLeaving_data()
{
    QTest::addColumn<Leaving>("how");
    QTest::addColumn<int>("niveau");
    QTest::addColumn<int>("points");
    QTest::addColumn<bool>("recorded");
    QTest::addColumn<bool>("owed"); // the series in play was taken, its recording failed
    QTest::addColumn<int>("held");
    QTest::addColumn<int>("played");
    // The threshold for moving up lies between this row and the next: at level 3, 10 points hold 4
    // and 9 points hold 3, while both series count as played at 3.
    QTest::addRow("end, 10 points") << Leaving::End << 3 << 10 << false << false << 4 << 3;
    QTest::addRow("end, 9 points") << Leaving::End << 3 << 9 << false << false << 3 << 3;
    QTest::addRow("end at 16") << Leaving::End << 16 << 12 << false << false << 17 << 16;
    QTest::addRow("Niveau precedent")
        << Leaving::PreviousLevel << 5 << 4 << false << false << 4 << 5;
    QTest::addRow("Changer de joueur, 11 points")
        << Leaving::OtherPlayer << 3 << 11 << false << false << 4 << 3;
    QTest::addRow("Changer de joueur, 4 points")
        << Leaving::OtherPlayer << 3 << 4 << false << false << 3 << 3;
    // Here niveau is already the raised level, so 11 points must not raise it again: 4 stays 4.
    // The next row expects the same when the win is owed instead of recorded.
    QTest::addRow("Changer de joueur after a recorded win")
        << Leaving::OtherPlayer << 4 << 11 << true << false << 4 << 4;
    QTest::addRow("Changer de joueur after a win owed")
        << Leaving::OtherPlayer << 4 << 11 << false << true << 4 << 4;
    // Closing does not raise the level, even with 12 points.
    QTest::addRow("Quitter, 12 points") << Leaving::Closing << 5 << 12 << false << false << 5 << 5;
}

void TestRecording::levelsOnLeaving()
{
    QFETCH(Leaving, how);
    QFETCH(int, niveau);
    QFETCH(int, points);
    QFETCH(bool, recorded);
    QFETCH(bool, owed);
    QTemporaryDir dir;
    players::Recording recording;
    recording.loading(QStringLiteral("Léa"));
    recording.loaded(std::nullopt, niveau);
    // No write() is needed for this state: take() alone leaves the series owed.
    if (owed)
        recording.take(dir.path() + u'/', QStringLiteral("Léa"), niveau, points, false, "x");
    QCOMPARE(recording.owesSeriesInPlay(), owed);

    const Levels levels = recording.leave(how, niveau, points, recorded);

    QTEST(levels.niveau, "held");
    QTEST(levels.played, "played");
}

// The window's level is stored unless another window raised the file's since loading; then the
// higher of the two wins, except after a lowering here. A plain maximum would fail the first row,
// where the window's 2 must replace the file's 3.
void TestRecording::levelToStore_data()
{
    QTest::addColumn<int>("niveau");   // the window's
    QTest::addColumn<int>("loaded");   // the file's when the window loaded it
    QTest::addColumn<bool>("lowered"); // by "Niveau précédent" in this window
    QTest::addColumn<int>("inFile");   // the file's now; 0: no file
    QTest::addColumn<int>("stored");
    QTest::addRow("file unchanged") << 2 << 3 << false << 3 << 2;
    QTest::addRow("raised by another window") << 3 << 3 << false << 4 << 4;
    QTest::addRow("raised here and there") << 5 << 3 << false << 4 << 5;
    QTest::addRow("lowered by another window") << 3 << 3 << false << 2 << 3;
    QTest::addRow("lowered here") << 2 << 3 << true << 4 << 2;
    QTest::addRow("file gone") << 3 << 3 << false << 0 << 3;
}

void TestRecording::levelToStore()
{
    QFETCH(int, niveau);
    QFETCH(int, loaded);
    QFETCH(bool, lowered);
    QFETCH(int, inFile);
    // Identity and history stay empty because the choice of level is tested on the numbers alone.
    const players::LoadedFile file{players::FileIdentity{}, loaded, lowered, {}};
    QTEST(players::levelToStore(niveau, file, inFile ? std::optional(inFile) : std::nullopt),
          "stored");
}

// Léa's series fails, then Tom's; Léa plays again once room is made. Each
// file gets its own series, the earlier before the later, and the level of
// the last.
void TestRecording::owedSeriesGoOldestFirstEachIntoItsFile()
{
    QTemporaryDir home;
    const QString dataDir = home.path() + u'/';
    const QString lea = QStringLiteral("Léa");
    const auto fresh = [](int level) {
        return players::Lines{players::levelHeading, QByteArray::number(level),
                              players::resultsHeading};
    };
    players::PupilStore(dataDir).create(lea, fresh(1));
    players::PupilStore(dataDir).create("Tom", fresh(5));
    // Plays one series up to take(), leaving write() to the caller so that it can fail or succeed.
    // The level taken may differ from the file's: Léa's third series is taken at 3 while her file
    // still says 1.
    const auto play = [&](players::Recording &recording, const QString &name, int level,
                          const QByteArray &line) {
        recording.newSeries();
        recording.loading(name);
        const players::PupilRead file = players::PupilStore(dataDir).read(name);
        recording.loaded(file.identity, file.level());
        recording.take(dataDir, name, level, 4, false, line);
    };
    // A regular file where the lock directory goes: every recording fails.
    QVERIFY(QDir(dataDir + ".verrous").removeRecursively());
    // Opening creates the file, and it stays on disk when the temporary QFile closes at the end of
    // the statement.
    QVERIFY(QFile(dataDir + ".verrous").open(QIODevice::WriteOnly));

    players::Recording recording;
    play(recording, lea, 2, "a");
    QVERIFY_THROWS_EXCEPTION(FileError, recording.write(dataDir));
    play(recording, "Tom", 5, "b");
    QVERIFY_THROWS_EXCEPTION(FileError, recording.write(dataDir));
    // Starting Tom's series must not drop Léa's owed one.
    QCOMPARE(recording.owed().size(), 2);
    QVERIFY(QFile::remove(dataDir + ".verrous"));
    play(recording, lea, 3, "c");

    // One call settles all three series; the empty list means that none was given up.
    QCOMPARE(recording.write(dataDir), QStringList());

    const players::PupilStore store(dataDir);
    // The extra parentheses keep the macro from splitting its arguments at the comma inside the
    // braces.
    QCOMPARE(players::splitLines(store.read(lea).bytes), (fresh(3) + players::Lines{"a", "c"}));
    QCOMPARE(players::splitLines(store.read("Tom").bytes), fresh(5) + players::Lines{"b"});
    QVERIFY(!recording.owes());
    QVERIFY(!recording.owesSeriesInPlay());
}

void TestRecording::owedSeriesFollowsItsFileNotItsName_data()
{
    QTest::addColumn<bool>("registeredAgain"); // else another window recorded a series
    QTest::addColumn<QByteArray>("file");      // the file afterwards
    // How many entries write() returns: the series it could not put in their file.
    QTest::addColumn<int>("givenUp");
    QTest::addRow("rewritten by another window")
        << false << QByteArray("Ton niveau :\n2\nTes résultats :\nancienne\nautre\nowed\n") << 0;
    QTest::addRow("registered again")
        << true << QByteArray("Ton niveau :\n1\nTes résultats :\n") << 1;
}

// A recording by another window puts a new file in place, as a new
// registration does: what tells them apart is the history it begins with.
void TestRecording::owedSeriesFollowsItsFileNotItsName()
{
    QFETCH(bool, registeredAgain);
    QTemporaryDir home;
    const QString dataDir = home.path() + u'/';
    const QString path = dataDir + QStringLiteral("Léa");
    const players::Lines held{players::levelHeading, "2", players::resultsHeading, "ancienne"};
    players::PupilStore(dataDir).create(QStringLiteral("Léa"), held);
    players::Recording recording;
    recording.loading(QStringLiteral("Léa"));
    // The history passed here is "ancienne". A file holding "ancienne" then "autre" still begins
    // with it, so "owed" is appended; the newly registered file has no results, so the series is
    // given up.
    recording.loaded(players::PupilStore(dataDir).read(QStringLiteral("Léa")).identity, 2,
                     players::joinLines(held.mid(players::firstResultLine)));
    recording.take(dataDir, QStringLiteral("Léa"), 2, 4, false, "owed");
    QVERIFY(QDir(dataDir + ".verrous").removeRecursively());
    QVERIFY(QFile(dataDir + ".verrous").open(QIODevice::WriteOnly));
    QVERIFY_THROWS_EXCEPTION(FileError, recording.write(dataDir));
    QVERIFY(QFile::remove(dataDir + ".verrous"));
    if (registeredAgain) {
        // Renaming frees the name for create() while the old file stays on disk, so the new file
        // cannot reuse its inode.
        QVERIFY(QFile::rename(path, dataDir + "ancienne"));
        players::PupilStore(dataDir).create(QStringLiteral("Léa"),
                                            {players::levelHeading, "1", players::resultsHeading});
    } else {
        players::PupilStore(dataDir).record(QStringLiteral("Léa"), 2, "autre");
    }

    // QTEST looks up the column by the type of its first argument, so the size must be cast to the
    // column's int.
    QTEST(int(recording.write(dataDir).size()), "givenUp");
    QTEST(players::PupilStore(dataDir).read(QStringLiteral("Léa")).bytes, "file");
    // A series given up is no longer owed either, so a later write() would not report it again.
    QVERIFY(!recording.owes());
}

QTEST_GUILESS_MAIN(TestRecording)
#include "tst_recording.moc"
