// SPDX-FileCopyrightText: 2026-2027 Tivrel
// SPDX-License-Identifier: GPL-3.0-or-later
// The teacher's window on a standalone computer: the class a key carries,
// prepared on the teacher's computer or kept as a backup, merged into this
// account's own pupils' folder, as `calcul-mental-bilan --reunir` does.
#include "teacher/teacherwindow.h"

#include "bilan/french.h"
#include "bilan/reunite.h"

#include <QDir>
#include <QFileInfo>

namespace teacher {

void TeacherWindow::reuniteFromKey()
{
    const QString chosenSource = s.dialogs->keySource(this);
    if (chosenSource.isEmpty())
        return;
    const bilan::PupilsFolder source = bilan::reunitingSource(chosenSource);
    QString refusal = source.refusal.value_or(QString());
    if (refusal.isEmpty() &&
        QFileInfo(source.path).canonicalFilePath() == QFileInfo(s.ownDataDir).canonicalFilePath())
        refusal = QStringLiteral("ce sont les élèves de ce compte");
    if (!refusal.isEmpty()) {
        s.dialogs->inform(this, bilan::french(refusal.left(1).toUpper() + refusal.mid(1) +
                                              QStringLiteral(".\nRien n'a été changé.")));
        return;
    }
    const QString shown = QDir::toNativeSeparators(QDir::cleanPath(chosenSource));
    if (!s.dialogs->confirm(
            this, QStringLiteral("Réunir depuis une clé"),
            bilan::french(QStringLiteral("Réunir dans les fichiers des élèves de ce compte ceux de "
                                         "« %1 » ? Chaque nom y est pris pour une seule élève, "
                                         "comme « Préparer une clé » les écrit ; aucune série "
                                         "n'est perdue.")
                              .arg(shown))))
        return;
    const bilan::Reunited done = bilan::reuniteFrom(source.path, s.ownDataDir);
    QStringList said;
    for (const QString &name : done.changed)
        said.append(QStringLiteral("Réunie : %1").arg(name));
    if (done.changed.isEmpty())
        said.append(QStringLiteral("Rien n'a été changé."));
    said += done.said;
    s.dialogs->inform(this, bilan::french(said.join(u'\n')));
    actualiser();
}

} // namespace teacher
