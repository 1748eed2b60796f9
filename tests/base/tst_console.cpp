#include "base/log/console.h"
#include "support/test_registry.h"

#include <QTest>

class ConsoleTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void printsKoreanLine() { hl::printLine(QStringLiteral("로그인 실패: ")); }
};

HL_REGISTER_TEST(ConsoleTest);
#include "tst_console.moc"
