// SPDX-FileCopyrightText: 2026-2027 Tivrel
// SPDX-License-Identifier: GPL-3.0-or-later
// What reaches the answer field and the pupil chooser: only typed keys,
// taken one by one, and in the answer field only those its key filter lets
// through. Pasting, dropping and composed text are other roads into a field.
#include "fakes.h"
#include "window/linelist.h"
#include "window/widgets.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QMimeData>
#include <QTest>

class TestTyping : public QObject
{
    Q_OBJECT
private slots:
    void chooserLoadsEveryTypedTextAsTyped();
    void typingInChooserDoesNotOpenItsList();
    void clickOnJouerWithListOpenPlaysAtOnce();
    void answerFieldTakesNoTextButTypedKeys_data();
    void answerFieldTakesNoTextButTypedKeys();
    void answerFieldStillTakesTypedDigits();
    void deadKeyBeforeDigitLosesTheDigit_data();
    void deadKeyBeforeDigitLosesTheDigit();
};

namespace {
QByteArray pupilFile(int level)
{
    return "Ton niveau :\n" + QByteArray::number(level) + "\nTes résultats :\n";
}

// The answer field of a problem waiting for its answer, with the focus; a
// test first checks that it got there.
struct OpenProblem
{
    OpenProblem()
    {
        shown = f.show();
        f.form().jouer();
        f.form().CommencerClick();
        edit = f.widget<QLineEdit>("Edit1");
        QApplication::setActiveWindow(&f.form());
        edit->setFocus();
    }
    bool open() const { return shown && edit->isEnabled() && edit->text().isEmpty(); }
    WindowFixture f;
    QLineEdit *edit = nullptr;
    bool shown = false;
};

// The chooser of three pupils, with the focus and its text selected; it
// records each text loaded. Bad's level line is not a number: loading Bad
// reports an error.
struct Chooser
{
    Chooser()
    {
        f.writeFile(QStringLiteral("Bad"), "Ton niveau :\nxx\n");
        f.writeFile(QStringLiteral("Blank"), pupilFile(4));
        f.writeFile(QStringLiteral("Alice"), pupilFile(7));
        f.form().Toutdebut();
        shown = f.show();
        combo = f.widget<QComboBox>("ComboBox1");
        QApplication::setActiveWindow(&f.form());
        combo->setFocus();
        combo->lineEdit()->selectAll();
        QObject::connect(combo, &QComboBox::editTextChanged, combo,
                         [this] { loaded << f.state().joueur; });
    }
    WindowFixture f;
    QComboBox *combo = nullptr;
    QStringList loaded;
    bool shown = false;
};

// Keys pressed on the keyboard, delivered as the window system delivers
// them: to the open list when there is one.
void press(QWidget *window, const QString &keys)
{
    for (QChar key : keys)
        QTest::keyClick(window->windowHandle(), key.toLatin1());
}
} // namespace

void TestTyping::chooserLoadsEveryTypedTextAsTyped()
{
    Chooser c;
    QVERIFY(c.shown);
    QTest::keyClicks(c.combo, QStringLiteral("Blank"));
    // "B" stays "B": it is not turned into "Bad", whose error would show.
    QCOMPARE(c.loaded, QStringList({"B", "Bl", "Bla", "Blan", "Blank"}));
    QCOMPARE(c.combo->currentText(), QStringLiteral("Blank"));
    QCOMPARE(c.f.dialogs.errors, QStringList());
    QCOMPARE(c.f.state().niveau, 4);

    // A lower-case "a" is not completed to "Alice", nor loaded as "alice".
    c.combo->hidePopup();
    c.combo->lineEdit()->selectAll();
    c.loaded.clear();
    QTest::keyClicks(c.combo, QStringLiteral("a"));
    QCOMPARE(c.loaded, QStringList({"a"}));
    QCOMPARE(c.combo->currentText(), QStringLiteral("a"));
    QCOMPARE(c.f.form().findChild<LineList *>("ListBox1")->count(), 0);
}

void TestTyping::typingInChooserDoesNotOpenItsList()
{
    Chooser c;
    QVERIFY(c.shown);
    QWindow *keyboard = c.f.form().windowHandle();
    press(&c.f.form(), QStringLiteral("B"));
    QVERIFY(QApplication::activePopupWidget());
    // The list is open, yet the next letters still go to the field and
    // every text on the way is loaded as typed.
    press(&c.f.form(), QStringLiteral("lank"));
    QCOMPARE(c.loaded, QStringList({"B", "Bl", "Bla", "Blan", "Blank"}));
    QCOMPARE(c.combo->currentText(), QStringLiteral("Blank"));
    QCOMPARE(c.f.dialogs.errors, QStringList());
    QCOMPARE(c.f.state().niveau, 4);

    // A letter composed by a dead key goes there too: the input method
    // composes for the open list as for the field.
    QInputMethodQueryEvent query(Qt::ImEnabled);
    QApplication::sendEvent(QApplication::focusObject(), &query);
    QVERIFY(query.value(Qt::ImEnabled).toBool());
    QInputMethodEvent composed;
    composed.setCommitString(QStringLiteral("ê"));
    QApplication::sendEvent(QApplication::focusObject(), &composed);
    QCOMPARE(c.combo->currentText(), QStringLiteral("Blankê"));
    QTest::keyClick(keyboard, Qt::Key_Backspace);

    // Backspace edits the field too; Escape closes the list, the text stays.
    QTest::keyClick(keyboard, Qt::Key_Backspace);
    QCOMPARE(c.combo->currentText(), QStringLiteral("Blan"));
    QTest::keyClick(keyboard, Qt::Key_Escape);
    QCOMPARE(QApplication::activePopupWidget(), nullptr);
    QCOMPARE(c.combo->currentText(), QStringLiteral("Blan"));

    // Opened again by typing, the list still chooses a pupil with Down and
    // Return; Return with nothing chosen keeps the typed text.
    press(&c.f.form(), QStringLiteral("k"));
    QVERIFY(QApplication::activePopupWidget());
    QTest::keyClick(keyboard, Qt::Key_Return);
    QCOMPARE(QApplication::activePopupWidget(), nullptr);
    QCOMPARE(c.combo->currentText(), QStringLiteral("Blank"));
    press(&c.f.form(), QStringLiteral("y"));
    QTest::keyClick(keyboard, Qt::Key_Down);
    QTest::keyClick(keyboard, Qt::Key_Return);
    QCOMPARE(QApplication::activePopupWidget(), nullptr);
    QCOMPARE(c.combo->currentText(), QStringLiteral("Alice"));
    QCOMPARE(c.f.state().niveau, 7);
}

// The list opened by typing took the click on "Jouer" only to close itself:
// a pupil who typed a name had to click twice to play.
void TestTyping::clickOnJouerWithListOpenPlaysAtOnce()
{
    Chooser c;
    QVERIFY(c.shown);
    press(&c.f.form(), QStringLiteral("Blank"));
    QVERIFY(QApplication::activePopupWidget());
    auto *jouer = c.f.widget<QWidget>("BitBtn1");
    auto *entree = c.f.widget<QWidget>("Entree");
    QVERIFY(entree->isVisible());
    const QPoint centre = jouer->mapTo(&c.f.form(), jouer->rect().center());
    QTest::mouseClick(c.f.form().windowHandle(), Qt::LeftButton, {}, centre);
    QCOMPARE(QApplication::activePopupWidget(), nullptr);
    QVERIFY(!entree->isVisible());
    QCOMPARE(c.f.state().niveau, 4);
}

void TestTyping::answerFieldTakesNoTextButTypedKeys_data()
{
    QTest::addColumn<QString>("road");
    for (const char *road : {"Ctrl+V", "Shift+Insert", "composed text", "drop", "context menu"})
        QTest::newRow(road) << QString::fromLatin1(road);
}

void TestTyping::answerFieldTakesNoTextButTypedKeys()
{
    QFETCH(QString, road);
    OpenProblem p;
    QVERIFY(p.open());
    QLineEdit *edit = p.edit;
    QTest::keyClick(edit, Qt::Key_1);
    QCOMPARE(edit->text(), QStringLiteral("1"));
    QApplication::clipboard()->setText(QStringLiteral("2ê"));

    if (road == u"Ctrl+V") {
        QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    } else if (road == u"Shift+Insert") {
        QTest::keyClick(edit, Qt::Key_Insert, Qt::ShiftModifier);
    } else if (road.startsWith(u"composed")) {
        // What an input method sends after a dead key and a letter or digit.
        QInputMethodEvent composed;
        composed.setCommitString(QStringLiteral("ê"));
        QApplication::sendEvent(edit, &composed);
    } else if (road == u"drop") {
        QMimeData data;
        data.setText(QStringLiteral("2"));
        const QPoint at = edit->rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(edit, &enter);
        QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(edit, &drop);
    } else if (road == u"context menu") {
        QContextMenuEvent menu(QContextMenuEvent::Mouse, edit->rect().center(),
                               edit->mapToGlobal(edit->rect().center()));
        QApplication::sendEvent(edit, &menu);
        // A menu would offer "Paste"; none opens.
        QCOMPARE(QApplication::activePopupWidget(), nullptr);
    }
    QCOMPARE(edit->text(), QStringLiteral("1"));
    // Typed keys still go through the filter.
    QTest::keyClick(edit, Qt::Key_2);
    QCOMPARE(edit->text(), QStringLiteral("12"));
    if (QWidget *popup = QApplication::activePopupWidget())
        popup->close();
}

void TestTyping::answerFieldStillTakesTypedDigits()
{
    OpenProblem p;
    QVERIFY(p.open());
    // Copying and cutting out of the field stay possible; they add nothing.
    QTest::keyClicks(p.edit, QStringLiteral("4x."));
    QCOMPARE(p.edit->text(), QStringLiteral("4."));
    p.edit->selectAll();
    QTest::keyClick(p.edit, Qt::Key_X, Qt::ControlModifier);
    QCOMPARE(p.edit->text(), QString());
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("4."));
    QTest::keyClicks(p.edit, QStringLiteral("7"));
    QTest::keyClick(p.edit, Qt::Key_Return);
    QCOMPARE(p.f.state().essais, 1);
}

void TestTyping::deadKeyBeforeDigitLosesTheDigit_data()
{
    // A French keyboard's ^ then 5 composes "⁵": the pupil meant 5.
    QTest::addColumn<QString>("composed");
    QTest::addColumn<QString>("field");
    QTest::newRow("superscript five") << QStringLiteral("⁵") << QStringLiteral("15");
    QTest::newRow("superscript two") << QStringLiteral("²") << QStringLiteral("12");
    QTest::newRow("subscript three") << QStringLiteral("₃") << QStringLiteral("13");
    QTest::newRow("circled one") << QStringLiteral("①") << QStringLiteral("11");
    QTest::newRow("fullwidth zero") << QStringLiteral("０") << QStringLiteral("10");
    QTest::newRow("mathematical bold five") << QString::fromUcs4(U"𝟓") << QStringLiteral("15");
    // Not a form of one digit: refused whole, as every other composed text.
    QTest::newRow("circled ten") << QStringLiteral("⑩") << QStringLiteral("1");
    QTest::newRow("Arabic-Indic five") << QStringLiteral("٥") << QStringLiteral("1");
    QTest::newRow("vulgar half") << QStringLiteral("½") << QStringLiteral("1");
    QTest::newRow("e circumflex") << QStringLiteral("ê") << QStringLiteral("1");
    QTest::newRow("two superscripts") << QStringLiteral("²³") << QStringLiteral("1");
    QTest::newRow("circumflex and five") << QStringLiteral("^5") << QStringLiteral("1");
}

void TestTyping::deadKeyBeforeDigitLosesTheDigit()
{
    QFETCH(QString, composed);
    OpenProblem p;
    QVERIFY(p.open());
    QTest::keyClick(p.edit, Qt::Key_1);
    QInputMethodEvent event;
    event.setCommitString(composed);
    QApplication::sendEvent(p.edit, &event);
    QTEST(p.edit->text(), "field");

    // The digit is typed as its key would type it: the field's length limit
    // holds, and the problem is checked on Return only.
    QTest::keyClicks(p.edit, QStringLiteral("11"));
    QApplication::sendEvent(p.edit, &event);
    QCOMPARE(p.edit->text().size(), 3);
    QCOMPARE(p.f.state().essais, 0);
}

QTEST_MAIN(TestTyping)
#include "tst_typing.moc"
