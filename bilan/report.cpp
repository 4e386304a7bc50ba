// SPDX-FileCopyrightText: 2026-2027 Tivrel
// SPDX-License-Identifier: GPL-3.0-or-later
#include "bilan/report.h"

#include "bilan/access.h"
#include "bilan/names.h"
#include "bilan/wording.h"
#include "engine/errors.h"
#include "players/backup.h"
#include "players/home.h"
#include "players/store.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <algorithm>

namespace bilan {

namespace {
// Gathers pupils' files from folders and backups into one sorted ClassReport, and works out which
// folder or backup a path named by the teacher leads to. readClass drops unreadable and repeated
// directories, labels the rest with placeLabels, reads each through readPupils or readBackup, then
// sorts by name. A file that fails to read becomes a Pupil with a note rather than an exception,
// so one bad file does not stop the others. Folder paths end with a slash and backup paths do not,
// which is how isBackup tells them apart later.
QString noteAbout(const QString &name, const QString &what)
{
    return escaped(QStringLiteral("« %1 » : %2").arg(name, what));
}

// Pipes, devices and files past the size of any pupil's history are
// refused by the reader, with the reason in the note. A backup's pupils
// (players::ArchiveStore) read the same way.
template <class Store> Pupil readPupil(const Store &store, const QString &name)
{
    try {
        return summarise(store.read(name));
    } catch (const AppError &e) {
        Pupil pupil;
        pupil.name = name;
        pupil.note = noteAbout(name, e.message());
        // A failed read gave no PupilRead to take the identity from, so the store is asked for it
        // by the file's name in bytes. readable keeps its default of false.
        pupil.identity = store.identityOf(QFile::encodeName(name));
        return pupil;
    }
}

// "2 lignes ne se lisent pas comme des séries et ne sont pas comptées
// (lignes 5, 9)", with the first few line numbers.
QString unreadableNote(const QList<qsizetype> &lines)
{
    QStringList numbers;
    for (qsizetype i = 0; i < qMin<qsizetype>(lines.size(), 3); ++i)
        numbers.append(QString::number(lines[i]));
    if (lines.size() > 3)
        numbers.append(QStringLiteral("…"));
    if (lines.size() == 1)
        return QStringLiteral("1 ligne ne se lit pas comme une série et n'est pas "
                              "comptée (ligne %1)")
            .arg(numbers[0]);
    return QStringLiteral("%1 lignes ne se lisent pas comme des séries et ne sont pas "
                          "comptées (lignes %2)")
        .arg(lines.size())
        .arg(numbers.join(QStringLiteral(", ")));
}

// Keeps one path of each directory named more than once, in the order given.
QStringList distinctDirectories(const QStringList &dataDirs, QStringList &notes)
{
    QStringList dirs;
    // Canonical paths already taken. They serve only to compare: the path kept in dirs is the one
    // first given.
    QStringList seen;
    for (const QString &dir : dataDirs) {
        const QFileInfo info(dir);
        const bool archive = info.isFile() && players::isArchivePath(dir);
        if ((!info.isDir() && !archive) || !info.isReadable()) {
            notes.append(escaped(unreadableFolderNote(dir)));
            continue;
        }
        // Links and ".." are resolved here, so a folder and a link to it count as one. The path is
        // known to exist by now, which matters because a missing one would give an empty string.
        const QString canonical = info.canonicalFilePath();
        if (seen.contains(canonical))
            continue;
        seen.append(canonical);
        // The final slash marks a folder for isBackup; without it, a folder named like an archive
        // could be taken for a backup.
        dirs.append(archive || dir.endsWith(u'/') ? dir : dir + u'/');
    }
    return dirs;
}

// Whether something in the folder reads as a pupil's file: a level, or a
// series. A home's own files (.bashrc, notes) give neither.
bool holdsPupilFile(const QString &dir)
{
    const players::PupilStore store(dir);
    const players::DirectoryListing listing = store.list();
    return std::any_of(listing.pupils.begin(), listing.pupils.end(), [&](const QString &name) {
        const Pupil pupil = readPupil(store, name);
        // level is an optional, so this asks whether one was read: a level of 0 counts, and a
        // pupil with a level but no series yet is enough.
        return pupil.readable && (pupil.level || !pupil.series.isEmpty());
    });
}
// A backup is taken when it reads and holds a pupil's file.
PupilsFolder archiveFolder(const QString &path)
{
    // These contents serve the check alone; readBackup reads the archive again for the report.
    const players::ArchiveContents contents = players::readArchive(path);
    if (contents.refusal)
        return {path, escaped(*contents.refusal)};
    if (contents.pupils.isEmpty())
        return {path, escaped(QStringLiteral("l'archive « %1 » ne contient aucun fichier "
                                             "d'élève ; %2")
                                  .arg(path, wording::wherePupilsAre()))};
    return {path, std::nullopt};
}

template <class Store>
void readPupils(ClassReport &report, const Store &store, const QString &place,
                const QString &dataDir)
{
    const players::DirectoryListing listing = store.list();
    for (const QString &name : listing.pupils) {
        report.pupils.append(readPupil(store, name));
        report.pupils.last().place = place;
        report.pupils.last().dataDir = dataDir;
        report.pupils.last().fileName = QFile::encodeName(name);
    }
    // Names that do not decode still get a row, so that the teacher sees the file exists. The
    // shown name is escaped while fileName keeps the exact bytes, and the file itself is not
    // opened.
    for (const QByteArray &bytes : listing.undecodable) {
        Pupil pupil;
        pupil.name = escapedBytes(bytes);
        pupil.fileName = bytes;
        pupil.place = place;
        pupil.dataDir = dataDir;
        pupil.identity = store.identityOf(bytes);
        pupil.note = noteAbout(pupil.name, QStringLiteral("le nom du fichier n'est pas en "
                                                          "UTF-8 ; le fichier n'est pas lu"));
        report.pupils.append(pupil);
    }
}

// A backup's notes join the report's; one that does not read gives its reason.
void readBackup(ClassReport &report, const QString &place, const QString &path)
{
    players::ArchiveContents contents = players::readArchive(path);
    if (contents.refusal) {
        report.notes.append(escaped(*contents.refusal));
        // Only the refusal counts as a directory not read; notes on skipped members do not. There
        // is no return here, so any notes and pupils the contents still carry are added below.
        ++report.unread;
    }
    for (const QString &note : std::as_const(contents.notes))
        report.notes.append(escaped(note));
    readPupils(report, players::ArchiveStore(std::move(contents)), place, path);
}
} // namespace

bool isBackup(const QString &dataDir)
{
    return !dataDir.endsWith(u'/') && players::isArchivePath(dataDir);
}

PupilsFolder pupilsFolder(const QString &named)
{
    const QString clean = QDir::cleanPath(named);
    // cleanPath strips a final slash except from the root, so "/" must not get a second one.
    const QString dir = clean.endsWith(u'/') ? clean : clean + u'/';
    const QFileInfo info(clean);
    // A backup that is missing or does not open says why, as a folder does.
    if (!info.isDir() && players::isArchivePath(clean))
        return archiveFolder(clean);
    // A missing folder is passed on without a refusal; readClass then gives it a note, and
    // reunitingSource refuses it.
    if (!info.isDir())
        return {dir, std::nullopt};
    // A home another account lets this one enter but not list still leads
    // to the pupils' folder.
    const QStringList way = QString::fromUtf16(players::dataSubPath).split(u'/');
    // Tries the longest way down first. For /home/lea it looks for Apps_Tivrel/Eleves/ZEKO1
    // inside, then Eleves/ZEKO1, then ZEKO1, and takes the first that is a folder.
    for (qsizetype first = 0; first < way.size(); ++first) {
        const QString inside = dir + way.mid(first).join(u'/');
        if (QFileInfo(inside).isDir())
            return {inside + u'/', std::nullopt};
    }
    // Must come before the search for pupils' files: a folder that cannot be listed would seem to
    // hold none and be refused for the wrong reason.
    if (!info.isReadable())
        return {dir, std::nullopt};
    // The name or the lock is enough for a pupils' folder that is still empty. holdsPupilFile
    // comes last because it opens files.
    if (info.fileName() == way.last() ||
        QFileInfo(dir + QString::fromUtf16(players::lockDirectory)).isDir() || holdsPupilFile(dir))
        return {dir, std::nullopt};
    return {dir, escaped(QStringLiteral("le dossier « %1 » ne contient aucun fichier "
                                        "d'élève ; %2")
                             .arg(clean, wording::wherePupilsAre()))};
}

qint32 Pupil::bestPoints() const
{
    // Starting from 0 gives a pupil without series a best of 0.
    qint32 best = 0;
    for (const Series &s : series)
        best = qMax(best, s.points);
    return best;
}

qsizetype Pupil::seriesInWeek(const QDate &today) const
{
    // Six days back, since today is the seventh: for the 12th, the 6th to the 12th count. Series
    // dated after today or without a valid date do not.
    const QDate first = today.addDays(-6);
    return std::count_if(series.begin(), series.end(), [&](const Series &s) {
        return s.date.isValid() && s.date >= first && s.date <= today;
    });
}

Pupil summarise(const players::PupilRead &file)
{
    Pupil pupil;
    pupil.name = file.name;
    pupil.readable = true;
    pupil.identity = file.identity;
    QStringList faults;
    // A junk level does not stop the history from being read. Only ConversionError is caught here;
    // other errors go up to the caller.
    try {
        pupil.level = file.level();
    } catch (const ConversionError &) {
        faults.append(QStringLiteral("la deuxième ligne n'est pas un niveau"));
    }
    players::History history = file.history();
    pupil.series = std::move(history.series);
    pupil.unreadableLines = history.unreadable.size();
    if (!history.unreadable.isEmpty())
        faults.append(unreadableNote(history.unreadable));
    if (!faults.isEmpty())
        pupil.note = noteAbout(file.name, faults.join(QStringLiteral(" ; ")));
    return pupil;
}

QStringList placeLabels(const QStringList &dataDirs)
{
    // One directory needs no telling apart, but readClass indexes the labels by directory, so
    // there is still one empty label for each.
    if (dataDirs.size() < 2)
        return QStringList(dataDirs.size(), QString());
    QList<QStringList> parts;
    qsizetype shortest = std::numeric_limits<qsizetype>::max();
    for (const QString &dir : dataDirs) {
        parts.append(QDir::cleanPath(QDir(dir).absolutePath()).split(u'/', Qt::SkipEmptyParts));
        shortest = qMin(shortest, parts.last().size());
    }
    auto sameAt = [&](auto component) {
        return std::all_of(parts.begin(), parts.end(), [&](const QStringList &p) {
            return component(p) == component(parts[0]);
        });
    };
    // Every label keeps at least one component.
    qsizetype lead = 0;
    // The bound keeps p[lead] inside the shortest path and leaves it a component: /a/b and /a/b/c
    // give lead 1, then "b" and "b/c".
    while (lead + 1 < shortest && sameAt([&](const QStringList &p) { return p[lead]; }))
        ++lead;
    // Counted after lead and limited by it, so that the two cuts never overlap.
    // /home/lea/Apps_Tivrel/Eleves/ZEKO1 beside the same path under tom has lead 1 and trail 3,
    // which leaves "lea".
    qsizetype trail = 0;
    while (lead + trail + 1 < shortest &&
           sameAt([&](const QStringList &p) { return p[p.size() - 1 - trail]; }))
        ++trail;
    QStringList labels;
    for (const QStringList &p : parts) {
        const QString label = p.mid(lead, p.size() - lead - trail).join(u'/');
        // With nothing shared at the start, the label begins at the root and gets its slash back:
        // /media/cle and /home/lea stay whole.
        labels.append(lead == 0 ? u'/' + label : label);
    }
    return labels;
}

ClassReport readClass(const QStringList &dataDirs)
{
    ClassReport report;
    const QStringList dirs = distinctDirectories(dataDirs, report.notes);
    // Taken before any backup is read: so far each note stands for one directory skipped, while
    // readBackup also adds notes on members.
    report.unread = report.notes.size();
    const QStringList places = placeLabels(dirs);
    report.severalPlaces = dirs.size() > 1;
    for (qsizetype i = 0; i < dirs.size(); ++i) {
        if (isBackup(dirs[i]))
            readBackup(report, places[i], dirs[i]);
        else
            readPupils(report, players::PupilStore(dirs[i]), places[i], dirs[i]);
    }
    // French order of names; one name's places stay in the order given.
    QStringList names;
    for (const Pupil &pupil : report.pupils)
        names.append(pupil.name);
    names.removeDuplicates();
    players::sortNames(names);
    // Each distinct name's position in French order, so that the sort compares numbers instead of
    // names.
    QHash<QString, qsizetype> rank;
    for (qsizetype i = 0; i < names.size(); ++i)
        rank.insert(names[i], i);
    // Pupils were appended directory by directory, and a stable sort keeps that order among equal
    // names.
    std::stable_sort(report.pupils.begin(), report.pupils.end(),
                     [&](const Pupil &a, const Pupil &b) { return rank[a.name] < rank[b.name]; });
    return report;
}

// The comparison is exact, accents and case included, and pupils whose file did not read are
// returned too. findPupils tries this before its looser match.
QList<Pupil> pupilsNamed(const ClassReport &report, const QString &name)
{
    QList<Pupil> found;
    for (const Pupil &pupil : report.pupils) {
        if (pupil.name == name)
            found.append(pupil);
    }
    return found;
}

} // namespace bilan
