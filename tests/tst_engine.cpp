#include "cartes.h"
#include "draw.h"
#include "errors.h"
#include "rules.h"

#include <QTest>

class TestEngine : public QObject
{
    Q_OBJECT
private slots:
    void placeholder() { QCOMPARE(carte(34), (Carte{4, 5, 0})); }
};

QTEST_GUILESS_MAIN(TestEngine)
#include "tst_engine.moc"
