#pragma once

#include "features/collab/views/note_chat_message_view.h"

#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace hl {

class ChatConversation;
class ChatInputWidget;
class ProviderContainer;

// The parts the note chat panel and the coding assistant's drawer build alike around their
// conversation: the input with its search modes, the room history, the actions of a message, the
// state every message may show.
namespace conversation_controls {

// The input box: `submit` answers a message; the mode buttons switch the conversation's modes, the
// space mode after the space picker shown over `owner`.
ChatInputWidget *input(ProviderContainer &providers, const std::shared_ptr<ChatConversation> &conversation,
                       std::function<void(const QString &)> submit, const QString &defaultModeText,
                       bool isPdfMode, QWidget *owner, QWidget *parent);
// The space picker as a dialog of `owner`: the ids chosen, or none when it was dismissed or the owner
// went away meanwhile.
QCoro::Task<std::optional<QStringList>> pickSpaces(ProviderContainer &providers, QPointer<QWidget> owner);
// The user's rooms; a pick opens the room in the conversation.
void showChatRoomList(ProviderContainer &providers, const std::shared_ptr<ChatConversation> &conversation,
                      QWidget *owner);
// Copy, mind map and the source dialogs of a message, shown over `owner`; `showChunks` is the panel's.
NoteChatMessageView::Actions messageActions(const std::shared_ptr<ChatConversation> &conversation,
                                            QWidget *owner,
                                            std::function<void(const QList<QJsonObject> &)> showChunks);
NoteChatMessageView::PanelState panelState(const ChatConversation &conversation, int maxBubbleWidth);
void copyAnswer(QWidget *owner, const QString &text);
void showUrlSources(QWidget *owner, const ChatResponse &urlData);
void showNoteReferences(QWidget *owner, const ChatResponseWithNotes &noteData);

} // namespace conversation_controls

} // namespace hl
