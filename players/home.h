#pragma once

#include <QProcessEnvironment>
#include <QString>

namespace players {

// The home directory, ending with "/": HOME, else TEMP, else TMP, else /tmp/,
// the first one set and not empty in the environment. The program looks it
// up once, at its start, and hands it to the window.
QString
homeDirectory(const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment());

// The home directory followed directly by the data sub-path (the doubled
// separator between them is harmless and kept).
QString dataDirectory(const QString &home, const QString &dossier);

} // namespace players
