#include "fonts.h"

#include <QFont>

void substituteLayoutFonts()
{
    struct StandIn
    {
        const char *family;
        const char *face;
    };
    static constexpr StandIn standIns[] = {
        // A wide, plain sans serif for the answer and the pupil chooser.
        {"Geneva", "DejaVu Sans"},
        // A geometric sans serif drawn after Futura, for "Inscrire".
        {"Futura", "BetecknaGS"},
        // Monaco's open, even-width letters, for "Jouer".
        {"Monaco", "DejaVu Sans Mono"},
        // A rounded humanist sans serif for the end panel's buttons.
        {"Ubuntu", "Oxygen-Sans"},
        // "Vérifier" in a serif when the Korean UnBatang is not installed.
        {"UnBatang", "Liberation Serif"},
    };
    // Qt tries a substitute only when the family itself is not installed, and
    // before fontconfig's own list of look-alikes.
    for (const StandIn &s : standIns)
        QFont::insertSubstitution(QString::fromLatin1(s.family), QString::fromLatin1(s.face));
}
