// calcul-mental-bilan's outputs: where the report may be written, what the
// command says when writing fails, and its French as a teacher reads it.
#include "bilan_support.h"
#include "filesizelimit.h"
#include "french.h"

#include <QScopeGuard>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

// Runs the calcul-mental-bilan command on small class folders built for each test, then checks the
// exit code, both output streams and what is left on disk. A refused or failed write must end with
// exit code 1 and a message that starts with the command's name, while existing files stay as they
// were. Tests with a data slot run once per row, fetching its columns by name. The spacing test
// alone starts no command: it calls bilan::french directly, the rule behind the no-break spaces
// expected in the messages.
class TestBilanOutput : public QObject
{
    Q_OBJECT
private slots:
    void pdfTargetIsNeverDamaged_data();
    void pdfTargetIsNeverDamaged();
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
    // The folder has to exist before the lock file can be written into it.
    QVERIFY(QDir().mkpath(home.dataDir() + QStringLiteral(".verrous")));
    home.write(QStringLiteral(".verrous/dossier.lock"), {});
    QTemporaryDir out;
    QString target = out.filePath(QStringLiteral("l.pdf"));
    // Encoded before the switch, so it names l.pdf whatever the case. The C calls mkfifo and mknod
    // need the bytes of the file name, not a QString.
    const QByteArray raw = QFile::encodeName(target);
    switch (kind) {
    case Target::Fifo:
        QCOMPARE(mkfifo(raw.constData(), 0644), 0);
        break;
    case Target::Device:
        // Skips this row alone when the tests run without root; the other rows still count.
        if (geteuid() != 0)
            QSKIP("making a device node needs root");
        // On Linux, character device 1, 3 is the null device, so a private copy of it stands in
        // for the system's /dev/null.
        QCOMPARE(mknod(raw.constData(), S_IFCHR | 0666, makedev(1, 3)), 0);
        break;
    case Target::LinkToPupil:
        // QFile::link takes what the link leads to first and the link's own path second.
        QVERIFY(QFile::link(home.dataDir() + QStringLiteral("L\u00e9a"), target));
        break;
    case Target::DanglingLinkIntoData:
        // A symbolic link may be made before its destination exists. Following this one to write
        // would add a file named Nouveau among the pupils, which the snapshot comparison below
        // would show.
        QVERIFY(QFile::link(home.dataDir() + QStringLiteral("Nouveau"), target));
        break;
    case Target::Lock:
        target = home.dataDir() + QStringLiteral(".verrous/dossier.lock");
        break;
    case Target::ThroughLinkedFolder:
        // The target's path lies in the temporary folder, but through classe it resolves into
        // .verrous. Comparing the text of the paths would not tell that it is inside the data
        // directory.
        QVERIFY(QFile::link(home.dataDir() + QStringLiteral(".verrous"),
                            out.filePath(QStringLiteral("classe"))));
        target = out.filePath(QStringLiteral("classe/bilan.pdf"));
        break;
    }
    // The three states are taken after the switch, so that the pipe, link or lock just made
    // belongs to what must stay unchanged.
    const auto before = snapshot(home.rawDataDir());
    const auto locksBefore = snapshot(home.rawDataDir() + ".verrous/");
    const QByteArray targetBefore = entryState(target);

    const Run run = runBilan(home, {QStringLiteral("--pdf"), target}, {}, out.path());
    QCOMPARE(run.exitCode, 1);
    QVERIFY(run.out.isEmpty());
    // The message must name the path as it was given, not the one a link resolves to.
    QVERIFY2(run.err.startsWith(QStringLiteral("calcul-mental-bilan\u00a0: \u00ab\u00a0") + target +
                                QStringLiteral("\u00a0\u00bb")),
             qPrintable(run.err));
    // For the linked folder both states are "missing": no bilan.pdf may appear there.
    QCOMPARE(entryState(target), targetBefore);
    QCOMPARE(snapshot(home.rawDataDir()), before);
    QCOMPARE(snapshot(home.rawDataDir() + ".verrous/"), locksBefore);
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
    // Asking for one pupil keeps the PDF to the single page counted at the end.
    const Run run = runBilan(
        home,
        {QStringLiteral("--eleve"), QStringLiteral("L\u00e9a"), QStringLiteral("--pdf"), target},
        {}, work.path());
    QCOMPARE(run.exitCode, 0);
    QVERIFY2(run.err.isEmpty(), qPrintable(run.err));
    // With the marker of a PDF at each end, no message can have been printed before or after the
    // document. The trim allows for a line end after the last marker.
    QVERIFY(run.out.startsWith("%PDF-"));
    QVERIFY(run.out.trimmed().endsWith("%%EOF"));
    // Hidden entries count too, so a leftover temporary file would fail as much as a file named
    // "-". This check must come before lu.pdf is written into the same folder.
    QVERIFY(QDir(work.path()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
    const QString pdf = work.filePath(QStringLiteral("lu.pdf"));
    QFile file(pdf);
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(run.out) == run.out.size());
    // Closing flushes the buffered bytes; render opens the file by its path and could otherwise
    // find it cut short.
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
    // /dev/full opens normally and refuses each write with "no space left". The command can learn
    // of the loss only by checking its writes and the final flush, even for the few bytes of
    // --version.
    const Run run = runBilan(home, arguments, QStringLiteral("/dev/full"), home.dir.path());
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.startsWith(QStringLiteral("calcul-mental-bilan\u00a0: impossible "
                                               "d'\u00e9crire sur la sortie standard\u00a0: ")),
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
    QTest::newRow("guillemets") << "\u00ab L\u00e9a \u00bb"
                                << "\u00ab\u00a0L\u00e9a\u00a0\u00bb";
    // These three signs take the narrow no-break space U+202F, while the colon and the guillemets
    // take the wider U+00A0.
    QTest::newRow("semicolon, exclamation, question") << "lu ; fini ! pourquoi ?"
                                                      << "lu\u202f; fini\u202f! pourquoi\u202f?";
    // The question mark here is a value, not punctuation: the space before the colon changes, and
    // the one between colon and question mark stays ordinary.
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
    // The environment belongs to the whole test process, and a failing QVERIFY or QCOMPARE returns
    // at once. The guard restores the variable on that way out too; a null value means it was not
    // set, so there is nothing to put back.
    const auto restore = qScopeGuard([&] {
        if (!runtime.isNull())
            qputenv("XDG_RUNTIME_DIR", runtime);
    });
    const Run run = runBilan(
        home, {QStringLiteral("--eleve"), QStringLiteral("Max"), QStringLiteral("--pdf"), pdf});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.err, QString());
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    QVERIFY(text.waitForFinished(60000) && text.exitCode() == 0);
    const QString page = QString::fromUtf8(text.readAllStandardOutput());
    // Finding this phrase first proves that text was extracted. On an empty page the two absences
    // checked next would hold for no good reason.
    QVERIFY2(page.contains(QStringLiteral("derni\u00e8res s\u00e9ries sur 10000")),
             qPrintable(page));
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

    // The heading shows the name as stored in the class, however it was typed.
    const QString lea = QStringLiteral("\u00c9l\u00e8ve\u00a0: L\u00e9a\n");
    QTest::newRow("exactly") << false << QStringLiteral("L\u00e9a") << 0 << lea;
    QTest::newRow("without accent nor capital") << false << QStringLiteral("lea") << 0 << lea;
    QTest::newRow("in capitals") << false << QStringLiteral("L\u00c9A") << 0 << lea;
    // Here the accent is a separate combining character after a plain e; it must match the single
    // character in the file's name.
    QTest::newRow("decomposed accent") << false << QStringLiteral("Le\u0301a") << 0 << lea;
    QTest::newRow("blanks around") << false << QStringLiteral(" l\u00e9a\u00a0") << 0 << lea;
    QTest::newRow("ligature") << false << QStringLiteral("Zoe") << 0
                              << QStringLiteral("\u00c9l\u00e8ve\u00a0: Z\u0153\n");
    // With Lea and Léa both in the class, an exact spelling decides. LEA in the next row equals
    // neither, so the command refuses to choose and lists both.
    QTest::newRow("one of two exactly") << true << QStringLiteral("L\u00e9a") << 0 << lea;
    QTest::newRow("two pupils match")
        << true << QStringLiteral("LEA") << 1
        << QStringLiteral("calcul-mental-bilan\u00a0: plusieurs \u00e9l\u00e8ves r\u00e9pondent "
                          "\u00e0 \u00ab\u00a0LEA\u00a0\u00bb\u00a0: \u00ab\u00a0Lea\u00a0\u00bb, "
                          "\u00ab\u00a0L\u00e9a\u00a0\u00bb\u202f;");
    QTest::newRow("nobody") << false << QStringLiteral("Lina") << 1
                            << QStringLiteral("calcul-mental-bilan\u00a0: aucun \u00e9l\u00e8ve "
                                              "ne s'appelle \u00ab\u00a0Lina\u00a0\u00bb.\n");
}

// "--eleve lea" found nobody although Léa is in the class.
void TestBilanOutput::pupilIsFoundAsTheTeacherTypesIt()
{
    QFETCH(bool, twoLeas);
    QFETCH(QString, typed);
    QFETCH(int, exitCode);
    QFETCH(QString, shown);
    Home home;
    // A level and an empty list of results are enough, since the name alone decides these cases.
    const QByteArray fresh = fileOf({levelHeading, "1", resultsHeading});
    home.write(QStringLiteral("L\u00e9a"), fresh);
    home.write(QStringLiteral("Z\u0153"), fresh);
    home.write(QStringLiteral("Tom"), fresh);
    if (twoLeas)
        home.write(QStringLiteral("Lea"), fresh);
    const Run run = runBilan(home, {QStringLiteral("--eleve"), typed});
    QCOMPARE(run.exitCode, exitCode);
    // Success is read from standard output and failure from the message. Only the start is
    // compared, because the rest of the report follows the heading.
    QVERIFY2((exitCode == 0 ? run.text() : run.err).startsWith(shown),
             qPrintable(run.text() + run.err));
}

QTEST_MAIN(TestBilanOutput)
#include "tst_bilan_output.moc"
