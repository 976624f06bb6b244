// How a text shown in a box of fixed width lays out in the window: where its visible part
// stands, whether it is cut with an ellipsis, and whether its whole is reachable by its title.
import assert from "node:assert/strict";
import { find } from "./window-ui.mjs";

/**
 * The element at `path` and the text it shows: `box` is the element's box, `shown` the box of
 * the text's visible part (each line cut to the boxes of the ancestors that clip what overflows
 * them) or null when none of it is visible, `cut` whether an element inside it ends the text
 * with an ellipsis because the text is wider, and `titles` the title attributes of the element
 * and of what it holds. Boxes are [left, top, right, bottom] in the window's pixels.
 */
export async function textFit(page, path) {
  await find(page, path);
  return page.run((path) => {
    const element = document.evaluate(path, document, null, XPathResult.FIRST_ORDERED_NODE_TYPE, null).singleNodeValue;
    const edges = (rect) => [rect.left, rect.top, rect.right, rect.bottom];
    const clipped = (node) => {
      const clips = [];
      for (let at = node.parentElement; at !== null && at !== document.documentElement; at = at.parentElement) {
        if (getComputedStyle(at).overflowX !== "visible") clips.push(edges(at.getBoundingClientRect()));
      }
      return clips;
    };
    let shown = null;
    const walker = document.createTreeWalker(element, NodeFilter.SHOW_TEXT);
    for (let node = walker.nextNode(); node !== null; node = walker.nextNode()) {
      const range = document.createRange();
      range.selectNodeContents(node);
      const clips = clipped(node);
      for (const rect of range.getClientRects()) {
        let [left, top, right, bottom] = edges(rect);
        for (const [l, t, r, b] of clips) {
          left = Math.max(left, l);
          top = Math.max(top, t);
          right = Math.min(right, r);
          bottom = Math.min(bottom, b);
        }
        if (right <= left || bottom <= top) continue;
        shown = shown === null
          ? [left, top, right, bottom]
          : [Math.min(shown[0], left), Math.min(shown[1], top), Math.max(shown[2], right), Math.max(shown[3], bottom)];
      }
    }
    const inside = [element, ...element.querySelectorAll("*")];
    const cut = inside.some((each) => {
      const style = getComputedStyle(each);
      return style.textOverflow === "ellipsis" && style.overflowX !== "visible" && each.scrollWidth > each.clientWidth;
    });
    return {
      box: edges(element.getBoundingClientRect()),
      shown,
      cut,
      titles: inside.filter((each) => each.hasAttribute("title")).map((each) => each.title),
      window: [0, 0, innerWidth, innerHeight],
    };
  }, path);
}

/** Whether the box `inner` lies within `outer`, give or take a pixel of rounding. */
const within = (inner, outer) =>
  inner[0] >= outer[0] - 1 && inner[1] >= outer[1] - 1 && inner[2] <= outer[2] + 1 && inner[3] <= outer[3] + 1;

/**
 * The element at `path` shows `name` in one line inside its own box and inside the window, cut
 * with an ellipsis when `long`, with the whole name in a title. `outer` is the path of a box the
 * element must keep to as well (the sidebar, a menu, a dialog).
 */
export async function assertFits(page, path, name, { long = true, outer } = {}) {
  const fit = await textFit(page, path);
  const what = `${JSON.stringify(name)} at ${path}: ${JSON.stringify(fit)}`;
  assert.ok(fit.shown !== null, `some of ${what} is visible`);
  assert.ok(within(fit.shown, fit.box), `the text stays inside its box: ${what}`);
  assert.ok(within(fit.box, fit.window), `the box stays inside the window: ${what}`);
  if (outer) {
    const { box } = await textFit(page, outer);
    assert.ok(within(fit.box, box), `the box stays inside ${outer} at ${box}: ${what}`);
  }
  if (long) {
    assert.ok(fit.cut, `the text is cut with an ellipsis: ${what}`);
    assert.ok(fit.titles.includes(name), `the whole name is its title: ${what}`);
  }
  return fit;
}
