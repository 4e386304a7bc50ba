// The floor of the latency figures: Qt Widgets doing the least that the
// program does at each input. A 240 x 240 picture swapped for another while
// the pointer is over it (a cover opening on its card); a one-line field
// echoing the keys typed into it (the answer field: same size, pixel size of
// its font, colours and centring); and Return in that field opening two such
// pictures and, in turn, writing the next number into a shown label (a right
// answer: the gauge's points) or showing two hidden labels (a wrong answer:
// "NON" and the sum); the Return after each puts things back. Prints where
// each lies on the screen, one line each: "picture", "field", "second",
// "verdict", "sum" and "score", then X Y WIDTH HEIGHT.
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

    // Return opens both pictures and then, in turn, counts a point or shows
    // "NON" and the sum, in the size and font of the program's; the next
    // Return closes and hides them again.
    Picture second(&window);
    second.setGeometry(500, 109, 240, 240);
    QFont big(QStringLiteral("Times New Roman"));
    big.setPixelSize(64);
    auto label = [&](const QString &text, const QRect &place, const QColor &colour) {
        auto *l = new QLabel(text, &window);
        l->setGeometry(place);
        l->setFont(big);
        QPalette palette = l->palette();
        palette.setColor(QPalette::WindowText, colour);
        l->setPalette(palette);
        return l;
    };
    QLabel *verdict = label(QStringLiteral("NON"), {291, 400, 140, 75}, Qt::red);
    QLabel *sum = label(QStringLiteral("7"), {467, 400, 70, 75}, Qt::green);
    QLabel *score = label(QStringLiteral("0"), {600, 500, 140, 75}, Qt::black);
    verdict->hide();
    sum->hide();
    int returns = 0;
    int points = 0;
    QObject::connect(&field, &QLineEdit::returnPressed, &window, [&] {
        const int step = returns++ % 4; // right, back, wrong, back
        picture.setOpen(step % 2 == 0);
        second.setOpen(step % 2 == 0);
        if (step == 0)
            score->setText(QString::number(++points));
        verdict->setVisible(step == 2);
        sum->setVisible(step == 2);
    });
    showLikeTheProgram(window);
    QTimer::singleShot(0, &window, [&] {
        printPlace("picture", &picture);
        printPlace("field", &field);
        printPlace("second", &second);
        printPlace("verdict", verdict);
        printPlace("sum", sum);
        printPlace("score", score);
        std::fflush(stdout);
    });
    return app.exec();
}
