// The host adds the opener's click script to every page; here it runs in a test page.
import { afterEach, beforeAll, describe, expect, it, vi } from "vitest";
import script from "../../host/services/opener/opener_click.js?raw";

const invoke = vi.fn(() => Promise.resolve(null));

beforeAll(() => {
  Object.defineProperty(window, "__PIRM_INTERNALS__", { value: { invoke } });
  // eslint-disable-next-line @typescript-eslint/no-implied-eval, @typescript-eslint/no-unsafe-call -- the script is page code; it runs here as the host runs it in a page
  new Function(script)();
  // Registered after the script, so it sees each click first; the test page never navigates.
  window.addEventListener("click", (e) => e.preventDefault());
});

afterEach(() => {
  document.body.replaceChildren();
  invoke.mockClear();
});

interface ClickCase {
  name: string;
  href?: string;
  target?: string;
  click?: MouseEventInit;
  onInner?: boolean;
  pagePrevents?: boolean;
  opens: boolean;
}

const external = "https://example.com/help?x=1";

const cases: ClickCase[] = [
  {
    name: "Ctrl-click on a link to another site",
    href: external,
    click: { ctrlKey: true },
    opens: true,
  },
  {
    name: "Shift-click",
    href: external,
    click: { shiftKey: true },
    opens: true,
  },
  {
    name: "plain click on a _blank link",
    href: external,
    target: "_blank",
    opens: true,
  },
  {
    name: "click on an element inside the link",
    href: external,
    click: { ctrlKey: true },
    onInner: true,
    opens: true,
  },
  {
    name: "mail address",
    href: "mailto:someone@example.com",
    click: { ctrlKey: true },
    opens: true,
  },
  {
    name: "phone number",
    href: "tel:+3612345678",
    target: "_blank",
    opens: true,
  },
  {
    name: "http address",
    href: "http://example.com/",
    target: "_blank",
    opens: true,
  },
  {
    name: "plain click on a link without a target",
    href: external,
    opens: false,
  },
  {
    name: "Meta held",
    href: external,
    click: { ctrlKey: true, metaKey: true },
    opens: false,
  },
  {
    name: "Alt held",
    href: external,
    target: "_blank",
    click: { altKey: true },
    opens: false,
  },
  {
    name: "another button",
    href: external,
    target: "_blank",
    click: { button: 1 },
    opens: false,
  },
  {
    name: "the page handled the click",
    href: external,
    target: "_blank",
    pagePrevents: true,
    opens: false,
  },
  {
    name: "a link of the page's own origin",
    href: "/settings",
    click: { ctrlKey: true },
    opens: false,
  },
  {
    name: "another protocol",
    href: "ftp://example.com/f",
    click: { ctrlKey: true },
    opens: false,
  },
  {
    name: "a file address",
    href: "file:///etc/passwd",
    target: "_blank",
    opens: false,
  },
  {
    name: "an anchor without an address",
    click: { ctrlKey: true },
    opens: false,
  },
];

describe("the opener's click script", () => {
  it.each(cases)(
    "$name",
    ({ href, target, click, onInner, pagePrevents, opens }) => {
      const anchor = document.createElement("a");
      if (href !== undefined) anchor.setAttribute("href", href);
      if (target !== undefined) anchor.target = target;
      const inner = document.createElement("span");
      anchor.append(inner);
      document.body.append(anchor);
      if (pagePrevents)
        anchor.addEventListener("click", (e) => e.preventDefault());

      const event = new MouseEvent("click", {
        bubbles: true,
        cancelable: true,
        button: 0,
        ...click,
      });
      (onInner ? inner : anchor).dispatchEvent(event);

      if (opens) {
        expect(invoke).toHaveBeenCalledExactlyOnceWith(
          "plugin:opener|open_url",
          { url: anchor.href },
        );
        expect(event.defaultPrevented).toBe(true);
      } else {
        expect(invoke).not.toHaveBeenCalled();
      }
    },
  );
});
