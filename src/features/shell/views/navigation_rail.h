#pragma once

#include <QList>
#include <QScrollArea>
#include <QString>

class QToolButton;

namespace hl {

// The dark rail at the left of every signed-in page: the logo (which opens the account menu), then
// one entry per main page. It scrolls when the window is too low for it. No entry marks the page
// shown.
class NavigationRail : public QScrollArea
{
    Q_OBJECT
public:
    static constexpr int railWidth = 70;
    static constexpr int logoSide = 50;

    struct Entry
    {
        QString symbol; // an emoji, or empty for the drawn sparkles
        QString tooltip;
        QString location;
    };

    static const QList<Entry> &entries();

    explicit NavigationRail(QWidget *parent = nullptr);

    QToolButton *logo() const { return m_logo; }
    // The entry with that tooltip, or null.
    QToolButton *entry(const QString &tooltip) const;

Q_SIGNALS:
    void logoTapped();
    void locationChosen(const QString &location);

private:
    QToolButton *m_logo;
    QList<QToolButton *> m_entries;
};

} // namespace hl
