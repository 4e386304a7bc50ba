// SPDX-FileCopyrightText: 2026-2027 Tivrel
// SPDX-License-Identifier: GPL-3.0-or-later
// The grid of sums beside the chosen pupil's chart in the teacher's window:
// what each cell shows and tells a screen reader, the pupil without detail,
// the period, and the class's sums to work on together.
#include "bilan/progress.h"
#include "bilan/sums.h"
#include "players/detail.h"
#include "players/results.h"
#include "teacher/classmodel.h"
#include "teacher/pupilview.h"
#include "teacher/silentdialogs.h"
#include "teacher/sumsgrid.h"
#include "teacher/teacherwindow.h"

#include <QAccessible>
#include <QApplication>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPainter>
#include <QSettings>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

using bilan::Knowing;

namespace {

const QDate today(2026, 12, 16);

QByteArray pupilFile(const QByteArray &level, const QList<QDate> &days)
{
    QByteArray bytes = QByteArray("Ton niveau :\n") + level + "\nTes r\xc3\xa9sultats :\n";
    for (const QDate &day : days)
        bytes += players::resultLine(day, 3, 6) + '\n';
    return bytes;
}

// Noé in December: at level 3, 3+0 quick without peeks, 3+1 with peeks and
// once slowly, 4+1 wrong once in two; at level 11, three-card sums. One
// series in November, outside the period of the tests that leave it out.
const QByteArray noesDetail = QByteArray(players::detailHeading) +
                              "\n"
                              "2026-11-20 3 9:0:0:1000 9:0:0:1000\n"
                              "2026-12-01 3 9:0:1:1200 9:0:1:2500 11:2:1:5000 11:1:1:4000 "
                              "11:0:1:3500 17:0:0:2000 17:3:1:6000\n"
                              "2026-12-02 11 9:0:1:900 11:0:0:1000 19:0:1:800\n";

// Léa counts 4+1 too, Abel has no detail.
const QByteArray leasDetail = QByteArray(players::detailHeading) +
                              "\n"
                              "2026-12-03 3 17:2:1:3000 17:1:1:3000 9:0:1:800\n";

} // namespace

class TestSumsGrid : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void cellsTellEachSumOfTheChosenPupil_data();
    void cellsTellEachSumOfTheChosenPupil();
    void shapesStayApartInGrey();
    void pupilWithoutDetailIsNotZeros();
    void periodChangesTheCells();
    void classSumsShownWithoutAPupil();
    void stuckReasonGainsTheDetailOnceRead();
    void tabGoesFromTheChartThroughTheGrids();

private:
    std::unique_ptr<teacher::TeacherWindow> makeWindow(const bilan::Period &period = {});
    void write(const QString &path, const QByteArray &bytes);
    std::unique_ptr<QTemporaryDir> home;
    std::unique_ptr<QSettings> settings;
    teacher::SilentDialogs dialogs;
    QString dataDir;
};

void TestSumsGrid::write(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(bytes), bytes.size());
}

void TestSumsGrid::init()
{
    home = std::make_unique<QTemporaryDir>();
    QVERIFY(home->isValid());
    qputenv("HOME", home->path().toLocal8Bit());
    qputenv("XDG_DATA_HOME", (home->path() + "/share").toLocal8Bit());
    dataDir = home->path() + QStringLiteral("/Eleves/");
    QVERIFY(QDir().mkpath(dataDir + QStringLiteral(".detail")));
    const QList<QDate> days{QDate(2026, 11, 20), QDate(2026, 12, 1), QDate(2026, 12, 2)};
    for (const char *name : {"Noé", "Léa", "Abel"})
        write(dataDir + QString::fromUtf8(name), pupilFile("3", days));
    write(players::detailPath(dataDir, QStringLiteral("Noé")), noesDetail);
    write(players::detailPath(dataDir, QStringLiteral("Léa")), leasDetail);
    settings = std::make_unique<QSettings>(home->path() + QStringLiteral("/bilan.conf"),
                                           QSettings::IniFormat);
}

void TestSumsGrid::cleanup()
{
    settings.reset();
    home.reset();
}

std::unique_ptr<teacher::TeacherWindow> TestSumsGrid::makeWindow(const bilan::Period &period)
{
    teacher::TeacherServices services;
    services.today = [] { return today; };
    services.dialogs = &dialogs;
    services.ownDataDir = dataDir;
    services.settings = settings.get();
    services.period = period.from.isValid() ? period : bilan::Period{QDate(2026, 12, 1), today};
    auto window = std::make_unique<teacher::TeacherWindow>(std::move(services));
    window->resize(1024, 740);
    return window;
}

namespace {
teacher::SumsGrid *gridOf(const teacher::TeacherWindow &window)
{
    return window.findChild<teacher::SumsGrid *>(QStringLiteral("sumsGrid"));
}

// The cell of a sum as a screen reader finds it: the grid's cell whose name
// begins with the sum.
QAccessibleInterface *cellOf(QTableWidget *grid, const QString &sum)
{
    QAccessibleInterface *table = QAccessible::queryAccessibleInterface(grid);
    QAccessibleTableInterface *cells = table ? table->tableInterface() : nullptr;
    if (!cells)
        return nullptr;
    for (int r = 0; r < cells->rowCount(); ++r) {
        for (int c = 0; c < cells->columnCount(); ++c) {
            QAccessibleInterface *cell = cells->cellAt(r, c);
            if (cell && cell->text(QAccessible::Name).startsWith(sum + QStringLiteral(" : ")))
                return cell;
        }
    }
    return nullptr;
}

// The knowing drawn in a cell, as the grid keeps it.
std::optional<Knowing> knowingOf(QTableWidget *grid, const QString &sum)
{
    for (int r = 0; r < grid->rowCount(); ++r) {
        for (int c = 0; c < grid->columnCount(); ++c) {
            const QTableWidgetItem *item = grid->item(r, c);
            if (item->toolTip().startsWith(sum + QStringLiteral(" : ")))
                return Knowing(item->data(Qt::UserRole + 1).toInt());
        }
    }
    return std::nullopt;
}
} // namespace

void TestSumsGrid::cellsTellEachSumOfTheChosenPupil_data()
{
    QTest::addColumn<bool>("threeCards");
    QTest::addColumn<QString>("sum");
    QTest::addColumn<Knowing>("knowing");
    QTest::addColumn<QString>("told");
    QTest::addRow("quick without peeks")
        << false << "3+0" << Knowing::ByHeart << "3+0 : par cœur. 2 réponses : 2 par cœur.";
    QTest::addRow("peeks and a slow one")
        << false << "3+1" << Knowing::Counting
        << "3+1 : compte encore. 3 réponses : 1 juste sans regard, lentement, 2 justes après "
           "des regards (3 regards).";
    QTest::addRow("wrong once in two")
        << false << "4+1" << Knowing::Wrong
        << "4+1 : se trompe. 2 réponses : 1 juste après des regards, 1 fausse (3 regards).";
    QTest::addRow("not answered") << false << "5+4" << Knowing::Unseen << "5+4 : pas vue.";
    QTest::addRow("three cards, the third empty")
        << true << "3+1+0" << Knowing::Wrong << "3+1+0 : se trompe. 1 réponse : 1 fausse.";
    QTest::addRow("three cards") << true << "5+0+0" << Knowing::ByHeart
                                 << "5+0+0 : par cœur. 1 réponse : 1 par cœur.";
}

// A series with peeks, wrong answers and a three-card level gives each cell
// its shape and, for a screen reader and the pointer, its sum, its class and
// its counts.
void TestSumsGrid::cellsTellEachSumOfTheChosenPupil()
{
    QFETCH(bool, threeCards);
    QFETCH(QString, sum);
    QFETCH(Knowing, knowing);
    QFETCH(QString, told);
    auto window = makeWindow();
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    window->choose(QStringLiteral("Noé"));
    teacher::SumsGrid *grid = gridOf(*window);
    QTableWidget *table = threeCards ? grid->threeCards() : grid->twoCards();
    QVERIFY(table->isVisible());
    QVERIFY(!table->accessibleName().isEmpty() && !table->accessibleDescription().isEmpty());
    QCOMPARE(grid->state()->text(), QStringLiteral("2 séries détaillées"));
    QCOMPARE(knowingOf(table, sum), knowing);
    QAccessibleInterface *cell = cellOf(table, sum);
    QVERIFY(cell);
    QCOMPARE(cell->text(QAccessible::Name), told);
}

// Each knowing is told by its shape, not its colour alone: drawn in grey,
// any two of them differ in most of the square's dark pixels.
void TestSumsGrid::shapesStayApartInGrey()
{
    const QList<Knowing> all{Knowing::ByHeart, Knowing::Counting, Knowing::Wrong, Knowing::Unseen};
    QList<QImage> drawn;
    for (Knowing knowing : all) {
        QImage image(24, 24, QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        teacher::drawKnowing(painter, QRectF(0, 0, 24, 24), knowing);
        painter.end();
        drawn.append(image.convertToFormat(QImage::Format_Grayscale8));
    }
    for (qsizetype a = 0; a < all.size(); ++a) {
        for (qsizetype b = a + 1; b < all.size(); ++b) {
            int differing = 0, dark = 0;
            for (int y = 0; y < 24; ++y) {
                for (int x = 0; x < 24; ++x) {
                    const bool inA = qGray(drawn[a].pixel(x, y)) < 160;
                    const bool inB = qGray(drawn[b].pixel(x, y)) < 160;
                    differing += inA != inB;
                    dark += inA || inB;
                }
            }
            QVERIFY2(dark > 0 && differing * 2 > dark,
                     qPrintable(QStringLiteral("%1 and %2: %3 of %4 dark pixels differ")
                                    .arg(bilan::knowingWord(all[a]), bilan::knowingWord(all[b]))
                                    .arg(differing)
                                    .arg(dark)));
        }
    }
}

// Abel's file is from before the detail was kept: his grid says so, and
// shows no cell that could be read as nothing known.
void TestSumsGrid::pupilWithoutDetailIsNotZeros()
{
    auto window = makeWindow();
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    window->choose(QStringLiteral("Abel"));
    teacher::SumsGrid *grid = gridOf(*window);
    QCOMPARE(grid->state()->text(), bilan::noDetailText());
    QVERIFY(grid->state()->isVisible());
    QVERIFY(!grid->twoCards()->isVisible());
    QVERIFY(!grid->threeCards()->isVisible());
    // Noé's detail begins in November: none in the period is none at all.
    auto november = makeWindow({QDate(2026, 10, 1), QDate(2026, 10, 31)});
    november->show();
    november->choose(QStringLiteral("Noé"));
    QCOMPARE(gridOf(*november)->state()->text(), bilan::noDetailText());
    QVERIFY(!gridOf(*november)->twoCards()->isVisible());

    // A detail that does not read says so, and why; lines that are no
    // series are counted beside what reads.
    write(players::detailPath(dataDir, QStringLiteral("Léa")), "des octets\n");
    write(players::detailPath(dataDir, QStringLiteral("Noé")), noesDetail + "des octets\n");
    window->actualiser();
    window->choose(QStringLiteral("Léa"));
    QVERIFY2(
        grid->state()->text().startsWith(bilan::unreadableDetailText() + QStringLiteral(" : ")),
        qPrintable(grid->state()->text()));
    QVERIFY(!grid->twoCards()->isVisible());
    window->choose(QStringLiteral("Noé"));
    QCOMPARE(grid->state()->text(), QStringLiteral("2 séries détaillées ; 1 ligne illisible"));
    QVERIFY(grid->twoCards()->isVisible());
}

// Widened to November, 3+0 is answered in two more series, and the
// three-card sums of December are left out once the period ends before them.
void TestSumsGrid::periodChangesTheCells()
{
    auto window = makeWindow();
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    window->choose(QStringLiteral("Noé"));
    teacher::SumsGrid *grid = gridOf(*window);
    QVERIFY(cellOf(grid->twoCards(), QStringLiteral("3+0"))
                ->text(QAccessible::Name)
                .contains(u"2 réponses"));
    window->findChild<QDateEdit *>(QStringLiteral("fromDate"))->setDate(QDate(2026, 11, 1));
    QCOMPARE(window->chosen()->pupil.name, QStringLiteral("Noé"));
    QCOMPARE(grid->state()->text(), QStringLiteral("3 séries détaillées"));
    QCOMPARE(cellOf(grid->twoCards(), QStringLiteral("3+0"))->text(QAccessible::Name),
             QStringLiteral("3+0 : se trompe. 4 réponses : 2 par cœur, 2 fausses."));
    window->findChild<QDateEdit *>(QStringLiteral("toDate"))->setDate(QDate(2026, 12, 1));
    QCOMPARE(grid->state()->text(), QStringLiteral("2 séries détaillées"));
    QVERIFY(!grid->threeCards()->isVisible());
    QCOMPARE(knowingOf(grid->threeCards(), QStringLiteral("5+0+0")), Knowing::Unseen);
}

// Without a pupil chosen, the pane names what most pupils still count, with
// how many; and says when no pupil has any detail yet.
void TestSumsGrid::classSumsShownWithoutAPupil()
{
    auto window = makeWindow();
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    window->waitForSums();
    teacher::SumsGrid *grid = gridOf(*window);
    QVERIFY(grid->isVisible());
    QVERIFY(!grid->twoCards()->isVisible());
    QCOMPARE(grid->state()->text(),
             QStringLiteral("À travailler ensemble : 4+1 (2 élèves), 3+1 (1 élève), 3+1+0 "
                            "(1 élève)"));
    window->choose(QStringLiteral("Noé"));
    QVERIFY(grid->twoCards()->isVisible());
    window->choose(QString());
    QVERIFY(grid->state()->text().startsWith(bilan::togetherHeading()));
    QVERIFY(!grid->twoCards()->isVisible());

    for (const char *name : {"Noé", "Léa"})
        QVERIFY(QFile::remove(players::detailPath(dataDir, QString::fromUtf8(name))));
    QSignalSpy read(window.get(), &teacher::TeacherWindow::sumsRead);
    window->actualiser();
    window->waitForSums();
    QCOMPARE(read.count(), 1);
    QCOMPARE(grid->state()->text(),
             QStringLiteral("À travailler ensemble : %1").arg(bilan::noDetailText()));
}

namespace {
// The reason the window gives a pupil, as the table writes it under the row.
QString reasonShown(const teacher::TeacherWindow &window, const QString &name)
{
    for (const teacher::ClassRow &row : window.model()->rows())
        if (row.pupil.name == name)
            return teacher::needText(row);
    return QStringLiteral("(no row)");
}

// The reason the report gives the pupil over the period, detail and all.
QString reportReason(const QString &dataDir, const QString &name, const bilan::Period &period)
{
    for (const bilan::PupilProgress &p :
         bilan::classProgress(bilan::readClass({dataDir}), period, today))
        if (p.name == name)
            return p.reason;
    return QStringLiteral("(no pupil)");
}
} // namespace

// Tom is stuck at level 3: 20 series up to 10 December, 20 more after. The
// window shows his reason at once, then what his detail adds once it is
// read: over the period shown when the reading ends, never one begun before.
void TestSumsGrid::stuckReasonGainsTheDetailOnceRead()
{
    QList<QDate> days;
    for (int day = 1; day <= 14; ++day)
        for (int i = 0; i < (day <= 10 ? 2 : 5); ++i)
            days.append(QDate(2026, 12, day));
    write(dataDir + QStringLiteral("Tom"), pupilFile("3", days));
    // 4+1 counted on 2 December, 3+1 on 12 December.
    const QByteArray heading = QByteArray(players::detailHeading) + '\n';
    const QByteArray counted = heading + "2026-12-02 3 17:2:1:3000 17:1:1:3000\n"
                                         "2026-12-12 3 11:1:1:3000 11:1:1:3000\n";
    write(players::detailPath(dataDir, QStringLiteral("Tom")), counted);
    const QString tom = QStringLiteral("Tom");
    const bilan::Period december{QDate(2026, 12, 1), today};
    const bilan::Period fromEleventh{QDate(2026, 12, 11), today};

    auto window = makeWindow();
    window->choose(tom);
    // Before the reading ends (no event delivered yet): the reason without
    // the detail.
    const QString bare = QStringLiteral("au niveau 3 depuis le 01/12/2026, 40\u00a0séries");
    QCOMPARE(reasonShown(*window, tom), bare);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    window->waitForSums();
    const QString whole = reportReason(dataDir, tom, december);
    QCOMPARE(whole, bare + QStringLiteral(" ; compte encore sur les doigts\u00a0: 3+1, 4+1 "
                                          "(regarde 4\u00a0fois sur 4)"));
    QCOMPARE(reasonShown(*window, tom), whole);
    QCOMPARE(window->chosen()->pupil.name, tom);
    QCOMPARE(window->table()
                 ->model()
                 ->index(window->table()->currentIndex().row(), teacher::ClassModel::Need)
                 .data()
                 .toString(),
             whole);

    // The period changed while the first reading is under way: only the
    // second one's detail is added, 3+1 alone.
    window->actualiser();
    QCOMPARE(reasonShown(*window, tom), bare);
    window->findChild<QDateEdit *>(QStringLiteral("fromDate"))->setDate(fromEleventh.from);
    window->waitForSums();
    const QString eleventh = reportReason(dataDir, tom, fromEleventh);
    QVERIFY2(eleventh.endsWith(QStringLiteral(" ; compte encore sur les doigts\u00a0: 3+1 "
                                              "(regarde 2\u00a0fois sur 2)")),
             qPrintable(eleventh));
    QCOMPARE(reasonShown(*window, tom), eleventh);

    // "Actualiser" while a reading is under way, after Tom got 3+1 right
    // without looking: the detail read last says so, nothing is added.
    write(players::detailPath(dataDir, tom), heading + "2026-12-12 3 11:0:1:900 11:0:1:900\n");
    window->actualiser();
    window->actualiser();
    window->waitForSums();
    const QString known = reportReason(dataDir, tom, fromEleventh);
    QVERIFY2(!known.contains(u';'), qPrintable(known));
    QCOMPARE(reasonShown(*window, tom), known);
}

// From the chart, Tab reaches each grid before the pupil's series, so that
// a screen reader's user goes through the cells as through the series.
void TestSumsGrid::tabGoesFromTheChartThroughTheGrids()
{
    auto window = makeWindow();
    window->show();
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    window->choose(QStringLiteral("Noé"));
    window->findChild<QWidget *>(QStringLiteral("chart"))->setFocus();
    QStringList visited;
    for (int i = 0; i < 3; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        visited.append(QApplication::focusWidget()->objectName());
    }
    QCOMPARE(visited, (QStringList{QStringLiteral("sumsTwoCards"), QStringLiteral("sumsThreeCards"),
                                   QStringLiteral("seriesTable")}));
}

QTEST_MAIN(TestSumsGrid)
#include "tst_sumsgrid.moc"
