/*
 * Shows the details of one space in a dialog and rebuilds them whenever its providers report a
 * change. render() reads the detail state and swaps in an error, loading, not-found or details
 * view; the details view sets m_files, the empty list that renderFiles() then fills from a second
 * provider. m_space holds the space last shown and is what the edit, member and file actions work
 * on. Editing and opening a file are coroutines during which the dialog may be destroyed, so they
 * hold a QPointer to it and test that after waiting.
 */
#include "features/spaces/views/space_card_screen.h"

#include "backend/auth/user.h"
#include "base/error/app_exception.h"
#include "base/error/error_text.h"
#include "base/io/file_work.h"
#include "base/log/console.h"
#include "base/state/provider_container.h"
#include "features/accounts/view_models/auth_state.h"
#include "features/spaces/models/space_file_info.h"
#include "features/spaces/view_models/space_file_presentation.h"
#include "features/spaces/view_models/spaces_view_model.h"
#include "features/spaces/views/note_content_dialog.h"
#include "features/spaces/views/space_edit_dialog.h"
#include "features/spaces/views/space_file_card.h"
#include "features/spaces/views/space_members_dialog.h"
#include "features/spaces/views/space_person_row.h"
#include "ui/activity_spinner.h"
#include "ui/await_dialog.h"
#include "ui/message_bar.h"
#include "ui/spawn_shown.h"
#include "ui/theme_colors.h"
#include "ui/theme_style.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QUrl>
#include <QVBoxLayout>

#include <QCoroTimer>

#include <exception>

namespace hl {

namespace {

namespace presentation = space_file_presentation;

QLabel *caption(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setStyleSheet(QStringLiteral("color: %1; font-size: 12px;").arg(theme::hint.name()));
    return label;
}

QLabel *sectionTitle(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setStyleSheet(QStringLiteral("font-size: 15px; font-weight: bold;"));
    return label;
}

// Puts a small caption above a value. The block becomes the value's parent, so callers may create
// it without one and it goes away with the block.
QWidget *infoBlock(const QString &title, QWidget *value, QWidget *parent)
{
    auto *block = new QWidget(parent);
    auto *layout = new QVBoxLayout(block);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(caption(title, block));
    value->setParent(block);
    layout->addWidget(value);
    return block;
}

// The stretches above and below share the spare height, which holds the items in the middle. The
// box takes over the items, so setContent frees them along with it.
QWidget *centred(QWidget *parent, const QList<QWidget *> &items)
{
    auto *box = new QWidget(parent);
    auto *layout = new QVBoxLayout(box);
    layout->addStretch();
    for (QWidget *item : items) {
        item->setParent(box);
        layout->addWidget(item, 0, Qt::AlignHCenter);
    }
    layout->addStretch();
    return box;
}

// The schemes a stored link may open with; anything else could start a program.
bool isWebLink(const QUrl &url)
{
    // Lower case first, so the comparison does not depend on how the scheme is written. A file:
    // address, or text with no scheme, is turned down.
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == u"http" || scheme == u"https");
}

// Asks before a file of a kind the app does not read is handed to the system, which may run it.
QCoro::Task<bool> confirmOpening(QWidget *parent, QString fileName)
{
    // The box is a child of the parent, so it may be deleted with it while the answer is awaited;
    // the QPointer then reads null. fileName is taken by value because a coroutine can outlive its
    // caller's arguments.
    QPointer<QMessageBox> box = new QMessageBox(
        QMessageBox::Question, QStringLiteral("파일 열기"),
        QStringLiteral(
            "\"%1\"은(는) 앱이 다루는 문서 형식이 아닙니다. 시스템의 기본 프로그램으로 여시겠습니까?")
            .arg(fileName),
        QMessageBox::Open | QMessageBox::Cancel, parent);
    box->setObjectName(QStringLiteral("openFileConfirmation"));
    // Pressing Enter without reading declines.
    box->setDefaultButton(QMessageBox::Cancel);
    co_await awaitDialog(box);
    // A box that vanished counts as a no, the same as Cancel.
    const bool agreed = box && box->clickedButton() == box->button(QMessageBox::Open);
    if (box)
        box->deleteLater();
    co_return agreed;
}

} // namespace

SpaceCardScreen::SpaceCardScreen(ProviderContainer &providers, QWidget *parent, QString spaceId)
    : QDialog(parent), m_providers(providers), m_spaceId(std::move(spaceId)), m_layout(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("spaceCardScreen"));
    setWindowTitle(QStringLiteral("공간 정보"));
    const QSize window = parent ? parent->window()->size() : QSize(1000, 800);
    // 70 percent of the parent window's width and 80 percent of its height; without a parent that
    // is 700 x 640.
    resize(window.width() * 7 / 10, window.height() * 8 / 10);
    setStyleSheet(
        theme::styleSheet(QStringLiteral("#spaceCardScreen { background: %1; }"), {theme::pageBackground}));
    m_layout->setContentsMargins(24, 20, 24, 20);
    m_spaceWatch = m_providers.watch(spaceDetailStreamProvider(m_spaceId), [this] { render(); });
    // Called directly as well, so that the dialog has content before the first change is reported.
    render();
}

void SpaceCardScreen::setContent(QWidget *content)
{
    // The old content goes when control returns to the event loop, since one of its own buttons
    // may have started the call that replaces it.
    if (m_content)
        m_content->deleteLater();
    m_content = content;
    m_layout->addWidget(content);
}

void SpaceCardScreen::render()
{
    // m_files belongs to the content about to be replaced. Clearing it first makes renderFiles()
    // return early if the files provider reports while the loading or not-found view is up.
    m_files = nullptr;
    const AsyncValue<SpaceModel> state = m_providers.read(spaceDetailStreamProvider(m_spaceId));
    // An error is shown when there is nothing else to show; if an earlier value is still at hand,
    // the details stay on screen.
    if (state.hasError() && !state.hasValue()) {
        // Without a space the actions return at once, and with the watch dropped its file list is
        // no longer followed.
        m_space.reset();
        m_filesWatch = {};
        // The backend's own words stay in the log; a space that cannot be read is most often gone.
        printWarning(QStringLiteral("공간 조회 오류: ") + state.errorText());
        setContent(_buildErrorView(
            QStringLiteral("공간을 불러올 수 없습니다. 삭제되었거나 볼 수 있는 권한이 없습니다.")));
        return;
    }
    if (!state.hasValue()) {
        auto *spinner = new ActivitySpinner(nullptr);
        auto *text = new QLabel(QStringLiteral("공간 정보를 불러오는 중..."));
        text->setObjectName(QStringLiteral("spaceLoading"));
        setContent(centred(this, {spinner, text}));
        return;
    }
    const SpaceModel &space = state.value();
    // A value with an empty id stands for a space that was not found.
    if (space.id.isEmpty()) {
        auto *text = new QLabel(QStringLiteral("공간을 찾을 수 없습니다."));
        text->setObjectName(QStringLiteral("spaceMissing"));
        setContent(centred(this, {text}));
        return;
    }
    // The order matters: renderFiles() needs m_space, set here, and m_files, set while the details
    // view is built. The direct call after the watch fills the list from the current state instead
    // of waiting for a change.
    m_space = space;
    setContent(_buildSpaceDetailsView(space));
    m_filesWatch = m_providers.watch(spaceFileInfosProvider(space.id), [this] { renderFiles(); });
    renderFiles();
}

// The widgets start without a parent and are adopted by centred(). The given text is what the user
// reads; the technical reason has gone to the log in render().
QWidget *SpaceCardScreen::_buildErrorView(const QString &error)
{
    auto *icon = new QLabel(QStringLiteral("⚠"));
    icon->setStyleSheet(QStringLiteral("color: %1; font-size: 40px;").arg(theme::messageRed.name()));
    auto *title = new QLabel(QStringLiteral("오류가 발생했습니다"));
    title->setStyleSheet(QStringLiteral("font-size: 16px; font-weight: bold;"));
    auto *text = new QLabel(error);
    text->setObjectName(QStringLiteral("spaceError"));
    text->setWordWrap(true);
    text->setStyleSheet(QStringLiteral("color: %1;").arg(theme::messageRed.name()));
    auto *close = new QPushButton(QStringLiteral("닫기"));
    close->setObjectName(QStringLiteral("spaceErrorClose"));
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    return centred(this, {icon, title, text, close});
}

QWidget *SpaceCardScreen::_buildSpaceDetailsView(const SpaceModel &space)
{
    auto *view = new QWidget(this);
    auto *layout = new QVBoxLayout(view);
    layout->setContentsMargins(0, 0, 0, 0);
    // The header stays outside the scroll area, so the title and its button remain visible while
    // the body scrolls.
    layout->addWidget(_buildHeader(space));

    auto *body = new QWidget;
    body->setObjectName(QStringLiteral("spaceBody"));
    // The id selector limits the background to the body itself; a bare rule would spread to its
    // children.
    body->setStyleSheet(
        theme::styleSheet(QStringLiteral("#spaceBody { background: %1; }"), {theme::pageBackground}));
    auto *bodyLayout = new QVBoxLayout(body);
    bodyLayout->setContentsMargins(0, 12, 8, 12);
    bodyLayout->setSpacing(16);
    bodyLayout->addWidget(_buildMetaInfoRow(space));
    if (space.ingestionFailed()) {
        auto *failure = new QLabel(SpaceFileInfo::failedText, body);
        failure->setObjectName(QStringLiteral("spaceFailure"));
        failure->setStyleSheet(QStringLiteral("color: %1; font-weight: bold;").arg(theme::messageRed.name()));
        bodyLayout->addWidget(failure);
    }
    // Without a description its heading is left out too.
    if (!space.description.isEmpty()) {
        bodyLayout->addWidget(sectionTitle(QStringLiteral("설명"), body));
        auto *description = new QLabel(space.description, body);
        description->setObjectName(QStringLiteral("spaceDescription"));
        description->setWordWrap(true);
        bodyLayout->addWidget(description);
    }
    bodyLayout->addWidget(sectionTitle(QStringLiteral("저장된 파일"), body));
    auto *files = new QWidget(body);
    files->setObjectName(QStringLiteral("spaceFiles"));
    m_files = new QVBoxLayout(files);
    m_files->setContentsMargins(0, 0, 0, 0);
    m_files->setSpacing(8);
    bodyLayout->addWidget(files);
    // Takes up the spare height, so that a short page stays at the top instead of spreading its
    // sections apart.
    bodyLayout->addStretch();

    auto *scroll = new QScrollArea(view);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setStyleSheet(
        theme::styleSheet(QStringLiteral("QScrollArea { background: %1; }"), {theme::pageBackground}));
    // The body follows the width of the scroll area, which lets the wrapping labels break their
    // lines instead of calling for a sideways scroll.
    scroll->setWidgetResizable(true);
    scroll->setWidget(body);
    layout->addWidget(scroll, 1);
    return view;
}

QWidget *SpaceCardScreen::_buildHeader(const SpaceModel &space)
{
    auto *header = new QWidget;
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    auto *title = new QLabel(space.title, header);
    title->setObjectName(QStringLiteral("spaceTitle"));
    title->setWordWrap(true);
    title->setStyleSheet(QStringLiteral("font-size: 22px; font-weight: bold;"));
    row->addWidget(title, 1);

    // Signed out, the optional is empty and the reader is treated like any other non-owner. The
    // choice is made when the header is built, so it is renewed with the next render().
    const std::optional<backend::User> user = currentUser(m_providers);
    // The owner gets the edit button in the place where others have the close button.
    if (user && user->id() == space.ownerId) {
        auto *edit = new QPushButton(QStringLiteral("✎"), header);
        edit->setObjectName(QStringLiteral("spaceEditButton"));
        edit->setToolTip(QStringLiteral("공간 수정"));
        edit->setFlat(true);
        connect(edit, &QPushButton::clicked, this, [this] {
            spawn(this, onEdit(), QStringLiteral("공간 수정 오류: "),
                  QStringLiteral("공간을 수정하지 못했습니다. 다시 시도해 주세요."));
        });
        row->addWidget(edit, 0, Qt::AlignTop);
    } else {
        auto *close = new QPushButton(QStringLiteral("✕"), header);
        close->setObjectName(QStringLiteral("spaceCloseButton"));
        close->setToolTip(QStringLiteral("닫기"));
        close->setFlat(true);
        connect(close, &QPushButton::clicked, this, &QDialog::reject);
        row->addWidget(close, 0, Qt::AlignTop);
    }
    return header;
}

// Four columns of equal stretch. In a dialog 700 wide, 700 - 48 - 8 - 72 = 572 pixels remain after
// margins and gaps, about 143 each while the contents fit and no scroll bar shows.
QWidget *SpaceCardScreen::_buildMetaInfoRow(const SpaceModel &space)
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(24);
    layout->addWidget(new SpacePersonRow(m_providers, space.ownerId, SpacePersonRow::Role::Owner, row), 1);
    auto *created = new QLabel(presentation::creationText(space.createdAt));
    created->setObjectName(QStringLiteral("spaceCreatedAt"));
    layout->addWidget(infoBlock(QStringLiteral("생성일"), created, row), 1);
    auto *category = new QLabel(space.category);
    category->setObjectName(QStringLiteral("spaceCategory"));
    layout->addWidget(infoBlock(QStringLiteral("카테고리"), category, row), 1);
    layout->addWidget(infoBlock(QStringLiteral("공개여부"), _buildVisibilityInfo(space), row), 1);
    return row;
}

QWidget *SpaceCardScreen::_buildVisibilityInfo(const SpaceModel &space)
{
    auto *badge = new QPushButton(presentation::visibilityBadge(space.visibility, space.members.size()));
    badge->setObjectName(QStringLiteral("spaceVisibility"));
    badge->setFlat(true);
    badge->setStyleSheet(QStringLiteral("text-align: left; padding: 0;"));
    // The badge can be clicked when there is a list to show: the space is for members and has at
    // least one.
    const bool listsMembers =
        space.visibility == SpaceModel::membersOnlyVisibility && !space.members.isEmpty();
    if (listsMembers) {
        badge->setToolTip(QStringLiteral("멤버 목록을 보려면 클릭하세요"));
        // With -1 Qt works out the display time from the length of the text.
        badge->setToolTipDuration(-1);
        badge->setCursor(Qt::PointingHandCursor);
        connect(badge, &QPushButton::clicked, this, &SpaceCardScreen::_showMembersDialog);
    } else {
        badge->setEnabled(false);
        // This replaces the style set above, so alignment and padding are repeated. The explicit
        // colour keeps the disabled button from looking greyed out.
        badge->setStyleSheet(
            QStringLiteral("text-align: left; padding: 0; color: %1;").arg(theme::text.name()));
    }
    return badge;
}

void SpaceCardScreen::renderFiles()
{
    // Both are needed: the list to fill and the space whose files are read. render() clears
    // m_files whenever the details view is not up.
    if (!m_files || !m_space)
        return;
    // takeAt hands over the layout item but not its widget, so each is disposed of separately. The
    // loop ends when the layout is empty and takeAt returns null.
    while (QLayoutItem *item = m_files->takeAt(0)) {
        if (item->widget())
            item->widget()->deleteLater();
        delete item;
    }
    QWidget *box = m_files->parentWidget();
    const AsyncValue<QList<SpaceFileInfo>> state = m_providers.read(spaceFileInfosProvider(m_space->id));
    // As in render(), an error replaces the list when no earlier value is left.
    if (state.hasError() && !state.hasValue()) {
        auto *title = new QLabel(QStringLiteral("⚠ 파일 목록 로드 오류"), box);
        auto *error = new QLabel(state.errorText(), box);
        error->setObjectName(QStringLiteral("filesError"));
        error->setWordWrap(true);
        error->setStyleSheet(QStringLiteral("color: %1;").arg(theme::messageRed.name()));
        m_files->addWidget(title);
        m_files->addWidget(error);
        return;
    }
    // Neither error nor value means the list is still loading, which is kept apart from a list
    // that loaded empty.
    if (!state.hasValue()) {
        m_files->addWidget(new ActivitySpinner(box), 0, Qt::AlignHCenter);
        return;
    }
    if (state.value().isEmpty()) {
        auto *empty = new QLabel(QStringLiteral("🗀  저장된 파일이 없습니다"), box);
        empty->setObjectName(QStringLiteral("filesEmpty"));
        empty->setAlignment(Qt::AlignCenter);
        empty->setStyleSheet(QStringLiteral("color: %1; padding: 24px;").arg(theme::hint.name()));
        m_files->addWidget(empty);
        return;
    }
    for (const SpaceFileInfo &file : state.value()) {
        auto *card = new SpaceFileCard(file, box);
        // The file is captured by value, because the list it comes from is gone once this method
        // returns, long before a click. Video links go to the browser; other files take the
        // download path, which shows its own notices and so passes no text for the user here.
        connect(card, &SpaceFileCard::openRequested, this, [this, file] {
            if (file.isYouTube())
                _openYouTubeUrl(*file.url);
            else
                spawn(this, _overViewFile(file), QStringLiteral("파일 열기 오류: "));
        });
        m_files->addWidget(card);
    }
}

void SpaceCardScreen::_showMembersDialog()
{
    if (!m_space)
        return;
    // The members are read at the time of the click. open() returns at once, so the dialog lives
    // on the heap and deletes itself when closed.
    auto *dialog = new SpaceMembersDialog(m_providers, m_space->members, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

QCoro::Task<void> SpaceCardScreen::onEdit()
{
    if (!m_space)
        co_return;
    // The edit dialog can stay open for as long as the user likes, and this screen may be
    // destroyed meanwhile; after the wait no member is touched until the pointer has been tested.
    const QPointer<SpaceCardScreen> self(this);
    const bool saved = co_await SpaceEditDialog::edit(m_providers, this, *m_space);
    if (!self || !saved)
        co_return;
    printLine(QStringLiteral("🔄 SpaceCardScreen에서 Provider 새로고침 시작"));
    // Copied before the pause, because the invalidation below can lead to render(), which may
    // reset m_space.
    const QString spaceId = m_space->id;
    m_providers.invalidate(spaceDetailStreamProvider(m_spaceId));
    // A moment for the detail stream to subscribe again before the list reloads.
    co_await QCoro::sleepFor(std::chrono::milliseconds(100));
    if (!self)
        co_return;
    // The list of spaces and this space's files come after the pause. The dialog is tested again
    // first, since it may have closed during those 100 milliseconds.
    m_providers.invalidate(spacesStreamProvider);
    m_providers.invalidate(spaceFileInfosProvider(spaceId));
    printLine(QStringLiteral("🔄 SpaceCardScreen에서 Provider 새로고침 완료"));
}

QString SpaceCardScreen::downloadFolder() const
{
    // With no folder set, downloads go to the system's temporary directory.
    return m_downloadFolder.isEmpty() ? QDir::tempPath() : m_downloadFolder;
}

// Shows a note in a dialog; another file is downloaded, saved and then handed to the system. Each
// wait is followed by a test that the dialog still exists. The file is taken by value so that it
// lives as long as the coroutine.
QCoro::Task<void> SpaceCardScreen::_overViewFile(SpaceFileInfo file)
{
    if (!m_space)
        co_return;
    // Notes are shown within the app by their id, with no download and no file on disk.
    if (presentation::isNote(file.fileExt)) {
        _showNoteContentDialog(file.fileId, file.fileName);
        co_return;
    }
    const QPointer<SpaceCardScreen> self(this);
    const QPointer<SpacesViewModel> spaces(m_providers.notifier(spacesProvider));
    // Copied before the first wait, as render() may reset m_space while the download runs.
    const QString storageId = m_space->storageId;
    try {
        QByteArray bytes;
        try {
            bytes = co_await spaces->downloadFile(storageId, file.fileId);
        } catch (...) {
            // The download's own failure reads as "nothing came".
            printWarning(QStringLiteral("파일 다운로드 오류: ") + errorText(std::current_exception()));
        }
        if (!self)
            co_return;
        // A failed download and an empty file both arrive here as no bytes and get the same
        // notice. The test for the dialog comes first because the notice needs it.
        if (bytes.isEmpty()) {
            showNotice(this, Notice::failure(QStringLiteral("파일을 다운로드할 수 없습니다.")));
            co_return;
        }
        const QString path = presentation::downloadPath(downloadFolder(), file.fileName);
        // Caught below with the other failures: the exception's text goes to the log and the user
        // sees the general notice about saving.
        if (path.isEmpty())
            throw AppException(QStringLiteral("파일 이름이 없습니다"));
        QCoro::Task<FileWorkResult> saving = saveFileOffThread(path, bytes);
        const FileWorkResult saved = co_await std::move(saving);
        if (!self)
            co_return;
        // The path and the system's reason are logged here, because the exception that follows
        // carries neither.
        if (!saved.ok()) {
            qCWarning(logArea()).noquote() << QStringLiteral("Cannot save the downloaded file ") % path %
                                                  QStringLiteral(": ") % saved.errorString;
            throw AppException(QStringLiteral("파일을 저장할 수 없습니다"));
        }
        // Documents of a known kind open without a question. For others the user is asked once the
        // file is saved, and a no ends here with the file left in the folder.
        if (!presentation::isKnownDocument(file.fileExt)) {
            const bool agreed = co_await confirmOpening(this, QFileInfo(path).fileName());
            if (!self || !agreed)
                co_return;
        }
        // fromLocalFile escapes the path, so a # or % in a file name is not read as part of a URL.
        QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    } catch (...) {
        // Writing or opening the file failed; what the system said is for the log.
        printWarning(QStringLiteral("파일 다운로드 실패: ") + errorText(std::current_exception()));
        // The failure is logged either way, but the notice needs a dialog that is still there.
        if (self)
            showNotice(this, Notice::failure(QStringLiteral("파일을 저장하지 못했습니다.")));
    }
}

void SpaceCardScreen::_showNoteContentDialog(const QString &fileId, const QString &fileName)
{
    auto *viewer = new NoteContentDialog(m_providers, fileId, fileName, this);
    // As a child it goes with this screen at the latest; closed earlier, it deletes itself.
    viewer->setAttribute(Qt::WA_DeleteOnClose);
    viewer->open();
}

void SpaceCardScreen::_openYouTubeUrl(const QString &url)
{
    // Strict parsing makes a malformed address invalid instead of repairing it, for instance one
    // with a stray percent sign, and isWebLink then turns it down.
    const QUrl address(url, QUrl::StrictMode);
    if (!isWebLink(address)) {
        showNotice(this, Notice::failure(QStringLiteral("URL을 열 수 없습니다: ") + url));
        return;
    }
    // A false result means the system did not take the address, which gets a different notice from
    // an address that was turned down before trying.
    if (!QDesktopServices::openUrl(address))
        showNotice(this, Notice::failure(QStringLiteral("URL 열기 오류: ") + url));
}

} // namespace hl

#include "moc_space_card_screen.cpp"
