// SPDX-FileCopyrightText: 2026-2027 Tivrel
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/fonts.h"
#include "app/translations.h"
#include "engine/gamestate.h"
#include "window/tform1.h"
#include "window/widgets.h"

#include <QApplication>
#include <QScreen>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    // The name is the window's class, which the desktop entry matches. No
    // display name is set: the toolkit would add it to the window's title,
    // which must read exactly as the program sets it.
    QApplication::setApplicationName(QStringLiteral("calcul-mental"));
    loadFontSubstitutes();
    // Message box buttons and the edit fields' menu speak French like the
    // rest of the window; without the translation files they stay in English.
    installQtFrenchTranslations(app);
    registerEmbeddedResources();
    QApplication::setWindowIcon(programIcon());

    static GameState state;
    Services services = realServices();
    TForm1 Form1(state, services);

    // The window opens centred on the screen.
    const QRect screen = Form1.screen()->availableGeometry();
    Form1.move(screen.center() - QPoint(Form1.width() / 2, Form1.height() / 2));
    Form1.show();
    return app.exec();
}
