// The readings the page keeps for reuse, in one place. After a keystroke the
// raw editor, the table, the checks and the problems list each ask how one
// or every loader reads the new lines: each reading is made once, and an
// edit reads again only the lines it changed.
//
// Fed by reading.ts, with every reading it makes (readWholeText, readLines,
// readAfterEdit), and by the writer through rememberReading: it knows the
// reading of the lines it writes, so the views do not read them again.
// Nothing clears them by hand: what is kept for a list of lines or for a
// reading goes with that list or reading (weak maps); of the texts read,
// each loader keeps its last two, and of the lists of lines, its last one.

import type { FileReading, LoaderId } from "@/lib/reading/types";

/** Two: the raw editor's text and the lines' text may differ in blanks. */
const TEXTS_KEPT = 2;

class Readings {
  /** Each loader's last whole texts read, newest first. */
  private readonly byText: Partial<Record<LoaderId, FileReading[]>> = {};
  /**
   * Each list of lines' reading per loader. The lines of an edit are a new
   * list, so the list's identity says when to read again.
   */
  private readonly byLines = new WeakMap<readonly string[], Partial<Record<LoaderId, FileReading>>>();
  /** The text of a list of lines, joined once: every loader's reading starts from it. */
  private readonly texts = new WeakMap<readonly string[], string>();
  /**
   * The last lines each loader read. An edit keeps the records of the lines
   * it did not touch, so comparing the two lists record by record finds the
   * lines it changed.
   */
  private readonly lastLines: Partial<Record<LoaderId, { lines: readonly string[]; reading: FileReading }>> = {};
  /** The key-to-value map of a reading. */
  private readonly values = new WeakMap<FileReading, ReadonlyMap<string, string>>();

  /** The reading of `text` by `loader`, if it is one of the last read. */
  ofText(text: string, loader: LoaderId): FileReading | undefined {
    return this.byText[loader]?.find((reading) => reading.text === text);
  }

  /** Keeps `reading` as the newest of its loader's texts; answers it. */
  keepText(reading: FileReading): FileReading {
    const kept = this.byText[reading.loader] ?? [];
    this.byText[reading.loader] = [reading, ...kept.filter((other) => other.text !== reading.text)].slice(0, TEXTS_KEPT);
    return reading;
  }

  ofLines(lines: readonly string[], loader: LoaderId): FileReading | undefined {
    return this.byLines.get(lines)?.[loader];
  }

  /** Keeps `reading` as the reading of `lines`. */
  keepLines(lines: readonly string[], reading: FileReading): void {
    let byLoader = this.byLines.get(lines);
    if (!byLoader) this.byLines.set(lines, (byLoader = {}));
    byLoader[reading.loader] = reading;
  }

  /** keepLines, for lines its loader read (not ones the writer handed over): the next lines are compared with these. */
  keepLinesRead(lines: readonly string[], reading: FileReading): void {
    this.keepLines(lines, reading);
    this.lastLines[reading.loader] = { lines, reading };
  }

  /** The lines `loader` last read itself, with their reading. */
  lastLinesRead(loader: LoaderId): { lines: readonly string[]; reading: FileReading } | undefined {
    return this.lastLines[loader];
  }

  /** The text of `lines`, made once per list. */
  textOf(lines: readonly string[], join: (lines: readonly string[]) => string): string {
    let text = this.texts.get(lines);
    if (text === undefined) this.texts.set(lines, (text = join(lines)));
    return text;
  }

  /** The value map of `reading`, made once per reading. */
  valuesOf(reading: FileReading, build: (reading: FileReading) => ReadonlyMap<string, string>): ReadonlyMap<string, string> {
    let map = this.values.get(reading);
    if (!map) this.values.set(reading, (map = build(reading)));
    return map;
  }
}

/** The page's one store of readings. */
export const readings = new Readings();
