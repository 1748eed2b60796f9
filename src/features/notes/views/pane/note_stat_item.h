#pragma once

#include "base/state/subscription.h"

#include <QIcon>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;

namespace hl {

class ProviderContainer;

// A clickable statistic tile of a shared note's header: a blue icon and a bold blue value.
// - "LIKES" with a note id asks whether the signed-in user liked the note when it is built and each
//   time it is given a value, and shows a filled or outlined thumb; the value stays the one given.
// - "QUOTED" with a note id shows how many links point at the note ("..." while counting, "0" when
//   the count fails), not the given value.
// - Anything else shows the given icon and value.
// A look-up that failed shows a red error mark in place of the icon, with the failure as tooltip.
class NoteStatItem : public QWidget
{
    Q_OBJECT
public:
    NoteStatItem(ProviderContainer &providers, QString value, QString kind, QIcon icon,
                 std::function<void()> onTap = {}, std::optional<QString> noteId = std::nullopt,
                 QWidget *parent = nullptr);

    // A new value from the workspace (after a like, say); a "LIKES" tile asks again.
    void setValue(const QString &value);

    QString shownValue() const;
    // Whether a "LIKES" tile shows the filled thumb.
    bool showsLiked() const { return m_liked; }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void askLiked();
    void render();

    ProviderContainer &m_providers;
    QString m_value;
    QString m_kind;
    QIcon m_icon;
    std::function<void()> m_onTap;
    std::optional<QString> m_noteId;
    bool m_liked = false;
    Subscription m_watch;
    QLabel *m_iconLabel;
    QLabel *m_valueLabel;
};

} // namespace hl
