// SPDX-FileCopyrightText: 2026-2027 Tivrel
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// Why a folder the teacher named cannot be read, and what to do about it.
namespace bilan {

// "le dossier « X » ne peut pas être lu : <the system's reason>", and, when
// what stops this account is a folder another account owns (a home made
// 0700), the administrator's one-line fix: a read ACL for this account on
// the pupils' folders (with the default ACL that new files inherit), or the
// report opened from that account.
QString unreadableFolderNote(const QString &dir);

} // namespace bilan
