// SPDX-FileCopyrightText: 2026-2027 Tivrel
// SPDX-License-Identifier: GPL-3.0-or-later
#include "players/store.h"

#include <QFile>

namespace players {

qint32 PupilRead::level() const
{
    return levelOf(lines.head(2));
}

History PupilRead::history() const
{
    return historyOf(lines.head(lines.size()));
}

PupilRead PupilStore::read(const QString &name) const
{
    FileRead file = readIdentified(pathOf(name));
    FileLines lines(file.bytes);
    return {name, file.identity, std::move(file.bytes), std::move(lines)};
}

std::optional<FileIdentity> PupilStore::identityOf(const QByteArray &fileName) const
{
    return identityAt(QFile::encodeName(dir) + fileName);
}

} // namespace players
