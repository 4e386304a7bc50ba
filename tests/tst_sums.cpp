// SPDX-FileCopyrightText: 2026-2027 Tivrel
// SPDX-License-Identifier: GPL-3.0-or-later
// What the teacher learns of each sum from a pupil's detail file: answered
// by heart, still counted, or wrong; and for the class, what to work on.
#include "bilan/sums.h"
#include "players/detail.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace bilan;

class TestSums : public QObject
{
    Q_OBJECT
private slots:
    void fixturePupilGivesKnownCells_data();
    void fixturePupilGivesKnownCells();
    void periodLeavesOtherSeriesOut();
    void noDetailIsNotZeros();
    void unreadableDetailSaysWhy();
    void joinedFoldersAddTheirDetails();
    void classWorksOnWhatMostStillCount();
};

namespace {
const QString noe = QStringLiteral("Noé");
const Period december{QDate(2026, 12, 1), QDate(2026, 12, 31)};

// Noé in December: level 3 with quick and slow answers, peeks and a wrong
// one, then a three-card series; one series in November; two lines that are
// no series of the pupils' program.
const QByteArray noesDetail = QByteArray(players::detailHeading) +
                              "\n"
                              "2026-11-20 3 9:0:0:1000\n"
                              "2026-12-01 3 9:0:1:1200 9:0:1:2500 11:2:1:5000 11:1:1:4000 "
                              "11:0:1:3500 17:0:0:2000 17:3:1:6000 19:0:1:3000\n"
                              "des octets\n"
                              "2026-12-02 11 9:0:1:900 9:1:1:2000\n"
                              "2026-12-03 3 9:0:1:900 40:0:1:100\n";

// A data directory's path, as the programs hold it.
QString folder(const QTemporaryDir &dir)
{
    return dir.path() + u'/';
}

void writeDetail(const QString &dataDir, const QString &name, const QByteArray &bytes)
{
    QVERIFY(QDir().mkpath(dataDir + QStringLiteral(".detail")));
    QFile file(players::detailPath(dataDir, name));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

PupilSums parsed(const QByteArray &bytes, const Period &period = december)
{
    return sumsOf(players::parseDetail(bytes), period);
}

SumKey two(qint32 a, qint32 b)
{
    return {a, b, 0, false};
}
} // namespace

void TestSums::fixturePupilGivesKnownCells_data()
{
    QTest::addColumn<SumKey>("key");
    QTest::addColumn<QList<qsizetype>>("counts"); // byHeart slow peeked wrong withPeeks peeks
    QTest::addColumn<Knowing>("knowing");
    QTest::addColumn<QString>("text");
    QTest::addRow("quick without peeks")
        << two(3, 0) << QList<qsizetype>{2, 0, 0, 0, 0, 0} << Knowing::ByHeart << "3+0";
    QTest::addRow("peeks and a slow one")
        << two(3, 1) << QList<qsizetype>{0, 1, 2, 0, 2, 3} << Knowing::Counting << "3+1";
    QTest::addRow("one wrong in two")
        << two(4, 1) << QList<qsizetype>{0, 0, 1, 1, 1, 3} << Knowing::Wrong << "4+1";
    QTest::addRow("three seconds is not quick")
        << two(5, 0) << QList<qsizetype>{0, 1, 0, 0, 0, 0} << Knowing::Counting << "5+0";
    QTest::addRow("three cards are a sum of their own")
        << SumKey{3, 0, 0, true} << QList<qsizetype>{1, 0, 1, 0, 1, 1} << Knowing::Counting
        << "3+0+0";
    QTest::addRow("never answered")
        << two(4, 4) << QList<qsizetype>{0, 0, 0, 0, 0, 0} << Knowing::Unseen << "4+4";
}

void TestSums::fixturePupilGivesKnownCells()
{
    QFETCH(SumKey, key);
    QFETCH(QList<qsizetype>, counts);
    QFETCH(Knowing, knowing);
    QFETCH(QString, text);
    QTemporaryDir dir;
    writeDetail(folder(dir), noe, noesDetail);
    const PupilSums sums = pupilSums(players::PupilStore(folder(dir)), noe, december);
    QCOMPARE(sums.state, DetailState::Read);
    QCOMPARE(sums.series, 2);
    // The junk line, and the line naming problem 40, which the table lacks.
    QCOMPARE(sums.unreadable, 2);
    const SumCell cell = sums.cell(key);
    QCOMPARE((QList<qsizetype>{cell.byHeart, cell.slow, cell.peeked, cell.wrong, cell.withPeeks,
                               cell.peeks}),
             counts);
    QCOMPARE(cell.knowing(), knowing);
    QCOMPARE(key.text(), text);
    QCOMPARE(sums.cells.size(), 5);
    QVERIFY(drawableSums().contains(key));
}

void TestSums::periodLeavesOtherSeriesOut()
{
    // November's wrong 3+0 counts once the period is open: one wrong in
    // three makes the sum one the pupil gets wrong.
    const PupilSums all = parsed(noesDetail, Period{});
    QCOMPARE(all.series, 3);
    QCOMPARE(all.cell(two(3, 0)).wrong, 1);
    QCOMPARE(all.cell(two(3, 0)).knowing(), Knowing::Wrong);
    QCOMPARE(all.sumsThat(Knowing::Wrong), (QList<SumKey>{two(3, 0), two(4, 1)}));
    QCOMPARE(parsed(noesDetail).sumsThat(Knowing::ByHeart), QList<SumKey>{two(3, 0)});
}

void TestSums::noDetailIsNotZeros()
{
    QTemporaryDir dir;
    const PupilSums none = pupilSums(players::PupilStore(folder(dir)), noe, december);
    QCOMPARE(none.state, DetailState::None);
    QVERIFY(!none.hasDetail());
    // A detail with nothing in the period says the same.
    const PupilSums later = parsed(noesDetail, Period{QDate(2027, 1, 1), {}});
    QCOMPARE(later.state, DetailState::None);
    QCOMPARE(later.cells.size(), 0);
    QCOMPARE(noDetailText(), QStringLiteral("pas encore de détail"));
}

void TestSums::unreadableDetailSaysWhy()
{
    QTemporaryDir dir;
    writeDetail(folder(dir), noe, "calcul-mental détail 9\n2026-12-01 3 9:0:1:1200\n");
    const PupilSums sums = pupilSums(players::PupilStore(folder(dir)), noe, december);
    QCOMPARE(sums.state, DetailState::Unreadable);
    QVERIFY2(sums.note.contains(QStringLiteral("version 1")), qPrintable(sums.note));
    QCOMPARE(sums.cells.size(), 0);
}

void TestSums::joinedFoldersAddTheirDetails()
{
    QTemporaryDir school, home;
    writeDetail(folder(school), noe, noesDetail);
    writeDetail(folder(home), noe,
                QByteArray(players::detailHeading) + "\n2026-12-05 3 9:0:0:1000 34:0:1:800\n");
    Pupil pupil;
    pupil.name = noe;
    pupil.dataDir = folder(school);
    pupil.joinedDirs = {folder(school), folder(home)};
    const PupilSums sums = pupilSums(pupil, december);
    QCOMPARE(sums.series, 3);
    QCOMPARE(sums.cell(two(3, 0)).wrong, 1);
    QCOMPARE(sums.cell(two(3, 0)).byHeart, 2);
    QCOMPARE(sums.cell(two(4, 5)).byHeart, 1);
}

void TestSums::classWorksOnWhatMostStillCount()
{
    const QByteArray h = QByteArray(players::detailHeading) + '\n';
    // 4+5 is problem 34, 5+3 is 31, 5+4 is 33.
    const QList<PupilSums> pupils{
        parsed(h + "2026-12-01 7 34:1:1:4000 31:2:1:5000 33:0:1:900\n"),
        parsed(h + "2026-12-01 7 34:0:0:4000 31:0:1:1000 33:0:1:900\n"),
        parsed(h + "2026-12-01 7 34:2:1:4000 31:0:1:1000 33:0:1:900\n"),
        // No detail: such a pupil counts for nothing either way.
        parsed(h),
    };
    QCOMPARE(toWorkOnTogether(pupils), (QList<SharedSum>{{two(4, 5), 3}, {two(5, 3), 1}}));
    QCOMPARE(toWorkOnTogether(pupils, 1), (QList<SharedSum>{{two(4, 5), 3}}));
    QCOMPARE(toWorkOnTogether({parsed(h)}), QList<SharedSum>{});
}

QTEST_GUILESS_MAIN(TestSums)
#include "tst_sums.moc"
