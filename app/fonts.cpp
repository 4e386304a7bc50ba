// SPDX-FileCopyrightText: 2026-2027 Tivrel
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/fonts.h"

#include <QFile>

#include <fontconfig/fontconfig.h>

bool loadFontSubstitutes()
{
    // Rules given to fontconfig, rather than QFont::insertSubstitution: Qt
    // then sorts one list of look-alikes per family, where a substitute of
    // its own would cost it a second list per face.
    Q_INIT_RESOURCE(fonts);
    QFile file(QStringLiteral(":/fonts.conf"));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray rules = file.readAll();
    FcConfig *config = FcConfigGetCurrent();
    return config && FcConfigParseAndLoadFromMemory(
                         config, reinterpret_cast<const FcChar8 *>(rules.constData()), FcTrue);
}
