// SPDX-FileCopyrightText: 2026-2027 Tivrel
// SPDX-License-Identifier: GPL-3.0-or-later
#include "players/merge.h"

#include "engine/errors.h"
#include "engine/rules.h"
#include "players/store/pupilfile.h"

#include <QHash>

#include <algorithm>
#include <limits>

namespace players {

qint32 levelAfter(const Series &series)
{
    // A line may name any level a 32-bit number holds.
    const bool up =
        earnsLevelUp(series.points) && series.level < std::numeric_limits<qint32>::max();
    return up ? series.level + 1 : series.level;
}

namespace {

struct DatedLine
{
    QDate date; // the line's own, or the one before it in its file
    QByteArray text;
    std::optional<Series> series; // when it reads, on a real day
};

// A file's result lines; the third line is the heading unless it reads as
// a series, as the history reads it.
QList<DatedLine> resultLinesOf(const PupilRead &source)
{
    QList<DatedLine> result;
    QDate date;
    for (qsizetype i = firstResultLine; i < source.lines.size(); ++i) {
        const QByteArray text = source.lines.line(i).toByteArray();
        const auto series = parseSeries(text);
        if (i == firstResultLine && !series)
            continue;
        const bool dated = series && series->date.isValid();
        if (dated)
            date = series->date;
        result.append({date, text, dated ? series : std::nullopt});
    }
    return result;
}

// Both in order, each keeping its own; on the same day a's lines first.
QList<DatedLine> merged(const QList<DatedLine> &a, const QList<DatedLine> &b)
{
    QList<DatedLine> out;
    out.reserve(a.size() + b.size());
    qsizetype i = 0, j = 0;
    while (i < a.size() || j < b.size()) {
        if (j == b.size() || (i < a.size() && !(b[j].date < a[i].date)))
            out.append(a[i++]);
        else
            out.append(b[j++]);
    }
    return out;
}

std::optional<qint32> storedLevel(const PupilRead &source)
{
    try {
        return source.level();
    } catch (const ConversionError &) {
        return std::nullopt;
    }
}

} // namespace

MergedHistory mergeHistories(const QList<PupilRead> &sources)
{
    QList<QList<DatedLine>> ownLines;
    QList<DatedLine> all;
    QHash<QByteArray, qsizetype> held; // how often the merge holds a line
    for (const PupilRead &source : sources) {
        ownLines.append(resultLinesOf(source));
        QHash<QByteArray, qsizetype> seen;
        QList<DatedLine> added;
        for (const DatedLine &line : ownLines.last())
            if (++seen[line.text] > held.value(line.text))
                added.append(line);
        for (const DatedLine &line : added)
            ++held[line.text];
        all = merged(all, added);
    }

    MergedHistory history;
    QByteArray lastLine;
    for (const DatedLine &line : all) {
        history.lines.append(line.text);
        if (!line.series)
            continue;
        if (!history.first)
            history.first = line.series;
        history.last = line.series;
        lastLine = line.text;
    }

    std::optional<qint32> highest;
    std::optional<qint32> lowered;
    const auto raise = [](std::optional<qint32> &to, qint32 level) {
        to = to ? qMax(*to, level) : level;
    };
    for (qsizetype i = 0; i < sources.size(); ++i) {
        const std::optional<qint32> level = storedLevel(sources[i]);
        // The file's own last series, as its history reads it.
        const auto own =
            std::find_if(ownLines[i].crbegin(), ownLines[i].crend(),
                         [](const DatedLine &line) { return line.series.has_value(); });
        if (level)
            raise(highest, *level);
        else if (own != ownLines[i].crend())
            raise(highest, levelAfter(*own->series));
        const bool holdsLast =
            history.last && std::any_of(ownLines[i].cbegin(), ownLines[i].cend(),
                                        [&](const DatedLine &own) { return own.text == lastLine; });
        if (holdsLast && level && *level < levelAfter(*history.last))
            raise(lowered, *level);
    }
    if (lowered)
        history.niveau = lowered;
    else if (history.last)
        history.niveau = qMax(highest.value_or(1), levelAfter(*history.last));
    else
        history.niveau = highest;
    return history;
}

} // namespace players
