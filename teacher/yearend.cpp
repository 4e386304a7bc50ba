// SPDX-FileCopyrightText: 2026-2027 Tivrel
// SPDX-License-Identifier: GPL-3.0-or-later
// "Archiver l'année…": the class kept in one archive, then its files moved
// to the trash so that the next class starts clean.
#include "bilan/yearend.h"
#include "teacher/teacherwindow.h"

#include <QDate>

namespace teacher {

// Everything works from one gathering of the class, `year`: the question, the archive and the move
// to the trash all take it, without gathering the folders again. The order protects the files: a
// cancelled name, a refused confirmation or a failed archive each returns before trashYear is
// reached.
void TeacherWindow::archiveYear()
{
    const QStringList dirs = folders();
    const bilan::SchoolYear year = bilan::gatherYear(dirs);
    // Only the pupils gathered count here: unread files alone also end with this message.
    if (year.pupils.isEmpty()) {
        s.dialogs->inform(this, QStringLiteral("Aucun élève à archiver."));
        return;
    }
    // A school year bears the year of its September: March 2027 gives 2026, hence
    // calcul-mental-2026-2027.tar.gz, while September 2027 gives 2027.
    const int schoolYear = s.today().month() >= 9 ? s.today().year() : s.today().year() - 1;
    const QString path = s.dialogs->saveFileName(
        this, QStringLiteral("Archiver l'année"),
        QStringLiteral("calcul-mental-%1-%2.tar.gz").arg(schoolYear).arg(schoolYear + 1),
        QStringLiteral("Archives (*.tar.gz)"));
    if (path.isEmpty())
        return;
    QString question = bilan::yearConfirmation(year);
    if (!year.unread.isEmpty())
        question += QStringLiteral("\n%1 fichier(s) ne se lisent pas et restent en place.")
                        .arg(year.unread.size());
    if (!s.dialogs->confirm(this, QStringLiteral("Archiver l'année"), question))
        return;
    // A value here is the failure's text; an empty optional means success.
    if (const std::optional<QString> failure = bilan::writeYearArchive(year, path, dirs)) {
        s.dialogs->inform(this, QStringLiteral("L'archive n'a pas pu être enregistrée : %1\n"
                                               "Aucun fichier d'élève n'a été déplacé.")
                                    .arg(*failure));
        return;
    }
    // What could not be moved comes back: with 25 pupils and 2 left, the message says 23 of 25.
    const QStringList left = bilan::trashYear(year);
    QString told = QStringLiteral("L'archive %1 est enregistrée ; %2 fichier(s) d'élève sur %3 "
                                  "sont à la corbeille.")
                       .arg(path)
                       .arg(year.pupils.size() - left.size())
                       .arg(year.pupils.size());
    if (!left.isEmpty())
        told += QStringLiteral("\nRestent en place :\n") + left.join(u'\n');
    if (!year.unread.isEmpty())
        told += u'\n' + year.unread.join(u'\n');
    s.dialogs->inform(this, told);
    // Needed even after a partial move, since the table still shows the pupils just moved.
    actualiser();
}

} // namespace teacher
