/*
 * Builds the form for a new space and passes its input to a content step supplied by the caller.
 * Pressing the continue button checks the title, gathers a SpaceInfo from the fields and awaits
 * the step. If the step returns content, both are stored as the completion and the dialog is
 * accepted; if it returns nothing or throws, the dialog stays open. The visibility box decides
 * whether the member picker is shown and whether its choice counts. Since the step is awaited, the
 * dialog can be gone when the coroutine resumes, and its members may be used then only after a
 * check.
 */
#include "features/spaces/views/space_dialog.h"

#include "backend/auth/user.h"
#include "base/error/app_exception.h"
#include "base/error/error_text.h"
#include "base/log/console.h"
#include "base/state/provider_container.h"
#include "features/accounts/view_models/auth_state.h"
#include "features/spaces/models/space_file_ids.h"
#include "features/spaces/views/space_member_picker.h"
#include "ui/message_bar.h"
#include "ui/spawn_shown.h"
#include "ui/theme_style.h"

#include <QComboBox>
#include <QDateTime>
#include <QHBoxLayout>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace hl {

namespace {

QLabel *heading(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setStyleSheet(QStringLiteral("font-weight: bold;"));
    return label;
}

} // namespace

// These are the values put into SpaceInfo::visibility and kept as item data in the visibility box.
// Code compares them and not the labels, so a label can be reworded without changing behaviour.
const QString SpaceDialog::privateVisibility = QStringLiteral("private");
const QString SpaceDialog::membersOnlyVisibility = QStringLiteral("members_only");
const QString SpaceDialog::publicVisibility = QStringLiteral("public");

SpaceDialog::SpaceDialog(ProviderContainer &providers, QWidget *parent, SpaceContentStep contentStep)
    : QDialog(parent)
    , m_providers(providers)
    , m_contentStep(std::move(contentStep))
    , m_title(new QLineEdit(this))
    , m_description(new QPlainTextEdit(this))
    , m_category(new QComboBox(this))
    , m_visibility(new QComboBox(this))
    , m_continue(new QPushButton(QStringLiteral("계속"), this))
{
    setObjectName(QStringLiteral("spaceDialog"));
    setWindowTitle(QStringLiteral("공간 만들기"));
    const QSize window = parent ? parent->window()->size() : QSize(1000, 800);
    // The size follows the parent's window: 1000 by 800 gives a width of 650 and a height of at
    // most 560. For a window 250 high, seven tenths would be 175, so the lower bound of 200 keeps
    // the maximum from falling below the minimum.
    setFixedWidth(window.width() * 65 / 100);
    setMinimumHeight(200);
    setMaximumHeight(std::max(200, window.height() * 7 / 10));
    resize(width(), maximumHeight());

    m_title->setObjectName(QStringLiteral("spaceTitleField"));
    m_title->setPlaceholderText(QStringLiteral("ex) 팀 공간..."));
    m_description->setObjectName(QStringLiteral("spaceDescriptionField"));
    m_description->setPlaceholderText(QStringLiteral("ex) 디자인 협업 프로젝트 작업 등..."));
    m_description->setFixedHeight(m_description->fontMetrics().lineSpacing() * 5 + 12);
    m_category->setObjectName(QStringLiteral("spaceCategoryField"));
    m_category->addItems(spaceCategories());
    // The box is not editable, so this selects an entry only if the category list contains this
    // exact text; otherwise the first entry stays selected.
    m_category->setCurrentText(QStringLiteral("기타"));
    m_visibility->setObjectName(QStringLiteral("spaceVisibilityField"));
    // The first item added to an empty box becomes the current one, so a new space starts out
    // private.
    m_visibility->addItem(QStringLiteral("🔒 비공개 (나만 볼 수 있음)"), privateVisibility);
    m_visibility->addItem(QStringLiteral("👥 멤버만 (초대받은 사용자만)"), membersOnlyVisibility);
    m_visibility->addItem(QStringLiteral("🌐 공개 (누구나 볼 수 있음)"), publicVisibility);

    // Created without a parent because the scroll area takes ownership of it in setWidget() below.
    // Adding the fields to its layout also moves them from the dialog into this widget.
    auto *content = new QWidget;
    auto *form = new QVBoxLayout(content);
    auto *title = new QLabel(QStringLiteral("공간 만들기"), content);
    title->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: bold;"));
    form->addWidget(title);
    form->addWidget(heading(QStringLiteral("제목"), content));
    form->addWidget(m_title);
    form->addWidget(heading(QStringLiteral("설명 (optional)"), content));
    form->addWidget(m_description);
    form->addWidget(heading(QStringLiteral("카테고리"), content));
    form->addWidget(m_category);
    form->addWidget(heading(QStringLiteral("가시성"), content));
    form->addWidget(m_visibility);
    m_members = new SpaceMemberPicker(
        m_providers, SpaceMemberPicker::Options{.namePrefix = QStringLiteral("space")}, content);
    form->addWidget(m_members);
    auto *note = new QLabel(QStringLiteral("이 공간에 당신의 지식(Knowledge)를 업데이트하세요.\n"
                                           "docx, pdf, xlsx, hwp등의 확장자를 지원합니다"),
                            content);
    note->setStyleSheet(theme::styleSheet(QStringLiteral("color: %1;"), {theme::secondaryText}));
    form->addWidget(note);
    form->addStretch();
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(content);

    auto *cancel = new QPushButton(QStringLiteral("취소"), this);
    cancel->setObjectName(QStringLiteral("spaceCancelButton"));
    // With auto-default off on both buttons, Enter in the title field neither cancels nor
    // continues.
    cancel->setAutoDefault(false);
    m_continue->setObjectName(QStringLiteral("spaceContinueButton"));
    m_continue->setAutoDefault(false);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cancel);
    buttons->addWidget(m_continue);
    auto *column = new QVBoxLayout(this);
    column->addWidget(scroll, 1);
    column->addLayout(buttons);

    // Connected only after the items were added and the picker exists, because adding the first
    // item already changes the index and the slot uses m_members.
    connect(m_visibility, &QComboBox::currentIndexChanged, this, &SpaceDialog::onVisibilityChanged);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_continue, &QPushButton::clicked, this,
            [this] { spawn(this, onContinue(), QStringLiteral("SpaceFileDialog 호출 중 오류 발생: ")); });
    // No change signal has reached the slot yet, so this call hides the picker for the initial
    // private setting.
    onVisibilityChanged();
}

void SpaceDialog::onVisibilityChanged()
{
    const bool membersOnly = m_visibility->currentData().toString() == membersOnlyVisibility;
    // Leaving members-only drops the chosen members, so coming back to it starts with an empty
    // choice.
    if (!membersOnly)
        m_members->clearChoice();
    m_members->setVisible(membersOnly);
}

const QList<UserProfileModel> &SpaceDialog::selectedMembers() const
{
    return m_members->selectedMembers();
}

const QList<UserProfileModel> &SpaceDialog::searchResults() const
{
    return m_members->searchResults();
}

// Runs as a coroutine started by the continue button. Failures inside the try block end in a
// notice on the dialog, so the user can correct the input or try again.
QCoro::Task<void> SpaceDialog::onContinue()
{
    // Trimmed before the check, so a title of blanks counts as missing.
    const QString title = m_title->text().trimmed();
    if (title.isEmpty()) {
        showNotice(this, Notice::failure(QStringLiteral("제목을 입력해주세요.")));
        co_return;
    }
    // The coroutine can outlive the dialog while the content step is open; this pointer turns null
    // when the dialog is destroyed.
    const QPointer<SpaceDialog> self(this);
    try {
        const std::optional<backend::User> user = currentUser(m_providers);
        if (!user)
            throw AppException(QStringLiteral("로그인이 필요합니다."));
        const QString visibility = m_visibility->currentData().toString();
        // Members are passed on for a members-only space alone; the other visibilities get an
        // empty list.
        const QStringList memberIds =
            visibility == membersOnlyVisibility ? m_members->memberIds() : QStringList();
        // The storage id is built from the user's id and the current time in milliseconds, so it
        // is formed anew for each attempt and does not carry over from a cancelled one.
        SpaceInfo info{.title = title,
                       .description = m_description->toPlainText().trimmed(),
                       .storageId =
                           space_file_ids::storageFolderId(user->id(), QDateTime::currentMSecsSinceEpoch()),
                       .visibility = visibility,
                       .category = m_category->currentText(),
                       .memberIds = memberIds};
        printLine(QStringLiteral("Members: ") + memberIds.join(QStringLiteral(", ")));
        printLine(QStringLiteral("Category: ") + info.category);
        if (!m_contentStep)
            throw AppException(QStringLiteral("콘텐츠 추가 단계를 열 수 없습니다."));
        const std::optional<QJsonObject> content = co_await m_contentStep(this, info);
        // This log line reads only the local result, so it may run before the check that the
        // dialog still exists.
        printLine(QStringLiteral("SpaceFileDialog 반환 결과: ") +
                  (content ? QString::fromUtf8(QJsonDocument(*content).toJson(QJsonDocument::Compact))
                           : QStringLiteral("null")));
        if (!self)
            co_return;
        if (!content) {
            printLine(QStringLiteral("SpaceFileDialog에서 반환된 결과가 null입니다."));
            co_return;
        }
        // Stored before accept(), so whoever reacts to the dialog's accepted signal already finds
        // the completion.
        m_completion = SpaceDialogResult{.spaceInfo = info, .content = *content};
        accept();
    } catch (...) {
        // Keeps the exception as a pointer, so that both the log and the notice can take their
        // text from it.
        const std::exception_ptr failure = std::current_exception();
        printWarning(QStringLiteral("SpaceFileDialog 호출 중 오류 발생: ") + errorText(failure));
        if (self)
            showNotice(self, Notice::failure(failureShownText(
                                 QStringLiteral("파일 업로드 다이얼로그 호출 중 오류: 콘텐츠를 추가하지 "
                                                "못했습니다. 다시 시도해 주세요."),
                                 failure)));
    }
}

} // namespace hl

#include "moc_space_dialog.cpp"
