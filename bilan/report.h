#pragma once

#include "pupilfile.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// The class overview for the teacher: one row per pupil's file, read without
// changing anything.
namespace bilan {

// One recorded series, as its line tells it: "5-3-12 -> Niveau 1 : 12 points.".
struct Series
{
    QString date;
    qint32 level = 0;
    qint32 points = 0;
};

// The series a line records, if it looks like a result line.
std::optional<Series> parseSeries(const QByteArray &line);

struct PupilSummary
{
    QString name;
    bool readable = false;       // false: the file could not be read at all
    std::optional<qint32> level; // empty: the level line is missing or junk
    qsizetype series = 0;
    QString lastDate; // of the last series; empty without series
    qint32 bestPoints = 0;
    qint32 lastPoints = 0;
};

// What a pupil's file says, from its lines.
PupilSummary summarise(const QString &name, const players::Lines &lines);

// The six columns of a pupil's row as shown: pupil, level, series, last
// date, best points, last points. "?" stands for what could not be read;
// the last three are empty for a pupil without series.
QStringList cells(const PupilSummary &pupil);

struct ClassOverview
{
    QList<PupilSummary> pupils; // in the order of the program's pupil list
    QStringList notes;          // one sentence for each file not fully read
};

// Every entry of the data directory that is not a directory, read-only.
ClassOverview readClass(const QString &dataDir);

// The overview as aligned text columns under a heading.
QString table(const QList<PupilSummary> &pupils);

// The overview as CSV: a heading row, then one record per pupil; fields
// quoted as RFC 4180 asks, records ended by CRLF.
QString csv(const QList<PupilSummary> &pupils);

} // namespace bilan
