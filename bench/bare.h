// SPDX-FileCopyrightText: 2026-2027 Tivrel
// SPDX-License-Identifier: GPL-3.0-or-later
// What the floors of the desktop figures share: a window of the main
// window's size, shown centred on the screen as the program opens its own.
#pragma once

#include <QScreen>
#include <QWidget>

inline void showLikeTheProgram(QWidget &window)
{
    window.resize(871, 685);
    const QRect screen = window.screen()->availableGeometry();
    window.move(screen.center() - QPoint(window.width() / 2, window.height() / 2));
    window.show();
}
