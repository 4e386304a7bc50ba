// SPDX-FileCopyrightText: 2026-2027 Tivrel
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "players/invisible.h"

#include <QString>

// Which characters a pupil's name may hold, and how a name reads on screen.
// Registration and the class report share these lists.
namespace players {

// Characters with no place in a name: control characters (a line end breaks
// the list and the file shown, an escape sequence a terminal), line and
// paragraph separators, and the marks that reorder text around them.
bool breaksName(char32_t c);

// Unicode's default-ignorable code points: characters that show nothing by
// themselves, such as the zero-width space, the joiners, the soft hyphen,
// the variation selectors, the tags and the Hangul fillers.
bool isDefaultIgnorable(char32_t c);

// Characters that show as a blank: Unicode's white space, the braille blank
// and the Hangul fillers.
bool isBlank(char32_t c);

// Characters a reader cannot see, or cannot tell from a plain space: those
// of the three lists above, the plain space aside.
bool isHidden(char32_t c);

// How a name reads: without the characters that show nothing, every blank a
// plain space, no blanks around, in one Unicode form (NFC). Names that read
// alike are one pupil to whoever reads the list; a name that reads as
// nothing shows nothing.
QString readAs(const QString &name);

// A name as the messages quote it: between French quotes, with the
// no-break spaces that keep them on its line.
inline QString quotedName(const QString &name)
{
    return QStringLiteral("«") + noBreakSpace + name + noBreakSpace + u'»';
}

} // namespace players
