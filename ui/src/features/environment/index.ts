// What other features may use of this one.

export { EnvironmentTab } from "@/features/environment/EnvironmentTab";
