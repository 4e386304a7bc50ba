// SPDX-FileCopyrightText: 2026-2027 Tivrel
// SPDX-License-Identifier: GPL-3.0-or-later
// The window as built at start: components, menu, timers, pictures, the
// start sequence and the error report.
#include "fakes.h"
#include "window/widgets.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QToolTip>

// Builds the program's window and compares it with literal values for its controls, menu, timers
// and state, then drives it through playing, resizing, closing and failing pupil files. Apart from
// the two tests that read embedded pictures directly, a test makes its own WindowFixture, so
// nothing carries over from one to the next and their order does not matter. The fixture hands out
// the window, the game state and the recorded error dialogs, and can restart or destroy the
// window. A slot ending in _data fills the table for the slot of the same name, which Qt Test runs
// once for each row.
class TestTForm1 : public QObject
{
    Q_OBJECT
private slots:
    void components_data();
    void components();
    void stackingFollowsCreationOrder();
    void playAreaTakesItsFacesWhenUncovered();
    void menuItemsInOrder();
    void timersAtStart();
    void tictacCountsEachPeriodOnce();
    void destroyingShownWindowLoadsNoPupil();
    void formCreate();
    void missingHomeIsReportedAtStartNotCreated();
    void groupBoxStaysCentred();
    void groupBoxFrameShowsEvenlyAroundItsClientArea();
    void logoShowsNoHint();
    void newPlayerPromptReadsFromItsFirstLetter();
    void embeddedPictures_data();
    void embeddedPictures();
    void iconAndLogo();
    void failureInHandlerIsReportedAndProgramGoesOn();
    void errorReportCanEndTheProgram();
};

namespace {
// Gives one comparable string for widgets of different classes: the first cast that succeeds
// decides, and a TImage answers with the name of its picture. Shapes, the combo box and the lists
// match none of them and give an empty string, so their rows must expect "".
QString textOf(const QWidget *w)
{
    if (auto l = qobject_cast<const TLabel *>(w))
        return l->caption();
    if (auto p = qobject_cast<const TPanel *>(w))
        return p->caption();
    if (auto e = qobject_cast<const QLineEdit *>(w))
        return e->text();
    if (auto b = qobject_cast<const QPushButton *>(w))
        return b->text();
    if (auto i = qobject_cast<const TImage *>(w))
        return i->picture();
    return QString();
}
} // namespace

// The whole window as a table, one row for each control. Positions count from the parent's client
// area, so negative ones are valid: Entree at (-3, -3), 807 wide and 631 high, ends exactly at the
// 804 x 628 corner of GroupBox1Client and covers all of it.
void TestTForm1::components_data()
{
    QTest::addColumn<QString>("cls");
    QTest::addColumn<QString>("parent");
    QTest::addColumn<QRect>("geometry"); // width or height -1: sized by its caption
    QTest::addColumn<bool>("shown");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("font"); // "Family pixels" or empty

    // The row's tag doubles as the widget's object name, which components() looks up, so it must
    // be spelt exactly as in the window. The C strings become QString here because the type
    // streamed into a row has to be the type its column was declared with.
    auto row = [](const char *name, const char *cls, const char *parent, QRect r, bool shown,
                  bool enabled, const QString &text, const char *font) {
        QTest::newRow(name) << QString(cls) << QString(parent) << r << shown << enabled << text
                            << QString(font);
    };
    row("Shape2", "TShape", "GroupBox1Client", {-18, -14, 811, 640}, true, true, "", "");
    row("Shape1", "TShape", "GroupBox1Client", {8, 38, 785, 422}, true, true, "", "");
    row("Linfo1", "TLabel", "GroupBox1Client", {24, 429, -1, -1}, true, true, "Tu es ?",
        "Arial 18");
    row("Image6", "TImage", "GroupBox1Client", {540, 110, 240, 240}, true, true, "PNG/2", "");
    row("Image7", "TImage", "GroupBox1Client", {540, 110, 240, 240}, true, true, "PNG/vide", "");
    row("Label1", "TLabel", "GroupBox1Client", {44, 6, -1, -1}, true, true,
        "Trouve le résultat de la somme en évitant de regarder sous les cartes .", "Arial 20");
    row("Label3", "TLabel", "GroupBox1Client", {291, 358, -1, -1}, false, true, "NON",
        "Times New Roman 64");
    row("Label2", "TLabel", "GroupBox1Client", {467, 358, -1, -1}, false, true, "0",
        "Times New Roman 64");
    row("Image1", "TImage", "GroupBox1Client", {22, 110, 240, 240}, true, true, "PNG/5", "");
    row("Image2", "TImage", "GroupBox1Client", {282, 110, 240, 240}, true, true, "PNG/4", "");
    row("Image3", "TImage", "GroupBox1Client", {22, 109, 242, 241}, true, true, "PNG/vide", "");
    row("Image4", "TImage", "GroupBox1Client", {282, 110, 240, 240}, true, true, "PNG/vide", "");
    row("Label6", "TLabel", "GroupBox1Client", {332, 51, -1, -1}, true, true, "5+4+2", "Arial 48");
    row("Commencer", "TImage", "GroupBox1Client", {282, 329, 240, 128}, true, true,
        "layout/commencer", "");
    row("Panel2", "TPanel", "GroupBox1Client", {505, 494, 292, 104}, true, true, "gauge", "");
    row("gauge", "TImage", "Panel2", {96, 9, 184, 90}, true, true, "", "");
    // Panel1 and Fini carry no caption, and textOf() does return a panel's caption, so the empty
    // text here is a real expectation, unlike that of the shapes.
    row("Panel1", "TPanel", "GroupBox1Client", {302, 467, 202, 157}, true, true, "", "");
    row("Edit1", "QLineEdit", "Panel1", {39, 7, 124, 61}, true, false, "0", "Geneva 48");
    row("BitBtn5", "QPushButton", "Panel1", {37, 89, 124, 55}, true, false, "Vérifier",
        "UnBatang 29");
    row("Fini", "TPanel", "GroupBox1Client", {198, -1, 411, 625}, false, true, "", "");
    row("Label4", "TLabel", "Fini", {83, 248, -1, -1}, true, true, "", "Times New Roman 32");
    row("BitBtn2", "QPushButton", "Fini", {54, 80, 273, 110}, true, true, "Continuer", "Ubuntu 48");
    row("BitBtn3", "QPushButton", "Fini", {105, 360, 187, 48}, true, true, "Autre joueur",
        "Ubuntu 21");
    row("BitBtn4", "QPushButton", "Fini", {105, 486, 187, 37}, true, true, "Quitter", "Ubuntu 20");
    row("Entree", "TPanel", "GroupBox1Client", {-3, -3, 807, 631}, true, true, "", "");
    row("Label5", "TLabel", "Entree", {11, 582, -1, -1}, true, true,
        "Nombre de niveaux disponibles : 16.\n\rPassage au niveau suivant : 10 points minimum.",
        "Ubuntu 15");
    row("Image5", "TImage", "Entree", {11, 8, 126, 129}, true, true, "layout/logo", "");
    row("ComboBox1", "QComboBox", "Entree", {43, 317, 296, 21}, true, true, "", "Geneva 14");
    row("BitBtn1", "QPushButton", "Entree", {95, 405, 183, 149}, true, false, "Jouer", "Monaco 48");
    row("Button5", "QPushButton", "Entree", {133, 202, 119, 30}, true, true, "Inscrire",
        "Futura 24");
    row("ListBox1", "LineList", "Entree", {387, 15, 415, 608}, true, true, "", "");
    row("ListBox2", "QListWidget", "Entree", {321, 491, 100, 80}, false, true, "", "");
    row("Edit2", "QLineEdit", "Entree", {48, 150, 292, 35}, true, true,
        "Inscrire nouveau joueur ici.", "Palatino 24");
}

// Checks one control against its row. The order matters: place, size and visibility are those of
// the untouched start, and only then is the play area uncovered for the font.
void TestTForm1::components()
{
    QFETCH(QString, cls);
    QFETCH(QString, parent);
    QFETCH(QRect, geometry);
    QFETCH(QString, font);
    WindowFixture f;
    const QString name = QString::fromLatin1(QTest::currentDataTag());
    auto *w = f.form().findChild<QWidget *>(name);
    QVERIFY(w);
    // inherits() also accepts a subclass, so a control may be more specialised than the class its
    // row names.
    QVERIFY(w->inherits(cls.toLatin1()));
    QCOMPARE(w->parentWidget()->objectName(), parent);
    QCOMPARE(clientPos(w), geometry.topLeft());
    // A caption-sized label has -1 for both width and height, so testing the width is enough to
    // skip the size. Linfo1 at {24, 429, -1, -1} still has its top left corner compared.
    if (geometry.width() >= 0)
        QCOMPARE(w->size(), geometry.size());
    // isHidden() tells only whether the widget itself was hidden, whatever its parents are.
    // BitBtn2 is therefore expected as shown although its panel Fini is hidden; isVisible() would
    // be false for it.
    QTEST(!w->isHidden(), "shown");
    QTEST(w->isEnabled(), "enabled");
    QTEST(textOf(w), "text");
    // The play area has no faces of its own until it is uncovered, so reading the fonts before
    // this call would fail for rows such as Label6.
    f.uncoverPlayArea();
    // Family and pixel size are joined as in the table, for example "Arial 18". Rows with an empty
    // font, such as the shapes and pictures, are left unchecked.
    if (!font.isEmpty())
        QCOMPARE(QStringLiteral("%1 %2").arg(w->font().family()).arg(w->font().pixelSize()), font);
}

void TestTForm1::playAreaTakesItsFacesWhenUncovered()
{
    WindowFixture f;
    auto *sum = f.widget<TLabel>("Label6");
    auto *answer = f.widget<QLineEdit>("Edit1");
    // Under the entry panel the play area waits for its faces, which the
    // entry screen's own controls have from the start.
    QCOMPARE(f.widget("Label5")->font().family(), QStringLiteral("Ubuntu"));
    QCOMPARE(f.widget("Edit2")->font().family(), QStringLiteral("Palatino"));
    // Without these two checks the later ones would prove little, as the faces might have been
    // there from the start.
    QVERIFY(sum->font().family() != QStringLiteral("Arial"));
    QVERIFY(answer->font().family() != QStringLiteral("Geneva"));

    f.form().jouer();
    QVERIFY(f.widget("Entree")->isHidden());
    QCOMPARE(sum->font().family(), QStringLiteral("Arial"));
    QCOMPARE(sum->font().pixelSize(), 48);
    // Sized to its caption in that face.
    const QFontMetrics arial(sum->font());
    // The 1000 x 1000 rectangle only gives the text room; what comes back is the extent of "5+4+2"
    // itself, which the label must have taken on again after its face changed.
    QCOMPARE(sum->size(), arial
                              .boundingRect(QRect(0, 0, 1000, 1000), Qt::AlignLeft | Qt::AlignTop,
                                            QStringLiteral("5+4+2"))
                              .size());
    QCOMPARE(answer->font().family(), QStringLiteral("Geneva"));
    // These two lie in Fini, not directly in the play area, and must have their faces after the
    // same call.
    QCOMPARE(f.widget("BitBtn2")->font().family(), QStringLiteral("Ubuntu"));
    QCOMPARE(f.widget("Label4")->font().pixelSize(), 32);
}

void TestTForm1::stackingFollowsCreationOrder()
{
    WindowFixture f;
    auto order = [&](const char *parent) {
        QStringList names;
        // Qt keeps child widgets in stacking order, the last one on top, so listing the children
        // reads the order from bottom to top. Children that are not widgets, such as layouts or
        // timers, have no place in it and are skipped.
        for (QObject *o : f.form().findChild<QWidget *>(parent)->children())
            if (o->isWidgetType())
                names << o->objectName();
        return names;
    };
    // Graphic controls first, then the panels, which always lie above them.
    QCOMPARE(order("GroupBox1Client"),
             QStringList({"Shape2", "Shape1", "Linfo1", "Image6", "Image7", "Label1", "Label3",
                          "Label2", "Image1", "Image2", "Image3", "Image4", "Label6", "Commencer",
                          "Panel2", "Panel1", "Fini", "Entree"}));
    QCOMPARE(order("Entree"), QStringList({"Label5", "Image5", "ComboBox1", "BitBtn1", "Button5",
                                           "ListBox1", "ListBox2", "Edit2"}));
    // Tab order on the entry screen.
    QWidget *w = f.form().findChild<QWidget *>("ComboBox1");
    QStringList tabs;
    for (int i = 0; i < 5; ++i) {
        w = w->nextInFocusChain();
        // The focus chain also runs through labels, panels and the inner parts of compound
        // widgets, so everything without one of these four name prefixes is stepped over. The
        // chain is a ring, and the walk ends as long as one such control is in it.
        while (!w->objectName().startsWith(u"BitBtn") && !w->objectName().startsWith(u"Button") &&
               !w->objectName().startsWith(u"ListBox") && !w->objectName().startsWith(u"Edit"))
            w = w->nextInFocusChain();
        tabs << w->objectName();
    }
    QCOMPARE(tabs, QStringList({"BitBtn1", "Button5", "ListBox1", "ListBox2", "Edit2"}));
}

void TestTForm1::menuItemsInOrder()
{
    WindowFixture f;
    QStringList seen;
    // The menu bar and the menus hold their items as their actions.
    std::function<void(QWidget *, int)> walk = [&](QWidget *menu, int depth) {
        for (QAction *a : menu->actions()) {
            // An entry that opens a submenu is known by the name of its menu, a plain item by that
            // of its action. Two spaces are added for each level, so MenuItem9, two menus deep, is
            // listed after four spaces.
            const QString name = a->menu() ? a->menu()->objectName() : a->objectName();
            seen << QString(depth * 2, u' ') + name + u' ' + a->text();
            if (a->menu())
                walk(a->menu(), depth + 1);
        }
    };
    walk(f.form().menuBar(), 0);
    QCOMPARE(seen, QStringList({"MenuItem3 Fichier", "  MenuItem5 Niveau précédent",
                                "  MenuItem6 Changer de joueur", "  MenuItem7 Affichage",
                                "    MenuItem9 Normal", "    MenuItem8 Plein écran",
                                "  MenuItem4 Quitter", "MenuItem1 Information",
                                "  MenuItem2 A propos ..."}));
}

void TestTForm1::timersAtStart()
{
    WindowFixture f;
    TForm1 &w = f.form();
    // The intervals are already set while both timers stand still, so starting one later needs no
    // interval.
    QCOMPARE(w.Timer2->interval(), 1000);
    QVERIFY(!w.Timer2->isActive());
    QCOMPARE(w.Timer3->interval(), 250);
    QVERIFY(!w.Timer3->isActive());
    // No timer wakes the program on the entry screen.
    for (const QTimer *timer : w.findChildren<QTimer *>())
        QVERIFY2(!timer->isActive(), qPrintable(timer->objectName()));
}

// The draws count the 456 ms periods since the start, each once, on every
// screen: a timer ticking them and the clock counting them both would count
// them twice.
void TestTForm1::tictacCountsEachPeriodOnce()
{
    WindowFixture f;
    TForm1 &w = f.form();
    // Time passes: every running timer of the window ticks as often as it
    // would have, and the clock moves on.
    const auto pass = [&](qint64 ms) {
        for (QTimer *timer : w.findChildren<QTimer *>()) {
            // The number of ticks is the whole periods that fit: a running 456 ms timer would get
            // 1468 / 456 = 3. Activity is tested again before each tick because a handler may stop
            // its own timer, and it is tested first so that a stopped timer with interval 0 never
            // reaches the division.
            for (qint64 i = 0; timer->isActive() && i < ms / timer->interval(); ++i) {
                // QTimer emits its timeout only for an event carrying its own id, so the tick must
                // be built with that.
                QTimerEvent tick(timer->timerId());
                QCoreApplication::sendEvent(timer, &tick);
            }
        }
        f.uptime += ms;
    };
    // The odd 100 ms stay in the sum throughout: 1468 ms hold 3 whole periods, 1468 + 1824 = 3292
    // ms hold 7, and 3292 + 2280 = 5572 ms hold 12. Timer ticks added to the clock's count would
    // give larger numbers.
    pass(456 * 3 + 100);
    w.proposer();
    QCOMPARE(f.state().tictac, 3);
    pass(456 * 4);
    w.jouer();
    w.CommencerClick();
    QCOMPARE(f.state().tictac, 7);
    pass(456 * 5);
    w.proposer();
    QCOMPARE(f.state().tictac, 12);
}

// A shown window loses the focus while it is destroyed; the chooser, left
// with a typed text that matches an item but for its case, then takes that
// item, and loading it would run on a window half taken apart.
void TestTForm1::destroyingShownWindowLoadsNoPupil()
{
    WindowFixture f;
    // The pupil's file is written before the restart, so that the new window finds Tom when it
    // starts. Level 7 differs from the initial 1, which makes an unwanted loading visible at the
    // end.
    f.writeFile(QStringLiteral("Tom"), "Ton niveau :\n7\nTes résultats :\n");
    f.restart();
    QVERIFY(f.show());
    auto *chooser = f.widget<QComboBox>("ComboBox1");
    chooser->setFocus();
    QVERIFY(chooser->hasFocus());
    // The typed letters must replace the prompt in the field, not be added to it.
    chooser->lineEdit()->selectAll();
    QTest::keyClicks(chooser, QStringLiteral("tom"));
    // The state follows the typing letter by letter and keeps the small t, so no pupil has been
    // loaded yet.
    QCOMPARE(f.state().joueur, QStringLiteral("tom"));

    f.destroyWindow();
    // The state is read after the window is gone; "Tom" or level 7 here would mean the chooser's
    // last change was still handled.
    QCOMPARE(f.state().joueur, QStringLiteral("tom"));
    QCOMPARE(f.state().niveau, 1);
}

void TestTForm1::formCreate()
{
    WindowFixture f;
    const GameState &g = f.state();
    // The name is the four-letter text "null", not an empty or null string; code that asks whether
    // a player is chosen has to compare with it.
    QCOMPARE(g.joueur, QStringLiteral("null"));
    QCOMPARE(g.topNormal, 78);
    QCOMPARE(g.leftNormal, 245);
    QCOMPARE(g.widthNormal, 871);
    QCOMPARE(g.heightNormal, 685);
    // The rest of the state keeps its initial values.
    QCOMPARE(g.niveau, 1);
    QCOMPARE(g.mini, 1);
    QCOMPARE(g.maxi, 9);
    QCOMPARE(g.palier, 0);
    QCOMPARE(g.couleurJauge, 0x00AA10AAu);
    QVERIFY(f.form().windowFlags() & Qt::FramelessWindowHint);
    QCOMPARE(f.form().windowTitle(), QStringLiteral("Vortasse."));
}

// A home that does not exist was made, whole, at the first start; it is
// reported instead, and the window is made all the same.
void TestTForm1::missingHomeIsReportedAtStartNotCreated()
{
    WindowFixture f;
    // The path is noted before the directory is removed, since the message and the last existence
    // check still need it.
    const QString home = f.home.path();
    QVERIFY(f.home.remove());
    f.restart();

    QCOMPARE(f.dialogs.errors.size(), 1);
    const QString error = f.dialogs.errors[0];
    QVERIFY2(error.contains(QStringLiteral("« %1/ » n'existe pas").arg(home)), qPrintable(error));
    QVERIFY(!QFileInfo::exists(home));
    QCOMPARE(f.state().joueur, QStringLiteral("null"));
    QCOMPARE(f.state().topNormal, 78);
    QCOMPARE(f.widget<QComboBox>("ComboBox1")->currentText(), QStringLiteral("Qui joue ?"));
}

void TestTForm1::groupBoxStaysCentred()
{
    WindowFixture f;
    TForm1 &w = f.form();
    QVERIFY(f.show());
    auto *box = w.findChild<QWidget *>("GroupBox1");
    // The start size, one larger both ways and one between them; the box must keep its 812 x 635
    // in all three.
    for (QSize client : {QSize(871, 685), QSize(1280, 1000), QSize(1000, 700)}) {
        w.setWidth(client.width());
        w.setHeight(client.height());
        // Layout changes are posted as events, so they are delivered here before anything is
        // measured.
        QCoreApplication::sendPostedEvents();
        QCOMPARE(box->size(), QSize(812, 635));
        const QRect area = w.centralWidget()->geometry();
        QCOMPARE(area.size(), client);
        const QPoint centre = box->mapTo(&w, box->rect().center());
        // One pixel of tolerance is needed because the spare room can be odd: 871 - 812 = 59
        // splits into 29 and 30, and center() rounds to whole pixels.
        QVERIFY(qAbs(centre.x() - area.center().x()) <= 1);
        QVERIFY(qAbs(centre.y() - area.center().y()) <= 1);
    }
}

void TestTForm1::groupBoxFrameShowsEvenlyAroundItsClientArea()
{
    WindowFixture f;
    auto *box = f.form().findChild<QWidget *>("GroupBox1");
    // The entry panel lies 3 pixels beyond the client area's top left
    // corner; the frame shows all the same, the same on every side.
    const QImage shot = box->grab().toImage();
    // Counts pixels from an edge inwards until the first with any red or blue in it, so pure green
    // and black both count as frame. It also stops at the picture's border, should nothing else
    // end it.
    auto frame = [&](QPoint from, QPoint step) {
        int n = 0;
        for (QPoint p = from; shot.rect().contains(p); p += step, ++n) {
            const QColor c = shot.pixelColor(p);
            if (c.red() != 0 || c.blue() != 0)
                break;
        }
        return n;
    };
    const int w = shot.width(), h = shot.height();
    // QMargins takes left, top, right, bottom. They agree with the client area below: 4 + 804 + 4
    // = 812 and 3 + 628 + 4 = 635.
    QCOMPARE(QMargins(frame({0, h / 2}, {1, 0}), frame({w / 2, 0}, {0, 1}),
                      frame({w - 1, h / 2}, {-1, 0}), frame({w / 2, h - 1}, {0, -1})),
             QMargins(4, 3, 4, 4));
    // The frame is what the client area leaves of the box.
    auto *client = f.form().findChild<QWidget *>("GroupBox1Client");
    QVERIFY(client);
    QCOMPARE(client->parentWidget(), box);
    QCOMPARE(client->geometry(), QRect(4, 3, 804, 628));
}

void TestTForm1::logoShowsNoHint()
{
    WindowFixture f;
    f.form().show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.form()));
    auto *logo = f.form().findChild<QWidget *>("Image5");
    const QPoint at = logo->rect().center();
    // The event Qt sends when the mouse rests on a widget is sent by hand, so the test need not
    // wait for the hover delay.
    QHelpEvent hover(QEvent::ToolTip, at, logo->mapToGlobal(at));
    QApplication::sendEvent(logo, &hover);
    QVERIFY(!QToolTip::isVisible());
    // The hint keeps the publisher's link, which is never shown.
    QVERIFY(logo->property("hint").toString().startsWith(u"https://"));
}

void TestTForm1::newPlayerPromptReadsFromItsFirstLetter()
{
    WindowFixture f;
    auto *edit = f.form().findChild<QLineEdit *>("Edit2");
    // In a face wider than the field, the prompt is cut at its end, not at
    // its beginning.
    QFont wide = edit->font();
    wide.setPixelSize(30);
    edit->setFont(wide);
    // Makes sure the prompt really overflows the field; if it fitted, the comparison below would
    // pass whichever end were cut.
    QVERIFY(edit->fontMetrics().horizontalAdvance(edit->text()) > edit->width());
    f.form().show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.form()));
    // Only the left 90 pixels are compared, as the prompt and the lone word "Inscrire" begin alike
    // and differ after that word. A prompt scrolled to its end would show other letters there.
    const QRect start(0, 0, 90, edit->height());
    const QImage prompt = edit->grab(start).toImage();
    const QString text = edit->text();
    edit->setText(QStringLiteral("Inscrire"));
    QCOMPARE(prompt, edit->grab(start).toImage());
    edit->setText(text);
}

void TestTForm1::embeddedPictures_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<QColor>("colour"); // with alpha
    // Dots are sampled at 60, 120 and 180, the quarter points of a 240 pixel card. A row that
    // expects the plain face where a dot could be guards against exchanged cards: PNG/4 has no dot
    // in the centre, PNG/5 has one.
    const QColor face(255, 252, 252), dot(0, 0, 0), frame(213, 255, 0);
    QTest::addRow("0 blank centre") << "PNG/0" << QPoint(120, 120) << face;
    QTest::addRow("1 centre dot") << "PNG/1" << QPoint(120, 120) << dot;
    QTest::addRow("1 no corner") << "PNG/1" << QPoint(60, 60) << face;
    QTest::addRow("2 top left") << "PNG/2" << QPoint(60, 60) << dot;
    QTest::addRow("2 bottom right") << "PNG/2" << QPoint(180, 180) << dot;
    QTest::addRow("2 no top right") << "PNG/2" << QPoint(180, 60) << face;
    QTest::addRow("3 centre") << "PNG/3" << QPoint(120, 120) << dot;
    QTest::addRow("3 no bottom left") << "PNG/3" << QPoint(60, 180) << face;
    QTest::addRow("4 bottom left") << "PNG/4" << QPoint(60, 180) << dot;
    QTest::addRow("4 no centre") << "PNG/4" << QPoint(120, 120) << face;
    QTest::addRow("5 top right") << "PNG/5" << QPoint(180, 60) << dot;
    QTest::addRow("5 centre") << "PNG/5" << QPoint(120, 120) << dot;
    QTest::addRow("plein frame") << "PNG/plein" << QPoint(5, 120) << frame;
    QTest::addRow("plein centre") << "PNG/plein" << QPoint(120, 120) << QColor(226, 255, 0);
    QTest::addRow("vide frame") << "PNG/vide" << QPoint(120, 3) << frame;
    QTest::addRow("vide centre") << "PNG/vide" << QPoint(120, 120) << QColor(0, 0, 0, 0);
    QTest::addRow("vitre centre") << "PNG/vitre" << QPoint(120, 120) << QColor(235, 235, 186, 215);
    QTest::addRow("vitre2 centre")
        << "PNG/vitre2" << QPoint(120, 120) << QColor(255, 255, 255, 148);
}

void TestTForm1::embeddedPictures()
{
    QFETCH(QString, name);
    QFETCH(QPoint, at);
    QFETCH(QColor, colour);
    // The ":/" paths resolve only once the resources are registered, and no window is built here
    // that could have done it.
    registerEmbeddedResources();
    const QImage image(QStringLiteral(":/") + name);
    QCOMPARE(image.size(), QSize(240, 240));
    const bool cover = name.size() > 5; // card faces are PNG/0 .. PNG/5
    QCOMPARE(image.hasAlphaChannel(), cover);
    QColor got = image.pixelColor(at);
    // A fully transparent pixel may hold any colour underneath, so it is brought to one value
    // before the comparison with the "vide centre" row.
    if (got.alpha() == 0)
        got = QColor(0, 0, 0, 0);
    QCOMPARE(got, colour);
    // The double-resolution variant shows the same thing at twice the size.
    const QImage dense(QStringLiteral(":/") + name + QStringLiteral("@2x"));
    QCOMPARE(dense.size(), QSize(480, 480));
    // A point (60, 60) becomes (120, 120) in the dense picture. Only the opacity is compared
    // there, not the colour.
    QCOMPARE(dense.pixelColor(at * 2).alpha(), colour.alpha());
}

void TestTForm1::iconAndLogo()
{
    registerEmbeddedResources();
    QFile layout(QStringLiteral(":/FORMDATA/TForm1"));
    QVERIFY(layout.open(QIODevice::ReadOnly));
    QVERIFY(layout.readAll().contains("<class>TForm1</class>"));

    QFile ico(QStringLiteral(":/ICO/MAINICON"));
    QVERIFY(ico.open(QIODevice::ReadOnly));
    const QByteArray bytes = ico.readAll();
    // ICONDIR: reserved 0, type 1, one image of 99 x 99 at 32 bits per pixel.
    QCOMPARE(bytes.left(6), QByteArray::fromHex("000001000100"));
    // The first directory entry begins at byte 6 with width and height, one byte each; byte 12 is
    // the low byte of its bit count.
    QCOMPARE(quint8(bytes[6]), quint8(99));
    QCOMPARE(quint8(bytes[7]), quint8(99));
    QCOMPARE(quint8(bytes[12]), quint8(32));
    // The window's icon is that picture, with its transparency.
    const QIcon icon = programIcon();
    QCOMPARE(icon.availableSizes(), QList<QSize>{QSize(99, 99)});
    const QImage shown = icon.pixmap(QSize(99, 99)).toImage();
    QVERIFY(shown.hasAlphaChannel());
    // The corner's opacity is compared with the same pixel decoded straight from the file, so an
    // icon that lost its transparency on the way would show.
    QCOMPARE(shown.pixelColor(0, 0).alpha(),
             QImage::fromData(bytes, "ICO").pixelColor(0, 0).alpha());

    const QImage start(QStringLiteral(":/layout/commencer"));
    QCOMPARE(start.size(), QSize(240, 128));
    QVERIFY(start.hasAlphaChannel());
    QFile logo(QStringLiteral(":/layout/logo"));
    QVERIFY(logo.open(QIODevice::ReadOnly));
    const QByteArray bmp = logo.readAll();
    QCOMPARE(bmp.left(2), QByteArray("BM"));
    // The bit count lies 14 bytes into the info header, which itself follows a file header of 14
    // bytes.
    QCOMPARE(quint8(bmp[28]), quint8(24)); // bits per pixel
    QCOMPARE(QImage::fromData(bmp).size(), QSize(126, 126));
}

void TestTForm1::failureInHandlerIsReportedAndProgramGoesOn()
{
    WindowFixture f;
    // The level line is not a number, so loading this pupil fails inside the change handler.
    f.writeFile(QStringLiteral("Zoé"), "Ton niveau :\nabc\n");
    auto *combo = f.form().findChild<QComboBox *>("ComboBox1");
    combo->setEditText(QStringLiteral("Zoé")); // the change handler loads the pupil
    QCOMPARE(f.dialogs.errors, QStringList("\"abc\" is an invalid integer"));
    // -1 stands for a program that was not ended; errorReportCanEndTheProgram() expects 1 in the
    // same place.
    QCOMPARE(f.terminatedWith, -1);
    // The window goes on working: another pupil loads.
    f.writeFile(QStringLiteral("Ali"), "Ton niveau :\n3\nTes résultats :\n");
    combo->setEditText(QStringLiteral("Ali"));
    QCOMPARE(f.state().niveau, 3);
    // Still the one error from before, so loading the second pupil added none.
    QCOMPARE(f.dialogs.errors.size(), 1);
}

void TestTForm1::errorReportCanEndTheProgram()
{
    WindowFixture f;
    // The fake dialog now answers that the program should not go on, which turns the same kind of
    // failure into an end with exit code 1.
    f.dialogs.goOnAfterError = false;
    // The file stops after its heading, so the level is read as an empty text, hence the empty
    // quotes in the message.
    f.writeFile(QStringLiteral("Zoé"), "Ton niveau :\n");
    f.form().findChild<QComboBox *>("ComboBox1")->setEditText(QStringLiteral("Zoé"));
    QCOMPARE(f.dialogs.errors, QStringList("\"\" is an invalid integer"));
    QCOMPARE(f.terminatedWith, 1);
}

// Widgets need a QApplication, which this macro creates along with main(). The moc output is
// included after it because a class with Q_OBJECT is declared in this source and not in a header.
QTEST_MAIN(TestTForm1)
#include "tst_tform1.moc"
