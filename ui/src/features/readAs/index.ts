// What other features may use of this one.

export { ReadAsSelect } from "@/features/readAs/ReadAsSelect";
