import { describe, expect, test } from "vitest";
import { contentHash } from "@/lib/contentHash";
import { parseNotice } from "@/lib/notices";

describe("parseNotice", () => {
  test.each([
    ['{"type":"fileChanged","path":"/p/.env"}', { type: "fileChanged", path: "/p/.env" }],
    ['{"type":"fileChanged","path":"/p/.env","extra":1}', { type: "fileChanged", path: "/p/.env" }],
    ['{"type":"fileChanged"}', null],
    ['{"type":"fileChanged","path":7}', null],
    ['{"type":"scanDone","path":"/p"}', null],
    ["null", null],
    ["not json", null],
    [{ type: "fileChanged", path: "/p/.env" }, null],
  ])("%j gives %j", (text, expected) => {
    expect(parseNotice(text)).toStrictEqual(expected);
  });
});

test("contentHash is the core's form of the SHA-256 of the UTF-8 bytes", async () => {
  expect(await contentHash("abc")).toBe("sha256:ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  // Two bytes for "é": the digest of c3 a9, not of the code unit e9.
  expect(await contentHash("\u00e9")).toBe("sha256:4a99557e4033c3539de2eb65472017cad5f9557f7a0625a09f1c3f6e2ba69c4c");
});
