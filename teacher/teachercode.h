// SPDX-FileCopyrightText: 2026-2027 Tivrel
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDateTime>
#include <QSettings>
#include <QString>
#include <chrono>
#include <functional>

// The teacher's code that keeps the class's window from the pupils: only its
// salted Argon2id hash is kept, in a file of the teacher's own account, with
// the wrong tries that make the next one wait.
namespace teacher {

inline constexpr int shortestCode = 6;

// The stored form of a code ("$argon2id$..."), new salt each time.
QString hashCode(const QString &code);
bool codeMatches(const QString &hash, const QString &code);

// How long the next try waits after so many wrong ones in a row: 1 s, 2 s,
// 4 s... up to a minute.
std::chrono::milliseconds delayAfter(int failures);

// The code's file of the account: ~/.config/calcul-mental/code-enseignant.conf.
// Deleting it forgets the code, which is then chosen anew.
QString codeFileName();

class TeacherCode
{
public:
    using Clock = std::function<QDateTime()>;
    enum class Check { Right, Wrong, TooSoon };

    TeacherCode(const QString &fileName, Clock now);

    bool isChosen();
    // Keeps the new code's hash; false when the file cannot be written.
    bool choose(const QString &code);
    // Too soon after a wrong try, even the right code is refused unchecked.
    Check check(const QString &code);
    // Left to wait before the next try, from the wrong tries kept in the file.
    std::chrono::milliseconds timeToWait();
    QString fileName() const { return m_settings.fileName(); }

private:
    bool save();

    QSettings m_settings;
    Clock m_now;
};

} // namespace teacher
