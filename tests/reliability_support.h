// SPDX-FileCopyrightText: 2026-2027 Tivrel
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the reliability suites share: using the window as a pupil does, and
// reading a pupil's file line by line.
#include "fakes.h"
#include "players/store.h"
#include "window/widgets.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QTest>

namespace reliability {

// Temporary homes go to a memory file system where there is one: these suites
// replace pupils' files thousands of times, and each replacement is flushed
// to disk. A killed process or a failed write behaves the same there.
inline void useMemoryForTemporaryFiles()
{
    if (QFileInfo(QStringLiteral("/dev/shm")).isWritable())
        qputenv("TMPDIR", "/dev/shm");
}

// Double-clicks the name field to empty it, types the name, presses "Inscrire".
inline void registerPupil(WindowFixture &f, const QString &name)
{
    auto *field = f.widget("Edit2");
    QTest::mouseDClick(field, Qt::LeftButton, {}, field->rect().center());
    type(field, name);
    click(f.widget("Button5"));
}

// Picks the name among the chooser's items; false when it is not listed.
inline bool choose(WindowFixture &f, const QString &name)
{
    auto *combo = f.widget<QComboBox>("ComboBox1");
    const int index = combo->findText(name, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index < 0)
        return false;
    combo->setCurrentIndex(index);
    return true;
}

// "Jouer", "Commencer", right answers, then the series clock to its end.
inline void playSeries(WindowFixture &f, int rightAnswers)
{
    click(f.widget("BitBtn1"));
    click(f.widget("Commencer"));
    for (int i = 0; i < rightAnswers; ++i) {
        type(f.widget("Edit1"), QString::number(f.state().somme));
        QTest::keyClick(f.widget("Edit1"), Qt::Key_Return);
        for (int tick = 0; tick < 7; ++tick)
            f.form().Timer3Timer();
    }
    while (f.form().Timer2->isActive())
        f.form().Timer2Timer();
}

inline players::Lines fileLines(const WindowFixture &f, const QString &name)
{
    return players::splitLines(f.readFile(name));
}

inline QByteArray resultOf(const WindowFixture &f, qint32 level, qint32 points)
{
    return players::resultLine(f.date, level, points);
}

} // namespace reliability
