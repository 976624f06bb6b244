// Hands the page the Google settings the program was built with. The host puts their JSON record
// in place of __PIRM_GOOGLE_SETTINGS__.
Object.defineProperty(window, "__PIRM_GOOGLE__", {
  value: Object.freeze(__PIRM_GOOGLE_SETTINGS__),
  enumerable: false,
  writable: false,
  configurable: false,
});
