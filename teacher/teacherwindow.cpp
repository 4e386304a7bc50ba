// SPDX-FileCopyrightText: 2026-2027 Tivrel
// SPDX-License-Identifier: GPL-3.0-or-later
#include "teacher/teacherwindow.h"

#include "bilan/text.h"
#include "bilan/wording.h"
#include "players/invisible.h"
#include "teacher/accessibility.h"
#include "teacher/pupilview.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDateEdit>
#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenuBar>
#include <QScreen>
#include <QScrollArea>
#include <QSettings>
#include <QSortFilterProxyModel>
#include <QSplitter>
#include <QStatusBar>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

namespace teacher {

namespace {
const QString geometryKey = QStringLiteral("fenetre/geometrie");
const QString splitKey = QStringLiteral("fenetre/partage");

// The first day of the school year the day falls in.
QDate schoolYearStart(const QDate &day)
{
    // 15 September 2024 gives 1 September 2024, and so does 10 March 2025, since the months before
    // September belong to the year begun the autumn before.
    return QDate(day.month() >= 9 ? day.year() : day.year() - 1, 9, 1);
}

// "30 élèves, dont 4 à aider": the class and who needs the teacher.
QString classCount(const QList<ClassRow> &rows)
{
    const auto help = std::count_if(rows.begin(), rows.end(),
                                    [](const ClassRow &r) { return r.progress.needsHelp(); });
    const QString pupils = rows.isEmpty()     ? QStringLiteral("Aucun élève")
                           : rows.size() == 1 ? QStringLiteral("1 élève")
                                              : QStringLiteral("%1 élèves").arg(rows.size());
    return help == 0 ? pupils : QStringLiteral("%1, dont %2 à aider").arg(pupils).arg(help);
}
} // namespace

TeacherWindow::TeacherWindow(TeacherServices services, QWidget *parent)
    : QMainWindow(parent), s(std::move(services)), m_model(new ClassModel(this)),
      m_proxy(new QSortFilterProxyModel(this)),
      m_table(new ClassTable(ClassModel::Need, ClassModel::Name)), m_pupil(new PupilView),
      m_from(new QDateEdit), m_to(new QDateEdit), m_periodRefusal(new QLabel),
      m_folders(new QLabel), m_notes(new QLabel), m_splitter(new QSplitter)
{
    setWindowTitle(QStringLiteral("Bilan de la classe — Calcul mental"));
    m_proxy->setSourceModel(m_model);
    m_proxy->setSortRole(ClassModel::sortRole);
    m_proxy->setSortLocaleAware(true);
    m_proxy->setSortCaseSensitivity(Qt::CaseInsensitive);
    m_table->setObjectName(QStringLiteral("classTable"));
    m_table->setModel(m_proxy);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->verticalHeader()->hide();
    // Unsorted by the teacher, the table keeps the report's order.
    m_table->horizontalHeader()->setSortIndicator(ClassModel::Need, Qt::AscendingOrder);
    m_table->setSortingEnabled(true);
    m_pupil->setObjectName(QStringLiteral("pupilView"));

    const QDate today = s.today();
    for (QDateEdit *edit : {m_from, m_to}) {
        edit->setCalendarPopup(true);
        edit->setDisplayFormat(bilan::frenchDateForm.toString());
    }
    m_from->setObjectName(QStringLiteral("fromDate"));
    m_to->setObjectName(QStringLiteral("toDate"));
    m_from->setDate(s.period.from.isValid() ? s.period.from : schoolYearStart(today));
    // A period that begins after today ends on its first day.
    m_to->setDate(s.period.to.isValid() ? s.period.to : qMax(today, m_from->date()));
    m_period = {m_from->date(), m_to->date()};
    m_periodRefusal->setObjectName(QStringLiteral("periodRefusal"));
    m_periodRefusal->setStyleSheet(QStringLiteral("color: #a00000"));
    m_periodRefusal->setVisible(false);
    m_folders->setObjectName(QStringLiteral("folders"));
    m_folders->setWordWrap(true);
    m_notes->setObjectName(QStringLiteral("notes"));
    m_notes->setWordWrap(true);
    m_notes->setStyleSheet(QStringLiteral("color: #a00000"));

    auto *periodBar = new QHBoxLayout;
    periodBar->addWidget(new QLabel(QStringLiteral("Du")));
    periodBar->addWidget(m_from);
    periodBar->addWidget(new QLabel(QStringLiteral("au")));
    periodBar->addWidget(m_to);
    periodBar->addWidget(m_periodRefusal);
    periodBar->addSpacing(16);
    periodBar->addWidget(m_folders, 1);

    m_splitter->addWidget(m_table);
    // On a small screen at a large scale, the chart, the sums and the series
    // keep a size that reads, and the pupil's side scrolls.
    auto *pupilScroll = new QScrollArea;
    pupilScroll->setObjectName(QStringLiteral("pupilScroll"));
    pupilScroll->setFrameShape(QFrame::NoFrame);
    pupilScroll->setWidgetResizable(true);
    // Tab goes to the chart and the tables in it, which scroll into view.
    pupilScroll->setFocusPolicy(Qt::NoFocus);
    pupilScroll->setWidget(m_pupil);
    m_splitter->addWidget(pupilScroll);

    auto *central = new QWidget;
    auto *layout = new QVBoxLayout(central);
    layout->addLayout(periodBar);
    layout->addWidget(m_notes);
    layout->addWidget(m_splitter, 1);
    setCentralWidget(central);
    buildMenus();
    // The pupil's actions under the pointer too, on the table.
    m_table->setContextMenuPolicy(Qt::ActionsContextMenu);
    for (const char *name :
         {"printPupil", "savePupilPdf", "renamePupil", "setLevel", "repairPupil", "removePupil"})
        m_table->addAction(findChild<QAction *>(QString::fromLatin1(name)));
    // At first, the whole of a school's small screen, and at most 1280 x 800
    // of a larger one, leaving room for the window's frame and title.
    const QRect screen = this->screen()->availableGeometry();
    resize(qMin(1280, screen.width() - 8), qMin(800, screen.height() - 40));
    move(screen.topLeft());
    if (s.settings) {
        restoreGeometry(s.settings->value(geometryKey).toByteArray());
        // The teacher's own share, as long as the window keeps its shape.
        m_splitShared = m_splitter->restoreState(s.settings->value(splitKey).toByteArray());
    }
    m_splitter->installEventFilter(this);

    connect(m_table->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { showChosen(); });
    // One reading at a time, beside the window's own thread.
    m_sumsPool.setMaxThreadCount(1);
    connect(&m_sumsReading, &QFutureWatcher<PupilDetail>::finished, this, [this] { sumsDone(); });
    connect(m_from, &QDateEdit::dateChanged, this, [this] { periodEdited(); });
    connect(m_to, &QDateEdit::dateChanged, this, [this] { periodEdited(); });
    // Pupils playing meanwhile replace their files in these folders; the
    // class is read again once they are done.
    m_refresh.setObjectName(QStringLiteral("refreshTimer"));
    m_refresh.setSingleShot(true);
    m_refresh.setInterval(500);
    connect(&m_refresh, &QTimer::timeout, this, [this] { actualiser(); });
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, &m_refresh,
            qOverload<>(&QTimer::start));
    actualiser();
    makeAccessible(*this);
}

TeacherWindow::~TeacherWindow()
{
    m_sumsReading.cancel();
    m_sumsReading.waitForFinished();
}

void TeacherWindow::closeEvent(QCloseEvent *event)
{
    if (s.settings) {
        s.settings->setValue(geometryKey, saveGeometry());
        s.settings->setValue(splitKey, m_splitter->saveState());
        s.settings->sync();
    }
    QMainWindow::closeEvent(event);
}

bool TeacherWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_splitter && event->type() == QEvent::Resize)
        arrangeSplit(true);
    return QMainWindow::eventFilter(watched, event);
}

void TeacherWindow::arrangeSplit(bool laidOut)
{
    constexpr int pupilWidth = 360;
    const int table = m_table->neededWidth();
    // On a small screen, or at a large scale, a long name is cut short (it
    // shows whole under the pointer) rather than the window pushed past the
    // screen's edge.
    const int room = screen()->availableGeometry().width() - 48;
    m_table->setMinimumWidth(qMin(table, qMax(240, room)));
    const Qt::Orientation wanted =
        width() >= table + pupilWidth + 40 ? Qt::Horizontal : Qt::Vertical;
    if (m_splitter->orientation() == wanted && m_splitShared)
        return;
    const bool beside = wanted == Qt::Horizontal;
    m_splitter->setOrientation(wanted);
    m_splitter->setStretchFactor(0, beside ? 3 : 7);
    m_splitter->setStretchFactor(1, beside ? 2 : 3);
    // The splitter shares its length out once the layout has given it one.
    if (!laidOut)
        return;
    const int length = beside ? m_splitter->width() : m_splitter->height();
    // Beside, the table gets room for long names and the drawing the rest.
    const int first =
        beside ? qMax(table, qMin(length * 55 / 100, table + 200)) : length * 70 / 100;
    m_splitter->setSizes({first, qMax(1, length - first)});
    m_splitShared = true;
}

void TeacherWindow::actualiser()
{
    m_refresh.stop();
    // Kept by folder and file: two folders may each have a "Léa".
    const ClassRow *before = chosen();
    const QString keepDir = before ? before->pupil.dataDir : QString();
    const QByteArray keepFile = before ? before->pupil.fileName : QByteArray();
    const Folders found = findFolders();
    const QStringList &dirs = found.dirs;
    m_report = joinAnswered(bilan::readClass(dirs));
    m_report.notes = found.refusals + m_report.notes;
    const bilan::Period shown = period();
    QList<ClassRow> rows;
    rows.reserve(m_report.pupils.size());
    // The class shows at once; what each stuck pupil's detail adds to the
    // reason comes with the sums.
    QList<bilan::PupilProgress> byPupil(m_report.pupils.size());
    for (const bilan::PupilProgress &progress :
         bilan::classProgress(m_report, shown, s.today(), bilan::DetailReason::Left)) {
        const bilan::Pupil &pupil = m_report.pupils[progress.index];
        rows.append({bilan::withinPeriod(pupil, shown), progress, {}});
        byPupil[progress.index] = progress;
    }
    m_model->setRows(std::move(rows));
    // A year of every pupil's detail takes longer to read than the class:
    // it is read aside while the class shows. A reading begun before stops
    // at its next pupil.
    m_sums.clear();
    m_sumsReading.cancel();
    m_sumsReading.setFuture(QtConcurrent::run(
        &m_sumsPool,
        [](QPromise<PupilDetail> &promise, const QList<bilan::Pupil> &pupils,
           const QList<bilan::PupilProgress> &progress, const bilan::Period &period) {
            for (qsizetype i = 0; i < pupils.size(); ++i) {
                if (promise.isCanceled())
                    return;
                promise.addResult(PupilDetail{bilan::pupilSums(pupils[i], period),
                                              bilan::stuckDetail(pupils[i], progress[i], period)});
            }
        },
        m_report.pupils, byPupil, shown));
    m_table->setColumnHidden(ClassModel::Place, !m_report.severalPlaces);
    m_table->fitContents();
    arrangeSplit(m_splitter->isVisible());

    QStringList shownDirs;
    for (const QString &dir : dirs)
        shownDirs.append(QDir::toNativeSeparators(QDir::cleanPath(dir)));
    m_folders->setText(
        dirs.isEmpty()
            ? QStringLiteral("Aucun dossier d'élèves" NO_BREAK_SPACE ": %1 («" NO_BREAK_SPACE
                             "Fichier › Ajouter un "
                             "dossier ou une sauvegarde…" NO_BREAK_SPACE "» les lit).")
                  .arg(bilan::wording::wherePupilsAre())
            : QStringLiteral("Dossiers lus" NO_BREAK_SPACE ": %1").arg(shownDirs.join(u", ")));
    m_notes->setText(m_report.notes.join(u'\n'));
    m_notes->setVisible(!m_report.notes.isEmpty());
    statusBar()->showMessage(classCount(m_model->rows()));
    watchFolders();

    if (!keepFile.isEmpty())
        choose(keepDir, keepFile);
    showChosen();
    // Asked once the window shows the class, not from inside a reading.
    if (!m_unanswered.isEmpty())
        QMetaObject::invokeMethod(this, &TeacherWindow::askSamePupils, Qt::QueuedConnection);
}

void TeacherWindow::watchFolders()
{
    // Qt prints a warning when it is given an empty list, hence the test here and the one before
    // addPaths().
    if (!m_watcher.directories().isEmpty())
        m_watcher.removePaths(m_watcher.directories());
    QStringList existing;
    for (const QString &dir : folders()) {
        if (QFileInfo(dir).isDir())
            existing.append(dir);
    }
    if (!existing.isEmpty())
        m_watcher.addPaths(existing);
}

// Gives the selected row, or null. The current cell can outlive the selection, as after
// clearSelection(), so both are tested. The pointer is good only until the rows are next replaced.
const ClassRow *TeacherWindow::chosen() const
{
    const QModelIndex current = m_table->selectionModel()->currentIndex();
    if (!current.isValid() || !m_table->selectionModel()->isRowSelected(current.row()))
        return nullptr;
    const int row = m_proxy->mapToSource(current).row();
    return row >= 0 && row < m_model->rows().size() ? &m_model->rows()[row] : nullptr;
}

// Selects the first row, in the order displayed, whose name is exactly this one; the folder is not
// compared.
void TeacherWindow::choose(const QString &name)
{
    for (int row = 0; row < m_proxy->rowCount(); ++row) {
        if (m_proxy->index(row, ClassModel::Name).data().toString() == name) {
            m_table->selectRow(row);
            return;
        }
    }
    m_table->clearSelection();
    // Clearing a selection that is already empty sends no signal, so the view is brought up to
    // date directly.
    showChosen();
}

void TeacherWindow::choose(const QString &dataDir, const QByteArray &fileName)
{
    for (int row = 0; row < m_proxy->rowCount(); ++row) {
        const ClassRow &r = m_model->rows()[m_proxy->mapToSource(m_proxy->index(row, 0)).row()];
        if (r.pupil.dataDir == dataDir && r.pupil.fileName == fileName) {
            m_table->selectRow(row);
            return;
        }
    }
    m_table->clearSelection();
    showChosen();
}

void TeacherWindow::waitForSums()
{
    m_sumsReading.waitForFinished();
    // The watcher hears of the end through an event: delivered now.
    QCoreApplication::sendPostedEvents(&m_sumsReading);
}

void TeacherWindow::sumsDone()
{
    const QFuture<PupilDetail> read = m_sumsReading.future();
    if (read.isCanceled() || read.resultCount() != m_report.pupils.size())
        return;
    m_sums.clear();
    QStringList stuck;
    for (const PupilDetail &detail : read.results()) {
        m_sums.append(detail.sums);
        stuck.append(detail.stuck);
    }
    m_model->setDetails(stuck);
    // Longer reasons need taller rows.
    m_table->fitContents();
    m_pupil->setTogether(bilan::toWorkOnTogether(m_sums),
                         std::any_of(m_sums.begin(), m_sums.end(),
                                     [](const bilan::PupilSums &p) { return p.hasDetail(); }));
    showChosen();
    emit sumsRead();
}

void TeacherWindow::showChosen()
{
    const ClassRow *row = chosen();
    // Chosen before the class's details are all read, the pupil's own are
    // read now.
    const bilan::PupilSums sums = !row ? bilan::PupilSums{}
                                  : row->progress.index < m_sums.size()
                                      ? m_sums[row->progress.index]
                                      : bilan::pupilSums(row->pupil, period());
    // The chart spans the whole period, so that a pupil who stopped looks
    // stopped.
    m_pupil->setPupil(row ? std::optional(row->pupil) : std::nullopt, {m_period.from, m_period.to},
                      sums);
    updateActions();
}

void TeacherWindow::updateActions()
{
    const ClassRow *row = chosen();
    const bool levelReads = row && row->pupil.level.has_value();
    // A merged row is several files: each is looked after on its own.
    const bool oneFile = row && row->pupil.joinedDirs.isEmpty();
    const bool fileRead = oneFile && row->pupil.readable;
    const bool shared =
        row && std::any_of(m_shared.begin(), m_shared.end(), [&](const bilan::SharedName &name) {
            return name.name == row->pupil.name;
        });
    const QList<std::pair<const char *, bool>> states{
        {"printPupil", row},      {"savePupilPdf", row},
        {"renamePupil", oneFile}, {"setLevel", fileRead},
        {"removePupil", oneFile}, {"repairPupil", fileRead && !levelReads},
        {"sameOrNot", shared},    {"reuniteEverywhere", row && !oneFile}};
    for (const auto &[name, enabled] : states) {
        if (QAction *action = findChild<QAction *>(QString::fromLatin1(name)))
            action->setEnabled(enabled);
    }
}

} // namespace teacher
