// SPDX-FileCopyrightText: 2026-2027 Tivrel
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

// Everything a game remembers. The window reaches exactly one instance; the
// field names are the ones the handlers and the pupils' files speak of.
struct GameState
{
    qint32 niveau = 1; // current level, 1..16 in play (17 just after a win at 16)
    qint32 mini = 1;   // smallest problem number that may be drawn
    qint32 maxi = 9;   // draws are taken modulo maxi
    qint32 palier = 0; // 1: two cards, 2: three cards
    qint32 numero = 0; // current problem, 1-based entry of cartes
    qint32 deja1 = 0;  // the last four problem numbers, oldest first
    qint32 deja2 = 0;
    qint32 deja3 = 0;
    qint32 deja4 = 0;
    qint32 somme = 0;   // expected answer of the current problem
    qint32 regards = 0; // peeks under the covers during the current problem
    qint32 essais = 0;  // 1 once the current problem has been judged
    qint32 attente = 0; // pause ticks since the last verdict
    qint32 tictac = 0;  // free-running ticks mixed into every draw
    qint32 lespoints = 0;
    qint32 compteur = 0;               // seconds of the current series
    qint32 enregistre = 0;             // 1 once the current series has been recorded
    QString joueur;                    // current pupil; "null" while nobody is chosen
    quint32 couleurJauge = 0x00AA10AA; // $00BBGGRR: purple
    qint32 topNormal = 0;
    qint32 leftNormal = 0;
    qint32 widthNormal = 0;
    qint32 heightNormal = 0;
};
