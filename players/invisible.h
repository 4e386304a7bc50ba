// SPDX-FileCopyrightText: 2026-2027 Tivrel
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QChar>

// The invisible characters that the program writes or looks for, named: in
// a text, none can be told from a space, or from nothing, by reading it.
namespace players {

// Keeps French punctuation on the line of the word beside it: « Léa »,
// "Niveau : 4".
inline constexpr QChar noBreakSpace = u'\u00a0';
// The narrower one, before ";", "!" and "?".
inline constexpr QChar narrowNoBreakSpace = u'\u202f';
// What tells a spreadsheet that a CSV file is UTF-8, and what some editors
// put before a file's first line; as a character and as UTF-8 bytes.
inline constexpr QChar byteOrderMark = u'\ufeff';
inline constexpr char byteOrderMarkBytes[] = "\xef\xbb\xbf";

} // namespace players

// The same two spaces inside a string literal of any kind, where a text is
// written whole: QStringLiteral("Niveau" NO_BREAK_SPACE ": 4").
#define NO_BREAK_SPACE "\u00a0"
#define NARROW_NO_BREAK_SPACE "\u202f"
