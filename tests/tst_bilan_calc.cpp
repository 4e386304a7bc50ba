// SPDX-FileCopyrightText: 2026-2027 Tivrel
// SPDX-License-Identifier: GPL-3.0-or-later
// The spreadsheet export as LibreOffice Calc opens it. Its own suite: it
// starts soffice, which the sanitizer pass has no reason to start again.
#include "bilan/french.h"
#include "bilan/progress.h"
#include "bilan/text.h"
#include "bilan_class.h"

#include <QStandardPaths>

class TestBilanCalc : public QObject
{
    Q_OBJECT
private slots:
    void spreadsheetKeepsItsColumnsInLibreOffice();
};

using namespace bilantest;

namespace {
// Cells of a file that LibreOffice wrote with the unit separator (31) between
// fields and text in double quotes.
QList<QStringList> unitSeparated(const QString &text)
{
    QList<QStringList> rows;
    for (const QString &line : text.split(QStringLiteral("\n"), Qt::SkipEmptyParts)) {
        QStringList cells{QString()};
        bool quoted = false;
        for (qsizetype i = 0; i < line.size(); ++i) {
            const QChar c = line[i];
            if (c == u'"' && quoted && i + 1 < line.size() && line[i + 1] == u'"')
                cells.last() += line[++i];
            else if (c == u'"')
                quoted = !quoted;
            else if (c == QChar(31) && !quoted)
                cells.append(QString());
            else
                cells.last() += c;
        }
        rows.append(cells);
    }
    return rows;
}
} // namespace

// The export opened in LibreOffice Calc with its import dialog's defaults
// (Tab, comma and semicolon ticked, double quotes around text): the
// reasons hold a comma, which split every row with a reason into one
// column more.
void TestBilanCalc::spreadsheetKeepsItsColumnsInLibreOffice()
{
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (soffice.isEmpty())
        QSKIP("soffice is missing (Debian's libreoffice-calc-nogui)");
    Home home;
    writeRealClass(home);
    home.write(QStringLiteral("Dupont, Jo; fils"), fileOf({levelHeading, "1", resultsHeading}));
    // Noé's detail gives a sum of each knowing, and his reason a semicolon;
    // Zoé's a sum of three cards. Sums must stay text, never be worked out.
    home.writeDetail(QStringLiteral("Noé"),
                     {"2026-12-10 3 17:1:1:4000 17:2:1:5000 19:0:1:900 9:0:0:1500 9:0:1:800"});
    home.writeDetail(QStringLiteral("Zoé"), {"2026-12-11 16 31:0:1:900"});
    QTemporaryDir out;
    const QString sheet = out.filePath(QStringLiteral("bilan.csv"));
    const Run run = runBilan(home,
                             {QStringLiteral("--tableur"), QStringLiteral("--jusqu-au"),
                              today.toString(QStringLiteral("dd/MM/yyyy"))},
                             sheet, out.path());
    QCOMPARE(run.exitCode, 0);

    // A profile of its own, so that no setting of the machine's user counts.
    QProcess office;
    office.setWorkingDirectory(out.path());
    office.setProcessChannelMode(QProcess::MergedChannels);
    office.start(
        soffice,
        {QStringLiteral("-env:UserInstallation=file://") + out.path() + QStringLiteral("/profile"),
         QStringLiteral("--headless"),
         QStringLiteral("--infilter=Text - txt - csv (StarCalc):9/44/59,34,76,1"),
         QStringLiteral("--convert-to"),
         QStringLiteral("txt:Text - txt - csv (StarCalc):31,34,76,1"), QStringLiteral("--outdir"),
         out.filePath(QStringLiteral("read")), sheet});
    QVERIFY2(office.waitForFinished(180000), "soffice did not end within 3 minutes");
    const QByteArray said = office.readAll();
    QFile read(out.filePath(QStringLiteral("read/bilan.txt")));
    QVERIFY2(office.exitCode() == 0 && read.open(QIODevice::ReadOnly), said.constData());
    const QList<QStringList> rows = unitSeparated(QString::fromUtf8(read.readAll()));

    const bilan::ClassReport report = bilan::readClass({home.dataDir()});
    const QList<bilan::PupilProgress> progress = bilan::classProgress(report, {}, today);
    QCOMPARE(rows.size(), 1 + progress.size());
    // LibreOffice writes as many fields on each row as its widest row has:
    // one row split in two more columns widens them all.
    QStringList headings;
    for (const QString &heading : bilan::classHeadings(false, bilan::ClassColumns::Full))
        headings.append(bilan::french(heading));
    const QStringList sums{QStringLiteral("3+0"), QStringLiteral("4+1"), QStringLiteral("5+0"),
                           QStringLiteral("5+3+0")};
    headings += QStringList{QStringLiteral("Séries détaillées")} + sums;
    headings += {QStringLiteral("Lignes illisibles"), QStringLiteral("Période du"),
                 QStringLiteral("Période au")};
    const qsizetype detailColumn = headings.indexOf(QStringLiteral("Séries détaillées"));
    const QMap<QString, QStringList> detailCells{
        {QStringLiteral("Noé"),
         {QStringLiteral("1"), QStringLiteral("se trompe"), QStringLiteral("compte encore"),
          QStringLiteral("par cœur"), QString()}},
        {QStringLiteral("Zoé"),
         {QStringLiteral("1"), QString(), QString(), QString(), QStringLiteral("par cœur")}}};
    const qsizetype reasonColumn = headings.indexOf(QStringLiteral("Pourquoi"));
    int withComma = 0;
    for (qsizetype i = 0; i < progress.size(); ++i) {
        const QStringList &row = rows[i + 1];
        QVERIFY2(row.size() == headings.size(), qPrintable(row.join(u'|')));
        QCOMPARE(row[0], bilan::french(progress[i].name));
        QCOMPARE(row[reasonColumn], bilan::french(progress[i].reason));
        const QStringList none{QStringLiteral("pas encore de détail"), {}, {}, {}, {}};
        QCOMPARE(row.mid(detailColumn, 1 + sums.size()), detailCells.value(progress[i].name, none));
        if (progress[i].name == u"Noé")
            QVERIFY2(row[reasonColumn].contains(QStringLiteral("compte encore sur les doigts")),
                     qPrintable(row[reasonColumn]));
        withComma += progress[i].reason.contains(u',') ? 1 : 0;
    }
    QCOMPARE(rows[0], headings);
    QVERIFY2(withComma > 0, "no reason of the class holds a comma");
}

QTEST_MAIN(TestBilanCalc)
#include "tst_bilan_calc.moc"
