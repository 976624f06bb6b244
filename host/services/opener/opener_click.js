// Sends a click that would open a link to another origin in a new window (a "_blank" target,
// or Ctrl or Shift held) to the system's handler for the address, instead of the web view.
(() => {
  const protocols = ["http:", "https:", "mailto:", "tel:"];

  window.addEventListener("click", (event) => {
    if (event.defaultPrevented || event.button !== 0 || event.metaKey || event.altKey) {
      return;
    }
    const anchor = event.composedPath().find((node) => node.nodeName === "A");
    if (!anchor || !anchor.href) {
      return;
    }
    if (anchor.target !== "_blank" && !event.ctrlKey && !event.shiftKey) {
      return;
    }
    let url;
    try {
      url = new URL(anchor.href);
    } catch {
      return;
    }
    if (url.origin === window.location.origin || !protocols.includes(url.protocol)) {
      return;
    }
    event.preventDefault();
    window.__PIRM_INTERNALS__.invoke("plugin:opener|open_url", { url: url.href });
  });
})();
