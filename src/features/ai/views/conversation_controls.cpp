/*
 * Builds the header and the input box of a chat panel and carries out what the user asks for
 * through them or through the parts of a message. Header clicks go to the caller's callbacks; the
 * search modes, a room pick and the mind map become tasks of the shared ChatConversation, handed
 * to spawn with a widget and the text for a failure. The callbacks hold the conversation by shared
 * pointer and the owner by QPointer, because they can run long after the function that made them
 * has returned. Conversation state stays in ChatConversation; nothing here keeps a copy between
 * calls.
 */
#include "features/ai/views/conversation_controls.h"

#include "features/ai/view_models/chat_conversation.h"
#include "features/ai/views/chat_input_widget.h"
#include "features/ai/views/chat_room_list_dialog.h"
#include "features/ai/views/model_dropdown.h"
#include "features/ai/views/note_references_dialog.h"
#include "features/ai/views/space_picker_dialog.h"
#include "features/ai/views/url_sources_dialog.h"
#include "ui/await_dialog.h"
#include "ui/message_bar.h"
#include "ui/spawn_shown.h"
#include "ui/theme_colors.h"
#include "ui/theme_style.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPointer>
#include <QToolButton>

#include <chrono>

namespace hl::conversation_controls {

// A const at namespace scope is local to its file by default; the extern declarations in the
// header are what let the panels link to these two texts. They are built during static
// initialisation, so another file's static initialiser must not read them.
const QString roomNotOpenedText = QStringLiteral("대화를 불러오지 못했습니다.");
const QString searchModeNotSwitchedText = QStringLiteral("검색 모드를 바꾸지 못했습니다.");

QToolButton *headerButton(ChatIcon icon, const QColor &colour, const QString &tip, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    // The tool tip doubles as the object name, so rewording a tip also changes the name by which
    // style sheets or findChild reach the button.
    button->setObjectName(tip);
    button->setToolTip(tip);
    button->setAutoRaise(true);
    button->setIcon(chatIcon(icon, colour));
    button->setIconSize(QSize(20, 20));
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

Header header(const HeaderLook &look, const QString &currentModel,
              std::function<void(const QString &)> chooseModel, std::function<void()> startNewChat,
              std::function<void()> showHistory, QWidget *parent)
{
    Header built;
    built.widget = new QWidget(parent);
    built.row = new QHBoxLayout(built.widget);
    built.row->setContentsMargins(look.rowMargins);
    built.row->setSpacing(look.spacing);

    auto *box = new QWidget(built.widget);
    box->setObjectName(QStringLiteral("modelBox"));
    box->setAttribute(Qt::WA_StyledBackground);
    // The #modelBox selector keeps the background and the rounding to the box itself; a rule
    // without it would also apply to the dropdown inside.
    box->setStyleSheet(theme::styleSheet(QStringLiteral("#modelBox { background: %1; border-radius: ") +
                                             QString::number(look.boxRadius) + QStringLiteral("px; }"),
                                         {look.boxColour}));
    auto *boxRow = new QHBoxLayout(box);
    boxRow->setContentsMargins(look.boxMargins);
    // The fixed false rules out the command-screen look, so darkDropdown alone decides between the
    // dark drawer look and the light side-panel one.
    built.dropdown = createModelDropdown(std::move(chooseModel), currentModel, false, look.darkDropdown, box);
    boxRow->addWidget(built.dropdown);

    QToolButton *newChat =
        headerButton(ChatIcon::Plus, theme::blue, QStringLiteral("New Chat"), built.widget);
    // The header widget is the context of both connections, so they end with it and the callbacks
    // cannot run once the header is destroyed.
    QObject::connect(newChat, &QToolButton::clicked, built.widget, std::move(startNewChat));
    QToolButton *history =
        headerButton(ChatIcon::History, look.historyColour, QStringLiteral("Chat History"), built.widget);
    QObject::connect(history, &QToolButton::clicked, built.widget, std::move(showHistory));

    built.row->addWidget(box);
    // The stretch takes the spare width: the model box stays at the left and the buttons are
    // pushed to the right edge.
    built.row->addStretch(1);
    built.row->addWidget(newChat);
    built.row->addWidget(history);
    return built;
}

ChatInputWidget *input(ProviderContainer &providers, const std::shared_ptr<ChatConversation> &conversation,
                       std::function<void(const QString &)> submit, const QString &defaultModeText,
                       bool isPdfMode, QWidget *owner, QWidget *parent)
{
    // The mode callbacks live as long as the input box keeps them, which may be longer than the
    // owner lives. The QPointer turns null when the owner is destroyed, where a plain pointer
    // would dangle. The provider container is captured by reference and has to outlive the input
    // box.
    const QPointer<QWidget> guard(owner);
    return new ChatInputWidget(
        std::move(submit), false, false, false,
        [conversation, guard] {
            spawn(guard, conversation->_toggleWebSearchMode(), QStringLiteral("Error switching web search: "),
                  searchModeNotSwitchedText);
        },
        [conversation, guard] {
            spawn(guard, conversation->_toggleNoteSearchMode(),
                  QStringLiteral("Error switching note search: "), searchModeNotSwitchedText);
        },
        [conversation, &providers, guard] {
            // The space mode is given a function, not a finished choice, so the picker opens only
            // if the conversation calls it. The web and note modes need no choice and toggle
            // directly.
            spawn(guard, conversation->_toggleSpaceSearchMode([&providers, guard] {
                return pickSpaces(providers, guard);
            }),
                  QStringLiteral("Error switching space search: "), searchModeNotSwitchedText);
        },
        defaultModeText, isPdfMode, parent);
}

// The owner comes by value so that the coroutine frame holds its own QPointer, still good to test
// after the caller's copy is gone. The container is only a reference and must outlive the task.
QCoro::Task<std::optional<QStringList>> pickSpaces(ProviderContainer &providers, QPointer<QWidget> owner)
{
    // Without an owner no picker is opened, and the caller gets the same empty result as for a
    // dismissed dialog. An empty list is a different answer: a choice was made, with no ids in it.
    if (!owner)
        co_return std::nullopt;
    const SpacePickerDialog pick = providers.read(spacePickerDialogProvider);
    // Named before awaiting: g++ 12 mishandles temporaries built inside a co_await expression.
    QCoro::Task<std::optional<QStringList>> picking = pick(providers, owner);
    co_return co_await std::move(picking);
}

void showChatRoomList(ProviderContainer &providers, const std::shared_ptr<ChatConversation> &conversation,
                      QWidget *owner)
{
    auto *dialog = new ChatRoomListDialog(
        providers,
        [conversation, shownIn = QPointer<QWidget>(owner)](const QString &roomId) {
            // The owner is looked up when a room is picked, not when the dialog is built, so spawn
            // gets null instead of a dangling pointer if it has gone by then.
            spawn(shownIn.data(), conversation->_selectExistingChatRoom(roomId),
                  QStringLiteral("Error opening the chat room: "), roomNotOpenedText);
        },
        owner);
    // open() returns at once, so the dialog lives on the heap and deletes itself on closing. The
    // same holds for the two source dialogs below.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

ChatMessageList::PartHandler messageActions(const std::shared_ptr<ChatConversation> &conversation,
                                            QWidget *owner,
                                            std::function<void(const QList<QJsonObject> &)> showChunks)
{
    const QPointer<QWidget> self(owner);
    return [self, conversation, showChunks = std::move(showChunks)](int row, ChatRowDrawing::Part part) {
        // Checked at the time of the click, since the conversation may have become shorter after
        // the row was painted. With three messages rows 0 to 2 pass; row 3 is ignored.
        if (!self || row < 0 || row >= conversation->messages().size())
            return;
        // A copy: the action may change the conversation and with it the entry.
        const ChatEntry entry = conversation->messages().at(row);
        switch (part) {
        case ChatRowDrawing::Part::NotesPill:
            if (entry.noteData)
                showNoteReferences(self, *entry.noteData);
            break;
        case ChatRowDrawing::Part::UrlsPill:
            if (entry.urlData)
                showUrlSources(self, *entry.urlData);
            break;
        case ChatRowDrawing::Part::ChunksPill:
            // The only action that depends on the caller: a panel that passes an empty showChunks
            // gets no reaction from this pill.
            if (entry.pdfData && showChunks)
                showChunks(*entry.pdfData);
            break;
        case ChatRowDrawing::Part::CopyAnswer:
            copyAnswer(self, entry.text);
            break;
        case ChatRowDrawing::Part::MindMap:
            spawn(self, conversation->openMindMap(entry.text), QStringLiteral("Error opening the mind map: "),
                  QStringLiteral("마인드맵을 열지 못했습니다. 잠시 후 다시 시도해 주세요."));
            break;
        case ChatRowDrawing::Part::None:
            break;
        }
    };
}

ChatPanelState panelState(const ChatConversation &conversation, int maxBubbleWidth)
{
    // Progress is passed on only while a web search is loading, so what is left of an earlier
    // search does not show beside a later answer. The result is a snapshot and has to be taken
    // again after the conversation changes.
    return ChatPanelState{
        .isAnswerComplete = conversation.isAnswerComplete(),
        .isWebSearchMode = conversation.isWebSearchMode(),
        .progress = conversation.isWebSearchLoading() ? conversation.currentProgress() : std::nullopt,
        .isGeneratingMindMap = conversation.isGeneratingMindMap(),
        .maxBubbleWidth = maxBubbleWidth,
    };
}

void copyAnswer(QWidget *owner, const QString &text)
{
    QGuiApplication::clipboard()->setText(text);
    showMessageBar(owner, QStringLiteral("✅ 답변이 클립보드에 복사되었습니다."),
                   {.duration = std::chrono::seconds(4)});
}

void showUrlSources(QWidget *owner, const ChatResponse &urlData)
{
    auto *dialog = new UrlSourcesDialog(urlData, owner);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

void showNoteReferences(QWidget *owner, const ChatResponseWithNotes &noteData)
{
    auto *dialog = new NoteReferencesDialog(noteData, owner);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

} // namespace hl::conversation_controls
