#pragma once

#include <QJsonArray>
#include <QString>
#include <QStringList>

namespace hl::test {

class LocalBackend;

// Tables and functions of the REST tests' own (independent of the product's schema), created
// once per test executable, and the rows the read tests look at.
//
//   rest_authors (id uuid, name unique, born)          <- rest_books.author_id, .editor_id
//   rest_books   (id identity, title, year, tags text[], meta jsonb, price)  <- rest_reviews.book_id
//   rest_author_names: a view over rest_authors
//   rest_diary   (owner_id = auth.uid() by default; row-level security: owners only)
struct RestTestData
{
    QString alice; // auth user ids
    QString bob;

    // Creates the schema (idempotent), empties every table and makes two users.
    static RestTestData prepare(LocalBackend &backend);
    // Authors Ann, Bob, "Smith, J. (ed.)"; books and reviews as listed in the .cpp.
    static void seedLibrary(LocalBackend &backend);
};

// `key=value` pairs (split at the first '='), each side percent-encoded as the client libraries do.
QString encodeQuery(const QStringList &pairs);
// The values of one key in every object of an array, as text.
QStringList valuesOf(const QJsonArray &rows, const QString &key);

} // namespace hl::test
