#include "fakes.h"

#include "home.h"

#include <QDir>
#include <QFile>

quint32 FakeRandom::operator()(quint32 bound)
{
    if (!queued.empty()) {
        const quint32 v = queued.front();
        queued.pop_front();
        return v % bound;
    }
    // splitmix64: a fixed, well-spread sequence.
    state += 0x9E3779B97F4A7C15ull;
    quint64 z = state;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    return quint32(z % bound);
}

WindowFixture::WindowFixture(const QDate &today) : date(today)
{
    oldHome = qgetenv("HOME");
    qputenv("HOME", home.path().toUtf8());
    players::forgetHomeDirectory();
    window = std::make_unique<TForm1>(game, makeServices());
}

WindowFixture::~WindowFixture()
{
    window.reset();
    qputenv("HOME", oldHome);
    players::forgetHomeDirectory();
}

Services WindowFixture::makeServices()
{
    Services services;
    services.today = [this] { return date; };
    services.randomize = [] {};
    services.uptimeMs = [this] { return uptime; };
    services.draw = [r = random](quint32 bound) { return (*r)(bound); };
    services.dialogs = &dialogs;
    services.terminate = [this](int code) { terminatedWith = code; };
    return services;
}

void WindowFixture::restart()
{
    window.reset();
    game = GameState();
    window = std::make_unique<TForm1>(game, makeServices());
}

QString WindowFixture::dataDir() const
{
    return players::dataDirectory(GameState().dossier);
}

void WindowFixture::writeFile(const QString &name, const QByteArray &bytes) const
{
    QDir().mkpath(dataDir());
    QFile f(pupilPath(name));
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        qFatal("cannot write the fixture file");
}

QByteArray WindowFixture::readFile(const QString &name) const
{
    QFile f(pupilPath(name));
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray("<missing>");
    return f.readAll();
}
