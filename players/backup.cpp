// SPDX-FileCopyrightText: 2026-2027 Tivrel
// SPDX-License-Identifier: GPL-3.0-or-later
#include "players/backup.h"

#include "engine/errors.h"
#include "players/failure.h"
#include "players/home.h"
#include "players/store/pupilfile.h"

#include <QFile>
#include <QStringDecoder>

#include <archive.h>
#include <archive_entry.h>

#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace players {

namespace {
// The ratio is judged once this much is uncompressed: a small archive is
// mostly headers and padding, which compress far better than a class's files.
constexpr qint64 ratioFrom = 1024 * 1024;

struct Closer
{
    void operator()(struct archive *a) const { archive_read_free(a); }
};
using Reader = std::unique_ptr<struct archive, Closer>;

// Closes the descriptor on every return after the open, since archive_read_open_fd leaves that to
// its caller.
struct OpenFile
{
    int fd;
    ~OpenFile() { ::close(fd); }
};

QString notAnArchive()
{
    return QStringLiteral("elle est abîmée ou n'est pas une archive .tar.gz");
}

ArchiveContents refusedWith(const QString &why)
{
    ArchiveContents none;
    none.refusal = why;
    return none;
}

QString quotedText(const QString &text)
{
    return QStringLiteral("« %1 »").arg(text);
}

// Bytes of a member's path shown to the teacher; what is not UTF-8 shows
// as the replacement character.
QString shown(const QByteArray &bytes)
{
    return QString::fromUtf8(bytes);
}

std::optional<QString> strictUtf8(const QByteArray &bytes)
{
    // Stateless makes a sequence cut off at the end an error instead of keeping it for a next
    // call. The decoding happens in the conversion to QString, so hasError means something only
    // after it.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

// Goes through the archive once, front to back, and serves for one run. A problem with one member
// adds a note and the walk goes on; a reason returned by member, skipped, data or bomb refuses the
// whole archive.
class Walk
{
public:
    Walk(struct archive *reader, const ArchiveBounds &limits) : a(reader), bounds(limits) {}

    ArchiveContents run()
    {
        struct archive_entry *entry = nullptr;
        for (;;) {
            const int r = archive_read_next_header(a, &entry);
            if (r == ARCHIVE_EOF)
                break;
            // A header read with a warning is still usable; the other results, retry included,
            // refuse the archive.
            if (r != ARCHIVE_OK && r != ARCHIVE_WARN)
                return refused(damaged());
            if (const auto why = member(entry))
                return refused(*why);
            // Judged after the member has been read or skipped, so that the byte counters include
            // its data.
            if (const auto why = bomb())
                return refused(*why);
        }
        return std::move(contents);
    }

private:
    static QString damaged() { return notAnArchive(); }

    // Starts from empty contents, so the pupils and notes gathered before the refusal are dropped.
    ArchiveContents refused(const QString &why) { return refusedWith(why); }

    void note(const QByteArray &path, const QString &why)
    {
        contents.notes.append(
            QStringLiteral("%1 %2 ; il n'est pas lu").arg(quotedText(shown(path)), why));
    }

    std::optional<QString> bomb() const
    {
        // Filter 0 counts the bytes that come out uncompressed, filter -1 those taken from the
        // archive itself.
        const qint64 out = archive_filter_bytes(a, 0);
        const qint64 in = archive_filter_bytes(a, -1);
        // Members' sizes are bounded as their headers are read; what else the
        // headers carry (long names, extended headers) is bounded here.
        if (out > 2 * bounds.totalBytes)
            return tooLarge();
        // qMax keeps the division from a zero count. The quotient is a whole number: with a bound
        // of 100, a ratio of 100.9 still passes.
        if (out > ratioFrom && out / qMax<qint64>(in, 1) > bounds.ratio)
            return QStringLiteral("elle se décompresse en bien plus d'octets qu'elle n'en "
                                  "contient (une bombe de décompression ?)");
        return std::nullopt;
    }

    QString tooLarge() const
    {
        return QStringLiteral("elle est trop grande une fois décompressée (plus de %1 Mo)")
            .arg(bounds.totalBytes / (1024 * 1024));
    }

    // Reads or skips one member; a reason when the whole archive is refused.
    std::optional<QString> member(struct archive_entry *entry)
    {
        // Counts every header, directories and skipped members included, so that it also limits
        // the length of the walk.
        if (++count > bounds.members)
            return QStringLiteral("elle contient plus de %1 fichiers").arg(bounds.members);
        const qint64 size = archive_entry_size_is_set(entry) ? archive_entry_size(entry) : 0;
        // A negative size is refused before the addition, so total never falls. Skipped members
        // count too, because passing over them still uncompresses their data.
        if (size < 0 || (total += size) > bounds.totalBytes)
            return tooLarge();
        const char *raw = archive_entry_pathname(entry);
        // Copied because the entry is reused for the next header. A member without a path gets an
        // empty one and is skipped below for having too few parts.
        QByteArray path = raw ? QByteArray(raw) : QByteArray();
        const mode_t type = archive_entry_filetype(entry);
        // Tested before the file type, since a hard link need not have a type that tells it from
        // an ordinary file.
        if (archive_entry_hardlink(entry) || type == AE_IFLNK) {
            note(path, QStringLiteral("est un lien"));
            return skipped();
        }
        if (type == AE_IFDIR)
            return skipped();
        if (type != AE_IFREG) {
            note(path, QStringLiteral("n'est pas un fichier ordinaire"));
            return skipped();
        }
        if (path.startsWith('/')) {
            note(path, QStringLiteral("a un chemin absolu"));
            return skipped();
        }
        QList<QByteArray> parts = path.split('/');
        // Empty and "." parts go, so that "./a//b" and "a/b" both give a and b. Only a whole part
        // equal to ".." is refused; a name such as "a..b" stays.
        parts.removeAll(QByteArray());
        parts.removeAll(QByteArray("."));
        if (parts.contains(QByteArray(".."))) {
            note(path, QStringLiteral("a un chemin qui sort de l'archive (..)"));
            return skipped();
        }
        const QByteArray folder = QStringView(dataSubPath).toUtf8().split('/').last();
        // A pupil's file lies directly in the data folder, whatever folders come above it. Files
        // elsewhere are passed over without a note.
        if (parts.size() < 2 || parts[parts.size() - 2] != folder)
            return skipped();
        const std::optional<QString> name = strictUtf8(parts.last());
        if (!name) {
            note(path, QStringLiteral("a un nom qui n'est pas en UTF-8"));
            return skipped();
        }
        // Tested on the announced size, before data allocates a buffer that large.
        if (size > maxPupilFileBytes) {
            note(path, QStringLiteral("est trop grand pour le fichier d'un élève (plus "
                                      "de %1 Mo)")
                           .arg(maxPupilFileBytes / (1024 * 1024)));
            return skipped();
        }
        // The first file of a name wins; a later one is only noted, so names stay unique in the
        // result.
        for (const ArchivedPupil &pupil : std::as_const(contents.pupils)) {
            if (pupil.name == *name) {
                note(path, QStringLiteral("est un deuxième fichier de ce nom"));
                return skipped();
            }
        }
        return data(path, *name, size);
    }

    std::optional<QString> skipped()
    {
        // Warnings are let through; only a failed or fatal result counts as damage.
        if (archive_read_data_skip(a) < ARCHIVE_WARN)
            return damaged();
        return std::nullopt;
    }

    // The announced size is just the first buffer size: reading goes on until libarchive reports
    // the end, and the limit is checked again on what really arrives.
    std::optional<QString> data(const QByteArray &path, const QString &name, qint64 size)
    {
        QByteArray bytes(qsizetype(size), Qt::Uninitialized);
        qsizetype got = 0;
        for (;;) {
            // A full buffer has to grow before the next read, because a read into no space returns
            // 0 and would pass for the end. An announced size of 0 thus grows to 4096 bytes first.
            if (got == bytes.size()) {
                if (got > maxPupilFileBytes) {
                    note(path, QStringLiteral("est trop grand pour le fichier d'un élève"));
                    return skipped();
                }
                // The cap of one byte past the limit is enough to tell a file of exactly the
                // limit, which is kept, from a longer one, which is noted and skipped.
                bytes.resize(qMin<qsizetype>(got * 2 + 4096, maxPupilFileBytes + 1));
            }
            const la_ssize_t n =
                archive_read_data(a, bytes.data() + got, size_t(bytes.size() - got));
            if (n < 0)
                return damaged();
            if (n == 0)
                break;
            got += n;
        }
        // Cuts off the part of the buffer that was never filled.
        bytes.resize(got);
        contents.pupils.append({name, std::move(bytes)});
        return std::nullopt;
    }

    struct archive *a;
    // A reference, so the caller's bounds must outlive the walk.
    const ArchiveBounds &bounds;
    ArchiveContents contents;
    qint64 count = 0;
    qint64 total = 0;
};

Reader newReader()
{
    // Only gzip and tar are enabled, so that other archive formats are not tried.
    Reader reader(archive_read_new());
    archive_read_support_filter_gzip(reader.get());
    archive_read_support_format_tar(reader.get());
    return reader;
}

ArchiveContents named(ArchiveContents contents, const QString &path)
{
    const QString archive = QStringLiteral("l'archive %1").arg(quotedText(path));
    if (contents.refusal)
        contents.refusal =
            QStringLiteral("%1 ne peut pas être lue : %2").arg(archive, *contents.refusal);
    for (QString &note : contents.notes)
        note = QStringLiteral("%1 : %2").arg(archive, note);
    return contents;
}
} // namespace

bool isArchivePath(const QString &path)
{
    return path.endsWith(QStringLiteral(".tar.gz"), Qt::CaseInsensitive) ||
           path.endsWith(QStringLiteral(".tgz"), Qt::CaseInsensitive);
}

ArchiveContents readArchive(const QString &path, const ArchiveBounds &bounds)
{
    // Opened here rather than by libarchive, for the system's own reason
    // when it does not open; without waiting on a pipe named like a backup.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return named(refusedWith(systemError(errno)), path);
    const OpenFile file{fd};
    struct stat info;
    // Asks about the open descriptor, not the path, so the answer holds for the very file that is
    // read.
    if (::fstat(fd, &info) != 0)
        return named(refusedWith(systemError(errno)), path);
    if (S_ISDIR(info.st_mode))
        return named(refusedWith(QStringLiteral("c'est un dossier")), path);
    if (!S_ISREG(info.st_mode))
        return named(refusedWith(QStringLiteral("ce n'est pas un fichier ordinaire")), path);
    // Declared after file and so destroyed before it: the descriptor is still open while
    // libarchive shuts down.
    Reader reader = newReader();
    if (archive_read_open_fd(reader.get(), fd, 64 * 1024) != ARCHIVE_OK)
        return named(refusedWith(notAnArchive()), path);
    return named(Walk(reader.get(), bounds).run(), path);
}

ArchiveContents readArchiveBytes(const QByteArray &bytes, const ArchiveBounds &bounds)
{
    Reader reader = newReader();
    // libarchive reads straight from this memory without copying it, so bytes must stay unchanged
    // until the reader is gone.
    if (archive_read_open_memory(reader.get(), bytes.constData(), size_t(bytes.size())) !=
        ARCHIVE_OK)
        return refusedWith(notAnArchive());
    return Walk(reader.get(), bounds).run();
}

DirectoryListing ArchiveStore::list() const
{
    DirectoryListing listing;
    for (const ArchivedPupil &pupil : c.pupils)
        listing.pupils.append(pupil.name);
    return listing;
}

PupilRead ArchiveStore::read(const QString &name) const
{
    // Names must match exactly, case and accents included. An unknown name throws instead of
    // giving an empty file.
    for (const ArchivedPupil &pupil : c.pupils) {
        if (pupil.name == name)
            return {name, FileIdentity{}, pupil.bytes, FileLines(pupil.bytes)};
    }
    throw FileError(QStringLiteral("la sauvegarde ne contient pas %1").arg(quotedText(name)));
}

QString archiveUnchangeable()
{
    return QStringLiteral("une sauvegarde ne se modifie pas");
}

} // namespace players
