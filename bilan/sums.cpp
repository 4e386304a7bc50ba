// SPDX-FileCopyrightText: 2026-2027 Tivrel
// SPDX-License-Identifier: GPL-3.0-or-later
#include "bilan/sums.h"

#include "bilan/wording.h"
#include "engine/cartes.h"
#include "engine/errors.h"
#include "engine/gamestate.h"
#include "engine/rules.h"
#include "players/invisible.h"

#include <algorithm>
#include <array>

namespace bilan {

namespace {
// Turns the answers read from pupils' detail files into a verdict on each sum, and the verdicts
// into French words. Series pass one at a time through SumCounter, which tallies them by problem
// and card layout, then gives back a PupilSums keyed by sum. SumCell::knowing() classifies a tally
// when asked, so the lists, the reasons and the class's line share one rule and no verdict is
// stored. drawableSums() gives the order that sumsThat() and toWorkOnTogether() start from.
QString capitalised(const QString &text)
{
    return text.left(1).toUpper() + text.mid(1);
}
} // namespace

// The third card is left out when it was not shown, though it stays in the key and takes part in
// comparisons.
QString SumKey::text() const
{
    QString sum = QStringLiteral("%1+%2").arg(first).arg(second);
    if (threeCards)
        sum += QStringLiteral("+%1").arg(third);
    return sum;
}

std::optional<SumKey> sumOf(qint32 numero, qint32 level)
{
    // Problem numbers start at 1, so the size of the table is itself a valid number.
    if (numero < 1 || numero > qint32(cartes.size()))
        return std::nullopt;
    // The engine's rule says how many cards a level shows.
    GameState state;
    state.niveau = level;
    // palier is read only after settleLevel() has worked on the level; a palier of 2 makes a
    // three-card key.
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
        // The bounds start out of reach, one past the table and 0, so the first level replaces
        // both. Ranges of 1 to 10 and 5 to 20 would leave 1 and 20.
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
    // Tested first: with no answers, the next test would compare 0 with 0 and call the sum wrong.
    if (all == 0)
        return Knowing::Unseen;
    // Whole-number products avoid rounding. Wrong wins over by heart: with 2 answers by heart and
    // 1 wrong, 3 >= 3 holds and the sum is Wrong.
    if (wrong * 3 >= all)
        return Knowing::Wrong;
    // With 4 by heart, 1 slow and 1 wrong, the test above fails (3 < 6) and this one holds (12 >=
    // 12).
    if (byHeart * 3 >= all * 2)
        return Knowing::ByHeart;
    return Knowing::Counting;
}

SumCell PupilSums::cell(const SumKey &key) const
{
    SumCell empty;
    // The fallback carries the key asked for, so the cell still names its sum when nothing was
    // answered.
    empty.key = key;
    return cells.value(key, empty);
}

QList<SumKey> PupilSums::sumsThat(Knowing knowing) const
{
    QList<SumKey> sums;
    // Goes through the drawable sums rather than the cells, since only so can Unseen sums be
    // found.
    for (const SumKey &key : drawableSums())
        if (cell(key).knowing() == knowing)
            sums.append(key);
    return sums;
}

namespace {
// Counts the answers of the series of a period, as they are read: each
// problem of the table at two cards and at three is one sum, so a year of
// answers is counted in place, then kept by sum.
class SumCounter
{
public:
    SumCounter(const Period &period, std::optional<qint32> level) : period(period), level(level) {}

    void add(const players::SeriesDetail &series)
    {
        // Without a level, series of every level count. A series left out here is not a stray
        // either.
        if (!period.contains(series.date) || (level && series.level != *level))
            return;
        // A line naming a problem the table does not have was not written
        // by the pupils' program: none of it is believed.
        if (std::any_of(series.problems.begin(), series.problems.end(),
                        [](const players::ProblemDetail &p) { return p.numero > entries; })) {
            // The whole series counts as one stray, however many of its problems are outside the
            // table. This comes before any tally, so no series is half counted.
            ++strays;
            return;
        }
        ++seriesCounted;
        // Problem 1 serves only to ask how many cards the level shows. The tallies hold the
        // two-card sums, then the three-card ones: were the table 36 problems long, problem 5
        // would go to index 4 or to index 40.
        const qint32 offset = sumOf(1, series.level)->threeCards ? entries : 0;
        for (const players::ProblemDetail &p : series.problems) {
            SumCell &cell = counted[size_t(offset + p.numero - 1)];
            // The order of the tests puts an answer in exactly one of four tallies, which
            // answers() adds up. Time matters only for a right answer without a peek: 2999 ms is
            // by heart, 3000 ms is slow.
            if (!p.right)
                ++cell.wrong;
            else if (p.regards > 0)
                ++cell.peeked;
            else if (p.ms < quickMs)
                ++cell.byHeart;
            else
                ++cell.slow;
            // Kept apart from the four tallies, because wrong answers have peeks too: a wrong
            // answer after 2 peeks adds 1 to wrong, 1 to withPeeks and 2 to peeks.
            if (p.regards > 0)
                ++cell.withPeeks;
            cell.peeks += p.regards;
        }
    }

    PupilSums sums(qsizetype unreadableLines) const
    {
        PupilSums sums;
        sums.unreadable = unreadableLines + strays;
        sums.series = seriesCounted;
        for (qint32 i = 0; i < 2 * entries; ++i) {
            // Only answered sums enter the map, so finding a key in cells means that the pupil
            // answered it.
            if (counted[size_t(i)].answers() == 0)
                continue;
            SumCell cell = counted[size_t(i)];
            // Undoes the index made in add(). Level 1 stands for the two-card layout and the last
            // level for the three-card one; the tallies have no key until here.
            cell.key = *sumOf(i % entries + 1, i < entries ? 1 : levelCount);
            sums.cells.insert(cell.key, cell);
        }
        // The state follows the series counted: a detail with nothing but strays stays None, with
        // its strays in unreadable.
        if (sums.series > 0)
            sums.state = DetailState::Read;
        return sums;
    }

private:
    static constexpr qint32 entries = qint32(cartes.size());
    const Period period;
    const std::optional<qint32> level;
    std::array<SumCell, 2 * cartes.size()> counted{};
    qsizetype seriesCounted = 0;
    qsizetype strays = 0;
};
} // namespace

PupilSums sumsOf(const players::DetailRead &detail, const Period &period,
                 std::optional<qint32> level)
{
    SumCounter counter(period, level);
    for (const players::SeriesDetail &series : detail.series)
        counter.add(series);
    return counter.sums(detail.unreadable);
}

namespace {
// Adds up the numbers only; the state and the note are left to the caller, who has to weigh one
// folder against another.
void addCells(PupilSums &into, const PupilSums &from)
{
    into.unreadable += from.unreadable;
    into.series += from.series;
    for (const SumCell &c : from.cells) {
        SumCell &cell = into.cells[c.key];
        // A cell just created by the lookup has the default key, so the key is set each time.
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

namespace {
PupilSums storeSums(const players::PupilStore &store, const QString &name, const Period &period,
                    std::optional<qint32> level)
{
    // An error in the middle of the reading drops what was counted so far: the caller gets either
    // the whole detail or the reason, never a part.
    try {
        SumCounter counter(period, level);
        const qsizetype unreadable = store.eachDetailSeries(
            name, [&](const players::SeriesDetail &series) { counter.add(series); });
        return counter.sums(unreadable);
    } catch (const FileError &e) {
        PupilSums sums;
        sums.state = DetailState::Unreadable;
        sums.note = e.message();
        return sums;
    }
}
} // namespace

PupilSums pupilSums(const players::PupilStore &store, const QString &name, const Period &period)
{
    return storeSums(store, name, period, std::nullopt);
}

PupilSums pupilSums(const Pupil &pupil, const Period &period, std::optional<qint32> level)
{
    QStringList dirs = pupil.joinedDirs;
    // The pupil's own directory goes first unless it is among the joined ones already, where a
    // second reading would count its series twice.
    if (!dirs.contains(pupil.dataDir))
        dirs.prepend(pupil.dataDir);
    PupilSums all;
    for (const QString &dir : dirs) {
        // A pupil made up by hand, or read from a backup, has no folder of
        // details to look in.
        if (dir.isEmpty() || isBackup(dir))
            continue;
        const PupilSums one = storeSums(players::PupilStore(dir), pupil.name, period, level);
        // The note of the first folder that fails is kept; later failures do not replace it.
        if (one.state == DetailState::Unreadable && all.state != DetailState::Unreadable) {
            all.state = DetailState::Unreadable;
            all.note = one.note;
        }
        addCells(all, one);
        // Only None becomes Read here. A failure met earlier stays until the loop ends, when the
        // total of series settles the state.
        if (one.hasDetail() && all.state == DetailState::None)
            all.state = DetailState::Read;
    }
    // What can be read is shown; the note still says what could not.
    if (all.state == DetailState::Unreadable && all.series > 0)
        all.state = DetailState::Read;
    return all;
}

// A pupil without detail still gets an entry, because callers find a pupil's sums by the index in
// report.pupils.
QList<PupilSums> classSums(const ClassReport &report, const Period &period)
{
    QList<PupilSums> sums;
    sums.reserve(report.pupils.size());
    for (const Pupil &pupil : report.pupils)
        sums.append(pupilSums(pupil, period));
    return sums;
}

QList<SharedSum> toWorkOnTogether(const QList<PupilSums> &pupils, qsizetype most)
{
    QList<SharedSum> shared;
    for (const SumKey &key : drawableSums()) {
        SharedSum sum{key, 0};
        for (const PupilSums &p : pupils) {
            const Knowing k = p.cell(key).knowing();
            // Unseen does not count as a difficulty, and a pupil without detail adds nothing.
            if (p.hasDetail() && (k == Knowing::Counting || k == Knowing::Wrong))
                ++sum.pupils;
        }
        if (sum.pupils > 0)
            shared.append(sum);
    }
    // A stable sort keeps table order among equals: tallies of 1, 3 and 1 become 3, 1, 1 with the
    // two ones in their first order. The cut to `most` must come after it.
    std::stable_sort(shared.begin(), shared.end(),
                     [](const SharedSum &a, const SharedSum &b) { return a.pupils > b.pupils; });
    if (shared.size() > most)
        shared.resize(most);
    return shared;
}

QString detailReason(const PupilSums &sums)
{
    if (!sums.hasDetail())
        return {};
    QList<SumCell> counted, wrong;
    for (const SumCell &cell : sums.cells) {
        const Knowing knowing = cell.knowing();
        // A sum counted slowly but without any peek gives no reason here, as the wording speaks of
        // peeks. A wrong sum goes to the other list even when it was peeked at.
        if (knowing == Knowing::Counting && cell.withPeeks > 0)
            counted.append(cell);
        else if (knowing == Knowing::Wrong)
            wrong.append(cell);
    }
    // The cells come in the order of their cards; the most telling go first.
    std::stable_sort(counted.begin(), counted.end(),
                     [](const SumCell &a, const SumCell &b) { return a.withPeeks > b.withPeeks; });
    // Sorted by the number of wrong answers, not by their share: 4 wrong out of 10 go before 2 out
    // of 2.
    std::stable_sort(wrong.begin(), wrong.end(),
                     [](const SumCell &a, const SumCell &b) { return a.wrong > b.wrong; });
    QStringList parts;
    if (!counted.isEmpty()) {
        QStringList texts;
        qsizetype peeked = 0, answers = 0;
        // The totals cover only the sums named, so the figures match the list: with 5, 4, 2 and 1
        // answers after a peek, three sums are named and peeked is 11. first() needs a count
        // within the list, hence qMin.
        for (const SumCell &cell : counted.first(qMin(counted.size(), reasonSumsShown))) {
            texts.append(cell.key.text());
            peeked += cell.withPeeks;
            answers += cell.answers();
        }
        parts.append(wording::countingReason(texts, peeked, answers));
    }
    if (!wrong.isEmpty()) {
        QStringList texts;
        for (const SumCell &cell : wrong.first(qMin(wrong.size(), reasonSumsShown)))
            texts.append(cell.key.text());
        parts.append(wording::wrongSumsReason(texts));
    }
    return parts.join(QStringLiteral(" ; "));
}

QStringList sumsInWords(const PupilSums &sums)
{
    QStringList lines;
    // Unseen is left out on purpose of the list, so sums not met yet get no line.
    for (const Knowing knowing : {Knowing::ByHeart, Knowing::Counting, Knowing::Wrong}) {
        QStringList texts;
        for (const SumKey &key : sums.sumsThat(knowing))
            texts.append(key.text());
        if (!texts.isEmpty())
            lines.append(
                QStringLiteral("%1" NO_BREAK_SPACE ": %2")
                    .arg(capitalised(knowingWord(knowing)), texts.join(QStringLiteral(", "))));
    }
    if (sums.unreadable > 0)
        lines.append(QStringLiteral("Lignes du détail illisibles" NO_BREAK_SPACE ": %1")
                         .arg(sums.unreadable));
    return lines;
}

QString sumsText(const PupilSums &sums)
{
    if (!sums.hasDetail())
        return QStringLiteral("Sommes" NO_BREAK_SPACE ": %1.").arg(missingDetailText(sums));
    return QStringLiteral("Sommes (%1 détaillées)" NO_BREAK_SPACE ":\n")
               .arg(wording::seriesCount(sums.series)) +
           sumsInWords(sums).join(u'\n');
}

QString missingDetailText(const PupilSums &sums)
{
    // Both values go into one arg() call, so a "%1" inside the note is left as it is.
    return sums.state == DetailState::Unreadable
               ? QStringLiteral("%1 (%2)").arg(unreadableDetailText(), sums.note)
               : noDetailText();
}

QString togetherText(const QList<PupilSums> &pupils)
{
    const bool anyDetail =
        std::any_of(pupils.begin(), pupils.end(), [](const PupilSums &p) { return p.hasDetail(); });
    QStringList sums;
    for (const SharedSum &sum : toWorkOnTogether(pupils))
        sums.append(QStringLiteral("%1 (%2" NO_BREAK_SPACE "élève%3)")
                        .arg(sum.key.text())
                        .arg(sum.pupils)
                        .arg(sum.pupils > 1 ? QStringLiteral("s") : QString()));
    QString what = sums.join(QStringLiteral(", "));
    // Tested before the empty list: without any detail the list is empty too, and the other
    // sentence would say that everyone knows their sums.
    if (!anyDetail)
        what = noDetailText();
    else if (sums.isEmpty())
        what = QStringLiteral("rien, chacun sait par cœur les sommes qu'il a vues");
    return QStringLiteral("%1" NO_BREAK_SPACE ": %2").arg(togetherHeading(), what);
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
        // Unseen leaves the switch for the last return. Without a default label, a compiler can
        // warn when a new Knowing has no word.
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
