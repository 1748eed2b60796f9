#include "features/messages/repo/message_rows_reader.h"

#include <QJsonObject>
#include <QJsonValue>

#include <algorithm>

namespace hl {

namespace {

// Rows the live list handed on share their data, so for them this is a pointer comparison.
bool sameRow(const QJsonArray &rows, qsizetype row, const QJsonArray &before, qsizetype beforeRow)
{
    return rows.at(row).toObject() == before.at(beforeRow).toObject();
}

} // namespace

QList<MessageModel> MessageRowsReader::read(const QJsonArray &rows)
{
    const qsizetype count = rows.size();
    const qsizetype before = m_rows.size();
    // The rows both lists start with, and then those both end with: a change sits between them.
    qsizetype head = 0;
    while (head < count && head < before && sameRow(rows, head, m_rows, head))
        ++head;
    qsizetype tail = 0;
    while (tail < count - head && tail < before - head &&
           sameRow(rows, count - 1 - tail, m_rows, before - 1 - tail))
        ++tail;

    QList<MessageModel> messages;
    messages.reserve(count);
    messages.append(m_messages.constBegin(), m_messages.constBegin() + head);
    for (qsizetype row = head; row < count - tail; ++row)
        messages.append(MessageModel::fromJson(rows.at(row).toObject()));
    messages.append(m_messages.constEnd() - tail, m_messages.constEnd());
    m_rows = rows;
    m_messages = messages;
    return messages;
}

QCoro::AsyncGenerator<QList<MessageModel>> messageLists(QCoro::AsyncGenerator<QJsonArray> lists)
{
    MessageRowsReader reader;
    auto it = co_await lists.begin();
    while (it != lists.end()) {
        co_yield reader.read(*it);
        co_await ++it;
    }
}

} // namespace hl
