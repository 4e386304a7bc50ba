// SPDX-FileCopyrightText: 2026-2027 Tivrel
// SPDX-License-Identifier: GPL-3.0-or-later
#include "players/failure.h"

#include <cstring>
#include <locale.h>

namespace players {

namespace {
// The first French locale the system has: its messages are the French
// catalogue of the C library, in UTF-8 as its character type says. Null
// when there is none.
locale_t frenchMessages()
{
    static const locale_t french = [] {
        for (const char *name :
             {"fr_FR.UTF-8", "fr_BE.UTF-8", "fr_CA.UTF-8", "fr_CH.UTF-8", "fr_LU.UTF-8"}) {
            if (const locale_t found =
                    ::newlocale(LC_CTYPE_MASK | LC_MESSAGES_MASK, name, locale_t(nullptr)))
                return found;
        }
        return locale_t(nullptr);
    }();
    return french;
}
} // namespace

QString systemError(int errorNumber)
{
    static const locale_t plain = ::newlocale(LC_ALL_MASK, "C.UTF-8", locale_t(nullptr));
    const locale_t french = frenchMessages();
    const locale_t chosen = french ? french : plain;
    if (!chosen)
        return QString::fromLocal8Bit(std::strerror(errorNumber));
    return QString::fromUtf8(::strerror_l(errorNumber, chosen));
}

} // namespace players
