// SPDX-FileCopyrightText: 2026-2027 Tivrel
// SPDX-License-Identifier: GPL-3.0-or-later
#include "fakes.h"

#include "players/home.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QTest>

// Gives window tests repeatable surroundings: the home folder, date, uptime, random draws, dialogs
// and exit that the window sees come from the fixture's members. A draw takes a queued value
// first, else the next of a seeded sequence. Restarting replaces the window and game state but
// keeps the temporary home and its pupil files.
quint32 SplitMix64::operator()(quint32 bound)
{
    state += 0x9E3779B97F4A7C15ull;
    quint64 z = state;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    // The remainder keeps the result below bound, which must not be 0.
    return quint32(z % bound);
}

quint32 FakeRandom::operator()(quint32 bound)
{
    if (!queued.empty()) {
        const quint32 v = queued.front();
        queued.pop_front();
        // Queued values are reduced too: 7 with a bound of 5 gives 2. The seeded sequence does not
        // advance.
        return v % bound;
    }
    return sequence(bound);
}

WindowFixture::WindowFixture(const QDate &today) : date(today)
{
    window = std::make_unique<TForm1>(game, makeServices());
}

Services WindowFixture::makeServices()
{
    Services services;
    services.home = [this] { return home.path() + u'/'; };
    // Read at each call, so a test can change the date under a living window.
    services.today = [this] { return date; };
    services.randomize = [] {};
    services.uptimeMs = [this] { return uptime; };
    services.draw = [r = random](quint32 bound) { return (*r)(bound); };
    services.dialogs = &dialogs;
    // Only records the code; control returns to the window.
    services.terminate = [this](int code) { terminatedWith = code; };
    return services;
}

bool WindowFixture::show()
{
    window->show();
    return QTest::qWaitForWindowExposed(window.get());
}

void WindowFixture::restart()
{
    // The old window goes first, since it works on the game state reset next.
    window.reset();
    game = GameState();
    window = std::make_unique<TForm1>(game, makeServices());
}

QString WindowFixture::dataDir() const
{
    return players::dataDirectory(home.path());
}

void WindowFixture::writeFile(const QString &name, const QByteArray &bytes) const
{
    QDir().mkpath(dataDir());
    QFile f(pupilPath(name));
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        qFatal("cannot write the fixture file");
}

QByteArray WindowFixture::readFile(const QString &name) const
{
    QFile f(pupilPath(name));
    // The marker tells an unopenable file from an empty one.
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray("<missing>");
    return f.readAll();
}

void click(QWidget *widget)
{
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
}

void type(QWidget *field, const QString &text)
{
    for (QChar c : text) {
        // QTest only spells printable ASCII as keys; the rest comes as text.
        if (c.unicode() < 128 && c.isPrint()) {
            QTest::keyClick(field, c.toLatin1());
            continue;
        }
        // One event per UTF-16 unit: a decomposed "é" is a key click for "e", then this event for
        // U+0301.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(field, &press);
        QApplication::sendEvent(field, &release);
    }
}
