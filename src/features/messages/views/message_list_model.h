#pragma once

#include "ui/row_list_model.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace hl {

struct MessageChange;
struct MessageModel;

// One message as the conversation draws it.
struct MessageRow
{
    qint64 id = 0;
    QString content;
    bool own = false;
    std::optional<QDateTime> createdAt;

    friend bool operator==(const MessageRow &, const MessageRow &) = default;
};

// A room's messages, oldest first, so that the newest sits at the bottom and a new one is one row
// appended; known by their ids.
class MessageListModel : public RowListModel<MessageRow>
{
    Q_OBJECT
public:
    enum Role {
        OwnRole = Qt::UserRole + 1,
        IdRole,
    };

    explicit MessageListModel(QObject *parent = nullptr);

    // From a delivery of the room's list (newest first); `viewerId` tells the viewer's own messages.
    void showMessages(const QList<MessageModel> &newestFirst, const QString &viewerId);
    // What one delivery changed, row by row (rows counted newest first, as the room's list has them).
    void applyChanges(const QList<MessageChange> &changes, const QString &viewerId);

    QVariant data(const QModelIndex &index, int role) const override;

private:
    QString keyOf(const MessageRow &row) const override;
    // Whether the delivery holds the rows on show and newer messages only.
    bool onlyGrew(const QList<MessageModel> &newestFirst) const;
};

} // namespace hl
