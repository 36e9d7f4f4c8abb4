// The binary on its own, without a driver: how it refuses to start.
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import { it } from "node:test";
import { BINARY } from "./lib/app.mjs";

const run = (args, env) => spawnSync(BINARY, args, { encoding: "utf8", timeout: 20_000, env });

it("stops at once with a fatal message when there is no display", () => {
  const { DISPLAY, WAYLAND_DISPLAY, ...env } = process.env;
  const result = run([], env);
  assert.equal(result.status, 1);
  assert.match(result.stderr, /^tessary: fatal: cannot start the window shell: no display/);
});

it("refuses any switch but its own, with the usage", () => {
  const result = run(["--display=:0"], process.env);
  assert.equal(result.status, 2);
  assert.match(result.stderr, /unknown argument '--display=:0'\nusage: tessary \[--automation\] \[--version\] \[--help\]/);
});
