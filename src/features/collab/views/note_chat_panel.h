#pragma once

#include "features/collab/view_models/note_chat_view_model.h"

#include <QString>
#include <QWidget>

#include <memory>
#include <optional>

namespace hl {

class ChatInputWidget;
class ChatMessageList;
class ModelDropdown;
class ProviderContainer;

// The AI chat column at the right of the notes editor: the model choice and room buttons, the
// conversation about the open note or PDF, and the input box with its search modes. The notes
// screen gives it new ids (setIds) when another note or PDF opens; the conversation stays.
class NoteChatPanel : public QWidget
{
    Q_OBJECT
public:
    static constexpr int panelWidth = 450;

    NoteChatPanel(ProviderContainer &providers, std::optional<QString> noteId, std::optional<QString> pdfId,
                  QWidget *parent = nullptr);

    void setIds(std::optional<QString> noteId, std::optional<QString> pdfId);

    NoteChatViewModel &viewModel() const { return *m_viewModel; }
    ChatInputWidget *input() const { return m_input; }
    ChatMessageList *messageList() const { return m_list; }

    // The dialogs the panel opens; public so that the notes screen and tests reach the same road.
    void _showChatRoomListDialog();
    void _showPdfChunksDialog(const QList<QJsonObject> &chunks);
    void _showUrlSourcesDialog(const ChatResponse &urlData);
    void _showNoteReferencesDialog(const ChatResponseWithNotes &noteData);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QWidget *buildHeader();
    // The panel's own state; the list follows the entries by itself.
    void render();
    // The placeholder while the conversation is empty, else the list.
    void showBody();
    void placeInput();
    void showBar(const Notice &notice, int milliseconds);

    ProviderContainer &m_providers;
    std::shared_ptr<NoteChatViewModel> m_viewModel;
    bool m_started = false;
    ModelDropdown *m_dropdown = nullptr;
    QWidget *m_body;
    QWidget *m_placeholder;
    ChatMessageList *m_list;
    ChatInputWidget *m_input;
};

} // namespace hl
