// SPDX-FileCopyrightText: 2026-2027 Tivrel
// SPDX-License-Identifier: GPL-3.0-or-later
// The teacher's window: its menus, printing, and the files it saves.
#include "teacher/teacherwindow.h"

#include "bilan/output.h"
#include "bilan/pdf.h"
#include "bilan/text.h"
#include "players/invisible.h"

#include <QAction>
#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QMenuBar>
#include <QPrinter>
#include <QToolBar>

namespace teacher {

namespace {
// The comparison ignores case: for ".pdf", "bilan.PDF" stays as it is and "bilan" becomes
// "bilan.pdf". Another ending is kept and added to, so "bilan.csv" becomes "bilan.csv.pdf".
QString withSuffix(const QString &path, const QString &suffix)
{
    return path.endsWith(suffix, Qt::CaseInsensitive) ? path : path + suffix;
}

} // namespace

// Takes bytes that are already complete. The target is first checked against the folders the
// window reads, and a refusal there means writeOutput is not called. Both kinds of failure end in
// the same message; success says nothing.
void TeacherWindow::save(const QString &what, const QString &path, const QByteArray &bytes)
{
    const bilan::OutputTarget target = bilan::outputTarget(path, folders());
    std::optional<QString> failure = target.refusal;
    if (!failure)
        failure = bilan::writeOutput(target, bytes);
    if (failure)
        s.dialogs->inform(this, QStringLiteral("%1 n'a pas pu être enregistré" NO_BREAK_SPACE ": "
                                               "%2\nAucun autre fichier n'a changé.")
                                    .arg(what, *failure));
}

void TeacherWindow::buildMenus()
{
    // Makes one menu entry and returns its action, so that the toolbar can take some of them up
    // below. The object name is a fixed identifier apart from the French text, which can then be
    // reworded without changing it.
    auto add = [this](QMenu *menu, const char *name, const QString &text, auto slot,
                      QKeySequence keys = {}) {
        auto *action = menu->addAction(text, this, slot);
        action->setObjectName(QString::fromLatin1(name));
        // An empty sequence, the default, leaves the entry without a shortcut.
        action->setShortcut(keys);
        return action;
    };
    QMenu *file = menuBar()->addMenu(QStringLiteral("&Fichier"));
    QAction *print = add(file, "printClass", QStringLiteral("Imprimer"), &TeacherWindow::printClass,
                         QKeySequence::Print);
    QAction *pdf = add(file, "saveClassPdf", QStringLiteral("Enregistrer en PDF…"),
                       &TeacherWindow::saveClassPdf);
    QAction *sheet = add(file, "exportSpreadsheet", QStringLiteral("Exporter pour un tableur…"),
                         &TeacherWindow::exportSpreadsheet);
    file->addSeparator();
    QAction *refresh = add(file, "actualiser", QStringLiteral("Actualiser"),
                           &TeacherWindow::actualiser, QKeySequence::Refresh);
    file->addSeparator();
    add(file, "addFolder", QStringLiteral("Ajouter un dossier ou une sauvegarde…"),
        &TeacherWindow::addFolder);
    add(file, "prepareKey", QStringLiteral("Préparer une clé…"), &TeacherWindow::prepareKey);
    add(file, "reuniteFromKey", QStringLiteral("Réunir depuis une clé ou une sauvegarde…"),
        &TeacherWindow::reuniteFromKey);
    add(file, "forgetFolders", QStringLiteral("Oublier les dossiers ajoutés"),
        &TeacherWindow::forgetAddedFolders);
    file->addSeparator();
    add(file, "archiveYear", QStringLiteral("Archiver l'année…"), &TeacherWindow::archiveYear);
    file->addSeparator();
    // Quitting closes the window, so it goes the same way as the window's own close button.
    add(file, "quit", QStringLiteral("Quitter"), &TeacherWindow::close, QKeySequence::Quit);

    QMenu *pupil = menuBar()->addMenu(QStringLiteral("É&lève"));
    add(pupil, "printPupil", QStringLiteral("Imprimer la page de l'élève"),
        &TeacherWindow::printPupil);
    add(pupil, "savePupilPdf", QStringLiteral("Enregistrer la page de l'élève en PDF…"),
        &TeacherWindow::savePupilPdf);
    pupil->addSeparator();
    QAction *rename = add(pupil, "renamePupil", QStringLiteral("Renommer…"),
                          &TeacherWindow::renamePupil, QKeySequence(Qt::Key_F2));
    QAction *level =
        add(pupil, "setLevel", QStringLiteral("Changer le niveau…"), &TeacherWindow::setLevel);
    add(pupil, "repairPupil", QStringLiteral("Réparer le fichier…"), &TeacherWindow::repairPupil);
    // An action's shortcut works by default across the whole window, so Delete can be pressed by
    // accident; removePupil asks for confirmation before it touches the file.
    QAction *remove = add(pupil, "removePupil", QStringLiteral("Mettre à la corbeille…"),
                          &TeacherWindow::removePupil, QKeySequence::Delete);
    pupil->addSeparator();
    add(pupil, "sameOrNot", QStringLiteral("La même élève" NO_BREAK_SPACE "?…"),
        &TeacherWindow::sameOrNot);
    add(pupil, "reuniteEverywhere", QStringLiteral("Réunir dans chaque dossier…"),
        &TeacherWindow::reuniteEverywhere);

    // The toolbar shows the very actions of the menus, not copies, so text, shortcut and enabled
    // state stay the same in both places.
    QToolBar *bar = addToolBar(QStringLiteral("Actions"));
    // QMainWindow recognises a toolbar by its object name when it saves or restores its state.
    bar->setObjectName(QStringLiteral("toolbar"));
    bar->setMovable(false);
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    bar->addActions({refresh, print, pdf, sheet});
    bar->addSeparator();
    bar->addActions({rename, level, remove});
}

// The index is a position in m_report.pupils, so the row and the report must come from the same
// reading. The result refers into m_report and lasts no longer than that list; callers that open a
// box copy it first.
const bilan::Pupil &TeacherWindow::unlimited(const ClassRow &row) const
{
    return m_report.pupils[row.progress.index];
}

// Looks up the chosen pupil at the time of the call and passes on to the overload below. Asked for
// one pupil while none is chosen, it returns false and draws nothing.
bool TeacherWindow::printPages(QPrinter &printer, bool wholeClass)
{
    const ClassRow *row = chosen();
    if (!wholeClass && !row)
        return false;
    return wholeClass ? printPages(printer, std::nullopt) : printPages(printer, unlimited(*row));
}

// No pupil means the whole class. The page is set here, after the printer box in the callers, so
// A4 portrait without margins replaces whatever was picked there.
bool TeacherWindow::printPages(QPrinter &printer, const std::optional<bilan::Pupil> &pupil)
{
    // Comes before the margins: in full page mode Qt accepts margins below the printer's minimum,
    // and the zero margins further down need that.
    printer.setFullPage(true);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(QPageLayout::Portrait);
    printer.setPageMargins(QMarginsF(), QPageLayout::Millimeter);
    if (!pupil)
        return bilan::printClass(printer, m_report, period(), s.today());
    return bilan::printPupils(printer, m_report, {*pupil}, period(), s.today());
}

void TeacherWindow::printClass()
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(QStringLiteral("Bilan de la classe"));
    // Thanks to the short circuit, a teacher who gives up in the printer box gets no message; it
    // appears only when printPages was tried and returned false.
    if (s.dialogs->setUpPrinter(this, printer) && !printPages(printer, true))
        s.dialogs->inform(this, QStringLiteral("L'impression n'a pas pu commencer."));
}

// The class may be read again while a box is open: what the page needs is
// copied before.
void TeacherWindow::printPupil()
{
    const ClassRow *row = chosen();
    if (!row)
        return;
    const bilan::Pupil pupil = unlimited(*row);
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(QStringLiteral("Bilan de %1").arg(pupil.name));
    // Passes the copied pupil rather than false: the overload with a bool would call chosen()
    // again, and the selection may have moved while the box was open.
    if (s.dialogs->setUpPrinter(this, printer) && !printPages(printer, pupil))
        s.dialogs->inform(this, QStringLiteral("L'impression n'a pas pu commencer."));
}

void TeacherWindow::saveClassPdf()
{
    savePdf(true);
}

void TeacherWindow::savePupilPdf()
{
    savePdf(false);
}

// Serves both menu entries. The PDF is drawn in memory and handed to save only when it is
// complete.
void TeacherWindow::savePdf(bool wholeClass)
{
    const ClassRow *row = chosen();
    if (!wholeClass && !row)
        return;
    // Copied before the dialog, during which the class may be read again.
    const std::optional<bilan::Pupil> pupil =
        wholeClass ? std::nullopt : std::optional(unlimited(*row));
    // From here on, an empty pupil stands for the whole class. A pupil named Zoé gives
    // "bilan-Zoé.pdf" in the home folder, the class "bilan-classe.pdf".
    const QString suggested = QDir::homePath() + u'/' +
                              (pupil ? QStringLiteral("bilan-%1.pdf").arg(pupil->name)
                                     : QStringLiteral("bilan-classe.pdf"));
    const QString path = s.dialogs->saveFileName(this, QStringLiteral("Enregistrer en PDF"),
                                                 suggested, QStringLiteral("Document PDF (*.pdf)"));
    if (path.isEmpty())
        return;
    // Drawing into a buffer keeps a failed drawing off the disk: the chosen file is not opened
    // before the drawing has succeeded.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    const bool drawn = pupil
                           ? bilan::writePupilPdf(&buffer, m_report, {*pupil}, period(), s.today())
                           : bilan::writeClassPdf(&buffer, m_report, period(), s.today());
    if (!drawn) {
        s.dialogs->inform(this, QStringLiteral("Le PDF n'a pas pu être dessiné" NO_BREAK_SPACE
                                               ": il n'est "
                                               "pas enregistré.\nAucun fichier n'a changé."));
        return;
    }
    // QBuffer writes straight into bytes, so they are complete here although the buffer is still
    // open.
    save(QStringLiteral("Le PDF"), withSuffix(path, QStringLiteral(".pdf")), bytes);
}

void TeacherWindow::exportSpreadsheet()
{
    const QString path = s.dialogs->saveFileName(
        this, QStringLiteral("Exporter pour un tableur"),
        QDir::homePath() + QStringLiteral("/bilan-classe.csv"), QStringLiteral("Tableau (*.csv)"));
    if (path.isEmpty())
        return;
    // The table is built after the file box has closed, from the report as it is then, and covers
    // the same period as the printed pages.
    save(QStringLiteral("Le tableau"), withSuffix(path, QStringLiteral(".csv")),
         bilan::classCsv(m_report, period(), s.today(), bilan::CsvForm::Spreadsheet).toUtf8());
}

} // namespace teacher
