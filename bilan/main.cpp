// calcul-mental-bilan: the class report for the teacher, read from the
// pupils' files of Calcul mental. It only reads them; the one file it may
// write is the PDF asked for.
#include "french.h"
#include "home.h"
#include "names.h"
#include "output.h"
#include "pdf.h"
#include "progress.h"
#include "report.h"
#include "run.h"
#include "search.h"
#include "text.h"
#include "wording.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTextStream>
#include <memory>

namespace {
// Turns a command line into one class or pupil report and an exit status. parse() fills an
// Options, and main() then goes through fixed stages: window, wrong command line, help, version,
// folders to read, output target, reading the class, choosing pupils, drawing the report in memory
// and writing it once. Messages go to standard error through say, the report through written. The
// status is 2 for a wrong command line, 1 when nothing could be read, found or written, and 0
// otherwise outside the window.
const char16_t helpText[] =
    u"Utilisation : calcul-mental-bilan [OPTION]...\n"
    u"\n"
    u"Affiche le bilan de la classe : une ligne par \u00e9l\u00e8ve inscrit dans Calcul mental,\n"
    u"avec le niveau jou\u00e9, depuis quand, les s\u00e9ries et les points \u00e0 ce niveau, la\n"
    u"date de la derni\u00e8re s\u00e9rie et les s\u00e9ries des 7 derniers jours. Les "
    u"\u00e9l\u00e8ves\n"
    u"\u00e0 aider viennent en t\u00eate : bloqu\u00e9s (%1 s\u00e9ries ou plus au m\u00eame "
    u"niveau\n"
    u"sans passer au suivant, ou %2 jours de classe au m\u00eame niveau avec au moins\n"
    u"%3 s\u00e9ries et aucune de 10 points), arr\u00eat\u00e9s (aucune s\u00e9rie pendant %4 "
    u"jours\n"
    u"de classe) ou sans aucune s\u00e9rie. Les jours de classe sont ceux o\u00f9 la classe\n"
    u"joue comme d'habitude, au moins la moiti\u00e9 des \u00e9l\u00e8ves d'un jour ordinaire :\n"
    u"vacances, mercredis, jours sans jeu et s\u00e9ries faites seul \u00e0 la maison ne\n"
    u"comptent pas. Les s\u00e9ries et les points au niveau, les 7 derniers jours et\n"
    u"les raisons sont compt\u00e9s sur la p\u00e9riode, dite sous le tableau.\n"
    u"\n"
    u"Options :\n"
    u"  --pdf FICHIER   \u00e9crit le bilan \u00e0 imprimer (A4) : le tableau de la classe,\n"
    u"                  puis les progr\u00e8s de chaque \u00e9l\u00e8ve en dessin ;\n"
    u"                  avec \u00ab - \u00bb, sur la sortie standard\n"
    u"  --eleve NOM     l'historique complet d'un \u00e9l\u00e8ve (avec --pdf : une page) ;\n"
    u"                  accents et majuscules n'y comptent pas\n"
    u"  --eleves        avec --pdf : une page par \u00e9l\u00e8ve pour toute la classe\n"
    u"  --depuis DATE   ne compte que les s\u00e9ries de ce jour et apr\u00e8s\n"
    u"                  (03/09/2026 ou 2026-09-03)\n"
    u"  --jusqu-au DATE ne compte que les s\u00e9ries jusqu'\u00e0 ce jour inclus\n"
    u"  --csv           \u00e9crit au format CSV (UTF-8, s\u00e9parateur virgule)\n"
    u"  --tableur       \u00e9crit pour un tableur fran\u00e7ais (point-virgule, UTF-8 avec BOM)\n"
    u"  --fenetre       ouvre la fen\u00eatre du bilan : le tableau, les dessins,\n"
    u"                  l'impression et le soin des fichiers des \u00e9l\u00e8ves\n"
    u"  --dossier DIR   lit les \u00e9l\u00e8ves de ce dossier au lieu du sien ; peut \u00eatre\n"
    u"                  r\u00e9p\u00e9t\u00e9 pour r\u00e9unir une classe de plusieurs comptes ;\n"
    u"                  le dossier personnel d'un compte, ou une copie de son\n"
    u"                  Apps_Tivrel, suffit : le dossier des \u00e9l\u00e8ves y est cherch\u00e9\n"
    u"  -h, --help      affiche cette aide\n"
    u"  --version       affiche la version\n"
    u"\n"
    u"Les fichiers des \u00e9l\u00e8ves sont lus dans le dossier Apps_Tivrel/Eleves/ZEKO1 du\n"
    u"dossier personnel ; ils ne sont jamais modifi\u00e9s. Un \u00ab ? \u00bb remplace ce qui ne\n"
    u"peut pas \u00eatre lu, avec une explication sur la sortie d'erreur.\n";

const QString command = QStringLiteral("calcul-mental-bilan");

struct Options
{
    enum class Output { Table, Csv, Spreadsheet, Pdf };
    Output output = Output::Table;
    QString pdfPath;
    // Optional so that a name given empty still counts as a request for one pupil, unlike an
    // absent --eleve.
    std::optional<QString> pupil;
    bool everyPupil = false;
    bilan::Period period;
    // As typed, in order; main() turns them into pupils' folders, and an empty list means the
    // user's own folder.
    QStringList dataDirs;
    bool window = false;
    bool help = false;
    bool version = false;
    QString error; // set when the command line is wrong
};

// The word as a teacher types it in a shell: quoted unless it is made of
// letters, digits and dashes only.
QString shellWord(QString word)
{
    const bool plain = std::all_of(word.begin(), word.end(), [](QChar c) {
        return c.isLetterOrNumber() || c == u'-' || c == u'_' || c == u'.';
    });
    // Inside single quotes a shell takes everything as it is except the quote itself, so each one
    // closes the quotes, adds an escaped quote and opens them again: d'Arc becomes 'd'\''Arc'.
    return plain ? word : u'\'' + word.replace(u'\'', QStringLiteral("'\\''")) + u'\'';
}

// Reads the arguments from left to right and stops after the one that sets error. Checks that
// involve two options wait until the loop is over, because options may come in any order. The
// other fields mean something only when error is empty.
Options parse(const QStringList &arguments)
{
    Options options;
    bool formatChosen = false;
    // Repeating the same format is accepted; a different one is an error that names the later
    // option, so "--csv --tableur" complains about --tableur.
    auto chooseFormat = [&](Options::Output output, const QString &name) {
        if (formatChosen && options.output != output)
            options.error = QStringLiteral("une seule sortie \u00e0 la fois (%1)").arg(name);
        formatChosen = true;
        options.output = output;
    };
    for (qsizetype i = 0; i < arguments.size() && options.error.isEmpty(); ++i) {
        QString argument = arguments[i];
        std::optional<QString> value;
        // Cuts at the first "=" only, so "--eleve=a=b" gives the option --eleve and the value
        // "a=b". The name must be shortened here, before the comparisons below.
        if (const qsizetype equals = argument.indexOf(u'=');
            argument.startsWith(u"--") && equals > 0) {
            value = argument.mid(equals + 1);
            argument.truncate(equals);
        }
        // Prefers the value after "=", even an empty one, to the next argument. Taking the next
        // argument moves the loop's own i forward, so it is not read again as an option; it is
        // taken whatever it starts with, which lets "--pdf -" work.
        auto takeValue = [&]() -> QString {
            if (value)
                return *value;
            if (i + 1 < arguments.size())
                return arguments[++i];
            options.error =
                QStringLiteral("l'option \u00ab %1 \u00bb demande une valeur").arg(argument);
            return {};
        };
        if (argument == u"--csv") {
            chooseFormat(Options::Output::Csv, argument);
        } else if (argument == u"--tableur") {
            chooseFormat(Options::Output::Spreadsheet, argument);
        } else if (argument == u"--pdf") {
            chooseFormat(Options::Output::Pdf, argument);
            options.pdfPath = takeValue();
        } else if (argument == u"--eleve") {
            options.pupil = takeValue();
        } else if (argument == u"--eleves") {
            options.everyPupil = true;
        } else if (argument == u"--depuis" || argument == u"--jusqu-au") {
            const QString text = takeValue();
            const auto date = bilan::parseTeacherDate(text);
            // When the value is missing, text is empty and takeValue has already set its message;
            // the test on error keeps that message from being replaced by one about a bad date.
            if (!date && options.error.isEmpty())
                options.error = QStringLiteral("\u00ab %1 \u00bb n'est pas une date (03/09/2026 "
                                               "ou 2026-09-03)")
                                    .arg(text);
            (argument == u"--depuis" ? options.period.from : options.period.to) =
                date.value_or(QDate());
        } else if (argument == u"--dossier") {
            options.dataDirs.append(takeValue());
        } else if (argument == u"--fenetre") {
            options.window = true;
        } else if (argument == u"-h" || argument == u"--help") {
            options.help = true;
        } else if (argument == u"--version") {
            options.version = true;
        } else if (!argument.startsWith(u'-')) {
            // The arg() call with three strings fills all the places in one pass, so a "%2" typed
            // by the teacher is shown as it is and not replaced in turn.
            options.error = QStringLiteral("\u00ab %1 \u00bb n'est pas une option ; pour "
                                           "l'historique d'un \u00e9l\u00e8ve : %2 --eleve %3")
                                .arg(argument, command, shellWord(argument));
        } else {
            options.error = QStringLiteral("option inconnue \u00ab %1 \u00bb").arg(argument);
        }
    }
    // An end that was not given is an invalid date and leaves the period open on that side. Equal
    // dates pass: they make a period of one day.
    if (options.error.isEmpty() && options.period.from.isValid() && options.period.to.isValid() &&
        options.period.from > options.period.to)
        options.error = bilan::wording::invertedPeriod();
    if (options.error.isEmpty() && options.everyPupil && options.pupil)
        options.error = QStringLiteral("--eleve et --eleves ne vont pas ensemble");
    // Tested after the loop so that "--eleves --pdf bilan.pdf" is as good as the reverse order.
    if (options.error.isEmpty() && options.everyPupil && options.output != Options::Output::Pdf)
        options.error = QStringLiteral("--eleves demande --pdf");
    return options;
}

// Qt's own warnings (XDG_RUNTIME_DIR not set, under sudo or cron) mean
// nothing to a teacher; the command says in French what went wrong.
void keepQtWarningsQuiet(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    // Debug, information and warning messages are dropped. Qt still ends the program after a fatal
    // one, so its text has to be shown here.
    if (type == QtCriticalMsg || type == QtFatalMsg)
        QTextStream(stderr) << message << u'\n';
}
} // namespace

int main(int argc, char *argv[])
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    // Parsed before any application object exists, because the options decide which kind is made.
    // The message handler follows at once, so that it already filters what Qt says while starting.
    const Options options = parse(arguments);
    qInstallMessageHandler(keepQtWarningsQuiet);

    // An error, --help or --version wins over --fenetre and is answered in the terminal.
    if (options.window && options.error.isEmpty() && !options.help && !options.version)
        return teacher::runWindow(argc, argv, options.dataDirs, options.period);

    // A PDF needs fonts, which need the graphical side of Qt, but never a
    // screen.
    std::unique_ptr<QCoreApplication> app;
    if (options.output == Options::Output::Pdf && options.error.isEmpty() && !options.help &&
        !options.version) {
        // Qt chooses its platform plugin while QGuiApplication is being built, so the variable
        // must be set before that line; set later, it would change nothing and a machine without a
        // screen could not make the PDF.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        app = std::make_unique<QGuiApplication>(argc, argv);
    } else {
        app = std::make_unique<QCoreApplication>(argc, argv);
    }
    QTextStream err(stderr);
    // french() is applied to the whole line, so the space before the colon after the command's
    // name becomes a no-break space as well.
    auto say = [&](const QString &message) {
        err << bilan::french(command + QStringLiteral(" : ") + message) << u'\n';
    };
    // Turns the outcome of a write into an exit status, after telling the teacher the reason of a
    // failure; callers must not report it again.
    auto written = [&](const bilan::OutputTarget &target, const QByteArray &bytes) {
        const auto failure = bilan::writeOutput(target, bytes);
        if (failure)
            say(*failure);
        return failure ? 1 : 0;
    };

    if (!options.error.isEmpty()) {
        say(bilan::escaped(options.error));
        err << bilan::french(QStringLiteral("Essayez \u00ab %1 --help \u00bb.\n").arg(command));
        return 2;
    }
    // Each arg() fills the lowest place number left, so the four calls must stay in the order of
    // %1 to %4 in helpText. Help goes through written, so a failed write gives status 1 here too.
    if (options.help)
        return written(bilan::standardOutput(), bilan::french(QString::fromUtf16(helpText)
                                                                  .arg(bilan::stuckSeries)
                                                                  .arg(bilan::stuckClassDays)
                                                                  .arg(bilan::stuckSlowSeries)
                                                                  .arg(bilan::stoppedClassDays))
                                                    .toUtf8());
    // CALCUL_MENTAL_VERSION is joined to the text by the compiler and so has to be a string
    // literal.
    if (options.version)
        return written(bilan::standardOutput(),
                       QStringLiteral("%1 " CALCUL_MENTAL_VERSION "\n").arg(command).toUtf8());

    // A folder named may be a home or a copied Apps_Tivrel: its pupils'
    // folder is read.
    QStringList dataDirs;
    // A refused folder is reported and skipped; the others are still read.
    for (const QString &named : options.dataDirs) {
        const bilan::PupilsFolder folder = bilan::pupilsFolder(named);
        if (folder.refusal)
            say(*folder.refusal);
        else
            dataDirs.append(folder.path);
    }
    // When every named folder was refused, the run must end here: the empty list would otherwise
    // be taken below for "none named", and the user's own class would be shown in place of the one
    // asked for.
    if (!options.dataDirs.isEmpty() && dataDirs.isEmpty())
        return 1;
    // Worked out even when other folders were named, because the PDF's target is checked against
    // it too. Its existence matters only when it is the folder to read.
    const QString own = players::dataDirectory(players::homeDirectory());
    if (dataDirs.isEmpty()) {
        if (!QFileInfo(own).isDir()) {
            say(QStringLiteral("le dossier des \u00e9l\u00e8ves \u00ab %1 \u00bb n'existe "
                               "pas ; aucun \u00e9l\u00e8ve n'est encore inscrit pour cet "
                               "utilisateur.")
                    .arg(QDir::cleanPath(own)));
            return 1;
        }
        dataDirs.append(QDir::cleanPath(own) + u'/');
    }
    bilan::OutputTarget target = bilan::standardOutput();
    // The target is settled before the class is read, so a refused name costs no reading.
    // writeOutput follows the links again just before writing, in case they changed in between.
    if (options.output == Options::Output::Pdf) {
        // The teacher's own pupils are protected too when other folders are read.
        target = bilan::outputTarget(options.pdfPath, dataDirs + QStringList{own});
        if (target.refusal) {
            say(*target.refusal);
            return 1;
        }
    }

    // Taken once and handed to every function that needs it, so a run that passes midnight keeps a
    // single date.
    const QDate today = QDate::currentDate();
    const bilan::ClassReport report = bilan::readClass(dataDirs);
    for (const QString &note : report.notes)
        say(note);
    // Ends the run when there are as many notes as folders. With two folders and one note, the
    // note is shown and the report still goes on.
    if (report.notes.size() == dataDirs.size())
        return 1;

    const bilan::Period &period = options.period;
    QList<bilan::Pupil> pupils = report.pupils;
    if (options.pupil) {
        const bilan::Search search = bilan::findPupils(report, *options.pupil);
        pupils = search.pupils;
        // Names are filled when the search fits several pupils; this is tested before the empty
        // list so that the teacher gets the choices to pick from.
        if (!search.names.isEmpty()) {
            QStringList names;
            for (const QString &name : search.names)
                names.append(QStringLiteral("\u00ab %1 \u00bb").arg(bilan::escaped(name)));
            say(QStringLiteral(
                    "plusieurs \u00e9l\u00e8ves r\u00e9pondent \u00e0 \u00ab %1 \u00bb : "
                    "%2 ; \u00e9crivez le nom tel qu'il a \u00e9t\u00e9 inscrit.")
                    .arg(bilan::escaped(*options.pupil), names.join(QStringLiteral(", "))));
            return 1;
        }
        if (pupils.isEmpty()) {
            say(QStringLiteral("aucun \u00e9l\u00e8ve ne s'appelle \u00ab %1 \u00bb.")
                    .arg(bilan::escaped(*options.pupil)));
            return 1;
        }
    }

    // Headings and rows of a history must get the same value, or their columns would not match.
    const bool places = report.severalPlaces;
    QByteArray bytes;
    // Each case only fills bytes. Nothing reaches the target before the single write below, so a
    // PDF that fails to draw leaves an existing file untouched.
    switch (options.output) {
    case Options::Output::Pdf: {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        // With --eleves, pupils is still the whole class, so the same function serves one pupil or
        // all of them. The class PDF takes the report itself.
        if (!(options.pupil || options.everyPupil
                  ? bilan::writePupilPdf(&buffer, report, pupils, period, today)
                  : bilan::writeClassPdf(&buffer, report, period, today))) {
            say(QStringLiteral("le PDF n'a pas pu \u00eatre dessin\u00e9."));
            return 1;
        }
        break;
    }
    case Options::Output::Csv:
    case Options::Output::Spreadsheet: {
        const auto form = options.output == Options::Output::Csv ? bilan::CsvForm::Rfc4180
                                                                 : bilan::CsvForm::Spreadsheet;
        if (!options.pupil) {
            bytes = bilan::classCsv(report, period, today, form).toUtf8();
            break;
        }
        // Starts with one row, the headings; the rows of all the pupils found follow under it,
        // each history first cut to the period.
        QList<QStringList> rows{bilan::historyHeadings(places)};
        for (const bilan::Pupil &pupil : pupils)
            rows += bilan::historyRows(bilan::withinPeriod(pupil, period), places,
                                       bilan::DateForm::Iso);
        bytes = bilan::csv(rows, form).toUtf8();
        break;
    }
    case Options::Output::Table: {
        QString text = options.pupil ? QString() : bilan::classTable(report, period, today);
        // Runs only with --eleve, when the text starts empty. The line break goes before each
        // pupil but the first, so one history alone has no blank line in front.
        for (qsizetype i = 0; options.pupil && i < pupils.size(); ++i)
            text +=
                (i > 0 ? QStringLiteral("\n") : QString()) +
                bilan::historyText(bilan::withinPeriod(pupils[i], period), places, period, today);
        bytes = text.toUtf8();
        break;
    }
    }
    if (written(target, bytes) != 0)
        return 1;
    // Notes come only after a successful write and only for the pupils chosen; they leave the
    // status at 0.
    for (const bilan::Pupil &pupil : pupils) {
        if (!pupil.note.isEmpty())
            say(pupil.note);
    }
    return 0;
}
