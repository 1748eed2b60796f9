#pragma once

#include <QString>

namespace hl::test {

// Rows of the local backend that many tests start from, written as the superuser.

// A confirmed auth user `name` (address name@example.com, password "password123") with the profile
// row that notes, mentions and follows point at; returns the user's id.
QString createMember(const QString &name);
// The profile row alone, for an auth user made another way.
void createProfile(const QString &userId, const QString &name);
// A mention from one member to another, as a comment reply writes it; returns its id.
QString insertMention(const QString &from, const QString &to, const QString &content,
                      const QString &createdAt = QStringLiteral("2026-01-01T00:00:00Z"), bool isRead = false);

} // namespace hl::test
