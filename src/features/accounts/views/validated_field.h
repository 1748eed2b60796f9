#pragma once

#include <QString>
#include <QWidget>

class QLabel;
class QLineEdit;

namespace hl {

// A text field with its check's message under it (red, shown only while there is one), and an
// optional caption above it.
class ValidatedField : public QWidget
{
    Q_OBJECT
public:
    explicit ValidatedField(const QString &hint, QWidget *parent = nullptr);

    QLineEdit *lineEdit() const { return m_edit; }
    QString text() const;

    void setCaption(const QString &caption);
    // Obscures the text, showing a bullet per character.
    void setObscured(bool obscured);

    // An empty message hides it.
    void setError(const QString &message);
    QString error() const;

private:
    QLabel *m_caption;
    QLineEdit *m_edit;
    QLabel *m_error;
};

} // namespace hl
