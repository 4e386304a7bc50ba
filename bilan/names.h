#pragma once

#include <QByteArray>
#include <QString>

// Names as a terminal, a spreadsheet or a page can show them safely: a file
// name may hold any byte but "/", escape sequences and direction overrides
// included.
namespace bilan {

// Control characters and the invisible marks that reorder text, written as
// \x1B or \u202E.
QString escaped(const QString &text);

// A file name's bytes: valid UTF-8 as text (escaped as above), any other
// byte as \xFF.
QString escapedBytes(const QByteArray &bytes);

} // namespace bilan
