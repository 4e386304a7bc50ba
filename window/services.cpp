// SPDX-FileCopyrightText: 2026-2027 Tivrel
// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/services.h"

#include "players/home.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPushButton>
#include <chrono>
#include <memory>
#include <random>

namespace {
// The program's own name on its message boxes; the main window's title is
// the caption the game sets.
QString boxTitle()
{
    return QStringLiteral("Calcul mental");
}

QMessageBox *newMessageBox(QWidget *parent, const QString &text)
{
    return new QMessageBox(QMessageBox::NoIcon, boxTitle(), shownText(text), QMessageBox::Ok,
                           parent);
}
} // namespace

// The text comes in as a copy, so the caller's string keeps its pairs: "a\n\rb" returns as "a\nb",
// while a lone "\n" or "\r" stays.
QString shownText(QString text)
{
    return text.replace(QLatin1String("\n\r"), QLatin1String("\n"));
}

void QtDialogs::message(QWidget *parent, const QString &text)
{
    // Deleted as soon as exec() returns, instead of staying a child of the window until that
    // closes.
    const std::unique_ptr<QMessageBox> box(newMessageBox(parent, text));
    box->exec();
}

bool QtDialogs::reportError(QWidget *parent, const QString &text)
{
    QMessageBox box(QMessageBox::Critical, boxTitle(), text, QMessageBox::NoButton, parent);
    QPushButton *goOn = box.addButton(QStringLiteral("Continuer"), QMessageBox::AcceptRole);
    QPushButton *quit =
        box.addButton(QStringLiteral("Quitter le programme"), QMessageBox::DestructiveRole);
    box.setDefaultButton(goOn);
    // Escape and the box's close button go on too; without an escape button
    // the box would ignore both.
    box.setEscapeButton(goOn);
    box.setInformativeText(
        QStringLiteral("Continuer : le programme poursuit. Quitter : il s'arrête."));
    box.exec();
    // Tested against the quit button, so a box closed in some other way counts as going on.
    return box.clickedButton() != quit;
}

Services realServices()
{
    // Static because Services keeps a bare pointer to it, which must stay valid for every copy of
    // the struct.
    static QtDialogs dialogs;
    // Shared by randomize and draw, and by copies of the struct: all advance one sequence. Until
    // randomize runs, the engine has its default seed and each run draws the same numbers.
    auto engine = std::make_shared<std::mt19937_64>();
    Services services;
    services.home = [home = players::homeDirectory()] { return home; };
    services.today = [] { return QDate::currentDate(); };
    auto uptime = std::make_shared<QElapsedTimer>();
    uptime->start();
    services.uptimeMs = [uptime] { return uptime->elapsed(); };
    services.randomize = [engine] {
        const auto now = std::chrono::system_clock::now().time_since_epoch().count();
        engine->seed(std::uint64_t(now) ^ std::random_device{}());
    };
    services.draw = [engine](quint32 bound) {
        // The distribution includes both ends: a bound of 10 gives 0 to 9. The bound must be at
        // least 1, since 0 - 1 wraps round to the largest quint32.
        return std::uniform_int_distribution<quint32>(0, bound - 1)(*engine);
    };
    services.dialogs = &dialogs;
    services.terminate = [](int code) { QCoreApplication::exit(code); };
    return services;
}
