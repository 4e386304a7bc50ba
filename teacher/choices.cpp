// SPDX-FileCopyrightText: 2026-2027 Tivrel
// SPDX-License-Identifier: GPL-3.0-or-later
// The teacher's window: what it reads, the period and the folders. A
// period that ends before it begins is refused as the command refuses it,
// and a folder is read by the pupils' folder it holds.
#include "teacher/teacherwindow.h"

#include "bilan/wording.h"

#include <QDateEdit>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QSettings>

namespace teacher {

namespace {
const QString addedFoldersKey = QStringLiteral("dossiers");

QString capitalised(const QString &text)
{
    return text.left(1).toUpper() + text.mid(1);
}
} // namespace

TeacherWindow::Folders TeacherWindow::findFolders() const
{
    Folders found;
    // A teacher's own account has no pupils' folder: nothing to say then.
    if (QFileInfo::exists(s.ownDataDir))
        found.dirs.append(s.ownDataDir);
    QStringList named = s.extraDirs;
    if (s.settings) {
        // Settings edited by hand: an empty entry would read "/", a relative
        // one whatever folder the window was started in.
        for (const QString &dir : s.settings->value(addedFoldersKey).toStringList()) {
            if (QDir::isAbsolutePath(dir))
                named.append(dir);
        }
    }
    for (const QString &dir : named) {
        const bilan::PupilsFolder folder = bilan::pupilsFolder(dir);
        if (folder.refusal)
            found.refusals.append(*folder.refusal);
        else
            found.dirs.append(folder.path);
    }
    found.dirs.removeDuplicates();
    found.refusals.removeDuplicates();
    return found;
}

QStringList TeacherWindow::folders() const
{
    return findFolders().dirs;
}

bilan::Period TeacherWindow::period() const
{
    return m_period;
}

void TeacherWindow::periodEdited()
{
    const bilan::Period edited{m_from->date(), m_to->date()};
    const bool inverted = edited.from > edited.to;
    m_periodRefusal->setText(capitalised(bilan::wording::invertedPeriod()) + u'.');
    m_periodRefusal->setVisible(inverted);
    if (inverted)
        return;
    m_period = edited;
    actualiser();
}

void TeacherWindow::addFolder()
{
    const QString dir = s.dialogs->folder(this);
    if (dir.isEmpty() || !s.settings)
        return;
    const bilan::PupilsFolder folder = bilan::pupilsFolder(dir);
    if (folder.refusal) {
        s.dialogs->inform(this, capitalised(*folder.refusal) +
                                    QStringLiteral(".\nAucun dossier n'a été ajouté."));
        return;
    }
    const QString found = QDir::cleanPath(folder.path);
    QStringList added = s.settings->value(addedFoldersKey).toStringList();
    if (!added.contains(found))
        added.append(found);
    s.settings->setValue(addedFoldersKey, added);
    s.settings->sync();
    actualiser();
}

void TeacherWindow::forgetAddedFolders()
{
    if (!s.settings)
        return;
    s.settings->remove(addedFoldersKey);
    s.settings->sync();
    actualiser();
}

} // namespace teacher
