#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

namespace hl::document {

// The object of an embed insert: one key naming the type, whose value is the embed's data.
class Embed
{
public:
    Embed() = default;
    Embed(QString type, QJsonValue value);

    static Embed noteLink(const QString &title);
    static Embed canvasLink(const QString &title);
    static Embed pdfLink(const QString &fileName);
    static Embed image(const QString &source);

    QString type() const { return m_type; }
    QJsonValue value() const { return m_value; }
    // The value when it is a text (every embed of the notes screen), else empty.
    QString text() const;

    bool isLink() const;
    bool isImage() const;
    // One of the four embeds of the notes screen, carrying the text value they require.
    bool isWellFormed() const;

    QJsonObject toJson() const;

    friend bool operator==(const Embed &, const Embed &) = default;

private:
    QString m_type;
    QJsonValue m_value;
};

} // namespace hl::document
