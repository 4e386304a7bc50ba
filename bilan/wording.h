#pragma once

#include <QDate>
#include <QString>

// The report's sentences about progress, in one place, so that their French
// typography (non-breaking spaces before ":" and inside quotes) is kept by
// one hand.
namespace bilan::wording {

QString stuckReason(qint32 level, const QDate &since, qsizetype series);
QString stoppedReason(const QDate &lastPlayed, qsizetype schoolDays);
QString noSeriesReason();
QString unreadableReason(bool fileRead);

// What the report's needs mean, for the terminal and the printed page.
QString needsLegend();

// "1 série", "2 séries".
QString seriesCount(qsizetype count);

} // namespace bilan::wording
