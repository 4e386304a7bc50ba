// SPDX-FileCopyrightText: 2026-2027 Tivrel
// SPDX-License-Identifier: GPL-3.0-or-later
// The pupil file store on its own, without a window: where the files live,
// how a file is read and rewritten, and which names the pupil list accepts.
#include "engine/errors.h"
#include "engine/rules.h"
#include "failureof.h"
#include "filesizelimit.h"
#include "players/store.h"
#include "players/store/filestore.h"
#include "players/store/pupilfile.h"
#include "players/store/pupillist.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <fcntl.h>
#include <optional>
#include <sys/file.h>
#include <sys/fsuid.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using players::Lines;

namespace {

// An absent or unopenable file yields the marker text "<missing>" instead of empty bytes, so a
// comparison can tell a file that was never made from one that is empty. The dangling link row of
// registrationNeverReplacesAFile relies on this.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// WriteOnly truncates, so a file already there ends up holding exactly these bytes. The destructor
// of f flushes and closes before the caller goes on, and the result must be checked because a
// fixture that was not written would make the test meaningless.
[[nodiscard]] bool writeAll(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// What a pupil at level 1 with no result yet has on disk: heading, level, results heading, each
// closed by a line feed. The results heading starts at byte 15 (13 for the first line, 2 for the
// second), which writeFailingHalfWayKeepsOldFile finds again with indexOf.
const QByteArray threeLines = "Ton niveau :\n1\nTes résultats :\n";

} // namespace

// Qt Test finds the tests as private slots and runs a test once per row filled in by the slot of
// the same name ending in _data, so both names must change together. The slots share no state: a
// test that needs files makes its own temporary directory, and its rows get a fresh one as well.
class TestPlayers : public QObject
{
    Q_OBJECT
private slots:
    void splitLines_data();
    void splitLines();
    void shortDateIgnoresRegionalSettings_data();
    void shortDateIgnoresRegionalSettings();
    void levelOf_data();
    void levelOf();
    void resultLinesReadBack_data();
    void resultLinesReadBack();
    void historyCountsLinesThatDoNotRead_data();
    void historyCountsLinesThatDoNotRead();

    void recordResultRewritesFile_data();
    void recordResultRewritesFile();
    void recordingsAppendInOrder();
    void storeReadTellsTheFileItRead();
    void registrationNeverReplacesAFile_data();
    void registrationNeverReplacesAFile();
    void writeFailingHalfWayKeepsOldFile_data();
    void writeFailingHalfWayKeepsOldFile();
    void dataDirectoryThroughRegularFileFails();
    void recordingKeepsLinkAndPermissions();
    void lockIsOpenForWritingWhereAllowed_data();
    void lockIsOpenForWritingWhereAllowed();
    void readingRefusesWhatIsNoPupilFile_data();
    void readingRefusesWhatIsNoPupilFile();
    void recordingNeverRewritesFileThatDoesNotLoad_data();
    void recordingNeverRewritesFileThatDoesNotLoad();

    void registrationRefusal_data();
    void registrationRefusal();
    void lookAlikeWithInvisibleCharacterIsRefused_data();
    void lookAlikeWithInvisibleCharacterIsRefused();
    void blankOnlyNameIsRefused_data();
    void blankOnlyNameIsRefused();
    void listDataDirectory();
    void sortNames_data();
    void sortNames();
};

// A line end closes a line rather than separating two, so "a\nb\n" and "a\nb" both give two lines.
// Empty input therefore gives no line at all, while a lone "\r\n" gives one empty line.
void TestPlayers::splitLines_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<Lines>("lines");

    QTest::addRow("empty") << QByteArray() << Lines{};
    QTest::addRow("LF") << QByteArray("a\nb\n") << Lines{"a", "b"};
    QTest::addRow("CRLF") << QByteArray("a\r\nb\r\n") << Lines{"a", "b"};
    QTest::addRow("CR") << QByteArray("a\rb\r") << Lines{"a", "b"};
    QTest::addRow("no final LF") << QByteArray("a\nb") << Lines{"a", "b"};
    // The ends are read as \n, \n, \r\n, \r and \n: the first closes "a", the next three close an
    // empty line apiece and the last closes "b". Taking \r\n as two ends would give six lines.
    QTest::addRow("empty lines kept")
        << QByteArray("a\n\n\r\n\rb\n") << Lines{"a", "", "", "", "b"};
    QTest::addRow("LF then CR is two ends") << QByteArray("a\n\rb") << Lines{"a", "", "b"};
    QTest::addRow("only a line end") << QByteArray("\r\n") << Lines{""};
}

void TestPlayers::splitLines()
{
    QFETCH(QByteArray, bytes);
    QFETCH(Lines, lines);
    QCOMPARE(players::splitLines(bytes), lines);
}

// Day and month carry no leading zero, while the year keeps two digits even when they are 00. The
// reader in parseSeries expects this same form, so changing one side alone would make recorded
// results unreadable.
void TestPlayers::shortDateIgnoresRegionalSettings_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QString>("expected");
    QTest::addRow("5 March 2012") << QDate(2012, 3, 5) << "5-3-12";
    QTest::addRow("25 December 2009") << QDate(2009, 12, 25) << "25-12-09";
    QTest::addRow("1 January 2010") << QDate(2010, 1, 1) << "1-1-10";
    QTest::addRow("1 January 2000") << QDate(2000, 1, 1) << "1-1-00";
}

void TestPlayers::shortDateIgnoresRegionalSettings()
{
    QFETCH(QDate, date);
    QFETCH(QString, expected);
    // A locale with its own digits and date order must change nothing.
    const QLocale old;
    // The default locale belongs to the whole process. Both texts are made while the Arabic one is
    // in force, because a formatter that follows the default would then use other digits or
    // another order.
    QLocale::setDefault(QLocale(QLocale::Arabic, QLocale::Egypt));
    const QString shown = players::shortDate(date);
    const QByteArray line = players::resultLine(date, 3, 12);
    // Restored before the comparisons: a failing QCOMPARE returns from the function at once and
    // would leave the Arabic locale in force for the tests that follow.
    QLocale::setDefault(old);

    QCOMPARE(shown, expected);
    QCOMPARE(line, expected.toUtf8() + " -> Niveau 3 : 12 points.");
}

// The level is read from the second line alone and is not limited to levels that exist, so 17, 0
// and -3 pass unchanged. On the error rows the level of 0 is a filler that is not compared.
void TestPlayers::levelOf_data()
{
    QTest::addColumn<Lines>("lines");
    QTest::addColumn<int>("level");
    QTest::addColumn<QString>("error");

    const QByteArray head = players::levelHeading;
    QTest::addRow("17 is taken as it is") << Lines{head, "17"} << 17 << QString();
    QTest::addRow("0") << Lines{head, "0", "x"} << 0 << QString();
    QTest::addRow("-3") << Lines{head, "-3"} << -3 << QString();
    QTest::addRow("first line not looked at") << Lines{"n'importe quoi", "4"} << 4 << QString();
    QTest::addRow("empty") << Lines{head, ""} << 0 << "\"\" is an invalid integer";
    QTest::addRow("letters") << Lines{head, "abc"} << 0 << "\"abc\" is an invalid integer";
    QTest::addRow("past 32 bits") << Lines{head, "99999999999"} << 0
                                  << "\"99999999999\" is an invalid integer";
    // A file too short to have a level line is treated as if that line were empty, so it gives the
    // same conversion error as an empty line and not a read past the end of the list.
    QTest::addRow("file of 0 lines") << Lines{} << 0 << "\"\" is an invalid integer";
    QTest::addRow("file of 1 line") << Lines{head} << 0 << "\"\" is an invalid integer";
    // A damaged file's level line can be megabytes long: the error report
    // quotes its beginning, whole characters only.
    QTest::addRow("level line of a megabyte")
        << Lines{head, QByteArray(1 << 20, 'x')} << 0
        << QStringLiteral("\"%1…\" is an invalid integer").arg(QString(60, u'x'));
    // The quote holds at most 60 UTF-16 units. The emoji takes two of them, the 60th and the 61st,
    // so cutting at 60 would leave half a character; the quote must stop after the 59 letters
    // before it.
    QTest::addRow("cut before a character of two halves")
        << Lines{head, QByteArray(59, 'x') + "😀" + QByteArray(100, 'y')} << 0
        << QStringLiteral("\"%1…\" is an invalid integer").arg(QString(59, u'x'));
}

void TestPlayers::levelOf()
{
    QFETCH(Lines, lines);
    QFETCH(int, level);
    QFETCH(QString, error);
    try {
        const qint32 read = players::levelOf(lines);
        // Reached when nothing was thrown, so a row that expects an error fails here. The opposite
        // case, an error on a row that expects none, fails in the handler, where the message is
        // compared with an empty string.
        QVERIFY2(error.isEmpty(), "no conversion error");
        QCOMPARE(read, level);
    } catch (const ConversionError &e) {
        QCOMPARE(e.message(), error);
    }
}

void TestPlayers::resultLinesReadBack_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<bool>("counts");
    QTest::addColumn<QDate>("date");
    QTest::addColumn<int>("level");
    QTest::addColumn<int>("points");

    // This row and the next take their line from resultLine itself, so they tie the writer to the
    // parser. The others are spelled out by hand to fix what the parser accepts and refuses.
    QTest::newRow("as recorded") << players::resultLine(QDate(2012, 3, 5), 1, 12) << true
                                 << QDate(2012, 3, 5) << 1 << 12;
    QTest::newRow("two-digit day and month") << players::resultLine(QDate(2009, 12, 25), 16, 31)
                                             << true << QDate(2009, 12, 25) << 16 << 31;
    QTest::newRow("level 17 after the last level")
        << QByteArray("1-1-10 -> Niveau 17 : 10 points.") << true << QDate(2010, 1, 1) << 17 << 10;
    // The shape alone decides whether parseSeries accepts a line: 31 February gives a series with
    // an invalid QDate. historyOf is stricter and lists such a line as unreadable, as its row for
    // a day that does not exist shows.
    QTest::newRow("no such day, still a series")
        << QByteArray("31-2-12 -> Niveau 2 : 5 points.") << true << QDate() << 2 << 5;
    // On rows where counts is false the date, level and points are fillers; the test does not look
    // at them once parseSeries has given no value.
    QTest::newRow("no full stop") << QByteArray("5-3-12 -> Niveau 1 : 12 points") << false
                                  << QDate() << 0 << 0;
    QTest::newRow("heading") << QByteArray(players::resultsHeading) << false << QDate() << 0 << 0;
    QTest::newRow("empty") << QByteArray() << false << QDate() << 0 << 0;
    QTest::newRow("year of four digits")
        << QByteArray("5-3-2012 -> Niveau 1 : 12 points.") << false << QDate() << 0 << 0;
    QTest::newRow("leading blank")
        << QByteArray(" 5-3-12 -> Niveau 1 : 12 points.") << false << QDate() << 0 << 0;
    QTest::newRow("negative points")
        << QByteArray("5-3-12 -> Niveau 1 : -3 points.") << false << QDate() << 0 << 0;
    QTest::newRow("points past 32 bits")
        << QByteArray("5-3-12 -> Niveau 1 : 99999999999 points.") << false << QDate() << 0 << 0;
    // 2147483648 is one more than the largest 32-bit signed integer. It must be refused, since
    // wrapping round would turn it into a negative number of points.
    QTest::newRow("points just past 2^31")
        << QByteArray("5-3-12 -> Niveau 1 : 2147483648 points.") << false << QDate() << 0 << 0;
    QTest::newRow("level past 32 bits")
        << QByteArray("5-3-12 -> Niveau -2147483649 : 12 points.") << false << QDate() << 0 << 0;
    // The level may carry a minus sign but the points may not, as the row with -3 points shows.
    // This agrees with levelOf, which also takes negative levels.
    QTest::newRow("level below zero")
        << QByteArray("5-3-12 -> Niveau -1 : 12 points.") << true << QDate(2012, 3, 5) << -1 << 12;
    // The match must start at the first character: a search inside the line would find "5-3-12"
    // after the "10" and accept it.
    QTest::newRow("day of three digits")
        << QByteArray("105-3-12 -> Niveau 1 : 12 points.") << false << QDate() << 0 << 0;
    QTest::newRow("something after the full stop")
        << QByteArray("5-3-12 -> Niveau 1 : 12 points. ") << false << QDate() << 0 << 0;
    QTest::newRow("a minus and no level")
        << QByteArray("5-3-12 -> Niveau - : 12 points.") << false << QDate() << 0 << 0;
    QTest::newRow("invalid UTF-8 in it")
        << QByteArray("5-3-12 -> Niveau 1 : 12 points.\xff") << false << QDate() << 0 << 0;
    // Digits are ASCII ones. A test for digits in the Unicode sense would let this Arabic-Indic
    // five through, although shortDate does not write it under any locale.
    QTest::newRow("Arabic-Indic digits")
        << QByteArray("٥-3-12 -> Niveau 1 : 12 points.") << false << QDate() << 0 << 0;
}

// What the window writes, the report reads back as that very series.
void TestPlayers::resultLinesReadBack()
{
    QFETCH(QByteArray, line);
    QFETCH(bool, counts);
    QFETCH(QDate, date);
    QFETCH(int, level);
    QFETCH(int, points);

    const auto series = players::parseSeries(line);
    QCOMPARE(series.has_value(), counts);
    if (series) {
        QCOMPARE(series->date, date);
        QCOMPARE(series->level, level);
        QCOMPARE(series->points, points);
    }
}

// The unreadable lines are given by their number in the file, counted from 1, so the first line
// after the three of a new file is number 4.
void TestPlayers::historyCountsLinesThatDoNotRead_data()
{
    QTest::addColumn<Lines>("lines");
    QTest::addColumn<QList<int>>("points"); // of the series read, oldest first
    QTest::addColumn<QList<qsizetype>>("unreadable");

    const QByteArray head = players::levelHeading;
    const QByteArray results = players::resultsHeading;
    const QByteArray twelve = players::resultLine(QDate(2012, 3, 5), 1, 12);
    const QByteArray three = players::resultLine(QDate(2012, 3, 6), 2, 3);
    QTest::addRow("just registered")
        << Lines{head, "1", results} << QList<int>{} << QList<qsizetype>{};
    // With no results heading, the third line is itself a series and must count. The third line is
    // therefore tried as a result first and passed over as a heading if it does not read.
    QTest::addRow("edited down to two lines, then a series")
        << Lines{head, "1", twelve, three} << QList<int>{12, 3} << QList<qsizetype>{};
    // The Latin-1 byte makes the third line differ from resultsHeading, yet it is not reported.
    // Whatever stands third and is no series is taken for the heading.
    QTest::addRow("third line is the heading whatever it says")
        << Lines{head, "1", "Tes r\xe9sultats :", three} << QList<int>{3} << QList<qsizetype>{};
    QTest::addRow("negative points, past 2^31, junk, empty")
        << Lines{head,
                 "2",
                 results,
                 twelve,
                 "5-3-12 -> Niveau 1 : -3 points.",
                 "5-3-12 -> Niveau 1 : 99999999999 points.",
                 "\xff\xfe junk",
                 "",
                 three}
        << QList<int>{12, 3} << QList<qsizetype>{5, 6, 7, 8};
    QTest::addRow("a day that does not exist")
        << Lines{head, "1", results, twelve, "31-2-27 -> Niveau 1 : 4 points.", three}
        << QList<int>{12, 3} << QList<qsizetype>{5};
    QTest::addRow("no level line at all") << Lines{head} << QList<int>{} << QList<qsizetype>{};
}

// A line the report cannot read is counted, never dropped without a word.
void TestPlayers::historyCountsLinesThatDoNotRead()
{
    QFETCH(Lines, lines);
    QFETCH(QList<int>, points);
    QFETCH(QList<qsizetype>, unreadable);

    const players::History history = players::historyOf(lines);
    // The points differ between the two sample series, so comparing them is enough to show which
    // series were read and in which order.
    QList<int> read;
    for (const players::Series &series : history.series)
        read.append(series.points);
    QCOMPARE(read, points);
    QCOMPARE(history.unreadable, unreadable);
}

// Each row gives a file as it stands and what must follow its first two lines afterwards, before
// the new result. The test puts the heading and the new level in front, whatever the old first two
// lines said.
void TestPlayers::recordResultRewritesFile_data()
{
    QTest::addColumn<QByteArray>("before"); // null: no file yet
    QTest::addColumn<QByteArray>("history");

    QByteArray longHistory;
    for (int i = 1; i <= 10000; ++i)
        longHistory += "1-1-10 -> Niveau 3 : " + QByteArray::number(i) + " points.\n";

    // A file made anew lost its third line "Tes résultats :".
    QTest::addRow("new name") << QByteArray() << QByteArray("Tes résultats :\n");
    QTest::addRow("just registered") << threeLines << QByteArray("Tes résultats :\n");
    // Nothing stands after the level line, so the new result becomes the third line. No results
    // heading is put in, which is why historyOf has to accept a series in that place.
    QTest::addRow("edited down to two lines") << QByteArray("Ton niveau :\n7\n") << QByteArray();
    QTest::addRow("CRLF written back as LF")
        << QByteArray("Ton niveau :\r\n1\r\nTes résultats :\r\n1-1-10 -> x\r\n")
        << QByteArray("Tes résultats :\n1-1-10 -> x\n");
    // The lines read are "Ton niveau :", "1", "Tes", "", "a", "" and "b". From the third on they
    // are written back with one line feed each, which gives "Tes\n\na\n\nb\n".
    QTest::addRow("lone CR, LF then CR, no final line end")
        << QByteArray("Ton niveau :\r1\rTes\n\ra\r\r\nb") << QByteArray("Tes\n\na\n\nb\n");
    // These bytes would not survive a trip through QString: invalid UTF-8 would come back as
    // replacement characters. They hold only if the file is handled as bytes from reading to
    // writing.
    const QByteArray odd = "Tes r\xe9sultats :\n\xff\xfe invalide \xc3\n\n" +
                           QByteArray(100000, 'z') + "\n\x01\t fin  \n";
    QTest::addRow("invalid UTF-8, empty and long lines")
        << "niveau ?\n9\n" + odd.chopped(1) << odd; // no final line feed either
    QTest::addRow("10000 results")
        << "Ton niveau :\n3\nTes résultats :\n" + longHistory << "Tes résultats :\n" + longHistory;
}

// Everything from the third line on is kept byte for byte; the level line is
// the one given and the new result comes last.
void TestPlayers::recordResultRewritesFile()
{
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, history);
    QTemporaryDir dir;
    const QString dataDir = dir.path() + "/";
    const QString name = QStringLiteral("Léa");
    // Null and empty differ here: a null array means no file is made and recordResult must create
    // one. An existing file of no bytes is another matter, refused in
    // recordingNeverRewritesFileThatDoesNotLoad.
    if (!before.isNull())
        QVERIFY(writeAll(dataDir + name, before));

    const QByteArray line = players::resultLine(QDate(2012, 3, 5), 1, 12);
    players::recordResult(dataDir, name, 2, line);

    // The old first line is not kept: "niveau ?" in one of the rows comes back as the standard
    // heading. The line passed in has no line end; recordResult adds it.
    QCOMPARE(readAll(dataDir + name), "Ton niveau :\n2\n" + history + line + "\n");
}

void TestPlayers::recordingsAppendInOrder()
{
    QTemporaryDir dir;
    const QString dataDir = dir.path() + "/";
    QVERIFY(writeAll(dataDir + "Tom", threeLines));
    const QByteArray first = players::resultLine(QDate(2012, 3, 5), 1, 12);
    const QByteArray second = players::resultLine(QDate(2012, 3, 6), 2, 4);

    players::recordResult(dataDir, "Tom", 2, first);
    players::recordResult(dataDir, "Tom", 3, second);

    // The second recording reads what the first one wrote, so the level is replaced (2, then 3)
    // while the results pile up, oldest first.
    QCOMPARE(readAll(dataDir + "Tom"),
             "Ton niveau :\n3\nTes résultats :\n" + first + "\n" + second + "\n");
    // Hidden files are listed too, so a temporary copy left beside the pupil's file would show.
    // The folder that holds the lock does not, since only files are asked for.
    QCOMPARE(QDir(dataDir).entryList(QDir::Files | QDir::Hidden), QStringList{"Tom"});
}

// One read gives what the file says and which file it was: a later write
// in place tells as a change of the same file, a recording as another file.
void TestPlayers::storeReadTellsTheFileItRead()
{
    QTemporaryDir dir;
    const players::PupilStore store(dir.path() + "/");
    const QByteArray series = players::resultLine(QDate(2012, 3, 5), 4, 12);
    // CRLF ends and a last line without an end make the raw bytes differ from the split lines, so
    // the checks below can tell that the read keeps both forms.
    const QByteArray held = "Ton niveau :\r\n4\r\nTes résultats :\r\n" + series + "\r\njunk";
    QVERIFY(writeAll(store.pathOf("Tom"), held));

    const players::PupilRead read = store.read("Tom");
    QCOMPARE(read.name, QStringLiteral("Tom"));
    QCOMPARE(read.bytes, held);
    QCOMPARE(read.lines.size(), 5);
    // line() counts from 0, so 3 is the fourth line of the file. The unreadable list counts from
    // 1, so "junk", the fifth line, appears there as 5.
    QCOMPARE(read.lines.line(3), QByteArrayView(series));
    QCOMPARE(read.level(), 4);
    const players::History history = read.history();
    QCOMPARE(history.series.size(), 1);
    QCOMPARE(history.unreadable, QList<qsizetype>{5});
    // The identity can be had by path or through the store, and both must equal the one taken
    // during the read as long as nobody has touched the file.
    QCOMPARE(players::identityOf(store.pathOf("Tom")), std::optional(read.identity));
    QCOMPARE(store.identityOf("Tom"), std::optional(read.identity));

    QFile appended(store.pathOf("Tom"));
    QVERIFY(appended.open(QIODevice::Append) && appended.write("\n") == 1);
    // QFile buffers what it writes. Without this close the added byte might not have reached the
    // file yet, and the identity taken next would still equal the old one.
    appended.close();
    const std::optional<players::FileIdentity> grown = store.identityOf("Tom");
    // Two questions with different answers: the identity as a whole changes when the content
    // grows, while isSameFile still holds because the file was written in place.
    QVERIFY(grown && *grown != read.identity);
    QVERIFY(grown->isSameFile(read.identity));

    store.record("Tom", 4, series);
    const std::optional<players::FileIdentity> recorded = store.identityOf("Tom");
    // A recording puts a new file under the name instead of writing into the old one, so
    // isSameFile must be false even though the path has not changed.
    QVERIFY(recorded && !recorded->isSameFile(read.identity));
    QVERIFY(store.read("Tom").identity == *recorded);

    // The same missing pupil is handled in two ways: read() fails with a message that holds the
    // name, while identityOf() answers with no value and lets the caller decide.
    QVERIFY(failureOf([&] { store.read("Zoe"); }).contains("Zoe"));
    QCOMPARE(store.identityOf("Zoe"), std::nullopt);
}

void TestPlayers::registrationNeverReplacesAFile_data()
{
    QTest::addColumn<QString>("entry"); // what another program made under the name
    QTest::addRow("pupil's file") << "file";
    QTest::addRow("link that leads nowhere") << "dangling";
    QTest::addRow("link to a file") << "link";
}

// The name was free when registration checked it; by the time the file is
// written, another window (or another machine on a shared home) has made
// one of that name. It was replaced by an empty history.
void TestPlayers::registrationNeverReplacesAFile()
{
    QFETCH(QString, entry);
    QTemporaryDir dir;
    const QString dataDir = dir.path() + "/";
    const QString path = dataDir + QStringLiteral("Léa");
    const QByteArray history = "Ton niveau :\n4\nTes résultats :\n1-1-10 -> x\n";
    if (entry == u"file") {
        QVERIFY(writeAll(path, history));
    } else {
        // The link stands under the pupil's name and leads to "ailleurs", which is filled only on
        // the "link" row. On the "dangling" row the name is taken although opening it finds
        // nothing.
        QVERIFY(QFile::link(dir.filePath("ailleurs"), path));
        if (entry == u"link")
            QVERIFY(writeAll(dir.filePath("ailleurs"), history));
    }

    // Calling writeLines directly leaves out the check made by registrationRefusal, which puts the
    // test at the moment when the name has been taken after that check. The refusal has to come
    // from the writing itself.
    const QString error = failureOf([&] {
        players::writeLines(dataDir, QStringLiteral("Léa"),
                            {players::levelHeading, "1", players::resultsHeading});
    });

    QVERIFY2(error.contains(path) && error.contains(QStringLiteral("existe déjà")),
             qPrintable(error));
    QCOMPARE(QFileInfo(path).isSymLink(), entry != u"file");
    // On the dangling row the target must still be absent: writing through the link would have
    // created it. On the other rows the old history must be whole, read at the link's target where
    // there is one.
    QCOMPARE(readAll(entry == u"file" ? path : dir.filePath("ailleurs")),
             entry == u"dangling" ? QByteArray("<missing>") : history);
    // The refused write may leave the lock file behind but nothing else in that folder, so a
    // temporary copy left there would fail the comparison.
    QCOMPARE(QDir(dataDir + ".verrous").entryList(QDir::Files), QStringList{"dossier.lock"});
}

void TestPlayers::writeFailingHalfWayKeepsOldFile_data()
{
    QTest::addColumn<int>("results");
    // Below and above the size that a file device holds back before writing.
    QTest::addRow("small file") << 20;
    QTest::addRow("large file") << 2000;
}

// The new content is larger than the limit, so the write stops half way;
// the pupil's file must still hold every old byte, with no stray copy beside.
void TestPlayers::writeFailingHalfWayKeepsOldFile()
{
    QFETCH(int, results);
    QTemporaryDir dir;
    const QString dataDir = dir.path() + "/";
    QByteArray old = threeLines;
    for (int i = 0; i < results; ++i)
        old += "1-1-10 -> Niveau 1 : 5 points.\n";
    QVERIFY(writeAll(dataDir + "Tom", old));
    const QByteArray line = "5-3-12 -> Niveau 1 : 12 points.";

    QString error;
    {
        const FileSizeLimit limit(old.size() / 2);
        error = failureOf([&] { players::recordResult(dataDir, "Tom", 2, line); });
    }
    // The failure must reach the caller as a message naming the pupil's file. A write error
    // noticed only at the flush, as can happen with the small file, has to be reported just like
    // one met during writing.
    QVERIFY2(error.startsWith("Impossible"), qPrintable(error));
    QVERIFY2(error.contains(dataDir + "Tom"), qPrintable(error));
    QCOMPARE(readAll(dataDir + "Tom"), old);
    QCOMPARE(QDir(dataDir).entryList(QDir::Files | QDir::Hidden), QStringList{"Tom"});

    // Nothing is left half done: the next recording goes through.
    players::recordResult(dataDir, "Tom", 2, line);
    // old.mid() drops the 15 bytes of the first two lines and keeps everything from the results
    // heading on, which is the part a recording must carry over.
    QCOMPARE(readAll(dataDir + "Tom"),
             "Ton niveau :\n2\n" + old.mid(threeLines.indexOf("Tes")) + line + "\n");
}

// Reported as what it is, not as a directory busy with another recording.
void TestPlayers::dataDirectoryThroughRegularFileFails()
{
    QTemporaryDir dir;
    QVERIFY(writeAll(dir.filePath("plain"), "not a directory\n"));
    // A path that goes through a regular file can neither be opened nor created as a directory,
    // whatever the account's rights, so the test also holds when run as root.
    const QString dataDir = dir.filePath("plain") + "/ZEKO1/";

    const QString recording = failureOf(
        [&] { players::recordResult(dataDir, "Tom", 1, "5-3-12 -> Niveau 1 : 12 points."); });
    const QString writing = failureOf([&] { players::writeLines(dataDir, "Tom", {"x"}); });
    // Recording and plain writing are checked alike, since either can be the first to need the
    // directory. The message must hold the path of the directory so that the user can find what is
    // in the way.
    for (const QString &error : {recording, writing}) {
        QVERIFY2(error.startsWith("Impossible"), qPrintable(error));
        QVERIFY2(error.contains(dataDir), qPrintable(error));
    }
    QCOMPARE(readAll(dir.filePath("plain")), "not a directory\n");
}

// A pupil's file made a link, or made private, by hand stays so.
void TestPlayers::recordingKeepsLinkAndPermissions()
{
    QTemporaryDir dir;
    // The data directory is one level down, so the file that Tom's link leads to lies outside it.
    // The recording has to follow the link there.
    const QString dataDir = dir.path() + "/ZEKO1/";
    QVERIFY(QDir().mkpath(dataDir));
    const QString shared = dir.filePath("partage-Tom");
    QVERIFY(writeAll(shared, threeLines));
    QVERIFY(QFile::link(shared, dataDir + "Tom"));
    QVERIFY(writeAll(dataDir + "Zoe", threeLines));
    // On Unix, QFile::permissions() reports the owner's rights and those of the current user as
    // separate flags. Both sets are named so that the value read back at the end can be compared
    // whole.
    const auto owner = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser;
    QVERIFY(QFile::setPermissions(dataDir + "Zoe", owner));

    const QByteArray line = "5-3-12 -> Niveau 1 : 12 points.";
    players::recordResult(dataDir, "Tom", 2, line);
    players::recordResult(dataDir, "Zoe", 2, line);

    const QByteArray recorded = "Ton niveau :\n2\nTes résultats :\n" + line + "\n";
    // Replacing the name in the data directory would turn the link into a plain file and leave the
    // shared one without the new result. The link must stay and the file behind it must change.
    QVERIFY(QFileInfo(dataDir + "Tom").isSymLink());
    QCOMPARE(readAll(shared), recorded);
    QCOMPARE(readAll(dataDir + "Zoe"), recorded);
    // As a recording puts a new file in place of the old one, the permissions do not carry over by
    // themselves. Losing them would open a private file to other accounts.
    QCOMPARE(QFile::permissions(dataDir + "Zoe"), owner);
}

void TestPlayers::lockIsOpenForWritingWhereAllowed_data()
{
    QTest::addColumn<bool>("readOnly"); // the lock file is another account's
    QTest::addColumn<int>("access");
    QTest::addRow("lock file this account may write") << false << O_RDWR;
    QTest::addRow("lock file this account may only read") << true << O_RDONLY;
}

// Over NFS an exclusive lock needs its file open for writing: opened for
// reading only, every recording on a network home went without a lock.
void TestPlayers::lockIsOpenForWritingWhereAllowed()
{
    QFETCH(bool, readOnly);
    QFETCH(int, access);
    QTemporaryDir dir;
    const QString dataDir = dir.path() + "/";
    // The temporary lock creates the lock file and tells where it is, then goes away at the end of
    // this statement. It has to be gone before the second lock is taken, or that one would find
    // the directory busy.
    const QString lockPath = players::DirectoryLock(dataDir).path();
    if (readOnly) {
        QVERIFY(QFile::setPermissions(lockPath,
                                      QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
        // Owner rights plus passage for everybody (0711). A temporary directory is made for its
        // owner alone, so without this another account could not even reach the lock file, and the
        // test would fail for the wrong reason.
        const auto passable = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                              QFile::ExeGroup | QFile::ExeOther;
        QVERIFY(QFile::setPermissions(dir.path(), passable));
        QVERIFY(QFile::setPermissions(QFileInfo(lockPath).path(), passable));
    }
    // The administrator may write any file: as root, act as nobody.
    const bool asNobody = readOnly && ::geteuid() == 0;
    // On Linux setfsuid changes just the identity used for file access, for this thread. The
    // effective user stays root, which is what allows the way back a few lines below.
    if (asNobody)
        ::setfsuid(65534);
    // Held in an optional so that it can be built inside the lambda, where a failure is caught,
    // and still live to the end of the test. Its descriptor must be open while /proc is searched.
    std::optional<players::DirectoryLock> lock;
    const QString error = failureOf([&] { lock.emplace(dataDir); });
    // Back to root before the first check, because a failing comparison returns from the function
    // and the later tests would run with the wrong identity.
    if (asNobody)
        ::setfsuid(0);
    QCOMPARE(error, QString());

    // If no descriptor matches, -1 stays: -1 & O_ACCMODE is 3, which equals neither O_RDONLY (0)
    // nor O_RDWR (2), so a lock that is not found fails the comparison.
    int flags = -1;
    for (const QFileInfo &fd :
         QDir("/proc/self/fd").entryInfoList(QDir::AllEntries | QDir::System)) {
        // The links under /proc/self/fd show resolved paths, so the lock's path is made canonical
        // first. Otherwise a temporary directory reached through a link would not match.
        if (fd.symLinkTarget() != QFileInfo(lockPath).canonicalFilePath())
            continue;
        QFile info("/proc/self/fdinfo/" + fd.fileName());
        QVERIFY(info.open(QIODevice::ReadOnly));
        // The kernel writes the flags in octal, hence base 8. A line "flags: 0100002" gives 2 once
        // masked with O_ACCMODE, which is O_RDWR.
        for (const QByteArray &line : info.readAll().split('\n'))
            if (line.startsWith("flags:"))
                flags = line.mid(6).trimmed().toInt(nullptr, 8);
    }
    QCOMPARE(flags & O_ACCMODE, access);
    // Held: another holder of the file is kept waiting.
    const int other = ::open(QFile::encodeName(lockPath).constData(), O_RDONLY | O_CLOEXEC);
    QVERIFY(other >= 0);
    // flock locks belong to the open file, not to the process, so this second descriptor competes
    // with the lock even within one program. LOCK_NB makes the call return -1 instead of waiting
    // for good.
    QCOMPARE(::flock(other, LOCK_EX | LOCK_NB), -1);
    ::close(other);
}

void TestPlayers::readingRefusesWhatIsNoPupilFile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("error"); // empty: read in full
    const QString notPlain = QStringLiteral("ce n'est pas un fichier ordinaire");
    // Opening a pipe waited for a writer for good, and a device was read
    // until memory ran out.
    QTest::addRow("pipe") << "pipe" << notPlain;
    QTest::addRow("link to an endless device") << "device" << notPlain;
    QTest::addRow("directory") << "directory" << notPlain;
    QTest::addRow("one byte over the limit") << "over" << QStringLiteral("trop grand");
    QTest::addRow("at the limit") << "at" << QString();
}

void TestPlayers::readingRefusesWhatIsNoPupilFile()
{
    QFETCH(QString, kind);
    QFETCH(QString, error);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Léa"));
    if (kind == "pipe") {
        // No writer opens this pipe, so a plain blocking open for reading would hang the test here
        // instead of failing it.
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    } else if (kind == "device") {
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
    } else if (kind == "directory") {
        QVERIFY(QDir().mkdir(path));
    } else {
        // Sparse: its size costs no room on disk.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The limit itself is allowed: a file of maxPupilFileBytes reads in full and one more byte
        // is refused. Both rows follow the constant, so they hold if it is changed.
        QVERIFY(file.resize(players::maxPupilFileBytes + (kind == "over" ? 1 : 0)));
    }

    const QString message = failureOf([&] { players::readLines(path); });
    if (error.isEmpty()) {
        QCOMPARE(message, QString());
        // The absence of an error is not enough: the size shows that the file was read to its end
        // and not cut short at the limit.
        QCOMPARE(players::readFile(path).size(), players::maxPupilFileBytes);
        return;
    }
    QVERIFY2(message.contains(error), qPrintable(message));
    QVERIFY2(message.contains(path), qPrintable(message));
}

// What these have in common is a second line that levelOf cannot convert: "3 " with its blank, an
// account entry, or no line at all. A level with a blank after it is refused, not trimmed.
void TestPlayers::recordingNeverRewritesFileThatDoesNotLoad_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addRow("level with a trailing blank") << QByteArray("Ton niveau :\n3 \n" + threeLines);
    QTest::addRow("account list reached through a link")
        << QByteArray("root:x:0:0:root:/root:/bin/bash\ndaemon:x:1:1::/usr/sbin:/bin/false\n"
                      "lea:x:1000:1000::/home/lea:/bin/bash\n");
    // writeAll creates the file even for no bytes, so here the pupil's file exists and is empty.
    // That is refused, whereas in recordResultRewritesFile a name with no file at all is accepted
    // and gets a new one.
    QTest::addRow("empty") << QByteArray();
}

// Such a file never loaded, so the pupil never played: whatever the file
// is, rewriting it from its third line on would lose its first two.
void TestPlayers::recordingNeverRewritesFileThatDoesNotLoad()
{
    QFETCH(QByteArray, bytes);
    QTemporaryDir dir;
    const QString dataDir = dir.path() + "/";
    QVERIFY(writeAll(dataDir + "Max", bytes));

    const QString error = failureOf(
        [&] { players::recordResult(dataDir, "Max", 2, "5-3-12 -> Niveau 1 : 12 points."); });

    QVERIFY2(error.startsWith("Impossible d'enregistrer"), qPrintable(error));
    QVERIFY2(error.contains(dataDir + "Max"), qPrintable(error));
    // The refusal must come before anything is written. The whole content is compared, as a new
    // heading and level would replace the first two lines.
    QCOMPARE(readAll(dataDir + "Max"), bytes);
}

void TestPlayers::registrationRefusal_data()
{
    using players::Refusal;
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("pathBytes"); // above 0: the name is padded to this path length
    QTest::addColumn<Refusal>("refusal");

    // No characters at all is Empty; a name made only of blanks, such as the single space in the
    // next row, is Blank.
    QTest::addRow("empty") << "" << 0 << Refusal::Empty;
    QTest::addRow("one space") << " " << 0 << Refusal::Blank;
    QTest::addRow("the prompt") << "Inscrire nouveau joueur ici." << 0 << Refusal::Prompt;
    QTest::addRow("slash") << "a/b" << 0 << Refusal::Slash;
    // Cut at the NUL by the system, it would be Léa's file.
    QTest::addRow("NUL") << QStringLiteral("Léa") + QChar(0) + u'x' << 0 << Refusal::Slash;
    QTest::addRow("existing file") << "Léa" << 0 << Refusal::Exists;
    QTest::addRow("existing subdirectory") << "classe" << 0 << Refusal::Exists;
    QTest::addRow("dangling link") << "perdu" << 0 << Refusal::Exists;
    // "." is a directory entry like any other, so it is reported as taken. No rule of its own is
    // needed to get this result.
    QTest::addRow("dot") << "." << 0 << Refusal::Exists;
    QTest::addRow("null") << "null" << 0 << Refusal::Reserved;
    // The folder of the details, before any series made it.
    QTest::addRow("detail folder") << ".detail" << 0 << Refusal::Reserved;
    QTest::addRow("two spaces") << "  " << 0 << Refusal::Blank;
    // Blanks around a name are no reason to refuse it. They are ignored when it is compared with
    // the registered ones, which is why " Léa " further down is a look-alike and " Maël " is not.
    QTest::addRow("blanks around a new name") << " Maël " << 0 << Refusal::None;
    // Names a reader of the list could not tell from a pupil's, or that
    // break the list, the file shown and the class overview.
    QTest::addRow("registered name, decomposed") << "Le\u0301a" << 0 << Refusal::LookAlike;
    // The fixture holds this name as "e" plus a combining accent. With the row above it shows that
    // composed and decomposed forms match in both directions, so both sides must be normalised
    // before comparing.
    QTest::addRow("registered decomposed name, composed") << "Zoé" << 0 << Refusal::LookAlike;
    QTest::addRow("registered name, blanks around") << " Léa " << 0 << Refusal::LookAlike;
    QTest::addRow("registered name, no-break space after")
        << "Léa\u00a0" << 0 << Refusal::LookAlike;
    QTest::addRow("line feed") << "Tom\nLéa" << 0 << Refusal::Control;
    QTest::addRow("tab") << "Tom\t" << 0 << Refusal::Control;
    QTest::addRow("escape") << "\x1b[2JTom" << 0 << Refusal::Control;
    QTest::addRow("right-to-left override") << "\u202eTom" << 0 << Refusal::Control;
    QTest::addRow("right-to-left isolate") << "Tom\u2067" << 0 << Refusal::Control;
    // 255 bytes is the longest path accepted, directory included, and 256 is the first refused.
    // The length of the name alone does not decide.
    QTest::addRow("path of 255 bytes") << "x" << 255 << Refusal::None;
    QTest::addRow("path of 256 bytes") << "x" << 256 << Refusal::TooLong;
    // Counted in bytes, not characters: "é" takes two.
    QTest::addRow("path of 256 bytes, accented") << "é" << 256 << Refusal::TooLong;
}

void TestPlayers::registrationRefusal()
{
    QFETCH(QString, name);
    QFETCH(int, pathBytes);
    QFETCH(players::Refusal, refusal);
    QTemporaryDir dir;
    const QString dataDir = dir.path() + "/";
    QVERIFY(writeAll(dataDir + QStringLiteral("Léa"), threeLines));
    QVERIFY(writeAll(dataDir + QStringLiteral("Zoe\u0301"), threeLines));
    QVERIFY(QDir(dataDir).mkdir("classe"));
    QVERIFY(QFile::link(dataDir + "nowhere", dataDir + "perdu"));

    if (pathBytes > 0) {
        // With a directory of 31 bytes, a target of 256 and the name "é", room is 225 and
        // fillerBytes is 2: one x and 112 times "é" make 225 bytes but only 113 characters. The x
        // makes up for a room that is not a multiple of the filler.
        const qsizetype room = pathBytes - dataDir.toUtf8().size();
        const qsizetype fillerBytes = name.toUtf8().size();
        name = QString(room % fillerBytes, u'x') + name.repeated(room / fillerBytes);
        // Checks the padding against pupilPath itself, so that a change in how the path is built
        // shows here and not as a puzzling refusal.
        QCOMPARE(players::pupilPath(dataDir, name).toUtf8().size(), pathBytes);
    }
    QCOMPARE(players::registrationRefusal(dataDir, name), refusal);
}

namespace {
// A data directory with Léa and Jean Paul in it.
QString classDirectory(const QTemporaryDir &dir)
{
    const QString dataDir = dir.path() + "/";
    // QVERIFY cannot be used here since it returns without a value, which a function giving a
    // QString does not allow. qFatal ends the program instead of letting tests run on a half-made
    // directory.
    if (!writeAll(dataDir + QStringLiteral("Léa"), threeLines) ||
        !writeAll(dataDir + QStringLiteral("Jean Paul"), threeLines))
        qFatal("cannot write the fixture files");
    return dataDir;
}
} // namespace

// Each look-alike row takes Léa or Jean Paul from classDirectory and adds or swaps a character
// that does not show or looks like a space. The comparison must drop or level these characters
// without touching accents.
void TestPlayers::lookAlikeWithInvisibleCharacterIsRefused_data()
{
    using players::Refusal;
    QTest::addColumn<QString>("name");
    QTest::addColumn<Refusal>("refusal");

    const QString lea = QStringLiteral("Léa");
    QTest::addRow("zero-width space") << QStringLiteral("Lé\u200ba") << Refusal::LookAlike;
    QTest::addRow("zero-width joiner") << lea + QStringLiteral("\u200d") << Refusal::LookAlike;
    QTest::addRow("zero-width non-joiner") << QStringLiteral("L\u200céa") << Refusal::LookAlike;
    QTest::addRow("word joiner") << QStringLiteral("L\u2060éa") << Refusal::LookAlike;
    QTest::addRow("soft hyphen") << QStringLiteral("Lé\u00ada") << Refusal::LookAlike;
    QTest::addRow("byte-order mark") << QStringLiteral("\ufeff") + lea << Refusal::LookAlike;
    // Once the joiner is gone, the accent composes with its letter.
    QTest::addRow("combining grapheme joiner")
        << QStringLiteral("Le\u034f\u0301a") << Refusal::LookAlike;
    QTest::addRow("variation selector") << lea + QStringLiteral("\ufe0f") << Refusal::LookAlike;
    // This selector lies above U+FFFF and takes two UTF-16 units, so it has to be recognised as a
    // code point. Looking at one QChar at a time would show only two surrogate halves.
    QTest::addRow("variation selector supplement")
        << lea + QString::fromUcs4(U"\U000E0100") << Refusal::LookAlike;
    QTest::addRow("tag characters")
        << lea + QString::fromUcs4(U"\U000E0066\U000E0072\U000E007F") << Refusal::LookAlike;
    // Unicode classes this filler as a letter although it shows as blank, so a test for spaces
    // alone would miss it. The braille blank below, classed as a symbol, raises the same
    // difficulty.
    QTest::addRow("Hangul filler inside") << QStringLiteral("L\u3164éa") << Refusal::LookAlike;
    QTest::addRow("ideographic space after")
        << lea + QStringLiteral("\u3000") << Refusal::LookAlike;
    QTest::addRow("braille blank before") << QStringLiteral("\u2800") + lea << Refusal::LookAlike;
    QTest::addRow("em space after") << lea + QStringLiteral("\u2003") << Refusal::LookAlike;
    // A special space between two words counts as an ordinary one and is not dropped: the name
    // must come out as "Jean Paul" to match the registered pupil.
    QTest::addRow("no-break space inside")
        << QStringLiteral("Jean\u00a0Paul") << Refusal::LookAlike;
    QTest::addRow("narrow no-break space inside")
        << QStringLiteral("Jean\u202fPaul") << Refusal::LookAlike;
    // Ordinary names, accents and all, are still welcome.
    QTest::addRow("Léana") << QStringLiteral("Léana") << Refusal::None;
    // Accents tell names apart: "Lea" is another pupil than "Léa". Unlike sortNames, which looks
    // at accents only to break a tie, this comparison must keep them.
    QTest::addRow("Lea without accent") << QStringLiteral("Lea") << Refusal::None;
    QTest::addRow("Maëlys") << QStringLiteral("Maëlys") << Refusal::None;
    QTest::addRow("Noël, decomposed") << QStringLiteral("Noe\u0308l") << Refusal::None;
    QTest::addRow("Ève-Çéline") << QStringLiteral("Ève-Çéline") << Refusal::None;
    QTest::addRow("Łukasz") << QStringLiteral("Łukasz") << Refusal::None;
    QTest::addRow("Jean Pierre") << QStringLiteral("Jean Pierre") << Refusal::None;
}

// Two rows that read "Léa" in the chooser: nobody could tell which is whose.
void TestPlayers::lookAlikeWithInvisibleCharacterIsRefused()
{
    QFETCH(QString, name);
    QFETCH(players::Refusal, refusal);
    QTemporaryDir dir;
    QCOMPARE(players::registrationRefusal(classDirectory(dir), name), refusal);
}

// Unlike the empty name, these do contain characters, but nothing of them shows. They must be
// refused as Blank whether they are spaces, fillers, invisible signs or a mixture.
void TestPlayers::blankOnlyNameIsRefused_data()
{
    QTest::addColumn<QString>("name");
    QTest::addRow("two spaces") << QStringLiteral("  ");
    QTest::addRow("no-break space") << QStringLiteral("\u00a0");
    QTest::addRow("no-break spaces") << QStringLiteral("\u00a0\u00a0\u00a0");
    QTest::addRow("ideographic spaces") << QStringLiteral("\u3000\u3000");
    QTest::addRow("em and figure spaces") << QStringLiteral("\u2003\u2007");
    QTest::addRow("Hangul fillers") << QStringLiteral("\u115f\u1160\u3164\uffa0");
    QTest::addRow("braille blank") << QStringLiteral("\u2800");
    QTest::addRow("zero-width space") << QStringLiteral("\u200b");
    QTest::addRow("soft hyphen between spaces") << QStringLiteral(" \u00ad ");
    QTest::addRow("tag characters") << QString::fromUcs4(U"\U000E0041\U000E0042");
}

// A blank row in the chooser names nobody a pupil can recognise.
void TestPlayers::blankOnlyNameIsRefused()
{
    QFETCH(QString, name);
    QTemporaryDir dir;
    QCOMPARE(players::registrationRefusal(classDirectory(dir), name), players::Refusal::Blank);
}

void TestPlayers::listDataDirectory()
{
    QTemporaryDir dir;
    const QString dataDir = dir.path() + "/";
    QVERIFY(writeAll(dataDir + QStringLiteral("Léa"), threeLines));
    QVERIFY(writeAll(dataDir + ".cache", "x\n"));
    QVERIFY(QDir(dataDir).mkpath("classe/sous"));
    // A link that leads nowhere is neither a file nor a directory, so it is missing from both
    // lists checked below. registrationRefusal still treats such a name as taken.
    QVERIFY(QFile::link(dataDir + "nowhere", dataDir + "perdu"));
    // Links are judged by what they lead to: this one counts as a pupil because its target is a
    // file, the next one as a directory.
    QVERIFY(QFile::link(dataDir + ".cache", dataDir + "lien"));
    QVERIFY(QFile::link(dataDir + "classe", dataDir + "vers-classe"));
    QVERIFY(writeAll(dataDir + QStringLiteral("\ufeffZoé"), threeLines));
    // Names that are not UTF-8: no QString holds them, yet a file is there.
    const QByteArray raw = QFile::encodeName(dataDir);
    // The raw bytes go straight to the system calls, since a name passed through QString would be
    // changed. This directory appears in no list: undecodable holds the file alone.
    QVERIFY(::mkdir((raw + "Classe \xfe").constData(), 0755) == 0);
    const int fd = ::open((raw + "Bad\xff").constData(), O_WRONLY | O_CREAT, 0644);
    QVERIFY(fd >= 0);
    ::close(fd);
    // The cleanup of the temporary directory works with QString names, which cannot hold these
    // two. The guard is declared after dir, so it runs first, and it also runs when a failed check
    // leaves the function early.
    const auto removeBadNames = qScopeGuard([&] {
        ::unlink((raw + "Bad\xff").constData());
        ::rmdir((raw + "Classe \xfe").constData());
    });

    players::DirectoryListing listing = players::listDataDirectory(dataDir);
    // The system returns directory entries in no fixed order, so both lists are sorted before
    // being compared.
    listing.pupils.sort();
    listing.directories.sort();
    // Hidden files count as pupils, and the byte-order mark stays in the listed name. The name
    // must remain exactly what is on disk, or the file could not be opened from it.
    QCOMPARE(listing.pupils,
             (QStringList{".cache", QStringLiteral("Léa"), "lien", QStringLiteral("\ufeffZoé")}));
    QCOMPARE(listing.directories, (QStringList{".", "..", "classe", "vers-classe"}));
    QCOMPARE(listing.undecodable, QList<QByteArray>{"Bad\xff"});

    // A data directory that does not exist yet gives empty lists and no error, so listing can come
    // before the first registration.
    const players::DirectoryListing missing = players::listDataDirectory(dataDir + "absent/");
    QVERIFY(missing.pupils.isEmpty());
    QVERIFY(missing.directories.isEmpty());
}

void TestPlayers::sortNames_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("sorted");
    // "Élodie" comes before "Emma" because É is compared as E and l precedes m. Sorting by
    // character code would put it after the unaccented names, and "bruno" after the capitals.
    QTest::addRow("case ignored, accents beside base letters")
        << QStringList{"Emma", "Élodie", "bruno", "Chloé", "Alice"}
        << QStringList{"Alice", "bruno", "Chloé", "Élodie", "Emma"};
    // "Evan" precedes "Eve" at the third letter without a look at accents. Just "Eve" and "Ève"
    // are equal without them, and the plain form then comes first.
    QTest::addRow("accent only breaks a tie")
        << QStringList{"Ève", "Evan", "Eve", "Eva"} << QStringList{"Eva", "Evan", "Eve", "Ève"};
    // Names equal but for case still need a fixed order, capital first. Otherwise the result would
    // depend on the order in which the directory was read.
    QTest::addRow("same name in two cases, every order")
        << QStringList{"zoe", "Zoe", "Adam", "zoe"} << QStringList{"Adam", "Zoe", "zoe", "zoe"};
}

void TestPlayers::sortNames()
{
    QFETCH(QStringList, names);
    QFETCH(QStringList, sorted);
    players::sortNames(names);
    QCOMPARE(names, sorted);
}

// Runs the tests with a QCoreApplication, so no display is needed. The moc file is included below
// because the class with Q_OBJECT is declared in this source file and not in a header.
QTEST_GUILESS_MAIN(TestPlayers)
#include "tst_players.moc"
