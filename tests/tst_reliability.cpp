// SPDX-FileCopyrightText: 2026-2027 Tivrel
// SPDX-License-Identifier: GPL-3.0-or-later
// Nothing a pupil earned is ever lost: every write of a pupil's file is made
// to fail at every point we can reach, odd names and odd files go through
// registration, play and recording, and a long history keeps working.
#include "filesizelimit.h"
#include "players/store.h"
#include "reliability_support.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <csignal>
#include <random>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/statvfs.h>

using namespace reliability;

namespace {

const QString lea = QStringLiteral("Léa");
const QByteArray resultsHeading = players::resultsHeading;
const QByteArray freshFile = "Ton niveau :\n1\n" + resultsHeading + "\n";

// A pupil's file at level 3 with that many recorded series.
QByteArray historyFile(int series)
{
    QByteArray bytes = "Ton niveau :\n3\n" + resultsHeading + "\n";
    for (int i = 1; i <= series; ++i)
        bytes += players::resultLine(QDate(2011, 9, 1).addDays(i), 1 + i % 3, i % 15) + "\n";
    return bytes;
}

// A small memory file system mounted over a directory for the life of the
// object, where the system lets this process mount one.
class SmallDisk
{
public:
    SmallDisk(const QString &where, const QByteArray &options) : path(QFile::encodeName(where))
    {
        mounted = ::mount("tmpfs", path.constData(), "tmpfs", 0, options.constData()) == 0;
    }
    ~SmallDisk()
    {
        if (mounted)
            ::umount2(path.constData(), MNT_DETACH);
    }
    bool mounted = false;

private:
    QByteArray path;
};

// Entries of the data directory but the lock and detail folders: a leftover
// temporary file would show in the pupil list as a pupil.
QStringList entries(const QString &dataDir)
{
    QStringList names = QDir(dataDir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                                QDir::NoDotAndDotDot);
    names.removeAll(QStringLiteral(".verrous"));
    names.removeAll(QStringLiteral(".detail"));
    return names;
}

// Leaves the series through "Changer de joueur", which records it; true when
// the recording failed and went to the error report.
bool leaveSeries(WindowFixture &f)
{
    const qsizetype errors = f.dialogs.errors.size();
    f.widget<QAction>("MenuItem6")->trigger();
    return f.dialogs.errors.size() > errors;
}

// A series of 4 points at the pupil's level, not yet recorded.
void endSeriesWithFourPoints(WindowFixture &f)
{
    f.state().lespoints = 4;
    f.state().enregistre = 0;
}

// A window with the pupil's file listed and loaded; false when it is not.
[[nodiscard]] bool loadPupil(WindowFixture &f, const QString &name, const QByteArray &file)
{
    f.writeFile(name, file);
    f.restart();
    return f.show() && choose(f, name) && f.dialogs.errors.isEmpty();
}

} // namespace

class TestReliability : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { useMemoryForTemporaryFiles(); }

    void recordingCutAtEveryByteKeepsOldOrNewFile();
    void registrationCutAtEveryByteLeavesNoPartialFile();
    void unreachableDirectoryKeepsFileAndSeriesOwed_data();
    void unreachableDirectoryKeepsFileAndSeriesOwed();
    void registrationWithoutDataDirectoryReportsError();
    void fullFileSystemKeepsOldOrNewFile_data();
    void fullFileSystemKeepsOldOrNewFile();
    void recorderKilledMidRewriteLeavesWholeFile();

    void oddNamesAndFilesKeepEveryResult_data();
    void oddNamesAndFilesKeepEveryResult();
    void decomposedFormOfRegisteredNameIsRefused();
    void longestNameRegistersAndOneByteMoreIsRefused();
    void junkLevelLineIsNeverPlayedNorRewritten();
    void pupilNamedLikeTheLockDirectoryBlocksNoRecording();
    void tenThousandSeriesStillLoadAndRecord();
    void largestFileLoadsInBoundedMemory();
};

void TestReliability::recordingCutAtEveryByteKeepsOldOrNewFile()
{
    WindowFixture f;
    const QByteArray old = historyFile(8);
    QVERIFY(loadPupil(f, lea, old));
    const QByteArray recorded = old + resultOf(f, 3, 4) + "\n";

    int failures = 0;
    for (rlim_t limit = 0; limit <= rlim_t(recorded.size()); ++limit) {
        f.writeFile(lea, old);
        endSeriesWithFourPoints(f);
        bool failed;
        {
            const FileSizeLimit cap(limit);
            failed = leaveSeries(f);
        }
        const QByteArray context = "at a limit of " + QByteArray::number(qulonglong(limit));
        QVERIFY2(f.readFile(lea) == (failed ? old : recorded), context);
        QVERIFY2(entries(f.dataDir()) == QStringList{lea}, context);
        if (failed) {
            ++failures;
            // The series is still owed, and the next way out records it once.
            QVERIFY2(f.state().enregistre == 0, context);
            QVERIFY2(!leaveSeries(f), context);
            QVERIFY2(f.readFile(lea) == recorded, context);
        }
    }
    // Every limit short of the new file's size made the rewrite fail.
    QCOMPARE(failures, recorded.size());
}

void TestReliability::registrationCutAtEveryByteLeavesNoPartialFile()
{
    WindowFixture f;
    QVERIFY(f.show());
    int failures = 0;
    for (rlim_t limit = 0; limit <= rlim_t(freshFile.size()); ++limit) {
        QFile::remove(f.pupilPath(lea));
        const qsizetype errors = f.dialogs.errors.size();
        {
            const FileSizeLimit cap(limit);
            registerPupil(f, lea);
        }
        const bool failed = f.dialogs.errors.size() > errors;
        const QByteArray context = "at a limit of " + QByteArray::number(qulonglong(limit));
        // A half-made file would be a pupil without a level.
        QVERIFY2(entries(f.dataDir()) == (failed ? QStringList() : QStringList{lea}), context);
        if (!failed)
            QVERIFY2(f.readFile(lea) == freshFile, context);
        failures += failed;
    }
    QCOMPARE(failures, freshFile.size());
}

void TestReliability::unreachableDirectoryKeepsFileAndSeriesOwed_data()
{
    QTest::addColumn<QString>("blocked");
    // Relative to the data directory: the entry turned into a regular file.
    QTest::addRow("lock directory is a file") << QStringLiteral(".verrous");
    QTest::addRow("data directory is a file") << QString();
}

void TestReliability::unreachableDirectoryKeepsFileAndSeriesOwed()
{
    QFETCH(QString, blocked);
    WindowFixture f;
    const QByteArray old = historyFile(3);
    QVERIFY(loadPupil(f, lea, old));

    const QString dataDir = QDir::cleanPath(f.dataDir());
    const QString path = blocked.isEmpty() ? dataDir : dataDir + u'/' + blocked;
    const QString aside = path + QStringLiteral(".ailleurs");
    QDir().mkpath(path);
    QVERIFY(QDir().rename(path, aside));
    QVERIFY(QFile(path).open(QIODevice::WriteOnly));

    endSeriesWithFourPoints(f);
    QVERIFY(leaveSeries(f));
    QCOMPARE(f.state().enregistre, 0);

    QVERIFY(QFile::remove(path));
    QVERIFY(QDir().rename(aside, path));
    QCOMPARE(f.readFile(lea), old);
    QVERIFY(!leaveSeries(f));
    QCOMPARE(f.readFile(lea), old + resultOf(f, 3, 4) + "\n");
}

void TestReliability::registrationWithoutDataDirectoryReportsError()
{
    WindowFixture f;
    const QString apps = f.home.path() + QStringLiteral("/Apps_Tivrel");
    QVERIFY(QDir(apps).removeRecursively());
    QVERIFY(QFile(apps).open(QIODevice::WriteOnly));
    f.restart();
    QVERIFY(f.show());
    registerPupil(f, lea);
    QCOMPARE(f.dialogs.errors.size(), 1);
    QVERIFY(QFileInfo(apps).isFile());
    QCOMPARE(f.widget<QComboBox>("ComboBox1")->count(), 0);
    QCOMPARE(f.state().joueur, QStringLiteral("null"));
}

void TestReliability::fullFileSystemKeepsOldOrNewFile_data()
{
    QTest::addColumn<QByteArray>("options");
    QTest::addColumn<bool>("inodes");
    QTest::addRow("no space left") << QByteArray("size=64k") << false;
    QTest::addRow("no inode left") << QByteArray("size=1m,nr_inodes=32") << true;
}

void TestReliability::fullFileSystemKeepsOldOrNewFile()
{
    QFETCH(QByteArray, options);
    QFETCH(bool, inodes);
    WindowFixture f;
    const SmallDisk disk(f.home.path(), options);
    if (!disk.mounted)
        QSKIP("no small file system can be mounted here");
    // History that fills three pages, and one line more needs a fourth: the
    // new file fits neither beside the old one nor in the old one's place.
    struct statvfs fs;
    QVERIFY(::statvfs(QFile::encodeName(f.home.path()).constData(), &fs) == 0);
    const qint64 page = qint64(fs.f_frsize);
    const QByteArray line = resultOf(f, 3, 4) + "\n";
    int series = 0;
    while (historyFile(series + 1).size() <= 3 * page)
        ++series;
    const QByteArray old = historyFile(series);
    const QByteArray recorded = old + line;
    QVERIFY(recorded.size() > 3 * page);
    QVERIFY(loadPupil(f, lea, old));
    const QString filler = f.home.path() + QStringLiteral("/plein-");

    int failures = 0;
    const int mostRoom = 6;
    for (int room = 0; room <= mostRoom; ++room) {
        for (int i = 0; QFile::remove(filler + QString::number(i)); ++i) {
        }
        f.writeFile(lea, old);
        // Fill the disk but for that many pages or inodes.
        if (inodes) {
            int made = 0;
            while (QFile(filler + QString::number(made)).open(QIODevice::WriteOnly))
                ++made;
            for (int i = 0; i < room; ++i)
                QVERIFY(QFile::remove(filler + QString::number(--made)));
        } else {
            QVERIFY(::statvfs(QFile::encodeName(f.home.path()).constData(), &fs) == 0);
            QFile fill(filler + u'0');
            QVERIFY(fill.open(QIODevice::WriteOnly));
            QVERIFY(fill.resize(qint64(fs.f_bavail) * page - room * page));
            QVERIFY(fill.write(QByteArray(fill.size(), 'x')) == fill.size());
        }
        endSeriesWithFourPoints(f);
        const bool failed = leaveSeries(f);
        const QByteArray context = "with room for " + QByteArray::number(room);
        QVERIFY2(f.readFile(lea) == (failed ? old : recorded), context);
        QVERIFY2(entries(f.dataDir()) == QStringList{lea}, context);
        failures += failed;
    }
    // The disk was too full at first and roomy enough at last.
    QVERIFY(failures > 0);
    QVERIFY(failures < mostRoom + 1);
}

void TestReliability::recorderKilledMidRewriteLeavesWholeFile()
{
    QTemporaryDir home;
    const QString dataDir = home.path() + u'/';
    // Earlier lines with bytes of every kind must come through each rewrite.
    const players::Lines earlier{players::levelHeading, "1", resultsHeading,
                                 "1-9-11 -> Niveau 1 : 12 points.", "\xff\xfe r\xe9sultat \t"};
    players::PupilStore(dataDir).create(lea, earlier);

    std::mt19937 random(20120305);
    const int kills = 300;
    int recorded = 0;
    for (int kill = 0; kill < kills; ++kill) {
        QProcess recorder;
        recorder.start(QStringLiteral(RECORDER),
                       {dataDir, lea, QStringLiteral("1"), QString::number(recorded + 1),
                        QStringLiteral("1000000")});
        QVERIFY(recorder.waitForStarted());
        // Let it record a few series, then stop it wherever it is.
        const int waitFor = int(random() % 3);
        QByteArray done;
        while (done.count('\n') < waitFor && recorder.waitForReadyRead(30000))
            done += recorder.readAllStandardOutput();
        for (volatile quint32 spin = random() % 200000; spin > 0;)
            spin = spin - 1;
        recorder.kill();
        recorder.waitForFinished(30000);
        QVERIFY2(recorder.exitStatus() == QProcess::CrashExit, recorder.readAllStandardError());
        done += recorder.readAllStandardOutput();
        const QByteArrayList marks = done.trimmed().split('\n');
        const int reported = done.trimmed().isEmpty() ? recorded : marks.last().toInt();

        const QByteArray context = "after kill " + QByteArray::number(kill);
        const players::Lines lines =
            players::splitLines(players::PupilStore(dataDir).read(lea).bytes);
        QVERIFY2(lines.mid(0, earlier.size()) == earlier, context);
        const players::Lines results = lines.mid(earlier.size());
        // Every series it said was on disk is there; the one under way may be too.
        QVERIFY2(results.size() == reported || results.size() == reported + 1, context);
        for (int i = 0; i < results.size(); ++i)
            QVERIFY2(results[i] == players::resultLine(QDate(2012, 3, 5), 1, i + 1), context);
        // The new file is made in the lock directory: a kill never leaves a
        // copy that the next start would list as a pupil.
        QVERIFY2(entries(dataDir) == QStringList{lea}, context);
        recorded = int(results.size());
    }
    qInfo("%d recorders killed, %d series recorded between the kills", kills, recorded);
    QVERIFY(recorded > kills / 2);
}

void TestReliability::oddNamesAndFilesKeepEveryResult_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("file"); // empty: registered through the window

    const QByteArray r1 = players::resultLine(QDate(2011, 9, 1), 1, 12);
    const QByteArray r2 = players::resultLine(QDate(2011, 9, 2), 2, 3);
    QTest::addRow("composed name") << QStringLiteral("Léa") << QByteArray();
    QTest::addRow("decomposed name") << QStringLiteral("Le\u0301a") << QByteArray();
    QTest::addRow("leading blank") << QStringLiteral(" Zoé") << QByteArray();
    QTest::addRow("trailing blank") << QStringLiteral("Zoé ") << QByteArray();
    QTest::addRow("two blanks inside") << QStringLiteral("Jo  Lou") << QByteArray();
    QTest::addRow("dot-file") << QStringLiteral(".x") << QByteArray();
    QTest::addRow("dot-file put there by hand")
        << QStringLiteral(".y")
        << QByteArray("Ton niveau :\n2\n" + resultsHeading + "\n" + r1 + "\n");
    QTest::addRow("CRLF") << lea
                          << QByteArray("Ton niveau :\r\n2\r\n" + resultsHeading + "\r\n" + r1 +
                                        "\r\n" + r2 + "\r\n");
    QTest::addRow("CR only") << lea
                             << QByteArray("Ton niveau :\r2\r" + resultsHeading + "\r" + r1 + "\r");
    QTest::addRow("no final line feed")
        << lea << QByteArray("Ton niveau :\n2\n" + resultsHeading + "\n" + r1 + "\n" + r2);
    QTest::addRow("invalid UTF-8")
        << lea
        << QByteArray("Ton niveau :\n2\nTes r\xe9sultats :\n\xff\xfe\xc3 -> Niveau 1\n" + r1 +
                      "\n\xed\xa0\x80\n");
    QTest::addRow("two lines only") << lea << QByteArray("Ton niveau :\n2\n");
}

void TestReliability::oddNamesAndFilesKeepEveryResult()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, file);
    WindowFixture f;
    if (file.isEmpty()) {
        QVERIFY(f.show());
        registerPupil(f, name);
        QCOMPARE(f.readFile(name), freshFile);
    } else {
        QVERIFY(loadPupil(f, name, file));
    }
    QCOMPARE(f.state().joueur, name);
    QCOMPARE(entries(f.dataDir()), QStringList{name});
    const players::Lines earlier = fileLines(f, name);
    QCOMPARE(f.widget<LineList>("ListBox1")->count(), earlier.size());
    const qint32 level = players::levelOf(earlier);
    QCOMPARE(f.state().niveau, level);

    playSeries(f, 2);
    const players::Lines after = fileLines(f, name);
    QCOMPARE(after.size(), qMax<qsizetype>(earlier.size(), 2) + 1);
    QCOMPARE(after[0], QByteArray(players::levelHeading));
    QCOMPARE(after[1], QByteArray::number(level));
    QCOMPARE(after.mid(2, earlier.size() - 2), earlier.mid(2));
    QCOMPARE(after.last(), resultOf(f, level, 2));
    // Written back with line feeds only.
    QCOMPARE(f.readFile(name), players::joinLines(after));
    QCOMPARE(entries(f.dataDir()), QStringList{name});

    // At the next start the pupil is listed under the same name and loads whole.
    f.restart();
    QVERIFY(choose(f, name));
    QCOMPARE(f.widget<LineList>("ListBox1")->count(), after.size());
    QCOMPARE(f.dialogs.errors, QStringList());
}

// Both were accepted, and the list showed two pupils a reader could not
// tell apart.
void TestReliability::decomposedFormOfRegisteredNameIsRefused()
{
    const QString composed = QStringLiteral("Léa");
    const QString decomposed = QStringLiteral("Le\u0301a");
    WindowFixture f;
    QVERIFY(f.show());
    registerPupil(f, composed);
    playSeries(f, 3);
    click(f.widget("BitBtn3")); // "Autre joueur"
    registerPupil(f, decomposed);

    QCOMPARE(f.widget<TPanel>("Entree")->caption(), QStringLiteral("Qui joue ?"));
    QCOMPARE(f.state().joueur, composed);
    QCOMPARE(entries(f.dataDir()), QStringList{composed});
    QCOMPARE(f.readFile(composed), freshFile + resultOf(f, 1, 3) + "\n");
    QCOMPARE(f.dialogs.errors, QStringList());
}

void TestReliability::longestNameRegistersAndOneByteMoreIsRefused()
{
    WindowFixture f;
    QVERIFY(f.show());
    // A two-byte letter last, so that one more letter of any kind is too long.
    const qsizetype room = players::maxPathBytes - f.dataDir().toUtf8().size();
    const QString longest = QString(room - 2, u'a') + QStringLiteral("é");
    QCOMPARE(players::PupilStore(f.dataDir()).pathOf(longest).toUtf8().size(),
             players::maxPathBytes);

    registerPupil(f, longest);
    QCOMPARE(f.state().joueur, longest);
    playSeries(f, 2);
    QCOMPARE(f.readFile(longest), freshFile + resultOf(f, 1, 2) + "\n");

    click(f.widget("BitBtn3")); // "Autre joueur"
    for (const QString &tooLong : {longest + u'b', QString(room - 1, u'a') + QStringLiteral("é")}) {
        registerPupil(f, tooLong);
        QCOMPARE(f.widget<TPanel>("Entree")->caption(), QStringLiteral("Qui joue ?"));
        QCOMPARE(entries(f.dataDir()), QStringList{longest});
    }
    QCOMPARE(f.dialogs.errors, QStringList());
}

void TestReliability::junkLevelLineIsNeverPlayedNorRewritten()
{
    const QString zoe = QStringLiteral("Zoé");
    const QByteArray r1 = players::resultLine(QDate(2011, 9, 1), 1, 12);
    const QByteArray junk = "Ton niveau :\ndeux\n" + resultsHeading + "\n" + r1 + "\n";
    WindowFixture f;
    f.writeFile(zoe, junk);
    QVERIFY(loadPupil(f, lea, freshFile));

    QVERIFY(choose(f, zoe));
    QCOMPARE(f.dialogs.errors.size(), 1);
    QCOMPARE(f.widget<LineList>("ListBox1")->count(), 0);

    // "Jouer" does nothing, so no series is played or recorded.
    click(f.widget("BitBtn1"));
    QVERIFY(!f.widget("Entree")->isHidden());
    f.widget<QAction>("MenuItem6")->trigger();
    QCOMPARE(f.readFile(zoe), junk);
    QCOMPARE(f.readFile(lea), freshFile);
    QCOMPARE(f.dialogs.errors.size(), 1);
}

void TestReliability::pupilNamedLikeTheLockDirectoryBlocksNoRecording()
{
    // Before the first recording the lock directory does not exist yet; a
    // pupil's file in its place would stop every recording for good.
    WindowFixture f;
    QVERIFY(f.show());
    registerPupil(f, QStringLiteral(".verrous"));
    QCOMPARE(f.widget<TPanel>("Entree")->caption(), QStringLiteral("Qui joue ?"));
    registerPupil(f, lea);
    playSeries(f, 2);
    QCOMPARE(f.dialogs.errors, QStringList());
    QCOMPARE(f.readFile(lea), freshFile + resultOf(f, 1, 2) + "\n");
    QCOMPARE(entries(f.dataDir()), QStringList{lea});
}

void TestReliability::tenThousandSeriesStillLoadAndRecord()
{
    WindowFixture f;
    const QByteArray old = historyFile(10000);
    QVERIFY(loadPupil(f, lea, old));
    QCOMPARE(f.widget<LineList>("ListBox1")->count(), 10003);
    QCOMPARE(f.state().niveau, 3);

    playSeries(f, 12);
    const QByteArray recorded =
        "Ton niveau :\n4" + old.mid(old.indexOf("\n", 13)) + resultOf(f, 3, 12) + "\n";
    QCOMPARE(f.readFile(lea), recorded);
    QCOMPARE(f.widget<LineList>("ListBox1")->count(), 10004);

    f.restart();
    QVERIFY(choose(f, lea));
    QCOMPARE(f.state().niveau, 4);
    QCOMPARE(f.widget<LineList>("ListBox1")->text(10003), QString::fromUtf8(resultOf(f, 3, 12)));
    QCOMPARE(f.dialogs.errors, QStringList());
}

// Resident memory of this process, in MB.
double residentMB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024;
    return -1;
}

// The largest file the reader accepts, of two-byte lines, took over 500 MB
// and seconds to show: one list item object a line.
void TestReliability::largestFileLoadsInBoundedMemory()
{
    WindowFixture f;
    QByteArray file = "Ton niveau :\n7\n";
    const qsizetype ones = (players::maxPupilFileBytes - file.size()) / 2;
    file += QByteArray("1\n").repeated(ones);
    f.writeFile(lea, file);
    f.restart();
    QVERIFY(f.show());
    const double before = residentMB();
    QVERIFY(choose(f, lea));
    QCoreApplication::processEvents();
    const double grown = residentMB() - before;

    const auto *list = f.widget<LineList>("ListBox1");
    QCOMPARE(list->count(), ones + 2);
    QCOMPARE(list->text(1), QStringLiteral("7"));
    QCOMPARE(list->text(list->count() - 1), QStringLiteral("1"));
    QCOMPARE(f.state().niveau, 7);
#if !defined(__SANITIZE_ADDRESS__)
    QVERIFY2(before > 0 && grown < 100, qPrintable(QStringLiteral("%1 MB").arg(grown)));
#endif
}

QTEST_MAIN(TestReliability)
#include "tst_reliability.moc"
