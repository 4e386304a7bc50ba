// SPDX-FileCopyrightText: 2026-2027 Tivrel
// SPDX-License-Identifier: GPL-3.0-or-later
#include "players/home.h"

#include "players/failure.h"

#include <QDir>
#include <QFileInfo>

#include <pwd.h>
#include <unistd.h>

namespace players {

namespace {
QString accountHome()
{
    // The record belongs to the C library and a later lookup may overwrite it, so its path is
    // decoded into a QString of its own before returning.
    const passwd *account = ::getpwuid(::getuid());
    return account && account->pw_dir ? QFile::decodeName(account->pw_dir) : QString();
}
} // namespace

QString homeDirectory(const QProcessEnvironment &environment)
{
    QString home = environment.value(QStringLiteral("HOME"));
    if (home.isEmpty())
        home = accountHome();
    // An unknown home stays empty: with a slash added it would read as the root directory, and
    // makeDataDirectory would no longer refuse it.
    if (!home.isEmpty() && !home.endsWith(u'/'))
        home += u'/';
    return home;
}

QString dataDirectory(const QString &home)
{
    // Since cleanPath folds doubled separators and drops a trailing one, a home with or without
    // its final slash gives the same result, and the slash is put back afterwards.
    return QDir::cleanPath(home + u'/' + QString::fromUtf16(dataSubPath)) + u'/';
}

void makeDataDirectory(const QString &home)
{
    const QString cannotMake = QStringLiteral("Impossible de créer le dossier des élèves");
    if (home.isEmpty())
        throw FileError(cannotMake + QStringLiteral(" : le dossier personnel est inconnu (HOME "
                                                    "n'est pas défini et le compte n'en a "
                                                    "pas)"));
    // Checked before mkpath, which makes every missing parent and so would make the home directory
    // too.
    const QFileInfo info(QDir::cleanPath(home));
    if (!info.exists())
        fail(cannotMake, dataDirectory(home),
             QStringLiteral("le dossier personnel %1 n'existe pas").arg(quoted(home)));
    if (!info.isDir())
        fail(cannotMake, dataDirectory(home),
             QStringLiteral("%1 n'est pas un dossier").arg(quoted(home)));
    QDir().mkpath(dataDirectory(home));
}

} // namespace players
