// SPDX-FileCopyrightText: 2026-2027 Tivrel
// SPDX-License-Identifier: GPL-3.0-or-later
// Tries any text as a new pupil's name: registration must refuse it, or the
// name must show something, read unlike every other, and make one file of
// its own that loads, records and lists under that very name.
#include "engine/errors.h"
#include "players/characters.h"
#include "players/invisible.h"
#include "players/store.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>

namespace {

void check(bool ok, const char *what, const QString &name = {})
{
    if (!ok) {
        std::fprintf(stderr, "broken: %s for name \"%s\"\n", what, qPrintable(name));
        std::abort();
    }
}

// A data directory holding a pupil, a subdirectory, the lock directory and a
// link that leads nowhere, as a used one may.
const QString &dataDir()
{
    static const QString dir = [] {
        const QString base = QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm")
                                                                       : QDir::tempPath();
        static QTemporaryDir tmp(base + QStringLiteral("/names-fuzz-XXXXXX"));
        check(tmp.isValid(), "temporary directory");
        const QString d = tmp.path() + u'/';
        players::PupilStore(d).create(QStringLiteral("Léa"), {"Ton niveau :", "3", "x"});
        QDir(d).mkdir(QStringLiteral("classe"));
        QDir(d).mkdir(QStringLiteral(".verrous"));
        QFile::link(d + QStringLiteral("nulle-part/rien"), d + QStringLiteral("fantôme"));
        return d;
    }();
    return dir;
}

bool entryAt(const QString &path)
{
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

QStringList entries()
{
    return QDir(dataDir()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                     QDir::NoDotAndDotDot);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    // The first byte chooses how the rest is read: as UTF-8 like typed text,
    // or as raw UTF-16, lone surrogates included.
    const char *text = reinterpret_cast<const char *>(data + 1);
    const QString name = data[0] & 1
                             ? QString(reinterpret_cast<const QChar *>(text), (size - 1) / 2)
                             : QString::fromUtf8(text, qsizetype(size - 1));

    const bool fileName = !name.isEmpty() && name != u"." && name != u".." &&
                          !name.contains(u'/') && !name.contains(QChar(0));
    check(players::isFileName(name) == fileName, "file name", name);
    const players::PupilStore store(dataDir());
    const QString path = store.pathOf(name);
    check(path == dataDir() + name, "path", name);

    const QStringList before = entries();
    const players::Refusal refusal = store.refusal(name);
    if (refusal != players::Refusal::None) {
        check(entries() == before, "a refused name writes nothing", name);
        if (refusal == players::Refusal::TooLong)
            check(QFile::encodeName(path).size() > players::maxPathBytes, "too long", name);
        return 0;
    }

    check(fileName && name != u"null" && name != u" ", "accepted name", name);
    // An accepted name shows something, and nothing like the pupil already
    // there.
    const QString shown = players::readAs(name);
    check(!shown.isEmpty(), "accepted name shows something", name);
    check(shown != players::readAs(QStringLiteral("Léa")), "accepted name reads apart", name);
    check(QFile::encodeName(path).size() <= players::maxPathBytes, "accepted length", name);

    // Register, record a series and load, as the window does.
    const players::Lines fresh{players::levelHeading, "1", players::resultsHeading};
    check(!entryAt(path), "accepted name is free", name);
    store.create(name, fresh);
    check(store.holds(name), "registered file exists", name);
    check(store.refusal(name) == players::Refusal::Exists, "second registration refused", name);
    // The same name with an invisible character or other blanks around reads
    // like it: refused too. (A lone surrogate has no UTF-8 of its own, so
    // such a name is listed under other characters.)
    if (name.isValidUtf16()) {
        constexpr QChar zeroWidthSpace = u'\u200b', wordJoiner = u'\u2060',
                        ideographicSpace = u'\u3000';
        for (const QString &alike : {name + zeroWidthSpace, players::noBreakSpace + name,
                                     wordJoiner + name + ideographicSpace})
            check(store.refusal(alike) != players::Refusal::None, "look-alike refused", alike);
    }
    const QByteArray line = players::resultLine(QDate(2012, 3, 5), 1, 12);
    store.record(name, 2, line);
    const players::PupilRead read = store.read(name);
    const players::Lines lines = read.lines.head(read.lines.size());
    check(lines == players::Lines({players::levelHeading, "2", players::resultsHeading, line}),
          "recorded file", name);

    players::DirectoryListing listing = store.list();
    check(listing.pupils.size() == 2, "one more pupil", name);
    if (name.isValidUtf16())
        check(listing.pupils.contains(name), "listed under its name", name);
    players::sortNames(listing.pupils);
    check(listing.pupils.size() == 2, "sorting keeps every name", name);

    QFile::remove(path);
    check(entries() == before, "clean up", name);
    return 0;
}
