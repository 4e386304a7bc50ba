// SPDX-FileCopyrightText: 2026-2027 Tivrel
// SPDX-License-Identifier: GPL-3.0-or-later
#include "bilan/search.h"

#include "players/characters.h"

namespace bilan {

namespace {
// What is left of a name when what a teacher may type otherwise is set
// aside: the name as a reader sees it (players/ decides which characters
// show nothing and which are blanks), then accents and other combining
// marks, case, ligatures and compatibility forms.
QString searchKey(const QString &name)
{
    QString key;
    for (const char32_t c :
         players::readAs(name).normalized(QString::NormalizationForm_KD).toUcs4()) {
        switch (QChar::category(c)) {
        case QChar::Mark_NonSpacing:
        case QChar::Mark_SpacingCombining:
        case QChar::Mark_Enclosing:
            continue;
        default:
            break;
        }
        if (c == U'œ' || c == U'Œ')
            key += QStringLiteral("oe");
        else if (c == U'æ' || c == U'Æ')
            key += QStringLiteral("ae");
        else
            key += QString::fromUcs4(&c, 1);
    }
    return key.simplified().toCaseFolded();
}
} // namespace

Search findPupils(const ClassReport &report, const QString &typed)
{
    Search search;
    search.pupils = pupilsNamed(report, typed);
    if (!search.pupils.isEmpty())
        return search;
    const QString key = searchKey(typed);
    for (const Pupil &pupil : report.pupils) {
        if (searchKey(pupil.name) != key)
            continue;
        search.pupils.append(pupil);
        if (!search.names.contains(pupil.name))
            search.names.append(pupil.name);
    }
    if (search.names.size() > 1)
        search.pupils.clear();
    else
        search.names.clear();
    return search;
}

} // namespace bilan
