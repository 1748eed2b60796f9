#pragma once

#include "features/collab/view_models/note_chat_view_model.h"

#include <QHash>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <QCoroTask>

#include <memory>
#include <optional>

class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace hl {

class ChatInputWidget;
class ModelDropdown;
class NoteChatMessageView;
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
    void render();
    void placeInput();
    void showBar(const QString &text, int milliseconds, NoteChatViewModel::BarTone tone);
    void copyAnswer(const QString &text);
    // The space picker as a dialog of the panel: the ids chosen, or none when it was dismissed or the
    // panel went away meanwhile.
    static QCoro::Task<std::optional<QStringList>> pickSpaces(QPointer<NoteChatPanel> panel);

    ProviderContainer &m_providers;
    std::shared_ptr<NoteChatViewModel> m_viewModel;
    bool m_started = false;
    ModelDropdown *m_dropdown = nullptr;
    QWidget *m_body;
    QWidget *m_placeholder;
    QScrollArea *m_scroll;
    QWidget *m_list;
    QVBoxLayout *m_listLayout;
    ChatInputWidget *m_input;
    QHash<quint64, NoteChatMessageView *> m_views;
};

} // namespace hl
