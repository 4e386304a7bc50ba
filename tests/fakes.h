// SPDX-FileCopyrightText: 2026-2027 Tivrel
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/gamestate.h"
#include "window/services.h"
#include "window/tform1.h"

#include <QDate>
#include <QStringList>
#include <QTemporaryDir>
#include <deque>
#include <memory>

// Message boxes that never wait: they remember what they showed, and the
// error report answers "go on" unless told otherwise.
class FakeDialogs : public Dialogs
{
public:
    void message(QWidget *, const QString &text) override { messages.append(text); }
    bool reportError(QWidget *, const QString &text) override
    {
        errors.append(text);
        return goOnAfterError;
    }
    QStringList messages;
    QStringList errors;
    bool goOnAfterError = true;
};

// splitmix64: a fixed, well-spread sequence, the same for the same seed on
// every machine.
class SplitMix64
{
public:
    explicit SplitMix64(quint64 seed) : state(seed) {}
    // Uniform enough in 0 .. bound - 1.
    quint32 operator()(quint32 bound);

private:
    quint64 state;
};

// A random source that gives queued values first, then a fixed-seed sequence.
class FakeRandom
{
public:
    std::deque<quint32> queued;
    SplitMix64 sequence{12345};
    quint32 operator()(quint32 bound);
};

// A window on a throwaway home, with a fixed date, scripted random values and
// fake message boxes.
class WindowFixture
{
public:
    explicit WindowFixture(const QDate &today = QDate(2012, 3, 5));

    TForm1 &form() { return *window; }
    GameState &state() { return game; }
    // A component of the window by its name.
    template <class T = QWidget> T *widget(const char *name)
    {
        return window->findChild<T *>(QString::fromLatin1(name));
    }
    // Shows the window; false when it never came on screen.
    [[nodiscard]] bool show();
    // Takes the entry panel off the play area, as the start of a series
    // does: the play area's captions then have their faces.
    void uncoverPlayArea() { widget("Entree")->hide(); }
    QString dataDir() const;
    QString pupilPath(const QString &name) const { return dataDir() + name; }
    // Writes a pupil's file directly, bypassing the program.
    void writeFile(const QString &name, const QByteArray &bytes) const;
    QByteArray readFile(const QString &name) const;
    // Makes a new window on the same home (as the next start of the program).
    void restart();
    // Destroys the window; the game state stays to be looked at.
    void destroyWindow() { window.reset(); }

    QTemporaryDir home;
    QDate date;
    FakeDialogs dialogs;
    std::shared_ptr<FakeRandom> random = std::make_shared<FakeRandom>();
    int terminatedWith = -1;
    qint64 uptime = 0; // milliseconds since the start, as the window reads them

private:
    Services makeServices();
    GameState game;
    std::unique_ptr<TForm1> window;
};

// What a pupil does with a widget: a left click at its centre, and typing
// each character of a text as a key press.
void click(QWidget *widget);
void type(QWidget *field, const QString &text);
