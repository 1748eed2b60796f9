#pragma once

#include <QWidget>

namespace hl {

class ActivitySpinner;

// What a page shows while its data loads: an ActivitySpinner in the centre of all the space it is given.
class CustomLoadingIndicator : public QWidget
{
    Q_OBJECT
public:
    explicit CustomLoadingIndicator(QWidget *parent = nullptr);

    ActivitySpinner *spinner() const { return m_spinner; }

private:
    ActivitySpinner *m_spinner;
};

} // namespace hl
