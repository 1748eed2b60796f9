#pragma once

#include "features/ai/view_models/conversation_row.h"
#include "features/chat/models/chat_message_entry.h"

#include <QAbstractListModel>

#include <memory>

namespace hl {

class CommandViewModel;

// The chat page's conversation as rows of a list, each a ConversationRow under its role: one row
// inserted per message appended, one row changed per streamed piece, a reset when a room opens or a
// new chat starts. The rows are the page's own entries, read where they are; the model keeps only
// how many of them it has announced, so a view never sees a row before its insertion is told.
class CommandRowsModel : public QAbstractListModel
{
    Q_OBJECT
public:
    explicit CommandRowsModel(std::shared_ptr<const CommandViewModel> page, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    // How a list shows an entry; `waiting` for the last answer while it has no text, `complete`
    // unless it is the answer still arriving.
    static ConversationRow rowFor(const ChatMessageEntry &entry, quint64 id, bool waiting, bool complete = true);

private:
    void resetRows();
    void appendRow(int row);
    void changeLastRow();
    // The answer still arriving is the last row; it becomes complete with the page.
    void followCompletion();
    ConversationRow rowAt(int row) const;

    std::shared_ptr<const CommandViewModel> m_page;
    int m_rows = 0;
    // Bumped by every reset, so that a row of another conversation never shares a drawing's id.
    quint64 m_generation = 0;
    bool m_complete = true;
};

} // namespace hl
