/**
 * The room, in pixels, that a pop-over, menu or tooltip keeps from the window's edges when it
 * flips, shifts or shrinks to stay inside the window (the select list keeps the same by itself).
 */
export const COLLISION_PADDING = 10;
