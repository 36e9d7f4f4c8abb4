import { describe, expect, test } from "vitest";
import { isPlaceholder, secretKind, type SecretKind } from "@/lib/checks/secrets";
import { seededRandom, type Random } from "@/test/random";

// Every credential below is drawn from a seeded generator in its provider's
// shape: none is real, and the same seed gives the same values on every run.
const UPPER = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
const LOWER = "abcdefghijklmnopqrstuvwxyz";
const DIGITS = "0123456789";
const ALNUM = UPPER + LOWER + DIGITS;
const URL_SAFE = ALNUM + "-_";
const BASE64 = ALNUM + "+/";
const HEX = "0123456789abcdef";
const BASE32 = UPPER + "234567";
const BECH32 = "QPZRY9X8GF2TVDW0S3JN54KHCE6MUA7L";

const draw = (random: Random, alphabet: string, length: number) =>
  Array.from({ length }, () => random.pick([...alphabet])).join("");
const digits = (random: Random, length: number) => draw(random, DIGITS, length);

function pemBody(random: Random): string {
  const body = "MIIEvQIBADANBgkqhkiG9w0BAQEFAASC" + draw(random, BASE64, 1180);
  return body.match(/.{1,64}/g)!.join("\n");
}

// One generator per recognised shape.
const GENERATED: ReadonlyArray<[string, SecretKind, (random: Random) => string]> = [
  ["AWS access key id", "awsAccessKey", (r) => "AKIA" + draw(r, BASE32, 16)],
  ["AWS temporary key id", "awsAccessKey", (r) => "ASIA" + draw(r, BASE32, 16)],
  ["GitHub classic token", "githubToken", (r) => "ghp_" + draw(r, ALNUM, 36)],
  ["GitHub app token", "githubToken", (r) => "ghs_" + draw(r, ALNUM, 36)],
  ["GitHub fine-grained token", "githubToken", (r) => `github_pat_${draw(r, ALNUM, 22)}_${draw(r, ALNUM, 59)}`],
  ["GitLab token", "gitlabToken", (r) => "glpat-" + draw(r, URL_SAFE, 20)],
  ["Slack bot token", "slackToken", (r) => `xoxb-${digits(r, 12)}-${digits(r, 13)}-${draw(r, ALNUM, 24)}`],
  ["Slack user token", "slackToken", (r) => `xoxp-${digits(r, 12)}-${digits(r, 12)}-${digits(r, 13)}-${draw(r, HEX, 32)}`],
  [
    "Slack webhook",
    "slackWebhook",
    (r) => `https://hooks.slack.com/services/T${draw(r, UPPER + DIGITS, 8)}/B${draw(r, UPPER + DIGITS, 10)}/${draw(r, ALNUM, 24)}`,
  ],
  ["Stripe secret key", "stripeKey", (r) => "sk_live_" + draw(r, ALNUM, 24)],
  ["Stripe restricted key", "stripeKey", (r) => "rk_live_" + draw(r, ALNUM, 99)],
  ["OpenAI legacy key", "openaiKey", (r) => `sk-${draw(r, ALNUM, 20)}T3BlbkFJ${draw(r, ALNUM, 20)}`],
  ["OpenAI project key", "openaiKey", (r) => `sk-proj-${draw(r, URL_SAFE, 74)}T3BlbkFJ${draw(r, URL_SAFE, 74)}`],
  ["Anthropic key", "anthropicKey", (r) => `sk-ant-api03-${draw(r, URL_SAFE, 93)}AA`],
  ["Google API key", "googleApiKey", (r) => "AIza" + draw(r, URL_SAFE, 35)],
  ["npm token", "npmToken", (r) => "npm_" + draw(r, ALNUM, 36)],
  ["PyPI token", "pypiToken", (r) => "pypi-AgEIcHlwaS5vcmc" + draw(r, URL_SAFE, 160)],
  ["SendGrid key", "sendgridKey", (r) => `SG.${draw(r, URL_SAFE, 22)}.${draw(r, URL_SAFE, 43)}`],
  ["PKCS#8 private key", "privateKey", (r) => `-----BEGIN PRIVATE KEY-----\n${pemBody(r)}\n-----END PRIVATE KEY-----\n`],
  ["Shopify token", "shopifyToken", (r) => "shpat_" + draw(r, HEX, 32)],
  ["DigitalOcean token", "digitaloceanToken", (r) => "dop_v1_" + draw(r, HEX, 64)],
  ["Hugging Face token", "huggingfaceToken", (r) => "hf_" + draw(r, UPPER + LOWER, 34)],
  ["Databricks token", "databricksToken", (r) => "dapi" + draw(r, HEX, 32)],
  ["age secret key", "ageKey", (r) => "AGE-SECRET-KEY-1" + draw(r, BECH32, 58)],
];

describe("token formats", () => {
  test("every generated token of each shape is recognised, whatever the key", () => {
    // Many draws per shape: the filler test must not turn away a real token
    // that happens to repeat a few characters.
    for (const [name, kind, generate] of GENERATED) {
      const random = seededRandom(name.length * 7919);
      for (let i = 0; i < 300; i++) {
        const value = generate(random);
        expect(secretKind("NOTES", value), `${name}: ${value}`).toBe(kind);
      }
    }
  });

  const r = seededRandom(20260101);
  const gh = () => "ghp_" + draw(r, ALNUM, 36);
  const pem = pemBody(r);
  test.each<[string, string, SecretKind]>([
    ["a token in a git remote's user information", `https://x-access-token:${gh()}@github.com/o/r.git`, "githubToken"],
    ["a token after a word", `Bearer ${gh()}`, "githubToken"],
    ["a real token as the default of a reference", `\${GH_TOKEN:-${gh()}}`, "githubToken"],
    ["a Databricks token with its suffix", `dapi${draw(r, HEX, 32)}-2`, "databricksToken"],
    ["a key block of another kind", `-----BEGIN OPENSSH PRIVATE KEY-----\n${pem}\n-----END OPENSSH PRIVATE KEY-----`, "privateKey"],
    [
      "a key block with its line feeds written as \\n",
      `-----BEGIN RSA PRIVATE KEY-----\\n${pem.replace(/\n/g, "\\n")}\\n-----END RSA PRIVATE KEY-----`,
      "privateKey",
    ],
    [
      "a key block inside a service account's JSON",
      `{"type":"service_account","private_key":"-----BEGIN PRIVATE KEY-----\\n${pem.replace(/\n/g, "\\n")}\\n-----END PRIVATE KEY-----\\n","client_email":"a@b.iam.gserviceaccount.com"}`,
      "privateKey",
    ],
    [
      "an encrypted key block with its headers",
      `-----BEGIN RSA PRIVATE KEY-----\nProc-Type: 4,ENCRYPTED\nDEK-Info: AES-128-CBC,${draw(r, HEX, 32)}\n\n${pem}\n-----END RSA PRIVATE KEY-----`,
      "privateKey",
    ],
  ])("%s", (_name, value, kind) => {
    expect(secretKind("VALUE", value)).toBe(kind);
  });

  // Under a key named like a secret, so neither test may flag them.
  test.each<[string, string]>([
    ["AWS documentation id", "AKIAIOSFODNN7EXAMPLE"],
    ["AWS id one short", "AKIA" + draw(r, BASE32, 15)],
    ["AWS id one long", "AKIA" + draw(r, BASE32, 17)],
    ["AWS id of filler", "AKIAABCDEFGHIJKLMNOP"],
    ["GitHub token cut short", "ghp_xxx"],
    ["GitHub token masked", "ghp_" + "x".repeat(36)],
    ["GitHub token partly masked", "ghp_" + draw(r, ALNUM, 8) + "X".repeat(28)],
    ["GitHub token one short", "ghp_" + draw(r, ALNUM, 35)],
    ["GitHub token one long", "ghp_" + draw(r, ALNUM, 37)],
    ["GitHub token of typed characters", "ghp_1234567890abcdefghijklmnopqrstuvwxyz"],
    ["GitHub fine-grained token one short", `github_pat_${draw(r, ALNUM, 22)}_${draw(r, ALNUM, 58)}`],
    ["GitLab token too short", "glpat-" + draw(r, URL_SAFE, 19)],
    ["Slack token in words", "xoxb-not-a-real-token-this-will-not-work"],
    ["Slack token of zeros and x's", "xoxb-0000000000-0000000000-" + "x".repeat(24)],
    ["Slack webhook from the documentation", "https://hooks.slack.com/services/T00000000/B00000000/XXXXXXXXXXXXXXXXXXXXXXXX"],
    ["Stripe key elided", "sk_live_..."],
    ["Stripe key of digits", "sk_live_1234567890"],
    ["Stripe key cut short", "sk_live_" + draw(r, ALNUM, 12)],
    ["Anthropic key cut short", "sk-ant-api03-" + draw(r, URL_SAFE, 40)],
    ["Google key one short", "AIza" + draw(r, URL_SAFE, 34)],
    ["SendGrid key cut short", "SG." + draw(r, URL_SAFE, 22)],
    ["Shopify token not in hex", "shpat_" + draw(r, UPPER + LOWER, 32)],
    ["DigitalOcean token of zeros", "dop_v1_" + "0".repeat(64)],
    ["Hugging Face token one short", "hf_" + draw(r, ALNUM, 33)],
    ["Databricks token of a repeated typed run", "dapi" + "0123456789abcdef".repeat(2)],
    ["age key of one letter", "AGE-SECRET-KEY-1" + "Q".repeat(58)],
    ["key block elided", "-----BEGIN PRIVATE KEY-----\n...\n-----END PRIVATE KEY-----"],
    ["key block with a placeholder", "-----BEGIN PRIVATE KEY-----\n<your key here>\n-----END PRIVATE KEY-----"],
    ["key block with its first bytes only", "-----BEGIN RSA PRIVATE KEY-----\nMIIEvQIBADANBgkqhkiG9w0BAQEFAASC\n-----END RSA PRIVATE KEY-----"],
    ["a certificate", `-----BEGIN CERTIFICATE-----\n${pem}\n-----END CERTIFICATE-----`],
  ])("%s", (_name, value) => {
    expect(secretKind("API_TOKEN", value)).toBeNull();
  });
});

describe("isPlaceholder", () => {
  test.each([
    "",
    "   ",
    "true",
    "FALSE",
    "null",
    "x",
    "xxxxxxxx",
    "********",
    "00000000",
    "${DB_PASSWORD}",
    "$DB_PASSWORD",
    "%DB_PASSWORD%",
    "${DB_PASSWORD:-changeme}",
    "${DB_PASSWORD:?set the database password}",
    "$(cat /run/secrets/db)",
    "{{ .Values.password }}",
    "<your token>",
    "changeme",
    "change-me",
    "CHANGE_ME",
    "your-api-key-here",
    "YOUR_API_KEY",
    "yourApiKeyHere",
    "insert token here",
    "sk_live_xxxxxxxxxxxx",
    "sk_live_...",
    "ghp_…",
    "example-secret",
  ])("%j is a placeholder", (value) => {
    expect(isPlaceholder(value)).toBe(true);
  });

  test.each([
    "password123",
    "hunter2",
    "s3cr3t-Value",
    "${DB_PASSWORD:-k9Xq2mVb7RtL4wZp}",
    "https://example.com/callback",
    `https://ci:${draw(seededRandom(5), ALNUM, 36)}@git.example.com/o/r.git`,
    draw(seededRandom(3), ALNUM, 32),
  ])("%j is not a placeholder", (value) => {
    expect(isPlaceholder(value)).toBe(false);
  });
});

describe("keys named like a secret", () => {
  const random = draw(seededRandom(11), ALNUM, 32);

  test.each<[string, boolean]>([
    ["SECRET", true],
    ["JWT_SECRET", true],
    ["client_secret", true],
    ["AUTH_TOKEN", true],
    ["GITHUB_TOKEN", true],
    ["DB_PASSWORD", true],
    ["MYSQL_PWD", true],
    ["SMTP_PASS", true],
    ["DB_PASSWD", true],
    ["DBPASSWORD", true],
    ["STRIPE_API_KEY", true],
    ["apiKey", true],
    ["x-api-key", true],
    ["APIKEY", true],
    ["JWT_PRIVATE_KEY", true],
    ["ENCRYPTION_KEY", true],
    ["GOOGLE_CREDENTIALS", true],
    ["BASIC_AUTH", true],
    ["SECRET_KEY_BASE", true],
    ["AUTH_TOKEN_URL", false],
    ["TOKEN_URL", false],
    ["DB_PASSWORD_FILE", false],
    ["AUTH_CLIENT_ID", false],
    ["API_KEY_ID", false],
    ["DB_SECRET_ARN", false],
    ["TOKEN_EXPIRES_IN", false],
    ["NEXT_PUBLIC_API_KEY", false],
    ["AUTHOR", false],
    ["OAUTH_REDIRECT", false],
    ["CACHE_KEY", false],
    ["BUILD_SHA", false],
    ["PWD", false],
  ])("%s → %s", (key, flagged) => {
    expect(secretKind(key, random)).toBe(flagged ? "secret" : null);
  });
});

describe("random values under a key named like a secret", () => {
  test("every random 32-character value is flagged", () => {
    const random = seededRandom(99);
    for (let i = 0; i < 500; i++) {
      const value = draw(random, ALNUM, 32);
      expect(secretKind("SESSION_SECRET", value), value).toBe("secret");
    }
  });

  const r = seededRandom(42);
  test.each<[string, string, boolean]>([
    ["base64 of random bytes", draw(r, BASE64, 43) + "=", true],
    ["a random password with symbols", draw(r, ALNUM + "!#%&*+-=?@^", 20), true],
    ["a random password in a URL", `postgres://app:${draw(r, ALNUM, 24)}@db:5432/app`, true],
    ["a random default of a reference", `\${SESSION_KEY:-${draw(r, ALNUM, 32)}}`, true],
    ["a UUID", "3f2b8c1e-9d4a-4e7b-b6a2-5c8d1f0e7a93", true],
    ["changeme", "changeme", false],
    ["a weak password", "password123", false],
    ["a season and year", "Summer2024!", false],
    ["a reference", "${DB_PASSWORD}", false],
    ["a value assembled from references", "pre-${A}-${B}-k9Xq2mVb7RtL", false],
    ["a placeholder in angle brackets", "<your token>", false],
    ["an instruction", "your-api-key-here", false],
    ["filler", "xxxxxxxx", false],
    ["a boolean", "true", false],
    ["a URL without credentials", "https://example.com/callback", false],
    ["a URL with a random path but no credentials", `https://api.example.com/v1/${draw(r, ALNUM, 24)}`, false],
    ["a URL with a plain password", "postgres://postgres:postgres@localhost:5432/app", false],
    ["too short to judge", draw(r, ALNUM, 9), false],
    ["a sentence", "Ask the platform team for this value", false],
    ["a path", "/run/secrets/db_password", false],
    ["a Windows path", "C:\\keys\\app-signing.pfx", false],
    ["typed characters", "abcdefghijkl12345678", false],
    ["a provider's prefix without its shape", "sk_live_abc123def456", false],
    ["a public SSH key", `ssh-ed25519 AAAAC3NzaC1lZDI1NTE5${draw(r, BASE64, 48)} dev@laptop`, false],
  ])("%s", (_name, value, flagged) => {
    expect(secretKind("API_TOKEN", value)).toBe(flagged ? "secret" : null);
  });

});
