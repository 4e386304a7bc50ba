// SPDX-FileCopyrightText: 2026-2027 Tivrel
// SPDX-License-Identifier: GPL-3.0-or-later
#include "failureof.h"
#include "players/merge.h"
#include "players/store.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using players::Lines;

// One child's files on several computers, merged into one history.
class TestMerge : public QObject
{
    Q_OBJECT

    QTemporaryDir root;
    int folders = 0;

    // A folder holding the pupil's file with this level and these lines.
    QString folder(const QByteArray &level, const Lines &results,
                   const QString &name = QStringLiteral("Léa"))
    {
        const QString dir = root.filePath(QString::number(++folders)) + u'/';
        QDir().mkpath(dir);
        QFile file(dir + name);
        if (!file.open(QIODevice::WriteOnly))
            qFatal("cannot write a fixture");
        file.write("Ton niveau :\n" + level + "\nTes résultats :\n");
        for (const QByteArray &line : results)
            file.write(line + '\n');
        return dir;
    }
    players::PupilRead source(const QByteArray &level, const Lines &results,
                              const QString &name = QStringLiteral("Léa"))
    {
        return players::PupilStore(folder(level, results, name)).read(name);
    }
    static QByteArray contentOf(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(none)");
    }

private slots:
    // The classroom of the issue: Monday on one computer up to level 11,
    // Tuesday on another where she started anew at level 1 and won.
    void twoComputersGiveOneHistoryAtTheHigherLevel()
    {
        const auto pc1 =
            source("11", {"4-1-27 -> Niveau 9 : 12 points.", "4-1-27 -> Niveau 10 : 14 points."});
        const auto pc2 = source("2", {"5-1-27 -> Niveau 1 : 12 points."});
        const players::MergedHistory merged = players::mergeHistories({pc2, pc1});
        QCOMPARE(merged.lines,
                 (Lines{"4-1-27 -> Niveau 9 : 12 points.", "4-1-27 -> Niveau 10 : 14 points.",
                        "5-1-27 -> Niveau 1 : 12 points."}));
        QCOMPARE(merged.first->level, 9);
        QCOMPARE(merged.last->level, 1);
        QCOMPARE(merged.niveau, 11);
    }

    // A key holding a copy of one computer's folder, and a copy of that
    // copy: every line once, and the series played since on each kept.
    void threeSourcesCountALineTheyShareOnce()
    {
        const Lines shared{"3-1-27 -> Niveau 1 : 4 points.", "3-1-27 -> Niveau 1 : 4 points.",
                           "bonne année", "4-1-27 -> Niveau 1 : 11 points."};
        const auto computer = source("2", shared + Lines{"6-1-27 -> Niveau 2 : 3 points."});
        const auto key = source("2", shared);
        const auto copyOfKey = source("3", shared + Lines{"5-1-27 -> Niveau 2 : 10 points."});
        const players::MergedHistory merged = players::mergeHistories({key, computer, copyOfKey});
        // The same series twice on a day, in one file, is two series.
        const Lines later{"5-1-27 -> Niveau 2 : 10 points.", "6-1-27 -> Niveau 2 : 3 points."};
        QCOMPARE(merged.lines, shared + later);
        QCOMPARE(merged.first->points, 4);
        QCOMPARE(merged.last->date, QDate(2027, 1, 6));
        QCOMPARE(merged.niveau, 3);
    }

    // The level each case stores: the last series' verdict, never below a
    // level another computer reached, but a level lowered after the last
    // series where it was played stays lowered.
    void mergedLevel_data()
    {
        QTest::addColumn<QByteArray>("levelA");
        QTest::addColumn<Lines>("linesA");
        QTest::addColumn<QByteArray>("levelB");
        QTest::addColumn<Lines>("linesB");
        QTest::addColumn<int>("expected");
        const QByteArray win = "5-1-27 -> Niveau 4 : 10 points.";
        const QByteArray older = "2-1-27 -> Niveau 7 : 3 points.";
        QTest::addRow("win at the last series") << QByteArray("5") << Lines{win} << QByteArray("3")
                                                << Lines{"1-1-27 -> Niveau 3 : 2 points."} << 5;
        QTest::addRow("higher level elsewhere")
            << QByteArray("5") << Lines{win} << QByteArray("7") << Lines{older} << 7;
        QTest::addRow("lowered after the last series")
            << QByteArray("3") << Lines{win} << QByteArray("7") << Lines{older} << 3;
        QTest::addRow("unreadable level counts by its last series")
            << QByteArray("onze") << Lines{win} << QByteArray("2") << Lines{} << 5;
        QTest::addRow("no series at all")
            << QByteArray("1") << Lines{} << QByteArray("4") << Lines{} << 4;
        QTest::addRow("a win at 16 stores 17")
            << QByteArray("17") << Lines{"5-1-27 -> Niveau 16 : 12 points."} << QByteArray("1")
            << Lines{} << 17;
    }
    void mergedLevel()
    {
        QFETCH(QByteArray, levelA);
        QFETCH(Lines, linesA);
        QFETCH(QByteArray, levelB);
        QFETCH(Lines, linesB);
        QFETCH(int, expected);
        const auto a = source(levelA, linesA);
        const auto b = source(levelB, linesB);
        QCOMPARE(players::mergeHistories({a, b}).niveau, expected);
        QCOMPARE(players::mergeHistories({b, a}).niveau, expected);
    }

    // One file alone is itself: its lines in its own order, even those a
    // wrong clock put out of date order, and the level it holds.
    void oneSourceIsUnchanged()
    {
        const Lines lines{"9-1-27 -> Niveau 1 : 2 points.", "31-2-27 -> Niveau 1 : 3 points.",
                          "8-1-27 -> Niveau 1 : 4 points."};
        const players::MergedHistory merged = players::mergeHistories({source("6", lines)});
        QCOMPARE(merged.lines, lines);
        QCOMPARE(merged.niveau, 6);
        QCOMPARE(merged.last->points, 4);
    }

    // Each computer ends with the whole history and the level; a series
    // recorded there since the others were read is kept; again, nothing.
    void reuniteKeepsEverySeriesAndRunsTwiceAlike()
    {
        const QString lea = QStringLiteral("Léa");
        const QString pc2 = folder("2", {"5-1-27 -> Niveau 1 : 12 points."});
        const auto pc1 = source("11", {"4-1-27 -> Niveau 10 : 14 points."});
        const players::PupilStore store(pc2);
        store.record(lea, 2, "6-1-27 -> Niveau 2 : 3 points.");
        QVERIFY(store.reunite(lea, {pc1}));
        const QByteArray expected = "Ton niveau :\n11\nTes résultats :\n"
                                    "4-1-27 -> Niveau 10 : 14 points.\n"
                                    "5-1-27 -> Niveau 1 : 12 points.\n"
                                    "6-1-27 -> Niveau 2 : 3 points.\n";
        QCOMPARE(contentOf(pc2 + lea), expected);
        QVERIFY(!store.reunite(lea, {pc1}));
        QCOMPARE(contentOf(pc2 + lea), expected);

        // A computer where she never played gets her file.
        const QString pc3 = root.filePath(QStringLiteral("pc3/"));
        QDir().mkpath(pc3);
        QVERIFY(players::PupilStore(pc3).reunite(lea, {pc1, store.read(lea)}));
        QCOMPARE(contentOf(pc3 + lea), expected);
    }

    // Not while she plays there, nor under a name that passes for another
    // pupil's (her name in another Unicode form): the file stays as it was.
    void reuniteRefusesAPupilPlayingAndALookAlike()
    {
        const QString lea = QStringLiteral("Léa");
        const auto other = source("5", {"4-1-27 -> Niveau 4 : 12 points."});
        const QString dir = folder("1", {});
        const QByteArray before = contentOf(dir + lea);
        {
            const players::PupilInUse playing(dir, lea);
            const QString why = failureOf([&] { players::PupilStore(dir).reunite(lea, {other}); });
            QVERIFY2(why.contains(QStringLiteral("joue")), qPrintable(why));
        }
        QCOMPARE(contentOf(dir + lea), before);
        const QString decomposed = lea.normalized(QString::NormalizationForm_D);
        const QString why =
            failureOf([&] { players::PupilStore(dir).reunite(decomposed, {other}); });
        QVERIFY2(why.contains(QStringLiteral("Rien n'a été réuni")), qPrintable(why));
        QVERIFY(!QFile::exists(dir + decomposed));
    }
};

QTEST_GUILESS_MAIN(TestMerge)
#include "tst_merge.moc"
