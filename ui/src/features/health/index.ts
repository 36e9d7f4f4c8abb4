// What other features may use of this one: the views of the open file's
// health (git's view of it, its example, the project's other files, copies
// left by interrupted saves).

export { CompareTab } from "@/features/health/CompareTab";
export { ExampleComparison } from "@/features/health/ExampleComparison";
export { GitBadge, TrackedFileBanner } from "@/features/health/GitNotices";
export { LeftoverTempsNotice } from "@/features/health/LeftoverTemps";
