// SPDX-FileCopyrightText: 2026-2027 Tivrel
// SPDX-License-Identifier: GPL-3.0-or-later
// Where the pupils' files live, and what the error report says when a file
// or the lock of their directory cannot be written.
#include "engine/errors.h"
#include "failureof.h"
#include "players/failure.h"
#include "players/home.h"
#include "players/store.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <locale.h>
#include <optional>
#include <pwd.h>
#include <sys/fsuid.h>
#include <unistd.h>

namespace {

// Built from the password database, not from HOME, so the tests get the expected directory
// independently of the environment they make up. The result ends in a slash. An account without an
// entry gives a null string, which the caller must check.
QString accountHome()
{
    const passwd *account = ::getpwuid(::getuid());
    return account ? QFile::decodeName(account->pw_dir) + u'/' : QString();
}

// newlocale builds a separate locale object and leaves the process locale alone, so asking has no
// effect on the other tests. It gives a null handle when the system has no fr_FR.UTF-8 messages.
bool frenchLocaleInstalled()
{
    const locale_t french = ::newlocale(LC_MESSAGES_MASK, "fr_FR.UTF-8", locale_t(nullptr));
    if (french)
        ::freelocale(french);
    return french;
}

const QString lea = QStringLiteral("Léa");
const QByteArray line = "5-3-12 -> Niveau 1 : 12 points.";

} // namespace

// Qt Test runs each private slot as a test. A slot named with _data fills a table first, and its
// partner then runs once per row, reading the columns with QFETCH. Every test builds its own
// environment or temporary directory, so none depends on what an earlier one left behind.
class TestHome : public QObject
{
    Q_OBJECT
private slots:
    void homeDirectory_data();
    void homeDirectory();
    void dataDirectoryHasSingleSeparators_data();
    void dataDirectoryHasSingleSeparators();
    void missingHomeIsReportedNotCreated_data();
    void missingHomeIsReportedNotCreated();
    void systemErrorsAreFrench();
    void lockFailureNamesLockDirectoryAndReason_data();
    void lockFailureNamesLockDirectoryAndReason();
};

void TestHome::homeDirectory_data()
{
    using Value = std::optional<QString>;
    QTest::addColumn<Value>("home");
    QTest::addColumn<Value>("temp");
    QTest::addColumn<QString>("expected"); // empty: the account's home

    // A variable that is missing and one that is set to an empty string are separate cases here,
    // which is why the columns hold optionals: unset is never inserted into the environment, while
    // Value("") is inserted as empty.
    const Value unset;
    QTest::addRow("HOME without slash") << Value("/Users/lea") << Value("/t") << "/Users/lea/";
    QTest::addRow("HOME with slash") << Value("/Users/lea/") << unset << "/Users/lea/";
    // The shared temporary directory let another account make the data
    // directory first, then read or feed the pupils' files.
    QTest::addRow("HOME unset, TEMP set") << unset << Value("/var/t") << QString();
    QTest::addRow("HOME empty, TEMP set") << Value("") << Value("/var/t") << QString();
    QTest::addRow("nothing set") << unset << unset << QString();
}

void TestHome::homeDirectory()
{
    QFETCH(std::optional<QString>, home);
    QFETCH(std::optional<QString>, temp);
    QFETCH(QString, expected);
    QProcessEnvironment environment;
    if (home)
        environment.insert(QStringLiteral("HOME"), *home);
    for (const char *name : {"TEMP", "TMP"})
        if (temp)
            environment.insert(QString::fromLatin1(name), *temp);
    // The table cannot name the account's home, since it differs from machine to machine, so an
    // empty cell is filled in while the test runs.
    if (expected.isEmpty()) {
        expected = accountHome();
        QVERIFY2(!expected.isEmpty(), "this account has no entry in the password database");
        // If the account's own home lay below the temporary directory of the row, the comparison
        // could not tell which of the two was taken.
        if (temp)
            QVERIFY(!expected.startsWith(*temp));
    }
    QCOMPARE(players::homeDirectory(environment), expected);
}

void TestHome::dataDirectoryHasSingleSeparators_data()
{
    QTest::addColumn<QString>("home");
    QTest::addColumn<QString>("expected");
    QTest::addRow("home with slash") << "/Users/lea/"
                                     << "/Users/lea/Apps_Tivrel/Eleves/ZEKO1/";
    QTest::addRow("home without slash") << "/Users/lea"
                                        << "/Users/lea/Apps_Tivrel/Eleves/ZEKO1/";
    // Doubled separators inside the given home are folded as well as the one at the join:
    // "/srv//lea//" has to come back as "/srv/lea/" before the sub-path.
    QTest::addRow("doubled in home") << "/srv//lea//"
                                     << "/srv/lea/Apps_Tivrel/Eleves/ZEKO1/";
    QTest::addRow("root") << "/"
                          << "/Apps_Tivrel/Eleves/ZEKO1/";
}

// Error reports showed ".../home//Apps_Tivrel": every path built from the
// data directory carried the doubled separator.
void TestHome::dataDirectoryHasSingleSeparators()
{
    QFETCH(QString, home);
    QFETCH(QString, expected);
    QCOMPARE(players::dataDirectory(home), expected);
}

void TestHome::missingHomeIsReportedNotCreated_data()
{
    QTest::addColumn<QString>("home");  // below a throwaway directory
    QTest::addColumn<QString>("error"); // empty: made without a word
    QTest::addRow("missing home") << "nonexistent/x/"
                                  << "n'existe pas";
    QTest::addRow("home is a file") << "file/"
                                    << "n'est pas un dossier";
    QTest::addRow("existing home") << "lea/" << QString();
}

// With HOME=/nonexistent/x the program made that whole path, as if a home
// could be made up; only the data sub-path below a real home is made.
void TestHome::missingHomeIsReportedNotCreated()
{
    QFETCH(QString, home);
    QFETCH(QString, error);
    QTemporaryDir dir;
    // The directory "lea" and the plain file "file" are made for every row. The rows differ just
    // in which of them, or which missing path, is then passed as the home.
    QVERIFY(QDir(dir.path()).mkdir("lea"));
    QFile file(dir.filePath("file"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    const QString path = dir.path() + u'/' + home;

    const QString message = failureOf([&] { players::makeDataDirectory(path); });
    if (error.isEmpty()) {
        QCOMPARE(message, QString());
        QVERIFY(QFileInfo(players::dataDirectory(path)).isDir());
        return;
    }
    QVERIFY2(message.contains(error), qPrintable(message));
    QVERIFY2(message.contains(players::quoted(path)), qPrintable(message));
    // The listing is sorted by name by default, so it can be compared as a list. Anything beyond
    // the two entries made above would mean that part of the missing home had been created.
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             (QStringList{"file", "lea"}));
    // An empty home must fail too, or the data sub-path would be made relative to something nobody
    // chose.
    QCOMPARE(failureOf([] { players::makeDataDirectory(QString()); }).isEmpty(), false);
}

// The window and the report showed the system's reasons in English.
void TestHome::systemErrorsAreFrench()
{
    if (!frenchLocaleInstalled())
        QSKIP("no French locale on this system (tools/dev makes fr_FR.UTF-8)");
    QCOMPARE(players::systemError(ENOENT), QStringLiteral("Aucun fichier ou dossier de ce type"));
    QCOMPARE(players::systemError(EACCES), QStringLiteral("Permission non accordée"));
    QCOMPARE(players::systemError(ENOSPC),
             QStringLiteral("Aucun espace disponible sur le périphérique"));
}

void TestHome::lockFailureNamesLockDirectoryAndReason_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("named"); // below the data directory
    QTest::addColumn<int>("reason");
    // Every recording blamed the pupil's file, whose permissions were fine.
    QTest::addRow("lock directory of another account") << "foreign"
                                                       << ".verrous" << EACCES;
    // The lock that could not be made gave no reason.
    QTest::addRow("lock directory is a file") << "file"
                                              << ".verrous/dossier.lock" << ENOTDIR;
    QTest::addRow("no data directory") << "missing"
                                       << ".verrous" << ENOENT;
}

void TestHome::lockFailureNamesLockDirectoryAndReason()
{
    QFETCH(QString, kind);
    QFETCH(QString, named);
    QFETCH(int, reason);
    QTemporaryDir home;
    const QString dataDir = players::dataDirectory(home.path());
    if (kind != "missing")
        players::makeDataDirectory(home.path());
    const QString lockDir = dataDir + ".verrous";
    if (kind == "foreign") {
        players::PupilStore(dataDir).create(lea, {"Ton niveau :", "1"});
        QVERIFY(
            QFile::setPermissions(lockDir + "/dossier.lock", QFile::ReadOwner | QFile::ReadOther));
        QVERIFY(QFile::setPermissions(lockDir, QFile::ReadOwner | QFile::ExeOwner |
                                                   QFile::ReadOther | QFile::ExeOther));
        // Another account's folder: the administrator may write anywhere,
        // so act as nobody, for whom the rest stays open.
        QVERIFY(QFile::setPermissions(dataDir + lea, QFile::ReadOther | QFile::WriteOther |
                                                         QFile::ReadOwner | QFile::WriteOwner));
        for (QString dir = QDir::cleanPath(dataDir); dir.startsWith(home.path());
             dir = QFileInfo(dir).path())
            QVERIFY(QFile::setPermissions(dir, QFile::Permissions(0x7777)));
    } else if (kind == "file") {
        QFile file(lockDir);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    const bool asNobody = kind == "foreign" && ::geteuid() == 0;
    if (asNobody) {
        ::setfsgid(65534);
        ::setfsuid(65534);
    }
    const QString message = failureOf([&] { players::PupilStore(dataDir).record(lea, 2, line); });
    if (asNobody) {
        ::setfsuid(0);
        ::setfsgid(0);
    }

    QVERIFY2(
        message.contains(players::quoted(dataDir + named) + " : " + players::systemError(reason)),
        qPrintable(message));
    QVERIFY2(!message.contains(players::quoted(dataDir + lea)), qPrintable(message));
    QVERIFY2(!message.contains("//"), qPrintable(message));
}

QTEST_GUILESS_MAIN(TestHome)
#include "tst_home.moc"
