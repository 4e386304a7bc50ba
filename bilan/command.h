// SPDX-FileCopyrightText: 2026-2027 Tivrel
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "bilan/progress.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// The calcul-mental-bilan command: its command line, and the report it
// writes from it. The program hands in what it takes from the world, so
// that the command runs the same in a test.
namespace bilan {

struct CommandLine
{
    enum class Output { Table, Csv, Spreadsheet, Pdf };
    Output output = Output::Table;
    QString pdfPath;
    std::optional<QString> pupil;
    bool everyPupil = false;
    Period period;
    QStringList dataDirs;
    bool window = false;
    std::optional<QString> reunir; // a folder to merge into the account's own
    bool help = false;
    bool version = false;
    QString error; // set when the command line is wrong, in French

    // Whether the report is drawn, which needs fonts and so the graphical
    // side of Qt, though never a screen.
    bool drawsPdf() const { return output == Output::Pdf && error.isEmpty() && !help && !version; }
    bool opensWindow() const { return window && error.isEmpty() && !help && !version; }
};

// The command's name, as the teacher types it and as its messages begin.
QString commandName();

// The arguments that follow the program's name.
CommandLine parseCommandLine(const QStringList &arguments);

// What --help prints.
QString helpText();

struct CommandServices
{
    std::function<QDate()> today;
    QString home; // the account's home, whose pupils are read unless folders are named
    // Writes the whole report, or the help, on standard output; returns the
    // French reason of a failure.
    std::function<std::optional<QString>(const QByteArray &)> standardOutput;
    // Writes a whole message on standard error.
    std::function<void(const QString &)> standardError;
};

// Writes on standard output and standard error what the command line asks
// for, other than the window, and returns the exit code: 0 when it was
// done, 1 when it could not be, 2 when the command line is wrong.
int runCommand(const CommandLine &commandLine, const CommandServices &services);

} // namespace bilan
