#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

namespace bilan {
enum class Need;
}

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

// The class table's headings: the terminal's short ones, the printed
// page's, and every column for a spreadsheet.
QStringList terminalHeadings();
QStringList printedHeadings();
QStringList fullHeadings();
QString needWord(Need need);
// Under the terminal's table: what its short headings and needs mean.
QString terminalLegend();

// The period in words: "du 03/09/2026 au 18/12/2026", "depuis le ...",
// "jusqu'au ...", or "toutes les séries" when it is open.
QString periodText(const QDate &from, const QDate &to);

// "1 série", "2 séries".
QString seriesCount(qsizetype count);

} // namespace bilan::wording
