#include "teacherwindow.h"

#include "accessibility.h"
#include "pupilview.h"

#include <QAction>
#include <QCloseEvent>
#include <QDateEdit>
#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenuBar>
#include <QScreen>
#include <QSettings>
#include <QSortFilterProxyModel>
#include <QSplitter>
#include <QStatusBar>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>

namespace teacher {

namespace {
const QString addedKey = QStringLiteral("dossiers");
const QString geometryKey = QStringLiteral("fenetre/geometrie");
const QString splitKey = QStringLiteral("fenetre/partage");

// The first day of the school year the day falls in.
QDate schoolYearStart(const QDate &day)
{
    return QDate(day.month() >= 9 ? day.year() : day.year() - 1, 9, 1);
}

// "30 élèves, dont 4 à suivre": the class and who needs the teacher.
QString classCount(const QList<ClassRow> &rows)
{
    const auto help = std::count_if(rows.begin(), rows.end(),
                                    [](const ClassRow &r) { return r.progress.needsHelp(); });
    const QString pupils = rows.isEmpty() ? QStringLiteral("Aucun \u00e9l\u00e8ve")
                           : rows.size() == 1
                               ? QStringLiteral("1 \u00e9l\u00e8ve")
                               : QStringLiteral("%1 \u00e9l\u00e8ves").arg(rows.size());
    return help == 0 ? pupils : QStringLiteral("%1, dont %2 \u00e0 suivre").arg(pupils).arg(help);
}

QString withSlash(const QString &dir)
{
    const QString clean = QDir::cleanPath(dir);
    return clean.endsWith(u'/') ? clean : clean + u'/';
}
} // namespace

TeacherWindow::TeacherWindow(TeacherServices services, QWidget *parent)
    : QMainWindow(parent), s(std::move(services)), m_model(new ClassModel(this)),
      m_proxy(new QSortFilterProxyModel(this)), m_table(new QTableView), m_pupil(new PupilView),
      m_from(new QDateEdit), m_to(new QDateEdit), m_folders(new QLabel), m_notes(new QLabel),
      m_splitter(new QSplitter)
{
    setWindowTitle(QStringLiteral("Bilan de la classe \u2014 Calcul mental"));
    m_proxy->setSourceModel(m_model);
    m_proxy->setSortRole(ClassModel::sortRole);
    m_proxy->setSortLocaleAware(true);
    m_proxy->setSortCaseSensitivity(Qt::CaseInsensitive);
    m_table->setObjectName(QStringLiteral("classTable"));
    m_table->setModel(m_proxy);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->verticalHeader()->hide();
    m_table->setWordWrap(false);
    oneLineRows(m_table);
    // The reason, last, takes the width left; cut short, its tip gives it whole.
    m_table->horizontalHeader()->setStretchLastSection(true);
    // Unsorted by the teacher, the table keeps the report's order.
    m_table->horizontalHeader()->setSortIndicator(ClassModel::Need, Qt::AscendingOrder);
    m_table->setSortingEnabled(true);
    m_pupil->setObjectName(QStringLiteral("pupilView"));

    const QDate today = s.today();
    for (QDateEdit *edit : {m_from, m_to}) {
        edit->setCalendarPopup(true);
        edit->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    }
    m_from->setObjectName(QStringLiteral("fromDate"));
    m_to->setObjectName(QStringLiteral("toDate"));
    m_from->setDate(s.period.from.isValid() ? s.period.from : schoolYearStart(today));
    m_to->setDate(s.period.to.isValid() ? s.period.to : today);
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
    periodBar->addSpacing(16);
    periodBar->addWidget(m_folders, 1);

    m_splitter->addWidget(m_table);
    m_splitter->addWidget(m_pupil);
    m_splitter->setStretchFactor(0, 3);
    m_splitter->setStretchFactor(1, 2);

    auto *central = new QWidget;
    auto *layout = new QVBoxLayout(central);
    layout->addLayout(periodBar);
    layout->addWidget(m_notes);
    layout->addWidget(m_splitter, 1);
    setCentralWidget(central);
    buildMenus();
    // At first, as large as a school's screen allows, the table getting
    // the room for its columns and the chart the rest.
    const QRect screen = this->screen()->availableGeometry();
    resize(qMin(1280, screen.width() * 9 / 10), qMin(760, screen.height() * 9 / 10));
    m_splitter->setSizes({width() * 62 / 100, width() * 38 / 100});
    if (s.settings) {
        restoreGeometry(s.settings->value(geometryKey).toByteArray());
        m_splitter->restoreState(s.settings->value(splitKey).toByteArray());
    }

    connect(m_table->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { showChosen(); });
    connect(m_from, &QDateEdit::dateChanged, this, [this] { actualiser(); });
    connect(m_to, &QDateEdit::dateChanged, this, [this] { actualiser(); });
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

void TeacherWindow::closeEvent(QCloseEvent *event)
{
    if (s.settings) {
        s.settings->setValue(geometryKey, saveGeometry());
        s.settings->setValue(splitKey, m_splitter->saveState());
        s.settings->sync();
    }
    QMainWindow::closeEvent(event);
}

QStringList TeacherWindow::folders() const
{
    QStringList dirs{s.ownDataDir};
    for (const QString &dir : s.extraDirs)
        dirs.append(withSlash(dir));
    if (s.settings) {
        for (const QString &dir : s.settings->value(addedKey).toStringList())
            dirs.append(withSlash(dir));
    }
    dirs.removeDuplicates();
    return dirs;
}

bilan::Period TeacherWindow::period() const
{
    return {m_from->date(), m_to->date()};
}

void TeacherWindow::addFolder()
{
    const QString dir = s.dialogs->folder(this);
    if (dir.isEmpty() || !s.settings)
        return;
    QStringList added = s.settings->value(addedKey).toStringList();
    if (!added.contains(dir))
        added.append(dir);
    s.settings->setValue(addedKey, added);
    s.settings->sync();
    actualiser();
}

void TeacherWindow::forgetAddedFolders()
{
    if (!s.settings)
        return;
    s.settings->remove(addedKey);
    s.settings->sync();
    actualiser();
}

void TeacherWindow::actualiser()
{
    m_refresh.stop();
    const ClassRow *before = chosen();
    const QString keep = before ? before->pupil.dataDir + before->pupil.name : QString();
    const QStringList dirs = folders();
    m_report = bilan::readClass(dirs);
    const bilan::Period shown = period();
    QList<ClassRow> rows;
    rows.reserve(m_report.pupils.size());
    for (const bilan::PupilProgress &progress : bilan::classProgress(m_report, shown, s.today())) {
        const bilan::Pupil &pupil = m_report.pupils[progress.index];
        rows.append({bilan::withinPeriod(pupil, shown), progress,
                     players::stampOf(players::pupilPath(pupil.dataDir, pupil.name))});
    }
    m_model->setRows(std::move(rows));
    m_table->setColumnHidden(ClassModel::Place, !m_report.severalPlaces);
    m_table->resizeColumnsToContents();

    QStringList shownDirs;
    for (const QString &dir : dirs)
        shownDirs.append(QDir::toNativeSeparators(QDir::cleanPath(dir)));
    m_folders->setText(QStringLiteral("Dossiers lus\u00a0: %1").arg(shownDirs.join(u", ")));
    m_notes->setText(m_report.notes.join(u'\n'));
    m_notes->setVisible(!m_report.notes.isEmpty());
    statusBar()->showMessage(classCount(m_model->rows()));
    watchFolders();

    for (int row = 0; row < m_proxy->rowCount() && !keep.isEmpty(); ++row) {
        const ClassRow &r = m_model->rows()[m_proxy->mapToSource(m_proxy->index(row, 0)).row()];
        if (r.pupil.dataDir + r.pupil.name == keep) {
            m_table->selectRow(row);
            break;
        }
    }
    showChosen();
}

void TeacherWindow::watchFolders()
{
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

const ClassRow *TeacherWindow::chosen() const
{
    const QModelIndex current = m_table->selectionModel()->currentIndex();
    if (!current.isValid() || !m_table->selectionModel()->isRowSelected(current.row()))
        return nullptr;
    const int row = m_proxy->mapToSource(current).row();
    return row >= 0 && row < m_model->rows().size() ? &m_model->rows()[row] : nullptr;
}

void TeacherWindow::choose(const QString &name)
{
    for (int row = 0; row < m_proxy->rowCount(); ++row) {
        if (m_proxy->index(row, ClassModel::Name).data().toString() == name) {
            m_table->selectRow(row);
            return;
        }
    }
    m_table->clearSelection();
    showChosen();
}

void TeacherWindow::showChosen()
{
    const ClassRow *row = chosen();
    // The chart spans the whole period, so that a pupil who stopped looks
    // stopped.
    m_pupil->setPupil(row ? std::optional(row->pupil) : std::nullopt,
                      {m_from->date(), m_to->date()});
    updateActions();
}

void TeacherWindow::updateActions()
{
    const ClassRow *row = chosen();
    const bool levelReads = row && row->pupil.level.has_value();
    const bool fileRead = row && row->pupil.readable;
    const QList<std::pair<const char *, bool>> states{
        {"printPupil", row},    {"savePupilPdf", row}, {"renamePupil", row},
        {"setLevel", fileRead}, {"removePupil", row},  {"repairPupil", fileRead && !levelReads}};
    for (const auto &[name, enabled] : states) {
        if (QAction *action = findChild<QAction *>(QString::fromLatin1(name)))
            action->setEnabled(enabled);
    }
}

} // namespace teacher
