// SPDX-FileCopyrightText: 2026-2027 Tivrel
// SPDX-License-Identifier: GPL-3.0-or-later
// calcul-mental-bilan: the class report a teacher reads and prints, built
// from every file the program can meet, and never a byte changed in the
// pupils' files.
#include "bilan/french.h"
#include "bilan/names.h"
#include "bilan/search.h"
#include "bilan/text.h"
#include "bilan_support.h"
#include "players/characters.h"
#include "players/failure.h"
#include "players/store.h"

#include <QRegularExpression>
#include <QScopeGuard>
#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Runs the class report on pupils' files laid out in temporary homes, or on reports built in
// memory, and checks what comes out: rows and histories, the table, both CSV forms, PDF pages,
// messages and exit codes. Most commands go through runReport, which is given its arguments and
// sometimes a day, while the last test starts the program through runBilan. Tests that fill a
// pupils' folder often take a snapshot once it is ready and compare it after the last read, so
// anything added to the fixture has to come before that first snapshot. Dates are counted from the
// shared fixed day, today.
class TestBilan : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test pairs a slot with the one of the same name ending in _data: it calls the _data slot
    // first, then the test once for each row added there. The slots run in the order they are
    // declared, and each builds its own fixture, so none depends on an earlier one.
    void summaryOfEachFile_data();
    void summaryOfEachFile();
    void numbersOfAFixtureClass();
    void tableAndCsvOfAClass();
    void namesAreSafeInTableAndCsv_data();
    void namesAreSafeInTableAndCsv();
    void invisibleCharactersAreEscapedAsRegistrationSeesThem_data();
    void invisibleCharactersAreEscapedAsRegistrationSeesThem();
    void nameWithAnInvisibleEndIsFoundByWhatItReads_data();
    void nameWithAnInvisibleEndIsFoundByWhatItReads();
    void unreadableResultLinesAreCounted();
    void entriesThatCannotBeReadGiveQuestionMarks();
    void placeLabels_data();
    void placeLabels();
    void aClassFromSeveralPlaces();
    void historyOfOnePupil();
    void pdfOfTheClassDrawsEachPupil();
    void pdfOfOnePupil();
    void pdfWriteFailureSaysWhyInFrench();
    void commandsOnAnEmptyDataDirectory();
    void pdfIsNeverWrittenAmongThePupilsFiles();
    void missingDataDirectoryIsReportedNotCreated();
    void homeGivenAsFolderIsSearchedForItsPupils();
    void helpAndUnknownOptions();
    void commandReadTheRealClock();
    void exitCodesOfTheCommandItself();
};

using namespace bilantest;

namespace {
// Name, level, series, last series, best points, last points and series in
// the last seven days, from the spreadsheet's row.
QStringList summaryColumns(const bilan::Pupil &pupil,
                           bilan::DateForm form = bilan::DateForm::French)
{
    // The shared day is passed in, not the computer's date, so the count for the last seven days
    // stays the same on whatever day the suite runs.
    const bilan::PupilProgress progress = bilan::pupilProgress(pupil, {}, today, {});
    // The indices below follow the full row without its place column: 0 is the name, 1 to 5
    // concern the present level, 6 is the number of series, 7 the last date, 8 the best points and
    // 9 the series in seven days. A column inserted before these shifts the indices used here.
    const QStringList full =
        bilan::classCells(pupil, progress, false, today, form, bilan::ClassColumns::Full);
    // The row only gives the last points at the pupil's present level, so the last points overall
    // are taken from the series themselves. No series gives an empty string, and "?" is kept for a
    // pupil who has series but is not readable.
    const QString last = pupil.series.isEmpty() ? QString()
                         : pupil.readable       ? QString::number(pupil.series.last().points)
                                                : QStringLiteral("?");
    // A readable pupil can still have no level: when the second line is junk the series are
    // counted all the same, and only the level becomes "?".
    QString level = pupil.readable && pupil.level ? QString::number(*pupil.level) : "?";
    return {full[0], level, full[6], full[7], full[8], last, full[9]};
}
} // namespace

// Each row gives the bytes of one pupil's file, the six values expected after the name, and
// whether the reader must leave a note for the teacher.
void TestBilan::summaryOfEachFile_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // level, series, last date, best, last, series in the last seven days
    QTest::addColumn<QStringList>("columns");
    // True where something in the file could not be read; the test then also checks that the note
    // opens with the pupil's name.
    QTest::addColumn<bool>("noted");

    const QByteArray fresh = fileOf({levelHeading, "1", resultsHeading});
    const QList<QByteArray> played = {levelHeading, "2", resultsHeading,
                                      "5-3-12 -> Niveau 1 : 12 points.",
                                      "6-3-12 -> Niveau 2 : 4 points."};
    // From the two series above: the best is the 12 of the first, the last is the 4 of the second.
    // Both date from 2012, so none falls in the last seven days. The next four rows reuse these
    // values because line ends must not change the result.
    const QStringList playedColumns{"2", "2", "06/03/2012", "12", "4", "0"};

    QTest::newRow("newly registered") << fresh << QStringList{"1", "0", "", "", "", "0"} << false;
    QTest::newRow("two series") << fileOf(played) << playedColumns << false;
    QTest::newRow("CRLF line ends") << fileOf(played, "\r\n") << playedColumns << false;
    QTest::newRow("CR line ends") << fileOf(played, "\r") << playedColumns << false;
    // Chopping one byte removes the final line feed, so the last series ends with the file and
    // must still be counted.
    QTest::newRow("no line end at the end") << fileOf(played).chopped(1) << playedColumns << false;
    // The level line is taken as it stands, even when it is one above the level of the only
    // series.
    QTest::newRow("level 17 as stored")
        << fileOf({levelHeading, "17", resultsHeading, "1-1-10 -> Niveau 16 : 11 points."})
        << QStringList{"17", "1", "01/01/2010", "11", "11", "0"} << false;
    QTest::newRow("junk level, series still counted")
        << fileOf({levelHeading, "deux", resultsHeading, "5-3-12 -> Niveau 1 : 3 points."})
        << QStringList{"?", "1", "05/03/2012", "3", "3", "0"} << true;
    QTest::newRow("empty level line") << fileOf({levelHeading, "", resultsHeading})
                                      << QStringList{"?", "0", "", "", "", "0"} << true;
    // The readable "1" before the stray byte is not enough: a level line that is not valid UTF-8
    // gives "?" and not level 1.
    QTest::newRow("level with invalid UTF-8") << fileOf({levelHeading, "1\xff", resultsHeading})
                                              << QStringList{"?", "0", "", "", "", "0"} << true;
    QTest::newRow("one line only")
        << fileOf({levelHeading}) << QStringList{"?", "0", "", "", "", "0"} << true;
    QTest::newRow("empty file") << QByteArray() << QStringList{"?", "0", "", "", "", "0"} << true;
    // The results heading is missing, so a series sits on the third line, where the heading
    // usually is. It counts as a series and leaves no note.
    QTest::newRow("edited down, then one series")
        << fileOf({levelHeading, "3", "7-3-12 -> Niveau 3 : 8 points."})
        << QStringList{"3", "1", "07/03/2012", "8", "8", "0"} << false;
    // Two lines read as series, those of 15 and of 2 points. The one with 12 points lacks its
    // final full stop, so it is left out with "hello", and the count becomes "2 ?". The best comes
    // from the first series and the last from the final one, which shows the two are worked out
    // separately.
    QTest::newRow("best before last, junk between")
        << fileOf({levelHeading, "4", resultsHeading, "1-2-12 -> Niveau 3 : 15 points.", "hello",
                   "", "2-2-12 -> Niveau 4 : 12 points", "3-2-12 -> Niveau 4 : 2 points."})
        << QStringList{"4", "2 ?", "03/02/2012", "15", "2", "0"} << true;
    // The headings are not valid UTF-8, yet level 5 and the first series are read, so the
    // headings' wording does not decide how the file is read. The last line begins with a broken
    // sequence and is not counted: its 9 points do not replace the best of 6.
    QTest::newRow("invalid UTF-8 heading and line")
        << fileOf({"Ton niveau \xe9:", "5", "Tes r\xe9sultats :", "8-3-12 -> Niveau 5 : 6 points.",
                   "\xc3\x28 -> Niveau 5 : 9 points."})
        << QStringList{"5", "1 ?", "08/03/2012", "6", "6", "0"} << true;
    // 30 February has the shape of a date but is no day of the calendar. The series is refused
    // whole, so its 6 points do not appear as best or last either.
    QTest::newRow("last series on no real day, not counted")
        << fileOf({levelHeading, "2", resultsHeading, "30-2-12 -> Niveau 2 : 6 points."})
        << QStringList{"2", "0 ?", "", "", "", "0"} << true;
    // With today at 16/12/2026 the window runs from the 10th to the 16th. The series seven days
    // back falls just outside it, those six days back and today are inside, and tomorrow's is past
    // its end: 2. All four still count as series, and tomorrow's gives the last date.
    QTest::newRow("the last seven days, today included")
        << fileOf({levelHeading, "3", resultsHeading, seriesLine(today.addDays(-7), 2, 1),
                   seriesLine(today.addDays(-6), 2, 2), seriesLine(today, 3, 3),
                   seriesLine(today.addDays(1), 3, 4)})
        << QStringList{"3", "4", "17/12/2026", "4", "4", "2"} << false;

    // A pupil who has played for years: 100,000 lines.
    QList<QByteArray> huge = {levelHeading, "16", resultsHeading};
    // The list already holds the three opening lines, so filling it to 99,999 and adding one more
    // below gives 100,000 lines, of which 99,997 are series.
    while (huge.size() < 99999) {
        const int points = 1 + huge.size() % 20;
        huge.append("12-9-15 -> Niveau 16 : " + QByteArray::number(points) + " points.");
    }
    // The loop gives 1 to 20 points, so this single 40 in the middle can only turn up as the best
    // if every series is looked at, not just the ends. The closing line's year 99 is read as 2099,
    // which lies after the seven-day window and leaves that count at 0.
    huge[50000] = "1-6-14 -> Niveau 12 : 40 points.";
    huge.append("31-12-99 -> Niveau 16 : 3 points.");
    QTest::newRow("100,000 lines")
        << fileOf(huge) << QStringList{"16", "99997", "31/12/2099", "40", "3", "0"} << false;
}

// The bytes go through a real file, are read back with readClass, and are reduced to seven columns
// by summaryColumns, so reading, counting and formatting are checked together for each row.
void TestBilan::summaryOfEachFile()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, columns);
    QFETCH(bool, noted);

    Home home;
    home.write(QStringLiteral("Léa"), bytes);
    const auto before = snapshot(home.rawDataDir());

    const bilan::ClassReport report = bilan::readClass({home.dataDir()});
    QCOMPARE(report.pupils.size(), 1);
    const bilan::Pupil &pupil = report.pupils[0];
    QCOMPARE(summaryColumns(pupil), QStringList{QStringLiteral("Léa")} + columns);
    QCOMPARE(pupil.note.isEmpty(), !noted);
    // The note is compared with ordinary spaces: the no-break spaces of the printed message are
    // put in later, when the command passes its text through french().
    if (noted)
        QVERIFY2(pupil.note.startsWith(QStringLiteral("« Léa » : ")), qPrintable(pupil.note));
    // Reading a damaged or very long file must leave the folder just as it was, with nothing
    // repaired and nothing added.
    QCOMPARE(snapshot(home.rawDataDir()), before);
}

// Checks the figures the shared class must give, straight from readClass and without the command.
// Other tests lean on the same fixture, so a change to writeClass shows up here first.
void TestBilan::numbersOfAFixtureClass()
{
    Home home;
    writeClass(home);
    const auto before = snapshot(home.rawDataDir());

    const bilan::ClassReport report = bilan::readClass({home.dataDir()});
    QStringList names;
    QMap<QString, QStringList> rows;
    // Rows are kept by name so that each pupil can be checked alone, while the separate list keeps
    // the order the report gives.
    for (const bilan::Pupil &pupil : report.pupils) {
        names.append(pupil.name);
        rows.insert(pupil.name, summaryColumns(pupil, bilan::DateForm::Iso));
    }
    // French order: accents and case do not count.
    QCOMPARE(names, (QStringList{"Élève 1", "Élève 2", "Élève 3", "Élève 4", "Élève 5", "Élève 6",
                                 "Élève 7", "Émile", "Léa", "Max", "zoé"}));
    // Léa's five series end with 7 points today, and her best is the 20 of 10/12. The window opens
    // on that same day, so that series and today's make 2.
    QCOMPARE(rows["Léa"], (QStringList{"Léa", "4", "5", "2026-12-16", "20", "7", "2"}));
    QCOMPARE(rows["zoé"], (QStringList{"zoé", "1", "0", "", "", "", "0"}));
    // Émile's level does not read but his one series does, so the level alone is "?".
    QCOMPARE(rows["Émile"], (QStringList{"Émile", "?", "1", "2012-03-05", "3", "3", "0"}));
    // Twenty series a day up to yesterday: six days of them in the last seven.
    QCOMPARE(rows["Max"], (QStringList{"Max", "16", "10000", "2026-12-15", "31", "3", "120"}));
    // An index deep in the 10,000 series, to show that they keep the order of the file. The CSV
    // history checks the same one as its record 5001, the header being record 0.
    QCOMPARE(report.pupils[names.indexOf("Max")].series[5000].level, 9);

    const auto lea = bilan::pupilsNamed(report, QStringLiteral("Léa"));
    QCOMPARE(lea.size(), 1);
    // The last column says whether the series lets the pupil pass to the next level: 10 points or
    // more do, so 12 and 20 give "oui" while 4, 0 and 7 give "non".
    QCOMPARE(bilan::historyRows(lea[0], false, bilan::DateForm::French),
             (QList<QStringList>{{"26/11/2026", "1", "4", "non"},
                                 {"06/12/2026", "1", "12", "oui"},
                                 {"09/12/2026", "2", "0", "non"},
                                 {"10/12/2026", "2", "20", "oui"},
                                 {"16/12/2026", "3", "7", "non"}}));
    QCOMPARE(snapshot(home.rawDataDir()), before);
}

// Four pupils chosen for one difficulty each: an ordinary history, no series, a level that cannot
// be read, and a name full of separators. The same folder is printed as a table and in both CSV
// forms, so the three can be compared cell by cell.
void TestBilan::tableAndCsvOfAClass()
{
    Home home;
    // Léa passes level 1 with 12 points on 5 March, so she has been at level 2 since that day.
    // Only the series of 6 March was played there: one series, with 4 as both last and best at the
    // level, while the CSV also gives her best overall, 12.
    home.write(QStringLiteral("Léa"),
               fileOf({levelHeading, "2", resultsHeading, "5-3-12 -> Niveau 1 : 12 points.",
                       "6-3-12 -> Niveau 2 : 4 points."}));
    home.write(QStringLiteral("zoé"), fileOf({levelHeading, "1", resultsHeading}));
    home.write(
        QStringLiteral("Émile"),
        fileOf({levelHeading, "x", resultsHeading, "9-3-12 -> Niveau 1 : 7 points."}, "\r\n"));
    // The comma matters to one CSV form, the semicolon to the other, and the quotation marks to
    // both, where they have to be doubled inside a quoted cell.
    home.write(QStringLiteral("Dupont, \"Jo\"; fils"),
               fileOf({levelHeading, "10", resultsHeading, "10-3-12 -> Niveau 10 : 10 points."}));
    // A hidden directory among the pupils' files must not become a row. It is made before the
    // snapshot, so it belongs to the state that has to stay unchanged.
    QDir().mkpath(home.dataDir() + QStringLiteral(".verrous"));
    const auto before = snapshot(home.rawDataDir());

    const Run table = runReport(home);
    QCOMPARE(table.exitCode, 0);
    // Names line up on the left, numbers on the right; "-" where a pupil has
    // no series yet, "?" for a level that cannot be read. Those the teacher
    // should look at come first. The series are years old: none in the last
    // seven days.
    QCOMPARE(table.text().section(u'\n', 0, 5),
             QString::fromUtf8(
                 R"(Élève               Niv.  Depuis      Sér.  Pts  Max  Dernière    7 j  Aide
------------------  ----  ----------  ----  ---  ---  ----------  ---  ------
zoé                    1  -              0    -    -  -             0  aucune
Émile                  ?  ?              ?    ?    ?  09/03/2012    0  ?
Dupont, "Jo"; fils    10  10/03/2012     1   10   10  10/03/2012    0  -
Léa                    2  05/03/2012     1    4    4  06/03/2012    0  -)")
                 .replace(QStringLiteral("7 j"), QStringLiteral("7\u00a0j")));
    // No-break spaces keep « : » and the guillemets with their words.
    QCOMPARE(table.err, QStringLiteral("calcul-mental-bilan\u00a0: «\u00a0Émile\u00a0»\u00a0: la "
                                       "deuxième ligne n'est pas un niveau\n"));

    // The period ends on a fixed day, so that its last column is the same
    // whenever this runs.
    const QStringList until{QStringLiteral("--jusqu-au"), QStringLiteral("16/12/2026")};
    const Run csv = runReport(home, QStringList{QStringLiteral("--csv")} + until);
    QCOMPARE(csv.exitCode, 0);
    // Dates are written year first and records end in CRLF. Émile's five cells about the present
    // level are all "?", since they mean nothing without a level, but his one series and its 7
    // points are still given.
    QCOMPARE(csv.text(),
             QStringLiteral(
                 "Élève,Niveau,Au niveau depuis,Séries au niveau,Derniers "
                 "points au niveau,Meilleurs points au niveau,Séries,Dernière "
                 "série,Meilleurs points,Séries en 7\u00a0jours,À "
                 "aider,Pourquoi,Séries détaillées,Lignes illisibles,Période du,Période au\r\n"
                 "zoé,1,,0,,,0,,,0,aucune,aucune série enregistrée,pas encore de détail,0,,"
                 "2026-12-16\r\n"
                 "Émile,?,?,?,?,?,1,2012-03-09,7,0,?,niveau illisible dans le "
                 "fichier,pas encore de détail,0,,2026-12-16\r\n"
                 "\"Dupont, \"\"Jo\"\"; fils\",10,2012-03-10,1,10,10,1,2012-03-10,10,0,,,"
                 "pas encore de détail,0,,"
                 "2026-12-16\r\n"
                 "Léa,2,2012-03-05,1,4,4,2,2012-03-06,12,0,,,pas encore de détail,0,,"
                 "2026-12-16\r\n"));

    // What a French spreadsheet opens without asking: a byte-order mark,
    // semicolons, and the name quoted for its comma and its semicolon.
    const Run sheet = runReport(home, QStringList{QStringLiteral("--tableur")} + until);
    QCOMPARE(sheet.exitCode, 0);
    // Checked on the raw bytes, because the three bytes of the mark have to come before anything
    // else in the output.
    QVERIFY(sheet.out.startsWith("\xef\xbb\xbfÉlève;Niveau;Au niveau depuis;"));
    QVERIFY2(sheet.text().contains(QStringLiteral(
                 "\r\n\"Dupont, \"\"Jo\"\"; fils\";10;2012-03-10;1;10;10;1;2012-03-10;"
                 "10;0;;;pas encore de détail;0;;2026-12-16\r\n")),
             sheet.out.constData());

    QCOMPARE(snapshot(home.rawDataDir()), before);
}

// Gives names as a pupil could type them, with what the table must show and what the CSV must
// hold. Two rules meet here: control and direction characters are written out as escapes
// everywhere, and a cell a spreadsheet would take for a formula gets an apostrophe, in the CSV
// only.
void TestBilan::namesAreSafeInTableAndCsv_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("shown"); // in the table and in the CSV's cell
    QTest::addColumn<QString>("csvCell");

    // The apostrophe goes in first and the quoting is done around it, so it stands inside the
    // opening quotation mark.
    QTest::newRow("formula") << "=HYPERLINK(\"x\")"
                             << "=HYPERLINK(\"x\")"
                             << "\"'=HYPERLINK(\"\"x\"\")\"";
    QTest::newRow("plus") << "+33 6"
                          << "+33 6"
                          << "'+33 6";
    QTest::newRow("minus") << "-2+3"
                           << "-2+3"
                           << "'-2+3";
    QTest::newRow("at") << "@SOMME(A1)"
                        << "@SOMME(A1)"
                        << "'@SOMME(A1)";
    // A minus sign alone does not call for the apostrophe: "-5" is a plain number, while "-2+3"
    // above would be worked out as a sum.
    QTest::newRow("a negative number stays a number") << "-5"
                                                      << "-5"
                                                      << "-5";
    QTest::newRow("sign inside") << "Jean-Paul"
                                 << "Jean-Paul"
                                 << "Jean-Paul";
    QTest::newRow("escape sequence that clears a terminal") << "Zo\x1b[2J"
                                                            << "Zo\\x1B[2J"
                                                            << "Zo\\x1B[2J";
    // Left as it is, the line feed would break the pupil's row in two; escaped, each pupil keeps
    // one line in the table and one record in the CSV.
    QTest::newRow("line feed") << "Jo\nLe"
                               << "Jo\\x0ALe"
                               << "Jo\\x0ALe";
    QTest::newRow("carriage return and tab") << "Tom\r\t"
                                             << "Tom\\x0D\\x09"
                                             << "Tom\\x0D\\x09";
    QTest::newRow("right-to-left override") << QStringLiteral("L\u202eaxe.exe") << "L\\u202Eaxe.exe"
                                            << "L\\u202Eaxe.exe";
    // The escape replaces only the control character, so the text still begins with "=" and still
    // needs its apostrophe in the CSV.
    QTest::newRow("escaped formula keeps its apostrophe") << "=\x07"
                                                          << "=\\x07"
                                                          << "'=\\x07";
}

// The report is built in memory with summarise, without a folder, so the name under test reaches
// the table and the CSV exactly as the data row gives it.
void TestBilan::namesAreSafeInTableAndCsv()
{
    QFETCH(QString, name);
    QFETCH(QString, shown);
    QFETCH(QString, csvCell);

    bilan::ClassReport report;
    const QByteArray file = players::joinLines({levelHeading, "1", resultsHeading});
    report.pupils.append(bilan::summarise({name, {}, file, players::FileLines(file)}));
    const QStringList lines = bilan::classTable(report, {}, today).split(u'\n');
    QCOMPARE(lines[3], QString()); // heading, rule, the pupil, then the legend
    // The two spaces after the name are the gap between columns; they show that the name ends
    // there, with nothing left over from its escaping.
    QVERIFY2(lines[2].startsWith(shown + QStringLiteral("  ")), qPrintable(lines[2]));

    // Taking everything after the first CRLF skips the header and leaves one whole record with its
    // own line end. The help cell is empty here, unlike zoé's "aucune" in the class above: this
    // pupil is alone in the report, so no class has played without her or him.
    QCOMPARE(bilan::classCsv(report, {}, today, bilan::CsvForm::Rfc4180)
                 .section(QStringLiteral("\r\n"), 1),
             csvCell + QStringLiteral(",1,,0,,,0,,,0,,,pas encore de détail,0,,2026-12-16\r\n"));
    // Only the separator differs from the form above. The name's cell is the same in both, since
    // none of these names holds a comma or a semicolon.
    QCOMPARE(bilan::classCsv(report, {}, today, bilan::CsvForm::Spreadsheet)
                 .section(QStringLiteral("\r\n"), 1),
             csvCell + QStringLiteral(";1;;0;;;0;;;0;;;pas encore de détail;0;;2026-12-16\r\n"));
}

void TestBilan::invisibleCharactersAreEscapedAsRegistrationSeesThem_data()
{
    QTest::addColumn<QString>("character");
    QTest::addColumn<QString>("shown");

    QTest::newRow("line separator") << QStringLiteral("\u2028") << "\\u2028";
    QTest::newRow("paragraph separator") << QStringLiteral("\u2029") << "\\u2029";
    QTest::newRow("next line") << QStringLiteral("\u0085") << "\\u0085";
    QTest::newRow("right-to-left override") << QStringLiteral("\u202e") << "\\u202E";
    QTest::newRow("zero-width space") << QStringLiteral("\u200b") << "\\u200B";
    QTest::newRow("word joiner") << QStringLiteral("\u2060") << "\\u2060";
    QTest::newRow("soft hyphen") << QStringLiteral("\u00ad") << "\\u00AD";
    QTest::newRow("variation selector") << QStringLiteral("\ufe0f") << "\\uFE0F";
    // This one lies beyond the 16-bit range, so QString stores it as two units. The escape must
    // give the whole code point, E0041, and not two halves.
    QTest::newRow("tag character") << QString::fromUcs4(U"\U000E0041") << "\\uE0041";
    QTest::newRow("no-break space") << QStringLiteral("\u00a0") << "\\u00A0";
    QTest::newRow("ideographic space") << QStringLiteral("\u3000") << "\\u3000";
    QTest::newRow("braille blank") << QStringLiteral("\u2800") << "\\u2800";
    QTest::newRow("Hangul filler") << QStringLiteral("\u3164") << "\\u3164";
}

// Two rows that read "Léa" in the report, or a name cut by a line
// separator: the report shows what registration would not let through.
void TestBilan::invisibleCharactersAreEscapedAsRegistrationSeesThem()
{
    // Puts the character inside a name and asks two questions: does the report write it out, and
    // does registration refuse it beside pupils already there? Both have to hold for each row, so
    // that the report and the store agree on what is invisible.
    QFETCH(QString, character);
    QFETCH(QString, shown);
    const QString name = u'L' + character + QStringLiteral("éa");
    QCOMPARE(bilan::escaped(name), u'L' + shown + QStringLiteral("éa"));

    // Beside these two, registration refuses the name: it reads like one
    // of them, or has no place in a name at all.
    Home home;
    home.write(QStringLiteral("Léa"), fileOf({levelHeading, "1", resultsHeading}));
    // The twin with a space is needed for characters that leave a gap: "L", a no-break space and
    // "éa" looks like this name, whereas a zero-width space in the same spot looks like plain
    // "Léa".
    home.write(QStringLiteral("L éa"), fileOf({levelHeading, "1", resultsHeading}));
    QVERIFY(players::PupilStore(home.dataDir()).refusal(name) != players::Refusal::None);
}

void TestBilan::nameWithAnInvisibleEndIsFoundByWhatItReads_data()
{
    QTest::addColumn<QString>("character");
    QTest::newRow("Hangul filler") << QStringLiteral("\u3164");
    QTest::newRow("Hangul choseong filler") << QStringLiteral("\u115f");
    QTest::newRow("halfwidth Hangul filler") << QStringLiteral("\uffa0");
    QTest::newRow("zero-width space") << QStringLiteral("\u200b");
}

// "Léa" followed by a Hangul filler registers as "Léa", the name a reader
// sees, but "--eleve Léa" found nobody: the search kept the filler.
void TestBilan::nameWithAnInvisibleEndIsFoundByWhatItReads()
{
    // Follows one name through three steps: the store accepts it, readAs reduces it to "Léa", and
    // the search finds it from that shorter form. The home is empty, so no pupil already there can
    // cause a refusal.
    QFETCH(QString, character);
    const QString name = QStringLiteral("Léa") + character;
    Home home;
    QCOMPARE(players::PupilStore(home.dataDir()).refusal(name), players::Refusal::None);
    QCOMPARE(players::readAs(name), QStringLiteral("Léa"));

    bilan::ClassReport report;
    // Tom is there so that the search has to choose: returning the whole report would give two
    // pupils and fail.
    for (const QString &each : {name, QStringLiteral("Tom")}) {
        bilan::Pupil pupil;
        pupil.name = each;
        report.pupils.append(pupil);
    }
    const bilan::Search search = bilan::findPupils(report, QStringLiteral("Léa"));
    QCOMPARE(search.pupils.size(), 1);
    // The pupil comes back under the full stored name, with its invisible end; only the comparison
    // uses the shorter form.
    QCOMPARE(search.pupils.first().name, name);
    QCOMPARE(search.names, QStringList());
}

// 146 result lines were shown as 144 series: the two that do not read were
// dropped without a word.
void TestBilan::unreadableResultLinesAreCounted()
{
    Home home;
    QList<QByteArray> lines{levelHeading, "3", resultsHeading};
    // The points run from 0 to 19 over and over. The last series has i = 143, and 143 % 20 gives
    // 3, so the CSV below expects 3 as last points and 19 as best.
    for (int i = 0; i < 144; ++i)
        lines.append(seriesLine(QDate(2012, 3, 5), 3, i % 20));
    lines.insert(50, "5-3-12 -> Niveau 3 : -3 points.");
    // One more than the largest 32-bit signed integer: it must be refused as unreadable and not
    // wrap round to a negative number or be cut down to fit.
    lines.insert(100, "5-3-12 -> Niveau 3 : 2147483648 points.");
    home.write(QStringLiteral("Léa"), fileOf(lines));
    home.write(QStringLiteral("Tom"), fileOf({levelHeading, "1", resultsHeading}));
    const auto before = snapshot(home.rawDataDir());
    const QString note = QStringLiteral("« Léa » : 2 lignes ne se lisent pas "
                                        "comme des séries et ne sont pas comptées "
                                        "(lignes 51, 101)");

    const Run table = runReport(home);
    QCOMPARE(table.exitCode, 0);
    const QStringList rows = table.text().split(u'\n');
    // The heading and its rule take the first two lines, so the pupil is at index 2. The character
    // before the "?" is a narrow no-break space, which keeps the mark beside its number.
    QVERIFY2(rows.value(2).contains(
                 QRegularExpression(QStringLiteral("^Léa +3 +05/03/2012 +144\u202f\\? "))),
             qPrintable(rows.value(2)));
    QCOMPARE(table.err, bilan::french(QStringLiteral("calcul-mental-bilan : ") + note + u'\n'));

    const Run csv = runReport(home, {QStringLiteral("--csv")});
    QCOMPARE(csv.exitCode, 0);
    const QStringList records = csv.text().split(QStringLiteral("\r\n"));
    QVERIFY2(records[0].endsWith(QStringLiteral(",Lignes illisibles,Période du,Période au")),
             qPrintable(records[0]));
    // Léa, at one level for 144 series, comes first; the column before the
    // period counts the lines left out.
    QVERIFY2(records[1].startsWith(QStringLiteral("Léa,3,2012-03-05,144,3,19,144,")),
             qPrintable(records[1]));
    // Counting fields from the right finds the unreadable lines just before the two cells of the
    // period, whatever commas the earlier cells may hold.
    QVERIFY2(records[1].section(u',', -3, -3) == u"2", qPrintable(records[1]));
    QVERIFY2(records[2].startsWith(QStringLiteral("Tom,1,")) &&
                 records[2].section(u',', -3, -3) == u"0",
             qPrintable(records[2]));

    // In the PDF, the "?" sends to its note under the table.
    QTemporaryDir out;
    const QString pdf = out.filePath(QStringLiteral("bilan.pdf"));
    QCOMPARE(runReport(home, {QStringLiteral("--pdf"), pdf}).exitCode, 0);
    QProcess text;
    // Only the first page is turned into text, so both the mark and its note must be on the page
    // of the table; the last "-" sends the text to standard output.
    text.start(QStringLiteral("pdftotext"),
               {QStringLiteral("-l"), QStringLiteral("1"), pdf, QStringLiteral("-")});
    QVERIFY(text.waitForFinished(60000) && text.exitCode() == 0);
    // simplified() turns each run of white space, no-break spaces and line ends included, into one
    // plain space. The note can then be compared as it is written above even if the page wraps it.
    const QString page = QString::fromUtf8(text.readAllStandardOutput()).simplified();
    QVERIFY2(page.contains(QStringLiteral("144 ? (1)")), qPrintable(page));
    QVERIFY2(page.contains(QStringLiteral("(1) ") + note), qPrintable(page));

    QCOMPARE(snapshot(home.rawDataDir()), before);
}

// Fills a folder with entries that cannot be read, each for its own reason, beside one ordinary
// pupil. The report must finish, give each of them a row of question marks and a message, and
// still show Anna.
void TestBilan::entriesThatCannotBeReadGiveQuestionMarks()
{
    // Declared before the guard further down, and so destroyed after it: the badly named file is
    // already gone when the temporary folder is removed.
    Home home;
    home.write(QStringLiteral("Anna"), fileOf({levelHeading, "3", resultsHeading}));
    // A pipe would hold a reader forever, a device would never end.
    QCOMPARE(mkfifo((home.rawDataDir() + "Tube").constData(), 0644), 0);
    QVERIFY(QFile::link(QStringLiteral("/dev/zero"), home.dataDir() + QStringLiteral("Zéro")));
    // A name that is not UTF-8 cannot be opened under the name read back, but
    // the teacher sees that it is there.
    const QByteArray badName = home.rawDataDir() + "Bad\xff";
    // The plain system call takes the name as raw bytes, which is how a name that is not UTF-8 can
    // be created at all.
    const int fd = open(badName.constData(), O_WRONLY | O_CREAT, 0644);
    QVERIFY(fd >= 0);
    QCOMPARE(write(fd, "Ton niveau :\n2\n", 15), 15);
    close(fd);
    // Qt cannot remove it under its decoded name when the home goes away.
    const auto removeBadName = qScopeGuard([&] { unlink(badName.constData()); });
    // A file past the reader's limit is no pupil's history.
    home.write(QStringLiteral("Énorme"), fileOf({levelHeading, "1", resultsHeading}));
    // A single byte past the limit is enough to be refused, which tests the limit itself; resizing
    // spares the test from writing all that content.
    QVERIFY(
        QFile::resize(home.dataDir() + QStringLiteral("Énorme"), players::maxPupilFileBytes + 1));
    // Kept in the order the report must follow, where accents do not count: "Énorme" sorts as an
    // E, between "Bad" and "Tube".
    QStringList unreadable{QStringLiteral("Bad\\xFF"), QStringLiteral("Énorme"),
                           QStringLiteral("Tube"), QStringLiteral("Zéro")};
    // Permissions do not stop the superuser, so that case needs another user.
    if (geteuid() != 0) {
        home.write(QStringLiteral("Fermé"), fileOf({levelHeading, "1"}));
        QVERIFY(QFile::setPermissions(home.dataDir() + QStringLiteral("Fermé"), {}));
        // Position 2 puts "Fermé" after "Énorme" and before "Tube", so the list stays in the
        // report's order.
        unreadable.insert(2, QStringLiteral("Fermé"));
    }
    // What the program's pupil list leaves out, the report leaves out too: a
    // subdirectory and a link that leads nowhere.
    QVERIFY(QDir().mkpath(home.dataDir() + QStringLiteral("Classe B")));
    QVERIFY(QFile::link(home.dataDir() + QStringLiteral("Parti"),
                        home.dataDir() + QStringLiteral("Lien")));
    const auto before = snapshot(home.rawDataDir());

    const Run run = runReport(home, {QStringLiteral("--csv"), QStringLiteral("--jusqu-au"),
                                     QStringLiteral("16/12/2026")});
    QCOMPARE(run.exitCode, 0);
    const QStringList records = run.text().split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    // The header, Anna, and a row for each unreadable entry: 7 records for an ordinary user, 6 for
    // the superuser. The directory and the dangling link would raise the count if they were let
    // in.
    QCOMPARE(records.size(), 1 + 1 + unreadable.size());
    // Files that cannot be read come first, for the teacher to look at.
    QCOMPARE(records.last(),
             QStringLiteral("Anna,3,,0,,,0,,,0,,,pas encore de détail,0,,2026-12-16"));
    const QStringList notes = run.err.split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(notes.size(), unreadable.size());
    for (qsizetype i = 0; i < unreadable.size(); ++i) {
        QVERIFY2(records[1 + i].startsWith(unreadable[i] + QStringLiteral(",?,?,?,?,?,")),
                 qPrintable(records[1 + i]));
        // Either reason is accepted, for the file as a whole or for its level, but the cell for
        // unreadable lines must be "?" in both cases: with nothing read, no count can be given.
        QVERIFY2(records[1 + i].endsWith(
                     QStringLiteral(",?,fichier illisible,pas encore de détail,?,,2026-12-16")) ||
                     records[1 + i].endsWith(QStringLiteral(
                         ",?,niveau illisible dans le fichier,pas encore de détail,?,,"
                         "2026-12-16")),
                 qPrintable(records[1 + i]));
        // Messages come in the same order as the rows, so one index serves both. Names are escaped
        // here too, as the first one, "Bad\xFF", shows.
        QVERIFY2(notes[i].startsWith(bilan::french(QStringLiteral("calcul-mental-bilan : « ") +
                                                   unreadable[i] + QStringLiteral(" » : "))),
                 qPrintable(notes[i]));
    }
    QVERIFY2(notes[0].contains(QStringLiteral("UTF-8")), qPrintable(notes[0]));

    QCOMPARE(snapshot(home.rawDataDir()), before);
}

// Folders on one side, on the other the shortest names that tell them apart in the report's place
// column.
void TestBilan::placeLabels_data()
{
    QTest::addColumn<QStringList>("dirs");
    QTest::addColumn<QStringList>("labels");

    QTest::newRow("one place needs no label") << QStringList{"/home/lea/A/"} << QStringList{""};
    // Both paths begin with /home and end with the same folders; only the account differs, so it
    // alone is the label. The missing slash at the end of the second path makes no difference.
    QTest::newRow("accounts on a server")
        << QStringList{"/home/lea/Apps_Tivrel/Eleves/ZEKO1/", "/home/tom/Apps_Tivrel/Eleves/ZEKO1"}
        << QStringList{"lea", "tom"};
    // These share neither their beginning nor their end, so the whole paths are kept, without the
    // final slash.
    QTest::newRow("different depths")
        << QStringList{"/srv/classe/", "/home/tom/Apps_Tivrel/Eleves/ZEKO1/"}
        << QStringList{"/srv/classe", "/home/tom/Apps_Tivrel/Eleves/ZEKO1"};
    // Dropping all that is common would leave the first folder with an empty label, so the last
    // shared name, "b", is kept in both.
    QTest::newRow("one inside the other")
        << QStringList{"/srv/a/b", "/srv/a/b/c"} << QStringList{"b", "b/c"};
}

void TestBilan::placeLabels()
{
    QFETCH(QStringList, dirs);
    QFETCH(QStringList, labels);
    QCOMPARE(bilan::placeLabels(dirs), labels);
}

// Two accounts on one server, both with a pupil called Jo, are read as one class. The test covers
// the place column, a folder given twice, one that does not exist, and histories for a name found
// in two places.
void TestBilan::aClassFromSeveralPlaces()
{
    QTemporaryDir server;
    const QString lea = server.path() + QStringLiteral("/lea") + QString::fromLatin1(subPath);
    const QString tom = server.path() + QStringLiteral("/tom") + QString::fromLatin1(subPath);
    QVERIFY(QDir().mkpath(lea) && QDir().mkpath(tom));
    auto write = [](const QString &path, const QByteArray &bytes) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size());
    };
    write(lea + QStringLiteral("Jo"),
          fileOf({levelHeading, "2", resultsHeading, "5-3-12 -> Niveau 1 : 12 points."}));
    write(tom + QStringLiteral("Jo"), fileOf({levelHeading, "1", resultsHeading}));
    write(tom + QStringLiteral("Ali"), fileOf({levelHeading, "3", resultsHeading}));

    // One pupil's name in two places gives two rows, each with its place; a
    // place named twice is read once; a missing one is said, the rest shown.
    const QString missing = server.path() + QStringLiteral("/personne");
    // The folder of lea comes back with "/." at its end and must be recognised as the same place,
    // otherwise her Jo would have two rows. The option is given both with a separate value and
    // with "=".
    const Run run = runReport(server.path(),
                              {QStringLiteral("--dossier"), lea, QStringLiteral("--dossier=") + tom,
                               QStringLiteral("--dossier"), lea + QStringLiteral("/."),
                               QStringLiteral("--csv"), QStringLiteral("--dossier"), missing,
                               QStringLiteral("--depuis"), QStringLiteral("01/03/2012"),
                               QStringLiteral("--jusqu-au"), QStringLiteral("16/12/2026")});
    QCOMPARE(run.exitCode, 0);
    // Those who have not played while the class did come first.
    QCOMPARE(run.text().section(QStringLiteral("\r\n"), 1),
             QStringLiteral(
                 "Ali,tom,3,,0,,,0,,,0,aucune,aucune série enregistrée,pas encore de détail,0,"
                 "2012-03-01,2026-12-16\r\n"
                 "Jo,tom,1,,0,,,0,,,0,aucune,aucune série enregistrée,pas encore de détail,0,"
                 "2012-03-01,2026-12-16\r\n"
                 "Jo,lea,2,2012-03-05,0,,,1,2012-03-05,12,0,,,pas encore de détail,0,2012-03-01,"
                 "2026-12-16\r\n"));
    QVERIFY(run.text().startsWith(QStringLiteral("Élève,Dossier,Niveau,")));
    QCOMPARE(run.err, bilan::french(QStringLiteral("calcul-mental-bilan : le dossier « %1 "
                                                   "» ne peut pas être lu : %2\n")
                                        .arg(missing, players::systemError(ENOENT))));

    // A name found in two places gives two histories, each headed by its place and parted by a
    // blank line, in the order the folders were given.
    const Run history =
        runReport(server.path(), {QStringLiteral("--dossier"), lea, QStringLiteral("--dossier"),
                                  tom, QStringLiteral("--eleve"), QStringLiteral("Jo")});
    QCOMPARE(history.exitCode, 0);
    QVERIFY2(history.text().startsWith(QStringLiteral("Élève\u00a0: Jo\nDossier\u00a0: lea\n")),
             history.out.constData());
    QVERIFY2(history.text().contains(QStringLiteral("\n\nÉlève\u00a0: Jo\nDossier\u00a0: tom\n")),
             history.out.constData());

    // With no other folder to show, the missing one is now a failure: exit code 1 and nothing on
    // standard output, where the run above still succeeded.
    const Run none = runReport(server.path(), {QStringLiteral("--dossier"), missing});
    QCOMPARE(none.exitCode, 1);
    QVERIFY(none.out.isEmpty());
}

// Asks for one pupil through the command and compares the whole output for Léa, then tries a long
// history as CSV, a pupil without series and a name nobody has.
void TestBilan::historyOfOnePupil()
{
    Home home;
    writeClass(home);
    const auto before = snapshot(home.rawDataDir());

    const Run lea = runReport(home, {QStringLiteral("--eleve"), QStringLiteral("Léa")});
    QCOMPARE(lea.exitCode, 0);
    QList<QByteArray> lines;
    // The expected lines are built from the same list the fixture is written from, so a changed
    // series changes both. Level and points are set to the right in six characters, the width of
    // their headings.
    for (const auto &[daysBefore, level, points] : leasSeries) {
        const QDate date = today.addDays(-daysBefore);
        lines.append(QStringLiteral(" %1  %2  %3  %4  %5")
                         .arg(lines.size() + 1)
                         .arg(date.toString(u"dd/MM/yyyy"))
                         .arg(level, 6)
                         .arg(points, 6)
                         .arg(points >= 10 ? QStringLiteral("oui") : QStringLiteral("non"))
                         .toUtf8());
    }
    // A no-break space (C2 A0) before each colon.
    QCOMPARE(lea.out, "Élève\xc2\xa0: Lé"
                      "a\nNiveau\xc2\xa0: 4\nSéries\xc2\xa0: 5\n\n"
                      "N°  Date        Niveau  Points  Passe au niveau suivant\n"
                      "--  ----------  ------  ------  -----------------------\n" +
                          fileOf(lines) + "\nSommes\xc2\xa0: pas encore de d\xc3\xa9tail.\n");

    const Run csv = runReport(home, {QStringLiteral("--eleve=Max"), QStringLiteral("--csv")});
    QCOMPARE(csv.exitCode, 0);
    const QStringList records = csv.text().split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    QCOMPARE(records.size(), 1 + 10000);
    QCOMPARE(records[0], QStringLiteral("Date,Niveau,Points,Passe au niveau suivant"));
    // Max plays 20 series a day up to 15/12/2026, so his 10,000 series cover 500 days. Series
    // 5000, counted from zero, opens the 251st day, 249 days before the last, which is 10/04/2026.
    QCOMPARE(records[5001], QStringLiteral("2026-04-10,9,31,oui"));

    const Run fresh = runReport(home, {QStringLiteral("--eleve"), QStringLiteral("zoé")});
    QCOMPARE(fresh.exitCode, 0);
    QVERIFY2(fresh.text().endsWith(QStringLiteral("Séries\u00a0: 0\nAucune série "
                                                  "enregistrée.\n")),
             fresh.out.constData());

    // An unknown name fails with code 1 and an empty standard output, so a script cannot take the
    // answer for a pupil without series, which exits with 0 just above.
    const Run nobody = runReport(home, {QStringLiteral("--eleve"), QStringLiteral("Lucas")});
    QCOMPARE(nobody.exitCode, 1);
    QVERIFY(nobody.out.isEmpty());
    QVERIFY2(nobody.err.contains(QStringLiteral("«\u00a0Lucas\u00a0»")), qPrintable(nobody.err));
    QCOMPARE(snapshot(home.rawDataDir()), before);
}

void TestBilan::pdfOfTheClassDrawsEachPupil()
{
    // The last thirty days, as Léa's series are.
    const bilan::Period month{today.addDays(-30), {}};
    const QList<QImage> pages = fixtureClassPdf(false, month);
    // The table, then ten drawings a page for eleven pupils.
    QCOMPARE(pages.size(), 3);
    // The page must measure 210 by 297 millimetres, A4 upright; one pixel either way allows for
    // rounding when it is rendered.
    QVERIFY(qAbs(pages[0].width() - px(210)) <= 1 && qAbs(pages[0].height() - px(297)) <= 1);
    // Eight pupils without series and Émile's damaged file come first; Léa
    // is the tenth card. Her drawing runs over the class's days, up to Max's
    // last series yesterday.
    const bilan::DateSpan span{month.from, today};
    // Cards count from zero: 0 to 7 are the pupils without series, zoé the last of them, 8 is
    // Émile and 9 is Léa. That fills the first page of drawings, so Max, the eleventh, is card 0
    // of the next page.
    checkLeasDrawing(pages[1], bilan::cardChart(9), span, 60);
    // Max played every day of the month but today: a bar a day.
    QCOMPARE(barsIn(pages[2], bilan::chartFrames(bilan::cardChart(0)).points).size(), 30);
    // zoé has no series: no bars in her card.
    QCOMPARE(barsIn(pages[1], bilan::chartFrames(bilan::cardChart(7)).points).size(), 0);
}

// One pupil's report fits on one page, and its drawing runs from the pupil's own first series, 20
// days before today for Léa, not over the days of a class.
void TestBilan::pdfOfOnePupil()
{
    const QList<QImage> pages = fixtureClassPdf(true);
    QCOMPARE(pages.size(), 1);
    checkLeasDrawing(pages[0], bilan::pupilChart(), {today.addDays(-20), today}, 120);
}

void TestBilan::commandsOnAnEmptyDataDirectory()
{
    Home home;
    // The folder has to exist: an empty one is a class where nobody has registered, and succeeds,
    // while an absent one is an error.
    QVERIFY(QDir().mkpath(home.dataDir()));

    const Run table = runReport(home);
    QCOMPARE(table.exitCode, 0);
    QVERIFY(table.text().startsWith(QStringLiteral("Élève  Niv.  ")));
    QCOMPARE(table.text().section(u'\n', 2, 2), QString()); // no row before the legend
    const Run csv = runReport(home, {QStringLiteral("--csv")});
    QCOMPARE(csv.exitCode, 0);
    // A single line end means the header alone, still printed so that a program reading the CSV
    // finds its columns.
    QCOMPARE(csv.text().count(QStringLiteral("\r\n")), 1);

    QTemporaryDir out;
    const QString pdf = out.filePath(QStringLiteral("vide.pdf"));
    const Run printed = runReport(home, {QStringLiteral("--pdf"), pdf});
    QCOMPARE(printed.exitCode, 0);
    QVERIFY(printed.out.isEmpty());
    QCOMPARE(render(pdf).size(), 1);

    const Run nobody = runReport(home, {QStringLiteral("--eleve"), QStringLiteral("Léa"),
                                        QStringLiteral("--pdf"), pdf + QStringLiteral("2")});
    QCOMPARE(nobody.exitCode, 1);
    // The search fails before a file is created, so an unknown name leaves no empty PDF behind.
    QVERIFY(!QFile::exists(pdf + QStringLiteral("2")));
    // Hidden entries are listed as well, so a lock or temporary file left by any of these runs
    // would be noticed.
    QVERIFY(QDir(home.dataDir()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
}

// The reason came in English, from the toolkit, whatever the system had.
void TestBilan::pdfWriteFailureSaysWhyInFrench()
{
    Home home;
    home.write(QStringLiteral("Léa"), fileOf({levelHeading, "1", resultsHeading}));
    QTemporaryDir out;
    // The parent folder "absent" is never made, so opening the file fails with ENOENT, and the
    // message has to carry the system's reason as systemError words it.
    const QString pdf = out.filePath(QStringLiteral("absent/bilan.pdf"));
    const Run run = runReport(home, {QStringLiteral("--pdf"), pdf});
    QCOMPARE(run.exitCode, 1);
    const QString said = bilan::french(QStringLiteral("calcul-mental-bilan : Impossible "
                                                      "d'écrire le fichier « %1 » : "
                                                      "%2\n")
                                           .arg(pdf, players::systemError(ENOENT)));
    QVERIFY2(run.err.endsWith(said), qPrintable(run.err));
    // The command must not make the missing folder on its own in order to succeed.
    QVERIFY(!QFileInfo::exists(out.filePath(QStringLiteral("absent"))));
}

// Refuses two targets in the pupils' folder: a file that exists, which would be overwritten, and a
// new name, which would then lie among the pupils' files. Both end with code 1 and leave the
// folder unchanged.
void TestBilan::pdfIsNeverWrittenAmongThePupilsFiles()
{
    Home home;
    writeClass(home);
    const auto before = snapshot(home.rawDataDir());

    for (const QString &target :
         {home.dataDir() + QStringLiteral("Léa"), home.dataDir() + QStringLiteral("bilan.pdf")}) {
        const Run run = runReport(home, {QStringLiteral("--pdf"), target});
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.contains(QStringLiteral("dossier des élèves")), qPrintable(run.err));
    }
    QCOMPARE(snapshot(home.rawDataDir()), before);

    // Elsewhere the command writes it, whole.
    QTemporaryDir out;
    const Run run =
        runReport(home, {QStringLiteral("--eleve"), QStringLiteral("Max"), QStringLiteral("--pdf"),
                         out.filePath(QStringLiteral("max.pdf"))});
    QCOMPARE(run.exitCode, 0);
    // Listing hidden files too shows that nothing but the finished PDF stays in the folder.
    QCOMPARE(QDir(out.path()).entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("max.pdf")});
    QCOMPARE(render(out.filePath(QStringLiteral("max.pdf"))).size(), 1);
}

// A new home has no pupils' folder at all. The command must say so with code 1 and leave the home
// empty, as a report only reads.
void TestBilan::missingDataDirectoryIsReportedNotCreated()
{
    Home home;
    const Run run = runReport(home);
    QCOMPARE(run.exitCode, 1);
    QVERIFY(run.out.isEmpty());
    QVERIFY2(run.err.contains(QStringLiteral("n'existe pas")), qPrintable(run.err));
    QVERIFY(QDir(home.dir.path()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
}

// "--dossier ~/", a home instead of its pupils' folder, printed an empty
// table and succeeded: the pupils' folder is found inside a home or a
// copied Apps_Tivrel, and a folder without pupils says where they are.
void TestBilan::homeGivenAsFolderIsSearchedForItsPupils()
{
    Home home;
    writeClass(home);
    const QString top = home.dir.path();
    // Five ways to name the same place, from the home down to the pupils' folder itself, with and
    // without a final slash. Each must lead to the same eleven pupils.
    const QStringList ways{top, top + QStringLiteral("/"), top + QStringLiteral("/Apps_Tivrel"),
                           top + QStringLiteral("/Apps_Tivrel/Eleves/"), home.dataDir()};
    for (const QString &given : ways) {
        const Run run =
            runReport(home, {QStringLiteral("--dossier"), given, QStringLiteral("--csv"),
                             QStringLiteral("--jusqu-au"), QStringLiteral("16/12/2026")});
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.text().count(QStringLiteral("\r\n")), 1 + 11);
        QVERIFY2(!run.err.contains(u"aucun fichier"), qPrintable(run.err));
    }

    // A teacher's own home: a file of settings, folders, no pupil.
    QTemporaryDir teacher;
    QVERIFY(QDir().mkpath(teacher.path() + QStringLiteral("/Documents")));
    // An ordinary file with two lines of text: without a check on what it holds, it could be taken
    // for a pupil called ".bashrc" whose level does not read.
    QFile settings(teacher.path() + QStringLiteral("/.bashrc"));
    QVERIFY(settings.open(QIODevice::WriteOnly));
    settings.write("export LANG=fr_FR.UTF-8\nalias ll='ls -l'\n");
    settings.close();
    const QString said =
        bilan::french(QStringLiteral("calcul-mental-bilan : le dossier « %1 » ne "
                                     "contient aucun fichier d'élève ; les fichiers des "
                                     "élèves sont dans le dossier "
                                     "Apps_Tivrel/Eleves/ZEKO1 du dossier personnel du compte sur "
                                     "lequel ils jouent\n"))
            .arg(teacher.path());
    // The home passed here has no part in the result, although it holds a class: a folder given
    // with --dossier takes the place of the usual one, so there is nothing to show and the code is
    // 1.
    const Run none = runReport(home, {QStringLiteral("--dossier"), teacher.path()});
    QCOMPARE(none.exitCode, 1);
    QVERIFY(none.out.isEmpty());
    QCOMPARE(none.err, said);

    // Beside a folder that holds pupils, it is said, and the class shown.
    const Run both = runReport(home, {QStringLiteral("--dossier"), teacher.path(),
                                      QStringLiteral("--dossier"), top, QStringLiteral("--csv")});
    QCOMPARE(both.exitCode, 0);
    QCOMPARE(both.text().count(QStringLiteral("\r\n")), 1 + 11);
    // Only the beginning is compared, because the message about Émile's level comes after it.
    QVERIFY2(both.err.startsWith(said), qPrintable(both.err));

    // A pupils' folder where nobody has registered yet is no mistake.
    QTemporaryDir fresh;
    const QString zeko = fresh.path() + QStringLiteral("/copie/ZEKO1");
    QVERIFY(QDir().mkpath(zeko));
    const Run empty = runReport(home, {QStringLiteral("--dossier"), zeko});
    QCOMPARE(empty.exitCode, 0);
    QVERIFY(empty.err.isEmpty());
}

// Help and version succeed and write to standard output. Each mistake in the arguments gives code
// 2, writes nothing there, and explains itself on standard error.
void TestBilan::helpAndUnknownOptions()
{
    Home home;
    const Run help = runReport(home, {QStringLiteral("--help")});
    QCOMPARE(help.exitCode, 0);
    QVERIFY2(help.text().startsWith(
                 QStringLiteral("Utilisation\u00a0: calcul-mental-bilan [OPTION]...\n")),
             help.out.constData());
    for (const char *option : {"--pdf FICHIER", "--eleve NOM", "--tableur", "--dossier DIR"})
        QVERIFY2(help.text().contains(QLatin1String(option)), option);
    // What makes a pupil one to help, with the numbers the report uses.
    for (const QString &rule :
         {QStringLiteral("bloqués (20 séries ou plus"),
          QStringLiteral("15 jours de classe au même niveau avec au moins\n5 séries et "
                         "aucune de 10 points"),
          QStringLiteral("aucune série pendant 10 jours\nde classe"),
          QStringLiteral("au moins la moitié des élèves d'un jour ordinaire"),
          QStringLiteral("séries faites seul à la maison ne\ncomptent pas")})
        QVERIFY2(help.text().contains(rule), qPrintable(rule));

    const Run version = runReport(home, {QStringLiteral("--version")});
    QCOMPARE(version.exitCode, 0);
    QVERIFY2(QRegularExpression(QStringLiteral("^calcul-mental-bilan [0-9]+\\.[0-9]+\\.[0-9]+\n$"))
                 .match(version.text())
                 .hasMatch(),
             version.out.constData());

    // Each entry pairs the arguments typed with a part of the message expected. Where two things
    // are wrong, as with "hier" and "demain", the message must name the first; where a name holds
    // a space, the suggested command puts it in quotation marks so that it can be copied to a
    // shell.
    const QList<std::pair<QStringList, QString>> wrong{
        {{QStringLiteral("--tablette")}, QStringLiteral("option inconnue « --tablette »")},
        {{QStringLiteral("--pdf")}, QStringLiteral("« --pdf » demande une valeur")},
        {{QStringLiteral("--csv"), QStringLiteral("--tableur")},
         QStringLiteral("une seule sortie")},
        {{QStringLiteral("--\x1b[2J")}, QStringLiteral("« --\\x1B[2J »")},
        // A teacher who types the pupil's name alone is shown the option.
        {{QStringLiteral("Léa")},
         QStringLiteral("« Léa » n'est pas une option ; pour l'historique d'un "
                        "élève : calcul-mental-bilan --eleve Léa")},
        {{QStringLiteral("Léa Martin")}, QStringLiteral("--eleve 'Léa Martin'")},
        // The parser's own complaints are said in French, naming the word typed.
        {{QStringLiteral("--csv=oui")},
         QStringLiteral("l'option « --csv » ne prend pas de valeur")},
        {{QStringLiteral("--dossier"), QStringLiteral("/srv"), QStringLiteral("--eleve")},
         QStringLiteral("l'option « --eleve » demande une valeur")},
        {{QStringLiteral("-hx")}, QStringLiteral("option inconnue « -hx »")},
        {{QStringLiteral("--x")}, QStringLiteral("option inconnue « --x »")},
        {{QStringLiteral("-")}, QStringLiteral("option inconnue « - »")},
        {{QStringLiteral("--tablette=1")}, QStringLiteral("option inconnue « --tablette »")},
        {{QStringLiteral("--depuis"), QStringLiteral("hier"), QStringLiteral("--jusqu-au"),
          QStringLiteral("demain")},
         QStringLiteral("« hier » n'est pas une date")},
        {{QStringLiteral("--eleves")}, QStringLiteral("--eleves demande --pdf")},
        {{QStringLiteral("--eleves"), QStringLiteral("--eleve=Max"), QStringLiteral("--pdf=-")},
         QStringLiteral("--eleve et --eleves ne vont pas ensemble")},
        {{QStringLiteral("--pdf"), QStringLiteral("a.pdf"), QStringLiteral("--tableur")},
         QStringLiteral("une seule sortie à la fois (--tableur)")}};
    for (const auto &[arguments, message] : wrong) {
        const Run run = runReport(home, arguments);
        QCOMPARE(run.exitCode, 2);
        QVERIFY(run.out.isEmpty());
        // The expected text goes through french() as well, because the messages are printed with
        // no-break spaces and a plain comparison would not match.
        QVERIFY2(run.err.contains(bilan::french(message)), qPrintable(run.err));
        QVERIFY2(run.err.endsWith(
                     bilan::french(QStringLiteral("Essayez « calcul-mental-bilan --help ».\n"))),
                 qPrintable(run.err));
    }
}

// The command read the computer's clock, so that its suites failed on a
// computer whose clock was set back: the report is of the day it is given.
void TestBilan::commandReadTheRealClock()
{
    // The same class is reported for two days. The heading must name the day given, and a count
    // that depends on the day must move with it.
    Home home;
    writeClass(home);
    for (const QDate &day : {today, QDate(2027, 3, 1)}) {
        const Run run = runReport(home, {}, day);
        QCOMPARE(run.exitCode, 0);
        QVERIFY2(run.text().contains(bilan::french(
                     QStringLiteral("jusqu'au %1\n").arg(day.toString(u"dd/MM/yyyy")))),
                 qPrintable(run.text()));
    }
    // Léa's series of today count in the last seven days, and no more ten
    // weeks later.
    const auto leasLastSevenDays = [&](const QDate &day) {
        // Picks Léa's record out of the CSV and takes its field 9, counted from zero, the series
        // in seven days. Splitting on commas works for her because none of her earlier cells holds
        // one.
        const Run run = runReport(home, {QStringLiteral("--csv")}, day);
        const QStringList records = run.text().split(QStringLiteral("\r\n"));
        return records.filter(QRegularExpression(QStringLiteral("^Léa,")))
            .value(0)
            .section(u',', 9, 9);
    };
    QCOMPARE(leasLastSevenDays(today), QStringLiteral("2"));
    // On 01/03/2027 the window opens on 23/02/2027, long after her last series of 16/12/2026.
    QCOMPARE(leasLastSevenDays(QDate(2027, 3, 1)), QStringLiteral("0"));
}

// The program itself, in a process of its own: what a script that calls it
// sees.
void TestBilan::exitCodesOfTheCommandItself()
{
    Home home;
    // Run before the class is written, so that the first call meets a home without a pupils'
    // folder; the later ones need writeClass to have been called.
    const Run missing = runBilan(home);
    QCOMPARE(missing.exitCode, 1);
    QVERIFY2(missing.err.contains(QStringLiteral("n'existe pas")), qPrintable(missing.err));
    writeClass(home);
    const Run table = runBilan(home);
    QCOMPARE(table.exitCode, 0);
    QVERIFY2(table.text().contains(QStringLiteral("\nLéa ")), table.out.constData());
    const Run help = runBilan(home, {QStringLiteral("-h")});
    QCOMPARE(help.exitCode, 0);
    // The text printed must be the one helpText() returns, passed through french(), which ties the
    // program to the function the other code uses.
    QCOMPARE(help.text(), bilan::french(bilan::helpText()));
    const Run version = runBilan(home, {QStringLiteral("--version")});
    QCOMPARE(version.exitCode, 0);
    // The version comes from the macro given at build time, so this test need not be edited for a
    // new release.
    QCOMPARE(version.text(), QStringLiteral("calcul-mental-bilan " CALCUL_MENTAL_VERSION "\n"));
    const Run wrong = runBilan(home, {QStringLiteral("--tablette")});
    QCOMPARE(wrong.exitCode, 2);
    QVERIFY(wrong.out.isEmpty());
    QVERIFY2(wrong.err.startsWith(
                 bilan::french(QStringLiteral("calcul-mental-bilan : option inconnue"))),
             qPrintable(wrong.err));
}

// Supplies main() with a Qt application object, then runs the slots. The moc file is included
// below because a class with Q_OBJECT declared in a .cpp needs its generated code in the same
// unit.
QTEST_MAIN(TestBilan)
#include "tst_bilan.moc"
