// The drawing page: the drawing component in one document, with what the desktop host needs of it.
// The host talks to the page through a few globals (loadDiagramData, getDiagramData, the storage item
// "excalidraw") and the page reaches the host through window.hearthloomHost, which the host injects.
import "./legacy_saving.js";
import "./links_out.js";
import React from "react";
import { createRoot } from "react-dom/client";
import * as ExcalidrawLib from "@excalidraw/excalidraw";
import "@excalidraw/excalidraw/index.css";
import "./page.css";

const STORAGE_KEY = "excalidraw";
const SOURCE = "https://excalidraw.com";

// Fonts come from the page's own server (which has none), never from a CDN: the page loads nothing
// from the network, and the drawing falls back to the system's fonts.
window.EXCALIDRAW_ASSET_PATH = window.location.origin + "/";

// The item belongs to the scene on this page: one left by another drawing shown in the same profile
// must not be read back as this one's.
try {
  window.localStorage.removeItem(STORAGE_KEY);
} catch (error) {
  console.error("stale scene not removed: " + error);
}

let api = null;
let lastSentVersion = -1;
let lastSentFileCount = 0;
// Set once the person using the page pressed a key, clicked, pasted or dropped something: only then may
// an empty scene replace a stored drawing.
window.hearthloomUserActed = false;
for (const type of ["pointerdown", "keydown", "paste", "drop"]) {
  window.addEventListener(type, (event) => {
    if (event.isTrusted) window.hearthloomUserActed = true;
  }, true);
}

function callHost(name, ...args) {
  const host = window.hearthloomHost;
  if (!host) return Promise.resolve(null);
  return host.callHandler(name, ...args);
}

function sceneOf(elements, appState, files) {
  const scene = JSON.parse(ExcalidrawLib.serializeAsJSON(elements, appState, files, "local"));
  scene.source = SOURCE;
  return scene;
}

function storeScene(scene) {
  try {
    window.localStorage.setItem(STORAGE_KEY, JSON.stringify(scene));
  } catch (error) {
    console.error("scene not stored: " + error);
  }
}

function currentScene() {
  if (!api) return null;
  return sceneOf(api.getSceneElementsIncludingDeleted(), api.getAppState(), api.getFiles());
}

function onChange(elements, appState, files) {
  // The component reports every pointer move; only a change of the drawing itself goes out.
  const version = ExcalidrawLib.getSceneVersion(elements);
  const fileCount = Object.keys(files || {}).length;
  if (version === lastSentVersion && fileCount === lastSentFileCount) return;
  lastSentVersion = version;
  lastSentFileCount = fileCount;
  const scene = sceneOf(elements, appState, files);
  storeScene(scene);
  callHost("onExcalidrawChange",
           { elements: scene.elements, appState: scene.appState, files: scene.files },
           { userAction: window.hearthloomUserActed === true });
}

// Replaces the shown scene with the given one; answers { success, elementCount } or
// { success: false, message }. The scene it loads is not reported back as a change.
window.loadDiagramData = function (elements, appState, files) {
  try {
    if (!api) return { success: false, message: "drawing not ready" };
    if (!Array.isArray(elements)) throw new Error("elements is not a list");
    const restored = ExcalidrawLib.restore({ elements, appState, files }, null, null);
    const fileList = Object.values(restored.files || {});
    if (fileList.length) api.addFiles(fileList);
    api.updateScene({ elements: restored.elements, appState: restored.appState });
    const shown = api.getSceneElementsIncludingDeleted();
    lastSentVersion = ExcalidrawLib.getSceneVersion(shown);
    lastSentFileCount = Object.keys(api.getFiles() || {}).length;
    storeScene(sceneOf(shown, api.getAppState(), api.getFiles()));
    return { success: true, elementCount: restored.elements.length };
  } catch (error) {
    return { success: false, message: String(error && error.message ? error.message : error) };
  }
};

window.getDiagramData = function () {
  return currentScene();
};

window.ExcalidrawLib = ExcalidrawLib;

// The component's own menu less its group of links to the library's sites: nothing on this page leads
// out of the product.
function PageMenu() {
  const { MainMenu } = ExcalidrawLib;
  const items = MainMenu.DefaultItems;
  return React.createElement(
    MainMenu,
    null,
    React.createElement(items.LoadScene),
    React.createElement(items.SaveToActiveFile),
    React.createElement(items.Export),
    React.createElement(items.SaveAsImage),
    React.createElement(items.SearchMenu),
    React.createElement(items.Help),
    React.createElement(items.ClearCanvas),
    React.createElement(MainMenu.Separator),
    React.createElement(items.ToggleTheme),
    React.createElement(items.ChangeCanvasBackground)
  );
}

function App() {
  return React.createElement(
    "div",
    { className: "excalidraw-wrapper", style: { position: "absolute", inset: 0 } },
    React.createElement(
      ExcalidrawLib.Excalidraw,
      {
        excalidrawAPI: (instance) => {
          if (api || !instance) return;
          api = instance;
          window.ExcalidrawApp = instance;
          callHost("onExcalidrawReady");
        },
        onChange,
        langCode: "ko-KR",
      },
      React.createElement(PageMenu)
    )
  );
}

window.addEventListener("error", (event) => {
  callHost("onExcalidrawError", String(event.message || event.error));
});

createRoot(document.getElementById("app")).render(React.createElement(App));
