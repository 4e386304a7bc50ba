#pragma once

#include "gamestate.h"
#include "services.h"
#include "tform1.h"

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

// A random source that gives queued values first, then a fixed-seed sequence.
class FakeRandom
{
public:
    std::deque<quint32> queued;
    quint64 state = 12345;
    quint32 operator()(quint32 bound);
};

// A window on a throwaway HOME, with a fixed date, scripted random values and
// fake message boxes.
class WindowFixture
{
public:
    explicit WindowFixture(const QDate &today = QDate(2012, 3, 5));
    ~WindowFixture();

    TForm1 &form() { return *window; }
    GameState &state() { return game; }
    QString dataDir() const;
    QString pupilPath(const QString &name) const { return dataDir() + name; }
    // Writes a pupil's file directly, bypassing the program.
    void writeFile(const QString &name, const QByteArray &bytes) const;
    QByteArray readFile(const QString &name) const;
    // Makes a new window on the same HOME (as the next start of the program).
    void restart();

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
    QByteArray oldHome;
};
