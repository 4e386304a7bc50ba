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

namespace {
// Characters that have no place in a name: control characters (a line end
// breaks the list and the file shown, an escape sequence a terminal), line
// and paragraph separators, and the marks that reorder text around them.
bool isControl(char32_t c)
{
    switch (QChar::category(c)) {
    case QChar::Other_Control:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
        return true;
    default:
        break;
    }
    switch (QChar::direction(c)) {
    case QChar::DirLRE:
    case QChar::DirLRO:
    case QChar::DirRLE:
    case QChar::DirRLO:
    case QChar::DirPDF:
    case QChar::DirLRI:
    case QChar::DirRLI:
    case QChar::DirFSI:
    case QChar::DirPDI:
        return true;
    default:
        // The invisible marks of direction.
        return c == 0x200E || c == 0x200F || c == 0x061C;
    }
}

// How a name reads: the same letters typed or copied in another Unicode
// form, or with blanks around them, read the same.
QString readAs(const QString &name)
{
    return name.trimmed().normalized(QString::NormalizationForm_C);
}

// Whether an entry of the data directory reads like the name.
bool looksTaken(const QString &dataDir, const QString &name)
{
    const QString key = readAs(name);
    QDirIterator it(dataDir, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        it.next();
        if (readAs(it.fileName()) == key)
            return true;
    }
    return false;
}
} // namespace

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
    const QList<uint> characters = name.toUcs4();
    if (std::any_of(characters.begin(), characters.end(), isControl))
        return Refusal::Control;
    if (entryExists(dataDir, name))
        return Refusal::Exists;
    if (looksTaken(dataDir, name))
        return Refusal::LookAlike;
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
