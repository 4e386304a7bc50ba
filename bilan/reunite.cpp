// SPDX-FileCopyrightText: 2026-2027 Tivrel
// SPDX-License-Identifier: GPL-3.0-or-later
#include "bilan/reunite.h"

#include "bilan/access.h"
#include "bilan/names.h"
#include "engine/errors.h"
#include "players/backup.h"
#include "players/store.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <optional>

namespace bilan {

namespace {

// Merges the pupils' files of a folder or a backup into a data directory, one name at a time. The
// path should come from reunitingSource, since reuniteFrom picks the kind of store from the form
// of that path; both kinds then go through reuniteStore. A name the directory lacks is first
// compared by its result lines with the pupils already there, to notice a child renamed elsewhere.
// Trouble with one name is added to said and sets failed, and the next name is still tried.
QSet<QByteArray> resultLines(const players::PupilRead &file)
{
    QSet<QByteArray> lines;
    // Lines that do not parse as a series are left out, so shared blank or junk lines cannot make
    // two pupils look alike.
    for (qsizetype i = players::firstResultLine; i < file.lines.size(); ++i)
        if (players::parseSeries(file.lines.line(i).toByteArray()))
            lines.insert(file.lines.line(i).toByteArray());
    return lines;
}

// The pupil of the folder whose series the file shares, if one does.
std::optional<QString> sameSeriesAs(const players::PupilStore &store, const QStringList &names,
                                    const players::PupilRead &file)
{
    const QSet<QByteArray> lines = resultLines(file);
    // Without a series there is nothing to compare, so the folder's files need not be read.
    if (lines.isEmpty())
        return std::nullopt;
    for (const QString &name : names) {
        // One common line, equal byte for byte, is enough. A file that does not read is passed
        // over and the search goes on.
        try {
            if (resultLines(store.read(name)).intersects(lines))
                return name;
        } catch (const AppError &) {
        }
    }
    return std::nullopt;
}

template <class Store>
void reuniteStore(const Store &source, const QString &dataDir, Reunited &result)
{
    const players::PupilStore own(dataDir);
    // Also succeeds when the folder exists already. It comes before own is listed, so a first
    // merge starts from an empty folder.
    if (!QDir().mkpath(dataDir)) {
        result.said.append(QStringLiteral("le dossier des élèves « %1 » ne peut pas être créé")
                               .arg(QDir::cleanPath(dataDir)));
        result.failed = true;
        return;
    }
    QStringList names = source.list().pupils;
    players::sortNames(names);
    // Listed once, before anything is written: pupils added by this merge are not compared with
    // later ones from the same source.
    const QStringList ownNames = own.list().pupils;
    for (const QString &name : names) {
        try {
            const players::PupilRead file = source.read(name);
            // A name already held is merged straight away; the search for a rename is only for
            // names that are new here.
            if (!own.holds(name)) {
                if (const auto known = sameSeriesAs(own, ownNames, file)) {
                    result.said.append(escaped(
                        QStringLiteral("« %1 » a des séries de « %2 » de ce dossier : elle a dû "
                                       "être renommée ailleurs ; renommez-la ici aussi, puis "
                                       "recommencez. Rien n'est fait pour elle.")
                            .arg(name, *known)));
                    result.failed = true;
                    continue;
                }
            }
            if (own.reunite(name, {file}))
                result.changed.append(name);
        } catch (const AppError &e) {
            result.said.append(escaped(QStringLiteral("« %1 » : %2").arg(name, e.message())));
            result.failed = true;
        }
    }
}

} // namespace

PupilsFolder reunitingSource(const QString &named)
{
    PupilsFolder source = pupilsFolder(named);
    const QFileInfo info(source.path);
    // pupilsFolder lets a missing or unreadable folder through for the report to note. A merge
    // needs its source, so it is refused here.
    if (!source.refusal && !isBackup(source.path) && (!info.isDir() || !info.isReadable()))
        source.refusal = escaped(unreadableFolderNote(source.path));
    return source;
}

Reunited reuniteFrom(const QString &source, const QString &dataDir)
{
    Reunited result;
    if (!isBackup(source)) {
        reuniteStore(players::PupilStore(source), dataDir, result);
        return result;
    }
    players::ArchiveContents contents = players::readArchive(source);
    // A member skipped is told; the pupils read are merged all the same.
    for (const QString &note : std::as_const(contents.notes))
        result.said.append(escaped(note));
    if (contents.refusal) {
        result.said.append(escaped(*contents.refusal));
        result.failed = true;
        return result;
    }
    // The contents are moved away here, so the notes and the refusal have to be read before.
    reuniteStore(players::ArchiveStore(std::move(contents)), dataDir, result);
    return result;
}

} // namespace bilan
