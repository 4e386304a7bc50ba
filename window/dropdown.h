// SPDX-FileCopyrightText: 2026-2027 Tivrel
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QComboBox;
class QWidget;

// Makes an editable combo box open its list when text is typed into it. The
// open list takes the keys that move in it, choose (Return) or close it
// (Escape); every other key, and composed text, still goes to the field, so
// that typing goes on as if the list were closed.
void dropDownWhileTyping(QComboBox *combo);

// Lets only a deliberate choice change the pupil in the chooser: a click on a
// row of its list, or the arrows then Return. The pointer passing over the
// open list highlights nothing, the list opens with nothing highlighted but
// the pupil whose whole name is in the field, typing undoes a highlight, and
// the wheel over the closed chooser does nothing. The list is also kept
// clear of `keepClear`, with fewer rows and its scroll bar, so that a click
// on that button never lands on a name.
void chooseOnlyDeliberately(QComboBox *combo, const QWidget *keepClear);
