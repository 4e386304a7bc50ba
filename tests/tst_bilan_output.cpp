// SPDX-FileCopyrightText: 2026-2027 Tivrel
// SPDX-License-Identifier: GPL-3.0-or-later
// calcul-mental-bilan's outputs: where the report may be written, what the
// command says when writing fails, and its French as a teacher reads it.
#include "bilan/french.h"
#include "bilan_support.h"
#include "filesizelimit.h"
#include "otheraccount.h"

#include <QRegularExpression>
#include <QScopeGuard>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

class TestBilanOutput : public QObject
{
    Q_OBJECT
private slots:
    void pdfTargetIsNeverDamaged_data();
    void pdfTargetIsNeverDamaged();
    void pdfThroughAnotherAccountsLinkIsRefused_data();
    void pdfThroughAnotherAccountsLinkIsRefused();
    void pdfDashGoesToStandardOutput_data();
    void pdfDashGoesToStandardOutput();
    void outputToAFullDeviceFails_data();
    void outputToAFullDeviceFails();
    void writesCutShortByTheFileSizeFail();
    void frenchSpacing_data();
    void frenchSpacing();
    void pupilsPageCarriesNoCommand();
    void pupilIsFoundAsTheTeacherTypesIt_data();
    void pupilIsFoundAsTheTeacherTypesIt();
    void needLinePrintedOverNoSeries();
    void pupilHeaderCutShort();
    void dateAxisStoppedAtLastSeries();
    void levelLabelReadAsATickAndPointsScaleFloated();
    void pageUnexplainedToParents();
    void impossibleDateCountedOnlySometimes();
};

using namespace bilantest;

namespace {
// What would betray a change of the entry itself, not of what it leads to.
QByteArray entryState(const QString &path)
{
    struct stat st;
    // lstat looks at the entry and does not follow it, so a link replaced by a plain file shows up
    // as a new inode and mode. With stat, the two link cases would describe the pupil's file, or
    // nothing at all.
    if (lstat(QFile::encodeName(path).constData(), &st) != 0)
        return "missing";
    // A file renamed over the target brings a new inode even when its mode and size agree. The
    // state is compared as text, so a failing QCOMPARE shows both sides.
    return QByteArray::number(quint64(st.st_ino)) + ' ' + QByteArray::number(quint32(st.st_mode)) +
           ' ' + QByteArray::number(qint64(st.st_size));
}

// A word of a PDF's first page and where it lies, in millimetres.
struct Word
{
    QString text;
    QRectF box;
};

QList<Word> wordsOf(const QString &pdf, int page = 1)
{
    QProcess text;
    const QString number = QString::number(page);
    text.start(QStringLiteral("pdftotext"),
               {QStringLiteral("-bbox"), QStringLiteral("-f"), number, QStringLiteral("-l"), number,
                pdf, QStringLiteral("-")});
    if (!text.waitForFinished(60000) || text.exitCode() != 0)
        return {};
    static const QRegularExpression word(
        QStringLiteral("<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" "
                       "yMax=\"([0-9.]+)\">([^<]*)</word>"));
    constexpr double mm = 25.4 / 72;
    QList<Word> words;
    for (const auto &m : word.globalMatch(QString::fromUtf8(text.readAllStandardOutput()))) {
        const QPointF topLeft(m.captured(1).toDouble() * mm, m.captured(2).toDouble() * mm);
        const QPointF bottomRight(m.captured(3).toDouble() * mm, m.captured(4).toDouble() * mm);
        words.append({m.captured(5), QRectF(topLeft, bottomRight)});
    }
    return words;
}

// The first word that reads so, and the box of the line it starts.
std::optional<Word> findWord(const QList<Word> &words, const QString &text)
{
    for (const Word &w : words) {
        if (w.text == text)
            return w;
    }
    return std::nullopt;
}

QString pageText(const QString &pdf)
{
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    text.waitForFinished(60000);
    // French spacing aside.
    QString words = QString::fromUtf8(text.readAllStandardOutput());
    words.replace(u'\u00a0', u' ').replace(u'\u202f', u' ');
    return words;
}

// A pupil's page as the library writes it, over the period.
QString pupilPdf(const Home &home, const QString &name, const bilan::Period &period = {})
{
    const bilan::ClassReport report = bilan::readClass({home.dataDir()});
    const QString pdf = home.dir.filePath(name + QStringLiteral(".pdf"));
    QFile file(pdf);
    if (!file.open(QIODevice::WriteOnly) ||
        !bilan::writePupilPdf(&file, report, bilan::pupilsNamed(report, name), period, today))
        return {};
    return pdf;
}

// One case of the switch in pdfTargetIsNeverDamaged for each value. The first four put something
// at the path of l.pdf; the last two point the target at another path instead.
enum class Target { Fifo, Device, LinkToPupil, DanglingLinkIntoData, Lock, ThroughLinkedFolder };
} // namespace

void TestBilanOutput::pdfTargetIsNeverDamaged_data()
{
    QTest::addColumn<Target>("kind");
    QTest::newRow("a pipe") << Target::Fifo;
    QTest::newRow("a device node") << Target::Device;
    QTest::newRow("a link to a pupil's file") << Target::LinkToPupil;
    QTest::newRow("a link to a new name in the data directory") << Target::DanglingLinkIntoData;
    QTest::newRow("the data directory's lock") << Target::Lock;
    QTest::newRow("a file in a linked folder") << Target::ThroughLinkedFolder;
}

// A PDF written in the place of a pipe, a device or a pupil's file (run as
// root, --pdf /dev/null replaced the system's /dev/null) destroys what the
// teacher did not mean to touch.
void TestBilanOutput::pdfTargetIsNeverDamaged()
{
    QFETCH(Target, kind);
    Home home;
    writeClass(home);
    QVERIFY(QDir().mkpath(home.dataDir() + QStringLiteral(".verrous")));
    home.write(QStringLiteral(".verrous/dossier.lock"), {});
    QTemporaryDir out;
    QString target = out.filePath(QStringLiteral("l.pdf"));
    const QByteArray raw = QFile::encodeName(target);
    switch (kind) {
    case Target::Fifo:
        QCOMPARE(mkfifo(raw.constData(), 0644), 0);
        break;
    case Target::Device:
        if (geteuid() != 0)
            QSKIP("making a device node needs root");
        QCOMPARE(mknod(raw.constData(), S_IFCHR | 0666, makedev(1, 3)), 0);
        break;
    case Target::LinkToPupil:
        QVERIFY(QFile::link(home.dataDir() + QStringLiteral("Léa"), target));
        break;
    case Target::DanglingLinkIntoData:
        QVERIFY(QFile::link(home.dataDir() + QStringLiteral("Nouveau"), target));
        break;
    case Target::Lock:
        target = home.dataDir() + QStringLiteral(".verrous/dossier.lock");
        break;
    case Target::ThroughLinkedFolder:
        QVERIFY(QFile::link(home.dataDir() + QStringLiteral(".verrous"),
                            out.filePath(QStringLiteral("classe"))));
        target = out.filePath(QStringLiteral("classe/bilan.pdf"));
        break;
    }
    const auto before = snapshot(home.rawDataDir());
    const auto locksBefore = snapshot(home.rawDataDir() + ".verrous/");
    const QByteArray targetBefore = entryState(target);

    const Run run = runBilan(home, {QStringLiteral("--pdf"), target}, {}, out.path());
    QCOMPARE(run.exitCode, 1);
    QVERIFY(run.out.isEmpty());
    QVERIFY2(run.err.startsWith(QStringLiteral("calcul-mental-bilan\u00a0: «\u00a0") + target +
                                QStringLiteral("\u00a0»")),
             qPrintable(run.err));
    QCOMPARE(entryState(target), targetBefore);
    QCOMPARE(snapshot(home.rawDataDir()), before);
    QCOMPARE(snapshot(home.rawDataDir() + ".verrous/"), locksBefore);
}

enum class Planted { InSharedFolder, InPlainFolder, FolderOnTheWay, OwnLink };

void TestBilanOutput::pdfThroughAnotherAccountsLinkIsRefused_data()
{
    QTest::addColumn<Planted>("planted");
    QTest::newRow("another account's link in a shared temporary folder") << Planted::InSharedFolder;
    QTest::newRow("another account's link in a plain folder") << Planted::InPlainFolder;
    QTest::newRow("another account's link to a folder on the way") << Planted::FolderOnTheWay;
    QTest::newRow("the teacher's own link, followed") << Planted::OwnLink;
}

// Another account planted bilan-classe.pdf -> ~/.bashrc in the shared
// temporary folder, and --pdf to that name replaced the teacher's .bashrc
// with the report: the links were followed by hand, past the kernel's
// protected_symlinks.
void TestBilanOutput::pdfThroughAnotherAccountsLinkIsRefused()
{
    QFETCH(Planted, planted);
    const OtherAccount other;
    if (!other.made())
        QSKIP(qPrintable(other.why()));
    Home home;
    writeClass(home);
    const QString bashrc = home.dir.filePath(QStringLiteral(".bashrc"));
    QFile kept(bashrc);
    QVERIFY(kept.open(QIODevice::WriteOnly) && kept.write("alias ll='ls -l'\n") > 0);
    kept.close();
    QTemporaryDir shared;
    QVERIFY(::chmod(QFile::encodeName(shared.path()).constData(),
                    planted == Planted::InPlainFolder ? 0755 : 01777) == 0);
    QString target = shared.filePath(QStringLiteral("bilan-classe.pdf"));
    QString link = target;
    if (planted == Planted::FolderOnTheWay) {
        link = shared.filePath(QStringLiteral("classe"));
        target = link + QStringLiteral("/.bashrc");
        QVERIFY(QFile::link(home.dir.path(), link));
    } else {
        QVERIFY(QFile::link(bashrc, link));
    }
    if (planted != Planted::OwnLink)
        QVERIFY(other.owns(link));
    const QByteArray linkBefore = entryState(link);

    const Run run = runBilan(home, {QStringLiteral("--pdf"), target}, {}, shared.path());
    QFile written(bashrc);
    QVERIFY(written.open(QIODevice::ReadOnly));
    if (planted == Planted::OwnLink) {
        QCOMPARE(run.exitCode, 0);
        QVERIFY(written.readAll().startsWith("%PDF-"));
        return;
    }
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(written.readAll(), QByteArray("alias ll='ls -l'\n"));
    QCOMPARE(entryState(link), linkBefore);
    QVERIFY2(run.err.startsWith(QStringLiteral("calcul-mental-bilan\u00a0: «\u00a0") + target +
                                QStringLiteral("\u00a0»")),
             qPrintable(run.err));
    QVERIFY2(run.err.contains(other.name) && run.err.contains(u"autre compte"),
             qPrintable(run.err));
    QCOMPARE(QDir(shared.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{QFileInfo(link).fileName()});
}

void TestBilanOutput::pdfDashGoesToStandardOutput_data()
{
    QTest::addColumn<QString>("target");
    QTest::newRow("-") << QStringLiteral("-");
    QTest::newRow("/dev/stdout, a link to a pipe") << QStringLiteral("/dev/stdout");
}

// "-" made a file named "-"; /dev/stdout said "not writable" to a teacher
// who is not root.
void TestBilanOutput::pdfDashGoesToStandardOutput()
{
    QFETCH(QString, target);
    Home home;
    writeClass(home);
    QTemporaryDir work;
    const Run run = runBilan(
        home, {QStringLiteral("--eleve"), QStringLiteral("Léa"), QStringLiteral("--pdf"), target},
        {}, work.path());
    QCOMPARE(run.exitCode, 0);
    QVERIFY2(run.err.isEmpty(), qPrintable(run.err));
    QVERIFY(run.out.startsWith("%PDF-"));
    QVERIFY(run.out.trimmed().endsWith("%%EOF"));
    QVERIFY(QDir(work.path()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
    const QString pdf = work.filePath(QStringLiteral("lu.pdf"));
    QFile file(pdf);
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(run.out) == run.out.size());
    file.close();
    QCOMPARE(render(pdf).size(), 1);
}

void TestBilanOutput::outputToAFullDeviceFails_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("class table") << QStringList{};
    QTest::newRow("CSV") << QStringList{QStringLiteral("--csv")};
    QTest::newRow("spreadsheet") << QStringList{QStringLiteral("--tableur")};
    QTest::newRow("one pupil") << QStringList{QStringLiteral("--eleve"), QStringLiteral("Max")};
    QTest::newRow("one pupil as CSV")
        << QStringList{QStringLiteral("--eleve"), QStringLiteral("Max"), QStringLiteral("--csv")};
    QTest::newRow("PDF to standard output")
        << QStringList{QStringLiteral("--pdf"), QStringLiteral("-")};
    QTest::newRow("help") << QStringList{QStringLiteral("--help")};
    QTest::newRow("version") << QStringList{QStringLiteral("--version")};
}

// Every mode exited 0 with its output lost on a full disk.
void TestBilanOutput::outputToAFullDeviceFails()
{
    QFETCH(QStringList, arguments);
    Home home;
    writeClass(home);
    const Run run = runBilan(home, arguments, QStringLiteral("/dev/full"), home.dir.path());
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.startsWith(QStringLiteral("calcul-mental-bilan\u00a0: impossible "
                                               "d'écrire sur la sortie standard\u00a0: ")),
             qPrintable(run.err));
}

// A spreadsheet export cut in the middle of a row exited 0; a PDF cut short
// must leave the old one whole.
void TestBilanOutput::writesCutShortByTheFileSizeFail()
{
    Home home;
    writeClass(home);
    QTemporaryDir out;
    const QString csv = out.filePath(QStringLiteral("bilan.csv"));
    const QString pdf = out.filePath(QStringLiteral("bilan.pdf"));
    QFile old(pdf);
    QVERIFY(old.open(QIODevice::WriteOnly) && old.write("ancien") == 6);
    old.close();
    Run sheet;
    Run printed;
    {
        // The block ends the limit's life before the checks below. Both results are declared
        // outside it to outlast it.
        const FileSizeLimit limit(300);
        sheet = runBilan(home, {QStringLiteral("--tableur")}, csv, out.path());
        printed = runBilan(home, {QStringLiteral("--pdf"), pdf}, {}, out.path());
    }
    QCOMPARE(sheet.exitCode, 1);
    QVERIFY2(sheet.err.contains(QStringLiteral("sortie standard")), qPrintable(sheet.err));
    // Exactly 300 bytes show that the export started well and was cut on the way, rather than
    // refused at the start.
    QCOMPARE(QFileInfo(csv).size(), 300);
    QCOMPARE(printed.exitCode, 1);
    QVERIFY2(printed.err.contains(pdf), qPrintable(printed.err));
    QVERIFY(old.open(QIODevice::ReadOnly));
    QCOMPARE(old.readAll(), QByteArray("ancien"));
    // Just these two names may remain, so a half-written temporary PDF, hidden or not, fails the
    // test. QDir sorts by name unless told otherwise, which fixes the order expected here.
    QCOMPARE(QDir(out.path()).entryList(QDir::Files | QDir::Hidden),
             (QStringList{QStringLiteral("bilan.csv"), QStringLiteral("bilan.pdf")}));
}

void TestBilanOutput::frenchSpacing_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("printed");
    QTest::newRow("colon") << "Niveau : 4"
                           << "Niveau\u00a0: 4";
    QTest::newRow("guillemets") << "« Léa »"
                                << "«\u00a0Léa\u00a0»";
    QTest::newRow("semicolon, exclamation, question") << "lu ; fini ! pourquoi ?"
                                                      << "lu\u202f; fini\u202f! pourquoi\u202f?";
    QTest::newRow("a question mark that stands for a value") << "Niveau : ?"
                                                             << "Niveau\u00a0: ?";
    QTest::newRow("already spaced, or no space") << "Niveau\u00a0: 4, http://x, 3;4"
                                                 << "Niveau\u00a0: 4, http://x, 3;4";
}

// "Niveau :" cut at the end of a line leaves the colon alone at the start
// of the next one; French puts no-break spaces there.
void TestBilanOutput::frenchSpacing()
{
    QFETCH(QString, text);
    QFETCH(QString, printed);
    QCOMPARE(bilan::french(text), printed);
    // A second pass must change nothing, so text that already went through french can go through
    // it again.
    QCOMPARE(bilan::french(printed), printed);
}

// The page a teacher hands to parents told them to type a shell command.
void TestBilanOutput::pupilsPageCarriesNoCommand()
{
    Home home;
    writeClass(home);
    QTemporaryDir out;
    const QString pdf = out.filePath(QStringLiteral("max.pdf"));
    // Qt warns on the way when XDG_RUNTIME_DIR is not set, as under sudo.
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    qunsetenv("XDG_RUNTIME_DIR");
    const auto restore = qScopeGuard([&] {
        if (!runtime.isNull())
            qputenv("XDG_RUNTIME_DIR", runtime);
    });
    const Run run = runReport(
        home, {QStringLiteral("--eleve"), QStringLiteral("Max"), QStringLiteral("--pdf"), pdf});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.err, QString());
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    QVERIFY(text.waitForFinished(60000) && text.exitCode() == 0);
    const QString page = QString::fromUtf8(text.readAllStandardOutput());
    QVERIFY2(page.contains(QStringLiteral("dernières séries sur 10000")), qPrintable(page));
    QVERIFY2(!page.contains(QStringLiteral("calcul-mental-bilan")) &&
                 !page.contains(QStringLiteral("--eleve")),
             qPrintable(page));
}

void TestBilanOutput::pupilIsFoundAsTheTeacherTypesIt_data()
{
    QTest::addColumn<bool>("twoLeas"); // a Lea without accent beside Léa
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("shown"); // the start of standard output, or of the message

    const QString lea = QStringLiteral("Élève\u00a0: Léa\n");
    QTest::newRow("exactly") << false << QStringLiteral("Léa") << 0 << lea;
    QTest::newRow("without accent nor capital") << false << QStringLiteral("lea") << 0 << lea;
    QTest::newRow("in capitals") << false << QStringLiteral("LÉA") << 0 << lea;
    QTest::newRow("decomposed accent") << false << QStringLiteral("Le\u0301a") << 0 << lea;
    QTest::newRow("blanks around") << false << QStringLiteral(" léa\u00a0") << 0 << lea;
    QTest::newRow("ligature") << false << QStringLiteral("Zoe") << 0
                              << QStringLiteral("Élève\u00a0: Zœ\n");
    QTest::newRow("one of two exactly") << true << QStringLiteral("Léa") << 0 << lea;
    QTest::newRow("two pupils match")
        << true << QStringLiteral("LEA") << 1
        << QStringLiteral("calcul-mental-bilan\u00a0: plusieurs élèves répondent "
                          "à «\u00a0LEA\u00a0»\u00a0: «\u00a0Lea\u00a0», "
                          "«\u00a0Léa\u00a0»\u202f;");
    QTest::newRow("nobody") << false << QStringLiteral("Lina") << 1
                            << QStringLiteral("calcul-mental-bilan\u00a0: aucun élève "
                                              "ne s'appelle «\u00a0Lina\u00a0».\n");
}

// "--eleve lea" found nobody although Léa is in the class.
void TestBilanOutput::pupilIsFoundAsTheTeacherTypesIt()
{
    QFETCH(bool, twoLeas);
    QFETCH(QString, typed);
    QFETCH(int, exitCode);
    QFETCH(QString, shown);
    Home home;
    const QByteArray fresh = fileOf({levelHeading, "1", resultsHeading});
    home.write(QStringLiteral("Léa"), fresh);
    home.write(QStringLiteral("Zœ"), fresh);
    home.write(QStringLiteral("Tom"), fresh);
    if (twoLeas)
        home.write(QStringLiteral("Lea"), fresh);
    const Run run = runReport(home, {QStringLiteral("--eleve"), typed});
    QCOMPARE(run.exitCode, exitCode);
    QVERIFY2((exitCode == 0 ? run.text() : run.err).startsWith(shown),
             qPrintable(run.text() + run.err));
}

// The page of a pupil without series printed "À aider (aucune)" and
// "Aucune série enregistrée." on top of each other.
void TestBilanOutput::needLinePrintedOverNoSeries()
{
    Home home;
    writeClass(home);
    const QList<Word> words = wordsOf(pupilPdf(home, QStringLiteral("zoé")));
    const auto need = findWord(words, QStringLiteral("(aucune)"));
    const auto none = findWord(words, QStringLiteral("Aucune"));
    QVERIFY(need && none);
    QVERIFY2(need->box.bottom() <= none->box.top(),
             qPrintable(QStringLiteral("%1 over %2").arg(need->box.bottom()).arg(none->box.top())));
}

// The line under the pupil's name was cut with "…" before the day of the
// report.
void TestBilanOutput::pupilHeaderCutShort()
{
    Home home;
    QList<QByteArray> lines{levelHeading, "3", resultsHeading,
                            seriesLine(QDate(2026, 9, 3), 2, 12)};
    for (int i = 0; i < 25; ++i)
        lines.append(seriesLine(QDate(2026, 9, 4).addDays(3 * i), 3, 5));
    home.write(QStringLiteral("Marie-Charlotte"), fileOf(lines));
    const QString text = pageText(pupilPdf(home, QStringLiteral("Marie-Charlotte")));
    const QString header = text.section(QStringLiteral("Trait plein"), 0, 0);
    QVERIFY2(!header.contains(u'…'), qPrintable(header));
    QVERIFY2(header.simplified().contains(
                 QStringLiteral("26 séries dans la période · bilan du 16/12/2026")),
             qPrintable(header));
}

// Two months without playing did not show: the dates stopped at the
// pupil's last series instead of the period's end.
void TestBilanOutput::dateAxisStoppedAtLastSeries()
{
    Home home;
    home.write(QStringLiteral("Tom"),
               fileOf({levelHeading, "2", resultsHeading, seriesLine(QDate(2026, 9, 7), 1, 12),
                       seriesLine(QDate(2026, 10, 9), 2, 5)}));
    for (const bilan::Period &period :
         {bilan::Period{}, bilan::Period{QDate(2026, 9, 1), QDate(2026, 12, 16)}}) {
        const QString text = pageText(pupilPdf(home, QStringLiteral("Tom"), period));
        QVERIFY2(text.contains(QStringLiteral("nov.")) && text.contains(QStringLiteral("déc.")),
                 qPrintable(text));
    }
}

// "niveau" was printed beside the 8 of the level scale, so that a level-4
// page read "niveau 8"; the top of the points scale ("20") floated with no
// line to read it against.
void TestBilanOutput::levelLabelReadAsATickAndPointsScaleFloated()
{
    Home home;
    writeClass(home);
    const QString pdf = pupilPdf(home, QStringLiteral("Léa"));
    const bilan::ChartFrames frames = bilan::chartFrames(bilan::pupilChart());
    QList<Word> words;
    for (const Word &w : wordsOf(pdf)) {
        if (bilan::pupilChart().contains(w.box.center()))
            words.append(w);
    }
    const auto label = findWord(words, QStringLiteral("niveau"));
    QVERIFY(label);
    QVERIFY2(label->box.left() > frames.levels.right(), "the label is by the level scale");
    for (const Word &w : words) {
        bool number = false;
        w.text.toInt(&number);
        if (number && w.box.left() > frames.levels.right()) {
            QVERIFY2(w.box.top() >= label->box.bottom() - 0.2,
                     qPrintable(w.text + QStringLiteral(" beside \"niveau\"")));
        }
    }
    const QImage page = render(pdf).value(0);
    QVERIFY(!page.isNull());
    const QRectF &points = frames.points;
    const int y = px(points.top());
    int grid = 0;
    const int width = px(points.right()) - px(points.left());
    for (int x = px(points.left()); x < px(points.right()); ++x) {
        bool line = false;
        for (int dy = -1; dy <= 1; ++dy)
            line = line || qGray(page.pixel(x, y + dy)) < 235;
        grid += line;
    }
    QVERIFY2(grid > width * 9 / 10, qPrintable(QStringLiteral("%1 of %2").arg(grid).arg(width)));
}

// A parent reading the page was told neither what a series, a level and
// the ten points are, nor why the level's line steps down where the
// teacher used "Niveau précédent".
void TestBilanOutput::pageUnexplainedToParents()
{
    Home home;
    home.write(QStringLiteral("Tom"),
               fileOf({levelHeading, "2", resultsHeading, seriesLine(today.addDays(-9), 1, 12),
                       seriesLine(today.addDays(-8), 2, 12), seriesLine(today.addDays(-2), 2, 4)}));
    const QString text = pageText(pupilPdf(home, QStringLiteral("Tom"))).simplified();
    for (const char *words :
         {"100 secondes", "16 niveaux", "10 points ou plus", "« Niveau précédent »"})
        QVERIFY2(text.contains(QString::fromUtf8(words)), words);
    // The longer legend of the class's drawings ends above the first card.
    const QString pdf = home.dir.filePath(QStringLiteral("classe.pdf"));
    QFile file(pdf);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QVERIFY(bilan::writeClassPdf(&file, bilan::readClass({home.dataDir()}), {}, today));
    file.close();
    const auto last = findWord(wordsOf(pdf, 2), QStringLiteral("précédent"));
    QVERIFY(last);
    QVERIFY2(last->box.bottom() < bilan::cardChart(0).top() - 8,
             qPrintable(QString::number(last->box.bottom())));
}

// A result line dated 31-2-27 was counted as a series where the period was
// open (44 series) and left out of the window's PDF (43), with nothing said
// but a "?" for its date: it is a line that does not read, like the others.
void TestBilanOutput::impossibleDateCountedOnlySometimes()
{
    Home home;
    home.write(QStringLiteral("Tom"),
               fileOf({levelHeading, "2", resultsHeading, seriesLine(today.addDays(-9), 1, 12),
                       "31-2-27 -> Niveau 2 : 4 points.", seriesLine(today.addDays(-2), 2, 4)}));
    const bilan::ClassReport report = bilan::readClass({home.dataDir()});
    QCOMPARE(report.pupils.size(), 1);
    QCOMPARE(report.pupils[0].series.size(), 2);
    QCOMPARE(report.pupils[0].unreadableLines, 1);
    QVERIFY2(report.pupils[0].note.contains(QStringLiteral("(ligne 5)")),
             qPrintable(report.pupils[0].note));
    for (const bilan::Period &period :
         {bilan::Period{}, bilan::Period{QDate(2026, 9, 1), QDate(2026, 12, 16)}}) {
        const QString text = pageText(pupilPdf(home, QStringLiteral("Tom"), period)).simplified();
        QVERIFY2(text.contains(QStringLiteral("2 séries dans la période")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("1 ligne ne se lit pas")), qPrintable(text));
    }
    const Run run = runReport(home, {QStringLiteral("--eleve"), QStringLiteral("Tom")});
    QCOMPARE(run.exitCode, 0);
    QVERIFY2(run.text().contains(QStringLiteral("Séries\u00a0: 2")), qPrintable(run.text()));
    QVERIFY2(run.err.contains(QStringLiteral("(ligne 5)")), qPrintable(run.err));
}

QTEST_MAIN(TestBilanOutput)
#include "tst_bilan_output.moc"
