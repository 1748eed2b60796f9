#pragma once

#include <QString>
#include <QWidget>

class QToolButton;

namespace hl {

// The top row of a sign-up step: a back arrow, then the step's title.
class StepHeader : public QWidget
{
    Q_OBJECT
public:
    explicit StepHeader(const QString &title, QWidget *parent = nullptr);

    QToolButton *backButton() const { return m_back; }

Q_SIGNALS:
    void backRequested();

private:
    QToolButton *m_back;
};

} // namespace hl
