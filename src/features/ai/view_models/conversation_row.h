#pragma once

#include <QList>
#include <QMetaType>
#include <QString>
#include <QtGlobal>

namespace hl {

// One message of a conversation as a painted list shows it, whatever the conversation keeps behind
// it: a model of messages gives it for each row under `role`.
struct ConversationRow
{
    static constexpr int role = Qt::UserRole + 64;

    enum class Kind { Question, Answer, Notice };
    // The sources an answer can open, each by a pill (or link) under it.
    enum class Source { Notes, Urls, Chunks };
    struct SourceLink
    {
        Source source = Source::Urls;
        QString label;
        friend bool operator==(const SourceLink &, const SourceLink &) = default;
    };

    // Unique within the model for as long as its row shows this message.
    quint64 id = 0;
    Kind kind = Kind::Answer;
    // Plain text for a question or notice, Markdown for an answer.
    QString text;
    // The reasoning shown above an answer ("" when it has none).
    QString reasoning;
    QList<SourceLink> sources;
    // An answer that has not begun: the list shows the waiting animation in its place.
    bool waiting = false;
    // An answer no longer arriving; where a list shows the actions of each answer by its own state
    // (the chat page), only a complete one has them.
    bool complete = true;

    friend bool operator==(const ConversationRow &, const ConversationRow &) = default;
};

} // namespace hl

Q_DECLARE_METATYPE(hl::ConversationRow)
