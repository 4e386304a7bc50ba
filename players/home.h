#pragma once

#include <QString>

namespace players {

// The home directory, ending with "/": HOME, else TEMP, else TMP, else /tmp/.
// Looked up once and kept for the rest of the run.
QString homeDirectory();

// Forgets the cached home directory so that the next call looks it up again.
void forgetHomeDirectory();

// The home directory followed directly by the data sub-path (the doubled
// separator between them is harmless and kept).
QString dataDirectory(const QString &dossier);

} // namespace players
