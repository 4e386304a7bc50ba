// SPDX-FileCopyrightText: 2026-2027 Tivrel
// SPDX-License-Identifier: GPL-3.0-or-later
// The player chooser of a class of 20: only a deliberate choice (a click on
// a row of its list, arrows then Return) loads another pupil than the one
// typed. The pointer reaches the window as the window system sends it, so a
// click lands on whatever lies on top at that place.
#include "fakes.h"
#include "window/widgets.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

class TestChooser : public QObject
{
    Q_OBJECT
private slots:
    void clickOnJouerThroughOpenListLoadedAnotherPupil();
    void clickOnRowStillLoadsThatPupil();
    void pointerOverOpenListChangedWhatReturnLoads();
    void typingAfterArrowsStillLoadedTheHighlightedPupil();
    void listOpenedAgainHighlightedAnEarlierPupil_data();
    void listOpenedAgainHighlightedAnEarlierPupil();
    void wheelOverClosedChooserLoadedOnePupilAfterAnother_data();
    void wheelOverClosedChooserLoadedOnePupilAfterAnother();
};

namespace {
const QStringList classOf20 = {
    QStringLiteral("Alice"),   QStringLiteral("Bastien"), QStringLiteral("Chloé"),
    QStringLiteral("David"),   QStringLiteral("Emma"),    QStringLiteral("Félix"),
    QStringLiteral("Gabriel"), QStringLiteral("Hugo"),    QStringLiteral("Inès"),
    QStringLiteral("Jade"),    QStringLiteral("Karim"),   QStringLiteral("Léa"),
    QStringLiteral("Lucas"),   QStringLiteral("Manon"),   QStringLiteral("Nina"),
    QStringLiteral("Oscar"),   QStringLiteral("Paul"),    QStringLiteral("Rose"),
    QStringLiteral("Théo"),    QStringLiteral("Zoé")};

int levelOf(const QString &name)
{
    return int(classOf20.indexOf(name)) % 16 + 1;
}

QByteArray pupilFile(int level)
{
    return "Ton niveau :\n" + QByteArray::number(level) + "\nTes résultats :\n";
}

// The entry screen of a class of 20, each pupil at a level of their own
// (Alice 1, Bastien 2, ..., Paul 1 again), with the focus in the chooser.
// The window sits high on the screen: the list has room to open below the
// chooser, as on a school's screen.
struct ClassOf20
{
    ClassOf20()
    {
        for (int i = 0; i < classOf20.size(); ++i)
            f.writeFile(classOf20[i], pupilFile(levelOf(classOf20[i])));
        f.form().Toutdebut();
        combo = f.widget<QComboBox>("ComboBox1");
        jouer = f.widget<QWidget>("BitBtn1");
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        f.form().move(screen.left(), screen.top() + 80 - combo->mapTo(&f.form(), QPoint()).y());
        shown = f.show();
        QApplication::setActiveWindow(&f.form());
        combo->setFocus();
        combo->lineEdit()->selectAll();
        QObject::connect(combo, &QComboBox::editTextChanged, combo,
                         [this] { loaded << f.state().joueur; });
    }
    QWindow *window() { return f.form().windowHandle(); }
    // The keys of a text, as a keyboard sends them: to the open list when
    // there is one.
    void type(const QString &text)
    {
        for (QChar c : text) {
            if (c.unicode() < 128) {
                QTest::keyClick(window(), c.toLatin1());
                continue;
            }
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QApplication::sendEvent(QApplication::focusObject(), &press);
            QApplication::sendEvent(QApplication::focusObject(), &release);
        }
    }
    void key(Qt::Key key, Qt::KeyboardModifiers modifiers = {})
    {
        QTest::keyClick(window(), key, modifiers);
    }
    // A point of a widget, in the window's coordinates, where the pointer goes.
    QPoint at(const QWidget *w, QPoint p) { return w->mapTo(&f.form(), p); }
    QWidget *list() const { return combo->view()->parentWidget(); }
    bool listOpen() const { return list()->isVisible(); }
    QRect onScreen(const QWidget *w) const { return QRect(w->mapToGlobal(QPoint()), w->size()); }
    // The centre of a row of the open list, in the window's coordinates.
    QPoint rowCentre(int row)
    {
        const QWidget *viewport = combo->view()->viewport();
        const QRect rect = combo->view()->visualRect(combo->model()->index(row, 0));
        return f.form().mapFromGlobal(viewport->mapToGlobal(rect.center()));
    }
    int firstShownRow() const { return combo->view()->indexAt(QPoint(1, 1)).row(); }

    WindowFixture f;
    QComboBox *combo = nullptr;
    QWidget *jouer = nullptr;
    QStringList loaded;
    bool shown = false;
};
} // namespace

// The list opened by typing covered most of "Jouer": a pupil who typed Zoé
// and clicked on what looked like "Jouer" loaded the name under the pointer,
// and a second click played as that pupil and wrote into their file.
void TestChooser::clickOnJouerThroughOpenListLoadedAnotherPupil()
{
    ClassOf20 c;
    QVERIFY(c.shown);
    c.type(QStringLiteral("Zoé"));
    QVERIFY(c.listOpen());
    QCOMPARE(c.f.state().joueur, QStringLiteral("Zoé"));
    QVERIFY2(!c.onScreen(c.list()).intersects(c.onScreen(c.jouer)),
             "the open list covers \"Jouer\"");
    // Fewer rows than the class, the others a scroll away; still more than one.
    const QAbstractItemView *view = c.combo->view();
    QVERIFY(view->verticalScrollBar()->isVisible());
    QVERIFY(view->viewport()->height() >= 2 * view->sizeHintForRow(0));

    QTest::mouseClick(c.window(), Qt::LeftButton, {}, c.at(c.jouer, c.jouer->rect().center()));
    QVERIFY(!c.listOpen());
    QCOMPARE(c.f.state().joueur, QStringLiteral("Zoé"));
    QCOMPARE(c.f.state().niveau, levelOf(QStringLiteral("Zoé")));
    QVERIFY(!c.f.widget<QWidget>("Entree")->isVisible());
}

void TestChooser::clickOnRowStillLoadsThatPupil()
{
    ClassOf20 c;
    QVERIFY(c.shown);
    c.type(QStringLiteral("Zo"));
    QVERIFY(c.listOpen());
    // The pointer goes to the second row shown, then presses it.
    const int row = c.firstShownRow() + 1;
    const QPoint centre = c.rowCentre(row);
    QTest::mouseMove(c.window(), centre);
    QTest::mouseClick(c.window(), Qt::LeftButton, {}, centre);
    QVERIFY(!c.listOpen());
    const QString name = c.combo->itemText(row);
    QCOMPARE(c.combo->currentText(), name);
    QCOMPARE(c.f.state().joueur, name);
    QCOMPARE(c.f.state().niveau, levelOf(name));
}

// Merely moving the pointer over the open list highlighted the row under it,
// and Return then loaded that row: typed "Zo", Return loaded another pupil.
void TestChooser::pointerOverOpenListChangedWhatReturnLoads()
{
    ClassOf20 c;
    QVERIFY(c.shown);
    c.type(QStringLiteral("Zo"));
    QVERIFY(c.listOpen());
    for (int row : {c.firstShownRow(), c.firstShownRow() + 1})
        QTest::mouseMove(c.window(), c.rowCentre(row));
    QVERIFY(!c.combo->view()->currentIndex().isValid());
    c.key(Qt::Key_Return);
    QVERIFY(!c.listOpen());
    QCOMPARE(c.combo->currentText(), QStringLiteral("Zo"));
    QCOMPARE(c.loaded, QStringList({"Z", "Zo"}));

    // Arrows choose; the pointer passing over the list afterwards does not
    // move the choice.
    c.type(QStringLiteral("é"));
    QVERIFY(c.listOpen());
    c.key(Qt::Key_Down);
    c.key(Qt::Key_Down);
    QTest::mouseMove(c.window(), c.rowCentre(c.firstShownRow()));
    c.key(Qt::Key_Return);
    QCOMPARE(c.combo->currentText(), c.combo->itemText(1));
    QCOMPARE(c.f.state().niveau, levelOf(c.combo->itemText(1)));
}

// A row highlighted by the arrows stayed highlighted while the pupil typed on:
// Return loaded that row and threw the typed name away.
void TestChooser::typingAfterArrowsStillLoadedTheHighlightedPupil()
{
    ClassOf20 c;
    QVERIFY(c.shown);
    c.type(QStringLiteral("L"));
    c.key(Qt::Key_Down);
    QVERIFY(c.combo->view()->currentIndex().isValid());
    c.type(QStringLiteral("éa"));
    c.key(Qt::Key_Return);
    QVERIFY(!c.listOpen());
    QCOMPARE(c.combo->currentText(), QStringLiteral("Léa"));
    QCOMPARE(c.f.state().niveau, levelOf(QStringLiteral("Léa")));
}

void TestChooser::listOpenedAgainHighlightedAnEarlierPupil_data()
{
    QTest::addColumn<QString>("opening");
    for (const char *opening : {"arrow", "F4", "Alt+Down"})
        QTest::newRow(opening) << QString::fromLatin1(opening);
}

// After a pupil was chosen and another name typed over it, the list opened
// by its arrow or its keys highlighted the pupil chosen before: Return loaded
// them in place of the typed name.
void TestChooser::listOpenedAgainHighlightedAnEarlierPupil()
{
    QFETCH(QString, opening);
    ClassOf20 c;
    QVERIFY(c.shown);
    c.key(Qt::Key_Down);
    c.key(Qt::Key_Down);
    QCOMPARE(c.f.state().joueur, c.combo->itemText(1));
    c.combo->lineEdit()->selectAll();
    c.type(QStringLiteral("Zo"));
    c.key(Qt::Key_Escape);
    QVERIFY(!c.listOpen());

    if (opening == u"arrow")
        QTest::mouseClick(c.window(), Qt::LeftButton, {},
                          c.at(c.combo, QPoint(c.combo->width() - 6, c.combo->height() / 2)));
    else if (opening == u"F4")
        c.key(Qt::Key_F4);
    else
        c.key(Qt::Key_Down, Qt::AltModifier);
    QVERIFY(c.listOpen());
    QVERIFY(!c.onScreen(c.list()).intersects(c.onScreen(c.jouer)));
    QVERIFY(!c.combo->view()->currentIndex().isValid());
    c.key(Qt::Key_Return);
    QCOMPARE(c.combo->currentText(), QStringLiteral("Zo"));
    QCOMPARE(c.f.state().joueur, QStringLiteral("Zo"));

    // Opened on a pupil's whole name, the list shows that pupil highlighted.
    c.combo->lineEdit()->selectAll();
    c.type(QStringLiteral("Hugo"));
    c.key(Qt::Key_Escape);
    c.key(Qt::Key_F4);
    QCOMPARE(c.combo->view()->currentIndex().row(), c.combo->findText(QStringLiteral("Hugo")));
    c.key(Qt::Key_Return);
    QCOMPARE(c.f.state().joueur, QStringLiteral("Hugo"));
}

void TestChooser::wheelOverClosedChooserLoadedOnePupilAfterAnother_data()
{
    QTest::addColumn<bool>("overArrow");
    QTest::newRow("over the text") << false;
    QTest::newRow("over the arrow") << true;
}

// The mouse wheel over the closed chooser loaded one pupil after another.
void TestChooser::wheelOverClosedChooserLoadedOnePupilAfterAnother()
{
    QFETCH(bool, overArrow);
    ClassOf20 c;
    QVERIFY(c.shown);
    c.type(QStringLiteral("Emma"));
    c.key(Qt::Key_Escape);
    QVERIFY(!c.listOpen());
    c.loaded.clear();

    const QPoint local(overArrow ? c.combo->width() - 6 : 20, c.combo->height() / 2);
    const QPoint global = c.combo->mapToGlobal(local);
    QWidget *under = QApplication::widgetAt(global);
    QVERIFY(under == c.combo || c.combo->isAncestorOf(under));
    for (int turn : {-120, -120, 120, 120, 120}) {
        // As a turn of the wheel comes from the window system: to the widget
        // under the pointer, then to its parents while none takes it.
        for (QWidget *w = under; w && !w->isWindow(); w = w->parentWidget()) {
            QWheelEvent wheel(w->mapFromGlobal(QPointF(global)), QPointF(global), QPoint(),
                              QPoint(0, turn), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                              false);
            QApplication::sendEvent(w, &wheel);
            if (wheel.isAccepted())
                break;
        }
    }
    QCOMPARE(c.loaded, QStringList());
    QCOMPARE(c.combo->currentText(), QStringLiteral("Emma"));
    QCOMPARE(c.f.state().joueur, QStringLiteral("Emma"));
    QVERIFY(!c.listOpen());
}

QTEST_MAIN(TestChooser)
#include "tst_chooser.moc"
