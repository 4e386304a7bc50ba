// SPDX-FileCopyrightText: 2026-2027 Tivrel
// SPDX-License-Identifier: GPL-3.0-or-later
// The faces the window gets for the fonts its layout names, with the font
// stand-ins loaded as the program loads them, and every caption of the
// layout measured in those faces against the room its control gives it.
#include "app/fonts.h"
#include "fakes.h"
#include "window/widgets.h"

#include <QApplication>
#include <QComboBox>
#include <QFontInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QStyleOptionFrame>
#include <QTest>

class TestFonts : public QObject
{
    Q_OBJECT
private slots:
    void layoutFontsGetTheirFaces_data();
    void layoutFontsGetTheirFaces();
    void captionsFitTheirControls_data();
    void captionsFitTheirControls();
};

namespace {
// Where a line edit draws its text: its contents less the text margins and
// the two pixels it keeps free on either side; the text is clipped to them.
QRect textRoom(const QLineEdit *edit)
{
    QStyleOptionFrame option;
    option.initFrom(edit);
    option.rect = edit->rect();
    option.lineWidth = edit->hasFrame()
                           ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit)
                           : 0;
    return edit->style()
        ->subElementRect(QStyle::SE_LineEditContents, &option, edit)
        .marginsRemoved(edit->textMargins())
        .adjusted(2, 0, -2, 0);
}

QRect textRoom(const QPushButton *button)
{
    QStyleOptionButton option;
    option.initFrom(button);
    option.rect = button->rect();
    option.text = button->text();
    return button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
}

// The ink of one line of text placed in a room as buttons and line edits
// place it: the line's height centred, or on the room's lower edge less the
// one pixel that line edits keep free there, and the letters on its baseline.
QRect inkIn(const QFontMetrics &metrics, const QString &text, const QRect &room,
            Qt::Alignment vertical = Qt::AlignVCenter)
{
    const int top = vertical == Qt::AlignBottom
                        ? room.bottom() + 1 - metrics.height() - 1
                        : room.top() + (room.height() - metrics.height() + 1) / 2;
    const int left = room.left() + (room.width() - metrics.horizontalAdvance(text)) / 2;
    return metrics.tightBoundingRect(text).translated(left, top + metrics.ascent());
}
} // namespace

void TestFonts::layoutFontsGetTheirFaces_data()
{
    QTest::addColumn<QString>("face");
    // Look-alikes that Debian ships, for fonts of another desktop.
    QTest::newRow("Edit1") << "DejaVu Sans";        // Geneva
    QTest::newRow("ComboBox1") << "DejaVu Sans";    // Geneva
    QTest::newRow("Button5") << "BetecknaGS";       // Futura
    QTest::newRow("BitBtn1") << "DejaVu Sans Mono"; // Monaco
    QTest::newRow("BitBtn2") << "Oxygen-Sans";      // Ubuntu
    QTest::newRow("Label5") << "Oxygen-Sans";       // Ubuntu
    // UnBatang itself, and the face of Palatino's widths.
    QTest::newRow("BitBtn5") << "UnBatang";
    QTest::newRow("Edit2") << "P052";
}

void TestFonts::layoutFontsGetTheirFaces()
{
    QFETCH(QString, face);
    WindowFixture f;
    f.uncoverPlayArea();
    const auto *widget =
        f.form().findChild<QWidget *>(QString::fromLatin1(QTest::currentDataTag()));
    QVERIFY(widget);
    const QFontInfo shown(widget->font());
    // Without the foundry that tells two copies of a face apart.
    QCOMPARE(shown.family().section(QStringLiteral(" ["), 0, 0), face);
    QCOMPARE(shown.pixelSize(), widget->font().pixelSize());
    QCOMPARE(shown.bold(), widget->font().bold());
    QCOMPARE(shown.italic(), widget->font().italic());
}

void TestFonts::captionsFitTheirControls_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QSize>("room"); // labels only: the layout's size for the caption

    auto row = [](const char *component, const QString &text, QSize room = {}) {
        QTest::newRow(component) << text << room;
    };
    row("Edit1", QStringLiteral("888"));
    row("Edit2", QStringLiteral("Inscrire nouveau joueur ici."));
    row("ComboBox1", QStringLiteral("Qui joue ?"));
    row("Button5", QStringLiteral("Inscrire"));
    row("BitBtn1", QStringLiteral("Jouer"));
    row("BitBtn5", QStringLiteral("Vérifier"));
    row("BitBtn2", QStringLiteral("Continuer"));
    row("BitBtn3", QStringLiteral("Autre joueur"));
    row("BitBtn4", QStringLiteral("Quitter"));
    row("Label1",
        QStringLiteral("Trouve le résultat de la somme en évitant de regarder sous les cartes ."),
        {626, 24});
    row("Linfo1", QStringLiteral("Tu es ?"), {64, 21});
    row("Label3", QStringLiteral("NON"), {140, 75});
    row("Label2", QStringLiteral("0"), {33, 75});
    row("Label6", QStringLiteral("5+4+2"), {137, 56});
    row("Label5", QStringLiteral("Nombre de niveaux disponibles : 16  "), {269, 21});
}

void TestFonts::captionsFitTheirControls()
{
    QFETCH(QString, text);
    QFETCH(QSize, room);
    WindowFixture f;
    QVERIFY(f.show());
    f.uncoverPlayArea();
    auto *widget = f.form().findChild<QWidget *>(QString::fromLatin1(QTest::currentDataTag()));
    QVERIFY(widget);
    const QFontMetrics metrics(widget->font());
    const QString face = QFontInfo(widget->font()).family();
    auto report = [&](const QRect &needed, const QRect &given) {
        return qPrintable(QStringLiteral("\"%1\" in %2 needs %3 x %4 pixels at (%5, %6); the "
                                         "control gives %7 x %8 at (%9, %10)")
                              .arg(text, face)
                              .arg(needed.width())
                              .arg(needed.height())
                              .arg(needed.x())
                              .arg(needed.y())
                              .arg(given.width())
                              .arg(given.height())
                              .arg(given.x())
                              .arg(given.y()));
    };

    if (auto *label = qobject_cast<TLabel *>(widget)) {
        // A label takes the size of its caption: the layout gave it room for
        // the caption in the fonts it was made with.
        label->setCaption(text);
        QVERIFY2(label->width() <= room.width() && label->height() <= room.height(),
                 report(label->rect(), QRect(QPoint(), room)));
        return;
    }
    QRect given;
    Qt::Alignment vertical = Qt::AlignVCenter;
    int advance = metrics.horizontalAdvance(text);
    if (auto *button = qobject_cast<QPushButton *>(widget)) {
        QCOMPARE(button->text(), text);
        given = textRoom(button);
    } else {
        auto *combo = qobject_cast<QComboBox *>(widget);
        auto *edit = combo ? combo->lineEdit() : qobject_cast<QLineEdit *>(widget);
        QVERIFY(edit);
        given = textRoom(edit);
        vertical = edit->alignment() & Qt::AlignVertical_Mask;
        advance += 1; // the caret after the last letter
    }
    const QRect ink = inkIn(metrics, text, given, vertical);
    QVERIFY2(advance <= given.width() && given.contains(ink), report(ink, given));
}

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    if (!loadFontSubstitutes())
        qFatal("the font stand-ins were not loaded");
    TestFonts test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_fonts.moc"
