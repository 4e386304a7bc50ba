// SPDX-FileCopyrightText: 2026-2027 Tivrel
// SPDX-License-Identifier: GPL-3.0-or-later
// Another program on the same class folder, for the suites that need two:
//   second_program [--uid N] play DATADIR NAME
//       loads the pupil as the pupils' program does, writes "joue" once the
//       pupil is held, and holds them until its input ends;
//   second_program [--uid N] hold DATADIR NAME MS
//       takes the pupil's playing lock exclusively, as the teacher's care does
//       for a moment, writes "tenu" and lets go after MS milliseconds;
//   second_program [--uid N] rename DATADIR NAME NEWNAME
//   second_program [--uid N] level DATADIR NAME LEVEL
//       the teacher's care action; a refusal is written out and ends with 3.
// With --uid the program runs as that account (and its group), as a pupil
// or a teacher logged in on another account of a shared folder would; with
// nothing after it, it only says by its status whether it could.
#include "engine/errors.h"
#include "players/store.h"
#include "players/store/inuse.h"

#include <QCoreApplication>
#include <QFile>
#include <QThread>

#include <cstdio>
#include <fcntl.h>
#include <grp.h>
#include <sys/file.h>
#include <unistd.h>

namespace {
void say(const QByteArray &text)
{
    std::fputs((text + '\n').constData(), stdout);
    std::fflush(stdout);
}

bool becomeAccount(uid_t uid)
{
    return ::setgroups(0, nullptr) == 0 && ::setgid(gid_t(uid)) == 0 && ::setuid(uid) == 0;
}
} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    if (args.size() >= 2 && args[0] == u"--uid") {
        if (!becomeAccount(uid_t(args[1].toUInt()))) {
            std::perror("second_program: cannot change account");
            return 2;
        }
        args = args.mid(2);
        if (args.isEmpty())
            return 0;
    }
    if (args.size() < 3) {
        std::fputs("usage: second_program [--uid N] play|hold|rename|level DATADIR NAME ...\n",
                   stderr);
        return 2;
    }
    const QString &command = args[0], &dataDir = args[1], &name = args[2];
    try {
        if (command == u"play") {
            const players::PupilInUse playing(dataDir, name);
            say("joue");
            char rest[64];
            while (std::fread(rest, 1, sizeof rest, stdin) > 0) {
            }
        } else if (command == u"hold" && args.size() == 4) {
            const QByteArray path = QFile::encodeName(players::playingLockPath(dataDir, name));
            const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
            if (fd < 0 || ::flock(fd, LOCK_EX) != 0) {
                std::perror("second_program: cannot hold the pupil");
                return 1;
            }
            say("tenu");
            QThread::msleep(args[3].toULong());
        } else if (command == u"rename" && args.size() == 4) {
            players::PupilStore::rename(players::PupilStore(dataDir).see(name), args[3]);
        } else if (command == u"level" && args.size() == 4) {
            players::PupilStore::setLevel(players::PupilStore(dataDir).see(name), args[3].toInt());
        } else {
            std::fputs("second_program: unknown command\n", stderr);
            return 2;
        }
    } catch (const AppError &e) {
        say(e.message().toUtf8());
        return 3;
    }
    return 0;
}
