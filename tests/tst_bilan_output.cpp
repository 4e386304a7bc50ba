// calcul-mental-bilan's outputs: where the report may be written, what the
// command says when writing fails, and its French as a teacher reads it.
#include "bilan_support.h"
#include "filesizelimit.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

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
};

using namespace bilantest;

namespace {
// What would betray a change of the entry itself, not of what it leads to.
QByteArray entryState(const QString &path)
{
    struct stat st;
    if (lstat(QFile::encodeName(path).constData(), &st) != 0)
        return "missing";
    return QByteArray::number(quint64(st.st_ino)) + ' ' + QByteArray::number(quint32(st.st_mode)) +
           ' ' + QByteArray::number(qint64(st.st_size));
}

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
        QVERIFY(QFile::link(home.dataDir() + QStringLiteral("L\u00e9a"), target));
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
    QVERIFY2(run.err.startsWith(QStringLiteral("calcul-mental-bilan\u00a0: \u00ab\u00a0") + target +
                                QStringLiteral("\u00a0\u00bb")),
             qPrintable(run.err));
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
    const Run run = runBilan(
        home,
        {QStringLiteral("--eleve"), QStringLiteral("L\u00e9a"), QStringLiteral("--pdf"), target},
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
        const FileSizeLimit limit(300);
        sheet = runBilan(home, {QStringLiteral("--tableur")}, csv, out.path());
        printed = runBilan(home, {QStringLiteral("--pdf"), pdf}, {}, out.path());
    }
    QCOMPARE(sheet.exitCode, 1);
    QVERIFY2(sheet.err.contains(QStringLiteral("sortie standard")), qPrintable(sheet.err));
    QCOMPARE(QFileInfo(csv).size(), 300);
    QCOMPARE(printed.exitCode, 1);
    QVERIFY2(printed.err.contains(pdf), qPrintable(printed.err));
    QVERIFY(old.open(QIODevice::ReadOnly));
    QCOMPARE(old.readAll(), QByteArray("ancien"));
    QCOMPARE(QDir(out.path()).entryList(QDir::Files | QDir::Hidden),
             (QStringList{QStringLiteral("bilan.csv"), QStringLiteral("bilan.pdf")}));
}

QTEST_MAIN(TestBilanOutput)
#include "tst_bilan_output.moc"
