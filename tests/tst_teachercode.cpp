// SPDX-FileCopyrightText: 2026-2027 Tivrel
// SPDX-License-Identifier: GPL-3.0-or-later
// The teacher's code in front of the class's window: chosen at first use,
// asked at each opening, a growing wait after wrong tries that survives the
// window's closing, the reset by deleting its file, and only a hash kept.
#include "teacher/codegate.h"
#include "teacher/teachercode.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace std::chrono_literals;
using teacher::TeacherCode;

namespace {

// Types the answers in turn (nothing once they run out: the teacher gives
// up), and moves the clock on by each wait instead of waiting, unless the
// teacher quits during the wait.
struct FakeCodeDialogs : teacher::CodeDialogs
{
    QList<std::optional<QString>> answers;
    QDateTime *clock = nullptr;
    bool quitWaiting = false;
    QStringList asked;
    QStringList told;
    QList<std::chrono::milliseconds> waits;

    std::optional<QString> askCode(QWidget *, const QString &text) override
    {
        asked.append(text);
        return answers.isEmpty() ? std::nullopt : answers.takeFirst();
    }
    void inform(QWidget *, const QString &text) override { told.append(text); }
    bool wait(QWidget *, const QString &why, std::chrono::milliseconds wait) override
    {
        told.append(why);
        waits.append(wait);
        if (quitWaiting)
            return false;
        *clock = clock->addMSecs(wait.count());
        return true;
    }
};

const QString rightCode = QStringLiteral("tableau7");

} // namespace

class TstTeacherCode : public QObject
{
    Q_OBJECT

    QTemporaryDir config;
    QDateTime now{QDate(2027, 1, 4), QTime(8, 30), Qt::UTC};
    FakeCodeDialogs dialogs;

    QString fileName() const { return config.filePath(QStringLiteral("code-enseignant.conf")); }
    TeacherCode code()
    {
        return TeacherCode(fileName(), [this] { return now; });
    }
    // The window's opening with these answers typed.
    bool open(const QList<std::optional<QString>> &answers, bool quitWaiting = false)
    {
        dialogs = FakeCodeDialogs{};
        dialogs.clock = &now;
        dialogs.quitWaiting = quitWaiting;
        dialogs.answers = answers;
        TeacherCode gate = code();
        return teacher::unlock(gate, dialogs);
    }
    void chooseRightCode()
    {
        TeacherCode gate = code();
        QVERIFY(gate.choose(rightCode));
    }

private slots:
    void initTestCase()
    {
        qputenv("HOME", config.path().toLocal8Bit());
        qunsetenv("XDG_CONFIG_HOME");
    }
    void init()
    {
        QFile::remove(fileName());
        now = QDateTime(QDate(2027, 1, 4), QTime(8, 30), Qt::UTC);
    }

    void firstUse_data()
    {
        QTest::addColumn<QList<std::optional<QString>>>("answers");
        QTest::addColumn<bool>("opens");
        QTest::addColumn<QStringList>("told");
        const std::optional<QString> none;
        const QString tooShort = QStringLiteral("Ce code est trop court : il faut au moins 6 "
                                                "caractères.");
        const QString mismatch = QStringLiteral("Les deux codes ne sont pas les mêmes : "
                                                "choisissez le code à nouveau.");
        QTest::addRow("typed twice")
            << QList{std::optional(rightCode), std::optional(rightCode)} << true << QStringList();
        QTest::addRow("too short, then chosen")
            << QList{std::optional(QStringLiteral("abc12")), std::optional(rightCode),
                     std::optional(rightCode)}
            << true << QStringList{tooShort};
        QTest::addRow("not the same twice, then chosen")
            << QList{std::optional(rightCode), std::optional(QStringLiteral("tableau8")),
                     std::optional(rightCode), std::optional(rightCode)}
            << true << QStringList{mismatch};
        QTest::addRow("not the same twice, then given up")
            << QList{std::optional(rightCode), std::optional(QStringLiteral("Tableau7"))} << false
            << QStringList{mismatch};
        QTest::addRow("given up at the second time")
            << QList{std::optional(rightCode), none} << false << QStringList();
    }
    // A code is kept only once typed the same twice and long enough; a
    // window given up keeps no code, so the next opening asks again.
    void firstUse()
    {
        QFETCH(QList<std::optional<QString>>, answers);
        QFETCH(bool, opens);
        QFETCH(QStringList, told);
        QCOMPARE(open(answers), opens);
        QCOMPARE(dialogs.told, told);
        QVERIFY(dialogs.asked.first().contains(u"Choisissez le code de l'enseignant"));
        QCOMPARE(code().isChosen(), opens);
        if (opens) {
            QVERIFY(open({rightCode}));
            QCOMPARE(dialogs.asked, QStringList{QStringLiteral("Code de l'enseignant :")});
            QVERIFY(dialogs.waits.isEmpty());
        }
    }

    // The chosen code opens and nothing else does: neither a near miss nor
    // the same letters in another case.
    void rightCodeOpensOthersDoNot()
    {
        chooseRightCode();
        QVERIFY(open({rightCode}));
        QVERIFY(dialogs.told.isEmpty());
        QVERIFY(!open({QStringLiteral("TABLEAU7")}));
        QCOMPARE(dialogs.told, QStringList{QStringLiteral("Ce n'est pas le bon code.")});
        QVERIFY(!open({QString()}));
    }

    // Each wrong try doubles the wait before the next one, up to a minute,
    // and the right code starts the count again.
    void wrongCodesWaitLongerEachTime()
    {
        chooseRightCode();
        QVERIFY(open({QStringLiteral("faux001"), QStringLiteral("faux002"),
                      QStringLiteral("faux003"), rightCode}));
        QCOMPARE(dialogs.waits, (QList<std::chrono::milliseconds>{1s, 2s, 4s}));
        QCOMPARE(dialogs.told, QStringList(3, QStringLiteral("Ce n'est pas le bon code.")));
        QVERIFY(open({QStringLiteral("faux004"), rightCode}));
        QCOMPARE(dialogs.waits, (QList<std::chrono::milliseconds>{1s}));

        QList<std::chrono::milliseconds> delays;
        for (int failures = 0; failures <= 9; ++failures)
            delays.append(teacher::delayAfter(failures));
        QCOMPARE(delays,
                 (QList<std::chrono::milliseconds>{0s, 1s, 2s, 4s, 8s, 16s, 32s, 60s, 60s, 60s}));
    }

    // Closing the window after wrong tries does not clear the wait: the next
    // opening waits what is left, and until then even the right code is
    // refused unchecked.
    void waitSurvivesReopening()
    {
        chooseRightCode();
        QVERIFY(!open({QStringLiteral("faux001"), QStringLiteral("faux002")}));
        QVERIFY(!open({QStringLiteral("faux003")}, true));
        QCOMPARE(dialogs.waits, (QList<std::chrono::milliseconds>{4s}));
        now = now.addMSecs(1500);
        QCOMPARE(code().timeToWait(), 2500ms);
        QCOMPARE(code().check(rightCode), TeacherCode::Check::TooSoon);

        QVERIFY(open({rightCode}));
        QCOMPARE(dialogs.waits, (QList<std::chrono::milliseconds>{2500ms}));
        QCOMPARE(dialogs.told, QStringList{QStringLiteral("Trop d'essais manqués.")});

        // A clock set back a day waits the delay, not a day more.
        QVERIFY(!open({QStringLiteral("faux004")}, true));
        now = now.addDays(-1);
        QCOMPARE(code().timeToWait(), 1s);
    }

    // The administrator's reset: the code's file deleted, the next opening
    // has a new code chosen and the old one no longer opens.
    void deletingTheFileResetsTheCode()
    {
        chooseRightCode();
        QVERIFY(!open({QStringLiteral("faux001")}));
        QVERIFY(QFile::remove(fileName()));
        QVERIFY(open({QStringLiteral("nouveau1"), QStringLiteral("nouveau1")}));
        QVERIFY(dialogs.waits.isEmpty());
        QVERIFY(dialogs.asked.first().contains(u"Choisissez"));
        QVERIFY(!open({rightCode}));
        QVERIFY(open({QStringLiteral("nouveau1")}));
    }

    // The file holds a salted Argon2id hash, never the code, and only its
    // owner may read it, also after a wrong try has rewritten it.
    void fileHoldsOnlyAHash()
    {
        const QString accented = QStringLiteral("Éléphant7");
        QVERIFY(open({accented, accented}));
        QVERIFY(!open({QStringLiteral("faux001")}));
        QFile file(fileName());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        QVERIFY(bytes.contains("$argon2id$"));
        QVERIFY(!bytes.contains(accented.toUtf8()));
        QVERIFY(!bytes.contains("phant7"));
        QVERIFY(!bytes.contains("faux001"));
        const auto readable =
            QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser;
        QCOMPARE(file.permissions(), readable);

        QSettings settings(fileName(), QSettings::IniFormat);
        const QString hash = settings.value(QStringLiteral("code/hash")).toString();
        QVERIFY(hash.startsWith(u"$argon2id$"));
        // A new salt each time: the same code never gives the same hash.
        QVERIFY(teacher::hashCode(accented) != hash);
        QVERIFY(teacher::codeMatches(hash, accented));
        QVERIFY(teacher::codeMatches(hash, accented.normalized(QString::NormalizationForm_D)));
    }

    // The file is where the README sends the administrator, in the account's
    // settings and not among the pupils' files.
    void codeFileIsTheAccountsSettings()
    {
        QCOMPARE(teacher::codeFileName(),
                 config.filePath(QStringLiteral(".config/calcul-mental/code-enseignant.conf")));
    }
};

QTEST_GUILESS_MAIN(TstTeacherCode)
#include "tst_teachercode.moc"
