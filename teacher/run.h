#pragma once

#include "progress.h"

#include <QDate>
#include <QStringList>
#include <functional>

class QApplication;

namespace teacher {

// Names the application for the desktop and has Qt's own dialogs (files,
// printing, the boxes' buttons, the keys of shortcuts) speak French.
void prepareApplication(QApplication &app);

// Opens the teacher's window on the pupils of the account whose home that
// is and on these folders, over the period, and runs the application until
// it is closed; returns the exit code.
int runWindow(const QStringList &extraDirs, const bilan::Period &period,
              std::function<QDate()> today, const QString &home);

} // namespace teacher
