// SPDX-FileCopyrightText: 2026-2027 Tivrel
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QMainWindow;

namespace teacher {

// Gives the teacher's window what a screen reader and a keyboard need: a
// French name and description for every control and action, a letter for
// every menu item, and Tab going from the class table through the chosen
// pupil's chart and series to the period. Run once the window is built.
void makeAccessible(QMainWindow &window);

} // namespace teacher
