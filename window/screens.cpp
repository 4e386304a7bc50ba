// SPDX-FileCopyrightText: 2026-2027 Tivrel
// SPDX-License-Identifier: GPL-3.0-or-later
// Setting up and ending a series, the end panel and the menu commands.
#include "window/tform1.h"

#include "engine/cartes.h"
#include "engine/rules.h"
#include "players/results.h"
#include "window/widgets.h"

#include <QScreen>

namespace {
// Shown by "A propos ...".
const QString aboutAuthor = QStringLiteral("l'équipe Calcul mental de Tivrel");
const QString aboutContact = QStringLiteral("calcul-mental@tivrel.example.org");
} // namespace

void TForm1::leniveau()
{
    settleLevel(g);
    reinitialiser();
}

void TForm1::jouer()
{
    // A pupil whose file did not load in full is not played: the series
    // would be played at another pupil's level.
    if (recording.loadFailed())
        return;
    // A series owed from before stays owed: it goes into its file at the
    // next recording, ahead of this one.
    recording.newSeries();
    Timer2->stop();
    leniveau();
    ui.Commencer->show();
    ui.Entree->hide();
    ui.BitBtn1->setEnabled(false);
    g.enregistre = 0;
}

void TForm1::reinitialiser()
{
    setWindowTitle(QStringLiteral(" Trouver le résultat d'une somme.") + whoPlaysWhere());
    ui.Linfo1->setCaption(whoPlaysWhere());
    g.lespoints = 0;
    g.compteur = 0;
    gaugeProgress(0);
    lescore(0);
    if (g.palier == 1)
        nombreCartes(2);
    else if (g.palier == 2)
        nombreCartes(3);
    answered.problems.clear();
}

void TForm1::CommencerClick(QObject *)
{
    handle([&] {
        ui.Commencer->hide();
        g.enregistre = 0;
        ui.BitBtn5->setEnabled(true);
        Timer2->start();
        Timer3->stop();
        proposer();
    });
}

void TForm1::Timer2Timer(QObject *)
{
    handle([&] {
        ++g.compteur;
        gaugeProgress(g.compteur);
        lescore(g.lespoints);
        if (g.compteur != seriesLength)
            return;
        Timer2->stop();
        Timer3->stop();
        ui.Edit1->setEnabled(false);
        ui.BitBtn5->setEnabled(false);
        services.dialogs->seriesEnd(this);
        ui.Fini->show();
        const Levels levels = leaveSeries(Leaving::End);
        // The verdict is this series' whatever its recording does: it is
        // shown before the recording, which may fail. Once recorded, it
        // names the level stored, which another window may have raised.
        const auto verdict = [&] {
            ui.Label4->setCaption(verdictCaption(levels.niveau > levels.played, g.niveau));
            setClientLeft(ui.Label4, (ui.Fini->width() - ui.Label4->width()) / 2);
        };
        verdict();
        recordSeries(levels);
        verdict();
    });
}

Levels TForm1::leaveSeries(Leaving how)
{
    const Levels levels = recording.leave(how, g.niveau, g.lespoints, g.enregistre == 1);
    g.niveau = levels.niveau;
    return levels;
}

void TForm1::recordSeries(const Levels &levels)
{
    const QDate today = services.today();
    answered.date = today;
    answered.level = levels.played;
    enregistrer(g.joueur, players::resultLine(today, levels.played, g.lespoints));
}

void TForm1::MenuItem5Click(QObject *)
{
    handle([&] {
        if (g.niveau > 1) {
            const Levels levels = leaveSeries(Leaving::PreviousLevel);
            ui.Edit1->setEnabled(false);
            ui.BitBtn5->setEnabled(false);
            // The pause after an answer ends with the series it belonged to;
            // left running, it would bring a problem onto the start screen.
            Timer3->stop();
            recordSeries(levels);
            jouer();
        }
        ui.Fini->hide();
    });
}

void TForm1::BitBtn2Click(QObject *)
{
    handle([&] {
        ui.Fini->hide();
        jouer();
    });
}

void TForm1::BitBtn3Click(QObject *)
{
    ui.Fini->hide();
    ui.Entree->show();
    ui.Edit1->setEnabled(false);
}

void TForm1::quit(const std::function<void()> &recordFirst)
{
    if (handle(recordFirst) && !recording.owes())
        services.terminate(0);
}

void TForm1::BitBtn4Click(QObject *)
{
    // A series whose recording failed is not left behind without a word:
    // trying it once more reports the failure, from which the user goes on
    // or ends the program.
    quit([&] {
        if (recording.owes())
            recordSeries(leaveSeries(Leaving::Closing));
    });
}

void TForm1::MenuItem6Click(QObject *)
{
    handle([&] {
        Timer2->stop();
        Timer3->stop();
        ui.Edit1->setEnabled(false);
        ui.BitBtn5->setEnabled(false);
        recordSeries(leaveSeries(Leaving::OtherPlayer));
        ui.Fini->hide();
        ui.Entree->show();
        ui.Edit1->setEnabled(false);
        ui.Commencer->hide();
    });
}

void TForm1::MenuItem9Click(QObject *)
{
    setWidth(g.widthNormal);
    setHeight(g.heightNormal);
    setTop(g.topNormal);
    setLeft(g.leftNormal);
}

void TForm1::MenuItem8Click(QObject *)
{
    // The whole window, menu bar included, takes the screen.
    const QSize size = screen()->geometry().size();
    resize(size);
    setTop(0);
    setLeft(0);
}

void TForm1::MenuItem4Click(QObject *)
{
    quit([&] { recordSeries(leaveSeries(Leaving::Closing)); });
}

void TForm1::MenuItem2Click(QObject *)
{
    services.dialogs->message(this, QStringLiteral("Ce logiciel vous est proposé par ") +
                                        aboutAuthor + QStringLiteral("\n\r") + aboutContact);
}
