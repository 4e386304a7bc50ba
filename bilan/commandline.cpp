// SPDX-FileCopyrightText: 2026-2027 Tivrel
// SPDX-License-Identifier: GPL-3.0-or-later
// The command line of calcul-mental-bilan, read by Qt's parser; what it
// says when a command line is wrong, in French.
#include "bilan/command.h"

#include "bilan/wording.h"

#include <QCommandLineParser>
#include <QHash>

namespace bilan {

namespace {
// The text of --help, with the limits for pupils to help left as %1 to %4 so that it follows the
// constants the report uses. helpText() fills them in. A percent sign followed by a digit anywhere
// else in this text would be taken for a placeholder too.
const char helpTemplate[] =
    "Utilisation : calcul-mental-bilan [OPTION]...\n"
    "\n"
    "Affiche le bilan de la classe : une ligne par élève inscrit dans Calcul mental,\n"
    "avec le niveau joué, depuis quand, les séries et les points à ce niveau, la\n"
    "date de la dernière série et les séries des 7 derniers jours. Les "
    "élèves\n"
    "à aider viennent en tête : bloqués (%1 séries ou plus au même "
    "niveau\n"
    "sans passer au suivant, ou %2 jours de classe au même niveau avec au moins\n"
    "%3 séries et aucune de 10 points), arrêtés (aucune série pendant %4 "
    "jours\n"
    "de classe) ou sans aucune série. Les jours de classe sont ceux où la classe\n"
    "joue comme d'habitude, au moins la moitié des élèves d'un jour ordinaire :\n"
    "vacances, mercredis, jours sans jeu et séries faites seul à la maison ne\n"
    "comptent pas. Les séries et les points au niveau, les 7 derniers jours et\n"
    "les raisons sont comptés sur la période, dite sous le tableau.\n"
    "\n"
    "Options :\n"
    "  --pdf FICHIER   écrit le bilan à imprimer (A4) : le tableau de la classe,\n"
    "                  puis les progrès de chaque élève en dessin ;\n"
    "                  avec « - », sur la sortie standard\n"
    "  --eleve NOM     l'historique complet d'un élève (avec --pdf : une page) ;\n"
    "                  accents et majuscules n'y comptent pas\n"
    "  --eleves        avec --pdf : une page par élève pour toute la classe\n"
    "  --depuis DATE   ne compte que les séries de ce jour et après\n"
    "                  (03/09/2026 ou 2026-09-03)\n"
    "  --jusqu-au DATE ne compte que les séries jusqu'à ce jour inclus\n"
    "  --csv           écrit au format CSV (UTF-8, séparateur virgule)\n"
    "  --tableur       écrit pour un tableur français (point-virgule, UTF-8 avec BOM)\n"
    "  --fenetre       ouvre la fenêtre du bilan : le tableau, les dessins,\n"
    "                  l'impression et le soin des fichiers des élèves\n"
    "  --dossier DIR   lit les élèves de ce dossier au lieu du sien ; peut être\n"
    "                  répété pour réunir une classe de plusieurs comptes ;\n"
    "                  le dossier personnel d'un compte, ou une copie de son\n"
    "                  Apps_Tivrel, suffit : le dossier des élèves y est cherché ;\n"
    "                  une sauvegarde .tar.gz se lit aussi, sans être décompressée\n"
    "  --reunir SOURCE réunit les élèves du dossier ou de la sauvegarde .tar.gz\n"
    "                  SOURCE (une clé préparée par la fenêtre du bilan) dans le\n"
    "                  dossier des élèves de ce compte : chacun y garde toutes\n"
    "                  ses séries, et le niveau réuni ; un même nom est une même\n"
    "                  élève\n"
    "  -h, --help      affiche cette aide\n"
    "  --version       affiche la version\n"
    "\n"
    "Les fichiers des élèves sont lus dans le dossier Apps_Tivrel/Eleves/ZEKO1 du\n"
    "dossier personnel ; seul --reunir les modifie. Un « ? » remplace ce qui ne\n"
    "peut pas être lu, avec une explication sur la sortie d'erreur.\n";

// The word as a teacher types it in a shell: quoted unless it is made of
// letters, digits and dashes only.
QString shellWord(QString word)
{
    // Accented letters count as letters, so Zoé stays bare, and underscores and dots pass too.
    // Otherwise the word goes between single quotes, where an apostrophe can't be escaped: each
    // one closes the quotes, adds an escaped apostrophe and opens them again, so L'Or becomes
    // 'L'\''Or'.
    const bool plain = std::all_of(word.begin(), word.end(), [](QChar c) {
        return c.isLetterOrNumber() || c == u'-' || c == u'_' || c == u'.';
    });
    return plain ? word : u'\'' + word.replace(u'\'', QStringLiteral("'\\''")) + u'\'';
}

QString unknownOption(const QString &argument)
{
    return QStringLiteral("option inconnue « %1 »").arg(argument);
}

// The parser's own complaints are in English: each is said again in
// French, naming the word as the teacher typed it.
QString parserError(const QCommandLineParser &parser, const QStringList &arguments)
{
    // The parser gives unknown names without their dashes, so the arguments are searched for the
    // word that was typed. Only the first unknown name is told.
    if (!parser.unknownOptionNames().isEmpty()) {
        const QString name = parser.unknownOptionNames().first();
        const QString spelled = QStringLiteral("--") + name;
        // A single letter may come from a word after a single dash, read
        // letter by letter: that word is named whole.
        for (const QString &argument : arguments) {
            // The part after an equals sign is cut off before comparing: --couleur=3 is named as
            // --couleur.
            if (argument.section(u'=', 0, 0) == spelled)
                return unknownOption(spelled);
            // The parser reads -pdf as the letters p, d and f, and complains of p first. The
            // search finds -pdf, which starts with one dash and contains that letter, and names it
            // whole.
            if (name.size() == 1 && argument.startsWith(u'-') && !argument.startsWith(u"--") &&
                argument.contains(name))
                return unknownOption(argument);
        }
        return unknownOption(spelled);
    }
    // An option lacks its value only when it is the last word, since otherwise the next word is
    // taken as the value. The parser gives no error code, so its text is compared with the same
    // message passed through tr(), which also matches when Qt's messages are translated.
    if (!arguments.isEmpty() &&
        parser.errorText() ==
            QCommandLineParser::tr("Missing value after '%1'.").arg(arguments.last()))
        return QStringLiteral("l'option « %1 » demande une valeur").arg(arguments.last());
    // Here the value was glued on, as in --csv=3. The parser's message names only the part before
    // the equals sign, so each argument is cut there before comparing.
    for (const QString &argument : arguments) {
        const QString option = argument.section(u'=', 0, 0);
        if (parser.errorText() ==
            QCommandLineParser::tr("Unexpected value after '%1'.").arg(option))
            return QStringLiteral("l'option « %1 » ne prend pas de valeur").arg(option);
    }
    return QStringLiteral("la ligne de commande ne se lit pas");
}
} // namespace

QString commandName()
{
    return QStringLiteral("calcul-mental-bilan");
}

QString helpText()
{
    // Each arg() fills the lowest placeholder left, so the order of these calls is what ties the
    // constants to %1 to %4.
    return QString::fromUtf8(helpTemplate)
        .arg(stuckSeries)
        .arg(stuckClassDays)
        .arg(stuckSlowSeries)
        .arg(stoppedClassDays);
}

// Works in three steps: Qt's parser checks the syntax, the loop reads the options in the order
// typed, and the last tests refuse combinations that don't go together. A mistake is returned in
// line.error, with the other fields possibly half filled, so callers must look at error first.
CommandLine parseCommandLine(const QStringList &arguments)
{
    CommandLine line;
    // A third argument, the value's name, is what makes an option take a value. The descriptions
    // stay empty because --help prints helpTemplate and not the parser's own text.
    const QCommandLineOption pdf(QStringLiteral("pdf"), {}, QStringLiteral("FICHIER"));
    const QCommandLineOption pupil(QStringLiteral("eleve"), {}, QStringLiteral("NOM"));
    const QCommandLineOption everyPupil(QStringLiteral("eleves"));
    const QCommandLineOption from(QStringLiteral("depuis"), {}, QStringLiteral("DATE"));
    const QCommandLineOption to(QStringLiteral("jusqu-au"), {}, QStringLiteral("DATE"));
    const QCommandLineOption csv(QStringLiteral("csv"));
    const QCommandLineOption spreadsheet(QStringLiteral("tableur"));
    const QCommandLineOption window(QStringLiteral("fenetre"));
    const QCommandLineOption folder(QStringLiteral("dossier"), {}, QStringLiteral("DIR"));
    const QCommandLineOption reunite(QStringLiteral("reunir"), {}, QStringLiteral("SOURCE"));
    // The parser reports an option under the name typed, h or help, which is why the loop looks
    // for it among all of this option's names.
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")});
    const QCommandLineOption version(QStringLiteral("version"));
    QCommandLineParser parser;
    parser.addOptions({pdf, pupil, everyPupil, from, to, csv, spreadsheet, window, folder, reunite,
                       help, version});
    // parse() skips the first word as the program's name, so one is put in front: without it the
    // first real argument would be lost. Unlike process(), it returns on a mistake and leaves the
    // message and the exit code to the command.
    if (!parser.parse(QStringList{commandName()} + arguments)) {
        line.error = parserError(parser, arguments);
        return line;
    }
    if (!parser.positionalArguments().isEmpty()) {
        const QString word = parser.positionalArguments().first();
        // A word starting with a dash gets here when it is a lone dash or follows a bare double
        // dash. For any other word the answer shows the command to type. The three values go in
        // one arg() call, so that a %2 inside the word is not replaced in its turn.
        line.error = word.startsWith(u'-')
                         ? unknownOption(word)
                         : QStringLiteral("« %1 » n'est pas une option ; pour l'historique d'un "
                                          "élève : %2 --eleve %3")
                               .arg(word, commandName(), shellWord(word));
        return line;
    }

    // The options in the order they were given: the first mistake is the
    // one told.
    bool formatChosen = false;
    // Table is the default output, so line.output alone can't tell whether a format was asked for:
    // formatChosen does. The same format twice is accepted, while --csv then --pdf is refused,
    // naming --pdf as the later one.
    auto chooseFormat = [&](CommandLine::Output output, const QString &name) {
        if (formatChosen && line.output != output)
            line.error = QStringLiteral("une seule sortie à la fois (--%1)").arg(name);
        formatChosen = true;
        line.output = output;
    };
    QHash<QString, qsizetype> given;
    for (const QString &name : parser.optionNames()) {
        // Counts the earlier uses of this name, to pair each use with its own value. With
        // --dossier A --dossier B, the first pass gets 0 and reads A, the second gets 1 and reads
        // B.
        const qsizetype occurrence = given[name]++;
        auto value = [&](const QCommandLineOption &option) {
            return parser.values(option).value(occurrence);
        };
        if (name == csv.names().first()) {
            chooseFormat(CommandLine::Output::Csv, name);
        } else if (name == spreadsheet.names().first()) {
            chooseFormat(CommandLine::Output::Spreadsheet, name);
        } else if (name == pdf.names().first()) {
            chooseFormat(CommandLine::Output::Pdf, name);
            line.pdfPath = value(pdf);
        } else if (name == pupil.names().first()) {
            // A repeated --eleve replaces the one before, whereas --dossier adds up.
            line.pupil = value(pupil);
        } else if (name == everyPupil.names().first()) {
            line.everyPupil = true;
        } else if (name == from.names().first() || name == to.names().first()) {
            const bool since = name == from.names().first();
            const QString text = value(since ? from : to);
            // An unreadable date sets the error and leaves the bound as a null date. The check at
            // the end of the loop then returns at once.
            const auto date = parseTeacherDate(text);
            if (!date)
                line.error = QStringLiteral("« %1 » n'est pas une date (03/09/2026 ou 2026-09-03)")
                                 .arg(text);
            (since ? line.period.from : line.period.to) = date.value_or(QDate());
        } else if (name == folder.names().first()) {
            line.dataDirs.append(value(folder));
        } else if (name == reunite.names().first()) {
            line.reunir = value(reunite);
        } else if (name == window.names().first()) {
            line.window = true;
        } else if (help.names().contains(name)) {
            line.help = true;
        } else if (name == version.names().first()) {
            line.version = true;
        }
        // Checked after every option, so that a later mistake can't overwrite the first one.
        if (!line.error.isEmpty())
            return line;
    }
    // These tests wait for the whole line, since options may come in any order. A missing bound is
    // an invalid date, so one bound alone passes, as do two equal ones, which make a period of one
    // day. Only the first conflict found is told: --eleve with --eleves is refused as a pair
    // before the lack of --pdf is looked at.
    if (line.period.from.isValid() && line.period.to.isValid() && line.period.from > line.period.to)
        line.error = wording::invertedPeriod();
    else if (line.reunir && (line.window || !line.dataDirs.isEmpty() || formatChosen ||
                             line.pupil || line.everyPupil))
        line.error = QStringLiteral("--reunir ne va avec aucune autre option");
    else if (line.everyPupil && line.pupil)
        line.error = QStringLiteral("--eleve et --eleves ne vont pas ensemble");
    else if (line.everyPupil && line.output != CommandLine::Output::Pdf)
        line.error = QStringLiteral("--eleves demande --pdf");
    return line;
}

} // namespace bilan
