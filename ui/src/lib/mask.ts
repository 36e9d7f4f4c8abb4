// What a hidden value looks like where it is shown as text (the change list,
// search results): a fixed run of dots, so neither the value nor its length
// shows. An empty value stays empty.
export const MASK = "••••••";

export function maskValue(value: string, masked: boolean): string {
  return masked && value !== "" ? MASK : value;
}
