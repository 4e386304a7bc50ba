// SPDX-FileCopyrightText: 2026-2027 Tivrel
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "players/store.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// A backup of pupils' files, as `tar czf … -C ~ Apps_Tivrel` makes it, read
// in memory and never unpacked: the pupils' files are the regular files of
// a folder named ZEKO1 in it (Apps_Tivrel/Eleves/ZEKO1/, Eleves/ZEKO1/ or
// ZEKO1/, at any depth). Links, devices, paths that climb out (..) or start
// at the root, and files past a pupil's file size are skipped with a note;
// an archive past the bounds below, or one that does not read, is refused.
namespace players {

struct ArchiveBounds
{
    qint64 totalBytes = 64 * 1024 * 1024; // every member, once uncompressed
    qint64 members = 20000;
    qint64 ratio = 200; // uncompressed bytes for one compressed, past 1 MiB
};

struct ArchivedPupil
{
    QString name;
    QByteArray bytes;
};

struct ArchiveContents
{
    QList<ArchivedPupil> pupils;    // in the archive's order
    QStringList notes;              // members skipped, in French
    std::optional<QString> refusal; // in French: nothing of the archive is read
};

// Whether a path names a backup rather than a folder: a .tar.gz or .tgz.
bool isArchivePath(const QString &path);

ArchiveContents readArchive(const QString &path, const ArchiveBounds &bounds = {});
// The same from bytes in memory (the fuzzer's way in).
ArchiveContents readArchiveBytes(const QByteArray &bytes, const ArchiveBounds &bounds = {});

// The pupils of a backup, read-only, answering as PupilStore does for a
// folder so that the report reads both alike.
class ArchiveStore
{
public:
    explicit ArchiveStore(ArchiveContents contents) : c(std::move(contents)) {}

    const ArchiveContents &contents() const { return c; }
    DirectoryListing list() const;
    // Throws FileError when the backup holds no pupil of that name.
    PupilRead read(const QString &name) const;
    // A backup's file has no identity on disk.
    std::optional<FileIdentity> identityOf(const QByteArray &) const { return std::nullopt; }

private:
    ArchiveContents c;
};

// Why the teacher's care refuses on a backup's pupil.
QString archiveUnchangeable();

} // namespace players
