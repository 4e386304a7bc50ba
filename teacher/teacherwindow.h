// SPDX-FileCopyrightText: 2026-2027 Tivrel
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "bilan/progress.h"
#include "bilan/samepupil.h"
#include "bilan/sums.h"
#include "teacher/classmodel.h"
#include "teacher/classtable.h"
#include "teacher/dialogs.h"

#include <QFileSystemWatcher>
#include <QFutureWatcher>
#include <QMainWindow>
#include <QThreadPool>
#include <QTimer>
#include <optional>

class QDateEdit;
class QLabel;
class QPrinter;
class QSortFilterProxyModel;
class QSplitter;

// The teacher's window: the class table, the chosen pupil's chart and
// series, printing and saving the report, and looking after the pupils'
// files. Every operation is public so that tests call it as a click would.
namespace teacher {

class PupilView;

class TeacherWindow : public QMainWindow
{
    Q_OBJECT
public:
    explicit TeacherWindow(TeacherServices services, QWidget *parent = nullptr);
    // Gives up the reading of the details, once its pupils in hand are read.
    ~TeacherWindow() override;

    // The pupils' folders read: the account's own when it has one, and
    // those found in the folders named when starting and in those the
    // teacher added.
    QStringList folders() const;
    // The period shown: the dates chosen, as long as they do not end
    // before they begin.
    bilan::Period period() const;

    // Reads the class again, keeping the chosen pupil when they are still there.
    void actualiser();
    void addFolder();
    void forgetAddedFolders();
    // Keeps the class in one .tar.gz the teacher names, then, once they
    // confirm the numbers, moves the pupils' files to the trash.
    void archiveYear();

    // The pupil chosen in the table, if any.
    const ClassRow *chosen() const;
    // The first pupil of that name.
    void choose(const QString &name);
    // The pupil whose file that is; none when it is not there.
    void choose(const QString &dataDir, const QByteArray &fileName);

    bool printPages(QPrinter &printer, bool wholeClass);
    void printClass();
    void printPupil();
    void saveClassPdf();
    void savePupilPdf();
    void exportSpreadsheet();

    // Asks "la même élève ?" for each name that several folders hold and
    // that the teacher has not answered, once a time the window is opened;
    // sameOrNot asks it again for the chosen pupil's name.
    void askSamePupils();
    void sameOrNot();
    // Writes the chosen child's merged history and level into each folder
    // that holds them and may be written, after a confirmation.
    void reuniteEverywhere();
    // Writes every pupil's merged file into a folder of a key, for
    // `calcul-mental-bilan --reunir` on each computer.
    void prepareKey();
    // Merges the pupils of a key's folder, or of a backup, into this
    // account's own folder, after a confirmation; what was done is told.
    void reuniteFromKey();

    void renamePupil();
    void setLevel();
    void removePupil();
    void repairPupil();

    ClassModel *model() const { return m_model; }
    QSortFilterProxyModel *proxy() const { return m_proxy; }
    ClassTable *table() const { return m_table; }
    QTimer *refreshTimer() { return &m_refresh; }
    const QFileSystemWatcher &watcher() const { return m_watcher; }
    // Waits for the class's details being read, and shows them: the sums,
    // and what they add to the reasons.
    void waitForSums();

signals:
    // The class's details are read: the sums to work on together and the
    // reasons they complete are shown.
    void sumsRead();

protected:
    // The window's size and the split between the table and the pupil are
    // kept for the next opening.
    void closeEvent(QCloseEvent *event) override;
    // The splitter, once resized, is shared out between the table and the
    // pupil.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildMenus();
    // The chosen pupil beside the table when the window is wide enough for
    // both, under it otherwise, so that no column is ever out of sight; the
    // table never narrower than its columns. Once laid out, the splitter's
    // length is shared out anew when it turns.
    void arrangeSplit(bool laidOut);
    void showChosen();
    void updateActions();
    struct Folders
    {
        QStringList dirs;
        QStringList refusals; // folders named that hold no pupils, in French
    };
    Folders findFolders() const;
    void periodEdited();
    void watchFolders();
    // The pupil of the row with every series, which the reports limit to
    // the period themselves.
    const bilan::Pupil &unlimited(const ClassRow &row) const;
    // The whole class without a pupil.
    bool printPages(QPrinter &printer, const std::optional<bilan::Pupil> &pupil);
    void savePdf(bool wholeClass);
    // Writes a report the teacher asked for, never among the pupils' files,
    // whole or not at all; a failure is told.
    void save(const QString &what, const QString &path, const QByteArray &bytes);
    // Runs a change to a pupil's file: a refusal is told, and the class is
    // read again either way. True when the change was made.
    bool applyCare(const std::function<void()> &change);
    // The class as read, with the answers given to "la même élève ?".
    bilan::ClassReport joinAnswered(const bilan::ClassReport &read);
    bilan::SameAnswer sameAnswer(const QString &name, const QStringList &dataDirs) const;
    // Asks for one name; true when the teacher answered.
    bool askSame(const bilan::SharedName &shared);
    // The pupil as the window's questions name them.
    QString who(const ClassRow &row) const;

    TeacherServices s;
    bilan::ClassReport m_report;
    // Each pupil's sums over the period, in the order of the report's pupils,
    // once read aside; read while the class is shown, they are empty.
    QList<bilan::PupilSums> m_sums;
    // What a pupil's detail gives the window: the sums, and what it adds to
    // a stuck pupil's reason.
    struct PupilDetail
    {
        bilan::PupilSums sums;
        QString stuck;
    };
    QFutureWatcher<PupilDetail> m_sumsReading;
    QThreadPool m_sumsPool;
    void sumsDone();
    ClassModel *m_model;
    QSortFilterProxyModel *m_proxy;
    ClassTable *m_table;
    PupilView *m_pupil;
    QDateEdit *m_from;
    QDateEdit *m_to;
    QLabel *m_periodRefusal;
    bilan::Period m_period;
    QLabel *m_folders;
    QLabel *m_notes;
    QSplitter *m_splitter;
    bool m_splitShared = false;        // the splitter's length given out to both sides
    QList<bilan::SharedName> m_shared; // every name several folders hold
    QStringList m_unanswered;          // names to ask about, not asked yet
    QStringList m_askedSame;           // the questions asked since the window opened
    QFileSystemWatcher m_watcher;
    QTimer m_refresh;
};

} // namespace teacher
