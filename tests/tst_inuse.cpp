// SPDX-FileCopyrightText: 2026-2027 Tivrel
// SPDX-License-Identifier: GPL-3.0-or-later
// The playing lock between the pupils' program and the teacher's care, in
// two programs, on one account or two: a pupil loaded in one is held, or the
// care refuses; it never acts on a pupil who may be playing.
#include "failureof.h"
#include "players/store.h"
#include "players/store/care.h"
#include "players/store/filestore.h"
#include "players/store/inuse.h"
#include "players/store/pupilfile.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString lea = QStringLiteral("Léa");
const QString renamed = QStringLiteral("Léa B");
const QByteArray leaFile = "Ton niveau :\n3\nTes résultats :\n"
                           "1-9-26 -> Niveau 2 : 11 points.\n";
// The account "nobody": a pupil or a teacher logged in on another account.
const QString otherAccount = QStringLiteral("65534");

QByteArray contentOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Where the teacher's care or the pupil runs.
enum class Where { Here, OtherAccount };

// What stands in the lock directory before the pupil is loaded.
enum class Setup {
    TeachersMoment,       // the care holds the pupil's lock while the pupil loads
    LockFileOfOther,      // the pupil's lock file, made read-only by another account
    LockDirectoryOfOther, // a lock directory where this account can make no file
};

// The second program, started and running.
std::unique_ptr<QProcess> startSecond(const QStringList &arguments, Where where)
{
    auto process = std::make_unique<QProcess>();
    process->setProgram(QStringLiteral(SECOND_PROGRAM));
    process->setArguments(where == Where::OtherAccount
                              ? QStringList{QStringLiteral("--uid"), otherAccount} + arguments
                              : arguments);
    process->start();
    return process;
}

// Waits for the second program's first line.
QByteArray firstLine(QProcess &process)
{
    QByteArray line;
    while (!line.contains('\n') && process.waitForReadyRead(30000))
        line += process.readAllStandardOutput();
    return line.trimmed();
}

} // namespace

class TestInUse : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void playingLockHoldsOrCareRefuses_data();
    void playingLockHoldsOrCareRefuses();

private:
    // The teacher's rename of Léa, here or in the second program; its
    // refusal, empty when it went through.
    QString renameLea(Where teacher);

    std::unique_ptr<QTemporaryDir> home;
    QString dir;
};

void TestInUse::init()
{
    // Under /tmp, which every account may cross: the other account must
    // reach the class folder.
    home = std::make_unique<QTemporaryDir>(QStringLiteral("/tmp/tst_inuse-XXXXXX"));
    QVERIFY(home->isValid());
    dir = home->path() + QStringLiteral("/Eleves/");
    QVERIFY(QDir().mkpath(dir));
    // A class folder shared by a group, as the two accounts' is.
    QCOMPARE(::chmod(QFile::encodeName(home->path()).constData(), 0755), 0);
    QCOMPARE(::chmod(QFile::encodeName(dir).constData(), 0777), 0);
    QFile file(dir + lea);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(leaFile), leaFile.size());
}

QString TestInUse::renameLea(Where teacher)
{
    if (teacher == Where::Here)
        return failureOf(
            [&] { players::PupilStore::rename(players::PupilStore(dir).see(lea), renamed); });
    const auto care = startSecond({QStringLiteral("rename"), dir, lea, renamed}, teacher);
    if (!care->waitForFinished(30000))
        return QStringLiteral("the second program did not end");
    const QString said = QString::fromUtf8(care->readAllStandardOutput()).trimmed();
    if (care->exitCode() != 0 && said.isEmpty())
        return QString::fromUtf8(care->readAllStandardError());
    return said;
}

void TestInUse::playingLockHoldsOrCareRefuses_data()
{
    QTest::addColumn<Setup>("setup");
    QTest::addColumn<std::optional<Where>>("pupil"); // none: nobody plays Léa
    QTest::addColumn<Where>("teacher");
    QTest::addColumn<QString>("refusal");
    const QString playing = QStringLiteral("joue en ce moment dans une autre fenêtre");
    QTest::addRow("pupil loaded during the teacher's moment")
        << Setup::TeachersMoment << std::optional(Where::Here) << Where::Here << playing;
    QTest::addRow("pupil on a lock file of another account")
        << Setup::LockFileOfOther << std::optional(Where::OtherAccount) << Where::Here << playing;
    QTest::addRow("pupil who can make no lock file")
        << Setup::LockDirectoryOfOther << std::optional(Where::OtherAccount) << Where::Here
        << QStringLiteral("sans que son nom ait pu");
    QTest::addRow("teacher on a lock file of another account")
        << Setup::LockFileOfOther << std::optional(Where::Here) << Where::OtherAccount << playing;
    QTest::addRow("teacher who can make no lock file")
        << Setup::LockDirectoryOfOther << std::optional<Where>() << Where::OtherAccount
        << QStringLiteral("On ne peut pas savoir si");
}

// The pupils' program held nothing when its lock was taken at that moment
// or its lock file was another account's, and the teacher's care skipped its
// check when it could not open the lock file: the teacher renamed a playing
// Léa, her series went into a new "Léa" and her history into the renamed one.
void TestInUse::playingLockHoldsOrCareRefuses()
{
    QFETCH(Setup, setup);
    QFETCH(std::optional<Where>, pupil);
    QFETCH(Where, teacher);
    QFETCH(QString, refusal);
    if (pupil == Where::OtherAccount || teacher == Where::OtherAccount) {
        if (::geteuid() != 0)
            QSKIP("another account is needed: run as root to let the second program become one");
        const auto probe = startSecond({}, Where::OtherAccount);
        if (!probe->waitForFinished(30000) || probe->exitCode() != 0)
            QSKIP("the second program cannot become another account here");
    }

    // What the teacher's account left in the lock directory.
    const QString locks = dir + QString::fromUtf16(players::lockDirectory);
    {
        const players::DirectoryLock made(dir);
    }
    if (setup == Setup::LockFileOfOther) {
        QCOMPARE(::chmod(QFile::encodeName(locks).constData(), 0777), 0);
        QFile lock(players::playingLockPath(dir, lea));
        QVERIFY(lock.open(QIODevice::WriteOnly));
        lock.close();
        QCOMPARE(::chmod(QFile::encodeName(lock.fileName()).constData(), 0644), 0);
    } else {
        QCOMPARE(::chmod(QFile::encodeName(locks).constData(), 0755), 0);
        QCOMPARE(::chmod(QFile::encodeName(locks + "/dossier.lock").constData(), 0644), 0);
    }

    std::optional<players::PupilInUse> playingHere;
    std::unique_ptr<QProcess> playingThere;
    if (setup == Setup::TeachersMoment) {
        const auto moment = startSecond({QStringLiteral("hold"), dir, lea, "300"}, Where::Here);
        QCOMPARE(firstLine(*moment), QByteArray("tenu"));
        playingHere.emplace(dir, lea);
        QVERIFY(moment->waitForFinished(30000));
        QCOMPARE(moment->exitCode(), 0);
    } else if (pupil == Where::Here) {
        playingHere.emplace(dir, lea);
    } else if (pupil == Where::OtherAccount) {
        playingThere = startSecond({QStringLiteral("play"), dir, lea}, *pupil);
        QCOMPARE(firstLine(*playingThere), QByteArray("joue"));
    }

    const QString why = renameLea(teacher);
    QVERIFY2(why.contains(refusal), qPrintable(why));
    QVERIFY2(why.contains(QStringLiteral("Rien n'a été changé")), qPrintable(why));
    QCOMPARE(contentOf(dir + lea), leaFile);
    QVERIFY(!QFile::exists(dir + renamed));
    if (!pupil)
        return;

    // Once the pupil is let go, the same care goes through.
    playingHere.reset();
    if (playingThere) {
        playingThere->closeWriteChannel();
        QVERIFY(playingThere->waitForFinished(30000));
        QCOMPARE(playingThere->exitCode(), 0);
    }
    QCOMPARE(renameLea(teacher), QString());
    QCOMPARE(contentOf(dir + renamed), leaFile);
}

QTEST_GUILESS_MAIN(TestInUse)
#include "tst_inuse.moc"
