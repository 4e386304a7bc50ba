// SPDX-FileCopyrightText: 2026-2027 Tivrel
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QChar>
#include <QString>
#include <QtGlobal>

// Characters the answer field lets through: Backspace, Return, "." and digits.
bool answerKeyAllowed(QChar c);

// The digit a composed text is a form of, such as "\u2075" that a dead ^
// and 5 compose, or a subscript, circled or fullwidth digit: the text is one
// character whose compatibility decomposition is one digit 0 to 9. Any other
// text gives the null character.
QChar composedDigit(const QString &text);

// Whole-number conversion of a typed or stored text: an optional sign, then
// decimal digits (leading zeros allowed), within 32 bits. Anything else throws
// ConversionError with the message "\"text\" is an invalid integer"; a text
// longer than 60 characters is quoted by its first 60 and "…".
qint32 toInteger(const QString &text);

inline constexpr qint32 levelCount = 16;    // levels 1 to 16 have problems of their own
inline constexpr qint32 peekLimit = 3;      // a right answer scores below this many peeks
inline constexpr qint32 seriesLength = 100; // seconds of a series
inline constexpr qint32 pauseTicks = 7;     // Timer3 ticks before the next problem
inline constexpr qint32 tictacPeriod = 456; // milliseconds per tick counted into the draws

// A series of more than 9 points moves the pupil up one level.
constexpr bool earnsLevelUp(qint32 lespoints)
{
    return lespoints > 9;
}

// The ways a series is left.
enum class Leaving {
    End,           // its hundredth second
    PreviousLevel, // "Niveau précédent", above level 1
    OtherPlayer,   // "Changer de joueur"
    Closing,       // "Quitter" in the menu, closing the window
};

// The level held after a series is left, and the level its result line
// names: the level played.
struct Levels
{
    qint32 niveau = 0;
    qint32 played = 0;
};

// What leaving a series this way makes of the level. Its end raises the
// level when it earns it; so does "Changer de joueur", but only for a series
// not judged yet (neither recorded nor owed to its file), so that a win is
// not counted twice. "Niveau précédent" lowers the level by one; closing
// keeps it.
constexpr Levels levelsOnLeaving(Leaving how, qint32 niveau, qint32 lespoints, bool judged)
{
    switch (how) {
    case Leaving::End:
        return {earnsLevelUp(lespoints) ? niveau + 1 : niveau, niveau};
    case Leaving::PreviousLevel:
        return {niveau - 1, niveau};
    case Leaving::OtherPlayer:
        return {earnsLevelUp(lespoints) && !judged ? niveau + 1 : niveau, niveau};
    case Leaving::Closing:
        break;
    }
    return {niveau, niveau};
}

// The fewest points that move a pupil up (where a drawing marks the line),
// found from the rule above.
inline constexpr qint32 levelUpPoints = [] {
    qint32 points = 0;
    while (!earnsLevelUp(points))
        ++points;
    return points;
}();

// The verdict on the end panel once the level has been settled.
QString verdictCaption(bool levelUp, qint32 niveau);

// Top row of the gauge's time bar after n ticks on a gauge of height h.
inline qint32 gaugeBarTop(qint32 h, qint32 n)
{
    return h + 2 - (h * n / 100);
}
