/*
 * Changes one pupil's file at a time: a new name, a new level, or a move to the trash. The caller
 * first gets a SeenPupil from seePupil, which stamps the file as it is shown, and later hands it
 * to renamePupil, setPupilLevel or removePupil. Each of these builds a CareGuard, which locks the
 * directory, marks the pupil as in care and compares a fresh stamp with the one seen. The guard
 * lives until the operation returns, so the comparison and the change fall under one lock.
 * Refusals raised here leave as a FileError with French text.
 */
#include "care.h"

#include "failure.h"
#include "filestore.h"
#include "inuse.h"
#include "pupillist.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace players {

namespace {
QString named(const QString &name)
{
    return QStringLiteral("\u00ab\u00a0%1\u00a0\u00bb").arg(name);
}

[[noreturn]] void refuse(const QString &text)
{
    throw FileError(text);
}

// Everything a change to one pupil's file needs before it starts: the
// directory's lock, the pupil taken from any window that plays them (or the
// refusal when that cannot be known), and the file as the teacher saw it.
class CareGuard
{
public:
    explicit CareGuard(const SeenPupil &pupil) : lock(pupil.dataDir)
    {
        inCare.emplace(pupil.dataDir, pupil.name);
        // Stamped after the lock and the care are taken: a stamp from before them could already be
        // out of date when the change starts.
        const FileStamp now = stampOf(pupilPath(pupil.dataDir, pupil.name));
        if (!now.exists) {
            // ~CareGuard does not run when its constructor throws, so the pupil is let go here;
            // the lock follows as the members are unwound.
            release();
            refuse(QStringLiteral("Le fichier de %1 n'est plus l\u00e0 : il a \u00e9t\u00e9 "
                                  "renomm\u00e9 ou retir\u00e9 ailleurs depuis l'affichage. Rien "
                                  "n'a \u00e9t\u00e9 chang\u00e9 ; la liste est actualis\u00e9e.")
                       .arg(named(pupil.name)));
        }
        // Compares size, time, device and inode together, so a file swapped for another of the
        // same size and time still differs by its inode.
        if (now != pupil.stamp) {
            release();
            refuse(QStringLiteral("Le fichier de %1 a chang\u00e9 depuis l'affichage (une "
                                  "s\u00e9rie vient peut-\u00eatre d'\u00eatre "
                                  "enregistr\u00e9e). Rien n'a \u00e9t\u00e9 chang\u00e9 ; "
                                  "regardez la liste actualis\u00e9e puis recommencez.")
                       .arg(named(pupil.name)));
        }
    }
    ~CareGuard() { release(); }
    CareGuard(const CareGuard &) = delete;
    CareGuard &operator=(const CareGuard &) = delete;

    // Public because setPupilLevel passes it to replaceFile. Declared before inCare, so it is
    // built first and destroyed last: the pupil is released while the directory is still locked.
    const DirectoryLock lock;

private:
    void release() { inCare.reset(); }
    std::optional<PupilInCare> inCare;
};

// Tells a line of history from a level line, so that repairedLines never drops a result found
// where the level should be.
bool holdsResult(const QByteArray &line)
{
    return line == resultsHeading || line.contains("->");
}
} // namespace

FileStamp stampOf(const QString &path)
{
    struct stat info;
    // A failure of stat for whatever reason gives the default stamp, which CareGuard treats as a
    // file that is gone.
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return {};
    // Seconds are widened before the multiplication; 2 s and 5 ns give 2000000005.
    return {true, qint64(info.st_size),
            qint64(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec, quint64(info.st_dev),
            quint64(info.st_ino)};
}

SeenPupil seePupil(const QString &dataDir, const QString &name)
{
    return {dataDir, name, stampOf(pupilPath(dataDir, name))};
}

QString refusalText(const QString &dataDir, const QString &name, const QString &renamed)
{
    // An empty text means the name is accepted, which is what renamePupil tests. The switch has no
    // default, so a compiler can point out a Refusal without words.
    switch (registrationRefusal(dataDir, name, renamed)) {
    case Refusal::None:
        return {};
    case Refusal::Empty:
    case Refusal::Blank:
        return QStringLiteral("Le nouveau nom est vide.");
    case Refusal::Prompt:
        return QStringLiteral("%1 n'est pas un nom d'\u00e9l\u00e8ve.").arg(named(name));
    case Refusal::Slash:
        return QStringLiteral("Un nom ne peut pas contenir de barre oblique \u00ab\u00a0/\u00a0"
                              "\u00bb.");
    case Refusal::Control:
        return QStringLiteral("Un nom ne peut pas contenir de retour \u00e0 la ligne ni de "
                              "caract\u00e8re invisible.");
    case Refusal::Exists:
        return QStringLiteral("Il y a d\u00e9j\u00e0 un \u00e9l\u00e8ve (ou un fichier) "
                              "nomm\u00e9 %1 dans ce dossier.")
            .arg(named(name));
    case Refusal::LookAlike:
        return QStringLiteral("Le nom %1 se lit comme celui d'un \u00e9l\u00e8ve d\u00e9j\u00e0 "
                              "inscrit.")
            .arg(named(name));
    case Refusal::TooLong:
        return QStringLiteral("Le nom %1 est trop long.").arg(named(name));
    case Refusal::Reserved:
        return QStringLiteral("Le nom %1 est r\u00e9serv\u00e9 par le programme.").arg(named(name));
    }
    return {};
}

void renamePupil(const SeenPupil &pupil, const QString &newName)
{
    const CareGuard guard(pupil);
    // Checked under the lock: another machine may have just registered it.
    if (const QString why = refusalText(pupil.dataDir, newName, pupil.name); !why.isEmpty())
        refuse(why);
    const QString from = pupilPath(pupil.dataDir, pupil.name);
    const QString to = pupilPath(pupil.dataDir, newName);
    // rename(2) replaces an existing target without an error, so the check above, made under the
    // same lock, is what protects another pupil's file.
    if (::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0)
        fail(QStringLiteral("Impossible de renommer le fichier"), from, qt_error_string(errno));
}

void setPupilLevel(const SeenPupil &pupil, qint32 level)
{
    // Checked before the guard, so a level out of range is refused without taking the lock.
    if (level < 1 || level > 16)
        refuse(QStringLiteral("Le niveau va de 1 \u00e0 16."));
    const CareGuard guard(pupil);
    const QString path = pupilPath(pupil.dataDir, pupil.name);
    replaceFile(guard.lock, path, {joinLines(repairedLines(readLines(path), level))});
}

void removePupil(const SeenPupil &pupil)
{
    const CareGuard guard(pupil);
    // The trash of the account lies under its data folder, which a fresh
    // account may not have yet.
    QDir().mkpath(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
    QFile file(pupilPath(pupil.dataDir, pupil.name));
    // Both values go in through one arg call, so a name containing %2 is not itself filled in.
    if (!file.moveToTrash())
        refuse(QStringLiteral("Le fichier de %1 n'a pas pu \u00eatre mis \u00e0 la corbeille "
                              "(%2). Il reste \u00e0 sa place.")
                   .arg(named(pupil.name), file.errorString()));
}

Lines repairedLines(const Lines &lines, qint32 level)
{
    Lines repaired{levelHeading, QByteArray::number(level), resultsHeading};
    qsizetype from = 0;
    // With the level heading, "abc" and the results heading, from goes 1, 2, then 3, and the
    // history follows. If the second line is "3->4", from stays at 1 and that line is kept.
    // Without a level heading nothing is taken for a level, and an empty file yields just the
    // three new lines.
    if (!lines.isEmpty() && lines[0] == levelHeading) {
        from = 1;
        if (lines.size() > 1 && !holdsResult(lines[1]))
            from = 2; // the old level line, readable or not
    }
    // Skips the old results heading, since repaired already has one.
    if (from < lines.size() && lines[from] == resultsHeading)
        ++from;
    repaired += lines.mid(from);
    return repaired;
}

} // namespace players
