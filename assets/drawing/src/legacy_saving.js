// Runs before the drawing component loads: without the browser's native file pickers, the component
// saves through a download link, which the host catches and writes into the folder the user picks.
for (const name of ["showOpenFilePicker", "showSaveFilePicker", "showDirectoryPicker"]) {
  try {
    delete window[name];
    delete Window.prototype[name];
  } catch (error) {
    console.error("file picker left in place: " + error);
  }
}
