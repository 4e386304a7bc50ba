// SPDX-FileCopyrightText: 2026-2027 Tivrel
// SPDX-License-Identifier: GPL-3.0-or-later
#include "teacher/teachercode.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <sodium.h>

namespace teacher {

namespace {
const QString hashKey = QStringLiteral("code/hash");
const QString failuresKey = QStringLiteral("code/echecs");
const QString lastFailureKey = QStringLiteral("code/dernierEchec");
constexpr std::chrono::milliseconds longestDelay = std::chrono::minutes(1);

// The same code typed with a composed or a decomposed accent is the same code.
QByteArray codeBytes(const QString &code)
{
    return code.normalized(QString::NormalizationForm_C).toUtf8();
}

void forget(QByteArray &bytes)
{
    sodium_memzero(bytes.data(), size_t(bytes.size()));
}

void ensureSodium()
{
    if (sodium_init() < 0)
        qFatal("libsodium cannot start");
}

// The file is made private before anything is written to it: Qt's settings
// replace it through a copy that keeps the old file's permissions.
bool makePrivate(const QString &fileName)
{
    if (!QDir().mkpath(QFileInfo(fileName).absolutePath()))
        return false;
    const auto ownerOnly = QFile::ReadOwner | QFile::WriteOwner;
    QFile file(fileName);
    if (file.exists())
        return file.setPermissions(ownerOnly);
    return file.open(QIODevice::WriteOnly, ownerOnly);
}
} // namespace

QString hashCode(const QString &code)
{
    ensureSodium();
    QByteArray bytes = codeBytes(code);
    char hash[crypto_pwhash_STRBYTES];
    // The interactive limits take about 0.1 s and 64 MiB here: room for a
    // school's older computer to check a code within a second.
    const int failed =
        crypto_pwhash_str(hash, bytes.constData(), quint64(bytes.size()),
                          crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE);
    forget(bytes);
    if (failed)
        qFatal("no memory to hash the teacher's code");
    return QString::fromLatin1(hash);
}

bool codeMatches(const QString &hash, const QString &code)
{
    ensureSodium();
    const QByteArray stored = hash.toLatin1();
    QByteArray bytes = codeBytes(code);
    const bool right =
        crypto_pwhash_str_verify(stored.constData(), bytes.constData(), quint64(bytes.size())) == 0;
    forget(bytes);
    return right;
}

std::chrono::milliseconds delayAfter(int failures)
{
    if (failures <= 0)
        return {};
    if (failures > 7)
        return longestDelay;
    return std::min<std::chrono::milliseconds>(std::chrono::seconds(1 << (failures - 1)),
                                               longestDelay);
}

QString codeFileName()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/calcul-mental/code-enseignant.conf");
}

TeacherCode::TeacherCode(const QString &fileName, Clock now)
    : m_settings(fileName, QSettings::IniFormat), m_now(std::move(now))
{}

bool TeacherCode::isChosen()
{
    m_settings.sync();
    return m_settings.value(hashKey).toString().startsWith(u'$');
}

bool TeacherCode::choose(const QString &code)
{
    m_settings.setValue(hashKey, hashCode(code));
    m_settings.remove(failuresKey);
    m_settings.remove(lastFailureKey);
    return save();
}

TeacherCode::Check TeacherCode::check(const QString &code)
{
    if (timeToWait() > std::chrono::milliseconds::zero())
        return Check::TooSoon;
    if (codeMatches(m_settings.value(hashKey).toString(), code)) {
        m_settings.remove(failuresKey);
        m_settings.remove(lastFailureKey);
        save();
        return Check::Right;
    }
    m_settings.setValue(failuresKey, m_settings.value(failuresKey).toInt() + 1);
    m_settings.setValue(lastFailureKey, m_now().toUTC().toString(Qt::ISODateWithMs));
    save();
    return Check::Wrong;
}

std::chrono::milliseconds TeacherCode::timeToWait()
{
    // Another window of the same account may have been refused meanwhile.
    m_settings.sync();
    const std::chrono::milliseconds delay = delayAfter(m_settings.value(failuresKey).toInt());
    const QDateTime last =
        QDateTime::fromString(m_settings.value(lastFailureKey).toString(), Qt::ISODateWithMs);
    if (delay == std::chrono::milliseconds::zero() || !last.isValid())
        return {};
    // A clock set back does not make the wait longer than the delay itself.
    const std::chrono::milliseconds left(m_now().msecsTo(last.addMSecs(delay.count())));
    return std::clamp(left, std::chrono::milliseconds::zero(), delay);
}

bool TeacherCode::save()
{
    if (!makePrivate(m_settings.fileName()))
        return false;
    m_settings.sync();
    return m_settings.status() == QSettings::NoError;
}

} // namespace teacher
