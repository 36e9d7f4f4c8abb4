// The size and time of each file in the file list, written as the page's
// language writes numbers, units and dates.

const LARGER_UNITS = ["kilobyte", "megabyte", "gigabyte"] as const;

/**
 * Under 1000 bytes the size in bytes ("312 B"); above, in kB, MB or GB
 * (1000 of the unit below each), with one decimal under 10 ("1.5 kB").
 */
export function formatSize(bytes: number, language: string): string {
  if (bytes < 1000) {
    // Intl spells the short byte unit as a word in several languages ("312
    // byte", "312 Byte", "312 bytes"). "B" set where the language puts kB's
    // symbol keeps its spacing and matches the other sizes of the list.
    return new Intl.NumberFormat(language, { style: "unit", unit: "kilobyte", unitDisplay: "short" })
      .formatToParts(bytes)
      .map((part) => (part.type === "unit" ? "B" : part.value))
      .join("");
  }
  let value = bytes / 1000;
  let unit = 0;
  // 999.5 and up would be written "1,000 kB": the next unit says it shorter.
  while (value >= 999.5 && unit < LARGER_UNITS.length - 1) {
    value /= 1000;
    unit += 1;
  }
  return new Intl.NumberFormat(language, {
    style: "unit",
    unit: LARGER_UNITS[unit],
    unitDisplay: "short",
    maximumFractionDigits: value < 9.95 ? 1 : 0,
  }).format(value);
}

/** Local date and time as the language writes them ("Mar 5, 2024, 2:07 PM"; "05.03.2024, 14:07"). */
export function formatModifiedAt(ms: number, language: string): string {
  return new Intl.DateTimeFormat(language, { dateStyle: "medium", timeStyle: "short" }).format(ms);
}
