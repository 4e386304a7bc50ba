// SPDX-FileCopyrightText: 2026-2027 Tivrel
// SPDX-License-Identifier: GPL-3.0-or-later
#include "teacher/run.h"

#include "players/home.h"
#include "teacher/codegate.h"
#include "teacher/teachercode.h"
#include "teacher/teacherwindow.h"

#include <QApplication>
#include <QDir>
#include <QSettings>

namespace teacher {

void prepareApplication()
{
    QApplication::setApplicationDisplayName(QStringLiteral("Bilan de la classe"));
    // The desktop uses this name to match the windows with the program's desktop entry; it is
    // given without the ".desktop" ending.
    QApplication::setDesktopFileName(QStringLiteral("calcul-mental-bilan"));
}

// The window gets plain pointers to dialogs and settings. Both are declared before it and so
// outlive it, an order to keep.
int runWindow(const QStringList &extraDirs, const bilan::Period &period,
              std::function<QDate()> today, const QString &home)
{
    QtTeacherDialogs dialogs;
    QSettings settings(QStringLiteral("calcul-mental"), QStringLiteral("bilan"));
    TeacherServices services;
    services.today = std::move(today);
    services.dialogs = &dialogs;
    // cleanPath drops a trailing slash if there is one, so the path ends in exactly one.
    services.ownDataDir = QDir::cleanPath(players::dataDirectory(home)) + u'/';
    services.extraDirs = extraDirs;
    services.settings = &settings;
    services.period = period;
    // Nothing of the class is read before the teacher's code is given.
    QtCodeDialogs codeDialogs;
    TeacherCode code(codeFileName(), [] { return QDateTime::currentDateTimeUtc(); });
    // Without the code the program ends with 0, an ordinary exit, and no window is built.
    if (!unlock(code, codeDialogs))
        return 0;
    TeacherWindow window(std::move(services));
    window.show();
    return QApplication::exec();
}

} // namespace teacher
