#include "text.h"

#include "french.h"
#include "names.h"

#include <QRegularExpression>

namespace bilan {

namespace {
const QString unknown = QStringLiteral("?");

bool isNumber(const QString &text)
{
    static const QRegularExpression number(QStringLiteral("^-?[0-9]+$"));
    return number.match(text).hasMatch();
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

QString csvField(QString text, QChar separator)
{
    if (!text.isEmpty() && QStringLiteral("=+-@").contains(text[0]) && !isNumber(text))
        text.prepend(u'\'');
    if (!text.contains(separator) && !text.contains(u'"') && !text.contains(u'\r') &&
        !text.contains(u'\n'))
        return text;
    text.replace(u'"', QStringLiteral("\"\""));
    return u'"' + text + u'"';
}

QString dateIn(DateForm form, const QDate &date)
{
    return form == DateForm::Iso ? isoDate(date) : frenchDate(date);
}
} // namespace

QString frenchDate(const QDate &date)
{
    return date.isValid() ? date.toString(u"dd/MM/yyyy") : unknown;
}

QString isoDate(const QDate &date)
{
    return date.isValid() ? date.toString(Qt::ISODate) : unknown;
}

QStringList classHeadings(bool places)
{
    QStringList names{
        QStringLiteral("\u00c9l\u00e8ve"),       QStringLiteral("Niveau"),
        QStringLiteral("S\u00e9ries"),           QStringLiteral("Derni\u00e8re s\u00e9rie"),
        QStringLiteral("Meilleurs points"),      QStringLiteral("Derniers points"),
        QStringLiteral("S\u00e9ries en 7 jours")};
    if (places)
        names.insert(1, QStringLiteral("Dossier"));
    return names;
}

QStringList classCells(const Pupil &pupil, bool places, const QDate &today, DateForm form)
{
    QStringList row;
    if (!pupil.readable) {
        row = QStringList(6, unknown);
    } else {
        row.append(pupil.level ? QString::number(*pupil.level) : unknown);
        row.append(QString::number(pupil.series.size()));
        if (pupil.series.isEmpty()) {
            row.append({QString(), QString(), QString()});
        } else {
            row.append(dateIn(form, pupil.series.last().date));
            row.append(QString::number(pupil.bestPoints()));
            row.append(QString::number(pupil.series.last().points));
        }
        row.append(QString::number(pupil.seriesInWeek(today)));
    }
    if (places)
        row.prepend(escaped(pupil.place));
    row.prepend(escaped(pupil.name));
    return row;
}

QStringList historyHeadings(bool places)
{
    QStringList names{QStringLiteral("Date"), QStringLiteral("Niveau"), QStringLiteral("Points"),
                      QStringLiteral("Passe au niveau suivant")};
    if (places)
        names.prepend(QStringLiteral("Dossier"));
    return names;
}

QList<QStringList> historyRows(const Pupil &pupil, bool places, DateForm form)
{
    QList<QStringList> rows;
    rows.reserve(pupil.series.size());
    for (const Series &series : pupil.series) {
        QStringList row{dateIn(form, series.date), QString::number(series.level),
                        QString::number(series.points),
                        series.movedUp() ? QStringLiteral("oui") : QStringLiteral("non")};
        if (places)
            row.prepend(escaped(pupil.place));
        rows.append(row);
    }
    return rows;
}

QString aligned(const QList<QStringList> &rows, const QList<bool> &right)
{
    const qsizetype columns = rows.first().size();
    QList<qsizetype> widths(columns, 0);
    for (qsizetype c = 0; c < columns; ++c) {
        for (const auto &row : rows)
            widths[c] = qMax(widths[c], qMax<qsizetype>(1, displayWidth(row[c])));
    }
    QString text;
    auto addLine = [&](const QStringList &row) {
        QString line;
        for (qsizetype c = 0; c < columns; ++c) {
            const QString cell = row[c].isEmpty() ? QStringLiteral("-") : french(row[c]);
            line += padded(cell, widths[c], right[c]) + QStringLiteral("  ");
        }
        while (line.endsWith(u' '))
            line.chop(1);
        text += line + u'\n';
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

QString csv(const QList<QStringList> &rows, CsvForm form)
{
    const QChar separator = form == CsvForm::Spreadsheet ? u';' : u',';
    QString text = form == CsvForm::Spreadsheet ? QStringLiteral("\ufeff") : QString();
    for (const QStringList &row : rows) {
        QStringList fields;
        for (const QString &cell : row)
            fields.append(csvField(french(cell), separator));
        text += fields.join(separator) + QStringLiteral("\r\n");
    }
    return text;
}

QString classTable(const ClassReport &report, const QDate &today)
{
    QList<QStringList> rows{classHeadings(report.severalPlaces)};
    for (const Pupil &pupil : report.pupils)
        rows.append(classCells(pupil, report.severalPlaces, today, DateForm::French));
    // Numbers line up on the right, names and dates on the left.
    QList<bool> right{false, true, true, false, true, true, true};
    if (report.severalPlaces)
        right.insert(1, false);
    return aligned(rows, right);
}

QString classCsv(const ClassReport &report, const QDate &today, CsvForm form)
{
    QList<QStringList> rows{classHeadings(report.severalPlaces)};
    for (const Pupil &pupil : report.pupils)
        rows.append(classCells(pupil, report.severalPlaces, today, DateForm::Iso));
    return csv(rows, form);
}

QString historyText(const Pupil &pupil, bool places)
{
    QString text = french(QStringLiteral("\u00c9l\u00e8ve : %1\n")).arg(escaped(pupil.name));
    if (places)
        text += french(QStringLiteral("Dossier : %1\n")).arg(escaped(pupil.place));
    if (!pupil.readable)
        return text + french(QStringLiteral("Niveau : ?\nS\u00e9ries : ?\n"));
    text += french(QStringLiteral("Niveau : %1\nS\u00e9ries : %2\n"))
                .arg(pupil.level ? QString::number(*pupil.level) : unknown)
                .arg(pupil.series.size());
    if (pupil.series.isEmpty())
        return text + QStringLiteral("Aucune s\u00e9rie enregistr\u00e9e.\n");
    QList<QStringList> rows{QStringList{QStringLiteral("N\u00b0")} + historyHeadings(false)};
    const QList<QStringList> series = historyRows(pupil, false, DateForm::French);
    for (qsizetype i = 0; i < series.size(); ++i)
        rows.append(QStringList{QString::number(i + 1)} + series[i]);
    return text + u'\n' + aligned(rows, {true, false, true, true, false});
}

} // namespace bilan
