#pragma once

#include <QDialog>
#include <QMap>
#include <QString>

#include <optional>

class QLineEdit;
class QPlainTextEdit;

namespace hl {

// Asks for the title and description of a new merge request. "저장" closes it accepted with both
// texts exactly as typed (empty ones too); "취소" or any other dismissal gives nothing.
class CreateMergeRequestDialog : public QDialog
{
    Q_OBJECT
public:
    explicit CreateMergeRequestDialog(QWidget *parent = nullptr);

    // {"title", "description"} once saved; none otherwise.
    std::optional<QMap<QString, QString>> values() const { return m_values; }
    QLineEdit *titleField() const { return m_title; }
    QPlainTextEdit *descriptionField() const { return m_description; }

private:
    void save();

    QLineEdit *m_title;
    QPlainTextEdit *m_description;
    std::optional<QMap<QString, QString>> m_values;
};

} // namespace hl
