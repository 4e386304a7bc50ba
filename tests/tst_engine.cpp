// SPDX-FileCopyrightText: 2026-2027 Tivrel
// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/cartes.h"
#include "engine/draw.h"
#include "engine/errors.h"
#include "engine/rules.h"

#include <QTest>
#include <random>

// Checks the game's engine without opening a window: the problem table, the range each level plays
// in, the random draw with its memory of recent problems, the conversion of text to integers and
// the verdict texts. The drawing tests share one path: a GameState gets its range from
// settleLevel, then drawProblem picks a number within it and, where repeats matter, pushHistory
// records it. settleLevel has to run before the first draw, since the draw depends on that range.
// The generators have fixed seeds, so a given build sees the same draws on every run.
class TestEngine : public QObject
{
    Q_OBJECT
private slots:
    void problemTableHoldsEveryPairOnce();
    void levelSetup_data();
    void levelSetup();
    void drawsStayInRangeAndNeverRepeatWithinFive();
    void historyCarriesAcrossLevels();
    void tictacRemainderComesTwiceAsOften();
    void toInteger_data();
    void toInteger();
    void verdicts();
};

void TestEngine::problemTableHoldsEveryPairOnce()
{
    // The pairs are ordered, so {1, 2} and {2, 1} count as two entries; a duplicate in the table
    // would leave the set below 35.
    QSet<QPair<int, int>> pairs;
    for (qint32 n = 1; n <= 35; ++n) {
        const Carte &c = carte(n);
        QCOMPARE(c[2], 0);
        pairs.insert({c[0], c[1]});
    }
    QCOMPARE(pairs.size(), 35);
    QVERIFY(!pairs.contains({0, 0}));
    QCOMPARE(carte(1), (Carte{1, 0, 0}));
    QCOMPARE(carte(34), (Carte{4, 5, 0}));
    QCOMPARE(carte(38), (Carte{1, 2, 1}));
}

void TestEngine::levelSetup_data()
{
    QTest::addColumn<int>("niveau");
    // Differs from niveau only above 16, where the level is clamped; 0 and -3 come back unchanged.
    QTest::addColumn<int>("niveauAfter");
    QTest::addColumn<int>("mini");
    // Exclusive upper bound: level 1, with 1 and 8, plays problems 1 to 7.
    QTest::addColumn<int>("maxi");
    QTest::addColumn<int>("palier");
    // A level of 0 or below keeps the range already in force (here 5..21).
    QTest::addRow("1") << 1 << 1 << 1 << 8 << 1;
    QTest::addRow("7") << 7 << 7 << 20 << 35 << 1;
    QTest::addRow("8 two cards") << 8 << 8 << 4 << 35 << 1;
    QTest::addRow("9 three cards") << 9 << 9 << 1 << 8 << 2;
    QTest::addRow("13") << 13 << 13 << 12 << 29 << 2;
    QTest::addRow("16") << 16 << 16 << 4 << 35 << 2;
    QTest::addRow("17 clamped") << 17 << 16 << 4 << 35 << 2;
    QTest::addRow("1000 clamped") << 1000 << 16 << 4 << 35 << 2;
    QTest::addRow("0 keeps range") << 0 << 0 << 5 << 21 << 1;
    QTest::addRow("-3 keeps range") << -3 << -3 << 5 << 21 << 1;
}

void TestEngine::levelSetup()
{
    QFETCH(int, niveau);
    GameState s;
    // The range 5..21 belongs to no positive level in the table, so a range left untouched can be
    // told from one that was set. palier starts at 2 because the rows at 0 and below expect it to
    // become 1.
    s.mini = 5;
    s.maxi = 21;
    s.palier = 2;
    s.niveau = niveau;
    settleLevel(s);
    QTEST(s.niveau, "niveauAfter");
    QTEST(s.mini, "mini");
    QTEST(s.maxi, "maxi");
    QTEST(s.palier, "palier");
}

namespace {
// Plays n problems the way the window does: draw, then move the history on.
QList<qint32> playProblems(GameState &s, std::mt19937 &gen, int n)
{
    QList<qint32> drawn;
    // The bound is exclusive while the distribution includes both ends, hence bound - 1; a bound
    // of 0 would wrap to the largest quint32.
    const RandomDraw random = [&](quint32 bound) {
        return std::uniform_int_distribution<quint32>(0, bound - 1)(gen);
    };
    for (int i = 0; i < n; ++i) {
        s.numero = drawProblem(s, random);
        // Must follow the assignment to numero, because the history is fed from the state alone.
        pushHistory(s);
        s.tictac += int(gen() % 3);
        drawn.append(s.numero);
    }
    return drawn;
}
} // namespace

void TestEngine::drawsStayInRangeAndNeverRepeatWithinFive()
{
    std::mt19937 gen(2024);
    for (qint32 level = 1; level <= 16; ++level) {
        GameState s;
        s.niveau = level;
        settleLevel(s);
        const QList<qint32> drawn = playProblems(s, gen, 2000);
        for (qsizetype i = 0; i < drawn.size(); ++i) {
            QVERIFY2(drawn[i] >= s.mini && drawn[i] < s.maxi, qPrintable(QString::number(level)));
            // Looks back over at most four earlier draws: for i = 10 it compares with 6 to 9, for
            // i = 0 with none.
            for (qsizetype j = qMax<qsizetype>(0, i - 4); j < i; ++j)
                QVERIFY(drawn[i] != drawn[j]);
        }
        QCOMPARE(s.deja4, drawn.last());
        QCOMPARE(s.deja3, drawn[drawn.size() - 2]);
        // Every number of the level's range comes up.
        QCOMPARE(QSet<qint32>(drawn.begin(), drawn.end()).size(), s.maxi - s.mini);
    }
}

void TestEngine::historyCarriesAcrossLevels()
{
    std::mt19937 gen(7);
    GameState s;
    settleLevel(s); // level 1: 1..7
    playProblems(s, gen, 50);
    // Copied now because the next playProblems shifts these fields. Levels 1 and 2 share 4 to 7,
    // so a forgotten history could let one of these numbers return.
    const QList<qint32> lastFour = {s.deja1, s.deja2, s.deja3, s.deja4};
    s.niveau = 2; // 4..11
    settleLevel(s);
    const qint32 next = playProblems(s, gen, 1).first();
    QVERIFY(!lastFour.contains(next));
    QVERIFY(next >= 4 && next <= 11);
}

void TestEngine::tictacRemainderComesTwiceAsOften()
{
    // R takes maxi + 1 values, so the remainder equal to tictac mod maxi has
    // two chances and every other one.
    std::mt19937 gen(99);
    const RandomDraw random = [&](quint32 bound) {
        return std::uniform_int_distribution<quint32>(0, bound - 1)(gen);
    };
    GameState s;
    settleLevel(s); // 1..7, maxi 8
    s.tictac = 8 * 1000 + 3;
    QMap<qint32, int> counts;
    const int draws = 80000;
    // Without pushHistory and with tictac fixed, every draw starts from the same state, so the
    // counts measure a single distribution.
    for (int i = 0; i < draws; ++i)
        ++counts[drawProblem(s, random)];
    // 0 is refused, so 3 has two chances in eight and the others one.
    for (qint32 n = 1; n <= 7; ++n) {
        const double share = double(counts[n]) / draws;
        // Nine values of R give 3 twice and the other remainders once; refusing 0 leaves eight
        // chances, so 2/8 and 1/8.
        const double expected = n == 3 ? 0.25 : 0.125;
        QVERIFY2(qAbs(share - expected) < 0.01,
                 qPrintable(QStringLiteral("%1: %2").arg(n).arg(share)));
    }
}

void TestEngine::toInteger_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<int>("value");
    QTest::addRow("plain") << "7" << true << 7;
    QTest::addRow("leading zeros") << "007" << true << 7;
    QTest::addRow("zero") << "0" << true << 0;
    QTest::addRow("negative") << "-3" << true << -3;
    QTest::addRow("largest") << "2147483647" << true << 2147483647;
    QTest::addRow("smallest") << "-2147483648" << true << int(-2147483648LL);
    // One past the largest int. In the invalid rows the value column is only a filler that is
    // never compared.
    QTest::addRow("too large") << "2147483648" << false << 0;
    QTest::addRow("far too large") << "99999999999" << false << 0;
    QTest::addRow("empty") << "" << false << 0;
    QTest::addRow("trailing dot") << "1." << false << 0;
    QTest::addRow("dot") << "." << false << 0;
    QTest::addRow("dots") << ".." << false << 0;
    QTest::addRow("letters") << "abc" << false << 0;
    QTest::addRow("sign only") << "-" << false << 0;
    QTest::addRow("inner blank") << "1 2" << false << 0;
}

void TestEngine::toInteger()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    if (valid) {
        // The leading :: reaches the engine's function, which the test method of the same name
        // would otherwise hide.
        QTEST(::toInteger(text), "value");
        return;
    }
    try {
        ::toInteger(text);
        // Reached only if nothing was thrown; QFAIL records the failure and returns, so the
        // handler below does not run.
        QFAIL("no conversion error");
    } catch (const ConversionError &e) {
        QCOMPARE(e.message(), QStringLiteral("\"%1\" is an invalid integer").arg(text));
    }
}

void TestEngine::verdicts()
{
    QCOMPARE(verdictCaption(true, 4), QStringLiteral("Bravo !\n\rTu passes au niveau 4."));
    QCOMPARE(verdictCaption(false, 3),
             QStringLiteral("Pas assez de points.\n\rTu restes au niveau 3."));
    // Ten points is the lowest score that earns the next level, so 10 and 9 pin both sides of the
    // limit.
    QVERIFY(earnsLevelUp(10));
    QVERIFY(!earnsLevelUp(9));
}

QTEST_GUILESS_MAIN(TestEngine)
#include "tst_engine.moc"
