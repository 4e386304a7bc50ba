// SPDX-FileCopyrightText: 2026-2027 Tivrel
// SPDX-License-Identifier: GPL-3.0-or-later
// Who needs the teacher: a realistic class in December, its flags and their
// order, the period, the terminal's width and the drawings printed in grey.
#include "bilan/french.h"
#include "bilan/progress.h"
#include "bilan/text.h"
#include "bilan_class.h"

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
    void periodChangesTheTableAndTheReasons();
    void holidaysAndWednesdaysAreNoSchoolDays_data();
    void holidaysAndWednesdaysAreNoSchoolDays();
    void rarePlayerIsStuckAndSteadyClimberIsNot();
    void onePupilAtHomeMadeHolidaysDaysOfClass();
    void legendsSayWhatADayOfClassIs();
    void terminalTableFitsEightyColumns();
    void greyPrintKeepsEveryKindApart();
};

using namespace bilantest;

namespace {
// The days a CM1 class plays: Monday, Tuesday, Thursday and Friday, out of
// the autumn, Christmas and winter holidays.
bool classPlays(const QDate &day)
{
    const auto between = [&](const QDate &first, const QDate &last) {
        return day >= first && day <= last;
    };
    const bool holiday = between(QDate(2026, 10, 17), QDate(2026, 11, 1)) ||
                         between(QDate(2026, 12, 19), QDate(2027, 1, 3)) ||
                         between(QDate(2027, 2, 6), QDate(2027, 2, 21));
    return day.dayOfWeek() <= 5 && day.dayOfWeek() != 3 && !holiday;
}

QList<QDate> playDays(const QDate &first, const QDate &last)
{
    QList<QDate> days;
    for (QDate d = first; d <= last; d = d.addDays(1)) {
        if (classPlays(d))
            days.append(d);
    }
    return days;
}

// Adèle's 19 series at level 1, spread from 3 September to 12 March.
QList<Played> adeleSeries()
{
    const QList<QDate> days = playDays(QDate(2026, 9, 3), QDate(2027, 3, 12));
    QList<Played> series;
    for (int i = 0; i < 19; ++i)
        series.append({days[i * (days.size() - 1) / 18], 1, 2 + i % 7});
    return series;
}

// A school year to March: Paul plays every day the class plays and moves up
// every fourth series; Gaëlle played like him until the autumn holiday;
// Adèle played 19 series at level 1 from September to March; Baptiste plays
// on Mondays and Thursdays and moves up at every sixth series.
void writeSchoolYear(const Home &home)
{
    const QDate first(2026, 9, 3);
    const QDate last(2027, 3, 31);
    auto climbing = [](const QList<QDate> &days, int every) {
        QList<Played> series;
        int level = 1;
        for (qsizetype i = 0; i < days.size(); ++i) {
            const bool up = i % every == every - 1;
            series.append({days[i], level, up ? 11 : 4 + int(i % 5)});
            level = qMin(16, level + (up ? 1 : 0));
        }
        return series;
    };
    // The level a file holds after its last series.
    auto levelAfter = [](const QList<Played> &series) {
        return qMin(16, series.last().level + (series.last().points >= 10 ? 1 : 0));
    };
    const QList<Played> paul = climbing(playDays(first, last), 4);
    home.write(QStringLiteral("Paul"), pupilFile(levelAfter(paul), paul));
    const QList<Played> gaelle = climbing(playDays(first, QDate(2026, 10, 16)), 3);
    home.write(QStringLiteral("Gaëlle"), pupilFile(levelAfter(gaelle), gaelle));
    home.write(QStringLiteral("Adèle"), pupilFile(1, adeleSeries()));
    QList<QDate> mondaysAndThursdays = playDays(first, last);
    mondaysAndThursdays.removeIf([](const QDate &d) { return d.dayOfWeek() % 3 != 1; });
    const QList<Played> baptiste = climbing(mondaysAndThursdays, 6);
    home.write(QStringLiteral("Baptiste"), pupilFile(levelAfter(baptiste), baptiste));
}

bilan::PupilProgress progressOf(const QString &name, const bilan::ClassReport &report,
                                const bilan::Period &period, const QDate &today)
{
    for (const bilan::PupilProgress &p : bilan::classProgress(report, period, today)) {
        if (p.name == name)
            return p;
    }
    return {};
}

// The pupil as the report told it on that day of the school year.
bilan::PupilProgress progressOn(const QDate &day, const QString &name,
                                const bilan::ClassReport &report)
{
    return progressOf(name, report, {{}, day}, QDate(2027, 3, 31));
}
} // namespace

void TestBilanProgress::teacherDates_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDate>("date");
    QTest::newRow("as written in class") << "03/09/2026" << QDate(2026, 9, 3);
    QTest::newRow("without zeros") << "3/9/2026" << QDate(2026, 9, 3);
    QTest::newRow("ISO") << "2026-09-03" << QDate(2026, 9, 3);
    QTest::newRow("blanks around") << " 18/12/2026 " << QDate(2026, 12, 18);
    // An impossible day is refused, not carried over into March.
    QTest::newRow("no such day") << "31/02/2026" << QDate();
    // Read as day 9 of month 31, and not turned round to make the month fit.
    QTest::newRow("month first is no French day") << "09/31/2026" << QDate();
    QTest::newRow("two-digit year") << "03/09/26" << QDate();
    QTest::newRow("a word") << "demain" << QDate();
    QTest::newRow("empty") << "" << QDate();
}

void TestBilanProgress::teacherDates()
{
    QFETCH(QString, text);
    QFETCH(QDate, date);
    // A refused text gives no value, which becomes an invalid QDate here. Two invalid dates
    // compare equal, so QDate() in a row means that the text must be refused.
    QCOMPARE(bilan::parseTeacherDate(text).value_or(QDate()), date);
}

void TestBilanProgress::levelUps_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<int>("points");
    QTest::addColumn<bool>("up");
    // Ten points are the threshold: 10 at level 3 moves up and 9 does not. Level 16 is the last,
    // so even 30 points lead nowhere.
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
        << "Noé" << int(N::Stuck) << 3 << schoolStart << 179
        << "au niveau 3 depuis le 03/09/2026, 179\u00a0séries";
    QTest::newRow("stuck for three weeks")
        << "Inès" << int(N::Stuck) << 6 << QDate(2026, 11, 27) << 146
        << "au niveau 6 depuis le 27/11/2026, 146\u00a0séries";
    QTest::newRow("stopped in November")
        << "Jules" << int(N::Stopped) << 2 << QDate(2026, 9, 10) << 12
        << "plus de série depuis le 10/11/2026 (26\u00a0jours de classe)";
    QTest::newRow("never played") << "Tom" << int(N::NoSeries) << 1 << QDate() << 0
                                  << "aucune série enregistrée";
    QTest::newRow("damaged level")
        << "Émile" << int(N::Unreadable) << 0 << QDate() << 0 << "niveau illisible dans le fichier";
    // Thirteen level-ups; the last, yesterday, leaves two series at 14.
    QTest::newRow("moves up steadily")
        << "Anaïs" << int(N::None) << 14 << QDate(2026, 12, 15) << 1 << "";
    // Wins at the last level: many series there, but nothing left to pass.
    QTest::newRow("at the last level")
        << "Zoé" << int(N::None) << 16 << QDate(2026, 9, 26) << 55 << "";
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
    // The empty braces set no period, so the whole history counts.
    const QList<bilan::PupilProgress> progress = bilan::classProgress(report, {}, today);
    const auto found = std::find_if(progress.begin(), progress.end(),
                                    [&](const bilan::PupilProgress &p) { return p.name == name; });
    // Must come before the dereferences below: a name absent from the report would leave found at
    // the end of the list.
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
    QCOMPARE(order, (QStringList{"Inès", "Noé", "Jules", "Tom", "Émile", "Anaïs", "Léa", "Zoé"}));

    // The spreadsheet says the same, in the same order, with the reason. The
    // command reads the real clock: the period ends on the class's last day,
    // so that "the last 7 days" are those of the fixture whenever this runs.
    const Run csv = runReport(home, {QStringLiteral("--csv"), QStringLiteral("--jusqu-au"),
                                     today.toString(QStringLiteral("dd/MM/yyyy"))});
    QCOMPARE(csv.exitCode, 0);
    const QStringList records = csv.text().split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    QCOMPARE(records.size(), 1 + 8);
    QCOMPARE(records[2], QStringLiteral("Noé,3,2026-09-03,179,7,8,180,2026-12-16,11,11,"
                                        "bloqué,\"au niveau 3 depuis le 03/09/2026, "
                                        "179\u00a0séries\",pas encore de détail,0,,2026-12-16"));
}

void TestBilanProgress::periodLimitsTheReport()
{
    Home home;
    writeRealClass(home);

    // In mid-October, Jules still played, but rarely and without moving up,
    // and Léa had not started.
    const Run october = runReport(home, {QStringLiteral("--csv"), QStringLiteral("--jusqu-au"),
                                         QStringLiteral("15/10/2026")});
    QCOMPARE(october.exitCode, 0);
    const QStringList records = october.text().split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    const QString jules = records.filter(QRegularExpression(QStringLiteral("^Jules,"))).value(0);
    QCOMPARE(jules, QStringLiteral("Jules,2,2026-09-10,7,3,8,8,2026-10-14,14,1,bloqué,\"au "
                                   "niveau 2 depuis le 10/09/2026 (28\u00a0jours de classe), "
                                   "7\u00a0séries\",pas encore de détail,0,,2026-10-15"));
    const QString lea = records.filter(QRegularExpression(QStringLiteral("^Léa,"))).value(0);
    // The level she played then is the level of her first series after.
    QCOMPARE(lea, QStringLiteral("Léa,1,,0,,,0,,,0,aucune,aucune série "
                                 "enregistrée,pas encore de détail,0,,2026-10-15"));

    // Her own history keeps the days of the period only.
    const Run november =
        runReport(home, {QStringLiteral("--eleve"), QStringLiteral("Léa"), QStringLiteral("--csv"),
                         QStringLiteral("--depuis=2026-12-01"), QStringLiteral("--jusqu-au"),
                         QStringLiteral("04/12/2026")});
    QCOMPARE(november.exitCode, 0);
    QCOMPARE(november.text().count(QStringLiteral("\r\n")), 1 + 4);

    const Run wrong = runReport(home, {QStringLiteral("--depuis"), QStringLiteral("31/02/2026")});
    QCOMPARE(wrong.exitCode, 2);
    QVERIFY2(wrong.err.contains(bilan::french(QStringLiteral("« 31/02/2026 »"))),
             qPrintable(wrong.err));
    const Run backwards =
        runReport(home, {QStringLiteral("--depuis"), QStringLiteral("01/12/2026"),
                         QStringLiteral("--jusqu-au"), QStringLiteral("01/11/2026")});
    QCOMPARE(backwards.exitCode, 2);

    // A page per pupil for the whole class, each naming the period.
    QTemporaryDir out;
    const QString pdf = out.filePath(QStringLiteral("eleves.pdf"));
    const Run pages = runReport(home, {QStringLiteral("--eleves"), QStringLiteral("--pdf"), pdf,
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

// The table printed the same with and without --depuis: the period showed
// nowhere, and the series at the level, their points and the reason were
// counted over the whole history.
void TestBilanProgress::periodChangesTheTableAndTheReasons()
{
    Home home;
    writeRealClass(home);
    const bilan::Period december{QDate(2026, 12, 1), today};
    QList<Played> noe = stuckAt(3, schoolStart, today, 179);
    noe.removeIf([&](const Played &p) { return p.date < december.from; });

    const bilan::ClassReport report = bilan::readClass({home.dataDir()});
    const bilan::PupilProgress progress =
        progressOf(QStringLiteral("Noé"), report, december, today);
    QCOMPARE(progress.need, bilan::Need::Stuck);
    QCOMPARE(progress.levelSince, schoolStart);
    QCOMPARE(progress.seriesAtLevel, noe.size());
    QCOMPARE(progress.lastPointsAtLevel.value_or(-1), noe.last().points);
    int best = 0;
    for (const Played &p : noe)
        best = qMax(best, p.points);
    QCOMPARE(progress.bestPointsAtLevel.value_or(-1), best);
    QCOMPARE(progress.reason, QStringLiteral("au niveau 3 depuis le 03/09/2026, %1\u00a0séries "
                                             "depuis le 01/12/2026")
                                  .arg(noe.size()));

    const QStringList until{QStringLiteral("--jusqu-au"), QStringLiteral("16/12/2026")};
    const Run whole = runReport(home, until);
    const Run since = runReport(
        home, until + QStringList{QStringLiteral("--depuis"), QStringLiteral("01/12/2026")});
    QCOMPARE(whole.exitCode, 0);
    QCOMPARE(since.exitCode, 0);
    QVERIFY2(whole.text().contains(bilan::french(
                 QStringLiteral("\nPériode : toutes les séries jusqu'au 16/12/2026\n"))),
             whole.out.constData());
    QVERIFY2(since.text().contains(
                 bilan::french(QStringLiteral("\nPériode : du 01/12/2026 au 16/12/2026\n"))),
             since.out.constData());
    const QRegularExpression noeRow(QStringLiteral("\nNoé +3 +03/09/2026 +%1 +%2 +%3 ")
                                        .arg(noe.size())
                                        .arg(noe.last().points)
                                        .arg(best));
    QVERIFY2(since.text().contains(noeRow), since.out.constData());
    QVERIFY2(whole.text().contains(QStringLiteral(" 179 ")), whole.out.constData());

    // The spreadsheet gives the period on every row.
    const Run csv =
        runReport(home, until + QStringList{QStringLiteral("--depuis"),
                                            QStringLiteral("01/12/2026"), QStringLiteral("--csv")});
    const QStringList records = csv.text().split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    QCOMPARE(records.size(), 1 + 8);
    for (const QString &record : records.mid(1))
        QVERIFY2(record.endsWith(QStringLiteral(",2026-12-01,2026-12-16")), qPrintable(record));
    // And a pupil's history says over which days it is.
    const Run lea = runReport(
        home, until + QStringList{QStringLiteral("--depuis"), QStringLiteral("01/12/2026"),
                                  QStringLiteral("--eleve"), QStringLiteral("lea")});
    QVERIFY2(lea.text().contains(
                 bilan::french(QStringLiteral("\nPériode : du 01/12/2026 au 16/12/2026\n\n"))),
             lea.out.constData());
}

// "Arrêt" counted every Monday to Friday: on the first day back after the
// autumn holiday, a pupil who last played on the Friday before it was
// flagged for eleven "school days" that the class spent at home.
void TestBilanProgress::holidaysAndWednesdaysAreNoSchoolDays_data()
{
    QTest::addColumn<QDate>("end");
    QTest::addColumn<int>("need");
    QTest::addColumn<int>("days");
    QTest::addColumn<QString>("reason");
    const QString stopped = QStringLiteral("plus de série depuis le 16/10/2026 "
                                           "(%1\u00a0jours de classe)");
    using N = bilan::Need;
    QTest::newRow("the last day before the holiday")
        << QDate(2026, 10, 16) << int(N::None) << 0 << "";
    QTest::newRow("the first day back") << QDate(2026, 11, 2) << int(N::None) << 1 << "";
    // Back on Monday 2 November; 4 and 11 November are Wednesdays.
    QTest::newRow("nine days of class") << QDate(2026, 11, 16) << int(N::None) << 9 << "";
    QTest::newRow("ten days of class")
        << QDate(2026, 11, 17) << int(N::Stopped) << 10 << stopped.arg(10);
    QTest::newRow("a Wednesday adds none")
        << QDate(2026, 11, 18) << int(N::Stopped) << 10 << stopped.arg(10);
    QTest::newRow("nor does Christmas")
        << QDate(2027, 1, 4) << int(N::Stopped) << 29 << stopped.arg(29);
}

void TestBilanProgress::holidaysAndWednesdaysAreNoSchoolDays()
{
    QFETCH(QDate, end);
    QFETCH(int, need);
    QFETCH(int, days);
    QFETCH(QString, reason);
    Home home;
    writeSchoolYear(home);
    const bilan::ClassReport report = bilan::readClass({home.dataDir()});
    const bilan::PupilProgress gaelle = progressOn(end, QStringLiteral("Gaëlle"), report);
    QCOMPARE(int(gaelle.need), need);
    QCOMPARE(int(gaelle.classDaysSinceLast), days);
    QCOMPARE(gaelle.reason, reason);
}

// A pupil who played rarely was never stuck: Adèle sat at level 1 from
// September to March with 19 series, one short of the rule. Time at the
// level counts too, in days of class play; a pupil who plays twice a week
// and moves up every three weeks is never flagged.
void TestBilanProgress::rarePlayerIsStuckAndSteadyClimberIsNot()
{
    Home home;
    writeSchoolYear(home);
    const bilan::ClassReport report = bilan::readClass({home.dataDir()});
    const QDate march(2027, 3, 15);
    const bilan::PupilProgress adele = progressOn(march, QStringLiteral("Adèle"), report);
    QCOMPARE(adele.need, bilan::Need::Stuck);
    const qsizetype days = playDays(QDate(2026, 9, 4), march).size();
    QCOMPARE(adele.classDaysAtLevel, days);
    QCOMPARE(adele.reason, QStringLiteral("au niveau 1 depuis le 03/09/2026 (%1\u00a0jours de "
                                          "classe), 19\u00a0séries")
                               .arg(days));

    for (const QDate &day : playDays(QDate(2026, 9, 3), QDate(2027, 3, 31))) {
        const bilan::PupilProgress baptiste = progressOn(day, QStringLiteral("Baptiste"), report);
        QVERIFY2(!baptiste.needsHelp(), qPrintable(day.toString() + u' ' + baptiste.reason));
        QVERIFY2(!progressOn(day, QStringLiteral("Paul"), report).needsHelp(),
                 qPrintable(day.toString()));
    }
    // A handful of series is needed: the day before her fifth, Adèle had
    // been at level 1 for three weeks of class, but had played only four.
    const QList<Played> series = adeleSeries();
    const QDate before = playDays(series[3].date, series[4].date.addDays(-1)).last();
    QVERIFY(playDays(series[0].date.addDays(1), before).size() >= 15);
    QCOMPARE(progressOn(before, QStringLiteral("Adèle"), report).need, bilan::Need::None);
    QCOMPARE(progressOn(series[4].date, QStringLiteral("Adèle"), report).need, bilan::Need::Stuck);
}

// One pupil who played at home every day of the Christmas holiday made
// each of those days a day of class: on the first Monday back nearly the
// whole class was "arrêt". A day of class is one on which the class plays
// as it usually does.
void TestBilanProgress::onePupilAtHomeMadeHolidaysDaysOfClass()
{
    Home home;
    writeSchoolYear(home);
    const QList<QDate> term = playDays(QDate(2026, 9, 3), QDate(2026, 12, 18));
    for (const QString &name : {QStringLiteral("Inès"), QStringLiteral("Jules"),
                                QStringLiteral("Lina"), QStringLiteral("Noé")}) {
        // Moving up every fourth series, as far as level 16.
        QList<Played> series;
        for (qsizetype i = 0; i < term.size(); ++i)
            series.append({term[i], int(qMin<qsizetype>(16, 1 + i / 4)), i % 4 == 3 ? 11 : 6});
        home.write(name, pupilFile(16, series));
    }
    QList<Played> atHome;
    for (QDate day(2026, 12, 19); day <= QDate(2027, 1, 3); day = day.addDays(1))
        atHome.append({day, 1, 5});
    home.write(QStringLiteral("Maison"), pupilFile(1, atHome));
    const bilan::ClassReport report = bilan::readClass({home.dataDir()});
    const QDate back(2027, 1, 4);
    for (const QString &name : {QStringLiteral("Inès"), QStringLiteral("Paul")}) {
        const bilan::PupilProgress pupil = progressOn(back, name, report);
        QVERIFY2(!pupil.needsHelp(), qPrintable(name + u' ' + pupil.reason));
        QCOMPARE(pupil.classDaysSinceLast, 0);
    }
    // Gaëlle stopped on 16 October: the days of class since are the term's
    // (on the 4th, two of nine pupils played, which is no day of class).
    QCOMPARE(progressOn(back, QStringLiteral("Gaëlle"), report).classDaysSinceLast,
             playDays(QDate(2026, 10, 17), QDate(2026, 12, 18)).size());
}

// Under the terminal's table and the printed one, the rules are given
// whole, with what a day of class is.
void TestBilanProgress::legendsSayWhatADayOfClassIs()
{
    Home home;
    writeSchoolYear(home);
    const QStringList until{QStringLiteral("--jusqu-au"), QStringLiteral("15/03/2027")};
    const Run table = runReport(home, until);
    QCOMPARE(table.exitCode, 0);
    QTemporaryDir out;
    const QString pdf = out.filePath(QStringLiteral("classe.pdf"));
    QCOMPARE(runReport(home, until + QStringList{QStringLiteral("--pdf"), pdf}).exitCode, 0);
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    QVERIFY(text.waitForFinished(60000));
    const QString printed = QString::fromUtf8(text.readAllStandardOutput()).section(u'\f', 0, 0);
    for (const QString &legend : {table.text(), printed}) {
        const QString words = QString(legend).replace(u'\n', u' ').replace(u'\u00a0', u' ');
        for (const QString &rule : {QStringLiteral("ou 15 jours de classe au même niveau avec "
                                                   "au moins 5 séries et aucune de 10 points"),
                                    QStringLiteral("aucune série pendant 10 jours de classe"),
                                    QStringLiteral("(vacances, mercredis, jours sans jeu et "
                                                   "séries faites seul à la maison ne comptent "
                                                   "pas).")})
            QVERIFY2(words.contains(rule), qPrintable(words));
    }
}

void TestBilanProgress::terminalTableFitsEightyColumns()
{
    Home home;
    writeRealClass(home);
    home.write(QStringLiteral("Marie-Angélique de La Tour d'Auvergne"),
               pupilFile(1, {{today, 1, 4}}));
    const Run run = runReport(home);
    QCOMPARE(run.exitCode, 0);
    const QStringList lines = run.text().split(u'\n');
    for (const QString &line : lines)
        QVERIFY2(line.size() <= 80, qPrintable(line));
    QVERIFY2(run.text().contains(QStringLiteral("\nMarie-Angélique")), run.out.constData());
    QVERIFY2(run.text().contains(QStringLiteral("20\u00a0séries ou plus")), run.out.constData());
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
    const Run run = runReport(home, {QStringLiteral("--eleve"), QStringLiteral("Inès"),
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
