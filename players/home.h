// SPDX-FileCopyrightText: 2026-2027 Tivrel
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QProcessEnvironment>
#include <QString>

namespace players {

// Where the pupils' files live below the home directory.
inline constexpr char16_t dataSubPath[] = u"Apps_Tivrel/Eleves/ZEKO1";

// The home directory, ending with "/": HOME when it is set and not empty,
// else the account's home in the password database; empty when neither
// names one. Never a shared directory such as /tmp, where another account
// could make the data directory first and then read or feed it. The program
// looks it up once, at its start, and hands it to the window.
QString
homeDirectory(const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment());

// The data directory of a home directory, with single separators and
// ending with "/".
QString dataDirectory(const QString &home);

// Makes the data directory and its missing parents below the home
// directory. The home directory itself is never made: when it is unknown,
// missing or no directory, throws FileError naming it. Any other failure is
// left for the listing to find nothing and the first write to report.
void makeDataDirectory(const QString &home);

} // namespace players
