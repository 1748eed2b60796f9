#pragma once

#include <QJsonValue>
#include <QString>

namespace hl {

// What the backend answers to a PIN: right, wrong (with the guesses left before a pause), or refused
// because too many were wrong (with the seconds until the next guess is taken).
struct MessageLockAnswer
{
    enum class Status { Ok, Wrong, Limited };

    Status status = Status::Wrong;
    int attemptsLeft = 0;
    int retryAfterSeconds = 0;

    bool ok() const { return status == Status::Ok; }

    // Throws AppException for an answer of another shape.
    static MessageLockAnswer fromJson(const QJsonValue &answer);

    friend bool operator==(const MessageLockAnswer &, const MessageLockAnswer &) = default;
};

// Whether `pin` (already trimmed) is a PIN the lock takes: 1 to 12 digits, leading zeros included.
bool isPinText(const QString &pin);

} // namespace hl
