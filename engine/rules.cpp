// SPDX-FileCopyrightText: 2026-2027 Tivrel
// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/rules.h"

#include "engine/errors.h"

#include <QList>

bool answerKeyAllowed(QChar c)
{
    const char16_t u = c.unicode();
    return u == 8 || u == 13 || u == u'.' || (u >= u'0' && u <= u'9');
}

QChar composedDigit(const QString &text)
{
    // Decomposition rather than a numeric value: digits of other scripts
    // ("\u0665") have the value 5 but are no form of the key the pupil pressed.
    if (text.toUcs4().size() != 1)
        return QChar();
    const QString base = text.normalized(QString::NormalizationForm_KD);
    return base.size() == 1 && base[0] >= u'0' && base[0] <= u'9' ? base[0] : QChar();
}

namespace {
// A damaged pupil's file can hold a level line of megabytes: the message
// quotes its beginning only, so that the error report stays a box that
// opens at once and fits on the screen.
constexpr qsizetype quotedLength = 60;

QString quoted(const QString &text)
{
    if (text.size() <= quotedLength)
        return text;
    qsizetype cut = quotedLength;
    if (text[cut - 1].isHighSurrogate())
        --cut; // never half of a character
    return text.left(cut) + u'…';
}
} // namespace

qint32 toInteger(const QString &text)
{
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) {
        negative = text[i] == u'-';
        ++i;
    }
    qint64 value = 0;
    const qsizetype firstDigit = i;
    for (; i < text.size(); ++i) {
        const char16_t u = text[i].unicode();
        if (u < u'0' || u > u'9')
            break;
        value = value * 10 + (u - u'0');
        if (value > qint64(1) << 31)
            break;
    }
    const qint64 signedValue = negative ? -value : value;
    if (i == firstDigit || i != text.size() || signedValue > INT32_MAX || signedValue < INT32_MIN)
        throw ConversionError(QStringLiteral("\"%1\" is an invalid integer").arg(quoted(text)));
    return qint32(signedValue);
}

QString verdictCaption(bool levelUp, qint32 niveau)
{
    return levelUp ? QStringLiteral("Bravo !\n\rTu passes au niveau %1.").arg(niveau)
                   : QStringLiteral("Pas assez de points.\n\rTu restes au niveau %1.").arg(niveau);
}
