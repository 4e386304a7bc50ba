// SPDX-FileCopyrightText: 2026-2027 Tivrel
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "bilan/progress.h"

#include <QDate>
#include <QStringList>
#include <functional>

namespace teacher {

// Names the application for the desktop. Qt's own dialogs are made French
// by the program's main(), as the pupils' program does.
void prepareApplication();

// Opens the teacher's window on the pupils of the account whose home that
// is and on these folders, over the period, and runs the application until
// it is closed; returns the exit code.
int runWindow(const QStringList &extraDirs, const bilan::Period &period,
              std::function<QDate()> today, const QString &home);

} // namespace teacher
