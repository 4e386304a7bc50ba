// SPDX-FileCopyrightText: 2026-2027 Tivrel
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QImage>

// Every picture of the game, drawn with QPainter. The `scale` arguments are
// 1 for normal screens and 2 for high-DPI screens; the drawing is done at the
// final size rather than enlarged afterwards.
namespace artwork {

// The four covers laid over a card. They share the same yellow-green frame
// and differ only inside it.
enum class Cover {
    Closed,    // opaque: the card is hidden
    Open,      // transparent: the card is fully visible
    Pane,      // tinted glass, the dots show through faintly
    LightPane, // whitish glass, the dots show through clearly
};

// Card with `dots` (0 to 5) black dots laid out as on a die. RGB, no alpha.
QImage cardFace(int dots, int scale);

// 240 x 240 cover (times `scale`), non-premultiplied ARGB.
QImage cover(Cover kind, int scale);

// 240 x 128 "Commencer" button (times `scale`), non-premultiplied ARGB.
QImage startButton(int scale);

// 126 x 126 publisher logo (times `scale`), opaque RGB.
QImage publisherLogo(int scale);

// Square application icon of `size` pixels, non-premultiplied ARGB.
QImage appIcon(int size);

} // namespace artwork
