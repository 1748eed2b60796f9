// The drawing component's own texts carry links to sites outside the product (the syntax pages named
// in the text-to-diagram dialog, the issue tracker and chat named by its error dialog). They stay
// readable as plain text but lead nowhere: the link's address is taken away as soon as it is shown.
// A link the user put on a shape of their own drawing is theirs and stays as it is.
const OWN_LINKS = ".excalidraw-hyperlinkContainer";

// Downloads the page makes itself go through blob: addresses of its own origin and are left alone.
function leadsOut(link) {
  let address;
  try {
    address = new URL(link.getAttribute("href"), window.location.href);
  } catch (error) {
    return false;
  }
  return /^https?:$/.test(address.protocol) && address.origin !== window.location.origin;
}

function disarm(root) {
  if (!(root instanceof Element)) return;
  const links = root.matches("a[href]") ? [root] : root.querySelectorAll("a[href]");
  for (const link of links) {
    if (link.closest(OWN_LINKS) || !leadsOut(link)) continue;
    // React sets an attribute only when its value changes, so the address does not come back.
    link.removeAttribute("href");
    link.classList.add("hearthloom-link-out");
  }
}

new MutationObserver((changes) => {
  for (const change of changes) {
    if (change.type === "attributes") disarm(change.target);
    else change.addedNodes.forEach(disarm);
  }
}).observe(document.documentElement, {
  subtree: true,
  childList: true,
  attributes: true,
  attributeFilter: ["href"],
});
