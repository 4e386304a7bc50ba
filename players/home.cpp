#include "home.h"

namespace players {

QString homeDirectory(const QProcessEnvironment &environment)
{
    QString home = QStringLiteral("/tmp/");
    for (const QString &name :
         {QStringLiteral("HOME"), QStringLiteral("TEMP"), QStringLiteral("TMP")}) {
        const QString value = environment.value(name);
        if (!value.isEmpty()) {
            home = value;
            break;
        }
    }
    if (!home.endsWith(u'/'))
        home += u'/';
    return home;
}

QString dataDirectory(const QString &home, const QString &dossier)
{
    return home + dossier;
}

} // namespace players
