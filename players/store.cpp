// SPDX-FileCopyrightText: 2026-2027 Tivrel
// SPDX-License-Identifier: GPL-3.0-or-later
#include "players/store.h"

#include "players/store/care.h"
#include "players/store/pupilfile.h"
#include "players/store/pupillist.h"

#include <QFile>

namespace players {

// Gives the rest of the program one object per data directory, passing each call with that
// directory to the function that does the work. read() returns a snapshot that level() and
// history() parse only when asked. The static operations have no directory of their own and take a
// SeenPupil, which see() supplies.
qint32 PupilRead::level() const
{
    return levelOf(lines.head(2));
}

History PupilRead::history() const
{
    return historyOf(lines.head(lines.size()));
}

DirectoryListing PupilStore::list() const
{
    return listDataDirectory(dir);
}

Refusal PupilStore::refusal(const QString &name, const QString &renamed) const
{
    return registrationRefusal(dir, name, renamed);
}

bool PupilStore::holds(const QString &name) const
{
    return pupilFileExists(dir, name);
}

PupilRead PupilStore::read(const QString &name) const
{
    FileRead file = readIdentified(pathOf(name));
    // Built before file.bytes is moved from below; it gets its own QByteArray, so the returned
    // bytes keep their original ends of line.
    FileLines lines(file.bytes);
    return {name, file.identity, std::move(file.bytes), std::move(lines)};
}

std::optional<FileIdentity> PupilStore::identityOf(const QByteArray &fileName) const
{
    // Joined as bytes, since a name that is not UTF-8 would not survive a QString. No separator is
    // added: dir must already end with one.
    return identityAt(QFile::encodeName(dir) + fileName);
}

void PupilStore::create(const QString &name, const Lines &lines) const
{
    writeLines(dir, name, lines);
}

std::optional<FileIdentity> PupilStore::record(const QString &name, const Lines &newLines,
                                               const LevelToWrite &levelToWrite) const
{
    // A FileError passes through as it is; Recording::write() relies on it to keep the series
    // owed.
    return recordResults(dir, name, newLines, levelToWrite);
}

void PupilStore::record(const QString &name, qint32 niveau, const QByteArray &line) const
{
    recordResult(dir, name, niveau, line);
}

SeenPupil PupilStore::see(const QString &name, const QByteArray &fileName) const
{
    return seePupil(dir, name, fileName);
}

void PupilStore::rename(const SeenPupil &pupil, const QString &newName)
{
    renamePupil(pupil, newName);
}

void PupilStore::setLevel(const SeenPupil &pupil, qint32 level)
{
    setPupilLevel(pupil, level);
}

void PupilStore::trash(const SeenPupil &pupil)
{
    removePupil(pupil);
}

RepairProposal PupilStore::repair(const SeenPupil &pupil)
{
    return proposeRepair(pupil);
}

bool PupilStore::reunite(const QString &name, const QList<PupilRead> &others) const
{
    // The others come already read, as a PupilRead does not say which folder it came from.
    return reunitePupil(dir, name, others);
}

} // namespace players
