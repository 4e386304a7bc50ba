// SPDX-FileCopyrightText: 2026-2027 Tivrel
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "bilan/progress.h"
#include "bilan/report.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QStringView>

// The report as text: aligned columns for the terminal, CSV for spreadsheets.
namespace bilan {

// The form of "16/12/2026", as a French reader writes a day: every output
// and the teacher's window show days in it.
inline constexpr QStringView frenchDateForm = u"dd/MM/yyyy";
// A day in that form; "?" for no real day.
QString frenchDate(const QDate &date);
// "2026-12-16", which sorts as text; "?" for no real day.
QString isoDate(const QDate &date);

enum class DateForm { French, Iso };

// Which columns a class table has: the terminal's fit 80 columns, the
// printed page leaves the reason to a line of its own, a spreadsheet gets
// them all.
enum class ClassColumns { Terminal, Printed, Full };

// The class table's column headings, and a pupil's row under them. "?"
// stands for what could not be read, and follows the number of series when
// result lines could not be read (in the French form; the CSV counts them in
// a last column); dates and points are empty where the pupil has no series.
// The pupil is the one the progress was worked out for, its series already
// limited to the period; the week is the seven days up to `end`.
QStringList classHeadings(bool places, ClassColumns columns);
QStringList classCells(const Pupil &pupil, const PupilProgress &progress, bool places,
                       const QDate &end, DateForm form, ClassColumns columns);
// A word for the need, short enough for the terminal's column.
QString needWord(Need need);

// One pupil's history: a row per series, oldest first.
QStringList historyHeadings(bool places);
QList<QStringList> historyRows(const Pupil &pupil, bool places, DateForm form);

inline constexpr qsizetype terminalWidth = 80;

// Rows as aligned columns under their heading and a rule, each column on
// the left or on the right as told; "-" fills an empty cell. With a width,
// the widest of the first `shrinkable` columns is cut (ending in "…") until
// the lines fit it.
QString aligned(const QList<QStringList> &rows, const QList<bool> &right, qsizetype width = 0,
                qsizetype shrinkable = 1);
// Text broken between words into lines of at most this width.
QString wrapped(const QString &text, qsizetype width);

enum class CsvForm {
    Rfc4180,    // commas, UTF-8, CRLF
    Spreadsheet // semicolons and a byte-order mark, as French spreadsheets open directly
};

// Rows as CSV, the first row being the headings. A cell holding a comma, a
// semicolon, a tab, a quote or a line break is quoted, whatever the
// separator. A cell that a spreadsheet would take for a formula (starting
// with =, +, - or @, and not a number) gets a leading apostrophe.
QString csv(const QList<QStringList> &rows, CsvForm form);

// The period, the class with pupils who need help first, then what the
// columns and the needs mean. In the CSV, every row ends with the first and
// the last day of the period (the first empty when it is open).
QString classTable(const ClassReport &report, const Period &period, const QDate &today);
QString classCsv(const ClassReport &report, const Period &period, const QDate &today, CsvForm form);

// The terminal's account of one pupil: who, where, level, the period when
// one is given, then every series (the pupil's series already limited to it).
QString historyText(const Pupil &pupil, bool places, const Period &period = {},
                    const QDate &today = {});

} // namespace bilan
