#pragma once

#include <QString>
#include <QWidget>

class QLabel;
class QPushButton;

namespace hl {

// A prompt followed by a light-blue link with a small arrow, as in "계정이 없습니까? Sign up →".
class LinkRow : public QWidget
{
    Q_OBJECT
public:
    LinkRow(const QString &prompt, const QString &link, QWidget *parent = nullptr);

    QPushButton *link() const { return m_link; }

Q_SIGNALS:
    void linkActivated();

private:
    QLabel *m_prompt;
    QPushButton *m_link;
};

} // namespace hl
