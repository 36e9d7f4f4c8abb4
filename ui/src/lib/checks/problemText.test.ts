// The problems' sentences while values are hidden hold no part of any value.

import { describe, expect, test } from "vitest";
import { checkFile, type CheckId } from "@/lib/checks/checks";
import { textLines } from "@/lib/lineModel";
import { readLines, type LoaderId } from "@/lib/reading/reading";
import { CHECKED_LOADERS } from "@/lib/reading/writeBack";
import { problemSentence } from "@/lib/checks/problemText";
import { translate } from "@/lib/i18n";

// Every check of the page raised at least once, by values that share no text
// with any key (so that a key said in a sentence is never mistaken for a value).
const FILES: { text: string; loader: LoaderId; example: boolean; tracked: boolean }[] = [
  {
    // loadersDiffer, duplicate, unsetReference, unclosedReference, command, style checks
    text:
      "COLOR=qwzx#vbnm\nA=1\nA=2\nDB_PASSWORD=aB3$kLmN9pQrStUv\nOPEN=${zqxjwv\nRUN=$(qvzjx)\nlower=pqrst\n" +
      "1KEY=hjkl\nSPACED = uiop  \n\n\nNOEQUALS_LINE\nTAIL=ghjk",
    loader: "node",
    example: false,
    tracked: false,
  },
  // refused (a refusing loader), secretInExample
  { text: "GITHUB_TOKEN=ghp_aB3dE5gH7jK9mN1pQ3sT5vW7yZ9bC1dE3fG5\nBAD KEY=zxcv\n", loader: "go", example: true, tracked: false },
  // noEquals (the first bare line is where Go stops: said as its refusal)
  { text: "A=1\nTOKEN\nBARE\n", loader: "node", example: false, tracked: false },
  // secretTracked
  { text: "STRIPE=sk_live_4eC39HqLyjWDarjtT1zdp7dc\n", loader: "node", example: false, tracked: true },
];

/** Every value any checked loader reads from `text`. */
function valuesOf(text: string): string[] {
  const lines = textLines(text);
  return CHECKED_LOADERS.flatMap((loader) => readLines(lines, loader).variables.map((variable) => variable.value));
}

/** The pieces of `value` of `length` characters. */
function pieces(value: string, length: number): string[] {
  const found: string[] = [];
  for (let at = 0; at + length <= value.length; at++) found.push(value.slice(at, at + length));
  return found;
}

describe("problem sentences", () => {
  test("while values are hidden, no sentence of any check holds 4 characters in a row of a value", () => {
    const seen = new Set<CheckId>();
    for (const { text, loader, example, tracked } of FILES) {
      const values = valuesOf(text);
      for (const problem of checkFile(textLines(text), loader, { example, tracked, nodeExpands: true })) {
        seen.add(problem.check);
        const sentence = problemSentence(problem, translate, "en", false);
        for (const value of values) {
          for (const piece of pieces(value, 4)) expect(sentence, `${problem.check}: ${value}`).not.toContain(piece);
        }
      }
    }
    expect([...seen].sort()).toEqual(
      [
        "refused",
        "loadersDiffer",
        "duplicate",
        "noEquals",
        "unsetReference",
        "unclosedReference",
        "command",
        "secretInExample",
        "secretTracked",
        "lowerCaseKey",
        "blanksAroundEquals",
        "keyStart",
        "trailingBlanks",
        "blankLines",
        "noFinalLineFeed",
      ].sort(),
    );
  });

  test("the name a reference uses is said only while values are shown", () => {
    const [problem] = checkFile(textLines("DB_PASSWORD=aB3$kLmN9pQrStUv\n"), "node", { example: false, tracked: false, nodeExpands: true });
    expect(problemSentence(problem!, translate, "en", true)).toBe("DB_PASSWORD refers to kLmN9pQrStUv, which is not set above it.");
    expect(problemSentence(problem!, translate, "en", false)).toBe("DB_PASSWORD refers to a name that is not set above it.");
  });
});
