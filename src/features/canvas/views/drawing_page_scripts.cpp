/*
 * Builds the JavaScript that ties the host to the drawing page; the functions return text and keep
 * no state in C++, so what the scripts share lives on the page's window object. A page call goes
 * out through callHandler() from hostBridge(), and the host answers it by running settleCall()
 * with the same id. setup() raises the flag readinessProbe() reads and defines the API liveScene()
 * asks first. exportInterception() and blobReading() send their data through callHandler(), so
 * hostBridge() has to run before them.
 */
#include "features/canvas/views/drawing_page_scripts.h"

#include "features/canvas/views/drawing_scene.h"

#include <QJsonDocument>

namespace hl::drawing_page_scripts {

namespace {

// A JSON literal of any value: valid JavaScript, whatever the value holds.
QString literal(const QJsonValue &value)
{
    // The value is wrapped in a one-element array because a JSON document takes an array or object
    // at its top; cutting the first and last byte removes the brackets. The text a"b becomes
    // ["a\"b"] and then "a\"b", quotes included, so the scripts must not add quotes of their own
    // around a placeholder.
    const QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(wrapped.mid(1, wrapped.size() - 2));
}

} // namespace

// Each call gets an id, starting at 1, and its promise's resolve function waits in `pending` under
// that id until _settle() takes it out. Calls made before the web channel opens are queued and
// sent in order once it does: a first callHandler("saveDiagram") is held as [1, "saveDiagram",
// []], then goes out with the argument text "[]". The host has to register its object on the
// channel as hearthloomBridge.
QString hostBridge(const QString &token)
{
    // The early return keeps the first bridge when the script runs twice in one page; a second one
    // would start with an empty `pending` and lose the promises still open. An id that is unknown
    // or already settled is ignored. The promises are never rejected here, so a call the host does
    // not answer stays open.
    return QStringLiteral(R"JS((function () {
  const token = %1;
  if (window.hearthloomHost) return;
  let nextId = 1;
  const pending = new Map();
  const queued = [];
  let bridge = null;
  function send(id, name, args) {
    bridge.call(token, name, JSON.stringify(args), id);
  }
  window.hearthloomHost = {
    callHandler(name, ...args) {
      const id = nextId++;
      return new Promise((resolve) => {
        pending.set(id, resolve);
        if (bridge) send(id, name, args);
        else queued.push([id, name, args]);
      });
    },
    _settle(id, result) {
      const resolve = pending.get(id);
      if (!resolve) return;
      pending.delete(id);
      resolve(result);
    },
  };
  new QWebChannel(qt.webChannelTransport, (channel) => {
    bridge = channel.objects.hearthloomBridge;
    for (const [id, name, args] of queued.splice(0)) send(id, name, args);
  });
})();)JS")
        .arg(literal(token));
}

QString settleCall(int id, const QJsonValue &result)
{
    // The check on window.hearthloomHost makes a late answer harmless in a page that has no
    // bridge. The id goes in first and is digits only, and the result goes in last, so a "%1"
    // inside the result is not taken for a placeholder.
    return QStringLiteral("window.hearthloomHost && window.hearthloomHost._settle(%1, %2);")
        .arg(id)
        .arg(literal(result));
}

// Polls every 100 ms, with no time limit, until the root element, a drawing view and the app
// object are all there; then it raises excalidrawReady and stores the API. The flag goes up before
// the promise resolves because getExcalidrawAPI() gives null while it is down. If the page has
// already loaded, the wait starts at once, as a "load" listener added afterwards would never fire.
QString setup()
{
    // The API works on the "excalidraw" item of local storage, not on the app's memory. guarded()
    // turns a throwing read, such as a broken JSON text, into the fallback: no elements, a white
    // background or no files. updateScene() replaces the whole item, so parts left out of its
    // argument are stored as empty or default; it answers true, or false when the write throws.
    const QString script = QStringLiteral(R"JS((function () {
  const SOURCE = %1;
  window.excalidrawReady = false;
  window.excalidrawAPI = null;
  function readItem() {
    const text = localStorage.getItem("excalidraw");
    return text ? JSON.parse(text) : null;
  }
  function guarded(read, fallback) {
    try {
      const value = read();
      return value === undefined ? fallback() : value;
    } catch (error) {
      console.error("Excalidraw storage error: " + error);
      return fallback();
    }
  }
  window.waitForExcalidraw = function () {
    return new Promise((resolve) => {
      const check = () => {
        const hasRoot = !!document.querySelector("#app");
        const hasView = !!document.querySelector(".excalidraw-wrapper") || !!document.querySelector("canvas");
        const hasApp = !!(window.ExcalidrawApp || window.ExcalidrawComponent);
        if (hasRoot && hasView && hasApp) {
          window.excalidrawReady = true;
          console.log("Excalidraw 앱 완전 로드됨");
          resolve();
        } else {
          setTimeout(check, 100);
        }
      };
      check();
    });
  };
  window.getExcalidrawAPI = function () {
    if (!window.excalidrawReady) {
      console.log("Excalidraw가 아직 준비되지 않음");
      return null;
    }
    return {
      getSceneElements: () => guarded(() => {
        const item = readItem();
        return item && Array.isArray(item.elements) ? item.elements : [];
      }, () => []),
      getAppState: () => guarded(() => {
        const item = readItem();
        return item && item.appState ? item.appState : { viewBackgroundColor: "#ffffff" };
      }, () => ({ viewBackgroundColor: "#ffffff" })),
      getFiles: () => guarded(() => {
        const item = readItem();
        return item && item.files ? item.files : {};
      }, () => ({})),
      updateScene: (sceneData) => guarded(() => {
        const data = sceneData || {};
        localStorage.setItem("excalidraw", JSON.stringify({
          type: "excalidraw", version: 2, source: SOURCE,
          elements: data.elements || [],
          appState: data.appState || { viewBackgroundColor: "#ffffff" },
          files: data.files || {},
        }));
        return true;
      }, () => false),
    };
  };
  window.initializeExcalidraw = function () {
    console.log("Excalidraw 통합 초기화 시작...");
    window.waitForExcalidraw().then(() => {
      window.excalidrawAPI = window.getExcalidrawAPI();
      console.log(window.excalidrawAPI ? "Excalidraw API 초기화 성공" : "Excalidraw API 초기화 실패");
    });
  };
  if (document.readyState === "complete") window.initializeExcalidraw();
  else window.addEventListener("load", window.initializeExcalidraw);
  return true;
})();)JS");
    return script.arg(literal(drawing_scene::source()));
}

QString readinessProbe()
{
    // In these scripts only the poll of setup() raises excalidrawReady, so setup() has to run
    // first. The strict comparison makes an unset flag read as false, not undefined.
    return QStringLiteral("window.excalidrawReady === true && typeof window.loadDiagramData === 'function'");
}

QString handOver(const QJsonArray &elements, const QJsonObject &appState, const QJsonObject &files)
{
    // All three values go into one arg() call, which fills the placeholders in a single pass. With
    // chained calls, a drawing text such as "50%2" among the elements would be taken for the next
    // placeholder and break the script. A missing or throwing loadDiagramData comes back as a
    // result with success false, so the host gets a reason in both cases.
    return QStringLiteral(R"JS((function () {
  try {
    if (typeof window.loadDiagramData !== "function")
      return { success: false, message: "loadDiagramData not available" };
    return window.loadDiagramData(%1, %2, %3);
  } catch (error) {
    return { success: false, message: String(error && error.message ? error.message : error) };
  }
})();)JS")
        .arg(literal(elements), literal(appState), literal(files));
}

QString libraryProbe()
{
    // The double negation turns the last object or function into a plain boolean, which can be
    // passed back to the host.
    return QStringLiteral("!!(window.ExcalidrawLib && window.loadDiagramData && window.getDiagramData)");
}

QString storedScene()
{
    // The item is itself JSON text inside the outer JSON, so the reader has to parse twice: first
    // the answer, then its `item`. Storage that cannot be read gives a null item, the same as an
    // absent one, and an unset userActed flag reads as false.
    return QStringLiteral(R"JS((function () {
  let item = null;
  try { item = localStorage.getItem("excalidraw"); } catch (error) { item = null; }
  return JSON.stringify({ item: item, userActed: window.hearthloomUserActed === true });
})();)JS");
}

// Looks first for an API object on the window and builds the scene from its getters; with the API
// of setup(), these values come from the storage item. Without an API it searches the properties
// React keeps on the root element for an object with a non-empty `elements` list. An empty drawing
// is therefore not found by the search and gives null, as does a page without a root element.
QString liveScene()
{
    // React's objects point back at each other, so `seen` stops the search from going round in
    // circles, and the depth limit of 10 bounds its cost. Getters that throw are skipped, so one
    // of them does not end the search. A scene found this way has elements, appState and files,
    // but no type, version or source; the caller must not count on those.
    return QStringLiteral(R"JS((function () {
  try {
    const root = document.querySelector(".excalidraw") || document.querySelector(".excalidraw-app") ||
                 document.querySelector(".excalidraw-container");
    if (!root) return null;
    const api = window.excalidrawAPI ||
                (typeof window.getExcalidrawAPI === "function" ? window.getExcalidrawAPI() : null);
    if (api && typeof api === "object") {
      return JSON.stringify({
        type: "excalidraw", version: 2, source: %1,
        elements: api.getSceneElements ? api.getSceneElements() : [],
        appState: api.getAppState ? api.getAppState() : {},
        files: api.getFiles ? api.getFiles() : {},
      });
    }
    const find = (value, depth, seen) => {
      if (!value || typeof value !== "object" || depth > 10 || seen.has(value)) return null;
      seen.add(value);
      if (Array.isArray(value.elements) && value.elements.length > 0) return value;
      for (const key of Object.keys(value)) {
        let child;
        try { child = value[key]; } catch (error) { continue; }
        if (child && typeof child === "object") {
          const found = find(child, depth + 1, seen);
          if (found) return found;
        }
      }
      return null;
    };
    for (const name of Object.getOwnPropertyNames(root)) {
      if (!/^(__reactProps|__reactContainer|_reactRootContainer)/.test(name)) continue;
      const found = find(root[name], 0, new Set());
      if (found) {
        return JSON.stringify({
          elements: found.elements,
          appState: found.appState || { viewBackgroundColor: "#ffffff" },
          files: found.files || {},
        });
      }
    }
    return null;
  } catch (error) {
    console.error("scene read failed: " + error);
    return null;
  }
})();)JS")
        .arg(literal(drawing_scene::source()));
}

QString clearTimers()
{
    // Timeouts and intervals share one row of whole-number ids, and clearing an unknown id does
    // nothing, so the loop covers 0 to 9998 without knowing which are in use. This also hits the
    // poll of setup() and the repeating timers of exportInterception() when their ids fall in that
    // range.
    return QStringLiteral(R"JS((function () {
  for (let id = 0; id < 9999; ++id) { clearTimeout(id); clearInterval(id); }
  return true;
})();)JS");
}

QString clearStorage()
{
    // Each storage has its own try, so a refusal by one does not keep the other from being
    // cleared. The databases are listed and deleted asynchronously: the script answers true before
    // that is done, and skips it where the browser cannot list them.
    return QStringLiteral(R"JS((function () {
  try { localStorage.clear(); } catch (error) {}
  try { sessionStorage.clear(); } catch (error) {}
  if (window.indexedDB && indexedDB.databases) {
    indexedDB.databases().then((databases) => {
      for (const database of databases) if (database.name) indexedDB.deleteDatabase(database.name);
    }).catch((error) => console.error("IndexedDB listing failed: " + error));
  }
  return true;
})();)JS");
}

// Catches exports in three places: canvas.toBlob(), fetch(), and clicks on download links with a
// blob URL. The first two pass the bytes to saveFile as base64 and then ask for saveDiagram; links
// pass only their URL and name to handleBlobUrl. The base64 is what follows the first comma of a
// data URL: "data:image/png;base64,AAAA" gives "AAAA". The page-wide flag keeps a second run from
// wrapping the functions twice and doubling each save.
QString exportInterception()
{
    // The call stack is read before the original toBlob() or fetch() runs, because the exporting
    // function is no longer on it when the result arrives. The page still gets its blob or
    // response; the response is cloned since a body can be read only once. Links clicked while
    // outside the document never reach the document's listener, hence the replaced click(). New
    // links are looked for every 500 ms, and a mark on each keeps it from getting two listeners.
    return QStringLiteral(R"JS((function () {
  if (window.__hearthloomExportsCaught) return true;
  window.__hearthloomExportsCaught = true;
  const host = window.hearthloomHost;
  const call = (name, ...args) => host ? host.callHandler(name, ...args) : Promise.resolve(null);
  const extensionOf = (type) => type === "image/png" ? ".png" : type === "image/svg+xml" ? ".svg"
                              : type === "application/json" ? ".json" : "";
  const stackHas = (...names) => {
    const stack = String(new Error().stack || "");
    return names.some((name) => stack.includes(name));
  };
  const readBase64 = (blob) => new Promise((resolve, reject) => {
    const reader = new FileReader();
    reader.onload = () => resolve(String(reader.result).split(",").slice(1).join(","));
    reader.onerror = () => reject(reader.error);
    reader.readAsDataURL(blob);
  });
  const onLoaded = (run) => {
    if (document.readyState === "loading") document.addEventListener("DOMContentLoaded", run);
    else run();
  };

  onLoaded(() => document.addEventListener("click", (event) => {
    for (let node = event.target; node && node !== document; node = node.parentElement) {
      const text = node.textContent || "";
      if ((node.getAttribute && node.getAttribute("data-testid") === "download-button") ||
          text.includes("Export") || text.includes("Save as")) {
        console.log("Export/Save button clicked");
        break;
      }
      if (node.classList && node.classList.contains("dropdown-menu-item") &&
          (text.includes("PNG") || text.includes("SVG") || text.includes("JSON"))) {
        console.log("Export menu item clicked: " + text);
        break;
      }
    }
  }, true));

  const toBlob = HTMLCanvasElement.prototype.toBlob;
  HTMLCanvasElement.prototype.toBlob = function (callback, ...rest) {
    const exporting = stackHas("downloadToFile", "exportToCanvas", "exportScene");
    return toBlob.call(this, (blob) => {
      callback(blob);
      if (!exporting || !blob) return;
      readBase64(blob).then((data) => {
        call("saveFile", data, "excalidraw" + extensionOf(blob.type), blob.type);
        call("saveDiagram");
      }).catch((error) => console.error("canvas export failed: " + error));
    }, ...rest);
  };

  const fetchOriginal = window.fetch;
  window.fetch = function (...args) {
    const exporting = stackHas("exportToBlob");
    return fetchOriginal.apply(this, args).then((response) => {
      if (exporting && response.type === "basic" && response.status === 200) {
        response.clone().blob().then(async (blob) => {
          const type = response.headers.get("content-type") || "";
          const extension = type.includes("png") ? ".png" : type.includes("svg") ? ".svg" : ".json";
          call("saveFile", await readBase64(blob), "excalidraw" + extension, type);
          call("saveDiagram");
        }).catch((error) => console.error("fetched export failed: " + error));
      }
      return response;
    });
  };

  const isBlobLink = (node) => node && node.tagName === "A" && node.hasAttribute("download") &&
                               String(node.href || "").startsWith("blob:");
  const handOverLink = (link, event) => {
    if (event) { event.preventDefault(); event.stopPropagation(); }
    call("handleBlobUrl", link.href, link.download || link.getAttribute("download") || "excalidraw-file");
  };
  document.addEventListener("click", (event) => {
    for (let node = event.target; node && node !== document; node = node.parentElement) {
      if (isBlobLink(node)) { handOverLink(node, event); return; }
    }
  }, true);
  // The drawing app saves through a link it clicks without adding it to the document.
  const click = HTMLAnchorElement.prototype.click;
  HTMLAnchorElement.prototype.click = function () {
    if (isBlobLink(this) && !this.isConnected) { handOverLink(this, null); return; }
    return click.call(this);
  };
  const patchLinks = () => {
    for (const link of document.querySelectorAll("a[download]")) {
      if (!String(link.href || "").startsWith("blob:") || link.dataset.hearthloomCaught) continue;
      link.dataset.hearthloomCaught = "1";
      link.addEventListener("click", (event) => handOverLink(link, event), true);
    }
  };
  patchLinks();
  setInterval(patchLinks, 500);
  setInterval(() => { if (window.excalidrawAPI) call("saveDiagram"); }, 30000);
  return true;
})();)JS");
}

QString blobReading(const QString &url, const QString &name)
{
    // Runs in the page because a blob URL can be read only where it was made. The script answers
    // true at once, and the bytes come later through saveFile, so the URL must stay valid until
    // then. The extension follows the blob's type: "sketch" with image/svg+xml becomes
    // "sketch.svg", and a blob without a type is sent as application/octet-stream with ".bin".
    return QStringLiteral(R"JS((function () {
  const url = %1;
  const name = %2;
  fetch(url).then((response) => response.blob()).then((blob) => new Promise((resolve, reject) => {
    const reader = new FileReader();
    reader.onload = () => {
      const data = String(reader.result).split(",").slice(1).join(",");
      const type = blob.type || "application/octet-stream";
      const extension = type.includes("png") ? ".png" : type.includes("svg") ? ".svg"
                      : type.includes("json") ? ".json" : ".bin";
      resolve(window.hearthloomHost.callHandler("saveFile", data, name + extension, type));
    };
    reader.onerror = () => reject(reader.error);
    reader.readAsDataURL(blob);
  })).catch((error) => console.error("Blob read failed: " + error));
  return true;
})();)JS")
        .arg(literal(url), literal(name));
}

} // namespace hl::drawing_page_scripts
