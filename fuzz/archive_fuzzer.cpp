// SPDX-FileCopyrightText: 2026-2027 Tivrel
// SPDX-License-Identifier: GPL-3.0-or-later
// Tries any bytes as a backup of pupils' files: the reader must refuse it or
// give pupils that each keep within a pupil's file size, never crash, leak
// or run past its bounds.
#include "players/backup.h"
#include "players/store.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    const players::ArchiveContents contents = players::readArchiveBytes(bytes);
    const bool empty = contents.pupils.isEmpty() && contents.notes.isEmpty();
    if (contents.refusal && !empty) {
        std::fprintf(stderr, "broken: a refused archive gives pupils or notes\n");
        std::abort();
    }
    for (const players::ArchivedPupil &pupil : contents.pupils) {
        if (pupil.bytes.size() > players::maxPupilFileBytes || pupil.name.isEmpty() ||
            pupil.name.contains(u'/')) {
            std::fprintf(stderr, "broken: a pupil past the bounds or badly named\n");
            std::abort();
        }
        // What the report does with it: a read-only store answers as a folder.
        const players::ArchiveStore store(contents);
        (void)store.read(pupil.name).history();
    }
    return 0;
}
