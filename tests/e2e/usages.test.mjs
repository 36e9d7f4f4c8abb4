// Where the code reads each variable, on the real app: a project with code
// in four languages, a folder its .gitignore ignores and a node_modules
// folder that both read a variable (neither counted); each row of the table
// says how many places read its key, or that none does, and lists them.
import assert from "node:assert/strict";
import { join } from "node:path";
import { describe, it } from "node:test";
import { useApp } from "./lib/use-app.mjs";
import { waitForStatus } from "./views-steps.mjs";

const TREE = {
  "app/.env": "API_KEY=1\nDATABASE_URL=postgres://db\nDEPLOY_USER=ops\nOLD_KEY=2\n",
  "app/package.json": "{}\n",
  "app/src/server.ts": "// the key\nconst key = process.env.API_KEY;\n",
  "app/worker/job.py": "import os\nurl = os.environ['DATABASE_URL']\n",
  "app/cmd/main.go": 'package main\n\nimport "os"\n\nfunc main() { _ = os.Getenv("API_KEY") }\n',
  "app/deploy.sh": "#!/bin/sh\nssh \"$DEPLOY_USER@host\" true\n",
  "app/.gitignore": "/generated/\n",
  "app/generated/out.js": "process.env.OLD_KEY\n",
  "app/node_modules/lib/index.js": "process.env.OLD_KEY\n",
};

describe("where the code reads each variable", () => {
  const { app, root } = useApp({ tree: TREE, prefix: "tessary-usages-", ready: (app) => waitForStatus(app, "Loaded .env") });

  it("counts the places per key, leaving out ignored and dependency folders", async () => {
    await app.find("button", "Used in 2 places");
    assert.equal((await app.query("button", "Used in 1 place")).length, 2); // DATABASE_URL, and DEPLOY_USER in a script
    await app.findText("Not found in code"); // OLD_KEY: read only where nothing is counted
    assert.equal((await app.queryText("Not found in code")).length, 1);
  });

  it("lists the places that read a key with their code", async () => {
    await (await app.find("button", "Used in 2 places")).click();
    await app.find("dialog", "Where the code reads API_KEY");
    await app.findText("cmd/main.go:5");
    await app.findText("src/server.ts:2");
    await app.findText("const key = process.env.API_KEY;");
    await app.find("button", "Open src/server.ts:2");
  });

  it("refuses a folder the scan did not list, and a file outside the answer", async () => {
    const folder = await app.invoke({ cmd: "find_usages", rootPath: join(root, "app", "src") });
    assert.deepEqual([folder.ok, folder.value?.type], [false, "PathNotAllowed"]);
    const file = await app.invoke({ cmd: "open_usage_file", path: join(root, "app", "node_modules", "lib", "index.js") });
    assert.deepEqual([file.ok, file.value?.type], [false, "PathNotAllowed"]);
  });
});
