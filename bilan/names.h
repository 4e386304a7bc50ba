// SPDX-FileCopyrightText: 2026-2027 Tivrel
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

// Names as a terminal, a spreadsheet or a page can show them safely: a file
// name may hold any byte but "/", escape sequences and direction overrides
// included.
namespace bilan {

// What a reader could not see or tell apart in a name (control characters,
// marks that reorder text, invisible characters, blanks other than the
// space), written as \x1B, \u202E or \u00A0.
QString escaped(const QString &text);

// A file name's bytes: valid UTF-8 as text (escaped as above), any other
// byte as \xFF.
QString escapedBytes(const QByteArray &bytes);

} // namespace bilan
