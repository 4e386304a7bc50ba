#include "services.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPushButton>
#include <chrono>
#include <memory>
#include <random>

namespace {
// The program's own name on its message boxes; the main window's title is
// the caption the game sets.
QString boxTitle()
{
    return QStringLiteral("Calcul mental");
}

// Two-line texts separate their lines with "\n\r"; the box shows one break.
QString shownText(QString text)
{
    return text.replace(QLatin1String("\n\r"), QLatin1String("\n"));
}

QMessageBox *newMessageBox(QWidget *parent, const QString &text)
{
    return new QMessageBox(QMessageBox::NoIcon, boxTitle(), shownText(text), QMessageBox::Ok,
                           parent);
}
} // namespace

void QtDialogs::prepareMessage(QWidget *parent, const QString &text)
{
    delete prepared;
    prepared = newMessageBox(parent, text);
    prepared->ensurePolished();
    prepared->adjustSize();
}

void QtDialogs::message(QWidget *parent, const QString &text)
{
    QMessageBox *box = prepared;
    prepared = nullptr;
    if (!box || box->parentWidget() != parent || box->text() != shownText(text)) {
        delete box;
        box = newMessageBox(parent, text);
    }
    box->exec();
    delete box;
}

bool QtDialogs::reportError(QWidget *parent, const QString &text)
{
    QMessageBox box(QMessageBox::Critical, boxTitle(), text, QMessageBox::NoButton, parent);
    QPushButton *goOn = box.addButton(QStringLiteral("Continuer"), QMessageBox::AcceptRole);
    box.addButton(QStringLiteral("Quitter le programme"), QMessageBox::DestructiveRole);
    box.setDefaultButton(goOn);
    box.setInformativeText(
        QStringLiteral("Continuer : le programme poursuit. Quitter : il s'arr\u00eate."));
    box.exec();
    return box.clickedButton() == goOn || box.clickedButton() == nullptr;
}

Services realServices()
{
    static QtDialogs dialogs;
    auto engine = std::make_shared<std::mt19937_64>();
    Services services;
    services.today = [] { return QDate::currentDate(); };
    auto uptime = std::make_shared<QElapsedTimer>();
    uptime->start();
    services.uptimeMs = [uptime] { return uptime->elapsed(); };
    services.randomize = [engine] {
        const auto now = std::chrono::system_clock::now().time_since_epoch().count();
        engine->seed(std::uint64_t(now) ^ std::random_device{}());
    };
    services.draw = [engine](quint32 bound) {
        return std::uniform_int_distribution<quint32>(0, bound - 1)(*engine);
    };
    services.dialogs = &dialogs;
    services.terminate = [](int code) { QCoreApplication::exit(code); };
    return services;
}
