/** Stands for a page whose own module is not part of the program yet: an empty main area. */
function BlankPage() {
  return null;
}

export const component = BlankPage;
