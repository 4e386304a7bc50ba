// SPDX-FileCopyrightText: 2026-2027 Tivrel
// SPDX-License-Identifier: GPL-3.0-or-later
// The play screen from inside: problems, covers, answers and the gauge,
// driven through real pointer moves, key presses and clicks.
#include "fakes.h"
#include "window/widgets.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

// Plays the addition game at its own window and checks the pictures, counters, timers and gauge
// that result. Most tests build a Playing, which opens the window and starts a series, then peek
// under covers, answer, and step the pause between problems by hand. The others use a bare
// WindowFixture and call the form's methods directly, for layout and drawing that need no running
// series. One rule runs through the answer tests: a right answer after two peeks scores and after
// three does not, and the seventh tick of the pause brings the next problem with its counters at
// zero.
class TestPlay : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test pairs the slots by name: the one ending in _data fills the table, and its partner
    // runs once for each row.
    void showsProblem_data();
    void showsProblem();
    void cardLayoutForTwoOrThreeCards();
    void rightAnswerAfterTwoPeeksScores();
    void rightAnswerAfterThreePeeksDoesNotScore();
    void wrongAnswerShowsTheSumAndWaitsLonger();
    void pauseProposesOnlyOnTheSeventhTick();
    void keyFilter_data();
    void keyFilter();
    void emptyAnswer();
    void secondConfirmationIsNotScored();
    void answerThatIsNotANumberKeepsCoversClosed_data();
    void answerThatIsNotANumberKeepsCoversClosed();
    void peeksOutsideAProblemDoNotCount();
    void leavingAlwaysClosesTheCover();
    void gaugePixels_data();
    void gaugePixels();
    void pointsStayCentred_data();
    void pointsStayCentred();
};

namespace {
// A shown window at a level, with a series started by a click on Commencer;
// a test first checks that it got there.
struct Playing
{
    // The level must be in the state before jouer and the click, since the series starts from it.
    // Level 1 gives two cards, so Image3 and Image4 are the covers in play.
    explicit Playing(qint32 niveau = 1)
    {
        // The result is kept for started() because a QVERIFY here would only leave the
        // constructor, and the test would run on with no window.
        shown = f.show();
        f.state().niveau = niveau;
        f.form().jouer();
        click("Commencer");
    }
    // Timer2 running is the sign that the click on Commencer took effect.
    bool started() { return shown && f.form().Timer2->isActive(); }
    // The default QWidget is enough to send events to; reading a picture, a text or a caption
    // needs the real class as T.
    template <class T = QWidget> T *get(const char *name) { return f.widget<T>(name); }
    // The leading :: reaches the free helper of the same name, which this member would otherwise
    // hide.
    void click(const char *name) { ::click(get(name)); }
    // Moves the real pointer onto a widget, then off it onto the card table.
    void pointAt(const char *name) { QTest::mouseMove(get(name), get(name)->rect().center()); }
    // The point is in Shape1's own coordinates. Leaving a cover is what closes it, and the pointer
    // must be off it before it can enter again and count as another peek.
    void pointAway() { QTest::mouseMove(get("Shape1"), QPoint(390, 10)); }
    // One entry and one exit: during a problem each call adds exactly one to regards, even on a
    // cover already looked under.
    void peek(const char *cover)
    {
        pointAt(cover);
        pointAway();
    }
    void type(const QString &text) { ::type(get("Edit1"), text); }
    // Return confirms from the keyboard; BitBtn5 is the other way to confirm, and the tests press
    // it separately where the two differ.
    void answer(qint32 value)
    {
        type(QString::number(value));
        QTest::keyClick(get("Edit1"), Qt::Key_Return);
    }
    // A closed cover shows "PNG/plein"; an open one shows "PNG/vide" and leaves the card beneath
    // readable.
    QString cover(const char *name) { return get<TImage>(name)->picture(); }
    QColor fieldColour() { return get("Edit1")->palette().color(QPalette::Base); }
    QImage gauge() { return get<TImage>("gauge")->image(); }
    // Calls the timer's handler directly, so a pause takes no real time: seven ticks would last
    // 0.7 s at the interval of 100 ms and 2.8 s at 400 ms.
    void tickPause(int ticks)
    {
        for (int i = 0; i < ticks; ++i)
            f.form().Timer3Timer();
    }

    WindowFixture f;
    bool shown = false;
};
} // namespace

void TestPlay::showsProblem_data()
{
    QTest::addColumn<int>("niveau");
    QTest::addColumn<int>("numero");
    QTest::addColumn<QStringList>("faces");
    QTest::addColumn<QString>("expression");
    QTest::addColumn<int>("left");
    QTest::addColumn<int>("somme");
    // At two-card levels the third card keeps the layout's face "2".
    QTest::addRow("34 at level 7")
        << 7 << 34 << QStringList{"PNG/4", "PNG/5", "PNG/2"} << "4+5" << 342 << 9;
    // A zero is still written out, so the pupil reads "1+0" and not "1".
    QTest::addRow("1 at level 1") << 1 << 1 << QStringList{"PNG/1", "PNG/0", "PNG/2"} << "1+0"
                                  << 342 << 1;
    // Above level 8 the third card joins in. The longer expression starts ten pixels further left,
    // at 332 instead of 342.
    QTest::addRow("33 at level 15")
        << 15 << 33 << QStringList{"PNG/5", "PNG/4", "PNG/0"} << "5+4+0" << 332 << 9;
}

void TestPlay::showsProblem()
{
    QFETCH(int, niveau);
    QFETCH(int, numero);
    QFETCH(QStringList, faces);
    QFETCH(int, somme);
    WindowFixture f;
    f.state().niveau = niveau;
    f.form().jouer();
    // Asks for a problem by its number, so that the expected faces do not depend on which one the
    // game would propose.
    f.form().montrer(numero);
    auto image = [&](const char *n) { return f.form().findChild<TImage *>(n)->picture(); };
    QCOMPARE(QStringList({image("Image1"), image("Image2"), image("Image6")}), faces);
    QCOMPARE(image("Image3"), QStringLiteral("PNG/plein"));
    QCOMPARE(image("Image4"), QStringLiteral("PNG/plein"));
    // At two-card levels the third cover stays open, since there is no third card to hide.
    QCOMPARE(image("Image7"),
             niveau > 8 ? QStringLiteral("PNG/plein") : QStringLiteral("PNG/vide"));
    // QTEST fetches the expected value from the named column itself, which is why expression and
    // left have no QFETCH above.
    auto *label6 = f.form().findChild<TLabel *>("Label6");
    QTEST(label6->caption(), "expression");
    QTEST(clientPos(label6).x(), "left");
    QCOMPARE(f.state().somme, somme);
    auto *label2 = f.form().findChild<TLabel *>("Label2");
    // The sum is already written in its label while the problem is open; a wrong answer only has
    // to reveal it. The window is never shown here, so isHidden is the question to ask: isVisible
    // would be false for every child.
    QCOMPARE(label2->caption(), QString::number(somme));
    QVERIFY(label2->isHidden());
}

void TestPlay::cardLayoutForTwoOrThreeCards()
{
    WindowFixture f;
    auto pos = [&](const char *n) { return clientPos(f.form().findChild<QWidget *>(n)); };
    auto hidden = [&](const char *n) { return f.form().findChild<QWidget *>(n)->isHidden(); };
    // Going through three cards first makes the two-card positions the work of the second call,
    // and leaves Image7 at 540 before it is hidden.
    f.form().nombreCartes(3);
    f.form().nombreCartes(2);
    // Each cover must lie exactly on its card: Image3 on Image1, Image4 on Image2 and, with three
    // cards, Image7 on Image6.
    QCOMPARE(pos("Image1"), QPoint(64, 109));
    QCOMPARE(pos("Image3"), QPoint(64, 109));
    QCOMPARE(pos("Image2"), QPoint(500, 109));
    QCOMPARE(pos("Image4"), QPoint(500, 109));
    QVERIFY(hidden("Image6") && hidden("Image7"));
    QCOMPARE(pos("Image7"), QPoint(540, 109)); // hidden where it was
    f.form().nombreCartes(3);
    QCOMPARE(pos("Image1"), QPoint(22, 109));
    QCOMPARE(pos("Image4"), QPoint(282, 109));
    QCOMPARE(pos("Image6"), QPoint(540, 109));
    QVERIFY(!hidden("Image6") && !hidden("Image7"));
    f.form().nombreCartes(4); // no such layout: nothing moves
    QCOMPARE(pos("Image1"), QPoint(22, 109));
}

void TestPlay::rightAnswerAfterTwoPeeksScores()
{
    Playing p;
    QVERIFY(p.started());
    QVERIFY(p.get("Commencer")->isHidden());
    QVERIFY(p.get("BitBtn5")->isEnabled());
    QVERIFY(p.f.form().Timer2->isActive());
    auto *edit = p.get<QLineEdit>("Edit1");
    QVERIFY(edit->isEnabled() && edit->text().isEmpty() && edit->hasFocus());
    QCOMPARE(p.cover("Image3"), QStringLiteral("PNG/plein"));

    p.pointAt("Image3");
    QCOMPARE(p.cover("Image3"), QStringLiteral("PNG/vide"));
    p.pointAway();
    QCOMPARE(p.cover("Image3"), QStringLiteral("PNG/plein"));
    p.peek("Image4");
    // One look under each card makes two; moving off a cover adds nothing.
    QCOMPARE(p.f.state().regards, 2);

    const QImage before = p.gauge();
    p.answer(p.f.state().somme);
    QCOMPARE(p.f.state().lespoints, 1);
    QVERIFY(p.gauge() != before);
    QCOMPARE(p.f.state().essais, 1);
    for (const char *c : {"Image3", "Image4", "Image7"})
        QCOMPARE(p.cover(c), QStringLiteral("PNG/vide"));
    QCOMPARE(p.fieldColour(), QColor(Qt::white));
    QVERIFY(edit->isEnabled());
    // The right answer stays on view and editable during the pause, unlike a wrong one, which
    // locks the field.
    QCOMPARE(edit->text(), QString::number(p.f.state().somme));
    QVERIFY(p.f.form().Timer3->isActive());
    QCOMPARE(p.f.form().Timer3->interval(), 100);
    QVERIFY(p.get("Label3")->isHidden());
}

void TestPlay::rightAnswerAfterThreePeeksDoesNotScore()
{
    Playing p;
    QVERIFY(p.started());
    p.peek("Image3");
    // The second look under the same cover counts too: the limit is on looks, not on cards seen.
    p.peek("Image3");
    p.peek("Image4");
    QCOMPARE(p.f.state().regards, 3);
    const QImage before = p.gauge();
    p.answer(p.f.state().somme);
    QCOMPARE(p.f.state().lespoints, 0);
    // An identical image proves that no point was drawn. The answer still counts as an attempt and
    // gets the short pause of a right one.
    QCOMPARE(p.gauge(), before);
    QCOMPARE(p.f.state().essais, 1);
    QCOMPARE(p.fieldColour(), QColor(Qt::white));
    QCOMPARE(p.f.form().Timer3->interval(), 100);
    QVERIFY(p.get("Label3")->isHidden());
}

void TestPlay::wrongAnswerShowsTheSumAndWaitsLonger()
{
    Playing p;
    QVERIFY(p.started());
    const qint32 somme = p.f.state().somme;
    // One more than the sum is wrong for any problem, so the test need not know which was
    // proposed.
    p.answer(somme + 1);
    QCOMPARE(p.f.state().lespoints, 0);
    auto *edit = p.get<QLineEdit>("Edit1");
    QVERIFY(!edit->isEnabled());
    QCOMPARE(edit->text(), QString::number(somme + 1));
    QCOMPARE(p.fieldColour(), QColor(0xDD, 0xFF, 0xDD));
    QVERIFY(!p.get("Label3")->isHidden());
    QVERIFY(!p.get("Label2")->isHidden());
    QCOMPARE(p.get<TLabel>("Label2")->caption(), QString::number(somme));
    // Four times the interval after a right answer, which leaves time to read the sum.
    QCOMPARE(p.f.form().Timer3->interval(), 400);
    QVERIFY(p.f.form().Timer3->isActive());

    // Seven ticks end the pause, and the next problem must undo all the marks of the error: lock,
    // colour and both labels.
    p.tickPause(7);
    QVERIFY(edit->isEnabled());
    QVERIFY(edit->text().isEmpty());
    QCOMPARE(p.fieldColour(), QColor(Qt::white));
    QVERIFY(p.get("Label3")->isHidden());
    QVERIFY(p.get("Label2")->isHidden());
}

void TestPlay::pauseProposesOnlyOnTheSeventhTick()
{
    Playing p;
    QVERIFY(p.started());
    const qint32 first = p.f.state().numero;
    p.answer(p.f.state().somme);
    p.tickPause(6);
    QCOMPARE(p.f.state().numero, first);
    QCOMPARE(p.f.state().essais, 1);
    p.tickPause(1);
    QVERIFY(p.f.state().numero != first);
    // The recent problems shift down as a new one arrives: deja4 holds the current number and
    // deja3 the one before it.
    QCOMPARE(p.f.state().deja4, p.f.state().numero);
    QCOMPARE(p.f.state().deja3, first);
    QCOMPARE(p.f.state().essais, 0);
    QCOMPARE(p.f.state().regards, 0);
    QVERIFY(!p.f.form().Timer3->isActive());
    for (const char *c : {"Image3", "Image4"})
        QCOMPARE(p.cover(c), QStringLiteral("PNG/plein"));
    // Ticks after the pause ended propose nothing more.
    const qint32 second = p.f.state().numero;
    // Calling the handler works even with the timer stopped. Ten ticks exceed a whole pause of
    // seven, so a count that started again would show up as a new number.
    p.tickPause(10);
    QCOMPARE(p.f.state().numero, second);
}

void TestPlay::keyFilter_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::addRow("digits") << "12"
                            << "12";
    // The full stop passes the filter although no sum contains one; such a text is turned down
    // only when it is confirmed.
    QTest::addRow("full stop") << "1."
                               << "1.";
    QTest::addRow("letters") << "a1b"
                             << "1";
    QTest::addRow("blank") << " 4"
                           << "4";
    QTest::addRow("signs") << "-+*/,5"
                           << "5";
    QTest::addRow("accented letter") << "é3"
                                     << "3";
    // The field holds three characters at most, and the fourth is dropped.
    QTest::addRow("fourth character") << "1234"
                                      << "123";
}

void TestPlay::keyFilter()
{
    QFETCH(QString, typed);
    Playing p;
    QVERIFY(p.started());
    p.type(typed);
    QTEST(p.get<QLineEdit>("Edit1")->text(), "shown");
    QCOMPARE(p.f.state().essais, 0);
}

void TestPlay::emptyAnswer()
{
    Playing p;
    QVERIFY(p.started());
    // Return on an empty field is silent, while the button tells the pupil; neither counts as an
    // attempt.
    QTest::keyClick(p.get("Edit1"), Qt::Key_Return);
    QCOMPARE(p.f.state().essais, 0);
    QVERIFY(p.f.dialogs.messages.isEmpty());
    p.click("BitBtn5");
    QCOMPARE(p.f.dialogs.messages, QStringList("Tu n'as rien écrit"));
    QCOMPARE(p.f.state().essais, 0);

    // During the pause too, once the answer has been rubbed out.
    p.answer(p.f.state().somme);
    QTest::keyClick(p.get("Edit1"), Qt::Key_Backspace);
    // Two erasures cover a sum of two digits; with a single digit the second does nothing.
    QTest::keyClick(p.get("Edit1"), Qt::Key_Backspace);
    QVERIFY(p.get<QLineEdit>("Edit1")->text().isEmpty());
    p.click("BitBtn5");
    QCOMPARE(p.f.dialogs.messages.size(), 2);
}

void TestPlay::secondConfirmationIsNotScored()
{
    Playing p;
    QVERIFY(p.started());
    p.answer(p.f.state().somme);
    // The field still holds the right sum, so both confirmations would score again, for 3 points
    // in all, if the problem were not already closed.
    p.click("BitBtn5");
    QTest::keyClick(p.get("Edit1"), Qt::Key_Return);
    QCOMPARE(p.f.state().lespoints, 1);
}

void TestPlay::answerThatIsNotANumberKeepsCoversClosed_data()
{
    QTest::addColumn<QString>("text");
    // These texts get through the key filter, yet none of them is an integer.
    QTest::addRow("digit and point") << "1.";
    QTest::addRow("point") << ".";
    QTest::addRow("two points") << "..";
}

void TestPlay::answerThatIsNotANumberKeepsCoversClosed()
{
    QFETCH(QString, text);
    Playing p;
    QVERIFY(p.started());
    p.type(text);
    QTest::keyClick(p.get("Edit1"), Qt::Key_Return);
    // Conversion failures arrive in errors, apart from the messages that hold the empty-answer
    // notice.
    QCOMPARE(p.f.dialogs.errors,
             QStringList(QStringLiteral("\"%1\" is an invalid integer").arg(text)));
    // The cards stay hidden: reading them this way would be a free peek.
    QCOMPARE(p.cover("Image3"), QStringLiteral("PNG/plein"));
    QCOMPARE(p.cover("Image4"), QStringLiteral("PNG/plein"));
    QCOMPARE(p.f.state().essais, 0);
    QVERIFY(p.get("Label3")->isHidden());
    QVERIFY(!p.f.form().Timer3->isActive());
    QCOMPARE(p.fieldColour(), QColor(Qt::white));

    // The problem stays open: the pupil corrects it and still scores.
    for (int i = 0; i < text.size(); ++i)
        QTest::keyClick(p.get("Edit1"), Qt::Key_Backspace);
    // The field has been emptied one character at a time, so the sum is typed alone. It scores
    // because the failed confirmation used up neither the attempt nor a peek.
    p.answer(p.f.state().somme);
    QCOMPARE(p.f.state().lespoints, 1);
}

void TestPlay::peeksOutsideAProblemDoNotCount()
{
    // Playing would already have clicked Commencer, and this test needs the moment between jouer
    // and that click.
    WindowFixture f;
    QVERIFY(f.show());
    f.form().jouer();
    auto *cover = f.form().findChild<QWidget *>("Image3");
    QTest::mouseMove(cover, cover->rect().center());
    QCOMPARE(f.state().regards, 1); // counted, but the next problem starts afresh
    auto *start = f.form().findChild<QWidget *>("Commencer");
    click(start);
    QCOMPARE(f.state().regards, 0);

    // Peeks during the verdict are forgotten by the next problem as well.
    QTest::keyClicks(f.form().findChild<QWidget *>("Edit1"), QString::number(f.state().somme));
    QTest::keyClick(f.form().findChild<QWidget *>("Edit1"), Qt::Key_Return);
    auto *other = f.form().findChild<QWidget *>("Image4");
    QTest::mouseMove(other, other->rect().center());
    // The pointer is still on this cover when the next problem begins, and the count must be 0 all
    // the same.
    QTest::mouseMove(cover, cover->rect().center());
    for (int i = 0; i < 7; ++i)
        f.form().Timer3Timer();
    QCOMPARE(f.state().regards, 0);
}

void TestPlay::leavingAlwaysClosesTheCover()
{
    Playing p;
    QVERIFY(p.started());
    // Well past the two looks that still allow a point, the covers go on opening and closing as
    // before.
    for (int i = 0; i < 5; ++i)
        p.peek("Image4");
    QCOMPARE(p.f.state().regards, 5);
    p.answer(p.f.state().somme); // every cover opens with the verdict
    QCOMPARE(p.cover("Image3"), QStringLiteral("PNG/vide"));
    p.peek("Image3");
    QCOMPARE(p.cover("Image3"), QStringLiteral("PNG/plein"));
    // Only the cover that was left closes again; the one not touched since the verdict stays open.
    QCOMPARE(p.cover("Image4"), QStringLiteral("PNG/vide"));
}

void TestPlay::gaugePixels_data()
{
    QTest::addColumn<int>("ticks");
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<QColor>("colour");
    // Purple is the empty inside of the box and green its frame; a bar has a red outline and a
    // lime fill.
    const QColor purple(170, 16, 170), green(0, 128, 0), lime(0, 255, 0), red(255, 0, 0);
    QTest::addRow("box frame") << 0 << QPoint(1, 40) << green;
    QTest::addRow("box inside") << 0 << QPoint(20, 40) << purple;
    QTest::addRow("n=0 band outline") << 0 << QPoint(100, 88) << red;
    QTest::addRow("n=0 band fill") << 0 << QPoint(100, 89) << lime;
    QTest::addRow("n=0 above band") << 0 << QPoint(100, 87) << green;
    // At 0 and 4 a thin band lies over the bottom of the frame, with its red edge on row 88. At 5
    // nothing is drawn, and from 6 a real bar stands in the box.
    QTest::addRow("n=4 band") << 4 << QPoint(100, 88) << red;
    QTest::addRow("n=5 no bar") << 5 << QPoint(100, 88) << green;
    QTest::addRow("n=5 no bar inside") << 5 << QPoint(100, 86) << purple;
    QTest::addRow("n=6 bar top") << 6 << QPoint(100, 87) << red;
    // The top edge of a bar is at row 92 - 0.9n: 92 - 45 = 47 here, 86.6 taken as 87 for n=6, and
    // 2 for n=100.
    QTest::addRow("n=50 bar top") << 50 << QPoint(100, 47) << red;
    QTest::addRow("n=50 bar fill") << 50 << QPoint(100, 60) << lime;
    QTest::addRow("n=50 above bar") << 50 << QPoint(100, 46) << purple;
    QTest::addRow("n=100 top row") << 100 << QPoint(100, 2) << red;
    QTest::addRow("n=100 fill") << 100 << QPoint(100, 3) << lime;
    QTest::addRow("n=100 left edge") << 100 << QPoint(2, 50) << red;
    // The full bar spans columns 2 to 181, directly inside the frame, which shows again at 182.
    QTest::addRow("n=100 right edge") << 100 << QPoint(181, 50) << red;
    QTest::addRow("n=100 frame right") << 100 << QPoint(182, 50) << green;
}

void TestPlay::gaugePixels()
{
    QFETCH(int, ticks);
    QFETCH(QPoint, at);
    // A new fixture for each row, so no bar drawn for another value can be left in the picture.
    WindowFixture f;
    f.form().gaugeProgress(ticks);
    const QImage image = f.form().findChild<TImage *>("gauge")->image();
    // The coordinates in the table only make sense at this size, where row 89 is the last.
    QCOMPARE(image.size(), QSize(184, 90));
    QTEST(image.pixelColor(at), "colour");
}

void TestPlay::pointsStayCentred_data()
{
    QTest::addColumn<int>("points");
    QTest::addRow("one digit") << 7;
    QTest::addRow("two digits") << 48;
    QTest::addRow("three digits") << 100;
}

void TestPlay::pointsStayCentred()
{
    QFETCH(int, points);
    WindowFixture f;
    // Set before lescore, which draws the bar from it: 30 seconds put the top edge at row 92 - 27
    // = 65, whereas 100 points would put it at row 2.
    f.state().compteur = 30;
    f.form().lescore(points);
    const QImage image = f.form().findChild<TImage *>("gauge")->image();
    // Start values turned inside out: if no black pixel is found, right stays at -1 below left,
    // and the check after the loop fails instead of measuring nothing.
    int left = image.width(), right = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) == QColor(Qt::black)) {
                left = qMin(left, x);
                right = qMax(right, x);
            }
    QVERIFY(right > left);
    // The middle of the ink may be up to 4 pixels from column 92; ink from 80 to 103, for example,
    // has its middle at 91 and passes.
    QVERIFY2(qAbs((left + right) / 2 - image.width() / 2) <= 4,
             qPrintable(QStringLiteral("ink from %1 to %2").arg(left).arg(right)));
    // The bar is drawn for the seconds elapsed, not for the points.
    QCOMPARE(image.pixelColor(100, 92 - 27), QColor(255, 0, 0));
}

// Widgets need a QApplication, which this macro creates; the guiless variant would not do.
QTEST_MAIN(TestPlay)
#include "tst_play.moc"
