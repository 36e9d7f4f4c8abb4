// What the page composes of this feature: the History button of the editor's header.
export { HistoryButton } from "@/features/history/HistoryButton";
