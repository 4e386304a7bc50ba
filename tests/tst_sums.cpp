// SPDX-FileCopyrightText: 2026-2027 Tivrel
// SPDX-License-Identifier: GPL-3.0-or-later
// What the teacher learns of each sum from a pupil's detail file: answered
// by heart, still counted, or wrong; and for the class, what to work on.
#include "bilan/french.h"
#include "bilan/sums.h"
#include "bilan/sumsgrid.h"
#include "bilan/text.h"
#include "bilan_support.h"
#include "players/detail.h"

using namespace bilan;
using bilantest::Home;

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
    void stuckReasonNamesTheSumsCounted();
    void pupilPageTellsCellsApartInGrey();
    void everyOutputSaysThereIsNoDetail();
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
    QList<QByteArray> lines = bytes.split('\n');
    lines.removeFirst(); // the heading, which writeDetailIn writes
    if (lines.last().isEmpty())
        lines.removeLast();
    Home::writeDetailIn(dataDir, name, lines);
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
    QVERIFY(QDir().mkpath(folder(dir) + QStringLiteral(".detail")));
    QFile file(players::detailPath(folder(dir), noe));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("calcul-mental détail 9\n2026-12-01 3 9:0:1:1200\n");
    file.close();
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

namespace {
// Tom moved up to level 3 on 30 November and has played 20 series there:
// stuck. His detail counts 4+1 and 3+1 on the fingers and gets 5+0 wrong at
// level 3; the peeks at level 2 are old news.
void writeTom(const Home &home)
{
    QList<QByteArray> lines{bilantest::levelHeading, "3", bilantest::resultsHeading,
                            bilantest::seriesLine(QDate(2026, 11, 30), 2, 12)};
    for (int i = 0; i < 20; ++i)
        lines.append(bilantest::seriesLine(QDate(2026, 12, 1 + i / 2), 3, 4));
    home.write(QStringLiteral("Tom"), bilantest::fileOf(lines));
    home.writeDetail(QStringLiteral("Tom"),
                     {"2026-11-30 2 17:3:1:5000 17:3:1:5000",
                      "2026-12-01 3 17:1:1:4000 17:2:1:4500 11:1:1:3000 11:0:1:1000 19:0:0:1500 "
                      "19:0:1:900 9:0:1:800"});
}

// Noé's file beside the detail above, with a series on the days it tells.
void writeNoe(const Home &home)
{
    home.write(noe, bilantest::fileOf({bilantest::levelHeading, "11", bilantest::resultsHeading,
                                       bilantest::seriesLine(QDate(2026, 12, 1), 3, 12),
                                       bilantest::seriesLine(QDate(2026, 12, 2), 11, 4)}));
    writeDetail(home.dataDir(), noe, noesDetail);
}

// The pages of the pupils' PDF over December, in grey as a black and white
// printer gives them, at a resolution where a cell is some 30 pixels wide.
constexpr int greyDpi = 150;
QImage greyPupilPage(const ClassReport &report, const QString &name)
{
    QTemporaryDir out;
    const QString pdf = out.filePath(QStringLiteral("eleve.pdf"));
    QFile file(pdf);
    if (!file.open(QIODevice::WriteOnly) ||
        !writePupilPdf(&file, report, pupilsNamed(report, name), december, bilantest::today))
        return {};
    file.close();
    QProcess poppler;
    poppler.start(QStringLiteral("pdftoppm"),
                  {QStringLiteral("-gray"), QStringLiteral("-r"), QString::number(greyDpi),
                   QStringLiteral("-png"), QStringLiteral("-singlefile"), pdf,
                   out.filePath(QStringLiteral("page"))});
    if (!poppler.waitForFinished(60000) || poppler.exitCode() != 0)
        return {};
    return QImage(out.filePath(QStringLiteral("page.png")))
        .convertToFormat(QImage::Format_Grayscale8);
}

// What a reader sees in a cell without colour: the dark runs along a line
// near its top, inside its frame, where the strokes of a cross are apart.
Knowing shapeSeen(const QImage &page, const QRectF &cell)
{
    const auto pixel = [](double mm) { return int(mm * greyDpi / 25.4); };
    const QRectF inner = cell.adjusted(0.8, 0.8, -0.8, -0.8);
    const int y = pixel(inner.top() + inner.height() / 5);
    int runs = 0, dark = 0, width = 0;
    bool inRun = false;
    for (int x = pixel(inner.left()); x < pixel(inner.right()); ++x, ++width) {
        const bool isDark = qGray(page.pixel(x, y)) < 170;
        dark += isDark ? 1 : 0;
        runs += isDark && !inRun ? 1 : 0;
        inRun = isDark;
    }
    if (dark > width * 8 / 10)
        return Knowing::ByHeart;
    if (runs >= 3)
        return Knowing::Counting;
    if (runs == 2)
        return Knowing::Wrong;
    return runs == 0 ? Knowing::Unseen : Knowing(-1);
}
} // namespace

void TestSums::stuckReasonNamesTheSumsCounted()
{
    Home home;
    writeTom(home);
    const ClassReport report = readClass({home.dataDir()});
    const QList<PupilProgress> progress = classProgress(report, {}, bilantest::today);
    QCOMPARE(progress.size(), 1);
    QCOMPARE(progress[0].need, Need::Stuck);
    // The most peeked first; the peeks are the answers after a peek.
    QCOMPARE(progress[0].reason,
             QStringLiteral("au niveau 3 depuis le 30/11/2026, 20\u00a0séries ; compte encore sur "
                            "les doigts\u00a0: 4+1, 3+1 (regarde 3\u00a0fois sur 4) ; se trompe "
                            "sur\u00a0: 5+0"));

    // The printed class table gives it whole, under the pupil's row.
    QTemporaryDir out;
    const QString pdf = out.filePath(QStringLiteral("bilan.pdf"));
    QFile file(pdf);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QVERIFY(writeClassPdf(&file, report, {}, bilantest::today));
    file.close();
    const QString page = bilantest::pdfText(pdf);
    QVERIFY2(page.contains(QString(progress[0].reason).replace(QChar(0x00a0), u' ')),
             qPrintable(page));

    // Only the three most peeked are named; sums known by heart say nothing.
    const QByteArray h = QByteArray(players::detailHeading) + '\n';
    QCOMPARE(detailReason(parsed(h + "2026-12-01 8 34:1:1:4000 31:2:1:5000 31:1:1:5000 "
                                     "33:1:1:900 28:3:1:900 30:0:1:900\n")),
             QStringLiteral("compte encore sur les doigts\u00a0: 5+3, 4+5, 5+2 (regarde "
                            "4\u00a0fois sur 4)"));
    QCOMPARE(detailReason(parsed(h + "2026-12-01 8 34:0:1:400\n")), QString());
    QCOMPARE(detailReason(parsed(h)), QString());
}

void TestSums::pupilPageTellsCellsApartInGrey()
{
    Home home;
    writeNoe(home);
    const ClassReport report = readClass({home.dataDir()});
    const QImage page = greyPupilPage(report, noe);
    QVERIFY(!page.isNull());
    const QRectF box = pupilSumsBox(pupilSums(report.pupils[0], december));
    const QList<std::pair<SumKey, Knowing>> cells{
        {two(3, 0), Knowing::ByHeart},
        {two(3, 1), Knowing::Counting},
        {two(4, 1), Knowing::Wrong},
        {two(5, 0), Knowing::Counting},
        {SumKey{3, 0, 0, true}, Knowing::Counting},
        {SumKey{3, 1, 0, true}, Knowing::Unseen},
        {two(4, 4), Knowing::Unseen},
    };
    for (const auto &[key, knowing] : cells)
        QVERIFY2(shapeSeen(page, sumCell(box, key)) == knowing, qPrintable(key.text()));
}

void TestSums::everyOutputSaysThereIsNoDetail()
{
    Home home;
    writeTom(home);
    home.write(noe, bilantest::fileOf({bilantest::levelHeading, "1", bilantest::resultsHeading,
                                       bilantest::seriesLine(QDate(2026, 12, 1), 1, 4)}));
    const ClassReport report = readClass({home.dataDir()});
    QTemporaryDir out;
    const QString pdf = out.filePath(QStringLiteral("bilan.pdf"));
    QFile file(pdf);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QVERIFY(writePupilPdf(&file, report, report.pupils, december, bilantest::today));
    file.close();
    const QString pages = bilantest::pdfText(pdf);
    QVERIFY2(pages.contains(QStringLiteral("Les sommes : pas encore de détail.")),
             qPrintable(pages));
    QVERIFY2(pages.contains(QStringLiteral("Compte encore : 3+1, 4+1")), qPrintable(pages));

    // Tom's 4+1 and 3+1 are all the class counts; Noé counts for nothing.
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QVERIFY(writeClassPdf(&file, report, december, bilantest::today));
    file.close();
    const QString together = QStringLiteral("À travailler ensemble : 3+1 (1 élève), 4+1 (1 élève)");
    QVERIFY2(bilantest::pdfText(pdf).contains(together), qPrintable(bilantest::pdfText(pdf)));
    QVERIFY2(french(classTable(report, december, bilantest::today))
                 .replace(QChar(0x00a0), u' ')
                 .contains(together),
             qPrintable(classTable(report, december, bilantest::today)));
    QVERIFY(historyText(withinPeriod(report.pupils[0], december), false, december, bilantest::today)
                .endsWith(QStringLiteral("Sommes\u00a0: pas encore de détail.\n")));
    QCOMPARE(togetherText({pupilSums(report.pupils[0], december)}),
             QStringLiteral("À travailler ensemble\u00a0: pas encore de détail"));
}

QTEST_MAIN(TestSums)
#include "tst_sums.moc"
