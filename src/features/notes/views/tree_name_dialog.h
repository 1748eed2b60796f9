#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;

namespace hl {

// A name asked for in the notes tree: a heading, one focused field and the buttons "취소" and the
// confirming one. The confirming button hands the field's text to `confirmed`; who listens closes the
// dialog when the name has been taken (a failed write leaves it open). A click outside never closes it.
class TreeNameDialog : public QDialog
{
    Q_OBJECT
public:
    struct Texts
    {
        QString title;
        QString hint;
        QString confirm;
        // Shown under the field while it is blank; empty: nothing is shown.
        QString blankError;
        // 0: no limit.
        int maxLength = 0;
    };

    TreeNameDialog(const Texts &texts, const QString &initial, QWidget *parent = nullptr);

    QLineEdit *field() const { return m_field; }
    QPushButton *confirmButton() const { return m_confirm; }

Q_SIGNALS:
    void confirmed(const QString &text);

private:
    void showBlankError();

    QLineEdit *m_field;
    QLabel *m_error;
    QPushButton *m_confirm;
    QString m_blankError;
};

} // namespace hl
