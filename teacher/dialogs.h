// SPDX-FileCopyrightText: 2026-2027 Tivrel
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "bilan/progress.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class QPrinter;
class QSettings;
class QWidget;

// The teacher's window asks and tells through these, so that a test answers
// them without any box waiting for a click.
namespace teacher {

class TeacherDialogs
{
public:
    virtual ~TeacherDialogs() = default;
    // A question with "Oui" and "Non"; true for "Oui".
    virtual bool confirm(QWidget *parent, const QString &title, const QString &text) = 0;
    virtual void inform(QWidget *parent, const QString &text) = 0;
    // A new name, or nothing when the teacher gives up.
    virtual std::optional<QString> askName(QWidget *parent, const QString &text,
                                           const QString &current) = 0;
    virtual std::optional<int> askLevel(QWidget *parent, const QString &text, int current) = 0;
    // The file to write, or empty when the teacher gives up.
    virtual QString saveFileName(QWidget *parent, const QString &caption, const QString &suggested,
                                 const QString &filter) = 0;
    // A folder or a backup (.tar.gz) to read pupils from, or empty.
    virtual QString folder(QWidget *parent) = 0;
    // Lets the teacher choose the printer; false when they give up.
    virtual bool setUpPrinter(QWidget *parent, QPrinter &printer) = 0;
    // The folder where "Préparer une clé" writes, or empty.
    virtual QString keyFolder(QWidget *parent) { return folder(parent); }
    // The key's folder, or a backup, that "Réunir depuis une clé" reads.
    virtual QString keySource(QWidget *parent) { return folder(parent); }
    // Whether the files of one name are one child, their histories shown
    // side by side: true for "la même", false for "deux élèves", nothing
    // when the teacher answers later. Boxes that cannot ask answer later.
    virtual std::optional<bool> askSamePupil(QWidget *parent, const QString &text,
                                             const QStringList &histories)
    {
        Q_UNUSED(parent);
        Q_UNUSED(text);
        Q_UNUSED(histories);
        return std::nullopt;
    }
};

// The real boxes.
class QtTeacherDialogs : public TeacherDialogs
{
public:
    bool confirm(QWidget *parent, const QString &title, const QString &text) override;
    void inform(QWidget *parent, const QString &text) override;
    std::optional<QString> askName(QWidget *parent, const QString &text,
                                   const QString &current) override;
    std::optional<int> askLevel(QWidget *parent, const QString &text, int current) override;
    QString saveFileName(QWidget *parent, const QString &caption, const QString &suggested,
                         const QString &filter) override;
    QString folder(QWidget *parent) override;
    bool setUpPrinter(QWidget *parent, QPrinter &printer) override;
    std::optional<bool> askSamePupil(QWidget *parent, const QString &text,
                                     const QStringList &histories) override;
    QString keyFolder(QWidget *parent) override;
    QString keySource(QWidget *parent) override;
};

// What the window needs from outside.
struct TeacherServices
{
    std::function<QDate()> today;
    TeacherDialogs *dialogs = nullptr;
    QString ownDataDir;    // the account's own data folder, ending with "/"
    QStringList extraDirs; // folders named on the command line, for this time only
    // Where the added folders and the answers to "la même élève ?" are
    // remembered.
    QSettings *settings = nullptr;
    bilan::Period period; // shown first; an open end is the school year's
};

} // namespace teacher
