// SPDX-FileCopyrightText: 2026-2027 Tivrel
// SPDX-License-Identifier: GPL-3.0-or-later
// The entry screen and the pupils' files through the window: registering,
// choosing and loading a pupil, and recording a series.
#include "fakes.h"
#include "filesizelimit.h"
#include "players/store.h"
#include "window/widgets.h"

#include <QComboBox>
#include <QDirIterator>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>

namespace {

const QByteArray threeLines = "Ton niveau :\n1\nTes résultats :\n";
const QString lea = QStringLiteral("Léa");
const QString whoPlays = QStringLiteral("Qui joue ?");

QString title(const QString &name, int level)
{
    return QStringLiteral(" Calcul mental additions de base. Tu es %1 et tu joues au niveau %2.")
        .arg(name)
        .arg(level);
}

QStringList items(const QListWidget *list)
{
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        texts.append(list->item(i)->text());
    return texts;
}

QStringList items(const LineList *list)
{
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        texts.append(list->text(i));
    return texts;
}

QStringList items(const QComboBox *combo)
{
    QStringList texts;
    for (int i = 0; i < combo->count(); ++i)
        texts.append(combo->itemText(i));
    return texts;
}

// Every entry under a directory with its bytes, to tell that nothing was
// written anywhere. The lock directory holds no pupil data and is left out.
QMap<QString, QByteArray> snapshot(const QString &root)
{
    QMap<QString, QByteArray> entries;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (path.contains("/.verrous"))
            continue;
        QFile f(path);
        entries.insert(path, it.fileInfo().isDir()         ? QByteArray("<dir>")
                             : f.open(QIODevice::ReadOnly) ? f.readAll()
                                                           : QByteArray("<unreadable>"));
    }
    return entries;
}

// A subdirectory "classe" of the data directory, holding a pupil's file "Tom";
// false when it cannot be made.
[[nodiscard]] bool addClassDirectory(const WindowFixture &fixture)
{
    if (!QDir().mkpath(fixture.dataDir() + "classe"))
        return false;
    fixture.writeFile("classe/Tom", threeLines);
    return true;
}

// Puts a regular file where the lock directory goes, so that every
// recording fails until unblockRecording(). Both say whether they could.
bool blockRecording(const WindowFixture &fixture)
{
    if (!QDir(fixture.dataDir() + ".verrous").removeRecursively())
        return false;
    fixture.writeFile(".verrous", "");
    return true;
}

bool unblockRecording(const WindowFixture &fixture)
{
    return QFile::remove(fixture.pupilPath(".verrous"));
}

// Chooses a pupil as typing a name into the chooser would.
void choose(WindowFixture &fixture, const QString &name)
{
    fixture.form().components().ComboBox1->setEditText(name);
}

// "Jouer", "Commencer", then the points of a series, as answering would give.
void startSeries(WindowFixture &fixture, int points)
{
    fixture.form().components().BitBtn1->click();
    fixture.form().CommencerClick();
    fixture.state().lespoints = points;
}

void endSeries(WindowFixture &fixture)
{
    for (int tick = 0; tick < 100; ++tick)
        fixture.form().Timer2Timer();
}

// Léa's file loaded, a series of these points whose recording at its end
// fails; false when it went otherwise.
[[nodiscard]] bool seriesWhoseRecordingFails(WindowFixture &fixture, int points,
                                             const QByteArray &file = threeLines)
{
    fixture.writeFile(lea, file);
    choose(fixture, lea);
    startSeries(fixture, points);
    if (!blockRecording(fixture))
        return false;
    endSeries(fixture);
    return fixture.dialogs.errors.size() == 1 && fixture.readFile(lea) == file;
}

// The two answers to the error report.
void goOnOrQuit()
{
    QTest::addColumn<bool>("goOn");
    QTest::addRow("Continuer") << true;
    QTest::addRow("Quitter le programme") << false;
}

} // namespace

class TestRecords : public QObject
{
    Q_OBJECT
private slots:
    void inscritWritesThreeLines();
    void loadingShowsFileAndLevel_data();
    void loadingShowsFileAndLevel();
    void loadingJunkLevelReportsErrorAndKeepsLevel_data();
    void loadingJunkLevelReportsErrorAndKeepsLevel();
    void loadingNameWithoutFileEmptiesList_data();
    void loadingNameWithoutFileEmptiesList();

    void recordingRewritesAndReloadsOnce();
    void listShowsEachFileWhateverItHeld();
    void teacherLeavesLoadedPupilAlone();
    void recordingRefusals_data();
    void recordingRefusals();
    void recordingFailureKeepsOldFile();
    void failedRecordingIsWrittenForItsPupilNotTheNextOne();
    void changingPlayerAfterFailedRecordingRaisesLevelOnce();
    void failedLoadIsNeitherPlayedNorRewritten_data();
    void failedLoadIsNeitherPlayedNorRewritten();
    void closingWhenRecordingFailsKeepsWindowUnlessQuit_data();
    void closingWhenRecordingFailsKeepsWindowUnlessQuit();
    void newSeriesAfterFailedRecordingKeepsOwedSeries_data();
    void newSeriesAfterFailedRecordingKeepsOwedSeries();
    void quittingEndPanelWithOwedSeriesAsks_data();
    void quittingEndPanelWithOwedSeriesAsks();
    void owedSeriesIsNotWrittenIntoNewcomersFile_data();
    void owedSeriesIsNotWrittenIntoNewcomersFile();
    void failedRecordingStillShowsThisSeriesVerdict();
    void owedSeriesKeepsItsPupilInUse_data();
    void owedSeriesKeepsItsPupilInUse();
    void quittingAfterGivenUpSeriesQuits_data();
    void quittingAfterGivenUpSeriesQuits();
    void verdictNamesTheLevelStored_data();
    void verdictNamesTheLevelStored();

    void startOnFreshHomeCreatesDataDirectory();
    void registeringListsAndLoadsPupil();
    void registrationRefusals_data();
    void registrationRefusals();
    void typingInChooserLoadsEachText();
    void doubleClickEmptiesNameField();
    void playOnlyWithPupilFile_data();
    void playOnlyWithPupilFile();
};

void TestRecords::inscritWritesThreeLines()
{
    WindowFixture fixture;
    fixture.form().inscrit(lea, QStringLiteral("1"), fixture.dataDir());
    QCOMPARE(fixture.readFile(lea), "Ton niveau :\n1\nTes résultats :\n");
    // A file of that name made since the name was checked stays as it is.
    const QByteArray tom = "Ton niveau :\n9\nTes résultats :\nune ancienne ligne\n";
    fixture.writeFile("Tom", tom);
    QVERIFY_THROWS_EXCEPTION(FileError,
                             fixture.form().inscrit("Tom", QStringLiteral("1"), fixture.dataDir()));
    QCOMPARE(fixture.readFile("Tom"), tom);
}

void TestRecords::loadingShowsFileAndLevel_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<int>("level");

    const QStringList registered{"Ton niveau :", "1", QStringLiteral("Tes résultats :")};
    QTest::addRow("LF") << threeLines << registered << 1;
    QTest::addRow("CRLF") << QByteArray("Ton niveau :\r\n1\r\nTes résultats :\r\n") << registered
                          << 1;
    QTest::addRow("level 17 with a result")
        << QByteArray("Ton niveau :\n17\nTes résultats :\n5-3-12 -> Niveau 16 : 11 points.")
        << QStringList{"Ton niveau :", "17", QStringLiteral("Tes résultats :"),
                       "5-3-12 -> Niveau 16 : 11 points."}
        << 17;
}

void TestRecords::loadingShowsFileAndLevel()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, lines);
    QFETCH(int, level);
    WindowFixture fixture;
    auto &ui = fixture.form().components();
    fixture.writeFile(lea, bytes);
    QVERIFY(!ui.BitBtn1->isEnabled());

    choose(fixture, lea);

    QCOMPARE(items(ui.ListBox1), lines);
    QCOMPARE(fixture.state().niveau, level);
    QCOMPARE(fixture.state().joueur, lea);
    QCOMPARE(fixture.form().windowTitle(), title(lea, level));
    QVERIFY(ui.BitBtn1->isEnabled());
    QCOMPARE(fixture.dialogs.errors, QStringList());
}

void TestRecords::loadingJunkLevelReportsErrorAndKeepsLevel_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("error");
    QTest::addRow("letters") << QByteArray("Ton niveau :\nabc\nTes résultats :\n")
                             << "\"abc\" is an invalid integer";
    QTest::addRow("empty level line")
        << QByteArray("Ton niveau :\n\n") << "\"\" is an invalid integer";
    QTest::addRow("one line only") << QByteArray("Ton niveau :\n") << "\"\" is an invalid integer";
}

void TestRecords::loadingJunkLevelReportsErrorAndKeepsLevel()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, error);
    WindowFixture fixture;
    auto &ui = fixture.form().components();
    fixture.writeFile("Tom", "Ton niveau :\n5\nTes résultats :\n");
    fixture.writeFile(lea, bytes);
    choose(fixture, "Tom");

    choose(fixture, lea);

    QCOMPARE(fixture.dialogs.errors, QStringList{error});
    QCOMPARE(fixture.terminatedWith, -1);
    QCOMPARE(ui.ListBox1->count(), 0);
    QCOMPARE(fixture.state().niveau, 5);
    QCOMPARE(fixture.state().joueur, lea);
    QCOMPARE(fixture.form().windowTitle(), title("Tom", 5));
}

void TestRecords::loadingNameWithoutFileEmptiesList_data()
{
    QTest::addColumn<QString>("name");
    QTest::addRow("unknown") << "Inconnu";
    QTest::addRow("empty") << "";
    QTest::addRow("dot") << ".";
    QTest::addRow("dot dot") << "..";
    QTest::addRow("subdirectory") << "classe";
    QTest::addRow("slash") << "classe/Tom";
}

// Every name that designates no pupil's file loads as nobody, without an
// error, even when an entry of that name exists.
void TestRecords::loadingNameWithoutFileEmptiesList()
{
    QFETCH(QString, name);
    WindowFixture fixture;
    auto &ui = fixture.form().components();
    fixture.writeFile(lea, "Ton niveau :\n4\nTes résultats :\n");
    QVERIFY(addClassDirectory(fixture));
    choose(fixture, lea);
    ui.Entree->setCaption(whoPlays);

    choose(fixture, name);

    QCOMPARE(ui.ListBox1->count(), 0);
    QCOMPARE(ui.Entree->caption(), QString());
    QCOMPARE(fixture.state().joueur, name);
    QCOMPARE(fixture.state().niveau, 4);
    QCOMPARE(fixture.form().windowTitle(), title(lea, 4));
    QVERIFY(ui.BitBtn1->isEnabled());
    QCOMPARE(fixture.dialogs.errors, QStringList());
}

void TestRecords::recordingRewritesAndReloadsOnce()
{
    WindowFixture fixture;
    auto &ui = fixture.form().components();
    auto &g = fixture.state();
    fixture.writeFile(lea, threeLines);
    choose(fixture, lea);
    // As at the end of a 12-point series at level 1, which moved the pupil up.
    ui.BitBtn1->setEnabled(false);
    g.lespoints = 12;
    g.niveau = 2;
    g.enregistre = 0;
    const QByteArray line = players::resultLine(fixture.date, 1, 12);

    fixture.form().enregistrer(g.joueur, line);

    const QByteArray written = "Ton niveau :\n2\nTes résultats :\n" + line + "\n";
    QCOMPARE(fixture.readFile(lea), written);
    QCOMPARE(items(ui.ListBox1),
             (QStringList{"Ton niveau :", "2", QStringLiteral("Tes résultats :"),
                          "5-3-12 -> Niveau 1 : 12 points."}));
    QCOMPARE(g.niveau, 2);
    QCOMPARE(fixture.form().windowTitle(), title(lea, 2));
    QVERIFY(ui.BitBtn1->isEnabled());
    QCOMPARE(g.enregistre, 1);

    // Closing the window after the end of the series records nothing more.
    fixture.form().FormClose();
    QCOMPARE(fixture.readFile(lea), written);
    QCOMPARE(fixture.dialogs.errors, QStringList());
}

// Whatever the list held before, a load shows the whole file, from the top,
// with no line chosen.
void TestRecords::listShowsEachFileWhateverItHeld()
{
    WindowFixture fixture;
    QVERIFY(fixture.show());
    auto &ui = fixture.form().components();
    const auto shows = [&](const QString &name) {
        QStringList lines;
        for (const QByteArray &line : players::splitLines(fixture.readFile(name)))
            lines.append(QString::fromUtf8(line));
        return items(ui.ListBox1) == lines && ui.ListBox1->currentRow() < 0 &&
               ui.ListBox1->verticalScrollBar()->value() == 0;
    };
    QByteArray anna = threeLines;
    for (int i = 1; i <= 40; ++i)
        anna += players::resultLine(fixture.date, 1, i) + "\n";
    fixture.writeFile("Anna", anna);
    // Fewer lines, then far fewer.
    fixture.writeFile("Dan", anna.left(anna.indexOf("points.", 600) + 8));
    fixture.writeFile("Bruno", threeLines + "a\nb\n");
    // As many lines as Bruno's, others but the first.
    fixture.writeFile("Chloé", "Ton niveau :\n4\nx\r\ny\rz");

    choose(fixture, "Anna");
    QVERIFY(shows("Anna"));
    ui.ListBox1->setCurrentRow(35);
    ui.ListBox1->scrollToBottom();
    for (const char *name : {"Dan", "Bruno", "Chloé", "Anna"}) {
        choose(fixture, QString::fromUtf8(name));
        QVERIFY2(shows(QString::fromUtf8(name)), name);
    }

    // Changed by hand while shown, keeping its number of lines.
    anna.replace("Niveau 1 : 7 points.", "Niveau 1 : 8 points.");
    fixture.writeFile("Anna", anna);
    fixture.form().chargeinfos();
    QVERIFY(shows("Anna"));

    // A failed load empties the list; the next one shows the whole file.
    fixture.writeFile("Anna", "Ton niveau :\ndeux\n");
    QVERIFY_THROWS_EXCEPTION(ConversionError, fixture.form().chargeinfos());
    QCOMPARE(ui.ListBox1->count(), 0);
    fixture.writeFile("Anna", anna);
    fixture.form().chargeinfos();
    QVERIFY(shows("Anna"));
}

// The teacher's window must not change the file of a pupil loaded here:
// the next recording would write the old level back over the new one.
void TestRecords::teacherLeavesLoadedPupilAlone()
{
    WindowFixture fixture;
    QVERIFY(fixture.show());
    fixture.writeFile(lea, threeLines);
    fixture.writeFile("Tom", threeLines);
    const auto setLevel = [&] {
        try {
            players::PupilStore::setLevel(players::PupilStore(fixture.dataDir()).see(lea), 5);
        } catch (const FileError &e) {
            return e.message();
        }
        return QString();
    };
    choose(fixture, lea);
    QVERIFY(setLevel().contains(QStringLiteral("joue en ce moment")));
    QCOMPARE(fixture.readFile(lea), threeLines);
    choose(fixture, "Tom");
    QCOMPARE(setLevel(), QString());
    QCOMPARE(fixture.readFile(lea), QByteArray("Ton niveau :\n5\nTes résultats :\n"));
}

void TestRecords::recordingRefusals_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("lespoints");
    QTest::addColumn<int>("enregistre");

    QTest::addRow("no points") << lea << 0 << 0;
    QTest::addRow("pupil named null") << "null" << 12 << 0;
    QTest::addRow("already recorded") << lea << 12 << 1;
    QTest::addRow("slash") << "classe/Tom" << 12 << 0;
    QTest::addRow("empty name") << "" << 12 << 0;
    QTest::addRow("subdirectory") << "classe" << 12 << 0;
    QTest::addRow("dot") << "." << 12 << 0;
    QTest::addRow("dot dot") << ".." << 12 << 0;
}

// Nothing is written anywhere, nothing is reported, and the series counts
// as recorded all the same.
void TestRecords::recordingRefusals()
{
    QFETCH(QString, name);
    QFETCH(int, lespoints);
    QFETCH(int, enregistre);
    WindowFixture fixture;
    auto &g = fixture.state();
    fixture.writeFile(lea, threeLines);
    fixture.writeFile("null", threeLines);
    QVERIFY(addClassDirectory(fixture));
    const auto before = snapshot(fixture.home.path());
    g.joueur = name;
    g.lespoints = lespoints;
    g.enregistre = enregistre;

    fixture.form().FormClose();

    QCOMPARE(snapshot(fixture.home.path()), before);
    QCOMPARE(fixture.dialogs.errors, QStringList());
    QCOMPARE(g.enregistre, 1);
}

// The new content is larger than the size limit, so the write stops half
// way: the pupil's file stays whole, and the series can be recorded later.
void TestRecords::recordingFailureKeepsOldFile()
{
    WindowFixture fixture;
    auto &g = fixture.state();
    QByteArray old = threeLines;
    for (int i = 0; i < 5; ++i)
        old += "1-1-10 -> Niveau 1 : 5 points.\n";
    fixture.writeFile(lea, old);
    choose(fixture, lea);
    g.lespoints = 12;
    g.enregistre = 0;

    {
        const FileSizeLimit limit(old.size() / 2);
        fixture.form().FormClose();
    }

    QCOMPARE(fixture.dialogs.errors.size(), 1);
    const QString error = fixture.dialogs.errors.first();
    QVERIFY2(error.startsWith(QStringLiteral("Impossible d'écrire le fichier")), qPrintable(error));
    QVERIFY2(error.contains(fixture.pupilPath(lea)), qPrintable(error));
    QCOMPARE(fixture.terminatedWith, -1);
    QCOMPARE(fixture.readFile(lea), old);
    QCOMPARE(QDir(fixture.dataDir()).entryList(QDir::Files | QDir::Hidden), QStringList{lea});
    QCOMPARE(g.enregistre, 0);

    fixture.form().FormClose();
    QCOMPARE(fixture.readFile(lea), old + "5-3-12 -> Niveau 1 : 12 points.\n");
    QCOMPARE(g.enregistre, 1);
    QCOMPARE(fixture.dialogs.errors.size(), 1);
}

// Léa's series could not be recorded; Tom is chosen before it is. The
// series went into Tom's file, at Tom's level.
void TestRecords::failedRecordingIsWrittenForItsPupilNotTheNextOne()
{
    WindowFixture fixture;
    auto &g = fixture.state();
    const QByteArray tom = "Ton niveau :\n5\nTes résultats :\n";
    fixture.writeFile(lea, "Ton niveau :\n2\nTes résultats :\n");
    fixture.writeFile("Tom", tom);
    choose(fixture, lea);
    startSeries(fixture, 3);
    QVERIFY(blockRecording(fixture));
    endSeries(fixture);
    QCOMPARE(fixture.dialogs.errors.size(), 1);

    fixture.form().BitBtn3Click(); // "Autre joueur"
    choose(fixture, "Tom");
    QCOMPARE(g.niveau, 5);
    QVERIFY(unblockRecording(fixture));
    fixture.form().MenuItem4Click(); // "Quitter"

    QCOMPARE(fixture.readFile("Tom"), tom);
    QCOMPARE(fixture.readFile(lea),
             "Ton niveau :\n2\nTes résultats :\n5-3-12 -> Niveau 2 : 3 points.\n");
    QCOMPARE(fixture.dialogs.errors.size(), 1);
    QCOMPARE(fixture.terminatedWith, 0);
}

// The series' end raised the level, then its recording failed: leaving
// by "Changer de joueur" raised it again and named the raised level.
void TestRecords::changingPlayerAfterFailedRecordingRaisesLevelOnce()
{
    WindowFixture fixture;
    fixture.writeFile(lea, threeLines);
    choose(fixture, lea);
    startSeries(fixture, 12);
    QVERIFY(blockRecording(fixture));
    endSeries(fixture);
    QCOMPARE(fixture.dialogs.errors.size(), 1);
    QCOMPARE(fixture.state().niveau, 2);

    QVERIFY(unblockRecording(fixture));
    fixture.form().MenuItem6Click(); // "Changer de joueur"

    QCOMPARE(fixture.readFile(lea),
             "Ton niveau :\n2\nTes résultats :\n5-3-12 -> Niveau 1 : 12 points.\n");
    QCOMPARE(fixture.state().niveau, 2);
    QCOMPARE(fixture.dialogs.errors.size(), 1);
}

void TestRecords::failedLoadIsNeitherPlayedNorRewritten_data()
{
    QTest::addColumn<QByteArray>("bytes"); // null: a pipe
    QTest::addColumn<bool>("throughLink");
    QTest::addColumn<QString>("error");
    QTest::addRow("level with a trailing blank")
        << QByteArray("Ton niveau :\n3 \nTes résultats :\n") << false
        << "\"3 \" is an invalid integer";
    QTest::addRow("account list reached through a link")
        << QByteArray("root:x:0:0:root:/root:/bin/bash\ndaemon:x:1:1::/usr/sbin:/bin/false\n")
        << true << "\"daemon:x:1:1::/usr/sbin:/bin/false\" is an invalid integer";
    QTest::addRow("pipe") << QByteArray() << false << "ce n'est pas un fichier ordinaire";
}

// After a failed load, "Jouer" and "Niveau précédent" played a series
// for that pupil at the last pupil's level, and its recording rewrote the
// file that did not load, whatever it was.
void TestRecords::failedLoadIsNeitherPlayedNorRewritten()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, throughLink);
    QFETCH(QString, error);
    WindowFixture fixture;
    auto &ui = fixture.form().components();
    auto &g = fixture.state();
    fixture.writeFile(lea, "Ton niveau :\n2\nTes résultats :\n");
    const QString target = throughLink ? fixture.home.filePath("passwd") : fixture.pupilPath("Max");
    if (bytes.isNull()) {
        QCOMPARE(::mkfifo(QFile::encodeName(target).constData(), 0600), 0);
    } else {
        QFile file(target);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(bytes), bytes.size());
    }
    if (throughLink)
        QVERIFY(QFile::link(target, fixture.pupilPath("Max")));
    choose(fixture, lea);

    choose(fixture, "Max");
    QCOMPARE(fixture.dialogs.errors.size(), 1);
    QVERIFY2(fixture.dialogs.errors.first().contains(error),
             qPrintable(fixture.dialogs.errors.first()));
    // "Jouer" keeps the state Léa's load gave it, but plays nobody.
    QVERIFY(ui.BitBtn1->isEnabled());
    fixture.form().BitBtn1Click();
    fixture.form().MenuItem5Click(); // "Niveau précédent", which sets up a series
    QVERIFY(!ui.Entree->isHidden());
    // No way out writes a series for that pupil.
    g.lespoints = 4;
    g.enregistre = 0;
    fixture.form().FormClose();
    if (!bytes.isNull()) {
        QFile file(target);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), bytes);
    }
    QVERIFY(QFileInfo(fixture.pupilPath("Max")).isSymLink() == throughLink);
    QCOMPARE(fixture.dialogs.errors.size(), 1);

    // A pupil whose file loads in full plays again.
    choose(fixture, lea);
    ui.BitBtn1->click();
    QVERIFY(ui.Entree->isHidden());
}

void TestRecords::closingWhenRecordingFailsKeepsWindowUnlessQuit_data()
{
    goOnOrQuit();
}

// On a full disk the error report's "Continuer" closed the window all the
// same, and the series was lost.
void TestRecords::closingWhenRecordingFailsKeepsWindowUnlessQuit()
{
    QFETCH(bool, goOn);
    WindowFixture fixture;
    fixture.form().show();
    fixture.writeFile(lea, threeLines);
    choose(fixture, lea);
    startSeries(fixture, 4);
    fixture.dialogs.goOnAfterError = goOn;
    QVERIFY(blockRecording(fixture));

    const bool closed = fixture.form().close();

    QCOMPARE(fixture.dialogs.errors.size(), 1);
    QCOMPARE(fixture.readFile(lea), threeLines);
    if (!goOn) {
        QCOMPARE(fixture.terminatedWith, 1);
        return;
    }
    QVERIFY(!closed);
    QVERIFY(fixture.form().isVisible());
    QCOMPARE(fixture.terminatedWith, -1);
    // Once room is made, leaving again records the series and closes.
    QVERIFY(unblockRecording(fixture));
    QVERIFY(fixture.form().close());
    QCOMPARE(fixture.readFile(lea), threeLines + "5-3-12 -> Niveau 1 : 4 points.\n");
}

void TestRecords::newSeriesAfterFailedRecordingKeepsOwedSeries_data()
{
    QTest::addColumn<bool>("continuer"); // else "Autre joueur", the pupil again, "Jouer"
    QTest::addRow("Continuer") << true;
    QTest::addRow("Jouer") << false;
}

// After a failed recording at the end of a series, "Continuer" or "Jouer"
// started a new series and silently gave up the one owed.
void TestRecords::newSeriesAfterFailedRecordingKeepsOwedSeries()
{
    QFETCH(bool, continuer);
    WindowFixture fixture;
    QVERIFY(seriesWhoseRecordingFails(fixture, 3));
    QVERIFY(unblockRecording(fixture));

    if (continuer) {
        fixture.form().BitBtn2Click();
    } else {
        fixture.form().BitBtn3Click();
        choose(fixture, "Tom");
        choose(fixture, lea);
    }
    fixture.date = QDate(2012, 3, 6);
    startSeries(fixture, 12);
    endSeries(fixture);

    // The owed series first: the history stays in date order.
    QCOMPARE(fixture.readFile(lea), "Ton niveau :\n2\nTes résultats :\n"
                                    "5-3-12 -> Niveau 1 : 3 points.\n"
                                    "6-3-12 -> Niveau 1 : 12 points.\n");
    QCOMPARE(fixture.dialogs.errors.size(), 1);
    fixture.form().BitBtn4Click();
    QCOMPARE(fixture.terminatedWith, 0);
}

void TestRecords::quittingEndPanelWithOwedSeriesAsks_data()
{
    goOnOrQuit();
}

// "Quitter" on the end panel ended the program with status 0 and lost the
// series whose recording had just failed.
void TestRecords::quittingEndPanelWithOwedSeriesAsks()
{
    QFETCH(bool, goOn);
    WindowFixture fixture;
    QVERIFY(seriesWhoseRecordingFails(fixture, 4));
    fixture.dialogs.goOnAfterError = goOn;

    fixture.form().BitBtn4Click();

    QCOMPARE(fixture.dialogs.errors.size(), 2);
    QCOMPARE(fixture.readFile(lea), threeLines);
    QCOMPARE(fixture.terminatedWith, goOn ? -1 : 1);
    if (!goOn)
        return;
    QVERIFY(unblockRecording(fixture));
    fixture.form().BitBtn4Click();
    QCOMPARE(fixture.readFile(lea), threeLines + "5-3-12 -> Niveau 1 : 4 points.\n");
    QCOMPARE(fixture.terminatedWith, 0);
}

void TestRecords::owedSeriesIsNotWrittenIntoNewcomersFile_data()
{
    QTest::addColumn<bool>("registeredAgain");
    QTest::addColumn<QString>("why");
    QTest::addRow("file deleted") << false << QStringLiteral("supprimé");
    QTest::addRow("name registered again") << true << QStringLiteral("remplacé");
}

// The owed series belongs to the file its pupil was loaded from: a new
// registration under the same name is another pupil.
void TestRecords::owedSeriesIsNotWrittenIntoNewcomersFile()
{
    QFETCH(bool, registeredAgain);
    QFETCH(QString, why);
    WindowFixture fixture;
    auto &ui = fixture.form().components();
    QVERIFY(seriesWhoseRecordingFails(fixture, 12, "Ton niveau :\n2\nTes résultats :\n"));
    fixture.form().BitBtn3Click();
    // Kept aside, so that a new file cannot take its place on the disk.
    QVERIFY(QFile::rename(fixture.pupilPath(lea), fixture.home.filePath("ancienne")));
    QVERIFY(unblockRecording(fixture));
    if (registeredAgain) {
        ui.Edit2->setText(lea);
        fixture.form().Button5Click();
        QCOMPARE(fixture.readFile(lea), threeLines);
    }

    fixture.form().MenuItem4Click();

    QCOMPARE(fixture.dialogs.errors.size(), 2);
    const QString error = fixture.dialogs.errors.last();
    QVERIFY2(error.contains("5-3-12 -> Niveau 2 : 12 points.") && error.contains(why) &&
                 error.contains(fixture.pupilPath(lea)),
             qPrintable(error));
    QCOMPARE(QFile::exists(fixture.pupilPath(lea)), registeredAgain);
    if (registeredAgain)
        QCOMPARE(fixture.readFile(lea), threeLines);
    // Said once: the next way out finds nothing owed.
    fixture.form().MenuItem4Click();
    QCOMPARE(fixture.terminatedWith, 0);
    QCOMPARE(fixture.dialogs.errors.size(), 2);
}

// After a failed recording, the end panel showed the verdict of the series
// before ("Bravo ! ... niveau 2.").
void TestRecords::failedRecordingStillShowsThisSeriesVerdict()
{
    WindowFixture fixture;
    auto &ui = fixture.form().components();
    fixture.writeFile(lea, threeLines);
    choose(fixture, lea);
    startSeries(fixture, 10);
    endSeries(fixture);
    QCOMPARE(ui.Label4->caption(), QStringLiteral("Bravo !\n\rTu passes au niveau 2."));
    fixture.form().BitBtn2Click();
    startSeries(fixture, 4);
    QVERIFY(blockRecording(fixture));
    endSeries(fixture);

    QCOMPARE(fixture.dialogs.errors.size(), 1);
    QCOMPARE(ui.Label4->caption(),
             QStringLiteral("Pas assez de points.\n\rTu restes au niveau 2."));
    QCOMPARE(clientPos(ui.Label4).x(), (ui.Fini->width() - ui.Label4->width()) / 2);
}

void TestRecords::owedSeriesKeepsItsPupilInUse_data()
{
    QTest::addColumn<QStringList>("care");   // the teacher's action on Léa
    QTest::addColumn<QByteArray>("history"); // her results before the series
    const QStringList lowering{QStringLiteral("level"), QStringLiteral("1")};
    QTest::addRow("rename") << QStringList{QStringLiteral("rename"), QStringLiteral("Léa B")}
                            << QByteArray();
    QTest::addRow("level 4 to 1, no result yet") << lowering << QByteArray();
    QTest::addRow("level 4 to 1") << lowering << QByteArray("4-3-12 -> Niveau 3 : 10 points.\n");
}

// After a failed recording, choosing another pupil let Léa go: the
// teacher's rename made her owed series "supprimé", a level change on a file
// with no result yet "remplacé par un autre", and on one with results the
// recording put back the level 4 the teacher had lowered to 1.
void TestRecords::owedSeriesKeepsItsPupilInUse()
{
    QFETCH(QStringList, care);
    QFETCH(QByteArray, history);
    WindowFixture fixture;
    const QByteArray before = "Ton niveau :\n4\nTes résultats :\n" + history;
    fixture.writeFile(lea, before);
    fixture.writeFile("Tom", threeLines);
    choose(fixture, lea);
    startSeries(fixture, 3);
    {
        const FileSizeLimit limit(8);
        endSeries(fixture);
    }
    QCOMPARE(fixture.dialogs.errors.size(), 1);
    fixture.form().BitBtn3Click(); // "Autre joueur"
    choose(fixture, "Tom");

    // The teacher's window, another program.
    const auto teacher = [&] {
        QProcess process;
        process.start(QStringLiteral(SECOND_PROGRAM),
                      QStringList{care[0], fixture.dataDir(), lea, care[1]});
        process.waitForFinished(30000);
        return QString::fromUtf8(process.readAllStandardOutput());
    };
    const QString refused = teacher();
    QVERIFY2(refused.contains(QStringLiteral("joue en ce moment")), qPrintable(refused));
    QCOMPARE(fixture.readFile(lea), before);

    fixture.form().MenuItem4Click(); // "Quitter"
    QCOMPARE(fixture.dialogs.errors.size(), 1);
    QCOMPARE(fixture.readFile(lea), before + "5-3-12 -> Niveau 4 : 3 points.\n");
    QCOMPARE(fixture.terminatedWith, 0);
    // Recorded, the series lets its pupil go.
    QCOMPARE(teacher(), QString());
}

void TestRecords::quittingAfterGivenUpSeriesQuits_data()
{
    QTest::addColumn<QString>("way");
    QTest::addRow("Quitter on the end panel") << QStringLiteral("BitBtn4");
    QTest::addRow("Quitter in the menu") << QStringLiteral("MenuItem4");
    QTest::addRow("closing the window") << QStringLiteral("close");
}

// The owed series was given up (its file deleted by hand) and reported,
// then "Quitter" stayed in the program, though nothing was owed any more.
void TestRecords::quittingAfterGivenUpSeriesQuits()
{
    QFETCH(QString, way);
    WindowFixture fixture;
    fixture.form().show();
    QVERIFY(seriesWhoseRecordingFails(fixture, 4));
    QVERIFY(unblockRecording(fixture));
    QVERIFY(QFile::remove(fixture.pupilPath(lea)));

    bool closed = false;
    if (way == u"BitBtn4")
        fixture.form().BitBtn4Click();
    else if (way == u"MenuItem4")
        fixture.form().MenuItem4Click();
    else
        closed = fixture.form().close();

    QCOMPARE(fixture.dialogs.errors.size(), 2);
    QVERIFY2(fixture.dialogs.errors.last().contains(QStringLiteral("supprimé")),
             qPrintable(fixture.dialogs.errors.last()));
    if (way == u"close")
        QVERIFY(closed);
    else
        QCOMPARE(fixture.terminatedWith, 0);
}

void TestRecords::verdictNamesTheLevelStored_data()
{
    QTest::addColumn<int>("points");
    QTest::addColumn<int>("raisedTo"); // by the other window, during the series
    QTest::addColumn<QString>("verdict");
    QTest::addRow("not enough points")
        << 3 << 2 << QStringLiteral("Pas assez de points.\n\rTu restes au niveau 2.");
    QTest::addRow("level up") << 10 << 3 << QStringLiteral("Bravo !\n\rTu passes au niveau 3.");
}

// Another window on Léa raised her level during this window's series: the
// end panel named the level this window held, while the file, the title and
// "Continuer" went on at the higher one.
void TestRecords::verdictNamesTheLevelStored()
{
    QFETCH(int, points);
    QFETCH(int, raisedTo);
    QFETCH(QString, verdict);
    WindowFixture fixture;
    auto &ui = fixture.form().components();
    fixture.writeFile(lea, threeLines);
    choose(fixture, lea);
    startSeries(fixture, points);
    players::PupilStore(fixture.dataDir())
        .record(lea, raisedTo, players::resultLine(fixture.date, raisedTo - 1, 12));

    endSeries(fixture);

    QCOMPARE(fixture.dialogs.errors, QStringList());
    QCOMPARE(players::PupilStore(fixture.dataDir()).read(lea).lines.line(1).toByteArray(),
             QByteArray::number(raisedTo));
    QCOMPARE(ui.Label4->caption(), verdict);
    QCOMPARE(clientPos(ui.Label4).x(), (ui.Fini->width() - ui.Label4->width()) / 2);
    QCOMPARE(fixture.form().windowTitle(), title(lea, raisedTo));
}

void TestRecords::startOnFreshHomeCreatesDataDirectory()
{
    WindowFixture fixture;
    auto &ui = fixture.form().components();
    QVERIFY(QFileInfo(fixture.dataDir()).isDir());
    QCOMPARE(ui.ComboBox1->count(), 0);
    QCOMPARE(ui.ComboBox1->currentText(), whoPlays);
    QCOMPARE(ui.ListBox1->count(), 0);
    QCOMPARE(fixture.state().joueur, "null");

    // Files put there by other means are pupils at the next start, dot-files
    // included; a subdirectory is set aside.
    fixture.writeFile(".notes", "x\n");
    QVERIFY(addClassDirectory(fixture));
    fixture.writeFile("bruno", threeLines);
    fixture.writeFile("Alice", threeLines);
    fixture.restart();
    auto &next = fixture.form().components();
    QStringList listed = items(next.ComboBox1);
    QVERIFY(listed.removeOne(".notes"));
    QCOMPARE(listed, (QStringList{"Alice", "bruno"}));
    QVERIFY(items(next.ListBox2).contains("classe"));
    QCOMPARE(next.ComboBox1->currentText(), whoPlays);
    QCOMPARE(next.ListBox1->count(), 0);
    QCOMPARE(fixture.dialogs.errors, QStringList());
}

void TestRecords::registeringListsAndLoadsPupil()
{
    WindowFixture fixture;
    for (const char *name : {"Marc", "bruno", "Élodie", "Alice"})
        fixture.writeFile(QString::fromUtf8(name), threeLines);
    fixture.restart();
    auto &ui = fixture.form().components();
    ui.Edit2->setText(lea);

    ui.Button5->click();

    QCOMPARE(fixture.readFile(lea), threeLines);
    QCOMPARE(items(ui.ComboBox1),
             (QStringList{"Alice", "bruno", QStringLiteral("Élodie"), lea, "Marc"}));
    QCOMPARE(ui.ComboBox1->currentText(), lea);
    QCOMPARE(items(ui.ListBox1),
             (QStringList{"Ton niveau :", "1", QStringLiteral("Tes résultats :")}));
    QVERIFY(ui.BitBtn1->isEnabled());
    QCOMPARE(fixture.state().joueur, lea);
    QCOMPARE(fixture.state().niveau, 1);
    QCOMPARE(fixture.form().windowTitle(), title(lea, 1));
    QCOMPARE(ui.Edit2->text(), lea);
    QCOMPARE(fixture.dialogs.errors, QStringList());
}

void TestRecords::registrationRefusals_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("pathBytes"); // above 0: the name is padded to this path length
    QTest::addRow("empty") << "" << 0;
    QTest::addRow("one space") << " " << 0;
    QTest::addRow("field untouched") << "Inscrire nouveau joueur ici." << 0;
    QTest::addRow("slash") << "classe/Tom" << 0;
    QTest::addRow("registered twice") << lea << 0;
    QTest::addRow("subdirectory") << "classe" << 0;
    QTest::addRow("null") << "null" << 0;
    QTest::addRow("path of 256 bytes") << "x" << 256;
    QTest::addRow("registered name, decomposed") << "Le\u0301a" << 0;
    QTest::addRow("registered name, blank after") << "Léa " << 0;
    QTest::addRow("line feed") << "Tom\nx" << 0;
    QTest::addRow("right-to-left override") << "\u202eTom" << 0;
    QTest::addRow("registered name, zero-width space inside") << "Lé\u200ba" << 0;
    QTest::addRow("registered name, word joiner and no-break space") << "\u2060Léa\u00a0" << 0;
    QTest::addRow("two spaces") << "  " << 0;
    QTest::addRow("ideographic spaces") << "\u3000\u3000" << 0;
    QTest::addRow("Hangul filler") << "\u3164" << 0;
}

void TestRecords::registrationRefusals()
{
    QFETCH(QString, name);
    QFETCH(int, pathBytes);
    WindowFixture fixture;
    fixture.writeFile(lea, "Ton niveau :\n6\nTes résultats :\n");
    QVERIFY(addClassDirectory(fixture));
    fixture.restart();
    auto &ui = fixture.form().components();
    if (pathBytes > 0)
        name = name.repeated(pathBytes - fixture.dataDir().toUtf8().size());
    const auto before = snapshot(fixture.home.path());
    ui.Edit2->setText(name);

    ui.Button5->click();

    QCOMPARE(ui.Entree->caption(), whoPlays);
    QCOMPARE(snapshot(fixture.home.path()), before);
    QCOMPARE(items(ui.ComboBox1), QStringList{lea});
    QCOMPARE(ui.Edit2->text(), name);
    QCOMPARE(fixture.state().joueur, "null");
    QCOMPARE(fixture.dialogs.errors, QStringList());
}

// Every text on the way to a name is loaded: nobody until the name is
// whole, then the pupil.
void TestRecords::typingInChooserLoadsEachText()
{
    WindowFixture fixture;
    fixture.writeFile("Tom", threeLines);
    fixture.restart();
    auto &ui = fixture.form().components();
    QLineEdit *edit = ui.ComboBox1->lineEdit();
    edit->clear();
    ui.Entree->setCaption(whoPlays);

    QTest::keyClicks(edit, "To");
    QCOMPARE(fixture.state().joueur, "To");
    QCOMPARE(ui.ListBox1->count(), 0);
    QCOMPARE(ui.Entree->caption(), QString());
    QVERIFY(!ui.BitBtn1->isEnabled());

    QTest::keyClick(edit, Qt::Key_M);
    QCOMPARE(fixture.state().joueur, "Tom");
    QCOMPARE(ui.ListBox1->count(), 3);
    QVERIFY(ui.BitBtn1->isEnabled());
}

void TestRecords::doubleClickEmptiesNameField()
{
    WindowFixture fixture;
    QLineEdit *edit = fixture.form().components().Edit2;
    QCOMPARE(edit->text(), "Inscrire nouveau joueur ici.");
    QTest::mouseDClick(edit, Qt::LeftButton);
    QCOMPARE(edit->text(), QString());
}

void TestRecords::playOnlyWithPupilFile_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("plays");
    QTest::addRow("pupil") << lea << true;
    QTest::addRow("unknown") << "Inconnu" << false;
    QTest::addRow("empty") << "" << false;
    QTest::addRow("dot dot") << ".." << false;
    QTest::addRow("subdirectory") << "classe" << false;
}

// "Jouer" goes by the name of the last load, not by the button's state.
void TestRecords::playOnlyWithPupilFile()
{
    QFETCH(QString, name);
    QFETCH(bool, plays);
    WindowFixture fixture;
    auto &ui = fixture.form().components();
    fixture.writeFile(lea, threeLines);
    QVERIFY(addClassDirectory(fixture));
    choose(fixture, lea);
    choose(fixture, name);
    QVERIFY(ui.BitBtn1->isEnabled());

    ui.BitBtn1->click();

    QCOMPARE(ui.Entree->isHidden(), plays);
    QCOMPARE(ui.BitBtn1->isEnabled(), !plays);
    QCOMPARE(fixture.dialogs.errors, QStringList());
}

QTEST_MAIN(TestRecords)
#include "tst_records.moc"
