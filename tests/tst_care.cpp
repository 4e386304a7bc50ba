// SPDX-FileCopyrightText: 2026-2027 Tivrel
// SPDX-License-Identifier: GPL-3.0-or-later
// Looking after the pupils' files for the teacher: every change keeps the
// history, and every refusal leaves the files exactly as they were.
#include "engine/errors.h"
#include "filesizelimit.h"
#include "players/failure.h"
#include "players/invisible.h"
#include "players/store/care.h"
#include "players/store/filestore.h"
#include "players/store/move.h"
#include "players/store/pupilfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <cerrno>
#include <functional>
#include <locale.h>
#include <sys/fsuid.h>
#include <sys/stat.h>
#include <unistd.h>

using players::Lines;

namespace {

// 95 bytes in all: level 3 and two dated series. The size matters to the rows that cap files at 40
// bytes, and the single-digit level matters where one more digit would pass the size limit.
const QByteArray leaFile = "Ton niveau :\n3\nTes résultats :\n"
                           "1-9-26 -> Niveau 2 : 11 points.\n2-9-26 -> Niveau 3 : 4 points.\n";

// A file that can't be opened gives "<missing>" instead of an empty array, so a lost file can't
// pass for an emptied one. Tests also rely on it to show that a file has gone from its old name.
QByteArray contentOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// WriteOnly truncates, so the bytes replace whatever was there. A failed QVERIFY or QCOMPARE
// returns from this helper alone: the row is marked as failed, but the calling test runs on.
void put(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(bytes), bytes.size());
}

// Turns a refusal into its message, and success into an empty string, which the tests compare with
// QString(). Exceptions other than FileError pass through to the caller.
QString failureOf(const std::function<void()> &call)
{
    try {
        call();
    } catch (const FileError &e) {
        return e.message();
    }
    return {};
}

bool frenchLocaleInstalled()
{
    // newlocale makes a locale object without switching the program to it, and gives null if the
    // system lacks that locale, so asking leaves the current language alone.
    const locale_t french = ::newlocale(LC_MESSAGES_MASK, "fr_FR.UTF-8", locale_t(nullptr));
    if (french)
        ::freelocale(french);
    return french;
}

// Runs the call as an account that may not write where root may: as
// nobody when the test runs as root, else as the test's own account.
QString failureAsAnotherAccount(const std::function<void()> &call)
{
    // setfsuid and setfsgid change the account used for file access and nothing else. The
    // effective user stays root, so the test can switch back afterwards, while root's power to
    // pass over permission bits is gone during the call.
    const bool root = ::geteuid() == 0;
    if (root) {
        ::setfsgid(65534);
        ::setfsuid(65534);
    }
    // failureOf catches the FileError, so a refusal still reaches the lines that give root its
    // file access back.
    const QString why = failureOf(call);
    if (root) {
        ::setfsuid(0);
        ::setfsgid(0);
    }
    return why;
}

enum class Action { Rename, Level, Remove };
// Shared by the data functions that must try the same fault against renaming, level change and
// removal. The name goes into the row's title.
const QList<std::pair<const char *, Action>> everyAction{
    {"rename", Action::Rename}, {"level", Action::Level}, {"remove", Action::Remove}};

// Takes the pupil as already seen, so a test decides what happens between the look and the change.
// The values suit Léa's file: "Léa B" is a free name, and level 5 differs from 3, so success shows
// in the folder.
void act(Action action, const players::SeenPupil &pupil)
{
    switch (action) {
    case Action::Rename:
        players::renamePupil(pupil, QStringLiteral("Léa B"));
        break;
    case Action::Level:
        players::setPupilLevel(pupil, 5);
        break;
    case Action::Remove:
        players::removePupil(pupil);
        break;
    }
}

} // namespace

// Qt Test runs a slot once for each row added by the slot of the same name ending in _data, and
// runs init before each of those rows. A row thus starts from a new folder and can't see what an
// earlier one did.
class TestCare : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void renameRefusals_data();
    void renameRefusals();
    void setLevelKeepsHistory_data();
    void setLevelKeepsHistory();
    void removeGoesToTrash();
    void fullDiskKeepsTheFile();
    void unsafeActionsAreRefused_data();
    void unsafeActionsAreRefused();
    void renameNeverReplacesANameTakenMeanwhile_data();
    void renameNeverReplacesANameTakenMeanwhile();
    void trashThatCannotRecordKeepsTheFile_data();
    void trashThatCannotRecordKeepsTheFile();
    void levelChangeKeepsTheFileReadable_data();
    void levelChangeKeepsTheFileReadable();
    void careFailuresGiveTheReasonInFrench_data();
    void careFailuresGiveTheReasonInFrench();
    void careNeverWritesThroughAForeignOrOutwardLink_data();
    void careNeverWritesThroughAForeignOrOutwardLink();
    void repairProposesTheLevelEarned_data();
    void repairProposesTheLevelEarned();

private:
    // Assigning a new directory destroys the former one, which deletes its files from the disk.
    std::unique_ptr<QTemporaryDir> home;
    // Ends in a slash, so that a pupil's name can be appended directly.
    QString dir;
};

void TestCare::init()
{
    home = std::make_unique<QTemporaryDir>();
    QVERIFY(home->isValid());
    // Both variables must point into the temporary directory before a test removes a pupil: the
    // trash is then looked for under share/Trash there, and the real trash of whoever runs the
    // tests stays out of it.
    qputenv("HOME", home->path().toLocal8Bit());
    qputenv("XDG_DATA_HOME", (home->path() + "/share").toLocal8Bit());
    dir = home->path() + QStringLiteral("/Eleves/");
    QVERIFY(QDir().mkpath(dir));
    put(dir + QStringLiteral("Léa"), leaFile);
    // Tom is the neighbour whose name can collide with a new one. With Léa he makes the two files
    // that later checks count to find leftovers or losses.
    put(dir + QStringLiteral("Tom"), "Ton niveau :\n1\nTes résultats :\n");
}

void TestCare::renameRefusals_data()
{
    QTest::addColumn<QString>("newName");
    QTest::addColumn<QString>("refusal"); // a part of the message; empty: renamed
    QTest::addRow("typo mended") << QStringLiteral("Léa B") << QString();
    QTest::addRow("empty") << QString() << QStringLiteral("vide");
    QTest::addRow("slash") << QStringLiteral("Léa/B")
                           << QStringLiteral("barre oblique «") + players::noBreakSpace + u'/' +
                                  players::noBreakSpace + QStringLiteral("».");
    QTest::addRow("existing") << QStringLiteral("Tom") << QStringLiteral("déjà un");
    // No file bears this exact name, with its leading space, but a reader of the list would take
    // it for Tom.
    QTest::addRow("look-alike") << QStringLiteral(" Tom") << QStringLiteral("se lit comme");
    // The one pupil it resembles is the one being renamed, so there is nobody to confuse it with
    // and the rename goes through.
    QTest::addRow("look-alike of itself") << QStringLiteral(" Léa") << QString();
    QTest::addRow("line end") << QStringLiteral("Léa\nB") << QStringLiteral("retour");
}

void TestCare::renameRefusals()
{
    QFETCH(QString, newName);
    QFETCH(QString, refusal);
    const QString lea = QStringLiteral("Léa");
    // The pupil is looked up inside the call, so a refusal from seePupil would be caught as well
    // as one from renamePupil.
    const QString why =
        failureOf([&] { players::renamePupil(players::seePupil(dir, lea), newName); });
    if (refusal.isEmpty()) {
        QCOMPARE(why, QString());
        QCOMPARE(contentOf(dir + newName), leaFile);
        // The old name must be gone: contentOf then gives "<missing>", which differs from Léa's
        // bytes. A copy left under the old name would fail here.
        QVERIFY(contentOf(dir + lea) != leaFile);
    } else {
        QVERIFY2(why.contains(refusal), qPrintable(why));
        QCOMPARE(contentOf(dir + lea), leaFile);
        // "Ton niveau :" is 12 bytes long, so this notices Tom's file missing or emptied, above
        // all in the row that asks for his name.
        QCOMPARE(contentOf(dir + QStringLiteral("Tom")).left(12), QByteArray("Ton niveau :"));
    }
}

void TestCare::setLevelKeepsHistory_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<int>("level");
    QTest::addColumn<QByteArray>("after"); // empty: refused, the file unchanged
    const QByteArray history = "1-9-26 -> Niveau 2 : 11 points.\n2-9-26 -> Niveau 3 : 4 points.\n";
    const QByteArray head = "Ton niveau :\n";
    const QByteArray results = "Tes résultats :\n";
    QTest::addRow("level set") << leaFile << 7 << head + "7\n" + results + history;
    // 16 is the highest level taken; the next two rows try 0 and 17, the first values outside the
    // range 1 to 16.
    QTest::addRow("level 16") << leaFile << 16 << head + "16\n" + results + history;
    QTest::addRow("level 0 refused") << leaFile << 0 << QByteArray();
    QTest::addRow("level 17 refused") << leaFile << 17 << QByteArray();
    QTest::addRow("junk level repaired")
        << head + "très bien\n" + results + history << 3 << head + "3\n" + results + history;
    QTest::addRow("empty level line repaired")
        << head + "\n" + results + history << 3 << head + "3\n" + results + history;
    // The line after the heading is here "Tes résultats :". It must stay a heading, with the level
    // inserted before it, and not be overwritten as a bad level.
    QTest::addRow("level line missing")
        << head + results + history << 3 << head + "3\n" + results + history;
    // The first result stands where the level should be, and the results heading is missing too.
    // Both missing lines are inserted and the two results stay, in their order.
    QTest::addRow("a result in the level's place is kept")
        << head + history << 2 << head + "2\n" + results + history;
    // Line ends are rewritten as plain newlines, and the last line, which had none, gets one.
    QTest::addRow("CRLF and an open last line")
        << QByteArray("Ton niveau :\r\n3\r\nTes résultats :\r\n1-9-26 -> Niveau 2 : 11 "
                      "points.")
        << 4 << head + "4\n" + results + "1-9-26 -> Niveau 2 : 11 points.\n";
    // The old heading stayed as three unreadable result lines.
    QTest::addRow("byte-order mark before the heading")
        << "\xef\xbb\xbf" + head + "3\n" + results + history << 5
        << head + "5\n" + results + history;
    // The unknown line "bonjour" is not dropped: it ends up below the results heading, ahead of
    // the series that followed it.
    QTest::addRow("no heading at all, every line kept")
        << QByteArray("bonjour\n1-9-26 -> Niveau 2 : 11 points.\n") << 2
        << head + "2\n" + results + "bonjour\n1-9-26 -> Niveau 2 : 11 points.\n";
}

void TestCare::setLevelKeepsHistory()
{
    QFETCH(QByteArray, before);
    QFETCH(int, level);
    QFETCH(QByteArray, after);
    const QString path = dir + QStringLiteral("Léa");
    // The bytes must be in place before seePupil looks, since a file changed after the look is
    // refused.
    put(path, before);
    const QString why = failureOf(
        [&] { players::setPupilLevel(players::seePupil(dir, QStringLiteral("Léa")), level); });
    if (after.isEmpty()) {
        // An empty "after" stands for a refusal: the message must state the range, and the bytes
        // must be untouched even where they were valid.
        QVERIFY(why.contains(QStringLiteral("1 à 16")));
        QCOMPARE(contentOf(path), before);
    } else {
        QCOMPARE(why, QString());
        QCOMPARE(contentOf(path), after);
        // repairedLines, given the same lines and level, must yield what setPupilLevel wrote to
        // the disk, so that the two can't drift apart.
        QCOMPARE(players::joinLines(players::repairedLines(players::splitLines(before), level)),
                 after);
    }
    // Nothing is left behind in the data directory.
    QCOMPARE(QDir(dir).entryList(QDir::Files | QDir::NoDotAndDotDot).size(), 2);
}

// The trash's record says where the file came from, so that the desktop
// can put it back; a second pupil of the same name keeps the first's.
void TestCare::removeGoesToTrash()
{
    const QString lea = QStringLiteral("Léa");
    const QString trash = home->path() + QStringLiteral("/share/Trash/");
    QCOMPARE(failureOf([&] { players::removePupil(players::seePupil(dir, lea)); }), QString());
    QVERIFY(!QFile::exists(dir + lea));
    QCOMPARE(contentOf(trash + QStringLiteral("files/") + lea), leaFile);
    const QByteArray info = contentOf(trash + QStringLiteral("info/") + lea + ".trashinfo");
    // The path is percent-encoded except for its slashes: with UTF-8 file names, "Léa" becomes
    // "L%C3%A9a". Of the date, just the century is compared, since the rest depends on when the
    // test runs.
    QVERIFY2(info.startsWith("[Trash Info]\nPath=" +
                             QUrl::toPercentEncoding(QFile::encodeName(dir + lea), "/") +
                             "\nDeletionDate=20"),
             info.constData());

    // A different content under the same name, so that the next checks can tell whether the second
    // removal overwrote the first file in the trash.
    put(dir + lea, "Ton niveau :\n1\n");
    QCOMPARE(failureOf([&] { players::removePupil(players::seePupil(dir, lea)); }), QString());
    QCOMPARE(contentOf(trash + QStringLiteral("files/") + lea), leaFile);
    // The second file's name in the trash is left open. What counts is that both files are there,
    // with as many records as files.
    QCOMPARE(QDir(trash + QStringLiteral("files")).entryList(QDir::Files).size(), 2);
    QCOMPARE(QDir(trash + QStringLiteral("info")).entryList(QDir::Files).size(), 2);
}

void TestCare::fullDiskKeepsTheFile()
{
    const QString lea = QStringLiteral("Léa");
    QString why;
    {
        // The new content would be 95 bytes, as before, since 4 replaces 3, and so can't fit
        // within 40. The inner block ends the limit before the checks run.
        const FileSizeLimit full(40);
        why = failureOf([&] { players::setPupilLevel(players::seePupil(dir, lea), 4); });
    }
    QVERIFY2(why.contains(QStringLiteral("Impossible")), qPrintable(why));
    QCOMPARE(contentOf(dir + lea), leaFile);
    // A half-written temporary file left in the class folder would make this three.
    QCOMPARE(QDir(dir).entryList(QDir::Files).size(), 2);
}

void TestCare::unsafeActionsAreRefused_data()
{
    QTest::addColumn<Action>("action");
    QTest::addColumn<QString>("fault");
    for (const auto &[name, action] : everyAction) {
        QTest::addRow("%s while playing", name) << action << QStringLiteral("playing");
        QTest::addRow("%s after a series", name) << action << QStringLiteral("changed");
        QTest::addRow("%s after a rename elsewhere", name) << action << QStringLiteral("renamed");
    }
}

// A pupil playing in another window would write their old level back over
// the teacher's change, and a file changed since the teacher looked is not
// the file the teacher confirmed the change for.
void TestCare::unsafeActionsAreRefused()
{
    QFETCH(Action, action);
    QFETCH(QString, fault);
    const QString lea = QStringLiteral("Léa");
    // Taken before the fault is set up: this is what the teacher saw, and the action below is
    // asked for on the strength of it.
    const players::SeenPupil seen = players::seePupil(dir, lea);
    // Optional so that the mark of a game in progress can be set in one kind of row, held across
    // the action, and lifted before the test ends.
    std::optional<players::PupilInUse> playing;
    QByteArray expected = leaFile;
    QString where = dir + lea;
    if (fault == u"playing") {
        playing.emplace(dir, lea);
    } else if (fault == u"changed") {
        // The longer content becomes the expected one: the refusal must keep the series just
        // added, not bring back what the teacher saw.
        expected += "3-9-26 -> Niveau 3 : 6 points.\n";
        put(where, expected);
    } else {
        where = dir + QStringLiteral("Lea");
        // The file moves to "Lea", without the accent, so the name that was seen no longer leads
        // to it. The refused action must leave it under its new name.
        QVERIFY(QFile::rename(dir + lea, where));
    }
    const QString why = failureOf([&] { act(action, seen); });
    QVERIFY2(why.contains(fault == u"playing" ? QStringLiteral("joue en ce moment")
                                              : QStringLiteral("Rien n'a été changé")),
             qPrintable(why));
    QCOMPARE(contentOf(where), expected);
    QCOMPARE(QDir(dir).entryList(QDir::Files).size(), 2);
    // The trash folder may not have been made at all, which is as good as an empty one.
    QVERIFY(!QDir(home->path() + QStringLiteral("/share/Trash/files")).exists() ||
            QDir(home->path() + QStringLiteral("/share/Trash/files")).isEmpty());
    // Once the game is over, the same action goes through.
    if (fault == u"playing") {
        playing.reset();
        // The same SeenPupil is used again: the refusal changed nothing in the file, so the
        // earlier look is still valid.
        QCOMPARE(failureOf([&] { act(action, seen); }), QString());
        // Holds for the three actions: after a rename or removal the old name gives "<missing>",
        // and after a level change the file says 5 instead of 3.
        QVERIFY(contentOf(dir + lea) != leaFile);
    }
}

void TestCare::renameNeverReplacesANameTakenMeanwhile_data()
{
    QTest::addColumn<players::MoveWay>("way");
    QTest::addColumn<QString>("taken"); // what already has the new name
    // Both ways of moving go through the same three cases and must give the same results, error
    // number included.
    const QList<std::pair<const char *, players::MoveWay>> ways{
        {"kernel", players::MoveWay::Kernel}, {"link", players::MoveWay::LinkThenUnlink}};
    for (const auto &[name, way] : ways) {
        QTest::addRow("%s, name free", name) << way << QString();
        QTest::addRow("%s, a file made meanwhile", name) << way << QStringLiteral("file");
        // A test for existence that follows links would call this name free, since the target is
        // missing. The name is taken all the same.
        QTest::addRow("%s, a link leading nowhere", name) << way << QStringLiteral("link");
    }
}

// A "Lena" registered on another machine between the check of the new name
// and the rename was silently replaced, its series lost.
void TestCare::renameNeverReplacesANameTakenMeanwhile()
{
    QFETCH(players::MoveWay, way);
    QFETCH(QString, taken);
    const QString from = dir + QStringLiteral("Léa");
    const QString to = dir + QStringLiteral("Lena");
    const QByteArray lena = "Ton niveau :\n6\nTes résultats :\n";
    if (taken == u"file")
        put(to, lena);
    else if (taken == u"link")
        QVERIFY(QFile::link(QStringLiteral("nulle-part"), to));
    // Calls the move itself, not renamePupil, so no earlier check of the name can refuse first.
    // The file made above thus plays the part of one that appeared after that check. The result is
    // 0 or a system error number.
    const int error =
        players::moveWithoutReplacing(QFile::encodeName(from), QFile::encodeName(to), way);
    if (taken.isEmpty()) {
        QCOMPARE(error, 0);
        QCOMPARE(contentOf(to), leaFile);
        QVERIFY(!QFileInfo::exists(from));
        return;
    }
    QCOMPARE(error, EEXIST);
    QCOMPARE(contentOf(from), leaFile);
    if (taken == u"file")
        QCOMPARE(contentOf(to), lena);
    else
        QCOMPARE(QFileInfo(to).symLinkTarget(), dir + QStringLiteral("nulle-part"));
}

void TestCare::trashThatCannotRecordKeepsTheFile_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<int>("reason");
    // EFBIG is the system's error for a write past the file size limit, which is how the test
    // plays the full disk.
    QTest::addRow("disk full") << QStringLiteral("full") << EFBIG;
    // Using a regular file as a folder in a path gives ENOTDIR.
    QTest::addRow("the trash's record folder is a file") << QStringLiteral("info") << ENOTDIR;
}

// "mis à la corbeille" was reported with an empty record in the trash: the
// file was gone from the class and nothing could restore it.
void TestCare::trashThatCannotRecordKeepsTheFile()
{
    QFETCH(QString, fault);
    QFETCH(int, reason);
    const QString lea = QStringLiteral("Léa");
    const QString trash = home->path() + QStringLiteral("/share/Trash/");
    QString why;
    if (fault == u"full") {
        // The trash record alone is longer than 40 bytes: its fixed words and the date take about
        // 50, before the path is counted.
        const FileSizeLimit full(40);
        why = failureOf([&] { players::removePupil(players::seePupil(dir, lea)); });
    } else {
        // The folder for the files exists and is usable, so the record is the sole thing that can
        // fail. A removal that moved the file before writing its record would leave it here.
        QVERIFY(QDir().mkpath(trash + QStringLiteral("files")));
        put(trash + QStringLiteral("info"), "");
        why = failureOf([&] { players::removePupil(players::seePupil(dir, lea)); });
    }
    QVERIFY2(why.contains(QStringLiteral("Il reste à sa place")), qPrintable(why));
    QVERIFY2(why.contains(players::systemError(reason)), qPrintable(why));
    QCOMPARE(contentOf(dir + lea), leaFile);
    // The pupil's file must not be in the trash as well as in the class. In the full-disk row the
    // record folder is checked too; in the other row "info" is a file and has no entries to list.
    QVERIFY(QDir(trash + QStringLiteral("files")).isEmpty());
    if (fault == u"full")
        QVERIFY(QDir(trash + QStringLiteral("info")).isEmpty());
}

void TestCare::levelChangeKeepsTheFileReadable_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<bool>("done");
    QTest::addRow("one more digit refused") << 16 << false;
    QTest::addRow("as many digits") << 2 << true;
}

// Level 16 on a file the size the reader takes at most left one byte too
// many: neither the pupils' program nor the report could read it again.
void TestCare::levelChangeKeepsTheFileReadable()
{
    QFETCH(int, level);
    QFETCH(bool, done);
    const QString lea = QStringLiteral("Léa");
    QByteArray full = leaFile;
    const QByteArray line = "3-9-26 -> Niveau 3 : 4 points.\n";
    // Stops with 1 to 31 bytes still free, as the line is 31 bytes long. The next statement fills
    // them exactly: with 10 left, nine 7s and a newline.
    while (full.size() + line.size() < players::maxPupilFileBytes)
        full += line;
    full += QByteArray(players::maxPupilFileBytes - full.size() - 1, '7') + '\n';
    QCOMPARE(full.size(), players::maxPupilFileBytes);
    put(dir + lea, full);
    const QString why =
        failureOf([&] { players::setPupilLevel(players::seePupil(dir, lea), level); });
    // Checked in both rows, since whether the change was made or refused, the file must still be
    // one the reader accepts.
    QCOMPARE(failureOf([&] { players::readFile(dir + lea); }), QString());
    if (done) {
        QCOMPARE(why, QString());
        // Going from 3 to 2 keeps the size, so the file stays exactly at the limit. Going to 16
        // would make it one byte longer.
        QCOMPARE(players::levelOf(players::readLines(dir + lea)), level);
    } else {
        QVERIFY2(why.contains(QStringLiteral("Léa")) && why.contains(u"4 Mo"), qPrintable(why));
        QCOMPARE(contentOf(dir + lea), full);
    }
}

void TestCare::careFailuresGiveTheReasonInFrench_data()
{
    QTest::addColumn<Action>("action");
    QTest::addColumn<QString>("folder"); // what the other account may not do
    QTest::addRow("rename in a folder that cannot be written")
        << Action::Rename << QStringLiteral("locks open");
    QTest::addRow("trash from a folder that cannot be written")
        << Action::Remove << QStringLiteral("locks open");
    // The reason given was that a lock file was missing.
    QTest::addRow("read-only folder, lock folder without lock")
        << Action::Level << QStringLiteral("no lock file");
}

// The system's reasons came out in English, or not at all.
void TestCare::careFailuresGiveTheReasonInFrench()
{
    QFETCH(Action, action);
    QFETCH(QString, folder);
    if (!frenchLocaleInstalled())
        QSKIP("no French locale on this system (tools/dev makes fr_FR.UTF-8)");
    const QString lea = QStringLiteral("Léa");
    const QString locks = dir + QStringLiteral(".verrous");
    // Seen while the folder still has its usual permissions, so the failure comes from the action
    // and not from the look.
    const players::SeenPupil seen = players::seePupil(dir, lea);
    if (folder == u"locks open") {
        { // the lock files, made as they are by any earlier recording
            // Both objects are released at the closing brace. The lock files stay behind, but the
            // pupil no longer counts as playing, which would have been another ground for refusal.
            const players::DirectoryLock lock(dir);
            const players::PupilInUse playing(dir, lea);
        }
        // Qt's permissions are hexadecimal, one digit each for owner, current user, group and
        // others: 0x6666 is reading and writing for all four. With the locks open to the other
        // account, the class folder is what stops it.
        for (const QString &name : QDir(locks).entryList(QDir::Files))
            QVERIFY(QFile::setPermissions(locks + u'/' + name, QFileDevice::Permissions(0x6666)));
        QVERIFY(QFile::setPermissions(locks, QFileDevice::Permissions(0x7777)));
    } else {
        QVERIFY(QDir().mkdir(locks));
        // The lock folder can be entered but not written, and holds no lock file, so one can be
        // neither opened nor created.
        QVERIFY(QFile::setPermissions(locks, QFileDevice::Permissions(0x5555)));
    }
    // Readable and open to all but for writing in the class folder.
    QVERIFY(QDir().mkpath(home->path() + QStringLiteral("/share")));
    // Write permission is taken from the owner too, so the action also fails when the test runs
    // under an ordinary account. Reading and entering stay open, since the other account must get
    // through the temporary directory.
    for (const QString &path : {home->path(), dir})
        QVERIFY(QFile::setPermissions(path, QFileDevice::Permissions(0x5555)));
    // The trash can be created here, so removal fails on taking the file out of the class folder
    // and not on reaching the trash.
    QVERIFY(QFile::setPermissions(home->path() + QStringLiteral("/share"),
                                  QFileDevice::Permissions(0x7777)));
    const QString why = failureAsAnotherAccount([&] { act(action, seen); });
    // Restored before the checks, because a failed check leaves the function at once and the
    // temporary directory could then not be deleted.
    for (const QString &path : {home->path(), dir, locks})
        QFile::setPermissions(path, QFileDevice::Permissions(0x7700));
    QVERIFY2(why.contains(players::systemError(EACCES)), qPrintable(why));
    // A missing lock file is a mere consequence of the folder being closed, so that reason must
    // not appear in the message.
    QVERIFY2(!why.contains(players::systemError(ENOENT)), qPrintable(why));
    QCOMPARE(contentOf(dir + lea), leaFile);
}

void TestCare::careNeverWritesThroughAForeignOrOutwardLink_data()
{
    QTest::addColumn<Action>("action");
    QTest::addColumn<QString>("entry");
    for (const auto &[name, action] : everyAction) {
        QTest::addRow("%s, a link out of the folder", name) << action << QStringLiteral("out");
        QTest::addRow("%s, another account's link", name) << action << QStringLiteral("foreign");
        QTest::addRow("%s, a pipe", name) << action << QStringLiteral("pipe");
    }
}

// A link "Noé -> ~/notes.txt" planted in a shared class folder had the
// teacher's window rewrite the teacher's own notes as a pupil's file.
void TestCare::careNeverWritesThroughAForeignOrOutwardLink()
{
    QFETCH(Action, action);
    QFETCH(QString, entry);
    const QString noe = QStringLiteral("Noé");
    const QString notes = home->path() + QStringLiteral("/notes.txt");
    // Starts with the heading of a pupil's file, so the refusal can't rest on the content looking
    // foreign.
    put(notes, "Ton niveau :\nmardi : réunion\n");
    const QByteArray at = QFile::encodeName(dir + noe);
    if (entry == u"out") {
        QVERIFY(QFile::link(notes, dir + noe));
    } else if (entry == u"foreign") {
        if (::geteuid() != 0)
            QSKIP("a link owned by another account needs root to make");
        // The target is a real pupil's file in the same folder, which leaves the link's owner as
        // the one thing wrong with it.
        QVERIFY(QFile::link(QStringLiteral("Léa"), dir + noe));
        // lchown changes the link itself; chown would follow it and give away Léa's file.
        QCOMPARE(::lchown(at.constData(), 65534, 65534), 0);
    } else {
        // Opening a pipe for reading waits until someone writes to it, so code that opened it
        // plainly would hang here.
        QCOMPARE(::mkfifo(at.constData(), 0666), 0);
    }
    // The refusal may come from the look or from the action; either way it must name the pupil and
    // say that nothing was changed.
    const QString why = failureOf([&] { act(action, players::seePupil(dir, noe)); });
    QVERIFY2(why.contains(QStringLiteral("«\u00a0Noé\u00a0»")) &&
                 why.contains(QStringLiteral("Rien n'a été changé")),
             qPrintable(why));
    QCOMPARE(contentOf(notes), QByteArray("Ton niveau :\nmardi : réunion\n"));
    QCOMPARE(contentOf(dir + QStringLiteral("Léa")), leaFile);
    struct stat still;
    // lstat looks at the entry without following it, so this proves that the link or pipe itself
    // is still in the folder.
    QCOMPARE(::lstat(at.constData(), &still), 0);
    QCOMPARE(S_ISFIFO(still.st_mode), entry == u"pipe");
    QVERIFY(!QDir(home->path() + QStringLiteral("/share/Trash/files")).exists() ||
            QDir(home->path() + QStringLiteral("/share/Trash/files")).isEmpty());
    // Proposing a repair doesn't depend on the action, so one row for each kind of entry is
    // enough. It must refuse too, as it would read through the link.
    if (action == Action::Level)
        QCOMPARE(failureOf([&] { players::proposeRepair(players::seePupil(dir, noe)); }).isEmpty(),
                 false);
}

void TestCare::repairProposesTheLevelEarned_data()
{
    QTest::addColumn<QByteArray>("results");
    QTest::addColumn<int>("level");
    QTest::addColumn<bool>("fromSeries");
    const QByteArray earlier = "1-9-26 -> Niveau 7 : 12 points.\n";
    // 10 points are enough to move up from 8 to 9; the next row shows that 9 points are not.
    QTest::addRow("10 points at level 8 reached 9") << earlier + "2-9-26 -> Niveau 8 : 10 points.\n"
                                                    << 9 << true;
    QTest::addRow("9 points at level 8 stay at 8") << earlier + "2-9-26 -> Niveau 8 : 9 points.\n"
                                                   << 8 << true;
    // 14 points would earn the next level, but 16 is the last one.
    QTest::addRow("level 16 kept")
        << QByteArray("2-9-26 -> Niveau 16 : 14 points.\n") << 16 << true;
    // The last line breaks off before its level, so the series before it decides: 12 points at
    // level 7 give 8.
    QTest::addRow("an unreadable last line is passed over")
        << earlier + "2-9-26 -> Niv" << 8 << true;
    // Without a readable series the proposal falls back on level 1, and fromSeries tells the
    // caller that nothing earned it.
    QTest::addRow("no series, level 1") << QByteArray("bonjour\n") << 1 << false;
}

// Loïc had reached level 9 with his last series, and the repair put him
// back at 8.
void TestCare::repairProposesTheLevelEarned()
{
    QFETCH(QByteArray, results);
    QFETCH(int, level);
    QFETCH(bool, fromSeries);
    const QString loic = QStringLiteral("Loïc");
    // The level is written as a word, which can't be read as a number, so the proposal has to come
    // from the results.
    put(dir + loic, "Ton niveau :\nhuit\nTes résultats :\n" + results);
    const players::RepairProposal proposal = players::proposeRepair(players::seePupil(dir, loic));
    QCOMPARE(proposal.level, level);
    QCOMPARE(proposal.fromSeries, fromSeries);
    QCOMPARE(proposal.lines.value(1), QByteArray::number(level));
    // Three lines are the heading, the level and the results heading. The rest must be as many as
    // the results given, unreadable ones included.
    QCOMPARE(proposal.lines.size(), players::splitLines(results).size() + 3);
}

// Starts the tests without a graphical application, so they need no display. The include after it
// brings in the meta-object code, needed because the Q_OBJECT class is declared in a source file.
QTEST_GUILESS_MAIN(TestCare)
#include "tst_care.moc"
