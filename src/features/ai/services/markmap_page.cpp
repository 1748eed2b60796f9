/*
 * Assembles one HTML document that draws Markdown as a mind map with the markmap autoloader. The
 * document is joined from a fixed head, the Markdown as JSON, a fixed script and a loader tag, and
 * that order matters. In the browser the script reads the JSON, puts the Markdown into the
 * template element and sets the autoloader's options, after which the loader renders it. The
 * settings decide whether the libraries come from public CDNs or from the app's own asset address.
 * A content security policy with a fresh nonce for each page limits which scripts may run.
 */
#include "features/ai/services/markmap_page.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>

namespace hl {

namespace {

// Ends inside the open JSON data element, so the JSON must follow directly and the tail starts by
// closing that element. The map's height of 100vh - 90px is what remains under the 50px header and
// the 40px control bar, so a change to either must be made there as well. The {policy} mark is
// filled in by html().
const QString head = QStringLiteral(R"html(<!DOCTYPE html>
<html lang="ko">
<head>
<meta charset="UTF-8">
<meta name="viewport" content="width=device-width, initial-scale=1.0">
<meta http-equiv="Content-Security-Policy" content="{policy}">
<title>Markmap - 마인드맵</title>
<style>
* { box-sizing: border-box; }
body { margin: 0; font-family: 'NanumGothic', 'Malgun Gothic', sans-serif; background: #f5f7fa; overflow: hidden; }
.header { height: 50px; padding: 0 20px; display: flex; align-items: center; gap: 16px; color: #fff;
  background: linear-gradient(135deg, #667eea 0%, #764ba2 100%); }
.header h1 { margin: 0; font-size: 18px; }
.header p { margin: 0; font-size: 13px; opacity: 0.85; }
.controls { height: 40px; padding: 0 20px; display: flex; align-items: center; justify-content: space-between;
  background: #fff; border-bottom: 1px solid #e1e4e8; }
.controls button { border: 1px solid #d0d7de; border-radius: 6px; background: #f6f8fa; padding: 4px 10px;
  font-size: 13px; cursor: pointer; }
.controls .help { color: #666; font-size: 12px; }
.markmap { position: relative; width: 100%; height: calc(100vh - 90px); }
.markmap > svg { width: 100%; height: 100%; }
.message { position: fixed; top: 20px; right: 20px; z-index: 1000; max-width: 420px; padding: 12px 16px;
  border-radius: 8px; color: #fff; background: #1f6feb; white-space: pre-line; font-size: 13px;
  box-shadow: 0 4px 12px rgba(0, 0, 0, 0.2); transition: opacity 0.5s; }
.message.success { background: #2da44e; }
.message.error { background: #cf222e; }
.message.hide { opacity: 0; }
</style>
</head>
<body>
<div class="header"><h1>🧠 Mind Mapping Content</h1><p>내용을 마인드맵으로 시각화</p></div>
<div class="controls">
<button type="button" id="file-path-button">📁 파일 경로 보기</button>
<span class="help">노드 클릭: 확장/축소 | 드래그: 이동 | 휠: 수직이동 | 더블클릭: 줌</span>
</div>
<div class="markmap"><script type="text/template">

</script></div>
<script type="application/json" id="markmap-data">)html");

// Only the page's own scripts run: the Markdown becomes HTML inside the map, and a handler attribute
// or script in it must stay inert.
QString policy(const QString &nonce, const QString &scriptSource)
{
    // What is not listed falls under default-src 'none' and is blocked. Inline scripts need the
    // nonce, which is why the page's button is wired with addEventListener and not with an onclick
    // attribute. Inline styles stay allowed because the head carries its own style element.
    return u"default-src 'none'; script-src 'nonce-" + nonce + u"' " + scriptSource +
           u"; style-src 'unsafe-inline' " + scriptSource + u"; connect-src " + scriptSource +
           u"; img-src data: " + scriptSource + u"; font-src data: " + scriptSource;
}

// The data element is read before the autoloader runs, which renders every template it finds.
const QString tail = QStringLiteral(R"html(</script>
<script nonce="{nonce}">
(function () {
  var data = JSON.parse(document.getElementById('markmap-data').textContent);
  document.querySelector('.markmap > script[type="text/template"]').textContent = data.markdown;
  var autoLoader = { toolbar: true, manual: false };
  if (data.assetBase) {
    autoLoader.provider = function (path) { return data.assetBase + path; };
    autoLoader.baseJs = ['d3.min.js', 'markmap-lib.js', 'markmap-view.js', 'markmap-toolbar.js'];
    // Linked rather than left to the autoloader: it would fetch() the file, which fails on app resources.
    autoLoader.baseCss = [];
    var toolbarStyle = document.createElement('link');
    toolbarStyle.rel = 'stylesheet';
    toolbarStyle.href = data.assetBase + 'markmap-toolbar.css';
    document.head.appendChild(toolbarStyle);
  }
  window.markmap = { autoLoader: autoLoader };
})();

function showFilePath() {
  var path = decodeURIComponent(window.location.href.replace('file://', ''));
  showMessage('📁 임시 파일 위치:\n' + path + '\n\n💾 저장 방법:\n• 파일 탐색기에서 위 경로로 이동\n'
    + '• HTML 파일을 원하는 위치로 복사\n\n※ 이 파일은 창이 닫히면 자동으로 삭제됩니다', 'info', 8000);
}

function showMessage(text, type, duration) {
  type = type || 'info';
  duration = duration || 2500;
  var box = document.createElement('div');
  box.className = 'message ' + type;
  box.textContent = text;
  document.body.appendChild(box);
  setTimeout(function () {
    box.classList.add('hide');
    setTimeout(function () { box.remove(); }, 500);
  }, duration);
}

// Rendered maps: the autoloader's own count where it keeps one, else the maps that drew a node.
function renderedMarkmapCount() {
  var loader = window.markmap && window.markmap.autoLoader;
  if (loader && loader.instances)
    return loader.instances.length;
  return Array.prototype.filter.call(document.querySelectorAll('.markmap > svg'), function (svg) {
    return svg.querySelector('.markmap-node') !== null;
  }).length;
}

document.getElementById('file-path-button').addEventListener('click', showFilePath);

document.addEventListener('keydown', function (event) {
  if (event.key !== 'F11')
    return;
  event.preventDefault();
  if (document.fullscreenElement)
    document.exitFullscreen();
  else
    document.documentElement.requestFullscreen();
});

window.addEventListener('load', function () {
  setTimeout(function () {
    if (renderedMarkmapCount() > 0)
      showMessage('✅ 마인드맵 렌더링 완료!', 'success', 2500);
    else
      console.warn('Markmap 렌더링을 확인할 수 없습니다.');
  }, 2000);
});
</script>
)html");

const QString end = QStringLiteral("</body>\n</html>\n");

// JSON text that cannot end the <script> element holding it nor break a line of its script.
QString scriptSafeJson(const QJsonObject &object)
{
    QString json = QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
    json.replace(u'<', QStringLiteral("\\u003c"))
        .replace(u'>', QStringLiteral("\\u003e"))
        .replace(u'&', QStringLiteral("\\u0026"))
        .replace(QChar(0x2028), QStringLiteral("\\u2028"))
        .replace(QChar(0x2029), QStringLiteral("\\u2029"));
    return json;
}

} // namespace

QString MarkmapPage::html(const QString &markdown, const MarkmapSettings &settings)
{
    // The "assetBase" entry is added only for local assets. The page's script tests for it and
    // otherwise leaves the autoloader to its own defaults.
    QJsonObject data{{QStringLiteral("markdown"), markdown}};
    QString loader;
    QString scriptSource;
    if (settings.useCdn) {
        loader = u"https://" + settings.cdnHost + u"/npm/markmap-autoloader@latest";
        // The autoloader fetches the rest of its scripts from the public package CDNs.
        scriptSource = u"https://" + settings.cdnHost + u" https://cdn.jsdelivr.net https://unpkg.com";
    } else {
        // File names are appended directly, so the base address must end with a slash: "qrc:/x/"
        // gives the loader "qrc:/x/markmap-autoloader.js" and the policy source "qrc:". The page's
        // script joins its own file names to the same base.
        const QString base = settings.assetBaseUrl.toString(QUrl::FullyEncoded);
        data.insert(QStringLiteral("assetBase"), base);
        loader = base + u"markmap-autoloader.js";
        scriptSource = settings.assetBaseUrl.scheme() + u':';
    }
    // Four 32-bit values from the system's random source make 16 bytes, written as 32 hex digits.
    // Hex needs no escaping in the policy or in an attribute.
    quint32 random[4];
    QRandomGenerator::system()->fillRange(random);
    const QString nonce =
        QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(random), sizeof random).toHex());

    // The marks are replaced in the fixed parts before the Markdown is joined in, so a literal
    // "{policy}" or "{nonce}" in the user's text stays as it is. The policy is escaped because it
    // sits in a double-quoted attribute.
    QString page = head;
    page.replace(QStringLiteral("{policy}"), policy(nonce, scriptSource).toHtmlEscaped());
    QString script = tail;
    script.replace(QStringLiteral("{nonce}"), nonce);
    // The loader tag comes last because it picks up window.markmap.autoLoader and the filled
    // template, both prepared by the script before it. It carries the same nonce as that script.
    return page + scriptSafeJson(data) + script + u"<script nonce=\"" + nonce + u"\" src=\"" +
           loader.toHtmlEscaped() + u"\"></script>\n" + end;
}

} // namespace hl
