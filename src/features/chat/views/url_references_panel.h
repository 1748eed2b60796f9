#pragma once

#include "features/ai/models/chat_response.h"

#include <QString>
#include <QWidget>

#include <functional>

#include <QCoroTask>

class QVBoxLayout;

namespace hl {

// The web sources of a web-search answer in a column 300 wide titled "참고문헌": the cited pages under
// "인용된 출처", the further results under "검색 결과". A click on a source opens it in the browser.
// The panel keeps nothing of the page: the page makes a new one for another answer.
class UrlReferencesPanel : public QWidget
{
    Q_OBJECT
public:
    static constexpr int panelWidth = 300;

    UrlReferencesPanel(ChatResponse urlData, std::function<void()> onClose, QWidget *parent = nullptr);

    const ChatResponse &urlData() const { return m_urlData; }

    // Whether a source is drawn at all: it needs a title that is not "error" and an address.
    static bool isShown(const UrlInfo &source);

private:
    void addSection(QVBoxLayout *list, const QString &title, const QList<UrlInfo> &sources);
    QWidget *_buildUrlCard(const UrlInfo &source);
    static QCoro::Task<void> _launchUrl(QString url);

    ChatResponse m_urlData;
    std::function<void()> m_onClose;
};

} // namespace hl
