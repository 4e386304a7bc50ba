// SPDX-FileCopyrightText: 2026-2027 Tivrel
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/gamestate.h"

#include <functional>

// Returns an integer uniformly from 0 to bound - 1 (bound > 0).
using RandomDraw = std::function<quint32(quint32 bound)>;

// Draws the next problem number: (R + tictac) mod maxi with R below maxi + 1,
// redrawn until it is at least mini and none of the last four problems.
qint32 drawProblem(const GameState &s, const RandomDraw &random);

// Moves the history on by one problem: deja4 becomes numero.
void pushHistory(GameState &s);
