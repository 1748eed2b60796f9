#pragma once

#include "websearch/web_search_result.h"

#include <QWidget>

class QCheckBox;

namespace hl {

// One hit in the web search dialog: a checkbox, the title, an open-in-browser button, the address
// and the snippet; or, once its preview failed, a struck-through title with "내용 추출 실패" that
// reacts to nothing.
class WebSearchResultCard : public QWidget
{
    Q_OBJECT
public:
    WebSearchResultCard(const WebSearchResult &result, bool selected, bool failed, bool loading,
                        QWidget *parent = nullptr);

    const WebSearchResult &result() const { return m_result; }
    bool isFailed() const { return m_failed; }

Q_SIGNALS:
    void selectionToggled(bool selected);
    void tapped();
    void openRequested();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void buildNormal(bool selected, bool loading);
    void buildFailed();

    WebSearchResult m_result;
    bool m_failed;
};

} // namespace hl
