#include "base/error/app_exception.h"
#include "support/test_registry.h"
#include "ui/loadable_module.h"

#include <QTemporaryDir>
#include <QTest>

// A module that cannot be loaded tells the user which piece is missing, in that piece's own words.
class LoadableModuleTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void aMissingModuleSaysWhatIsMissing()
    {
        QTemporaryDir folder;
        hl::LoadableModule module(folder.filePath(QStringLiteral("absent.so")),
                                  QStringLiteral("코드 편집기를 불러오지 못했습니다."));
        QVERIFY(!module.isAvailable());
        try {
            module.entry("hl_anything", QStringLiteral("code editor"));
            QFAIL("a missing module must refuse");
        } catch (const hl::AppException &error) {
            QCOMPARE(error.message(), QStringLiteral("코드 편집기를 불러오지 못했습니다."));
        }
    }
};

HL_REGISTER_TEST(LoadableModuleTest);

#include "tst_loadable_module.moc"
