// The settings dialog on the real app: the language switch (Japanese, then
// German) changes the texts at once and lasts across restarts; forgetting
// the folder returns to the empty state, and only then does a restart stay
// there.
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { describe, it } from "node:test";
import { Key } from "selenium-webdriver";
import { useApp } from "./lib/use-app.mjs";
import { dismissToasts, retype, toastDescription, waitForStatus } from "./views-steps.mjs";

/** Opens the language list from the keyboard and chooses by typing the option's first letters. */
async function chooseLanguage(app, comboName, typed) {
  const combo = await app.find("combobox", comboName);
  await app.driver.executeScript("arguments[0].focus();", combo);
  await combo.sendKeys(Key.ENTER);
  await app.find("option", /./);
  await app.driver.actions().sendKeys(typed).perform();
  await app.driver.actions().sendKeys(Key.ENTER).perform();
  await app.waitFor("the list to close", async () => (await app.query("option", /./)).length === 0);
}

async function documentLanguage(app) {
  return app.driver.executeScript("return document.documentElement.lang;");
}

async function dialogTitle(app) {
  const dialog = await app.find("dialog", /./);
  return app.driver.executeScript("return arguments[0].querySelector('h2').textContent;", dialog);
}

describe("settings", () => {
  const { app, root } = useApp({
    tree: { "svc/.env": "MODE=dev\n" },
    prefix: "tessary-views-settings-",
    ready: (app) => waitForStatus(app, "Loaded .env"),
  });

  it("switches to Japanese at once; the dialog stays open and the save toast ends with 。", async () => {
    // The scan's toast slides in over the header before it settles below it.
    await dismissToasts(app);
    await (await app.find("button", "Settings")).click();
    assert.equal(await dialogTitle(app), "Settings");
    assert.equal(await documentLanguage(app), "en");
    await chooseLanguage(app, "Language", "日本語");
    assert.equal(await dialogTitle(app), "設定");
    await app.find("combobox", "言語");
    await app.findText("値を表示");
    // The status line set in English is drawn again in Japanese.
    await waitForStatus(app, ".env を読み込みました");
    await app.find("button", "閉じる");
    assert.equal(await app.getStorage("tessary:language"), "ja");
    assert.equal(await documentLanguage(app), "ja");
    // For a person to look at: Japanese drawn with real glyphs, not boxes.
    app.screenshot("settings-japanese");

    await app.driver.actions().sendKeys(Key.ESCAPE).perform();
    await app.waitFor("the dialog to close", async () => (await app.query("dialog", /./)).length === 0);
    await dismissToasts(app);
    await retype(await app.find("textbox", "MODE の値"), "prod");
    await (await app.find("button", "保存")).click();
    await waitForStatus(app, "ファイルを保存しました。");
    // History is kept by default, and the toast says so.
    assert.equal(await toastDescription(app, "ファイルを保存しました"), "追加: 0, 更新: 1, 削除: 0 (前のバージョンは履歴に残ります)。");
    assert.equal(readFileSync(join(root, "svc", ".env"), "utf8"), "MODE=prod\n");
  });

  it("switches to German, and the language outlasts a restart", async () => {
    // The save toast sits over the header's buttons for a while.
    await dismissToasts(app);
    await (await app.find("button", "設定")).click();
    await chooseLanguage(app, "言語", "Deutsch");
    assert.equal(await dialogTitle(app), "Einstellungen");
    await app.find("combobox", "Sprache");
    await app.findText("Du kannst die Sprache jederzeit ändern.");
    await app.restart();
    await app.find("button", "Einstellungen");
    assert.equal(await documentLanguage(app), "de");
    await waitForStatus(app, ".env geladen");
    await app.findText(root);
  });

  it("forgets the folder: empty state at once, and still empty after a restart", async () => {
    await dismissToasts(app);
    await (await app.find("button", "Einstellungen")).click();
    await (await app.find("button", "Gespeicherten Ordner vergessen")).click();
    await app.waitFor("the dialog to close", async () => (await app.query("dialog", /./)).length === 0);
    await app.find("button", "Ordner wählen");
    assert.equal(await app.getStorage("tessary:lastRoot"), null);
    await app.restart();
    await app.find("button", "Ordner wählen");
    assert.deepEqual(await app.queryText(root), []);
    assert.equal(await app.getStorage("tessary:language"), "de");
  });
});
