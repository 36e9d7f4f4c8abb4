// Which keys of its example a file lacks, judged on the environment the
// file belongs to. A file that some mode loads after others (`.env.local`,
// `.env.<mode>`, a later env_file of a compose service) only adds to what
// those set before it, so a key one of them sets is not missing from it.
//
// A file loaded in several modes is judged on the union of the files loaded
// before it in any of them: a key set there is in place in at least one
// mode, and copying the example's placeholder into the override file would
// hide that value. A key lacking from a mode's own file (`.env.production`)
// is then caught on that file.

/**
 * The files loaded before `file` in any of `loadOrders` (one per mode, a
 * later file winning), each once, in order of first appearance. Empty when
 * no mode loads `file` after another one: it is judged alone.
 */
export function filesLoadedBefore(loadOrders: readonly (readonly string[])[], file: string): string[] {
  const before: string[] = [];
  for (const order of loadOrders) {
    const at = order.indexOf(file);
    for (const name of order.slice(0, Math.max(at, 0))) if (!before.includes(name)) before.push(name);
  }
  return before;
}

export interface MissingInEnvironment {
  /** Keys of the example that neither the file nor a file loaded before it sets, in the example's order. */
  missing: string[];
  /** The existing files loaded before it; empty when the file is judged alone. */
  environment: string[];
}

/**
 * The keys of `missing` (those the file itself lacks) that no file loaded
 * before `file` sets. `keysOf` answers the keys a file sets, or null when the
 * project has no such file (or it is not read yet).
 */
export function missingInEnvironment(
  missing: readonly string[],
  file: string,
  loadOrders: readonly (readonly string[])[],
  keysOf: (file: string) => ReadonlySet<string> | null,
): MissingInEnvironment {
  const environment: string[] = [];
  const set = new Set<string>();
  for (const name of filesLoadedBefore(loadOrders, file)) {
    const keys = keysOf(name);
    if (!keys) continue;
    environment.push(name);
    keys.forEach((key) => set.add(key));
  }
  return { missing: missing.filter((key) => !set.has(key)), environment };
}
