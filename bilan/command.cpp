// SPDX-FileCopyrightText: 2026-2027 Tivrel
// SPDX-License-Identifier: GPL-3.0-or-later
// The report that calcul-mental-bilan writes for its command line. It only
// reads the pupils' files, but for --reunir, which merges a key's pupils
// into the account's own folder; the one other file it may write is the PDF
// asked for.
#include "bilan/command.h"

#include "bilan/french.h"
#include "bilan/names.h"
#include "bilan/output.h"
#include "bilan/pdf.h"
#include "bilan/report.h"
#include "bilan/reunite.h"
#include "bilan/search.h"
#include "bilan/text.h"
#include "bilan/wording.h"
#include "players/home.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>

namespace bilan {

namespace {
// One run of the command over a parsed line and the caller's services. Each step that fails says
// why on standard error and hands back nothing, so report() has only to stop with code 1. Both
// members are references: the line and the services must outlive the object, as runCommand's
// parameters do.
class Run
{
public:
    Run(const CommandLine &line, const CommandServices &services) : line(line), services(services)
    {}

    void say(const QString &message) const
    {
        services.standardError(french(commandName() + QStringLiteral(" : ") + message) + u'\n');
    }

    // Turns a failed write into an exit code: the reason is said here, so callers pass on or test
    // the 1 without a message of their own.
    int written(const OutputTarget &target, const QByteArray &bytes) const
    {
        const auto failure =
            target.isStandardOutput() ? services.standardOutput(bytes) : writeOutput(target, bytes);
        if (failure)
            say(*failure);
        return failure ? 1 : 0;
    }

    int report() const;
    int reunite() const;

private:
    std::optional<QStringList> dataDirs(const QString &own) const;
    std::optional<QList<Pupil>> pupilsAsked(const ClassReport &report) const;
    std::optional<QByteArray> bytes(const ClassReport &report, const QList<Pupil> &pupils) const;

    const CommandLine &line;
    const CommandServices &services;
};

// A folder named may be a home or a copied Apps_Tivrel: its pupils' folder
// is read. Without one, the account's own pupils are.
std::optional<QStringList> Run::dataDirs(const QString &own) const
{
    QStringList dirs;
    for (const QString &named : line.dataDirs) {
        const PupilsFolder folder = pupilsFolder(named);
        // A refused folder is told and skipped: with two folders named and one refused, the other
        // is still read.
        if (folder.refusal)
            say(*folder.refusal);
        else
            dirs.append(folder.path);
    }
    // When every named folder was refused the run ends here. Falling through would read the
    // account's own pupils, a class nobody asked for.
    if (!line.dataDirs.isEmpty() && dirs.isEmpty())
        return std::nullopt;
    // Empty here means that no folder was named at all.
    if (dirs.isEmpty()) {
        if (!QFileInfo(own).isDir()) {
            say(QStringLiteral("le dossier des élèves « %1 » n'existe pas ; aucun élève n'est "
                               "encore inscrit pour cet utilisateur.")
                    .arg(QDir::cleanPath(own)));
            return std::nullopt;
        }
        dirs.append(QDir::cleanPath(own) + u'/');
    }
    return dirs;
}

std::optional<QList<Pupil>> Run::pupilsAsked(const ClassReport &report) const
{
    // Without --eleve every pupil read is kept, which the class table and --eleves both rely on.
    if (!line.pupil)
        return report.pupils;
    const Search search = findPupils(report, *line.pupil);
    // Tested before the empty result, so that a name fitting several pupils is told as ambiguous
    // and not as unknown.
    if (!search.names.isEmpty()) {
        QStringList names;
        for (const QString &name : search.names)
            names.append(QStringLiteral("« %1 »").arg(escaped(name)));
        say(QStringLiteral("plusieurs élèves répondent à « %1 » : %2 ; écrivez le nom tel qu'il "
                           "a été inscrit.")
                .arg(escaped(*line.pupil), names.join(QStringLiteral(", "))));
        return std::nullopt;
    }
    if (search.pupils.isEmpty()) {
        say(QStringLiteral("aucun élève ne s'appelle « %1 ».").arg(escaped(*line.pupil)));
        return std::nullopt;
    }
    return search.pupils;
}

// Builds the whole output in memory, so that nothing is written to the target when the drawing
// fails halfway.
std::optional<QByteArray> Run::bytes(const ClassReport &report, const QList<Pupil> &pupils) const
{
    const QDate today = services.today();
    const Period &period = line.period;
    const bool places = report.severalPlaces;
    switch (line.output) {
    case CommandLine::Output::Pdf: {
        QByteArray pdf;
        QBuffer buffer(&pdf);
        buffer.open(QIODevice::WriteOnly);
        // Pupil pages serve both --eleve and --eleves: pupils holds the ones found in the first
        // case and the whole class in the second.
        if (!(line.pupil || line.everyPupil ? writePupilPdf(&buffer, report, pupils, period, today)
                                            : writeClassPdf(&buffer, report, period, today))) {
            say(QStringLiteral("le PDF n'a pas pu être dessiné."));
            return std::nullopt;
        }
        return pdf;
    }
    case CommandLine::Output::Csv:
    case CommandLine::Output::Spreadsheet: {
        const auto form =
            line.output == CommandLine::Output::Csv ? CsvForm::Rfc4180 : CsvForm::Spreadsheet;
        if (!line.pupil)
            return classCsv(report, period, today, form).toUtf8();
        // One heading row serves all the pupils found. Headings and rows get the same places flag,
        // so that their columns agree.
        QList<QStringList> rows{historyHeadings(places)};
        for (const Pupil &pupil : pupils)
            rows += historyRows(withinPeriod(pupil, period), places, DateForm::Iso);
        return csv(rows, form).toUtf8();
    }
    case CommandLine::Output::Table:
        break;
    }
    // Only one of the two parts yields text: the class table without --eleve, or the loop with it,
    // whose condition also tests line.pupil. A blank line parts the histories, so three pupils get
    // two.
    QString text = line.pupil ? QString() : classTable(report, period, today);
    for (qsizetype i = 0; line.pupil && i < pupils.size(); ++i)
        text += (i > 0 ? QStringLiteral("\n") : QString()) +
                historyText(withinPeriod(pupils[i], period), places, period, today);
    return text.toUtf8();
}

// The order matters: folders, then target, are checked before the class is read, and the bytes are
// complete before the write. A refused PDF path thus costs no reading.
int Run::report() const
{
    const QString own = players::dataDirectory(services.home);
    const std::optional<QStringList> dirs = dataDirs(own);
    if (!dirs)
        return 1;
    OutputTarget target = standardOutput();
    if (line.output == CommandLine::Output::Pdf) {
        // The teacher's own pupils are protected too when other folders are read.
        target = outputTarget(line.pdfPath, *dirs + QStringList{own});
        if (target.refusal) {
            say(*target.refusal);
            return 1;
        }
    }

    const ClassReport report = readClass(*dirs);
    for (const QString &note : report.notes)
        say(note);
    // The run fails only when no folder could be read: one unread out of two still gives a report,
    // its notes already said above.
    if (report.unread == dirs->size())
        return 1;
    const std::optional<QList<Pupil>> pupils = pupilsAsked(report);
    if (!pupils)
        return 1;
    const std::optional<QByteArray> made = bytes(report, *pupils);
    if (!made || written(target, *made) != 0)
        return 1;
    // Said after a successful write, and only for the pupils asked for.
    for (const Pupil &pupil : *pupils) {
        if (!pupil.note.isEmpty())
            say(pupil.note);
    }
    return 0;
}
// The one command that writes pupils' files: into this account's own
// folder, never into the source, a folder or a backup.
int Run::reunite() const
{
    // Needs line.reunir to be set, which runCommand checks before calling.
    const PupilsFolder source = reunitingSource(*line.reunir);
    if (source.refusal) {
        say(*source.refusal);
        return 1;
    }
    const QString own = players::dataDirectory(services.home);
    const Reunited done = reuniteFrom(source.path, own);
    for (const QString &said : done.said)
        say(said);
    QString text;
    for (const QString &name : done.changed)
        text += QStringLiteral("Réunie : %1\n").arg(escaped(name));
    if (done.changed.isEmpty())
        text = QStringLiteral("Rien n'a été changé.\n");
    if (written(standardOutput(), french(text).toUtf8()) != 0)
        return 1;
    // A merge may fail in part: the names changed are still printed, and the code is 1 all the
    // same.
    return done.failed ? 1 : 0;
}
} // namespace

int runCommand(const CommandLine &line, const CommandServices &services)
{
    const Run run(line, services);
    // Comes first because parsing stops at a mistake and may leave the other fields half filled.
    // So --help beside an unreadable date gives the error and code 2.
    if (!line.error.isEmpty()) {
        run.say(escaped(line.error));
        services.standardError(
            french(QStringLiteral("Essayez « %1 --help ».\n").arg(commandName())));
        return 2;
    }
    if (line.help)
        return run.written(standardOutput(), french(helpText()).toUtf8());
    // CALCUL_MENTAL_VERSION must be a string literal, since it is joined to its neighbours when
    // compiled.
    if (line.version)
        return run.written(
            standardOutput(),
            QStringLiteral("%1 " CALCUL_MENTAL_VERSION "\n").arg(commandName()).toUtf8());
    if (line.reunir)
        return run.reunite();
    return run.report();
}

} // namespace bilan
