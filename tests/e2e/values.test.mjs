// Values as programs load them, on the real app: a file with quoted,
// commented and multi-line values is shown as its project's loader reads it,
// edited in the table and saved; the saved file, read by Node's own loader,
// holds exactly what was typed.
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { describe, it } from "node:test";
import { parse } from "dotenv";
import { Key } from "selenium-webdriver";
import { useApp } from "./lib/use-app.mjs";
import { press, retype, tableKeys, toastDescription, waitForStatus } from "./views-steps.mjs";

const PEM = "-----BEGIN PRIVATE KEY-----\nMIIEvQIBADANBg\n-----END PRIVATE KEY-----";
const ENV = [
  "# service",
  'export API_URL="https://api.example" # production',
  "PASSWORD='hunter2'",
  "TOKEN=abc#def",
  `PRIVATE_KEY="${PEM}"`,
  'EMPTY=""',
  "COLOR=#fff",
  "",
].join("\n");

describe("values as programs load them", () => {
  const { app, root } = useApp({
    tree: { "svc/.env": ENV, "svc/package.json": "{}\n" },
    prefix: "tessary-values-",
    ready: (app) => waitForStatus(app, "Loaded .env"),
  });
  const envPath = () => join(root, "svc", ".env");

  it("reads the file as the project's loader does, detected from its project file", async () => {
    const select = await app.find("combobox", "Read as");
    assert.equal(await app.driver.executeScript("return arguments[0].textContent;", select), "Node (dotenv)");
    await app.findText("Detected from package.json");
    // Masked, the values are in no attribute or text of the page.
    const markup = await app.driver.executeScript("return document.documentElement.outerHTML;");
    for (const value of ["api.example", "hunter2", "abc#def", "MIIEvQIBADANBg"]) assert.ok(!markup.includes(value), value);
    await (await app.find("switch", "Show values")).click();
    assert.deepEqual(await tableKeys(app), ["API_URL", "PASSWORD", "TOKEN", "PRIVATE_KEY", "EMPTY", "COLOR"]);
    const values = await app.driver.executeScript(
      "return [...document.querySelectorAll('[aria-label^=\"Value of \"]')].map((field) => field.value);",
    );
    assert.deepEqual(values, ["https://api.example", "hunter2", "abc", PEM, "", ""]);
    assert.deepEqual(Object.values(parse(ENV)), values);
  });

  it("writes what is typed so that the loader reads it back, and keeps the rest of each line", async () => {
    await retype(await app.find("textbox", "Value of API_URL"), "https://new.example/?a=1#frag");
    await retype(await app.find("textbox", "Value of PASSWORD"), " p#ss word ");
    await retype(await app.find("textbox", "Value of TOKEN"), "it's $HOME");
    // A multi-line value in its own field: Shift+Enter for a line feed.
    // Keys go where the focus is, as a person's do: typing over the value
    // turns its field into a one-line one and back, and the focus follows.
    await (await app.find("textbox", "Value of PRIVATE_KEY")).click();
    await press(app, Key.CONTROL, "a");
    await press(app, null, "line one");
    await press(app, Key.SHIFT, Key.ENTER);
    await press(app, null, "line two");
    await retype(await app.find("textbox", "Value of EMPTY"), "x");
    app.screenshot("values-edited");

    await (await app.find("button", "Save")).click();
    await toastDescription(app, "File saved");
    const saved = readFileSync(envPath(), "utf8");
    assert.deepEqual(parse(saved), {
      API_URL: "https://new.example/?a=1#frag",
      PASSWORD: " p#ss word ",
      TOKEN: "it's $HOME",
      PRIVATE_KEY: "line one\nline two",
      EMPTY: "x",
      COLOR: "",
    });
    // Only the values changed: the comment, export and the inline comment stay.
    assert.match(saved, /^# service\nexport API_URL="https:\/\/new\.example\/\?a=1#frag" # production\n/);
    assert.match(saved, /\nPRIVATE_KEY="line one\nline two"\nEMPTY="x"\nCOLOR=#fff\n$/);
  });

  it("another loader chosen for the project reads the file its way, and the choice is kept", async () => {
    await (await app.find("combobox", "Read as")).click();
    await (await app.find("option", "Python (python-dotenv)")).click();
    // For Python "#fff" is the value; for Node a comment.
    const color = await app.find("textbox", "Value of COLOR");
    await app.waitFor("Python's reading of COLOR", async () => (await color.getAttribute("value")) === "#fff");
    assert.equal(await app.getStorage("tessary:readAs"), JSON.stringify({ [join(root, "svc")]: "python" }));
    app.screenshot("values-read-as-python");
  });
});
