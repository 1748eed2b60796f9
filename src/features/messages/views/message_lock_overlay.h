#pragma once

#include <QWidget>

class QLineEdit;
class QPushButton;

namespace hl {

// What a locked conversation shows instead of its messages: a padlock, "Enter Password", the PIN
// field and "Submit". The messages are not built behind it.
class MessageLockOverlay : public QWidget
{
    Q_OBJECT
public:
    explicit MessageLockOverlay(QWidget *parent = nullptr);

    // While the backend checks a PIN, the field and the button wait.
    void setChecking(bool checking);
    void clearPin();

Q_SIGNALS:
    void pinSubmitted(const QString &pin);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void submit();

    QLineEdit *m_pin;
    QPushButton *m_submit;
};

} // namespace hl
