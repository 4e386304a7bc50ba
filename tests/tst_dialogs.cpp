// SPDX-FileCopyrightText: 2026-2027 Tivrel
// SPDX-License-Identifier: GPL-3.0-or-later
// The program's real message boxes, answered by pressing their own buttons
// and keys once they are up: the error report and the plain messages.
#include "fakes.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <memory>

class TestDialogs : public QObject
{
    Q_OBJECT
private slots:
    void errorReport_data();
    void errorReport();
    void quittingFromErrorReportEndsProgram_data();
    void quittingFromErrorReportEndsProgram();
    void message();
    void seriesEndShowsItsMessage();
};

namespace {

// What a user did with the next modal message box, and what it showed.
struct Answered
{
    bool seen = false;         // a box came up and was answered
    bool closedByUser = false; // the answer closed it
    bool forced = false;       // the answer left it open, and it was closed after
    QString text, informativeText;
    QStringList buttons;
};

// Answers the next modal message box once it is up, as a user would; a box
// the answer leaves open is closed afterwards, so that no test waits on it.
std::shared_ptr<Answered> answerNextBox(std::function<void(QMessageBox *)> answer)
{
    auto answered = std::make_shared<Answered>();
    auto attempts = std::make_shared<int>(0);
    auto poll = std::make_shared<std::function<void()>>();
    *poll = [=] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || !box->isVisible()) {
            if (++*attempts < 200)
                QTimer::singleShot(10, *poll);
            else
                *poll = nullptr;
            return;
        }
        answered->seen = true;
        answered->text = box->text();
        answered->informativeText = box->informativeText();
        for (QAbstractButton *button : box->buttons())
            answered->buttons.append(button->text());
        QObject::connect(box, &QDialog::finished, box, [answered] {
            if (!answered->forced)
                answered->closedByUser = true;
        });
        answer(box);
        QTimer::singleShot(0, [answered, box = QPointer<QMessageBox>(box)] {
            if (box && box->isVisible()) {
                answered->forced = true;
                box->done(0);
            }
        });
        *poll = nullptr;
    };
    QTimer::singleShot(0, *poll);
    return answered;
}

void pressButton(QMessageBox *box, const QString &text)
{
    for (QAbstractButton *button : box->buttons())
        if (button->text() == text)
            QTest::mouseClick(button, Qt::LeftButton);
}

// The ways a user leaves the error report: each of its buttons, the
// Escape key, or the box's close button.
using Answer = std::function<void(QMessageBox *)>;
void addAnswers()
{
    QTest::addColumn<Answer>("answer");
    QTest::addColumn<bool>("goesOn");
    QTest::addRow("Continuer") << Answer([](QMessageBox *box) {
        pressButton(box, QStringLiteral("Continuer"));
    }) << true;
    QTest::addRow("Quitter le programme") << Answer([](QMessageBox *box) {
        pressButton(box, QStringLiteral("Quitter le programme"));
    }) << false;
    QTest::addRow("Escape") << Answer([](QMessageBox *box) {
        QTest::keyClick(box, Qt::Key_Escape);
    }) << true;
    QTest::addRow("closed") << Answer([](QMessageBox *box) { box->close(); }) << true;
}

} // namespace

void TestDialogs::errorReport_data()
{
    addAnswers();
}

void TestDialogs::errorReport()
{
    QFETCH(Answer, answer);
    QWidget parent;
    parent.show();
    QtDialogs dialogs;
    const auto answered = answerNextBox(answer);
    const bool goesOn = dialogs.reportError(&parent, QStringLiteral("\"x\" is an invalid integer"));
    QVERIFY(answered->seen);
    QVERIFY(answered->closedByUser);
    QTEST(goesOn, "goesOn");
    QCOMPARE(answered->text, QStringLiteral("\"x\" is an invalid integer"));
    QCOMPARE(answered->buttons,
             QStringList({QStringLiteral("Continuer"), QStringLiteral("Quitter le programme")}));
    QVERIFY(!answered->informativeText.isEmpty());
}

void TestDialogs::quittingFromErrorReportEndsProgram_data()
{
    addAnswers();
}

// A failure in a handler reaches the real error report, and the answer
// decides whether the program ends.
void TestDialogs::quittingFromErrorReportEndsProgram()
{
    QFETCH(Answer, answer);
    QFETCH(bool, goesOn);
    QTemporaryDir home;
    GameState game;
    QtDialogs dialogs;
    int terminatedWith = -1;
    Services services;
    services.home = [&] { return home.path() + u'/'; };
    services.today = [] { return QDate(2012, 3, 5); };
    services.randomize = [] {};
    services.uptimeMs = [] { return 0; };
    services.draw = [](quint32) { return 0u; };
    services.dialogs = &dialogs;
    services.terminate = [&](int code) { terminatedWith = code; };
    TForm1 form(game, services);
    form.show();

    // An answer that is no whole number fails to convert.
    form.components().Edit1->setText(QStringLiteral("1."));
    const auto answered = answerNextBox(answer);
    form.BitBtn5Click();
    QVERIFY(answered->seen);
    QVERIFY(answered->closedByUser);
    QCOMPARE(answered->text, QStringLiteral("\"1.\" is an invalid integer"));
    QCOMPARE(terminatedWith, goesOn ? -1 : 1);
}

void TestDialogs::message()
{
    QWidget parent;
    parent.show();
    QtDialogs dialogs;
    const auto answered =
        answerNextBox([](QMessageBox *box) { pressButton(box, box->buttons().value(0)->text()); });
    dialogs.message(&parent, QStringLiteral("Une ligne.\n\rUne autre."));
    QVERIFY(answered->seen);
    QVERIFY(answered->closedByUser);
    // Two-line texts show as two lines, with no stray carriage return.
    QCOMPARE(answered->text, QStringLiteral("Une ligne.\nUne autre."));
    QCOMPARE(answered->buttons.size(), 1);
    QVERIFY(parent.findChildren<QMessageBox *>().isEmpty());
}

// The end of a series is a message box of its own, closed with Return, and
// none is left over.
void TestDialogs::seriesEndShowsItsMessage()
{
    QWidget parent;
    parent.show();
    QtDialogs dialogs;
    const Answer ok = [](QMessageBox *box) { QTest::keyClick(box, Qt::Key_Return); };

    auto answered = answerNextBox(ok);
    dialogs.seriesEnd(&parent);
    QVERIFY(answered->closedByUser);
    QCOMPARE(answered->text, QStringLiteral("C'est fini pour cette fois."));
    QVERIFY(parent.findChildren<QMessageBox *>().isEmpty());
}

QTEST_MAIN(TestDialogs)
#include "tst_dialogs.moc"
