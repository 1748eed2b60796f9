#include "features/accounts/views/page_title.h"

#include <QLabel>

namespace hl {

QLabel *makePageTitle(const QString &text, QWidget *parent)
{
    auto *title = new QLabel(text, parent);
    title->setObjectName(QStringLiteral("pageTitle"));
    QFont font = title->font();
    font.setPixelSize(26);
    font.setBold(true);
    title->setFont(font);
    return title;
}

} // namespace hl
