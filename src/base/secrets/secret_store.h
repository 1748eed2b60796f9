#pragma once

#include <QString>

#include <QCoroTask>

#include <optional>

namespace hl {

// Where the app keeps values that must not sit in plain preferences: the session, OAuth tokens.
// Every operation may fail with an AppException; none ever puts a value into its message.
class SecretStore
{
public:
    virtual ~SecretStore() = default;

    // The stored value, or nothing when no secret has that name.
    virtual QCoro::Task<std::optional<QString>> read(QString name) = 0;
    virtual QCoro::Task<> write(QString name, QString value) = 0;
    // Removing a name that holds nothing is not an error.
    virtual QCoro::Task<> remove(QString name) = 0;

    // The file that holds the secrets in clear (readable by its owner only) where no keyring keeps
    // them; none for a keyring or memory. May ask the keyring whether it answers.
    virtual QCoro::Task<std::optional<QString>> plainFile() { co_return std::nullopt; }
};

} // namespace hl
