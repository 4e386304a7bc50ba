// SPDX-FileCopyrightText: 2026-2027 Tivrel
// SPDX-License-Identifier: GPL-3.0-or-later
// Thousands of random sequences of what a user can do with the window, each
// checked after every step for what must always hold: the program does not
// crash, a problem is judged at most once, points never outrun the answers
// judged, and a pupil's results are only ever appended, once per series.
// A failing sequence is printed with its seed and steps; RANDOM_WINDOW_SEED=n
// replays that one sequence and prints every step, RANDOM_WINDOW_SEQUENCES=n
// runs seeds 1 to n for a longer search.
#include "engine/rules.h"
#include "reliability_support.h"

#include <QHash>
#include <QMap>

#include <dirent.h>
#include <sys/stat.h>

using namespace reliability;

namespace {

constexpr int sequences = 2000;
constexpr int stepsPerSequence = 50;

// Names a pupil may type: usual, composed and decomposed, blank-edged, and
// ones registration must refuse.
const QStringList typedNames{
    QStringLiteral("Léa"),      QStringLiteral("Le\u0301a"),
    QStringLiteral(" Zoé"),     QStringLiteral("Zoé "),
    QStringLiteral("Tom"),      QStringLiteral("tom"),
    QStringLiteral("  "),       QStringLiteral(".x"),
    QStringLiteral("null"),     QStringLiteral(" "),
    QStringLiteral("a/b"),      QStringLiteral(".."),
    QStringLiteral(".verrous"), QStringLiteral("Inscrire nouveau joueur ici.")};

// Keys typed into a field: digits, the point, letters, Backspace and Return.
const QList<int> typedKeys{Qt::Key_0,      Qt::Key_1, Qt::Key_2, Qt::Key_3,         Qt::Key_4,
                           Qt::Key_5,      Qt::Key_6, Qt::Key_7, Qt::Key_8,         Qt::Key_9,
                           Qt::Key_Period, Qt::Key_A, Qt::Key_Z, Qt::Key_Backspace, Qt::Key_Return};

class Sequence
{
public:
    explicit Sequence(quint64 seed) : dice(seed)
    {
        fixture.random->sequence = SplitMix64(seed);
        start();
    }

    // Does one thing a user could do now; says what it did.
    QString step();
    // What must hold after every step; empty when it does.
    QString check();
    int judgedAnswers = 0;
    int recordings = 0;

private:
    void start();
    bool reachable(QWidget *w);
    QString clickIfReachable(const char *name);
    QString tick(const char *timerName, int most);
    QString restart(const QString &why);
    void enter();
    void leave();
    void followPointer();

    SplitMix64 dice; // the same steps for the same seed on every machine
    WindowFixture fixture;
    // What the checks remember from the step before.
    struct SeenFile
    {
        players::Lines lines;
        QByteArray stamp; // inode, size and time of the last change
    };
    QMap<QString, SeenFile> files;
    int previousEssais = 0;
    int previousPoints = 0;
    int judgedInSeries = 0;
    int recordingsInSeries = 0;
    QString brokenDuringStep;        // a failure seen between the ticks of one step
    const char *pointerAt = nullptr; // the cover under the pointer, if any
    bool pointerInside = false;
};

void Sequence::start()
{
    // Timers tick only when a step says so; their real clocks must not
    // add ticks of their own.
    for (QTimer *timer : {fixture.form().Timer2, fixture.form().Timer3})
        timer->blockSignals(true);
    // Shown but never painted, so that thousands of sequences stay quick;
    // the pointer moves only as the steps say.
    fixture.form().setUpdatesEnabled(false);
    fixture.form().show();
    pointerInside = false;
    previousEssais = fixture.state().essais;
    previousPoints = fixture.state().lespoints;
}

// Shown, enabled, and the topmost thing under the pointer at its centre.
bool Sequence::reachable(QWidget *w)
{
    if (!w->isVisible() || !w->isEnabled())
        return false;
    QWidget *top = fixture.form().childAt(w->mapTo(&fixture.form(), w->rect().center()));
    return top == w || w->isAncestorOf(top);
}

QString Sequence::clickIfReachable(const char *name)
{
    QWidget *w = fixture.widget(name);
    if (!reachable(w))
        return {};
    const bool starts = qstrcmp(name, "Commencer") == 0;
    click(fixture.widget(name));
    if (starts)
        judgedInSeries = recordingsInSeries = 0;
    return QStringLiteral("click %1").arg(QLatin1String(name));
}

QString Sequence::tick(const char *timerName, int most)
{
    QTimer *timer = fixture.form().findChild<QTimer *>(QLatin1String(timerName));
    if (!timer->isActive())
        return {};
    const int ticks = 1 + int(dice(quint32(most)));
    QString failure;
    for (int i = 0; i < ticks && timer->isActive() && failure.isEmpty(); ++i) {
        if (timer == fixture.form().Timer2)
            fixture.form().Timer2Timer();
        else
            fixture.form().Timer3Timer();
        failure = check();
    }
    return QStringLiteral("%1 x%2%3")
        .arg(QLatin1String(timerName))
        .arg(ticks)
        .arg(failure.isEmpty() ? QString() : QStringLiteral(" -> ") + failure);
}

QString Sequence::restart(const QString &why)
{
    pointerInside = false;
    fixture.restart();
    start();
    return why + QStringLiteral(", start again");
}

QString Sequence::step()
{
    TForm1 &form = fixture.form();
    auto *answer = fixture.widget<QLineEdit>("Edit1");
    auto *nameField = fixture.widget<QLineEdit>("Edit2");
    auto *chooser = fixture.widget<QComboBox>("ComboBox1");
    for (;;) {
        QString done;
        switch (dice(20)) {
        case 0:
            done = clickIfReachable("BitBtn1");
            break;
        case 1:
            done = clickIfReachable("Commencer");
            break;
        case 2:
            done = clickIfReachable("BitBtn5");
            break;
        case 3:
            done = clickIfReachable(dice(2) ? "BitBtn2" : "BitBtn3");
            break;
        case 4:
            if (reachable(fixture.widget("BitBtn4"))) {
                click(fixture.widget("BitBtn4"));
                done = restart(QStringLiteral("click BitBtn4"));
            }
            break;
        case 5: {
            // "Quitter" ends the program: less often than the others.
            static const char *const items[] = {"MenuItem5", "MenuItem6", "MenuItem9", "MenuItem8",
                                                "MenuItem2", "MenuItem5", "MenuItem6", "MenuItem4"};
            const char *item = items[dice(8)];
            if (!fixture.widget<QAction>(item)->isEnabled())
                break;
            fixture.widget<QAction>(item)->trigger();
            done = QStringLiteral("menu %1").arg(QLatin1String(item));
            if (qstrcmp(item, "MenuItem4") == 0)
                done = restart(done);
            break;
        }
        case 6:
        case 7:
            if (reachable(answer)) {
                const int key = typedKeys[dice(quint32(typedKeys.size()))];
                QTest::keyClick(answer, Qt::Key(key));
                done = QStringLiteral("key %1 in Edit1").arg(QKeySequence(key).toString());
            }
            break;
        case 8:
        case 9:
            // The right answer, as a pupil who knows it types it.
            if (reachable(answer)) {
                answer->clear();
                type(answer, QString::number(fixture.state().somme));
                QTest::keyClick(answer, Qt::Key_Return);
                done = QStringLiteral("answer %1").arg(fixture.state().somme);
            }
            break;
        case 10: {
            // The pointer goes onto a cover or off the cards.
            static const char *const places[] = {"Image3", "Image4", "Image7", nullptr};
            const char *place = places[dice(4)];
            if (place == pointerAt)
                break;
            if (pointerInside)
                leave();
            pointerAt = place;
            done = QStringLiteral("pointer to %1")
                       .arg(place ? QLatin1String(place) : QLatin1String("the table"));
            break;
        }
        case 11: {
            // Time passes: the draws count it.
            const qint64 ms = tictacPeriod * (1 + dice(4));
            fixture.uptime += ms;
            done = QStringLiteral("%1 ms pass").arg(ms);
            break;
        }
        case 12:
        case 13:
            done = tick("Timer2", 40);
            break;
        case 14:
            done = tick("Timer3", 7);
            break;
        case 15:
            if (reachable(nameField)) {
                if (dice(2)) {
                    QTest::mouseDClick(nameField, Qt::LeftButton, {}, nameField->rect().center());
                    done = QStringLiteral("double-click Edit2");
                } else {
                    const int key = typedKeys[dice(quint32(typedKeys.size()))];
                    QTest::keyClick(nameField, Qt::Key(key));
                    done = QStringLiteral("key %1 in Edit2").arg(QKeySequence(key).toString());
                }
            }
            break;
        case 16:
            if (reachable(nameField) && reachable(fixture.widget("Button5"))) {
                const QString name = typedNames[dice(quint32(typedNames.size()))];
                registerPupil(fixture, name);
                done = QStringLiteral("register \"%1\"").arg(name);
            }
            break;
        case 17:
            if (reachable(chooser) && chooser->count() > 0) {
                const int index = int(dice(quint32(chooser->count())));
                chooser->setCurrentIndex(index);
                done = QStringLiteral("choose \"%1\"").arg(chooser->itemText(index));
            }
            break;
        case 18:
            if (reachable(chooser)) {
                const QString name = typedNames[dice(quint32(typedNames.size()))];
                chooser->lineEdit()->selectAll();
                type(chooser->lineEdit(), name);
                done = QStringLiteral("type \"%1\" in ComboBox1").arg(name);
            }
            break;
        case 19:
            if (dice(16) == 0) {
                form.close();
                done = restart(QStringLiteral("close the window"));
            }
            break;
        }
        if (!done.isEmpty()) {
            // What the event loop does between two actions of the user.
            QCoreApplication::processEvents();
            followPointer();
            return done;
        }
    }
}

void Sequence::enter()
{
    static const QHash<QByteArray, void (TForm1::*)(QObject *)> handlers{
        {"Image3", &TForm1::Image3MouseEnter},
        {"Image4", &TForm1::Image4MouseEnter},
        {"Image7", &TForm1::Image7MouseEnter}};
    (fixture.form().*handlers.value(pointerAt))(fixture.widget(pointerAt));
    pointerInside = true;
}

void Sequence::leave()
{
    static const QHash<QByteArray, void (TForm1::*)(QObject *)> handlers{
        {"Image3", &TForm1::Image3MouseLeave},
        {"Image4", &TForm1::Image4MouseLeave},
        {"Image7", &TForm1::Image7MouseLeave}};
    (fixture.form().*handlers.value(pointerAt))(fixture.widget(pointerAt));
    pointerInside = false;
}

// A cover that appears under the resting pointer is entered, one that
// disappears from under it is left, as the toolkit reports them.
void Sequence::followPointer()
{
    if (!pointerAt)
        return;
    const bool under = reachable(fixture.widget(pointerAt));
    if (under && !pointerInside)
        enter();
    else if (!under && pointerInside)
        leave();
}

QString Sequence::check()
{
    if (!brokenDuringStep.isEmpty())
        return brokenDuringStep;
    const GameState &g = fixture.state();
    if (g.essais != 0 && g.essais != 1)
        return QStringLiteral("essais is %1").arg(g.essais);
    if (g.regards < 0)
        return QStringLiteral("regards is %1").arg(g.regards);
    if (g.essais == 1 && previousEssais == 0) {
        ++judgedInSeries;
        ++judgedAnswers;
    }
    previousEssais = g.essais;
    if (g.lespoints < previousPoints)
        judgedInSeries = 0;
    previousPoints = g.lespoints;
    if (g.lespoints > judgedInSeries)
        return QStringLiteral("%1 points for %2 judged answers")
            .arg(g.lespoints)
            .arg(judgedInSeries);
    // An answer with a point in it is no whole number and is reported as
    // such; nothing else a user does may reach the error report.
    for (const QString &error : std::as_const(fixture.dialogs.errors))
        if (!error.endsWith(QStringLiteral(" is an invalid integer")))
            return QStringLiteral("error report: ") + error;

    QStringList names;
    if (DIR *dir = ::opendir(QFile::encodeName(fixture.dataDir()).constData())) {
        while (const dirent *entry = ::readdir(dir))
            if (entry->d_type == DT_REG)
                names.append(QFile::decodeName(entry->d_name));
        ::closedir(dir);
    }
    for (auto it = files.cbegin(); it != files.cend(); ++it)
        if (!names.contains(it.key()))
            return QStringLiteral("the file of \"%1\" is gone").arg(it.key());
    for (const QString &name : names) {
        // A file is replaced whole, so one whose entry did not change was not written.
        struct stat st;
        if (::stat(QFile::encodeName(fixture.pupilPath(name)).constData(), &st) != 0)
            return QStringLiteral("the file of \"%1\" cannot be seen").arg(name);
        const QByteArray stamp = QByteArray::number(qulonglong(st.st_ino)) + ' ' +
                                 QByteArray::number(qlonglong(st.st_size)) + ' ' +
                                 QByteArray::number(qlonglong(st.st_mtim.tv_sec)) + ' ' +
                                 QByteArray::number(qlonglong(st.st_mtim.tv_nsec));
        const auto seen = files.constFind(name);
        if (seen != files.cend() && seen->stamp == stamp)
            continue;
        const players::Lines lines = fileLines(fixture, name);
        try {
            players::levelOf(lines);
        } catch (const AppError &e) {
            return QStringLiteral("the file of \"%1\": %2").arg(name, e.message());
        }
        if (seen != files.cend()) {
            const players::Lines before = seen->lines.mid(2);
            const players::Lines after = lines.mid(2);
            if (after.mid(0, before.size()) != before)
                return QStringLiteral("the results of \"%1\" changed").arg(name);
            recordings += int(after.size() - before.size());
            recordingsInSeries += int(after.size() - before.size());
            if (recordingsInSeries > 1)
                return QStringLiteral("%1 recordings of one series").arg(recordingsInSeries);
        }
        files.insert(name, {lines, stamp});
    }
    return {};
}

QString printed(quint64 seed, const QStringList &steps)
{
    QString text = QStringLiteral("seed %1, replay with RANDOM_WINDOW_SEED=%1:").arg(seed);
    for (int i = 0; i < steps.size(); ++i)
        text += QStringLiteral("\n  %1. %2").arg(i + 1).arg(steps[i]);
    return text;
}

// Every window shown on the offscreen platform says it cannot pass on its size
// hints; thousands of them would bury what the run has to say.
QtMessageHandler passOn = nullptr;
void dropSizeHintNotice(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (!text.contains(QStringLiteral("does not support propagateSizeHints")))
        passOn(type, context, text);
}

} // namespace

class TestRandomWindow : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        useMemoryForTemporaryFiles();
        passOn = qInstallMessageHandler(dropSizeHintNotice);
    }
    void cleanupTestCase() { qInstallMessageHandler(passOn); }
    void randomUseKeepsEveryResult();
};

void TestRandomWindow::randomUseKeepsEveryResult()
{
    bool replayOne = false;
    const quint64 only = qEnvironmentVariable("RANDOM_WINDOW_SEED").toULongLong(&replayOne);
    const quint64 first = replayOne ? only : 1;
    const quint64 many = qEnvironmentVariable("RANDOM_WINDOW_SEQUENCES").toULongLong();
    const quint64 last = replayOne ? only : many > 0 ? many : sequences;
    qint64 steps = 0, judged = 0, recordings = 0;
    for (quint64 seed = first; seed <= last; ++seed) {
        Sequence sequence(seed);
        QStringList done;
        for (int i = 0; i < stepsPerSequence; ++i) {
            done.append(sequence.step());
            const QString failure = sequence.check();
            if (replayOne)
                qInfo("%d. %s", i + 1, qPrintable(done.last()));
            if (!failure.isEmpty())
                QFAIL(qPrintable(failure + u'\n' + printed(seed, done)));
        }
        steps += done.size();
        judged += sequence.judgedAnswers;
        recordings += sequence.recordings;
    }
    qInfo("%lld sequences, %lld steps, %lld answers judged, %lld series recorded",
          qint64(last - first + 1), steps, judged, recordings);
    QVERIFY(recordings > 0);
}

QTEST_MAIN(TestRandomWindow)
#include "reliability_random.moc"
