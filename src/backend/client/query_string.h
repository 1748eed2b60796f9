#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

namespace hl::backend {

// An ordered list of query parameters, encoded by hand: QUrlQuery leaves '+' alone, which the
// server reads as a space, so every key and value is percent-encoded here (all but unreserved
// characters). Repeated keys are kept; they mean "both conditions".
class QueryString
{
public:
    void append(const QString &key, const QString &value);
    // Replaces every parameter of that key by one (or appends it).
    void set(const QString &key, const QString &value);
    QString value(const QString &key) const;

    QByteArray encoded() const;

private:
    QList<QPair<QString, QString>> m_items;
};

} // namespace hl::backend
