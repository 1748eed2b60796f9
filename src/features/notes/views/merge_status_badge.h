#pragma once

#include <QColor>
#include <QLabel>
#include <QString>

namespace hl {

// The status of a merge request in white on a rounded label: blue "open", green "merged", red
// "rejected", grey anything else.
class MergeStatusBadge : public QLabel
{
    Q_OBJECT
public:
    explicit MergeStatusBadge(const QString &status, QWidget *parent = nullptr);

    static QColor colourOf(const QString &status);
};

} // namespace hl
