// SPDX-FileCopyrightText: 2026-2027 Tivrel
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "bilan/progress.h"
#include "bilan/report.h"
#include "players/detail.h"
#include "players/store.h"

#include <QList>
#include <QMap>
#include <QString>

#include <compare>

// What each pupil knows by heart: every sum answered in the period, with
// its peeks, as the pupil's detail file tells it.
namespace bilan {

// A right answer without any peek that comes quicker than this is known by
// heart; a slower one is still worked out, in the head.
inline constexpr qint64 quickMs = 3000;

// One sum as the pupil saw it: the cards of the problem table, and whether
// the third card was shown. The same cards at a two-card level and at a
// three-card level are two sums ("3+4" and "3+4+0"): the empty third card
// is one more thing to look at, and the teacher wants to see both.
struct SumKey
{
    qint32 first = 0;
    qint32 second = 0;
    qint32 third = 0;
    bool threeCards = false;

    // "4+5", "3+4+0".
    QString text() const;
    friend auto operator<=>(const SumKey &, const SumKey &) = default;
};

// The sum of problem `numero` shown at `level`; none for a number outside
// the problem table.
std::optional<SumKey> sumOf(qint32 numero, qint32 level);

// Every sum that a series can show, two-card sums first, each in the order
// of the problem table.
QList<SumKey> drawableSums();

// What the answers to one sum say.
enum class Knowing {
    Unseen,   // not answered in the period
    ByHeart,  // "par cœur": most answers right, without peek, quickly
    Counting, // "compte encore": right, but with peeks or slowly
    Wrong,    // "se trompe": one answer in three or more is wrong
};

struct SumCell
{
    SumKey key;
    qsizetype byHeart = 0;   // right, no peek, under quickMs
    qsizetype slow = 0;      // right, no peek, quickMs or more
    qsizetype peeked = 0;    // right after one peek or more
    qsizetype wrong = 0;     // wrong, with or without peeks
    qsizetype withPeeks = 0; // answers, right or wrong, after one peek or more
    qsizetype peeks = 0;     // every peek of every answer

    qsizetype answers() const { return byHeart + slow + peeked + wrong; }
    // Wrong when wrong answers are a third or more of them, else by heart
    // when answers known by heart are two thirds or more, else counting.
    Knowing knowing() const;
};

// What a pupil's detail file gives for a period.
enum class DetailState {
    None,       // no detail file, or no series of it in the period
    Unreadable, // the file is there but cannot be read at all (see note)
    Read,
};

struct PupilSums
{
    DetailState state = DetailState::None;
    QString note;                // why the detail is unreadable
    qsizetype unreadable = 0;    // lines skipped: not a series, or a problem outside the table
    qsizetype series = 0;        // series of the detail in the period
    QMap<SumKey, SumCell> cells; // the sums answered in the period

    bool hasDetail() const { return state == DetailState::Read; }
    // The cell of a sum, empty (Unseen) when it was not answered.
    SumCell cell(const SumKey &key) const;
    // The sums of that knowing, in the order of drawableSums().
    QList<SumKey> sumsThat(Knowing knowing) const;
};

// The series of a detail inside the period (and at that level, when one is
// given), summed per sum. Lines that name a problem outside the table are
// skipped and counted with the unreadable ones.
PupilSums sumsOf(const players::DetailRead &detail, const Period &period,
                 std::optional<qint32> level = std::nullopt);

// The detail of a pupil, read through the store, for the period. A detail
// that does not read gives Unreadable with the reason; none gives None.
PupilSums pupilSums(const players::PupilStore &store, const QString &name, const Period &period);
// The same for a pupil of the report: the pupil's own data directory, and
// every one joined with it. A backup holds no detail.
PupilSums pupilSums(const Pupil &pupil, const Period &period,
                    std::optional<qint32> level = std::nullopt);

// How many sums a reason names at most.
inline constexpr qsizetype reasonSumsShown = 3;

// Why the detail says a pupil is stuck: the sums still counted after a
// peek, most peeked first, with how often the pupil peeked at them, and the
// sums most often wrong; empty when the detail shows neither.
QString detailReason(const PupilSums &sums);

// Each pupil's sums, in the order of the report's pupils.
QList<PupilSums> classSums(const ClassReport &report, const Period &period);

// A sum the class should work on together: how many pupils still count it
// or get it wrong.
struct SharedSum
{
    SumKey key;
    qsizetype pupils = 0;
    friend bool operator==(const SharedSum &, const SharedSum &) = default;
};

// How many sums the class's list names at most.
inline constexpr qsizetype sharedSumsShown = 5;

// The sums most pupils with a detail still count or get wrong, most pupils
// first, then in the order of drawableSums(); at most `most`, none that no
// pupil counts.
QList<SharedSum> toWorkOnTogether(const QList<PupilSums> &pupils, qsizetype most = sharedSumsShown);

// The sums of each knowing in words, one line each: "Compte encore : 3+1,
// 5+0"; then how many lines of the detail could not be read, if any.
QStringList sumsInWords(const PupilSums &sums);
// The same under a heading, for the terminal: "Sommes : pas encore de
// détail.", or the lines above under "Sommes (3 séries détaillées) :".
QString sumsText(const PupilSums &sums);

// The class's line: "À travailler ensemble : 4+5 (3 élèves), 5+3 (1 élève)",
// or "pas encore de détail" after the heading when no pupil has one.
QString togetherText(const QList<PupilSums> &pupils);

// The words every output uses.
QString knowingWord(Knowing knowing); // "par cœur", "compte encore", "se trompe", "pas vue"
QString noDetailText();               // "pas encore de détail"
QString unreadableDetailText();       // "détail illisible"
QString togetherHeading();            // "À travailler ensemble"
// Why a pupil's sums are not shown: "pas encore de détail", or "détail
// illisible (why)".
QString missingDetailText(const PupilSums &sums);

} // namespace bilan
