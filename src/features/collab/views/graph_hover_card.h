#pragma once

#include "features/collab/models/graph_data.h"

#include <QFrame>

class QLabel;

namespace hl {

// The card shown beside a vertex the pointer rests on: the kind's icon, "title (TYPE)" and the
// creation time.
class GraphHoverCard : public QFrame
{
    Q_OBJECT
public:
    static constexpr int cardWidth = 220;

    explicit GraphHoverCard(QWidget *parent = nullptr);

    void showVertex(const GraphVertex &vertex);
    const QString &vertexId() const { return m_vertexId; }
    QString titleLine() const;
    QString createdLine() const;

private:
    QString m_vertexId;
    QLabel *m_icon;
    QLabel *m_title;
    QLabel *m_created;
};

} // namespace hl
