#include "features/spaces/models/space_info.h"
#include "features/spaces/views/member_hit_row.h"
#include "features/spaces/views/space_dialog.h"
#include "picker_fixture.h"
#include "support/screenshot.h"
#include "support/test_registry.h"
#include "ui/message_bar.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QJsonArray>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <memory>
#include <optional>

using hl::SpaceDialog;
using hl::SpaceInfo;
using hl::test::PickerFixture;

namespace {

// Allows for the delay between typing and searching as well as for the backend's answer.
constexpr int searchTimeoutMs = 10000;

// Gives an empty text while there is no bar, so it can be polled from before the message appears.
QString barText(const QWidget &dialog)
{
    const auto *bar = dialog.findChild<hl::MessageBar *>(QStringLiteral("messageBar"));
    return bar ? bar->text() : QString();
}

QStringList hitNames(const SpaceDialog &dialog)
{
    QStringList names;
    for (const hl::UserProfileModel &profile : dialog.searchResults())
        names.append(profile.userName);
    return names;
}

// The value has to be one the box holds: findData() gives -1 for an unknown one, and that would
// leave nothing selected.
void chooseVisibility(SpaceDialog &dialog, const QString &value)
{
    auto *visibility = dialog.findChild<QComboBox *>(QStringLiteral("spaceVisibilityField"));
    visibility->setCurrentIndex(visibility->findData(value));
}

// A content step that records what it was given and answers as told.
struct RecordedStep
{
    // No value stands for a cancelled step, an object for a completed one. A test may change it
    // between two clicks.
    std::optional<QJsonObject> answer;
    // What the latest call received; a second call overwrites it.
    std::optional<SpaceInfo> given;
    int calls = 0;
};

// The record is shared, not copied: the returned step and the test look at the same object, so an
// answer set later is seen by the next call, and the record lives as long as either holds it.
hl::SpaceContentStep recordingStep(std::shared_ptr<RecordedStep> record)
{
    return [record](QWidget *, SpaceInfo info) -> QCoro::Task<std::optional<QJsonObject>> {
        ++record->calls;
        record->given = info;
        const std::optional<QJsonObject> answer = record->answer;
        co_return answer;
    };
}

} // namespace

// The new-space dialog: its checks, the member search and the hand-over to the content step.
class SpaceDialogTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void aBlankTitleIsRefused()
    {
        PickerFixture fixture;
        auto record = std::make_shared<RecordedStep>();
        SpaceDialog dialog(fixture.me().providers(), &fixture.window(), recordingStep(record));
        dialog.show();
        // Three spaces rather than nothing, so that the check has to look at the trimmed title.
        dialog.findChild<QLineEdit *>(QStringLiteral("spaceTitleField"))->setText(QStringLiteral("   "));
        dialog.findChild<QPushButton *>(QStringLiteral("spaceContinueButton"))->click();
        QTRY_COMPARE(barText(dialog), QStringLiteral("제목을 입력해주세요."));
        // Looked at after the message has appeared, when the click has been dealt with: a refused
        // title must not reach the step at all.
        QCOMPARE(record->calls, 0);
    }

    void continueHandsTheSpaceToTheContentStep()
    {
        PickerFixture fixture;
        auto record = std::make_shared<RecordedStep>();
        SpaceDialog dialog(fixture.me().providers(), &fixture.window(), recordingStep(record));
        dialog.show();
        // The spaces around the title are there to be removed: the step must receive it without
        // them, but with the one between its words.
        dialog.findChild<QLineEdit *>(QStringLiteral("spaceTitleField"))
            ->setText(QStringLiteral("  팀 공간 "));
        dialog.findChild<QComboBox *>(QStringLiteral("spaceCategoryField"))
            ->setCurrentText(QStringLiteral("법률"));
        chooseVisibility(dialog, SpaceDialog::membersOnlyVisibility);
        auto *search = dialog.findChild<QLineEdit *>(QStringLiteral("spaceMemberSearch"));
        // Upper case on purpose: the stored name is junho, so the search must ignore case.
        QTest::keyClicks(search, QStringLiteral("JUN"));
        QTRY_COMPARE_WITH_TIMEOUT(hitNames(dialog), QStringList{QStringLiteral("junho")}, searchTimeoutMs);
        QCOMPARE(dialog.findChild<hl::MemberHitRow *>()->avatarText(), QStringLiteral("J"));
        QTest::mouseClick(dialog.findChild<hl::MemberHitRow *>(), Qt::LeftButton);
        // Choosing is awaited before continuing, since the member's id is expected in what the
        // step receives.
        QTRY_COMPARE(dialog.selectedMembers().size(), 1);

        const QString problem = hl::test::checkedScreenshot(dialog, QStringLiteral("space_dialog.png"),
                                                            QStringLiteral("선택된 멤버"));
        QVERIFY2(problem.isEmpty(), qPrintable(problem));

        // The content step cancelled: the dialog stays as it was.
        dialog.findChild<QPushButton *>(QStringLiteral("spaceContinueButton"))->click();
        // The record's answer is still unset, so this first call counts as cancelled.
        QTRY_COMPARE(record->calls, 1);
        QVERIFY(dialog.isVisible());
        QCOMPARE(record->given->title, QStringLiteral("팀 공간"));
        // The description field was never touched and must arrive as empty text.
        QCOMPARE(record->given->description, QString());
        QCOMPARE(record->given->category, QStringLiteral("법률"));
        QCOMPARE(record->given->visibility, QStringLiteral("members_only"));
        QCOMPARE(record->given->memberIds, QStringList{fixture.other().id()});
        // Only the beginning, user_ with the user's id and an underscore, is fixed here; the rest
        // is left open, and a mismatch prints the whole value.
        QVERIFY2(record->given->storageId.startsWith(QStringLiteral("user_") + fixture.me().id() + u'_'),
                 qPrintable(record->given->storageId));

        // Completed: the dialog closes with the result.
        record->answer = QJsonObject{{QStringLiteral("fileIds"), QJsonArray{QStringLiteral("f1")}}};
        dialog.findChild<QPushButton *>(QStringLiteral("spaceContinueButton"))->click();
        // A dialog starts out with the result Rejected, so this wait cannot be satisfied before
        // the dialog has really been accepted.
        QTRY_COMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(dialog.completion()->content, *record->answer);
        // Compared with what the second call received, since the record was overwritten by it. The
        // result must carry the very data that the step worked on.
        QCOMPARE(dialog.completion()->spaceInfo, *record->given);
    }

    void memberSearchSkipsTheUserAndFollowsTheVisibility()
    {
        PickerFixture fixture;
        SpaceDialog dialog(fixture.me().providers(), &fixture.window(), {});
        dialog.show();
        chooseVisibility(dialog, SpaceDialog::membersOnlyVisibility);
        auto *search = dialog.findChild<QLineEdit *>(QStringLiteral("spaceMemberSearch"));
        // Both users' addresses end in example.com; the signed-in user is never a hit.
        QTest::keyClicks(search, QStringLiteral("EXAMPLE"));
        // The text matches the addresses of both users and neither name, so this shows two things:
        // addresses are searched, and minji is left out of her own results.
        QTRY_COMPARE_WITH_TIMEOUT(hitNames(dialog), QStringList{QStringLiteral("junho")}, searchTimeoutMs);
        QTest::mouseClick(dialog.findChild<hl::MemberHitRow *>(), Qt::LeftButton);
        QTRY_COMPARE(dialog.selectedMembers().size(), 1);
        // A chosen member found again is ticked; choosing is not searching again.
        QTRY_VERIFY(dialog.findChild<hl::MemberHitRow *>()->findChild<QCheckBox *>()->isChecked());

        // Leaving members-only drops the chosen members and the hits within the call, so neither
        // can travel along with a public space.
        chooseVisibility(dialog, SpaceDialog::publicVisibility);
        QVERIFY(dialog.selectedMembers().isEmpty());
        QVERIFY(dialog.searchResults().isEmpty());
        chooseVisibility(dialog, SpaceDialog::membersOnlyVisibility);
        // Going back does not bring the hits back or search again, even though the typed text is
        // still in the field.
        QVERIFY(dialog.findChild<hl::MemberHitRow *>() == nullptr);
        QCOMPARE(search->text(), QStringLiteral("EXAMPLE"));

        // The clear button empties the hits at once, not after the search delay.
        search->clear();
        QTest::keyClicks(search, QStringLiteral("jun"));
        QTRY_COMPARE_WITH_TIMEOUT(hitNames(dialog), QStringList{QStringLiteral("junho")}, searchTimeoutMs);
        // The hits are checked straight after the trigger, with no wait, which a clearing that
        // went through the delayed search would not pass.
        search->findChild<QAction *>(QStringLiteral("spaceMemberSearchClear"))->trigger();
        QCOMPARE(search->text(), QString());
        QVERIFY(dialog.searchResults().isEmpty());
    }

    void withoutAContentStepTheFailureIsShown()
    {
        // The dialog is given no content step here, so continuing with a valid title has to end in
        // a message and not in a crash or a closed dialog.
        PickerFixture fixture;
        SpaceDialog dialog(fixture.me().providers(), &fixture.window(), {});
        dialog.show();
        dialog.findChild<QLineEdit *>(QStringLiteral("spaceTitleField"))->setText(QStringLiteral("공간"));
        dialog.findChild<QPushButton *>(QStringLiteral("spaceContinueButton"))->click();
        // Only the fixed beginning is compared, because the text after the colon depends on the
        // error that was raised.
        QTRY_VERIFY(barText(dialog).startsWith(QStringLiteral("파일 업로드 다이얼로그 호출 중 오류: ")));
        QVERIFY(dialog.isVisible());
    }
};

HL_REGISTER_TEST(SpaceDialogTest);
#include "tst_space_dialog.moc"
