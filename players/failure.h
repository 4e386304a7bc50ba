// SPDX-FileCopyrightText: 2026-2027 Tivrel
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/errors.h"

#include <QDir>
#include <QString>

// The wording of the file errors the error report shows.
namespace players {

inline QString quoted(const QString &path)
{
    return QStringLiteral("« %1 »").arg(QDir::toNativeSeparators(path));
}

// The system's description of an error number, in French where the system
// has the French texts, else in its own default language. Every text of a
// system error that the program shows comes from here.
QString systemError(int errorNumber);

[[noreturn]] inline void fail(const QString &what, const QString &path, const QString &why)
{
    throw FileError(QStringLiteral("%1 %2 : %3").arg(what, quoted(path), why));
}

[[noreturn]] inline void fail(const QString &what, const QString &path, int errorNumber)
{
    fail(what, path, systemError(errorNumber));
}

} // namespace players
