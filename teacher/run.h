#pragma once

#include "progress.h"

#include <QStringList>

class QApplication;

namespace teacher {

// Names the application for the desktop and has Qt's own dialogs (files,
// printing, the boxes' buttons, the keys of shortcuts) speak French.
void prepareApplication(QApplication &app);

// Opens the teacher's window on the account's own pupils and these folders,
// over the period, and runs it until it is closed; returns the exit code.
int runWindow(int &argc, char **argv, const QStringList &extraDirs, const bilan::Period &period);

} // namespace teacher
