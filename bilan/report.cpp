#include "report.h"

#include "errors.h"
#include "pupillist.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace bilan {

namespace {
const QStringList &headings()
{
    static const QStringList names{
        QStringLiteral("\u00c9l\u00e8ve"),  QStringLiteral("Niveau"),
        QStringLiteral("S\u00e9ries"),      QStringLiteral("Derni\u00e8re s\u00e9rie"),
        QStringLiteral("Meilleurs points"), QStringLiteral("Derniers points")};
    return names;
}

// Columns of numbers line up on the right.
bool rightAligned(qsizetype column)
{
    return column == 1 || column == 2 || column == 4 || column == 5;
}

// A name may hold any byte but "/": control characters would break the
// table's lines, so they show as a replacement mark.
QString printable(QString text)
{
    for (QChar &c : text) {
        if (c.category() == QChar::Other_Control)
            c = QChar::ReplacementCharacter;
    }
    return text;
}

// Characters on screen: combining accents take no column of their own.
qsizetype displayWidth(const QString &text)
{
    qsizetype width = 0;
    for (const char32_t c : text.toUcs4()) {
        const auto category = QChar::category(c);
        if (category != QChar::Mark_NonSpacing && category != QChar::Mark_Enclosing)
            ++width;
    }
    return width;
}

QString padded(const QString &text, qsizetype width, bool right)
{
    const QString fill(qMax<qsizetype>(0, width - displayWidth(text)), u' ');
    return right ? fill + text : text + fill;
}

QString csvField(const QString &text)
{
    static const QRegularExpression special(QStringLiteral("[,\"\r\n]"));
    if (!text.contains(special))
        return text;
    QString quoted = text;
    quoted.replace(u'"', QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

QString note(const QString &name, const QString &what)
{
    return QStringLiteral("\u00ab %1 \u00bb : %2").arg(printable(name), what);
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
    series.date = match.captured(1);
    series.level = match.capturedView(2).toInt(&levelOk);
    series.points = match.capturedView(3).toInt(&pointsOk);
    if (!levelOk || !pointsOk)
        return std::nullopt;
    return series;
}

PupilSummary summarise(const QString &name, const players::Lines &lines)
{
    PupilSummary pupil;
    pupil.name = name;
    pupil.readable = true;
    try {
        pupil.level = players::levelOf(lines);
    } catch (const ConversionError &) {
        pupil.level.reset();
    }
    for (qsizetype i = 2; i < lines.size(); ++i) {
        const auto series = parseSeries(lines[i]);
        if (!series)
            continue;
        pupil.bestPoints =
            pupil.series == 0 ? series->points : qMax(pupil.bestPoints, series->points);
        pupil.lastPoints = series->points;
        pupil.lastDate = series->date;
        ++pupil.series;
    }
    return pupil;
}

QStringList cells(const PupilSummary &pupil)
{
    const QString unknown = QStringLiteral("?");
    if (!pupil.readable)
        return {pupil.name, unknown, unknown, unknown, unknown, unknown};
    const QString level = pupil.level ? QString::number(*pupil.level) : unknown;
    if (pupil.series == 0)
        return {pupil.name, level, QStringLiteral("0"), QString(), QString(), QString()};
    return {pupil.name,
            level,
            QString::number(pupil.series),
            pupil.lastDate,
            QString::number(pupil.bestPoints),
            QString::number(pupil.lastPoints)};
}

ClassOverview readClass(const QString &dataDir)
{
    ClassOverview overview;
    QStringList names = players::listDataDirectory(dataDir).pupils;
    players::sortNames(names);
    for (const QString &name : names) {
        const QString path = players::pupilPath(dataDir, name);
        const QFileInfo info(path);
        PupilSummary pupil;
        pupil.name = name;
        // Opening a pipe would wait for a writer, and a device may never
        // end: only plain files are read.
        if (info.exists() && !info.isFile()) {
            overview.notes.append(note(name, QStringLiteral("ce n'est pas un fichier ordinaire")));
        } else {
            try {
                pupil = summarise(name, players::readLines(path));
                if (!pupil.level)
                    overview.notes.append(
                        note(name, QStringLiteral("la deuxi\u00e8me ligne n'est pas un niveau")));
            } catch (const AppError &e) {
                overview.notes.append(note(name, e.message()));
            }
        }
        overview.pupils.append(pupil);
    }
    return overview;
}

QString table(const QList<PupilSummary> &pupils)
{
    QList<QStringList> rows{headings()};
    for (const auto &pupil : pupils) {
        QStringList row = cells(pupil);
        row[0] = printable(row[0]);
        for (QString &cell : row) {
            if (cell.isEmpty())
                cell = QStringLiteral("-");
        }
        rows.append(row);
    }
    QList<qsizetype> widths(headings().size(), 0);
    for (const auto &row : rows) {
        for (qsizetype c = 0; c < row.size(); ++c)
            widths[c] = qMax(widths[c], displayWidth(row[c]));
    }
    QString text;
    auto addLine = [&](const QStringList &row) {
        QStringList line;
        for (qsizetype c = 0; c < row.size(); ++c)
            line.append(padded(row[c], widths[c], rightAligned(c)));
        // The last column is right-aligned, so no blanks trail a line.
        text += line.join(QStringLiteral("  ")) + u'\n';
    };
    addLine(rows.first());
    QStringList rule;
    for (const qsizetype width : widths)
        rule.append(QString(width, u'-'));
    text += rule.join(QStringLiteral("  ")) + u'\n';
    for (qsizetype r = 1; r < rows.size(); ++r)
        addLine(rows[r]);
    return text;
}

QString csv(const QList<PupilSummary> &pupils)
{
    QString text;
    auto addRecord = [&](const QStringList &fields) {
        QStringList quoted;
        for (const QString &field : fields)
            quoted.append(csvField(field));
        text += quoted.join(u',') + QStringLiteral("\r\n");
    };
    addRecord(headings());
    for (const auto &pupil : pupils)
        addRecord(cells(pupil));
    return text;
}

} // namespace bilan
