// SPDX-FileCopyrightText: 2026-2027 Tivrel
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "players/store.h"

#include <QString>

namespace players {

// Every entry of the data directory, dot-files included, split into pupils
// and directories; a link counts as what it leads to, and one that leads
// nowhere is skipped. An unreadable or missing directory gives an empty
// listing.
DirectoryListing listDataDirectory(const QString &dataDir);

// Why registration refuses a name typed for a new pupil, if it does; the
// checks run in this order. A pupil being renamed gives up the name it has:
// that entry is no look-alike of its new name ("Léa " mended to "Léa").
Refusal registrationRefusal(const QString &dataDir, const QString &name,
                            const QString &renamed = {});

} // namespace players
