#pragma once

#include "ui/row_list_model.h"

namespace hl {

struct LlmChatModel;

// One room in the sidebar as drawn: a saved room with its star, a recent room with its options
// button, or, while rooms are being picked for deletion, a recent room with its check box. Only what
// is drawn, so that a list that changed elsewhere compares equal quickly.
struct ChatRoomRow
{
    enum class Kind { Saved, Recent, Selectable };

    QString id;
    QString title;
    Kind kind = Kind::Recent;
    bool ticked = false;

    static ChatRoomRow of(const LlmChatModel &room, Kind kind, bool ticked);

    friend bool operator==(const ChatRoomRow &, const ChatRoomRow &) = default;
};

// The rooms of one group of the sidebar, known by their ids.
class ChatRoomListModel : public RowListModel<ChatRoomRow>
{
    Q_OBJECT
public:
    enum Role {
        IdRole = Qt::UserRole + 1,
        KindRole,
        TickedRole,
    };

    explicit ChatRoomListModel(QObject *parent = nullptr);

    QVariant data(const QModelIndex &index, int role) const override;

private:
    QString keyOf(const ChatRoomRow &row) const override;
};

} // namespace hl
