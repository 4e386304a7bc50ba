// SPDX-FileCopyrightText: 2026-2027 Tivrel
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "players/store.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// The end of the school year: the class kept in one .tar.gz, laid out as
// the backup command of the README makes it (tar czf … -C ~ Apps_Tivrel),
// then the pupils' files moved to the trash so that the next class starts
// clean.
namespace bilan {

struct YearPupil
{
    QString dataDir;
    players::PupilRead file;
    QByteArray member; // its path inside the archive
    qsizetype series = 0;
};

struct SchoolYear
{
    QList<YearPupil> pupils;
    qsizetype series = 0;
    QStringList unread; // files left out, and why, in French
};

// Every pupil's file of the data directories as it is now. With one
// directory the archive holds Apps_Tivrel/Eleves/ZEKO1/<pupil>; with
// several, each tree under its place's label (cm1a/Apps_Tivrel/...).
SchoolYear gatherYear(const QStringList &dataDirs);

// "Archiver 12 élèves et 340 séries…": what the teacher confirms.
QString yearConfirmation(const SchoolYear &year);

// The archive's bytes: the folders on the way, then each pupil's file.
QByteArray yearArchive(const SchoolYear &year);

// Writes the archive where the teacher named it, refused inside the data
// directories or through another account's link (see outputTarget).
// Returns the French reason of a failure.
std::optional<QString> writeYearArchive(const SchoolYear &year, const QString &named,
                                        const QStringList &dataDirs);

// Moves each archived file to the trash, unless it changed since it was
// archived or its pupil is playing: those stay, each with its reason.
QStringList trashYear(const SchoolYear &year);

} // namespace bilan
