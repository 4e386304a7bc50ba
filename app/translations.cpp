// SPDX-FileCopyrightText: 2026-2027 Tivrel
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

bool installQtFrenchTranslations(QCoreApplication &app)
{
    return installQtFrenchTranslations(app, QLibraryInfo::path(QLibraryInfo::TranslationsPath));
}

bool installQtFrenchTranslations(QCoreApplication &app, const QString &folder)
{
    // The application owns the translator and keeps it for the whole run.
    auto *translator = new QTranslator(&app);
    if (!translator->load(QStringLiteral("qtbase_fr"), folder) ||
        !QCoreApplication::installTranslator(translator)) {
        delete translator;
        return false;
    }
    return true;
}
