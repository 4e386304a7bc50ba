// SPDX-FileCopyrightText: 2026-2027 Tivrel
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>

// Moving a pupil's file without ever replacing another: to a new name in
// its folder, or to the account's trash.
namespace players {

// How an entry is moved. The kernel refuses in one step to replace
// anything; a file system that does not offer that (some network and FUSE
// ones) gets a second link at the new name, which fails where anything has
// that name, then loses the old one.
enum class MoveWay { Kernel, LinkThenUnlink };

// Moves the entry at from (a link itself, not what it leads to) to to,
// unless something is at to, even an entry made a moment ago. Returns 0, or
// the error number: EEXIST when the name is taken. The kernel's way falls
// back to the other where the file system refuses it.
// Paths are the entries' own bytes: a name need not be UTF-8.
int moveWithoutReplacing(const QByteArray &from, const QByteArray &to,
                         MoveWay way = MoveWay::Kernel);

// Moves the entry at path to the account's trash, as desktops keep it, so
// that it can be restored from there: its record (where it came from, when)
// is written whole first, then the entry is moved beside it. When the trash
// cannot record or take it, the entry stays where it was and FileError is
// thrown, its message the reason alone, in French, for the caller to say
// which file it was.
void moveToTrash(const QByteArray &path);

} // namespace players
