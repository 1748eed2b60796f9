#pragma once

#include <QDialog>

namespace hl {

// "고객 지원 안내": who runs the service and the e-mail address that answers, with a button that copies
// the address. The representative's name and the address are the deployment's (HL_SUPPORT_REPRESENTATIVE
// and HL_SUPPORT_EMAIL in `.env`).
class CustomerSupportDialog : public QDialog
{
    Q_OBJECT
public:
    explicit CustomerSupportDialog(QWidget *parent = nullptr);

    static QString supportEmail();
    static QString representative();

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
};

} // namespace hl
