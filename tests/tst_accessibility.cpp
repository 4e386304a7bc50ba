// SPDX-FileCopyrightText: 2026-2027 Tivrel
// SPDX-License-Identifier: GPL-3.0-or-later

// The teacher's window as a screen reader and a keyboard reach it: every
// control and command named and described, every menu item with a letter of
// its own, and Tab going through the table, the chart and the period.
#include "teacher/silentdialogs.h"
#include "teacher/teacherwindow.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

namespace {

QString accessibleText(QObject *object, QAccessible::Text what)
{
    QAccessibleInterface *face = QAccessible::queryAccessibleInterface(object);
    return face ? face->text(what) : QString();
}

// The widget Tab lands on, as the teacher sees it: a date field rather than
// the line inside it.
QString focusedName()
{
    QWidget *focused = QApplication::focusWidget();
    while (focused && focused->objectName().isEmpty())
        focused = focused->parentWidget();
    return focused ? focused->objectName() : QStringLiteral("<nothing>");
}

} // namespace

class TestAccessibility : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void everyControlHasFrenchNameAndDescription();
    void everyMenuItemHasItsOwnLetter();
    void tabGoesFromTableThroughChartToPeriod();

private:
    QTemporaryDir home;
    teacher::SilentDialogs dialogs;
    std::unique_ptr<teacher::TeacherWindow> window;
};

void TestAccessibility::init()
{
    QVERIFY(home.isValid());
    teacher::TeacherServices services;
    services.today = [] { return QDate(2026, 12, 16); };
    services.dialogs = &dialogs;
    services.ownDataDir = home.path() + QStringLiteral("/");
    // Two pupils, so that the table has cells for Tab to go through.
    for (const char *name : {"Hugo", "Jade"}) {
        QFile file(services.ownDataDir + QString::fromLatin1(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("Ton niveau :\n3\nTes résultats :\n1-12-26 -> Niveau 2 : 12 points.\n");
    }
    window = std::make_unique<teacher::TeacherWindow>(std::move(services));
}

void TestAccessibility::everyControlHasFrenchNameAndDescription()
{
    QStringList unnamed;
    for (QWidget *widget : window->findChildren<QWidget *>()) {
        if (!(widget->focusPolicy() & Qt::TabFocus) || !widget->isVisibleTo(window.get()) ||
            widget->focusProxy() || widget->objectName().startsWith(u"qt_"))
            continue;
        if (accessibleText(widget, QAccessible::Name).isEmpty() ||
            accessibleText(widget, QAccessible::Description).isEmpty())
            unnamed.append(widget->objectName() + u':' + widget->metaObject()->className());
    }
    // Every command is in a menu: its item there is what a screen reader reads.
    for (QAction *menuAction : window->menuBar()->actions()) {
        QAccessibleInterface *menu = QAccessible::queryAccessibleInterface(menuAction->menu());
        QVERIFY(menu);
        QVERIFY2(!menu->text(QAccessible::Name).isEmpty(), qPrintable(menuAction->text()));
        for (int i = 0; i < menu->childCount(); ++i) {
            QAccessibleInterface *item = menu->child(i);
            if (item->role() == QAccessible::Separator)
                continue;
            if (item->text(QAccessible::Name).isEmpty() ||
                item->text(QAccessible::Description).isEmpty() ||
                item->text(QAccessible::Accelerator).isEmpty())
                unnamed.append(item->object()->objectName());
        }
    }
    QVERIFY2(unnamed.isEmpty(),
             qPrintable(u"Without a name or a description: "_qs + unnamed.join(u", ")));
}

void TestAccessibility::everyMenuItemHasItsOwnLetter()
{
    const QList<QAction *> menus = window->menuBar()->actions();
    QCOMPARE(menus.size(), 2);
    QString menuLetters;
    for (QAction *menuAction : menus) {
        const QString title = menuAction->text();
        QVERIFY2(title.contains(u'&'), qPrintable(title));
        menuLetters += title.at(title.indexOf(u'&') + 1).toLower();
        QString letters;
        for (QAction *item : menuAction->menu()->actions()) {
            if (item->isSeparator())
                continue;
            const QString text = item->text();
            const qsizetype at = text.indexOf(u'&');
            QVERIFY2(at >= 0 && at + 1 < text.size(), qPrintable(text + u" has no letter"_qs));
            const QChar letter = text.at(at + 1).toLower();
            QVERIFY2(!letters.contains(letter),
                     qPrintable(text + u" takes a letter already taken in "_qs + title));
            letters += letter;
        }
    }
    QVERIFY(menuLetters.at(0) != menuLetters.at(1));
}

void TestAccessibility::tabGoesFromTableThroughChartToPeriod()
{
    window->show();
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    auto *table = window->findChild<QTableView *>(QStringLiteral("classTable"));
    QCOMPARE(table->model()->rowCount(), 2);
    table->setCurrentIndex(table->model()->index(0, 0));
    // A date field takes Tab from its day to its month and its year first.
    QStringList visited{focusedName()};
    for (int i = 0; i < 12 && visited.size() < 6; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        if (focusedName() != visited.last())
            visited.append(focusedName());
    }
    QCOMPARE(visited, QStringList({"classTable", "chart", "seriesTable", "fromDate", "toDate",
                                   "classTable"}));
}

QTEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
