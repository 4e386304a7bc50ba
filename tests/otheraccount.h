// SPDX-FileCopyrightText: 2026-2027 Tivrel
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A throwaway account of this machine, made for one test and removed after
// it: what another user of a shared computer would own. Making it needs
// root and useradd; where either is missing, why() says so and the test
// skips.
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QString>

#include <pwd.h>
#include <sys/types.h>
#include <unistd.h>

class OtherAccount
{
public:
    OtherAccount()
    {
        if (geteuid() != 0) {
            reason = QStringLiteral("making a second account needs root");
            return;
        }
        const QStringList system{QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")};
        const QString useradd = QStandardPaths::findExecutable(QStringLiteral("useradd"), system);
        userdel = QStandardPaths::findExecutable(QStringLiteral("userdel"), system);
        if (useradd.isEmpty() || userdel.isEmpty()) {
            reason = QStringLiteral("useradd and userdel are not installed");
            return;
        }
        // One name per process: the suites run side by side.
        name = QStringLiteral("cmautre%1").arg(getpid());
        // Another suite may be adding its own account: the password file
        // is locked for a moment.
        QProcess add;
        const passwd *account = nullptr;
        for (int attempt = 0; attempt < 3 && !account; ++attempt) {
            add.start(useradd,
                      {QStringLiteral("--system"), QStringLiteral("--no-create-home"),
                       QStringLiteral("--shell"), QStringLiteral("/usr/sbin/nologin"), name});
            if (add.waitForFinished(60000) && add.exitCode() == 0)
                account = getpwnam(QFile::encodeName(name).constData());
        }
        if (!account) {
            reason = QStringLiteral("useradd failed: ") +
                     QString::fromLocal8Bit(add.readAllStandardError()).trimmed();
            name.clear();
            return;
        }
        uid = account->pw_uid;
    }
    ~OtherAccount()
    {
        if (!name.isEmpty())
            QProcess::execute(userdel, {name});
    }
    OtherAccount(const OtherAccount &) = delete;
    OtherAccount &operator=(const OtherAccount &) = delete;

    bool made() const { return uid != 0; }
    const QString &why() const { return reason; }
    // Gives the entry itself, a link not followed, to the account.
    bool owns(const QString &path) const
    {
        return ::lchown(QFile::encodeName(path).constData(), uid, gid_t(-1)) == 0;
    }

    QString name;
    uid_t uid = 0;

private:
    QString userdel;
    QString reason;
};

// The build may lie in a folder that only its owner can enter (a clone in
// /root): another account runs a copy of the program put in a folder it
// reaches. The project's programs need no library of the build. Empty when
// the copy cannot be made.
inline QString copyRunnableByAll(const QString &program, const QString &folder)
{
    const QString copy = folder + u'/' + QFileInfo(program).fileName();
    QFile::remove(copy);
    if (!QFile::copy(program, copy) ||
        !QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                         QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther |
                                         QFile::ExeOther))
        return {};
    return copy;
}
