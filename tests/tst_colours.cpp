// SPDX-FileCopyrightText: 2026-2027 Tivrel
// SPDX-License-Identifier: GPL-3.0-or-later
// The colours of the window: each one the layout gives, as written in the
// Designer file and as a pixel of the window on screen.
#include "fakes.h"
#include "window/widgets.h"

#include <QApplication>
#include <QFile>
#include <QPushButton>
#include <QTest>
#include <QXmlStreamReader>

// Each colour is checked twice, as a string read from the embedded form by uiProperty and as a
// pixel of a grabbed window. The buttons get tests of their own: coloured ones must keep a flat
// face in every state tried, and the others must look exactly like a plain QPushButton.
class TestColours : public QObject
{
    Q_OBJECT
private slots:
    void everyLayoutColourShowsItsRgb_data();
    void everyLayoutColourShowsItsRgb();
    void colouredButtonFacesAreFlat_data();
    void colouredButtonFacesAreFlat();
    void uncolouredButtonsKeepTheStyle();
};

namespace {
// The string value of a widget's property in the embedded Designer file.
QString uiProperty(const QString &widget, const QString &property)
{
    // A form that can't be opened gives an empty string, as does a property that isn't found.
    // QColor turns that into an invalid colour, so the comparison in the test fails instead of
    // passing by accident.
    QFile file(QStringLiteral(":/FORMDATA/TForm1"));
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    QXmlStreamReader xml(&file);
    QStringList widgets; // the enclosing widgets, innermost last
    while (!xml.atEnd()) {
        xml.readNext();
        // The stack of names ties a property to its innermost widget, so one belonging to a nested
        // child is not taken for its parent's.
        if (xml.isStartElement() && xml.name() == u"widget")
            widgets << xml.attributes().value(QLatin1String("name")).toString();
        else if (xml.isEndElement() && xml.name() == u"widget")
            widgets.removeLast();
        else if (xml.isStartElement() && xml.name() == u"property" && !widgets.isEmpty() &&
                 widgets.last() == widget &&
                 xml.attributes().value(QLatin1String("name")) == property) {
            // The value sits in a child element of the property, so the reader steps into that
            // child before reading its text.
            xml.readNextStartElement();
            return xml.readElementText();
        }
    }
    return QString();
}

// The window on one of its screens, with what the colours need to show:
// the verdict has a caption, "NON" and the sum are up, buttons are enabled
// so that their text has its own colour.
enum class Screen { Entry, Play, End };

QImage shoot(WindowFixture &f, Screen screen)
{
    // Neither panel is visible for Play, which leaves what lies behind them in the picture.
    f.widget("Entree")->setVisible(screen == Screen::Entry);
    f.widget("Fini")->setVisible(screen == Screen::End);
    f.widget("Commencer")->setVisible(false);
    f.widget("Label3")->setVisible(true);
    f.widget("Label2")->setVisible(true);
    f.widget<TLabel>("Label4")->setCaption(QStringLiteral(" Bravo !"));
    for (const char *button : {"BitBtn1", "BitBtn5"})
        f.widget(button)->setEnabled(true);
    // Grabbed last, after all the visibility, caption and enabled changes, so that the picture
    // includes them.
    return f.form().grab().toImage();
}

// The pixel of the window at a point of one of its widgets.
QColor pixelOf(WindowFixture &f, const QImage &shot, const char *widget, QPoint at)
{
    // Widget coordinates are logical while the image is in device pixels. With a ratio of 2, point
    // (12, 20) of a widget at (100, 50) in the form becomes (112, 70), then pixel (224, 140).
    const QPoint p = f.widget(widget)->mapTo(&f.form(), at) * shot.devicePixelRatio();
    return shot.pixelColor(p);
}

// How far the pixel of an area nearest to a colour lies from it: 0 when
// the colour shows as such, as the inside of a glyph does.
int nearestDistance(const QImage &shot, const QColor &c, QRect area = QRect())
{
    // The area is in image pixels, already scaled by the caller; leaving it out searches the whole
    // picture.
    if (area.isNull())
        area = shot.rect();
    // 255 is the largest difference a channel can have, so the first pixel can only lower it or
    // match it.
    int best = 255;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor p = shot.pixelColor(x, y);
            // A pixel's distance is its worst channel: (250, 10, 0) against pure red (255, 0, 0)
            // differs by 5, 10 and 0, so it counts as 10. The smallest such distance in the area
            // wins.
            best = std::min(best,
                            std::max({std::abs(p.red() - c.red()), std::abs(p.green() - c.green()),
                                      std::abs(p.blue() - c.blue())}));
        }
    return best;
}
} // namespace

void TestColours::everyLayoutColourShowsItsRgb_data()
{
    QTest::addColumn<QString>("widget");
    QTest::addColumn<QString>("property");
    QTest::addColumn<QColor>("rgb");
    // The Screen value travels as an int and is cast back in the test.
    QTest::addColumn<int>("screen");
    QTest::addColumn<QString>("sampled"); // the widget whose pixel shows it
    QTest::addColumn<QPoint>("at");       // there; none: the colour of its text

    auto fill = [](const char *tag, const char *widget, const char *property, QColor rgb,
                   Screen screen, const char *sampled, QPoint at) {
        QTest::newRow(tag) << QString(widget) << QString(property) << rgb << int(screen)
                           << QString(sampled) << at;
    };
    auto ink = [&](const char *widget, QColor rgb, Screen screen) {
        // Glyph positions depend on the font, so text has no fixed point to sample. The negative
        // point tells the test to search the whole widget instead.
        fill(qPrintable(QStringLiteral("%1 text").arg(widget)), widget, "textColor", rgb, screen,
             widget, QPoint(-1, -1));
    };
    const QColor darkGreen(0, 64, 0);
    // The form's background is sampled on the widget named client, so the sampled widget differs
    // from the one owning the property.
    fill("Form1", "Form1", "backColor", QColor(249, 174, 255), Screen::Entry, "client", {2, 2});
    fill("GroupBox1", "GroupBox1", "color", darkGreen, Screen::Play, "GroupBox1", {800, 300});
    // Brush and pen of one shape need separate points, one inside it and one on its outline.
    fill("Shape2 brush", "Shape2", "brushColor", darkGreen, Screen::Play, "Shape2", {700, 620});
    fill("Shape2 pen", "Shape2", "penColor", Qt::black, Screen::Play, "Shape2", {100, 639});
    fill("Shape1 brush", "Shape1", "brushColor", Qt::white, Screen::Play, "Shape1", {20, 20});
    fill("Shape1 pen", "Shape1", "penColor", darkGreen, Screen::Play, "Shape1", {1, 200});
    fill("Panel1", "Panel1", "color", darkGreen, Screen::Play, "Panel1", {10, 80});
    fill("Edit1", "Edit1", "backColor", Qt::white, Screen::Play, "Edit1", {6, 30});
    fill("Fini", "Fini", "color", QColor(48, 170, 0), Screen::End, "Fini", {20, 300});
    fill("BitBtn2", "BitBtn2", "backColor", QColor(254, 182, 244), Screen::End, "BitBtn2",
         {12, 55});
    fill("BitBtn3", "BitBtn3", "backColor", QColor(198, 247, 246), Screen::End, "BitBtn3", {8, 24});
    fill("Entree", "Entree", "color", QColor(221, 221, 255), Screen::Entry, "Entree", {200, 100});
    fill("BitBtn1", "BitBtn1", "backColor", QColor(0, 128, 0), Screen::Entry, "BitBtn1", {12, 20});
    fill("ListBox1", "ListBox1", "backColor", QColor(208, 255, 207), Screen::Entry, "ListBox1",
         {200, 300});
    fill("Edit2", "Edit2", "backColor", QColor(254, 233, 253), Screen::Entry, "Edit2", {6, 6});

    ink("Label1", Qt::yellow, Screen::Play);
    ink("Label3", Qt::red, Screen::Play);
    ink("Label2", QColor(0, 255, 0), Screen::Play);
    ink("Label6", Qt::black, Screen::Play);
    ink("Edit1", Qt::blue, Screen::Play);
    ink("BitBtn5", QColor(255, 0, 255), Screen::Play);
    ink("Label4", QColor(128, 0, 0), Screen::End);
    ink("BitBtn2", QColor(2, 56, 2), Screen::End);
    ink("BitBtn3", Qt::black, Screen::End);
    ink("BitBtn4", Qt::black, Screen::End);
    ink("Label5", Qt::black, Screen::Entry);
    ink("ComboBox1", QColor(128, 0, 128), Screen::Entry);
    ink("BitBtn1", Qt::black, Screen::Entry);
    ink("Button5", Qt::black, Screen::Entry);
}

void TestColours::everyLayoutColourShowsItsRgb()
{
    QFETCH(QString, widget);
    QFETCH(QString, property);
    QFETCH(QColor, rgb);
    QFETCH(int, screen);
    QFETCH(QString, sampled);
    QFETCH(QPoint, at);

    // The form's own value is checked first, so a wrong entry there is reported before any window
    // is built.
    QCOMPARE(QColor(uiProperty(widget, property)), rgb);

    WindowFixture f;
    QVERIFY(f.show());
    const QImage shot = shoot(f, Screen(screen));
    const QByteArray name = sampled.toLatin1();
    // Fill colours must match exactly at their point; rows made by ink have x = -1 and take the
    // other branch.
    if (at.x() >= 0)
        QCOMPARE(pixelOf(f, shot, name, at), rgb);
    else {
        QWidget *w = f.widget(name);
        // Limiting the search to the widget keeps the same colour elsewhere in the window from
        // satisfying the check. Both corner and size are scaled to image pixels.
        const QRect area(w->mapTo(&f.form(), QPoint(0, 0)) * shot.devicePixelRatio(),
                         w->size() * shot.devicePixelRatio());
        // One pixel of the exact colour is enough, so the blended edges of smoothed glyphs don't
        // matter.
        QCOMPARE(nearestDistance(shot, rgb, area), 0);
    }
}

void TestColours::colouredButtonFacesAreFlat_data()
{
    QTest::addColumn<QColor>("rgb");
    QTest::addColumn<QColor>("text");
    // The row tags double as object names: the test finds its button through the current tag, so a
    // tag can't be reworded freely.
    QTest::newRow("BitBtn1") << QColor(0, 128, 0) << QColor(Qt::black);
    QTest::newRow("BitBtn2") << QColor(254, 182, 244) << QColor(2, 56, 2);
    QTest::newRow("BitBtn3") << QColor(198, 247, 246) << QColor(Qt::black);
}

void TestColours::colouredButtonFacesAreFlat()
{
    QFETCH(QColor, rgb);
    QFETCH(QColor, text);
    WindowFixture f;
    QVERIFY(f.show());
    auto *button = f.form().findChild<QPushButton *>(QString::fromLatin1(QTest::currentDataTag()));
    QVERIFY(button);
    button->setEnabled(true);
    const int w = button->width(), h = button->height();
    // The face between the bevel and the caption: the rows above and below
    // the caption, and a column left of it.
    auto face = [&](const QImage &shot) {
        // The samples run four pixels in from the edges. For a height of 48 they are rows 4 and
        // 43, plus column 4 between them, which misses both the bevel and the caption.
        QList<QColor> pixels;
        for (int x = 4; x < w - 4; ++x)
            pixels << shot.pixelColor(x, 4) << shot.pixelColor(x, h - 5);
        for (int y = 4; y < h - 4; ++y)
            pixels << shot.pixelColor(4, y);
        return pixels;
    };
    auto flat = [&](const QImage &shot) {
        const QList<QColor> pixels = face(shot);
        // Exact equality with the first pixel, so even a faint gradient fails.
        return std::all_of(pixels.begin(), pixels.end(),
                           [&](const QColor &c) { return c == pixels.first(); });
    };
    // Top edge against bottom edge: lighter on a raised button.
    auto raised = [&](const QImage &shot) {
        // Both points lie one pixel inside the edge, in the middle column.
        return qGray(shot.pixel(w / 2, 1)) > qGray(shot.pixel(w / 2, h - 2));
    };

    // The button is grabbed by itself, so coordinates count from its own corner and not from the
    // window's.
    const QImage normal = button->grab().toImage();
    QVERIFY(flat(normal));
    QCOMPARE(normal.pixelColor(4, 4), rgb);
    QVERIFY(raised(normal));
    QCOMPARE(nearestDistance(normal, text), 0);

    // setDown changes only the drawn state; no click is emitted, so the program's handlers don't
    // run.
    button->setDown(true);
    const QImage pressed = button->grab().toImage();
    QVERIFY(flat(pressed));
    QVERIFY(pressed.pixelColor(4, 4) != rgb);
    // The pressed face may be darker or lighter, but it must remain a shade of the same colour.
    QCOMPARE(pressed.pixelColor(4, 4).hue(), rgb.hue());
    QVERIFY(!raised(pressed));
    button->setDown(false);

    button->setEnabled(false);
    const QImage disabled = button->grab().toImage();
    QVERIFY(flat(disabled));
    // Disabling must not change the face at all; only the caption may fade.
    QCOMPARE(disabled.pixelColor(4, 4), rgb);
    QVERIFY(raised(disabled));
    // The caption is greyed: its colour shows nowhere.
    QVERIFY(nearestDistance(disabled, text) > 40);
}

void TestColours::uncolouredButtonsKeepTheStyle()
{
    WindowFixture f;
    QVERIFY(f.show());
    for (const char *name : {"BitBtn4", "BitBtn5", "Button5"}) {
        auto *button = f.widget<QPushButton>(name);
        // Each button is compared in both states, since a style draws a disabled caption
        // differently.
        for (bool enabled : {true, false}) {
            button->setEnabled(enabled);
            // Beside it, on the same background.
            QPushButton plain(button->text(), button->parentWidget());
            // State, font, palette and size are all copied, so a remaining difference can only
            // come from how the button itself is drawn. The plain button is destroyed at the end
            // of each pass, before its parent.
            plain.setEnabled(enabled);
            plain.setFont(button->font());
            plain.setPalette(button->palette());
            plain.resize(button->size());
            // Compares whole images, so a single differing pixel fails.
            QCOMPARE(button->grab().toImage(), plain.grab().toImage());
        }
    }
}

// Widgets need a full QApplication, which this macro creates.
QTEST_MAIN(TestColours)
#include "tst_colours.moc"
