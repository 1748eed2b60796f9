/*
 * Seeds member rows with superuser SQL through the shared LocalBackend, the auth user first
 * because the profile row reuses its id.
 */
#include "support/backend/members.h"

#include "support/backend/local_backend.h"

namespace hl::test {

QString createMember(const QString &name)
{
    const QString id = LocalBackend::instance().createUser(name + QStringLiteral("@example.com"));
    createProfile(id, name);
    return id;
}

void createProfile(const QString &userId, const QString &name)
{
    LocalBackend::instance().sql(
        QStringLiteral("insert into private.user_profiles (id, email, user_name) values ($1, $2, $3)"),
        {userId, QString(name + QStringLiteral("@example.com")), name});
}

QString insertMention(const QString &from, const QString &to, const QString &content,
                      const QString &createdAt, bool isRead)
{
    // Comment 'c1' and board 'b1' are fixed, so mentions differ only by the arguments and the
    // generated id.
    return LocalBackend::instance().sqlValue(
        QStringLiteral(
            "insert into public.mentions (id, comment_id, from_user_id, to_user_id, board_id, content, "
            "created_at, is_read) values (gen_random_uuid(), 'c1', $1, $2, 'b1', $3, $4, $5) returning id"),
        {from, to, content, createdAt, isRead});
}

} // namespace hl::test
