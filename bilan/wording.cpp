/*
 * Turns figures, dates and needs already worked out elsewhere into the French phrases of the
 * report. The functions keep no state and can be called in any order. Dates inside sentences go
 * through frenchDate, so an invalid one reads "?". Two texts build on shorter ones: fullHeadings
 * extends printedHeadings, and terminalLegend ends with needsLegend, so an edit to the shorter
 * text changes both.
 */
#include "wording.h"

#include "progress.h"
#include "text.h"

namespace bilan::wording {

QString seriesCount(qsizetype count)
{
    // French keeps the singular for 0 as well as 1, hence "> 1": 0 gives "0 série", 2 gives "2
    // séries".
    return count > 1 ? QStringLiteral("%1\u00a0s\u00e9ries").arg(count)
                     : QStringLiteral("%1\u00a0s\u00e9rie").arg(count);
}

QString stuckReason(qint32 level, const QDate &since, qsizetype series)
{
    // Each arg call fills the lowest markers left: the level takes %1, then the pair takes %2 and
    // %3 together, as in "au niveau 4 depuis le 16/12/2026, 12 séries".
    return QStringLiteral("au niveau %1 depuis le %2, %3")
        .arg(level)
        .arg(frenchDate(since), seriesCount(series));
}

QString stoppedReason(const QDate &lastPlayed, qsizetype schoolDays)
{
    return QStringLiteral("plus de s\u00e9rie depuis le %1 (%2\u00a0jours d'\u00e9cole)")
        .arg(frenchDate(lastPlayed))
        .arg(schoolDays);
}

QString noSeriesReason()
{
    return QStringLiteral("aucune s\u00e9rie enregistr\u00e9e");
}

QString unreadableReason(bool fileRead)
{
    return fileRead ? QStringLiteral("niveau illisible dans le fichier")
                    : QStringLiteral("fichier illisible");
}

QStringList terminalHeadings()
{
    return {QStringLiteral("\u00c9l\u00e8ve"), QStringLiteral("Niv."),     QStringLiteral("Depuis"),
            QStringLiteral("S\u00e9r."),       QStringLiteral("Pts"),      QStringLiteral("Max"),
            QStringLiteral("Derni\u00e8re"),   QStringLiteral("7\u00a0j"), QStringLiteral("Aide")};
}

QStringList printedHeadings()
{
    return {QStringLiteral("\u00c9l\u00e8ve"),
            QStringLiteral("Niveau"),
            QStringLiteral("Au niveau depuis"),
            QStringLiteral("S\u00e9ries au niveau"),
            QStringLiteral("Derniers points au niveau"),
            QStringLiteral("Meilleurs points au niveau"),
            QStringLiteral("S\u00e9ries"),
            QStringLiteral("Derni\u00e8re s\u00e9rie"),
            QStringLiteral("S\u00e9ries en 7\u00a0jours")};
}

QStringList fullHeadings()
{
    // The printed columns, with the best points of all before the week, and
    // the need with its reason.
    QStringList headings = printedHeadings();
    // Inserting at size() - 1 puts this tenth heading just before the last printed one, the
    // week's; two more follow, twelve in all. Reordering the printed headings moves this one too.
    headings.insert(headings.size() - 1, QStringLiteral("Meilleurs points"));
    return headings + QStringList{QStringLiteral("\u00c0 aider"), QStringLiteral("Pourquoi")};
}

QString needWord(Need need)
{
    // Without a default label, compilers can warn when a new need has no word here. None leaves
    // the switch and gives an empty string.
    switch (need) {
    case Need::Stuck:
        return QStringLiteral("bloqu\u00e9");
    case Need::Stopped:
        return QStringLiteral("arr\u00eat");
    case Need::NoSeries:
        return QStringLiteral("aucune");
    case Need::Unreadable:
        return QStringLiteral("?");
    case Need::None:
        break;
    }
    return {};
}

QString terminalLegend()
{
    return QStringLiteral(
               "Niv.\u00a0: niveau jou\u00e9\u00a0; Depuis\u00a0: jour o\u00f9 il a "
               "\u00e9t\u00e9 atteint\u00a0; S\u00e9r.\u00a0: s\u00e9ries \u00e0 ce "
               "niveau\u00a0; Pts et Max\u00a0: points de la derni\u00e8re s\u00e9rie et "
               "meilleurs points \u00e0 ce niveau\u00a0; Derni\u00e8re\u00a0: "
               "derni\u00e8re s\u00e9rie\u00a0; 7\u00a0j\u00a0: s\u00e9ries des 7 derniers "
               "jours.\n") +
           needsLegend();
}

QString periodText(const QDate &from, const QDate &to)
{
    // An invalid date stands for an open end. Both ends are tested first, or a closed period would
    // lose its last day to the "depuis" form.
    if (from.isValid() && to.isValid())
        return QStringLiteral("du %1 au %2").arg(frenchDate(from), frenchDate(to));
    if (from.isValid())
        return QStringLiteral("depuis le %1").arg(frenchDate(from));
    if (to.isValid())
        return QStringLiteral("jusqu'au %1").arg(frenchDate(to));
    return QStringLiteral("toutes les s\u00e9ries");
}

QString needsLegend()
{
    // The thresholds are filled in from the named values, so the legend follows them. The words
    // explained here repeat those of needWord and must change with them.
    return QStringLiteral(
               "\u00c0 aider\u00a0: bloqu\u00e9 = %1\u00a0s\u00e9ries ou plus au m\u00eame "
               "niveau sans passer au suivant\u00a0; arr\u00eat = aucune s\u00e9rie depuis "
               "%2\u00a0jours d'\u00e9cole (du lundi au vendredi) alors que la classe joue\u00a0; "
               "aucune = aucune s\u00e9rie enregistr\u00e9e\u00a0; ? = fichier illisible.")
        .arg(stuckSeries)
        .arg(stoppedSchoolDays);
}

} // namespace bilan::wording
