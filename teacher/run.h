#pragma once

#include "progress.h"

#include <QStringList>

namespace teacher {

// Opens the teacher's window on the account's own pupils and these folders,
// over the period, and runs it until it is closed; returns the exit code.
int runWindow(int &argc, char **argv, const QStringList &extraDirs, const bilan::Period &period);

} // namespace teacher
