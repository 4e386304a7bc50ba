#pragma once

#include <QString>

// The window's layout names fonts of another desktop (Geneva, Futura, Monaco,
// Ubuntu, ...). fonts.conf, installed beside the program's other data, tells
// fontconfig which installed faces stand in for them.

// Where the program finds fonts.conf: share/calcul-mental/ beside the folder
// of the executable, in the build tree as in the installed package.
QString fontSubstitutesFile(const QString &executableFolder);

// Adds the rules of that file to fontconfig's configuration. Call it before
// the first font is matched. Returns false, and changes nothing, when the
// file is missing or cannot be read.
bool loadFontSubstitutes(const QString &file);
