// SPDX-FileCopyrightText: 2026-2027 Tivrel
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "players/detail.h"
#include "players/results.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// The one door to a data directory of pupils' files, for both programs:
// which pupils it holds, which names may be registered in it, and every
// read and write of a pupil's file. Reading, writing and looking after the
// files are its parts, in players/store/, which nothing outside players/
// includes: what they share with the rest of the program is declared here.
namespace players {

// A pupil's file: "Ton niveau :", the level, "Tes résultats :", then one
// dated result line per recorded series. Lines are kept as bytes so that
// whatever a file holds is written back unchanged.
using Lines = QList<QByteArray>;

inline constexpr char levelHeading[] = "Ton niveau :";
inline constexpr char resultsHeading[] = "Tes résultats :";
inline constexpr int maxPathBytes = 255;
// The most a pupil's file may hold. A pupil records one line of about 32
// bytes per 100-second series: ten series a school day for five years is
// about 10,000 lines, 320 KB. Anything larger is no pupil's file and is
// refused rather than read into memory.
inline constexpr qint64 maxPupilFileBytes = 4 * 1024 * 1024;
// The subdirectory of the data directory that holds its lock and the file
// being written.
inline constexpr char16_t lockDirectory[] = u".verrous";

// Splits file contents into lines; LF, CR and CRLF each end a line.
Lines splitLines(const QByteArray &bytes);
// Joins lines, each followed by a line feed.
QByteArray joinLines(const Lines &lines);

// The level held by a file's second line; throws ConversionError when it is
// missing or not a whole number.
qint32 levelOf(const Lines &lines);

// A file's text and where each of its lines begins, without a copy of each
// line: the largest file the reader accepts holds two million lines, which
// as so many separate strings would take hundreds of megabytes.
class FileLines
{
public:
    FileLines() = default;
    // Every end of line made a line feed; LF, CR and CRLF each end a line,
    // and the last line needs none.
    explicit FileLines(QByteArray bytes);

    qsizetype size() const { return starts.size(); }
    // The line at i, without its end of line.
    QByteArrayView line(qsizetype i) const;
    // Copies of the first n lines, or of all when there are fewer.
    Lines head(qsizetype n) const;
    // The text from the line at i to the end; empty past the last line.
    QByteArrayView from(qsizetype i) const;

private:
    QByteArray text;
    QList<qsizetype> starts;
};

// Whether a name can be one file inside the data directory at all: not
// empty, not "." or "..", no "/" and no NUL.
bool isFileName(const QString &name);

// Which file a path leads to (links followed), and what it held then. The
// same file keeps its device, number and time of birth until it is deleted;
// the time of birth, where the file system keeps it, tells a new file from
// an old one that had the same number. A file rewritten by a recording is a
// new file. Two identities are equal when the file is the same and was not
// written in between: its size and time of change are the same too.
struct FileIdentity
{
    quint64 device = 0;
    quint64 inode = 0;
    qint64 birthSeconds = 0;
    qint64 birthNanoseconds = 0;
    qint64 size = 0;
    qint64 modifiedNs = 0;
    friend bool operator==(const FileIdentity &, const FileIdentity &) = default;
    // The same file, whatever was written in it since.
    bool isSameFile(const FileIdentity &other) const
    {
        return device == other.device && inode == other.inode &&
               birthSeconds == other.birthSeconds && birthNanoseconds == other.birthNanoseconds;
    }
};

// What a recording found: the file's identity and its level, none when
// there was no file.
struct FoundFile
{
    FileIdentity identity;
    qint32 niveau = 0;
    QByteArrayView results; // from the third line on, ends of line made LF
};

// Given the file a recording found, the level to write, or none to leave
// the file alone. It may throw to stop the recording.
using LevelToWrite = std::function<std::optional<qint32>(const std::optional<FoundFile> &)>;

struct DirectoryListing
{
    QStringList pupils;      // entries that are not directories, in listing order
    QStringList directories; // entries that are directories
    // Entries that are not directories and whose names are not UTF-8: no
    // QString names them, so the window cannot list them, but they are there.
    QList<QByteArray> undecodable;
};

// Sorts names as a French reader expects: case ignored, accented letters
// beside their base letters.
void sortNames(QStringList &names);

enum class Refusal {
    None,
    Empty,
    Blank, // nothing visible in it: blanks and invisible characters only
    Prompt,
    Slash,
    Control, // a control character: a line end, a tab, a direction override
    Exists,
    LookAlike, // reads like an existing name: in another Unicode form, with
               // blanks around, other blanks, or invisible characters in it
    TooLong,
    Reserved
};

inline constexpr char16_t registrationPrompt[] = u"Inscrire nouveau joueur ici.";

// Held by the pupils' program while a pupil is loaded, and by each series
// owed to the pupil's file: the teacher's care leaves a pupil who plays
// alone (see players/store/inuse.h). Shared: two windows may load the same
// pupil. Taken before the pupil's file is read, so that a change by the
// teacher's care is either whole in what is read or waited for: a change
// holds the pupil for milliseconds, and the wait ends, as the directory's
// lock does, after ten seconds with a FileError (the pupil chooses the name
// again a moment later). Where neither the pupil's lock nor the folder's can
// be taken (a file system that does not lock), the pupil plays all the same:
// the teacher's care cannot check there, so it changes nothing.
class PupilInUse
{
public:
    PupilInUse(const QString &dataDir, const QString &name);
    ~PupilInUse();
    PupilInUse(const PupilInUse &) = delete;
    PupilInUse &operator=(const PupilInUse &) = delete;

private:
    int fd = -1;
};

// A pupil as the teacher chose them: the data directory, the file's name
// and what the file was at that moment (none: no file there). A name that is not UTF-8 is shown
// escaped, and the file is found by fileName, its own bytes; when fileName
// is empty, the file is the name's.
struct SeenPupil
{
    QString dataDir;
    QString name;
    std::optional<FileIdentity> identity;
    QByteArray fileName;
};

// What "Réparer" offers for a file whose level does not read: the level
// the pupils' program stored after the file's last result line, and the
// lines the file will hold with it.
struct RepairProposal
{
    qint32 level = 1;
    bool fromSeries = false; // false: no result line reads, level 1
    Lines lines;
};

// Writes every byte to fd, retrying short writes: the retry yields the
// system's reason (a full disk, a size limit). Returns 0, or the error
// number, ENOSPC when the system took nothing and gave no reason.
int writeEveryByte(int fd, QByteArrayView bytes);

// Puts the pieces in the place of the file at path, or makes it, through a
// new file written beside the file that path finally names (links are
// followed): the old content stays whole until the new one is on disk.
// Needs no lock: for a pupil's file that is a link, and for the files the
// program writes elsewhere. Throws FileError naming path.
void saveFile(const QString &path, const QList<QByteArrayView> &pieces);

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
    // The data directory followed by the name.
    QString pathOf(const QString &name) const { return dir + name; }

    // Every entry of the data directory, dot-files included, split into
    // pupils and directories; a link counts as what it leads to, and one
    // that leads nowhere is skipped. An unreadable or missing directory
    // gives an empty listing.
    DirectoryListing list() const;
    // Why registration refuses a name typed for a new pupil, if it does. A
    // pupil being renamed gives up the name it has: that entry is no
    // look-alike of its new name ("Léa " mended to "Léa").
    Refusal refusal(const QString &name, const QString &renamed = {}) const;
    // Whether the pupil has a file: a usable name whose entry is no directory.
    bool holds(const QString &name) const;

    // Reads the pupil's file whole. Only a regular file of at most
    // maxPupilFileBytes is read: a pipe, a device or a directory, or a
    // larger file, is refused without waiting and without reading it.
    // Throws FileError, naming the file, for these and when it cannot be
    // opened or read.
    PupilRead read(const QString &name) const;
    // Which file the entry of that name is now, found by its own bytes (a
    // name need not be UTF-8); none when nothing is there.
    std::optional<FileIdentity> identityOf(const QByteArray &fileName) const;

    // Registers a pupil with exactly these lines, under the data directory's
    // lock; never replaces anything, even an entry made a moment ago by
    // another program (FileError). The file appears only once complete.
    void create(const QString &name, const Lines &lines) const;
    // Records series: under the data directory's lock, reads the current
    // file and puts in its place the heading, the level that levelToWrite
    // gives, every line from the first result line on (kept byte for byte,
    // ends of line made LF) and the new result lines. A missing file is made
    // with the three heading lines; a file whose level does not read is left
    // alone. Returns the new file's identity, none when levelToWrite left
    // the file alone. Throws FileError and leaves the old file whole on
    // failure.
    std::optional<FileIdentity> record(const QString &name, const Lines &newLines,
                                       const LevelToWrite &levelToWrite) const;
    // Records one series with the level given, whatever the file held.
    void record(const QString &name, qint32 niveau, const QByteArray &line) const;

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

    // The teacher's care: each works under the data directory's lock, keeps
    // every line of the history, and refuses with a FileError in plain
    // French, changing nothing, when the pupil plays now in another window,
    // when the file is no longer what `see` found, or when it is no regular
    // file of the folder's own. A pupil seen carries its folder.
    SeenPupil see(const QString &name, const QByteArray &fileName = {}) const;
    // A new name; the same names are refused as at registration.
    static void rename(const SeenPupil &pupil, const QString &newName);
    // The level, 1 to levelCount; a file whose level does not read is
    // repaired so (see players/store/care.h).
    static void setLevel(const SeenPupil &pupil, qint32 level);
    // To the desktop's trash, where it can be restored.
    static void trash(const SeenPupil &pupil);
    // What "Réparer" would write.
    static RepairProposal repair(const SeenPupil &pupil);
    // One child's files from several folders made one here: the merged
    // history and level (see mergeHistories). True when the file changed.
    bool reunite(const QString &name, const QList<PupilRead> &others) const;

private:
    QString dir;
};

} // namespace players
