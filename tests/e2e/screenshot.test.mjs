// The main window as the README shows it (docs/screenshot.png): the real app
// at an ordinary laptop size, on a made-up folder of three projects, values
// masked as they are by default. Made again by every run, so the picture
// follows the app.
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import { mkdirSync, readFileSync } from "node:fs";
import { join } from "node:path";
import { describe, it } from "node:test";
import { REPO } from "./lib/app.mjs";
import { useApp } from "./lib/use-app.mjs";
import { dismissToasts, drawn, sleep, waitForStatus } from "./views-steps.mjs";

const SAMPLE = {
  "shop/web/package.json": '{ "dependencies": { "next": "15.0.0" } }\n',
  "shop/web/.env": [
    "# Shared settings for every developer",
    "NEXT_PUBLIC_SITE_URL=http://localhost:3000",
    "DATABASE_URL=postgres://shop:shop@localhost:5432/shop",
    "REDIS_URL=redis://localhost:6379/0",
    "STRIPE_PUBLISHABLE_KEY=pk_test_51Hx2exampleexampleexample",
    "SESSION_COOKIE_NAME=shop_session",
    "LOG_LEVEL=info",
    "FEATURE_NEW_CHECKOUT=false",
    "",
  ].join("\n"),
  "shop/web/.env.local": "STRIPE_SECRET_KEY=sk_test_not_a_real_key_0000\nLOG_LEVEL=debug\n",
  "shop/web/.env.example": "NEXT_PUBLIC_SITE_URL=\nDATABASE_URL=\nREDIS_URL=\nSTRIPE_PUBLISHABLE_KEY=\nSTRIPE_SECRET_KEY=\nSESSION_COOKIE_NAME=\nLOG_LEVEL=\nFEATURE_NEW_CHECKOUT=\n",
  "shop/api/requirements.txt": "python-dotenv==1.0.1\n",
  "shop/api/.env": "HOST=0.0.0.0\nPORT=8000\nPUBLIC_URL=http://${HOST}:${PORT}\nSECRET_KEY=change-me\n",
  "tools/worker/go.mod": "module example.com/worker\n",
  "tools/worker/.env": "QUEUE_URL=amqp://guest:guest@localhost:5672/\nWORKERS=4\n",
};

describe("the README's screenshot", () => {
  const { app } = useApp({ tree: SAMPLE, prefix: "projects-", ready: (app) => waitForStatus(app, "Loaded .env") });

  it("shows the main window at 1280×800 and keeps it as docs/screenshot.png", async () => {
    await app.driver.manage().window().setRect({ x: 0, y: 0, width: 1280, height: 800 });
    await (await app.find("treeitem", /shop\/web/)).click();
    await app.waitFor("the web project's table", () =>
      app.driver.executeScript(
        "return [...document.querySelectorAll('input')].some((field) => field.value === 'NEXT_PUBLIC_SITE_URL');",
      ),
    );
    await dismissToasts(app);
    await sleep(300); // let the resize and the toasts' leaving settle
    await drawn(app);
    // The X screen, cut to the window (at the top left: there is no window manager).
    mkdirSync(join(REPO, "docs"), { recursive: true });
    const file = join(REPO, "docs/screenshot.png");
    const shot = spawnSync("import", ["-window", "root", "-crop", "1280x800+0+0", "+repage", file], { timeout: 15_000 });
    assert.equal(shot.status, 0, `import exited ${shot.status}`);
    // A PNG of the window's size (width and height at bytes 16 and 20).
    const png = readFileSync(file);
    assert.equal(png.subarray(1, 4).toString(), "PNG");
    assert.deepEqual([png.readUInt32BE(16), png.readUInt32BE(20)], [1280, 800]);
  });
});
