// The index of every env file of a scan: for each file, the assignments its
// project's loader reads from it (key, line, value), kept compactly so that
// thousands of files cost about what their text does, and updated one file
// at a time when a file is saved, changed on disk or read under another
// loader. search.ts answers queries on it.
//
// Per file, the assignments are one typed array (key id, line and flags,
// end of value) and the values are one string with end offsets: a search runs one
// indexOf per file over the lower-cased values instead of one call per
// value, and no object per assignment stays alive.

import { exampleFileOf, isExampleFile } from "@/lib/exampleFile";
import { joinLines } from "@/lib/lineModel";
import { READERS, type LoaderId } from "@/lib/reading/reading";
import type { AppError, EnvDocument, EnvFileRef, EnvFileText, EnvReadEntry, ProjectGroup } from "@/lib/types";

/** Not read yet, read, or refused by the host or unreadable. */
export type FileStatus = "pending" | "read" | "failed";

/** A later assignment of the same key in the file is the one loaders use. */
export const OVERRIDDEN = 1;
/** The loader replaces part of the value (a reference, a command) when it loads it. */
export const EXPANDS = 2;

export interface IndexedProject {
  id: string;
  name: string;
  rootPath: string;
  loader: LoaderId;
  /** Its files' paths in the scan's order. */
  paths: string[];
}

export interface IndexedFile {
  /** The scan's record, replaced by the document's when the file is read. */
  ref: EnvFileRef;
  projectId: string;
  /** The loader its assignments were read with (the project's, unless a read is pending). */
  loader: LoaderId;
  /** The path of its example file in the same folder, or null. */
  example: string | null;
  status: FileStatus;
  error: AppError | null;
  /** Failed because the host reads it only on its own: too large to be read with the others. */
  notReadWithOthers: boolean;
  contentHash: string | null;
  /** The loader refuses the whole file (loads none of it). */
  refused: boolean;
  /** How many assignments. */
  count: number;
  /**
   * Three runs of `count` numbers, one typed array per file (each array
   * costs an object and a buffer): the key ids from 0, then from `count` the
   * line that holds each key (index into the document's lines) shifted left
   * by 2 with the flags (OVERRIDDEN, EXPANDS) below, then from `2 * count`
   * the end of each value in `values`.
   */
  data: Uint32Array;
  /** Every value, as the loader reads it, joined; value i ends at data[2 * count + i]. */
  values: string;
  /** `values` lower-cased; value i ends as in `values` unless lowering changed a length (then at loweredEnds[i]). */
  lowered: string;
  loweredEnds: Uint32Array | null;
}

const NO_DATA = new Uint32Array(0);
const FLAG_BITS = 2;
const FLAG_MASK = (1 << FLAG_BITS) - 1;

/** The key id of assignment `i` of `file`. */
export function keyIdAt(file: IndexedFile, i: number): number {
  return file.data[i]!;
}

/** The line that holds the key of assignment `i` of `file`. */
export function keyLineAt(file: IndexedFile, i: number): number {
  return file.data[file.count + i]! >>> FLAG_BITS;
}

/** OVERRIDDEN and EXPANDS of assignment `i` of `file`. */
export function flagsAt(file: IndexedFile, i: number): number {
  return file.data[file.count + i]! & FLAG_MASK;
}

/** Where the value of assignment `i` of `file` ends in `file.values`. */
export function valueEndAt(file: IndexedFile, i: number): number {
  return file.data[2 * file.count + i]!;
}

/** The value of assignment `i` of `file`. */
export function valueAt(file: IndexedFile, i: number): string {
  return file.values.slice(i === 0 ? 0 : valueEndAt(file, i - 1), valueEndAt(file, i));
}

/** One assignment of a file, as the index holds it (the reading's own assignments carry offsets instead). */
export interface IndexedAssignment {
  key: string;
  line: number;
  value: string;
  overridden: boolean;
  expands: boolean;
}

export class SearchIndex {
  /** Projects in the scan's order. */
  projects: IndexedProject[] = [];
  readonly files = new Map<string, IndexedFile>();
  /** Every key seen, by id; ids are never reused, so a key dropped from every file stays (unmatched). */
  readonly keys: string[] = [];
  /** Where key id i starts in loweredKeyText(). */
  readonly loweredKeyStarts: number[] = [];
  private keyText = "";
  private keyTextLength = 0;
  /** Lower-cased keys added since keyText was last joined. */
  private newKeyText: string[] = [];
  private readonly keyIds = new Map<string, number>();
  /** Keys of its example that a file lacks, by file path; dropped when either file changes. */
  private readonly missingCache = new Map<string, Uint32Array>();
  /** Raised by every change, so a view can tell that its results are stale. */
  version = 0;
  /** While a file is read: by key id, 1 + the index of its last assignment so far (0: none); all 0 between reads. */
  private lastSeen = new Uint32Array(1024);
  /** `projects` by id, made again whenever `projects` is another list. */
  private projectsById: { of: readonly IndexedProject[]; byId: Map<string, IndexedProject> } | null = null;

  /**
   * Takes the projects and files of a scan, each project read with
   * `loaderOf(group)`. Files no longer listed are dropped; a file still
   * listed keeps its assignments when the scan describes it as it was read
   * (same size and time) under the same loader. Answers the paths to read
   * (new, changed, failed before, or to be read under another loader), in
   * the scan's order.
   */
  syncScan(groups: readonly ProjectGroup[], loaderOf: (group: ProjectGroup) => LoaderId): string[] {
    const toRead: string[] = [];
    const listed = new Set<string>();
    const changed = new Set<string>();
    this.projects = groups.map((group) => {
      const loader = loaderOf(group);
      for (const ref of group.envFiles) {
        const path = ref.absolutePath;
        listed.add(path);
        const example = exampleFileOf(ref, group.envFiles)?.absolutePath ?? null;
        const known = this.files.get(path);
        const same =
          known !== undefined &&
          known.status === "read" &&
          known.loader === loader &&
          known.ref.size === ref.size &&
          known.ref.modifiedAt === ref.modifiedAt;
        if (known && same) {
          known.projectId = group.id;
          if (known.example !== example) this.forgetMissing(path);
          known.example = example;
        } else {
          this.files.set(path, pendingFile(ref, group.id, loader, example));
          changed.add(path);
          toRead.push(path);
        }
      }
      return { id: group.id, name: group.name, rootPath: group.rootPath, loader, paths: group.envFiles.map((f) => f.absolutePath) };
    });
    for (const path of [...this.files.keys()]) {
      if (!listed.has(path)) {
        this.files.delete(path);
        this.missingCache.delete(path);
      }
    }
    this.forgetMissingOf(changed);
    this.version++;
    return toRead;
  }

  /**
   * The answers of a read of many files; a path the index does not list is
   * passed over, and so is a file left for a later call (it stays as it was).
   */
  applyEntries(entries: readonly EnvReadEntry[]): void {
    const changed = new Set<string>();
    for (const entry of entries) {
      const known = this.files.get(entry.path);
      if (!known) continue;
      if ("error" in entry && entry.notRead === "later") continue;
      const file = "error" in entry ? failedFile(known, entry.error, entry.notRead === "alone") : this.readFile(known, entry);
      this.files.set(entry.path, file);
      changed.add(entry.path);
    }
    // Once for the whole answer: file by file, each example read would walk every file.
    this.forgetMissingOf(changed);
    this.loweredKeyText();
    this.version++;
  }

  /**
   * `path` now holds `document` (read again, or just saved: the saved lines
   * and their hash). Only this file is read; the rest stays as it is.
   */
  applyDocument(path: string, document: EnvDocument): void {
    const known = this.files.get(path);
    if (!known) return;
    this.files.set(path, this.readFile(known, textRead(document)));
    this.forgetMissingAround(path, known.example);
    this.version++;
  }

  /** `path` could not be read: it keeps its place with the error and no assignments. */
  applyError(path: string, error: AppError): void {
    const known = this.files.get(path);
    if (!known) return;
    this.files.set(path, failedFile(known, error));
    this.forgetMissingAround(path, known.example);
    this.version++;
  }

  /** The file's assignments in file order (empty unless it was read). */
  assignments(path: string): IndexedAssignment[] {
    const file = this.files.get(path);
    if (!file) return [];
    const out: IndexedAssignment[] = [];
    for (let i = 0; i < file.count; i++) out.push(this.assignment(file, i));
    return out;
  }

  assignment(file: IndexedFile, i: number): IndexedAssignment {
    const flags = flagsAt(file, i);
    return {
      key: this.keys[keyIdAt(file, i)]!,
      line: keyLineAt(file, i),
      value: valueAt(file, i),
      overridden: (flags & OVERRIDDEN) !== 0,
      expands: (flags & EXPANDS) !== 0,
    };
  }

  /**
   * Every key lower-cased, each after a line feed (which no key holds), in
   * id order: one string searched once per query rather than one per key.
   */
  loweredKeyText(): string {
    if (this.newKeyText.length > 0) {
      // Joined at once into one flat string: appending key by key would
      // leave a chain of pieces that costs more than the text.
      this.keyText = [this.keyText, ...this.newKeyText].join("");
      this.newKeyText = [];
    }
    return this.keyText;
  }

  /** The id of `key`, or -1 when no file ever set it. */
  keyId(key: string): number {
    return this.keyIds.get(key) ?? -1;
  }

  /**
   * Keys of its example file (in the example's order) that the read file
   * at `path` lacks, as its loader reads both; null when it has no example
   * or either file is not read.
   */
  missingKeys(path: string): { example: EnvFileRef; keys: string[] } | null {
    const missing = this.missingIds(path);
    if (!missing) return null;
    const example = this.files.get(this.files.get(path)!.example!)!;
    return { example: example.ref, keys: [...missing].map((id) => this.keys[id]!) };
  }

  /** missingKeys as key ids, remembered until either file changes. */
  missingIds(path: string): Uint32Array | null {
    const file = this.files.get(path);
    if (!file || file.example === null || file.status !== "read") return null;
    const example = this.files.get(file.example);
    if (!example || example.status !== "read") return null;
    let missing = this.missingCache.get(path);
    if (!missing) {
      const own = new Set(file.data.subarray(0, file.count));
      const seen = new Set<number>();
      const ids: number[] = [];
      for (const id of example.data.subarray(0, example.count)) {
        if (own.has(id) || seen.has(id)) continue;
        seen.add(id);
        ids.push(id);
      }
      missing = Uint32Array.from(ids);
      this.missingCache.set(path, missing);
    }
    return missing;
  }

  /**
   * The file's assignments as its project's loader reads `read.text` (the
   * lines' text): the loader's own parse, placed on the lines as readText
   * places them, without the rest of a reading (each line's kind, the
   * problems), which the index never uses.
   */
  private readFile(known: IndexedFile, read: EnvFileText): IndexedFile {
    const loader = this.project(known.projectId)?.loader ?? known.loader;
    const text = read.text;
    const parse = READERS[loader].read(text);
    const assignments = parse.assignments;
    const count = assignments.length;
    const data = new Uint32Array(3 * count);
    const values: string[] = new Array<string>(count);
    // The line of each key: the line feeds before it, counted on from the
    // last key's (the loaders answer in file order; one out of order counts
    // again from the start).
    let line = 0;
    let lineStart = 0;
    let nextFeed = text.indexOf("\n");
    let end = 0;
    for (let i = 0; i < count; i++) {
      const assignment = assignments[i]!;
      const id = this.intern(assignment.key);
      // lastSeen[id] - 1: the key's assignment before this one in the file, if any.
      const earlier = this.lastSeen[id]!;
      if (earlier !== 0) data[count + earlier - 1]! |= OVERRIDDEN;
      this.lastSeen[id] = i + 1;
      data[i] = id;
      const keyStart = assignment.keyStart;
      if (keyStart < lineStart) {
        line = 0;
        lineStart = 0;
        nextFeed = text.indexOf("\n");
      }
      while (nextFeed !== -1 && nextFeed < keyStart) {
        line++;
        lineStart = nextFeed + 1;
        nextFeed = text.indexOf("\n", lineStart);
      }
      data[count + i] = (line << FLAG_BITS) | (assignment.expands ? EXPANDS : 0);
      values[i] = assignment.value;
      end += assignment.value.length;
      data[2 * count + i] = end;
    }
    for (let i = 0; i < count; i++) this.lastSeen[data[i]!] = 0;
    // join copies the characters: the values stop holding on to the text
    // they were cut from.
    const joined = values.join("");
    const lowered = joined.toLowerCase();
    let loweredEnds: Uint32Array | null = null;
    // Only a few characters lower-case to more than one (U+0130 to "i̇").
    if (lowered.length !== joined.length) {
      loweredEnds = new Uint32Array(count);
      let at = 0;
      for (let i = 0; i < count; i++) loweredEnds[i] = at += values[i]!.toLowerCase().length;
    }
    // The scan's record while the read agrees with it: the page holds it already.
    const ref = sameFile(known.ref, read.file) ? known.ref : read.file;
    return {
      ref,
      projectId: known.projectId,
      loader,
      example: known.example,
      status: "read",
      error: null,
      notReadWithOthers: false,
      contentHash: read.contentHash,
      // readText's `rejected`: the problems it adds itself are never fatal.
      refused: parse.problems.some((problem) => problem.fatal),
      count,
      data,
      values: joined,
      lowered,
      loweredEnds,
    };
  }

  private intern(key: string): number {
    let id = this.keyIds.get(key);
    if (id === undefined) {
      // A copy of its own (the JSON reader makes fresh strings): a key cut
      // from a file's text would otherwise keep that whole text alive.
      const own = JSON.parse(JSON.stringify(key)) as string;
      id = this.keys.length;
      this.keys.push(own);
      const lowered = `\n${own.toLowerCase()}`;
      this.newKeyText.push(lowered);
      this.loweredKeyStarts.push(this.keyTextLength + 1);
      this.keyTextLength += lowered.length;
      this.keyIds.set(own, id);
      if (id >= this.lastSeen.length) {
        const grown = new Uint32Array(2 * this.lastSeen.length);
        grown.set(this.lastSeen);
        this.lastSeen = grown;
      }
    }
    return id;
  }

  private project(id: string): IndexedProject | undefined {
    if (this.projectsById?.of !== this.projects) {
      this.projectsById = { of: this.projects, byId: new Map(this.projects.map((project) => [project.id, project])) };
    }
    return this.projectsById.byId.get(id);
  }

  private forgetMissing(path: string): void {
    this.missingCache.delete(path);
  }

  /** forgetMissingAround for many files at once: one walk over the files. */
  private forgetMissingOf(changed: ReadonlySet<string>): void {
    if (changed.size === 0) return;
    for (const [path, file] of this.files) {
      if (changed.has(path) || (file.example !== null && changed.has(file.example))) this.missingCache.delete(path);
    }
  }

  /** `path` changed: what it lacks, and, for an example file, what each file of its folder lacks. */
  private forgetMissingAround(path: string, example: string | null): void {
    this.missingCache.delete(path);
    if (example !== null || !isExampleFile(this.files.get(path)?.ref.fileName ?? "")) return;
    for (const [other, file] of this.files) if (file.example === path) this.missingCache.delete(other);
  }
}

function failedFile(known: IndexedFile, error: AppError, notReadWithOthers = false): IndexedFile {
  return {
    ...pendingFile(known.ref, known.projectId, known.loader, known.example),
    status: "failed",
    error,
    notReadWithOthers,
  };
}

function pendingFile(ref: EnvFileRef, projectId: string, loader: LoaderId, example: string | null): IndexedFile {
  return {
    ref,
    projectId,
    loader,
    example,
    status: "pending",
    error: null,
    notReadWithOthers: false,
    contentHash: null,
    refused: false,
    count: 0,
    data: NO_DATA,
    values: "",
    lowered: "",
    loweredEnds: null,
  };
}

function textRead(document: EnvDocument): EnvFileText {
  return { file: document.file, text: joinLines(document.lines), contentHash: document.contentHash };
}


function sameFile(a: EnvFileRef, b: EnvFileRef): boolean {
  return (
    a.id === b.id &&
    a.absolutePath === b.absolutePath &&
    a.fileName === b.fileName &&
    a.folderPath === b.folderPath &&
    a.size === b.size &&
    a.modifiedAt === b.modifiedAt
  );
}

/** An index of `groups` filled with the answers of one read of their files. */
export function buildIndex(
  groups: readonly ProjectGroup[],
  entries: readonly EnvReadEntry[],
  loaderOf: (group: ProjectGroup) => LoaderId,
): SearchIndex {
  const index = new SearchIndex();
  index.syncScan(groups, loaderOf);
  index.applyEntries(entries);
  return index;
}
