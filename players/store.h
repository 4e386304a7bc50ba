// SPDX-FileCopyrightText: 2026-2027 Tivrel
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "players/care.h"
#include "players/detail.h"
#include "players/filelines.h"
#include "players/pupilfile.h"
#include "players/pupillist.h"
#include "players/results.h"

#include <QByteArray>
#include <QString>

#include <optional>

// The one door to a data directory of pupils' files, for both programs:
// which pupils it holds, which names may be registered in it, and every
// read and write of a pupil's file. Reading, writing and looking after the
// files (filestore, pupilfile, care) are its parts.
namespace players {

// A pupil's file as one open file held it: what it says and which file it
// was, so that a later change to it can be told.
struct PupilRead
{
    QString name;
    FileIdentity identity;
    QByteArray bytes; // as the file holds them
    FileLines lines;  // every end of line made a line feed

    // The level on the second line; throws ConversionError when it is
    // missing or not a whole number.
    qint32 level() const;
    // Every line from the third on, read as series or not.
    History history() const;
};

class PupilStore
{
public:
    explicit PupilStore(QString dataDir) : dir(std::move(dataDir)) {}

    const QString &directory() const { return dir; }
    QString pathOf(const QString &name) const { return pupilPath(dir, name); }

    // Every entry, split into pupils and directories (see listDataDirectory).
    DirectoryListing list() const { return listDataDirectory(dir); }
    // Why a name typed for a new pupil is refused, if it is; a pupil being
    // renamed gives up the name it has.
    Refusal refusal(const QString &name, const QString &renamed = {}) const
    {
        return registrationRefusal(dir, name, renamed);
    }
    // Whether the pupil has a file: a usable name whose entry is no directory.
    bool holds(const QString &name) const { return pupilFileExists(dir, name); }

    // Reads the pupil's file whole. Throws FileError, naming the file, as
    // readFile does.
    PupilRead read(const QString &name) const;
    // Which file the entry of that name is now, found by its own bytes (a
    // name need not be UTF-8); none when nothing is there.
    std::optional<FileIdentity> identityOf(const QByteArray &fileName) const;

    // Registers a pupil with these lines; never replaces anything.
    void create(const QString &name, const Lines &lines) const { writeLines(dir, name, lines); }
    // Records series after the file's own lines (see recordResults).
    std::optional<FileIdentity> record(const QString &name, const Lines &newLines,
                                       const LevelToWrite &levelToWrite) const
    {
        return recordResults(dir, name, newLines, levelToWrite);
    }
    // Records one series with the level given, whatever the file held.
    void record(const QString &name, qint32 niveau, const QByteArray &line) const
    {
        recordResult(dir, name, niveau, line);
    }

    // The pupil's detail file (see detail.h): what it holds, empty when
    // there is none, whole or series by series; a series' line added to it;
    // the details that could not be written, for the teacher.
    DetailRead detail(const QString &name) const { return readDetail(dir, name); }
    qsizetype eachDetailSeries(const QString &name,
                               const std::function<void(const SeriesDetail &)> &take) const
    {
        return forEachSeries(dir, name, take);
    }
    void recordDetail(const QString &name, const QByteArray &line) const
    {
        players::recordDetail(dir, name, line);
    }
    QStringList lostDetails() const { return players::lostDetails(dir); }

    // The teacher's care: each refuses, changing nothing, when the file is
    // no longer what `see` found (see care.h). A pupil seen carries its
    // folder.
    SeenPupil see(const QString &name, const QByteArray &fileName = {}) const
    {
        return seePupil(dir, name, fileName);
    }
    static void rename(const SeenPupil &pupil, const QString &newName)
    {
        renamePupil(pupil, newName);
    }
    static void setLevel(const SeenPupil &pupil, qint32 level) { setPupilLevel(pupil, level); }
    static void trash(const SeenPupil &pupil) { removePupil(pupil); }
    static RepairProposal repair(const SeenPupil &pupil) { return proposeRepair(pupil); }
    // One child's files from several folders made one here (see reunitePupil).
    bool reunite(const QString &name, const QList<PupilRead> &others) const
    {
        return reunitePupil(dir, name, others);
    }

private:
    QString dir;
};

} // namespace players
