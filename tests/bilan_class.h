// SPDX-FileCopyrightText: 2026-2027 Tivrel
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A class as a teacher meets it in December: pupils who move up, one stuck
// at level 3 since the first days of school, one stuck at level 6, one who
// stopped in November, one at the last level, one who never played and one
// whose file is damaged.
#include "bilan_support.h"

namespace bilantest {

inline const QDate schoolStart(2026, 9, 3);

// The school days (Monday to Friday) from `first` to `last`.
inline QList<QDate> schoolDays(const QDate &first, const QDate &last)
{
    QList<QDate> days;
    for (QDate d = first; d <= last; d = d.addDays(1)) {
        if (d.dayOfWeek() <= 5)
            days.append(d);
    }
    return days;
}

struct Played
{
    QDate date;
    int level;
    int points;
};

inline QByteArray pupilFile(int level, const QList<Played> &series)
{
    QList<QByteArray> lines{levelHeading, QByteArray::number(level), resultsHeading};
    for (const Played &p : series)
        lines.append(seriesLine(p.date, p.level, p.points));
    return fileOf(lines);
}

// `count` series spread over the school days of the range, at one level
// and below the line of a level-up.
inline QList<Played> stuckAt(int level, const QDate &first, const QDate &last, int count)
{
    const QList<QDate> days = schoolDays(first, last);
    QList<Played> series;
    for (int i = 0; i < count; ++i)
        series.append({days[i * days.size() / count], level, 3 + i % 6});
    return series;
}

// Anaïs: three series a school day, and a level-up every seventeenth, from
// level 1 to 14.
inline QList<Played> anaisSeries()
{
    QList<Played> series;
    int level = 1;
    int n = 0;
    for (const QDate &day : schoolDays(schoolStart, today.addDays(-1))) {
        for (int i = 0; i < 3; ++i, ++n) {
            const bool up = n % 17 == 16;
            series.append({day, level, up ? 12 : 4 + n % 5});
            if (up)
                ++level;
        }
    }
    return series;
}

inline void writeRealClass(const Home &home)
{
    // Noé: level 3 since 3 September, 179 series.
    QList<Played> noe{{schoolStart, 2, 11}};
    noe += stuckAt(3, schoolStart, today, 179);
    home.write(QStringLiteral("Noé"), pupilFile(3, noe));

    // Inès: level 6 since 27 November, 146 series.
    QList<Played> ines;
    for (int level = 1; level < 6; ++level)
        ines.append({QDate(2026, 9, 7).addDays(14 * level), level, 15});
    ines.last().date = QDate(2026, 11, 27);
    ines += stuckAt(6, QDate(2026, 11, 27), today, 146);
    home.write(QStringLiteral("Inès"), pupilFile(6, ines));

    const QList<Played> anais = anaisSeries();
    home.write(QStringLiteral("Anaïs"), pupilFile(14, anais));

    // Jules played every day until 13 November.
    QList<Played> jules{{QDate(2026, 9, 10), 1, 14}};
    jules += stuckAt(2, QDate(2026, 9, 11), QDate(2026, 11, 13), 12);
    home.write(QStringLiteral("Jules"), pupilFile(2, jules));

    // Zoé reached the last level in October and wins there.
    QList<Played> zoe;
    for (int level = 12; level < 16; ++level)
        zoe.append({QDate(2026, 9, 1).addDays(7 * level - 80), level, 18});
    for (const QDate &day : schoolDays(QDate(2026, 10, 1), today))
        zoe.append({day, 16, 8 + day.day() % 5});
    home.write(QStringLiteral("Zoé"), pupilFile(17, zoe));

    // Léa moves up steadily.
    QList<Played> lea;
    int level = 1;
    for (const QDate &day : schoolDays(QDate(2026, 11, 2), today)) {
        const bool up = day.day() % 4 == 0;
        lea.append({day, level, up ? 13 : 6});
        level += up ? 1 : 0;
    }
    home.write(QStringLiteral("Léa"), pupilFile(level, lea));

    home.write(QStringLiteral("Tom"), pupilFile(1, {}));
    home.write(QStringLiteral("Émile"),
               fileOf({levelHeading, "deux", resultsHeading, seriesLine(QDate(2026, 9, 8), 1, 3)}));
}

} // namespace bilantest
