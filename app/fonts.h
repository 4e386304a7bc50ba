// SPDX-FileCopyrightText: 2026-2027 Tivrel
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The window's layout names fonts of another desktop (Geneva, Futura, Monaco,
// Ubuntu) and UnBatang, which a Debian desktop may lack. resources/fonts.conf,
// built into the program, tells fontconfig which installed faces stand in for
// them.
//
// Adds those rules to fontconfig's configuration. Call it before the first
// font is matched. Returns false, and changes nothing, when fontconfig
// refuses them.
bool loadFontSubstitutes();
