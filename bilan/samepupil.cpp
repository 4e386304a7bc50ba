// SPDX-FileCopyrightText: 2026-2027 Tivrel
// SPDX-License-Identifier: GPL-3.0-or-later
#include "bilan/samepupil.h"

#include "engine/errors.h"
#include "players/merge.h"
#include "players/store.h"

#include <QHash>

#include <utility>

namespace bilan {

// Turns the files of one child, spread over several directories, into a single Pupil of the
// report. sharedNames groups the readable pupils by name, joinSamePupils asks the callback about
// each group, and joined reads the files again, merges them and passes the result through
// summarise. The join exists only in the report returned.
QStringList SharedName::dataDirs() const
{
    QStringList dirs;
    for (const Pupil &pupil : pupils)
        dirs.append(pupil.dataDir);
    return dirs;
}

QList<SharedName> sharedNames(const ClassReport &report)
{
    QList<SharedName> names;
    // Each name's index in names, which stays right as that list grows.
    QHash<QString, qsizetype> at;
    for (const Pupil &pupil : report.pupils) {
        if (!pupil.readable)
            continue;
        const auto found = at.constFind(pupil.name);
        if (found == at.cend()) {
            at.insert(pupil.name, names.size());
            names.append({pupil.name, {pupil}});
        } else {
            names[*found].pupils.append(pupil);
        }
    }
    // Done last, because removing entries shifts the indexes held in at.
    names.removeIf([](const SharedName &shared) { return shared.pupils.size() < 2; });
    return names;
}

namespace {

// The one pupil the files of a child make, or none when one no longer reads.
std::optional<Pupil> joined(const SharedName &shared)
{
    QList<players::PupilRead> files;
    try {
        // The report keeps parsed series, not lines, so the files are read again. One failure
        // gives up the whole join rather than merge part of a history.
        for (const Pupil &pupil : shared.pupils)
            files.append(players::PupilStore(pupil.dataDir).read(pupil.name));
    } catch (const AppError &) {
        return std::nullopt;
    }
    const players::MergedHistory merged = players::mergeHistories(files);
    // Lays the merge out as a pupil's file, so summarise can read it like any other. Without a
    // level its line stays empty, which keeps the results on their usual lines.
    QByteArray bytes = players::levelHeading + QByteArray("\n");
    bytes += merged.niveau ? QByteArray::number(*merged.niveau) : QByteArray();
    bytes += QByteArray("\n") + players::resultsHeading + '\n';
    for (const QByteArray &line : merged.lines)
        bytes += line + '\n';
    const Pupil &first = shared.pupils.first();
    Pupil pupil = summarise({first.name, files.first().identity, bytes, players::FileLines(bytes)});
    pupil.fileName = first.fileName;
    pupil.dataDir = first.dataDir;
    QStringList places;
    for (const Pupil &each : shared.pupils) {
        places.append(each.place);
        pupil.joinedDirs.append(each.dataDir);
    }
    pupil.place = places.join(QStringLiteral(" + "));
    return pupil;
}

} // namespace

ClassReport joinSamePupils(ClassReport report, const SameAnswers &answers)
{
    for (const SharedName &shared : sharedNames(report)) {
        if (answers(shared.name, shared.dataDirs()) != SameAnswer::Same)
            continue;
        const std::optional<Pupil> one = joined(shared);
        if (!one)
            continue;
        QList<Pupil> pupils;
        // Set once the joined pupil has taken the first readable row; later readable rows of the
        // name are dropped. Rows Léa, Léa, Tom become Léa, Tom, while an unreadable Léa keeps her
        // own row.
        bool placed = false;
        for (Pupil &pupil : report.pupils) {
            if (pupil.name != shared.name || !pupil.readable)
                pupils.append(std::move(pupil));
            else if (!std::exchange(placed, true))
                pupils.append(*one);
        }
        report.pupils = std::move(pupils);
    }
    return report;
}

} // namespace bilan
