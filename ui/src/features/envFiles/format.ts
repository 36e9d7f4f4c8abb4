/** Size in whole kilobytes, halves rounded up: 511 B → "0 KB", 512 B → "1 KB". */
export function formatSizeKb(bytes: number): string {
  return `${Math.round(bytes / 1024)} KB`;
}

/** Local date and time in the web view's own locale (not the interface language). */
export function formatModifiedAt(ms: number): string {
  return new Date(ms).toLocaleString();
}
