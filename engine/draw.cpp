// SPDX-FileCopyrightText: 2026-2027 Tivrel
// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/draw.h"

qint32 drawProblem(const GameState &s, const RandomDraw &random)
{
    const qint64 modulus = s.maxi;
    // Ends only if some number from mini to maxi - 1 is outside the history; level 1 offers 1 to
    // 7, which leaves at least three.
    for (;;) {
        const qint64 r = random(quint32(modulus + 1));
        const auto n = qint32((r + s.tictac) % modulus);
        if (n >= s.mini && n != s.deja1 && n != s.deja2 && n != s.deja3 && n != s.deja4)
            return n;
    }
}

void pushHistory(GameState &s)
{
    // Oldest first: in the reverse order numero would spread to all four.
    s.deja1 = s.deja2;
    s.deja2 = s.deja3;
    s.deja3 = s.deja4;
    s.deja4 = s.numero;
}
