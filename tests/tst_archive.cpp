// SPDX-FileCopyrightText: 2026-2027 Tivrel
// SPDX-License-Identifier: GPL-3.0-or-later
// Backups of pupils' files (.tar.gz) read back without unpacking: the
// README's own backup command, the layouts a copy may have, hostile members
// skipped and hostile archives refused in French, the report and the
// teacher's window reading a backup as a read-only folder.
#include "bilan_support.h"
#include "players/backup.h"
#include "players/failure.h"
#include "players/results.h"
#include "players/store.h"
#include "teacher/teacherwindow.h"

#include <QApplication>
#include <QFileDialog>
#include <QRandomGenerator>
#include <QSettings>
#include <QTimer>

#include <archive.h>
#include <archive_entry.h>

#include <cerrno>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

using bilantest::Home;

namespace {

// Every line ends in CRLF. The series fall on consecutive days from 1 December 2026, and their
// points run from 10 to 18 and start over: pupilFile(7, 30) ends on 30 December with 10 + 29 % 9 =
// 12 points. With series at 0 the file stops after the results heading, a pupil who has not played
// yet.
QByteArray pupilFile(int level, int series)
{
    QByteArray bytes = players::levelHeading + QByteArray("\r\n") + QByteArray::number(level) +
                       "\r\n" + players::resultsHeading + "\r\n";
    for (int i = 0; i < series; ++i)
        bytes += players::resultLine(QDate(2026, 12, 1).addDays(i), level, 10 + i % 9) + "\r\n";
    return bytes;
}

// One member of an archive made in the test.
struct Member
{
    // Declaring the other constructor takes away the implicit default one, which Qt's meta-type
    // system needs to carry a Member in a test's data table.
    Member() = default;
    // Not explicit, so that a braced pair such as {path, bytes} makes an ordinary file. The later
    // arguments matter for links and special files alone.
    Member(QByteArray p, QByteArray b = {}, mode_t t = AE_IFREG, QByteArray l = {},
           bool hard = false)
        : path(std::move(p)), bytes(std::move(b)), type(t), link(std::move(l)), hardLink(hard)
    {}
    QByteArray path;
    QByteArray bytes;
    mode_t type = AE_IFREG;
    QByteArray link; // a symbolic link's target, or a hard link's
    // A hard link keeps the type of an ordinary file, so this flag, and not the type, is what sets
    // it apart in tarGz().
    bool hardLink = false;
};

// A .tar.gz of those members, made by libarchive's writer, which writes
// whatever it is given: links, devices, "..", absolute paths.
QByteArray tarGz(const QList<Member> &members)
{
    // libarchive writes into this buffer and does not enlarge it, so the compressed archive must
    // fit in 64 MiB. The buffer must not be resized or reallocated before the archive is closed,
    // since the writer holds its address.
    QByteArray out(64 * 1024 * 1024, '\0');
    size_t used = 0;
    struct archive *a = archive_write_new();
    archive_write_add_filter_gzip(a);
    archive_write_set_format_pax_restricted(a);
    archive_write_open_memory(a, out.data(), size_t(out.size()), &used);
    for (const Member &m : members) {
        // A fresh entry for each member, so that a link target or a device number does not carry
        // over to the next one.
        struct archive_entry *e = archive_entry_new();
        archive_entry_set_pathname(e, m.path.constData());
        archive_entry_set_filetype(e, m.type);
        archive_entry_set_perm(e, 0644);
        if (m.type == AE_IFLNK)
            archive_entry_set_symlink(e, m.link.constData());
        if (m.hardLink)
            archive_entry_set_hardlink(e, m.link.constData());
        if (m.type == AE_IFCHR)
            archive_entry_set_rdev(e, makedev(1, 3));
        // The header announces how many bytes follow. Links, devices and fifos carry none,
        // whatever the Member holds, so they must announce 0. The condition is the same as the one
        // that guards the data below, and the two must change together.
        archive_entry_set_size(e, m.type == AE_IFREG && !m.hardLink ? m.bytes.size() : 0);
        archive_write_header(a, e);
        if (m.type == AE_IFREG && !m.hardLink)
            archive_write_data(a, m.bytes.constData(), size_t(m.bytes.size()));
        archive_entry_free(e);
    }
    // Closing writes out what the gzip filter still holds, and its trailer. The count in "used" is
    // final only after this, so the buffer is cut down afterwards.
    archive_write_close(a);
    archive_write_free(a);
    out.resize(qsizetype(used));
    return out;
}

// Bytes that gzip can hardly shrink, so that an archive of them meets the bounds on size and not
// the one on the compression ratio. The seed is fixed: a given size gives the same bytes on each
// run and each call.
QByteArray randomBytes(qsizetype size)
{
    QRandomGenerator random(32);
    // Left uninitialised because the loop writes each byte.
    QByteArray bytes(size, Qt::Uninitialized);
    for (char &c : bytes)
        c = char(random.bounded(256));
    return bytes;
}

// The command's French with its no-break spaces made plain.
QString plain(QString text)
{
    // Both the ordinary no-break space and the narrow one become a plain space, one character for
    // one, so expected texts can be typed with plain spaces.
    return text.replace(u'\u00a0', u' ').replace(u'\u202f', u' ');
}

// Keeps the order in which the archive gave the pupils; a caller that does not control that order
// sorts the result.
QStringList names(const players::ArchiveContents &contents)
{
    QStringList found;
    for (const players::ArchivedPupil &pupil : contents.pupils)
        found.append(pupil.name);
    return found;
}

// Stands in for the teacher's boxes without opening one. A test sets "chosen" before the window
// asks for a folder, and reads in "told" what the window said, in order. The questions are
// answered with consent, a new name and a level, so that when an action does not happen it is the
// window that refused, not the answer that cancelled it.
struct Dialogs : teacher::TeacherDialogs
{
    QStringList told;
    QString chosen;
    bool confirm(QWidget *, const QString &, const QString &) override { return true; }
    void inform(QWidget *, const QString &text) override { told.append(text); }
    std::optional<QString> askName(QWidget *, const QString &, const QString &) override
    {
        return QStringLiteral("Autre");
    }
    std::optional<int> askLevel(QWidget *, const QString &, int) override { return 5; }
    QString saveFileName(QWidget *, const QString &, const QString &, const QString &) override
    {
        return {};
    }
    QString folder(QWidget *) override { return chosen; }
    bool setUpPrinter(QWidget *, QPrinter &) override { return false; }
};

} // namespace

// Lets the two types be columns of a data table. The macro specialises a Qt template, so it has to
// stand at global scope, outside the unnamed namespace, and before the first QFETCH of either
// type.
Q_DECLARE_METATYPE(Member)
Q_DECLARE_METATYPE(players::ArchiveBounds)

class TestArchive : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs these slots in the order they are declared, and calls a slot ending in _data
    // first to fill the rows of the test it is named after. A new table needs both slots, with
    // matching names.
    void readmeBackupReadsBack();
    void layoutsOfACopy_data();
    void layoutsOfACopy();
    void hostileMembersSkipped_data();
    void hostileMembersSkipped();
    void hostileArchivesRefused_data();
    void hostileArchivesRefused();
    void commandPrintsTheClassOfABackup();
    void backupThatDoesNotReadSaysWhy_data();
    void backupThatDoesNotReadSaysWhy();
    void windowAddsABackupAndRefusesCare();
    void dialogTakesAFolderOrABackup_data();
    void dialogTakesAFolderOrABackup();
};

// The archive the README's backup command makes of a home, lock folder
// and all, gives each pupil's file byte for byte, and the report reads
// it as it reads the folder.
void TestArchive::readmeBackupReadsBack()
{
    Home home;
    home.write(QStringLiteral("Léa"), pupilFile(7, 30));
    home.write(QStringLiteral("Tom"), pupilFile(1, 0));
    // A name that starts with a dot is still a pupil's: hidden files must not be dropped as a
    // class.
    home.write(QStringLiteral(".caché"), pupilFile(2, 1));
    // The lock inside has the name of a pupil, Tom. It must neither count as a second Tom nor
    // raise a note, which the empty notes and the three names below check.
    QVERIFY(QDir().mkpath(home.dataDir() + QStringLiteral(".verrous")));
    QFile lock(home.dataDir() + QStringLiteral(".verrous/Tom"));
    QVERIFY(lock.open(QIODevice::WriteOnly));
    lock.close();
    const QString archive = home.dir.path() + QStringLiteral("/calcul-mental-sauvegarde.tar.gz");
    // With -C the member names start at Apps_Tivrel/ and not at the root of the disk. The archive
    // is written beside that folder, not in it, so tar does not meet its own output. If tar cannot
    // be started, execute() returns a negative number and the test fails here.
    QCOMPARE(QProcess::execute(QStringLiteral("tar"),
                               {QStringLiteral("czf"), archive, QStringLiteral("-C"),
                                home.dir.path(), QStringLiteral("Apps_Tivrel")}),
             0);

    const players::ArchiveContents contents = players::readArchive(archive);
    QVERIFY(!contents.refusal);
    QVERIFY2(contents.notes.isEmpty(), qPrintable(contents.notes.join(u'\n')));
    QStringList found = names(contents);
    // tar stores files in the order the file system lists them, which is not fixed, so the names
    // are sorted before they are compared.
    found.sort();
    QCOMPARE(found,
             (QStringList{QStringLiteral(".caché"), QStringLiteral("Léa"), QStringLiteral("Tom")}));
    for (const players::ArchivedPupil &pupil : contents.pupils) {
        QFile file(home.dataDir() + pupil.name);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(pupil.bytes, file.readAll());
    }

    // A backup goes through the same entry point as a folder, and its path comes back unchanged.
    const bilan::PupilsFolder folder = bilan::pupilsFolder(archive);
    QVERIFY(!folder.refusal);
    QCOMPARE(folder.path, archive);
    const bilan::ClassReport fromArchive = bilan::readClass({archive});
    const bilan::ClassReport fromFolder = bilan::readClass({home.dataDir()});
    QCOMPARE(fromArchive.pupils.size(), fromFolder.pupils.size());
    // The sizes were compared just above, so the index is valid in both lists. Name, level, number
    // of series and note must agree; what has to differ is whether the pupil's folder counts as a
    // backup.
    for (qsizetype i = 0; i < fromFolder.pupils.size(); ++i) {
        const bilan::Pupil &a = fromArchive.pupils[i];
        const bilan::Pupil &f = fromFolder.pupils[i];
        QCOMPARE(a.name, f.name);
        QCOMPARE(a.level, f.level);
        QCOMPARE(a.series.size(), f.series.size());
        QCOMPARE(a.note, f.note);
        QVERIFY(bilan::isBackup(a.dataDir));
        QVERIFY(!bilan::isBackup(f.dataDir));
    }
    // Guards against both readings being wrong in the same way, which the comparisons above would
    // let through. Index 1 is Léa, the one pupil written with 30 series.
    QCOMPARE(fromArchive.pupils[1].series.size(), 30);
}

// A file is a pupil's when it lies directly in a folder ZEKO1, whatever comes before that folder
// in the path. The last three rows are the near misses: one folder too high, no folder at all, and
// one folder too deep.
void TestArchive::layoutsOfACopy_data()
{
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<bool>("pupil");
    QTest::newRow("home") << QByteArray("Apps_Tivrel/Eleves/ZEKO1/Lé"
                                        "a")
                          << true;
    QTest::newRow("dot") << QByteArray("./Apps_Tivrel/Eleves/ZEKO1/Lé"
                                       "a")
                         << true;
    QTest::newRow("whole home") << QByteArray("home/lea/Apps_Tivrel/Eleves/ZEKO1/Lé"
                                              "a")
                                << true;
    QTest::newRow("Eleves") << QByteArray("Eleves/ZEKO1/Lé"
                                          "a")
                            << true;
    QTest::newRow("ZEKO1") << QByteArray("ZEKO1/Lé"
                                         "a")
                           << true;
    QTest::newRow("beside") << QByteArray("Apps_Tivrel/Eleves/Lé"
                                          "a")
                            << false;
    QTest::newRow("top") << QByteArray("Lé"
                                       "a")
                         << false;
    QTest::newRow("below") << QByteArray("ZEKO1/.verrous/Lé"
                                         "a")
                           << false;
}

void TestArchive::layoutsOfACopy()
{
    QFETCH(QByteArray, path);
    QFETCH(bool, pupil);
    // The archive holds this single member. A path that is no pupil's gives an empty class, not a
    // refusal.
    const players::ArchiveContents contents =
        players::readArchiveBytes(tarGz({{path, pupilFile(3, 2)}}));
    QVERIFY(!contents.refusal);
    QCOMPARE(names(contents), pupil ? QStringList{QStringLiteral("Léa")} : QStringList());
}

// Each hostile member is skipped with its note, naming it; the good pupil
// beside it is still read.
void TestArchive::hostileMembersSkipped_data()
{
    QTest::addColumn<Member>("member");
    QTest::addColumn<QString>("note");
    // The place where a pupil's file is expected. Members put here would be read if they were
    // ordinary, so the skip comes from what is wrong with them and not from where they lie.
    const QByteArray in = "Apps_Tivrel/Eleves/ZEKO1/";
    QTest::newRow("symlink") << Member{in + "Zoé", {}, AE_IFLNK, "/etc/passwd"}
                             << QStringLiteral("« Apps_Tivrel/Eleves/ZEKO1/Zoé » est "
                                               "un lien ; il n'est pas lu");
    // Its type is that of an ordinary file; the last argument makes it a link, and tarGz() then
    // writes no data for it.
    QTest::newRow("hard link") << Member{in + "Zoe", {}, AE_IFREG, "etc/passwd", true}
                               << QStringLiteral("est un lien");
    // The bytes are a well-formed pupil's file here and in the other rows about paths, so the path
    // alone is at fault.
    QTest::newRow("climbs out") << Member{"../../ZEKO1/Zoe", pupilFile(2, 1)}
                                << QStringLiteral("a un chemin qui sort de l'archive (..)");
    // Followed to its end, this path comes back into the same ZEKO1 folder. It is skipped all the
    // same: a ".." anywhere is enough, without working out where it leads.
    QTest::newRow("climbs in the middle")
        << Member{in + "../ZEKO1/Zoe", pupilFile(2, 1)} << QStringLiteral("sort de l'archive");
    QTest::newRow("absolute") << Member{"/" + in + "Zoe", pupilFile(2, 1)}
                              << QStringLiteral("a un chemin absolu");
    // 5 MiB is over the limit for one file, and random bytes keep the archive from being refused
    // as a whole for its compression ratio.
    QTest::newRow("5 MiB") << Member{in + "Zoe", randomBytes(5 * 1024 * 1024)}
                           << QStringLiteral("est trop grand pour le fichier d'un élève "
                                             "(plus de 4 Mo)");
    QTest::newRow("device") << Member{in + "Zoe", {}, AE_IFCHR}
                            << QStringLiteral("n'est pas un fichier ordinaire");
    QTest::newRow("fifo") << Member{in + "Zoe", {}, AE_IFIFO}
                          << QStringLiteral("n'est pas un fichier ordinaire");
    // The byte E9 is "é" in Latin-1. In UTF-8 it would open a sequence of three bytes, and here
    // the name ends right after it.
    QTest::newRow("not UTF-8") << Member{in + "Zo\xe9", pupilFile(2, 1)}
                               << QStringLiteral("a un nom qui n'est pas en UTF-8");
    // The test puts its own Tom first in the archive, so this one, from another ZEKO1 folder, is
    // the second of that name.
    QTest::newRow("twice") << Member{"copie/ZEKO1/Tom", pupilFile(2, 1)}
                           << QStringLiteral("est un deuxième fichier de ce nom");
}

void TestArchive::hostileMembersSkipped()
{
    QFETCH(Member, member);
    QFETCH(QString, note);
    // Level 4 and three series, unlike the level 2 and one series of the second Tom, so the
    // comparison of bytes below shows that the first one read is the one kept.
    const QByteArray tom = pupilFile(4, 3);
    const players::ArchiveContents contents =
        players::readArchiveBytes(tarGz({{"Apps_Tivrel/Eleves/ZEKO1/Tom", tom}, member}));
    QVERIFY(!contents.refusal);
    QCOMPARE(names(contents), QStringList{QStringLiteral("Tom")});
    QCOMPARE(contents.pupils[0].bytes, tom);
    // Exactly one note: the good pupil raises none, and the skipped member is not reported twice.
    QCOMPARE(contents.notes.size(), 1);
    QVERIFY2(contents.notes[0].contains(note), qPrintable(contents.notes[0]));
}

// Past its bounds, or damaged, nothing of an archive is read.
void TestArchive::hostileArchivesRefused_data()
{
    QTest::addColumn<QByteArray>("archive");
    QTest::addColumn<players::ArchiveBounds>("bounds");
    QTest::addColumn<QString>("refusal");
    // The bounds as the program has them by default. Rows that test a bound on number or total
    // size lower it instead, so that a small archive is enough to pass it.
    const players::ArchiveBounds usual;
    const QByteArray tom = "Apps_Tivrel/Eleves/ZEKO1/Tom";
    // 48 MiB of zeros beside a pupil's file, under the total bound: the
    // ratio tells the bomb.
    QTest::newRow("bomb") << tarGz({{tom, pupilFile(2, 3)},
                                    {"Apps_Tivrel/vide", QByteArray(48 * 1024 * 1024, '\0')}})
                          << usual << QStringLiteral("une bombe de décompression");
    QList<Member> many;
    // 30 members against a bound of 20. The expected refusal quotes the bound, not the number
    // found.
    for (int i = 0; i < 30; ++i)
        many.append(Member{"ZEKO1/P" + QByteArray::number(i), pupilFile(1, 1)});
    players::ArchiveBounds fewMembers;
    fewMembers.members = 20;
    QTest::newRow("members") << tarGz(many) << fewMembers
                             << QStringLiteral("elle contient plus de 20 fichiers");
    players::ArchiveBounds small;
    small.totalBytes = 3 * 1024 * 1024;
    QList<Member> large;
    // Four files of 1 MiB make 4 MiB, over the total of 3 MiB, while each is under the limit for
    // one file. They hold the same random bytes, but gzip looks back 32 KiB at most, so the
    // repeats do not shrink and the ratio stays ordinary.
    for (int i = 0; i < 4; ++i)
        large.append(Member{"ZEKO1/P" + QByteArray::number(i), randomBytes(1024 * 1024)});
    QTest::newRow("total") << tarGz(large) << small
                           << QStringLiteral("elle est trop grande une fois décompressée "
                                             "(plus de 3 Mo)");
    // Random bytes take up nearly the whole archive, so cutting it in half falls inside Tom's
    // data, after his header has been read.
    const QByteArray whole = tarGz({{tom, randomBytes(200000)}});
    QTest::newRow("truncated") << whole.left(whole.size() / 2) << usual
                               << QStringLiteral("elle est abîmée");
    // A pupil's file as it is, with no compression and no archive around it.
    QTest::newRow("not gzip") << pupilFile(2, 2) << usual << QString();
}

void TestArchive::hostileArchivesRefused()
{
    QFETCH(QByteArray, archive);
    QFETCH(players::ArchiveBounds, bounds);
    QFETCH(QString, refusal);
    const players::ArchiveContents contents = players::readArchiveBytes(archive, bounds);
    QVERIFY(contents.refusal);
    QVERIFY2(contents.refusal->contains(refusal), qPrintable(*contents.refusal));
    // In the rows for the bomb and the members, good files come before the point where the bound
    // is passed. They must not be handed over either: a refusal leaves no partial class.
    QVERIFY(contents.pupils.isEmpty());
}

// The command reads a backup named by --dossier, beside a folder; a
// hostile member is said on standard error, the class still printed; an
// archive that does not read is refused.
void TestArchive::commandPrintsTheClassOfABackup()
{
    Home home;
    // Tom is in the folder and Léa in the backup, so the names printed tell which of the two was
    // read.
    home.write(QStringLiteral("Tom"), pupilFile(2, 1));
    const QString archive = home.dir.path() + QStringLiteral("/cm1.tar.gz");
    QFile file(archive);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(tarGz({{"Apps_Tivrel/Eleves/ZEKO1/Lé"
                       "a",
                       pupilFile(7, 5)},
                      {"Apps_Tivrel/Eleves/ZEKO1/Lien", {}, AE_IFLNK, "/etc/shadow"}}));
    // The command is another process: the bytes must have left this file's buffer before it
    // starts.
    file.close();

    const bilantest::Run alone =
        bilantest::runBilan(home.dir.path(), {QStringLiteral("--dossier"), archive});
    QVERIFY2(alone.exitCode == 0, qPrintable(alone.err));
    const QStringList lines = alone.text().split(u'\n');
    // The first pupil stands on the third line, after two lines of heading; the size is checked
    // first so that the index is valid.
    QVERIFY2(lines.size() > 2 && lines[2].startsWith(QStringLiteral("Léa       7")),
             qPrintable(alone.text()));
    // Naming a backup with --dossier replaces the home's own folder and does not add to it.
    QVERIFY(!alone.text().contains(u"Tom"));
    QVERIFY2(plain(alone.err).contains(QStringLiteral("calcul-mental-bilan : l'archive « %1 » "
                                                      ": « Apps_Tivrel/Eleves/ZEKO1/Lien » "
                                                      "est un lien ; il n'est pas lu")
                                           .arg(archive)),
             qPrintable(alone.err));

    // Given twice, --dossier gathers both places in one class, and Léa's line then carries the
    // name of the backup she comes from.
    const bilantest::Run both =
        bilantest::runBilan(home.dir.path(), {QStringLiteral("--dossier"), archive,
                                              QStringLiteral("--dossier"), home.dir.path()});
    QCOMPARE(both.exitCode, 0);
    QVERIFY(both.text().contains(QStringLiteral("Léa    cm1.tar.gz")));
    QVERIFY(both.text().contains(u"Tom"));

    // The name ends as a backup's does, so it is the contents that have to be refused. Unlike a
    // skipped member, this ends the command with status 1.
    const QString junk = home.dir.path() + QStringLiteral("/junk.tar.gz");
    QFile bad(junk);
    QVERIFY(bad.open(QIODevice::WriteOnly));
    bad.write("pas une archive");
    bad.close();
    const bilantest::Run refused =
        bilantest::runBilan(home.dir.path(), {QStringLiteral("--dossier"), junk});
    QCOMPARE(refused.exitCode, 1);
    QVERIFY2(plain(refused.err)
                 .contains(QStringLiteral("l'archive « %1 » ne peut pas "
                                          "être lue")
                               .arg(junk)),
             qPrintable(refused.err));
}

void TestArchive::backupThatDoesNotReadSaysWhy_data()
{
    QTest::addColumn<QByteArray>("bytes"); // none: no file at all
    QTest::addColumn<bool>("locked");
    QTest::addColumn<QString>("reason");
    // A null array, not just an empty one, stands for the missing file: the test looks at isNull()
    // to decide whether to create it.
    QTest::addRow("missing") << QByteArray() << false << players::systemError(ENOENT);
    QTest::addRow("not an archive")
        << QByteArray("Ton niveau :\n3\n") << false
        << QStringLiteral("elle est abîmée ou n'est pas une archive .tar.gz");
    // The archive itself is good, so the reason can come from its permissions alone.
    QTest::addRow("unreadable") << tarGz({{"ZEKO1/Tom", pupilFile(1, 1)}}) << true
                                << players::systemError(EACCES);
}

// A backup named that is missing, or does not open, said « le dossier …
// ne peut pas être lu » with no reason, or none at all: the report, the
// merge and the window now give the system's reason, as for a folder.
void TestArchive::backupThatDoesNotReadSaysWhy()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, locked);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    // QTemporaryDir opens its folder to its owner alone. Others are let in, so that the account
    // nobody can get as far as the archive and be stopped by the archive's own mode.
    QVERIFY(::chmod(QFile::encodeName(dir.path()).constData(), 0755) == 0);
    const QString archive = dir.filePath(QStringLiteral("classe.tar.gz"));
    if (!bytes.isNull()) {
        QFile file(archive);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
    }
    // Done after the writing, since a mode of 0 would keep an ordinary account from opening the
    // file at all.
    if (locked)
        QVERIFY(::chmod(QFile::encodeName(archive).constData(), 0) == 0);
    const QString said =
        QStringLiteral("l'archive « %1 » ne peut pas être lue : %2").arg(archive, reason);
    // Root reads a file whatever its mode: the command is then run as an
    // account of no rights.
    const passwd *nobody = ::geteuid() == 0 ? ::getpwnam("nobody") : nullptr;
    if (locked && ::geteuid() == 0 && !nobody)
        QSKIP("running as root, with no account named nobody to be refused as");
    // The report and the merge must give the same sentence and the same status for the same
    // backup.
    for (const QString &option : {QStringLiteral("--dossier"), QStringLiteral("--reunir")}) {
        const QStringList arguments{option, archive};
        const bilantest::Run run = locked && nobody
                                       ? bilantest::runBilanAs(*nobody, dir.path(), arguments)
                                       : bilantest::runReport(dir.path(), arguments);
        QCOMPARE(run.exitCode, 1);
        // The whole of standard error is compared, not a part of it, so an extra line from the
        // command fails the test.
        QCOMPARE(plain(run.err), plain(QStringLiteral("calcul-mental-bilan : ") + said + u'\n'));
    }
    // The window runs inside this process, which is root here and would read the archive whatever
    // its mode, so this row ends with the command.
    if (locked && nobody)
        return;
    Dialogs dialogs;
    // Settings kept in a file of the temporary folder: the test neither reads nor changes those of
    // the account that runs it.
    QSettings settings(dir.filePath(QStringLiteral("reglages.ini")), QSettings::IniFormat);
    teacher::TeacherServices services;
    services.today = [] { return bilantest::today; };
    services.dialogs = &dialogs;
    // This folder is not created, so the class starts without pupils of its own.
    services.ownDataDir = dir.filePath(QStringLiteral("aucun/"));
    services.settings = &settings;
    teacher::TeacherWindow window(services);
    dialogs.chosen = archive;
    window.addFolder();
    QCOMPARE(dialogs.told.size(), 1);
    // The window says the command's sentence with a capital: "l'archive" loses its first letter
    // and gets "L" instead. What the window adds after the reason is left free.
    QVERIFY2(plain(dialogs.told[0]).startsWith(plain(u'L' + said.mid(1))),
             qPrintable(dialogs.told[0]));
}

// The window adds a backup as it adds a folder and remembers it; its
// pupils are shown, and renaming, a level or the trash refuse on them,
// the backup unchanged.
void TestArchive::windowAddsABackupAndRefusesCare()
{
    Home home;
    // The desktop's trash lies under this folder. Should the removal not be refused, the file
    // would go to the temporary home and not to the trash of the account running the test. The
    // variable stays set for the rest of the process.
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.dir.path() + QStringLiteral("/share")));
    const QString archive = home.dir.path() + QStringLiteral("/cm1.tgz");
    QFile file(archive);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Kept to be compared at the end with the file on disk, byte for byte.
    const QByteArray bytes = tarGz({{"Eleves/ZEKO1/Lé"
                                     "a",
                                     pupilFile(7, 5)}});
    file.write(bytes);
    file.close();
    QSettings settings(home.dir.path() + QStringLiteral("/reglages.ini"), QSettings::IniFormat);
    Dialogs dialogs;
    teacher::TeacherServices services;
    services.today = [] { return bilantest::today; };
    services.dialogs = &dialogs;
    services.ownDataDir = home.dataDir();
    services.settings = &settings;
    {
        // This first window lives in a block of its own: it is destroyed before the second is
        // made, so what the second shows can come only through the settings.
        teacher::TeacherWindow window(services);
        dialogs.chosen = archive;
        window.addFolder();
        QVERIFY2(dialogs.told.isEmpty(), qPrintable(dialogs.told.join(u'\n')));
        QCOMPARE(window.folders(), QStringList{archive});
    }
    teacher::TeacherWindow window(services);
    // No folder was added to this window. Its one row is Léa, from the backup remembered in the
    // settings; the home's own folder has no pupil.
    QCOMPARE(window.model()->rowCount(), 1);
    window.choose(QStringLiteral("Léa"));
    // The three actions below work on the chosen pupil, so a choice that failed must be caught
    // here and not be taken for a refusal.
    QVERIFY(window.chosen());
    window.renamePupil();
    window.setLevel();
    window.removePupil();
    // One message for each of the three actions, with the same text.
    QCOMPARE(dialogs.told.size(), 3);
    for (const QString &told : dialogs.told)
        QCOMPARE(told, QStringLiteral("«\u00a0Léa\u00a0» vient d'une sauvegarde : une "
                                      "sauvegarde ne se modifie pas."));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), bytes);
    QCOMPARE(window.model()->rowCount(), 1);
}

void TestArchive::dialogTakesAFolderOrABackup_data()
{
    QTest::addColumn<bool>("backup");
    QTest::newRow("backup") << true;
    QTest::newRow("folder") << false;
}

// The real box, answered as soon as it opens: a backup is taken as a
// folder is, where Qt's own boxes take only one of them.
void TestArchive::dialogTakesAFolderOrABackup()
{
    QFETCH(bool, backup);
    Home home;
    QVERIFY(QDir().mkpath(home.dataDir()));
    const QString archive = home.dir.path() + QStringLiteral("/cm1.tar.gz");
    QFile file(archive);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(tarGz({{"ZEKO1/Tom", pupilFile(1, 1)}}));
    file.close();
    // The folder wanted is the one above the pupils' files, as a teacher would pick it, and it
    // exists because mkpath() made the whole path.
    const QString wanted = backup ? archive : home.dir.path() + QStringLiteral("/Apps_Tivrel");
    QString title;
    // Has to be set before folder() is called, which does not return while the box is open. The
    // timer then fires inside the box's own event loop, and the captured variables are still alive
    // because the test is waiting in that call.
    QTimer::singleShot(0, [&] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        title = dialog->windowTitle();
        dialog->setDirectory(home.dir.path());
        dialog->selectFile(wanted);
        // QFileDialog makes accept() protected, while it is public in QDialog. The call is
        // virtual, so going through the base class still runs the box's version, with its checks
        // on the selection.
        static_cast<QDialog *>(dialog)->accept(); // the box's own accept()
        // A box that did not take the choice is closed, so that the test ends.
        if (dialog->isVisible())
            dialog->reject();
    });
    teacher::QtTeacherDialogs dialogs;
    QCOMPARE(dialogs.folder(nullptr), wanted);
    // The title is filled in by the timer alone, so this also proves that the answer came from a
    // real QFileDialog.
    QCOMPARE(title, QStringLiteral("Ajouter un dossier ou une sauvegarde"));
}

// The windows and boxes need a QApplication, which this main() creates before it runs the slots.
QTEST_MAIN(TestArchive)
#include "tst_archive.moc"
