// SPDX-FileCopyrightText: 2026-2027 Tivrel
// SPDX-License-Identifier: GPL-3.0-or-later
#include "bilan/text.h"

#include "bilan/french.h"
#include "bilan/names.h"
#include "bilan/sums.h"
#include "bilan/wording.h"
#include "players/invisible.h"

#include <QRegularExpression>
#include <algorithm>

namespace bilan {

namespace {
// Builds the rows of the class report and of a pupil's history once as lists of strings, then
// writes them as an aligned terminal table or as CSV. Headings and cells come from separate
// functions and are matched by position alone, so a column has to be added, moved or removed in
// both. A "?" stands for what could not be read, an empty cell for a value that does not exist.
// aligned() and csv() pass each cell through french() themselves, so the row builders leave the
// spacing alone.
const QString unknown = QStringLiteral("?");

bool isNumber(const QString &text)
{
    // Whole numbers with an optional minus: "-12" matches, "+5" and "1.5" do not.
    static const QRegularExpression number(QStringLiteral("^-?[0-9]+$"));
    return number.match(text).hasMatch();
}

// Characters on screen: combining accents take no column of their own.
qsizetype displayWidth(const QString &text)
{
    qsizetype width = 0;
    // Counts code points, not UTF-16 units, so a character outside the basic plane is one column.
    // An "e" followed by a combining accent is two code points and one column.
    for (const char32_t c : text.toUcs4()) {
        const auto category = QChar::category(c);
        if (category != QChar::Mark_NonSpacing && category != QChar::Mark_Enclosing)
            ++width;
    }
    return width;
}

QString padded(const QString &text, qsizetype width, bool right)
{
    // A text already wider than the column is returned whole; shortening is the work of cut() in
    // aligned().
    const QString fill(qMax<qsizetype>(0, width - displayWidth(text)), u' ');
    return right ? fill + text : text + fill;
}

// Quoted when it holds any separator a spreadsheet may split at, not only
// the file's own: LibreOffice's import ticks Tab, comma and semicolon alike.
QString csvField(QString text)
{
    // A spreadsheet can take a cell that begins with one of these signs for a formula; the
    // apostrophe makes it text. Negative numbers are spared so that they stay numbers, and "4+5"
    // is not concerned, as it begins with a digit.
    if (!text.isEmpty() && QStringLiteral("=+-@").contains(text[0]) && !isNumber(text))
        text.prepend(u'\'');
    static const QRegularExpression needsQuotes(QStringLiteral("[,;\t\"\r\n]"));
    if (!text.contains(needsQuotes))
        return text;
    // Inner quotes are doubled before the outer ones are added, or those would be doubled too:
    // a;"b becomes "a;""b".
    text.replace(u'"', QStringLiteral("\"\""));
    return u'"' + text + u'"';
}

QString dateIn(DateForm form, const QDate &date)
{
    return form == DateForm::Iso ? isoDate(date) : frenchDate(date);
}
// For the spreadsheet, after the reason: the number of series the detail
// tells, then a column per sum that a pupil of the class answered in the period: a teacher
// sorts on "4+5" to see who still counts it. A pupil without detail says so
// once, and leaves the sums empty.
QList<SumKey> answeredSums(const QList<PupilSums> &pupils)
{
    QList<SumKey> answered;
    // Going through drawableSums() keeps the columns in table order, whichever pupil answered
    // them.
    for (const SumKey &key : drawableSums()) {
        if (std::any_of(pupils.begin(), pupils.end(),
                        [&](const PupilSums &p) { return p.cells.contains(key); }))
            answered.append(key);
    }
    return answered;
}

QStringList sumHeadings(const QList<SumKey> &sums)
{
    // One column for the detail, then one per sum: sumCells() has to give the same number of cells
    // in the same order.
    QStringList headings{QStringLiteral("Séries détaillées")};
    for (const SumKey &key : sums)
        headings.append(key.text());
    return headings;
}

QStringList sumCells(const PupilSums &sums, const QList<SumKey> &columns)
{
    QStringList cells;
    // The first cell holds either the number of series or why there is none, so the state is
    // written once and not in each sum's column.
    switch (sums.state) {
    case DetailState::None:
        cells.append(noDetailText());
        break;
    case DetailState::Unreadable:
        cells.append(unreadableDetailText());
        break;
    case DetailState::Read:
        cells.append(QString::number(sums.series));
        break;
    }
    for (const SumKey &key : columns) {
        const Knowing knowing = sums.cell(key).knowing();
        // A sum the pupil has not met stays empty, rather than "pas vue", among columns that
        // others in the class filled.
        cells.append(sums.hasDetail() && knowing != Knowing::Unseen ? knowingWord(knowing)
                                                                    : QString());
    }
    return cells;
}
} // namespace

QString frenchDate(const QDate &date)
{
    return date.isValid() ? date.toString(frenchDateForm) : unknown;
}

QString isoDate(const QDate &date)
{
    return date.isValid() ? date.toString(Qt::ISODate) : unknown;
}

QStringList classHeadings(bool places, ClassColumns columns)
{
    QStringList names;
    switch (columns) {
    case ClassColumns::Terminal:
        names = wording::terminalHeadings();
        break;
    case ClassColumns::Printed:
        names = wording::printedHeadings();
        break;
    case ClassColumns::Full:
        names = wording::fullHeadings();
        break;
    }
    // Index 1 is just after the name, where classCells() puts the place.
    if (places)
        names.insert(1, wording::heading::place());
    return names;
}

QString needWord(Need need)
{
    return wording::needWord(need);
}

QStringList classCells(const Pupil &pupil, const PupilProgress &progress, bool places,
                       const QDate &end, DateForm form, ClassColumns columns)
{
    // A missing number gives an empty cell: the level is known, but there is no such value yet.
    // "?" is kept for what cannot be read.
    auto number = [](const std::optional<qint32> &n) {
        return n ? QString::number(*n) : QString();
    };
    // The cells about the level need both a file that could be read and a level in it; a pupil
    // lacking either gets "?" in all of them.
    const bool known = pupil.readable && progress.level;
    const QString level = known ? QString::number(*progress.level) : unknown;
    // Three cases: a date when there is one, empty when the level is known but not its start, "?"
    // when the level itself is unknown.
    const QString since = known && progress.levelSince.isValid() ? dateIn(form, progress.levelSince)
                          : known                                ? QString()
                                                                 : unknown;
    const QString atLevel = known ? QString::number(progress.seriesAtLevel) : unknown;
    const QString lastAtLevel = known ? number(progress.lastPointsAtLevel) : unknown;
    const QString bestAtLevel = known ? number(progress.bestPointsAtLevel) : unknown;
    // The emptiness test comes before last(), which needs at least one series.
    const QString last = !pupil.readable          ? unknown
                         : pupil.series.isEmpty() ? QString()
                                                  : dateIn(form, pupil.series.last().date);
    const QString week = pupil.readable ? QString::number(pupil.seriesInWeek(end)) : unknown;
    QStringList row;
    // Spreadsheets get a number here and the lines left out in a column of
    // their own; a reader gets the "?" that sends to the note.
    const QString marked =
        pupil.unreadableLines > 0 && form == DateForm::French ? QStringLiteral(" ?") : QString();
    const QString series = pupil.readable ? QString::number(pupil.series.size()) + marked : unknown;
    switch (columns) {
    case ClassColumns::Terminal:
        // The terminal has no column for the number of series, so the mark of lines left out goes
        // on the series at the level. When the level is unknown that cell is "?" already and takes
        // no second one.
        row = {level,
               since,
               atLevel + (known ? marked : QString()),
               lastAtLevel,
               bestAtLevel,
               last,
               week,
               needWord(progress.need)};
        break;
    case ClassColumns::Printed:
        row = {level, since, atLevel, lastAtLevel, bestAtLevel, series, last, week};
        break;
    case ClassColumns::Full: {
        QString best = unknown;
        // No series gives an empty cell, not 0 points, which could be taken for a result.
        if (pupil.readable)
            best = pupil.series.isEmpty() ? QString() : QString::number(pupil.bestPoints());
        row = {level,          since, atLevel, lastAtLevel, bestAtLevel,
               series,         last,  best,    week,        needWord(progress.need),
               progress.reason};
        break;
    }
    }
    // The place is put in front first and the name after it, which gives name, place, then the
    // rest.
    if (places)
        row.prepend(escaped(pupil.place));
    row.prepend(escaped(pupil.name));
    return row;
}

QStringList historyHeadings(bool places)
{
    QStringList names{QStringLiteral("Date"), wording::heading::level(), QStringLiteral("Points"),
                      QStringLiteral("Passe au niveau suivant")};
    if (places)
        names.prepend(wording::heading::place());
    return names;
}

QList<QStringList> historyRows(const Pupil &pupil, bool places, DateForm form)
{
    QList<QStringList> rows;
    rows.reserve(pupil.series.size());
    for (const Series &series : pupil.series) {
        QStringList row{dateIn(form, series.date), QString::number(series.level),
                        QString::number(series.points),
                        movedUp(series) ? QStringLiteral("oui") : QStringLiteral("non")};
        // Goes first here, as in historyHeadings(); unlike the class rows, these have no name
        // before it.
        if (places)
            row.prepend(escaped(pupil.place));
        rows.append(row);
    }
    return rows;
}

QString aligned(const QList<QStringList> &rows, const QList<bool> &right, qsizetype width,
                qsizetype shrinkable)
{
    // The first row is the heading and sets the number of columns: rows must not be empty, and
    // each row and `right` need at least as many entries.
    const qsizetype columns = rows.first().size();
    QList<qsizetype> widths(columns, 0);
    for (qsizetype c = 0; c < columns; ++c) {
        // At least one column wide, since an empty cell is written as "-".
        for (const auto &row : rows)
            widths[c] = qMax(widths[c], qMax<qsizetype>(1, displayWidth(row[c])));
    }
    auto total = [&] {
        // Two spaces go between columns and none after the last, as in the lines and the rule
        // below.
        qsizetype sum = 2 * (columns - 1);
        for (const qsizetype w : widths)
            sum += w;
        return sum;
    };
    // Takes one column at a time from the widest of the first `shrinkable` ones, so long columns
    // come down to the others before those give way: widths of 20 and 10 that are 12 too many end
    // at 9 and 9. A width of 0 or less sets no limit. It stops when the widest is at 4, even if
    // the table is still too wide.
    while (width > 0 && total() > width) {
        const auto widest = std::max_element(widths.begin(), widths.begin() + shrinkable);
        if (*widest <= 4)
            break;
        --*widest;
    }
    auto cut = [&](const QString &cell, qsizetype c) {
        if (displayWidth(cell) <= widths[c])
            return cell;
        QString kept;
        // Goes by code points, so a surrogate pair is not split, and a combining accent adds no
        // width and stays with its letter. One column is kept for the ellipsis: at width 4,
        // "abcdefg" gives "abc…".
        for (const char32_t ch : cell.toUcs4()) {
            const QString next = kept + QString::fromUcs4(&ch, 1);
            if (displayWidth(next) > widths[c] - 1)
                break;
            kept = next;
        }
        return kept + u'…';
    };
    QString text;
    auto addLine = [&](const QStringList &row) {
        QString line;
        for (qsizetype c = 0; c < columns; ++c) {
            const QString cell = row[c].isEmpty() ? QStringLiteral("-") : cut(french(row[c]), c);
            line += padded(cell, widths[c], right[c]) + QStringLiteral("  ");
        }
        // The padding of the last column, and the two spaces after it, would otherwise end each
        // line with blanks.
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

QString wrapped(const QString &text, qsizetype width)
{
    QString result;
    for (const QString &paragraph : text.split(u'\n')) {
        QString line;
        // Splits at ordinary spaces only, so words joined by a no-break space stay on one line.
        // Runs of spaces become one.
        for (const QString &word : paragraph.split(u' ', Qt::SkipEmptyParts)) {
            // The 1 is the space before the word. The test for an empty line keeps a word longer
            // than the width from leaving a blank line before it; such a word stands alone and
            // goes past the width.
            if (!line.isEmpty() && displayWidth(line) + 1 + displayWidth(word) > width) {
                result += line + u'\n';
                line.clear();
            }
            line += (line.isEmpty() ? QString() : QStringLiteral(" ")) + word;
        }
        // Each paragraph ends with a line break, so empty ones are kept as blank lines, and a text
        // that already ends with a break gains one more.
        result += line + u'\n';
    }
    return result;
}

QString csv(const QList<QStringList> &rows, CsvForm form)
{
    const QChar separator = form == CsvForm::Spreadsheet ? u';' : u',';
    // The mark goes once, before the first heading, and only in the spreadsheet form, which also
    // separates with semicolons; the other form is plain text with commas.
    QString text = form == CsvForm::Spreadsheet ? QString(players::byteOrderMark) : QString();
    for (const QStringList &row : rows) {
        QStringList fields;
        for (const QString &cell : row)
            fields.append(csvField(french(cell)));
        text += fields.join(separator) + QStringLiteral("\r\n");
    }
    return text;
}

QString classTable(const ClassReport &report, const Period &period, const QDate &today)
{
    const bool places = report.severalPlaces;
    QList<QStringList> rows{classHeadings(places, ClassColumns::Terminal)};
    for (const PupilProgress &progress : classProgress(report, period, today)) {
        // progress.index points into report.pupils, because the progress list has an order of its
        // own.
        const Pupil pupil = withinPeriod(report.pupils[progress.index], period);
        rows.append(classCells(pupil, progress, places, periodEnd(period, today), DateForm::French,
                               ClassColumns::Terminal));
    }
    // Names line up on the left, numbers on the right. Long names are cut
    // so that the table keeps to an 80-column terminal.
    QList<bool> right{false, true, false, true, true, true, false, true, false};
    // The flags follow the cells of the terminal row, so the place needs its own at index 1.
    if (places)
        right.insert(1, false);
    // Only the leading columns, the name and the place if shown, may be shortened; figures and
    // dates are not cut to gain room.
    const QString table = aligned(rows, right, terminalWidth, places ? 2 : 1);
    // Under the table, where the terminal leaves the eye once it is written.
    const QString shown = french(QStringLiteral("Période : %1\n"))
                              .arg(wording::reportPeriod(period.from, periodEnd(period, today)));
    const QList<PupilSums> sums = classSums(report, period);
    return table + u'\n' + shown + wrapped(french(togetherText(sums)), terminalWidth) +
           wrapped(wording::terminalLegend(), terminalWidth);
}

QString classCsv(const ClassReport &report, const Period &period, const QDate &today, CsvForm form)
{
    const bool places = report.severalPlaces;
    // Each row says the period it was counted over, so that a sheet pasted
    // beside another keeps it.
    const QList<PupilSums> sums = classSums(report, period);
    const QList<SumKey> columns = answeredSums(sums);
    QList<QStringList> rows{classHeadings(places, ClassColumns::Full) + sumHeadings(columns) +
                            QStringList{QStringLiteral("Lignes illisibles"),
                                        QStringLiteral("Période du"),
                                        QStringLiteral("Période au")}};
    const QDate end = periodEnd(period, today);
    // An open start gives an empty cell; isoDate() alone would write "?", which means unreadable
    // elsewhere in the row.
    const QStringList shown{period.from.isValid() ? isoDate(period.from) : QString(), isoDate(end)};
    for (const PupilProgress &progress : classProgress(report, period, today)) {
        const Pupil pupil = withinPeriod(report.pupils[progress.index], period);
        rows.append(classCells(pupil, progress, places, end, DateForm::Iso, ClassColumns::Full));
        // sums is in the order of report.pupils, not of this loop, so it is read by
        // progress.index. The cells are added in the order of the headings above: class, sums,
        // unreadable lines, period.
        rows.last() += sumCells(sums[progress.index], columns);
        rows.last().append(pupil.readable ? QString::number(pupil.unreadableLines) : unknown);
        rows.last() += shown;
    }
    return csv(rows, form);
}

QString historyText(const Pupil &pupil, bool places, const Period &period, const QDate &today)
{
    // french() works on the template before arg() fills it, so it does not touch the spacing
    // inside the name.
    QString text = french(QStringLiteral("Élève : %1\n")).arg(escaped(pupil.name));
    if (places)
        text += french(QStringLiteral("Dossier : %1\n")).arg(escaped(pupil.place));
    // Nothing further can be said of a file that does not read, so the text ends here without a
    // table or sums.
    if (!pupil.readable)
        return text + french(QStringLiteral("Niveau : ?\nSéries : ?\n"));
    // The series are counted and listed as the pupil holds them. Nothing here cuts them to the
    // period, which is only named below and passed on to pupilSums().
    text += french(QStringLiteral("Niveau : %1\nSéries : %2\n"))
                .arg(pupil.level ? QString::number(*pupil.level) : unknown)
                .arg(pupil.series.size());
    if (!period.isOpen())
        text += french(QStringLiteral("Période : %1\n"))
                    .arg(wording::reportPeriod(period.from, periodEnd(period, today)));
    // Ends before the table and the sums, so a pupil without series gets no line about the detail
    // either.
    if (pupil.series.isEmpty())
        return text + QStringLiteral("Aucune série enregistrée.\n");
    // The place is above the table already, so the rows leave it out. The number column is added
    // to the headings here and to each row below, counting from 1.
    QList<QStringList> rows{QStringList{QStringLiteral("N°")} + historyHeadings(false)};
    const QList<QStringList> series = historyRows(pupil, false, DateForm::French);
    for (qsizetype i = 0; i < series.size(); ++i)
        rows.append(QStringList{QString::number(i + 1)} + series[i]);
    // The five flags stand for number, date, level, points and moving up; another column in
    // historyHeadings() needs another flag.
    return text + u'\n' + aligned(rows, {true, false, true, true, false}) + u'\n' +
           wrapped(french(sumsText(pupilSums(pupil, period))), terminalWidth);
}

} // namespace bilan
