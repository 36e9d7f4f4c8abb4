export { UsageLink } from "@/features/usages/UsageLink";
