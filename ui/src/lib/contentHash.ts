// The digest the core gives each file it reads ("sha256:" and 64 lower-case
// hex digits of the file's bytes), computed here for text the page writes:
// after a save the file holds exactly the UTF-8 bytes of that text, so its
// digest is what the next write must expect to find on disk.

const PREFIX = "sha256:";

/** The "sha256:" digest of `text` encoded as UTF-8. Fails only when the web view has no SubtleCrypto. */
export async function contentHash(text: string): Promise<string> {
  const digest = await globalThis.crypto.subtle.digest("SHA-256", new TextEncoder().encode(text));
  let hex = "";
  for (const byte of new Uint8Array(digest)) hex += byte.toString(16).padStart(2, "0");
  return PREFIX + hex;
}
