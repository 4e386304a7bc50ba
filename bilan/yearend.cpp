// SPDX-FileCopyrightText: 2026-2027 Tivrel
// SPDX-License-Identifier: GPL-3.0-or-later
#include "bilan/yearend.h"

#include "bilan/output.h"
#include "bilan/report.h"
#include "engine/errors.h"

#include <QFile>

#include <algorithm>
#include <archive.h>
#include <archive_entry.h>
#include <memory>
#include <sys/stat.h>

namespace bilan {

namespace {
// Archives a class in memory and then clears its files away. gatherYear reads the pupils' files
// into a SchoolYear, which the other steps share: the confirmation counts it, yearArchive packs
// the bytes it holds, and trashYear moves the same files to the trash. The archive therefore holds
// what was read, not what the disk holds later. trashYear does not check that an archive exists,
// so call it only once writeYearArchive has returned no reason.
const QByteArray treeRoot = QByteArrayLiteral("Apps_Tivrel");

// libarchive hands over each finished block here, with the pointer given to archive_write_open.
// Returning the full size tells it that the whole block was taken.
la_ssize_t appendTo(archive *, void *bytes, const void *data, size_t size)
{
    static_cast<QByteArray *>(bytes)->append(static_cast<const char *>(data), qsizetype(size));
    return la_ssize_t(size);
}

// Owns the archive and one entry reused for every member; both are freed even when check throws
// halfway.
struct Writer
{
    std::unique_ptr<archive, decltype(&archive_write_free)> a{archive_write_new(),
                                                              archive_write_free};
    std::unique_ptr<archive_entry, decltype(&archive_entry_free)> entry{archive_entry_new(),
                                                                        archive_entry_free};

    void check(int result) const
    {
        // libarchive's codes go down as they get worse: warnings pass, while ARCHIVE_FAILED and
        // ARCHIVE_FATAL lie below ARCHIVE_WARN and throw.
        if (result < ARCHIVE_WARN)
            throw AppError(QStringLiteral("l'archive n'a pas pu être faite : ") +
                           QString::fromLocal8Bit(archive_error_string(a.get())));
    }

    // A null `bytes` means a folder; an empty array is still a regular file, of size 0.
    void add(const QByteArray &path, const struct stat &info, const QByteArray *bytes)
    {
        // Without this, fields set for the previous member could carry over.
        archive_entry_clear(entry.get());
        archive_entry_set_pathname(entry.get(), path.constData());
        archive_entry_set_filetype(entry.get(), bytes ? AE_IFREG : AE_IFDIR);
        archive_entry_set_perm(entry.get(), info.st_mode & 0777);
        archive_entry_set_uid(entry.get(), info.st_uid);
        archive_entry_set_gid(entry.get(), info.st_gid);
        archive_entry_set_mtime(entry.get(), info.st_mtim.tv_sec, info.st_mtim.tv_nsec);
        // The size must be known before the header is written. It comes from the bytes held, not
        // from `info`, so a file that has grown since it was read cannot put the header at odds
        // with its data.
        archive_entry_set_size(entry.get(), bytes ? bytes->size() : 0);
        check(archive_write_header(a.get(), entry.get()));
        // The call returns the number of bytes written or a negative code. Anything but the full
        // length is turned into a fatal result so that check throws.
        if (bytes && !bytes->isEmpty() &&
            archive_write_data(a.get(), bytes->constData(), size_t(bytes->size())) !=
                la_ssize_t(bytes->size()))
            check(ARCHIVE_FATAL);
    }
};

struct stat statOf(const QString &path, mode_t fallback)
{
    struct stat info
    {};
    // A file that has gone since it was read can still be archived: it gets the fallback mode, the
    // present time and, from the zeroed struct, owner and group 0.
    if (::stat(QFile::encodeName(path).constData(), &info) != 0) {
        info.st_mode = fallback;
        info.st_mtim.tv_sec = ::time(nullptr);
    }
    return info;
}
} // namespace

SchoolYear gatherYear(const QStringList &dataDirs)
{
    SchoolYear year;
    const QStringList labels = placeLabels(dataDirs);
    for (qsizetype d = 0; d < dataDirs.size(); ++d) {
        const players::PupilStore store(dataDirs[d]);
        const QByteArray prefix =
            (dataDirs.size() > 1 ? QFile::encodeName(labels[d]) + '/' : QByteArray()) + treeRoot +
            "/Eleves/ZEKO1/";
        const players::DirectoryListing listing = store.list();
        for (const QByteArray &name : listing.undecodable)
            year.unread.append(QStringLiteral("« %1 » n'est pas archivé : son nom ne se lit pas")
                                   .arg(QString::fromLocal8Bit(name)));
        for (const QString &name : listing.pupils) {
            try {
                YearPupil pupil{dataDirs[d], store.read(name), {}, 0};
                pupil.member = prefix + QFile::encodeName(name);
                pupil.series = summarise(pupil.file).series.size();
                // Reached only when reading and summarising have both succeeded, so a pupil who
                // ends up in `unread` is in neither the total nor the list, and trashYear never
                // touches that file.
                year.series += pupil.series;
                year.pupils.append(std::move(pupil));
            } catch (const AppError &e) {
                year.unread.append(
                    QStringLiteral("« %1 » n'est pas archivé : %2").arg(name, e.message()));
            }
        }
    }
    // The same class makes the same archive, whatever order the folders list.
    std::sort(year.pupils.begin(), year.pupils.end(),
              [](const YearPupil &a, const YearPupil &b) { return a.member < b.member; });
    return year;
}

QString yearConfirmation(const SchoolYear &year)
{
    const qsizetype pupils = year.pupils.size();
    return QStringLiteral("Archiver %1 et %2, puis mettre leurs fichiers à la corbeille ?")
        .arg(pupils == 1 ? QStringLiteral("1 élève") : QStringLiteral("%1 élèves").arg(pupils),
             year.series == 1 ? QStringLiteral("1 série")
                              : QStringLiteral("%1 séries").arg(year.series));
}

QByteArray yearArchive(const SchoolYear &year)
{
    // Declared before the writer so that it is destroyed after it: if an exception unwinds,
    // freeing the archive may still flush through appendTo into this array.
    QByteArray bytes;
    Writer w;
    // GNU tar's own format, the one `tar czf` writes on Debian: names are
    // kept as their bytes.
    w.check(archive_write_set_format_gnutar(w.a.get()));
    w.check(archive_write_add_filter_gzip(w.a.get()));
    w.check(archive_write_open(w.a.get(), &bytes, nullptr, appendTo, nullptr));
    QList<QByteArray> folders;
    for (const YearPupil &pupil : year.pupils) {
        // The folders on the way, from Apps_Tivrel down, each once and
        // before what they hold, as tar lists them.
        const qsizetype top = pupil.member.lastIndexOf(treeRoot + "/Eleves/ZEKO1/");
        // For "cm1a/Apps_Tivrel/Eleves/ZEKO1/x", `top` is 5, so the slashes found give
        // "cm1a/Apps_Tivrel/", then the same with "Eleves/", then with "ZEKO1/". The label's own
        // folder gets no entry.
        for (qsizetype at = pupil.member.indexOf('/', top); at >= 0;
             at = pupil.member.indexOf('/', at + 1)) {
            const QByteArray way = pupil.member.left(at + 1);
            if (folders.contains(way))
                continue;
            folders.append(way);
            // All the folders take their permissions, owner and time from the data directory.
            w.add(way, statOf(pupil.dataDir, S_IFDIR | 0755), nullptr);
        }
        const struct stat file =
            statOf(players::PupilStore(pupil.dataDir).pathOf(pupil.file.name), S_IFREG | 0644);
        w.add(pupil.member, file, &pupil.file.bytes);
    }
    // Closing writes the end of the tar and gzip streams into `bytes`, so it must come before the
    // return, and its result is checked like the others.
    w.check(archive_write_close(w.a.get()));
    return bytes;
}

std::optional<QString> writeYearArchive(const SchoolYear &year, const QString &named,
                                        const QStringList &dataDirs)
{
    const OutputTarget target = outputTarget(named, dataDirs);
    if (target.refusal)
        return target.refusal;
    if (target.isStandardOutput())
        return QStringLiteral("l'archive doit être écrite dans un fichier");
    try {
        // The archive is complete before writeOutput starts, so a failure while packing is caught
        // below with nothing yet written by it.
        return writeOutput(target, yearArchive(year));
    } catch (const AppError &e) {
        return e.message();
    }
}

QStringList trashYear(const SchoolYear &year)
{
    QStringList left;
    for (const YearPupil &pupil : year.pupils) {
        try {
            // Passes the identity recorded at reading, which ties the move to the file that was
            // archived. A refusal is noted and the loop goes on; an empty result means that every
            // file was moved.
            players::PupilStore::trash({pupil.dataDir, pupil.file.name, pupil.file.identity, {}});
        } catch (const AppError &e) {
            left.append(QStringLiteral("%1 : %2").arg(pupil.file.name, e.message()));
        }
    }
    return left;
}

} // namespace bilan
