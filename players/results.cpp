// SPDX-FileCopyrightText: 2026-2027 Tivrel
// SPDX-License-Identifier: GPL-3.0-or-later
#include "players/results.h"

#include <QRegularExpression>

namespace players {

QString shortDate(const QDate &date)
{
    return QStringLiteral("%1-%2-%3")
        .arg(date.day())
        .arg(date.month())
        .arg(((date.year() % 100) + 100) % 100, 2, 10, QLatin1Char('0'));
}

QDate dateOfShortForm(QStringView text)
{
    const auto parts = text.split(u'-');
    if (parts.size() != 3)
        return {};
    return QDate(2000 + parts[2].toInt(), parts[1].toInt(), parts[0].toInt());
}

QByteArray resultLine(const QDate &date, qint32 level, qint32 points)
{
    return QStringLiteral("%1 -> Niveau %2 : %3 points.")
        .arg(shortDate(date))
        .arg(level)
        .arg(points)
        .toUtf8();
}

std::optional<Series> parseSeries(const QByteArray &line)
{
    // Result lines are plain ASCII, so Latin-1 reading keeps any other byte
    // from ever matching.
    static const QRegularExpression shape(QStringLiteral(
        "^([0-9]{1,2}-[0-9]{1,2}-[0-9]{2}) -> Niveau (-?[0-9]+) : ([0-9]+) points\\.$"));
    const auto match = shape.match(QString::fromLatin1(line));
    if (!match.hasMatch())
        return std::nullopt;
    Series series;
    bool levelOk = false;
    bool pointsOk = false;
    series.date = dateOfShortForm(match.capturedView(1));
    series.level = match.capturedView(2).toInt(&levelOk);
    series.points = match.capturedView(3).toInt(&pointsOk);
    if (!levelOk || !pointsOk)
        return std::nullopt;
    return series;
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
