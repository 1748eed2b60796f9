#pragma once

#include "features/ai/models/chat_response.h"
#include "features/ai/views/source_dialog.h"

namespace hl {

// The web pages a web-search answer cited and the search results it saw; a card opens its page.
class UrlSourcesDialog : public SourceDialog
{
    Q_OBJECT
public:
    explicit UrlSourcesDialog(const ChatResponse &urlData, QWidget *parent = nullptr);

    // Opens an http, https or mailto address in the browser; any other, or one that does not parse,
    // is only reported in a message bar on `context`.
    static void openLink(QWidget *context, const QString &url);

private:
    QWidget *_buildUrlCard(const UrlInfo &url);
};

} // namespace hl
