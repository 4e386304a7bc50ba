#pragma once

#include "report.h"

#include <QDate>
#include <QString>
#include <QStringList>

// The report as text: aligned columns for the terminal, CSV for spreadsheets.
namespace bilan {

// "16/12/2026", as a French reader writes it; "?" for no real day.
QString frenchDate(const QDate &date);
// "2026-12-16", which sorts as text; "?" for no real day.
QString isoDate(const QDate &date);

enum class DateForm { French, Iso };

// The class table's column headings, and a pupil's row under them. "?"
// stands for what could not be read, and follows the number of series when
// result lines could not be read (in the French form; the CSV counts them in
// a last column); the last series' date and points are empty for a pupil
// without series.
QStringList classHeadings(bool places);
QStringList classCells(const Pupil &pupil, bool places, const QDate &today, DateForm form);

// One pupil's history: a row per series, oldest first.
QStringList historyHeadings(bool places);
QList<QStringList> historyRows(const Pupil &pupil, bool places, DateForm form);

// Rows as aligned columns under their heading and a rule, each column on
// the left or on the right as told; "-" fills an empty cell.
QString aligned(const QList<QStringList> &rows, const QList<bool> &right);

enum class CsvForm {
    Rfc4180,    // commas, UTF-8, CRLF
    Spreadsheet // semicolons and a byte-order mark, as French spreadsheets open directly
};

// Rows as CSV, the first row being the headings. A cell that a spreadsheet
// would take for a formula (starting with =, +, - or @, and not a number)
// gets a leading apostrophe.
QString csv(const QList<QStringList> &rows, CsvForm form);

QString classTable(const ClassReport &report, const QDate &today);
QString classCsv(const ClassReport &report, const QDate &today, CsvForm form);

// The terminal's account of one pupil: who, where, level, then every series.
QString historyText(const Pupil &pupil, bool places);

} // namespace bilan
