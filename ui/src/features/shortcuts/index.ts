export { Shortcuts } from "@/features/shortcuts/Shortcuts";
