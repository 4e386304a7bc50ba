// SPDX-FileCopyrightText: 2026-2027 Tivrel
// SPDX-License-Identifier: GPL-3.0-or-later
#include "teacher/codegate.h"

#include "teacher/teachercode.h"

#include <QDeadlineTimer>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <cmath>

namespace teacher {

namespace {
QString codeBoxTitle()
{
    return QStringLiteral("Bilan de la classe");
}

// Nothing is kept until the same code has been typed twice. A mistake starts again from the first
// question; giving up at either question, or a failure to keep the code, returns false, which
// unlock passes on as it is.
bool chooseFirstCode(TeacherCode &code, CodeDialogs &dialogs, QWidget *parent)
{
    for (;;) {
        const std::optional<QString> first = dialogs.askCode(
            parent, QStringLiteral("Choisissez le code de l'enseignant, qui sera demandé\n"
                                   "à chaque ouverture du bilan (au moins %1 caractères) :")
                        .arg(shortestCode));
        if (!first)
            return false;
        // The size counts UTF-16 units, so an emoji outside the basic plane counts as two
        // characters.
        if (first->size() < shortestCode) {
            dialogs.inform(parent, QStringLiteral("Ce code est trop court : il faut au moins %1 "
                                                  "caractères.")
                                       .arg(shortestCode));
            continue;
        }
        const std::optional<QString> again =
            dialogs.askCode(parent, QStringLiteral("Tapez le même code une seconde fois :"));
        if (!again)
            return false;
        if (*again != *first) {
            dialogs.inform(parent, QStringLiteral("Les deux codes ne sont pas les mêmes : "
                                                  "choisissez le code à nouveau."));
            continue;
        }
        if (code.choose(*first))
            return true;
        // There is no new try here: typing another code would not help if the file cannot be
        // written.
        dialogs.inform(parent, QStringLiteral("Le code n'a pas pu être gardé dans %1 : la fenêtre "
                                              "du bilan reste fermée.")
                                   .arg(code.fileName()));
        return false;
    }
}
} // namespace

// Without a chosen code, choosing one also opens the window. Otherwise each round first sits out
// any wait the code still imposes, then asks, then checks; only a right code or giving up leaves
// the loop.
bool unlock(TeacherCode &code, CodeDialogs &dialogs, QWidget *parent)
{
    if (!code.isChosen())
        return chooseFirstCode(code, dialogs, parent);
    const QString tooMany = QStringLiteral("Trop d'essais manqués.");
    QString why = tooMany; // a wait left from an earlier opening
    for (;;) {
        // Asked anew in every round, the first included, because the wait is held by the code and
        // not by this loop. When none is left, no box appears and the question comes at once.
        const std::chrono::milliseconds left = code.timeToWait();
        if (left > std::chrono::milliseconds::zero() && !dialogs.wait(parent, why, left))
            return false;
        const std::optional<QString> typed =
            dialogs.askCode(parent, QStringLiteral("Code de l'enseignant :"));
        if (!typed)
            return false;
        switch (code.check(*typed)) {
        case TeacherCode::Check::Right:
            return true;
        // The reason is not shown here but kept for the wait box of the next round.
        case TeacherCode::Check::Wrong:
            why = QStringLiteral("Ce n'est pas le bon code.");
            break;
        case TeacherCode::Check::TooSoon: // another window of the account was refused meanwhile
            why = tooMany;
            break;
        }
    }
}

// The flag tells giving up from an empty answer: OK on an empty field returns an empty string,
// which the callers treat as a typed code.
std::optional<QString> QtCodeDialogs::askCode(QWidget *parent, const QString &text)
{
    bool ok = false;
    const QString typed =
        QInputDialog::getText(parent, codeBoxTitle(), text, QLineEdit::Password, QString(), &ok);
    return ok ? std::optional(typed) : std::nullopt;
}

void QtCodeDialogs::inform(QWidget *parent, const QString &text)
{
    QMessageBox::warning(parent, codeBoxTitle(), text);
}

// Two things close the box: the timer, with Accepted once the time is up, and the only button,
// with Cancel, which Escape also triggers.
bool QtCodeDialogs::wait(QWidget *parent, const QString &why, std::chrono::milliseconds wait)
{
    QMessageBox box(QMessageBox::Information, codeBoxTitle(), QString(), QMessageBox::Cancel,
                    parent);
    box.button(QMessageBox::Cancel)->setText(QStringLiteral("Quitter"));
    // The end is fixed once, so a late tick cannot lengthen the wait as counting ticks would.
    const QDeadlineTimer deadline(wait, Qt::PreciseTimer);
    const auto showLeft = [&] {
        // Rounded up, so 1400 ms reads "2 s" and 200 ms reads "1 s", and 0 is not shown while time
        // remains.
        const auto seconds = int(std::ceil(double(deadline.remainingTime()) / 1000));
        box.setText(QStringLiteral("%1\nProchain essai dans %2 s.").arg(why).arg(seconds));
    };
    // Called before the first tick, or the box would open without text.
    showLeft();
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    QObject::connect(&tick, &QTimer::timeout, &box, [&] {
        if (deadline.hasExpired())
            box.done(QDialog::Accepted);
        else
            showLeft();
    });
    // Ten ticks a second keep the figure close to the clock and close the box soon after the
    // deadline.
    tick.start(100);
    // Accepted differs from the value of the Cancel button, so this comparison is true only when
    // the wait ran its course.
    return box.exec() != QMessageBox::Cancel;
}

} // namespace teacher
