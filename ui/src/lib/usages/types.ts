// The answer of find_usages: where a project's code reads environment
// variables, as the core found it.

/** One place that reads a variable. */
export interface UsagePlace {
  /** Path relative to the project folder. */
  path: string;
  /** From 1. */
  line: number;
  /** From 1, in characters. */
  column: number;
  /** The line, trimmed, at most 200 characters. */
  text: string;
}

export interface VariableUsages {
  name: string;
  places: UsagePlace[];
}

/** What the scan passed over, by why. */
export interface UsageSkips {
  tooLarge: number;
  binary: number;
  symlink: number;
  unreadable: number;
  vanished: number;
  /** The first folders that could not be listed. */
  folders: string[];
  folderCount: number;
}

export interface UsageReport {
  rootPath: string;
  /** By name; only names read somewhere. */
  variables: VariableUsages[];
  filesRead: number;
  skipped: UsageSkips;
}
