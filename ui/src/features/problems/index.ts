// What other features may use of this one: the Problems tab, the open file's
// problems, and the sentence that tells one of them.

export { ProblemsTab } from "@/features/problems/ProblemsTab";
export { problemSentence } from "@/features/problems/problemText";
export { useOpenProblems } from "@/features/problems/useProblems";
