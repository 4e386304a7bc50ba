// SPDX-FileCopyrightText: 2026-2027 Tivrel
// SPDX-License-Identifier: GPL-3.0-or-later
#include "bilan/wording.h"

#include "bilan/progress.h"
#include "bilan/text.h"
#include "players/home.h"
#include "players/invisible.h"

namespace bilan::wording {

namespace {
// Puts facts worked out elsewhere (a level, counts, dates, a need) into the French sentences,
// headings and legends that the report shows. Nothing here keeps state or judges a pupil, so the
// functions can be called in any order. The reasons for help are built from frenchDate and from
// two small counting helpers that choose between singular and plural. The heading lists are
// positional: whoever fills the cells must follow their order. The legends explain the words of
// needWord and the short forms of terminalHeadings, so a change to one side has to be made on the
// other.
QString classDayCount(qsizetype count)
{
    return count > 1 ? QStringLiteral("%1" NO_BREAK_SPACE "jours de classe").arg(count)
                     : QStringLiteral("%1" NO_BREAK_SPACE "jour de classe").arg(count);
}
} // namespace

QString seriesCount(qsizetype count)
{
    // French keeps the singular for zero as well as for one, hence the test for more than one: 0
    // gives "0 série", 2 gives "2 séries".
    return count > 1 ? QStringLiteral("%1" NO_BREAK_SPACE "séries").arg(count)
                     : QStringLiteral("%1" NO_BREAK_SPACE "série").arg(count);
}

QString stuckReason(qint32 level, const QDate &since, qsizetype series,
                    std::optional<qsizetype> classDays, const QDate &countedFrom)
{
    // The level goes in first and is only digits, so the second arg still finds %2 waiting for the
    // date.
    QString reason = QStringLiteral("au niveau %1 depuis le %2").arg(level).arg(frenchDate(since));
    // This asks whether a number was passed, not whether it is positive: zero days would still
    // print "(0 jour de classe)".
    if (classDays)
        reason += QStringLiteral(" (%1)").arg(classDayCount(*classDays));
    reason += QStringLiteral(", ") + seriesCount(series);
    // The default QDate() is invalid, so a caller who leaves it out gets the count of series with
    // no second date.
    if (countedFrom.isValid())
        reason += QStringLiteral(" depuis le ") + frenchDate(countedFrom);
    return reason;
}

QString countingReason(const QStringList &sums, qsizetype peeked, qsizetype answers)
{
    // Each chained arg fills the lowest marker left, so the three must stay in this order. The
    // sums go in first and must not contain text such as "%2", which the next call would replace.
    // "fois" is the same in singular and plural, so the count needs no choice of form.
    return QStringLiteral("compte encore sur les doigts" NO_BREAK_SPACE
                          ": %1 (regarde %2" NO_BREAK_SPACE "fois sur %3)")
        .arg(sums.join(QStringLiteral(", ")))
        .arg(peeked)
        .arg(answers);
}

QString wrongSumsReason(const QStringList &sums)
{
    return QStringLiteral("se trompe sur" NO_BREAK_SPACE ": %1")
        .arg(sums.join(QStringLiteral(", ")));
}

QString stoppedReason(const QDate &lastPlayed, qsizetype classDays)
{
    // One arg call with two texts fills both markers in a single pass, so nothing inserted is
    // searched for markers again.
    return QStringLiteral("plus de série depuis le %1 (%2)")
        .arg(frenchDate(lastPlayed), classDayCount(classDays));
}

QString noSeriesReason()
{
    return QStringLiteral("aucune série enregistrée");
}

QString unreadableReason(bool fileRead)
{
    return fileRead ? QStringLiteral("niveau illisible dans le fichier")
                    : QStringLiteral("fichier illisible");
}

QString heading::pupil()
{
    return QStringLiteral("Élève");
}

QString heading::place()
{
    return QStringLiteral("Dossier");
}

QString heading::level()
{
    return QStringLiteral("Niveau");
}

QString heading::help()
{
    return QStringLiteral("À aider");
}

QString heading::reason()
{
    return QStringLiteral("Pourquoi");
}

QStringList terminalHeadings()
{
    // Cells are matched to these nine headings by position alone. The place column is in none of
    // the three lists, so a table that shows it has to add its heading itself.
    return {heading::pupil(),           QStringLiteral("Niv."),
            QStringLiteral("Depuis"),   QStringLiteral("Sér."),
            QStringLiteral("Pts"),      QStringLiteral("Max"),
            QStringLiteral("Dernière"), QStringLiteral("7" NO_BREAK_SPACE "j"),
            QStringLiteral("Aide")};
}

QStringList printedHeadings()
{
    return {heading::pupil(),
            heading::level(),
            QStringLiteral("Au niveau depuis"),
            QStringLiteral("Séries au niveau"),
            QStringLiteral("Derniers points au niveau"),
            QStringLiteral("Meilleurs points au niveau"),
            QStringLiteral("Séries"),
            QStringLiteral("Dernière série"),
            QStringLiteral("Séries en 7" NO_BREAK_SPACE "jours")};
}

QStringList fullHeadings()
{
    // The printed columns, with the best points of all before the week, and
    // the need with its reason.
    QStringList headings = printedHeadings();
    // Relies on the week being the last printed column. The nine printed headings put it at index
    // 8; the insertion takes that index and moves the week to 9, then the need and its reason
    // follow at 10 and 11, twelve in all. A column added after the week in printedHeadings would
    // shift this one.
    headings.insert(headings.size() - 1, QStringLiteral("Meilleurs points"));
    return headings + QStringList{heading::help(), heading::reason()};
}

QString needWord(Need need)
{
    // With no default case, the compiler can warn when a new need has no word. Need::None leaves
    // the switch and gives an empty string.
    switch (need) {
    case Need::Stuck:
        return QStringLiteral("bloqué");
    case Need::Stopped:
        return QStringLiteral("arrêt");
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
    return QStringLiteral("Niv." NO_BREAK_SPACE ": niveau joué" NO_BREAK_SPACE
                          "; Depuis" NO_BREAK_SPACE ": jour où il a "
                          "été atteint" NO_BREAK_SPACE "; Sér." NO_BREAK_SPACE ": séries à ce "
                          "niveau" NO_BREAK_SPACE "; Pts et Max" NO_BREAK_SPACE
                          ": points de la dernière série et "
                          "meilleurs points à ce niveau" NO_BREAK_SPACE "; Dernière" NO_BREAK_SPACE
                          ": "
                          "dernière série" NO_BREAK_SPACE "; 7" NO_BREAK_SPACE "j" NO_BREAK_SPACE
                          ": séries des 7 derniers "
                          "jours.\n") +
           needsLegend();
}

QString periodText(const QDate &from, const QDate &to)
{
    // The test for both days has to come first, since either of the later ones would also accept a
    // closed period and drop one of its ends.
    if (from.isValid() && to.isValid())
        return QStringLiteral("du %1 au %2").arg(frenchDate(from), frenchDate(to));
    if (from.isValid())
        return QStringLiteral("depuis le %1").arg(frenchDate(from));
    if (to.isValid())
        return QStringLiteral("jusqu'au %1").arg(frenchDate(to));
    return QStringLiteral("toutes les séries");
}

QString reportPeriod(const QDate &from, const QDate &end)
{
    // Only the start may be open here; the end is printed without a test, so the caller must have
    // settled it beforehand.
    if (from.isValid())
        return QStringLiteral("du %1 au %2").arg(frenchDate(from), frenchDate(end));
    return QStringLiteral("toutes les séries jusqu'au %1").arg(frenchDate(end));
}

QString invertedPeriod()
{
    return QStringLiteral("la période finit avant de commencer");
}

QString wherePupilsAre()
{
    return QStringLiteral("les fichiers des élèves sont dans le dossier %1 du dossier personnel "
                          "du compte sur lequel ils jouent")
        .arg(QString::fromUtf16(players::dataSubPath));
}

QString needsLegend()
{
    // The four thresholds come from the constants, in the order of the markers, so the text
    // follows when they change. The 10 points and the half of the pupils are written into the
    // sentence and must be edited by hand if those rules move.
    return QStringLiteral(
               "À aider" NO_BREAK_SPACE ": bloqué = %1" NO_BREAK_SPACE
               "séries ou plus au même niveau sans "
               "passer au suivant, ou %2" NO_BREAK_SPACE "jours de classe au même niveau avec au "
               "moins %3" NO_BREAK_SPACE "séries et aucune de 10" NO_BREAK_SPACE
               "points" NO_BREAK_SPACE "; arrêt = "
               "aucune série pendant %4" NO_BREAK_SPACE "jours de classe" NO_BREAK_SPACE
               "; aucune = aucune "
               "série enregistrée" NO_BREAK_SPACE "; ? = fichier illisible. Jours de "
               "classe" NO_BREAK_SPACE ": les jours où la classe joue comme d'habitude, au moins "
               "la moitié des élèves d'un jour ordinaire (vacances, mercredis, jours "
               "sans jeu et séries faites seul à la maison ne comptent pas).")
        .arg(stuckSeries)
        .arg(stuckClassDays)
        .arg(stuckSlowSeries)
        .arg(stoppedClassDays);
}

} // namespace bilan::wording
