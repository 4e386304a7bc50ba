// SPDX-FileCopyrightText: 2026-2027 Tivrel
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/errors.h"

#include <QString>

// The message of the FileError that the call throws; empty if it throws none.
template <class Call> QString failureOf(Call call)
{
    try {
        call();
    } catch (const FileError &e) {
        return e.message();
    }
    return QString();
}
