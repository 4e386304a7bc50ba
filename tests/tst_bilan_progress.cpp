// Who needs the teacher: a realistic class in December, its flags and their
// order, the period, the terminal's width and the drawings printed in grey.
#include "bilan_class.h"
#include "french.h"
#include "progress.h"
#include "text.h"

class TestBilanProgress : public QObject
{
    Q_OBJECT
private slots:
    void teacherDates_data();
    void teacherDates();
    void levelUps_data();
    void levelUps();
    void needsOfARealClass_data();
    void needsOfARealClass();
    void pupilsWhoNeedHelpComeFirst();
    void periodLimitsTheReport();
    void terminalTableFitsEightyColumns();
    void greyPrintKeepsEveryKindApart();
};

using namespace bilantest;

void TestBilanProgress::teacherDates_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDate>("date");
    QTest::newRow("as written in class") << "03/09/2026" << QDate(2026, 9, 3);
    QTest::newRow("without zeros") << "3/9/2026" << QDate(2026, 9, 3);
    QTest::newRow("ISO") << "2026-09-03" << QDate(2026, 9, 3);
    QTest::newRow("blanks around") << " 18/12/2026 " << QDate(2026, 12, 18);
    QTest::newRow("no such day") << "31/02/2026" << QDate();
    QTest::newRow("month first is no French day") << "09/31/2026" << QDate();
    QTest::newRow("two-digit year") << "03/09/26" << QDate();
    QTest::newRow("a word") << "demain" << QDate();
    QTest::newRow("empty") << "" << QDate();
}

void TestBilanProgress::teacherDates()
{
    QFETCH(QString, text);
    QFETCH(QDate, date);
    QCOMPARE(bilan::parseTeacherDate(text).value_or(QDate()), date);
}

void TestBilanProgress::levelUps_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<int>("points");
    QTest::addColumn<bool>("up");
    QTest::newRow("ten points") << 3 << 10 << true;
    QTest::newRow("nine points") << 3 << 9 << false;
    QTest::newRow("level 15 to 16") << 15 << 12 << true;
    QTest::newRow("the last level has none above") << 16 << 30 << false;
}

void TestBilanProgress::levelUps()
{
    QFETCH(int, level);
    QFETCH(int, points);
    QFETCH(bool, up);
    QCOMPARE(bilan::movedUp({today, level, points}), up);
}

void TestBilanProgress::needsOfARealClass_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("need");
    QTest::addColumn<int>("level");
    QTest::addColumn<QDate>("since");
    QTest::addColumn<int>("atLevel");
    QTest::addColumn<QString>("reason");
    using N = bilan::Need;
    QTest::newRow("stuck since the first day")
        << "No\u00e9" << int(N::Stuck) << 3 << schoolStart << 179
        << "au niveau 3 depuis le 03/09/2026, 179\u00a0s\u00e9ries";
    QTest::newRow("stuck for three weeks")
        << "In\u00e8s" << int(N::Stuck) << 6 << QDate(2026, 11, 27) << 146
        << "au niveau 6 depuis le 27/11/2026, 146\u00a0s\u00e9ries";
    QTest::newRow("stopped in November")
        << "Jules" << int(N::Stopped) << 2 << QDate(2026, 9, 10) << 12
        << "plus de s\u00e9rie depuis le 10/11/2026 (26\u00a0jours d'\u00e9cole)";
    QTest::newRow("never played") << "Tom" << int(N::NoSeries) << 1 << QDate() << 0
                                  << "aucune s\u00e9rie enregistr\u00e9e";
    QTest::newRow("damaged level") << "\u00c9mile" << int(N::Unreadable) << 0 << QDate() << 0
                                   << "niveau illisible dans le fichier";
    // Thirteen level-ups; the last, yesterday, leaves two series at 14.
    QTest::newRow("moves up steadily")
        << "Ana\u00efs" << int(N::None) << 14 << QDate(2026, 12, 15) << 1 << "";
    // Wins at the last level: many series there, but nothing left to pass.
    QTest::newRow("at the last level")
        << "Zo\u00e9" << int(N::None) << 16 << QDate(2026, 9, 26) << 55 << "";
}

void TestBilanProgress::needsOfARealClass()
{
    QFETCH(QString, name);
    QFETCH(int, need);
    QFETCH(int, level);
    QFETCH(QDate, since);
    QFETCH(int, atLevel);
    QFETCH(QString, reason);

    Home home;
    writeRealClass(home);
    const bilan::ClassReport report = bilan::readClass({home.dataDir()});
    const QList<bilan::PupilProgress> progress = bilan::classProgress(report, {}, today);
    const auto found = std::find_if(progress.begin(), progress.end(),
                                    [&](const bilan::PupilProgress &p) { return p.name == name; });
    QVERIFY(found != progress.end());
    QCOMPARE(int(found->need), need);
    QCOMPARE(found->level.value_or(0), level);
    QCOMPARE(found->levelSince, since);
    QCOMPARE(int(found->seriesAtLevel), atLevel);
    QCOMPARE(found->reason, reason);
}

void TestBilanProgress::pupilsWhoNeedHelpComeFirst()
{
    Home home;
    writeRealClass(home);
    const bilan::ClassReport report = bilan::readClass({home.dataDir()});
    QStringList order;
    for (const bilan::PupilProgress &p : bilan::classProgress(report, {}, today))
        order.append(p.name);
    QCOMPARE(order, (QStringList{"In\u00e8s", "No\u00e9", "Jules", "Tom", "\u00c9mile",
                                 "Ana\u00efs", "L\u00e9a", "Zo\u00e9"}));

    // The spreadsheet says the same, in the same order, with the reason. The
    // command reads the real clock: the period ends on the class's last day,
    // so that "the last 7 days" are those of the fixture whenever this runs.
    const Run csv = runBilan(home, {QStringLiteral("--csv"), QStringLiteral("--jusqu-au"),
                                    today.toString(QStringLiteral("dd/MM/yyyy"))});
    QCOMPARE(csv.exitCode, 0);
    const QStringList records = csv.text().split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    QCOMPARE(records.size(), 1 + 8);
    QCOMPARE(records[2], QStringLiteral("No\u00e9,3,2026-09-03,179,7,8,180,2026-12-16,11,11,"
                                        "bloqu\u00e9,\"au niveau 3 depuis le 03/09/2026, "
                                        "179\u00a0s\u00e9ries\",0"));
}

void TestBilanProgress::periodLimitsTheReport()
{
    Home home;
    writeRealClass(home);

    // In mid-October, Jules still played and Léa had not started.
    const Run october = runBilan(home, {QStringLiteral("--csv"), QStringLiteral("--jusqu-au"),
                                        QStringLiteral("15/10/2026")});
    QCOMPARE(october.exitCode, 0);
    const QStringList records = october.text().split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    const QString jules = records.filter(QRegularExpression(QStringLiteral("^Jules,"))).value(0);
    QVERIFY2(jules.endsWith(QStringLiteral(",,,0")), qPrintable(jules));
    const QString lea = records.filter(QRegularExpression(QStringLiteral("^L\u00e9a,"))).value(0);
    // The level she played then is the level of her first series after.
    QCOMPARE(lea, QStringLiteral("L\u00e9a,1,,0,,,0,,,0,aucune,aucune s\u00e9rie "
                                 "enregistr\u00e9e,0"));

    // Her own history keeps the days of the period only.
    const Run november =
        runBilan(home, {QStringLiteral("--eleve"), QStringLiteral("L\u00e9a"),
                        QStringLiteral("--csv"), QStringLiteral("--depuis=2026-12-01"),
                        QStringLiteral("--jusqu-au"), QStringLiteral("04/12/2026")});
    QCOMPARE(november.exitCode, 0);
    QCOMPARE(november.text().count(QStringLiteral("\r\n")), 1 + 4);

    const Run wrong = runBilan(home, {QStringLiteral("--depuis"), QStringLiteral("31/02/2026")});
    QCOMPARE(wrong.exitCode, 2);
    QVERIFY2(wrong.err.contains(bilan::french(QStringLiteral("\u00ab 31/02/2026 \u00bb"))),
             qPrintable(wrong.err));
    const Run backwards =
        runBilan(home, {QStringLiteral("--depuis"), QStringLiteral("01/12/2026"),
                        QStringLiteral("--jusqu-au"), QStringLiteral("01/11/2026")});
    QCOMPARE(backwards.exitCode, 2);

    // A page per pupil for the whole class, each naming the period.
    QTemporaryDir out;
    const QString pdf = out.filePath(QStringLiteral("eleves.pdf"));
    const Run pages = runBilan(home, {QStringLiteral("--eleves"), QStringLiteral("--pdf"), pdf,
                                      QStringLiteral("--depuis"), QStringLiteral("01/11/2026"),
                                      QStringLiteral("--jusqu-au"), QStringLiteral("30/11/2026")});
    QCOMPARE(pages.exitCode, 0);
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    QVERIFY(text.waitForFinished(60000));
    const QStringList pageTexts = QString::fromUtf8(text.readAllStandardOutput()).split(u'\f');
    QCOMPARE(pageTexts.size() - 1, 8); // pdftotext ends each page with a form feed
    for (qsizetype i = 0; i < 8; ++i)
        QVERIFY2(pageTexts[i].contains(QStringLiteral("du 01/11/2026 au 30/11/2026")),
                 qPrintable(pageTexts[i]));
}

void TestBilanProgress::terminalTableFitsEightyColumns()
{
    Home home;
    writeRealClass(home);
    home.write(QStringLiteral("Marie-Ang\u00e9lique de La Tour d'Auvergne"),
               pupilFile(1, {{today, 1, 4}}));
    const Run run = runBilan(home);
    QCOMPARE(run.exitCode, 0);
    const QStringList lines = run.text().split(u'\n');
    for (const QString &line : lines)
        QVERIFY2(line.size() <= 80, qPrintable(line));
    QVERIFY2(run.text().contains(QStringLiteral("\nMarie-Ang\u00e9lique")), run.out.constData());
    QVERIFY2(run.text().contains(QStringLiteral("20\u00a0s\u00e9ries ou plus")),
             run.out.constData());
}

// Printed in grey, the three kinds of marks keep apart by shape: hatched
// bars among plain ones, a dashed line of ten points, a solid level line
// with triangles above it.
void TestBilanProgress::greyPrintKeepsEveryKindApart()
{
    Home home;
    writeRealClass(home);
    QTemporaryDir out;
    const QString pdf = out.filePath(QStringLiteral("ines.pdf"));
    // Her drawing spans the period, which ends on the fixture's today
    // whatever the machine's clock says.
    const Run run = runBilan(home, {QStringLiteral("--eleve"), QStringLiteral("In\u00e8s"),
                                    QStringLiteral("--depuis"), QStringLiteral("21/09/2026"),
                                    QStringLiteral("--jusqu-au"), today.toString(u"dd/MM/yyyy"),
                                    QStringLiteral("--pdf"), pdf});
    QCOMPARE(run.exitCode, 0);
    QProcess grey;
    grey.start(QStringLiteral("pdftoppm"),
               {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-gray"), pdf,
                pdf + QStringLiteral("-g")});
    QVERIFY(grey.waitForFinished(60000) && grey.exitCode() == 0);
    const QImage page =
        QImage(pdf + QStringLiteral("-g-1.pgm")).convertToFormat(QImage::Format_Grayscale8);
    QVERIFY(!page.isNull());
    auto dark = [&](double xmm, double ymm) { return qGray(page.pixel(px(xmm), px(ymm))) < 200; };

    const bilan::ChartFrames frames = bilan::chartFrames(bilan::pupilChart());
    const bilan::TimeScale time = bilan::timeScale(frames, {QDate(2026, 9, 21), today}, 120);
    const QRectF &pt = frames.points;
    // Her level-ups at 15 points, one a fortnight from 21 September: a
    // hatched bar has light and dark along a row; a plain bar of her
    // series at level 6 is dark across.
    auto darkShare = [&](const QDate &day, double height) {
        const double centre = time.slotLeft(time.barOf(day)) + time.slotWidth() / 2;
        int darkCount = 0, count = 0;
        for (double x = centre - 0.4; x <= centre + 0.4; x += 25.4 / dpi, ++count)
            darkCount += dark(x, pt.bottom() - height) ? 1 : 0;
        return double(darkCount) / count;
    };
    const double share = darkShare(QDate(2026, 10, 5), 0.4 * pt.height());
    QVERIFY2(share > 0.2 && share < 0.8, qPrintable(QString::number(share)));
    QCOMPARE(darkShare(QDate(2026, 12, 15), 0.05 * pt.height()), 1.0);

    // The line of ten points, over days without series: dashes and gaps.
    const double tenY = pt.bottom() - 10.0 / 20 * pt.height();
    int switches = 0;
    bool was = dark(time.x(QDate(2026, 11, 6)), tenY);
    for (double x = time.x(QDate(2026, 11, 6)); x < time.x(QDate(2026, 11, 20)); x += 0.1) {
        if (dark(x, tenY) != was)
            ++switches;
        was = dark(x, tenY);
    }
    QVERIFY2(switches >= 6, qPrintable(QString::number(switches)));

    // The level line at level 6 is solid from 27 November on, and a
    // triangle stands above it where she left level 5.
    const QRectF &lv = frames.levels;
    const double y6 = bilan::levelY(lv, 6);
    for (double x = time.x(QDate(2026, 11, 28)); x < time.x(today); x += 0.1)
        QVERIFY2(dark(x, y6), qPrintable(QStringLiteral("gap at %1 mm").arg(x)));
    QVERIFY(dark(time.x(QDate(2026, 11, 27)), bilan::levelY(lv, 5) - 2.4 * 0.7));
    QVERIFY(!dark(time.x(QDate(2026, 12, 10)), y6 - 2.4 * 0.7));
}

QTEST_MAIN(TestBilanProgress)
#include "tst_bilan_progress.moc"
