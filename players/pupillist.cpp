#include "pupillist.h"

#include "pupilfile.h"

#include <QCollator>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <algorithm>

namespace players {

DirectoryListing listDataDirectory(const QString &dataDir)
{
    DirectoryListing listing;
    QDirIterator it(dataDir, QDir::AllEntries | QDir::Hidden | QDir::System);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        if (info.isSymLink() && !info.exists())
            continue;
        (info.isDir() ? listing.directories : listing.pupils).append(info.fileName());
    }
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

Refusal registrationRefusal(const QString &dataDir, const QString &name)
{
    if (name.isEmpty())
        return Refusal::Empty;
    if (name == u" ")
        return Refusal::Blank;
    if (name == registrationPrompt)
        return Refusal::Prompt;
    // No file name can hold a slash or a NUL.
    if (name.contains(u'/') || name.contains(QChar(0)))
        return Refusal::Slash;
    if (entryExists(dataDir, name))
        return Refusal::Exists;
    // Results are never saved for "null" (the name of nobody), and a path
    // past the file store's limit could not be written on every system. The
    // bytes counted are the file system's: toUtf8() writes a lone surrogate
    // shorter than the file name holds it.
    if (QFile::encodeName(pupilPath(dataDir, name)).size() > maxPathBytes)
        return Refusal::TooLong;
    // A file in the place of the lock directory would stop every recording.
    if (name == u"null" || name == lockDirectory)
        return Refusal::Reserved;
    return Refusal::None;
}

} // namespace players
