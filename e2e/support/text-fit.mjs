// How a text shown in a box of fixed width lays out in the window: where its visible part
// stands, whether it is cut with an ellipsis, and whether its whole is reachable by its title.
import assert from "node:assert/strict";
import { waitFor } from "./harness.mjs";
import { find } from "./window-ui.mjs";

const LIMIT = 15_000;

/**
 * The element at `path` and the text it shows: `box` is the element's box; `shown` the box of
 * the text's visible part (each line cut to the boxes of the ancestors that clip what overflows
 * them), or null when none of it is visible; `whole` whether no part of the text is clipped;
 * `oneLine` whether its visible parts share one line; `cut` whether an element inside ends the
 * text with an ellipsis because the text is wider; `titles` the title attributes of the element
 * and of what it holds; `outerBox` the box of the element at `outer`, measured with it. Boxes
 * are [left, top, right, bottom] in the window's pixels.
 */
async function textFit(page, path, outer = path) {
  await find(page, path);
  return page.run((path, outer) => {
    const at = (path) => document.evaluate(path, document, null, XPathResult.FIRST_ORDERED_NODE_TYPE, null).singleNodeValue;
    const element = at(path);
    const edges = (rect) => [rect.left, rect.top, rect.right, rect.bottom];
    const clipsOf = (node) => {
      const clips = [];
      for (let at = node.parentElement; at !== null && at !== document.documentElement; at = at.parentElement) {
        if (getComputedStyle(at).overflowX !== "visible") clips.push(edges(at.getBoundingClientRect()));
      }
      return clips;
    };
    const visible = [];
    let whole = true;
    const walker = document.createTreeWalker(element, NodeFilter.SHOW_TEXT);
    for (let node = walker.nextNode(); node !== null; node = walker.nextNode()) {
      const range = document.createRange();
      range.selectNodeContents(node);
      const clips = clipsOf(node);
      for (const rect of range.getClientRects()) {
        if (rect.width === 0) continue;
        const [left, top, right, bottom] = clips.reduce(
          ([left, top, right, bottom], [l, t, r, b]) => [
            Math.max(left, l),
            Math.max(top, t),
            Math.min(right, r),
            Math.min(bottom, b),
          ],
          edges(rect),
        );
        if (right - left < rect.width - 1 || bottom - top < rect.height - 1) whole = false;
        if (right > left && bottom > top) visible.push([left, top, right, bottom]);
      }
    }
    const shown = visible.length === 0
      ? null
      : visible.reduce((a, b) => [Math.min(a[0], b[0]), Math.min(a[1], b[1]), Math.max(a[2], b[2]), Math.max(a[3], b[3])]);
    const [first] = visible;
    const oneLine = visible.every(([, top, , bottom]) => top < first[3] && bottom > first[1]);
    const inside = [element, ...element.querySelectorAll("*")];
    const cut = inside.some((each) => {
      const style = getComputedStyle(each);
      return style.textOverflow === "ellipsis" && style.overflowX !== "visible" && each.scrollWidth > each.clientWidth;
    });
    return {
      box: edges(element.getBoundingClientRect()),
      shown,
      whole,
      oneLine,
      cut,
      titles: inside.filter((each) => each.hasAttribute("title")).map((each) => each.title),
      outerBox: edges(at(outer).getBoundingClientRect()),
      window: [0, 0, innerWidth, innerHeight],
    };
  }, path, outer);
}

/**
 * The text fit once the layout holds still: a list is placed after it shows, and moved again
 * when it does not fit where it first stood, so two looks in a row must agree.
 */
async function steadyFit(page, path, outer) {
  let last = "";
  let fit;
  await waitFor(
    async () => {
      fit = await textFit(page, path, outer);
      const seen = JSON.stringify(fit);
      const steady = seen === last;
      last = seen;
      return steady;
    },
    LIMIT,
    `${path} to hold still`,
  );
  return fit;
}

/** Whether the box `inner` lies within `outer`, give or take a pixel of rounding. */
const within = (inner, outer) =>
  inner[0] >= outer[0] - 1 && inner[1] >= outer[1] - 1 && inner[2] <= outer[2] + 1 && inner[3] <= outer[3] + 1;

/**
 * The element at `path` shows `name` inside its own box and inside the window, and inside the
 * box at the path `outer` when given (the sidebar, a menu, a dialog). In one line, the name is
 * whole or cut with an ellipsis and whole in a title; with `wraps`, it takes the lines it needs
 * and shows whole.
 */
export async function assertFits(page, path, name, { outer, wraps = false } = {}) {
  const fit = await steadyFit(page, path, outer);
  const what = `${JSON.stringify(name)} at ${path}: ${JSON.stringify(fit)}`;
  assert.ok(fit.shown !== null, `some of ${what} is visible`);
  assert.ok(within(fit.shown, fit.box), `the text stays inside its box: ${what}`);
  assert.ok(within(fit.box, fit.window), `the box stays inside the window: ${what}`);
  if (outer) assert.ok(within(fit.box, fit.outerBox), `the box stays inside ${outer}: ${what}`);
  if (wraps) {
    assert.ok(fit.whole, `the text shows whole: ${what}`);
    return;
  }
  assert.ok(fit.oneLine, `the text takes one line: ${what}`);
  if (fit.cut || !fit.whole) {
    assert.ok(fit.cut, `the text is cut with an ellipsis: ${what}`);
    assert.ok(fit.titles.includes(name), `the whole name is its title: ${what}`);
  }
}
