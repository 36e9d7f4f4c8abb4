// What a variable row shows of where the code reads the variable: drawn by
// the usages feature, handed to the rows through the page's composition so
// that the table does not import another feature.

import { createContext, useContext, type ReactNode } from "react";

export type UsageSlot = (name: string) => ReactNode;

export const UsageSlotContext = createContext<UsageSlot | null>(null);

export function useUsageSlot(): UsageSlot | null {
  return useContext(UsageSlotContext);
}
