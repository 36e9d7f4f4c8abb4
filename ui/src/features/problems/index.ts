// What the page composes of this feature: the Problems tab.

export { ProblemsTab } from "@/features/problems/ProblemsTab";
