// calcul-mental-bilan: the class overview for the teacher, read from the
// pupils' files of Calcul mental. It only reads; it never writes a file.
#include "gamestate.h"
#include "home.h"
#include "report.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTextStream>

namespace {
const char16_t helpText[] =
    u"Utilisation : calcul-mental-bilan [--csv]\n"
    u"\n"
    u"Affiche le bilan de la classe : une ligne par \u00e9l\u00e8ve inscrit dans Calcul mental,\n"
    u"avec son niveau, le nombre de s\u00e9ries enregistr\u00e9es, la date de la derni\u00e8re\n"
    u"s\u00e9rie, les meilleurs points et les points de la derni\u00e8re s\u00e9rie.\n"
    u"\n"
    u"Options :\n"
    u"  --csv        \u00e9crit le bilan au format CSV (UTF-8, s\u00e9parateur virgule)\n"
    u"  -h, --help   affiche cette aide\n"
    u"  --version    affiche la version\n"
    u"\n"
    u"Les fichiers des \u00e9l\u00e8ves sont lus dans le dossier Apps_Tivrel/Eleves/ZEKO1 du\n"
    u"dossier personnel ; ils ne sont jamais modifi\u00e9s. Un \u00ab ? \u00bb remplace ce qui ne\n"
    u"peut pas \u00eatre lu, avec une explication sur la sortie d'erreur.\n";

const QString command = QStringLiteral("calcul-mental-bilan");
} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);

    bool asCsv = false;
    const QStringList arguments = QCoreApplication::arguments().mid(1);
    for (const QString &argument : arguments) {
        if (argument == u"--csv") {
            asCsv = true;
        } else if (argument == u"-h" || argument == u"--help") {
            out << QString::fromUtf16(helpText);
            return 0;
        } else if (argument == u"--version") {
            out << command << QStringLiteral(" " CALCUL_MENTAL_VERSION "\n");
            return 0;
        } else {
            err << command << QStringLiteral(" : option inconnue \u00ab %1 \u00bb\n").arg(argument)
                << QStringLiteral("Essayez \u00ab %1 --help \u00bb.\n").arg(command);
            return 2;
        }
    }

    const QString dataDir = players::dataDirectory(players::homeDirectory(), GameState().dossier);
    if (!QFileInfo(dataDir).isDir()) {
        err << command
            << QStringLiteral(" : le dossier des \u00e9l\u00e8ves \u00ab %1 \u00bb n'existe pas ; "
                              "aucun \u00e9l\u00e8ve n'est encore inscrit pour cet utilisateur.\n")
                   .arg(QDir::cleanPath(dataDir));
        return 1;
    }

    const bilan::ClassOverview overview = bilan::readClass(dataDir);
    out << (asCsv ? bilan::csv(overview.pupils) : bilan::table(overview.pupils));
    out.flush();
    for (const QString &note : overview.notes)
        err << command << QStringLiteral(" : ") << note << QStringLiteral("\n");
    return 0;
}
