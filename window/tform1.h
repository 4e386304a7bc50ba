// SPDX-FileCopyrightText: 2026-2027 Tivrel
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/gamestate.h"
#include "players/detail.h"
#include "players/recording.h"
#include "players/store.h"
#include "ui_tform1.h"
#include "window/services.h"

#include <QMainWindow>
#include <QTimer>

class TImage;

// The one window of the program. Its public methods are the event handlers
// and the game operations, each running its steps in a fixed order; the rules
// themselves live in the engine and players libraries.
class TForm1 : public QMainWindow
{
    Q_OBJECT
public:
    TForm1(GameState &state, Services services, QWidget *parent = nullptr);
    ~TForm1() override;

    GameState &state() { return g; }
    Ui::TForm1 &components() { return ui; }

    // Window bounds: Top and Left of the window, Width and Height of its
    // client area (the menu bar, where the desktop shows it inside the
    // window, sits above the client area).
    int Top() const { return y(); }
    int Left() const { return x(); }
    int Width() const;
    int Height() const;
    void setWidth(int w);
    void setHeight(int h);
    void setTop(int top);
    void setLeft(int left);

    // Start and end of the window.
    void FormCreate(QObject *sender = nullptr);
    void FormClose(QObject *sender = nullptr);

    // Levels and problems.
    void leniveau();
    void proposer();
    void montrer(qint32 n);
    void nombreCartes(qint32 k);
    void Timer3Timer(QObject *sender = nullptr);

    // Covers.
    void leCache(const QString &s, TImage *k);
    void Image3MouseEnter(QObject *sender = nullptr);
    void Image3MouseLeave(QObject *sender = nullptr);
    void Image4MouseEnter(QObject *sender = nullptr);
    void Image4MouseLeave(QObject *sender = nullptr);
    void Image7MouseEnter(QObject *sender = nullptr);
    void Image7MouseLeave(QObject *sender = nullptr);

    // Score gauge.
    void gaugeProgress(qint32 n);
    void lescore(qint32 p);

    // Answers.
    void verifier();
    void Edit1KeyPress(QObject *sender, QChar &key);
    void BitBtn5Click(QObject *sender = nullptr);

    // Series end and level change.
    void Timer2Timer(QObject *sender = nullptr);
    void MenuItem5Click(QObject *sender = nullptr);

    // Pupils' files.
    void inscrit(const QString &name, const QString &levelText, const QString &directory);
    void enregistrer(const QString &name, const QByteArray &line);
    void chargeinfos();

    // Pupil list and registration.
    void Toutdebut();
    void Button5Click(QObject *sender = nullptr);
    void Edit2DblClick(QObject *sender = nullptr);
    void ComboBox1Change(QObject *sender = nullptr);
    void BitBtn1Click(QObject *sender = nullptr);

    // Screens and menu commands.
    void jouer();
    void reinitialiser();
    void CommencerClick(QObject *sender = nullptr);
    void BitBtn2Click(QObject *sender = nullptr);
    void BitBtn3Click(QObject *sender = nullptr);
    void BitBtn4Click(QObject *sender = nullptr);
    void MenuItem6Click(QObject *sender = nullptr);
    void MenuItem9Click(QObject *sender = nullptr);
    void MenuItem8Click(QObject *sender = nullptr);
    void MenuItem4Click(QObject *sender = nullptr);
    void MenuItem2Click(QObject *sender = nullptr);

    QTimer *Timer2;
    QTimer *Timer3;

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Runs a handler's body; a failure that escapes it goes to the error
    // report, from which the user goes on or ends the program. False when
    // the user ended it.
    template <class Body> bool handle(Body &&body);
    // Ends the program from "Quitter", the owed series recorded first; a
    // report on the way is shown. Only a series still owed keeps the program
    // open, when the user goes on from its report.
    void quit(const std::function<void()> &recordFirst);
    void wireEvents();
    QString dataDirectory() const;
    // Every way out of a series in play runs through these two, in this
    // order: the level the game's rule leaves is held from then on, and
    // the series goes to its pupil's file with a result line that names
    // the level played. Some handlers have steps of their own between them.
    Levels leaveSeries(Leaving how);
    void recordSeries(const Levels &levels);
    // " Tu es Léa et tu joues au niveau 3.": the end of the window's title
    // and the line under the cards.
    QString whoPlaysWhere() const;
    // Keeps what the problem just checked was, for the series' detail.
    void keepAnswer(bool right);

    GameState &g;
    Services services;
    Ui::TForm1 ui;
    // The play area's widgets, until the entry panel first leaves them and
    // they are given their layout's fonts.
    QWidgetList facesLater;
    QImage gaugeBitmap;
    // Which pupil a series is for, which levels it records, and the series
    // owed since their recording failed.
    players::Recording recording;
    // Tells the teacher's window that the pupil loaded here is playing; a
    // series owed keeps it for its own pupil.
    std::shared_ptr<const players::PupilInUse> inUse;
    // The problems answered in the series in play, and when the one on
    // screen was shown (the window's uptime).
    players::SeriesDetail answered;
    qint64 shownAt = 0;
};

#include "engine/errors.h"

// Reports a failure that escaped a handler and, if the user asks for it,
// ends the program; false then.
bool reportFailure(TForm1 *form, Dialogs *dialogs, const std::function<void(int)> &terminate,
                   const QString &message);

template <class Body> bool TForm1::handle(Body &&body)
{
    try {
        body();
    } catch (const AppError &e) {
        return reportFailure(this, services.dialogs, services.terminate, e.message());
    } catch (const std::exception &e) {
        return reportFailure(this, services.dialogs, services.terminate,
                             QString::fromLocal8Bit(e.what()));
    }
    return true;
}
