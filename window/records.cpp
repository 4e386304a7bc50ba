// SPDX-FileCopyrightText: 2026-2027 Tivrel
// SPDX-License-Identifier: GPL-3.0-or-later
// The pupils' files and the entry screen: registration, the pupil list,
// loading a pupil and recording a series.
#include "window/tform1.h"

#include "players/home.h"
#include "players/store.h"
#include "window/widgets.h"

#include <QFileInfo>
#include <QSignalBlocker>

namespace {
const QString whoPlays = QStringLiteral("Qui joue ?");
}

void TForm1::inscrit(const QString &name, const QString &levelText, const QString &directory)
{
    players::PupilStore(directory).create(
        name, {players::levelHeading, levelText.toUtf8(), players::resultsHeading});
}

void TForm1::enregistrer(const QString &name, const QByteArray &line)
{
    const QString dir = dataDirectory();
    // The series is taken as it stands at its first recording. When that
    // fails, it keeps its pupil, level and result line for the next try,
    // whoever is chosen and whatever level is held by then.
    recording.take(dir, name, g.niveau, g.lespoints, g.enregistre == 1, line, inUse,
                   answered.problems.isEmpty() ? QByteArray() : players::detailLine(answered));
    if (recording.owes()) {
        // The earlier lines come from the file itself, not from the list on
        // screen, which may show another pupil by now.
        QStringList report = recording.write(dir);
        // Marked before the reload, so that a failing reload cannot lead to
        // the same series being written twice.
        g.enregistre = 1;
        // The series given up are reported even when the reload fails.
        try {
            chargeinfos();
        } catch (const AppError &e) {
            if (report.isEmpty())
                throw;
            report.append(e.message());
        }
        if (!report.isEmpty())
            throw FileError(report.join(u'\n'));
    }
    g.enregistre = 1;
}

void TForm1::chargeinfos()
{
    ui.ListBox1->clear();
    g.joueur = ui.ComboBox1->currentText();
    // Until the whole file is read, this pupil can be neither played nor
    // recorded; "Jouer" keeps its state but does nothing for them.
    recording.loading(g.joueur);
    // The pupil loaded until now is let go once this one is held: reloading
    // the same pupil after a recording leaves the teacher's care no moment.
    const auto previous = std::exchange(inUse, nullptr);
    const players::PupilStore store(dataDirectory());
    if (!store.holds(g.joueur)) {
        recording.loaded(std::nullopt, g.niveau);
        ui.Entree->setCaption(QString());
        return;
    }
    // Held before the file is read: a change by the teacher's care is then
    // either whole in what is read, or waited for.
    auto held = std::make_shared<const players::PupilInUse>(store.directory(), g.joueur);
    players::PupilRead file = store.read(g.joueur);
    g.niveau = file.level();
    recording.loaded(file.identity, g.niveau, file.lines.from(players::firstResultLine));
    ui.ListBox1->setLines(std::move(file.lines));
    inUse = std::move(held);
    ui.BitBtn1->setEnabled(true);
    setWindowTitle(QStringLiteral(" Calcul mental additions de base.") + whoPlaysWhere());
}

void TForm1::Toutdebut()
{
    // A home that does not exist is reported once the list is built (empty).
    std::optional<FileError> noHome;
    try {
        players::makeDataDirectory(services.home());
    } catch (const FileError &e) {
        noHome = e;
    }
    const QString dir = dataDirectory();
    const QSignalBlocker quiet(ui.ComboBox1);
    ui.ComboBox1->clear();
    players::DirectoryListing listing = players::PupilStore(dir).list();
    for (const QString &name : listing.directories)
        ui.ListBox2->addItem(name);
    players::sortNames(listing.pupils);
    ui.ComboBox1->addItems(listing.pupils);
    ui.ComboBox1->setCurrentIndex(-1);
    ui.ComboBox1->setEditText(whoPlays);
    if (noHome)
        throw *noHome;
}

void TForm1::Button5Click(QObject *)
{
    handle([&] {
        const QString dir = dataDirectory();
        const QString name = ui.Edit2->text();
        if (players::PupilStore(dir).refusal(name) != players::Refusal::None) {
            ui.Entree->setCaption(whoPlays);
            return;
        }
        inscrit(name, QStringLiteral("1"), dir);
        Toutdebut();
        {
            const QSignalBlocker quiet(ui.ComboBox1);
            ui.ComboBox1->setCurrentIndex(ui.ComboBox1->findText(name, Qt::MatchExactly));
            ui.ComboBox1->setEditText(name);
        }
        chargeinfos();
    });
}

void TForm1::Edit2DblClick(QObject *)
{
    ui.Edit2->setText(QString());
    ui.Edit2->setFocus();
}

void TForm1::ComboBox1Change(QObject *)
{
    handle([&] { chargeinfos(); });
}

void TForm1::BitBtn1Click(QObject *)
{
    handle([&] {
        if (players::PupilStore(dataDirectory()).holds(g.joueur))
            jouer();
    });
}
