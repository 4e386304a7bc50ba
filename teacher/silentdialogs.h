// SPDX-FileCopyrightText: 2026-2027 Tivrel
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "teacher/dialogs.h"

namespace teacher {

// Dialogs that ask nothing and refuse every question: for a window that is
// only looked at, in the accessibility suite and the benchmarks.
struct SilentDialogs : TeacherDialogs
{
    bool confirm(QWidget *, const QString &, const QString &) override { return false; }
    void inform(QWidget *, const QString &) override {}
    std::optional<QString> askName(QWidget *, const QString &, const QString &) override
    {
        return {};
    }
    std::optional<int> askLevel(QWidget *, const QString &, int) override { return {}; }
    QString saveFileName(QWidget *, const QString &, const QString &, const QString &) override
    {
        return {};
    }
    QString folder(QWidget *) override { return {}; }
    bool setUpPrinter(QWidget *, QPrinter &) override { return false; }
};

} // namespace teacher
