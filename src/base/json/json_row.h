#pragma once

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringView>

#include <functional>
#include <optional>

namespace hl {

// Reads the fields of one JSON record, most often a backend row, into a model. A value of the wrong
// kind throws AppException naming the record and the field, so a changed schema says where it bit.
// Where a reader allows a missing value, an absent field and null read alike.
//
//     const JsonRow row(json, QStringLiteral("notes row"));
//     note.title = row.text(u"title");
class JsonRow
{
public:
    // `record` names what is read, for the messages: "notes row", "mention".
    JsonRow(QJsonObject row, QString record);

    // A text that must be there.
    QString text(QStringView field) const;
    // A text; missing reads as the empty text.
    QString textOrEmpty(QStringView field) const;
    std::optional<QString> optionalText(QStringView field) const;
    // Missing reads as false.
    bool flag(QStringView field) const;
    // A whole number; missing reads as 0.
    qint64 count(QStringView field) const;
    std::optional<qint64> optionalInteger(QStringView field) const;
    // An ISO-8601 text that must be there; a zone gives UTC.
    QDateTime dateTime(QStringView field) const;
    // A list that must be there.
    QJsonArray list(QStringView field) const;
    std::optional<QJsonArray> optionalList(QStringView field) const;
    std::optional<QJsonObject> optionalObject(QStringView field) const;
    // A text, or a number as its decimal text (identity columns arrive as numbers).
    QString id(QStringView field) const;
    std::optional<QString> optionalId(QStringView field) const;

private:
    [[noreturn]] void misfit(QStringView field, const QString &what) const;
    // The field's value, or none when it is absent or null; a value that `fits` refuses throws, saying
    // it is not `kind`.
    std::optional<QJsonValue> present(QStringView field, const std::function<bool(const QJsonValue &)> &fits,
                                      QStringView kind) const;

    QJsonObject m_row;
    QString m_record;
};

// A value or none as a field's value: none is null.
QJsonValue nullableJson(const std::optional<QString> &value);
QJsonValue nullableJson(const std::optional<qint64> &value);

} // namespace hl
