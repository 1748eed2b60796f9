#include "app/update_prompt.h"
#include "features/shell/services/auto_updater_service.h"
#include "features/shell/views/update_available_dialog.h"
#include "support/test_registry.h"

#include <QDesktopServices>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

namespace {

hl::UpdateInfo release(const QString &version)
{
    hl::UpdateInfo info;
    info.version = version;
    info.displayVersion = version;
    info.title = QStringLiteral("Version ") + version;
    info.releaseNotes = QStringLiteral("- 노트 검색이 빨라졌습니다\n<img src=\"file:///etc/passwd\">");
    info.releaseNotesUrl = QUrl(QStringLiteral("https://example.org/notes"));
    info.downloadUrl = QUrl(QStringLiteral("https://example.org/download/app.tar.gz"));
    return info;
}

} // namespace

// Stands in for the browser: collects the web addresses the app asks the desktop to open.
class BrowserStandIn : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> opened;

public Q_SLOTS:
    void open(const QUrl &url) { opened.append(url); }
};

// Lets the tests make the updater announce a release without a feed.
class AnnouncingUpdater : public hl::AutoUpdaterService
{
public:
    AnnouncingUpdater() : hl::AutoUpdaterService(hl::AutoUpdaterOptions{}) {}
    void announce(const hl::UpdateInfo &update) { Q_EMIT updateAvailable(update); }
};

class UpdatePromptTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        for (const char *scheme : {"http", "https", "file"})
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &m_browser, "open");
        m_browser.opened.clear();
    }

    void cleanup()
    {
        for (const char *scheme : {"http", "https", "file"})
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    }

    void showsWhatIsNewAsText()
    {
        AnnouncingUpdater updater;
        hl::UpdatePrompt prompt(updater);
        updater.announce(release(QStringLiteral("0.2.0")));

        hl::UpdateAvailableDialog *dialog = prompt.dialog();
        QVERIFY(dialog);
        QVERIFY(dialog->isVisible());
        QVERIFY(!dialog->isModal());
        QCOMPARE(dialog->findChild<QLabel *>(QStringLiteral("updateVersions"))->text(),
                 QStringLiteral("Version 0.2.0 is available. You have version ") +
                     QStringLiteral(HL_VERSION) + u'.');
        QCOMPARE(dialog->findChild<QPlainTextEdit *>(QStringLiteral("updateReleaseNotes"))->toPlainText(),
                 QStringLiteral("- 노트 검색이 빨라졌습니다\n<img src=\"file:///etc/passwd\">"));
        QVERIFY(m_browser.opened.isEmpty());
        dialog->close();
    }

    void buttonsOpenTheWebPages_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QUrl>("expected");
        QTest::addColumn<bool>("closes");
        QTest::addRow("download") << "downloadButton"
                                  << QUrl(QStringLiteral("https://example.org/download/app.tar.gz")) << true;
        QTest::addRow("release notes")
            << "releaseNotesButton" << QUrl(QStringLiteral("https://example.org/notes")) << false;
        QTest::addRow("later") << "laterButton" << QUrl() << true;
    }

    void buttonsOpenTheWebPages()
    {
        QFETCH(QString, button);
        QFETCH(QUrl, expected);
        QFETCH(bool, closes);
        AnnouncingUpdater updater;
        hl::UpdatePrompt prompt(updater);
        updater.announce(release(QStringLiteral("0.2.0")));
        QPointer<hl::UpdateAvailableDialog> dialog = prompt.dialog();

        QTest::mouseClick(dialog->findChild<QPushButton *>(button), Qt::LeftButton);
        QCOMPARE(m_browser.opened, expected.isEmpty() ? QList<QUrl>() : QList<QUrl>{expected});
        if (closes)
            QTRY_VERIFY(dialog.isNull());
        else
            QVERIFY(dialog->isVisible());
        if (dialog)
            dialog->close();
    }

    void refusesLinksThatAreNotWebPages()
    {
        hl::UpdateInfo update = release(QStringLiteral("0.2.0"));
        update.downloadUrl = QUrl(QStringLiteral("file:///usr/bin/xterm"));
        update.releaseNotesUrl = QUrl();
        hl::UpdateAvailableDialog dialog(update, QStringLiteral("0.1.0"));
        dialog.show();

        QVERIFY(!dialog.findChild<QPushButton *>(QStringLiteral("releaseNotesButton"))->isVisible());
        QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("downloadButton")), Qt::LeftButton);
        QVERIFY(m_browser.opened.isEmpty());
    }

    void sameReleaseAgainReusesTheDialog()
    {
        AnnouncingUpdater updater;
        hl::UpdatePrompt prompt(updater);
        updater.announce(release(QStringLiteral("0.2.0")));
        QPointer<hl::UpdateAvailableDialog> first = prompt.dialog();
        updater.announce(release(QStringLiteral("0.2.0")));
        QCOMPARE(prompt.dialog(), first.data());

        updater.announce(release(QStringLiteral("0.3.0")));
        QTRY_VERIFY(first.isNull());
        QCOMPARE(prompt.dialog()->update().version, QStringLiteral("0.3.0"));
        prompt.dialog()->close();
    }

private:
    BrowserStandIn m_browser;
};

HL_REGISTER_TEST(UpdatePromptTest);
#include "tst_update_prompt.moc"
