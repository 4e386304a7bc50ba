// SPDX-FileCopyrightText: 2026-2027 Tivrel
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace players {

struct DirectoryListing
{
    QStringList pupils;      // entries that are not directories, in listing order
    QStringList directories; // entries that are directories
    // Entries that are not directories and whose names are not UTF-8: no
    // QString names them, so the window cannot list them, but they are there.
    QList<QByteArray> undecodable;
};

// Every entry of the data directory, dot-files included, split into pupils
// and directories; a link counts as what it leads to, and one that leads
// nowhere is skipped. An unreadable or missing directory gives an empty
// listing.
DirectoryListing listDataDirectory(const QString &dataDir);

// Sorts names as a French reader expects: case ignored, accented letters
// beside their base letters.
void sortNames(QStringList &names);

enum class Refusal {
    None,
    Empty,
    Blank, // nothing visible in it: blanks and invisible characters only
    Prompt,
    Slash,
    Control, // a control character: a line end, a tab, a direction override
    Exists,
    LookAlike, // reads like an existing name: in another Unicode form, with
               // blanks around, other blanks, or invisible characters in it
    TooLong,
    Reserved
};

inline constexpr char16_t registrationPrompt[] = u"Inscrire nouveau joueur ici.";

// Why registration refuses a name typed for a new pupil, if it does; the
// checks run in this order. A pupil being renamed gives up the name it has:
// that entry is no look-alike of its new name ("Léa " mended to "Léa").
Refusal registrationRefusal(const QString &dataDir, const QString &name,
                            const QString &renamed = {});

} // namespace players
