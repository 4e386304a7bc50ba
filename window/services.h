// SPDX-FileCopyrightText: 2026-2027 Tivrel
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDate>
#include <QString>
#include <functional>

class QWidget;

// The message at the end of every series.
inline constexpr char16_t seriesEndMessage[] = u"C'est fini pour cette fois.";

// Two-line texts separate their lines with "\n\r"; on screen the pair is
// one line break.
QString shownText(QString text);

// Message boxes, behind an interface so that tests can answer them without
// any window waiting for a click.
class Dialogs
{
public:
    virtual ~Dialogs() = default;
    // A modal box with one text and an OK button.
    virtual void message(QWidget *parent, const QString &text) = 0;
    // The message at the end of a series, shown like message().
    virtual void seriesEnd(QWidget *parent)
    {
        message(parent, QString::fromUtf16(seriesEndMessage));
    }
    // The error report: shows the failure; true to go on, false to end the program.
    virtual bool reportError(QWidget *parent, const QString &text) = 0;
};

// What the window needs from the world outside it. The program builds the
// real ones in main(); a test builds its own.
struct Services
{
    std::function<QString()> home; // the home directory, ending with "/"; empty if unknown
    std::function<QDate()> today;
    std::function<qint64()> uptimeMs;           // milliseconds since the program started
    std::function<void()> randomize;            // seeds the generator from the clock
    std::function<quint32(quint32 bound)> draw; // uniform in 0 .. bound - 1
    Dialogs *dialogs = nullptr;
    std::function<void(int exitCode)> terminate; // ends the event loop
};

// The real message boxes of the program.
class QtDialogs : public Dialogs
{
public:
    void message(QWidget *parent, const QString &text) override;
    bool reportError(QWidget *parent, const QString &text) override;
};

// The real services: the home directory of the environment, looked up once,
// the local date, a clock-seeded generator, the message boxes above and the
// application's event loop.
Services realServices();
