// What other features may use of this one. The question dialog stays out:
// it is loaded on its own when first needed (LazyQuestionDialog).

export { DiskChangeBanner } from "@/features/leaveGuard/DiskChangeBanner";
