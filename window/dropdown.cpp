// SPDX-FileCopyrightText: 2026-2027 Tivrel
// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/dropdown.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>

#include <algorithm>
#include <utility>

namespace {
bool movesInList(const QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
    case Qt::Key_F4:
        return true;
    default:
        return false;
    }
}

// Sits on the list's view, before the combo box's own handling of it.
class KeysToField : public QObject
{
public:
    explicit KeysToField(QComboBox *combo) : QObject(combo), combo(combo) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::ShortcutOverride:
        case QEvent::KeyPress:
        case QEvent::KeyRelease: {
            const auto *key = static_cast<QKeyEvent *>(event);
            if (!movesInList(key))
                return forward(event);
            // Return with no pupil highlighted keeps the typed text.
            const bool confirm = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
            if (confirm && !combo->view()->currentIndex().isValid()) {
                if (event->type() == QEvent::KeyPress)
                    combo->hidePopup();
                return true;
            }
            return false;
        }
        case QEvent::InputMethodQuery: // the input method composes for the field
        case QEvent::InputMethod:
            return forward(event);
        default:
            return QObject::eventFilter(watched, event);
        }
    }

private:
    bool forward(QEvent *event)
    {
        QCoreApplication::sendEvent(combo->lineEdit(), event);
        return true;
    }

    QComboBox *combo;
};

// Sits on the list's frame, a popup: a press outside it closes the list and
// is then given to what lies under the pointer, so that a pupil who typed a
// name clicks "Jouer" once, as if the list had not been open.
class ClickThrough : public QObject
{
public:
    explicit ClickThrough(QComboBox *combo) : QObject(combo), combo(combo) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::MouseButtonRelease && pressed)
            return releaseTo(watched, event);
        auto *popup = qobject_cast<QWidget *>(watched);
        if (event->type() != QEvent::MouseButtonPress || !popup ||
            popup != combo->view()->parentWidget())
            return false;
        const auto *press = static_cast<QMouseEvent *>(event);
        if (popup->rect().contains(press->position().toPoint()))
            return false;
        const QPointF global = press->globalPosition();
        QWidget *under = QApplication::widgetAt(global.toPoint());
        // The chooser's own arrow and field close the list as before.
        if (!under || under == combo || combo->isAncestorOf(under) || popup->isAncestorOf(under))
            return false;
        combo->hidePopup();
        QMouseEvent again(QEvent::MouseButtonPress, under->mapFromGlobal(global), global,
                          press->button(), press->buttons(), press->modifiers());
        QCoreApplication::sendEvent(under, &again);
        // The release still goes to the closed list's window: it is given
        // to the same widget, which then sees a whole click.
        pressed = under;
        qApp->installEventFilter(this);
        return true;
    }

    bool releaseTo(QObject *watched, QEvent *event)
    {
        qApp->removeEventFilter(this);
        const QPointer<QWidget> target = std::exchange(pressed, nullptr);
        if (watched == target)
            return false;
        const auto *release = static_cast<QMouseEvent *>(event);
        if (target) {
            const QPointF global = release->globalPosition();
            QMouseEvent again(QEvent::MouseButtonRelease, target->mapFromGlobal(global), global,
                              release->button(), release->buttons(), release->modifiers());
            QCoreApplication::sendEvent(target, &again);
        }
        return true;
    }

private:
    QComboBox *combo;
    QPointer<QWidget> pressed;
};

// Sits on the closed chooser: a turn of the wheel over it, meant for
// scrolling or made by mistake, would load the next pupil of the list.
class NoWheel : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Wheel)
            return true;
        return QObject::eventFilter(watched, event);
    }
};

// Sits on the list's rows, before the list's own handling, which highlights
// the row under a moving pointer: Return would then load that row. Moves with
// a button held still reach it (pressed on the arrow, released on a row).
class NoHover : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::MouseMove &&
            static_cast<QMouseEvent *>(event)->buttons() == Qt::NoButton)
            return true;
        return QObject::eventFilter(watched, event);
    }
};

// Sits on the list's frame as it opens, however it was opened (typing, its
// arrow, F4, Alt+Down): the highlight is the pupil whose whole name is in the
// field or none, and the list ends above the button, with as many whole rows
// as fit between the two.
class OpenClearOf : public QObject
{
public:
    OpenClearOf(QComboBox *combo, const QWidget *button)
        : QObject(combo), combo(combo), button(button)
    {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && watched == combo->view()->parentWidget()) {
            QAbstractItemView *view = combo->view();
            const int named =
                combo->findText(combo->currentText(), Qt::MatchExactly | Qt::MatchCaseSensitive);
            view->setCurrentIndex(combo->model()->index(named, combo->modelColumn()));
            fitAbove(static_cast<QWidget *>(watched), view);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void fitAbove(QWidget *list, QAbstractItemView *view) const
    {
        const int row = view->sizeHintForRow(0);
        const QRect keep(button->mapToGlobal(QPoint()), button->size());
        const QRect shown = list->geometry();
        // A list opened above the chooser, or beside the button, leaves it clear.
        if (row <= 0 || shown.top() >= keep.top() ||
            !shown.intersects(keep.adjusted(0, -clearance, 0, 0)))
            return;
        const int frame = shown.height() - view->viewport()->height();
        const int rows = std::max(1, (keep.top() - clearance - shown.top() - frame) / row);
        list->resize(shown.width(), frame + rows * row);
        // The next opening is placed on the screen at this size.
        combo->setMaxVisibleItems(rows);
    }

    static constexpr int clearance = 6;
    QComboBox *combo;
    const QWidget *button;
};
} // namespace

void dropDownWhileTyping(QComboBox *combo)
{
    // The view's container exists from here on, with its own filter on the
    // view; a filter installed later runs first.
    combo->view()->installEventFilter(new KeysToField(combo));
    combo->view()->parentWidget()->installEventFilter(new ClickThrough(combo));
    QObject::connect(combo->lineEdit(), &QLineEdit::textEdited, combo, [combo] {
        if (combo->count() == 0)
            return;
        if (!combo->view()->isVisible())
            combo->showPopup();
        // Nothing is highlighted until the pupil moves in the list, and each
        // typed letter undoes a highlight: Return then keeps what was typed.
        combo->view()->setCurrentIndex(QModelIndex());
    });
}

void chooseOnlyDeliberately(QComboBox *combo, const QWidget *keepClear)
{
    combo->installEventFilter(new NoWheel(combo));
    combo->view()->viewport()->installEventFilter(new NoHover(combo));
    combo->view()->parentWidget()->installEventFilter(new OpenClearOf(combo, keepClear));
}
