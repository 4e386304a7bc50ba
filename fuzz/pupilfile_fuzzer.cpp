// SPDX-FileCopyrightText: 2026-2027 Tivrel
// SPDX-License-Identifier: GPL-3.0-or-later
// Reads any bytes as a pupil's file, records a series into it, and checks
// that the rewrite keeps every line from the third on byte for byte, or,
// when the level does not read, that the file is left as it was.
#include "engine/errors.h"
#include "players/store.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>

namespace {

void check(bool ok, const char *what)
{
    if (!ok) {
        std::fprintf(stderr, "broken: %s\n", what);
        std::abort();
    }
}

// The lines a reader must see, worked out without splitLines: CR LF, CR and
// LF each end a line, and a last line needs no line end.
players::Lines expectedLines(QByteArray bytes)
{
    bytes.replace("\r\n", "\n");
    bytes.replace('\r', '\n');
    players::Lines lines = bytes.split('\n');
    if (lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// The level a second line holds: an optional sign and decimal digits within
// 32 bits; nothing otherwise.
std::optional<qint32> expectedLevel(const players::Lines &lines)
{
    if (lines.size() < 2)
        return std::nullopt;
    const QByteArray &line = lines[1];
    qsizetype i = line.startsWith('-') || line.startsWith('+') ? 1 : 0;
    if (i == line.size())
        return std::nullopt;
    qint64 value = 0;
    for (; i < line.size(); ++i) {
        if (line[i] < '0' || line[i] > '9')
            return std::nullopt;
        value = value * 10 + (line[i] - '0');
        if (value > (qint64(1) << 32))
            return std::nullopt;
    }
    if (line.startsWith('-'))
        value = -value;
    if (value > INT32_MAX || value < INT32_MIN)
        return std::nullopt;
    return qint32(value);
}

// One directory for the whole run, on a memory file system where there is
// one, so that the rewrite's flush to disk costs nothing.
const QString &dataDir()
{
    static const QString dir = [] {
        const QString base = QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm")
                                                                       : QDir::tempPath();
        static QTemporaryDir tmp(base + QStringLiteral("/pupilfile-fuzz-XXXXXX"));
        check(tmp.isValid(), "temporary directory");
        return tmp.path() + u'/';
    }();
    return dir;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));

    const players::Lines lines = players::splitLines(bytes);
    check(lines == expectedLines(bytes), "lines as read");
    for (const QByteArray &line : lines)
        check(!line.contains('\n') && !line.contains('\r'), "a line holds no line end");
    check(players::splitLines(players::joinLines(lines)) == lines, "join then split");

    const std::optional<qint32> level = expectedLevel(lines);
    try {
        const qint32 read = players::levelOf(lines);
        check(level && *level == read, "level read");
    } catch (const ConversionError &) {
        check(!level, "level refused");
    }

    // Record a series into a file holding these bytes, as enregistrer does.
    const QString name = QStringLiteral("élève");
    const players::PupilStore store(dataDir());
    const QString path = store.pathOf(name);
    {
        QFile file(path);
        check(file.open(QIODevice::WriteOnly | QIODevice::Truncate), "open the file");
        check(file.write(bytes) == bytes.size(), "write the file");
    }
    const qint32 niveau = level.value_or(1) == INT32_MAX ? 1 : level.value_or(1) + 1;
    const QByteArray result = players::resultLine(QDate(2012, 3, 5), niveau - 1, 12);
    try {
        store.record(name, niveau, result);
        check(level.has_value(), "a file whose level does not read is left alone");
    } catch (const AppError &e) {
        if (level) {
            std::fprintf(stderr, "%s\n", qPrintable(e.message()));
            check(false, "recording");
        }
    }
    QFile file(path);
    check(file.open(QIODevice::ReadOnly), "read back");
    const QByteArray rewritten = file.readAll();
    if (!level) {
        check(rewritten == bytes, "a file whose level does not read is kept byte for byte");
        return 0;
    }
    const players::Lines after = players::splitLines(rewritten);

    players::Lines wanted{players::levelHeading, QByteArray::number(niveau)};
    wanted.append(lines.mid(2));
    wanted.append(result);
    check(rewritten == players::joinLines(wanted), "rewritten file");
    check(after.size() == qMax<qsizetype>(lines.size(), 2) + 1, "one line more");
    for (qsizetype i = 2; i < lines.size(); ++i)
        check(after[i] == lines[i], "earlier line kept byte for byte");
    check(players::levelOf(after) == niveau, "level written");
    check(QDir(dataDir()).entryList(QDir::Files | QDir::Hidden).size() == 1, "no stray file");
    return 0;
}
