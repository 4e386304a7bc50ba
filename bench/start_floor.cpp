// SPDX-FileCopyrightText: 2026-2027 Tivrel
// SPDX-License-Identifier: GPL-3.0-or-later
// The floor of the start: the least Qt Widgets program that shows the
// program's entry screen in type. A window of the main window's shape with
// its menu bar, and the entry screen's twelve captions at their places in
// the faces the layout gives them, named here directly and found through the
// program's own fontconfig stand-ins. No pictures, no data, no translations.
#include "app/fonts.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMainWindow>
#include <QMenuBar>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>

namespace {
QFont face(const char *family, int pixels, bool bold = false, bool italic = false)
{
    QFont font(QString::fromLatin1(family));
    font.setPixelSize(pixels);
    font.setBold(bold);
    font.setItalic(italic);
    return font;
}

template <class W> W *place(QWidget *parent, QRect where, const QFont &font)
{
    auto *w = new W(parent);
    w->setGeometry(where);
    w->setFont(font);
    return w;
}

QLabel *caption(QWidget *parent, const QString &text, QRect where, const QFont &font)
{
    auto *label = place<QLabel>(parent, where, font);
    label->setText(text);
    return label;
}
} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    loadFontSubstitutes();

    QMainWindow window;
    window.setWindowTitle(QStringLiteral(" Calcul mental additions de base."));
    window.menuBar()->addMenu(QStringLiteral("Fichier"));
    window.menuBar()->addMenu(QStringLiteral("Information"));
    auto *client = new QWidget;
    window.setCentralWidget(client);

    // The twelve captions, all in sight: the play area's where the program
    // has them (it covers them with the entry panel at start, yet lays them
    // out and so loads their faces), and the entry panel's own.
    auto *area = new QWidget(client);
    area->setGeometry(33, 28, 804, 628);
    area->setAutoFillBackground(true);
    area->setPalette(QColor(0xdd, 0xdd, 0xff));
    caption(area, QStringLiteral("Tu es ?"), {24, 429, 64, 21}, face("Arial", 18, true, true));
    caption(
        area,
        QStringLiteral("Trouve le résultat de la somme en évitant de regarder sous les cartes ."),
        {44, 6, 626, 24}, face("Arial", 20));
    caption(area, QStringLiteral("NON"), {291, 358, 140, 75}, face("Times New Roman", 64));
    caption(area, QStringLiteral("0"), {467, 358, 33, 75}, face("Times New Roman", 64));
    caption(area, QStringLiteral("5+4+2"), {332, 51, 137, 56}, face("Arial", 48));
    auto *answer = place<QLineEdit>(area, {342, 475, 124, 61}, face("Geneva", 48));
    answer->setText(QStringLiteral("0"));
    answer->setAlignment(Qt::AlignCenter);
    answer->setEnabled(false);
    auto *check = place<QPushButton>(area, {340, 557, 124, 55}, face("UnBatang", 29, true));
    check->setText(QStringLiteral("Vérifier"));
    check->setEnabled(false);

    caption(area,
            QStringLiteral("Nombre de niveaux disponibles : 16.\n"
                           "Passage au niveau suivant : 10 points minimum."),
            {8, 579, 310, 42}, face("Ubuntu", 15));
    auto *who = place<QComboBox>(area, {40, 314, 296, 21}, face("Geneva", 14));
    who->setEditable(true);
    who->setEditText(QStringLiteral("Qui joue ?"));
    auto *start = place<QPushButton>(area, {92, 402, 183, 149}, face("Monaco", 48));
    start->setText(QStringLiteral("Jouer"));
    start->setEnabled(false);
    place<QPushButton>(area, {130, 199, 119, 30}, face("Futura", 24))
        ->setText(QStringLiteral("Inscrire"));
    auto *name = place<QLineEdit>(area, {45, 147, 292, 35}, face("Palatino", 24, false, true));
    name->setText(QStringLiteral("Inscrire nouveau joueur ici."));
    name->setAlignment(Qt::AlignLeft | Qt::AlignBottom);

    // And what the entry panel draws besides: its logo, from a picture built
    // in as the program's are, and the pupil's file's green list.
    auto *logo = new QLabel(area);
    logo->setGeometry(8, 5, 126, 129);
    logo->setPixmap(QPixmap(QStringLiteral(":/floor/logo.bmp")));
    auto *file = new QListView(area);
    file->setGeometry(384, 12, 415, 608);
    file->setStyleSheet(QStringLiteral("background: #d0ffcf"));

    window.resize(871, 685 + window.menuBar()->sizeHint().height());
    const QRect screen = window.screen()->availableGeometry();
    window.move(screen.center() - QPoint(window.width() / 2, window.height() / 2));
    window.show();
    return app.exec();
}
