#include "report.h"

#include "errors.h"
#include "names.h"
#include "pupillist.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QStringDecoder>
#include <algorithm>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

namespace bilan {

namespace {
QString noteAbout(const QString &name, const QString &what)
{
    return escaped(QStringLiteral("\u00ab %1 \u00bb : %2").arg(name, what));
}

// Pipes, devices and files past the size of any pupil's history are
// refused by the reader, with the reason in the note.
Pupil readPupil(const QString &dataDir, const QString &name)
{
    Pupil pupil;
    pupil.name = name;
    try {
        pupil = summarise(name, players::readLines(players::pupilPath(dataDir, name)));
        if (!pupil.level)
            pupil.note =
                noteAbout(name, QStringLiteral("la deuxi\u00e8me ligne n'est pas un niveau"));
    } catch (const AppError &e) {
        pupil.note = noteAbout(name, e.message());
    }
    return pupil;
}

// Entries whose names are not UTF-8: Qt's listing cannot name them, so they
// are found by their bytes, to be shown rather than silently left out.
// Directories and links that lead nowhere are left out, as in the pupil list.
QList<QByteArray> undecodableNames(const QString &dataDir)
{
    QList<QByteArray> names;
    DIR *dir = opendir(QFile::encodeName(dataDir).constData());
    if (!dir)
        return names;
    while (const dirent *entry = readdir(dir)) {
        const QByteArray name = entry->d_name;
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString decoded = utf8(name);
        struct stat st;
        if (!utf8.hasError() || fstatat(dirfd(dir), name.constData(), &st, 0) != 0 ||
            S_ISDIR(st.st_mode))
            continue;
        names.append(name);
    }
    closedir(dir);
    return names;
}

// Keeps one path of each directory named more than once, in the order given.
QStringList distinctDirectories(const QStringList &dataDirs, QStringList &notes)
{
    QStringList dirs;
    QStringList seen;
    for (const QString &dir : dataDirs) {
        const QFileInfo info(dir);
        if (!info.isDir() || !info.isReadable()) {
            notes.append(
                escaped(QStringLiteral("le dossier \u00ab %1 \u00bb ne peut pas \u00eatre lu")
                            .arg(QDir::cleanPath(dir))));
            continue;
        }
        const QString canonical = info.canonicalFilePath();
        if (seen.contains(canonical))
            continue;
        seen.append(canonical);
        dirs.append(dir.endsWith(u'/') ? dir : dir + u'/');
    }
    return dirs;
}
} // namespace

std::optional<Series> parseSeries(const QByteArray &line)
{
    // Result lines are plain ASCII, so Latin-1 reading keeps any other byte
    // from ever matching.
    static const QRegularExpression shape(QStringLiteral(
        "^([0-9]{1,2}-[0-9]{1,2}-[0-9]{2}) -> Niveau (-?[0-9]+) : ([0-9]+) points\\.$"));
    const auto match = shape.match(QString::fromLatin1(line));
    if (!match.hasMatch())
        return std::nullopt;
    Series series;
    bool levelOk = false;
    bool pointsOk = false;
    series.date = dateOfShortForm(match.capturedView(1));
    series.level = match.capturedView(2).toInt(&levelOk);
    series.points = match.capturedView(3).toInt(&pointsOk);
    if (!levelOk || !pointsOk)
        return std::nullopt;
    return series;
}

QDate dateOfShortForm(QStringView text)
{
    const auto parts = text.split(u'-');
    if (parts.size() != 3)
        return {};
    return QDate(2000 + parts[2].toInt(), parts[1].toInt(), parts[0].toInt());
}

qint32 Pupil::bestPoints() const
{
    qint32 best = 0;
    for (const Series &s : series)
        best = qMax(best, s.points);
    return best;
}

qsizetype Pupil::seriesInWeek(const QDate &today) const
{
    const QDate first = today.addDays(-6);
    return std::count_if(series.begin(), series.end(), [&](const Series &s) {
        return s.date.isValid() && s.date >= first && s.date <= today;
    });
}

Pupil summarise(const QString &name, const players::Lines &lines)
{
    Pupil pupil;
    pupil.name = name;
    pupil.readable = true;
    try {
        pupil.level = players::levelOf(lines);
    } catch (const ConversionError &) {
        pupil.level.reset();
    }
    for (qsizetype i = 2; i < lines.size(); ++i) {
        if (const auto series = parseSeries(lines[i]))
            pupil.series.append(*series);
    }
    return pupil;
}

QStringList placeLabels(const QStringList &dataDirs)
{
    if (dataDirs.size() < 2)
        return QStringList(dataDirs.size(), QString());
    QList<QStringList> parts;
    qsizetype shortest = std::numeric_limits<qsizetype>::max();
    for (const QString &dir : dataDirs) {
        parts.append(QDir::cleanPath(QDir(dir).absolutePath()).split(u'/', Qt::SkipEmptyParts));
        shortest = qMin(shortest, parts.last().size());
    }
    auto sameAt = [&](auto component) {
        return std::all_of(parts.begin(), parts.end(), [&](const QStringList &p) {
            return component(p) == component(parts[0]);
        });
    };
    // Every label keeps at least one component.
    qsizetype lead = 0;
    while (lead + 1 < shortest && sameAt([&](const QStringList &p) { return p[lead]; }))
        ++lead;
    qsizetype trail = 0;
    while (lead + trail + 1 < shortest &&
           sameAt([&](const QStringList &p) { return p[p.size() - 1 - trail]; }))
        ++trail;
    QStringList labels;
    for (const QStringList &p : parts) {
        const QString label = p.mid(lead, p.size() - lead - trail).join(u'/');
        labels.append(lead == 0 ? u'/' + label : label);
    }
    return labels;
}

ClassReport readClass(const QStringList &dataDirs)
{
    ClassReport report;
    const QStringList dirs = distinctDirectories(dataDirs, report.notes);
    const QStringList places = placeLabels(dirs);
    report.severalPlaces = dirs.size() > 1;
    for (qsizetype i = 0; i < dirs.size(); ++i) {
        for (const QString &name : players::listDataDirectory(dirs[i]).pupils) {
            report.pupils.append(readPupil(dirs[i], name));
            report.pupils.last().place = places[i];
            report.pupils.last().dataDir = dirs[i];
        }
        for (const QByteArray &bytes : undecodableNames(dirs[i])) {
            Pupil pupil;
            pupil.name = escapedBytes(bytes);
            pupil.place = places[i];
            pupil.dataDir = dirs[i];
            pupil.note = noteAbout(pupil.name, QStringLiteral("le nom du fichier n'est pas en "
                                                              "UTF-8 ; le fichier n'est pas lu"));
            report.pupils.append(pupil);
        }
    }
    // French order of names; one name's places stay in the order given.
    QStringList names;
    for (const Pupil &pupil : report.pupils)
        names.append(pupil.name);
    names.removeDuplicates();
    players::sortNames(names);
    QHash<QString, qsizetype> rank;
    for (qsizetype i = 0; i < names.size(); ++i)
        rank.insert(names[i], i);
    std::stable_sort(report.pupils.begin(), report.pupils.end(),
                     [&](const Pupil &a, const Pupil &b) { return rank[a.name] < rank[b.name]; });
    return report;
}

QList<Pupil> pupilsNamed(const ClassReport &report, const QString &name)
{
    QList<Pupil> found;
    for (const Pupil &pupil : report.pupils) {
        if (pupil.name == name)
            found.append(pupil);
    }
    return found;
}

} // namespace bilan
