export { domLayout } from "motion/react";
