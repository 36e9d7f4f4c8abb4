import { describe, expect, test } from "vitest";
import { formatModifiedAt, formatSize } from "@/lib/fileFormat";

// Intl puts a no-break or narrow no-break space in some of these.
const plain = (text: string) => text.replace(/\s/g, " ");

describe("file sizes", () => {
  test.each([
    [0, "en", "0 B"],
    [312, "en", "312 B"],
    [312, "de", "312 B"],
    [312, "pt-BR", "312 B"],
    [312, "ja", "312 B"],
    [999, "es", "999 B"],
    [1000, "en", "1 kB"],
    [1536, "en", "1.5 kB"],
    [1536, "de", "1,5 kB"],
    [9960, "en", "10 kB"],
    [12_345, "es", "12 kB"],
    [999_499, "en", "999 kB"],
    [999_500, "en", "1 MB"],
    [2_500_000, "pt-BR", "2,5 MB"],
    [3_000_000_000, "en", "3 GB"],
  ])("%d bytes in %s read %j", (bytes, language, text) => {
    expect(plain(formatSize(bytes, language))).toBe(text);
  });
});

describe("file times", () => {
  test.each([
    ["en", "Mar 5, 2024, 2:07 PM"],
    ["de", "05.03.2024, 14:07"],
    ["ja", "2024/03/05 14:07"],
  ])("%s writes the local date and time its own way", (language, text) => {
    expect(plain(formatModifiedAt(new Date(2024, 2, 5, 14, 7).getTime(), language))).toBe(text);
  });
});
