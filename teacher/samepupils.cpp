// SPDX-FileCopyrightText: 2026-2027 Tivrel
// SPDX-License-Identifier: GPL-3.0-or-later
// The teacher's window: a name that several folders hold is one child only
// when the teacher says so. The answer is remembered for that name in those
// folders; a folder more, and the question comes again.
#include "teacher/teacherwindow.h"

#include "engine/errors.h"
#include "players/characters.h"
#include "players/home.h"
#include "players/invisible.h"
#include "players/results.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSettings>

#include <algorithm>

namespace teacher {

namespace {
// The slash makes this a group in QSettings, which keeps the answers apart from other settings.
const QString sameAnswersGroup = QStringLiteral("memeseleve/");
// These two texts are the stored values themselves. If one were reworded, answers saved before
// would match neither and count as unknown, and the teacher would be asked again.
const QString sameText = QStringLiteral("la même");
const QString twoText = QStringLiteral("deux élèves");

// One key for a name in a given set of folders. Cleaning and sorting make the order and trailing
// slashes irrelevant: "/b/", "/a" and "/a", "/b" both give "/a", "/b". A folder more or less
// changes the hash, so the old answer no longer applies. The hexadecimal form also keeps the
// slashes of the paths out of the key, where QSettings would take them for groups.
QString answerKey(const QString &name, QStringList dataDirs)
{
    for (QString &dir : dataDirs)
        dir = QDir::cleanPath(dir);
    dataDirs.sort();
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData((name + u'\n' + dataDirs.join(u'\n')).toUtf8());
    return sameAnswersGroup + QString::fromLatin1(hash.result().toHex());
}

QString seriesText(const QString &what, const std::optional<bilan::Series> &series)
{
    if (!series)
        return what + QStringLiteral(NO_BREAK_SPACE ": aucune");
    return QStringLiteral("%1" NO_BREAK_SPACE ": %2, niveau %3, %4 points")
        .arg(what, players::shortDate(series->date))
        .arg(series->level)
        .arg(series->points);
}

// One file's history in a few lines: where, its first and last series, its level.
QString historyText(const bilan::Pupil &pupil)
{
    // Takes the list as running from oldest to newest. A file with a single series shows it as
    // both first and last, and an empty one shows "aucune" twice.
    const auto first = pupil.series.isEmpty() ? std::nullopt : std::optional(pupil.series.first());
    const auto last = pupil.series.isEmpty() ? std::nullopt : std::optional(pupil.series.last());
    return QStringList{
        QStringLiteral("Dossier %1")
            .arg(QDir::toNativeSeparators(pupil.place.isEmpty() ? pupil.dataDir : pupil.place)),
        QStringLiteral("%1 séries").arg(pupil.series.size()),
        seriesText(QStringLiteral("Première série"), first),
        seriesText(QStringLiteral("Dernière série"), last),
        pupil.level ? QStringLiteral("Niveau %1").arg(*pupil.level)
                    : QStringLiteral("Niveau illisible")}
        .join(u'\n');
}
} // namespace

// Unknown covers three cases: no settings at all, nothing stored under the key, or a stored text
// that is neither of the two answers.
bilan::SameAnswer TeacherWindow::sameAnswer(const QString &name, const QStringList &dataDirs) const
{
    const QString answer =
        s.settings ? s.settings->value(answerKey(name, dataDirs)).toString() : QString();
    if (answer == sameText)
        return bilan::SameAnswer::Same;
    if (answer == twoText)
        return bilan::SameAnswer::Different;
    return bilan::SameAnswer::Unknown;
}

// Notes the shared names from the report as read, before joining, so m_shared still holds names
// whose files are then shown on one row; sameOrNot relies on this to change an answer. The joining
// itself follows the stored answers.
bilan::ClassReport TeacherWindow::joinAnswered(const bilan::ClassReport &read)
{
    m_shared = bilan::sharedNames(read);
    m_unanswered.clear();
    for (const bilan::SharedName &shared : m_shared) {
        const QString key = answerKey(shared.name, shared.dataDirs());
        // A name waits for a question only if it has no stored answer and was not already asked
        // about in this window. One that was put off therefore stays unknown without being queued
        // at the next reading.
        if (sameAnswer(shared.name, shared.dataDirs()) == bilan::SameAnswer::Unknown &&
            !m_askedSame.contains(key))
            m_unanswered.append(shared.name);
    }
    return bilan::joinSamePupils(read, [this](const QString &name, const QStringList &dirs) {
        return sameAnswer(name, dirs);
    });
}

// Returns true only if an answer was stored, so that callers know a refresh is worthwhile. False
// means the teacher gave none or there are no settings to keep it in.
bool TeacherWindow::askSame(const bilan::SharedName &shared)
{
    // Marked before the box opens and whatever the teacher replies, so that joinAnswered does not
    // queue the name again.
    m_askedSame.append(answerKey(shared.name, shared.dataDirs()));
    QStringList histories;
    for (const bilan::Pupil &pupil : shared.pupils)
        histories.append(historyText(pupil));
    const QString text =
        QStringLiteral("%1 dossiers ont un fichier %2" NO_BREAK_SPACE
                       ": la même élève" NO_BREAK_SPACE "?\n"
                       "«" NO_BREAK_SPACE "La même" NO_BREAK_SPACE
                       "» montre ses séries réunies sur une ligne" NO_BREAK_SPACE "; "
                       "«" NO_BREAK_SPACE "Deux élèves" NO_BREAK_SPACE
                       "» les garde à part (renommez alors l'une "
                       "d'elles pour les distinguer).")
            .arg(shared.pupils.size())
            .arg(players::quotedName(shared.name));
    const std::optional<bool> same = s.dialogs->askSamePupil(this, text, histories);
    if (!same || !s.settings)
        return false;
    // Replaces an earlier answer under the same key, which is how the teacher can change their
    // mind.
    s.settings->setValue(answerKey(shared.name, shared.dataDirs()), *same ? sameText : twoText);
    // Writes the answer out now rather than when Qt next gets round to it.
    s.settings->sync();
    return true;
}

// Puts the waiting questions one after the other, then refreshes once for all the answers.
void TeacherWindow::askSamePupils()
{
    // Takes the list and leaves it empty, so that a second call in the meantime does not ask the
    // same questions.
    const QStringList names = std::exchange(m_unanswered, {});
    bool answered = false;
    for (const bilan::SharedName &shared : m_shared) {
        const QString key = answerKey(shared.name, shared.dataDirs());
        if (!names.contains(shared.name) || m_askedSame.contains(key))
            continue;
        // "Plus tard" once is later for every name: a class of six
        // computers would otherwise bring box after box.
        if (!askSame(shared)) {
            // Marks all the shared names, not just the rest of this list. With three names, the
            // first answered and the second put off, the third brings no box, yet the first answer
            // still leads to the refresh below.
            for (const bilan::SharedName &later : m_shared)
                m_askedSame.append(answerKey(later.name, later.dataDirs()));
            break;
        }
        answered = true;
    }
    if (answered)
        actualiser();
}

// The teacher's own request, so neither a stored answer nor an earlier "later" stops the question.
// A name that only one folder holds is not in m_shared, and nothing happens.
void TeacherWindow::sameOrNot()
{
    const ClassRow *row = chosen();
    if (!row)
        return;
    const QString name = row->pupil.name;
    const auto shared =
        std::find_if(m_shared.cbegin(), m_shared.cend(),
                     [&](const bilan::SharedName &each) { return each.name == name; });
    if (shared != m_shared.cend() && askSame(*shared))
        actualiser();
}

// Only for a row joined from several folders. Each folder is handled by itself: what fails in one
// is noted and the next is still tried, and a single message tells the outcome for them all.
void TeacherWindow::reuniteEverywhere()
{
    const ClassRow *row = chosen();
    if (!row || row->pupil.joinedDirs.isEmpty())
        return;
    // Copied before the confirmation box; dirs refers to this copy and not to the row, which may
    // be replaced meanwhile.
    const bilan::Pupil pupil = row->pupil;
    const QStringList &dirs = pupil.joinedDirs;
    const QString whom = players::quotedName(pupil.name);
    if (!s.dialogs->confirm(
            this, QStringLiteral("Réunir dans chaque dossier"),
            QStringLiteral("Écrire dans chacun des %1 dossiers de %2 toutes ses séries (%3) et le "
                           "niveau %4" NO_BREAK_SPACE
                           "? Aucune série n'est perdue, même une jouée à "
                           "l'instant.")
                .arg(dirs.size())
                .arg(whom)
                .arg(pupil.series.size())
                .arg(pupil.level.value_or(1))))
        return;
    QStringList said;
    for (const QString &dir : dirs) {
        const QString shown = QDir::toNativeSeparators(QDir::cleanPath(dir));
        // Tested beforehand so that a folder open only for reading gets a clear line of its own.
        // Its file is still read for the benefit of the other folders.
        if (!QFileInfo(dir).isWritable()) {
            said.append(QStringLiteral("%1" NO_BREAK_SPACE
                                       ": ce dossier ne peut pas être modifié" NO_BREAK_SPACE
                                       "; son "
                                       "fichier reste tel quel.")
                            .arg(shown));
            continue;
        }
        try {
            // Read anew for each folder, after the confirmation, so series played since the table
            // was filled are taken in. With folders A, B and C, A is given B and C, then B is
            // given C and A as it stands after its own turn.
            QList<players::PupilRead> others;
            for (const QString &other : dirs)
                if (other != dir)
                    others.append(players::PupilStore(other).read(pupil.name));
            // False means that the file had nothing to gain, and the line then says it was up to
            // date.
            const bool changed = players::PupilStore(dir).reunite(pupil.name, others);
            said.append(
                QStringLiteral("%1" NO_BREAK_SPACE ": %2")
                    .arg(shown, changed ? QStringLiteral("réuni") : QStringLiteral("déjà à jour")));
        } catch (const AppError &e) {
            said.append(QStringLiteral("%1" NO_BREAK_SPACE ": %2").arg(shown, e.message()));
        }
    }
    // The lines are added after arg has run, so a "%1" in a path or an error text is not mistaken
    // for a place to fill.
    s.dialogs->inform(this, QStringLiteral("%1" NO_BREAK_SPACE ":\n").arg(whom) + said.join(u'\n'));
    actualiser();
}

// Writes one file per pupil to the key, made from the files of all the folders joined in their
// row. Names that still stand on several rows are left out, as a single file would mix two
// children.
void TeacherWindow::prepareKey()
{
    const QString chosenDir = s.dialogs->keyFolder(this);
    if (chosenDir.isEmpty())
        return;
    const QString way = QString::fromUtf16(players::dataSubPath);
    QString key = QDir::cleanPath(chosenDir);
    // The teacher may pick the key itself or the pupils' folder on it. If way were "a/b", both
    // "/key" and "/key/a/b" would lead to "/key/a/b/".
    if (!key.endsWith(QDir::cleanPath(way)))
        key += u'/' + way;
    key = QDir::cleanPath(key) + u'/';
    for (const QString &read : folders()) {
        // Canonical paths see through symbolic links and other spellings of the same folder. They
        // are empty for a path that does not exist, so the test for existence keeps two missing
        // folders from passing for one.
        if (QFileInfo(read).canonicalFilePath() == QFileInfo(key).canonicalFilePath() &&
            QFileInfo::exists(key)) {
            s.dialogs->inform(this, QStringLiteral("Ce dossier est un de ceux que la fenêtre lit "
                                                   ": choisissez-en un autre. Rien n'a été "
                                                   "écrit."));
            return;
        }
    }
    // Counts rows, not files: a pupil joined from three folders counts once, two children of the
    // same name count twice.
    QHash<QString, int> rowsOfName;
    for (const ClassRow &row : m_model->rows())
        ++rowsOfName[row.pupil.name];
    QStringList said;
    int written = 0;
    // A failure is only noted here. The loop below then stops at its first row, and the final
    // message gives 0 pupils along with this line.
    if (!QDir().mkpath(key))
        said.append(QStringLiteral("Le dossier %1 ne peut pas être créé.")
                        .arg(QDir::toNativeSeparators(key)));
    for (const ClassRow &row : m_model->rows()) {
        const QString whom = players::quotedName(row.pupil.name);
        if (!QFileInfo(key).isDir())
            break;
        if (rowsOfName.value(row.pupil.name) > 1) {
            said.append(QStringLiteral("%1" NO_BREAK_SPACE
                                       ": plusieurs élèves de ce nom" NO_BREAK_SPACE "; dites si "
                                       "c'est la même, ou renommez l'une d'elles.")
                            .arg(whom));
            // With three rows of one name, the first reports it and removes the count; for the
            // other two the count reads 0 and the contains test below passes over them.
            rowsOfName.remove(row.pupil.name); // said once
            continue;
        }
        if (!rowsOfName.contains(row.pupil.name))
            continue;
        try {
            // A row that was not joined has no list of folders, so its own folder stands in as the
            // only one.
            const QStringList dirs = row.pupil.joinedDirs.isEmpty() ? QStringList{row.pupil.dataDir}
                                                                    : row.pupil.joinedDirs;
            QList<players::PupilRead> files;
            for (const QString &dir : dirs)
                files.append(players::PupilStore(dir).read(row.pupil.name));
            players::PupilStore(key).reunite(row.pupil.name, files);
            // Reached only when the reads and the writing went through. A pupil whose file was
            // already up to date on the key counts too, as the result of reunite is not looked at.
            ++written;
        } catch (const AppError &e) {
            said.append(QStringLiteral("%1" NO_BREAK_SPACE ": %2").arg(whom, e.message()));
        }
    }
    const QString onKey = written == 1 ? QStringLiteral("1 élève est sur la clé")
                                       : QStringLiteral("%1 élèves sont sur la clé").arg(written);
    // Put in front once the count is known, so that the summary and what to do next come before
    // the pupils left out. The command names the folder the teacher chose, not the longer path
    // inside it.
    said.prepend(
        QStringLiteral("%1, dans %2. Sur chaque ordinateur, l'administrateur "
                       "lance" NO_BREAK_SPACE ":\ncalcul-mental-bilan --reunir %3\nou bien, dans "
                       "la fenêtre du bilan de ce compte, «" NO_BREAK_SPACE "Fichier › Réunir "
                       "depuis une clé ou une sauvegarde…" NO_BREAK_SPACE "».")
            .arg(onKey, QDir::toNativeSeparators(key), QDir::cleanPath(chosenDir)));
    s.dialogs->inform(this, said.join(u'\n'));
}

} // namespace teacher
