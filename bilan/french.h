// SPDX-FileCopyrightText: 2026-2027 Tivrel
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace bilan {

// French text as it is printed: a no-break space before ":" and inside
// « », a narrow no-break space before ";", "!" and "?" after a word, so
// that no line ever begins with the sign. Only plain spaces change, so it
// may be called twice. Every text the report writes for the teacher goes
// through it: the terminal, the CSV, the PDF, the messages.
QString french(QString text);

} // namespace bilan
