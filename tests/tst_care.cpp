// Looking after the pupils' files for the teacher: every change keeps the
// history, and every refusal leaves the files exactly as they were.
#include "care.h"
#include "errors.h"
#include "filesizelimit.h"
#include "pupilfile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

using players::Lines;

namespace {

const QByteArray leaFile = "Ton niveau :\n3\nTes r\xc3\xa9sultats :\n"
                           "1-9-26 -> Niveau 2 : 11 points.\n2-9-26 -> Niveau 3 : 4 points.\n";

QByteArray contentOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

void put(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(bytes), bytes.size());
}

QString failureOf(const std::function<void()> &call)
{
    try {
        call();
    } catch (const FileError &e) {
        return e.message();
    }
    return {};
}

enum class Action { Rename, Level, Remove };

void act(Action action, const players::SeenPupil &pupil)
{
    switch (action) {
    case Action::Rename:
        players::renamePupil(pupil, QStringLiteral("L\u00e9a B"));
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

private:
    std::unique_ptr<QTemporaryDir> home;
    QString dir;
};

void TestCare::init()
{
    home = std::make_unique<QTemporaryDir>();
    QVERIFY(home->isValid());
    qputenv("HOME", home->path().toLocal8Bit());
    qputenv("XDG_DATA_HOME", (home->path() + "/share").toLocal8Bit());
    dir = home->path() + QStringLiteral("/Eleves/");
    QVERIFY(QDir().mkpath(dir));
    put(dir + QStringLiteral("L\u00e9a"), leaFile);
    put(dir + QStringLiteral("Tom"), "Ton niveau :\n1\nTes r\xc3\xa9sultats :\n");
}

void TestCare::renameRefusals_data()
{
    QTest::addColumn<QString>("newName");
    QTest::addColumn<QString>("refusal"); // a part of the message; empty: renamed
    QTest::addRow("typo mended") << QStringLiteral("L\u00e9a B") << QString();
    QTest::addRow("empty") << QString() << QStringLiteral("vide");
    QTest::addRow("slash") << QStringLiteral("L\u00e9a/B") << QStringLiteral("barre oblique");
    QTest::addRow("existing") << QStringLiteral("Tom") << QStringLiteral("d\u00e9j\u00e0 un");
    QTest::addRow("look-alike") << QStringLiteral(" Tom") << QStringLiteral("se lit comme");
    QTest::addRow("look-alike of itself") << QStringLiteral(" L\u00e9a") << QString();
    QTest::addRow("line end") << QStringLiteral("L\u00e9a\nB") << QStringLiteral("retour");
}

void TestCare::renameRefusals()
{
    QFETCH(QString, newName);
    QFETCH(QString, refusal);
    const QString lea = QStringLiteral("L\u00e9a");
    const QString why =
        failureOf([&] { players::renamePupil(players::seePupil(dir, lea), newName); });
    if (refusal.isEmpty()) {
        QCOMPARE(why, QString());
        QCOMPARE(contentOf(dir + newName), leaFile);
        QVERIFY(contentOf(dir + lea) != leaFile);
    } else {
        QVERIFY2(why.contains(refusal), qPrintable(why));
        QCOMPARE(contentOf(dir + lea), leaFile);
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
    const QByteArray results = "Tes r\xc3\xa9sultats :\n";
    QTest::addRow("level set") << leaFile << 7 << head + "7\n" + results + history;
    QTest::addRow("level 16") << leaFile << 16 << head + "16\n" + results + history;
    QTest::addRow("level 0 refused") << leaFile << 0 << QByteArray();
    QTest::addRow("level 17 refused") << leaFile << 17 << QByteArray();
    QTest::addRow("junk level repaired")
        << head + "tr\xc3\xa8s bien\n" + results + history << 3 << head + "3\n" + results + history;
    QTest::addRow("empty level line repaired")
        << head + "\n" + results + history << 3 << head + "3\n" + results + history;
    QTest::addRow("level line missing")
        << head + results + history << 3 << head + "3\n" + results + history;
    QTest::addRow("a result in the level's place is kept")
        << head + history << 2 << head + "2\n" + results + history;
    QTest::addRow("CRLF and an open last line")
        << QByteArray("Ton niveau :\r\n3\r\nTes r\xc3\xa9sultats :\r\n1-9-26 -> Niveau 2 : 11 "
                      "points.")
        << 4 << head + "4\n" + results + "1-9-26 -> Niveau 2 : 11 points.\n";
    QTest::addRow("no heading at all, every line kept")
        << QByteArray("bonjour\n1-9-26 -> Niveau 2 : 11 points.\n") << 2
        << head + "2\n" + results + "bonjour\n1-9-26 -> Niveau 2 : 11 points.\n";
}

void TestCare::setLevelKeepsHistory()
{
    QFETCH(QByteArray, before);
    QFETCH(int, level);
    QFETCH(QByteArray, after);
    const QString path = dir + QStringLiteral("L\u00e9a");
    put(path, before);
    const QString why = failureOf(
        [&] { players::setPupilLevel(players::seePupil(dir, QStringLiteral("L\u00e9a")), level); });
    if (after.isEmpty()) {
        QVERIFY(why.contains(QStringLiteral("1 \u00e0 16")));
        QCOMPARE(contentOf(path), before);
    } else {
        QCOMPARE(why, QString());
        QCOMPARE(contentOf(path), after);
        QCOMPARE(players::joinLines(players::repairedLines(players::splitLines(before), level)),
                 after);
    }
    // Nothing is left behind in the data directory.
    QCOMPARE(QDir(dir).entryList(QDir::Files | QDir::NoDotAndDotDot).size(), 2);
}

void TestCare::removeGoesToTrash()
{
    const QString lea = QStringLiteral("L\u00e9a");
    QCOMPARE(failureOf([&] { players::removePupil(players::seePupil(dir, lea)); }), QString());
    QVERIFY(!QFile::exists(dir + lea));
    QCOMPARE(contentOf(home->path() + QStringLiteral("/share/Trash/files/") + lea), leaFile);
    QVERIFY(QFile::exists(home->path() + QStringLiteral("/share/Trash/info/") + lea +
                          QStringLiteral(".trashinfo")));
}

void TestCare::fullDiskKeepsTheFile()
{
    const QString lea = QStringLiteral("L\u00e9a");
    QString why;
    {
        const FileSizeLimit full(40);
        why = failureOf([&] { players::setPupilLevel(players::seePupil(dir, lea), 4); });
    }
    QVERIFY2(why.contains(QStringLiteral("Impossible")), qPrintable(why));
    QCOMPARE(contentOf(dir + lea), leaFile);
    QCOMPARE(QDir(dir).entryList(QDir::Files).size(), 2);
}

void TestCare::unsafeActionsAreRefused_data()
{
    QTest::addColumn<Action>("action");
    QTest::addColumn<QString>("fault");
    const QList<std::pair<const char *, Action>> actions{
        {"rename", Action::Rename}, {"level", Action::Level}, {"remove", Action::Remove}};
    for (const auto &[name, action] : actions) {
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
    const QString lea = QStringLiteral("L\u00e9a");
    const players::SeenPupil seen = players::seePupil(dir, lea);
    std::optional<players::PupilInUse> playing;
    QByteArray expected = leaFile;
    QString where = dir + lea;
    if (fault == u"playing") {
        playing.emplace(dir, lea);
    } else if (fault == u"changed") {
        expected += "3-9-26 -> Niveau 3 : 6 points.\n";
        put(where, expected);
    } else {
        where = dir + QStringLiteral("Lea");
        QVERIFY(QFile::rename(dir + lea, where));
    }
    const QString why = failureOf([&] { act(action, seen); });
    QVERIFY2(why.contains(fault == u"playing"
                              ? QStringLiteral("joue en ce moment")
                              : QStringLiteral("Rien n'a \u00e9t\u00e9 chang\u00e9")),
             qPrintable(why));
    QCOMPARE(contentOf(where), expected);
    QCOMPARE(QDir(dir).entryList(QDir::Files).size(), 2);
    QVERIFY(!QDir(home->path() + QStringLiteral("/share/Trash/files")).exists() ||
            QDir(home->path() + QStringLiteral("/share/Trash/files")).isEmpty());
    // Once the game is over, the same action goes through.
    if (fault == u"playing") {
        playing.reset();
        QCOMPARE(failureOf([&] { act(action, seen); }), QString());
        QVERIFY(contentOf(dir + lea) != leaFile);
    }
}

QTEST_GUILESS_MAIN(TestCare)
#include "tst_care.moc"
