// SPDX-FileCopyrightText: 2026-2027 Tivrel
// SPDX-License-Identifier: GPL-3.0-or-later
#include "bilan/names.h"

#include "players/characters.h"

#include <QList>

namespace bilan {

namespace {
// An ASCII character or a byte that is not UTF-8 as \x1B, \xFF; any other
// character as \u00A0, so that it never reads like a stray byte.
QString escape(char32_t c)
{
    const bool byte = c < 0x80;
    return (byte ? QStringLiteral("\\x") : QStringLiteral("\\u")) +
           QString::number(uint(c), 16).toUpper().rightJustified(byte ? 2 : 4, u'0');
}

QString escapeByte(uchar b)
{
    return QStringLiteral("\\x") + QString::number(b, 16).toUpper().rightJustified(2, u'0');
}

// The length of the UTF-8 sequence that starts at i, or 0 when the bytes
// there are not one.
qsizetype sequenceAt(const QByteArray &bytes, qsizetype i)
{
    const auto lead = uchar(bytes[i]);
    const qsizetype length = lead < 0x80   ? 1
                             : lead < 0xc2 ? 0
                             : lead < 0xe0 ? 2
                             : lead < 0xf0 ? 3
                             : lead < 0xf5 ? 4
                                           : 0;
    if (length == 0 || i + length > bytes.size())
        return 0;
    const QByteArray sequence = bytes.mid(i, length);
    // Overlong forms, surrogates and stray continuation bytes do not survive
    // the round trip.
    return QString::fromUtf8(sequence).toUtf8() == sequence ? length : 0;
}
} // namespace

QString escaped(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const char32_t c : text.toUcs4()) {
        if (players::isHidden(c))
            out += escape(c);
        else
            out += QString::fromUcs4(&c, 1);
    }
    return out;
}

QString escapedBytes(const QByteArray &bytes)
{
    QString out;
    for (qsizetype i = 0; i < bytes.size();) {
        const qsizetype length = sequenceAt(bytes, i);
        if (length == 0) {
            out += escapeByte(uchar(bytes[i]));
            ++i;
        } else {
            out += escaped(QString::fromUtf8(bytes.mid(i, length)));
            i += length;
        }
    }
    return out;
}

} // namespace bilan
