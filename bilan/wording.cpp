#include "wording.h"

#include "progress.h"
#include "text.h"

namespace bilan::wording {

QString seriesCount(qsizetype count)
{
    return count > 1 ? QStringLiteral("%1\u00a0s\u00e9ries").arg(count)
                     : QStringLiteral("%1\u00a0s\u00e9rie").arg(count);
}

QString stuckReason(qint32 level, const QDate &since, qsizetype series)
{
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

QString needsLegend()
{
    return QStringLiteral(
               "\u00c0 aider\u00a0: bloqu\u00e9 = %1\u00a0s\u00e9ries ou plus au m\u00eame "
               "niveau sans passer au suivant\u00a0; arr\u00eat = aucune s\u00e9rie depuis "
               "%2\u00a0jours d'\u00e9cole (du lundi au vendredi) alors que la classe joue.")
        .arg(stuckSeries)
        .arg(stoppedSchoolDays);
}

} // namespace bilan::wording
