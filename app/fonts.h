#pragma once

// The window's layout names fonts of another desktop (Geneva, Futura, Monaco,
// Ubuntu) and UnBatang, which a Debian desktop may lack. These are the faces
// that stand in for them, each used only when the layout's family itself is
// not installed. Arial, Times New Roman and Palatino need no stand-in here:
// fontconfig's own metric aliases give them Liberation Sans, Liberation Serif
// and P052, faces of the same widths.
//
// Tells Qt's font matching about the stand-ins. Call it after the application
// is created and before the window is built.
void substituteLayoutFonts();
