// The index of every env file of a scan: for each file, the assignments its
// project's loader reads from it (key, line, value), kept compactly so that
// thousands of files cost about what their text does, and updated one file
// at a time when a file is saved, changed on disk or read under another
// loader. search.ts answers queries on it.
//
// Per file, the assignments are parallel typed arrays (key id, line, flags)
// and the values are one string with end offsets: a search runs one
// indexOf per file over the lower-cased values instead of one call per
// value, and no object per assignment stays alive.

import { exampleFileOf, isExampleFile } from "@/lib/exampleFile";
import { lineText } from "@/lib/lineModel";
import { readText, type LoaderId } from "@/lib/reading/reading";
import type { AppError, EnvDocument, EnvFileRef, EnvReadEntry, ProjectGroup } from "@/lib/types";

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
  contentHash: string | null;
  /** The loader refuses the whole file (loads none of it). */
  refused: boolean;
  /** How many assignments: the length of the arrays below. */
  count: number;
  keyIds: Uint32Array;
  /** The line (index into the document's lines) that holds each assignment's key. */
  lines: Uint32Array;
  flags: Uint8Array;
  /** Every value, as the loader reads it, joined; value i ends at valueEnds[i]. */
  values: string;
  valueEnds: Uint32Array;
  /** `values` lower-cased; offsets as valueEnds unless lowering changed a length (then loweredEnds). */
  lowered: string;
  loweredEnds: Uint32Array | null;
}

const NO_INDEXES = new Uint32Array(0);
const NO_FLAGS = new Uint8Array(0);

/** One assignment of a file, as the index holds it. */
export interface Assignment {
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
  readonly loweredKeys: string[] = [];
  private readonly keyIds = new Map<string, number>();
  /** Keys of its example that a file lacks, by file path; dropped when either file changes. */
  private readonly missingCache = new Map<string, Uint32Array>();
  /** Raised by every change, so a view can tell that its results are stale. */
  version = 0;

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
          this.forgetMissingAround(path, example);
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
    this.version++;
    return toRead;
  }

  /**
   * The project is now read with `loader`: its files' assignments are
   * dropped until they are read again. Answers the paths to read.
   */
  setLoader(projectId: string, loader: LoaderId): string[] {
    const project = this.projects.find((candidate) => candidate.id === projectId);
    if (!project || project.loader === loader) return [];
    project.loader = loader;
    for (const path of project.paths) {
      const known = this.files.get(path)!;
      this.files.set(path, pendingFile(known.ref, projectId, loader, known.example));
      this.forgetMissing(path);
    }
    this.version++;
    return [...project.paths];
  }

  /** The answers of a read of many files; a path the index does not list is passed over. */
  applyEntries(entries: readonly EnvReadEntry[]): void {
    for (const entry of entries) {
      if ("document" in entry) this.applyDocument(entry.path, entry.document);
      else this.applyError(entry.path, entry.error);
    }
  }

  /**
   * `path` now holds `document` (read again, or just saved: the saved lines
   * and their hash). Only this file is read; the rest stays as it is.
   */
  applyDocument(path: string, document: EnvDocument): void {
    const known = this.files.get(path);
    if (!known) return;
    const project = this.projects.find((candidate) => candidate.id === known.projectId);
    const loader = project?.loader ?? known.loader;
    this.files.set(path, this.readFile(known, document, loader));
    this.forgetMissingAround(path, known.example);
    this.version++;
  }

  /** `path` could not be read: it keeps its place with the error and no assignments. */
  applyError(path: string, error: AppError): void {
    const known = this.files.get(path);
    if (!known) return;
    this.files.set(path, { ...pendingFile(known.ref, known.projectId, known.loader, known.example), status: "failed", error });
    this.forgetMissingAround(path, known.example);
    this.version++;
  }

  /** The file's assignments in file order (empty unless it was read). */
  assignments(path: string): Assignment[] {
    const file = this.files.get(path);
    if (!file) return [];
    const out: Assignment[] = [];
    for (let i = 0; i < file.count; i++) out.push(this.assignment(file, i));
    return out;
  }

  assignment(file: IndexedFile, i: number): Assignment {
    return {
      key: this.keys[file.keyIds[i]!]!,
      line: file.lines[i]!,
      value: file.values.slice(i === 0 ? 0 : file.valueEnds[i - 1], file.valueEnds[i]),
      overridden: (file.flags[i]! & OVERRIDDEN) !== 0,
      expands: (file.flags[i]! & EXPANDS) !== 0,
    };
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
      const own = new Set(file.keyIds);
      const seen = new Set<number>();
      const ids: number[] = [];
      for (const id of example.keyIds) {
        if (own.has(id) || seen.has(id)) continue;
        seen.add(id);
        ids.push(id);
      }
      missing = Uint32Array.from(ids);
      this.missingCache.set(path, missing);
    }
    return missing;
  }

  private readFile(known: IndexedFile, document: EnvDocument, loader: LoaderId): IndexedFile {
    const reading = readText(document.lines.map(lineText).join("\n"), loader);
    const variables = reading.variables;
    const count = variables.length;
    const keyIds = new Uint32Array(count);
    const lines = new Uint32Array(count);
    const flags = new Uint8Array(count);
    const valueEnds = new Uint32Array(count);
    const values: string[] = new Array<string>(count);
    const lastOf = new Map<number, number>();
    let end = 0;
    for (let i = 0; i < count; i++) {
      const variable = variables[i]!;
      const id = this.intern(variable.key);
      const earlier = lastOf.get(id);
      if (earlier !== undefined) flags[earlier]! |= OVERRIDDEN;
      lastOf.set(id, i);
      keyIds[i] = id;
      lines[i] = variable.first;
      if (variable.expands) flags[i]! |= EXPANDS;
      values[i] = variable.value;
      end += variable.value.length;
      valueEnds[i] = end;
    }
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
    return {
      ref: document.file,
      projectId: known.projectId,
      loader,
      example: known.example,
      status: "read",
      error: null,
      contentHash: document.contentHash,
      refused: reading.rejected !== null,
      count,
      keyIds,
      lines,
      flags,
      values: joined,
      valueEnds,
      lowered,
      loweredEnds,
    };
  }

  private intern(key: string): number {
    let id = this.keyIds.get(key);
    if (id === undefined) {
      // A copy of its own: a key cut from a file's text would otherwise
      // keep that whole text alive.
      const own = ` ${key}`.slice(1);
      id = this.keys.length;
      this.keys.push(own);
      this.loweredKeys.push(own.toLowerCase());
      this.keyIds.set(own, id);
    }
    return id;
  }

  private forgetMissing(path: string): void {
    this.missingCache.delete(path);
  }

  /** `path` changed: what it lacks, and, for an example file, what each file of its folder lacks. */
  private forgetMissingAround(path: string, example: string | null): void {
    this.missingCache.delete(path);
    if (example !== null || !isExampleFile(this.files.get(path)?.ref.fileName ?? "")) return;
    for (const [other, file] of this.files) if (file.example === path) this.missingCache.delete(other);
  }
}

function pendingFile(ref: EnvFileRef, projectId: string, loader: LoaderId, example: string | null): IndexedFile {
  return {
    ref,
    projectId,
    loader,
    example,
    status: "pending",
    error: null,
    contentHash: null,
    refused: false,
    count: 0,
    keyIds: NO_INDEXES,
    lines: NO_INDEXES,
    flags: NO_FLAGS,
    values: "",
    valueEnds: NO_INDEXES,
    lowered: "",
    loweredEnds: null,
  };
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
