// The page's end of the command bridge, added to every page of the program before its own
// scripts. The host puts the run's token in place of __PIRM_BRIDGE_TOKEN__.
(() => {
  const token = "__PIRM_BRIDGE_TOKEN__";
  // Taken before any page script runs, so that none can read the token on its way out.
  const { stringify, parse } = JSON;
  // Taken now, so that later page code cannot put another handler in its place.
  const handler = window.webkit.messageHandlers.pirm;
  const post = handler.postMessage.bind(handler);
  const callbacks = new Map();
  let nextCallback = 1;

  const internals = Object.freeze({
    invoke(key, args = {}) {
      return post(stringify({ token, key, args })).then((text) => {
        const answer = parse(text);
        if (Object.prototype.hasOwnProperty.call(answer, "error")) {
          throw answer.error;
        }
        return answer.ok;
      });
    },
    registerCallback(fn) {
      const id = nextCallback++;
      callbacks.set(id, fn);
      return id;
    },
    unregisterCallback(id) {
      callbacks.delete(id);
    },
    dispatch(id, message) {
      const fn = callbacks.get(id);
      if (fn) {
        fn(message);
      }
    },
  });

  Object.defineProperty(window, "__PIRM_INTERNALS__", {
    value: internals,
    enumerable: false,
    writable: false,
    configurable: false,
  });
})();
