// SPDX-FileCopyrightText: 2026-2027 Tivrel
// SPDX-License-Identifier: GPL-3.0-or-later
// The teacher's window: looking after the chosen pupil's file. Each change
// is confirmed naming the pupil, and refused without losing anything when
// the pupil plays now or the file changed since it was shown.
#include "teacher/teacherwindow.h"

#include "engine/errors.h"
#include "engine/rules.h"
#include "players/backup.h"
#include "players/characters.h"
#include "players/invisible.h"
#include "players/store.h"

#include <QDir>
#include <QFile>

#include <algorithm>

namespace teacher {

namespace {
// A backup's pupil is read-only: care refuses before asking anything.
bool refusedOnBackup(TeacherDialogs *dialogs, QWidget *parent, const ClassRow &row)
{
    // True tells the caller that the teacher has been informed already and that it has only to
    // return. The four actions below call this before any question, so no name or level is asked
    // for in vain.
    if (!bilan::isBackup(row.pupil.dataDir))
        return false;
    dialogs->inform(parent,
                    QStringLiteral("%1 vient d'une sauvegarde : %2.")
                        .arg(players::quotedName(row.pupil.name), players::archiveUnchangeable()));
    return true;
}

// Ties the change to the file as the table showed it: its folder, name, identity and file name go
// to the store together. The backup test is made again here and throws, so calls belong inside
// applyCare's change or inside a try, as in repairPupil.
players::SeenPupil seen(const ClassRow &row)
{
    if (bilan::isBackup(row.pupil.dataDir))
        throw FileError(players::archiveUnchangeable());
    return {row.pupil.dataDir, row.pupil.name, row.pupil.identity, row.pupil.fileName};
}

// What a repaired file will hold, as the teacher is shown it: the start of
// the file and how many more lines are kept.
QString preview(const players::Lines &lines)
{
    // With 11 lines, the first 8 are shown and the last line says 3 others are kept. With exactly
    // 8, or fewer, they are all shown and that last line is left out.
    constexpr qsizetype shown = 8;
    QStringList text;
    for (qsizetype i = 0; i < qMin(shown, lines.size()); ++i)
        text.append(QString::fromUtf8(lines[i]));
    if (lines.size() > shown)
        text.append(QStringLiteral("… et %1 autres lignes, gardées telles quelles.")
                        .arg(lines.size() - shown));
    return text.join(u'\n');
}
} // namespace

// Runs the change and turns an AppError into a message box. The result is true only if nothing was
// thrown, which renamePupil needs before it selects the new name. An exception of another type
// passes through, and the refresh is then skipped.
bool TeacherWindow::applyCare(const std::function<void()> &change)
{
    bool done = true;
    try {
        change();
    } catch (const AppError &e) {
        done = false;
        s.dialogs->inform(this, e.message());
    }
    // Done after a refusal too: the file may have been refused because it changed, and the table
    // should then show what it holds now.
    actualiser();
    return done;
}

// With the folder when another folder has a pupil of that name, so that the
// teacher knows which child is meant; and said so when the file's name is
// not UTF-8, as it is then shown like a file really named with "\x".
QString TeacherWindow::who(const ClassRow &row) const
{
    QString text = players::quotedName(row.pupil.name);
    // Compares the raw bytes of the file's name with those the shown name would encode to. An
    // empty file name gives nothing to compare, so no remark is added.
    if (!row.pupil.fileName.isEmpty() && row.pupil.fileName != QFile::encodeName(row.pupil.name))
        text += QStringLiteral(" (nom de fichier qui n'est pas en UTF-8)");
    const QList<ClassRow> &rows = m_model->rows();
    // The row itself is among those searched, but its own folder rules it out. One other row with
    // the same name and a different folder is enough to add the folder.
    if (std::any_of(rows.begin(), rows.end(), [&](const ClassRow &other) {
            return other.pupil.name == row.pupil.name && other.pupil.dataDir != row.pupil.dataDir;
        }))
        text += QStringLiteral(" du dossier %1")
                    .arg(players::quotedName(
                        QDir::toNativeSeparators(QDir::cleanPath(row.pupil.dataDir))));
    return text;
}

// Asks for the name, then confirms, then renames. No name given, or the same name again, ends it
// before the confirmation.
void TeacherWindow::renamePupil()
{
    const ClassRow *row = chosen();
    if (!row || refusedOnBackup(s.dialogs, this, *row))
        return;
    // A copy, since chosen() gives a pointer and the class may be read again while a box is open.
    // The later steps use only this copy, so the change is for the pupil who was named in the
    // question.
    const ClassRow pupil = *row;
    const QString whom = who(pupil);
    const std::optional<QString> name = s.dialogs->askName(
        this, QStringLiteral("Nouveau nom de %1" NO_BREAK_SPACE ":").arg(whom), pupil.pupil.name);
    if (!name || *name == pupil.pupil.name)
        return;
    if (!s.dialogs->confirm(this, QStringLiteral("Renommer un élève"),
                            QStringLiteral("Renommer %1 en %2" NO_BREAK_SPACE "? Son niveau et ses "
                                           "résultats sont gardés.")
                                .arg(whom, players::quotedName(*name))))
        return;
    // applyCare has refreshed the table by now, so the pupil is looked up by the new file name.
    // After a refusal the old name still stands and choose is not called.
    if (applyCare([&] { players::PupilStore::rename(seen(pupil), *name); }))
        choose(pupil.pupil.dataDir, QFile::encodeName(*name));
}

void TeacherWindow::setLevel()
{
    const ClassRow *row = chosen();
    if (!row || refusedOnBackup(s.dialogs, this, *row))
        return;
    const ClassRow pupil = *row;
    const QString whom = who(pupil);
    // The box opens on the pupil's present level, or on 1 when the file's level could not be read.
    const std::optional<int> level =
        s.dialogs->askLevel(this,
                            QStringLiteral("Niveau de %1 (de 1 à %2)" NO_BREAK_SPACE ":")
                                .arg(whom, QString::number(levelCount)),
                            pupil.pupil.level.value_or(1));
    if (!level)
        return;
    if (!s.dialogs->confirm(this, QStringLiteral("Changer le niveau"),
                            QStringLiteral("Mettre %1 au niveau %2" NO_BREAK_SPACE
                                           "? Ses résultats "
                                           "sont gardés.")
                                .arg(whom)
                                .arg(*level)))
        return;
    // The result is not needed: the pupil keeps their name, so nothing has to be selected anew.
    applyCare([&] { players::PupilStore::setLevel(seen(pupil), *level); });
}

void TeacherWindow::removePupil()
{
    const ClassRow *row = chosen();
    if (!row || refusedOnBackup(s.dialogs, this, *row))
        return;
    const ClassRow pupil = *row;
    if (!s.dialogs->confirm(this, QStringLiteral("Mettre à la corbeille"),
                            QStringLiteral("Mettre le fichier de %1 à la corbeille" NO_BREAK_SPACE
                                           "? "
                                           "Il pourra être restauré depuis la "
                                           "corbeille du bureau.")
                                .arg(who(pupil))))
        return;
    applyCare([&] { players::PupilStore::trash(seen(pupil)); });
}

// Works in two steps. The store first makes a proposal, which the teacher sees with its level, its
// reason and the start of the file; only after a yes is that level put in place, through setLevel.
void TeacherWindow::repairPupil()
{
    const ClassRow *row = chosen();
    if (!row || refusedOnBackup(s.dialogs, this, *row))
        return;
    const ClassRow pupil = *row;
    // Declared outside the try because the last step needs it. The 1 is replaced by the proposal's
    // level before any use.
    qint32 level = 1;
    // This try has its own handler rather than applyCare, as there is no change yet: an error here
    // is told and ends the action without a refresh.
    try {
        const players::RepairProposal proposal = players::PupilStore::repair(seen(pupil));
        level = proposal.level;
        const QString why = proposal.fromSeries
                                ? QStringLiteral("celui atteint après sa dernière série")
                                : QStringLiteral("aucune série ne se lit");
        if (!s.dialogs->confirm(
                this, QStringLiteral("Réparer un fichier"),
                QStringLiteral("Le niveau du fichier de %1 ne se lit pas. Il "
                               "sera remis au niveau %2 (%3), et le fichier "
                               "contiendra" NO_BREAK_SPACE ":\n\n%4")
                    .arg(who(pupil), QString::number(level), why, preview(proposal.lines))))
            return;
    } catch (const AppError &e) {
        s.dialogs->inform(this, e.message());
        return;
    }
    // Uses the row copied at the start and not a new look at the file, so the store is given the
    // file as it was when the repair was proposed.
    applyCare([&] { players::PupilStore::setLevel(seen(pupil), level); });
}

} // namespace teacher
