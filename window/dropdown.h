#pragma once

class QComboBox;

// Makes an editable combo box open its list when text is typed into it. The
// open list takes the keys that move in it, choose (Return) or close it
// (Escape); every other key, and composed text, still goes to the field, so
// that typing goes on as if the list were closed.
void dropDownWhileTyping(QComboBox *combo);
