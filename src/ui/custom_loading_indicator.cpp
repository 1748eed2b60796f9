/*
 * Centres a spinner in a widget that asks its layout for all the room it can get.
 */
#include "ui/custom_loading_indicator.h"

#include "ui/activity_spinner.h"

#include <QGridLayout>

namespace hl {

CustomLoadingIndicator::CustomLoadingIndicator(QWidget *parent)
    : QWidget(parent), m_spinner(new ActivitySpinner(this))
{
    setObjectName(QStringLiteral("customLoadingIndicator"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto *layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The alignment keeps the spinner in the middle of the cell as the widget grows.
    layout->addWidget(m_spinner, 0, 0, Qt::AlignCenter);
}

} // namespace hl

#include "moc_custom_loading_indicator.cpp"
