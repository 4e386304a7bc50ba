// SPDX-FileCopyrightText: 2026-2027 Tivrel
// SPDX-License-Identifier: GPL-3.0-or-later
// The teacher's window over a class spread over computers: a name that
// several folders hold is asked about, shown as one child when the teacher
// says so, kept apart otherwise, and the answer is remembered.
#include "players/results.h"
#include "players/store.h"
#include "teacher/teacherwindow.h"

#include "bilan/reunite.h"
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

const QDate today(2027, 1, 8);

// Answers "la même élève ?" as told, and keeps what it was shown.
struct SameDialogs : teacher::TeacherDialogs
{
    std::optional<bool> same;
    QStringList questions;
    QList<QStringList> histories;
    std::optional<QString> newName;

    std::function<void()> whileConfirming;
    QStringList told;
    bool confirm(QWidget *, const QString &, const QString &) override
    {
        if (whileConfirming)
            whileConfirming();
        return true;
    }
    void inform(QWidget *, const QString &text) override { told.append(text); }
    std::optional<QString> askName(QWidget *, const QString &, const QString &) override
    {
        return newName;
    }
    std::optional<int> askLevel(QWidget *, const QString &, int) override { return {}; }
    QString saveFileName(QWidget *, const QString &, const QString &, const QString &) override
    {
        return {};
    }
    QString folder(QWidget *) override { return {}; }
    QString key;
    QString keyFolder(QWidget *) override { return key; }
    QString source;
    QString keySource(QWidget *) override { return source; }
    bool setUpPrinter(QWidget *, QPrinter &) override { return false; }
    std::optional<bool> askSamePupil(QWidget *, const QString &text,
                                     const QStringList &shown) override
    {
        questions.append(text);
        histories.append(shown);
        return same;
    }
};

} // namespace

class TestSamePupil : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> home;
    std::unique_ptr<QSettings> settings;
    SameDialogs dialogs;
    QStringList computers;

    // A computer's pupils' folder with these files.
    QString computer(const QString &label, const QMap<QString, QList<QByteArray>> &files)
    {
        const QString dir = home->filePath(label + QStringLiteral("/Apps_Tivrel/Eleves/ZEKO1/"));
        QDir().mkpath(dir);
        for (auto it = files.cbegin(); it != files.cend(); ++it) {
            QFile file(dir + it.key());
            if (!file.open(QIODevice::WriteOnly))
                qFatal("cannot write a fixture");
            for (const QByteArray &line : it.value())
                file.write(line + '\n');
        }
        computers.append(home->filePath(label));
        return dir;
    }

    static QList<QByteArray> file(const QByteArray &level, const QList<QByteArray> &results)
    {
        return QList<QByteArray>{players::levelHeading, level, players::resultsHeading} + results;
    }

    std::unique_ptr<teacher::TeacherWindow> openWindow()
    {
        teacher::TeacherServices services;
        services.today = [] { return today; };
        services.dialogs = &dialogs;
        services.ownDataDir = home->filePath(QStringLiteral("prof/Apps_Tivrel/Eleves/ZEKO1/"));
        services.extraDirs = computers;
        services.settings = settings.get();
        services.period = {QDate(2026, 9, 1), QDate(2027, 7, 6)};
        auto window = std::make_unique<teacher::TeacherWindow>(services);
        // The question comes once the window shows the class.
        QCoreApplication::processEvents();
        return window;
    }

    static QList<bilan::Pupil> rowsNamed(const teacher::TeacherWindow &window, const QString &name)
    {
        QList<bilan::Pupil> found;
        for (const teacher::ClassRow &row : window.model()->rows())
            if (row.pupil.name == name)
                found.append(row.pupil);
        return found;
    }

    // Léa played up to level 11 on one computer and started anew on the
    // other; Tom played on one only.
    void twoComputers()
    {
        computer(QStringLiteral("pc1"),
                 {{QStringLiteral("Léa"), file("11", {"4-1-27 -> Niveau 9 : 12 points.",
                                                      "4-1-27 -> Niveau 10 : 14 points."})},
                  {QStringLiteral("Tom"), file("2", {"4-1-27 -> Niveau 1 : 12 points."})}});
        computer(QStringLiteral("pc2"),
                 {{QStringLiteral("Léa"), file("2", {"5-1-27 -> Niveau 1 : 12 points."})}});
    }

private slots:
    void init()
    {
        home = std::make_unique<QTemporaryDir>();
        settings = std::make_unique<QSettings>(home->filePath(QStringLiteral("bilan.conf")),
                                               QSettings::IniFormat);
        dialogs = SameDialogs();
        computers.clear();
    }

    // "La même": one row with every series and the level she reached, and
    // the next opening asks nothing more.
    void sameChildIsOneRowAndRemembered()
    {
        twoComputers();
        dialogs.same = true;
        auto window = openWindow();
        QCOMPARE(dialogs.questions.size(), 1);
        QVERIFY2(dialogs.questions[0].contains(QStringLiteral("«\u00a0Léa\u00a0»")) ||
                     dialogs.questions[0].contains(QStringLiteral("« Léa »")),
                 qPrintable(dialogs.questions[0]));
        QVERIFY2(dialogs.questions[0].contains(QStringLiteral("la même élève")),
                 qPrintable(dialogs.questions[0]));
        // Both histories, side by side: first and last series, level.
        QCOMPARE(dialogs.histories[0].size(), 2);
        QVERIFY2(dialogs.histories[0][0].contains(QStringLiteral("Première série\u00a0: 4-1-27, "
                                                                 "niveau 9, 12 points")),
                 qPrintable(dialogs.histories[0][0]));
        QVERIFY2(dialogs.histories[0][0].contains(QStringLiteral("Niveau 11")),
                 qPrintable(dialogs.histories[0][0]));
        QVERIFY2(dialogs.histories[0][1].contains(QStringLiteral("Dernière série\u00a0: 5-1-27, "
                                                                 "niveau 1, 12 points")),
                 qPrintable(dialogs.histories[0][1]));

        const QList<bilan::Pupil> lea = rowsNamed(*window, QStringLiteral("Léa"));
        QCOMPARE(lea.size(), 1);
        QCOMPARE(lea[0].series.size(), 3);
        QCOMPARE(lea[0].level, 11);
        QCOMPARE(lea[0].joinedDirs.size(), 2);
        QCOMPARE(rowsNamed(*window, QStringLiteral("Tom")).size(), 1);
        // One row is two files: looked after one by one, not through it.
        window->choose(QStringLiteral("Léa"));
        QVERIFY(!window->findChild<QAction *>(QStringLiteral("renamePupil"))->isEnabled());
        QVERIFY(window->findChild<QAction *>(QStringLiteral("sameOrNot"))->isEnabled());

        window.reset();
        dialogs.same.reset();
        auto again = openWindow();
        QCOMPARE(dialogs.questions.size(), 1);
        QCOMPARE(rowsNamed(*again, QStringLiteral("Léa")).size(), 1);
    }

    // "Deux élèves": two rows, remembered; a rename then tells them apart.
    void twoChildrenOfOneNameStayApart()
    {
        twoComputers();
        dialogs.same = false;
        auto window = openWindow();
        QCOMPARE(dialogs.questions.size(), 1);
        QCOMPARE(rowsNamed(*window, QStringLiteral("Léa")).size(), 2);
        window.reset();
        auto again = openWindow();
        QCOMPARE(dialogs.questions.size(), 1);
        QCOMPARE(rowsNamed(*again, QStringLiteral("Léa")).size(), 2);

        again->choose(QStringLiteral("Léa"));
        dialogs.newName = QStringLiteral("Léa B");
        again->renamePupil();
        QCOMPARE(rowsNamed(*again, QStringLiteral("Léa")).size(), 1);
        QCOMPARE(rowsNamed(*again, QStringLiteral("Léa B")).size(), 1);
        QVERIFY(!again->findChild<QAction *>(QStringLiteral("sameOrNot"))->isEnabled());
    }

    // "Plus tard" leaves the files apart and asks nothing more this time,
    // not at every reading of the class; the question comes back at the
    // next opening.
    void noAnswerAsksAgainNextTime()
    {
        twoComputers();
        QFile tom(computers[1] + QStringLiteral("/Apps_Tivrel/Eleves/ZEKO1/Tom"));
        QVERIFY(tom.open(QIODevice::WriteOnly));
        tom.write("Ton niveau :\n1\nTes résultats :\n");
        tom.close();
        auto window = openWindow();
        QCOMPARE(dialogs.questions.size(), 1);
        window->actualiser();
        QCoreApplication::processEvents();
        QCOMPARE(dialogs.questions.size(), 1);
        QCOMPARE(rowsNamed(*window, QStringLiteral("Léa")).size(), 2);
        QCOMPARE(rowsNamed(*window, QStringLiteral("Tom")).size(), 2);
        // The teacher asks for it from the menu, and answers.
        window->choose(QStringLiteral("Léa"));
        dialogs.same = true;
        window->sameOrNot();
        QCOMPARE(rowsNamed(*window, QStringLiteral("Léa")).size(), 1);
        window.reset();
        auto again = openWindow();
        QCOMPARE(dialogs.questions.size(), 3);
        QVERIFY2(dialogs.questions[2].contains(QStringLiteral("Tom")),
                 qPrintable(dialogs.questions[2]));
    }

    // A key that holds a copy of a computer's folder: the series the two
    // share count once; a third folder with the name asks anew.
    void threeFoldersCountSharedSeriesOnce()
    {
        const QList<QByteArray> shared{"4-1-27 -> Niveau 1 : 12 points.",
                                       "5-1-27 -> Niveau 2 : 6 points."};
        computer(QStringLiteral("pc1"),
                 {{QStringLiteral("Noé"),
                   file("2", shared + QList<QByteArray>{"6-1-27 -> Niveau 2 : 7 points."})}});
        computer(QStringLiteral("cle"), {{QStringLiteral("Noé"), file("2", shared)}});
        dialogs.same = true;
        openWindow();
        computer(QStringLiteral("pc2"),
                 {{QStringLiteral("Noé"), file("3", {"7-1-27 -> Niveau 2 : 10 points."})}});
        auto window = openWindow();
        QCOMPARE(dialogs.questions.size(), 2);
        QCOMPARE(dialogs.histories[1].size(), 3);
        const QList<bilan::Pupil> noe = rowsNamed(*window, QStringLiteral("Noé"));
        QCOMPARE(noe.size(), 1);
        QCOMPARE(noe[0].series.size(), 4);
        QCOMPARE(noe[0].level, 3);
    }

    // "Réunir dans chaque dossier": every folder ends with the whole
    // history and level, a series recorded meanwhile kept; a folder where
    // she plays now is left as it is and said.
    void reuniteWritesEveryFolderKeepingNewSeries()
    {
        const QString lea = QStringLiteral("Léa");
        twoComputers();
        const QString pc3 =
            computer(QStringLiteral("pc3"), {{lea, file("1", {"3-1-27 -> Niveau 1 : 5 points."})}});
        dialogs.same = true;
        auto window = openWindow();
        window->choose(lea);
        QVERIFY(window->findChild<QAction *>(QStringLiteral("reuniteEverywhere"))->isEnabled());
        const QString pc2 = computers[1] + QStringLiteral("/Apps_Tivrel/Eleves/ZEKO1/");
        std::optional<players::PupilInUse> playing;
        dialogs.whileConfirming = [&] {
            players::PupilStore(pc2).record(lea, 3, "6-1-27 -> Niveau 2 : 10 points.");
            playing.emplace(pc3, lea);
        };
        window->reuniteEverywhere();
        QCOMPARE(dialogs.told.size(), 1);
        QVERIFY2(dialogs.told[0].contains(QStringLiteral("joue")), qPrintable(dialogs.told[0]));
        const QByteArray whole = "Ton niveau :\n11\nTes résultats :\n"
                                 "3-1-27 -> Niveau 1 : 5 points.\n"
                                 "4-1-27 -> Niveau 9 : 12 points.\n"
                                 "4-1-27 -> Niveau 10 : 14 points.\n"
                                 "5-1-27 -> Niveau 1 : 12 points.\n"
                                 "6-1-27 -> Niveau 2 : 10 points.\n";
        QCOMPARE(players::PupilStore(pc2).read(lea).bytes, whole);
        const QString pc1 = computers[0] + QStringLiteral("/Apps_Tivrel/Eleves/ZEKO1/");
        // Each folder is merged with the others as they are when it is written.
        QCOMPARE(players::PupilStore(pc1).read(lea).bytes, whole);
        QCOMPARE(players::PupilStore(pc3).read(lea).history().series.size(), 1);

        // Once she stops playing, again: every folder alike, and then nothing changes.
        playing.reset();
        dialogs.whileConfirming = {};
        window->choose(lea);
        window->reuniteEverywhere();
        for (const QString &dir : {pc1, pc2, pc3})
            QCOMPARE(players::PupilStore(dir).read(lea).bytes, whole);
        window->choose(lea);
        window->reuniteEverywhere();
        QCOMPARE(dialogs.told.last().count(QStringLiteral("déjà à jour")), 3);
    }

    // "Préparer une clé", then the merge from the key on each computer:
    // every computer ends with the whole history and the level.
    void keyCarriesTheClassToEachComputer()
    {
        const QString lea = QStringLiteral("Léa");
        twoComputers();
        dialogs.same = true;
        auto window = openWindow();
        dialogs.key = home->filePath(QStringLiteral("cle"));
        window->prepareKey();
        QCOMPARE(dialogs.told.size(), 1);
        QVERIFY2(dialogs.told[0].startsWith(QStringLiteral("2 élèves sont sur la clé")),
                 qPrintable(dialogs.told[0]));
        QVERIFY2(dialogs.told[0].contains(QStringLiteral("--reunir ") + dialogs.key),
                 qPrintable(dialogs.told[0]));
        const QString pc2 = computers[1] + QStringLiteral("/Apps_Tivrel/Eleves/ZEKO1/");
        const QString onKey = dialogs.key + QStringLiteral("/Apps_Tivrel/Eleves/ZEKO1/");
        const bilan::Reunited done = bilan::reuniteFrom(onKey, pc2);
        QVERIFY2(done.said.isEmpty(), qPrintable(done.said.join(u'\n')));
        QCOMPARE(done.changed, (QStringList{lea, QStringLiteral("Tom")}));
        const players::PupilRead merged = players::PupilStore(pc2).read(lea);
        QCOMPARE(merged.level(), 11);
        QCOMPARE(merged.history().series.size(), 3);
        QVERIFY(bilan::reuniteFrom(onKey, pc2).changed.isEmpty());
    }

    void windowMergesTheKeyOrItsBackupAlike_data()
    {
        QTest::addColumn<bool>("backup");
        QTest::newRow("folder") << false;
        QTest::newRow("backup of the key") << true;
    }

    // "Réunir depuis une clé ou une sauvegarde" in the window of the second
    // computer: the key's folder and a backup of it make the same files, a
    // second time nothing changes, and the account's own folder is no key.
    void windowMergesTheKeyOrItsBackupAlike()
    {
        QFETCH(bool, backup);
        twoComputers();
        dialogs.same = true;
        dialogs.key = home->filePath(QStringLiteral("cle"));
        openWindow()->prepareKey();
        dialogs.source = dialogs.key;
        if (backup) {
            dialogs.source = home->filePath(QStringLiteral("cle.tar.gz"));
            QCOMPARE(QProcess::execute(QStringLiteral("tar"),
                                       {QStringLiteral("czf"), dialogs.source, QStringLiteral("-C"),
                                        dialogs.key, QStringLiteral("Apps_Tivrel")}),
                     0);
        }
        const QString pc2 = computers[1] + QStringLiteral("/Apps_Tivrel/Eleves/ZEKO1/");
        teacher::TeacherServices services;
        services.today = [] { return today; };
        services.dialogs = &dialogs;
        services.ownDataDir = pc2;
        services.settings = settings.get();
        teacher::TeacherWindow window(services);
        dialogs.told.clear();

        window.reuniteFromKey();
        QCOMPARE(dialogs.told, QStringList{QStringLiteral("Réunie\u00a0: Léa\nRéunie\u00a0: Tom")});
        const QByteArray lea = "Ton niveau :\n11\nTes r\xc3\xa9sultats :\n"
                               "4-1-27 -> Niveau 9 : 12 points.\n"
                               "4-1-27 -> Niveau 10 : 14 points.\n"
                               "5-1-27 -> Niveau 1 : 12 points.\n";
        const QByteArray tom = "Ton niveau :\n2\nTes r\xc3\xa9sultats :\n"
                               "4-1-27 -> Niveau 1 : 12 points.\n";
        QCOMPARE(players::PupilStore(pc2).read(QStringLiteral("Léa")).bytes, lea);
        QCOMPARE(players::PupilStore(pc2).read(QStringLiteral("Tom")).bytes, tom);
        QCOMPARE(window.model()->rowCount(), 2);

        window.reuniteFromKey();
        QCOMPARE(dialogs.told.last(), QStringLiteral("Rien n'a été changé."));
        QCOMPARE(players::PupilStore(pc2).read(QStringLiteral("Léa")).bytes, lea);

        dialogs.source = computers[1];
        window.reuniteFromKey();
        QCOMPARE(dialogs.told.last(),
                 QStringLiteral("Ce sont les élèves de ce compte.\nRien n'a été changé."));
    }

    // Two children of one name cannot both be "Léa" on a key: said.
    void keyRefusesTwoChildrenOfOneName()
    {
        twoComputers();
        dialogs.same = false;
        auto window = openWindow();
        dialogs.key = home->filePath(QStringLiteral("cle"));
        window->prepareKey();
        QVERIFY2(dialogs.told[0].startsWith(QStringLiteral("1 élève est sur la clé")),
                 qPrintable(dialogs.told[0]));
        QVERIFY2(dialogs.told[0].contains(QStringLiteral("plusieurs élèves de ce nom")),
                 qPrintable(dialogs.told[0]));
        QVERIFY(!QFile::exists(dialogs.key + QStringLiteral("/Apps_Tivrel/Eleves/ZEKO1/Léa")));
    }
};

QTEST_MAIN(TestSamePupil)
#include "tst_samepupil.moc"
