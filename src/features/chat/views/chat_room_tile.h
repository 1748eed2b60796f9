#pragma once

#include "features/ai/models/llm_chat_model.h"

#include <QFrame>

class QCheckBox;
class QLabel;
class QToolButton;

namespace hl {

// One room in the sidebar: a saved room with its star, or a recent room with its options button, or,
// while rooms are being picked for deletion, a recent room with its check box.
class ChatRoomTile : public QFrame
{
    Q_OBJECT
public:
    enum class Kind { Saved, Recent, Selectable };

    ChatRoomTile(const LlmChatModel &room, Kind kind, bool ticked, QWidget *parent = nullptr);

    const LlmChatModel &room() const { return m_room; }
    QToolButton *moreButton() const { return m_more; }
    QCheckBox *checkBox() const { return m_check; }

Q_SIGNALS:
    void tapped();
    // The options button was pressed (the menu opens on the press).
    void optionsPressed();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    LlmChatModel m_room;
    QToolButton *m_more = nullptr;
    QCheckBox *m_check = nullptr;
};

} // namespace hl
