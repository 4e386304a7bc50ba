// SPDX-FileCopyrightText: 2026-2027 Tivrel
// SPDX-License-Identifier: GPL-3.0-or-later
// calcul-mental-bilan: the class report for the teacher, read from the
// pupils' files of Calcul mental, in the terminal or in its window.
#include "app/translations.h"
#include "bilan/command.h"
#include "bilan/output.h"
#include "players/home.h"
#include "teacher/run.h"

#include <QApplication>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QTextStream>
#include <memory>

namespace {
// Qt's own warnings (XDG_RUNTIME_DIR not set, under sudo or cron) mean
// nothing to a teacher; the command says in French what went wrong.
void keepQtWarningsQuiet(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtCriticalMsg || type == QtFatalMsg)
        QTextStream(stderr) << message << u'\n';
}
} // namespace

int main(int argc, char *argv[])
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    const bilan::CommandLine line = bilan::parseCommandLine(arguments);
    qInstallMessageHandler(keepQtWarningsQuiet);
    const QString home = players::homeDirectory();
    auto today = [] { return QDate::currentDate(); };

    if (line.opensWindow()) {
        QApplication app(argc, argv);
        teacher::prepareApplication();
        // Qt's own dialogs (files, printing, questions) in French; without
        // the translation files they stay in English.
        installQtFrenchTranslations(app);
        return teacher::runWindow(line.dataDirs, line.period, today, home);
    }
    std::unique_ptr<QCoreApplication> app;
    if (line.drawsPdf()) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        app = std::make_unique<QGuiApplication>(argc, argv);
    } else {
        app = std::make_unique<QCoreApplication>(argc, argv);
    }
    QTextStream err(stderr);
    bilan::CommandServices services;
    services.today = today;
    services.home = home;
    services.standardOutput = [](const QByteArray &bytes) {
        return bilan::writeOutput(bilan::standardOutput(), bytes);
    };
    services.standardError = [&err](const QString &text) { err << text << Qt::flush; };
    return bilan::runCommand(line, services);
}
