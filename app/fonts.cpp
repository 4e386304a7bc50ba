#include "fonts.h"

#include <QDir>
#include <QFile>

#include <fontconfig/fontconfig.h>

QString fontSubstitutesFile(const QString &executableFolder)
{
    return QDir::cleanPath(executableFolder + QStringLiteral("/../share/calcul-mental/fonts.conf"));
}

bool loadFontSubstitutes(const QString &file)
{
    if (!QFile::exists(file))
        return false;
    FcConfig *config = FcConfigGetCurrent();
    const QByteArray path = QFile::encodeName(file);
    return config && FcConfigParseAndLoad(
                         config, reinterpret_cast<const FcChar8 *>(path.constData()), FcTrue);
}
