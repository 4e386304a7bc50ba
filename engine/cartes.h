// SPDX-FileCopyrightText: 2026-2027 Tivrel
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/gamestate.h"

#include <array>
#include <optional>

using Carte = std::array<qint32, 3>;

// The fixed problem table, numbered from 1: the values of the three cards.
inline constexpr std::array<Carte, 38> cartes = {{
    {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {2, 0, 0}, {0, 2, 0}, {2, 1, 0}, {1, 2, 0}, {2, 2, 0},
    {3, 0, 0}, {0, 3, 0}, {3, 1, 0}, {1, 3, 0}, {3, 2, 0}, {2, 3, 0}, {4, 0, 0}, {0, 4, 0},
    {4, 1, 0}, {1, 4, 0}, {5, 0, 0}, {0, 5, 0}, {3, 3, 0}, {4, 2, 0}, {2, 4, 0}, {5, 1, 0},
    {1, 5, 0}, {4, 3, 0}, {3, 4, 0}, {5, 2, 0}, {2, 5, 0}, {4, 4, 0}, {5, 3, 0}, {3, 5, 0},
    {5, 4, 0}, {4, 5, 0}, {5, 5, 0}, {1, 1, 1}, {2, 1, 1}, {1, 2, 1},
}};

// Entry n of cartes, n from 1 to 38.
const Carte &carte(qint32 n);

struct LevelRange
{
    qint32 mini;
    qint32 maxi;
};

// The range of problem numbers of a level 1..16; none for any other level.
std::optional<LevelRange> levelRange(qint32 niveau);

// Settles palier, mini and maxi for the current niveau (bringing a level
// above 16 back to 16); a level of 0 or below keeps the previous range.
void settleLevel(GameState &s);
