// SPDX-FileCopyrightText: 2026-2027 Tivrel
// SPDX-License-Identifier: GPL-3.0-or-later
// calcul-mental-bilan --reunir: a key's pupils merged into the account's
// own folder, for the administrator of a standalone computer.
#include "bilan_support.h"

using namespace bilantest;

class TestReunir : public QObject
{
    Q_OBJECT

    static QByteArray contentOf(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(none)");
    }

    // French typography puts no-break spaces before colons and inside
    // guillemets, narrow ones before semicolons.
    static QString plain(const QByteArray &text) { return plain(QString::fromUtf8(text)); }
    static QString plain(QString text)
    {
        return text.replace(u'\u00a0', u' ').replace(u'\u202f', u' ');
    }

private slots:
    void keyMergesIntoOwnFolderAndRunsTwiceAlike_data()
    {
        QTest::addColumn<bool>("backup");
        QTest::newRow("folder") << false;
        QTest::newRow("backup of the key") << true;
    }

    // The computer's Léa gets the key's series and level, Tom comes new;
    // the key is never written, and a second run changes nothing. A backup
    // of the key, as the README's command makes it, merges alike.
    void keyMergesIntoOwnFolderAndRunsTwiceAlike()
    {
        QFETCH(bool, backup);
        Home computer;
        Home key;
        computer.write(QStringLiteral("Léa"), fileOf({levelHeading, "2", resultsHeading,
                                                      "5-1-27 -> Niveau 1 : 12 points."}));
        key.write(QStringLiteral("Léa"),
                  fileOf({levelHeading, "11", resultsHeading, "4-1-27 -> Niveau 10 : 14 points.",
                          "5-1-27 -> Niveau 1 : 12 points."}));
        key.write(QStringLiteral("Tom"),
                  fileOf({levelHeading, "3", resultsHeading, "4-1-27 -> Niveau 2 : 10 points."}));
        const auto keyBefore = snapshot(key.rawDataDir());
        QString source = key.dir.path();
        if (backup) {
            source += QStringLiteral("/sauvegarde.tar.gz");
            QCOMPARE(QProcess::execute(QStringLiteral("tar"),
                                       {QStringLiteral("czf"), source, QStringLiteral("-C"),
                                        key.dir.path(), QStringLiteral("Apps_Tivrel")}),
                     0);
        }

        const Run first = runReport(computer, {QStringLiteral("--reunir"), source});
        QCOMPARE(first.exitCode, 0);
        QVERIFY2(first.err.isEmpty(), qPrintable(first.err));
        QCOMPARE(plain(first.out), QStringLiteral("Réunie : Léa\nRéunie : Tom\n"));
        QCOMPARE(contentOf(computer.dataDir() + QStringLiteral("Léa")),
                 fileOf({levelHeading, "11", resultsHeading, "4-1-27 -> Niveau 10 : 14 points.",
                         "5-1-27 -> Niveau 1 : 12 points."}));
        QCOMPARE(contentOf(computer.dataDir() + QStringLiteral("Tom")),
                 contentOf(key.dataDir() + QStringLiteral("Tom")));

        const auto after = snapshot(computer.rawDataDir());
        const Run second = runReport(computer, {QStringLiteral("--reunir"), source});
        QCOMPARE(second.exitCode, 0);
        QCOMPARE(plain(second.out), QStringLiteral("Rien n'a été changé.\n"));
        // Files only: the lock subdirectory's entries may be new.
        auto withoutLocks = [](QMap<QByteArray, QByteArray> entries) {
            entries.remove(".verrous");
            return entries;
        };
        QCOMPARE(withoutLocks(snapshot(computer.rawDataDir())), withoutLocks(after));
        QCOMPARE(snapshot(key.rawDataDir()), keyBefore);
    }

    // A link in a backup is said and never followed; the pupils beside it
    // are merged all the same.
    void linkInABackupIsSaidNotMerged()
    {
        Home computer;
        Home key;
        key.write(QStringLiteral("Léa"),
                  fileOf({levelHeading, "3", resultsHeading, "4-1-27 -> Niveau 2 : 10 points."}));
        QVERIFY(QFile::link(QStringLiteral("/etc/passwd"), key.dataDir() + QStringLiteral("Lien")));
        const QString backup = key.dir.path() + QStringLiteral("/sauvegarde.tar.gz");
        QCOMPARE(QProcess::execute(QStringLiteral("tar"),
                                   {QStringLiteral("czf"), backup, QStringLiteral("-C"),
                                    key.dir.path(), QStringLiteral("Apps_Tivrel")}),
                 0);
        const Run run = runReport(computer, {QStringLiteral("--reunir"), backup});
        QCOMPARE(run.exitCode, 0);
        QVERIFY2(plain(run.err).contains(QStringLiteral(
                     "« Apps_Tivrel/Eleves/ZEKO1/Lien » est un lien ; il n'est pas lu")),
                 qPrintable(run.err));
        QCOMPARE(plain(run.out), QStringLiteral("Réunie : Léa\n"));
        QVERIFY(!QFileInfo::exists(computer.dataDir() + QStringLiteral("Lien")));
        QCOMPARE(contentOf(computer.dataDir() + QStringLiteral("Léa")),
                 contentOf(key.dataDir() + QStringLiteral("Léa")));
    }

    // A name the key holds under a rename this computer does not know yet:
    // told, not guessed, and nothing made of it.
    void renameMadeElsewhereIsSaidNotGuessed()
    {
        Home computer;
        Home key;
        const QByteArray shared = "4-1-27 -> Niveau 1 : 12 points.";
        computer.write(QStringLiteral("Léa"), fileOf({levelHeading, "2", resultsHeading, shared}));
        key.write(QStringLiteral("Léa B"), fileOf({levelHeading, "2", resultsHeading, shared,
                                                   "5-1-27 -> Niveau 2 : 4 points."}));
        const Run run = runReport(computer, {QStringLiteral("--reunir"), key.dir.path()});
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(plain(run.err).contains(QStringLiteral("« Léa B » a des séries de « Léa »")),
                 qPrintable(run.err));
        QVERIFY(!QFile::exists(computer.dataDir() + QStringLiteral("Léa B")));
        QCOMPARE(plain(run.out), QStringLiteral("Rien n'a été changé.\n"));
    }

    void reunirGoesAlone()
    {
        Home computer;
        const Run run = runReport(
            computer, {QStringLiteral("--reunir"), computer.dir.path(), QStringLiteral("--csv")});
        QCOMPARE(run.exitCode, 2);
        QVERIFY2(plain(run.err).contains(QStringLiteral("--reunir ne va avec aucune autre option")),
                 qPrintable(run.err));
    }
};

QTEST_GUILESS_MAIN(TestReunir)
#include "tst_reunir.moc"
