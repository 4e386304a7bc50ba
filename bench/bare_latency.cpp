// The floor of the latency figures: Qt Widgets doing the least that the
// program does at each input. A 240 x 240 picture swapped for another while
// the pointer is over it (a cover opening on its card); a one-line field
// echoing the keys typed into it (the answer field: same size, pixel size of
// its font, colours and centring); and Return in that field opening two such
// pictures and showing a hidden label (an answer opening the covers and
// showing "NON"). Prints where each lies on the screen, one line each:
// "picture", "field", "second" and "verdict", then X Y WIDTH HEIGHT.
#include "bare.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QTimer>

#include <cstdio>

namespace {
QPixmap filled(const QColor &colour)
{
    QPixmap pixmap(240, 240);
    pixmap.fill(colour);
    return pixmap;
}

// Paints one of two pictures, the second while the pointer is over it.
class Picture : public QWidget
{
public:
    explicit Picture(QWidget *parent)
        : QWidget(parent), closed(filled(QColor(226, 255, 0))), open(filled(QColor(255, 252, 252)))
    {
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

    void setOpen(bool opened) { display(opened ? open : closed); }

protected:
    void enterEvent(QEnterEvent *) override { setOpen(true); }
    void leaveEvent(QEvent *) override { setOpen(false); }
    void paintEvent(QPaintEvent *) override { QPainter(this).drawPixmap(0, 0, *shown); }

private:
    void display(const QPixmap &picture)
    {
        shown = &picture;
        update();
    }
    QPixmap closed, open;
    const QPixmap *shown = &closed;
};

void printPlace(const char *name, const QWidget *w)
{
    const QPoint at = w->mapToGlobal(QPoint(0, 0));
    std::printf("%s %d %d %d %d\n", name, at.x(), at.y(), w->width(), w->height());
}
} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QWidget window;
    Picture picture(&window);
    picture.setGeometry(64, 109, 240, 240);

    QLineEdit field(&window);
    field.setGeometry(400, 500, 124, 61);
    field.setMaxLength(3);
    field.setAlignment(Qt::AlignCenter);
    QFont font = field.font();
    font.setPixelSize(48);
    field.setFont(font);
    QPalette palette = field.palette();
    palette.setColor(QPalette::Text, Qt::blue);
    palette.setColor(QPalette::Base, Qt::white);
    field.setPalette(palette);
    field.setFocus();

    // Return opens both pictures and shows the label, in the size and font of
    // "NON"; the next Return closes and hides them again.
    Picture second(&window);
    second.setGeometry(500, 109, 240, 240);
    QLabel verdict(QStringLiteral("NON"), &window);
    verdict.setGeometry(291, 400, 140, 75);
    QFont big(QStringLiteral("Times New Roman"));
    big.setPixelSize(64);
    verdict.setFont(big);
    QPalette red = verdict.palette();
    red.setColor(QPalette::WindowText, Qt::red);
    verdict.setPalette(red);
    verdict.hide();
    QObject::connect(&field, &QLineEdit::returnPressed, &window, [&] {
        const bool answered = verdict.isHidden();
        picture.setOpen(answered);
        second.setOpen(answered);
        verdict.setVisible(answered);
    });
    showLikeTheProgram(window);
    QTimer::singleShot(0, &window, [&] {
        printPlace("picture", &picture);
        printPlace("field", &field);
        printPlace("second", &second);
        printPlace("verdict", &verdict);
        std::fflush(stdout);
    });
    return app.exec();
}
