#pragma once

#include <QAbstractButton>
#include <QIcon>
#include <QString>

namespace hl {

// A light-blue sign-up choice: an icon at its left edge and its label centred.
class AuthButton : public QAbstractButton
{
    Q_OBJECT
public:
    AuthButton(const QString &label, const QIcon &icon, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace hl
