// What reaches the answer field and the pupil chooser: only typed keys,
// taken one by one, and in the answer field only those its key filter lets
// through. Pasting, dropping and composed text are other roads into a field.
#include "fakes.h"
#include "linelist.h"
#include "widgets.h"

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
    void answerFieldTakesNoTextButTypedKeys_data();
    void answerFieldTakesNoTextButTypedKeys();
    void answerFieldStillTakesTypedDigits();
};

namespace {
QByteArray pupilFile(int level)
{
    return "Ton niveau :\n" + QByteArray::number(level) + "\nTes r\xc3\xa9sultats :\n";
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
} // namespace

void TestTyping::chooserLoadsEveryTypedTextAsTyped()
{
    WindowFixture f;
    // Bad's level line is not a number: loading Bad reports an error.
    f.writeFile(QStringLiteral("Bad"), "Ton niveau :\nxx\n");
    f.writeFile(QStringLiteral("Blank"), pupilFile(4));
    f.writeFile(QStringLiteral("Alice"), pupilFile(7));
    f.form().Toutdebut();
    QVERIFY(f.show());
    auto *combo = f.form().findChild<QComboBox *>("ComboBox1");
    QApplication::setActiveWindow(&f.form());
    combo->setFocus();
    combo->lineEdit()->selectAll();

    QStringList loaded;
    connect(combo, &QComboBox::editTextChanged, combo, [&] { loaded << f.state().joueur; });
    QTest::keyClicks(combo, QStringLiteral("Blank"));
    // "B" stays "B": it is not turned into "Bad", whose error would show.
    QCOMPARE(loaded, QStringList({"B", "Bl", "Bla", "Blan", "Blank"}));
    QCOMPARE(combo->currentText(), QStringLiteral("Blank"));
    QCOMPARE(f.dialogs.errors, QStringList());
    QCOMPARE(f.state().niveau, 4);

    // A lower-case "a" is not completed to "Alice", nor loaded as "alice".
    combo->lineEdit()->selectAll();
    loaded.clear();
    QTest::keyClicks(combo, QStringLiteral("a"));
    QCOMPARE(loaded, QStringList({"a"}));
    QCOMPARE(combo->currentText(), QStringLiteral("a"));
    QCOMPARE(f.form().findChild<LineList *>("ListBox1")->count(), 0);
}

void TestTyping::answerFieldTakesNoTextButTypedKeys_data()
{
    QTest::addColumn<QString>("road");
    for (const char *road :
         {"Ctrl+V", "Shift+Insert", "composed text", "composed digit", "drop", "context menu"})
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
    QApplication::clipboard()->setText(QStringLiteral("2\u00ea"));

    if (road == u"Ctrl+V") {
        QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    } else if (road == u"Shift+Insert") {
        QTest::keyClick(edit, Qt::Key_Insert, Qt::ShiftModifier);
    } else if (road.startsWith(u"composed")) {
        // What an input method sends after a dead key and a letter or digit.
        QInputMethodEvent composed;
        composed.setCommitString(road.endsWith(u"digit") ? QStringLiteral("\u00b2")
                                                         : QStringLiteral("\u00ea"));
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

QTEST_MAIN(TestTyping)
#include "tst_typing.moc"
