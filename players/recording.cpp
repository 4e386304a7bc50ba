// SPDX-FileCopyrightText: 2026-2027 Tivrel
// SPDX-License-Identifier: GPL-3.0-or-later
#include "players/recording.h"

#include "engine/errors.h"
#include "engine/rules.h"
#include "players/detail.h"
#include "players/failure.h"
#include "players/store.h"

#include <QFileInfo>

namespace players {

// Settles which level a played series writes and whether its file is still the one it was played
// for, and keeps the series queued until then. loading() then loaded() set the state that take()
// copies into each queued entry. write() empties the queue oldest first, and its callback applies
// sameFile() and levelToStore() to what the store has just found on disk.
qint32 levelToStore(qint32 niveau, const LoadedFile &loaded, std::optional<qint32> inFile)
{
    if (!inFile || !loaded.identity || loaded.lowered || *inFile == loaded.niveau)
        return niveau;
    // Loaded at 3, raised to 5 by another window, 4 here: 5 is kept.
    return qMax(*inFile, niveau);
}

bool sameFile(const LoadedFile &loaded, const FoundFile &found)
{
    if (loaded.identity && loaded.identity->isSameFile(found.identity))
        return true;
    // An empty text begins every file, so without the first test any file would match.
    return !loaded.results.isEmpty() && found.results.startsWith(loaded.results);
}

void Recording::loading(const QString &name)
{
    joueur = name;
    file = LoadedFile{};
    // Stays set until loaded() clears it, so a read that throws in between leaves take() refusing
    // the pupil.
    failedLoad = true;
}

void Recording::loaded(std::optional<FileIdentity> identity, qint32 niveau, QByteArrayView results)
{
    // A file with no result yet, the heading alone, reads like any new
    // registration.
    const qsizetype end = results.indexOf('\n');
    // A heading whose line feed is the last byte gives end + 1 == size, so nothing is kept for
    // sameFile() to match by text.
    const bool anyResult = end >= 0 && end + 1 < results.size();
    file = LoadedFile{identity, niveau, false, anyResult ? results.toByteArray() : QByteArray()};
    failedLoad = false;
}

Levels Recording::leave(Leaving how, qint32 niveau, qint32 lespoints, bool recorded)
{
    // take() copies this flag with the file: a series taken earlier does not carry it.
    if (how == Leaving::PreviousLevel)
        file.lowered = true;
    return levelsOnLeaving(how, niveau, lespoints, judged(recorded));
}

void Recording::take(const QString &dataDir, const QString &name, qint32 niveau, qint32 lespoints,
                     bool recorded, const QByteArray &line, std::shared_ptr<const PupilInUse> inUse,
                     const QByteArray &detail)
{
    if (judged(recorded) || lespoints == 0 || name == u"null" || failedLoad)
        return;
    // A name that designates a directory ("", ".", "..", a subdirectory)
    // has no file to record into.
    if (!isFileName(name) || QFileInfo(PupilStore(dataDir).pathOf(name)).isDir())
        return;
    // Under another name the entry gets no identity, so write() never gives it up and its level is
    // written as it stands.
    const bool loadedPupil = name == joueur;
    pending.append({name, niveau, line, loadedPupil ? file : LoadedFile{}, false,
                    loadedPupil ? std::move(inUse) : nullptr, detail});
    seriesTaken = true;
}

QStringList Recording::write(const QString &dataDir)
{
    QStringList givenUp;
    while (!pending.isEmpty()) {
        const PendingSeries &series = pending.first();
        QString gone;
        qint32 written = series.niveau;
        // Only a series owed since a failure can meet a file that is no
        // longer the one it was played for.
        const auto levelToWrite = [&](const std::optional<FoundFile> &found) {
            const auto &expected = series.loaded.identity;
            // The missing file is tested first, since the next branch dereferences found.
            if (series.failed && expected && !found)
                gone = QStringLiteral("supprimé");
            else if (series.failed && expected && !sameFile(series.loaded, *found))
                gone = QStringLiteral("remplacé par un autre");
            if (!gone.isEmpty())
                return std::optional<qint32>();
            written = levelToStore(series.niveau, series.loaded,
                                   found ? std::optional(found->niveau) : std::nullopt);
            return std::optional(written);
        };
        std::optional<FileIdentity> identity;
        try {
            identity = PupilStore(dataDir).record(series.joueur, {series.line}, levelToWrite);
        } catch (const FileError &e) {
            // The later series are marked too: by the next attempt their files may also have
            // changed.
            for (PendingSeries &owed : pending)
                owed.failed = true;
            if (givenUp.isEmpty())
                throw;
            // The given-up series have already left the queue, so their texts would be lost if the
            // exception did not carry them.
            throw FileError(givenUp.join(u'\n') + u'\n' + e.message());
        }
        if (!gone.isEmpty()) {
            givenUp.append(QStringLiteral("La série « %1 » de %2 n'est pas "
                                          "enregistrée : son fichier %3 a été %4 "
                                          "depuis qu'elle a été jouée.")
                               .arg(QString::fromUtf8(series.line), series.joueur,
                                    quoted(PupilStore(dataDir).pathOf(series.joueur)), gone));
        } else {
            if (identity && !series.detail.isEmpty()) {
                // Caught here because the result line is already written: an exception leaving
                // before removeFirst() would have it recorded twice.
                try {
                    PupilStore(dataDir).recordDetail(series.joueur, series.detail);
                } catch (const FileError &e) {
                    noteLostDetail(dataDir, series.joueur, series.detail, e.message());
                }
            }
            // The file just written is the one this pupil's later series go to.
            const LoadedFile now{identity, written, false, {}};
            // Later entries must compare with the level just written. Loaded at 3 with 4 now in
            // the file, a later series at 2 would be raised to 4; with 4 noted as loaded, 2 is
            // written.
            for (PendingSeries &later : pending)
                if (later.joueur == series.joueur)
                    later.loaded = now;
            if (joueur == series.joueur)
                file = now;
        }
        pending.removeFirst();
    }
    // Reached only once the queue is empty; after an exception the series in play still counts as
    // owed.
    seriesTaken = false;
    return givenUp;
}

} // namespace players
