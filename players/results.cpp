// SPDX-FileCopyrightText: 2026-2027 Tivrel
// SPDX-License-Identifier: GPL-3.0-or-later
#include "players/results.h"

#include <limits>

namespace players {

QString shortDate(const QDate &date)
{
    // The remainder is brought into 0-99 even for a negative year, then padded: 2005 gives "05".
    return QStringLiteral("%1-%2-%3")
        .arg(date.day())
        .arg(date.month())
        .arg(((date.year() % 100) + 100) % 100, 2, 10, QLatin1Char('0'));
}

QByteArray resultLine(const QDate &date, qint32 level, qint32 points)
{
    return QStringLiteral("%1 -> Niveau %2 : %3 points.")
        .arg(shortDate(date))
        .arg(level)
        .arg(points)
        .toUtf8();
}

namespace {
// Reads "D-M-YY -> Niveau L : P points." left to right, each part where the
// one before ended; a class's year is some hundred thousand lines to read.
class Reading
{
public:
    explicit Reading(QByteArrayView text) : text(text) {}

    // A run of ASCII digits, after an optional minus when allowed, of
    // between `fewest` and `most` digits: its value, when 32 bits hold it.
    std::optional<qint32> number(qsizetype fewest, qsizetype most, bool minus = false)
    {
        const qsizetype start = at;
        if (minus && at < text.size() && text[at] == '-')
            ++at;
        const qsizetype digits = at;
        while (at < text.size() && text[at] >= '0' && text[at] <= '9')
            ++at;
        bool ok = at - digits >= fewest && at - digits <= most;
        const qint32 value = ok ? text.sliced(start, at - start).toInt(&ok) : 0;
        return ok ? std::optional(value) : std::nullopt;
    }

    bool word(QByteArrayView expected)
    {
        if (!text.sliced(at).startsWith(expected))
            return false;
        at += expected.size();
        return true;
    }

    bool atEnd() const { return at == text.size(); }

private:
    QByteArrayView text;
    qsizetype at = 0;
};
} // namespace

std::optional<Series> parseSeries(const QByteArray &line)
{
    // Result lines are plain ASCII: any other byte stops the reading.
    constexpr qsizetype unbounded = std::numeric_limits<qsizetype>::max();
    Reading reading(line);
    const auto day = reading.number(1, 2);
    if (!day || !reading.word("-"))
        return std::nullopt;
    const auto month = reading.number(1, 2);
    if (!month || !reading.word("-"))
        return std::nullopt;
    const auto year = reading.number(2, 2);
    if (!year || !reading.word(" -> Niveau "))
        return std::nullopt;
    const auto level = reading.number(1, unbounded, true);
    if (!level || !reading.word(" : "))
        return std::nullopt;
    const auto points = reading.number(1, unbounded);
    if (!points || !reading.word(" points.") || !reading.atEnd())
        return std::nullopt;
    return Series{QDate(2000 + *year, *month, *day), *level, *points};
}

History historyOf(const QList<QByteArray> &lines)
{
    History history;
    for (qsizetype i = firstResultLine; i < lines.size(); ++i) {
        // A day that does not exist (31-2-27) places the series nowhere in
        // time: it does not read either.
        const auto series = parseSeries(lines[i]);
        if (series && series->date.isValid())
            history.series.append(*series);
        else if (series || i > firstResultLine)
            history.unreadable.append(i + 1);
    }
    return history;
}

} // namespace players
