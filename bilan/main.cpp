// calcul-mental-bilan: the class report for the teacher, read from the
// pupils' files of Calcul mental. It only reads them; the one file it may
// write is the PDF asked for.
#include "gamestate.h"
#include "home.h"
#include "names.h"
#include "pdf.h"
#include "report.h"
#include "run.h"
#include "text.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QSaveFile>
#include <QTextStream>
#include <memory>

namespace {
const char16_t helpText[] =
    u"Utilisation : calcul-mental-bilan [OPTION]...\n"
    u"\n"
    u"Affiche le bilan de la classe : une ligne par \u00e9l\u00e8ve inscrit dans Calcul mental,\n"
    u"avec son niveau, le nombre de s\u00e9ries enregistr\u00e9es, la date de la derni\u00e8re\n"
    u"s\u00e9rie, les meilleurs points, les points de la derni\u00e8re s\u00e9rie et le nombre\n"
    u"de s\u00e9ries des 7 derniers jours.\n"
    u"\n"
    u"Options :\n"
    u"  --pdf FICHIER   \u00e9crit le bilan \u00e0 imprimer (A4) : le tableau de la classe,\n"
    u"                  puis les progr\u00e8s de chaque \u00e9l\u00e8ve en dessin\n"
    u"  --eleve NOM     l'historique complet d'un \u00e9l\u00e8ve (avec --pdf : une page)\n"
    u"  --csv           \u00e9crit au format CSV (UTF-8, s\u00e9parateur virgule)\n"
    u"  --tableur       \u00e9crit pour un tableur fran\u00e7ais (point-virgule, UTF-8 avec BOM)\n"
    u"  --fenetre       ouvre la fen\u00eatre du bilan : le tableau, les dessins,\n"
    u"                  l'impression et le soin des fichiers des \u00e9l\u00e8ves\n"
    u"  --dossier DIR   lit les \u00e9l\u00e8ves de ce dossier au lieu du sien ; peut \u00eatre\n"
    u"                  r\u00e9p\u00e9t\u00e9 pour r\u00e9unir une classe de plusieurs comptes\n"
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
    std::optional<QString> pupil;
    QStringList dataDirs;
    bool window = false;
    bool help = false;
    bool version = false;
    QString error; // set when the command line is wrong
};

Options parse(const QStringList &arguments)
{
    Options options;
    bool formatChosen = false;
    auto chooseFormat = [&](Options::Output output, const QString &name) {
        if (formatChosen && options.output != output)
            options.error = QStringLiteral("une seule sortie \u00e0 la fois (%1)").arg(name);
        formatChosen = true;
        options.output = output;
    };
    for (qsizetype i = 0; i < arguments.size() && options.error.isEmpty(); ++i) {
        QString argument = arguments[i];
        std::optional<QString> value;
        if (const qsizetype equals = argument.indexOf(u'=');
            argument.startsWith(u"--") && equals > 0) {
            value = argument.mid(equals + 1);
            argument.truncate(equals);
        }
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
        } else if (argument == u"--dossier") {
            options.dataDirs.append(takeValue());
        } else if (argument == u"--fenetre") {
            options.window = true;
        } else if (argument == u"-h" || argument == u"--help") {
            options.help = true;
        } else if (argument == u"--version") {
            options.version = true;
        } else {
            options.error = QStringLiteral("option inconnue \u00ab %1 \u00bb").arg(argument);
        }
    }
    return options;
}

// A PDF asked for inside a data directory could take the place of a pupil's
// file.
bool insideDataDirectory(const QString &path, const QStringList &dataDirs)
{
    const QString folder = QFileInfo(QFileInfo(path).absolutePath()).canonicalFilePath();
    for (const QString &dir : dataDirs) {
        if (!folder.isEmpty() && QFileInfo(dir).canonicalFilePath() == folder)
            return true;
    }
    return false;
}
} // namespace

int main(int argc, char *argv[])
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    const Options options = parse(arguments);

    if (options.window && options.error.isEmpty() && !options.help && !options.version)
        return teacher::runWindow(argc, argv, options.dataDirs);

    // A PDF needs fonts, which need the graphical side of Qt, but never a
    // screen.
    std::unique_ptr<QCoreApplication> app;
    if (options.output == Options::Output::Pdf && options.error.isEmpty() && !options.help &&
        !options.version) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        app = std::make_unique<QGuiApplication>(argc, argv);
    } else {
        app = std::make_unique<QCoreApplication>(argc, argv);
    }
    QTextStream out(stdout);
    QTextStream err(stderr);

    if (!options.error.isEmpty()) {
        err << command << QStringLiteral(" : ") << bilan::escaped(options.error) << u'\n'
            << QStringLiteral("Essayez \u00ab %1 --help \u00bb.\n").arg(command);
        return 2;
    }
    if (options.help) {
        out << QString::fromUtf16(helpText);
        return 0;
    }
    if (options.version) {
        out << command << QStringLiteral(" " CALCUL_MENTAL_VERSION "\n");
        return 0;
    }

    QStringList dataDirs = options.dataDirs;
    if (dataDirs.isEmpty()) {
        const QString own = players::dataDirectory(players::homeDirectory(), GameState().dossier);
        if (!QFileInfo(own).isDir()) {
            err << command
                << QStringLiteral(" : le dossier des \u00e9l\u00e8ves \u00ab %1 \u00bb n'existe "
                                  "pas ; aucun \u00e9l\u00e8ve n'est encore inscrit pour cet "
                                  "utilisateur.\n")
                       .arg(QDir::cleanPath(own));
            return 1;
        }
        dataDirs.append(QDir::cleanPath(own) + u'/');
    }
    if (options.output == Options::Output::Pdf && insideDataDirectory(options.pdfPath, dataDirs)) {
        err << command
            << QStringLiteral(" : le PDF ne peut pas \u00eatre \u00e9crit dans le dossier des "
                              "\u00e9l\u00e8ves.\n");
        return 1;
    }

    const QDate today = QDate::currentDate();
    const bilan::ClassReport report = bilan::readClass(dataDirs);
    for (const QString &note : report.notes)
        err << command << QStringLiteral(" : ") << note << u'\n';
    if (report.notes.size() == dataDirs.size())
        return 1;

    QList<bilan::Pupil> pupils = report.pupils;
    if (options.pupil) {
        pupils = bilan::pupilsNamed(report, *options.pupil);
        if (pupils.isEmpty()) {
            err << command
                << QStringLiteral(" : aucun \u00e9l\u00e8ve ne s'appelle \u00ab %1 \u00bb.\n")
                       .arg(bilan::escaped(*options.pupil));
            return 1;
        }
    }

    const bool places = report.severalPlaces;
    switch (options.output) {
    case Options::Output::Pdf: {
        QSaveFile file(options.pdfPath);
        const bool written = file.open(QIODevice::WriteOnly) &&
                             (options.pupil ? bilan::writePupilPdf(&file, pupils, places, today)
                                            : bilan::writeClassPdf(&file, report, today)) &&
                             file.commit();
        if (!written) {
            err << command
                << QStringLiteral(" : impossible d'\u00e9crire \u00ab %1 \u00bb : %2\n")
                       .arg(options.pdfPath, file.errorString());
            return 1;
        }
        break;
    }
    case Options::Output::Csv:
    case Options::Output::Spreadsheet: {
        const auto form = options.output == Options::Output::Csv ? bilan::CsvForm::Rfc4180
                                                                 : bilan::CsvForm::Spreadsheet;
        if (!options.pupil) {
            out << bilan::classCsv(report, today, form);
            break;
        }
        QList<QStringList> rows{bilan::historyHeadings(places)};
        for (const bilan::Pupil &pupil : pupils)
            rows += bilan::historyRows(pupil, places, bilan::DateForm::Iso);
        out << bilan::csv(rows, form);
        break;
    }
    case Options::Output::Table:
        if (!options.pupil) {
            out << bilan::classTable(report, today);
            break;
        }
        for (qsizetype i = 0; i < pupils.size(); ++i)
            out << (i > 0 ? QStringLiteral("\n") : QString())
                << bilan::historyText(pupils[i], places);
        break;
    }
    out.flush();
    for (const bilan::Pupil &pupil : pupils) {
        if (!pupil.note.isEmpty())
            err << command << QStringLiteral(" : ") << pupil.note << u'\n';
    }
    return 0;
}
