// SPDX-FileCopyrightText: 2026-2027 Tivrel
// SPDX-License-Identifier: GPL-3.0-or-later
// The floor of the series clock: an empty window that, once clicked, counts
// 100 ticks of a precise 1000 ms timer and then opens a message box, as the
// program does at the end of a series.
#include "bare.h"

#include <QApplication>
#include <QMessageBox>
#include <QMouseEvent>
#include <QTimer>

namespace {
class ClockWindow : public QWidget
{
public:
    ClockWindow()
    {
        tick.setInterval(1000);
        tick.setTimerType(Qt::PreciseTimer);
        connect(&tick, &QTimer::timeout, this, [this] {
            if (++ticks != 100)
                return;
            tick.stop();
            QMessageBox box(QMessageBox::NoIcon, QStringLiteral("bare_clock"),
                            QStringLiteral("100 ticks"), QMessageBox::Ok, this);
            box.exec();
        });
    }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton && !tick.isActive() && ticks == 0)
            tick.start();
    }

private:
    QTimer tick;
    int ticks = 0;
};
} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    ClockWindow window;
    showLikeTheProgram(window);
    return app.exec();
}
