// SPDX-FileCopyrightText: 2026-2027 Tivrel
// SPDX-License-Identifier: GPL-3.0-or-later
#include "bilan/french.h"

#include "players/invisible.h"

namespace bilan {

// Goes through the text once and swaps single characters in place, so its length and the index
// stay valid. The two neighbours decide, and one missing at either end is a null QChar that
// matches no sign.
QString french(QString text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != u' ')
            continue;
        const QChar before = i > 0 ? text[i - 1] : QChar();
        const QChar after = i + 1 < text.size() ? text[i + 1] : QChar();
        if (before == u'«' || after == u'»' || after == u':')
            text[i] = players::noBreakSpace;
        else if ((after == u';' || after == u'!' || after == u'?') &&
                 (before.isLetterOrNumber() || before == u'»' || before == u')'))
            text[i] = players::narrowNoBreakSpace;
    }
    return text;
}

} // namespace bilan
