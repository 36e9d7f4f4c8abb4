// Whether a value looks like a real credential, for the warning on example
// files and files tracked by git. Two tests, in this order: a provider's
// token format found anywhere in the value (whatever the key), then, for a
// key named like a secret, a value random enough to be one. False alarms
// cost more than a missed weak password: a user who sees the warning on
// `changeme` stops reading it, so every doubt resolves to "not a secret".

/** The kinds of credential recognised; the page translates each into its own words. */
export type SecretKind =
  | "awsAccessKey"
  | "githubToken"
  | "gitlabToken"
  | "slackToken"
  | "slackWebhook"
  | "stripeKey"
  | "openaiKey"
  | "anthropicKey"
  | "googleApiKey"
  | "npmToken"
  | "pypiToken"
  | "sendgridKey"
  | "privateKey"
  | "shopifyToken"
  | "digitaloceanToken"
  | "huggingfaceToken"
  | "databricksToken"
  | "ageKey"
  | "secret";

// ---------------------------------------------------------------------------
// Randomness

/** Shannon entropy in bits per character (code point). */
function entropy(text: string): number {
  const chars = Array.from(text);
  const counts = new Map<string, number>();
  for (const c of chars) counts.set(c, (counts.get(c) ?? 0) + 1);
  let bits = 0;
  for (const n of counts.values()) {
    const p = n / chars.length;
    bits -= p * Math.log2(p);
  }
  return bits;
}

// Six characters that count up or down by one ("123456", "abcdef", "FEDCBA")
// are typed, not generated: in a random hex string such a run has odds of
// about 1 in 16,000, and in the wider alphabets far less.
const TYPED_RUN = 6;

function hasTypedRun(text: string): boolean {
  let run = 1;
  let step = 0;
  for (let i = 1; i < text.length; i++) {
    const d = text.charCodeAt(i) - text.charCodeAt(i - 1);
    if ((d === 1 || d === -1) && (run === 1 || d === step)) {
      run += 1;
      step = d;
      if (run >= TYPED_RUN) return true;
    } else {
      run = d === 1 || d === -1 ? 2 : 1;
      step = d;
    }
  }
  return false;
}

/**
 * Whether the variable part of a token (drawn from `alphabet` characters)
 * looks generated. The floor is 60% of the most entropy a string of its
 * length and alphabet can have: random strings sit well above it (in 200,000
 * random 16-character base-32 ids none fell under 2.5 bits, against a floor
 * of 2.4), while filler such as "aaaa…1" or "abcabc…" falls far below.
 */
function looksGenerated(text: string, alphabet: number): boolean {
  const length = Array.from(text).length;
  const floor = 0.6 * Math.log2(Math.min(length, alphabet));
  return entropy(text) >= floor && !hasTypedRun(text);
}

// ---------------------------------------------------------------------------
// Placeholders

const PLACEHOLDER_WORDS = new Set([
  "true", "false", "null", "nil", "none", "undefined", "yes", "no", "on", "off",
  "empty", "changeme", "changethis", "replaceme", "placeholder", "redacted", "hidden",
  "secret", "password", "passwd", "token", "apikey", "key", "value",
  "example", "sample", "dummy", "fake", "todo", "tbd", "fixme", "foo", "bar", "baz", "foobar",
]);

// A word anywhere in a phrase that marks the phrase as a stand-in.
const STAND_IN_WORDS = new Set(["changeme", "placeholder", "redacted", "example", "dummy", "todo", "tbd", "fixme"]);

// First words of an instruction to fill the value in ("your-api-key",
// "insert token here", "my_secret").
const FILL_IN_WORDS = new Set(["your", "my", "insert", "enter", "put", "paste", "replace", "fill"]);

/** Words of `text`: camelCase parts and runs between separators, lowercased. */
function wordsOf(text: string): string[] {
  return text
    .replace(/([a-z0-9])([A-Z])/g, "$1 $2")
    .replace(/([A-Z]+)([A-Z][a-z])/g, "$1 $2")
    .split(/[^A-Za-z0-9]+/)
    .filter((word) => word !== "")
    .map((word) => word.toLowerCase());
}

const NAME = "[A-Za-z_][A-Za-z0-9_]*";

/**
 * A reference a loader or a shell resolves to another value: `$NAME`,
 * `${NAME}`, `${NAME:-default}` with a default that is itself a placeholder,
 * `%NAME%`, `$(command)`, `` `command` ``. A default holding a real token is
 * what the variable reads when the name is unset, so that one does not count.
 */
function isReference(value: string): boolean {
  if (new RegExp(`^\\$${NAME}$|^\\$\\{${NAME}\\}$|^%${NAME}%$`).test(value)) return true;
  if (/^\$\([\s\S]*\)$|^`[^`]*`$/.test(value)) return true;
  const withDefault = new RegExp(`^\\$\\{${NAME}(:?[-=?+])([\\s\\S]*)\\}$`).exec(value);
  if (!withDefault) return false;
  // "${NAME:?message}" fails when NAME is unset, so its text is never the value.
  return withDefault[1]!.endsWith("?") || withDefault[2] === "" || isPlaceholder(withDefault[2]!);
}

/**
 * Whether `value` is a placeholder and never a secret: empty, true/false/null
 * and similar words, one character repeated, a reference such as `${VAR}`, a
 * template `{{ … }}`, `<…>`, changeme, your-…-here, a masked or elided run
 * (xxxx, ****, "…").
 */
export function isPlaceholder(value: string): boolean {
  const text = value.trim();
  if (text === "") return true;
  if (/^(.)\1*$/su.test(text)) return true;
  if (PLACEHOLDER_WORDS.has(text.toLowerCase().replace(/[\s_-]/g, ""))) return true;
  if (isReference(text)) return true;
  if (/^\{\{[\s\S]*\}\}$/.test(text) || /^<[^<>]*>$/.test(text)) return true;
  if (MASKED.test(text) || /\.\.\.|…/.test(text)) return true;
  // Only a phrase of plain words is read for its words: "example" in a URL's
  // path says nothing about the token in its user information.
  if (!isPlainText(text)) return false;
  const words = wordsOf(text);
  if (words.length >= 2 && (FILL_IN_WORDS.has(words[0]!) || words.at(-1) === "here")) return true;
  return words.some((word) => STAND_IN_WORDS.has(word));
}

// A masked stretch. Four x's in a row turn up in a random 100-character
// token about once in 100,000 tokens, an accepted miss.
const MASKED = /x{4}|X{4}|\*{4}/;

/**
 * Words and numbers only ("Ask the team lead", "Summer 2024", "yourApiKey"):
 * prose, not a generated secret. A URL is judged by its parts instead.
 */
function isPlainText(text: string): boolean {
  if (text.includes("://")) return false;
  return text
    .split(/[\s\-_.,:;!?'"()/]+/)
    .filter((part) => part !== "")
    .every((part) => /^(?:(?:[a-z]+|[A-Z]+|[A-Z][a-z]+)(?:[A-Z][a-z]+)*|\d+)$/.test(part));
}

// ---------------------------------------------------------------------------
// Token formats

interface TokenFormat {
  kind: SecretKind;
  /** Global, so every occurrence in a value is tried; capture groups hold the generated parts. */
  pattern: RegExp;
  /** Size of the alphabet the generated parts are drawn from. */
  alphabet: number;
}

// Characters of a bech32 string, as age writes its secret keys (upper case).
const BECH32 = "QPZRY9X8GF2TVDW0S3JN54KHCE6MUA7L";

// Each format stands alone: no letter or digit may touch it on either side
// (the lookarounds), so a longer run that merely contains a prefix is not a
// token. Lengths are the providers' own; a token cut short is an example.
const FORMATS: readonly TokenFormat[] = [
  { kind: "awsAccessKey", pattern: /(?<![A-Za-z0-9])(?:AKIA|ASIA)([A-Z2-7]{16})(?![A-Za-z0-9])/g, alphabet: 32 },
  { kind: "githubToken", pattern: /(?<![A-Za-z0-9])gh[pousr]_([A-Za-z0-9]{36})(?![A-Za-z0-9])/g, alphabet: 62 },
  {
    kind: "githubToken",
    pattern: /(?<![A-Za-z0-9])github_pat_([A-Za-z0-9]{22})_([A-Za-z0-9]{59})(?![A-Za-z0-9])/g,
    alphabet: 62,
  },
  { kind: "gitlabToken", pattern: /(?<![A-Za-z0-9])glpat-([A-Za-z0-9_-]{20,})(?![A-Za-z0-9_-])/g, alphabet: 64 },
  // Only the last group is generated; the digit groups are workspace and user numbers.
  {
    kind: "slackToken",
    pattern: /(?<![A-Za-z0-9])xox[bp]-(?:\d{6,15}-){2,3}([A-Za-z0-9]{24,34})(?![A-Za-z0-9])/g,
    alphabet: 62,
  },
  {
    kind: "slackWebhook",
    pattern: /(?<![A-Za-z0-9.-])hooks\.slack\.com\/services\/T[A-Z0-9]{8,12}\/B[A-Z0-9]{8,12}\/([A-Za-z0-9]{24})(?![A-Za-z0-9])/g,
    alphabet: 62,
  },
  { kind: "stripeKey", pattern: /(?<![A-Za-z0-9])[sr]k_live_([A-Za-z0-9]{24,})(?![A-Za-z0-9])/g, alphabet: 62 },
  // "T3BlbkFJ" is "OpenAI" in base64, set inside every key the provider issues.
  {
    kind: "openaiKey",
    pattern: /(?<![A-Za-z0-9])sk-(?:(?:proj|svcacct|admin)-)?([A-Za-z0-9_-]{20,})T3BlbkFJ([A-Za-z0-9_-]{20,})(?![A-Za-z0-9_-])/g,
    alphabet: 64,
  },
  {
    kind: "anthropicKey",
    pattern: /(?<![A-Za-z0-9])sk-ant-(?:api03|admin01)-([A-Za-z0-9_-]{80,})(?![A-Za-z0-9_-])/g,
    alphabet: 64,
  },
  { kind: "googleApiKey", pattern: /(?<![A-Za-z0-9])AIza([A-Za-z0-9_-]{35})(?![A-Za-z0-9_-])/g, alphabet: 64 },
  { kind: "npmToken", pattern: /(?<![A-Za-z0-9])npm_([A-Za-z0-9]{36})(?![A-Za-z0-9])/g, alphabet: 62 },
  // The fixed start is the base64 of the token's header naming pypi.org.
  { kind: "pypiToken", pattern: /(?<![A-Za-z0-9])pypi-AgEIcHlwaS5vcmc([A-Za-z0-9_-]{50,})(?![A-Za-z0-9_-])/g, alphabet: 64 },
  {
    kind: "sendgridKey",
    pattern: /(?<![A-Za-z0-9])SG\.([A-Za-z0-9_-]{22})\.([A-Za-z0-9_-]{43})(?![A-Za-z0-9_-])/g,
    alphabet: 64,
  },
  { kind: "shopifyToken", pattern: /(?<![A-Za-z0-9])shp(?:at|ca|pa|ss)_([a-fA-F0-9]{32})(?![A-Za-z0-9])/g, alphabet: 16 },
  { kind: "digitaloceanToken", pattern: /(?<![A-Za-z0-9])do[opr]_v1_([a-f0-9]{64})(?![A-Za-z0-9])/g, alphabet: 16 },
  { kind: "huggingfaceToken", pattern: /(?<![A-Za-z0-9])hf_([A-Za-z0-9]{34})(?![A-Za-z0-9])/g, alphabet: 62 },
  { kind: "databricksToken", pattern: /(?<![A-Za-z0-9])dapi([a-f0-9]{32})(?:-\d)?(?![A-Za-z0-9])/g, alphabet: 16 },
  { kind: "ageKey", pattern: new RegExp(`(?<![A-Za-z0-9])AGE-SECRET-KEY-1([${BECH32}]{58})(?![A-Za-z0-9])`, "g"), alphabet: 32 },
];

// Starts of the formats above. A value that opens with one of them but did
// not match its format is a shortened or made-up example ("sk_live_abc123"),
// and the name-and-randomness test must not flag it as a secret instead.
const PROVIDER_PREFIXES =
  /^(?:AKIA|ASIA|gh[pousr]_|github_pat_|glpat-|xox[bp]-|[sr]k_live_|sk-ant-|AIza|npm_|pypi-|SG\.|shp(?:at|ca|pa|ss)_|do[opr]_v1_|hf_|dapi|AGE-SECRET-KEY-)/;

// Where a token of one of the formats above may start, anywhere in a value
// (no format is shorter than MIN_LENGTH either).
const TOKEN_START =
  /AKIA|ASIA|gh[pousr]_|github_pat_|glpat-|xox[bp]-|hooks\.slack\.com|[sr]k_live_|sk-|AIza|npm_|pypi-|SG\.|shp(?:at|ca|pa|ss)_|do[opr]_v1_|hf_|dapi|AGE-SECRET-KEY-/;

const PEM_PRIVATE_BEGIN = /-----BEGIN (?:[A-Z0-9]+ )*PRIVATE KEY(?: BLOCK)?-----/;

/**
 * Whether `value` holds a private key block with a real body: at least 64
 * base64 characters that look generated. Line feeds may be real or written
 * as `\n` (a key inside single quotes or inside JSON); header lines such as
 * "Proc-Type: …" are skipped. "MIIE...", "<key>" or an empty body are
 * examples.
 */
function hasPrivateKey(value: string): boolean {
  const begin = PEM_PRIVATE_BEGIN.exec(value);
  if (!begin) return false;
  const rest = value.slice(begin.index + begin[0].length);
  const end = rest.indexOf("-----END");
  const body = (end < 0 ? rest : rest.slice(0, end))
    .replace(/\\[nr]/g, "\n")
    .split("\n")
    .filter((line) => !line.includes(":"))
    .join("")
    .replace(/\s+/g, "")
    // A JSON string or a quoted value may run on after the block.
    .replace(/["',}]+$/, "");
  return body.length >= 64 && /^[A-Za-z0-9+/=]+$/.test(body) && looksGenerated(body, 64);
}

/** The first token format found in `value` with generated-looking parts, or null. */
function knownFormat(value: string): SecretKind | null {
  if (value.includes("PRIVATE KEY") && hasPrivateKey(value)) return "privateKey";
  for (const format of FORMATS) {
    for (const match of value.matchAll(format.pattern)) {
      // Documentation ids end in EXAMPLE (AWS's own "…7EXAMPLE"); a masked
      // token keeps its shape with x's in place of the secret part.
      if (/example/i.test(match[0]) || MASKED.test(match[0])) continue;
      if (looksGenerated(match.slice(1).join(""), format.alphabet)) return format.kind;
    }
  }
  return null;
}

// ---------------------------------------------------------------------------
// Keys named like a secret

// Whole words of a key that name a secret.
const SECRET_WORDS = new Set([
  "secret", "secrets", "token", "tokens", "password", "passwords", "passwd", "pwd", "pass", "passphrase",
  "credential", "credentials", "creds", "auth", "apikey", "privatekey",
]);

// Run-together names ("DBPASSWORD", "githubtoken") end in one of these.
const SECRET_ENDINGS = ["password", "passwd", "passphrase", "secret", "token", "apikey", "privatekey", "credentials"];

// "<word> KEY" pairs that name a secret key; KEY alone names too much (SORT_KEY, CACHE_KEY).
const SECRET_KEY_QUALIFIERS = new Set(["api", "private", "encryption", "signing", "master", "session"]);

// A word after the secret word that makes the key name something about the
// secret rather than the secret: TOKEN_URL is where tokens are fetched,
// PASSWORD_FILE the path of a file holding one (the Docker secrets
// convention), CLIENT_ID/API_KEY_ID public identifiers, SECRET_NAME/SECRET_ARN
// where a vault keeps it, TOKEN_TTL and PASSWORD_MIN_LENGTH its rules. Such
// values are often long and random-looking (ids, ARNs), so they would be
// false alarms.
const DESCRIPTOR_WORDS = new Set([
  "url", "uri", "endpoint", "host", "hostname", "port", "path", "file", "filename", "dir", "directory",
  "name", "id", "arn", "user", "username", "email", "type", "length", "len", "size", "ttl", "expiry",
  "expires", "expiration", "exp", "timeout", "lifetime", "duration", "header", "param", "field", "issuer",
  "audience", "algorithm", "alg", "provider", "mode", "enabled", "enable", "disabled", "required", "policy",
  "version", "format", "prefix", "location", "region", "scope", "scopes", "count", "limit", "min", "max",
  "strategy", "method", "hint", "rotation", "backend", "store",
]);

function isSecretWordAt(words: readonly string[], i: number): boolean {
  const word = words[i]!;
  if (SECRET_WORDS.has(word) || SECRET_ENDINGS.some((ending) => word.endsWith(ending))) return true;
  return word === "key" && i > 0 && SECRET_KEY_QUALIFIERS.has(words[i - 1]!);
}

/** Whether `key` names a secret, by its words (case and separators ignored). */
function isSecretName(key: string): boolean {
  // The shell's working directory, not a password.
  if (key === "PWD" || key === "OLDPWD") return false;
  const words = wordsOf(key);
  // Values meant to ship to the browser (NEXT_PUBLIC_…, PUBLISHABLE_KEY) are public by design.
  if (words.some((word) => word === "public" || word === "publishable")) return false;
  let last = -1;
  for (let i = 0; i < words.length; i++) if (isSecretWordAt(words, i)) last = i;
  if (last < 0) return false;
  return !words.slice(last + 1).some((word) => DESCRIPTOR_WORDS.has(word));
}

// ---------------------------------------------------------------------------
// Values random enough to be a secret

// The usual scanners' bar. Ten characters hold at most log2(10) = 3.3 bits
// each, so in practice a flagged value has 12 or more distinct characters:
// short passwords go unflagged, which is the trade this check makes.
const MIN_LENGTH = 10;
const MIN_BITS_PER_CHAR = 3.5;

const DEFAULT_OF_REFERENCE = new RegExp(`^\\$\\{${NAME}:?-([\\s\\S]*)\\}$`);

/**
 * A file path ("/run/secrets/db", "./certs/key.pem", "C:\keys\app.pfx"). A
 * base64 secret can start with "/" too, so a segment of 16 or more
 * characters mixing upper case, lower case and digits makes it not a path.
 */
function isPath(text: string): boolean {
  if (!/^(?:~?\/|\.{1,2}\/|[A-Za-z]:[\\/]|\\\\)/.test(text)) return false;
  if (!/^[\w.@~: \\/-]+$/.test(text)) return false;
  return !text
    .split(/[\\/]/)
    .some((segment) => segment.length >= 16 && /[a-z]/.test(segment) && /[A-Z]/.test(segment) && /\d/.test(segment));
}

/** Whether a certificate, public key or the like: published by design. */
function isPublicKeyMaterial(text: string): boolean {
  return /^-----BEGIN [A-Z0-9 ]+-----/.test(text) || /^(?:ssh-(?:rsa|dss|ed25519)|ecdsa-sha2-\S+) /.test(text);
}

/**
 * The part of `text` that would be the secret: the password of a URL's user
 * information, the text itself when it is no URL, null for a URL without a
 * password (an endpoint, however random its path).
 */
function secretPart(text: string): string | null {
  if (!/^[A-Za-z][A-Za-z0-9+.-]*:\/\//.test(text)) return text;
  const userInfo = /^[^:]+:\/\/([^/?#]*)@/.exec(text)?.[1];
  const colon = userInfo?.indexOf(":") ?? -1;
  if (userInfo === undefined || colon < 0) return null;
  const password = userInfo.slice(colon + 1);
  try {
    return decodeURIComponent(password);
  } catch {
    return password;
  }
}

function looksLikeSecretValue(value: string): boolean {
  // "${NAME:-default}" reads as its default wherever NAME is unset.
  const trimmed = value.trim();
  const text = DEFAULT_OF_REFERENCE.exec(trimmed)?.[1] ?? trimmed;
  if (PROVIDER_PREFIXES.test(text) || isPublicKeyMaterial(text)) return false;
  // Assembled from other values when loaded: the literal text is not the secret.
  if (/\$\{|\{\{/.test(text)) return false;
  const part = secretPart(text);
  if (part === null || isPlaceholder(part) || isPlainText(part) || isPath(part)) return false;
  return Array.from(part).length >= MIN_LENGTH && entropy(part) > MIN_BITS_PER_CHAR && !hasTypedRun(part);
}

/**
 * The kind of credential `value` (the effective value a loader reads) of key
 * `key` looks like, or null. A provider's token format found anywhere in the
 * value gives its kind whatever the key; otherwise a key named like a secret
 * with a random-looking value gives "secret". Placeholders, documentation
 * examples and tokens with filler in place of their random part give null.
 */
export function secretKind(key: string, value: string): SecretKind | null {
  // Every file's every value is asked after each edit: most are settled by
  // their length, or by holding no token's start under a key not named like
  // a secret, before the costlier tests run.
  if (value.length < MIN_LENGTH) return null;
  const mayHoldToken = TOKEN_START.test(value) || value.includes("PRIVATE KEY");
  const secretName = isSecretName(key);
  if (!mayHoldToken && !secretName) return null;
  if (isPlaceholder(value)) return null;
  const known = mayHoldToken ? knownFormat(value) : null;
  if (known) return known;
  return secretName && looksLikeSecretValue(value) ? "secret" : null;
}
