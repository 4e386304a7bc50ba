// SPDX-FileCopyrightText: 2026-2027 Tivrel
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>

namespace bilan {
enum class Need;
}

// The report's sentences about progress, in one place, so that their French
// typography (non-breaking spaces before ":" and inside quotes) is kept by
// one hand.
namespace bilan::wording {

// "au niveau 3 depuis le 03/09/2026, 179 séries"; with the days of class
// play when they are what makes the pupil stuck, "au niveau 1 depuis le
// 03/09/2026 (87 jours de classe), 19 séries"; with the day the series are
// counted from when the period begins later, "…, 30 séries depuis le
// 01/12/2026".
QString stuckReason(qint32 level, const QDate &since, qsizetype series,
                    std::optional<qsizetype> classDays = std::nullopt,
                    const QDate &countedFrom = QDate());
// What the detail adds for a stuck pupil: "compte encore sur les doigts :
// 4+5, 5+3, 5+4 (regarde 2 fois sur 3)", the peeks being the answers to
// those sums given after a peek; "se trompe sur : 4+1, 3+2".
QString countingReason(const QStringList &sums, qsizetype peeked, qsizetype answers);
QString wrongSumsReason(const QStringList &sums);
QString stoppedReason(const QDate &lastPlayed, qsizetype classDays);
QString noSeriesReason();
QString unreadableReason(bool fileRead);

// What the report's needs mean, for the terminal and the printed page.
QString needsLegend();

// The headings the class table's columns share wherever it is shown: the
// terminal, the printed page, the spreadsheet and the teacher's window.
namespace heading {
QString pupil();  // "Élève"
QString place();  // "Dossier": which data directory, when several are read
QString level();  // "Niveau"
QString help();   // "À aider"
QString reason(); // "Pourquoi"
} // namespace heading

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

// The period a report covers, its end made the last day it looks at:
// "du 01/12/2026 au 16/12/2026", or "toutes les séries jusqu'au 16/12/2026".
QString reportPeriod(const QDate &from, const QDate &end);

// Why a period is refused, by the command and by the window alike.
QString invertedPeriod();

// Where the pupils' files should be, for a folder that holds none.
QString wherePupilsAre();

// "1 série", "2 séries".
QString seriesCount(qsizetype count);

} // namespace bilan::wording
