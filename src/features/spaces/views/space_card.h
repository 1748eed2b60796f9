#pragma once

#include "features/spaces/models/space_model.h"

#include <QString>

#include <QWidget>
#include <optional>

class QCheckBox;
class QLabel;
class QPushButton;
class QToolButton;

namespace hl {

class ProviderContainer;
class SpaceOwnerBadge;

// One space in the picker, 250 x 160: a check box, the visibility icon, the title, the description
// (three lines at most), the owner, "처리 실패" when none of its files could be processed, and
// "상세보기". Its owner sees a delete button while the pointer
// is over the card. A tap elsewhere on the card toggles the selection.
class SpaceCard : public QWidget
{
    Q_OBJECT

public:
    static constexpr int cardWidth = 250;
    static constexpr int cardHeight = 160;

    SpaceCard(ProviderContainer &providers, QWidget *parent = nullptr);

    // `owner`: the signed-in user owns the space.
    void setSpace(const SpaceDisplayMap &space, bool selected, bool owner);
    void showSelected(bool selected);
    const QString &spaceId() const { return m_spaceId; }
    bool isSelected() const { return m_selected; }

Q_SIGNALS:
    void tapped();
    void checkChanged(bool checked);
    void deleteRequested();
    void detailsRequested();

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void renderHover();

    QString m_spaceId;
    std::optional<SpaceDisplayMap> m_shownSpace;
    bool m_selected = false;
    bool m_owner = false;
    bool m_hovered = false;
    QCheckBox *m_check;
    QLabel *m_visibility;
    QLabel *m_title;
    QToolButton *m_delete;
    QLabel *m_description;
    SpaceOwnerBadge *m_ownerBadge;
    QLabel *m_failure;
    QPushButton *m_details;
};

} // namespace hl
