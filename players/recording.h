// SPDX-FileCopyrightText: 2026-2027 Tivrel
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/rules.h"
#include "players/store.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

// What a series leaves in its pupil's file: which pupil it belongs to, which
// level its result line names and which level the file holds afterwards,
// and the series still owed to a file because their recording failed.
namespace players {

// The pupil's file as a window read it last.
struct LoadedFile
{
    std::optional<FileIdentity> identity; // none: no file at that name
    qint32 niveau = 0;                    // the level it held
    bool lowered = false; // "Niveau précédent" lowered the level in the window since
    // Its lines from the third on, when it held results: a recording by
    // another window makes a new file that begins with them.
    QByteArray results;
};

// Whether the file a recording found is the one loaded, or one that grew
// out of it: the same file, or another that begins with the results the
// loaded one held. A file made anew under the name is neither.
bool sameFile(const LoadedFile &loaded, const FoundFile &found);

// The level a recording writes, given what the file holds now. A window
// never writes back an older level: when the file's level changed since the
// window loaded it (another window recorded a level-up), the higher of the
// two is kept, unless this window lowered the level itself with "Niveau
// précédent", which a teacher chose. A file with no level to keep, or one
// unchanged since it was loaded, takes the window's level.
qint32 levelToStore(qint32 niveau, const LoadedFile &loaded, std::optional<qint32> inFile);

// A series judged but not yet in its pupil's file.
struct PendingSeries
{
    QString joueur;
    qint32 niveau = 0;   // the level the window holds after it
    QByteArray line;     // the date, the level played and the points
    LoadedFile loaded;   // the pupil's file as the window knew it then
    bool failed = false; // a recording of it failed already
    // Keeps the teacher's care off the pupil until the series is in the
    // file: a rename or a level change would make the file another.
    std::shared_ptr<const PupilInUse> inUse;
    // What each problem of the series was (see detail.h), for the pupil's
    // detail file: written after the result line, and given up with a note
    // for the teacher when it cannot be.
    QByteArray detail;
};

// The recording policy of one window.
class Recording
{
public:
    // Loading a pupil: the name is known, the file not yet read.
    void loading(const QString &joueur);
    // The whole file was read; identity none when there was none. results:
    // its text from the results heading on.
    void loaded(std::optional<FileIdentity> identity, qint32 niveau, QByteArrayView results = {});
    // Whether the last load found a file it could not read in full: that
    // pupil is neither played nor recorded.
    bool loadFailed() const { return failedLoad; }

    // What leaving the series in play this way makes of the level, by the
    // game's rule, the series judged when it is recorded or owed. A level
    // lowered here is one a recording writes even over a higher one found.
    Levels leave(Leaving how, qint32 niveau, qint32 lespoints, bool recorded);

    // Takes the series in play for its pupil's file when it is to be
    // recorded: it has points, it is neither recorded nor taken already,
    // and its pupil is one whose file loaded (or who has none), with a name
    // that can be a file of the data directory. What was taken is owed
    // until write() puts it in its file, and keeps inUse, the pupil's lock,
    // until then.
    void take(const QString &dataDir, const QString &name, qint32 niveau, qint32 lespoints,
              bool recorded, const QByteArray &line, std::shared_ptr<const PupilInUse> inUse = {},
              const QByteArray &detail = {});
    // A new series is set up: the owed ones stay owed.
    void newSeries() { seriesTaken = false; }
    // Whether the series in play was taken and is not in its file yet.
    bool owesSeriesInPlay() const { return seriesTaken; }
    bool owes() const { return !pending.isEmpty(); }
    const QList<PendingSeries> &owed() const { return pending; }

    // Writes every owed series, oldest first, into its pupil's file. An
    // owed series whose file was deleted or replaced by another (a new
    // registration of the name, see sameFile) since it was loaded is given up: its line
    // is in the returned texts, to be reported. A series' detail that cannot
    // be written is noted for the teacher and dropped: it never stops the
    // recording. Throws FileError at the
    // first recording that fails, with the given-up texts before its reason;
    // that series and the later ones stay owed.
    QStringList write(const QString &dataDir);

private:
    // Whether the series in play has had its recording: recorded (the
    // window's mark) or taken and still owed.
    bool judged(bool recorded) const { return recorded || seriesTaken; }

    QString joueur;
    LoadedFile file;
    bool failedLoad = false;
    bool seriesTaken = false;
    QList<PendingSeries> pending;
};

} // namespace players
