// SPDX-FileCopyrightText: 2026-2027 Tivrel
// SPDX-License-Identifier: GPL-3.0-or-later
// Folders of another account that the teacher's account cannot read, and
// the end of the year: the class archived, then its files trashed.
#include "bilan/report.h"
#include "bilan/yearend.h"
#include "bilan_support.h"
#include "otheraccount.h"
#include "players/failure.h"
#include "players/store.h"
#include "teacher/teacherwindow.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <sys/stat.h>

class TestFolders : public QObject
{
    Q_OBJECT

private slots:
    void homeOfAnotherAccountSaysWhyAndTheFix();
    void yearArchiveIsTheBackupCommandsTree();
    void yearArchiveRefusedAmongThePupilsFiles();
    void yearArchiveOfSeveralFoldersKeepsEachTree();
    void yearTrashLeavesAPlayingOrChangedPupil();
    void windowArchivesTheYearOnceConfirmed();
};

namespace {
using namespace bilantest;
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

// A pupils' account's home made 0700 (as Debian 12 makes them) said only
// « ne peut pas être lu » to the teacher's account: no reason, no way on.
// The note gives the system's reason and the administrator's command, and
// that command, run, lets the teacher read the class, files made later too.
void TestFolders::homeOfAnotherAccountSaysWhyAndTheFix()
{
    const OtherAccount pupils;
    if (!pupils.made())
        QSKIP(qPrintable(pupils.why()));
    const passwd *found = ::getpwnam("nobody");
    if (!found)
        QSKIP("no account named nobody to read the class as the teacher");
    const passwd teacher = *found;
    const QString setfacl = QStandardPaths::findExecutable(QStringLiteral("setfacl"));
    if (setfacl.isEmpty())
        QSKIP("setfacl is not installed (Debian's acl package)");

    QTemporaryDir root;
    QVERIFY(::chmod(QFile::encodeName(root.path()).constData(), 0755) == 0);
    const QString home = root.filePath(QStringLiteral("cm1a"));
    const QString pupilsDir = home + QStringLiteral("/Apps_Tivrel/Eleves/ZEKO1");
    QVERIFY(QDir().mkpath(pupilsDir));
    QVERIFY(writeFile(pupilsDir + QStringLiteral("/Léa"), "3\n"));
    for (const QString &path :
         {home, home + QStringLiteral("/Apps_Tivrel"), home + QStringLiteral("/Apps_Tivrel/Eleves"),
          pupilsDir, pupilsDir + QStringLiteral("/Léa")})
        QVERIFY(pupils.owns(path));
    QVERIFY(::chmod(QFile::encodeName(home).constData(), 0700) == 0);
    const QString teacherHome = root.filePath(QStringLiteral("enseignant"));
    QVERIFY(QDir().mkpath(teacherHome));
    QVERIFY(::chown(QFile::encodeName(teacherHome).constData(), teacher.pw_uid, teacher.pw_gid) ==
            0);
    const QStringList arguments{QStringLiteral("--dossier"), home};

    const Run refused = runBilanAs(teacher, teacherHome, arguments);
    const QString said = refused.err.simplified();
    const QString name = QString::fromLocal8Bit(teacher.pw_name);
    const QString fix = QStringLiteral("sudo setfacl -m u:%1:x %2 && sudo setfacl -R -m "
                                       "u:%1:rX,d:u:%1:rX %2/Apps_Tivrel")
                            .arg(name, home);
    QVERIFY2(said.contains(u"ne peut pas être lu") &&
                 said.contains(players::systemError(EACCES).simplified()),
             qPrintable(refused.err));
    QVERIFY2(said.contains(fix) && said.contains(pupils.name), qPrintable(refused.err));
    QVERIFY(!refused.text().contains(u"Léa"));

    QProcess admin;
    admin.start(QStringLiteral("sh"),
                {QStringLiteral("-c"), QString(fix).remove(QStringLiteral("sudo "))});
    QVERIFY(admin.waitForFinished(60000));
    QVERIFY2(admin.exitCode() == 0, admin.readAllStandardError().constData());
    // The pupils' program, later, registers another pupil.
    QVERIFY(writeFile(pupilsDir + QStringLiteral("/Tom"), "1\n"));
    QVERIFY(pupils.owns(pupilsDir + QStringLiteral("/Tom")));

    const Run readable = runBilanAs(teacher, teacherHome, arguments);
    QVERIFY2(readable.exitCode == 0 && !readable.err.contains(u"ne peut pas"),
             qPrintable(readable.err));
    QVERIFY2(readable.text().contains(u"Léa") && readable.text().contains(u"Tom"),
             qPrintable(readable.text()));
}

namespace {
// Léa with five series, Tom with two, zoé with none.
void writeYear(const Home &home)
{
    QList<QByteArray> lea{levelHeading, "4", resultsHeading};
    for (const auto &[daysBefore, level, points] : leasSeries)
        lea.append(seriesLine(today.addDays(-daysBefore), level, points));
    home.write(QStringLiteral("Léa"), fileOf(lea));
    home.write(QStringLiteral("Tom"), fileOf({levelHeading, "2", resultsHeading,
                                              seriesLine(today, 1, 12), seriesLine(today, 2, 3)}));
    home.write(QStringLiteral("zoé"), fileOf({levelHeading, "1", resultsHeading}));
}

// What tar lists in an archive, in its order, or why it could not.
QStringList tarList(const QString &archive)
{
    QProcess tar;
    tar.start(QStringLiteral("tar"), {QStringLiteral("tzf"), archive});
    if (!tar.waitForFinished(60000) || tar.exitCode() != 0)
        return {QStringLiteral("tar failed: ") +
                QString::fromLocal8Bit(tar.readAllStandardError())};
    return QString::fromUtf8(tar.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
}

QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}
} // namespace

// The archive holds what the README's backup command makes of the same
// home, member for member and byte for byte, so that it restores with tar
// and reads back as a source.
void TestFolders::yearArchiveIsTheBackupCommandsTree()
{
    Home home;
    writeYear(home);
    const bilan::SchoolYear year = bilan::gatherYear({home.dataDir()});
    QCOMPARE(year.pupils.size(), 3);
    QCOMPARE(year.series, 7);
    QCOMPARE(bilan::yearConfirmation(year),
             QStringLiteral("Archiver 3 élèves et 7 séries, puis mettre leurs fichiers à la "
                            "corbeille ?"));

    QTemporaryDir out;
    const QString archive = out.filePath(QStringLiteral("classe-2026.tar.gz"));
    const std::optional<QString> failure = bilan::writeYearArchive(year, archive, {home.dataDir()});
    QVERIFY2(!failure, qPrintable(failure.value_or(QString())));
    const QString reference = out.filePath(QStringLiteral("tar.tar.gz"));
    QCOMPARE(QProcess::execute(QStringLiteral("tar"),
                               {QStringLiteral("czf"), reference, QStringLiteral("-C"),
                                home.dir.path(), QStringLiteral("Apps_Tivrel")}),
             0);
    QStringList members = tarList(archive);
    QStringList expected = tarList(reference);
    QVERIFY2(members.first() == QStringLiteral("Apps_Tivrel/"), qPrintable(members.join(u' ')));
    members.sort();
    expected.sort();
    QCOMPARE(members, expected);

    const QString restored = out.filePath(QStringLiteral("restauré"));
    QVERIFY(QDir().mkpath(restored));
    QCOMPARE(QProcess::execute(QStringLiteral("tar"),
                               {QStringLiteral("xzf"), archive, QStringLiteral("-C"), restored}),
             0);
    for (const QString &name :
         {QStringLiteral("Léa"), QStringLiteral("Tom"), QStringLiteral("zoé")})
        QCOMPARE(contentOf(restored + QString::fromLatin1(subPath) + name),
                 contentOf(home.dataDir() + name));
}

void TestFolders::yearArchiveRefusedAmongThePupilsFiles()
{
    Home home;
    writeYear(home);
    const bilan::SchoolYear year = bilan::gatherYear({home.dataDir()});
    for (const QString &named :
         {home.dataDir() + QStringLiteral("classe.tar.gz"),
          home.dataDir() + QStringLiteral(".verrous/classe.tar.gz"), QStringLiteral("-")}) {
        const std::optional<QString> failure =
            bilan::writeYearArchive(year, named, {home.dataDir()});
        QVERIFY2(failure && !failure->isEmpty(), qPrintable(named));
        QVERIFY(!QFile::exists(named));
    }
    QCOMPARE(QDir(home.dataDir()).entryList(QDir::Files).size(), 3);
}

// Two accounts' classes in one archive, each tree under its place's name,
// as tar makes it of both homes: tar czf … -C /home cm1a/Apps_Tivrel
// cm1b/Apps_Tivrel.
void TestFolders::yearArchiveOfSeveralFoldersKeepsEachTree()
{
    Home first;
    Home second;
    writeYear(first);
    second.write(QStringLiteral("Léa"), fileOf({levelHeading, "7", resultsHeading}));
    const QStringList dirs{first.dataDir(), second.dataDir()};
    const bilan::SchoolYear year = bilan::gatherYear(dirs);
    QCOMPARE(year.pupils.size(), 4);
    QTemporaryDir out;
    const QString archive = out.filePath(QStringLiteral("classe.tar.gz"));
    QVERIFY(!bilan::writeYearArchive(year, archive, dirs));
    const QStringList labels = bilan::placeLabels(dirs);
    QStringList expected;
    for (const QString &label : labels)
        for (const QString &path :
             {QStringLiteral("/Apps_Tivrel/"), QStringLiteral("/Apps_Tivrel/Eleves/"),
              QStringLiteral("/Apps_Tivrel/Eleves/ZEKO1/"),
              QStringLiteral("/Apps_Tivrel/Eleves/ZEKO1/Léa")})
            expected.append(label + path);
    for (const QString &name : {QStringLiteral("Tom"), QStringLiteral("zoé")})
        expected.append(labels[0] + QStringLiteral("/Apps_Tivrel/Eleves/ZEKO1/") + name);
    QStringList members = tarList(archive);
    members.sort();
    expected.sort();
    QCOMPARE(members, expected);
}

// A pupil playing keeps their file, and so does one who recorded a series
// after the archive was made: that series is in no archive.
void TestFolders::yearTrashLeavesAPlayingOrChangedPupil()
{
    Home home;
    writeYear(home);
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.dir.filePath(QStringLiteral("share"))));
    const bilan::SchoolYear year = bilan::gatherYear({home.dataDir()});
    const players::PupilInUse playing(home.dataDir(), QStringLiteral("Tom"));
    players::PupilStore(home.dataDir()).record(QStringLiteral("zoé"), 1, seriesLine(today, 1, 9));

    const QStringList left = bilan::trashYear(year);
    QCOMPARE(left.size(), 2);
    QVERIFY2(left[0].startsWith(u"Tom") && left[0].contains(u"joue en ce moment"),
             qPrintable(left.join(u'\n')));
    QVERIFY2(left[1].startsWith(u"zoé"), qPrintable(left.join(u'\n')));
    QCOMPARE(QDir(home.dataDir()).entryList(QDir::Files, QDir::Name),
             (QStringList{QStringLiteral("Tom"), QStringLiteral("zoé")}));
    QCOMPARE(contentOf(home.dir.filePath(QStringLiteral("share/Trash/files/Léa"))),
             year.pupils[0].file.bytes);
}

namespace {
// Says yes, or no, and keeps what the window asked and told.
struct Answers : teacher::TeacherDialogs
{
    bool answer = true;
    QString saveAs;
    QStringList asked;
    QStringList told;
    bool confirm(QWidget *, const QString &, const QString &text) override
    {
        asked.append(text);
        return answer;
    }
    void inform(QWidget *, const QString &text) override { told.append(text); }
    std::optional<QString> askName(QWidget *, const QString &, const QString &) override
    {
        return std::nullopt;
    }
    std::optional<int> askLevel(QWidget *, const QString &, int) override { return std::nullopt; }
    QString saveFileName(QWidget *, const QString &, const QString &, const QString &) override
    {
        return saveAs;
    }
    QString folder(QWidget *) override { return {}; }
    bool setUpPrinter(QWidget *, QPrinter &) override { return false; }
};
} // namespace

// "Archiver l'année…": nothing moves until the teacher confirms the
// numbers; then the archive is written, the files go to the trash but the
// playing pupil's, who is named, and the table shows who is left.
void TestFolders::windowArchivesTheYearOnceConfirmed()
{
    Home home;
    writeYear(home);
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.dir.filePath(QStringLiteral("share"))));
    QSettings settings(home.dir.filePath(QStringLiteral("bilan.conf")), QSettings::IniFormat);
    Answers answers;
    answers.saveAs = home.dir.filePath(QStringLiteral("classe.tar.gz"));
    teacher::TeacherServices services;
    services.today = [] { return today; };
    services.dialogs = &answers;
    services.ownDataDir = home.dataDir();
    services.settings = &settings;
    teacher::TeacherWindow window(services);
    QCOMPARE(window.model()->rowCount(), 3);

    answers.answer = false;
    window.archiveYear();
    QCOMPARE(answers.asked,
             QStringList{QStringLiteral(
                 "Archiver 3 élèves et 7 séries, puis mettre leurs fichiers à la corbeille ?")});
    QVERIFY(!QFile::exists(answers.saveAs));
    QCOMPARE(window.model()->rowCount(), 3);

    answers.answer = true;
    const players::PupilInUse playing(home.dataDir(), QStringLiteral("Tom"));
    window.archiveYear();
    QCOMPARE(tarList(answers.saveAs).size(), 6); // three folders, three files
    QCOMPARE(answers.told.size(), 1);
    QVERIFY2(answers.told[0].contains(u"2 fichier(s) d'élève sur 3") &&
                 answers.told[0].contains(u"Tom : ") &&
                 answers.told[0].contains(u"joue en ce moment"),
             qPrintable(answers.told[0]));
    QCOMPARE(window.model()->rowCount(), 1);
    QCOMPARE(QDir(home.dataDir()).entryList(QDir::Files), QStringList{QStringLiteral("Tom")});
}

QTEST_MAIN(TestFolders)
#include "tst_folders.moc"
