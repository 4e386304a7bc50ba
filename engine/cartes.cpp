// SPDX-FileCopyrightText: 2026-2027 Tivrel
// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/cartes.h"

#include "engine/rules.h"

#include <cassert>

const Carte &carte(qint32 n)
{
    assert(n >= 1 && n <= qint32(cartes.size()));
    return cartes[size_t(n - 1)];
}

std::optional<LevelRange> levelRange(qint32 niveau)
{
    // Levels 9..16 repeat the ranges of 1..8 with a third card.
    static constexpr LevelRange ranges[levelCount / 2] = {{1, 8},   {4, 12},  {7, 20},  {10, 25},
                                                          {12, 29}, {16, 32}, {20, 35}, {4, 35}};
    if (niveau < 1 || niveau > levelCount)
        return std::nullopt;
    // Level 11 gives (11 - 1) % 8 = 2, so it draws from 7 to 20 as level 3 does.
    return ranges[(niveau - 1) % (levelCount / 2)];
}

void settleLevel(GameState &s)
{
    s.palier = 1;
    // Must come before the lookup: a win at level 16 leaves niveau at 17, for which levelRange
    // gives nothing, and mini and maxi would keep their old values.
    if (s.niveau > levelCount)
        s.niveau = levelCount;
    if (const auto range = levelRange(s.niveau)) {
        s.mini = range->mini;
        s.maxi = range->maxi;
    }
    if (s.niveau > levelCount / 2)
        s.palier = 2;
}
