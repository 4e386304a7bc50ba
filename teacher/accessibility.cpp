// SPDX-FileCopyrightText: 2026-2027 Tivrel
// SPDX-License-Identifier: GPL-3.0-or-later
#include "teacher/accessibility.h"

#include "bilan/chart.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>

namespace teacher {

namespace {
// Ties a widget, looked up by its object name, to what a screen reader says of it. An entry whose
// widget is not in the window is skipped.
struct Control
{
    const char *objectName;
    const char *name; // empty for a text that names itself, as a label's
    const char *description;
};

// In the order Tab goes through them.
const Control focusOrder[] = {
    {"classTable", "Tableau de la classe",
     "Un élève par ligne : son niveau, depuis quand, ses séries au niveau, sa dernière série "
     "et ce qui est à suivre. Les flèches choisissent un élève, sa courbe et ses séries "
     "s'affichent à côté."},
    {"chart", "Courbe de l'élève",
     "Les niveaux et les points de l'élève choisi, jour après jour. Le tableau des séries qui "
     "suit en donne chaque valeur."},
    {"sumsTwoCards", "Sommes à deux cartes de l'élève",
     "Une ligne par première carte, une colonne par deuxième : chaque case dit si l'élève "
     "connaît la somme par cœur, compte encore ou se trompe, et ses réponses dans la période."},
    {"sumsThreeCards", "Sommes à trois cartes de l'élève",
     "Les mêmes sommes aux niveaux à trois cartes : une ligne par première carte, une colonne "
     "par deuxième."},
    {"seriesTable", "Séries de l'élève",
     "Chaque série de l'élève choisi, la dernière en premier : sa date, son niveau et ses "
     "points."},
    {"fromDate", "Début de la période", "Le premier jour des séries comptées dans le bilan."},
    {"toDate", "Fin de la période", "Le dernier jour des séries comptées dans le bilan."},
};

// These get their texts but no place in the Tab order, and their focus policy is left as it is.
const Control others[] = {
    {"pupilView", "Élève choisi",
     "La courbe, les sommes et les séries de l'élève choisi dans le tableau."},
    {"pupilTitle", "", "Le nom de l'élève choisi."},
    {"sumsState", "",
     "Les séries détaillées de l'élève choisi, ou, sans élève choisi, les sommes que la "
     "plupart des élèves comptent encore."},
    {"folders", "", "Les dossiers où sont lus les fichiers des élèves."},
    {"notes", "", "Ce qui n'a pas pu être lu dans les dossiers des élèves."},
    {"toolbar", "Actions", "Les actions les plus courantes, aussi dans les menus."},
};

// Ties a menu action, looked up by its object name, to its letter and its description.
struct Command
{
    const char *objectName;
    // Matched as written, capitals and accents included: "xporter" turns a text "Exporter" into
    // "E&xporter", opened by x.
    const char *letter; // where in the text: its first letter opens the item in its menu
    const char *description;
};

const Command commands[] = {
    {"printClass", "Imprimer", "Imprime le bilan de toute la classe."},
    {"saveClassPdf", "Enregistrer", "Enregistre le bilan de toute la classe en PDF."},
    {"exportSpreadsheet", "xporter",
     "Enregistre le tableau de la classe dans un fichier pour un tableur."},
    {"actualiser", "Actualiser", "Relit les fichiers des élèves."},
    {"addFolder", "dossier", "Ajoute un dossier où lire d'autres fichiers d'élèves."},
    {"forgetFolders", "Oublier", "Ne lit plus les dossiers ajoutés."},
    {"archiveYear", "rchiver",
     "Garde la classe dans une archive, puis met les fichiers des élèves à la corbeille."},
    {"prepareKey", "clé",
     "Écrit sur une clé les fichiers réunis de chaque élève, à réunir sur chaque ordinateur."},
    {"reuniteFromKey", "puis",
     "Réunit dans les fichiers des élèves de ce compte ceux d'une clé ou d'une sauvegarde."},
    {"quit", "Quitter", "Ferme la fenêtre du bilan."},
    {"printPupil", "Imprimer", "Imprime la page de l'élève choisi."},
    {"savePupilPdf", "Enregistrer", "Enregistre la page de l'élève choisi en PDF."},
    {"renamePupil", "Renommer", "Donne un autre nom à l'élève choisi et à son fichier."},
    {"setLevel", "niveau", "Change le niveau où l'élève choisi reprendra."},
    {"repairPupil", "parer", "Réécrit le niveau illisible du fichier de l'élève choisi."},
    {"removePupil", "corbeille", "Met le fichier de l'élève choisi à la corbeille."},
    {"reuniteEverywhere", "dossier",
     "Écrit dans chaque dossier de l'élève choisi toutes ses séries et son niveau réuni."},
    {"sameOrNot", "même",
     "Demande si les fichiers de ce nom dans plusieurs dossiers sont ceux d'une même élève."},
};

// The property that makeAccessible() sets on the actions it describes. The factory below reads it,
// so that other actions keep the interface Qt gives them.
const char describedKey[] = "describedMenuItem";

// Qt's own menu items tell a screen reader their text and their letter but
// not their description: these tell all three.
class DescribedMenuItem : public QAccessibleInterface, public QAccessibleActionInterface
{
public:
    DescribedMenuItem(QMenu *menu, QAction *action) : m_menu(menu), m_action(action) {}

    // False once the menu or the action has been destroyed. rect(), state(), text() and doAction()
    // use both or one of them unchecked, so they may be called only while this holds.
    bool isValid() const override { return m_menu && m_action; }
    QObject *object() const override { return m_action; }
    QAccessibleInterface *parent() const override
    {
        return QAccessible::queryAccessibleInterface(m_menu);
    }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QRect rect() const override
    {
        // actionGeometry() is relative to the menu, while accessibility rectangles are in screen
        // coordinates: an item at (0, 20) of a menu shown at (100, 50) is reported at (100, 70).
        return m_menu->actionGeometry(m_action).translated(m_menu->mapToGlobal(QPoint(0, 0)));
    }
    QAccessible::Role role() const override { return QAccessible::MenuItem; }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        // An item counts as hidden while its menu is closed, even if the action itself is visible.
        state.invisible = !m_menu->isVisible() || !m_action->isVisible();
        // The keyboard focus does not sit on an action; the item highlighted in the menu plays
        // that part.
        state.focused = m_menu->activeAction() == m_action;
        state.disabled = !m_action->isEnabled();
        return state;
    }
    QString text(QAccessible::Text which) const override
    {
        const QString text = m_action->text();
        switch (which) {
        case QAccessible::Name:
            // The mark of the letter is not to be read out: "E&xporter" is named "Exporter".
            return QString(text).remove(u'&');
        case QAccessible::Description:
            // The tool tip holds the description that makeAccessible() put there.
            return m_action->toolTip();
        case QAccessible::Accelerator:
            // A shortcut takes precedence over the letter. Without one, the character after the
            // first & is given, "x" for "E&xporter", and nothing when the text has no &.
            if (!m_action->shortcut().isEmpty())
                return m_action->shortcut().toString(QKeySequence::NativeText);
            return text.contains(u'&') ? text.mid(text.indexOf(u'&') + 1, 1) : QString();
        default:
            return {};
        }
    }
    // The text belongs to the action, so assistive tools cannot change it from here.
    void setText(QAccessible::Text, const QString &) override {}
    void *interface_cast(QAccessible::InterfaceType type) override
    {
        // The cast must come before the conversion to void*: the action interface is the second
        // base class and has its own address within the object, which a plain "this" would miss.
        return type == QAccessible::ActionInterface
                   ? static_cast<QAccessibleActionInterface *>(this)
                   : nullptr;
    }
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString &name) override
    {
        // A disabled command does nothing when pressed from a screen reader, and names other than
        // the press action are ignored.
        if (name == pressAction() && m_action->isEnabled())
            m_action->trigger();
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

private:
    // Neither object is owned here. QPointer becomes null when its object is destroyed, which
    // isValid() relies on.
    QPointer<QMenu> m_menu;
    QPointer<QAction> m_action;
};

// Called by Qt when it needs an interface for an object. Null means "not mine" and lets Qt go on
// to its other factories; an interface that is returned passes to Qt, which keeps and deletes it.
QAccessibleInterface *describedMenuItems(const QString &className, QObject *object)
{
    auto *action = qobject_cast<QAction *>(object);
    if (className != u"QAction" || !action || !action->property(describedKey).toBool())
        return nullptr;
    // An action may sit in a toolbar as well as in a menu. The first menu found becomes the
    // parent; an action in no menu is left to Qt.
    for (QObject *owner : action->associatedObjects()) {
        if (auto *menu = qobject_cast<QMenu *>(owner))
            return new DescribedMenuItem(menu, action);
    }
    return nullptr;
}

void describe(QWidget *widget, const Control &control)
{
    if (!widget)
        return;
    // An empty string leaves the accessible name untouched, so that a label goes on being read by
    // its own text.
    if (*control.name)
        widget->setAccessibleName(QString::fromUtf8(control.name));
    widget->setAccessibleDescription(QString::fromUtf8(control.description));
}
} // namespace

// To be called once the window has its widgets, menus and actions under their object names:
// whatever is not found is passed over silently. Widgets come first, then the menu bar, then the
// actions, and the focus is placed last.
void makeAccessible(QMainWindow &window)
{
    QWidget *previous = nullptr;
    for (const Control &control : focusOrder) {
        auto *widget = window.findChild<QWidget *>(QString::fromLatin1(control.objectName));
        describe(widget, control);
        if (!widget)
            continue;
        // The chart takes the focus so that its description is read; its
        // values follow in the series table.
        if (widget->focusPolicy() == Qt::NoFocus)
            widget->setFocusPolicy(Qt::TabFocus);
        // The arrows go from cell to cell; Tab goes on to the next control
        // rather than through every cell of the class.
        if (auto *view = qobject_cast<QAbstractItemView *>(widget))
            view->setTabKeyNavigation(false);
        // Tab order is built pair by pair. A missing widget does not become "previous", so the
        // chain closes over the gap: without "chart", "classTable" leads straight to
        // "sumsTwoCards".
        if (previous)
            QWidget::setTabOrder(previous, widget);
        previous = widget;
    }
    for (const Control &control : others)
        describe(window.findChild<QWidget *>(QString::fromLatin1(control.objectName)), control);
    // Added after describe() has set the text afresh in the loop above, so a second call does not
    // pile up legends.
    if (auto *chart = window.findChild<QWidget *>(QStringLiteral("chart")))
        chart->setAccessibleDescription(chart->accessibleDescription() + u' ' +
                                        bilan::chartLegend());
    window.menuBar()->setAccessibleName(QStringLiteral("Menus"));
    for (QAction *menu : window.menuBar()->actions()) {
        // An entry of the menu bar may be a plain action that opens no menu.
        if (menu->menu())
            menu->menu()->setAccessibleName(QString(menu->text()).remove(u'&'));
    }

    for (const Command &command : commands) {
        auto *action = window.findChild<QAction *>(QString::fromLatin1(command.objectName));
        if (!action)
            continue;
        QString text = action->text();
        const qsizetype at = text.indexOf(QString::fromUtf8(command.letter));
        // A text that already has its & is left alone, which also keeps a second call from adding
        // another. When the fragment is not found, the item goes without a letter but still gets
        // its description.
        if (at >= 0 && !text.contains(u'&'))
            action->setText(text.insert(at, u'&'));
        action->setToolTip(QString::fromUtf8(command.description));
        // Without this mark the factory would refuse the action and the description would not be
        // read from the tool tip.
        action->setProperty(describedKey, true);
    }
    // A static local is initialised once in the program, so calls for further windows do not
    // install the factory again.
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(describedMenuItems);
        return true;
    }();
    Q_UNUSED(factoryInstalled);
    if (auto *table = window.findChild<QWidget *>(QStringLiteral("classTable")))
        table->setFocus();
}

} // namespace teacher
