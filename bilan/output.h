// SPDX-FileCopyrightText: 2026-2027 Tivrel
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

// Where a report is written, and writing it so that a failure is never taken
// for success. The command and the teacher's window save through it: the
// report goes to standard output or to a file the teacher names, never among
// the pupils' files and never in the place of anything but a plain file.
namespace bilan {

struct OutputTarget
{
    QString named; // as the teacher gave it
    QString path;  // the file really written, links followed; empty for standard output
    std::optional<QString> refusal; // why nothing is written there, in French

    bool isStandardOutput() const { return path.isEmpty(); }
};

// Standard output, where the text modes write.
OutputTarget standardOutput();

// Where a report saved under that name goes. "-", and any name of this
// program's own standard output (/dev/stdout, which leads to a pipe or a
// terminal), is standard output. Refused: a file inside one of the data
// directories or their lock directories, reached directly or through links,
// and an entry that exists but is not a plain file (a pipe, a device, a
// directory).
OutputTarget outputTarget(const QString &named, const QStringList &dataDirs);

// Writes the bytes whole, checking every write and the end. A file is
// replaced only once its new content is on disk, and left as it was
// otherwise. Returns the French reason of a failure, naming the target.
std::optional<QString> writeOutput(const OutputTarget &target, const QByteArray &bytes);

} // namespace bilan
