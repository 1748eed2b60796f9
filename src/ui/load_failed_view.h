#pragma once

#include <QString>
#include <QWidget>

class QLabel;
class QPushButton;

namespace hl {

// What a page shows in place of its content when its first read failed: an error mark, the page's own
// words for what it could not load, and "다시 시도", which asks the page to read again. It takes all
// the space it is given, as the loading indicator it replaces does.
class LoadFailedView : public QWidget
{
    Q_OBJECT
public:
    static const QString retryText;

    explicit LoadFailedView(QWidget *parent = nullptr);

    void setText(const QString &text);
    QString text() const;
    QPushButton *retryButton() const { return m_retry; }

Q_SIGNALS:
    void retryRequested();

private:
    QLabel *m_text;
    QPushButton *m_retry;
};

} // namespace hl
