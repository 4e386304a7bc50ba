// SPDX-FileCopyrightText: 2026-2027 Tivrel
// SPDX-License-Identifier: GPL-3.0-or-later
// The screens, the series clock and the ways out of a series, through real
// clicks and menu commands on the window.
#include "fakes.h"
#include "window/widgets.h"

#include <QComboBox>
#include <QLineEdit>
#include <QScreen>
#include <QTest>

// Drives the real window through each screen of the game and checks what the pupil sees, what the
// form's state holds and what the pupil's file contains. A test builds a Session, which writes
// Léa's file, shows the window and picks her name, then checks loaded() before it relies on
// anything else. From there it clicks buttons, triggers menu actions and types answers, while the
// clock and the pause advance by direct calls to the timer handlers, so that no test waits for
// real seconds. The slots ending in _data supply the rows of the test that shares their name.
class TestScreens : public QObject
{
    Q_OBJECT
private slots:
    void transitions_data();
    void transitions();
    void seriesSetUp();
    void seriesEnd_data();
    void seriesEnd();
    void levelSixteenGoesToSeventeenAndBack();
    void waysOut_data();
    void waysOut();
    void previousLevelDuringPauseStopsThePause();
    void previousLevelAtLevelOneOnlyHidesEndPanel();
    void changingPlayerAfterRecordedWinDoesNotRaiseAgain();
    void otherPlayerKeepsThePupil();
    void displayCommands();
    void about();
};

namespace {
const QString lea = QStringLiteral("Léa");

// A shown window with Léa's file loaded; a test first checks that it got there.
struct Session
{
    explicit Session(qint32 level = 1, const QByteArray &history = {})
    {
        // The file has to exist before the name is set in the combo box below, as loaded() expects
        // the form to have picked Léa up by then.
        f.writeFile(lea,
                    "Ton niveau :\n" + QByteArray::number(level) + "\nTes résultats :\n" + history);
        onScreen = f.show();
        get<QComboBox>("ComboBox1")->setEditText(lea);
    }
    // A failed QVERIFY in a constructor would leave only the constructor and let the test run on,
    // so the set-up result is kept here for the test itself to verify.
    bool loaded() { return onScreen && f.state().joueur == lea && get("BitBtn1")->isEnabled(); }
    template <class T = QWidget> T *get(const char *name) { return f.widget<T>(name); }
    // The leading :: reaches the free function; without it the member would find itself.
    void click(const char *name) { ::click(get(name)); }
    void menu(const char *item) { get<QAction>(item)->trigger(); }
    // Reads the widget's own hidden flag, not whether it can be seen: a child that was not hidden
    // itself still counts as shown when its parent is hidden.
    bool shown(const char *name) { return !get(name)->isHidden(); }
    void answer(qint32 value)
    {
        // Enters the answer as a pupil would, with Return to submit it, then runs the pause's
        // handler seven times by hand so that the next answer can follow at once.
        QTest::keyClicks(get("Edit1"), QString::number(value));
        QTest::keyClick(get("Edit1"), Qt::Key_Return);
        for (int i = 0; i < 7; ++i)
            f.form().Timer3Timer();
    }
    void score(int points)
    {
        // The expected sum is read again on each turn, because an accepted answer may bring a new
        // one.
        for (int i = 0; i < points; ++i)
            answer(f.state().somme);
    }
    void tick(int seconds)
    {
        // Calls the clock's handler directly, whether or not Timer2 is active, so the caller has
        // to know which screen it is on.
        for (int i = 0; i < seconds; ++i)
            f.form().Timer2Timer();
    }
    void start()
    {
        click("BitBtn1");
        click("Commencer");
    }
    void finish(int points)
    {
        // Needs the entry screen with a pupil loaded, since it starts by clicking BitBtn1.
        start();
        score(points);
        // Seconds already counted are subtracted so that the last call is the hundredth tick: with
        // compteur at 2, 98 more are made.
        tick(100 - f.state().compteur);
    }
    QByteArray file() { return f.readFile(lea); }
    QString verdict() { return get<TLabel>("Label4")->caption(); }

    WindowFixture f;
    bool onScreen = false;
};

QByteArray leaFile(int level, const QByteArray &results)
{
    // The results must bring their own line ends; with none, the file stops right after the
    // heading, which is how a series without points is expected to leave it.
    return "Ton niveau :\n" + QByteArray::number(level) + "\nTes résultats :\n" + results;
}
} // namespace

void TestScreens::transitions_data()
{
    // An event is either "tick", meaning a whole series of 100 ticks, a name starting with
    // MenuItem, which is triggered as a menu action, or the name of a button to click.
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("event");
    QTest::addColumn<QString>("to"); // Entry, Ready, Playing, End, Ended
    QTest::addRow("Jouer") << "Entry"
                           << "BitBtn1"
                           << "Ready";
    QTest::addRow("Commencer") << "Ready"
                               << "Commencer"
                               << "Playing";
    QTest::addRow("100th tick") << "Playing"
                                << "tick"
                                << "End";
    QTest::addRow("Continuer") << "End"
                               << "BitBtn2"
                               << "Ready";
    QTest::addRow("Autre joueur") << "End"
                                  << "BitBtn3"
                                  << "Entry";
    QTest::addRow("end panel Quitter") << "End"
                                       << "BitBtn4"
                                       << "Ended";
    QTest::addRow("Changer de joueur while playing") << "Playing"
                                                     << "MenuItem6"
                                                     << "Entry";
    QTest::addRow("Changer de joueur on end panel") << "End"
                                                    << "MenuItem6"
                                                    << "Entry";
    QTest::addRow("Niveau precedent while playing") << "Playing"
                                                    << "MenuItem5"
                                                    << "Ready";
    QTest::addRow("menu Quitter while playing") << "Playing"
                                                << "MenuItem4"
                                                << "Ended";
    QTest::addRow("Normal while playing") << "Playing"
                                          << "MenuItem9"
                                          << "Playing";
    QTest::addRow("Plein ecran on entry") << "Entry"
                                          << "MenuItem8"
                                          << "Entry";
    QTest::addRow("A propos while playing") << "Playing"
                                            << "MenuItem2"
                                            << "Playing";
}

void TestScreens::transitions()
{
    QFETCH(QString, from);
    QFETCH(QString, event);
    QFETCH(QString, to);
    Session s(3); // above level 1, so that "Niveau precedent" has a level to go down to
    QVERIFY(s.loaded());
    // The steps add up: Ready needs the first click, Playing the first two, and End both clicks
    // and then 100 ticks.
    if (from != u"Entry")
        s.click("BitBtn1");
    if (from == u"Playing" || from == u"End")
        s.click("Commencer");
    if (from == u"End")
        s.tick(100);

    const QByteArray name = event.toLatin1();
    if (event == u"tick")
        s.tick(100);
    else if (event.startsWith(u"MenuItem"))
        s.menu(name);
    else
        s.click(name);

    // Quitting is recorded as exit code 0 and the test process lives on; -1 below means that
    // nothing asked to quit. The screens are not compared after a quit.
    if (to == u"Ended") {
        QCOMPARE(s.f.terminatedWith, 0);
        return;
    }
    QCOMPARE(s.f.terminatedWith, -1);
    QCOMPARE(s.shown("Entree"), to == u"Entry");
    QCOMPARE(s.shown("Fini"), to == u"End");
    // On the entry screen the flag of this button is left unchecked, as only its visibility within
    // a series matters.
    if (to != u"Entry")
        QCOMPARE(s.shown("Commencer"), to == u"Ready");
    // The clock, BitBtn5 and the answer field go together: all three are on during play and off on
    // the other screens.
    QCOMPARE(s.f.form().Timer2->isActive(), to == u"Playing");
    QCOMPARE(s.get("BitBtn5")->isEnabled(), to == u"Playing");
    QCOMPARE(s.get("Edit1")->isEnabled(), to == u"Playing");
}

void TestScreens::seriesSetUp()
{
    Session s(11);
    QVERIFY(s.loaded());
    s.click("BitBtn1");
    QCOMPARE(s.f.form().windowTitle(),
             QStringLiteral(" Trouver le résultat d'une somme. Tu es Léa et tu joues au "
                            "niveau 11."));
    QCOMPARE(s.get<TLabel>("Linfo1")->caption(),
             QStringLiteral(" Tu es Léa et tu joues au niveau 11."));
    QVERIFY(!s.get("BitBtn1")->isEnabled());
    // Level 11 belongs to palier 2, which is also what level 16 gives in the test further down.
    QCOMPARE(s.f.state().palier, 2);
    QVERIFY(s.shown("Image6") && s.shown("Image7"));
    // An empty gauge with the score 0 written on it.
    const QImage gauge = s.get<TImage>("gauge")->image();
    QCOMPARE(gauge.pixelColor(100, 20), QColor(170, 16, 170));
    // Counts purely black pixels, each true comparison adding 1. A threshold is used rather than
    // an exact picture because the shape of the digit depends on the font.
    int ink = 0;
    for (int y = 0; y < gauge.height(); ++y)
        for (int x = 0; x < gauge.width(); ++x)
            ink += gauge.pixelColor(x, y) == QColor(Qt::black);
    QVERIFY(ink > 50);
}

void TestScreens::seriesEnd_data()
{
    QTest::addColumn<int>("points");
    QTest::addColumn<QString>("verdict");
    QTest::addColumn<QByteArray>("file");
    // Nine and ten points stand on either side of the pass mark. In the file the heading takes the
    // new level while the result line keeps the level played: 10 points at level 3 give 4 above
    // and "Niveau 3" below.
    QTest::addRow("9 points stay") << 9 << "Pas assez de points.\n\rTu restes au niveau 3."
                                   << leaFile(3, "5-3-12 -> Niveau 3 : 9 points.\n");
    QTest::addRow("10 points move up") << 10 << "Bravo !\n\rTu passes au niveau 4."
                                       << leaFile(4, "5-3-12 -> Niveau 3 : 10 points.\n");
    QTest::addRow("0 points are not written")
        << 0 << "Pas assez de points.\n\rTu restes au niveau 3." << leaFile(3, "");
}

void TestScreens::seriesEnd()
{
    QFETCH(int, points);
    Session s(3);
    QVERIFY(s.loaded());
    s.start();
    s.score(points);
    // Stops one tick short of the end to prove that the series does not finish early; the single
    // tick after the checks must then end it.
    s.tick(99 - s.f.state().compteur);
    QVERIFY(!s.shown("Fini"));
    QVERIFY(s.f.dialogs.messages.isEmpty());
    s.tick(1);
    QCOMPARE(s.f.dialogs.messages, QStringList("C'est fini pour cette fois."));
    QVERIFY(s.shown("Fini"));
    QVERIFY(!s.f.form().Timer2->isActive());
    QVERIFY(!s.f.form().Timer3->isActive());
    QTEST(s.verdict(), "verdict");
    auto *label = s.get("Label4");
    // The label has to be centred again for its new text within a width of 411: a label 211 wide
    // would start at x = 100.
    QCOMPARE(clientPos(label).x(), (411 - label->width()) / 2);
    QTEST(s.file(), "file");
    // Holds for the row with 0 points too: the series counts as dealt with although no line was
    // written.
    QCOMPARE(s.f.state().enregistre, 1);
    // The gauge shows the full bar at the end.
    QCOMPARE(s.get<TImage>("gauge")->image().pixelColor(100, 2), QColor(255, 0, 0));
}

void TestScreens::levelSixteenGoesToSeventeenAndBack()
{
    Session s(16);
    QVERIFY(s.loaded());
    s.finish(10);
    QCOMPARE(s.verdict(), QStringLiteral("Bravo !\n\rTu passes au niveau 17."));
    QCOMPARE(s.file(), leaFile(17, "5-3-12 -> Niveau 16 : 10 points.\n"));
    QCOMPARE(s.f.state().niveau, 17);
    // Level 17 is reached and saved, but continuing plays at 16 again, so the level in the state
    // drops back by one.
    s.click("BitBtn2");
    QCOMPARE(s.f.state().niveau, 16);
    QCOMPARE(s.get<TLabel>("Linfo1")->caption(),
             QStringLiteral(" Tu es Léa et tu joues au niveau 16."));
    QCOMPARE(s.f.state().palier, 2);
}

void TestScreens::waysOut_data()
{
    QTest::addColumn<QString>("way");
    QTest::addColumn<int>("level");
    QTest::addColumn<int>("points");
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("levelAfter");
    // Quitting or closing in mid-series writes the points but leaves the level alone, even with 12
    // points, whereas changing player with 11 raises it from 3 to 4. Going down a level writes the
    // line under the level played, 5, and the heading under the new one, 4.
    QTest::addRow("menu Quitter") << "MenuItem4" << 5 << 12
                                  << leaFile(5, "5-3-12 -> Niveau 5 : 12 points.\n") << 5;
    QTest::addRow("close window") << "close" << 5 << 12
                                  << leaFile(5, "5-3-12 -> Niveau 5 : 12 points.\n") << 5;
    QTest::addRow("Changer de joueur, 11 points")
        << "MenuItem6" << 3 << 11 << leaFile(4, "5-3-12 -> Niveau 3 : 11 points.\n") << 4;
    QTest::addRow("Changer de joueur, 4 points")
        << "MenuItem6" << 3 << 4 << leaFile(3, "5-3-12 -> Niveau 3 : 4 points.\n") << 3;
    QTest::addRow("Niveau precedent, 4 points")
        << "MenuItem5" << 5 << 4 << leaFile(4, "5-3-12 -> Niveau 5 : 4 points.\n") << 4;
    QTest::addRow("Changer de joueur, no points") << "MenuItem6" << 3 << 0 << leaFile(3, "") << 3;
    QTest::addRow("close window, no points") << "close" << 3 << 0 << leaFile(3, "") << 3;
}

void TestScreens::waysOut()
{
    QFETCH(QString, way);
    QFETCH(int, level);
    QFETCH(int, points);
    Session s(level);
    QVERIFY(s.loaded());
    s.start();
    s.score(points);
    // Thirty seconds in, the series is still running, so the way out has to do the recording
    // itself.
    s.tick(30);
    if (way == u"close")
        s.f.form().close();
    else
        s.menu(way.toLatin1());
    QTEST(s.file(), "file");
    QTEST(s.f.state().niveau, "levelAfter");
    // Whatever comes next, the same series is never written twice.
    s.f.form().FormClose();
    s.menu("MenuItem4");
    QTEST(s.file(), "file");
}

void TestScreens::previousLevelDuringPauseStopsThePause()
{
    Session s(4);
    QVERIFY(s.loaded());
    s.start();
    // One more than the sum is wrong whatever the sum is. The keys are sent here rather than
    // through answer(), which would run the pause to its end before the menu command could
    // interrupt it.
    QTest::keyClicks(s.get("Edit1"), QString::number(s.f.state().somme + 1));
    QTest::keyClick(s.get("Edit1"), Qt::Key_Return);
    QVERIFY(s.f.form().Timer3->isActive());
    s.menu("MenuItem5");
    QVERIFY(!s.f.form().Timer3->isActive());
    QVERIFY(s.shown("Commencer"));
    QVERIFY(!s.get("Edit1")->isEnabled());
    QCOMPARE(s.f.state().niveau, 3);
}

void TestScreens::previousLevelAtLevelOneOnlyHidesEndPanel()
{
    Session s(1);
    QVERIFY(s.loaded());
    s.start();
    s.score(2);
    s.menu("MenuItem5"); // during a series: no effect at all
    QVERIFY(s.f.form().Timer2->isActive());
    QCOMPARE(s.f.state().lespoints, 2);
    s.tick(100);
    QVERIFY(s.shown("Fini"));
    // With no lower level to go to, the command closes the end panel without preparing a new
    // series, hence no Commencer button and still level 1.
    s.menu("MenuItem5");
    QVERIFY(!s.shown("Fini"));
    QVERIFY(!s.shown("Commencer"));
    QCOMPARE(s.f.state().niveau, 1);
}

void TestScreens::changingPlayerAfterRecordedWinDoesNotRaiseAgain()
{
    Session s(3);
    QVERIFY(s.loaded());
    s.finish(10);
    QCOMPARE(s.f.state().niveau, 4);
    // The win was already recorded when the series ended, moving 3 to 4. Handling it again here
    // would give level 5 or a second result line.
    s.menu("MenuItem6");
    QCOMPARE(s.f.state().niveau, 4);
    QCOMPARE(s.file(), leaFile(4, "5-3-12 -> Niveau 3 : 10 points.\n"));
    QVERIFY(s.shown("Entree"));
}

void TestScreens::otherPlayerKeepsThePupil()
{
    Session s(2);
    QVERIFY(s.loaded());
    s.finish(3);
    s.click("BitBtn3");
    QVERIFY(s.shown("Entree"));
    QVERIFY(s.get("BitBtn1")->isEnabled()); // the recording reloaded the file
    // The name is still selected, so the same pupil can play again without typing it.
    s.click("BitBtn1");
    QCOMPARE(s.f.state().joueur, lea);
    QVERIFY(!s.shown("Entree"));
}

void TestScreens::displayCommands()
{
    Session s;
    QVERIFY(s.loaded());
    TForm1 &w = s.f.form();
    s.menu("MenuItem8");
    // A screen narrower than the play area still shows all of it.
    const QSize full = w.screen()->geometry().size().expandedTo(w.minimumSizeHint());
    QCOMPARE(w.geometry(), QRect(QPoint(0, 0), full));
    // Asking for full screen a second time must change nothing: the command is not a toggle.
    s.menu("MenuItem8");
    QCOMPARE(w.geometry(), QRect(QPoint(0, 0), full));
    s.menu("MenuItem9");
    QCOMPARE(QRect(w.Left(), w.Top(), w.Width(), w.Height()), QRect(245, 78, 871, 685));
}

void TestScreens::about()
{
    Session s;
    QVERIFY(s.loaded());
    s.start();
    s.menu("MenuItem2");
    QCOMPARE(s.f.dialogs.messages.size(), 1);
    const QString text = s.f.dialogs.messages.first();
    QVERIFY(text.startsWith(QStringLiteral("Ce logiciel vous est proposé par ")));
    // The opening phrase is 33 characters long, so this leaves what follows it: two parts
    // separated by "\n\r", the second holding an @.
    const QStringList parts = text.mid(33).split(QStringLiteral("\n\r"));
    QCOMPARE(parts.size(), 2);
    QVERIFY(!parts[0].isEmpty());
    QVERIFY(parts[1].contains(u'@'));
    // Showing the text must not stop a series in progress.
    QVERIFY(s.f.form().Timer2->isActive());
}

// The class is declared in this source file, so the code that moc generates for its Q_OBJECT has
// to be included after it, or the test would not link.
QTEST_MAIN(TestScreens)
#include "tst_screens.moc"
