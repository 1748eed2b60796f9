#pragma once

#include "features/ai/views/conversation/chat_row_delegate.h"
#include "features/automation/view_models/assistant_drawer_view_model.h"

#include <QPointer>
#include <QWidget>

#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class QStackedWidget;

namespace hl {

class ActivitySpinner;
class ChatInputWidget;
class ChatMessageList;
class CustomScriptEditViewModel;
class ModelDropdown;
class ProviderContainer;

// The coding assistant's dark drawer beside the cell editor: the model choice and room buttons, the
// conversation with the drawer's notices, and the input box with its search modes. Code the model
// proposes for the cells is shown in a confirmation first, and changes or runs nothing until accepted.
class EnhancedChatDrawer : public QWidget
{
    Q_OBJECT
public:
    static constexpr int minimumWidth = 300;

    EnhancedChatDrawer(ProviderContainer &providers, std::function<void()> onClose,
                       CustomScriptEditViewModel &editPanel, QWidget *parent = nullptr);

    AssistantDrawerViewModel &viewModel() const { return *m_viewModel; }
    ChatInputWidget *input() const { return m_input; }
    ChatMessageList *messageList() const { return m_list; }

    // The widest the drawer may be beside a window this wide: 35 % of it, or 450 once that passes 350;
    // never below the drawer's minimum.
    static int maximumWidthFor(int windowWidth);

    void _showChatRoomListDialog();

protected:
    void showEvent(QShowEvent *event) override;
    // Answers follow the width of the list's viewport.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *buildHeader();
    // The drawer's own state; the list follows the entries by itself.
    void render();
    // What the list's items show of the drawer's state: answers as wide as the list, their code in
    // boxes of its own, so that nothing reaches past the drawer's edge.
    ChatPanelState panelState() const;
    // The loading view until the assistant is ready, the welcome while nothing was said, else the list.
    void showBody();
    void showBar(const Notice &notice, int milliseconds);
    static QCoro::Task<bool> askToConfirm(QPointer<EnhancedChatDrawer> drawer,
                                          AssistantConfirmation confirmation);

    ProviderContainer &m_providers;
    std::function<void()> m_onClose;
    std::shared_ptr<AssistantDrawerViewModel> m_viewModel;
    bool m_started = false;
    ModelDropdown *m_dropdown = nullptr;
    ActivitySpinner *m_actionSpinner = nullptr;
    QStackedWidget *m_body;
    QWidget *m_welcome;
    ChatMessageList *m_list;
    ChatInputWidget *m_input;
};

} // namespace hl
