// SPDX-FileCopyrightText: 2026-2027 Tivrel
// SPDX-License-Identifier: GPL-3.0-or-later
// Records series for one pupil as fast as it can, like a copy of the program
// whose series end one after another:
//   reliability_recorder DATADIR NAME LEVEL FIRST COUNT [--gate]
// Series FIRST .. FIRST+COUNT-1 are recorded at LEVEL with that many points;
// the number of each is written on standard output once it is on disk, so a
// caller can stop the process at any point and know what was recorded.
// With --gate it waits for a line on standard input before the first series,
// so that a caller can start two recorders at the same moment.
#include "engine/errors.h"
#include "players/store.h"

#include <QCoreApplication>
#include <QDate>

#include <cstdio>
#include <unistd.h>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const bool gate = args.size() == 7 && args[6] == QStringLiteral("--gate");
    if (args.size() != 6 && !gate) {
        std::fprintf(stderr,
                     "usage: reliability_recorder DATADIR NAME LEVEL FIRST COUNT [--gate]\n");
        return 2;
    }
    char go = 0;
    if (gate && ::read(STDIN_FILENO, &go, 1) != 1)
        return 2;
    const QString dataDir = args[1];
    const QString name = args[2];
    const qint32 level = args[3].toInt();
    const qint32 first = args[4].toInt();
    const qint32 count = args[5].toInt();
    for (qint32 points = first; points < first + count; ++points) {
        try {
            players::PupilStore(dataDir).record(
                name, level, players::resultLine(QDate(2012, 3, 5), level, points));
        } catch (const AppError &e) {
            std::fprintf(stderr, "series %d: %s\n", points, qPrintable(e.message()));
            return 1;
        }
        const QByteArray done = QByteArray::number(points) + '\n';
        if (::write(STDOUT_FILENO, done.constData(), size_t(done.size())) != done.size())
            return 1;
    }
    return 0;
}
