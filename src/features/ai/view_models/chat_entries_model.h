#pragma once

#include "features/ai/view_models/chat_entry.h"
#include "features/ai/view_models/conversation_row.h"

#include <QAbstractListModel>

#include <memory>

namespace hl {

class ChatConversation;

// The entries of a conversation as rows of a list: one row appended per entry appended, one row
// changed per streamed piece, a reset for a new chat or another room. The rows are the conversation's
// own entries, read where they are; the model keeps only how many of them it has announced, so a view
// never sees a row before its insertion is told.
class ChatEntriesModel : public QAbstractListModel
{
    Q_OBJECT
public:
    enum Roles {
        // ChatEntry::Role as an int.
        EntryRoleRole = Qt::UserRole + 1,
        EntryIdRole,
        // True for an answer that has no text yet.
        WaitingRole,
    };

    explicit ChatEntriesModel(std::shared_ptr<const ChatConversation> conversation, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    // The entry of a row that exists.
    const ChatEntry &entry(int row) const;
    // How a list shows an entry (under ConversationRow::role).
    static ConversationRow rowFor(const ChatEntry &entry);

private:
    void appendRow(int row);
    void changeRow(int row);
    void resetRows();

    std::shared_ptr<const ChatConversation> m_conversation;
    int m_rows = 0;
};

} // namespace hl
