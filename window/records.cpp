// The pupils' files and the entry screen: registration, the pupil list,
// loading a pupil and recording a series.
#include "tform1.h"

#include "pupilfile.h"
#include "pupillist.h"
#include "widgets.h"

#include <QDir>
#include <QFileInfo>
#include <QSignalBlocker>

namespace {
const QString whoPlays = QStringLiteral("Qui joue ?");
}

void TForm1::inscrit(const QString &name, const QString &levelText, const QString &directory)
{
    players::writeLines(directory, name,
                        {players::levelHeading, levelText.toUtf8(), players::resultsHeading});
}

void TForm1::enregistrer(const QString &name, const QByteArray &line)
{
    const QString dir = dataDirectory();
    // A name that designates a directory ("", ".", "..", a subdirectory)
    // has no file to record into, and a pupil whose file did not load has
    // not played.
    const bool directory =
        !players::isFileName(name) || QFileInfo(players::pupilPath(dir, name)).isDir();
    // The series is taken as it stands at its first recording. When that
    // fails, it keeps its pupil, level and result line for the next try,
    // whoever is chosen and whatever level is held by then.
    if (!unrecorded && g.lespoints != 0 && g.joueur != u"null" && g.enregistre != 1 &&
        !name.contains(u'/') && !directory && !loadFailed)
        unrecorded = players::PendingSeries{name, g.niveau, line};
    if (unrecorded) {
        // The earlier lines come from the file itself, not from the list on
        // screen, which may show another pupil by now.
        players::recordResult(dir, unrecorded->joueur, unrecorded->niveau, unrecorded->line);
        unrecorded.reset();
        // Marked before the reload, so that a failing reload cannot lead to
        // the same series being written twice.
        g.enregistre = 1;
        chargeinfos();
    }
    g.enregistre = 1;
}

void TForm1::chargeinfos()
{
    ui.ListBox1->clear();
    g.joueur = ui.ComboBox1->currentText();
    loadFailed = false;
    inUse.reset();
    const QString dir = dataDirectory();
    if (!players::pupilFileExists(dir, g.joueur)) {
        ui.Entree->setCaption(QString());
        return;
    }
    // Until the whole file is read, this pupil cannot be played; "Jouer"
    // keeps its state but does nothing for them.
    loadFailed = true;
    const players::Lines lines = players::readLines(players::pupilPath(dir, g.joueur));
    g.ligne = lines.value(0);
    g.ligne = lines.value(1);
    g.niveau = players::levelOf(lines);
    loadFailed = false;
    inUse.emplace(dir, g.joueur);
    QStringList items;
    items.reserve(lines.size());
    for (const QByteArray &line : lines)
        items.append(QString::fromUtf8(line));
    ui.ListBox1->addItems(items);
    ui.BitBtn1->setEnabled(true);
    setWindowTitle(QStringLiteral(" Calcul mental additions de base. Tu es ") + g.joueur +
                   QStringLiteral(" et tu joues au niveau ") + QString::number(g.niveau) +
                   QStringLiteral("."));
}

void TForm1::Toutdebut()
{
    const QString dir = dataDirectory();
    QDir().mkpath(dir);
    const QSignalBlocker quiet(ui.ComboBox1);
    ui.ComboBox1->clear();
    players::DirectoryListing listing = players::listDataDirectory(dir);
    for (const QString &name : listing.directories)
        ui.ListBox2->addItem(name);
    players::sortNames(listing.pupils);
    ui.ComboBox1->addItems(listing.pupils);
    ui.ComboBox1->setCurrentIndex(-1);
    ui.ComboBox1->setEditText(whoPlays);
}

void TForm1::Button5Click(QObject *)
{
    handle([&] {
        const QString dir = dataDirectory();
        const QString name = ui.Edit2->text();
        if (players::registrationRefusal(dir, name) != players::Refusal::None) {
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
        if (players::pupilFileExists(dataDirectory(), g.joueur))
            jouer();
    });
}
