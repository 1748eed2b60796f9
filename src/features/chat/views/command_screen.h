#pragma once

#include "base/state/subscription.h"
#include "features/ai/views/conversation/chat_row_delegate.h"

#include <QWidget>

#include <memory>

class QStackedWidget;
class QVariantAnimation;

namespace hl {

class ChatHeader;
class ChatInputBox;
class ChatMessageList;
class ChatSidebar;
class CommandViewModel;
class DragHandle;
class LoadFailedView;
class MessageBarSlot;
class ProviderContainer;
class RightPanelHost;

// The AI chat workspace, the first page after sign-in: the room sidebar with its resize handle, the
// header with the model picker, the conversation, the side panels, and the input box floating over
// the lower part of the messages, with the page's message bars right above it. Until start-up has
// read the profile it shows the loading indicator; when that read fails, the failure and "다시 시도".
class CommandScreen : public QWidget
{
    Q_OBJECT
public:
    explicit CommandScreen(ProviderContainer &providers, QWidget *parent = nullptr);
    ~CommandScreen() override;

    static constexpr int minSidebarWidth = 200;
    static constexpr int maxSidebarWidth = 400;

    const std::shared_ptr<CommandViewModel> &page() const { return m_page; }
    bool showsLayout() const;
    // The failure shown in place of the page when its start could not read what it needs; null while
    // the page loads or shows its layout.
    LoadFailedView *shownFailure() const;
    double sidebarWidth() const { return m_sidebarWidth; }
    void setSidebarWidth(double width);

    ChatSidebar *sidebar() const { return m_sidebar; }
    DragHandle *handle() const { return m_handle; }
    ChatHeader *header() const { return m_header; }
    ChatMessageList *messageList() const { return m_messages; }
    ChatInputBox *inputBox() const { return m_input; }
    RightPanelHost *panels() const { return m_panels; }
    // Where the input box is heading, in the main area's coordinates.
    QRect inputBoxTarget() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void render();
    void renderTitle();
    void placeInputBox(bool animate);
    void placeMessageBars();
    // What of the page the conversation's rows show besides their messages.
    ChatPanelState listState() const;
    // A tapped pill or action under an answer.
    void actOn(int row, ChatRowDrawing::Part part);
    int windowWidth() const;

    ProviderContainer &m_providers;
    std::shared_ptr<CommandViewModel> m_page;
    Subscription m_rooms;
    QStackedWidget *m_stack;
    QWidget *m_loading;
    LoadFailedView *m_failed;
    QWidget *m_layoutPage;
    ChatSidebar *m_sidebar;
    DragHandle *m_handle;
    QWidget *m_main;
    ChatHeader *m_header;
    ChatMessageList *m_messages;
    RightPanelHost *m_panels;
    ChatInputBox *m_input;
    MessageBarSlot *m_bars;
    QVariantAnimation *m_inputAnimation;
    double m_sidebarWidth = minSidebarWidth;
};

} // namespace hl
