#pragma once

#include <QAbstractButton>
#include <QString>

namespace hl {

// One entry of the settings page: an icon, a title and, at the right, what pressing it does — a
// forward chevron (opens something) or an expand chevron (shows a section), or nothing.
class SettingsRow : public QAbstractButton
{
    Q_OBJECT
public:
    enum class Trailing { None, Forward, Expand };

    SettingsRow(QString icon, const QString &title, Trailing trailing, QWidget *parent = nullptr);

    // For an expanding row: whether its section is open (the chevron points down).
    void setExpanded(bool expanded);

    QSize sizeHint() const override;
    // Where the title is drawn, in the row's own coordinates.
    QRect titleRect() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    QString m_icon;
    Trailing m_trailing;
    bool m_expanded = false;
    bool m_hovered = false;
};

} // namespace hl
