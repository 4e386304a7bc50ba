// SPDX-FileCopyrightText: 2026-2027 Tivrel
// SPDX-License-Identifier: GPL-3.0-or-later
// Reads any bytes as a pupil's detail file, and checks that every series it
// takes is one the program could have written, written back the same.
#include "engine/errors.h"
#include "players/detail.h"

#include <QByteArray>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {
// The abort is what makes a broken rule count as a crash, so that the fuzzer keeps the input that
// caused it.
void check(bool ok, const char *what)
{
    if (!ok) {
        std::fprintf(stderr, "broken: %s\n", what);
        std::abort();
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    if (bytes.size() > players::maxDetailBytes)
        return 0;
    players::DetailRead read;
    // FileError is the one accepted way to refuse; another exception leaves the function and ends
    // the run as a crash.
    try {
        read = players::parseDetail(bytes);
    } catch (const FileError &) {
        // Two bytes past the heading are enough for a CR LF, which becomes one LF, so the test
        // below has a single line end to look for.
        QByteArray start = bytes.left(qstrlen(players::detailHeading) + 2);
        start.replace("\r\n", "\n").replace('\r', '\n');
        check(!start.startsWith(QByteArray(players::detailHeading) + '\n') &&
                  start != players::detailHeading,
              "a file with the heading is read");
        return 0;
    }
    check(bytes.startsWith(players::detailHeading), "read without the heading");
    qsizetype lines = 0;
    for (const players::SeriesDetail &series : read.series) {
        check(series.date.isValid() && series.level >= 1 && series.level <= 999, "series");
        check(!series.problems.isEmpty() && series.problems.size() <= players::maxDetailProblems,
              "problems");
        for (const players::ProblemDetail &p : series.problems)
            check(p.numero >= 1 && p.numero <= 999 && p.regards >= 0 &&
                      p.regards <= players::maxDetailPeeks && p.ms >= 0 &&
                      p.ms <= players::maxDetailMs,
                  "problem within bounds");
        const QByteArray line = players::detailLine(series);
        check(line.size() <= players::maxDetailLineBytes, "line within bounds");
        // The series is written again from its parsed values, so a spelling that parseDetail takes
        // but detailLine writes otherwise fails here, unless those bytes also occur elsewhere.
        check(bytes.contains(line), "a series is a line of the file");
        ++lines;
    }
    // An upper bound: a CR LF counts twice, and the 1 stands for a last line without an end. Two
    // lines parted by CR LF give at most 3.
    check(lines + read.unreadable <= bytes.count('\n') + bytes.count('\r') + 1, "line count");
    return 0;
}
