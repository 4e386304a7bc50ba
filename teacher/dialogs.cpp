// SPDX-FileCopyrightText: 2026-2027 Tivrel
// SPDX-License-Identifier: GPL-3.0-or-later
#include "teacher/dialogs.h"

#include "engine/rules.h"
#include "players/invisible.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>

namespace teacher {

namespace {
QString boxTitle()
{
    return QStringLiteral("Bilan de la classe");
}
} // namespace

// The box is built by hand so that its buttons can be given French labels.
bool QtTeacherDialogs::confirm(QWidget *parent, const QString &title, const QString &text)
{
    QMessageBox box(QMessageBox::Question, title, text, QMessageBox::Yes | QMessageBox::No, parent);
    box.button(QMessageBox::Yes)->setText(QStringLiteral("Oui"));
    box.button(QMessageBox::No)->setText(QStringLiteral("Non"));
    // Enter pressed without reading answers "Non", so nothing is confirmed by habit.
    box.setDefaultButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

void QtTeacherDialogs::inform(QWidget *parent, const QString &text)
{
    QMessageBox::information(parent, boxTitle(), text);
}

// An emptied field accepted with OK comes back as an empty string, not as nothing; the name is not
// checked here.
std::optional<QString> QtTeacherDialogs::askName(QWidget *parent, const QString &text,
                                                 const QString &current)
{
    bool ok = false;
    const QString name =
        QInputDialog::getText(parent, boxTitle(), text, QLineEdit::Normal, current, &ok);
    return ok ? std::optional(name) : std::nullopt;
}

std::optional<int> QtTeacherDialogs::askLevel(QWidget *parent, const QString &text, int current)
{
    bool ok = false;
    // The field holds the answer between 1 and levelCount, so the caller gets no level outside
    // that range.
    const int level =
        QInputDialog::getInt(parent, boxTitle(), text, current, 1, levelCount, 1, &ok);
    return ok ? std::optional(level) : std::nullopt;
}

QString QtTeacherDialogs::saveFileName(QWidget *parent, const QString &caption,
                                       const QString &suggested, const QString &filter)
{
    // Qt's box itself asks before an existing file is chosen for replacement.
    return QFileDialog::getSaveFileName(parent, caption, suggested, filter);
}

namespace {
// Qt's dialog for folders takes no file, and its dialog for files opens a
// folder instead of taking it: this one takes either a folder or a backup.
class FolderOrBackupDialog : public QFileDialog
{
public:
    FolderOrBackupDialog(QWidget *parent, const QString &title) : QFileDialog(parent, title)
    {
        // Directory mode makes a folder a valid answer; on its own it would hide the files, so the
        // next option shows them again.
        setFileMode(QFileDialog::Directory);
        setOption(QFileDialog::ShowDirsOnly, false);
        // The choice depends on the accept below, which a system's native dialog would not go
        // through.
        setOption(QFileDialog::DontUseNativeDialog);
        // The filter hides files that are not backups; folders stay visible to walk through.
        setNameFilter(QStringLiteral("Dossiers et sauvegardes (*.tar.gz *.tgz)"));
    }

    // In Directory mode QFileDialog::accept does not close on a file, so a chosen file goes
    // straight to QDialog::accept. A folder keeps the usual checks. The signals skipped for a file
    // do not matter, since folderOrBackup reads the selection after exec.
    void accept() override
    {
        const QStringList files = selectedFiles();
        if (!files.isEmpty() && QFileInfo(files.first()).isFile()) {
            QDialog::accept();
            return;
        }
        QFileDialog::accept();
    }
};

// Giving up and an empty selection both return an empty string, so callers have one case to test.
// folder and keySource differ only by the title they pass.
QString folderOrBackup(QWidget *parent, const QString &title)
{
    FolderOrBackupDialog dialog(parent, title);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().first();
}
} // namespace

QString QtTeacherDialogs::folder(QWidget *parent)
{
    return folderOrBackup(parent, QStringLiteral("Ajouter un dossier ou une sauvegarde"));
}

QString QtTeacherDialogs::keySource(QWidget *parent)
{
    return folderOrBackup(parent, QStringLiteral("Réunir depuis une clé ou une sauvegarde"));
}

bool QtTeacherDialogs::setUpPrinter(QWidget *parent, QPrinter &printer)
{
    // The dialog puts the teacher's choices into the caller's printer, which is then ready to
    // print with when this returns true.
    QPrintDialog dialog(&printer, parent);
    dialog.setWindowTitle(QStringLiteral("Imprimer"));
    return dialog.exec() == QDialog::Accepted;
}

// Something is to be written here, so a backup file is no valid answer: Qt's plain folder dialog
// is used instead of folderOrBackup.
QString QtTeacherDialogs::keyFolder(QWidget *parent)
{
    return QFileDialog::getExistingDirectory(
        parent, QStringLiteral("Préparer une clé" NO_BREAK_SPACE ": le dossier où écrire"));
}

std::optional<bool> QtTeacherDialogs::askSamePupil(QWidget *parent, const QString &text,
                                                   const QStringList &histories)
{
    QMessageBox box(QMessageBox::Question, QStringLiteral("La même élève ?"), text,
                    QMessageBox::NoButton, parent);
    // One row with a cell for each history puts them side by side, aligned at the top so that
    // their first lines can be compared.
    QString table = QStringLiteral("<table cellspacing=\"12\"><tr>");
    // Escaping must come before the line breaks are replaced, or the added tags would be escaped
    // too. "A<B" and "C" on two lines become "A&lt;B<br>C", so a name holding a "<" is shown as
    // written.
    for (const QString &history : histories)
        table += QStringLiteral("<td valign=\"top\">%1</td>")
                     .arg(history.toHtmlEscaped().replace(u'\n', QStringLiteral("<br>")));
    box.setInformativeText(table + QStringLiteral("</tr></table>"));
    // Each answer has its letter, for a teacher at the keyboard.
    QPushButton *same = box.addButton(QStringLiteral("&La même"), QMessageBox::YesRole);
    QPushButton *two = box.addButton(QStringLiteral("&Deux élèves"), QMessageBox::NoRole);
    box.addButton(QStringLiteral("&Plus tard"), QMessageBox::RejectRole);
    // With buttons of its own the box's result does not tell which was pressed, so the clicked
    // button is compared instead.
    box.exec();
    if (box.clickedButton() == same)
        return true;
    if (box.clickedButton() == two)
        return false;
    // "Plus tard" has the reject role, so Escape or closing the box also ends here and settles
    // nothing.
    return std::nullopt;
}

} // namespace teacher
