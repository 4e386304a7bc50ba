// SPDX-FileCopyrightText: 2026-2027 Tivrel
// SPDX-License-Identifier: GPL-3.0-or-later
#include "players/store/care.h"

#include "engine/rules.h"
#include "players/characters.h"
#include "players/detail.h"
#include "players/failure.h"
#include "players/invisible.h"
#include "players/merge.h"
#include "players/store/filestore.h"
#include "players/store/inuse.h"
#include "players/store/move.h"
#include "players/store/pupilfile.h"
#include "players/store/pupillist.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <optional>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace players {

namespace {
[[noreturn]] void refuse(const QString &text)
{
    throw FileError(text);
}

// The pupil's file by its own bytes.
QByteArray fileOf(const SeenPupil &pupil)
{
    return QFile::encodeName(pupil.dataDir) +
           (pupil.fileName.isEmpty() ? QFile::encodeName(pupil.name) : pupil.fileName);
}

// The file's own name, without its folder.
QByteArray ownName(const SeenPupil &pupil)
{
    return pupil.fileName.isEmpty() ? QFile::encodeName(pupil.name) : pupil.fileName;
}

// Whether no QString names the file, its name not being UTF-8.
bool nameIsNotText(const SeenPupil &pupil)
{
    return !pupil.fileName.isEmpty() && pupil.fileName != QFile::encodeName(pupil.name);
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
        const std::optional<FileIdentity> now = identityAt(fileOf(pupil));
        if (!now) {
            release();
            refuse(QStringLiteral("Le fichier de %1 n'est plus là : il a été "
                                  "renommé ou retiré ailleurs depuis l'affichage. Rien "
                                  "n'a été changé ; la liste est actualisée.")
                       .arg(quotedName(pupil.name)));
        }
        if (now != pupil.identity) {
            release();
            refuse(QStringLiteral("Le fichier de %1 a changé depuis l'affichage (une "
                                  "série vient peut-être d'être "
                                  "enregistrée). Rien n'a été changé ; "
                                  "regardez la liste actualisée puis recommencez.")
                       .arg(quotedName(pupil.name)));
        }
    }
    ~CareGuard() { release(); }
    CareGuard(const CareGuard &) = delete;
    CareGuard &operator=(const CareGuard &) = delete;

    const DirectoryLock lock;

private:
    void release() { inCare.reset(); }
    std::optional<PupilInCare> inCare;
};

bool holdsResult(const QByteArray &line)
{
    return line == resultsHeading || line.contains("->");
}

// Care changes only a pupil's own file: a regular file of the class folder.
// A link that another account planted there, or one that leads out of the
// folder, would have the teacher rewrite or move a file never chosen (the
// teacher's own notes); a pipe or a device is nobody's file.
void checkOwnFile(const SeenPupil &pupil)
{
    const QString path = pupilPath(pupil.dataDir, pupil.name);
    const QByteArray encoded = QFile::encodeName(path);
    struct stat entry;
    if (::lstat(encoded.constData(), &entry) != 0)
        fail(QStringLiteral("Impossible de lire le fichier"), path, errno);
    if (S_ISLNK(entry.st_mode)) {
        if (entry.st_uid != ::geteuid())
            refuse(QStringLiteral("Le fichier de %1 est un lien fait par un autre compte. Rien "
                                  "n'a été changé : seuls les fichiers d'élèves du dossier "
                                  "sont modifiés.")
                       .arg(quotedName(pupil.name)));
        const QString target = QFileInfo(path).canonicalFilePath();
        if (target.isEmpty() ||
            QFileInfo(target).path() != QFileInfo(pupil.dataDir).canonicalFilePath())
            refuse(QStringLiteral("Le fichier de %1 est un lien vers %2, hors du dossier de la "
                                  "classe. Rien n'a été changé.")
                       .arg(quotedName(pupil.name), quoted(QFileInfo(path).symLinkTarget())));
    }
    struct stat file;
    if (::stat(encoded.constData(), &file) != 0 || !S_ISREG(file.st_mode))
        refuse(QStringLiteral("%1 n'est pas un fichier ordinaire (un tube, un dossier ou un "
                              "périphérique). Rien n'a été changé.")
                   .arg(quotedName(pupil.name)));
}

QString takenText(const QString &name)
{
    return QStringLiteral("Il y a déjà un élève (ou un fichier) "
                          "nommé %1 dans ce dossier.")
        .arg(quotedName(name));
}
} // namespace

SeenPupil seePupil(const QString &dataDir, const QString &name, const QByteArray &fileName)
{
    SeenPupil seen{dataDir, name, {}, fileName};
    seen.identity = identityAt(fileOf(seen));
    return seen;
}

QString refusalText(const QString &dataDir, const QString &name, const QString &renamed)
{
    switch (registrationRefusal(dataDir, name, renamed)) {
    case Refusal::None:
        return {};
    case Refusal::Empty:
    case Refusal::Blank:
        return QStringLiteral("Le nouveau nom est vide.");
    case Refusal::Prompt:
        return QStringLiteral("%1 n'est pas un nom d'élève.").arg(quotedName(name));
    case Refusal::Slash:
        return QStringLiteral("Un nom ne peut pas contenir de barre oblique %1.")
            .arg(quotedName(QStringLiteral("/")));
    case Refusal::Control:
        return QStringLiteral("Un nom ne peut pas contenir de retour à la ligne ni de "
                              "caractère invisible.");
    case Refusal::Exists:
        return takenText(name);
    case Refusal::LookAlike:
        return QStringLiteral("Le nom %1 se lit comme celui d'un élève déjà "
                              "inscrit.")
            .arg(quotedName(name));
    case Refusal::TooLong:
        return QStringLiteral("Le nom %1 est trop long.").arg(quotedName(name));
    case Refusal::Reserved:
        return QStringLiteral("Le nom %1 est réservé par le programme.").arg(quotedName(name));
    }
    return {};
}

void renamePupil(const SeenPupil &pupil, const QString &newName)
{
    const CareGuard guard(pupil);
    checkOwnFile(pupil);
    // Checked under the lock: another machine may have just registered it.
    if (const QString why = refusalText(pupil.dataDir, newName, pupil.name); !why.isEmpty())
        refuse(why);
    const QString from = pupilPath(pupil.dataDir, pupil.name);
    const QString to = pupilPath(pupil.dataDir, newName);
    // Even so, a network folder's lock may not reach the other machine: the
    // rename fails rather than replace a file made in the meantime.
    if (const int error = moveWithoutReplacing(fileOf(pupil), QFile::encodeName(to))) {
        if (error == EEXIST)
            refuse(takenText(newName) + QStringLiteral(" Rien n'a été changé."));
        fail(QStringLiteral("Impossible de renommer le fichier"), from, error);
    }
    moveDetail(pupil.dataDir, ownName(pupil), QFile::encodeName(newName));
}

void setPupilLevel(const SeenPupil &pupil, qint32 level)
{
    if (level < 1 || level > levelCount)
        refuse(QStringLiteral("Le niveau va de 1 à %1.").arg(levelCount));
    // Such a file is not read either: the level it holds is not known.
    if (nameIsNotText(pupil))
        refuse(QStringLiteral("Le nom du fichier de %1 n'est pas en UTF-8 : renommez d'abord "
                              "l'élève. Rien n'a été changé.")
                   .arg(quotedName(pupil.name)));
    const CareGuard guard(pupil);
    checkOwnFile(pupil);
    const QString path = pupilPath(pupil.dataDir, pupil.name);
    // Put in place only over the file read here: on a folder whose lock
    // holds on one computer alone, another may write it meanwhile.
    const Original original = readOriginal(path);
    if (!original.identity)
        readFile(path); // gone since the check: says why
    const QByteArray bytes = joinLines(repairedLines(splitLines(original.bytes), level));
    // A file past the size the reader takes could never be read again.
    if (bytes.size() > maxPupilFileBytes)
        refuse(QStringLiteral("Le fichier de %1 dépasserait la taille d'un fichier "
                              "d'élève (%2 Mo). Rien n'a été changé.")
                   .arg(quotedName(pupil.name))
                   .arg(maxPupilFileBytes / (1024 * 1024)));
    replaceFile(guard.lock, path, original, {bytes});
}

void removePupil(const SeenPupil &pupil)
{
    const CareGuard guard(pupil);
    checkOwnFile(pupil);
    try {
        moveToTrash(fileOf(pupil));
    } catch (const FileError &e) {
        refuse(QStringLiteral("Le fichier de %1 n'a pas pu être mis à la corbeille "
                              "(%2). Il reste à sa place.")
                   .arg(quotedName(pupil.name), e.message()));
    }
    trashDetail(pupil.dataDir, ownName(pupil));
}

RepairProposal proposeRepair(const SeenPupil &pupil)
{
    checkOwnFile(pupil);
    RepairProposal proposal;
    proposal.lines = repairedLines(readLines(pupilPath(pupil.dataDir, pupil.name)), 1);
    const QList<Series> series = historyOf(proposal.lines).series;
    if (!series.isEmpty()) {
        // The level stored after a series is one more when it earned it; a
        // pupil who wins at 16 plays on at 16.
        proposal.level = qBound(1, levelAfter(series.last()), levelCount);
        proposal.fromSeries = true;
    }
    proposal.lines[1] = QByteArray::number(proposal.level);
    return proposal;
}

Lines repairedLines(const Lines &lines, qint32 level)
{
    Lines repaired{levelHeading, QByteArray::number(level), resultsHeading};
    qsizetype from = 0;
    // A byte-order mark before the heading is no part of it: the pupils'
    // program reads the level on the second line, whatever the first holds.
    if (!lines.isEmpty() &&
        (lines[0] == levelHeading || lines[0] == byteOrderMarkBytes + QByteArray(levelHeading))) {
        from = 1;
        if (lines.size() > 1 && !holdsResult(lines[1]))
            from = 2; // the old level line, readable or not
    }
    if (from < lines.size() && lines[from] == resultsHeading)
        ++from;
    repaired += lines.mid(from);
    return repaired;
}

bool reunitePupil(const QString &dataDir, const QString &name, const QList<PupilRead> &others)
{
    const DirectoryLock lock(dataDir);
    const PupilInCare inCare(dataDir, name);
    const QString path = pupilPath(dataDir, name);
    const SeenPupil pupil = seePupil(dataDir, name);
    QList<PupilRead> files;
    Original original;
    if (pupil.identity) {
        checkOwnFile(pupil);
        original = readOriginal(path);
        if (!original.identity)
            readFile(path); // gone since the check: says why
        files.append({name, *original.identity, original.bytes, FileLines(original.bytes)});
    } else if (const QString why = refusalText(dataDir, name, {}); !why.isEmpty()) {
        refuse(why + QStringLiteral(" Rien n'a été réuni."));
    }
    files += others;
    const MergedHistory merged = mergeHistories(files);
    Lines lines{levelHeading, QByteArray::number(merged.niveau.value_or(1)), resultsHeading};
    lines += merged.lines;
    const QByteArray bytes = joinLines(lines);
    if (pupil.identity && bytes == original.bytes)
        return false;
    if (bytes.size() > maxPupilFileBytes)
        refuse(QStringLiteral("Le fichier réuni de %1 dépasserait la taille d'un fichier "
                              "d'élève. Rien n'a été changé.")
                   .arg(quotedName(name)));
    if (pupil.identity)
        replaceFile(lock, path, original, {bytes});
    else
        createFile(lock, path, bytes);
    return true;
}

} // namespace players
