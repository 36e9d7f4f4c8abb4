// The page's side of search across projects, for bench/search/run.
//   generate DIR   makes a tree of 500 projects with 4 env files each
//                  (2,000 files, about 100,000 variables)
//   measure ROOT URL TOKEN RG_MS
//                  scans ROOT through the devhost at URL, then makes the
//                  index as the page would: read_env_files for every file
//                  through the devhost, JSON.parse of the answer, the index;
//                  times keystrokes on it and weighs it. RG_MS is ripgrep's
//                  time on the same files.
// Run with --expose-gc: the index's weight is taken between two collections.

import { mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { DEFAULT_LOADER, detectLoader } from "../../ui/src/lib/projectLoader";
import { search } from "../../ui/src/lib/search/search";
import { seededRandom } from "../../ui/src/test/random";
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

function generate(dir: string): void {
  const random = seededRandom(2026);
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

/** When the last build's JSON.parse ended, by performance.now(). */
let parsedAt = 0;

function build(groups: ProjectGroup[], answer: string): SearchIndex {
  const entries = JSON.parse(answer) as EnvReadEntry[];
  parsedAt = performance.now();
  return buildIndex(groups, entries, loaderOf);
}

function weight(): number {
  (globalThis as { gc?: () => void }).gc!();
  const usage = process.memoryUsage();
  return usage.heapUsed + usage.arrayBuffers;
}

/** When the last call's answer began to arrive (its head: the core had written it), by performance.now(). */
let headAt = 0;

/** One command through the devhost, as the page's bridge sends it; the answer's text. */
async function invoke(url: string, token: string, message: object): Promise<string> {
  const response = await fetch(`${url}/invoke`, {
    method: "POST",
    headers: { "Content-Type": "application/json", Authorization: `Bearer ${token}` },
    body: JSON.stringify(message),
  });
  headAt = performance.now();
  const text = await response.text();
  if (!response.ok) throw new Error(`${JSON.stringify(message).slice(0, 80)}: ${response.status} ${text.slice(0, 200)}`);
  return text;
}

async function measure(root: string, url: string, token: string, rgMs: number): Promise<void> {
  const groups = (JSON.parse(await invoke(url, token, { cmd: "scan_env_files", rootPath: root })) as { groups: ProjectGroup[] }).groups;
  const paths = groups.flatMap((group) => group.envFiles.map((file) => file.absolutePath));

  // (a) From the call to the index, as the page does after a scan: the
  // first time (nothing warmed up, as in the app), then warm.
  let answer = "";
  const runs: { total: number; call: number; head: number; parse: number }[] = [];
  let index: SearchIndex | null = null;
  for (let run = 0; run < 6; run++) {
    index = null;
    const start = performance.now();
    answer = await invoke(url, token, { cmd: "read_env_files", paths });
    const answered = performance.now();
    index = build(groups, answer);
    runs.push({ total: performance.now() - start, call: answered - start, head: headAt - start, parse: parsedAt - answered });
  }
  let files = 0;
  let variables = 0;
  let bytes = 0;
  for (const file of index!.files.values()) {
    if (file.status !== "read") throw new Error(`${file.ref.absolutePath} was not read`);
    files++;
    variables += file.count;
    bytes += file.ref.size;
  }
  if (files !== 2000 || index!.projects.length !== PROJECTS) throw new Error(`expected 2000 files, indexed ${files}`);
  const [first, ...warm] = runs;
  const warmTotal = median(warm.map((run) => run.total));
  console.log(`tree: ${files} files, ${variables} variables, ${(bytes / 1e6).toFixed(2)} MB; answer ${(answer.length / 1e6).toFixed(1)} MB of JSON`);
  const warmHead = median(warm.map((run) => run.head));
  const warmCall = median(warm.map((run) => run.call));
  console.log(
    `(a) index ready through the devhost: ${first!.total.toFixed(1)} ms the first time = read_env_files answered ${first!.call.toFixed(1)} ms` +
      ` (head ${first!.head.toFixed(1)} ms, then the body's text ${(first!.call - first!.head).toFixed(1)} ms)` +
      ` + JSON.parse ${first!.parse.toFixed(1)} ms + index ${(first!.total - first!.call - first!.parse).toFixed(1)} ms;` +
      ` warm ${warmTotal.toFixed(1)} ms (answered ${warmCall.toFixed(1)} ms: head ${warmHead.toFixed(1)} + body` +
      ` ${(warmCall - warmHead).toFixed(1)}; JSON.parse ${median(warm.map((run) => run.parse)).toFixed(1)} ms)`,
  );
  console.log(
    `    ripgrep "=" over the same files: ${rgMs.toFixed(1)} ms; ratio ${(first!.total / rgMs).toFixed(2)}x first,` +
      ` ${(warmTotal / rgMs).toFixed(2)}x warm (goal <= 2x)`,
  );

  // (b) Typing into "Key or value": every prefix of a few queries, each
  // timed on its own (median of 5), the first search of all included.
  const typed = ["database_url", "secret", "postgres://app_12", "grüße", "a1b2", "zzzz", "e"];
  const per: { text: string; ms: number }[] = [];
  const ready = index!;
  let start = performance.now();
  search(ready, "d");
  const firstSearch = performance.now() - start;
  let shown = 0;
  for (const word of typed) {
    for (let length = 1; length <= word.length; length++) {
      const text = word.slice(0, length);
      const samples: number[] = [];
      for (let round = 0; round < 5; round++) {
        start = performance.now();
        shown += search(ready, text).shown;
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
  index = null;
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
else if (mode === "measure") await measure(args[0]!, args[1]!, args[2]!, Number(args[3]));
else throw new Error("usage: bench.mjs generate DIR | measure ROOT URL TOKEN RG_MS");
