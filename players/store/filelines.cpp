// SPDX-FileCopyrightText: 2026-2027 Tivrel
// SPDX-License-Identifier: GPL-3.0-or-later
#include "players/store.h"

#include "players/store/pupilfile.h"

namespace players {

// Line ends are normalized before the offsets are taken, so starts always indexes the final text;
// lines are later cut from it as views.
FileLines::FileLines(QByteArray bytes) : text(std::move(bytes))
{
    normalizeLineEnds(text);
    if (text.isEmpty())
        return;
    starts.reserve(text.count('\n') + 1);
    starts.append(0);
    // A newline closing the text opens no further line: "a\nb\n" gives starts 0 and 2.
    for (qsizetype at = text.indexOf('\n'); at >= 0 && at + 1 < text.size();
         at = text.indexOf('\n', at + 1))
        starts.append(at + 1);
}

QByteArrayView FileLines::line(qsizetype i) const
{
    const qsizetype end = i + 1 < starts.size() ? starts[i + 1] - 1
                          : text.endsWith('\n') ? text.size() - 1
                                                : text.size();
    return QByteArrayView(text).sliced(starts[i], end - starts[i]);
}

QByteArrayView FileLines::from(qsizetype i) const
{
    return i < size() ? QByteArrayView(text).sliced(starts[i]) : QByteArrayView();
}

// Copies the lines, so the result outlives this object.
Lines FileLines::head(qsizetype n) const
{
    Lines lines;
    for (qsizetype i = 0; i < qMin(n, size()); ++i)
        lines.append(line(i).toByteArray());
    return lines;
}

} // namespace players
