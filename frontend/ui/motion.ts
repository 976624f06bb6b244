// The few animations the window plays, run by the web view's own animation engine.

/** The timing of an animation: its length in milliseconds and its CSS easing. */
export type Timing = Pick<KeyframeAnimationOptions, "duration" | "easing">;

/** A box moving to a new place and size. */
export const moveTiming: Timing = {
  duration: 450,
  easing: "cubic-bezier(0.4, 0, 0.1, 1)",
};

/** An element fading in or out. */
export const fadeTiming: Timing = {
  duration: 300,
  easing: "cubic-bezier(0.25, 0.1, 0.35, 1)",
};

/** Calls `done` when the animation has run to its end, not when it is cancelled. */
export function whenFinished(animation: Animation, done: () => void) {
  animation.finished.then(done, () => {});
}
