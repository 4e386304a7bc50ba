#pragma once

#include "errors.h"

#include <QDir>
#include <QString>

// The wording of the file errors the error report shows.
namespace players {

inline QString quoted(const QString &path)
{
    return QStringLiteral("\u00ab %1 \u00bb").arg(QDir::toNativeSeparators(path));
}

[[noreturn]] inline void fail(const QString &what, const QString &path, const QString &why)
{
    throw FileError(QStringLiteral("%1 %2 : %3").arg(what, quoted(path), why));
}

} // namespace players
