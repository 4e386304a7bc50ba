// SPDX-FileCopyrightText: 2026-2027 Tivrel
// SPDX-License-Identifier: GPL-3.0-or-later
// Problems, covers and answers: what happens on the play screen between the
// start of a series and its end.
#include "window/tform1.h"

#include "engine/cartes.h"
#include "engine/draw.h"
#include "engine/rules.h"
#include "window/widgets.h"

namespace {
// Takes the pupil through one problem after another. proposer draws a problem and montrer lays out
// its cards, covers and sum; the pointer opens a cover while it is over it, and each entry counts
// as a peek. verifier judges the typed answer, keeps it for the record and starts Timer3, whose
// ticks measure a pause before proposer runs again. The shared state is in g, where essais marks
// the problem as already answered.
QString cardPicture(qint32 value)
{
    return QStringLiteral("PNG/") + QString::number(value);
}

const QColor answerWhite(0xFF, 0xFF, 0xFF);
const QColor answerPaleGreen(0xDD, 0xFF, 0xDD); // $00DDFFDD
} // namespace

void TForm1::proposer()
{
    // Hidden before montrer runs, because it writes the new sum into Label2, which a wrong answer
    // had left on screen.
    ui.Label3->hide();
    ui.Label2->hide();
    // tictac counts the periods of a 456 ms tick since the start. They are
    // read off the clock here, where a draw needs them, rather than counted
    // by a timer that would wake the program twice a second on every screen.
    g.tictac = qint32(services.uptimeMs() / tictacPeriod);
    g.numero = drawProblem(g, services.draw);
    pushHistory(g);
    montrer(g.numero);
    setFieldColor(ui.Edit1, answerWhite);
    ui.Edit1->setEnabled(true);
    ui.Edit1->setText(QString());
    ui.Edit1->setFocus();
    g.regards = 0;
    g.essais = 0;
    shownAt = services.uptimeMs();
}

// Fills the cards and closes their covers, then builds the written sum and its total together.
// With palier 2 the third card is added to both: cards 3, 4 and 5 give "3+4+5" and a somme of 12.
void TForm1::montrer(qint32 n)
{
    const Carte &c = carte(n);
    const qint32 x = c[0], y = c[1], z = c[2];
    ui.Image1->setPicture(cardPicture(x));
    ui.Image2->setPicture(cardPicture(y));
    leCache(QStringLiteral("plein"), ui.Image3);
    leCache(QStringLiteral("plein"), ui.Image4);
    ui.Label6->setCaption(QStringLiteral("%1+%2").arg(x).arg(y));
    setClientLeft(ui.Label6, 342);
    g.somme = x + y;
    if (g.palier == 2) {
        ui.Image6->setPicture(cardPicture(z));
        leCache(QStringLiteral("plein"), ui.Image7);
        ui.Label6->setCaption(ui.Label6->caption() + QStringLiteral("+") + QString::number(z));
        setClientLeft(ui.Label6, 332);
        g.somme = z + g.somme;
    }
    ui.Label2->setCaption(QString::number(g.somme));
}

void TForm1::nombreCartes(qint32 k)
{
    // Any other count leaves the layout as it is.
    if (k != 2 && k != 3)
        return;
    for (QWidget *w : {static_cast<QWidget *>(ui.Image1), static_cast<QWidget *>(ui.Image2),
                       static_cast<QWidget *>(ui.Image3), static_cast<QWidget *>(ui.Image4),
                       static_cast<QWidget *>(ui.Image6), static_cast<QWidget *>(ui.Image7)})
        setClientTop(w, 109);
    // Each cover gets the same left edge as its card (64 and 64, 500 and 500), so it lies exactly
    // over it. Change them in pairs.
    if (k == 2) {
        setClientLeft(ui.Image1, 64);
        setClientLeft(ui.Image2, 500);
        setClientLeft(ui.Image3, 64);
        setClientLeft(ui.Image4, 500);
        ui.Image6->hide();
        ui.Image7->hide();
    } else {
        setClientLeft(ui.Image1, 22);
        setClientLeft(ui.Image2, 282);
        setClientLeft(ui.Image3, 22);
        setClientLeft(ui.Image4, 282);
        setClientLeft(ui.Image6, 540);
        setClientLeft(ui.Image7, 540);
        ui.Image6->show();
        ui.Image7->show();
    }
}

void TForm1::Timer3Timer(QObject *)
{
    handle([&] {
        ++g.attente;
        // The test is for equality, so attente must be back at 0 before the timer starts; verifier
        // sees to that.
        if (g.attente == pauseTicks) {
            Timer3->stop();
            proposer();
            ui.Edit1->setEnabled(true);
        }
    });
}

void TForm1::leCache(const QString &s, TImage *k)
{
    // Any other name leaves the picture unchanged.
    if (s == u"vide")
        k->setPicture(QStringLiteral("PNG/vide"));
    else if (s == u"plein")
        k->setPicture(QStringLiteral("PNG/plein"));
}

void TForm1::Image3MouseEnter(QObject *)
{
    leCache(QStringLiteral("vide"), ui.Image3);
    // Going back to the same card counts again.
    ++g.regards;
}

void TForm1::Image3MouseLeave(QObject *)
{
    leCache(QStringLiteral("plein"), ui.Image3);
}

void TForm1::Image4MouseEnter(QObject *)
{
    leCache(QStringLiteral("vide"), ui.Image4);
    ++g.regards;
}

void TForm1::Image4MouseLeave(QObject *)
{
    leCache(QStringLiteral("plein"), ui.Image4);
}

void TForm1::Image7MouseEnter(QObject *)
{
    leCache(QStringLiteral("vide"), ui.Image7);
    ++g.regards;
}

void TForm1::Image7MouseLeave(QObject *)
{
    leCache(QStringLiteral("plein"), ui.Image7);
}

void TForm1::verifier()
{
    // Return or the button pressed again during the pause is ignored; otherwise one right answer
    // could score several times. proposer sets essais back to 0.
    if (g.essais != 0)
        return;
    // The answer is read before the covers open: a text that is not a
    // number must not show the cards without a peek being counted.
    const qint32 answer = toInteger(ui.Edit1->text());
    leCache(QStringLiteral("vide"), ui.Image3);
    leCache(QStringLiteral("vide"), ui.Image4);
    leCache(QStringLiteral("vide"), ui.Image7);
    if (answer == g.somme) {
        // With peekLimit peeks or more, a right answer earns no point but is still kept as right.
        if (g.regards < peekLimit) {
            ++g.lespoints;
            lescore(g.lespoints);
        }
        setFieldColor(ui.Edit1, answerWhite);
        g.attente = 0;
        Timer3->setInterval(100);
        Timer3->start();
        g.essais = 1;
        keepAnswer(true);
    } else {
        ui.Edit1->setEnabled(false);
        setFieldColor(ui.Edit1, answerPaleGreen);
        ui.Label3->show();
        ui.Label2->show();
        g.attente = 0;
        // The tick is 400 ms here against 100 ms after a right answer, so the correction stays up
        // four times as long.
        Timer3->setInterval(400);
        Timer3->start();
        g.essais = 1;
        keepAnswer(false);
    }
}

void TForm1::keepAnswer(bool right)
{
    // Must run before the next proposer, which replaces numero, regards and shownAt.
    answered.problems.append({g.numero, g.regards, right, services.uptimeMs() - shownAt});
}

void TForm1::Edit1KeyPress(QObject *, QChar &key)
{
    handle([&] {
        if (!answerKeyAllowed(key))
            key = QChar(0);
        // A refused key is already zero here, so Return reaches verifier only if answerKeyAllowed
        // accepts it. On an empty field it does nothing, while the button shows a message.
        if (key == QChar(13) && !ui.Edit1->text().isEmpty())
            verifier();
    });
}

void TForm1::BitBtn5Click(QObject *)
{
    handle([&] {
        if (!ui.Edit1->text().isEmpty())
            verifier();
        else
            services.dialogs->message(this, QStringLiteral("Tu n'as rien écrit"));
    });
}
