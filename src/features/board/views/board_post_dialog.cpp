/*
 * Lets an author write a new post or change an existing one, in one dialog whose mode follows from
 * whether m_post is set. Toolbar and file drops act on the rich text controller, and each inserted
 * picture's path is also collected in m_localFiles. Saving turns the fields into a model with
 * draft(), hands that and the paths to the board's view model, and waits; a save closes the dialog
 * only when it succeeds. The fields as opened are kept beside the live ones, so that quitting the
 * app can find unsaved typing.
 */
#include "features/board/views/board_post_dialog.h"

#include "backend/auth/user.h"
#include "backend/backend_exception.h"
#include "base/error/error_text.h"
#include "base/log/console.h"
#include "base/state/provider_container.h"
#include "document/document_reader.h"
#include "document/embed.h"
#include "features/accounts/view_models/auth_state.h"
#include "features/board/models/board_post_images.h"
#include "features/board/view_models/board_image_origin.h"
#include "features/board/view_models/board_view_model.h"
#include "ui/await_dialog.h"
#include "ui/busy_button.h"
#include "ui/message_bar.h"
#include "ui/richtext/embed_builder_sets.h"
#include "ui/richtext/image_store.h"
#include "ui/richtext/rich_text_controller.h"
#include "ui/richtext/rich_text_editor.h"
#include "ui/spawn_shown.h"
#include "ui/theme_colors.h"

#include <QComboBox>
#include <QDateTime>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMimeDatabase>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <array>

namespace hl {

const QString BoardPostDialog::postFailedText =
    QStringLiteral("게시물을 올리지 못했습니다. 다시 시도해 주세요.");
const QString BoardPostDialog::editFailedText =
    QStringLiteral("게시물을 수정하지 못했습니다. 다시 시도해 주세요.");

namespace {

// A failure the app found itself (a picture that cannot be read) is told in its own words; a server's
// answer goes to the log only, and the dialog says what did not happen.
QString saveFailureText(bool editing, const std::exception_ptr &failure)
{
    // Throwing the stored failure again is the way to sort it by type. The two empty handlers fall
    // through to the fixed text below; the one for the backend stands first, so a server's answer
    // never takes the branch that shows its message.
    try {
        std::rethrow_exception(failure);
    } catch (const backend::BackendException &) {
    } catch (const AppException &own) {
        return (editing ? QStringLiteral("수정 중 오류 발생: ") : QStringLiteral("오류 발생: ")) +
               own.message();
    } catch (...) {
    }
    return failureShownText(editing ? BoardPostDialog::editFailedText : BoardPostDialog::postFailedText,
                            failure);
}

} // namespace

namespace {

// The first two tabs (home, popular) are no galleries a post can go to.
constexpr int firstGalleryTab = 2;

// One toolbar button: its label and tooltip as UTF-8, and the document attribute it switches. A
// null value stands for plain true.
struct FormatButton
{
    const char *label;
    const char *tip;
    const char *key;
    const char *value;
};

// In toolbar order; the image button stands after the underline.
constexpr std::array<FormatButton, 3> inlineButtons{{
    {"B", "굵게", "bold", nullptr},
    {"I", "기울임", "italic", nullptr},
    {"U", "밑줄", "underline", nullptr},
}};
// The three list buttons share the key "list", and an attribute has one value, so choosing one
// kind of list replaces another.
constexpr std::array<FormatButton, 4> lineButtons{{
    {"1.", "번호 목록", "list", "ordered"},
    {"•", "글머리 목록", "list", "bullet"},
    {"☑", "체크 목록", "list", "unchecked"},
    {"❝", "인용", "blockquote", nullptr},
}};

QJsonValue formatValue(const FormatButton &button)
{
    return button.value ? QJsonValue(QString::fromUtf8(button.value)) : QJsonValue(true);
}

// Whether the body holds more than its closing line break.
bool hasBody(const richtext::RichTextController &controller)
{
    return controller.length() > 1;
}

// Answers whether the app may quit without losing this post: true when the dialog is gone or holds
// nothing new. The pointer is taken by value, so the coroutine keeps its own copy.
QCoro::Task<bool> postStoredOrClosed(QPointer<BoardPostDialog> dialog)
{
    co_return !dialog || !dialog->hasUnsavedTyping();
}

} // namespace

// Judges by the end of the name alone and does not open the file: "Photo.JPG" becomes "photo.jpg"
// and passes, "photo.png.txt" does not.
bool BoardPostDialog::isAcceptedImageFile(const QString &name)
{
    static const std::array<QString, 7> accepted{
        QStringLiteral(".jpeg"), QStringLiteral(".png"), QStringLiteral(".jpg"), QStringLiteral(".gif"),
        QStringLiteral(".webp"), QStringLiteral(".tif"), QStringLiteral(".heic")};
    const QString lower = name.toLower();
    return std::any_of(accepted.cbegin(), accepted.cend(),
                       [&lower](const QString &extension) { return lower.endsWith(extension); });
}

// The initialisers depend on the order of the members: m_save reads m_post, as the parameter is
// already moved from, m_editor needs m_controller, and m_saving wraps m_save. Reordering the
// fields in the class would break this.
BoardPostDialog::BoardPostDialog(ProviderContainer &providers, std::optional<BoardModel> post,
                                 bool isAnonymous, std::optional<QString> alias, QWidget *parent)
    : QDialog(parent)
    , m_providers(providers)
    , m_post(std::move(post))
    , m_isAnonymous(isAnonymous)
    , m_alias(std::move(alias))
    , m_title(new QLineEdit)
    , m_controller(new richtext::RichTextController(this))
    , m_editor(new richtext::RichTextEditor(m_controller, richtext::postEditorBuilders(),
                                            providers.read(richtext::imageStoreProvider)))
    , m_gallery(new QComboBox)
    , m_save(new QPushButton(m_post ? QStringLiteral("수정") : QStringLiteral("저장")))
    , m_saving(new BusyButton(m_save, theme::accent))
{
    setObjectName(m_post ? QStringLiteral("BoardEditDialog") : QStringLiteral("BoardAddDialog"));
    QPalette box = palette();
    box.setColor(QPalette::Window, theme::softBackground);
    setPalette(box);
    setAutoFillBackground(true);
    // Sized after the main window, also when the post's detail dialog opened this one.
    const QWidget *top = parent ? parent->window() : nullptr;
    while (top && top->parentWidget())
        top = top->parentWidget()->window();
    if (top)
        resize(top->width() * 6 / 10, top->height() * 8 / 10);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    if (m_post) {
        auto *header = new QHBoxLayout;
        auto *heading = new QLabel(QStringLiteral("게시물 수정"));
        QFont bold = heading->font();
        bold.setPixelSize(20);
        bold.setBold(true);
        heading->setFont(bold);
        auto *close = new QToolButton;
        close->setObjectName(QStringLiteral("postDialogClose"));
        close->setText(QStringLiteral("✕"));
        close->setAutoRaise(true);
        connect(close, &QToolButton::clicked, this, &QDialog::reject);
        header->addWidget(heading, 1);
        header->addWidget(close);
        column->addLayout(header);
        column->addSpacing(16);
    }

    m_title->setObjectName(QStringLiteral("postTitle"));
    m_title->setPlaceholderText(QStringLiteral("제목"));
    column->addWidget(m_title);
    column->addWidget(buildToolbar(), 0, Qt::AlignHCenter);

    m_editor->setObjectName(QStringLiteral("postBody"));
    m_editor->setFileDropHandler([this](const QList<QUrl> &urls) { dropFiles(urls); });
    column->addWidget(m_editor, 1);

    auto *galleryRow = new QHBoxLayout;
    galleryRow->addWidget(new QLabel(QStringLiteral("게시판 선택")));
    m_gallery->setObjectName(QStringLiteral("postGallery"));
    m_gallery->setPlaceholderText(QStringLiteral("게시판 선택"));
    m_gallery->addItems(tabs.mid(firstGalleryTab));
    // Nothing is chosen at first, so the author has to pick a gallery; draft() refuses an index of
    // -1.
    m_gallery->setCurrentIndex(-1);
    galleryRow->addWidget(m_gallery, 1);
    column->addLayout(galleryRow);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto *cancel = new QPushButton(QStringLiteral("취소"));
    cancel->setObjectName(QStringLiteral("postCancel"));
    m_save->setObjectName(QStringLiteral("postSave"));
    // Buttons in a QDialog are auto-default unless told otherwise, and Enter in the title field
    // would press one of them, saving or cancelling by accident.
    m_save->setDefault(false);
    m_save->setAutoDefault(false);
    cancel->setAutoDefault(false);
    buttons->addWidget(cancel);
    buttons->addWidget(m_save);
    column->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_save, &QPushButton::clicked, this,
            [this] { spawn(this, _saveItem(), QStringLiteral("Error saving board: ")); });

    if (m_post) {
        m_title->setText(m_post->title);
        // Only pictures that may be drawn come into the editor: a path stored in a row is never read.
        m_controller->setDocument(
            document::readDocument(drawableContent(m_post->content, m_providers.read(boardImageOrigin)))
                .document);
        // findText() gives -1 for a name that is not among the offered galleries; no gallery is
        // then selected, and one must be chosen before saving.
        m_gallery->setCurrentIndex(m_gallery->findText(m_post->boardName));
    }
    // Taken after the post is loaded, so that loading does not count as typing. The body is read
    // back from the controller, so both sides of the later comparison have the same form.
    m_openedTitle = m_title->text();
    m_openedBody = m_controller->document().comparisonText();
    m_openedGallery = m_gallery->currentIndex();
    // The callback holds a guarded pointer and not `this`: called after the dialog is destroyed,
    // it finds null and answers that nothing is left to save.
    m_exitSave =
        ExitSaves::add(m_providers.read(exitSavesProvider),
                       [dialog = QPointer<BoardPostDialog>(this)] { return postStoredOrClosed(dialog); });
}

bool BoardPostDialog::hasUnsavedTyping() const
{
    // A closed dialog is hidden and so never counts as unsaved. Values are compared, not
    // keystrokes: a letter typed into the title and deleted again leaves the post untouched. The
    // body, usually the longest to compare, comes last.
    return isVisible() && (m_title->text() != m_openedTitle || m_gallery->currentIndex() != m_openedGallery ||
                           m_controller->document().comparisonText() != m_openedBody);
}

QWidget *BoardPostDialog::buildToolbar()
{
    auto *bar = new QWidget;
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    const auto add = [this, row](const FormatButton &button) {
        auto *tool = new QToolButton;
        tool->setText(QString::fromUtf8(button.label));
        tool->setToolTip(QString::fromUtf8(button.tip));
        tool->setAutoRaise(true);
        const QString key = QString::fromUtf8(button.key);
        const QJsonValue value = formatValue(button);
        connect(tool, &QToolButton::clicked, this, [this, key, value] { toggleFormat(key, value); });
        row->addWidget(tool);
    };
    for (const FormatButton &button : inlineButtons)
        add(button);
    auto *image = new QToolButton;
    image->setObjectName(QStringLiteral("postImageButton"));
    image->setText(QStringLiteral("🖼"));
    image->setToolTip(QStringLiteral("이미지"));
    image->setAutoRaise(true);
    connect(image, &QToolButton::clicked, this, [this] {
        spawn(this, imageButtonPressed(), QStringLiteral("Error picking image: "),
              QStringLiteral("이미지를 추가하지 못했습니다. 다시 시도해 주세요."));
    });
    row->addWidget(image);
    for (const FormatButton &button : lineButtons)
        add(button);
    return bar;
}

void BoardPostDialog::toggleFormat(const QString &key, const QJsonValue &value)
{
    // Compares with the exact value, not just the key: on an ordered list the bullet button finds
    // "ordered", which differs, and sets "bullet"; pressed again it finds a match and sends null
    // to clear the attribute.
    const bool on = m_controller->selectionStyle().value(key) == value;
    m_controller->formatSelection(key, on ? QJsonValue() : value);
    m_editor->setFocus();
}

void BoardPostDialog::insertImage(const QString &path)
{
    // Deleting the picture from the body does not take its path out here, so the set may name more
    // files than the post shows.
    m_localFiles.insert(path);
    // Done before the insertion, so the store already accepts the path when the editor first asks
    // for the picture.
    m_providers.read(richtext::imageStoreProvider)->allowDroppedFile(path);
    const int start = m_controller->selectionStart();
    const int length = m_controller->selectionEnd() - start;
    m_controller->insertPictureOnItsOwnLine(start, length, document::Embed::image(path));
}

void BoardPostDialog::dropFiles(const QList<QUrl> &urls)
{
    // Of several dropped files only the first counts; a drop that is not a local file, such as a
    // web address, is ignored without a message.
    if (urls.isEmpty() || !urls.first().isLocalFile())
        return;
    const QString path = urls.first().toLocalFile();
    const QString name = QFileInfo(path).fileName();
    if (!isAcceptedImageFile(name)) {
        const QString mime = QMimeDatabase().mimeTypeForFile(path).name();
        showMessageBar(this, QStringLiteral("지원되는 이미지 형식이 아닙니다: ") + mime +
                                 QStringLiteral(", ") + name);
        return;
    }
    insertImage(path);
    showMessageBar(this, QStringLiteral("이미지가 삽입되었습니다."));
}

QCoro::Task<void> BoardPostDialog::imageButtonPressed()
{
    QPointer<BoardPostDialog> self(this);
    auto *picker = new QFileDialog(this, QStringLiteral("이미지 선택"));
    picker->setAttribute(Qt::WA_DeleteOnClose);
    picker->setFileMode(QFileDialog::ExistingFile);
    // Has to list the same extensions as isAcceptedImageFile(), because a picked file is not
    // checked against that again.
    picker->setNameFilter(QStringLiteral("Images (*.jpeg *.png *.jpg *.gif *.webp *.tif *.heic)"));
    const int answer = co_await awaitDialog(picker);
    if (!self || answer != QDialog::Accepted)
        co_return;
    const QStringList picked = picker->selectedFiles();
    if (!picked.isEmpty())
        insertImage(picked.first());
}

std::optional<BoardModel> BoardPostDialog::draft() const
{
    const QString gallery = m_gallery->currentIndex() >= 0 ? m_gallery->currentText() : QString();
    if (gallery.isEmpty() || m_title->text().isEmpty() || !hasBody(*m_controller))
        return std::nullopt;
    const QDateTime now = QDateTime::currentDateTime();
    if (m_post) {
        BoardModel edited = *m_post;
        edited.title = m_title->text();
        edited.boardName = gallery;
        edited.content = m_controller->document().toJson();
        edited.updatedAt = now;
        return edited;
    }
    const std::optional<std::optional<backend::User>> auth =
        m_providers.read(authStateProvider).valueOrNull();
    // The id is empty as the post is not stored yet, and an alias is dropped unless the post is
    // anonymous.
    return BoardModel{
        .id = std::nullopt,
        .title = m_title->text(),
        .boardName = gallery,
        .content = m_controller->document().toJson(),
        .creatorId = auth && *auth ? std::optional<QString>((*auth)->id()) : std::nullopt,
        .isAnonymous = m_isAnonymous,
        .anonymousName = m_isAnonymous ? m_alias : std::nullopt,
        .likeCount = 0,
        .createdAt = now,
        .updatedAt = now,
    };
}

QCoro::Task<void> BoardPostDialog::_saveItem()
{
    // Has to come before draft(), so that input the controller still holds back is part of the
    // saved body.
    m_controller->takeHeldInput();
    const std::optional<BoardModel> post = draft();
    if (!post) {
        showMessageBar(this, QStringLiteral("모든 필드를 채워주세요."));
        co_return;
    }
    QPointer<BoardPostDialog> self(this);
    printLine(QStringLiteral("Is Anonymous? ") + (post->isAnonymous ? u"true" : u"false"));
    BoardViewModel *posts = m_providers.notifier(boardProvider);
    const bool editing = m_post.has_value();
    m_saving->setBusy(true);
    try {
        if (editing)
            co_await posts->updateBoard(*post, m_localFiles);
        else
            co_await posts->insertBoardData(*post, m_localFiles);
    } catch (...) {
        // Without the dialog there is nowhere to show a notice, so the failure goes on to spawn().
        if (!self)
            throw;
        // Said here in the dialog's own words; the bar of the spawn would replace them.
        const std::exception_ptr failure = std::current_exception();
        printWarning(QStringLiteral("Error saving board: ") + errorText(failure));
        // Frees the save button for another try; title, body and gallery are untouched.
        m_saving->setBusy(false);
        showNotice(this, Notice::failure(saveFailureText(editing, failure)));
        co_return;
    }
    if (!self)
        co_return;
    m_saving->setBusy(false);
    // Looked up before closing, and the parent's window is used because a bar on this dialog would
    // vanish with it.
    QWidget *host = parentWidget() ? parentWidget()->window() : nullptr;
    const QString done = editing ? QStringLiteral("게시물이 성공적으로 수정되었습니다.")
                                 : QStringLiteral("게시물이 성공적으로 저장되었습니다.");
    accept();
    if (host)
        showMessageBar(host, done);
}

// Passing no post is what makes the base class insert a new one on saving.
BoardAddDialog::BoardAddDialog(ProviderContainer &providers, bool isAnonymous, std::optional<QString> alias,
                               QWidget *parent)
    : BoardPostDialog(providers, std::nullopt, isAnonymous, std::move(alias), parent)
{
}

// The false and the missing alias have no effect: draft() reads them for new posts only, and an
// edited post keeps its own.
BoardEditDialog::BoardEditDialog(ProviderContainer &providers, BoardModel post, QWidget *parent)
    : BoardPostDialog(providers, std::move(post), false, std::nullopt, parent)
{
}

} // namespace hl

#include "moc_board_post_dialog.cpp"
