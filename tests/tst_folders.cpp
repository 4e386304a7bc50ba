// Folders of another account that the teacher's account cannot read, and
// the end of the year: the class archived, then its files trashed.
#include "bilan_support.h"
#include "failure.h"
#include "otheraccount.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <grp.h>
#include <sys/stat.h>

class TestFolders : public QObject
{
    Q_OBJECT

private slots:
    void homeOfAnotherAccountSaysWhyAndTheFix();
};

namespace {
using bilantest::Run;
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The command run as that account, from a child that gives up root.
Run runBilanAs(const passwd &account, const QString &home, const QStringList &arguments)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home);
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(home);
    const uid_t uid = account.pw_uid;
    const gid_t gid = account.pw_gid;
    process.setChildProcessModifier([uid, gid] {
        if (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0)
            ::_exit(99);
    });
    process.start(QStringLiteral(BILAN_COMMAND), arguments);
    Run run;
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit)
        return run;
    run.exitCode = process.exitCode();
    run.out = process.readAllStandardOutput();
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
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

QTEST_MAIN(TestFolders)
#include "tst_folders.moc"
