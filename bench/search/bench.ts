// The page's side of search across projects, for bench/search/run.
//   generate DIR          makes a tree of 500 projects with 4 env files each
//                         (2,000 files, about 100,000 variables)
//   measure OUT READ_MS JSON_MS RG_MS
//                         builds the index from the core's answer in OUT
//                         (scan.json, batch.json, written by the driver),
//                         times keystrokes on it and weighs it; READ_MS and
//                         JSON_MS are the core's times, RG_MS ripgrep's.
// Run with --expose-gc: the index's weight is taken between two collections.

import { mkdirSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { DEFAULT_LOADER, detectLoader } from "../../ui/src/lib/projectLoader";
import { search } from "../../ui/src/lib/search/search";
import { buildIndex, type SearchIndex } from "../../ui/src/lib/search/searchIndex";
import type { EnvReadEntry, ProjectGroup } from "../../ui/src/lib/types";

const PROJECTS = 500;
const FILES = [".env", ".env.example", ".env.local", ".env.production"];
const MARKERS = ["package.json", "pyproject.toml", "go.mod", "compose.yaml", null];
const COMMON = [
  "DATABASE_URL", "REDIS_URL", "API_KEY", "SECRET_KEY", "PORT", "NODE_ENV", "LOG_LEVEL", "SENTRY_DSN",
  "AWS_ACCESS_KEY_ID", "AWS_SECRET_ACCESS_KEY", "AWS_REGION", "S3_BUCKET", "SMTP_HOST", "SMTP_PORT", "SMTP_USER",
  "SMTP_PASSWORD", "JWT_SECRET", "SESSION_SECRET", "STRIPE_SECRET_KEY", "STRIPE_WEBHOOK_SECRET", "GITHUB_TOKEN",
  "OPENAI_API_KEY", "CORS_ORIGINS", "PUBLIC_URL", "FEATURE_FLAGS", "CACHE_TTL", "TIMEZONE", "DEBUG",
];

function generator(seed: number) {
  let state = seed >>> 0;
  const next = () => {
    state ^= state << 13;
    state >>>= 0;
    state ^= state >>> 17;
    state ^= state << 5;
    state >>>= 0;
    return state / 0x1_0000_0000;
  };
  const int = (below: number) => Math.floor(next() * below);
  return { int, pick: <T>(items: readonly T[]) => items[int(items.length)]! };
}

function generate(dir: string): void {
  const random = generator(2026);
  const hex = (length: number) => Array.from({ length }, () => "0123456789abcdef"[random.int(16)]).join("");
  const value = (key: string, p: number, i: number): string => {
    switch (random.int(9)) {
      case 0:
        return `postgres://app_${p}:${hex(12)}@db-${p % 37}.internal:5432/${key.toLowerCase()}`;
      case 1:
        return `"${hex(40)}"`;
      case 2:
        return `'sk_live_${hex(24)}'`;
      case 3:
        return String(1000 + random.int(60000));
      case 4:
        return random.pick(["true", "false", "info", "debug", "production", "development"]);
      case 5:
        return `"a value with words ${i}" # why it is set`;
      case 6:
        return `https://api-${p}.example.com/v${1 + random.int(3)}/${hex(6)}`;
      case 7:
        return p % 50 === 0 ? `"Grüße aus Köln ${i}"` : `${hex(8)}-${hex(4)}-${hex(12)}`;
      default:
        return `\${DATABASE_URL}/${hex(6)}`;
    }
  };
  for (let p = 0; p < PROJECTS; p++) {
    const folder = join(dir, `group-${p % 20}`, `project-${p}`);
    mkdirSync(folder, { recursive: true });
    const marker = MARKERS[p % MARKERS.length];
    if (marker) writeFileSync(join(folder, marker), "");
    const own = Array.from({ length: 40 }, (_, i) => `PROJECT_${p}_SERVICE_${i}_${random.pick(["URL", "TOKEN", "NAME", "PORT"])}`);
    const keys = [...COMMON.slice(0, 12 + random.int(16)), ...own];
    for (const name of FILES) {
      const lines: string[] = [`# ${name} of project ${p}`];
      // About 50 variables per file: a file drops some keys and sets a few twice.
      let count = 0;
      for (const [i, key] of keys.entries()) {
        if (random.int(10) === 0) continue;
        if (i % 12 === 0) lines.push("", `# section ${i}`);
        const export_ = random.int(15) === 0 ? "export " : "";
        lines.push(`${export_}${key}=${name === ".env.example" && random.int(2) === 0 ? "" : value(key, p, i)}`);
        count++;
        if (random.int(40) === 0) lines.push(`${key}=${value(key, p, i)}`), count++;
        if (count >= 50) break;
      }
      writeFileSync(join(folder, name), `${lines.join("\n")}\n`);
    }
  }
}

function median(samples: number[]): number {
  const sorted = [...samples].sort((x, y) => x - y);
  const mid = sorted.length >> 1;
  return sorted.length % 2 ? sorted[mid]! : (sorted[mid - 1]! + sorted[mid]!) / 2;
}

const loaderOf = (group: ProjectGroup) => detectLoader(group.projectFiles)?.loader ?? DEFAULT_LOADER;

function build(groups: ProjectGroup[], answer: string): SearchIndex {
  const entries = JSON.parse(answer) as EnvReadEntry[];
  return buildIndex(groups, entries, loaderOf);
}

function weight(): number {
  (globalThis as { gc?: () => void }).gc!();
  const usage = process.memoryUsage();
  return usage.heapUsed + usage.arrayBuffers;
}

function measure(out: string, readMs: number, jsonMs: number, rgMs: number): void {
  const groups = (JSON.parse(readFileSync(join(out, "scan.json"), "utf8")) as { groups: ProjectGroup[] }).groups;
  const answer = readFileSync(join(out, "batch.json"), "utf8");

  // (a) The first build is the one the page makes after a scan: no warm-up.
  let start = performance.now();
  let index = build(groups, answer);
  const firstMs = performance.now() - start;
  const warm: number[] = [];
  for (let run = 0; run < 5; run++) {
    start = performance.now();
    index = build(groups, answer);
    warm.push(performance.now() - start);
  }
  let files = 0;
  let variables = 0;
  let bytes = 0;
  for (const file of index.files.values()) {
    files++;
    variables += file.count;
    bytes += file.ref.size;
  }
  if (files !== 2000 || index.projects.length !== PROJECTS) throw new Error(`expected 2000 files, indexed ${files}`);
  const coreMs = readMs + jsonMs;
  const readyMs = coreMs + firstMs;
  console.log(`tree: ${files} files, ${variables} variables, ${(bytes / 1e6).toFixed(2)} MB`);
  console.log(
    `(a) index ready: ${readyMs.toFixed(1)} ms = core batch read ${readMs.toFixed(1)} ms + its JSON text ${jsonMs.toFixed(1)} ms` +
      ` + page JSON.parse and index ${firstMs.toFixed(1)} ms (first build; ${median(warm).toFixed(1)} ms once warm)`,
  );
  console.log(
    `    ripgrep "=" over the same files: ${rgMs.toFixed(1)} ms; ratio ${(readyMs / rgMs).toFixed(2)}x` +
      ` (warm page part: ${((coreMs + median(warm)) / rgMs).toFixed(2)}x; goal <= 2x)`,
  );

  // (b) Typing into "Key or value": every prefix of a few queries, each
  // timed on its own (median of 5), the first search of all included.
  const typed = ["database_url", "secret", "postgres://app_12", "grüße", "a1b2", "zzzz", "e"];
  const per: { text: string; ms: number }[] = [];
  start = performance.now();
  search(index, "d");
  const firstSearch = performance.now() - start;
  let shown = 0;
  for (const word of typed) {
    for (let length = 1; length <= word.length; length++) {
      const text = word.slice(0, length);
      const samples: number[] = [];
      for (let round = 0; round < 5; round++) {
        start = performance.now();
        shown += search(index, text).shown;
        samples.push(performance.now() - start);
      }
      per.push({ text, ms: median(samples) });
    }
  }
  const worst = per.reduce((a, b) => (b.ms > a.ms ? b : a));
  console.log(
    `(b) keystroke search (${per.length} keystrokes, up to 500 hits built each): median ${median(per.map((p) => p.ms)).toFixed(2)} ms,` +
      ` slowest ${worst.ms.toFixed(2)} ms ("${worst.text}"), first search ${firstSearch.toFixed(2)} ms; goal <= 16 ms (${shown} hits shown in all)`,
  );

  // (c) What the index adds: weighed with and without it, the answer's
  // text and records gone in both; the median of 5, as collections vary.
  index = null as unknown as SearchIndex;
  const weights: number[] = [];
  let kept: SearchIndex | null = null;
  for (let round = 0; round < 5; round++) {
    kept = null;
    const before = weight();
    kept = build(groups, answer);
    weights.push(weight() - before);
  }
  const added = median(weights);
  console.log(
    `(c) index memory: ${(added / 1e6).toFixed(2)} MB (JS heap + array buffers; ${(Math.min(...weights) / 1e6).toFixed(2)} to` +
      ` ${(Math.max(...weights) / 1e6).toFixed(2)} MB in 5 builds) for ${(bytes / 1e6).toFixed(2)} MB of files;` +
      ` ratio ${(added / bytes).toFixed(2)}x (goal <= 2x); ${kept!.keys.length} distinct keys`,
  );
}

const [mode, ...args] = process.argv.slice(2);
if (mode === "generate") generate(args[0]!);
else if (mode === "measure") measure(args[0]!, Number(args[1]), Number(args[2]), Number(args[3]));
else throw new Error("usage: bench.mjs generate DIR | measure OUT READ_MS JSON_MS RG_MS");
