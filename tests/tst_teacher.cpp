// SPDX-FileCopyrightText: 2026-2027 Tivrel
// SPDX-License-Identifier: GPL-3.0-or-later
// The teacher's window driven headless: the class table and its order, the
// chosen pupil, printing and saving, and the care of the pupils' files with
// its confirmations and refusals.
#include "app/translations.h"
#include "bilan/text.h"
#include "filesizelimit.h"
#include "otheraccount.h"
#include "players/detail.h"
#include "players/store.h"
#include "teacher/classtable.h"
#include "teacher/pupilview.h"
#include "teacher/run.h"
#include "teacher/teacherwindow.h"

#include <QApplication>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QInputDialog>
#include <QLabel>
#include <QLibraryInfo>
#include <QMenu>
#include <QMenuBar>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QSortFilterProxyModel>
#include <QStatusBar>
#include <QStyle>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTranslator>

#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

using teacher::ClassModel;
using teacher::ClassRow;

namespace {

// The tests build a small class of pupils' files in a temporary home, open the teacher's window on
// them and compare the table, the dialogs and the bytes on disk with what is expected. The fixture
// owns the folder, the settings and the scripted dialogs, and makeWindow() hands them to the
// window together with this fixed date, so that results do not depend on the day of the run. A
// test sets the answers in the dialogs first, calls a window action, then reads what was asked,
// what was told and what the files hold. Page counts and one rendering rely on the pdfinfo and
// pdftoppm programs.
const QDate today(2026, 12, 16);

// Answers the window's questions as a test tells it to, and keeps what it
// was asked and told.
struct FakeDialogs : teacher::TeacherDialogs
{
    bool answer = true;
    std::optional<QString> name;
    std::optional<int> level;
    QString saveAs;
    QString folderChosen;
    QString printTo;     // the PDF a "printer" writes
    QStringList asked;   // the confirmations
    QStringList prompts; // the questions for a name or a level
    QStringList told;
    QStringList suggested; // the file names the save dialogs offered
    // What happens while a box is open: a real one runs the event loop, and
    // the class may be read again meanwhile.
    std::function<void()> meanwhile;

    void wait()
    {
        if (meanwhile)
            meanwhile();
    }
    bool confirm(QWidget *, const QString &, const QString &text) override
    {
        asked.append(text);
        wait();
        return answer;
    }
    void inform(QWidget *, const QString &text) override { told.append(text); }
    std::optional<QString> askName(QWidget *, const QString &text, const QString &) override
    {
        prompts.append(text);
        wait();
        return name;
    }
    std::optional<int> askLevel(QWidget *, const QString &text, int) override
    {
        prompts.append(text);
        wait();
        return level;
    }
    QString saveFileName(QWidget *, const QString &, const QString &offered,
                         const QString &) override
    {
        suggested.append(offered);
        wait();
        return saveAs;
    }
    QString folder(QWidget *) override { return folderChosen; }
    bool setUpPrinter(QWidget *, QPrinter &printer) override
    {
        wait();
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(printTo);
        return !printTo.isEmpty();
    }
};

// The level is passed as bytes and not as a number, which lets a test write one that does not
// parse, such as "trois". The headings and result lines come from the players code, so the files
// follow its own format.
QByteArray pupilFile(const QByteArray &level, const QList<std::tuple<QDate, int, int>> &series)
{
    QByteArray bytes =
        players::levelHeading + QByteArray("\n") + level + '\n' + players::resultsHeading + '\n';
    for (const auto &[date, lvl, points] : series)
        bytes += players::resultLine(date, lvl, points) + '\n';
    return bytes;
}

// Noé is stuck at level 3 since September, Zoé stopped in October, Abel's
// level does not read, Léa moves on.
QMap<QString, QByteArray> classFiles()
{
    QList<std::tuple<QDate, int, int>> noe{{QDate(2026, 9, 3), 2, 12}};
    for (int i = 0; i < 25; ++i)
        noe.append({QDate(2026, 9, 4).addDays(i * 4), 3, 5});
    QList<std::tuple<QDate, int, int>> lea;
    for (int i = 0; i < 8; ++i)
        lea.append({QDate(2026, 12, 1).addDays(i), 1 + i / 2, i % 2 ? 12 : 6});
    return {
        {QStringLiteral("Noé"), pupilFile("3", noe)},
        {QStringLiteral("Léa"), pupilFile("5", lea)},
        {QStringLiteral("Zoé"), pupilFile("2", {{QDate(2026, 10, 1), 2, 7}})},
        {QStringLiteral("Abel"),
         pupilFile("trois", {{QDate(2026, 11, 2), 4, 6}, {QDate(2026, 12, 14), 4, 8}})},
    };
}

QByteArray contentOf(const QString &path)
{
    QFile f(path);
    // A file that cannot be opened gives a text no pupil's file holds, so that a lost file is not
    // mistaken for an empty one in a comparison.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

int pdfPages(const QString &path)
{
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {path});
    info.waitForFinished();
    for (const QByteArray &line : info.readAllStandardOutput().split('\n')) {
        // "Pages:" is six characters long, hence the cut at 6. If pdfinfo is not installed or
        // cannot read the file, no such line comes and -1 is returned, which matches no expected
        // count.
        if (line.startsWith("Pages:"))
            return line.mid(6).trimmed().toInt();
    }
    return -1;
}

QString pdfText(const QString &path)
{
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {path, QStringLiteral("-")});
    text.waitForFinished();
    return QString::fromUtf8(text.readAllStandardOutput());
}

QStringList shownNames(const teacher::TeacherWindow &window)
{
    QStringList names;
    // Rows are read through the proxy and not the model beneath it, so the names come in the order
    // the teacher sees after sorting.
    for (int row = 0; row < window.proxy()->rowCount(); ++row)
        names.append(window.proxy()->index(row, ClassModel::Name).data().toString());
    return names;
}

// Selects the row of the table that the test finds, as a click would.
bool chooseRow(teacher::TeacherWindow &window, const std::function<bool(const ClassRow &)> &which)
{
    for (int row = 0; row < window.proxy()->rowCount(); ++row) {
        const int source = window.proxy()->mapToSource(window.proxy()->index(row, 0)).row();
        if (which(window.model()->rows()[source])) {
            window.table()->selectRow(row);
            return window.chosen() == &window.model()->rows()[source];
        }
    }
    return false;
}

// By the bytes of the path: QFile cannot name a file whose name is not UTF-8.
void writeFile(const QByteArray &path, const QByteArray &bytes)
{
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    QVERIFY(fd >= 0);
    QCOMPARE(::write(fd, bytes.constData(), size_t(bytes.size())), ssize_t(bytes.size()));
    ::close(fd);
}

QByteArray rawContent(const QByteArray &path)
{
    const int fd = ::open(path.constData(), O_RDONLY);
    if (fd < 0)
        return "<missing>";
    QByteArray bytes(65536, Qt::Uninitialized);
    const ssize_t got = ::read(fd, bytes.data(), size_t(bytes.size()));
    ::close(fd);
    return bytes.left(qMax<ssize_t>(got, 0));
}

// A class of thirty over the autumn term: every third pupil stuck at a low
// level, a few who stopped in November, one who never played, one whose
// level does not read, and a long double name.
QMap<QString, QByteArray> classOfThirty()
{
    const QStringList names{
        QStringLiteral("Adam"),    QStringLiteral("Adèle"),  QStringLiteral("Ambre"),
        QStringLiteral("Anaïs"),   QStringLiteral("Arthur"), QStringLiteral("Chloé"),
        QStringLiteral("Émile"),   QStringLiteral("Ethan"),  QStringLiteral("Gabriel"),
        QStringLiteral("Hugo"),    QStringLiteral("Inès"),   QStringLiteral("Iris"),
        QStringLiteral("Jade"),    QStringLiteral("Jules"),  QStringLiteral("Julia"),
        QStringLiteral("Léa"),     QStringLiteral("Lina"),   QStringLiteral("Loïc"),
        QStringLiteral("Lou"),     QStringLiteral("Louis"),  QStringLiteral("Maëlys"),
        QStringLiteral("Malo"),    QStringLiteral("Manon"),  QStringLiteral("Marie-Charlotte"),
        QStringLiteral("Nathan"),  QStringLiteral("Noé"),    QStringLiteral("Paul"),
        QStringLiteral("Raphaël"), QStringLiteral("Rose"),   QStringLiteral("Zoé")};
    QMap<QString, QByteArray> files;
    for (qsizetype i = 0; i < names.size(); ++i) {
        QList<std::tuple<QDate, int, int>> series;
        const bool stuck = i % 3 == 0;
        const QDate last = i % 7 == 1 ? QDate(2026, 11, 13) : QDate(2026, 12, 15);
        int level = 1;
        for (QDate day(2026, 9, 3); day <= last; day = day.addDays(1)) {
            if (day.dayOfWeek() == 3 || day.dayOfWeek() > 5)
                continue;
            const int points = stuck ? int(day.day() % 9) : int((day.day() + i) % 12);
            series.append({day, level, points});
            if (points >= 10 && level < 16)
                ++level;
        }
        if (names[i] == QStringLiteral("Rose"))
            series.clear();
        files.insert(names[i],
                     pupilFile(names[i] == QStringLiteral("Loïc") ? QByteArray("huit")
                                                                  : QByteArray::number(level),
                               series));
    }
    return files;
}

// Whether a text laid out as the table does fits the rectangle.
bool fits(const QFontMetrics &metrics, const QRect &rect, const QString &text, bool wrap)
{
    const QRect needed = metrics.boundingRect(QRect(0, 0, rect.width(), 100000),
                                              wrap ? int(Qt::TextWordWrap) : 0, text);
    return needed.width() <= rect.width() && needed.height() <= rect.height();
}

} // namespace

class TestTeacher : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void tableShowsWhoNeedsHelpFirst();
    void sortingByColumn();
    void choosingPupilShowsChartAndSeries();
    void fileActions_data();
    void fileActions();
    void refusedNameIsToldAndNothingChanges();
    void fileChangedSinceShownIsRefused();
    void repairShowsWhatWillBeWritten();
    void repairWritesTheLevelEarned();
    void repairNeverShowsAFileOutsideTheFolder();
    void careActsOnTheChosenFolderWhenNamesRepeat();
    void careActsOnTheBytesOfANameThatIsNotUtf8();
    void printPathWritesTheReportPages();
    void savedFilesAndRefusedTarget();
    void pupilPageIsTheChosenOnesWhenTheClassIsReadDuringTheDialog_data();
    void pupilPageIsTheChosenOnesWhenTheClassIsReadDuringTheDialog();
    void fullDiskLeavesNoTruncatedReport();
    void savingThroughAnotherAccountsLinkIsRefused();
    void foldersAddedAreRememberedAndUnreadableOnesNoted();
    void emptyAndRelativeFoldersOfTheSettingsAreIgnored();
    void onlyPlainFilesAreOpenedInTheFoldersRead();
    void everyColumnInViewAndSizeKeptForNextTime();
    void invertedPeriodIsRefusedAsTheCommandRefusesIt();
    void teachersHomeWithoutPupilsIsNoError();
    void qtDialogsSpokeEnglish();
    void windowSaidASuivreAndHidTheKind();
    void reasonAndActionsOutOfReachOnSchoolScreens();
    void longNamePushedTheWindowPastTheScreen();
    void unreadableLevelRowHidItsSeries();

private:
    // With the default empty period the window picks its own, which the tests expect to start on 1
    // September 2026.
    std::unique_ptr<teacher::TeacherWindow> makeWindow(const bilan::Period &period = {});
    // The folder in dataDir ends with a slash, so a name is simply appended to it.
    QString path(const QString &name) const { return dataDir + name; }

    std::unique_ptr<QTemporaryDir> home;
    std::unique_ptr<QSettings> settings;
    FakeDialogs dialogs;
    QString dataDir;
};

void TestTeacher::init()
{
    home = std::make_unique<QTemporaryDir>();
    QVERIFY(home->isValid());
    // Both variables must point into the temporary folder before a window is made. The removal
    // test looks for the deleted file in share/Trash under it, and the real home of whoever runs
    // the tests stays out of play.
    qputenv("HOME", home->path().toLocal8Bit());
    qputenv("XDG_DATA_HOME", (home->path() + "/share").toLocal8Bit());
    dataDir = home->path() + QStringLiteral("/Eleves/");
    QVERIFY(QDir().mkpath(dataDir));
    const auto files = classFiles();
    for (auto it = files.begin(); it != files.end(); ++it) {
        // The file object ends with each turn of the loop, which closes it and puts its bytes on
        // disk before a window reads the folder.
        QFile f(path(it.key()));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(it.value());
    }
    settings = std::make_unique<QSettings>(home->path() + QStringLiteral("/bilan.conf"),
                                           QSettings::IniFormat);
    // Answers and records of the previous test would otherwise carry over, and counts such as
    // asked.size() would be wrong.
    dialogs = FakeDialogs();
}

void TestTeacher::cleanup()
{
    // QSettings writes its pending changes when destroyed, so it has to go while the folder
    // holding its file still exists.
    settings.reset();
    home.reset();
}

std::unique_ptr<teacher::TeacherWindow> TestTeacher::makeWindow(const bilan::Period &period)
{
    teacher::TeacherServices services;
    services.today = [] { return today; };
    // The window receives plain pointers to the dialogs and the settings. Both belong to the
    // fixture and outlive the window, which is a local of the test.
    services.dialogs = &dialogs;
    services.ownDataDir = dataDir;
    services.settings = settings.get();
    services.period = period;
    return std::make_unique<teacher::TeacherWindow>(services);
}

void TestTeacher::tableShowsWhoNeedsHelpFirst()
{
    auto window = makeWindow();
    QCOMPARE(shownNames(*window), (QStringList{QStringLiteral("Noé"), QStringLiteral("Zoé"),
                                               QStringLiteral("Abel"), QStringLiteral("Léa")}));
    const auto need = [&](int row) {
        return window->proxy()->index(row, ClassModel::Need).data().toString();
    };
    QVERIFY2(need(0).contains(QStringLiteral("niveau\u00a03")) || need(0).contains(u"niveau 3"),
             qPrintable(need(0)));
    QVERIFY2(need(0).contains(u"25"), qPrintable(need(0)));
    // The damaged file is a row with its problem in words, not a box.
    QVERIFY2(need(2).contains(QStringLiteral("niveau")), qPrintable(need(2)));
    QCOMPARE(window->proxy()->index(2, ClassModel::Level).data().toString(), QStringLiteral("?"));
    QVERIFY(need(3).isEmpty());
    QVERIFY(dialogs.told.isEmpty());
}

void TestTeacher::sortingByColumn()
{
    auto window = makeWindow();
    window->table()->sortByColumn(ClassModel::Name, Qt::AscendingOrder);
    QCOMPARE(shownNames(*window), (QStringList{QStringLiteral("Abel"), QStringLiteral("Léa"),
                                               QStringLiteral("Noé"), QStringLiteral("Zoé")}));
    window->table()->sortByColumn(ClassModel::Level, Qt::DescendingOrder);
    QCOMPARE(shownNames(*window).first(), QStringLiteral("Léa"));
    window->table()->sortByColumn(ClassModel::SeriesAtLevel, Qt::DescendingOrder);
    QCOMPARE(shownNames(*window).first(), QStringLiteral("Noé"));
    window->table()->sortByColumn(ClassModel::Need, Qt::AscendingOrder);
    QCOMPARE(shownNames(*window).first(), QStringLiteral("Noé"));
}

void TestTeacher::choosingPupilShowsChartAndSeries()
{
    auto window = makeWindow();
    window->resize(1000, 600);
    auto *series = window->findChild<QTableWidget *>(QStringLiteral("seriesTable"));
    auto *chart = window->findChild<QWidget *>(QStringLiteral("chart"));
    QVERIFY(series && chart);
    QCOMPARE(series->rowCount(), 0);
    window->choose(QStringLiteral("Noé"));
    QCOMPARE(window->chosen()->pupil.name, QStringLiteral("Noé"));
    QCOMPARE(series->rowCount(), 26);
    // The last series first: 4 September plus 24 times 4 days.
    QCOMPARE(series->item(0, 0)->text(), QDate(2026, 9, 4).addDays(96).toString(u"dd/MM/yyyy"));
    QCOMPARE(series->item(0, 1)->text(), QStringLiteral("3"));
    QCOMPARE(series->item(0, 2)->text(), QStringLiteral("5"));
    // The chart draws the bars: many pixels neither white nor grey.
    chart->resize(500, 260);
    const QImage picture = chart->grab().toImage();
    int coloured = 0;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            const QColor c = picture.pixelColor(x, y);
            coloured += c.saturation() > 80;
        }
    }
    QVERIFY2(coloured > 500, qPrintable(QString::number(coloured)));
    // The period limits the series shown, and the school year is the one
    // shown first.
    QCOMPARE(window->period().from, QDate(2026, 9, 1));
    window->findChild<QDateEdit *>(QStringLiteral("fromDate"))->setDate(QDate(2026, 10, 1));
    QCOMPARE(window->chosen()->pupil.name, QStringLiteral("Noé"));
    const int inOctober = series->rowCount();
    QVERIFY(inOctober < 26 && inOctober > 0);
    // So does one given at the start (--depuis with --fenetre).
    auto later = makeWindow({QDate(2026, 10, 1), {}});
    QCOMPARE(later->period().from, QDate(2026, 10, 1));
    QCOMPARE(later->period().to, today);
    later->choose(QStringLiteral("Noé"));
    QCOMPARE(later->chosen()->pupil.series.size(), inOctober);
}

void TestTeacher::fileActions_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("mode"); // yes, no, playing
    // Three actions in three modes give nine rows, tagged for instance "level playing". Each row
    // starts from fresh files because init() runs before it.
    for (const char *action : {"rename", "level", "remove"}) {
        for (const char *mode : {"yes", "no", "playing"})
            QTest::addRow("%s %s", action, mode)
                << QString::fromLatin1(action) << QString::fromLatin1(mode);
    }
}

// Each action asks naming the pupil; "Non" leaves the file alone, and so
// does a pupil playing now, with a message, while the window goes on.
void TestTeacher::fileActions()
{
    QFETCH(QString, action);
    QFETCH(QString, mode);
    const QString lea = QStringLiteral("Léa");
    const QByteArray before = contentOf(path(lea));
    auto window = makeWindow();
    window->choose(lea);
    std::optional<players::PupilInUse> playing;
    if (mode == u"playing")
        playing.emplace(dataDir, lea);
    dialogs.answer = mode != u"no";
    dialogs.name = QStringLiteral("Léa Martin");
    dialogs.level = 9;
    if (action == u"rename")
        window->renamePupil();
    else if (action == u"level")
        window->setLevel();
    else
        window->removePupil();

    QCOMPARE(dialogs.asked.size(), 1);
    QVERIFY2(dialogs.asked[0].contains(lea), qPrintable(dialogs.asked[0]));
    if (mode != u"yes") {
        QCOMPARE(contentOf(path(lea)), before);
        QCOMPARE(dialogs.told.size(), mode == u"playing" ? 1 : 0);
        if (mode == u"playing")
            QVERIFY2(dialogs.told[0].contains(u"joue en ce moment"), qPrintable(dialogs.told[0]));
        QCOMPARE(window->model()->rowCount(), 4);
        return;
    }
    QCOMPARE(dialogs.told, QStringList());
    if (action == u"rename") {
        QVERIFY(!QFile::exists(path(lea)));
        QCOMPARE(contentOf(path(*dialogs.name)), before);
        QCOMPARE(window->chosen()->pupil.name, *dialogs.name);
    } else if (action == u"level") {
        QByteArray after = before;
        after.replace("\n5\n", "\n9\n");
        QCOMPARE(contentOf(path(lea)), after);
        QCOMPARE(*window->chosen()->pupil.level, 9);
    } else {
        QVERIFY(!QFile::exists(path(lea)));
        QCOMPARE(contentOf(home->path() + QStringLiteral("/share/Trash/files/") + lea), before);
        QVERIFY(!shownNames(*window).contains(lea));
    }
}

void TestTeacher::refusedNameIsToldAndNothingChanges()
{
    auto window = makeWindow();
    window->choose(QStringLiteral("Léa"));
    dialogs.name = QStringLiteral("Noé");
    window->renamePupil();
    QCOMPARE(dialogs.told.size(), 1);
    QVERIFY2(dialogs.told[0].contains(u"déjà"), qPrintable(dialogs.told[0]));
    QCOMPARE(contentOf(path(QStringLiteral("Léa"))), classFiles()[QStringLiteral("Léa")]);
    QCOMPARE(contentOf(path(QStringLiteral("Noé"))), classFiles()[QStringLiteral("Noé")]);
}

// A series recorded, or the pupil renamed on another machine, between the
// moment the teacher looked and the click: nothing is changed, the teacher
// is told, and the table shows the files as they are now.
void TestTeacher::fileChangedSinceShownIsRefused()
{
    auto window = makeWindow();
    QVERIFY(window->watcher().directories().contains(dataDir));
    const QString noe = QStringLiteral("Noé");
    window->choose(noe);
    players::PupilStore(dataDir).record(noe, 3, players::resultLine(today, 3, 4));
    const QByteArray recorded = contentOf(path(noe));
    // The window notices the series recorded in its folder and will read
    // the class again once the pupils' writes have settled.
    for (int pass = 0; pass < 1000 && !window->refreshTimer()->isActive(); ++pass)
        QCoreApplication::processEvents();
    QVERIFY(window->refreshTimer()->isActive());
    dialogs.level = 4;
    window->setLevel();
    QCOMPARE(dialogs.told.size(), 1);
    QVERIFY2(dialogs.told[0].contains(u"a changé"), qPrintable(dialogs.told[0]));
    QCOMPARE(contentOf(path(noe)), recorded);
    QCOMPARE(window->chosen()->pupil.series.size(), 27);

    QVERIFY(QFile::rename(path(noe), path(QStringLiteral("Noe"))));
    window->removePupil();
    QCOMPARE(dialogs.told.size(), 2);
    QVERIFY2(dialogs.told[1].contains(u"n'est plus là"), qPrintable(dialogs.told[1]));
    QCOMPARE(contentOf(path(QStringLiteral("Noe"))), recorded);
    QVERIFY(shownNames(*window).contains(QStringLiteral("Noe")));
}

void TestTeacher::repairShowsWhatWillBeWritten()
{
    auto window = makeWindow();
    window->choose(QStringLiteral("Abel"));
    QVERIFY(window->findChild<QAction *>(QStringLiteral("repairPupil"))->isEnabled());
    window->repairPupil();
    QCOMPARE(dialogs.asked.size(), 1);
    // The proposed level is that of the last series recorded, 4 on 14 December, and the question
    // quotes that line so the teacher can judge.
    QVERIFY2(dialogs.asked[0].contains(u"Abel") && dialogs.asked[0].contains(u"niveau 4") &&
                 dialogs.asked[0].contains(u"14-12-26 -> Niveau 4 : 8 points."),
             qPrintable(dialogs.asked[0]));
    QByteArray expected = classFiles()[QStringLiteral("Abel")];
    expected.replace("\ntrois\n", "\n4\n");
    QCOMPARE(contentOf(path(QStringLiteral("Abel"))), expected);
    QCOMPARE(*window->chosen()->pupil.level, 4);
    // Once the level reads again there is nothing to repair, and the action is greyed out.
    QVERIFY(!window->findChild<QAction *>(QStringLiteral("repairPupil"))->isEnabled());
}

// Loïc's last series was level 8 with 10 points: he had reached 9, and the
// repair put him back at 8.
void TestTeacher::repairWritesTheLevelEarned()
{
    const QString loic = QStringLiteral("Loïc");
    const QByteArray before =
        pupilFile("huit", {{QDate(2026, 12, 1), 7, 12}, {QDate(2026, 12, 2), 8, 10}});
    QFile file(path(loic));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(before);
    file.close();
    auto window = makeWindow();
    window->choose(loic);
    window->repairPupil();
    QCOMPARE(dialogs.asked.size(), 1);
    QVERIFY2(dialogs.asked[0].contains(u"niveau 9"), qPrintable(dialogs.asked[0]));
    QByteArray expected = before;
    expected.replace("\nhuit\n", "\n9\n");
    QCOMPARE(contentOf(path(loic)), expected);
    QCOMPARE(*window->chosen()->pupil.level, 9);
}

// A link to one of the teacher's own files, planted in a shared class
// folder, had its lines shown in the repair's question.
void TestTeacher::repairNeverShowsAFileOutsideTheFolder()
{
    const QString secret = home->path() + QStringLiteral("/.secret");
    QFile file(secret);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("Ton niveau :\nmot de passe : tournesol\n");
    file.close();
    QVERIFY(QFile::link(secret, path(QStringLiteral("Nina"))));
    auto window = makeWindow();
    window->choose(QStringLiteral("Nina"));
    QCOMPARE(window->chosen()->pupil.name, QStringLiteral("Nina"));
    window->repairPupil();
    QCOMPARE(dialogs.asked, QStringList());
    QCOMPARE(dialogs.told.size(), 1);
    QVERIFY2(dialogs.told[0].contains(u"Nina") && !dialogs.told[0].contains(u"tournesol"),
             qPrintable(dialogs.told[0]));
    QCOMPARE(contentOf(secret), QByteArray("Ton niveau :\nmot de passe : tournesol\n"));
}

// Two folders held a "Léa": re-levelling or renaming the second left the
// selection on the first folder's Léa, no confirmation named a folder, and
// the next "Mettre à la corbeille" trashed the other child.
void TestTeacher::careActsOnTheChosenFolderWhenNamesRepeat()
{
    const QString lea = QStringLiteral("Léa");
    const QString second = home->path() + QStringLiteral("/classe2/");
    QVERIFY(QDir().mkpath(second));
    const QByteArray hers = pupilFile("2", {{QDate(2026, 12, 15), 2, 9}});
    writeFile(QFile::encodeName(second + lea), hers);
    settings->setValue(QStringLiteral("dossiers"), QStringList{second});
    auto window = makeWindow();
    const auto inSecond = [&](const ClassRow &row) {
        return row.pupil.dataDir == second && row.pupil.name.startsWith(lea);
    };
    QVERIFY(chooseRow(*window, inSecond));

    dialogs.level = 7;
    window->setLevel();
    QVERIFY2(dialogs.prompts.last().contains(QDir::cleanPath(second)),
             qPrintable(dialogs.prompts.last()));
    QVERIFY2(dialogs.asked.last().contains(QDir::cleanPath(second)),
             qPrintable(dialogs.asked.last()));
    QCOMPARE(window->chosen()->pupil.dataDir, second);
    QCOMPARE(*window->chosen()->pupil.level, 7);
    QCOMPARE(contentOf(path(lea)), classFiles()[lea]);

    dialogs.name = QStringLiteral("Léa B");
    window->renamePupil();
    QVERIFY2(dialogs.asked.last().contains(QDir::cleanPath(second)),
             qPrintable(dialogs.asked.last()));
    QCOMPARE(window->chosen()->pupil.dataDir, second);
    QCOMPARE(window->chosen()->pupil.name, *dialogs.name);
    QVERIFY(QFile::exists(path(lea)));

    // With the names apart again, the folder is left out.
    window->removePupil();
    QVERIFY2(!dialogs.asked.last().contains(QDir::cleanPath(second)),
             qPrintable(dialogs.asked.last()));
    QCOMPARE(dialogs.told, QStringList());
    QVERIFY(!QFile::exists(second + *dialogs.name));
    QCOMPARE(contentOf(path(lea)), classFiles()[lea]);

    // And before the rename, trashing the second Léa names her folder.
    writeFile(QFile::encodeName(second + lea), hers);
    window->actualiser();
    QVERIFY(chooseRow(*window, inSecond));
    window->removePupil();
    QVERIFY2(dialogs.asked.last().contains(QDir::cleanPath(second)),
             qPrintable(dialogs.asked.last()));
    QVERIFY(!QFile::exists(second + lea));
    QCOMPARE(contentOf(path(lea)), classFiles()[lea]);
}

// A file whose name is not UTF-8, shown as "L\xE9a", beside a file really
// named so: trashing the first trashed the other, and renaming or trashing
// it always said that it was no longer there.
void TestTeacher::careActsOnTheBytesOfANameThatIsNotUtf8()
{
    const QByteArray latin1 = QByteArray::fromHex("4ce961"); // "Léa" in Latin-1
    const QByteArray raw = QFile::encodeName(dataDir) + latin1;
    const QString lookAlike = path(QStringLiteral("L\\xE9a"));
    const QByteArray trash = QFile::encodeName(home->path()) + "/share/Trash/";
    // QTemporaryDir cannot remove them.
    const auto removing = qScopeGuard([&] {
        for (const QByteArray &left :
             {raw, trash + "files/" + latin1, trash + "info/" + latin1 + ".trashinfo"})
            ::unlink(left.constData());
    });
    writeFile(raw, pupilFile("1", {}));
    writeFile(QFile::encodeName(lookAlike), pupilFile("2", {}));
    const auto notUtf8 = [](const ClassRow &row) { return row.pupil.note.contains(u"UTF-8"); };
    auto window = makeWindow();
    QVERIFY(chooseRow(*window, notUtf8));
    dialogs.name = QStringLiteral("Lola");
    window->renamePupil();
    QCOMPARE(dialogs.told, QStringList());
    QVERIFY(::access(raw.constData(), F_OK) != 0);
    QCOMPARE(contentOf(path(QStringLiteral("Lola"))), pupilFile("1", {}));
    QCOMPARE(contentOf(lookAlike), pupilFile("2", {}));
    QCOMPARE(window->chosen()->pupil.name, QStringLiteral("Lola"));

    writeFile(raw, pupilFile("3", {}));
    window->actualiser();
    QVERIFY(chooseRow(*window, notUtf8));
    window->removePupil();
    QVERIFY2(dialogs.asked.last().contains(u"UTF-8"), qPrintable(dialogs.asked.last()));
    QCOMPARE(dialogs.told, QStringList());
    QVERIFY(::access(raw.constData(), F_OK) != 0);
    QCOMPARE(contentOf(lookAlike), pupilFile("2", {}));
    QCOMPARE(rawContent(trash + "files/" + latin1), pupilFile("3", {}));
    const QByteArray info = rawContent(trash + "info/" + latin1 + ".trashinfo");
    QVERIFY2(info.contains("\nPath=" + raw.toPercentEncoding("/") + '\n'), info.constData());
}

void TestTeacher::printPathWritesTheReportPages()
{
    auto window = makeWindow();
    dialogs.printTo = home->path() + QStringLiteral("/classe.pdf");
    window->printClass();
    QVERIFY(contentOf(dialogs.printTo).startsWith("%PDF"));
    // The table's page and one page of drawings, as the saved PDF has.
    QCOMPARE(pdfPages(dialogs.printTo), 2);
    dialogs.saveAs = home->path() + QStringLiteral("/enregistre");
    window->saveClassPdf();
    QCOMPARE(pdfPages(dialogs.saveAs + QStringLiteral(".pdf")), 2);

    window->choose(QStringLiteral("Noé"));
    dialogs.printTo = home->path() + QStringLiteral("/noe.pdf");
    window->printPupil();
    QCOMPARE(pdfPages(dialogs.printTo), 1);
    QProcess render;
    render.start(QStringLiteral("pdftoppm"),
                 {QStringLiteral("-r"), QStringLiteral("20"), QStringLiteral("-png"),
                  dialogs.printTo, home->path() + QStringLiteral("/noe")});
    QVERIFY(render.waitForFinished() && render.exitCode() == 0);
    QVERIFY(QFile::exists(home->path() + QStringLiteral("/noe-1.png")));
    QCOMPARE(dialogs.told, QStringList());
}

void TestTeacher::savedFilesAndRefusedTarget()
{
    auto window = makeWindow();
    dialogs.saveAs = home->path() + QStringLiteral("/classe.csv");
    window->exportSpreadsheet();
    const QByteArray csv = contentOf(dialogs.saveAs);
    QVERIFY(csv.startsWith("\xef\xbb\xbf"));
    QVERIFY(csv.contains(QStringLiteral("Noé").toUtf8()));
    QVERIFY(csv.contains(';'));

    // Nor does a report take a pupil's place in their folder.
    dialogs.saveAs = dataDir + QStringLiteral("bilan.pdf");
    window->saveClassPdf();
    QVERIFY(!QFile::exists(dialogs.saveAs));
    QCOMPARE(dialogs.told.size(), 1);
    QVERIFY2(dialogs.told[0].contains(u"dossier des élèves"), qPrintable(dialogs.told[0]));
    QCOMPARE(window->model()->rowCount(), 4);
}

void TestTeacher::pupilPageIsTheChosenOnesWhenTheClassIsReadDuringTheDialog_data()
{
    QTest::addColumn<bool>("print");
    QTest::newRow("saved as PDF") << false;
    QTest::newRow("printed") << true;
}

// The pupil's page kept a pointer to the chosen row across the file dialog:
// a recording meanwhile read the class again, and another child's page was
// saved under the chosen one's name (a use after free under AddressSanitizer).
void TestTeacher::pupilPageIsTheChosenOnesWhenTheClassIsReadDuringTheDialog()
{
    QFETCH(bool, print);
    auto window = makeWindow();
    const QString zoe = QStringLiteral("Zoé");
    window->choose(zoe);
    // A pupil registers while the box is open: the pupils after her in the
    // class move one place.
    dialogs.meanwhile = [&] {
        QFile aaron(path(QStringLiteral("Aaron")));
        QVERIFY(aaron.open(QIODevice::WriteOnly));
        aaron.write(pupilFile("1", {{today, 1, 5}}));
        aaron.close();
        window->actualiser();
    };
    const QString page = home->path() + QStringLiteral("/page.pdf");
    if (print) {
        dialogs.printTo = page;
        window->printPupil();
    } else {
        dialogs.saveAs = page;
        window->savePupilPdf();
        QCOMPARE(dialogs.suggested, QStringList{home->path() + QStringLiteral("/bilan-Zoé.pdf")});
    }
    QCOMPARE(dialogs.told, QStringList());
    const QString text = pdfText(page);
    QVERIFY2(text.contains(zoe) && !text.contains(QStringLiteral("Noé")) &&
                 !text.contains(QStringLiteral("Aaron")),
             qPrintable(text));
    QCOMPARE(window->chosen()->pupil.name, zoe);
}

// A disk that fills up while a report is saved: a buffered write that fails
// at the end was taken for success, and a truncated spreadsheet replaced the
// teacher's file.
void TestTeacher::fullDiskLeavesNoTruncatedReport()
{
    auto window = makeWindow();
    const QString old = home->path() + QStringLiteral("/ancien.pdf");
    const QString csv = home->path() + QStringLiteral("/plein.csv");
    for (const QString &path : {old, csv}) {
        QFile kept(path);
        QVERIFY(kept.open(QIODevice::WriteOnly) && kept.write("ancien") == 6);
    }
    {
        const FileSizeLimit full(100);
        dialogs.saveAs = old;
        window->saveClassPdf();
        dialogs.saveAs = csv;
        window->exportSpreadsheet();
    }
    QCOMPARE(contentOf(old), QByteArray("ancien"));
    QCOMPARE(contentOf(csv), QByteArray("ancien"));
    QCOMPARE(dialogs.told.size(), 2);
    for (const QString &text : std::as_const(dialogs.told))
        QVERIFY2(text.contains(u"n'a pas pu être enregistré"), qPrintable(text));
    QCOMPARE(window->model()->rowCount(), 4);
}

// Another account planted bilan-classe.pdf and bilan-classe.csv, links to
// the teacher's .bashrc, in the shared temporary folder: "Enregistrer en
// PDF…" and "Exporter pour un tableur…" replaced the .bashrc.
void TestTeacher::savingThroughAnotherAccountsLinkIsRefused()
{
    const OtherAccount other;
    if (!other.made())
        QSKIP(qPrintable(other.why()));
    const QString bashrc = home->path() + QStringLiteral("/.bashrc");
    QFile kept(bashrc);
    QVERIFY(kept.open(QIODevice::WriteOnly) && kept.write("alias ll='ls -l'\n") > 0);
    kept.close();
    QTemporaryDir shared;
    QVERIFY(::chmod(QFile::encodeName(shared.path()).constData(), 01777) == 0);
    auto window = makeWindow();
    for (const char *suffix : {".pdf", ".csv"}) {
        dialogs.saveAs = shared.filePath(QStringLiteral("bilan-classe") + QLatin1String(suffix));
        QVERIFY(QFile::link(bashrc, dialogs.saveAs) && other.owns(dialogs.saveAs));
        if (dialogs.saveAs.endsWith(u".pdf"))
            window->saveClassPdf();
        else
            window->exportSpreadsheet();
        QVERIFY(QFileInfo(dialogs.saveAs).isSymLink());
    }
    QCOMPARE(contentOf(bashrc), QByteArray("alias ll='ls -l'\n"));
    QCOMPARE(dialogs.told.size(), 2);
    for (const QString &text : std::as_const(dialogs.told))
        QVERIFY2(text.contains(shared.path()) && text.contains(u"autre compte"), qPrintable(text));
}

void TestTeacher::foldersAddedAreRememberedAndUnreadableOnesNoted()
{
    const QString second = home->path() + QStringLiteral("/maison2");
    QVERIFY(QDir().mkpath(second));
    QFile tom(second + QStringLiteral("/Tom"));
    QVERIFY(tom.open(QIODevice::WriteOnly));
    tom.write(pupilFile("1", {{QDate(2026, 12, 15), 1, 5}}));
    // The object lives to the end of the test, so it is closed by hand: otherwise the bytes could
    // still be in its buffer when the window reads the folder.
    tom.close();
    {
        auto window = makeWindow();
        dialogs.folderChosen = second;
        window->addFolder();
        QVERIFY(shownNames(*window).contains(QStringLiteral("Tom")));
        // With pupils from two folders the table has to tell where each one comes from.
        QVERIFY(!window->table()->isColumnHidden(ClassModel::Place));
    }
    // The first window is gone, and only the shared settings can carry the added folder over to
    // this one.
    auto again = makeWindow();
    QVERIFY(shownNames(*again).contains(QStringLiteral("Tom")));

    // This folder is never created. It must be named in the notes without a message box, and the
    // five pupils of the two other folders stay in the table.
    dialogs.folderChosen = home->path() + QStringLiteral("/disparu");
    again->addFolder();
    auto *notes = again->findChild<QLabel *>(QStringLiteral("notes"));
    QVERIFY2(notes->text().contains(u"disparu"), qPrintable(notes->text()));
    QVERIFY(!notes->isHidden());
    QCOMPARE(again->model()->rowCount(), 5);
    QVERIFY(dialogs.told.isEmpty());

    again->forgetAddedFolders();
    // Only the four pupils of the teacher's own folder remain, and the note goes with the folder
    // it was about.
    QCOMPARE(again->model()->rowCount(), 4);
    QVERIFY(notes->isHidden());
}

// An empty folder in the settings was read as "/", offering .dockerenv for
// renaming and the trash, and a relative one against the folder the window
// was started in.
void TestTeacher::emptyAndRelativeFoldersOfTheSettingsAreIgnored()
{
    const QString started = home->path() + QStringLiteral("/ici");
    QVERIFY(QDir().mkpath(started + QStringLiteral("/classe")));
    QFile tom(started + QStringLiteral("/classe/Tom"));
    QVERIFY(tom.open(QIODevice::WriteOnly) && tom.write(pupilFile("1", {})) > 0);
    tom.close();
    const QString before = QDir::currentPath();
    const auto back = qScopeGuard([&] { QDir::setCurrent(before); });
    QVERIFY(QDir::setCurrent(started));
    settings->setValue(QStringLiteral("dossiers"), QStringList{QString(), QStringLiteral("classe"),
                                                               QStringLiteral("./classe")});
    auto window = makeWindow();
    QCOMPARE(window->folders(), QStringList{dataDir});
    QCOMPARE(shownNames(*window).size(), 4);
}

// A folder of the settings naming /dev or /proc opened every device node
// there and read /proc/kmsg, taking the system's messages from its log: a
// pipe or a device is listed but never opened, and a folder of the kernel is
// no class folder.
void TestTeacher::onlyPlainFilesAreOpenedInTheFoldersRead()
{
    const QString odd = home->path() + QStringLiteral("/bizarre/");
    QVERIFY(QDir().mkpath(odd));
    QVERIFY(::mkfifo(QFile::encodeName(odd + QStringLiteral("tube")).constData(), 0644) == 0);
    if (geteuid() == 0)
        QVERIFY(::mknod(QFile::encodeName(odd + QStringLiteral("rien")).constData(), S_IFCHR | 0666,
                        makedev(1, 3)) == 0);
    else
        qInfo("making a device node needs root: only the pipe is tried");
    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    QVERIFY(watch >= 0);
    const auto closing = qScopeGuard([watch] { ::close(watch); });
    // A pupil's file beside them, so that the folder is read as a class.
    writeFile(QFile::encodeName(odd + QStringLiteral("Léa")), pupilFile("2", {}));
    QVERIFY(inotify_add_watch(watch, QFile::encodeName(odd).constData(), IN_OPEN) >= 0);
    settings->setValue(QStringLiteral("dossiers"), QStringList{odd, QStringLiteral("/proc/self")});
    auto window = makeWindow();

    QStringList opened;
    alignas(inotify_event) char events[4096];
    for (ssize_t n; (n = ::read(watch, events, sizeof events)) > 0;) {
        for (ssize_t at = 0; at < n;) {
            const auto *event = reinterpret_cast<const inotify_event *>(events + at);
            if (event->len > 0)
                opened.append(QFile::decodeName(event->name));
            at += qsizetype(sizeof(inotify_event)) + event->len;
        }
    }
    QVERIFY2(!opened.contains(QStringLiteral("tube")) && !opened.contains(QStringLiteral("rien")),
             qPrintable(opened.join(u", ")));
    // The kernel's files are no pupils' folder: /proc/self is not read at all.
    for (const ClassRow &row : window->model()->rows())
        QVERIFY2(!row.pupil.dataDir.startsWith(u"/proc/"), qPrintable(row.pupil.dataDir));
    QVERIFY(shownNames(*window).contains(QStringLiteral("tube")));
}

// The class table was half hidden behind a horizontal scroll bar: at the
// size of a school's screen, every column shows, and the window opens again
// as the teacher left it.
void TestTeacher::everyColumnInViewAndSizeKeptForNextTime()
{
    auto window = makeWindow();
    QCOMPARE(window->statusBar()->currentMessage(), QStringLiteral("4 élèves, dont 3 à aider"));
    window->resize(1152, 720);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    QTableView *table = window->table();
    QCOMPARE(table->horizontalScrollBar()->maximum(), 0);
    const int lastLeft = table->columnViewportPosition(ClassModel::LastSeries);
    QVERIFY(lastLeft > 0);
    QVERIFY(lastLeft + table->columnWidth(ClassModel::LastSeries) <= table->viewport()->width());

    window->resize(1000, 650);
    window->close();
    window.reset();
    auto again = makeWindow();
    QCOMPARE(again->size(), QSize(1000, 650));
}

// The window took a period that ends before it begins, which the command
// refuses: it says so in the command's words and keeps the period shown.
void TestTeacher::invertedPeriodIsRefusedAsTheCommandRefusesIt()
{
    auto window = makeWindow({QDate(2026, 12, 1), today});
    auto *from = window->findChild<QDateEdit *>(QStringLiteral("fromDate"));
    auto *to = window->findChild<QDateEdit *>(QStringLiteral("toDate"));
    auto *refusal = window->findChild<QLabel *>(QStringLiteral("periodRefusal"));
    QVERIFY(from && to && refusal);
    QVERIFY(refusal->isHidden());

    to->setDate(QDate(2026, 11, 1));
    QVERIFY(!refusal->isHidden());
    QCOMPARE(refusal->text(), QStringLiteral("La période finit avant de commencer."));
    QCOMPARE(window->period().from, QDate(2026, 12, 1));
    QCOMPARE(window->period().to, today);
    // What is saved is the period shown, and says it on every row.
    dialogs.saveAs = home->path() + QStringLiteral("/classe.csv");
    window->exportSpreadsheet();
    const QStringList rows = QString::fromUtf8(contentOf(dialogs.saveAs))
                                 .split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    QCOMPARE(rows.size(), 1 + 4);
    for (const QString &row : rows.mid(1))
        QVERIFY2(row.endsWith(QStringLiteral(";2026-12-01;2026-12-16")), qPrintable(row));

    to->setDate(QDate(2026, 12, 10));
    QVERIFY(refusal->isHidden());
    QCOMPARE(window->period().to, QDate(2026, 12, 10));
    from->setDate(QDate(2026, 12, 11));
    QVERIFY(!refusal->isHidden());
    QCOMPARE(window->period().from, QDate(2026, 12, 1));
}

// From a teacher's own account, whose home has no pupils' folder, every
// start said in red that it could not be read; a home chosen in "Ajouter
// un dossier" added nothing and said nothing.
void TestTeacher::teachersHomeWithoutPupilsIsNoError()
{
    auto pupilsHome = [&](const QString &name, const QString &pupil) {
        const QString top = home->path() + u'/' + name;
        const QString zeko = top + QStringLiteral("/Apps_Tivrel/Eleves/ZEKO1/");
        QFile f(zeko + pupil);
        if (!QDir().mkpath(zeko) || !f.open(QIODevice::WriteOnly))
            qFatal("cannot write the fixture");
        f.write(pupilFile("1", {{QDate(2026, 12, 15), 1, 5}}));
        return top;
    };
    const QString classHome = pupilsHome(QStringLiteral("classe"), QStringLiteral("Tom"));
    teacher::TeacherServices services;
    services.today = [] { return today; };
    services.dialogs = &dialogs;
    services.ownDataDir = home->path() + QStringLiteral("/prof/Apps_Tivrel/Eleves/ZEKO1/");
    services.extraDirs = {classHome};
    services.settings = settings.get();
    teacher::TeacherWindow window(services);
    auto *notes = window.findChild<QLabel *>(QStringLiteral("notes"));
    QVERIFY2(notes->isHidden(), qPrintable(notes->text()));
    QCOMPARE(shownNames(window), QStringList{QStringLiteral("Tom")});
    QCOMPARE(window.folders(),
             QStringList{classHome + QStringLiteral("/Apps_Tivrel/Eleves/ZEKO1/")});

    // With no pupils' folder at all, the window says where they are.
    {
        services.extraDirs.clear();
        teacher::TeacherWindow alone(services);
        QVERIFY(alone.findChild<QLabel *>(QStringLiteral("notes"))->isHidden());
        const QString where = alone.findChild<QLabel *>(QStringLiteral("folders"))->text();
        QVERIFY2(where.contains(u"Apps_Tivrel/Eleves/ZEKO1"), qPrintable(where));
    }

    // A home without pupils is told, and not remembered.
    const QString teachers = home->path() + QStringLiteral("/prof");
    QVERIFY(QDir().mkpath(teachers + QStringLiteral("/Documents")));
    dialogs.folderChosen = teachers;
    window.addFolder();
    QCOMPARE(dialogs.told.size(), 1);
    QVERIFY2(
        dialogs.told[0].startsWith(QStringLiteral("Le dossier « %1 » ne contient aucun fichier "
                                                  "d'élève")
                                       .arg(teachers)),
        qPrintable(dialogs.told[0]));
    QVERIFY(settings->value(QStringLiteral("dossiers")).toStringList().isEmpty());
    QVERIFY(notes->isHidden());

    // Another account's home gives its pupils.
    dialogs.folderChosen = pupilsHome(QStringLiteral("autre"), QStringLiteral("Zoé"));
    window.addFolder();
    QCOMPARE(dialogs.told.size(), 1);
    QCOMPARE(shownNames(window).size(), 2);
    QVERIFY(shownNames(window).contains(QStringLiteral("Zoé")));
}

// The window's own texts were French, but Qt's dialogs around them said
// "Look in", "Cancel" and "Del".
void TestTeacher::qtDialogsSpokeEnglish()
{
    if (!QFile::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) +
                       QStringLiteral("/qtbase_fr.qm")))
        QSKIP("Qt's French translations (qt6-translations-l10n) are not installed");
    const auto removeTranslators =
        qScopeGuard([] { qDeleteAll(qApp->findChildren<QTranslator *>()); });
    teacher::prepareApplication();
    QVERIFY(installQtFrenchTranslations(*qApp));
    QInputDialog ask;
    ask.setLabelText(QStringLiteral("Nouveau nom\u00a0:"));
    ask.show();
    QStringList buttons;
    for (const QPushButton *button : ask.findChildren<QPushButton *>())
        buttons.append(button->text().remove(u'&'));
    ask.close();
    QVERIFY2(buttons.contains(QStringLiteral("Annuler")), qPrintable(buttons.join(u'|')));
    auto window = makeWindow();
    const QAction *remove = window->findChild<QAction *>(QStringLiteral("removePupil"));
    QCOMPARE(remove->shortcut().toString(QKeySequence::NativeText), QStringLiteral("Suppr"));
}

// The window said "À suivre" where the terminal and the page say "À aider",
// and never said whether a pupil was stuck or had stopped.
void TestTeacher::windowSaidASuivreAndHidTheKind()
{
    auto window = makeWindow();
    QCOMPARE(window->model()->headerData(ClassModel::Kind, Qt::Horizontal, Qt::DisplayRole),
             QVariant(QStringLiteral("À aider")));
    for (int column = 0; column < ClassModel::ColumnCount; ++column)
        QVERIFY(!window->model()
                     ->headerData(column, Qt::Horizontal, Qt::DisplayRole)
                     .toString()
                     .contains(u"suivre"));
    QVERIFY2(window->statusBar()->currentMessage().endsWith(u"dont 3 à aider"),
             qPrintable(window->statusBar()->currentMessage()));
    QCOMPARE(window->table()->columnViewportPosition(ClassModel::Kind),
             window->table()->columnWidth(ClassModel::Name));
    QStringList kinds;
    for (int row = 0; row < window->proxy()->rowCount(); ++row)
        kinds.append(window->proxy()->index(row, ClassModel::Kind).data().toString());
    QCOMPARE(kinds, (QStringList{QStringLiteral("bloqué"), QStringLiteral("arrêt"),
                                 QStringLiteral("?"), QString()}));
}

// At 1024 x 768 the reason was off screen, at 1280 x 1024 it was cut, and
// at twice the scale neither the reason nor the pupil's actions could be
// reached. On the screen it is given (CTest runs it on a school's screen,
// at scale 1 and 2), the window opens within the screen, every cell's text
// shows whole without scrolling sideways, every reason can be scrolled to
// and read whole under its row, and every action is in a menu in view.
// At scale 2 on a 1024 x 768 screen, a long name in the class made the
// table's least width, and so the window's, wider than the screen: the
// last columns and the toolbar's actions were past its edge. The name is
// cut short instead, whole in its tip; the window fits.
void TestTeacher::longNamePushedTheWindowPastTheScreen()
{
    const QString longName = QStringLiteral("Marie-Angélique Éléonore de La Tour d'Auvergne");
    QFile f(path(longName));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(pupilFile("4", {{QDate(2026, 12, 10), 4, 6}}));
    f.close();
    auto window = makeWindow();
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    const QRect screen = window->screen()->availableGeometry();
    QVERIFY2(window->minimumSizeHint().width() <= screen.width() &&
                 window->minimumWidth() <= screen.width(),
             qPrintable(QStringLiteral("at least %1 wide on a screen of %2")
                            .arg(qMax(window->minimumSizeHint().width(), window->minimumWidth()))
                            .arg(screen.width())));
    QVERIFY(screen.contains(window->frameGeometry()));
    for (int row = 0; row < window->proxy()->rowCount(); ++row) {
        const QModelIndex name = window->proxy()->index(row, ClassModel::Name);
        if (name.data().toString() == longName)
            QCOMPARE(name.data(Qt::ToolTipRole).toString(), longName);
    }
}

void TestTeacher::reasonAndActionsOutOfReachOnSchoolScreens()
{
    for (const QString &name : QDir(dataDir).entryList(QDir::Files))
        QVERIFY(QFile::remove(path(name)));
    const auto files = classOfThirty();
    for (auto it = files.begin(); it != files.end(); ++it) {
        QFile f(path(it.key()));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(it.value());
    }
    // Noé's detail: sums at two and three cards, for the grid beside his chart.
    QVERIFY(QDir().mkpath(dataDir + QStringLiteral(".detail")));
    QFile detail(players::detailPath(dataDir, QStringLiteral("Noé")));
    QVERIFY(detail.open(QIODevice::WriteOnly));
    detail.write(QByteArray(players::detailHeading) +
                 "\n2026-12-14 3 9:0:1:900 11:2:1:4000 17:0:0:2000\n"
                 "2026-12-15 11 9:0:1:900 19:1:1:3000 34:0:0:5000\n");
    detail.close();
    auto window = makeWindow();
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    const QRect screen = window->screen()->availableGeometry();
    QVERIFY2(screen.contains(window->frameGeometry()),
             qPrintable(QStringLiteral("%1x%2 on %3x%4")
                            .arg(window->frameGeometry().width())
                            .arg(window->frameGeometry().height())
                            .arg(screen.width())
                            .arg(screen.height())));
    // Before a pupil is chosen, the sums the class should work on together,
    // read whole.
    window->waitForSums();
    auto *together = window->findChild<QLabel *>(QStringLiteral("sumsState"));
    QVERIFY(together && together->isVisible());
    QVERIFY2(together->text().contains(u"(1 élève)"), qPrintable(together->text()));
    QVERIFY2(fits(together->fontMetrics(), together->contentsRect(), together->text(), true),
             qPrintable(together->text()));
    window->choose(QStringLiteral("Noé"));

    // Noé's sums, beside or under his chart: the pupil's side never scrolls
    // sideways, shows them at once on a screen of 1024 x 768, and brings
    // every cell whole into view when the arrows go to it on a smaller one.
    auto *pupilSide = window->findChild<QScrollArea *>(QStringLiteral("pupilScroll"));
    QVERIFY(pupilSide);
    QCOMPARE(pupilSide->horizontalScrollBar()->maximum(), 0);
    if (screen.width() >= 1024 && screen.height() >= 700)
        QCOMPARE(pupilSide->verticalScrollBar()->maximum(), 0);
    for (const char *name : {"sumsTwoCards", "sumsThreeCards"}) {
        auto *grid = window->findChild<QTableWidget *>(QString::fromLatin1(name));
        QVERIFY2(grid && grid->isVisible(), name);
        int cells = 0;
        for (int r = 0; r < grid->rowCount(); ++r) {
            for (int c = 0; c < grid->columnCount(); ++c) {
                if (!(grid->item(r, c)->flags() & Qt::ItemIsEnabled))
                    continue;
                ++cells;
                grid->setCurrentCell(r, c);
                const QRect cell = grid->visualRect(grid->model()->index(r, c));
                const QRect shown(grid->viewport()->mapTo(pupilSide->viewport(), cell.topLeft()),
                                  cell.size());
                QVERIFY2(grid->viewport()->rect().contains(cell) &&
                             pupilSide->viewport()->rect().contains(shown),
                         qPrintable(grid->item(r, c)->toolTip()));
                QVERIFY(screen.contains(
                    QRect(grid->viewport()->mapToGlobal(cell.topLeft()), cell.size())));
            }
        }
        QCOMPARE(cells, 34);
    }

    teacher::ClassTable *table = window->table();
    QCOMPARE(window->model()->rowCount(), 30);
    QCOMPARE(table->horizontalScrollBar()->maximum(), 0);
    const QFontMetrics metrics = table->fontMetrics();
    const int margin =
        table->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, table) + 1;
    int reasons = 0;
    for (int row = 0; row < window->proxy()->rowCount(); ++row) {
        for (int column = 0; column < ClassModel::ColumnCount; ++column) {
            if (table->isColumnHidden(column))
                continue;
            const QModelIndex index = window->proxy()->index(row, column);
            const QRect cell = table->visualRect(index).adjusted(margin, 0, -margin, 0);
            QVERIFY(cell.left() >= 0 && cell.right() < table->viewport()->width());
            QVERIFY2(fits(metrics, cell, index.data().toString(), false),
                     qPrintable(QStringLiteral("%1 in %2 x %3")
                                    .arg(index.data().toString())
                                    .arg(cell.width())
                                    .arg(cell.height())));
        }
        const QString reason = teacher::needText(
            window->model()
                ->rows()[window->proxy()->mapToSource(window->proxy()->index(row, 0)).row()]);
        if (reason.isEmpty())
            continue;
        ++reasons;
        table->scrollTo(window->proxy()->index(row, 0));
        const QRect box = table->reasonRect(row);
        QVERIFY(table->viewport()->rect().contains(box));
        QVERIFY2(fits(metrics, box, reason, true), qPrintable(reason));
        // The reason is drawn there: dark pixels on its line.
        const QImage shown = table->viewport()->grab(box).toImage();
        int dark = 0;
        for (int y = 0; y < shown.height(); ++y) {
            for (int x = 0; x < shown.width(); ++x)
                dark += shown.pixelColor(x, y).lightness() < 128;
        }
        QVERIFY2(dark > 20 * reason.size() / 10, qPrintable(reason));
    }
    QCOMPARE(reasons, 16);

    // Every menu's title in view on the menu bar, the pupil's actions in
    // its menu and under the pointer on the table.
    QMenuBar *bar = window->menuBar();
    QVERIFY(bar->isVisible());
    QStringList menus;
    for (QAction *menu : bar->actions()) {
        QVERIFY(bar->rect().contains(bar->actionGeometry(menu)));
        menus.append(menu->text().remove(u'&'));
    }
    QCOMPARE(menus, (QStringList{QStringLiteral("Fichier"), QStringLiteral("Élève")}));
    const QList<QAction *> pupilActions = bar->actions()[1]->menu()->actions();
    for (const char *name :
         {"printPupil", "savePupilPdf", "renamePupil", "setLevel", "repairPupil", "removePupil"}) {
        auto *action = window->findChild<QAction *>(QString::fromLatin1(name));
        QVERIFY2(action && pupilActions.contains(action), name);
        QVERIFY2(table->actions().contains(action), name);
    }
    QCOMPARE(table->contextMenuPolicy(), Qt::ActionsContextMenu);
}

// Loïc's level did not read: his row said 0 series at the level and no last
// series, where the command says "?" and the day of his last series.
void TestTeacher::unreadableLevelRowHidItsSeries()
{
    auto window = makeWindow();
    int abel = -1;
    for (int row = 0; row < window->proxy()->rowCount(); ++row) {
        if (window->proxy()->index(row, ClassModel::Name).data() == QStringLiteral("Abel"))
            abel = row;
    }
    QVERIFY(abel >= 0);
    auto cell = [&](int column) { return window->proxy()->index(abel, column).data().toString(); };
    QCOMPARE(cell(ClassModel::Level), QStringLiteral("?"));
    QCOMPARE(cell(ClassModel::SeriesAtLevel), QStringLiteral("?"));
    QCOMPARE(cell(ClassModel::LastSeries), QStringLiteral("14/12/2026"));
    // As the command's table has them, for every pupil.
    const bilan::ClassReport report = bilan::readClass({dataDir});
    const bilan::Period period = window->period();
    for (const bilan::PupilProgress &progress : bilan::classProgress(report, period, today)) {
        const bilan::Pupil pupil = bilan::withinPeriod(report.pupils[progress.index], period);
        const QStringList terminal = bilan::classCells(
            pupil, progress, false, today, bilan::DateForm::French, bilan::ClassColumns::Terminal);
        window->choose(pupil.name);
        const int row = window->table()->currentIndex().row();
        auto shown = [&](int column) {
            return window->proxy()->index(row, column).data().toString();
        };
        QCOMPARE(shown(ClassModel::Level), terminal[1]);
        QCOMPARE(shown(ClassModel::Since), terminal[2]);
        QCOMPARE(shown(ClassModel::SeriesAtLevel), terminal[3]);
        QCOMPARE(shown(ClassModel::LastSeries), terminal[6]);
        QCOMPARE(shown(ClassModel::Kind), terminal[8]);
    }
}

// The macro creates the QApplication that widgets need before any test runs.
QTEST_MAIN(TestTeacher)
#include "tst_teacher.moc"
