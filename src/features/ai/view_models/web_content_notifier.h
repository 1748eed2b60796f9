#pragma once

#include "base/state/notifier_provider.h"
#include "base/state/state_notifier.h"
#include "websearch/web_page_content.h"

#include <QList>
#include <QString>

namespace hl {

// The web pages added to the current chat, in insertion order. Every operation assigns a new list and
// notifies, also when nothing changed; duplicates are the callers' concern.
class WebContentNotifier : public StateNotifier<QList<WebPageContent>>
{
    Q_OBJECT
public:
    void addWebContent(const WebPageContent &content);
    // Removes every entry with exactly this URL.
    void removeWebContentByUrl(const QString &url);
    void clearWebContents();

protected:
    QList<WebPageContent> build() override;
};

// Lives as long as the process, so the pages survive the screens that show them.
extern const NotifierProvider<WebContentNotifier> webContentProvider;

} // namespace hl
