// SPDX-FileCopyrightText: 2026-2027 Tivrel
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class QCoreApplication;

// Installs Qt's own French texts (the buttons of message boxes, the context
// menu of edit fields) from Qt's translations folder into the application.
// Returns false, and changes nothing, when the file is not there.
bool installQtFrenchTranslations(QCoreApplication &app);

// The same, from the given folder.
bool installQtFrenchTranslations(QCoreApplication &app, const QString &folder);
