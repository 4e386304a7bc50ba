#include "home.h"

#include <QDir>
#include <optional>

namespace players {

namespace {
std::optional<QString> &cachedHome()
{
    static std::optional<QString> home;
    return home;
}

QString withTrailingSeparator(QString path)
{
    if (!path.endsWith(u'/'))
        path += u'/';
    return path;
}
} // namespace

QString homeDirectory()
{
    auto &home = cachedHome();
    if (!home) {
        QString value = qEnvironmentVariable("HOME");
        if (value.isEmpty())
            value = qEnvironmentVariable("TEMP");
        if (value.isEmpty())
            value = qEnvironmentVariable("TMP");
        if (value.isEmpty())
            value = QStringLiteral("/tmp/");
        home = withTrailingSeparator(value);
    }
    return *home;
}

void forgetHomeDirectory()
{
    cachedHome().reset();
}

QString dataDirectory(const QString &dossier)
{
    return homeDirectory() + dossier;
}

} // namespace players
