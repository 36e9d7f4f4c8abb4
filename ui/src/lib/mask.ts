// What a hidden value looks like wherever it is shown (the table, the raw
// text, the change list, search results, History): a fixed run of eight
// dots, so neither the value nor its length shows. An empty value stays empty.
export const MASK = "••••••••";

export function maskValue(value: string, masked: boolean): string {
  return masked && value !== "" ? MASK : value;
}
