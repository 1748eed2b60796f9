/*
 * Registers itself with QDesktopServices as handler of each given scheme and unregisters when
 * destroyed; in between, openUrl ends in open, which appends the address.
 */
#include "url_recorder.h"

#include <QDesktopServices>

namespace hl::test {

UrlRecorder::UrlRecorder(QStringList schemes) : m_schemes(std::move(schemes))
{
    // The handler is named by a string, so open has to stay a slot that takes one QUrl.
    for (const QString &scheme : std::as_const(m_schemes))
        QDesktopServices::setUrlHandler(scheme, this, "open");
}

UrlRecorder::~UrlRecorder()
{
    for (const QString &scheme : std::as_const(m_schemes))
        QDesktopServices::unsetUrlHandler(scheme);
}

void UrlRecorder::open(const QUrl &url)
{
    m_opened.append(url);
}

} // namespace hl::test

#include "moc_url_recorder.cpp"
