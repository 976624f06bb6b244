import { configure } from "@testing-library/react";

// Every rendering test shares the machine with builds and the other suites, and pages and dialogs
// load their modules on first use: a wait for what appears gets more than the library's one
// second. A test that passes does not wait any longer for it.
configure({ asyncUtilTimeout: 10_000 });
