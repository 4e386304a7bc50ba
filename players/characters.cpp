// SPDX-FileCopyrightText: 2026-2027 Tivrel
// SPDX-License-Identifier: GPL-3.0-or-later
#include "players/characters.h"

#include <QList>
#include <algorithm>
#include <utility>

namespace players {

namespace {
using Range = std::pair<char32_t, char32_t>; // first and last, both included

// Default_Ignorable_Code_Point of Unicode's DerivedCoreProperties.txt.
constexpr Range ignorable[] = {
    {0x00AD, 0x00AD},   {0x034F, 0x034F},  {0x061C, 0x061C}, {0x115F, 0x1160}, {0x17B4, 0x17B5},
    {0x180B, 0x180F},   {0x200B, 0x200F},  {0x202A, 0x202E}, {0x2060, 0x206F}, {0x3164, 0x3164},
    {0xFE00, 0xFE0F},   {0xFEFF, 0xFEFF},  {0xFFA0, 0xFFA0}, {0xFFF0, 0xFFF8}, {0x1BCA0, 0x1BCA3},
    {0x1D173, 0x1D17A}, {0xE0000, 0xE0FFF}};

// White_Space of Unicode's PropList.txt, then what fonts draw as a blank
// without being white space: the braille blank and the Hangul fillers.
constexpr Range blank[] = {{0x0009, 0x000D}, {0x0020, 0x0020}, {0x0085, 0x0085}, {0x00A0, 0x00A0},
                           {0x115F, 0x1160}, {0x1680, 0x1680}, {0x2000, 0x200A}, {0x2028, 0x2029},
                           {0x202F, 0x202F}, {0x205F, 0x205F}, {0x2800, 0x2800}, {0x3000, 0x3000},
                           {0x3164, 0x3164}, {0xFFA0, 0xFFA0}};

// The ranges must be sorted and must not overlap: the last one starting at or before c is then the
// one that can hold it. For 0x1161 in ignorable, the search stops at 0x17B4 and the range before
// ends at 0x1160, so the answer is no. A c below the first range has no range before it, hence the
// test against begin.
template <std::size_t N> bool within(const Range (&ranges)[N], char32_t c)
{
    const auto *after = std::upper_bound(std::begin(ranges), std::end(ranges), c,
                                         [](char32_t x, const Range &r) { return x < r.first; });
    return after != std::begin(ranges) && c <= std::prev(after)->second;
}
} // namespace

bool breaksName(char32_t c)
{
    switch (QChar::category(c)) {
    case QChar::Other_Control:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
        return true;
    default:
        break;
    }
    // The three marks named in the default case have the same direction classes as ordinary
    // letters, so they have to be compared by code point.
    switch (QChar::direction(c)) {
    case QChar::DirLRE:
    case QChar::DirLRO:
    case QChar::DirRLE:
    case QChar::DirRLO:
    case QChar::DirPDF:
    case QChar::DirLRI:
    case QChar::DirRLI:
    case QChar::DirFSI:
    case QChar::DirPDI:
        return true;
    default:
        // The invisible marks of direction.
        return c == 0x200E || c == 0x200F || c == 0x061C;
    }
}

bool isDefaultIgnorable(char32_t c)
{
    return within(ignorable, c);
}

bool isBlank(char32_t c)
{
    return within(blank, c);
}

bool isHidden(char32_t c)
{
    // isBlank holds for the plain space too, so it is let through first; a no-break space still
    // counts as hidden.
    return c != u' ' && (breaksName(c) || isDefaultIgnorable(c) || isBlank(c));
}

QString readAs(const QString &name)
{
    QList<char32_t> shown;
    // Whole code points are needed, as some ranges lie above 0xFFFF. The ignorable test comes
    // first because the Hangul fillers are in both lists: they vanish rather than become spaces.
    for (const char32_t c : name.toUcs4()) {
        if (!isDefaultIgnorable(c))
            shown.append(isBlank(c) ? char32_t(u' ') : c);
    }
    const auto first =
        std::find_if(shown.cbegin(), shown.cend(), [](char32_t c) { return c != u' '; });
    const auto last =
        std::find_if(shown.crbegin(), shown.crend(), [](char32_t c) { return c != u' '; });
    // Must come before first is dereferenced: a name of blanks alone has no first character.
    if (first == shown.cend())
        return QString();
    // last.base() is one past the last visible character. For space, A, b, space, first is at 1
    // and base at 3, a length of 2. Blanks inside the name stay, even doubled.
    return QString::fromUcs4(&*first, last.base() - first).normalized(QString::NormalizationForm_C);
}

} // namespace players
