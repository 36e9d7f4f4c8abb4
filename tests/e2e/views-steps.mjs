// Steps shared by the views' end-to-end flows: a person's gestures on the
// real page (type into a field, read the diff, read the toasts).
import { Key } from "selenium-webdriver";

export const sleep = (ms) => new Promise((done) => setTimeout(done, ms));

/** Waits until the page has drawn what it shows now: the second animation frame from here. */
export async function drawn(app) {
  await app.driver.executeAsyncScript(
    "const done = arguments[arguments.length - 1]; requestAnimationFrame(() => requestAnimationFrame(() => done()));",
  );
}

/**
 * Replaces the whole text of a field by typing over it, as a person would
 * (a key field refuses to be emptied, so the selection is typed over).
 */
export async function retype(element, text) {
  await element.click();
  await element.sendKeys(Key.chord(Key.CONTROL, "a"));
  await element.sendKeys(text === "" ? Key.BACK_SPACE : text);
}

/**
 * Presses keys (a chord when `modifier` is given) where the focus is, for
 * places that are not form fields (the raw editor's content).
 */
export async function press(app, modifier, ...keys) {
  let actions = app.driver.actions();
  if (modifier) actions = actions.keyDown(modifier);
  actions = actions.sendKeys(...keys);
  if (modifier) actions = actions.keyUp(modifier);
  await actions.perform();
}

/** Types at the very end of a text area. */
export async function typeAtEnd(element, text) {
  await element.click();
  await element.sendKeys(Key.chord(Key.CONTROL, Key.END));
  await element.sendKeys(text);
}

/** Clicks a tab and waits until its panel is the one shown. */
export async function openTab(app, name) {
  const tab = await app.find("tab", name);
  await tab.click();
  await app.waitFor(`tab ${name}`, async () => (await tab.getAttribute("aria-selected")) === "true");
}

/** The diff tab's entries as [key, detail, badge] triples. */
export async function diffEntries(app) {
  await openTab(app, "Diff");
  return app.driver.executeScript(`
    const panel = document.querySelector('[role=tabpanel]:not([hidden])');
    return [...panel.querySelectorAll('li')].map((li) =>
      [li.querySelector('div > div').textContent, li.querySelector('div > div + div').textContent,
       li.querySelector('span').textContent]);
  `);
}

/** Values of the table's key fields, in row order. */
export async function tableKeys(app) {
  await openTab(app, "Table");
  return app.driver.executeScript(
    "return [...document.querySelectorAll('input[aria-label=Key]')].map((input) => input.value);",
  );
}

/** Waits for a toast with this title and returns its description text. */
export async function toastDescription(app, title) {
  return app.waitFor(`toast "${title}"`, () =>
    app.driver.executeScript(
      `const toast = [...document.querySelectorAll('[data-sonner-toast]')]
         .find((el) => el.querySelector('[data-title]')?.textContent === arguments[0]);
       return toast ? toast.querySelector('[data-description]')?.textContent ?? '' : null;`,
      title,
    ),
  );
}

/** Closes every toast still shown, so a later one is not confused with it. */
export async function dismissToasts(app) {
  await app.driver.executeScript(
    "document.querySelectorAll('[data-sonner-toast] [data-close-button]').forEach((button) => button.click());",
  );
  await app.waitFor("toasts to close", async () =>
    (await app.driver.executeScript("return document.querySelectorAll('[data-sonner-toast]').length")) === 0,
  );
}

/** The text of the status line at the right of the group title. */
export async function statusLine(app) {
  return app.driver.executeScript("return document.querySelector('main p[role=status]')?.textContent ?? null;");
}

export async function waitForStatus(app, text) {
  return app.waitFor(`status "${text}"`, async () => (await statusLine(app)) === text);
}
