// SPDX-FileCopyrightText: 2026-2027 Tivrel
// SPDX-License-Identifier: GPL-3.0-or-later
#include "bilan/sums.h"

#include "engine/cartes.h"
#include "engine/errors.h"
#include "engine/gamestate.h"
#include "engine/rules.h"

#include <algorithm>

namespace bilan {

QString SumKey::text() const
{
    QString sum = QStringLiteral("%1+%2").arg(first).arg(second);
    if (threeCards)
        sum += QStringLiteral("+%1").arg(third);
    return sum;
}

std::optional<SumKey> sumOf(qint32 numero, qint32 level)
{
    if (numero < 1 || numero > qint32(cartes.size()))
        return std::nullopt;
    // The engine's rule says how many cards a level shows.
    GameState state;
    state.niveau = level;
    settleLevel(state);
    const Carte &c = carte(numero);
    return SumKey{c[0], c[1], c[2], state.palier == 2};
}

QList<SumKey> drawableSums()
{
    QList<SumKey> sums;
    for (const bool three : {false, true}) {
        // Every level's range is inside the widest ones; collect them all.
        qint32 mini = qint32(cartes.size()) + 1, maxi = 0;
        for (qint32 level = 1; level <= levelCount; ++level) {
            const LevelRange range = *levelRange(level);
            mini = std::min(mini, range.mini);
            maxi = std::max(maxi, range.maxi);
        }
        for (qint32 n = mini; n < maxi; ++n) {
            const Carte &c = carte(n);
            sums.append(SumKey{c[0], c[1], c[2], three});
        }
    }
    return sums;
}

Knowing SumCell::knowing() const
{
    const qsizetype all = answers();
    if (all == 0)
        return Knowing::Unseen;
    if (wrong * 3 >= all)
        return Knowing::Wrong;
    if (byHeart * 3 >= all * 2)
        return Knowing::ByHeart;
    return Knowing::Counting;
}

SumCell PupilSums::cell(const SumKey &key) const
{
    SumCell empty;
    empty.key = key;
    return cells.value(key, empty);
}

QList<SumKey> PupilSums::sumsThat(Knowing knowing) const
{
    QList<SumKey> sums;
    for (const SumKey &key : drawableSums())
        if (cell(key).knowing() == knowing)
            sums.append(key);
    return sums;
}

PupilSums sumsOf(const players::DetailRead &detail, const Period &period)
{
    PupilSums sums;
    sums.unreadable = detail.unreadable;
    for (const players::SeriesDetail &series : detail.series) {
        if (!period.contains(series.date))
            continue;
        QList<std::pair<SumKey, const players::ProblemDetail *>> answered;
        for (const players::ProblemDetail &p : series.problems) {
            const std::optional<SumKey> key = sumOf(p.numero, series.level);
            if (!key)
                break;
            answered.append({*key, &p});
        }
        // A line naming a problem the table does not have was not written
        // by the pupils' program: none of it is believed.
        if (answered.size() != series.problems.size()) {
            ++sums.unreadable;
            continue;
        }
        ++sums.series;
        for (const auto &[key, p] : answered) {
            SumCell &cell = sums.cells[key];
            cell.key = key;
            if (!p->right)
                ++cell.wrong;
            else if (p->regards > 0)
                ++cell.peeked;
            else if (p->ms < quickMs)
                ++cell.byHeart;
            else
                ++cell.slow;
            if (p->regards > 0)
                ++cell.withPeeks;
            cell.peeks += p->regards;
        }
    }
    if (sums.series > 0)
        sums.state = DetailState::Read;
    return sums;
}

namespace {
void addCells(PupilSums &into, const PupilSums &from)
{
    into.unreadable += from.unreadable;
    into.series += from.series;
    for (const SumCell &c : from.cells) {
        SumCell &cell = into.cells[c.key];
        cell.key = c.key;
        cell.byHeart += c.byHeart;
        cell.slow += c.slow;
        cell.peeked += c.peeked;
        cell.wrong += c.wrong;
        cell.withPeeks += c.withPeeks;
        cell.peeks += c.peeks;
    }
}
} // namespace

PupilSums pupilSums(const players::PupilStore &store, const QString &name, const Period &period)
{
    try {
        return sumsOf(store.detail(name), period);
    } catch (const FileError &e) {
        PupilSums sums;
        sums.state = DetailState::Unreadable;
        sums.note = e.message();
        return sums;
    }
}

PupilSums pupilSums(const Pupil &pupil, const Period &period)
{
    QStringList dirs = pupil.joinedDirs;
    if (!dirs.contains(pupil.dataDir))
        dirs.prepend(pupil.dataDir);
    PupilSums all;
    for (const QString &dir : dirs) {
        if (isBackup(dir))
            continue;
        const PupilSums one = pupilSums(players::PupilStore(dir), pupil.name, period);
        if (one.state == DetailState::Unreadable && all.state != DetailState::Unreadable) {
            all.state = DetailState::Unreadable;
            all.note = one.note;
        }
        addCells(all, one);
        if (one.hasDetail() && all.state == DetailState::None)
            all.state = DetailState::Read;
    }
    // What can be read is shown; the note still says what could not.
    if (all.state == DetailState::Unreadable && all.series > 0)
        all.state = DetailState::Read;
    return all;
}

QList<SharedSum> toWorkOnTogether(const QList<PupilSums> &pupils, qsizetype most)
{
    QList<SharedSum> shared;
    for (const SumKey &key : drawableSums()) {
        SharedSum sum{key, 0};
        for (const PupilSums &p : pupils) {
            const Knowing k = p.cell(key).knowing();
            if (p.hasDetail() && (k == Knowing::Counting || k == Knowing::Wrong))
                ++sum.pupils;
        }
        if (sum.pupils > 0)
            shared.append(sum);
    }
    std::stable_sort(shared.begin(), shared.end(),
                     [](const SharedSum &a, const SharedSum &b) { return a.pupils > b.pupils; });
    if (shared.size() > most)
        shared.resize(most);
    return shared;
}

QString knowingWord(Knowing knowing)
{
    switch (knowing) {
    case Knowing::ByHeart:
        return QStringLiteral("par cœur");
    case Knowing::Counting:
        return QStringLiteral("compte encore");
    case Knowing::Wrong:
        return QStringLiteral("se trompe");
    case Knowing::Unseen:
        break;
    }
    return QStringLiteral("pas vue");
}

QString noDetailText()
{
    return QStringLiteral("pas encore de détail");
}

QString unreadableDetailText()
{
    return QStringLiteral("détail illisible");
}

QString togetherHeading()
{
    return QStringLiteral("À travailler ensemble");
}

} // namespace bilan
