#pragma once

#include "features/ai/models/chat_response.h"
#include "features/ai/models/chat_response_with_notes.h"
#include "features/ai/views/chat_icon.h"
#include "features/ai/views/conversation/chat_message_list.h"

#include <QColor>
#include <QJsonObject>
#include <QList>
#include <QMargins>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class QHBoxLayout;
class QToolButton;
class QWidget;

namespace hl {

class ChatConversation;
class ChatInputWidget;
class ModelDropdown;
class ProviderContainer;

// The parts the note chat panel and the coding assistant's drawer build alike around their
// conversation: the header, the input with its search modes, the room history, the actions of a
// message, the state every message may show.
namespace conversation_controls {

// How a panel's header looks: the box around the model choice and the colour of the history button.
struct HeaderLook
{
    QColor boxColour;
    int boxRadius = 10;
    QMargins rowMargins;
    QMargins boxMargins;
    int spacing = 4;
    QColor historyColour;
    bool darkDropdown = false;
};

struct Header
{
    QWidget *widget = nullptr;
    ModelDropdown *dropdown = nullptr;
    // The model box, a stretch, "New Chat" and "Chat History", in that order; a panel adds its own.
    QHBoxLayout *row = nullptr;
};

// A round tool button of a header, named after its tool tip.
QToolButton *headerButton(ChatIcon icon, const QColor &colour, const QString &tip, QWidget *parent);
// The model dropdown in its box, then "New Chat" and "Chat History".
Header header(const HeaderLook &look, const QString &currentModel, std::function<void(const QString &)> chooseModel,
              std::function<void()> startNewChat, std::function<void()> showHistory, QWidget *parent);

// The input box: `submit` answers a message; the mode buttons switch the conversation's modes, the
// space mode after the space picker shown over `owner`.
ChatInputWidget *input(ProviderContainer &providers, const std::shared_ptr<ChatConversation> &conversation,
                       std::function<void(const QString &)> submit, const QString &defaultModeText,
                       bool isPdfMode, QWidget *owner, QWidget *parent);
// The space picker as a dialog of `owner`: the ids chosen, or none when it was dismissed or the owner
// went away meanwhile.
QCoro::Task<std::optional<QStringList>> pickSpaces(ProviderContainer &providers, QPointer<QWidget> owner);
// The message bar when a room chosen from the history cannot be read.
extern const QString roomNotOpenedText;
// The message bar when the web, note or space search could not be switched on or off.
extern const QString searchModeNotSwitchedText;
// The user's rooms; a pick opens the room in the conversation (or says why it could not).
void showChatRoomList(ProviderContainer &providers, const std::shared_ptr<ChatConversation> &conversation,
                      QWidget *owner);
// Copy, mind map and the source dialogs of the conversation's messages (a list of its
// ChatEntriesModel's rows), shown over `owner`; `showChunks` is the panel's.
ChatMessageList::PartHandler messageActions(const std::shared_ptr<ChatConversation> &conversation, QWidget *owner,
                                  std::function<void(const QList<QJsonObject> &)> showChunks);
ChatPanelState panelState(const ChatConversation &conversation, int maxBubbleWidth);
void copyAnswer(QWidget *owner, const QString &text);
void showUrlSources(QWidget *owner, const ChatResponse &urlData);
void showNoteReferences(QWidget *owner, const ChatResponseWithNotes &noteData);

} // namespace conversation_controls

} // namespace hl
