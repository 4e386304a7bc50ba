// SPDX-FileCopyrightText: 2026-2027 Tivrel
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

namespace players {

using Lines = QList<QByteArray>;

// A file's text and where each of its lines begins, without a copy of each
// line: the largest file the reader accepts holds two million lines, which
// as so many separate strings would take hundreds of megabytes.
class FileLines
{
public:
    FileLines() = default;
    // Every end of line made a line feed; LF, CR and CRLF each end a line,
    // and the last line needs none.
    explicit FileLines(QByteArray bytes);

    qsizetype size() const { return starts.size(); }
    // The line at i, without its end of line.
    QByteArrayView line(qsizetype i) const;
    // Copies of the first n lines, or of all when there are fewer.
    Lines head(qsizetype n) const;
    // The text from the line at i to the end; empty past the last line.
    QByteArrayView from(qsizetype i) const;

private:
    QByteArray text;
    QList<qsizetype> starts;
};

} // namespace players
