// SPDX-FileCopyrightText: 2026-2027 Tivrel
// SPDX-License-Identifier: GPL-3.0-or-later
// The program on a real desktop: the fonts the window asks for, Qt's own
// texts in French, and sharp pictures on a screen of twice the density.
#include "app/translations.h"
#include "fakes.h"
#include "window/widgets.h"

#include <QApplication>
#include <QFile>
#include <QFontInfo>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTranslator>

class TestDesktop : public QObject
{
    Q_OBJECT
private slots:
    void layoutFontsHaveMetricCompatibleFaces_data();
    void layoutFontsHaveMetricCompatibleFaces();
    void qtTextsAreFrench();
    void missingTranslationsChangeNothing();
    void denseScreenKeepsLayoutAndDotEdgesSharp();
    void denseScreenShowsDoubleResolutionPictures_data();
    void denseScreenShowsDoubleResolutionPictures();
    void gaugeIsDrawnAtDeviceRatio();
};

namespace {
constexpr qreal denseRatio = 2.0;
const QRgb black = qRgb(0, 0, 0);
const QRgb cardFace = qRgb(255, 252, 252);

QString qtTranslationFile()
{
    return QLibraryInfo::path(QLibraryInfo::TranslationsPath) + QStringLiteral("/qtbase_fr.qm");
}

// Menu and button texts without their shortcut marks and key names.
QString plainText(QString text)
{
    text = text.section(u'\t', 0, 0);
    text.remove(u'&');
    return text;
}

// The translators the loader left in the application, removed on the way out
// so that each test starts from Qt's English texts.
struct TranslatorsRemoved
{
    ~TranslatorsRemoved() { qDeleteAll(qApp->findChildren<QTranslator *>()); }
};
} // namespace

void TestDesktop::layoutFontsHaveMetricCompatibleFaces_data()
{
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("family");
    QTest::addColumn<int>("pixels");
    QTest::addColumn<QString>("face");

    auto row = [](const char *name, const char *label, const char *family, int pixels,
                  const char *face) {
        QTest::newRow(name) << QString(label) << QString(family) << pixels << QString(face);
    };
    // Liberation Sans and Serif have the advance widths of Arial and Times
    // New Roman, so captions keep the sizes the layout was made with.
    row("sum", "Label6", "Arial", 48, "Liberation Sans");
    row("instruction", "Label1", "Arial", 20, "Liberation Sans");
    row("pupil, bold italic", "Linfo1", "Arial", 18, "Liberation Sans");
    row("NON", "Label3", "Times New Roman", 64, "Liberation Serif");
    row("verdict", "Label4", "Times New Roman", 32, "Liberation Serif");
}

void TestDesktop::layoutFontsHaveMetricCompatibleFaces()
{
    QFETCH(QString, label);
    QFETCH(QString, family);
    QFETCH(int, pixels);
    QFETCH(QString, face);

    QFont plain(family);
    plain.setPixelSize(pixels);
    const QFontInfo plainInfo(plain);
    QCOMPARE(plainInfo.family(), face);
    QCOMPARE(plainInfo.pixelSize(), pixels);

    // The window's own label, as the layout set it up.
    WindowFixture f;
    f.uncoverPlayArea();
    const auto *widget = f.form().findChild<TLabel *>(label);
    QVERIFY(widget);
    QCOMPARE(widget->font().family(), family);
    const QFontInfo shown(widget->font());
    QCOMPARE(shown.family(), face);
    QCOMPARE(shown.pixelSize(), pixels);
    QCOMPARE(shown.bold(), widget->font().bold());
    QCOMPARE(shown.italic(), widget->font().italic());
}

void TestDesktop::qtTextsAreFrench()
{
    if (!QFile::exists(qtTranslationFile()))
        QSKIP("Qt's French translations (qt6-translations-l10n) are not installed");
    TranslatorsRemoved cleanup;
    QVERIFY(installQtFrenchTranslations(*qApp));

    QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Annuler"));

    QMessageBox box(QMessageBox::Question, QStringLiteral("Calcul mental"),
                    QStringLiteral("Quitter ?"), QMessageBox::Yes | QMessageBox::No);
    QCOMPARE(plainText(box.button(QMessageBox::Yes)->text()), QStringLiteral("Oui"));
    QCOMPARE(plainText(box.button(QMessageBox::No)->text()), QStringLiteral("Non"));

    QLineEdit field;
    std::unique_ptr<QMenu> menu(field.createStandardContextMenu());
    QStringList entries;
    for (const QAction *action : menu->actions()) {
        if (!action->isSeparator())
            entries.append(plainText(action->text()));
    }
    for (const char *entry : {"Couper", "Copier", "Coller", "Supprimer", "Tout sélectionner"})
        QVERIFY2(entries.contains(QString::fromUtf8(entry)), qPrintable(entries.join(u'|')));
}

void TestDesktop::missingTranslationsChangeNothing()
{
    TranslatorsRemoved cleanup;
    QTemporaryDir empty;
    QVERIFY(!installQtFrenchTranslations(*qApp, empty.path()));
    QVERIFY(qApp->findChildren<QTranslator *>().isEmpty());
    QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Cancel"));
    QMessageBox box(QMessageBox::Question, QStringLiteral("Calcul mental"),
                    QStringLiteral("Quitter ?"), QMessageBox::Yes | QMessageBox::No);
    QCOMPARE(plainText(box.button(QMessageBox::Yes)->text()), QStringLiteral("Yes"));
}

void TestDesktop::denseScreenKeepsLayoutAndDotEdgesSharp()
{
    WindowFixture f;
    TForm1 &form = f.form();
    auto &ui = form.components();
    // The play area lies beneath the entry screen until a series starts.
    ui.Entree->hide();
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QCOMPARE(form.devicePixelRatioF(), denseRatio);

    // Logical pixels are the layout's, whatever the density.
    QCOMPARE(form.Width(), 871);
    QCOMPARE(form.Height(), 685);
    QCOMPARE(QRect(clientPos(ui.Image1), ui.Image1->size()), QRect(22, 110, 240, 240));
    QCOMPARE(QRect(clientPos(ui.Commencer), ui.Commencer->size()), QRect(282, 329, 240, 128));
    QCOMPARE(QRect(clientPos(ui.gauge), ui.gauge->size()), QRect(96, 9, 184, 90));

    const QPixmap shot = form.grab();
    QCOMPARE(shot.devicePixelRatio(), denseRatio);
    QCOMPARE(shot.deviceIndependentSize().toSize(), form.size());
    const QImage image = shot.toImage().convertToFormat(QImage::Format_RGB32);

    // The top-left dot of card "5", centred at (60, 60) on the card: going
    // left from the centre, black gives way to the face within two device
    // pixels.
    const QPoint centre = ui.Image1->mapTo(&form, QPoint(60, 60)) * denseRatio;
    QCOMPARE(image.pixel(centre), black);
    int x = centre.x();
    while (x > centre.x() - 80 && image.pixel(x, centre.y()) == black)
        --x;
    const int lastBlack = x + 1;
    while (x > centre.x() - 80 && image.pixel(x, centre.y()) != cardFace)
        --x;
    QCOMPARE(image.pixel(x, centre.y()), cardFace);
    const int blended = lastBlack - x - 1;
    QVERIFY2(blended >= 0 && blended <= 2, qPrintable(QString::number(blended)));
    // And the whole dot with the face around it is the double-resolution
    // picture itself, device pixel for picture pixel.
    const QImage card = QImage(QStringLiteral(":/PNG/5@2x")).convertToFormat(QImage::Format_RGB32);
    const QPoint cardOrigin = ui.Image1->mapTo(&form, QPoint(0, 0)) * denseRatio;
    for (int cy = 60; cy < 180; ++cy) {
        for (int cx = 60; cx < 180; ++cx) {
            if (image.pixel(cardOrigin + QPoint(cx, cy)) != card.pixel(cx, cy))
                QFAIL(qPrintable(QStringLiteral("card pixel (%1, %2) differs").arg(cx).arg(cy)));
        }
    }
}

void TestDesktop::denseScreenShowsDoubleResolutionPictures_data()
{
    QTest::addColumn<QString>("component");
    QTest::addColumn<QString>("shows"); // empty: the picture of the layout
    QTest::addColumn<QString>("picture");

    auto row = [](const char *name, const char *component, const char *shows, const char *picture) {
        QTest::newRow(name) << QString(component) << QString(shows) << QString(picture);
    };
    row("first card", "Image1", "", ":/PNG/5@2x");
    row("second card", "Image2", "", ":/PNG/4@2x");
    row("third card", "Image6", "", ":/PNG/2@2x");
    // The closed cover has an edge between its frame and its centre, which
    // must not blur.
    row("closed cover", "Image4", "PNG/plein", ":/PNG/plein@2x");
    row("start picture", "Commencer", "", ":/layout/commencer@2x");
    // Three rows shorter than its component.
    row("publisher logo", "Image5", "", ":/layout/logo@2x");
}

void TestDesktop::denseScreenShowsDoubleResolutionPictures()
{
    QFETCH(QString, component);
    QFETCH(QString, shows);
    QFETCH(QString, picture);

    WindowFixture f;
    auto *widget = f.form().findChild<TImage *>(component);
    QVERIFY(widget);
    if (!shows.isEmpty())
        widget->setPicture(shows);
    const QImage expected = QImage(picture).convertToFormat(QImage::Format_ARGB32);
    QVERIFY(!expected.isNull());
    QCOMPARE(expected.size(), QImage(picture.chopped(3)).size() * denseRatio);

    const QPixmap shot = widget->grab();
    QCOMPARE(shot.devicePixelRatio(), denseRatio);
    const QImage image = shot.toImage().convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(image.size(), widget->size() * denseRatio);
    // Every opaque pixel of the picture shows unchanged, one device pixel
    // for one picture pixel: nothing is stretched or smoothed.
    qsizetype opaque = 0;
    for (int y = 0; y < expected.height(); ++y) {
        for (int x = 0; x < expected.width(); ++x) {
            const QRgb want = expected.pixel(x, y);
            if (qAlpha(want) != 255)
                continue;
            ++opaque;
            if (image.pixel(x, y) != want)
                QFAIL(qPrintable(QStringLiteral("device pixel (%1, %2) is %3, not %4")
                                     .arg(x)
                                     .arg(y)
                                     .arg(QColor(image.pixel(x, y)).name(), QColor(want).name())));
        }
    }
    QVERIFY(opaque > 0);
}

void TestDesktop::gaugeIsDrawnAtDeviceRatio()
{
    WindowFixture f;
    TForm1 &form = f.form();
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.lescore(7);

    const QImage &gauge = form.components().gauge->image();
    QCOMPARE(gauge.devicePixelRatio(), denseRatio);
    QCOMPARE(gauge.size(), QSize(184, 90) * denseRatio);
    // The frame is 3 logical pixels of green: exactly 6 device pixels, then
    // the box's own colour with no blended pixel between them.
    const int row = gauge.height() / 4;
    const QRgb frame = qRgb(0, 128, 0);
    for (int x = 0; x < 6; ++x)
        QCOMPARE(gauge.pixel(x, row), frame);
    QVERIFY(gauge.pixel(6, row) != frame);
    QCOMPARE(gauge.pixel(6, row), gauge.pixel(7, row));
}

int main(int argc, char *argv[])
{
    // The whole suite runs as on a screen of twice the density; the font and
    // translation checks do not depend on it.
    qputenv("QT_SCALE_FACTOR", "2");
    QApplication app(argc, argv);
    TestDesktop test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_desktop.moc"
