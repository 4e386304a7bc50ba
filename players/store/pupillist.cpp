// SPDX-FileCopyrightText: 2026-2027 Tivrel
// SPDX-License-Identifier: GPL-3.0-or-later
#include "players/store/pupillist.h"

#include "players/detail.h"

#include "players/characters.h"
#include "players/store/pupilfile.h"

#include <QCollator>
#include <QFile>
#include <QLocale>
#include <QScopeGuard>
#include <QStringDecoder>
#include <algorithm>
#include <optional>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

namespace players {

namespace {
// What an entry is; Unreadable when its details cannot be read, as for a
// link that leads nowhere.
enum class EntryKind { Directory, Other, Unreadable };

// Every entry of a directory by its raw name, with what it is; a link counts
// as what it leads to. The one listing of a data directory: Qt's cannot name
// the entries whose names are not UTF-8.
template <class Visit> void forEachEntry(const QString &dir, Visit visit)
{
    DIR *d = ::opendir(QFile::encodeName(dir).constData());
    if (!d)
        return;
    const auto closing = qScopeGuard([d] { ::closedir(d); });
    while (const dirent *entry = ::readdir(d)) {
        struct stat st;
        const bool found = ::fstatat(::dirfd(d), entry->d_name, &st, 0) == 0;
        visit(QByteArray(entry->d_name), !found                ? EntryKind::Unreadable
                                         : S_ISDIR(st.st_mode) ? EntryKind::Directory
                                                               : EntryKind::Other);
    }
}

// The name a QString can hold, when the bytes are UTF-8.
std::optional<QString> decoded(const QByteArray &bytes)
{
    // A byte-order mark at the start is part of the name.
    QStringDecoder utf8(QStringDecoder::Utf8,
                        QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    const QString name = utf8(bytes);
    if (utf8.hasError())
        return std::nullopt;
    return name;
}

// Whether an entry of the data directory, other than the one left out,
// reads like the name.
bool looksTaken(const QString &dataDir, const QString &name, const QString &leftOut)
{
    const QString key = readAs(name);
    bool taken = false;
    forEachEntry(dataDir, [&](const QByteArray &bytes, EntryKind) {
        const auto entry = decoded(bytes);
        if (entry && *entry != u"." && *entry != u".." && *entry != leftOut &&
            readAs(*entry) == key)
            taken = true;
    });
    return taken;
}
} // namespace

DirectoryListing listDataDirectory(const QString &dataDir)
{
    DirectoryListing listing;
    forEachEntry(dataDir, [&](const QByteArray &bytes, EntryKind kind) {
        if (kind == EntryKind::Unreadable)
            return;
        const auto name = decoded(bytes);
        if (kind == EntryKind::Directory) {
            if (name)
                listing.directories.append(*name);
        } else if (name) {
            listing.pupils.append(*name);
        } else {
            listing.undecodable.append(bytes);
        }
    });
    return listing;
}

void sortNames(QStringList &names)
{
    QCollator collator{QLocale(QLocale::French, QLocale::France)};
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    collator.setNumericMode(false);
    std::stable_sort(names.begin(), names.end(), [&](const QString &a, const QString &b) {
        const int order = collator.compare(a, b);
        return order != 0 ? order < 0 : a < b;
    });
}

Refusal registrationRefusal(const QString &dataDir, const QString &name, const QString &renamed)
{
    if (name.isEmpty())
        return Refusal::Empty;
    if (readAs(name).isEmpty())
        return Refusal::Blank;
    if (name == registrationPrompt)
        return Refusal::Prompt;
    // No file name can hold a slash or a NUL.
    if (name.contains(u'/') || name.contains(QChar(0)))
        return Refusal::Slash;
    const QList<uint> characters = name.toUcs4();
    if (std::any_of(characters.begin(), characters.end(), breaksName))
        return Refusal::Control;
    if (entryExists(dataDir, name))
        return Refusal::Exists;
    if (looksTaken(dataDir, name, renamed))
        return Refusal::LookAlike;
    // Results are never saved for "null" (the name of nobody), and a path
    // past the file store's limit could not be written on every system. The
    // bytes counted are the file system's: toUtf8() writes a lone surrogate
    // shorter than the file name holds it.
    if (QFile::encodeName(pupilPath(dataDir, name)).size() > maxPathBytes)
        return Refusal::TooLong;
    // A file in the place of the lock or detail folder would stop every
    // recording, or every detail.
    if (name == u"null" || name == lockDirectory || name == detailDirectory)
        return Refusal::Reserved;
    return Refusal::None;
}

} // namespace players
