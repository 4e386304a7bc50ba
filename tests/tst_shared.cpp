// SPDX-FileCopyrightText: 2026-2027 Tivrel
// SPDX-License-Identifier: GPL-3.0-or-later
// A class folder shared between computers: reached through two mounts of one
// folder whose locks do not cross mounts (sshfs), writers that hold the
// directory's lock at the same time never put one pupil's series in another's
// file, and a clash on one file is reported rather than lost. And a teacher's
// window run as another account leaves the folder to the pupils' account.
#include "engine/errors.h"
#include "players/failure.h"
#include "players/store/care.h"
#include "players/store/filestore.h"
#include "players/store/pupilfile.h"

#include "failureof.h"
#include "otheraccount.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <csignal>
#include <grp.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QByteArray resultsHeading = players::resultsHeading;
const QString tom = QStringLiteral("Tom");
const QString lea = QStringLiteral("Léa");

QByteArray resultOf(int level, int points)
{
    return players::resultLine(QDate(2012, 3, 5), level, points);
}

dev_t deviceOf(const QString &path)
{
    struct stat st;
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_dev : dev_t(0);
}

// One folder mounted twice through sshfs, the way two computers reach a
// shared folder. The SFTP server is OpenSSH's, started by sshfs itself in
// place of the ssh command: the same file system as over a network, with no
// daemon, key or port to set up. The mounts go when this goes, and also when
// the test is killed (sshfs ends with its parent, auto_unmount then unmounts).
class TwoMounts
{
public:
    explicit TwoMounts(const QString &root) : share(root + QStringLiteral("/share/"))
    {
        const QString sshfs = QStandardPaths::findExecutable(QStringLiteral("sshfs"));
        const QString fusermount = QStandardPaths::findExecutable(QStringLiteral("fusermount3"));
        const QString server = QStringLiteral("/usr/lib/openssh/sftp-server");
        if (sshfs.isEmpty() || fusermount.isEmpty() || !QFileInfo(server).isExecutable() ||
            !QFileInfo::exists(QStringLiteral("/dev/fuse"))) {
            missing = QStringLiteral("needs sshfs, fusermount3 (fuse3), OpenSSH's sftp-server "
                                     "(openssh-server) and /dev/fuse");
            return;
        }
        const QString command = root + QStringLiteral("/sftp");
        QFile script(command);
        if (!QDir().mkpath(share) || !script.open(QIODevice::WriteOnly) ||
            script.write("#!/bin/sh\nexec " + QFile::encodeName(server) + "\n") < 0 ||
            !script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner)) {
            missing = QStringLiteral("cannot set up ") + root;
            return;
        }
        script.close();
        for (const char *side : {"a", "b"}) {
            const QString point = root + u'/' + QLatin1String(side);
            QDir().mkpath(point);
            auto process = std::make_unique<QProcess>();
            process->setProcessChannelMode(QProcess::MergedChannels);
            process->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
            process->start(
                sshfs, {QStringLiteral("-f"), QStringLiteral("-o"),
                        QStringLiteral("ssh_command=") + command + QStringLiteral(",auto_unmount"),
                        QStringLiteral("127.0.0.1:") + share, point});
            mounts.push_back({point, std::move(process)});
            if (!waitForMount(mounts.back(), root))
                return;
        }
    }
    ~TwoMounts()
    {
        for (Mount &mount : mounts) {
            if (deviceOf(mount.point) != deviceOf(mount.point + QStringLiteral("/..")))
                QProcess::execute(QStringLiteral("fusermount3"),
                                  {QStringLiteral("-u"), QStringLiteral("-z"), mount.point});
            if (!mount.process->waitForFinished(10000)) {
                mount.process->kill();
                mount.process->waitForFinished(10000);
            }
        }
    }
    TwoMounts(const TwoMounts &) = delete;
    TwoMounts &operator=(const TwoMounts &) = delete;

    // Why the mounts are not there; empty once both are.
    const QString &skipReason() const { return missing; }
    // The folder as each computer sees it, and as it is on the server's disk.
    QString a() const { return mounts[0].point + u'/'; }
    QString b() const { return mounts[1].point + u'/'; }
    const QString share;

private:
    struct Mount
    {
        QString point;
        std::unique_ptr<QProcess> process;
    };
    // Waits, at most ten seconds, for sshfs to mount the folder.
    bool waitForMount(Mount &mount, const QString &root)
    {
        for (int tries = 0; tries < 500; ++tries) {
            if (deviceOf(mount.point) != deviceOf(root))
                return true;
            if (mount.process->state() == QProcess::NotRunning ||
                mount.process->waitForFinished(20)) {
                missing = QStringLiteral("sshfs could not mount the folder: ") +
                          QString::fromLocal8Bit(mount.process->readAll());
                return false;
            }
        }
        missing = QStringLiteral("sshfs did not mount the folder within ten seconds");
        return false;
    }
    QString missing;
    std::vector<Mount> mounts;
};

// Starts a recorder for series 1..count at a level that tells its lines apart;
// it waits for a line on its input before the first series.
std::unique_ptr<QProcess> startRecorder(const QString &dataDir, const QString &name, int level,
                                        int count)
{
    auto process = std::make_unique<QProcess>();
    process->start(QStringLiteral(RECORDER),
                   {dataDir, name, QString::number(level), QStringLiteral("1"),
                    QString::number(count), QStringLiteral("--gate")});
    return process;
}

// The owner, group and permissions of the entry at path.
struct Owned
{
    uid_t uid = 0;
    gid_t gid = 0;
    mode_t mode = 0;
    bool operator==(const Owned &) const = default;
};
Owned ownedOf(const QString &path)
{
    struct stat st;
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return {};
    return {st.st_uid, st.st_gid, st.st_mode & 07777};
}
char *toString(const Owned &o)
{
    return qstrdup(QByteArray::number(o.uid) + ":" + QByteArray::number(o.gid) + " " +
                   QByteArray::number(o.mode, 8));
}

// The pupils' account of the tests run as root: any ids that no one uses.
constexpr uid_t pupils = 12345;

} // namespace

class TestShared : public QObject
{
    Q_OBJECT
private slots:
    void seriesOnTwoMountsNeverLandInAnotherPupilsFile();
    void clashOnTwoMountsIsReportedAndLosesNoSeries();
    void replaceOnlyOverTheFileRead_data();
    void replaceOnlyOverTheFileRead();
    void leftoversOfStoppedWritersGoAfterADay();
    void teacherAsRootLeavesFolderToPupils_data();
    void teacherAsRootLeavesFolderToPupils();
};

// Tom recorded through one mount and Léa through the other, both holding the
// directory's lock at once: both wrote the one temporary file of the lock
// directory, and Tom's file ended with Léa's lines, or empty.
void TestShared::seriesOnTwoMountsNeverLandInAnotherPupilsFile()
{
    QTemporaryDir root;
    TwoMounts mounts(root.path());
    if (!mounts.skipReason().isEmpty())
        QSKIP(qPrintable(mounts.skipReason()));
    for (const QString &name : {tom, lea})
        players::writeLines(mounts.share, name,
                            {players::levelHeading, "1", resultsHeading, resultOf(1, 50)});
    {
        // The lock is held through both mounts at once: what the rest of this
        // test is about.
        const players::DirectoryLock first(mounts.a());
        const QString second = failureOf([&] { players::DirectoryLock(mounts.b()); });
        qInfo("the lock through the other mount: %s",
              second.isEmpty() ? "held too" : qPrintable(second));
    }

    const int count = 150;
    const auto forTom = startRecorder(mounts.a(), tom, 1, count);
    const auto forLea = startRecorder(mounts.b(), lea, 2, count);
    for (QProcess *p : {forTom.get(), forLea.get()}) {
        QVERIFY2(p->waitForStarted(30000), qPrintable(p->errorString()));
        p->write("\n");
        QVERIFY(p->waitForBytesWritten(30000));
    }
    for (QProcess *p : {forTom.get(), forLea.get()}) {
        QVERIFY2(p->waitForFinished(100000), qPrintable(p->errorString()));
        QVERIFY2(p->exitStatus() == QProcess::NormalExit && p->exitCode() == 0,
                 p->readAllStandardError().constData());
    }
    for (const auto &[name, level] : {std::pair{tom, 1}, std::pair{lea, 2}}) {
        players::Lines expected{players::levelHeading, QByteArray::number(level), resultsHeading,
                                resultOf(1, 50)};
        for (int points = 1; points <= count; ++points)
            expected.append(resultOf(level, points));
        QCOMPARE(players::readLines(players::pupilPath(mounts.share, name)), expected);
    }
    QCOMPARE(QDir(mounts.share).entryList(QDir::Files), (QStringList{lea, tom}));
}

// Tom's file rewritten through the other mount while a recording through this
// one had read it: the recording put its own version in place, and the other
// series was gone without a word.
void TestShared::clashOnTwoMountsIsReportedAndLosesNoSeries()
{
    QTemporaryDir root;
    TwoMounts mounts(root.path());
    if (!mounts.skipReason().isEmpty())
        QSKIP(qPrintable(mounts.skipReason()));
    const players::Lines before{players::levelHeading, "3", resultsHeading, resultOf(3, 12)};
    players::writeLines(mounts.share, tom, before);

    const QString error = failureOf([&] {
        players::recordResults(mounts.a(), tom, {resultOf(3, 1)}, [&](const auto &) {
            players::recordResult(mounts.b(), tom, 3, resultOf(3, 2));
            return std::optional<qint32>(3);
        });
    });
    QVERIFY2(error.contains(players::quoted(mounts.a() + tom)) &&
                 error.contains(QStringLiteral("a changé pendant")),
             qPrintable(error));
    const QString path = players::pupilPath(mounts.share, tom);
    QCOMPARE(players::readLines(path), before + players::Lines{resultOf(3, 2)});
    // The series reported stays owed, and its next try finds the file as it is.
    players::recordResult(mounts.a(), tom, 3, resultOf(3, 1));
    QCOMPARE(players::readLines(path), before + (players::Lines{resultOf(3, 2), resultOf(3, 1)}));
}

void TestShared::replaceOnlyOverTheFileRead_data()
{
    QTest::addColumn<QByteArray>("read");  // the file the writer read; empty: none
    QTest::addColumn<QByteArray>("found"); // the file when it replaces; empty: none
    QTest::addColumn<bool>("sameFile");    // the one file, its bytes changed in place
    const QByteArray tomFile = "Ton niveau :\n1\n" + resultsHeading + "\n" + resultOf(1, 4) + "\n";
    QTest::addRow("put in its place") << tomFile << tomFile + resultOf(1, 5) + "\n" << false;
    QTest::addRow("written in place") << tomFile << tomFile + resultOf(1, 5) + "\n" << true;
    QTest::addRow("removed") << tomFile << QByteArray() << false;
    QTest::addRow("made where there was none") << QByteArray() << tomFile << false;
}

// What the care actions and the recordings put in place is written only over
// the file they read: anything else is left as it is, and said.
void TestShared::replaceOnlyOverTheFileRead()
{
    QFETCH(QByteArray, read);
    QFETCH(QByteArray, found);
    QFETCH(bool, sameFile);
    QTemporaryDir dir;
    const QString dataDir = dir.path() + u'/';
    const QString path = players::pupilPath(dataDir, tom);
    const auto put = [&](const QByteArray &bytes, bool inPlace) {
        QFile file(inPlace ? path : path + QStringLiteral(".new"));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
                file.write(bytes) == bytes.size());
        file.close();
        if (!inPlace)
            QVERIFY(::rename(QFile::encodeName(file.fileName()).constData(),
                             QFile::encodeName(path).constData()) == 0);
    };
    if (!read.isEmpty())
        put(read, false);
    const players::DirectoryLock lock(dataDir);
    const players::Original original = players::readOriginal(path);
    QCOMPARE(original.identity.has_value(), !read.isEmpty());
    if (found.isEmpty())
        QVERIFY(QFile::remove(path) || read.isEmpty());
    else
        put(found, sameFile);

    const QString error =
        failureOf([&] { players::replaceFile(lock, path, original, {QByteArrayView("new\n")}); });
    QVERIFY2(error.startsWith(QStringLiteral("Impossible d'enregistrer le fichier ") +
                              players::quoted(path)) &&
                 error.contains(QStringLiteral("un autre ordinateur")),
             qPrintable(error));
    QCOMPARE(QFileInfo::exists(path), !found.isEmpty());
    if (!found.isEmpty())
        QCOMPARE(players::readFile(path), found);
    QCOMPARE(QDir(lock.directory()).entryList(QDir::Files | QDir::Hidden),
             QStringList{"dossier.lock"});
}

// Each writer's temporary file has a name of its own: those of programs
// killed half way would pile up in the lock directory.
void TestShared::leftoversOfStoppedWritersGoAfterADay()
{
    QTemporaryDir dir;
    const QString dataDir = dir.path() + u'/';
    const QString lockDir = players::DirectoryLock(dataDir).directory() + u'/';
    for (const char *name : {"enregistrement-old", "enregistrement-new", "enregistrement.tmp"}) {
        QFile file(lockDir + QLatin1String(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        if (file.fileName() != lockDir + QStringLiteral("enregistrement-new"))
            QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(-25 * 3600),
                                     QFileDevice::FileModificationTime));
    }
    players::recordResult(dataDir, tom, 1, resultOf(1, 3));
    QCOMPARE(QDir(lockDir).entryList(QDir::Files | QDir::Hidden),
             (QStringList{"dossier.lock", "enregistrement-new"}));
}

void TestShared::teacherAsRootLeavesFolderToPupils_data()
{
    QTest::addColumn<int>("folderMode");
    QTest::addRow("the pupils' own folder") << 0755;
    QTest::addRow("a setgid class folder") << 02775;
}

// The teacher's window run as root made its lock directory root's, 0755, and
// the file it repaired root's: every recording of the pupils' account failed
// then with "Permission non accordée".
void TestShared::teacherAsRootLeavesFolderToPupils()
{
    QFETCH(int, folderMode);
    if (::geteuid() != 0)
        QSKIP("needs root, to give the folder to another account and act as root on it");
    QTemporaryDir root;
    QVERIFY(::chmod(QFile::encodeName(root.path()).constData(), 0755) == 0);
    const QString dataDir = root.path() + QStringLiteral("/eleves/");
    const QByteArray encoded = QFile::encodeName(dataDir);
    const QString path = players::pupilPath(dataDir, tom);
    QVERIFY(QDir().mkpath(dataDir));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly) &&
            file.write("Ton niveau :\nquatre\n" + resultsHeading + "\n") > 0);
    file.close();
    for (const QString &entry : {dataDir, path})
        QVERIFY(::chown(QFile::encodeName(entry).constData(), pupils, pupils) == 0);
    QVERIFY(::chmod(encoded.constData(), mode_t(folderMode)) == 0);
    QVERIFY(::chmod(QFile::encodeName(path).constData(), 0644) == 0);

    // The teacher, as root, repairs Tom's level.
    players::setPupilLevel(players::seePupil(dataDir, tom), 4);
    const bool groupWrites = folderMode & S_IWGRP;
    const mode_t fileMode = groupWrites ? 0664 : 0644;
    const QString lockDir = dataDir + QStringLiteral(".verrous");
    QCOMPARE(ownedOf(lockDir), (Owned{pupils, pupils, mode_t((groupWrites ? 02775 : 0755))}));
    const QStringList locks = QDir(lockDir).entryList(QDir::Files | QDir::Hidden);
    QCOMPARE(locks.size(), 2); // the directory's and Tom's own
    for (const QString &lock : locks)
        QCOMPARE(ownedOf(lockDir + u'/' + lock), (Owned{pupils, pupils, fileMode}));
    QCOMPARE(ownedOf(path), (Owned{pupils, pupils, fileMode}));

    // The pupils' account records a series for Tom and registers Léa.
    const QString recorderCopy = copyRunnableByAll(QStringLiteral(RECORDER), root.path());
    QVERIFY(!recorderCopy.isEmpty());
    for (const QString &name : {tom, lea}) {
        QProcess recorder;
        recorder.setChildProcessModifier([] {
            if (::setgroups(0, nullptr) != 0 || ::setgid(pupils) != 0 || ::setuid(pupils) != 0)
                ::_exit(3);
        });
        recorder.start(recorderCopy, {dataDir, name, QStringLiteral("4"), QStringLiteral("7"),
                                      QStringLiteral("1")});
        QVERIFY2(recorder.waitForFinished(30000), qPrintable(recorder.errorString()));
        QVERIFY2(recorder.exitStatus() == QProcess::NormalExit && recorder.exitCode() == 0,
                 recorder.readAllStandardError().constData());
    }
    QCOMPARE(players::readLines(path),
             (players::Lines{players::levelHeading, "4", resultsHeading, resultOf(4, 7)}));
    QCOMPARE(ownedOf(players::pupilPath(dataDir, lea)).uid, pupils);
}

QTEST_GUILESS_MAIN(TestShared)
#include "tst_shared.moc"
