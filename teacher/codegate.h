// SPDX-FileCopyrightText: 2026-2027 Tivrel
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <chrono>
#include <optional>

class QWidget;

namespace teacher {

class TeacherCode;

// The boxes of the code's questions, so that a test answers them and its
// clock moves on instead of any box waiting for a click or a timer.
class CodeDialogs
{
public:
    virtual ~CodeDialogs() = default;
    // The typed code, hidden as it is typed; nothing when the teacher gives up.
    virtual std::optional<QString> askCode(QWidget *parent, const QString &text) = 0;
    virtual void inform(QWidget *parent, const QString &text) = 0;
    // Says why and counts down the wait; false when the teacher gives up.
    virtual bool wait(QWidget *parent, const QString &why, std::chrono::milliseconds wait) = 0;
};

class QtCodeDialogs : public CodeDialogs
{
public:
    std::optional<QString> askCode(QWidget *parent, const QString &text) override;
    void inform(QWidget *parent, const QString &text) override;
    bool wait(QWidget *parent, const QString &why, std::chrono::milliseconds wait) override;
};

// Asks for the code, or has it chosen at first use, until it is right;
// false when the teacher gives up and the class must stay hidden.
bool unlock(TeacherCode &code, CodeDialogs &dialogs, QWidget *parent = nullptr);

} // namespace teacher
