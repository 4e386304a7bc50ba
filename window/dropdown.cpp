#include "dropdown.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>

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
} // namespace

void dropDownWhileTyping(QComboBox *combo)
{
    // The view's container exists from here on, with its own filter on the
    // view; a filter installed later runs first.
    combo->view()->installEventFilter(new KeysToField(combo));
    QObject::connect(combo->lineEdit(), &QLineEdit::textEdited, combo, [combo] {
        if (combo->count() == 0 || combo->view()->isVisible())
            return;
        combo->showPopup();
        // Nothing is highlighted until the pupil moves in the list: Return
        // then keeps what was typed.
        combo->view()->setCurrentIndex(QModelIndex());
    });
}
